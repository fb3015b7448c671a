// ---- Reasons ------------------------------------------------------------------------------------
// The codes an agent step or a field fails with. The field loop, the glue and the tests compare them
// by name; the review panel's words for them are fill-exec's.
export var AGENT_REASON = {
  ROOT_NOT_FOUND: 'root-not-found',               // the field's element is gone from the page
  NO_ACTION: 'no-action',                         // the decision gave no action
  BAD_ACTION: 'bad-action',                       // an action that is no object or has no op
  UNKNOWN_OP: 'unknown-op',                       // an op the agent does not know (the guard adds ":" and the op)
  BLOCKED_SUBMIT_LIKE: 'blocked-submit-like',     // a step on a submit-like control
  TYPE_TEXT_NOT_ALLOWED: 'type-text-not-allowed', // typing where the task allows no typing
  NOT_A_CANDIDATE: 'not-a-candidate',             // a pick of an option the observation did not offer
  BAD_PAGER_DIR: 'bad-pager-dir',                 // a pager step neither prev nor next
  PICK_MISMATCH: 'pick-mismatch',                 // the option picked is not the value
  AMBIGUOUS_CANDIDATES: 'ambiguous-candidates',   // more than one option holds the value
  DATE_MISMATCH: 'date-mismatch',                 // a date cell that is not the value's part
  SUGGEST_MISMATCH: 'suggest-mismatch',           // a suggestion that is not the value
  NO_INPUT: 'no-input',                           // a typing step on a control that takes no text
  NO_CANDIDATES: 'no-candidates',                 // typing brought no candidates
  OPTION_NOT_FOUND: 'option-not-found',           // the option to click is gone
  PAGER_NOT_FOUND: 'pager-not-found',             // no pager in that direction
  READBACK_MISMATCH: 'readback-mismatch',         // the control does not show the value afterwards
  NO_MATCHING_OPTION: 'no-matching-option',       // a native select offers no option for the value
  RANGE_AMBIGUOUS: 'range-ambiguous',             // a number that falls in more than one bucket
  RANGE_NOT_COVERED: 'range-not-covered',         // a number that falls in no bucket of a fitting list
  NO_MATCH: 'no-match',                           // no option or text matches the value
  NO_MATCHING_CANDIDATE: 'no-matching-candidate', // no candidate shown matches the value
  MAX_STEPS: 'max-steps',                         // the field's steps ran out
  PAGER_FLIP_LIMIT: 'pager-flip-limit',           // the pager was turned back and forth too often
  VALUE_UNPARSED: 'value-unparsed',               // a value that holds no number to place in a bucket
  NO_BUCKET: 'no-bucket',                         // a number and a list that has no buckets
};
