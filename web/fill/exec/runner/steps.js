import { arr, txt } from '../../shared/text.js';
import { inUi, ownText, settleUntil, vis, waitUntil } from '../../shared/dom.js';
import { MARK, SAVE_LIKE_RE } from '../tables/scan.js';
import { REASON } from '../tables/reasons.js';
import { ADD_WAIT_MS, ARIA_DIALOG_SEL, DIALOG_ROOT_SEL, WAIT } from '../tables/runner.js';
import { clickRefusal, modalSaveButton } from './click-guard.js';
import { synthClick } from './input.js';
import { takeLateLists } from './commit-text.js';
import { nativeClickClean } from './native.js';
import { changeProbe, checkVerify, outsideUi } from './readback.js';
import { untilAnswered } from './pace.js';

// ---- One click ----------------------------------------------------------------------------------

// The wait after a click or key ends when its check holds, or once the page answered and settled
// again; a page that does not answer gets the whole wait. A check that held before the action
// ({expr: '1'}) says nothing about it: only the page's answer counts then.
export function settledAfter(verify, ms) {
  var before = checkVerify(verify);
  return settleUntil(before === true ? null : function () { return checkVerify(verify) === true; }, WAIT.quiet, ms, true);
}

export async function clickStep(e, verify, wait, allow) {
  var ms = wait == null ? WAIT.click : wait;
  var refused = clickRefusal(e, allow);
  if (refused) return { ok: false, method: 'js', reason: refused };
  var stop = changeProbe();
  var settled = settledAfter(verify, ms);
  try { synthClick(e, allow); } catch (err) { /* the page's handler threw; the check decides */ }
  await settled;
  var changed = stop();
  var v;
  // A popup that closes with an animation passes its check later, as late as the engine draws it:
  // while the page is still at work on the clicked element or around it the wait goes on, and
  // only a page that stopped answering is asked for a trusted click.
  await untilAnswered(function () { return (v = checkVerify(verify)) !== false; }, WAIT.checkGrace, function () { return [e]; });
  if (v === true || (v === null && changed)) return { ok: true, method: 'js' };
  var n = await nativeClickClean(e, allow);
  if (!n.ok) return { ok: false, method: 'native', reason: n.msg };
  await settledAfter(verify, ms);
  var again = checkVerify(verify);
  return { ok: again !== false, method: 'native', reason: again === false ? REASON.VERIFY_FAILED : '' };
}

// ---- Adding an entry ----------------------------------------------------------------------------

function liveInputs() {
  return arr(document.querySelectorAll('input:not([type=hidden]),textarea,select')).filter(function (e) {
    return !inUi(e) && vis(e);
  });
}

// Until more inputs show than count, at most ms; a page that has not changed at all for
// WAIT.addIdle did not answer the click (one that shows a loading state gets the whole ms).
function waitForInputs(count, ms) {
  return new Promise(function (resolve) {
    var changed = false;
    var done = false;
    var mo, poll, timer, idle;
    function finish(grew) {
      if (done) return;
      done = true;
      mo.disconnect(); clearInterval(poll); clearTimeout(timer); clearTimeout(idle);
      resolve({ grew: grew, changed: changed });
    }
    function check() { if (liveInputs().length > count) finish(true); }
    mo = new MutationObserver(function (list) {
      if (list.some(function (m) { return outsideUi(m.target); })) changed = true;
      check();
    });
    mo.observe(document.documentElement, { subtree: true, childList: true, attributes: true });
    poll = setInterval(check, WAIT.addPoll);
    timer = setTimeout(function () { finish(false); }, ms);
    idle = setTimeout(function () { if (!changed) finish(false); }, Math.min(ms, WAIT.addIdle));
    check();
  });
}

function entryNumber(ref) {
  var m = /\[(\d+)\]/.exec(txt(ref));
  return m ? m[1] : null;
}

export async function addStep(e, action) {
  action = action || {};
  if (SAVE_LIKE_RE.test(ownText(e))) return { ok: false, method: 'js', reason: REASON.BLOCKED_SAVE };
  var refused = clickRefusal(e);
  if (refused) return { ok: false, method: 'js', reason: refused };
  var before = liveInputs();
  var ms = action.waitMs != null ? Number(action.waitMs) : ADD_WAIT_MS;
  var method = 'js';
  var w = waitForInputs(before.length, ms);
  try { synthClick(e); } catch (err) { /* the page's handler threw */ }
  var r = await w;
  if (!r.grew && r.changed) return { ok: false, method: method, reason: REASON.ADD_NO_INPUTS };
  if (!r.grew) {
    var n = await nativeClickClean(e);
    method = 'native';
    if (!n.ok) return { ok: false, method: method, reason: n.msg };
    r = await waitForInputs(before.length, ms);
    if (!r.grew) return { ok: false, method: method, reason: REASON.ADD_TIMEOUT };
  }
  await settleUntil(null, WAIT.quiet, WAIT.addBatch);
  var old = new Set(before);
  var fresh = liveInputs().filter(function (x) { return !old.has(x); });
  var dlg = fresh.length ? dialogRoot(fresh[0]) || layerRoot(fresh, e) : null;
  var modal = !!dlg && fresh.every(function (x) { return dlg.contains(x); }) && !dlg.contains(e);
  if (modal) {
    var t = action.target || {};
    dlg.setAttribute(MARK.sec, txt(t.sec || t.text || ''));
    var k = entryNumber(action.source_ref);
    if (k != null) dlg.setAttribute(MARK.entry, k);
  }
  return { ok: true, method: method, modal: modal, added: fresh.length, dlg: modal ? dlg : null };
}

// ---- Dialogs ------------------------------------------------------------------------------------

export function dialogRoot(e) {
  if (!e || !e.closest) return null;
  var d = e.closest(ARIA_DIALOG_SEL);
  if (d && d !== document.body) {
    while (d.parentElement && d.parentElement !== document.body && d.parentElement.matches(ARIA_DIALOG_SEL)) d = d.parentElement;
    return d;
  }
  d = e.closest(DIALOG_ROOT_SEL);
  if (!d || d === document.body) return null;
  for (var a = d.parentElement; a && a !== document.body; a = a.parentElement) if (a.matches(DIALOG_ROOT_SEL)) d = a;
  return d;
}

// A dialog drawn without any dialog class or role: the layer around all the fresh inputs that is
// fixed over the page (or an absolutely placed child of the body), away from the add button, and
// holds its own save button. Page content in the flow never counts.
export function layerRoot(fresh, btn) {
  var common = fresh[0];
  while (common && !fresh.every(function (x) { return common.contains(x); })) common = common.parentElement;
  for (var a = common; a && a !== document.body; a = a.parentElement) {
    if (a.contains(btn)) return null;
    var pos = getComputedStyle(a).position;
    if (pos === 'fixed' || (pos === 'absolute' && a.parentElement === document.body)) return modalSaveButton(a) ? a : null;
  }
  return null;
}

// Stores a dialog's entry with its own save button. The save counts only when the list's entry
// count rose (count() before and after): a dialog that closes on a validation error, or a site
// that drops the entry, is reported unconfirmed instead of saved.
export async function saveDialogEntry(dlg, count, before) {
  // A box of the entry still waiting for its page's late list picks from it before the save.
  await takeLateLists();
  var btn = modalSaveButton(dlg);
  if (!btn) return { ok: false, state: '不确定', reason: '弹窗里没找到保存按钮' };
  var n0 = before != null ? before : count();
  var r = await clickStep(btn, null, WAIT.dialogSave, { save: dlg });
  if (!r.ok) return { ok: false, state: '不确定', method: r.method, reason: r.reason };
  await waitUntil(function () { return !dlg.isConnected || !vis(dlg); }, WAIT.dialogCloseTries * WAIT.dialogClosePoll, WAIT.dialogClosePoll);
  var closed = !dlg.isConnected || !vis(dlg);
  var rose = count() > n0;
  if (closed && rose) return { ok: true, state: '已填', method: r.method, reason: '' };
  return { ok: false, state: '不确定', method: r.method, closed: closed, reason: '保存结果未确认' };
}

// The test build's seam: it wraps waitForInputs to count its time (test-reach/timing-exec.js); the
// part's own callers then call the wrapper. Nothing else writes the name.
export function wrapWaitForInputs(wrap) { waitForInputs = wrap(waitForInputs); }
