// ---- Runner state -------------------------------------------------------------------------------

// Native requests waiting for their answer, by request number.
var NATIVE_REQUESTS = pendingRequests('');
var abortReason = '';
var nativeOff = '';
var noticeDepth = 0;
var rawProfileRef = {};
// The profile handed to the action in hand (an option text found for it is validated against it).
var currentProfile = {};
// js actions run only while a self-test of the bundle runs; a page cannot reach this counter.
var selftestDepth = 0;

function allVisible(sel, root) {
  return arr((root || document).querySelectorAll(sel)).filter(function (e) { return !inUi(e) && vis(e); });
}
function innermost(list) { return list.filter(function (e) { return !list.some(function (o) { return o !== e && e.contains(o); }); }); }
function outermost(list) { return list.filter(function (e) { return !list.some(function (o) { return o !== e && o.contains(e); }); }); }

function setRawProfile(p) { rawProfileRef = p && typeof p === 'object' ? p : {}; }
// A fill starts with a clear latch and asks the native side afresh.
function clearAbort() { abortReason = ''; nativeOff = ''; }
function abortLatched() { return abortReason; }
function nativeUnavailable() { return nativeOff; }
async function withSelftest(fn) {
  selftestDepth++;
  try { return await fn(); } finally { selftestDepth--; }
}
