import { arr } from '../../shared/text.js';
import { inUi, vis } from '../../shared/dom.js';
import { pendingRequests } from '../../shared/pending.js';

// ---- Runner state -------------------------------------------------------------------------------

// Native requests waiting for their answer, by request number.
export var NATIVE_REQUESTS = pendingRequests('');
export var abortReason = '';
export var nativeOff = '';
export var noticeDepth = 0;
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
export async function withSelftest(fn) {
  selftestDepth++;
  try { return await fn(); } finally { selftestDepth--; }
}
