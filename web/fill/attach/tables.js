import { PRESS_FONT } from '../shared/press.js';

// ---- Tables -----------------------------------------------------------------------------------

export var META_WAIT_MS = 5000;
export var FILE_WAIT_MS = 20000;
export var FEEDBACK_EVERY_MS = 300;
export var FEEDBACK_WAIT_MS = 6000;
export var WALK_UP = 6;
export var CARD_CHECK_MS = 1000;

export var KIND_NAMES = { photo: '证件照', life: '生活照', cert: '证书', resume: '简历' };
export var KIND_RULES = [
  ['photo', ['证件照', '免冠', '一寸', '二寸', '头像', '个人照片']],
  ['life', ['生活照', '全身照', '近照']],
  ['cert', ['证书', '资格证', '获奖证明', '成绩单扫描']],
];
export var IMAGE_EXTS = ['.png', '.jpg', '.jpeg', '.gif', '.webp', '.bmp'];

export var HINT_RE = /(?:不超过|小于|≤|最大|上限)\s*(\d+(?:\.\d+)?)\s*(MB|M|KB|K)/i;
export var UNINFORMATIVE_RE = /^请?(?:点击|上传|选择|附件|文件|浏览|上传文件|选择文件|点击上传|browse|upload|choose|file)$/i;
export var LABELISH_SEL = 'label,[class*="label"],[class*="Label"],[class*="title"],[class*="Title"]';
export var FIELD_SEL = 'input,textarea,select';
export var BUSY_WORDS = ['上传中', '解析中', '已上传'];

// A slot whose label names a résumé in English, past the Chinese words of KIND_RULES.
export var RESUME_WORD_RE = /\b(?:cv|resume)\b/i;
// A library item's note that marks it English (picked first on an English page).
export var ENGLISH_NOTE_RE = /\ben\b/i;
// The marks around a label's text that are not its name (a required star before or after, the
// colon after), stripped in two passes for a label that has a star and a colon.
export var LABEL_MARK_RES = [/^[*＊]\s*/, /\s*[:：]\s*$/, /\s*[*＊]$/];
// A block's own text names a slot only when short (a caption, not a paragraph of rules).
export var SLOT_LABEL_MAX = 24;
// A size limit is read from a block around the slot whose own text is a hint, not a whole section.
export var SIZE_HINT_TEXT_MAX = 300;
// Without a lang attribute, the page's language is told from its first LANG_SAMPLE_CHARS of text:
// Chinese once its Han characters are at least CJK_SHARE_ZH of its Latin letters (a Chinese page
// carries English names, codes and addresses; a few Han characters make no English page Chinese).
export var LANG_SAMPLE_CHARS = 4000;
export var CJK_SHARE_ZH = 0.2;
export var HAN_CHAR_RE = /[\u4e00-\u9fff]/g;
export var LATIN_CHAR_RE = /[A-Za-z]/g;
// Sizes: bytes per KB and per MB; under SIZE_DECIMAL_BELOW bytes a size in KB keeps one decimal.
export var KB = 1024;
export var MB = 1048576;
export var SIZE_DECIMAL_BELOW = 10 * KB;
// An error's message in a review row is clipped to ERROR_TEXT_MAX characters.
export var ERROR_TEXT_MAX = 60;

export var TEXT = {
  noLabel: '(无标签)',
  hasFile: '页面已有文件',
  manual: '附件请手动上传',
  noneOfKind: '附件库里没有',
  unusable: '附件库的',
  unusableTail: '不可用：',
  skipped: '已跳过',
  readFailed: '文件读取失败：',
  notTaken: '写入未生效',
  placed: '已放入',
  noFeedback: '不确定：页面没有显示已上传，请检查',
  error: '出错：',
  badFormat: '格式不符合页面要求',
  tooBig: '超过页面上限',
  readDefault: '读取失败',
  timeout: '附件读取超时（20 秒）',
  metaBlocked: '页面的安全策略拦截了附件库读取，附件请手动上传',
  getBlocked: '页面的安全策略拦截了附件读取',
  emptyBack: '回读为空',
  gone: '输入框已不在页面上',
  otherBack: '回读为另一个文件',
  listRefused: '文件列表没有写入',
  stubMissing: '测试附件里没有 ',
  cardLabel: '选择要上传的附件',
  titleHead: '这个位置要上传「',
  titleTail: '」，用哪个文件？',
  titleDefault: '附件',
  ok: '用这个上传',
  skip: '跳过',
  close: '✕',
  review: '附件',
};

export var VARS_LIGHT = {
  '--zv-bg': 'rgba(255,255,255,.72)', '--zv-bd': 'rgba(255,255,255,.6)', '--zv-fg': '#202124',
  '--zv-sub': '#5f6368', '--zv-mute': '#9aa0a6', '--zv-ghost': '#f1f3f4', '--zv-accent': '#1a73e8',
  '--zv-btnbg': '#1a73e8', '--zv-btnfg': '#fff', '--zv-hov': 'rgba(31,35,40,.06)',
};
export var VARS_DARK = {
  '--zv-bg': 'rgba(32,34,38,.78)', '--zv-bd': 'rgba(255,255,255,.14)', '--zv-fg': '#e8eaed',
  '--zv-sub': '#9aa0a6', '--zv-mute': '#80868b', '--zv-ghost': 'rgba(232,234,237,.14)',
  '--zv-accent': '#8ab4f8', '--zv-btnbg': '#8ab4f8', '--zv-btnfg': '#202124', '--zv-hov': 'rgba(232,234,237,.08)',
};

// Where the card's host stands: its inline style (what the page's scripts read, and all the card
// has without a shadow root) and, with one, the rule of its shadow root that holds it there and
// resets everything else: !important in the shadow root's own sheet, it wins over every rule of
// the page's on the host, !important and inline ones included, so that the page cannot restyle,
// fade or move the card through its host.
export var CARD_HOST_INLINE = 'position:fixed;right:16px;bottom:16px;z-index:2147483646;display:block';
export var CARD_HOST_SHEET = ':host{all:initial!important;' + CARD_HOST_INLINE.split(';').map(function (d) { return d + '!important'; }).join(';') + '}' +
  ':host::before,:host::after{content:none!important;display:none!important}';

// The card's parts, as inline declarations (used both in the shadow style sheet and, without a
// shadow root, in each element's own style).
export var CARD_CSS = {
  card: 'box-sizing:border-box;width:min(360px, calc(100vw - 32px));max-height:64vh;overflow:auto;' +
    'padding:14px 16px;border-radius:18px;background:var(--zv-bg);' +
    '-webkit-backdrop-filter:blur(20px) saturate(1.6);backdrop-filter:blur(20px) saturate(1.6);' +
    'border:1px solid var(--zv-bd);box-shadow:0 8px 32px rgba(0,0,0,.16),0 1px 3px rgba(0,0,0,.08);' +
    'font:13px/1.5 ' + PRESS_FONT + ';color:var(--zv-fg);position:relative;text-align:left',
  title: 'font-weight:600;margin:0 22px 8px 0',
  row: 'display:flex;align-items:center;gap:8px;padding:7px 8px;border-radius:10px;cursor:pointer',
  radio: 'accent-color:var(--zv-accent);margin:0;flex:none',
  name: 'font-weight:500;flex:1;min-width:0;overflow:hidden;text-overflow:ellipsis;white-space:nowrap',
  sub: 'font-size:12px;color:var(--zv-sub);max-width:55%;overflow:hidden;text-overflow:ellipsis;white-space:nowrap',
  off: 'color:var(--zv-mute);padding:5px 8px 5px 21px',
  offName: 'overflow:hidden;text-overflow:ellipsis;white-space:nowrap',
  why: 'font-size:12px;color:var(--zv-sub)',
  note: 'font-size:12px;font-weight:500;color:var(--zv-fg);margin-top:8px',
  bar: 'display:flex;justify-content:flex-end;gap:8px;margin-top:10px',
  ok: 'border:0;border-radius:999px;padding:6px 14px;background:var(--zv-btnbg);color:var(--zv-btnfg);' +
    'font:inherit;font-weight:600;cursor:pointer',
  skip: 'border:0;border-radius:999px;padding:6px 14px;background:var(--zv-ghost);color:var(--zv-sub);' +
    'font:inherit;cursor:pointer',
  close: 'position:absolute;top:8px;right:10px;border:0;background:none;color:var(--zv-mute);' +
    'font:inherit;font-size:14px;cursor:pointer;padding:2px 4px',
};
