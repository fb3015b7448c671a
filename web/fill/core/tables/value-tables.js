import { CN_MONTH } from '../../shared/cn-numerals.js';

// Negations in an option (四六级均未通过, 非团员, 无, 不限, 没有): such an option never stands for a
// value that holds none of them itself, whatever words of the value it also holds.
export var NEGATION_RE = /未|无|没有|非|不|(?:^|[^a-z])(?:none|not|no|never|without)(?![a-z])/i;

// Characters synonym comparison ignores (CET-6, ＣＥＴ６ and CET6 are one text).
export var SYN_STRIP_RE = /[\s\-－—–_·．.()（）]/g;

// Date formats a field can ask for; tokens YYYY, MM, M, DD, D and Mon, the rest literal.
export var DATE_FORMATS = ['YYYY', 'MM', 'M', 'M月', 'MM月', 'Mon', 'DD', 'D', 'YYYY-MM', 'YYYY/M', 'YYYY/M月',
  'YYYY/MM', 'YYYY.MM', 'YYYY年M月', 'YYYY年MM月', 'YYYY-MM-DD', 'YYYY/MM/DD', 'YYYY/M/D', 'YYYY.MM.DD',
  'YYYY年M月D日', 'YYYY年MM月DD日'];
export var DATE_TOKEN_RE = /YYYY|Mon|MM|M|DD|D/g;
// Year, month and optional day of a stored date. Month and day must be whole numbers (the
// 10 of 8000-10000 is no month).
// A year and month at the start of a date (2021-09, 2021年9月), the sort key of an entry; with the day
// when there is one.
export var YEAR_MONTH_RE = /(\d{4})\D(\d{1,2})/;
export var YEAR_MONTH_DAY_RE = /(\d{4})\D(\d{1,2})(?:\D(\d{1,2}))?/;
// An option of one number stands for a date's year (2019年 for 2019-09) only when the year is from
// this one on.
export var YEAR_OPTION_FLOOR = 1900;
export var DATE_PARSE_RE = /(\d{4})\D+(\d{1,2})(?!\d)(?:\D+(\d{1,2})(?!\d))?/;
export var MONTH_ABBR = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
// A text that starts like a date: a 19xx/20xx year, a separator and a month 1-12 (a salary
// range 8000-10000 is none).
export var DATE_VALUE_RE = /^\s*(?:19|20)\d{2}\s*[-/.年]\s*(?:0?[1-9]|1[0-2])(?!\d)/;

// Month and day names accepted for one date segment.
export var EN_MONTHS = { jan: 1, january: 1, feb: 2, february: 2, mar: 3, march: 3, apr: 4, april: 4, may: 5,
  jun: 6, june: 6, jul: 7, july: 7, aug: 8, august: 8, sep: 9, sept: 9, september: 9, oct: 10,
  october: 10, nov: 11, november: 11, dec: 12, december: 12 };

// Labels that name an area / country calling code.
export var AREA_CODE_RE = /区号|国家.?地区|国际.?代码|国家代码|country\s*code|calling\s*code/i;

// Dropdown clues in class names, role and aria-autocomplete; date pickers are never
// dropdowns (their Enter confirms the typed date).
export var DROPDOWN_KINDS = ['select_popup', 'cascader', 'native_select'];

// An action's transform that writes the value as a date: the prefix, then the format (date:YYYY-MM).
export var DATE_TRANSFORM = 'date:';
// The calendar's bounds: a parsed date past them is no date.
export var LAST_MONTH = 12;
export var LAST_DAY = 31;

// Read-back shapes that formatCheck accepts; the shapes of an expected value that is read back as a
// date (2021-09, 2021/9/1) or as a phone number (seven or more digits, spaces, dashes, brackets).
export var CHECK = {
  dateLike: /^\d{4}\D\d{1,2}(?:\D\d{1,2})?\D?$/,
  phoneLike: /^\+?[\d\s\-()]{7,}$/,
  areaCode: [/^\+?\d{1,4}$/, /^.{0,12}[+＋]\d{1,4}.{0,6}$/, /^\D{1,12}$/],
  phoneStrip: /[\s\-()（）]/g,
  phone: /^(?:\+?\d{1,4})?\d{7,15}$/,
  email: /^[^\s@]+@[^\s@]+\.[^\s@]+$/,
  idcard: /^(?:\d{15}|\d{17}[\dXx]|[A-Za-z0-9]{6,20})$/,
  date: [/^\s*\d{4}\s*年?\s*(?:[-/.]?\s*\d{1,2}\s*月?\s*(?:[-/.]?\s*\d{1,2}\s*日?\s*)?)?$/,
    /^\s*\d{1,2}\s*月?\s*$/, /^[A-Z][a-z]{2}$/],
  dateLeaves: ['start', 'end', 'date', 'birth']
};

// A month or a day named in Chinese (三月, 十二月; 九日, 二十三号, 三十一日), its numeral for
// cnNumber: the months 一 to 十二, the days 一 to 三十一.
export var CN_MONTH_TEXT_RE = new RegExp('^(' + CN_MONTH + ')月$');
export var CN_DAY_TEXT_RE = /^(二?十[一二三四五六七八九]?|三十一?|[一二三四五六七八九])[日号]$/;
