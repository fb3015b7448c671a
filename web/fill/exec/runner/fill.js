import { normText, txt } from '../../shared/text.js';
import { settleUntil, sleep } from '../../shared/dom.js';
import { core, domDesc, find, inputOf } from '../dom.js';
import { NO_NATIVE_REASONS, REASON } from './reasons.js';
import { WAIT } from './tables.js';
import { enterSafe, keyJS, setText, valueOf } from './input.js';
import { nativeType } from './native.js';
import { dateShownOk, isDateLike } from './shown-date.js';
import { blurAndSettle, suggestWait, visibleSet } from './options.js';
import { commitText } from './commit-text.js';
import { displayOf } from './readback.js';
import { verifySaysFalse } from './run.js';
import { SHOWN_DATE_RE } from '../dates/tables.js';
import { clearPick } from '../dates/shown.js';
import { dateSettled, focusPicker, textRange } from '../dates/generic-pick.js';

// The control's input as it is now: the page may have re-rendered it since.
export function currentInput(action, fallback) {
  var e = find(action.target) || find({ wid: action.fieldId });
  var el = e ? inputOf(e) : null;
  return el && el.isConnected ? el : fallback;
}

// After typing: a plan's own settle time, else until the page has settled. Where the suggestion
// wait follows at once, that wait is the settle.
async function settleTyped(action) {
  if (action.settleMs != null) await sleep(Number(action.settleMs));
  else await settleUntil(null, WAIT.quiet, WAIT.settle);
}

export async function runFill(action, e) {
  var value = txt(action.value);
  var first = inputOf(e);
  var dateLike = isDateLike(action);
  var cur = function () { return currentInput(action, first); };
  var range = dateLike ? textRange(first, action) : null;
  if (range && range.already) return { ok: true, method: 'js', reason: '', already: true };
  if (range && range.refuse) return { ok: false, method: 'js', reason: range.refuse };
  var typed = range && range.one ? range.text : value;
  var good = function (picked) {
    var now = valueOf(cur());
    // A picked option the control shows beside the box it emptied (commitText read it there).
    if (picked && !now.trim()) now = displayOf(cur());
    var rb = core().readBackMatches(typed, now, action.kind) || (picked && normText(now).indexOf(normText(typed)) >= 0);
    return rb && !verifySaysFalse(action) && (!dateLike || dateShownOk(typed, now));
  };
  var before = visibleSet(first);
  if (dateLike) await focusPicker(first);
  setText(first, typed);
  // The second box of a two-box range gets the end of the same profile entry before the range's
  // start box loses the focus or its panel closes: a range whose end stays empty is dropped by
  // the library then.
  var pair = range && range.endInput && range.endInput.isConnected;
  if (pair || action.settleMs != null) await settleTyped(action);
  var c = pair ? { ok: true, popup: false } : await commitText(cur(), typed, before, suggestWait(cur(), action), dateLike);
  if (c.cleared) return { ok: false, method: 'js', cleared: true, reason: c.reason, popup: c.popup };
  if (pair) {
    var beforeEnd = visibleSet(range.endInput);
    await focusPicker(range.endInput);
    setText(range.endInput, range.end);
    await settleTyped(action);
    // Some range pickers take a typed pair only on Enter in its end box (element-plus); a
    // scripted Enter submits no form, and it is sent only where enterSafe allows it (a picker's box).
    if (enterSafe(range.endInput) && document.activeElement === range.endInput) {
      keyJS('Enter');
      await settleTyped(action);
    }
    await commitText(range.endInput, range.end, beforeEnd, suggestWait(range.endInput, action), true);
  }
  var out = null;
  var method = 'js';
  // A date box is read back from what the control shows once its panel closed and it re-rendered
  // from its own model: a box that merely keeps the typed text while the model stayed empty
  // (a half range, a text the library could not parse) shows nothing then.
  if (dateLike && good(c.picked)) {
    await dateSettled(cur());
    if (range && range.endInput && !dateShownOk(range.end, valueOf(range.endInput))) out = { reason: '日期范围没收下结束时间' };
    else if (!good(c.picked)) out = { reason: '日期框没收下「' + typed + '」' };
  }
  if (!out && !good(c.picked)) {
    method = 'native';
    before = visibleSet(cur());
    var n = await nativeType(cur(), typed);
    if (!n.ok) out = { reason: NO_NATIVE_REASONS.indexOf(n.msg) >= 0 ? '失焦后回读不一致' : n.msg };
    else {
      if (action.settleMs != null) await settleTyped(action);
      c = await commitText(cur(), typed, before, suggestWait(cur(), action), dateLike);
      if (c.cleared) return { ok: false, method: method, cleared: true, reason: c.reason, popup: c.popup };
      if (dateLike) await dateSettled(cur());
      if (!good(c.picked)) out = { reason: REASON.READBACK_MISMATCH };
    }
  }
  if (out) {
    var el = cur();
    var emptied;
    if (dateLike) {
      emptied = await clearPick(el);
      if (range && range.endInput && range.endInput.isConnected && valueOf(range.endInput) !== '') emptied = (await clearPick(range.endInput)) && emptied;
    }
    else {
      try { setText(el, ''); } catch (err) { /* the page's handler threw */ }
      await blurAndSettle(el);
      emptied = valueOf(cur()) === '';
    }
    return { ok: false, method: method, cleared: emptied, reason: out.reason + (emptied ? '（已清空）' : '') };
  }
  var shownNow = valueOf(cur());
  // One box showing both ends of a range is checked by its start.
  var firstDate = range && range.one ? SHOWN_DATE_RE.exec(shownNow) : null;
  var complaint = core().formatCheck(action.field || domDesc(cur()), action.source_ref, firstDate ? firstDate[0] : shownNow);
  if (complaint) {
    setText(cur(), '');
    await settleUntil(null, WAIT.quiet, WAIT.formatClear);
    return { ok: false, method: method, cleared: true, reason: 'format:' + complaint + '（已清空）' };
  }
  return { ok: true, method: method, reason: '', popup: !!c.popup, picked: c.picked };
}
