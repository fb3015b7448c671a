// ---- Reach-ins for the bundle's tests -----------------------------------------------------------
// Joined after the module's publication in the test build only (join.mjs --test); the shipped
// bundle never carries them.

Object.assign(window.__zorvelCore, {
  SELF_KEYS: SELF_KEYS, DERIVED_MARK: DERIVED_MARK, LABEL_SCOPE: LABEL_SCOPE,
  SUBMIT_RE: SUBMIT_RE, SUBMIT_ALLOW_RE: SUBMIT_ALLOW_RE, FREE_TEXT_RE: FREE_TEXT_RE,
  NUMBER_LABEL_RE: NUMBER_LABEL_RE, NUMBER_KEYS: NUMBER_KEYS, EXCLUDE: EXCLUDE,
  OTHER_PERSON_RE: OTHER_PERSON_RE, THING_NAME_RE: THING_NAME_RE, MAINLAND_ID_RE: MAINLAND_ID_RE,
  norm: norm, bestKey: bestKey, excluded: excluded, latestEduEnd: latestEduEnd, derivedLow: derivedLow,
  synGroupOf: synGroupOf,
  DATE_FORMATS: DATE_FORMATS, AREA_CODE_RE: AREA_CODE_RE, CLASS_WORDS: CLASS_WORDS, classWords: classWords,
  classHas: classHas, matchOptionEx: matchOptionEx, synMatchEx: synMatchEx, mappedValue: mappedValue,
  GROUP_FMT: GROUP_FMT, SEG_KEYS: SEG_KEYS, sectionNumber: sectionNumber,
  hardRuleHit: hardRuleHit, HARD_RULES: HARD_RULES,
});
