import { ENUMS, FORMATS } from './tables.js';
import { profileSchema } from './profile-schema.js';
import { profileValues } from './profile-values.js';
import { redactor } from './redaction.js';
import { buildOutline, fingerprint, outlineFingerprint } from './outline.js';
import { acceptPlan, validatePlan } from './plan-check.js';
import { extendItems, itemsById } from './items.js';
import { mergePlan } from './merge.js';

// ---- What the module publishes ----------------------------------------------------------------

window.__zorvelAI = {
  ENUMS: ENUMS, FORMATS: FORMATS,
  profileSchema: profileSchema, profileValues: profileValues, redactor: redactor,
  buildOutline: buildOutline, outlineFingerprint: outlineFingerprint, fingerprint: fingerprint,
  validatePlan: validatePlan, acceptPlan: acceptPlan, itemsById: itemsById, extendItems: extendItems,
  mergePlan: mergePlan,
};
