import { normText, txt } from '../../shared/text.js';
import { settleUntil, sleep } from '../../shared/dom.js';
import { core, domDesc, find, inputOf } from '../dom.js';
import { NO_NATIVE_REASONS, REASON } from '../tables/reasons.js';
import { WAIT } from '../tables/runner.js';
import { setText, valueOf } from '../runner/input.js';
import { nativeType } from '../runner/native.js';
import { dateShownOk } from '../runner/shown-date.js';
import { blurAndSettle, suggestWait, visibleSet } from '../runner/options.js';
import { commitText } from '../runner/commit-text.js';
import { displayOf, verifySaysFalse } from '../runner/readback.js';
import { dateSettled } from '../dates/generic-pick.js';

// ---- Text boxes: the steps every text adapter shares, and the plain box -------------------------

// The control's input as it is now: the page may have re-rendered it since.
export function currentInput(action, fallback) {
  var e = find(action.target) || find({ wid: action.fieldId });
  var el = e ? inputOf(e) : null;
  return el && el.isConnected ? el : fallback;
}

// After typing: a plan's own settle time, else until the page has settled. Where the suggestion
// wait follows at once, that wait is the settle.
export async function settleTyped(action) {
  if (action.settleMs != null) await sleep(Number(action.settleMs));
  else await settleUntil(null, WAIT.quiet, WAIT.settle);
}

// One text fill as its steps see it: the box as found (first) and as it is now (cur), the text the
// page showed before (own), the text typed, and good(picked), whether the box holds that text now
// (a date box: shows that date). The steps set c (the commit of the typed text), out (why the fill
// failed, or null) and method.
export function textState(action, e, typed, dateLike) {
  var first = inputOf(e);
  var t = { action: action, first: first, own: valueOf(first), typed: typed, method: 'js', c: null, out: null };
  t.cur = function () { return currentInput(action, first); };
  t.good = function (picked) {
    var now = valueOf(t.cur());
    // A picked option the control shows beside the box it emptied (commitText read it there).
    if (picked && !now.trim()) now = displayOf(t.cur());
    var rb = core().readBackMatches(typed, now, action.kind) || (picked && normText(now).indexOf(normText(typed)) >= 0);
    return rb && !verifySaysFalse(action) && (!dateLike || dateShownOk(typed, now));
  };
  return t;
}

// The answer of a fill whose commit emptied the box (no row of the list it brought up held the value).
export function clearedAnswer(t) {
  return { ok: false, method: t.method, cleared: true, reason: t.c.reason, popup: t.c.popup };
}

// The answer of a failed fill, once the box was emptied (or could not be).
export function failedAnswer(t, emptied) {
  return { ok: false, method: t.method, cleared: emptied, reason: t.out.reason + (emptied ? '（已清空）' : '') };
}

// A text the box does not hold after the script set it is typed again as a person types it, and
// committed as before (dateBox as commitText takes it; a date box settles after). An answer to give
// at once (the commit emptied the box), else null.
export async function nativeStep(t, dateBox) {
  if (t.out || t.good(t.c.picked)) return null;
  t.method = 'native';
  var before = visibleSet(t.cur());
  var n = await nativeType(t.cur(), t.typed);
  if (!n.ok) {
    t.out = { reason: NO_NATIVE_REASONS.indexOf(n.msg) >= 0 ? '失焦后回读不一致' : n.msg };
    return null;
  }
  if (t.action.settleMs != null) await settleTyped(t.action);
  t.c = await commitText(t.cur(), t.typed, before, suggestWait(t.cur(), t.action), dateBox);
  if (t.c.cleared) return clearedAnswer(t);
  if (dateBox) await dateSettled(t.cur());
  if (!t.good(t.c.picked)) t.out = { reason: REASON.READBACK_MISMATCH };
  return null;
}

// The answer of a fill the box holds: the profile's format check on what it shows (checked), a
// text that fails it emptied.
export async function checkedAnswer(t, checked) {
  var complaint = core().formatCheck(t.action.field || domDesc(t.cur()), t.action.source_ref, checked);
  if (complaint) {
    setText(t.cur(), '');
    await settleUntil(null, WAIT.quiet, WAIT.formatClear);
    return { ok: false, method: t.method, cleared: true, reason: 'format:' + complaint + '（已清空）' };
  }
  return { ok: true, method: t.method, reason: '', popup: !!t.c.popup, picked: t.c.picked };
}

// The adapter of a text box: set, committed (a list its typing brought up picked from), typed as
// keys where the set text did not hold, read back; emptied when it holds no right value.
export const PLAIN_BOX = { pick: fillBox };

async function fillBox(action, e) {
  var t = textState(action, e, txt(action.value), false);
  var before = visibleSet(t.first);
  setText(t.first, t.typed);
  if (action.settleMs != null) await settleTyped(action);
  t.c = await commitText(t.cur(), t.typed, before, suggestWait(t.cur(), action), false);
  if (t.c.cleared) return clearedAnswer(t);
  var done = await nativeStep(t, false);
  if (done) return done;
  if (t.out) return failedAnswer(t, await emptyBox(t));
  return checkedAnswer(t, valueOf(t.cur()));
}

// Empties a box the fill could not fill right; true when it shows nothing.
async function emptyBox(t) {
  var el = t.cur();
  try { setText(el, ''); } catch (err) { /* the page's handler threw */ }
  await blurAndSettle(el);
  return valueOf(t.cur()) === '';
}
