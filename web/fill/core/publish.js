window.__zorvelCore = {
  // vocabulary and classification
  SELF_KEYS: SELF_KEYS, SECTIONS: SECTIONS, VALUE_HINTS: VALUE_HINTS, SYN_GROUPS: SYN_GROUPS,
  CUSTOM_SYN: CUSTOM_SYN, NATIVE: NATIVE, DERIVED_MARK: DERIVED_MARK, LABEL_SCOPE: LABEL_SCOPE,
  SUBMIT_RE: SUBMIT_RE, SUBMIT_ALLOW_RE: SUBMIT_ALLOW_RE, FREE_TEXT_RE: FREE_TEXT_RE,
  NUMBER_LABEL_RE: NUMBER_LABEL_RE, NUMBER_KEYS: NUMBER_KEYS, EXCLUDE: EXCLUDE,
  OTHER_PERSON_RE: OTHER_PERSON_RE, THING_NAME_RE: THING_NAME_RE, MAINLAND_ID_RE: MAINLAND_ID_RE,
  isSubmitLike: isSubmitLike, isFreeTextQuestion: isFreeTextQuestion, classifyField: classifyField,
  resolveRef: resolveRef, present: present, leafKey: leafKey, customEntries: customEntries,
  customNorm: customNorm, customMatch: customMatch, deriveProfile: deriveProfile, synNorm: synNorm,
  synSameGroup: synSameGroup, canon: canon, hintMatch: hintMatch, norm: norm, bestKey: bestKey,
  excluded: excluded, latestEduEnd: latestEduEnd, derivedLow: derivedLow, synGroupOf: synGroupOf,
  // values, option matching, validation
  DATE_FORMATS: DATE_FORMATS, AREA_CODE_RE: AREA_CODE_RE,
  CLASS_WORDS: CLASS_WORDS, classWords: classWords, classHas: classHas,
  isDropdownLike: isDropdownLike, matchOption: matchOption, matchOptionEx: matchOptionEx,
  synMatchEx: synMatchEx, formatDate: formatDate, dateNumEquiv: dateNumEquiv,
  matchDateOption: matchDateOption, isDateValue: isDateValue, validateAction: validateAction,
  mappedValue: mappedValue, readBackMatches: readBackMatches, formatCheck: formatCheck,
  // rule plan and review summary
  COLORS: COLORS, FIXED_KEYS: FIXED_KEYS, GROUP_FMT: GROUP_FMT, SEG_KEYS: SEG_KEYS,
  buildPlan: buildPlan, planField: planField, hardRuleConflict: hardRuleConflict, hardRuleHit: hardRuleHit,
  uninformative: uninformative, annotateFields: annotateFields, canonRef: canonRef,
  countSegments: countSegments, sectionNumber: sectionNumber, dedupeSameSection: dedupeSameSection,
  onePersonPerKey: onePersonPerKey, reviewSummary: reviewSummary
};
