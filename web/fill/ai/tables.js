// ---------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------

// Public vocabularies of the enumerated keys, canonical values in table order.
export var ENUMS = {
  degree: ['博士', '硕士', '本科', '大专'],
  gender: ['男', '女'],
  political: ['中共党员', '中共预备党员', '共青团员', '群众'],
  marital: ['未婚', '已婚'],
  english_level: ['CET4', 'CET6', 'TEM4', 'TEM8', 'IELTS', 'TOEFL']
};
export var FORMATS = ['YYYY-MM', 'YYYY-MM-DD', 'YYYY', 'MM', 'M', 'M月', 'MM月', 'Mon', 'DD', 'D', 'YYYY/MM',
  'YYYY/M', 'YYYY.MM', 'YYYY年M月', 'YYYY年MM月', 'YYYY/MM/DD', 'YYYY/M/D', 'YYYY.MM.DD',
  'YYYY年M月D日', 'YYYY年MM月DD日'];
export var OPS = ['fill', 'select', 'ask_user', 'skip'];
export var DROPDOWN = ['select_popup', 'cascader', 'native_select', 'radio'];
export var KEY_RE = /^[a-z][a-z0-9_]{0,31}$/;
// A plan reference to a list item (internships[1].company): the list and the index.
export var ITEM_SRC_RE = /^([a-z][a-z0-9_]*)\[(\d+)\]/;
// A degree field asks the 学位 (the title) rather than the 学历 (the schooling) when its label names
// only the first: both may take the one degree.
export var DEGREE_TITLE_RE = /学位/;
export var SCHOOLING_RE = /学历/;
// After a click on a plan's expand control, the page is given this long to draw what it opens (ms).
export var EXPAND_WAIT_MS = 500;
// An outline lists at most this many of the page's buttons.
export var OUTLINE_BUTTONS_MAX = 80;
// A plan with a few invalid rows is still taken: at most this share of its rows (one at least).
export var PLAN_INVALID_SHARE = 0.1;
// A profile value longer than this many characters is long text to the model's schema; the
// profile's values are walked this many levels deep at most.
export var LONG_TEXT_MIN = 60;
export var PROFILE_DEPTH = 8;
export var DATE_TYPE_RE = /^\d{4}\D\d{1,2}(?:\D\d{1,2})?\D?$/;

export var MARK = { value: '‹值›', email: '‹邮箱›', phone: '‹手机›', id: '‹证件›', date: '‹日期›', number: '‹数字›' };
export var MAX = { sec: 30, label: 40, ph: 40, opt: 24, opts: 40, btn: 16, prev: 20000, errors: 30 };
// Custom entry names go to the model as labels: each is redacted and cut, and only so many.
export var CUSTOM_NAME_MAX = 20;
export var CUSTOM_MAX = 40;

// Personal-data patterns, in the order they apply. Mobile numbers in every common spelling:
// 138 0013 8000, 138-0013-8000, +86 138…, 0086-138…; ID numbers of 18 and 15 digits; then any
// digits joined by single separators that hold seven or more digits in all.
export var FULLWIDTH_RE = /[０-９Ａ-Ｚａ-ｚ＠．－＋]/g;
export var EMAIL_RE = /[A-Za-z0-9_.+-]+@[A-Za-z0-9_-]+\.[A-Za-z0-9_.]+/g;
export var PHONE_SPACED_RE = /(^|[^\d])1[3-9]\d[\s.-]?\d{4}[\s.-]?\d{4}(?!\d)/g;
export var ID_SPACED_RE = /(^|[^\d])\d{6}[\s.-]?\d{8}[\s.-]?\d{3}[\dXx](?![\dXx])/g;
export var ID15_RE = /(^|[^\d])\d{15}(?![\dXx])/g;
export var ID17_RE = /\d{17}[\dXx]/g;
export var PHONE_RE = /1[3-9]\d{9}/g;
export var DATE_RE = /(?:19|20)\d{2}[-/.年]\d{1,2}(?:[-/.月]\d{1,2})?[月日]?/g;
export var DIGITS_RE = /\d{6,}/g;
export var SPACED_DIGITS_RE = /\d(?:[\s().\-\/+（）]?\d)+/g;
export var SPACED_DIGITS_MIN = 7;

// Words that put a button in a list other than its own.
export var WORK_RE = /工作|work/i, INTERN_RE = /实习|intern/i;
export var LANGUAGE_RE = /语言|外语|英语|language/i, CERT_RE = /证书|资格|certificate/i;
