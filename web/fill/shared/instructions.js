import { txt } from './text.js';

// ---- Instructions in headings -----------------------------------------------------------------
// Headings carry instructions to the applicant: 教育经历（由专科起填）, 请从最高学历开始填写, 获奖经历（选填）,
// 如无可不填写. An instruction is no part of what the heading names: a degree word inside it (专科)
// marks no entry with that degree, and a heading that is nothing but an instruction titles no
// block. An instruction may order the entries (from the highest degree, the latest first, from
// 专科 up): that order says which profile item goes into which entry.

// A bracketed part of a heading: its text is an instruction when it holds one of these words.
var BRACKET_RE = /[（(【\[]([^（()）【】\[\]]*)[）)】\]]/g;
var BRACKET_WORD_RE = /填|写|起|开始|如无|可不|可选|倒序|顺序|及远|及近|最近|最高|最早|按时间/;
// Instructions written without brackets, in the heading itself or on a line of their own.
var BARE_RES = [
  /请?(?:由|从)[^，,。；;：:\s（()）]{1,10}?(?:开始|起)(?:依次)?(?:填写|填|写)?/g,
  /请?(?:由|从)[^，,。；;：:\s（()）]{1,10}?填起/g,
  /(?:请)?(?:按(?:照)?)?(?:由近及远|由远及近|从近到远|从远到近|由近到远|时间倒序|时间顺序|倒序|顺序)(?:填写|排列|填)?/g,
  /如无[^，,。；;（()）]{0,8}/g,
  /(?:非必填|必填|选填|可选填?|可不填写?)(?:项)?/g
];
// Punctuation left around a removed instruction.
var LEFTOVER_RE = /^[\s，,。；;：:、\-—*＊]+|[\s，,。；;：:、\-—*＊]+$/g;

// Order words, read inside an instruction only: the latest or the highest entry first (desc), the
// earliest or the lowest first (asc). 从硕士开始 says neither: a master's degree may be either end.
var DESC_RE = /最高|由近及远|从近到远|由近到远|倒序|最近|由高到低|从高到低/;
var ASC_RE = /由远及近|从远到近|顺序|最早|最低|由低到高|从低到高|(?:由|从)(?:高中|中专|大专|专科|本科)/;

// The instructions a heading holds, in order of appearance.
function instructionsOf(text) {
  var t = txt(text), found = [];
  t.replace(BRACKET_RE, function (all, inner) { if (BRACKET_WORD_RE.test(inner)) found.push(inner); return all; });
  var rest = t.replace(BRACKET_RE, ' ');
  BARE_RES.forEach(function (re) { rest.replace(re, function (all) { found.push(all); return all; }); });
  return found;
}

// The heading without its instructions, blanks collapsed.
export function withoutInstructions(text) {
  var t = txt(text).replace(BRACKET_RE, function (all, inner) { return BRACKET_WORD_RE.test(inner) ? ' ' : all; });
  BARE_RES.forEach(function (re) { t = t.replace(re, ' '); });
  return t.replace(/\s+/g, ' ').replace(LEFTOVER_RE, '').trim();
}

// A text that is an instruction and nothing else (（选填）, 请从最高学历开始填写).
export function instructionOnly(text) {
  return instructionsOf(text).length > 0 && !withoutInstructions(text);
}

// The order of entries a heading's instructions ask for: 'desc', 'asc' or ''.
export function entryOrder(text) {
  var list = instructionsOf(text);
  for (var i = 0; i < list.length; i++) {
    if (DESC_RE.test(list[i])) return 'desc';
    if (ASC_RE.test(list[i])) return 'asc';
  }
  return '';
}
