import { txt } from './text.js';

// Headings carry instructions to the applicant: 教育经历（由专科起填）, 请从最高学历开始填写, 获奖经历（选填）,
// 如无可不填写. An instruction is no part of what the heading names: a degree word inside it (专科)
// marks no entry with that degree, and a heading that is nothing but an instruction titles no
// block. An instruction may order the entries (from the highest degree, the latest first, from
// 专科 up): that order says which profile item goes into which entry.

// ---- Order phrases ----------------------------------------------------------------------------
// How a page says which entry comes first, wherever it says it: in the heading, in a hint or
// description line under it, in the section's first paragraph, on the add button (添加（由近及远）).
// Each row is a kind of phrase and the order it asks for: 'desc', the latest or the highest entry
// first; 'asc', the earliest or the lowest first. The phrases are built from their parts (the
// latest side and the earliest side of a span, the words that sort, start or put first), so every
// way of writing one kind is read alike: 由近及远, 从新到旧, 由高到低; 倒序, 降序; 从最高学历开始, 由专科起填;
// 最近的一段在前. 从硕士开始 says neither: a master's degree may be either end.
var LATE_SIDE = '近|新|晚|高';
var EARLY_SIDE = '远|旧|早|低';
var TOWARD = '(?:到|及|至|往|向)';
var LATEST = '最高学历|最高|最近|最新|最后|当前|目前|现在';
var EARLIEST = '最早|最低|第一|高中|中专|大专|专科|本科';
var SPAN_GAP = '[^，,。；;：:\\s（()）]{0,8}?';
var STARTS = '(?:开始|起)(?:依次)?(?:填写|填|写|排列|排序)?|填起';
var COMES_FIRST = '(?:在前|排在前|放在前|在最前|排最前|排第一|优先)(?:面|头)?';
var SORTED = '(?:请)?(?:按(?:照)?)?(?:时间)?';
var SORT_TAIL = '(?:填写|排列|排序|填)?';
var ORDER_PHRASES = [
  { dir: 'desc', re: SORTED + '(?:倒序|倒叙|逆序|降序)' + SORT_TAIL },
  { dir: 'desc', re: '(?:reverse[ -]chronological(?: order)?|(?:most recent|latest|newest) first)' },
  { dir: 'desc', re: SORTED + '(?:由|从)(?:' + LATE_SIDE + ')' + TOWARD + '(?:' + EARLY_SIDE + ')' + SORT_TAIL },
  { dir: 'asc', re: SORTED + '(?:由|从)(?:' + EARLY_SIDE + ')' + TOWARD + '(?:' + LATE_SIDE + ')' + SORT_TAIL },
  { dir: 'desc', re: '请?(?:由|从)(?:' + LATEST + ')' + SPAN_GAP + '(?:' + STARTS + ')' },
  { dir: 'asc', re: '请?(?:由|从)(?:' + EARLIEST + ')' + SPAN_GAP + '(?:' + STARTS + ')' },
  { dir: 'desc', re: '(?:' + LATEST + ')' + SPAN_GAP + '(?:' + COMES_FIRST + ')' },
  { dir: 'asc', re: '(?:最早)' + SPAN_GAP + '(?:' + COMES_FIRST + ')' },
  { dir: 'asc', re: SORTED + '(?:时间顺序|时间先后|正序|升序)' + SORT_TAIL },
  { dir: 'asc', re: '(?:in )?chronological order' },
].map(function (row) { return { dir: row.dir, re: new RegExp(row.re, 'gi') }; });
// A phrase read as its own denial (无需按时间倒序, 不必由近及远) orders nothing.
var DENIED_RE = /(?:不|无需|无须|不必|不用|勿)\S{0,2}$/;

// Words that order the entries only inside an instruction of a heading, where the instruction
// itself is about the entries (（填写最近两段）, （按顺序填写）); in a longer line they are too loose.
var DESC_RE = /最高|由近及远|从近到远|由近到远|倒序|最近|由高到低|从高到低/;
var ASC_RE = /由远及近|从远到近|顺序|最早|最低|由低到高|从低到高|(?:由|从)(?:高中|中专|大专|专科|本科)/;

// ---- Instructions in headings -----------------------------------------------------------------
// A bracketed part of a heading: its text is an instruction when it holds one of these words or
// an order phrase.
var BRACKET_RE = /[（(【\[]([^（()）【】\[\]]*)[）)】\]]/g;
var BRACKET_WORD_RE = /填|写|起|开始|如无|可不|可选|倒序|顺序|及远|及近|最近|最高|最早|按时间/;
function bracketInstruction(inner) { return BRACKET_WORD_RE.test(inner) || !!orderPhrase(inner); }
// Instructions written without brackets, in the heading itself or on a line of their own: the
// order phrases, then the others.
var BARE_RES = ORDER_PHRASES.map(function (row) { return row.re; }).concat([
  /请?(?:由|从)[^，,。；;：:\s（()）]{1,10}?(?:开始|起)(?:依次)?(?:填写|填|写)?/g,
  /请?(?:由|从)[^，,。；;：:\s（()）]{1,10}?填起/g,
  /(?:请)?(?:按(?:照)?)?(?:由近及远|由远及近|从近到远|从远到近|由近到远|时间倒序|时间顺序|倒序|顺序)(?:填写|排列|填)?/g,
  /如无[^，,。；;（()）]{0,8}/g,
  /(?:非必填|必填|选填|可选填?|可不填写?)(?:项)?/g
]);
// Punctuation left around a removed instruction.
var LEFTOVER_RE = /^[\s，,。；;：:、\-—*＊]+|[\s，,。；;：:、\-—*＊]+$/g;

// The instructions a heading holds, in order of appearance.
function instructionsOf(text) {
  var t = txt(text), found = [];
  t.replace(BRACKET_RE, function (all, inner) { if (bracketInstruction(inner)) found.push(inner); return all; });
  var rest = t.replace(BRACKET_RE, ' ');
  BARE_RES.forEach(function (re) { rest.replace(re, function (all) { found.push(all); return all; }); });
  return found;
}

// The heading without its instructions, blanks collapsed.
export function withoutInstructions(text) {
  var t = txt(text).replace(BRACKET_RE, function (all, inner) { return bracketInstruction(inner) ? ' ' : all; });
  BARE_RES.forEach(function (re) { t = t.replace(re, ' '); });
  return t.replace(/\s+/g, ' ').replace(LEFTOVER_RE, '').trim();
}

// A text that is an instruction and nothing else (（选填）, 请从最高学历开始填写).
export function instructionOnly(text) {
  return instructionsOf(text).length > 0 && !withoutInstructions(text);
}

// The order phrase a text states anywhere in it, as {dir, phrase}, or null: none, or phrases that
// ask for both orders (a line that contradicts itself says nothing certain). A stretch read by one
// row is not read again by a later one (chronological order inside reverse chronological order).
export function orderPhrase(text) {
  var t = txt(text), best = null, dirs = {}, taken = [];
  ORDER_PHRASES.forEach(function (row) {
    row.re.lastIndex = 0;
    for (var m; (m = row.re.exec(t));) {
      if (!m[0]) { row.re.lastIndex++; continue; }
      var from = m.index, to = m.index + m[0].length;
      if (taken.some(function (s) { return from < s[1] && s[0] < to; })) continue;
      taken.push([from, to]);
      if (DENIED_RE.test(t.slice(0, from))) continue;
      dirs[row.dir] = true;
      if (!best || from < best.at) best = { at: from, dir: row.dir, phrase: m[0] };
    }
  });
  if (!best || Object.keys(dirs).length > 1) return null;
  return { dir: best.dir, phrase: best.phrase };
}

// The order of entries a heading's instructions ask for: 'desc', 'asc' or ''.
export function entryOrder(text) {
  var list = instructionsOf(text);
  for (var i = 0; i < list.length; i++) {
    var p = orderPhrase(list[i]);
    if (p) return p.dir;
    if (DESC_RE.test(list[i])) return 'desc';
    if (ASC_RE.test(list[i])) return 'asc';
  }
  return '';
}
