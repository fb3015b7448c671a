import { txt } from './text.js';
import { cnNumber } from './cn-numerals.js';

// ---- Numbered sections ------------------------------------------------------------------------

// Numbered entry headings: the heading's base and the entry's number. Sites that give every
// entry its own heading show one list across several sections of one base. First match wins;
// a number is one or two digits or a Chinese numeral up to 二十.
//   实习经历-1, 项目经历 #2, 教育经历（2）, 教育经历第1段, 教育经历 第一条   (number after the base)
//   教育经历 1, 实习经历2                                              (a bare number at the end)
//   第一段教育经历, 第2条 实习经历                                      (number before the base)
export var SECTION_NUM = '(\\d{1,2}|[一二三四五六七八九十]{1,3})';
var SECTION_NUM_RES = [
  new RegExp('^(.*?)\\s*(?:[-－—#＃]\\s*' + SECTION_NUM + '|[(（]\\s*' + SECTION_NUM + '\\s*[)）]|第\\s*' + SECTION_NUM + '\\s*[段条项个])(?=\\s|$)'),
  /^(.*?\S)\s+(\d{1,2})(?=\s|$)/,
  /^(.*?[\u3400-\u9fff])(\d{1,2})$/,
  new RegExp('^第\\s*' + SECTION_NUM + '\\s*[段条项个]\\s*(\\S.*)$')
];

// A section heading as {base, num}: 教育经历 #2 gives 教育经历 and 2; a heading without an entry
// number is its own base, num null.
export function sectionNumber(sec) {
  var t = txt(sec);
  for (var i = 0; i < SECTION_NUM_RES.length; i++) {
    var m = SECTION_NUM_RES[i].exec(t);
    if (!m) continue;
    var prefix = i === SECTION_NUM_RES.length - 1;
    var base = (prefix ? m[2] : m[1]).trim();
    var num = numberOf(prefix ? m[1] : m.slice(2).filter(Boolean)[0]);
    if (base && num) return { base: base, num: num };
  }
  return { base: t, num: null };
}

// A decimal or Chinese number (三, 十二, 二十) up to 99, or null.
function numberOf(s) {
  s = txt(s);
  if (/^\d+$/.test(s)) return parseInt(s, 10);
  return cnNumber(s);
}
