import { REASON } from './reasons.js';

// ---- Whole-page fill and review panel ---------------------------------------------------------
//
// fillPage is the one-click fill: derive the working profiles, scan, plan (AI plan when that module
// is on, else the rules), open folded sections, add missing list entries (filling and saving the
// dialogs they open), fill every field, tick "present" boxes, verify, and show the review panel.
// It never submits: every click goes through the runner and its guard. The AI plan, the per-field
// agent and the attachment module are other modules; where one is missing the fill goes on by
// rules and the headline says so.

export var FILL_WAIT = { expand: 400, betweenAdds: 150, dialogSave: 500, dialogPolls: 20, dialogPoll: 150 };
export var AGENT_STEP_MS = 15000;
export var AGENT_FAIL_LIMIT = 3;
export var AGENT_TRACE_MAX = 400;
// Plan failures after which the model is not asked for single fields either.
export var DEAD_MODEL_RE = /quota|429|503|402|off|unavailable|未配置|登录|余额|额度/i;
export var REVIEW_HOST_SEL = '[class*="form-item"], [class*="formItem"], [class*="field"]';
export var PAUSE_WORDS = {
  [REASON.TAB_NOT_ACTIVE]: '目标标签不是当前标签', [REASON.WINDOW_NOT_FRONT]: '窗口没在最前', [REASON.FOCUS_LOST]: '中途切换了窗口',
};

// The input types that hold no typed text: an entry dialog's fields are its other inputs.
export var UNTYPED_INPUT_RE = /^(checkbox|radio|button|submit|file)$/i;
