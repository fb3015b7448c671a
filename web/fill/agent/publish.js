import { dateParts, parseBucket, parseQuantity, pickBucket, splitMulti } from './values.js';
import { optionMatches, prefixOther } from './matching.js';
import { allowedTypeTexts, planField } from './plans.js';
import { guardAction, isIdentityTask } from './guard.js';
import { buildStepRequest, maskPII, parseStepResponse } from './step-request.js';
import { makeHybridDecide } from './hybrid.js';
import { snapshotVisible, watchAdded } from './page.js';
import { findCandidates } from './candidates.js';
import { observe } from './observe.js';
import { makeRuleDecide } from './rule-decide.js';
import { runField } from './field-loop.js';

// ---- What the module publishes ----------------------------------------------------------------

window.__zorvelAgent = {
  parseQuantity: parseQuantity, parseBucket: parseBucket, pickBucket: pickBucket, splitMulti: splitMulti,
  dateParts: dateParts, optionMatches: optionMatches, planField: planField, allowedTypeTexts: allowedTypeTexts,
  guardAction: guardAction, isIdentityTask: isIdentityTask, maskPII: maskPII, prefixOther: prefixOther,
  buildStepRequest: buildStepRequest, parseStepResponse: parseStepResponse, makeHybridDecide: makeHybridDecide,
  snapshotVisible: snapshotVisible, watchAdded: watchAdded, findCandidates: findCandidates, observe: observe,
  makeRuleDecide: makeRuleDecide, runField: runField,
};
