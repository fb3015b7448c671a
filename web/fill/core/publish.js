// ---- What the module publishes ----------------------------------------------------------------

window.__zorvelCore = {
  // vocabulary and classification
  isSubmitLike: isSubmitLike, isFreeTextQuestion: isFreeTextQuestion, classifyField: classifyField,
  resolveRef: resolveRef, present: present, leafKey: leafKey, customEntries: customEntries,
  customNorm: customNorm, customMatch: customMatch, deriveProfile: deriveProfile, synNorm: synNorm,
  synSameGroup: synSameGroup, canon: canon, hintMatch: hintMatch,
  SECTIONS: SECTIONS, VALUE_HINTS: VALUE_HINTS, SYN_GROUPS: SYN_GROUPS, CUSTOM_SYN: CUSTOM_SYN, NATIVE: NATIVE,
  // values, option matching, validation
  isDropdownLike: isDropdownLike, matchOption: matchOption, formatDate: formatDate, dateNumEquiv: dateNumEquiv,
  matchDateOption: matchDateOption, isDateValue: isDateValue, validateAction: validateAction,
  readBackMatches: readBackMatches, formatCheck: formatCheck,
  // rule plan and review summary
  buildPlan: buildPlan, planField: planField, hardRuleConflict: hardRuleConflict,
  uninformative: uninformative, annotateFields: annotateFields, canonRef: canonRef,
  countSegments: countSegments, dedupeSameSection: dedupeSameSection, onePersonPerKey: onePersonPerKey,
  reviewSummary: reviewSummary,
  COLORS: COLORS, FIXED_KEYS: FIXED_KEYS,
};
