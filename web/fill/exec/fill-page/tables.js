import { REASON } from '../runner/reasons.js';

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
export var FILL_TEXT = {
  threw: '执行异常：',
  agentFailed: 'agent-failed',
  cleared: '（已清空）',
  leftValue: '（控件里留有值，请手动改）',
  noProgress: '连续 3 栏无进展',
  aiUnavailable: 'ai-unavailable',
  login: '登录框，已跳过',
  covered: '被页面上别的元素盖住了，看不见的栏不填',
  supplementFailed: '添加后出现的新字段，AI 补充计划失败',
  byRules: '，按规则填写',
  noAiMap: '，AI 没给映射',
  noSave: '弹窗里没找到「保存/确定」，请核对后自己保存',
  notClosed: '点了弹窗的「保存」后没关（可能有必填项没填），请补全后自己保存',
  unconfirmed: '保存结果未确认',
  lowCheck: '同义/档位/推断选择，请核对',
  dialogSkip: '添加后是弹窗：请先保存这一条，再点一次一键填写',
  noInputs: '「添加」没出现新输入框，请手动添加',
  noLabel: '(无标签)',
  aiOff: 'AI 未启用，按规则填写。',
};
