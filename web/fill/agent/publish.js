window.__zorvelAgent = {
  ACTIONS: ACTIONS, STEP_OPS: STEP_OPS, SUBMIT_LIKE: SUBMIT_LIKE, MAX_RE: MAX_RE, YEAR_ONLY_RE: YEAR_ONLY_RE, NO_RESULT_RE: NO_RESULT_RE,
  normText: normText, parseQuantity: parseQuantity, parseBucket: parseBucket, pickBucket: pickBucket,
  splitMulti: splitMulti, dateParts: dateParts, dateNumOf: dateNumOf, dateExact: dateExact, monthView: monthView,
  optionMatches: optionMatches, textMatchesIn: textMatchesIn, planField: planField, allowedTypeTexts: allowedTypeTexts,
  guardAction: guardAction, isIdentityTask: isIdentityTask, maskPII: maskPII, prefixOther: prefixOther,
  buildStepRequest: buildStepRequest, stepLeakValues: stepLeakValues, parseStepResponse: parseStepResponse,
  makeHybridDecide: makeHybridDecide, snapshotVisible: snapshotVisible, watchAdded: watchAdded,
  findCandidates: findCandidates, observe: observe, makeRuleDecide: makeRuleDecide,
  runField: runField, execAction: execAction, checkReadback: checkReadback, findPager: findPager,
  nativeSelectFill: nativeSelectFill, cleanupField: cleanupField, inLoginBox: inLoginBox,
};
