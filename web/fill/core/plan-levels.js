import { withoutInstructions } from '../shared/instructions.js';
import { DEGREE_RANK, SYN_GROUPS } from './tables/vocabulary-tables.js';
import { ITEM_REF_RE, LEVEL_FIELDS, RULE } from './tables/plan-tables.js';
import { YEAR_MONTH_RE } from './tables/value-tables.js';
import { labelOrPlaceholder, own } from './basics.js';
import { present } from './classify.js';
import { resolveRef } from './profile.js';
import { canon, synGroupOf } from './synonyms.js';

// The degree level a label names (本科毕业院校: 本科), or ''.
export function levelNamed(label) {
  var g = synGroupOf(SYN_GROUPS.degree, label);
  return g ? g.value : '';
}

// The degree level a section heading marks its block with; a degree word inside an instruction
// (教育经历（由专科起填）) marks nothing.
export function sectionLevel(section) { return levelNamed(withoutInstructions(section)); }

// The canonical degree of the i-th education item, or ''.
export function itemLevel(profile, i) {
  var d = resolveRef(profile, 'education[' + i + '].degree');
  return present(d) ? canon('degree', d) : '';
}

// For a label naming a degree level: null when ref already reads that level's value (the
// highest degree for a single key, the item of that level for an item field), else {ref} of
// the one education item of that level, else {why} (no such item, or several).
export function levelRef(f, ref, profile) {
  var level = levelNamed(labelOrPlaceholder(f));
  var item = ITEM_REF_RE.exec(ref);
  var field = item ? (item[1] === 'education' ? item[3] : '') : ref;
  if (!level || !own(LEVEL_FIELDS, field) || (!item && RULE.degreeBound.indexOf(field) < 0)) return null;
  if (item ? itemLevel(profile, Number(item[2])) === level
    : present(profile && profile.degree) && canon('degree', profile.degree) === level) return null;
  var edu = profile && Array.isArray(profile.education) ? profile.education : [];
  var hits = [];
  edu.forEach(function (e, j) { if (itemLevel(profile, j) === level) hits.push(j); });
  if (hits.length === 1) return { ref: 'education[' + hits[0] + '].' + LEVEL_FIELDS[field] };
  return { why: '标签限定「' + level + '」，档案里' + (hits.length ? '有多段' : '没有') + '这一学历的教育经历' };
}

// The items of a profile list in the order a heading asks for ('asc': the earliest or lowest
// degree first, 'desc': the latest or highest first), as item indices. Education sorts by degree
// when every item has one, then by date (start, else end) when every item has one; other lists by
// date. null when no such key holds for every item: a guessed order would fill wrong entries.
// Equal keys keep the profile's order.
export function itemOrder(profile, list, dir) {
  var items = profile && Array.isArray(profile[list]) ? profile[list] : [];
  var keys = items.map(function (it, j) {
    it = it && typeof it === 'object' ? it : {};
    var m = YEAR_MONTH_RE.exec(present(it.start) ? String(it.start) : present(it.end) ? String(it.end) : '');
    return { j: j, rank: list === 'education' ? DEGREE_RANK[itemLevel(profile, j)] || 0 : 0, date: m ? m[1] + ('0' + m[2]).slice(-2) : '' };
  });
  var byRank = list === 'education' && keys.every(function (k) { return k.rank; });
  var byDate = keys.every(function (k) { return k.date; });
  if (keys.length > 1 && !byRank && !byDate) return null;
  var sign = dir === 'desc' ? -1 : 1;
  keys.sort(function (a, b) {
    if (byRank && a.rank !== b.rank) return sign * (a.rank - b.rank);
    if (byDate && a.date !== b.date) return sign * (a.date < b.date ? -1 : 1);
    return a.j - b.j;
  });
  return keys.map(function (k) { return k.j; });
}
