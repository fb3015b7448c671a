// ---- Reach-ins for the bundle's tests -----------------------------------------------------------
// Joined after the module's publication in the test build only (join.mjs --test); the shipped
// bundle never carries them.

Object.assign(window.__zorvelAgent, {
  ACTIONS: ACTIONS, STEP_OPS: STEP_OPS, SUBMIT_LIKE: SUBMIT_LIKE, MAX_RE: MAX_RE, YEAR_ONLY_RE: YEAR_ONLY_RE,
  NO_RESULT_RE: NO_RESULT_RE, normText: normText, dateNumOf: dateNumOf, dateExact: dateExact, monthView: monthView,
  textMatchesIn: textMatchesIn, stepLeakValues: stepLeakValues, execAction: execAction, checkReadback: checkReadback,
  findPager: findPager, nativeSelectFill: nativeSelectFill, cleanupField: cleanupField, inLoginBox: inLoginBox,
});
