// ---- The fill's texts -------------------------------------------------------------------------
//
// The words of the review panel, the headline and the reasons that fill-exec writes, and the text
// of a thrown error, for every part of the module.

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
  addFailed: '「添加」没点成，请手动添加',
  noLabel: '(无标签)',
  aiOff: 'AI 未启用，按规则填写。',
};

export function errMsg(e) { return String(e && e.message != null ? e.message : e); }
