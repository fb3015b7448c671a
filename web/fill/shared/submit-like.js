import { txt } from './text.js';

// ---- Submit-like controls --------------------------------------------------------------------

// Submit guard. Allowed: the add, save-entry, cancel and delete buttons of multi-entry
// lists (anchored at the start, case-sensitive).
export var SUBMIT_ALLOW_RE = /^\+?\s*(?:添加|新增|增加|继续添加|保存本条|保存此条|取消|删除)/;
// ...unless what follows the allowed word chains a submit onto it (添加并提交, 保存本条后下一步).
var SUBMIT_CHAINED_RE = /(?:并|后|再|然后|&|\+|\band\b|\bthen\b)\s*(?:提交|投递|申请|报名|下一步|完成|发送|submit|apply|send|next)/i;
// Words that make a button submit-like anywhere in its text.
export var SUBMIT_RE = /提交|投递|申请职位|立即申请|确认申请|我要申请|报名|下一步|完成并|发送|submit|apply|send|next\s*step|confirm\s*(?:and|&)?\s*send/i;
// Texts that are submit-like only as the whole text.
var SUBMIT_EXACT_RE = /^(?:申请|next)$/i;
// submit/apply as a token of text, aria-label, value, id, name or class (btn-submit, not submitted).
var SUBMIT_TOKEN_RE = /(?:^|[\s_-])(?:submit|apply)(?=$|[\s_-])/i;
// The descriptor members whose tokens count, by whether the control acts when pressed. A control
// that takes a value (a text box, a select, an option, a radio; `acts` false in its descriptor) is
// judged by its own words only: a form named "apply" gives every input an id such as apply_name,
// and a text box's value is what the user typed, neither says what a press would do.
var SUBMIT_TOKEN_FIELDS = {
  acting: ['text', 'ariaLabel', 'value', 'id', 'name', 'cls'],
  valueControl: ['text', 'ariaLabel'],
};
// Ant-style buttons put a blank between two CJK characters ("提 交"); word tests run on the
// text with such blanks taken out.
var CJK_GAP_RE = /([\u3400-\u9fff\uf900-\ufaff])\s+(?=[\u3400-\u9fff\uf900-\ufaff])/g;

// Whether a target descriptor (describe) names a control that submits, applies or goes on to the
// next step.
export function isSubmitLike(t) {
  if (!t) return false;
  var text = txt(t.text).replace(/\s+/g, ' ').trim();
  if (txt(t.type).trim().toLowerCase() === 'submit') return true;
  var tight = text.replace(CJK_GAP_RE, '$1');
  var allow = SUBMIT_ALLOW_RE.exec(tight);
  if (allow) return SUBMIT_CHAINED_RE.test(tight.slice(allow[0].length));
  if (SUBMIT_RE.test(text) || SUBMIT_RE.test(tight) || SUBMIT_EXACT_RE.test(tight)) return true;
  var fields = SUBMIT_TOKEN_FIELDS[t.acts === false ? 'valueControl' : 'acting'];
  var all = fields.map(function (k) { return txt(t[k]); }).filter(Boolean).join(' ');
  return SUBMIT_TOKEN_RE.test(all);
}
