import { txt } from '../shared/text.js';
import { DERIVED_MARK, isHint } from '../shared/profile-marks.js';
import { CUSTOM_STRIP, CUSTOM_SYN, DEGREE_RANK, MAINLAND_ID_RE } from './tables/vocabulary-tables.js';
import { CUSTOM_REF_RE, ITEM_REF_RE, PART_RE } from './tables/plan-tables.js';
import { YEAR_MONTH_DAY_RE, YEAR_MONTH_RE } from './tables/value-tables.js';
import { canon } from './synonyms.js';
import { isPlainObject, labelOrPlaceholder, own, pad2 } from './basics.js';
import { isFreeTextQuestion, leafKey, present } from './classify.js';


export function resolveRef(profile, ref) {
  if (profile == null || typeof ref !== 'string' || !ref) return undefined;
  var cm = CUSTOM_REF_RE.exec(ref);
  if (cm) {
    var entry = customEntries(profile)[Number(cm[1])];
    return !entry || isHint(entry.value) ? undefined : entry.value;
  }
  var cur = profile;
  var parts = ref.split('.');
  for (var i = 0; i < parts.length; i++) {
    var pm = PART_RE.exec(parts[i]);
    if (!pm) return undefined;
    // Own members of objects only: a reference never reaches prototype members.
    if (!own(cur, pm[1])) return undefined;
    cur = cur[pm[1]];
    if (pm[2] !== undefined) {
      if (!Array.isArray(cur)) return undefined;
      cur = cur[Number(pm[2])];
    }
  }
  return isHint(cur) ? undefined : cur;
}

export function customEntries(profile) {
  if (!profile || !Array.isArray(profile.custom)) return [];
  return profile.custom.filter(function (e) { return isPlainObject(e) && present(e.name) && present(e.value); });
}

export function customNorm(s) {
  var out = txt(s).normalize('NFKC');
  CUSTOM_STRIP.forEach(function (re) { out = out.replace(re, ''); });
  return out.toLowerCase();
}
var CUSTOM_SYN_NORM = CUSTOM_SYN.map(function (g) { return g.map(customNorm); });

export function customMatch(f, profile) {
  if (!f || isFreeTextQuestion(f)) return null;
  var label = customNorm(labelOrPlaceholder(f));
  if (!label) return null;
  var entries = customEntries(profile);
  var names = entries.map(function (e) { return customNorm(e.name); });
  var i = names.indexOf(label);
  if (i >= 0) return { ref: 'custom[' + i + '].value', confidence: 'high', name: txt(entries[i].name) };
  for (i = 0; i < names.length; i++) {
    var n = names[i];
    if (n && CUSTOM_SYN_NORM.some(function (g) { return g.indexOf(n) >= 0 && g.indexOf(label) >= 0; })) {
      return { ref: 'custom[' + i + '].value', confidence: 'low', name: txt(entries[i].name) };
    }
  }
  return null;
}

// The end of the education item that finishes last, as stored; nothing while the latest
// started item has no end date of its own (blank, 至今, 在读: still in progress).
export function latestEduEnd(education) {
  if (!Array.isArray(education)) return null;
  var best = null, bestSort = '', latest = null, latestSort = '';
  education.forEach(function (item, i) {
    var end = isPlainObject(item) ? txt(item.end).trim() : '';
    var m = YEAR_MONTH_DAY_RE.exec(end);
    if (m) {
      var sort = m[1] + pad2(Number(m[2])) + (m[3] ? pad2(Number(m[3])) : '00') + pad2(i);
      if (sort > bestSort) { bestSort = sort; best = end; }
    }
    var s = YEAR_MONTH_RE.exec(isPlainObject(item) ? txt(item.start).trim() : '');
    if (s) {
      var skey = s[1] + pad2(Number(s[2]));
      if (skey >= latestSort) { latestSort = skey; latest = { end: end, dated: !!m }; }
    }
  });
  if (latest && !latest.dated) return null;
  return best;
}

// The college of the one education item at the profile's single school (and degree, when the
// profile names one), or null: a bare 学院 asks for the college of that school, and two items
// there (本科 and 硕士 at one university) leave it unknown.
function schoolCollege(p) {
  if (present(p.college) || !present(p.school) || !Array.isArray(p.education)) return null;
  var school = txt(p.school).trim(), degree = txt(p.degree).trim();
  var hits = p.education.filter(function (e) {
    return isPlainObject(e) && txt(e.school).trim() === school && (!degree || !present(e.degree) || txt(e.degree).trim() === degree);
  });
  return hits.length === 1 && present(hits[0].college) && !isHint(hits[0].college) ? txt(hits[0].college) : null;
}

// The current education entry's intake year and degree ({year, level}), or null: the entry that
// started last, when exactly one did and it names its degree.
function currentGrade(p) {
  if (present(p.grade) || !Array.isArray(p.education)) return null;
  var best = null, bestKey = '', tie = false;
  p.education.forEach(function (e) {
    var m = isPlainObject(e) ? YEAR_MONTH_RE.exec(txt(e.start)) : null;
    if (!m) return;
    var key = m[1] + pad2(Number(m[2]));
    if (key > bestKey) { bestKey = key; best = { e: e, year: m[1] }; tie = false; }
    else if (key === bestKey) tie = true;
  });
  if (!best || tie || !present(best.e.degree)) return null;
  var level = canon('degree', best.e.degree);
  return DEGREE_RANK[level] ? { year: best.year, level: level } : null;
}

export function deriveProfile(profile) {
  if (!isPlainObject(profile)) return profile;
  var copy = Object.assign({}, profile);
  var earlier = isPlainObject(profile[DERIVED_MARK]) ? profile[DERIVED_MARK] : null;
  var mark = {};
  if (!present(copy.graduation)) {
    var end = latestEduEnd(copy.education);
    if (end != null) { copy.graduation = end; mark.graduation = true; }
  }
  // The grade as {year, level} rides along unenumerated: the option match reads it, nothing else.
  var grade = profile.gradeOf || currentGrade(copy);
  if (grade) {
    if (!profile.gradeOf) { copy.grade = grade.year + '级'; mark.grade = true; }
    Object.defineProperty(copy, 'gradeOf', { value: grade, enumerable: false, writable: true, configurable: true });
  }
  var college = schoolCollege(copy);
  if (college !== null) { copy.college = college; mark.college = true; }
  if (!present(copy.nationality) && MAINLAND_ID_RE.test(txt(copy.idcard).trim())) {
    copy.nationality = '中国';
    mark.nationality = true;
  }
  if (!Object.keys(mark).length && !earlier) return profile;
  Object.defineProperty(copy, DERIVED_MARK, {
    value: Object.assign({}, earlier, mark), enumerable: false, writable: true, configurable: true
  });
  return copy;
}

// Whether the single key ref was derived (a list item's field of the same name was not).
export function derivedLow(ref, profile) {
  if (ITEM_REF_RE.test(txt(ref))) return false;
  var mark = profile && profile[DERIVED_MARK];
  return !!(mark && own(mark, leafKey(ref)) && mark[leafKey(ref)]);
}
