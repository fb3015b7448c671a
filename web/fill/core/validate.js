import { txt } from '../shared/text.js';
import { isSubmitLike } from '../shared/submit-like.js';
import { VALUE_HINTS } from './tables/vocabulary-tables.js';
import { AREA_CODE_RE, CHECK } from './tables/value-tables.js';
import { own } from './basics.js';
import { isFreeTextQuestion, leafKey, present } from './classify.js';
import { deriveProfile, resolveRef } from './profile.js';
import { canon } from './synonyms.js';
import { formatDate, isDateValue, mappedValue, matchDateOption } from './values.js';
import { gradeOptionEx, isDropdownLike, mapEntryFits, matchOption } from './options.js';
import { segmentOf, segmentOption } from './plan-field.js';

function refuse(reason) { return { ok: false, reason: reason }; }

export function validateAction(action, profile) {
  if (!action || !action.op) return refuse('bad-action');
  var op = action.op, field = action.field;
  if (action.target && isSubmitLike(action.target)) return refuse('blocked-submit');
  if (field && op !== 'open' && isFreeTextQuestion(field)) return refuse('free-text-never-filled');
  if (op === 'key' && action.key === 'Enter' && isDropdownLike(field)) return refuse('enter-on-dropdown-forbidden');
  if (op === 'fill' && isDropdownLike(field)) return refuse('fill-on-dropdown-forbidden');
  if (op !== 'fill' && op !== 'select' && op !== 'add_entry') return { ok: true };
  var ref = action.source_ref;
  if (!ref) return refuse('missing-source_ref');
  var dp = deriveProfile(profile);
  var v = resolveRef(dp, ref);
  if (op === 'add_entry') return v != null && typeof v === 'object' ? { ok: true } : refuse('source_ref-not-found');
  if (!present(v)) return refuse('source_ref-not-found');
  var want = mappedValue(action, v);
  if (want == null) return refuse('transform-failed');
  var value = txt(action.value);
  if (op === 'fill') return value === want ? { ok: true } : refuse('value-not-from-source');
  var c = canon(ref, want);
  var fromMap = own(action.optionMap, c) && value === txt(action.optionMap[c]) && mapEntryFits(ref, want, value);
  if (fromMap || value === want || matchOption(ref, want, [value]) === value) return { ok: true };
  // A date option at its own precision (2019年 for 2019-09).
  if (isDateValue(want) && matchDateOption(want, [value]) === value) return { ok: true };
  // A grade read from the current education entry (研究生 for its 硕士).
  if (ref === 'grade' && dp && dp.gradeOf && gradeOptionEx(dp.gradeOf, [value]).opt === value) return { ok: true };
  // A one-segment box takes the option naming the same number (3月 for the month 03).
  var part = segmentOf(action.transform);
  if (part && segmentOption(v, part, [value]) === value) return { ok: true };
  return refuse('value-not-from-source');
}

// Whether `needle` occurs in `hay` as a whole piece: not run together with further letters
// or digits (本科 in 本科（学士）, 深圳市 in 广东省 / 深圳市, but not 中国 in 中国香港).
function containsWhole(hay, needle) {
  var WORD = /[\p{L}\p{N}]/u;
  for (var at = hay.indexOf(needle); at >= 0; at = hay.indexOf(needle, at + 1)) {
    var before = at > 0 ? hay[at - 1] : '';
    var after = hay.charAt(at + needle.length);
    if (!(before && WORD.test(before)) && !(after && WORD.test(after))) return true;
  }
  return false;
}

export function readBackMatches(expected, actual, kind) {
  var e = txt(expected).trim(), a = txt(actual).trim();
  if (e === a) return true;
  if (kind === 'date' || (kind !== 'phone' && CHECK.dateLike.test(e))) {
    var fe = formatDate(e, 'YYYY-MM');
    if (fe !== null) return fe === formatDate(a, 'YYYY-MM');
  }
  if (kind === 'phone' || CHECK.phoneLike.test(e)) {
    return e.replace(CHECK.phoneStrip, '') === a.replace(CHECK.phoneStrip, '');
  }
  if ((kind === 'select' || kind === 'display') && e) return containsWhole(a, e);
  return e.replace(/\s+/g, '') === a.replace(/\s+/g, '');
}

export function formatCheck(f, ref, actual, opts) {
  var a = txt(actual).trim();
  if (!a) return '';
  var leaf = leafKey(ref);
  var LP = txt(f && f.label) + ' ' + txt(f && f.placeholder);
  if (AREA_CODE_RE.test(LP) && !CHECK.areaCode.some(function (re) { return re.test(a); })) return '区号格式不对';
  var stripped = a.replace(CHECK.phoneStrip, '');
  if (leaf === 'phone' && !CHECK.phone.test(stripped)) return '手机号格式不对';
  if (leaf === 'email' && !CHECK.email.test(a)) return '邮箱格式不对';
  if (leaf === 'idcard' && !CHECK.idcard.test(stripped)) return '证件号格式不对';
  if (leaf === 'degree') {
    var low = a.toLowerCase();
    var known = VALUE_HINTS.degree.some(function (h) { return h.words.some(function (w) { return low.indexOf(w) >= 0; }); });
    if (!known) return '学历不是学历词表里的值';
  }
  if (f && (f.kind === 'date' || isDateValue(a) || CHECK.dateLeaves.indexOf(leaf) >= 0) &&
      !CHECK.date.some(function (re) { return re.test(a); })) return '日期格式不对';
  if (Array.isArray(opts) && opts.length) {
    var list = opts.map(function (o) { return txt(o).trim(); }).filter(Boolean);
    if (list.length && !list.some(function (o) { return a === o || a.indexOf(o) >= 0; })) return '回读值不在选项里';
  }
  return '';
}
