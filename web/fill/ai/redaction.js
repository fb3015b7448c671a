import { collapse } from '../shared/text.js';
import { readText, valueForm, valueHits } from '../shared/leak-check.js';
import {
  DATE_RE, DIGITS_RE, EMAIL_RE, FULLWIDTH_RE, ID15_RE, ID17_RE, ID_SPACED_RE, MARK, MAX, PHONE_RE,
  PHONE_SPACED_RE, SPACED_DIGITS_MIN, SPACED_DIGITS_RE,
} from './tables.js';
import { profileValues } from './profile-values.js';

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

// Masks every stretch of s where a profile value stands as a reader reads it (the leak check's
// reading: spelled out with signs or invisible characters between its letters, it is still there).
function maskValues(s, forms) {
  if (!forms.length || !s) return s;
  var read = readText(s);
  var hit = new Array(s.length);
  var any = false;
  forms.forEach(function (f) {
    valueHits(read, f).forEach(function (h) {
      var from = read.units[h[0]].at, last = read.units[h[1]];
      for (var k = from; k < last.at + last.len; k++) hit[k] = true;
      any = true;
    });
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
  var norms = values.map(valueForm).filter(function (f) { return Array.from(f.full).length >= 2; });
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
