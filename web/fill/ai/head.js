import { ownModule } from '../shared/globals.js';

// fill-ai: what the AI fill plan may send, and what it does with the answer.
//
// Pure logic, no page access and no state. Publishes `window.__zorvelAI` when fill-core is there:
// the profile's structure (keys, item counts, value types, never a value), a redactor that masks
// every profile value and every personal-data pattern in the form's texts, the outline of the
// form sent to the model, its fingerprint (the plan cache's key), the check of the model's answer,
// the final leak check of a payload, and the merge of an accepted plan with the rules.
'use strict';
export var C = ownModule('__zorvelCore');
export function skipModule() { return !C; }
