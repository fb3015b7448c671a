import { txt } from '../../shared/text.js';
import { core, inputOf } from '../dom.js';
import { rawProfileRef } from '../runner/state.js';
import { setText, valueOf } from '../runner/input.js';
import { blurAndSettle } from '../runner/options.js';

// ---- Native date inputs -------------------------------------------------------------------------

// The adapter of a browser's own date or month box (a select action on one as well).
export const NATIVE_DATE = { pick: function (action, e) { return nativeDateFill(inputOf(e), action); } };

function pad2(n) { return (n < 10 ? '0' : '') + n; }

export async function nativeDateFill(input, action) {
  var type = (input.getAttribute('type') || '').toLowerCase();
  var raw = core().resolveRef(rawProfileRef, action.source_ref);
  var src = core().isDateValue(raw) ? raw : action.value;
  var nums = (txt(src).match(/\d+/g) || []).map(Number);
  var fail = function (reason) { return { ok: false, method: 'js', reason: reason }; };
  var value;
  if (type === 'month' && nums.length >= 2) value = nums[0] + '-' + pad2(nums[1]);
  else if (type === 'date' && nums.length >= 3) value = nums[0] + '-' + pad2(nums[1]) + '-' + pad2(nums[2]);
  else if (type === 'date' && nums.length === 2) return fail('日期框要到日，档案只有年月（不编造日），请手动选');
  else return fail('原生 ' + type + ' 框暂不支持');
  setText(input, value);
  await blurAndSettle(input);
  return valueOf(input) === value ? { ok: true, method: 'js', reason: '' } : fail('原生日期框没接受「' + value + '」');
}
