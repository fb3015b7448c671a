import { isSubmitLike } from '../shared/submit-like.js';
import { COLORS } from '../shared/review-states.js';
import { CUSTOM_SYN, NATIVE, SECTIONS, SYN_GROUPS, VALUE_HINTS } from './tables/vocabulary-tables.js';
import { FIXED_KEYS } from './tables/plan-tables.js';
import { classifyField, isFreeTextQuestion, leafKey, present } from './classify.js';
import { customEntries, customMatch, customNorm, deriveProfile, resolveRef } from './profile.js';
import { canon, hintMatch, synNorm, synSameGroup } from './synonyms.js';
import { dateNumEquiv, formatDate, isDateValue, matchDateOption } from './values.js';
import { isDropdownLike, matchOption } from './options.js';
import { formatCheck, readBackMatches, validateAction } from './validate.js';
import { hardRuleConflict, uninformative } from './hard-rules.js';
import { annotateFields, orderedItem } from './annotate.js';
import { canonRef, countSegments } from './counting.js';
import { planField } from './plan-field.js';
import { buildPlan, dedupeSameSection, onePersonPerKey } from './plan.js';
import { reviewSummary } from './review-summary.js';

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
  orderedItem: orderedItem,
  reviewSummary: reviewSummary,
  COLORS: COLORS, FIXED_KEYS: FIXED_KEYS,
};
