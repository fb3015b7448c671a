// ---- Chinese numerals ---------------------------------------------------------------------------
// The one reader of the Chinese numerals that forms use: 一 to 九十九, as headings number their
// entries (第三段, 教育经历（十二）) and date controls name months and days (十一月, 二十三日).

var CN_DIGIT = { '一': 1, '二': 2, '三': 3, '四': 4, '五': 5, '六': 6, '七': 7, '八': 8, '九': 9 };
var CN_NUMBER_RE = /^([二三四五六七八九]?)(十?)([一二三四五六七八九]?)$/;

// A month's numeral, 一 to 十二, as the start of a pattern: 十 with its digit first.
export var CN_MONTH = '十[一二]?|[一二三四五六七八九]';

/** A Chinese number (三, 十二, 二十, 九十九) up to 99, or null (一十, 二二 and the like are none). */
export function cnNumber(s) {
  var m = CN_NUMBER_RE.exec(s);
  if (!m || !s) return null;
  if (!m[2]) return m[1] && m[3] ? null : CN_DIGIT[m[1] || m[3]] || null;
  return (m[1] ? CN_DIGIT[m[1]] : 1) * 10 + (m[3] ? CN_DIGIT[m[3]] : 0);
}
