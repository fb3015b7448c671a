import { arr } from '../../shared/text.js';
import { inUi, vis } from '../../shared/dom.js';
import { pendingRequests } from '../../shared/pending.js';

// ---- Runner state -------------------------------------------------------------------------------

// Native requests waiting for their answer, by request number.
export var NATIVE_REQUESTS = pendingRequests('');
var abortReason = '';
var nativeOff = '';
var noticeDepth = 0;
export var rawProfileRef = {};
// The profile handed to the action in hand (an option text found for it is validated against it).
export var currentProfile = {};
// js actions run only while a self-test of the bundle runs; a page cannot reach this counter.
export var selftestDepth = 0;

export function allVisible(sel, root) {
  return arr((root || document).querySelectorAll(sel)).filter(function (e) { return !inUi(e) && vis(e); });
}
export function innermost(list) { return list.filter(function (e) { return !list.some(function (o) { return o !== e && e.contains(o); }); }); }
export function outermost(list) { return list.filter(function (e) { return !list.some(function (o) { return o !== e && o.contains(e); }); }); }

export function setRawProfile(p) { rawProfileRef = p && typeof p === 'object' ? p : {}; }
export function setCurrentProfile(p) { currentProfile = p; }
// A fill starts with a clear latch and asks the native side afresh.
export function clearAbort() { abortReason = ''; nativeOff = ''; }
export function abortLatched() { return abortReason; }
// A refusal that ends the whole fill latches; one that says the native side is off keeps every
// later native call from asking again. Both hold until the next fill clears them.
export function latchAbort(reason) { abortReason = reason; }
export function latchNativeOff(reason) { nativeOff = reason; }
export function nativeOffReason() { return nativeOff; }
// The notice bar stays while any native action is running; the depth it returns says how many.
export function stepNoticeDepth(on) { noticeDepth = Math.max(0, noticeDepth + (on ? 1 : -1)); return noticeDepth; }
export async function withSelftest(fn) {
  selftestDepth++;
  try { return await fn(); } finally { selftestDepth--; }
}
