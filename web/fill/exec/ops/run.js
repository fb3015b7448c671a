import { txt } from '../../shared/text.js';
import { isSubmitLike } from '../../shared/submit-like.js';
import { ownText, sleep } from '../../shared/dom.js';
import { SAVE_LIKE_RE } from '../tables/scan.js';
import { core, describe, domDesc, find, inputOf } from '../dom.js';
import { REASON } from '../tables/reasons.js';
import { WAIT } from '../tables/runner.js';
import { selftestDepth, setCurrentProfile } from '../runner/state.js';
import { keyJS } from '../runner/input.js';
import { nativeKey } from '../runner/native.js';
import { checkVerify } from '../runner/readback.js';
import { addStep, clickStep, settledAfter } from '../runner/steps.js';
import { SELECT_KINDS, TEXT_KINDS, fillByKind } from '../adapters/kinds.js';

// ---- Running one action -------------------------------------------------------------------------

function result(action, r) {
  return Object.assign({ fieldId: action.fieldId, op: action.op, ok: false, method: 'js', reason: '' }, r);
}

export async function run(action, profile) {
  action = action || {};
  try { return await runAction(action, profile); }
  catch (err) { return result(action, { ok: false, reason: 'error: ' + txt(err && err.message).slice(0, 120) }); }
}

async function runAction(action, profile) {
  if (action.op === 'key' && !action.field) {
    var f = document.activeElement;
    action = Object.assign({}, action, { field: f && f !== document.body ? domDesc(f) : null });
  } else if (action.op === 'fill' && !action.field) {
    var fe = find(action.target || { wid: action.fieldId });
    if (fe) action = Object.assign({}, action, { field: domDesc(inputOf(fe)) });
  }
  setCurrentProfile(profile);
  var v = core().validateAction(action, profile);
  if (!v.ok) return { fieldId: action.fieldId, ok: false, rejected: true, reason: v.reason };
  var handler = Object.prototype.hasOwnProperty.call(OPS, action.op) ? OPS[action.op] : null;
  if (handler && handler.alone) return handler.run(action);
  var e = find(action.target) || find({ wid: action.fieldId });
  if (!e) return result(action, { reason: REASON.NOT_FOUND });
  if (isSubmitLike(describe(e))) return result(action, { reason: REASON.BLOCKED_SUBMIT });
  if (!handler) return result(action, { reason: REASON.UNKNOWN_OP });
  return handler.run(action, e);
}

// How each op runs, once validateAction let the action through. An op marked alone runs without
// an element; every other one runs on its element (the target, else the field's wid), which must
// exist and must not be submit-like.
var OPS = {
  wait: { alone: true, run: runWait },
  js: { alone: true, run: runJs },
  key: { alone: true, run: runKey },
  add_entry: { run: async function (action, e) { return result(action, await addStep(e, action)); } },
  click: { run: runClick },
  open: { run: runClick },
  // The kind of control, told by the tables of adapters/kinds.js, fills it.
  fill: { run: async function (action, e) { return result(action, await fillByKind(TEXT_KINDS, action, e)); } },
  select: { run: async function (action, e) { return result(action, await fillByKind(SELECT_KINDS, action, e)); } },
};

async function runWait(action) {
  await sleep(action.ms != null ? Number(action.ms) : WAIT.waitOp);
  return result(action, { ok: true });
}

// js actions run only while the bundle's own self-test runs.
function runJs(action) {
  if (!selftestDepth) return result(action, { reason: REASON.JS_SELFTEST_ONLY });
  try { (0, eval)(String(action.code || '')); } catch (err) { /* a self-test step's own error */ }
  return result(action, { ok: true });
}

async function runClick(action, e) {
  if (action.op === 'click' && SAVE_LIKE_RE.test(ownText(e))) return result(action, { reason: REASON.BLOCKED_SAVE });
  return result(action, await clickStep(e, action.verify, action.after));
}

async function runKey(action) {
  var after = action.after != null ? Number(action.after) : WAIT.key;
  var settled = settledAfter(action.verify, after);
  keyJS(action.key);
  await settled;
  if (checkVerify(action.verify) !== false) return result(action, { ok: true, method: 'js' });
  var n = await nativeKey(action.key);
  await settledAfter(action.verify, after);
  var ok = n.ok && checkVerify(action.verify) !== false;
  return result(action, { ok: ok, method: 'native', reason: ok ? '' : n.msg || REASON.VERIFY_FAILED });
}

// The test build's seam: it wraps run to count its time (test-reach/timing-exec.js); the
// part's own callers then call the wrapper. Nothing else writes the name.
export function wrapRun(wrap) { run = wrap(run); }
