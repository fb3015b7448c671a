import { txt } from '../../shared/text.js';

// ---- Reasons ------------------------------------------------------------------------------------
// The codes a step fails with, the runner's own and the native side's answers, which it passes on
// unchanged. Callers branch on them by name (isBlocked, LATCH_REASONS, NO_NATIVE_REASONS), never
// by matching their text. Besides these: "option-" + a validation reason, "format:" + a
// complaint, "error: " + a message, and the texts in Chinese that a person reads.
export var REASON = {
  NOT_FOUND: 'not-found',                    // the action's element does not exist
  BLOCKED_SUBMIT: 'blocked-submit',          // a submit-like element (runner, native bridge, native side)
  BLOCKED_SAVE: 'blocked-save',              // a click or add on an element whose text is save-like
  BLOCKED_ENTER: 'blocked-enter',            // the native side: Enter where it is not safe
  ADD_NO_INPUTS: 'add-no-inputs',            // the add click changed the page without new inputs
  ADD_TIMEOUT: 'add-timeout',                // nothing appeared, even after a native click
  TARGET_NOT_VISIBLE: 'target-not-visible',  // a native target hidden or outside the view
  TARGET_COVERED: 'target-covered',          // a native target under another element
  NATIVE_TIMEOUT: 'native-timeout',          // no native reply in time
  VERIFY_FAILED: 'verify-failed',            // the check failed after a native click
  READBACK_MISMATCH: 'readback-mismatch',    // the value read back is not the value
  OPTION_NOT_FOUND: 'option-not-found',      // no option matches
  CLICK_FAILED: 'click-failed',              // an option click failed without a reason
  UNKNOWN_OP: 'unknown-op',                  // any other op
  JS_SELFTEST_ONLY: 'js-step-selftest-only', // a js action outside the bundle's self-test
  TAB_NOT_ACTIVE: 'tab-not-active',          // the native side: the tab is not the one in front
  WINDOW_NOT_FRONT: 'window-not-front',      // the native side: another window is in front
  FOCUS_LOST: 'focus-lost',                  // the native side: the focus left the window
  UNSUPPORTED_PLATFORM: 'unsupported-platform', // the native side: no trusted input on this machine
  AI_TIMEOUT: 'ai-timeout',                  // no AI answer in time
  REDACTION_LEAK: 'redaction-leak',          // an AI request that still held a profile value
  EMPTY_ANSWER: 'empty',                     // an AI answer that was no object
};

// Refusals of the submit guard, on the page or on the native side: the fill never works around them.
var BLOCKED_REASONS = [REASON.BLOCKED_SUBMIT, REASON.BLOCKED_SAVE, REASON.BLOCKED_ENTER];
export function isBlocked(reason) { return BLOCKED_REASONS.indexOf(reasonCode(reason)) >= 0; }

// The code a reason begins with: a failed text fill adds what became of the input
// ("blocked-enter（已清空）" is blocked-enter).
function reasonCode(reason) {
  var m = /^[a-z]+(?:-[a-z]+)*/.exec(txt(reason));
  return m ? m[0] : '';
}

// Native answers that stop the fill: the page is no longer the one in front of the user, so no
// further step may run (the user's tab switch, a window in front, the focus gone).
export var LATCH_REASONS = [REASON.TAB_NOT_ACTIVE, REASON.WINDOW_NOT_FRONT, REASON.FOCUS_LOST];
// Native answers that mean "no trusted input on this machine": remembered for the rest of the fill
// (no further native request is sent), while the fill goes on by script events. A step whose
// script path needed trusted input fails with NO_NATIVE_REASON unless its own text says more.
export var NO_NATIVE_REASONS = [REASON.UNSUPPORTED_PLATFORM];
export var NO_NATIVE_REASON = '需要真实输入';
