import { txt } from '../../shared/text.js';
import { isSubmitLike } from '../../shared/submit-like.js';
import { inUi, settleUntil, vis } from '../../shared/dom.js';
import { viewRect } from '../../shared/seen.js';
import { bridgeIframe } from '../../shared/hook-frame.js';
import { TEST_HOOKS } from '../../shared/globals.js';
import { MARK } from '../tables/scan.js';
import { describe, inputOf } from '../dom.js';
import { LATCH_REASONS, NO_NATIVE_REASON, NO_NATIVE_REASONS, REASON } from '../tables/reasons.js';
import { NATIVE_CLASS_MAX, NOTICE_ID, NOTICE_STYLE, NOTICE_TEXT, WAIT } from '../tables/runner.js';
import { NATIVE_REQUESTS, abortLatched, latchAbort, latchNativeOff, nativeOffReason, stepNoticeDepth } from './state.js';
import { clickRefusal } from './click-guard.js';
import { enterSafe, escapeSafe, setText } from './input.js';

// ---- Native bridge ------------------------------------------------------------------------------

window.__zorvelNativeDone = function (id, ok, message) {
  NATIVE_REQUESTS.end(id, { ok: !!ok, msg: txt(message) });
};

function nativeAnswer(r) {
  if (!r.ok && LATCH_REASONS.indexOf(r.msg) >= 0) latchAbort(r.msg);
  else if (!r.ok && NO_NATIVE_REASONS.indexOf(r.msg) >= 0) latchNativeOff(r.msg);
  return r;
}

export function nativeCall(op, el, extra) {
  extra = extra || {};
  if (abortLatched()) return Promise.resolve({ ok: false, msg: abortLatched() });
  if (nativeOffReason()) return Promise.resolve({ ok: false, msg: nativeOffReason() });
  var q = [['action', 'native'], ['id', NATIVE_REQUESTS.nextId()], ['op', op]];
  if (el) {
    try { el.scrollIntoView({ block: 'center', inline: 'center' }); } catch (err) { /* detached */ }
    // The point as drawn (a zoomed page's boxes are reported in other units by some engines).
    var r = viewRect(el);
    var x = r.left + r.width / 2, y = r.top + r.height / 2;
    if (!vis(el) || x < 0 || y < 0 || x > innerWidth || y > innerHeight) return Promise.resolve({ ok: false, msg: REASON.TARGET_NOT_VISIBLE });
    var hit = document.elementFromPoint(x, y);
    if (!hit || !(hit === el || el.contains(hit) || hit.contains(el) || inUi(hit))) return Promise.resolve({ ok: false, msg: REASON.TARGET_COVERED });
    var d = describe(el);
    q.push(['x', String(Math.round(x))], ['y', String(Math.round(y))], ['target_text', d.text],
      ['target_type', d.type], ['target_cls', d.cls.slice(0, NATIVE_CLASS_MAX)]);
    var refused = op === 'click' ? clickRefusal(el, extra.allow) : (isSubmitLike(d) ? REASON.BLOCKED_SUBMIT : '');
    if (refused) return Promise.resolve({ ok: false, msg: refused });
  }
  if (op === 'key') q.push(['key', txt(extra.key)], ['enter_safe', extra.enterSafe ? '1' : '0']);
  var id = q[1][1];
  if (TEST_HOOKS.nativeStub) {
    var stub = TEST_HOOKS.nativeStub;
    return Promise.resolve().then(function () { return stub(q, extra); })
      .then(function (a) { return { ok: !!(a && a.ok), msg: txt(a && a.msg) }; },
        function (err) { return { ok: false, msg: txt(err && err.message) }; });
  }
  var text = extra.text == null ? null : txt(extra.text);
  var req = NATIVE_REQUESTS.wait(id, WAIT.nativeLimit + WAIT.nativePerChar * (text ? text.length : 0),
    function () { return { ok: false, msg: REASON.NATIVE_TIMEOUT }; });
  // The typed text travels in the fragment only, beside the injection's token, so it never
  // reaches the site's server.
  bridgeIframe(q, text ? 't=' + encodeURIComponent(text) : '');
  return req.promise.then(nativeAnswer);
}

export function notice(on) {
  var depth = stepNoticeDepth(on);
  var bar = document.getElementById(NOTICE_ID);
  if (depth > 0 && !bar) {
    bar = document.createElement('div');
    bar.id = NOTICE_ID;
    bar.setAttribute(MARK.ui, '1');
    bar.setAttribute('style', NOTICE_STYLE);
    bar.textContent = NOTICE_TEXT;
    (document.documentElement || document.body).appendChild(bar);
  } else if (depth === 0 && bar) bar.remove();
}

async function withNotice(fn) {
  notice(true);
  try { return await fn(); } finally { notice(false); }
}

// A click or key that found no trusted input answers NO_NATIVE_REASON, which the step passes on
// as its reason; typing keeps the native message (the text fill words it itself).
function inWords(r) { return !r.ok && NO_NATIVE_REASONS.indexOf(r.msg) >= 0 ? { ok: false, msg: NO_NATIVE_REASON } : r; }
function nativeClick(e, allow) { return withNotice(function () { return nativeCall('click', e, { allow: allow }); }).then(inWords); }
export function nativeType(e, text) {
  var el = inputOf(e);
  try { setText(el, ''); } catch (err) { /* page handler threw */ }
  return withNotice(function () { return nativeCall('type', el, { text: text }); });
}
export function nativeKey(key) {
  var f = document.activeElement;
  var el = f && f !== document.body ? f : null;
  return withNotice(function () {
    return nativeCall('key', el, { key: key, enterSafe: key === 'Enter' ? enterSafe(el) : true });
  }).then(inWords);
}

export async function cleanupField() {
  try {
    var f = document.activeElement;
    if (f && f !== document.body && f.blur) f.blur();
    await settleUntil(null, WAIT.quiet, WAIT.cleanupBlur);
    escapeSafe();
    await settleUntil(null, WAIT.quiet, WAIT.cleanupEscape);
  } catch (err) { /* the page's handlers may throw */ }
}

export async function nativeClickClean(e, allow) {
  var r = await nativeClick(e, allow);
  if (!r.ok && r.msg === REASON.TARGET_COVERED) {
    await cleanupField();
    r = await nativeClick(e, allow);
  }
  return r;
}

// The test build's seam: it wraps cleanupField to count its time (test-reach/timing-exec.js); the
// part's own callers then call the wrapper. Nothing else writes the name.
export function wrapCleanupField(wrap) { cleanupField = wrap(cleanupField); }
