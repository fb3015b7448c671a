import { txt } from '../shared/text.js';
import { classHas } from '../shared/class-words.js';
import { SYN_GROUPS, VALUE_HINTS } from './tables/vocabulary-tables.js';
import { DROPDOWN_KINDS } from './tables/value-tables.js';
import { leafKey } from './classify.js';
import { canon, holdsHint, negatedFor, synGroupOf, synNorm } from './synonyms.js';

// The synonym step of option matching: null when the value has no synonym group, else the
// match (strict when no option shares the group).
export function synMatchEx(ref, value, options) {
  var table = SYN_GROUPS[leafKey(ref)];
  var g = table && synGroupOf(table, value);
  if (!g) return null;
  var opts = (options || []).map(txt);
  var cands = opts.filter(function (o) { return synGroupOf(table, o.trim()) === g; });
  if (!cands.length) return { opt: null, low: false, strict: true };
  var nv = synNorm(value);
  var same = cands.filter(function (o) { return synNorm(o) === nv; })[0];
  if (same === undefined) {
    // The candidate whose text is most made of the group's own words wins (大学英语六级 over
    // 六级（425分以上）); on equal shares the earlier one.
    var best = -1;
    cands.forEach(function (o) {
      var share = groupShare(g, synNorm(o));
      if (share > best) { best = share; same = o; }
    });
  }
  return { opt: same, low: true, strict: false };
}

// The share of the normalised text n covered by occurrences of the group's words.
function groupShare(group, n) {
  if (!n) return 0;
  var covered = new Array(n.length).fill(false);
  group.words.forEach(function (word) {
    var w = synNorm(word);
    if (!w) return;
    for (var at = n.indexOf(w); at >= 0; at = n.indexOf(w, at + 1)) {
      for (var k = at; k < at + w.length; k++) covered[k] = true;
    }
  });
  return covered.filter(Boolean).length / n.length;
}

// The options that may stand for the value (negatedFor).
function affirmativeOptions(value, options) {
  return options.filter(function (o) { return !negatedFor(value, o); });
}

export function matchOptionEx(ref, value, options) {
  var none = { opt: null, low: false, strict: false };
  if (!Array.isArray(options) || !options.length) return none;
  var v = txt(value).trim();
  if (!v) return none;
  var opts = options.map(txt);
  var trimmed = opts.map(function (o) { return o.trim(); });
  var i = trimmed.indexOf(v);
  if (i >= 0) return { opt: opts[i], low: false, strict: false };
  opts = affirmativeOptions(v, opts);
  trimmed = opts.map(function (o) { return o.trim(); });
  var syn = synMatchEx(ref, v, opts);
  if (syn) return syn;
  var key = leafKey(ref);
  if (VALUE_HINTS[key]) {
    var c = canon(ref, v);
    for (i = 0; i < opts.length; i++) if (holdsHint(key, c, opts[i])) return { opt: opts[i], low: false, strict: false };
  }
  var hits = [];
  trimmed.forEach(function (o, k) {
    if (o.indexOf(v) >= 0 || (Array.from(o).length >= 2 && v.indexOf(o) >= 0)) hits.push(opts[k]);
  });
  return hits.length === 1 ? { opt: hits[0], low: false, strict: false } : none;
}

export function matchOption(ref, value, options) { return matchOptionEx(ref, value, options).opt; }

// Whether an AI option-map entry may stand for `want`: the entry is refused when it names
// another value of the key's vocabulary: another synonym group (硕士 → 博士研究生), a
// qualified form of the value's own words (中国 → 中国香港), or a hint word of another
// canonical value only (男 → 女). Entries the vocabulary knows nothing of (男 → M) stand.
export function mapEntryFits(ref, want, entry) {
  var key = leafKey(ref);
  var e = txt(entry).trim(), w = txt(want).trim();
  if (e === w) return true;
  if (negatedFor(w, e)) return false;
  var table = SYN_GROUPS[key];
  var g = table && synGroupOf(table, w);
  if (g) {
    var ge = synGroupOf(table, e);
    if (ge) return ge === g;
    var ne = synNorm(e);
    return !g.words.some(function (word) { var n = synNorm(word); return n && ne.indexOf(n) >= 0; });
  }
  var hints = VALUE_HINTS[key];
  if (!hints) return true;
  var c = canon(ref, w);
  if (holdsHint(key, c, e)) return true;
  return !hints.some(function (h) { return h.value !== c && holdsHint(key, h.value, e); });
}

export function isDropdownLike(f) {
  if (!f) return false;
  if (DROPDOWN_KINDS.indexOf(f.kind) >= 0) return true;
  var s = [f.cls, f.role, f.ariaAutocomplete].map(txt).join(' ');
  if (classHas(s, 'date')) return false;
  return classHas(s, 'dropdown');
}
