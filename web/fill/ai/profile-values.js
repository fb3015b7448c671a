import { txt } from '../shared/text.js';
import { isHint } from '../shared/profile-marks.js';
import { C } from './head.js';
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

export function typeOf(key, v) {
  if (own(ENUMS, key)) return 'enum:' + key;
  var t = txt(v).trim();
  if (DATE_TYPE_RE.test(t)) return 'date';
  return t.length > 60 ? 'longtext' : 'text';
}

export function validCustom(profile) {
  return C.customEntries(profile).slice(0, CUSTOM_MAX);
}
