// ---- What the module publishes ----------------------------------------------------------------

window.__zorvelAI = {
  ENUMS: ENUMS, FORMATS: FORMATS,
  profileSchema: profileSchema, profileValues: profileValues, redactor: redactor,
  buildOutline: buildOutline, outlineFingerprint: outlineFingerprint, fingerprint: fingerprint,
  validatePlan: validatePlan, acceptPlan: acceptPlan, itemsById: itemsById, extendItems: extendItems,
  mergePlan: mergePlan,
};
