import { txt } from '../../shared/text.js';
import { settleUntil } from '../../shared/dom.js';
import { WAIT } from '../tables/runner.js';
import { setText, synthClick, typeKeys, valueOf } from '../runner/input.js';
import { dateShownOk, isDateLike } from '../runner/shown-date.js';
import { blurAndSettle, suggestWait, visibleSet } from '../runner/options.js';
import { commitText } from '../runner/commit-text.js';
import { DPANEL_SEL, NO_DAY_REASON, SHOWN_DATE_RE, numsOf } from '../tables/dates.js';
import { clearPick } from '../dates/shown.js';
import { closePanels, dateSettled, focusPicker } from '../dates/generic-pick.js';
import { datePanels, panelView, pickUnit } from '../dates/panels.js';
import { datePartsOf } from '../dates/parts.js';
import { dateAdaptivePick } from '../dates/adaptive-pick.js';
import { checkedAnswer, clearedAnswer, failedAnswer, nativeStep, settleTyped, textState } from './fill.js';

// ---- Date boxes a picker owns -------------------------------------------------------------------

// The adapter of a text box that takes a date (its value, its profile entry or its plan says so):
// the box of a date picker of the page's own. The picker is found as the fill goes: its panel opens
// on the box's focus; one of no library's class reads its box from key events (typed as keys); a
// box whose text does not hold is typed as keys again, else picked in the picker's panel.
export const PICKER_DATE_BOX = { pick: fillDateBox };

export function isPickerDateBox(action) { return isDateLike(action); }

async function fillDateBox(action, e) {
  var t = textState(action, e, txt(action.value), true);
  var before = visibleSet(t.first);
  await focusPicker(t.first);
  // A box whose focus opened a panel that no library class names belongs to a picker script that
  // reads its box from key events: it is typed as keys at once.
  var keys = scriptPicker(t.first);
  if (keys) typeKeys(t.first, t.typed); else setText(t.first, t.typed);
  var days = wantsDayNotGiven(action, t.first);
  if (action.settleMs != null) await settleTyped(action);
  t.c = await commitText(t.cur(), t.typed, before, suggestWait(t.cur(), action), datePanels);
  if (t.c.cleared) return clearedAnswer(t);
  return finishDate(t, null, days, keys);
}

// Past the typing: the date read back once the picker settled, a picker that did not take it
// typed again as keys or picked in its panel, typed as a person types it, and a box that holds no
// right date put back as it was or emptied. range: the start box's range (textRange), or null;
// days: the picker wants a day the value does not have; keys: the box was typed as keys already.
export async function finishDate(t, range, days, keys) {
  await readDate(t, range);
  if (days && (t.out || !t.good(t.c.picked))) t.out = { reason: NO_DAY_REASON };
  else if (!(range && range.one) && (t.out || !t.good(t.c.picked))) {
    var rs = await pickerRescue(t.action, t.cur, t.typed, t.good, range, keys);
    if (rs.ok) { t.out = null; t.c = { ok: true, popup: false }; if (rs.method === 'native') t.method = 'native'; }
    else if (rs.reason) t.out = { reason: rs.reason };
  }
  var done = await nativeStep(t, datePanels);
  if (done) return done;
  if (t.out) return undoDate(t, range);
  var shownNow = valueOf(t.cur());
  // One box showing both ends of a range is checked by its start.
  var firstDate = range && range.one ? SHOWN_DATE_RE.exec(shownNow) : null;
  return checkedAnswer(t, firstDate ? firstDate[0] : shownNow);
}

// A date box is read back from what the control shows once its panel closed and it re-rendered
// from its own model: a box that merely keeps the typed text while the model stayed empty
// (a half range, a text the library could not parse) shows nothing then.
async function readDate(t, range) {
  if (!t.good(t.c.picked)) return;
  await dateSettled(t.cur());
  if (range && range.endInput && !dateShownOk(range.end, valueOf(range.endInput))) t.out = { reason: '日期范围没收下结束时间' };
  else if (!t.good(t.c.picked)) t.out = { reason: '日期框没收下「' + t.typed + '」' };
}

// A date the box does not hold: the page's own text put back where it showed another date, else
// the box emptied (and a range's end box).
async function undoDate(t, range) {
  var el = t.cur();
  if (t.own.trim() !== '' && !dateShownOk(t.typed, t.own)) {
    var kept = await restoreShown(el, t.own);
    return { ok: false, method: t.method, cleared: false, reason: t.out.reason + (kept ? '（页面原有的「' + t.own + '」未动）' : '') };
  }
  var emptied = await emptyDate(el);
  if (range && range.endInput && range.endInput.isConnected && valueOf(range.endInput) !== '') emptied = (await emptyDate(range.endInput)) && emptied;
  return failedAnswer(t, emptied);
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

// Puts back what the box showed before the fill wrote into it: the page's own text is never
// emptied by a fill that could not replace it.
async function restoreShown(el, text) {
  if (!el || valueOf(el) === text) return valueOf(el) === text;
  typeKeys(el, text);
  await blurAndSettle(el);
  await dateSettled(el);
  return valueOf(el) === text;
}
