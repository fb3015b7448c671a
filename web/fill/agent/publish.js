// ---- What the module publishes ----------------------------------------------------------------

window.__zorvelAgent = {
  parseQuantity: parseQuantity, parseBucket: parseBucket, pickBucket: pickBucket, splitMulti: splitMulti,
  dateParts: dateParts, optionMatches: optionMatches, planField: planField, allowedTypeTexts: allowedTypeTexts,
  guardAction: guardAction, isIdentityTask: isIdentityTask, maskPII: maskPII, prefixOther: prefixOther,
  buildStepRequest: buildStepRequest, parseStepResponse: parseStepResponse, makeHybridDecide: makeHybridDecide,
  snapshotVisible: snapshotVisible, watchAdded: watchAdded, findCandidates: findCandidates, observe: observe,
  makeRuleDecide: makeRuleDecide, runField: runField,
};
