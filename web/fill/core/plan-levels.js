import { SYN_GROUPS } from './vocabulary-tables.js';
import { LEVEL_FIELDS, RULE } from './plan-tables.js';
import { labelOrPlaceholder, own } from './basics.js';
import { present } from './classify.js';
import { ITEM_REF_RE, resolveRef } from './profile.js';
import { canon, synGroupOf } from './synonyms.js';

// The degree level a label names (本科毕业院校: 本科), or ''.
export function levelNamed(label) {
  var g = synGroupOf(SYN_GROUPS.degree, label);
  return g ? g.value : '';
}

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
