import { txt } from '../../shared/text.js';
import { inputOf } from '../dom.js';
import { isSplitDate } from '../scan/split-dates.js';
import {
  BARE_YEAR_MIN, DAY_FMT_RE, MONTH_FMT_RE, SINGLE_PART_PH_RE, WHOLE_DATE_WORD_RE, YEAR_FMT_RE, numsOf,
} from '../tables/dates.js';
import { inRange } from './generic-pick.js';

// ---- Date action and parts ----------------------------------------------------------------------

export function datePartsOf(action, el) {
  var nums = numsOf(action && action.value);
  if (!nums.length) return null;
  var tr = txt(action.transform);
  if (tr.indexOf('date:') === 0) {
    var fmt = tr.slice(5);
    var parts = [];
    if (YEAR_FMT_RE.test(fmt)) parts.push('y');
    if (MONTH_FMT_RE.test(fmt)) parts.push('m');
    if (DAY_FMT_RE.test(fmt)) parts.push('d');
    if (parts.length) return { parts: parts, nums: nums.slice(0, parts.length) };
  }
  var field = action.field || {};
  var input = el ? inputOf(el) : null;
  var ph = txt(field.placeholder || (input && input.getAttribute('placeholder')));
  // The two inputs of a range control (开始月份 / 结束月份) are one whole control each, not a
  // year/month split, though their form item holds two inputs.
  var split = input && inRange(input) ? false
    : field.splitDate != null ? !!field.splitDate : (input ? isSplitDate(input) : true);
  if (!split && nums.length >= 2 && !SINGLE_PART_PH_RE.test(ph)) ph = '';
  // 日期 (a date) and 生日 (a birthday) name a whole date, not a day box.
  ph = ph.replace(WHOLE_DATE_WORD_RE, '');
  var hasY = ph.indexOf('年') >= 0, hasM = ph.indexOf('月') >= 0, hasD = ph.indexOf('日') >= 0;
  if (hasM && !hasY && !hasD) return { parts: ['m'], nums: [nums[nums.length - 1]] };
  if (hasY && !hasM && !hasD) return { parts: ['y'], nums: [nums[0]] };
  if (hasD && !hasY && !hasM) return { parts: ['d'], nums: [nums[nums.length - 1]] };
  if (nums.length >= 3) return { parts: ['y', 'm', 'd'], nums: nums.slice(0, 3) };
  if (nums.length === 2) return { parts: ['y', 'm'], nums: nums };
  return nums[0] >= BARE_YEAR_MIN ? { parts: ['y'], nums: nums } : { parts: ['m'], nums: nums };
}
