import { TEST_HOOKS } from '../shared/globals.js';

// ---- The tests' stand-ins for the bridges -------------------------------------------------------
// Joined in the test build only (join.mjs --test): a test sets its stand-ins as page globals
// (__zorvelAiStub, __zorvelNativeStub, __zorvelAttachStub, __zorvelAttachAutoConfirm, the agent's
// __zorvelAgentDebug and __zorvelAgentTrace), read each time they are used, so it may set or change
// them at any time. The shipped bundle reads none of them.

function pageFunction(name) {
  return function () { return typeof window[name] === 'function' ? window[name] : null; };
}
Object.defineProperties(TEST_HOOKS, {
  aiStub: { get: pageFunction('__zorvelAiStub') },
  nativeStub: { get: pageFunction('__zorvelNativeStub') },
  attachAutoConfirm: { get: pageFunction('__zorvelAttachAutoConfirm') },
});
TEST_HOOKS.attachStub = function () { return window.__zorvelAttachStub; };
TEST_HOOKS.agentTrace = function () {
  if (window.__zorvelAgentDebug !== true) return null;
  if (!Array.isArray(window.__zorvelAgentTrace)) window.__zorvelAgentTrace = [];
  return window.__zorvelAgentTrace;
};
