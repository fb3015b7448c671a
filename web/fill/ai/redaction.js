import { collapse, txt } from '../shared/text.js';
import { FOLD_RE, foldText } from '../shared/leak-check.js';
import {
  DATE_RE, DIGITS_RE, EMAIL_RE, FULLWIDTH_RE, ID15_RE, ID17_RE, ID_SPACED_RE, MARK, MAX, PHONE_RE,
  PHONE_SPACED_RE, SPACED_DIGITS_MIN, SPACED_DIGITS_RE,
} from './tables.js';
import { profileValues } from './profile-schema.js';

// ---------------------------------------------------------------------------------------
// Redaction
// ---------------------------------------------------------------------------------------

function patterns(s) {
  s = s.replace(FULLWIDTH_RE, function (ch) { return String.fromCharCode(ch.charCodeAt(0) - 0xfee0); });
  s = s.replace(EMAIL_RE, MARK.email);
  s = s.replace(PHONE_SPACED_RE, function (m, pre) { return pre + MARK.phone; });
  s = s.replace(ID_SPACED_RE, function (m, pre) { return pre + MARK.id; });
  s = s.replace(ID17_RE, MARK.id);
  s = s.replace(ID15_RE, function (m, pre) { return pre + MARK.id; });
  s = s.replace(PHONE_RE, MARK.phone);
  s = s.replace(DATE_RE, MARK.date);
  s = s.replace(DIGITS_RE, MARK.number);
  s = s.replace(SPACED_DIGITS_RE, function (m) {
    return (m.match(/\d/g) || []).length >= SPACED_DIGITS_MIN ? MARK.number : m;
  });
  return s;
}

// Masks every stretch of s whose normalised form holds a normalised profile value.
function maskValues(s, norms) {
  if (!norms.length || !s) return s;
  var m = normMap(s);
  var hit = new Array(s.length);
  var any = false;
  norms.forEach(function (n) {
    var from = 0, i;
    while ((i = m.text.indexOf(n, from)) >= 0) {
      var a = m.at[i], b = m.at[i + n.length - 1];
      var end = b + (s.codePointAt(b) > 0xffff ? 2 : 1);
      for (var k = a; k < end; k++) hit[k] = true;
      any = true;
      from = i + 1;
    }
  });
  if (!any) return s;
  var out = '';
  for (var k = 0; k < s.length; k++) {
    if (!hit[k]) { out += s[k]; continue; }
    if (k === 0 || !hit[k - 1]) out += MARK.value;
  }
  return out;
}

function cut(s, max) { return max != null && Array.from(s).length > max ? Array.from(s).slice(0, max).join('') : s; }

export function redactor(profile) {
  var values = profileValues(profile);
  var norms = values.map(foldText);
  function red(text, max) {
    var s = collapse(text);
    s = maskValues(s, norms);
    s = patterns(s);
    return cut(s, max);
  }
  red.values = values;
  red.options = function (options) {
    if (!Array.isArray(options)) return null;
    var texts = options.map(collapse);
    for (var i = 0; i < texts.length; i++) {
      if (maskValues(texts[i], norms) !== texts[i] || patterns(texts[i]) !== texts[i]) return null;
    }
    return texts.map(function (t) { return cut(t, MAX.opt); });
  };
  return red;
}

// The normalised text with, for each of its characters, the index of the source character it came
// from, so that a match on the normalised text masks the right stretch of the source.
function normMap(s) {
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
