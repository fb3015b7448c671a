import { PRESS_FONT, pressRgb } from '../shared/press.js';

// ---- Rule tables ------------------------------------------------------------------------------

export var BTN_ID = 'zorvel-fill-btn';
export var TOAST_ID = 'zorvel-toast';
export var DIAG_ID = 'zorvel-diag';

export var TEXT = {
  button: '一键填写',
  running: '填写中…',
  noProfile: '本地还没有档案：回主标签点标签条右侧「档案」填写',
  noExec: '填写组件没加载上，请刷新页面再试',
  failed: '填写出错：',
  attachFailed: '附件放置出错：',
  pressRefused: '这次点击没有生效：按钮被遮住或看不清',
  tail: '——请在右侧核对，提交请自己点',
  dialogsHead: '页面在填写中弹出的提示',
  alertRow: '提示：',
  confirmRow: '确认框（已答「否」，未确认）：',
  promptRow: '输入框（已答默认值）：',
};

// Fillable elements: the inputs a person types or picks into.
export var FILLABLE_SEL = 'input:not([type=hidden]):not([type=submit]):not([type=button]):not([type=checkbox])' +
  ':not([type=radio]):not([type=file]):not([type=password]),textarea,select';

// Paths of application pages: the button shows there even before any field exists.
export var FORM_PATH_WORDS = ['apply', 'application', 'resume', '/cv', '投递', '申请', '简历', '信息填写', '完善'];
// Inputs that are search boxes, not form fields, by their id, name and placeholder.
export var SEARCH_WORDS = ['search', '搜索', 'keyword'];
export var MIN_FORM_FIELDS = 3;

// Degree ranks used to pick the education item whose values fill the flat keys.
export var DEGREE_RANK = { '博士后': 6, '博士': 5, '硕士': 4, '研究生': 4, '本科': 3, '学士': 3, '大专': 2, '专科': 2, '高中': 1 };
export var EDU_KEYS = ['degree', 'school', 'major', 'gpa'];

export var MOUNT_RETRY_MS = 50;
export var WATCHDOG_MS = 2000;
export var TOAST_MS = 2600;
export var DIAG_MS = 30000;
// How much of each text the diagnostics report shows (characters), how many containers of a sample
// element it names and how many elements it samples; a label beside a control is 2 to LABEL
// characters long.
export var DIAG_CLIP = { label: 24, className: 18, sibling: 12, src: 40, clue: 36, chain: 3, samples: 8 };
// Inputs of this class are never the field the diagnostics match a profile key to.
export var DIAG_SKIP_CLASS_RE = /phoenix-select__input/;
// A failure's message is shown this many characters long at most.
export var ERROR_TEXT_MAX = 60;

export var FONT = '-apple-system, BlinkMacSystemFont, "Segoe UI", "PingFang SC", sans-serif';
export var COLOR_OK = '#1a73e8';
export var COLOR_ERR = '#c5221f';
var BUTTON_TEXT_COLOR = '#fff';

var RADIUS = '999px';
var BUTTON_BOTTOM = '64px';
var BUTTON_LEFT = '24px';
var BUTTON_Z = '2147483647';

// The button lives in a closed shadow root of its host (the element with BTN_ID, which holds its
// words), so that no rule of the page's reaches it: the host is reset to initial values and placed
// by our own !important rules (which win over the page's, inline ones included), and the button
// inside is styled by our sheet alone. The focus ring shows where the keyboard is.
export var BUTTON_SHEET =
  ':host{all:initial!important;position:fixed!important;left:' + BUTTON_LEFT + '!important;bottom:' + BUTTON_BOTTOM + '!important;' +
  'z-index:' + BUTTON_Z + '!important;display:block!important}' +
  ':host([hidden]){display:none!important}' +
  ':host::before,:host::after{content:none!important;display:none!important}' +
  'button{all:initial;display:block;padding:10px 18px;border-radius:' + RADIUS + ';background:' + COLOR_OK + ';color:' + BUTTON_TEXT_COLOR + ';' +
  '-webkit-text-fill-color:' + BUTTON_TEXT_COLOR + ';font:600 14px/1 ' + PRESS_FONT + ';cursor:pointer;user-select:none;' +
  '-webkit-user-select:none;white-space:nowrap;box-shadow:0 4px 16px rgba(26,115,232,.4)}' +
  'button:focus-visible{box-shadow:0 0 0 2px #fff,0 0 0 4px ' + COLOR_OK + '}';

// The same look as inline styles, for an engine that gives no shadow root: the button then sits in
// the page's DOM, where the press check measures it against an untouched copy.
export var BUTTON_INLINE = {
  all: 'revert', display: 'block', padding: '10px 18px', borderRadius: RADIUS, background: COLOR_OK, color: BUTTON_TEXT_COLOR,
  webkitTextFillColor: BUTTON_TEXT_COLOR, fontWeight: '600', fontSize: '14px', lineHeight: '1', fontFamily: PRESS_FONT,
  cursor: 'pointer', userSelect: 'none', whiteSpace: 'nowrap', border: '0', margin: '0', boxShadow: '0 4px 16px rgba(26,115,232,.4)',
};

// The button as it is drawn, in computed form: its colours, its type and its shape, and its host's
// place. A press is refused when the page's styles or script changed any of them (a see-through or
// white-on-white button reads as nothing; a round wordless dot, a button moved into a dialog of the
// page's or given other words reads as something else). Its words and pseudo-elements are looked at
// by the press check.
export var BUTTON_LOOK = {
  'background-color': pressRgb(COLOR_OK),
  'background-image': 'none',
  color: pressRgb(BUTTON_TEXT_COLOR),
  '-webkit-text-fill-color': pressRgb(BUTTON_TEXT_COLOR),
  'font-size': '14px',
  'font-weight': '600',
  'font-style': 'normal',
  'line-height': '14px',
  'letter-spacing': 'normal',
  'word-spacing': '0px',
  'text-indent': '0px',
  'text-transform': 'none',
  'text-shadow': 'none',
  'text-decoration-line': 'none',
  '-webkit-text-stroke-width': '0px',
  'writing-mode': 'horizontal-tb',
  'border-top-left-radius': RADIUS,
  'border-top-right-radius': RADIUS,
  'border-bottom-left-radius': RADIUS,
  'border-bottom-right-radius': RADIUS,
  'padding-top': '10px',
  'padding-bottom': '10px',
  'padding-left': '18px',
  'padding-right': '18px',
  'margin-top': '0px',
  'margin-left': '0px',
  'margin-bottom': '0px',
  'margin-right': '0px',
  translate: 'none',
};
export var BUTTON_HOST_LOOK = {
  position: 'fixed',
  left: BUTTON_LEFT,
  bottom: BUTTON_BOTTOM,
  'z-index': BUTTON_Z,
  'padding-top': '0px',
  'padding-left': '0px',
  'padding-bottom': '0px',
  'padding-right': '0px',
  translate: 'none',
};

// Keyword groups of the diagnostics matcher, per profile key, in the matcher's order.
var KEYWORDS = [
  ['name', ['姓名', 'name', 'fullname', 'realname', '真实姓名']],
  ['former_name', ['曾用名']],
  ['english_name', ['英文名', 'english name', 'englishname']],
  ['gender', ['性别', 'gender', 'sex']],
  ['birth', ['出生日期', '出生', 'birth', 'birthday', 'date of birth']],
  ['nation', ['民族', 'nation', 'ethnic', 'ethnicity']],
  ['political', ['政治面貌', '政治', 'political']],
  ['marital', ['婚姻状况', '婚姻', '婚否', 'marital']],
  ['idcard', ['身份证号', '身份证号码', '身份证', '证件号码', '证件号', 'idcard', 'id card', 'identity']],
  ['height', ['身高', 'height']],
  ['weight', ['体重', 'weight']],
  ['native_place', ['籍贯', 'native']],
  ['hukou', ['户籍', '户口', 'hukou', 'household']],
  ['city', ['现居城市', '现居住地', '城市', '居住地', 'city', 'residence']],
  ['address', ['通讯地址', '联系地址', '居住地址', '详细地址', '地址', 'address']],
  ['postcode', ['邮编', '邮政编码', 'postal', 'zip']],
  ['phone', ['手机号', '手机号码', '手机', '电话', 'phone', 'mobile', 'tel', 'contactno']],
  ['alt_phone', ['备用手机', '备用电话', '其他手机', '其他电话', 'alternate']],
  ['email', ['邮箱', 'email', 'e-mail', 'mail']],
  ['alt_email', ['备用邮箱']],
  ['wechat', ['微信号', '微信', 'wechat', 'weixin']],
  ['qq', ['qq号', 'qq']],
  ['school', ['学校', '院校', 'university', 'college', 'school', '毕业院校']],
  ['major', ['专业', 'major', 'specialty', 'discipline']],
  ['degree', ['学历', '学位', 'degree', 'education']],
  ['emergency_name', ['紧急联系人姓名', '紧急联系人', '联系人姓名', 'emergency contact']],
  ['emergency_relation', ['与本人关系', '联系人关系', '关系']],
  ['emergency_phone', ['紧急联系人电话', '紧急联系人手机', '紧急联系电话', '联系人电话', '联系人手机']],
  ['gpa', ['gpa', '绩点']],
  ['specialty', ['特长', '擅长', 'specialty', 'strengths', 'skills']],
  ['hobby', ['兴趣爱好', '爱好', 'hobby', 'hobbies']],
  ['evaluation', ['自我评价', '自我描述', '个人评价', '自我介绍', 'self-evaluation']],
  ['expected_position', ['期望职位', '意向岗位', '应聘职位', 'expected position']],
  ['expected_city', ['期望城市', '意向城市', '期望工作地点']],
  ['expected_salary', ['期望薪资', '期望月薪', 'expected salary']],
  ['availability', ['到岗时间', '可入职时间', '入职时间']],
  ['skills', ['专业技能', '技能', 'skills']],
  ['internship', ['实习经历', 'internship']],
];
export var KEYWORD_MAP = {};
KEYWORDS.forEach(function (k) { KEYWORD_MAP[k[0]] = k[1]; });

// Site adapters of the diagnostics matcher: selectors per key, tried in order.
export var ADAPTERS = [
  {
    name: 'mokahr', domains: ['mokahr.com'], keys: {
      name: ['input[name="name"]', 'input[placeholder*="姓名"]'],
      phone: ['input[name="mobile"]', 'input[name="phone"]', 'input[placeholder*="手机"]'],
      email: ['input[name="email"]', 'input[type="email"]', 'input[placeholder*="邮箱"]'],
      school: ['input[placeholder*="学校"]', 'input[placeholder*="院校"]'],
      major: ['input[placeholder*="专业"]'],
      degree: ['select', 'input[placeholder*="学历"]'],
    },
  },
  {
    name: 'beisen', domains: ['beisen.com', 'italent.cn', 'tms.beisen.com'], keys: {
      name: ['input[id*="Name"]', 'input[placeholder*="姓名"]'],
      phone: ['input[id*="Mobile"]', 'input[id*="Phone"]', 'input[placeholder*="手机"]'],
      email: ['input[id*="Email"]', 'input[type="email"]', 'input[placeholder*="邮箱"]'],
      school: ['input[placeholder*="学校"]', 'input[placeholder*="院校"]'],
      major: ['input[placeholder*="专业"]'],
      degree: ['select'],
    },
  },
  {
    name: 'nowcoder', domains: ['nowcoder.com'], keys: {
      name: ['input[placeholder*="姓名"]', 'input[name*="name" i]'],
      phone: ['input[placeholder*="手机"]', 'input[name*="phone" i]', 'input[name*="mobile" i]'],
      email: ['input[type="email"]', 'input[placeholder*="邮箱"]'],
      school: ['input[placeholder*="学校"]'],
      major: ['input[placeholder*="专业"]'],
      degree: ['select'],
    },
  },
];
