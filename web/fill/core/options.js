import { txt } from '../shared/text.js';
import { classHas } from '../shared/class-words.js';
import { DEGREE_RANGE_RE, DEGREE_RANK, GRADE_YEAR_RE, SYN_GROUPS, VALUE_HINTS } from './tables/vocabulary-tables.js';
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
  var key = leafKey(ref);
  opts = affirmativeOptions(v, opts);
  trimmed = opts.map(function (o) { return o.trim(); });
  var syn = synMatchEx(ref, v, opts);
  if (syn && !syn.opt && key === 'degree') syn = degreeRangeEx(v, opts) || syn;
  if (syn) return syn;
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

// The one option naming a range of degrees that holds the degree (本科及以上 holds 硕士), when no
// option names the degree itself; null when none or several hold it (大专以上 and 本科以上 both
// hold 硕士: which one the page means is a guess).
function degreeRangeEx(value, options) {
  var level = canon('degree', value);
  var rank = DEGREE_RANK[level];
  if (!rank) return null;
  var hits = options.filter(function (o) {
    var m = DEGREE_RANGE_RE.exec(synNorm(o));
    var g = m && synGroupOf(SYN_GROUPS.degree, m[1]);
    var r = g && DEGREE_RANK[g.value];
    return !!r && (m[2] === '以上' ? rank >= r : rank <= r);
  });
  if (hits.length !== 1) return null;
  return { opt: hits[0], low: true, strict: false, why: '选项「' + txt(hits[0]).trim() + '」是学历范围，含「' + level + '」' };
}

// The grade option of the current education entry (deriveProfile's grade, {year, level}): its
// degree's own word as the whole option (研究生 for a 硕士), else its intake year (2023级, 23级).
// Exactly one option must fit.
export function gradeOptionEx(grade, options) {
  var none = { opt: null, low: false, strict: false };
  if (!grade || !grade.year || !Array.isArray(options)) return none;
  var texts = options.map(function (o) { return txt(o).normalize('NFKC').trim(); });
  // An option naming the degree (研究生 beside 2017级 … 2023级) is where that degree's students
  // answer; the intake years are the others'.
  var hits = options.filter(function (o, k) {
    var g = synGroupOf(SYN_GROUPS.degree, texts[k]);
    return !!g && g.value === grade.level && g.words.some(function (w) { return synNorm(w) === synNorm(texts[k]); });
  });
  if (!hits.length) {
    hits = options.filter(function (o, k) {
      var y = GRADE_YEAR_RE.exec(texts[k]);
      return !!y && (y[1] ? y[1] === grade.year : y[2] === grade.year.slice(2));
    });
  }
  if (hits.length !== 1) return none;
  return { opt: hits[0], low: true, strict: false, why: '按当前教育经历（' + grade.year + ' 年入学，' + grade.level + '）选年级' };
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
