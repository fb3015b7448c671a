import { txt } from '../shared/text.js';
import { SYN_GROUPS, VALUE_HINTS } from './tables/vocabulary-tables.js';
import { NEGATION_RE, SYN_STRIP_RE } from './tables/value-tables.js';
import { leafKey } from './classify.js';

export function synNorm(s) { return txt(s).normalize('NFKC').toLowerCase().replace(SYN_STRIP_RE, ''); }

// Normalised words of every synonym table, built once.
Object.keys(SYN_GROUPS).forEach(function (k) {
  SYN_GROUPS[k].norms = SYN_GROUPS[k].groups.map(function (g) { return g.words.map(synNorm); });
});

export function synGroupOf(table, text) {
  var n = synNorm(text);
  if (!n || !table) return null;
  var norms = table.norms || table.groups.map(function (g) { return g.words.map(synNorm); });
  if (table.mode === 'priority') {
    for (var i = 0; i < norms.length; i++) {
      if (norms[i].some(function (w) { return w && n.indexOf(w) >= 0; })) return table.groups[i];
    }
    return null;
  }
  var best = null, bestLen = 0, ambiguous = false;
  norms.forEach(function (words, gi) {
    words.forEach(function (w) {
      if (!w || (table.mode === 'exact' ? n !== w : n.indexOf(w) < 0)) return;
      var len = Array.from(w).length;
      if (len > bestLen) { bestLen = len; best = gi; ambiguous = false; }
      else if (len === bestLen && gi !== best) ambiguous = true;
    });
  });
  return best === null || ambiguous ? null : table.groups[best];
}

export function synSameGroup(ref, value, option) {
  var table = SYN_GROUPS[leafKey(ref)];
  if (!table) return false;
  var g = synGroupOf(table, value);
  return !!g && synGroupOf(table, option) === g;
}

// Whether text holds a hint word of the canonical value `value` of `key`: a hint inside a
// longer hint of another canonical value that the text also holds does not count
// (预备党员 does not hold the 党员 of 中共党员; Female does not hold male).
export function holdsHint(key, value, text) {
  var hints = VALUE_HINTS[key];
  if (!hints) return false;
  var n = synNorm(text);
  var entry = hints.filter(function (h) { return h.value === value; })[0];
  if (!entry || !n) return false;
  return entry.words.some(function (word) {
    var w = synNorm(word);
    if (!w || n.indexOf(w) < 0) return false;
    return !hints.some(function (other) {
      return other !== entry && other.words.some(function (ow) {
        var o = synNorm(ow);
        return o.length > w.length && o.indexOf(w) >= 0 && n.indexOf(o) >= 0;
      });
    });
  });
}

export function canon(ref, value) {
  var key = leafKey(ref);
  var hints = VALUE_HINTS[key];
  var v = txt(value);
  if (!hints) return v;
  var t = v.trim();
  if (hints.some(function (h) { return h.value === t; })) return t;
  for (var i = 0; i < hints.length; i++) if (holdsHint(key, hints[i].value, v)) return hints[i].value;
  return v;
}

export function hintMatch(ref, value, option) {
  if (negatedFor(value, option)) return false;
  return holdsHint(leafKey(ref), canon(ref, value), option) || synSameGroup(ref, value, option);
}

// Whether the option holds a negation that the value does not (the value 未婚 may take 未婚).
export function negatedFor(value, option) {
  return NEGATION_RE.test(txt(option)) && !NEGATION_RE.test(txt(value));
}
