import { CN_MONTH } from '../shared/cn-numerals.js';

// ---- Tables -----------------------------------------------------------------------------------

export var ACTIONS = ['open', 'type', 'clear', 'wait_candidates', 'read_options', 'read_panel', 'click_option',
  'click_pager', 'blur', 'readback', 'done', 'give_up'];
export var STEP_OPS = ACTIONS.filter(function (op) { return op !== 'read_panel'; });
export var SUBMIT_LIKE = /提交|投递|申请|下一步|保存|确定|confirm|submit|save|next|apply/i;
export var ID_KEY = ['name', 'fullname', 'full_name', 'english_name', 'phone', 'mobile', 'tel', 'telephone', 'email',
  'e_mail', 'idcard', 'id_card', 'idno', 'id_no', 'passport', 'address', 'addr', 'wechat', 'weixin', 'qq'];
// Key families beyond the exact list: a segment word that names a person's identity, contact or
// address (mobile_phone, home_address, contact_email, id_number, wechat_id), and the key prefixes
// of the applicant's family and contacts.
export var ID_KEY_WORD_RE = /(?:^|_)(?:phone|mobile|tel|telephone|cellphone|email|mail|idcard|idno|passport|address|addr|wechat|weixin|qq|postcode|zipcode)(?:_|\d|$)|^id_(?:card|no|number)|(?:^|_)(?:full|english|real|chinese|first|last|given|family)_?name$|^name\d*$/;
export var ID_KEY_PREFIX = /^(?:family|emergency|references?|contacts?|parents?|father|mother|guardian|spouse|relatives?|kin)/i;
export var ID_LABEL = /姓名|名字|手机|电话|身份证|证件|护照|邮箱|邮件|地址|住址|微信|qq|家庭|亲属|紧急联系人|联系人|联系方式|父亲|母亲|配偶|监护人|户籍|户口|e-?mail/i;
export var SEMANTIC_KINDS = ['select', 'range_select', 'multi_select', 'suggest', 'multi_suggest'];
export var RULE_SURE = ['open', 'type', 'clear', 'wait_candidates', 'read_options', 'read_panel', 'blur', 'readback', 'done', 'click_pager'];
export var AI_OFF_RE = /quota|429|503|\boff\b|unavailable|not-configured|余额|额度|次数用完|未配置|太频繁|step-rate/i;
export var MONEY_UNIT = { k: 1000, '千': 1000, '万': 10000 };
// A value that names money (a unit or a currency sign): its bucket is picked among money buckets.
export var MONEY_WORD_RE = /k|千|万|元|￥|¥|\$/i;
// A value given as a share (15%, 前 10, top 5), not a count.
export var SHARE_RE = /[%％]|前\s*\d|top\s*\d/i;
// Bucket options that hold no range (面议, 不限, 其他): never the value's bucket.
export var NO_BUCKET_RE = /面议|不限|其他|none|n\/a/;
export var MULTI_KINDS = ['multi_suggest', 'multi_select'];
export var PROTOCOL_KIND = {
  suggest: 'suggest', multi_suggest: 'multi_suggest', select: 'select', range_select: 'range_select',
  multi_select: 'multi_select', date_part: 'date_part', date_panel: 'date',
};
export var ADMIN_SUFFIXES = ['省', '市', '区', '县', '特别行政区', '自治区'];
// What may follow a name in an option that still names it: a bracketed note, a Latin spelling, an
// administrative suffix, a campus (北京大学（医学部）, 清华大学 Tsinghua, 浙江大学紫金港校区).
export var BRACKETED_RE = /^[([【].*[)\]】]$/;
export var LATIN_RE = /^[\x21-\x7e]+$/;
export var CAMPUS_RE = /校区|campus/i;
export var SHORT_SUFFIXES = ['有限公司', '公司', '大学', '学院', '学校', '省', '市', '区', '县'];
export var YEAR_ONLY_RE = /^\s*(?:19|20)\d{2}\s*年?\s*$/;
// A multi-value control that took none of the run's items: it was full before (the number follows).
export var FULL_BEFORE_REASON = '控件已满，档案的值一个也没放进去（页面最多 ';
export var MAX_RE = /(?:最多选择|最多选|最多|至多|限选|不超过)\s*(\d+)\s*(?:个|项|城市|地点|处)?/;
export var EN_MONTHS = ['jan', 'feb', 'mar', 'apr', 'may', 'jun', 'jul', 'aug', 'sep', 'oct', 'nov', 'dec'];
export var HIDE = '‹隐›';

export var LIMIT = {
  label: 60, sec: 40, ph: 60, key: 60, value: 80, item: 40, items: 20, input: 80, shown: 80, tags: 20,
  options: 50, optText: 40, id: 8, history: 8, histOp: 20, histText: 40, reason: 40, replyReason: 80,
};
// A date panel's pager: the arrows' texts, the words of its class, its icons' classes (the layout
// classes an icon also carries are none), and how many characters a pager's own text has at most.
export var PAGER_TEXTS = { prev: ['‹', '«', '<'], next: ['›', '»', '>'] };
export var PAGER_CLASS_RE = { prev: /prev|previous/i, next: /next/i };
export var PAGER_ICON_RE = { prev: /prev|left|arrow-l|arrowl|double-left|doubleleft/i,
  next: /next|right|arrow-r|arrowr|double-right|doubleright/i };
export var PAGER_LAYOUT_CLASS_RE = /align|padding|margin|text-left|text-right|float/i;
export var PAGER_TEXT_MAX = 4;
// A pager icon is a small thing near the box: at most this wide and high, and less than this far
// above or below it (px).
export var PAGER_ICON_MAX = 48;
export var PAGER_ICON_REACH = 400;
// The panel or list an option lies in: its class words and roles.
export var OPTION_PANEL_CLASS_RE = /picker|calendar|Calendar|listbox|menu/;
export var OPTION_PANEL_ROLE_RE = /listbox|menu|grid|dialog/;
// Elements whose text is no option's; an element whose text is longer than LEAF_TEXT_MAX characters
// holds a page's text, not one option.
export var NO_OPTION_TAG_RE = /^(INPUT|TEXTAREA|SELECT|SCRIPT|STYLE)$/;
export var LEAF_TEXT_MAX = 400;
// Where a candidate option was found, in the order findCandidates tries them: the containers the
// box names (aria-controls, aria-owns), role containers that appeared after the open, leaves that
// appeared, class-named popups. A class-named one is no popup of the box's own.
export var CAND_SOURCE = { referenced: 1, role: 2, added: 3, classNamed: 4 };
// How many containers up an option's chosen mark, and the box's referenced containers, are looked for.
export var CHOSEN_CLIMB = 3;
export var REFERENCE_CLIMB = 3;
// A month view shows at least this many month options (a panel of one year beside its months, too). A year list is read from at least YEAR_LIST_MIN years, and the panel is
// paged when its year is more than PANEL_YEAR_REACH years from the one wanted.
export var MONTH_VIEW_MIN = 10;
export var YEAR_LIST_MIN = 3;
export var PANEL_YEAR_REACH = 3;
export var CAND = { text: 40, leaves: 800, widen: 200, out: 50, snapshot: 5000 };
// Each wait after an action is an upper bound: it ends once the page has settled (no change for
// quiet ms). Candidates are waited for until they show, at most candMax: a quiet page says nothing
// about them, since a remote search shows nothing until its answer arrives (often well past a
// second on a slow network).
export var WAIT = {
  open: 300, type: 150, clear: 100, candPoll: 100, candMax: 2500, candAfter: 120, read: 120, click: 250,
  pager: 250, blur: 250, beforeReadback: 250, afterField: 150, cleanup: 200, quiet: 50,
};
export var DEFAULTS = { maxSteps: 24, retries: 2, budget: 150, timeoutMs: 15000, perField: 4, flipLimit: 15 };

export var BUTTON_LIKE_SEL = 'button,a,[role=button],input[type=submit],input[type=button]';
export var ROLE_OPTION_SEL = '[role=option],[role=menuitem],[role=treeitem],[role=gridcell]';
export var ROLE_CONTAINER_SEL = '[role=listbox],[role=menu],[role=grid],[role=tree],[role=dialog]';
export var TAG_CLASS_RE = /tag|Tag|selection-item-content/;
export var SELECTED_ITEM_RE = /tag|Tag|selection-item|selected-item|chip|Chip|overflow-item/;
export var PANEL_CLASS_RE = /popper|panel|dropdown|popup/i;
export var CLASS_SOURCE_RE = /popper|dropdown|popup|panel|select-menu|suggest|autocomplete/i;

// The classes by which a list marks an option as chosen (on the option or its two nearest parents).
export var CHOSEN_CLASS_RE = /(?:^|[\s_-])(?:selected|is-selected|checked|is-checked)(?:$|\s)|-selected(?:$|\s)/;

// An option text that starts with a month's Chinese numeral (十一月, 三月份), and one that reads
// as a month by its month word (3月, 三月): a day grid's bare 3 is no month.
export var CN_MONTH_START_RE = new RegExp('^(' + CN_MONTH + ')');
export var MONTH_WORD_RE = new RegExp('^(?:\\d{1,2}|' + CN_MONTH + ')月$');
