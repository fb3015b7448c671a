window.__zorvelAI = {
  ENUMS: ENUMS, FORMATS: FORMATS, MARK: MARK, KEY_RE: KEY_RE,
  profileSchema: profileSchema, profileValues: profileValues, redactor: redactor, normText: foldText,
  buildOutline: buildOutline, outlineFingerprint: outlineFingerprint, fingerprint: fingerprint,
  leakCheck: leakCheck, listButtonConflict: listButtonConflict,
  validatePlan: validatePlan, acceptPlan: acceptPlan, itemsById: itemsById, extendItems: extendItems,
  markEntryReliability: markEntryReliability, mergePlan: mergePlan
};
