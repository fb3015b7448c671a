import { normText, txt } from '../../shared/text.js';
import { settleUntil, sleep } from '../../shared/dom.js';
import { core, domDesc, find, inputOf } from '../dom.js';
import { NO_NATIVE_REASONS, REASON } from '../tables/reasons.js';
import { WAIT } from '../tables/runner.js';
import { enterSafe, keyJS, setText, synthClick, typeKeys, valueOf } from '../runner/input.js';
import { nativeType } from '../runner/native.js';
import { dateShownOk, isDateLike } from '../runner/shown-date.js';
import { blurAndSettle, suggestWait, visibleSet } from '../runner/options.js';
import { commitText } from '../runner/commit-text.js';
import { displayOf, verifySaysFalse } from '../runner/readback.js';
import { DPANEL_SEL, NO_DAY_REASON, SHOWN_DATE_RE, numsOf } from '../tables/dates.js';
import { clearPick } from '../dates/shown.js';
import { closePanels, dateSettled, focusPicker, textRange } from '../dates/generic-pick.js';
import { datePanels, panelView, pickUnit } from '../dates/panels.js';
import { datePartsOf } from '../dates/parts.js';
import { dateAdaptivePick } from '../dates/adaptive-pick.js';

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

// A date box whose picker script keeps the date in a state of its own: a value put in by script
// is dropped or replaced when the picker parses the box (on keyup, on blur) or draws the box from
// its state as its panel closes. Typed as keys, the picker parses the text; failing that, the
// picker's own panel is opened and picked. The two boxes of a range are both typed as keys (the
// range script reads its pair from them); a range is not picked in a panel here. {ok, method,
// reason}; reason empty when no panel was picked.
async function pickerRescue(action, cur, typed, good, range, typedKeys) {
  if (!typedKeys) {
    var kr = await keysRescue(action, cur, typed, good, range);
    if (kr.ok || range) return kr;
  }
  return panelRescue(action, cur);
}

async function keysRescue(action, cur, typed, good, range) {
  var before = visibleSet(cur());
  var end = range && range.endInput && range.endInput.isConnected ? range.endInput : null;
  typeKeys(cur(), typed);
  await settleTyped(action);
  if (end) { typeKeys(end, range.end); await settleTyped(action); }
  var c = await commitText(cur(), typed, before, WAIT.suggestShort, datePanels);
  if (c.cleared) return { ok: false, reason: c.reason };
  if (end) await blurAndSettle(end);
  await dateSettled(cur());
  if (end) await dateSettled(end);
  // A picker that completes a partial text by itself (a day of its own for 2019-09) made up a part.
  var more = numsOf(valueOf(cur())).length > numsOf(typed).length;
  if (good(c.picked) && !more && (!end || dateShownOk(range.end, valueOf(end)))) return { ok: true, method: 'js' };
  return { ok: false, reason: '' };
}

async function panelRescue(action, cur) {
  var input = cur();
  var pre = visibleSet(input);
  try { synthClick(input); } catch (err) { /* the page's handler threw */ }
  await settleUntil(function () { return datePanels(input).length > 0; }, WAIT.quiet, WAIT.open);
  if (!datePanels(input).length) return { ok: false, reason: '' };
  if (wantsDayNotGiven(action, input)) {
    await closePanels(input);
    return { ok: false, reason: NO_DAY_REASON };
  }
  var r = await dateAdaptivePick(input, action, pre, { panelOnly: true });
  // The pick emptied the box already when it could; the fill says so once.
  return Object.assign({}, r, { reason: txt(r.reason).replace(/（已清空）$/, '') });
}

// The box's focus opened a date panel known only by what it shows (no library's class).
function scriptPicker(input) {
  try { input.focus({ preventScroll: true }); } catch (err) { /* not focusable */ }
  return datePanels(input).some(function (p) { return !p.matches(DPANEL_SEL) && !p.querySelector(DPANEL_SEL); });
}

// The box's open panel is a calendar of days while the value has no day: the picker wants a day,
// and none is made up (typed or picked).
function wantsDayNotGiven(action, input) {
  var panel = datePanels(input)[0];
  var spec = panel ? datePartsOf(action, input) : null;
  return !!spec && spec.parts.indexOf('d') < 0 && panelView(pickUnit(panel, spec.nums[0])) === 'day';
}

// Puts back what the box showed before the fill wrote into it: the page's own text is never
// emptied by a fill that could not replace it.
// Empties a date box: its clear button or an empty text, and, for a picker that draws the box
// from its state, an empty text typed as keys (the picker empties its state only then). True
// when the box shows nothing.
async function emptyDate(el) {
  if (!el || !el.isConnected) return true;
  if (await clearPick(el)) return true;
  typeKeys(el, '');
  await blurAndSettle(el);
  await dateSettled(el);
  return valueOf(el) === '';
}

async function restoreShown(el, text) {
  if (!el || valueOf(el) === text) return valueOf(el) === text;
  typeKeys(el, text);
  await blurAndSettle(el);
  await dateSettled(el);
  return valueOf(el) === text;
}

// The adapter of a text box: typed, committed, read back (date boxes a picker owns and range pairs
// included, told apart below).
export const PLAIN_BOX = { pick: runFill };

async function runFill(action, e) {
  var value = txt(action.value);
  var first = inputOf(e);
  var own = valueOf(first);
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
  // A box whose focus opened a panel that no library class names belongs to a picker script that
  // reads its box from key events: it is typed as keys at once.
  var keys = dateLike && !range && scriptPicker(first);
  if (keys) typeKeys(first, typed); else setText(first, typed);
  var days = dateLike && !range ? wantsDayNotGiven(action, first) : false;
  // The second box of a two-box range gets the end of the same profile entry before the range's
  // start box loses the focus or its panel closes: a range whose end stays empty is dropped by
  // the library then.
  var pair = range && range.endInput && range.endInput.isConnected;
  if (pair || action.settleMs != null) await settleTyped(action);
  var c = pair ? { ok: true, popup: false } : await commitText(cur(), typed, before, suggestWait(cur(), action), dateLike && datePanels);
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
    await commitText(range.endInput, range.end, beforeEnd, suggestWait(range.endInput, action), datePanels);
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
  if (days && (out || !good(c.picked))) out = { reason: NO_DAY_REASON };
  else if (dateLike && !(range && range.one) && (out || !good(c.picked))) {
    var rs = await pickerRescue(action, cur, typed, good, range, keys);
    if (rs.ok) { out = null; c = { ok: true, popup: false }; if (rs.method === 'native') method = 'native'; }
    else if (rs.reason) out = { reason: rs.reason };
  }
  if (!out && !good(c.picked)) {
    method = 'native';
    before = visibleSet(cur());
    var n = await nativeType(cur(), typed);
    if (!n.ok) out = { reason: NO_NATIVE_REASONS.indexOf(n.msg) >= 0 ? '失焦后回读不一致' : n.msg };
    else {
      if (action.settleMs != null) await settleTyped(action);
      c = await commitText(cur(), typed, before, suggestWait(cur(), action), dateLike && datePanels);
      if (c.cleared) return { ok: false, method: method, cleared: true, reason: c.reason, popup: c.popup };
      if (dateLike) await dateSettled(cur());
      if (!good(c.picked)) out = { reason: REASON.READBACK_MISMATCH };
    }
  }
  if (out) {
    var el = cur();
    var emptied;
    if (dateLike && own.trim() !== '' && !dateShownOk(typed, own)) {
      var kept = await restoreShown(el, own);
      return { ok: false, method: method, cleared: false, reason: out.reason + (kept ? '（页面原有的「' + own + '」未动）' : '') };
    }
    if (dateLike) {
      emptied = await emptyDate(el);
      if (range && range.endInput && range.endInput.isConnected && valueOf(range.endInput) !== '') emptied = (await emptyDate(range.endInput)) && emptied;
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
