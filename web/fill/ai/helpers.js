import { txt } from '../shared/text.js';
import { isHint } from '../shared/profile-marks.js';
import { C } from './head.js';
import { FOLD_RE } from '../shared/leak-check.js';
import { CUSTOM_MAX, DATE_TYPE_RE, ENUMS } from './tables.js';

// ---------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------

export function own(o, k) { return o != null && typeof o === 'object' && Object.prototype.hasOwnProperty.call(o, k); }
export function isObj(v) { return v != null && typeof v === 'object' && !Array.isArray(v); }
export function leafPresent(v) {
  if (typeof v === 'number') return isFinite(v);
  return typeof v === 'string' && v.trim() !== '' && !isHint(v);
}

// The normalised text with, for each of its characters, the index of the source character it came
// from, so that a match on the normalised text masks the right stretch of the source.
export function normMap(s) {
  var out = '', at = [];
  var chars = Array.from(txt(s));
  var pos = 0;
  chars.forEach(function (ch) {
    var n = ch.normalize('NFKC').toLowerCase().replace(FOLD_RE, '');
    for (var k = 0; k < n.length; k++) { out += n[k]; at.push(pos); }
    pos += ch.length;
  });
  return { text: out, at: at };
}

export function typeOf(key, v) {
  if (own(ENUMS, key)) return 'enum:' + key;
  var t = txt(v).trim();
  if (DATE_TYPE_RE.test(t)) return 'date';
  return t.length > 60 ? 'longtext' : 'text';
}

export function validCustom(profile) {
  return C.customEntries(profile).slice(0, CUSTOM_MAX);
}
