import { norm } from '../shared/text.js';
import { DERIVED_MARK } from '../shared/profile-marks.js';
import { SUBMIT_ALLOW_RE, SUBMIT_RE } from '../shared/submit-like.js';
import { CLASS_WORDS, classHas, classWords } from '../shared/class-words.js';
import { sectionNumber } from '../shared/section-number.js';
import { entryOrder, orderPhrase, withoutInstructions } from '../shared/instructions.js';
import {
  EXCLUDE, FREE_TEXT_RE, LABEL_SCOPE, MAINLAND_ID_RE, NUMBER_KEYS, NUMBER_LABEL_RE, OTHER_PERSON_RE,
  SELF_KEYS, THING_NAME_RE,
} from '../core/tables/vocabulary-tables.js';
import { AREA_CODE_RE, DATE_FORMATS } from '../core/tables/value-tables.js';
import { GROUP_FMT, SEG_KEYS } from '../core/tables/plan-tables.js';
import { bestKey, excluded } from '../core/classify.js';
import { derivedLow, latestEduEnd } from '../core/profile.js';
import { synGroupOf } from '../core/synonyms.js';
import { mappedValue } from '../core/values.js';
import { matchOptionEx, synMatchEx } from '../core/options.js';
import { HARD_RULES, hardRuleHit } from '../core/hard-rules.js';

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
  orderPhrase: orderPhrase, entryOrder: entryOrder, withoutInstructions: withoutInstructions,
});
