import { txt } from './text.js';

// ---- Leak checks ------------------------------------------------------------------------------
// The last look at what an AI request is about to carry out of the page: no profile value may be
// in it, but for the goal a step request carries by design. The redaction masks values with the
// same reading, so a text the check would refuse has already lost its values there.

// A text as a reader reads it, one unit per character seen: compatibility forms folded (NFKC:
// full-width letters and digits, the full-width tilde), case folded, and what is never seen left
// out (format characters: zero-width space and joiners, soft hyphen, word joiner, direction marks;
// combining marks). Each unit keeps the index and length of the source stretch it came from.
var INVISIBLE_RE = /^[\p{Cf}\p{M}]$/u;
var MARK_RE = /^\p{M}$/u;
var ALNUM_RE = /^[\p{L}\p{N}]$/u;
var WIDE_RE = /^[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}]$/u;
var DIGIT_RE = /^\p{N}$/u;
var SPACE_RE = /^\s$/;
// "(at)" and "(dot)" (any bracket, any case, blanks inside allowed) and " at " / " dot " between
// blanks stand for "@" and ".", which the reading drops like every other sign.
var SPELLED_SIGN_RE = /^(?:[(\[{<【〔]\s*(?:at|dot)\s*[)\]}>】〕]|\s(?:at|dot)(?=\s))/;
var SPELL_START_RE = /^[(\[{<【〔\s]$/;
// A spelled-out sign is looked for in this many characters from its start ("( at )" and the like
// fit with room for blanks).
var SPELLED_SIGN_SPAN = 12;
// A payload is walked this many levels deep at most.
var PAYLOAD_DEPTH = 12;

// Letters and digits, with a quick answer for ASCII.
function isAlnum(c) {
  var code = c.charCodeAt(0);
  if (code < 0x80) return (code >= 0x30 && code <= 0x39) || (code >= 0x61 && code <= 0x7a) || (code >= 0x41 && code <= 0x5a);
  return ALNUM_RE.test(c);
}
function isSpace(c) { var code = c.charCodeAt(0); return code === 0x20 || (code < 0x80 ? code >= 0x09 && code <= 0x0d : SPACE_RE.test(c)); }

function readUnits(s) {
  var src = txt(s);
  var units = [];
  var cps = Array.from(src);
  var pos = 0;
  for (var i = 0; i < cps.length;) {
    var at = pos, cluster = cps[i];
    pos += cps[i].length;
    i++;
    // Printable ASCII reads as itself, lower-cased (most of a page's text; the rest is folded).
    var code = cluster.charCodeAt(0);
    if (code >= 0x20 && code < 0x7f && (i >= cps.length || cps[i].charCodeAt(0) < 0x300)) {
      units.push({ c: code >= 0x41 && code <= 0x5a ? String.fromCharCode(code + 32) : cluster, at: at, len: 1 });
      continue;
    }
    while (i < cps.length && cps[i].charCodeAt(0) >= 0x300 && MARK_RE.test(cps[i])) { cluster += cps[i]; pos += cps[i].length; i++; }
    Array.from(cluster.normalize('NFKC').toLowerCase()).forEach(function (c) {
      if (!INVISIBLE_RE.test(c)) units.push({ c: c, at: at, len: pos - at });
    });
  }
  return units;
}

// The reading of a text: its units; `full`, the letters and digits only (every other character
// dropped, the spelled signs too), and `light`, every unit but blanks; each with the unit index of
// its UTF-16 code units (a match's neighbours are looked up among the units, blanks included).
export function readText(s) {
  var units = readUnits(s);
  var chars = units.map(function (u) { return u.c; });
  var full = '', fullAt = [], light = '', lightAt = [];
  for (var i = 0; i < units.length; i++) {
    var c = units[i].c;
    if (!isSpace(c)) { light += c; for (var k = 0; k < c.length; k++) lightAt.push(i); }
  }
  for (var j = 0; j < units.length; j++) {
    if (isAlnum(chars[j])) {
      full += chars[j];
      for (var m = 0; m < chars[j].length; m++) fullAt.push(j);
      continue;
    }
    var spelled = SPELL_START_RE.test(chars[j]) && SPELLED_SIGN_RE.exec(chars.slice(j, j + SPELLED_SIGN_SPAN).join(''));
    if (spelled) j += Array.from(spelled[0]).length - 1;
  }
  return { units: units, full: full, fullAt: fullAt, light: light, lightAt: lightAt };
}

// Text as the leak checks compare it: every character that is no letter or digit dropped, the text
// folded as above (310-012, 310 012 and 3|1|0|0|1|2 are the same number; a(at)b.cn is a@b.cn).
export function foldText(s) { return readText(s).full; }

// How a value is looked for. A value of at least two CJK characters or five letters and digits is
// looked for in the full reading of a text: however it is spelled out, it is the value. A shorter
// one (a GPA, a height, a short Latin name) is common in other texts: it counts only as written
// (blanks and invisible characters aside) and standing on its own, so 3.8 is found in 3 . 8 but
// not in 3-8个, 60 not in 1600 or 60k, Tom not in custom. A number is still standing on its own
// with a unit of measure written after it (175cm, 60kg) and, for a decimal, with trailing zeros
// (3.8 as 3.80, 4.00 as 4.0): a decimal is looked for without its trailing zeros, one kept after
// the point.
var STRONG_WIDE = 2;
var STRONG_ALNUM = 5;
var DECIMAL_RE = /^\d+\.\d+$/;
// Units of measure a short number is written with, lower-cased (the reading folds case). 60k
// (a salary's thousands) is no unit of a value the profile holds.
var UNIT_WORDS = ['cm', 'mm', 'm', 'kg', 'kgs', 'g', 'lb', 'lbs'];
export function valueForm(v) {
  var r = readText(v);
  var wide = Array.from(r.full).filter(function (c) { return WIDE_RE.test(c); }).length;
  var strong = wide >= STRONG_WIDE || Array.from(r.full).length >= STRONG_ALNUM;
  var needle = strong ? r.full : r.light;
  var decimal = !strong && DECIMAL_RE.test(needle);
  while (decimal && /0$/.test(needle) && !/\.0$/.test(needle)) needle = needle.slice(0, -1);
  var chars = Array.from(needle);
  return {
    full: r.full, light: r.light, strong: strong, needle: needle, decimal: decimal,
    first: chars[0] || '', last: chars[chars.length - 1] || '',
  };
}

// A letter of a word that runs on (Latin, Cyrillic and the like; CJK writing has no word gaps).
function wordLetter(c) { return !!c && ALNUM_RE.test(c) && !DIGIT_RE.test(c) && !WIDE_RE.test(c); }
// Whether a match may end on this side: `inner` is the value's character at the edge, `next` the
// text's unit beyond it and `after` the one beyond that (a digit after a decimal point runs on).
function standsApart(inner, next, after, strict) {
  if (!next) return true;
  if (DIGIT_RE.test(inner)) {
    if (!strict) return true;
    if (DIGIT_RE.test(next) || wordLetter(next)) return false;
    return !((next === '.' || next === ',') && after && DIGIT_RE.test(after));
  }
  if (wordLetter(inner)) return !(wordLetter(next) || (strict && DIGIT_RE.test(next)));
  return true;
}
function unitChar(units, i) { return i >= 0 && i < units.length ? units[i].c : ''; }

// Whether the word that starts at unit i is a unit of measure (UNIT_WORDS) and ends there.
function unitWordAt(units, i) {
  var w = '';
  for (var k = i; wordLetter(unitChar(units, k)); k++) w += units[k].c;
  return UNIT_WORDS.indexOf(w) >= 0;
}

// The last unit of a short value's match that ends at unit b, read on over a decimal's trailing
// zeros; -1 when the match runs on into a longer number or a word (a unit of measure ends it).
function matchEnd(form, units, b) {
  var end = b;
  if (form.decimal) while (unitChar(units, end + 1) === '0') end++;
  var inner = end > b ? '0' : form.last;
  if (standsApart(inner, unitChar(units, end + 1), unitChar(units, end + 2), true)) return end;
  return DIGIT_RE.test(inner) && unitWordAt(units, end + 1) ? end : -1;
}

// The stretches of a read text (unit ranges [first, last]) where a value form stands.
export function valueHits(read, form) {
  var hay = form.strong ? read.full : read.light;
  var map = form.strong ? read.fullAt : read.lightAt;
  var needle = form.needle;
  var hits = [];
  if (!needle || hay.length < needle.length) return hits;
  var u = read.units;
  for (var from = 0, i; (i = hay.indexOf(needle, from)) >= 0; from = i + 1) {
    var a = map[i], b = map[i + needle.length - 1];
    if (!standsApart(form.first, unitChar(u, a - 1), unitChar(u, a - 2), !form.strong)) continue;
    if (!form.strong) b = matchEnd(form, u, b);
    else if (!standsApart(form.last, unitChar(u, b + 1), unitChar(u, b + 2), false)) continue;
    if (b >= 0) hits.push([a, b]);
  }
  return hits;
}

// Members whose texts the bundle makes itself (refs, keys, kinds, formats, the fingerprint, the
// host): they are not page or profile text and would only give false alarms on short values.
var STRUCT_MEMBERS = { op: 1, host: 1, fp: 1, ref: 1, kind: 1, after: 1, add: 1, src: 1, fmt: 1, list: 1, model: 1 };
var TYPE_TEXT_RE = /^(?:text|date|longtext|enum:[a-z][a-z0-9_]*)$/;

// The first profile value found (its folded form) in the texts of a payload about to leave the
// page, or '' when there is none. Every text is checked on its own; the schema's vocabularies are
// public.
export function leakCheck(payload, values) {
  var forms = (values || []).map(valueForm).filter(function (f) { return Array.from(f.full).length >= 2; });
  if (!forms.length) return '';
  var texts = [];
  function walk(v, member, inSchema, depth) {
    if (depth > PAYLOAD_DEPTH || v == null) return;
    if (typeof v === 'string') {
      if (Object.prototype.hasOwnProperty.call(STRUCT_MEMBERS, member)) return;
      if (inSchema && TYPE_TEXT_RE.test(v)) return;
      texts.push(readText(v));
      return;
    }
    if (typeof v !== 'object') return;
    if (Array.isArray(v)) { v.forEach(function (x) { walk(x, member, inSchema, depth + 1); }); return; }
    Object.keys(v).forEach(function (k) {
      if (inSchema && member === 'schema' && k === 'enums') return;
      texts.push(readText(k));
      walk(v[k], k, inSchema || k === 'schema', depth + 1);
    });
  }
  walk(payload, '', false, 0);
  for (var i = 0; i < forms.length; i++) {
    for (var j = 0; j < texts.length; j++) {
      if (valueHits(texts[j], forms[i]).length) return forms[i].full;
    }
  }
  return '';
}

// The profile values the leak check of a step request looks for: all but those of the request's
// own goal (its value, items and the items done), which the step carries by design, and the values
// that lie inside one of them.
export function stepLeakValues(values, payload) {
  var g = payload && payload.goal;
  if (!g) return values;
  var own = [g.value].concat(g.items || [], g.done || []).filter(function (v) { return typeof v === 'string'; })
    .map(foldText).filter(Boolean);
  return (values || []).filter(function (v) {
    var n = foldText(v);
    return !own.some(function (o) { return o.indexOf(n) >= 0; });
  });
}
