import { arr, txt } from '../../shared/text.js';
import { core } from '../dom.js';
import { REASON } from '../tables/reasons.js';

// ---- Native selects ------------------------------------------------------------------------------

export function selectedText(sel) {
  var o = sel.selectedIndex >= 0 ? sel.options[sel.selectedIndex] : null;
  return o && o.value !== '' ? o.text.trim() : '';
}

function dispatchChange(sel) { sel.dispatchEvent(new Event('change', { bubbles: true })); }

// The adapter of a browser's own select: the option whose text or value is the value, chosen by
// script, then read back from the select.
export const NATIVE_SELECT = { pick: pickNative, readBack: readBackNative };

function pickNative(action, sel) {
  var value = txt(action.value).trim();
  var opts = arr(sel.options);
  var o = opts.filter(function (x) { return x.text.trim() === value || x.value === value; })[0];
  if (!o) return { ok: false, method: 'js', reason: REASON.OPTION_NOT_FOUND };
  sel.value = o.value;
  o.selected = true;
  dispatchChange(sel);
  return { ok: true, method: 'js', reason: '', option: o };
}

function readBackNative(action, sel, picked) {
  if (!picked.option) return picked;
  var o = picked.option;
  var opts = arr(sel.options);
  var took = sel.selectedIndex >= 0 && sel.options[sel.selectedIndex] === o;
  if (took) {
    var complaint = core().formatCheck(action.field, action.source_ref, o.text.trim(), opts.map(function (x) { return x.text.trim(); }));
    if (complaint) {
      sel.selectedIndex = -1;
      sel.value = '';
      dispatchChange(sel);
      return { ok: false, method: 'js', cleared: true, reason: 'format:' + complaint + '（已清空）' };
    }
  }
  return { ok: took, method: 'js', reason: took ? '' : REASON.READBACK_MISMATCH };
}
