// ==== Action runner =============================================================================
// One planned action at a time: find the element, act on it with script events first, read the
// value back, and fall back to the native side's trusted input only when the read-back failed.
// Every click goes through `clickRefusal`; options and pagers are looked for only in the popups
// and panels the fill itself opened.

// ---- Runner tables ------------------------------------------------------------------------------

export var STEP_BUDGET = 300;
export var ADD_WAIT_MS = 6000;
// The waits after an action are upper bounds: each ends as soon as its condition holds or the page
// has settled (no change for WAIT.quiet ms, shared/dom.js settleUntil).
export var WAIT = {
  click: 350, open: 400, key: 300, waitOp: 300, settle: 200, blur: 250, quiet: 50,
  suggestLong: 2000, suggestList: 700, suggestShort: 300, suggestPoll: 100, suggestSecond: 150, suggestClick: 250, listClose: 500,
  filterPoll: 150, nativeOpen: 1500, nativeFilter: 450, cleanupBlur: 120, cleanupEscape: 150,
  addPoll: 150, addBatch: 250, addIdle: 2000, tick: 250, formatClear: 100, afterSelect: 250,
  layerLoad: 2500, dialogSave: 500, dialogCloseTries: 20, dialogClosePoll: 150, checkGrace: 1000, popupGrace: 1500, popupPoll: 100, nativeLimit: 20000, nativePerChar: 120,
};

// Option layers: a list still loading shows a spinner or one of these texts; a layer is closed
// with its own cancel or close mark.
export var LAYER_BUSY_TEXT_RE = /^(?:加载中|正在加载|载入中|搜索中|正在搜索|请稍候|请稍等|loading|searching)[.…。]*$/i;
export var LAYER_BUSY_CLASS_RE = /(?:^|[\s_-])(?:loading|spinner|spin|is-loading)(?:$|[\s_-])/i;
export var LAYER_CLOSE_RE = /^(?:取消|关闭|×|✕|✖|x|cancel|close)$/i;

// Containers that count as a dialog: Escape inside one would close it and lose what was typed.
export var DIALOG_SEL = '[role=dialog],[aria-modal=true],[class*="modal"],[class*="Modal"],[class*="drawer"],' +
  '[class*="Drawer"],[class*="dialog"],[class*="Dialog"]';
export var DIALOG_ROOT_SEL = DIALOG_SEL + ',[class*="popup-form"]';
export var ARIA_DIALOG_SEL = '[role=dialog],[aria-modal=true]';

// Option-like elements of popups (list items, the items of a definition list a script draws a
// select's options in), and the popup containers they live in. The popup list adds the
// generic popup and picker classes that libraries mount their lists in (Vant's van-popup).
export var OPTION_SEL = 'li,dd,[role=option],[class*="option"],[class*="Option"],[class*="item"],[class*="Item"],' +
  '[class*="node"],[class*="cell"],td,label,[role=checkbox]';
export var POPUP_SEL = '[role=listbox],[role=option],[class*="autocomplete"],[class*="Autocomplete"],' +
  '[class*="suggest"],[class*="Suggest"],[class*="dropdown"],[class*="Dropdown"],[class*="popper"],' +
  '[class*="popover"],[class*="select-menu"],[class*="options"],[class*="popup"],[class*="Popup"]';
export var OPTION_MAX_TEXT = 40;
export var CASCADER_SEL = '[class*="cascader"],[class*="Cascader"]';
export var CASCADE_MAX_BRANCHES = 40;
// A place written as its whole path run together (浙江省杭州市, 浙江杭州): each level's option begins
// the rest of it, with or without its administrative suffix (浙江 for 浙江省). At most this many
// levels.
export var REGION_SUFFIX_RE = /(?:省|市|自治区|特别行政区|地区|自治州|盟|区|县)$/;
export var CASCADE_MAX_LEVELS = 4;
// The class of a cascader's option whose branch is open (el-cascader-node in-active-path,
// ivu-cascader-menu-item-active, ant-cascader-menu-item-active, van-cascader__option--selected).
export var ACTIVE_BRANCH_RE = /active|selected|expanded/i;
// Multi-selects: the control's classes (element-ui's list is-multiple, ant-design-vue's
// ant-select-multiple, iView's ivu-select-multiple) or an ARIA list that allows several.
export var MULTI_CLASS_RE = /(?:^|[\s_-])(?:is-multiple|multiple|select-multiple|select--multiple)(?:$|\s)/;
// The multiple mark sits on the box or on the select's root: MULTI_CLASS_CLIMB levels reach the
// root from the inner input of the deepest of these (tag list, search wrapper, selector, root).
export var MULTI_CLASS_CLIMB = 7;
// A list of check boxes in a popup (Vant's checkbox group with its 确定) keeps several values too.
export var MULTI_LIST_SEL = '.is-multiple,[class*="select-multiple"],[class*="-multiple "],[aria-multiselectable=true],' +
  '[role=checkbox],[class*="checkbox-group"]';
export var SELECTED_CLASS_RE = /(?:^|[\s_-])(?:selected|is-selected|checked|is-checked)(?:$|\s)|-selected(?:$|\s)/;
// An option's selected mark is on the option, its content or its row: SELECTED_MARK_CLIMB levels
// from the text the option was found by; further up lies the list, whose marks are not the option's.
export var SELECTED_MARK_CLIMB = 3;
export var MULTI_SEP_RE = /[、,，;；]/;
// The count a multi-select shows for the tags it folds away (上海 + 1).
export var FOLDED_TAGS_RE = /[+＋]\s*(\d{1,2})(?!\d)/;

// The click guard. Texts are compared with every blank removed, so Ant Design's "提 交" and
// "确 定" count. These words on a button-like control stop the click; the list buttons that the
// fill may press (添加, 新增, 保存本条, 取消, 删除: SUBMIT_ALLOW_RE's prefixes) pass unless a
// submit or save word follows the prefix.
export var CLICK_REFUSE_RE = /保存|提交|确定|确认|下一步|完成|投递|申请|报名|发送|submit|save|next|apply|confirm|send|^ok$|^done$/i;
export var BUTTON_LIKE_SEL = 'button,a,[role=button],input[type=submit],input[type=button],input[type=image],' +
  '[class*="btn"],[class*="Btn"],[class*="button"],[class*="Button"]';
// A date or picker panel's own confirm button (date-time pickers, Vant's picker toolbar).
export var PANEL_CONFIRM_RE = /^(?:确定|确认|ok|confirm)$/i;

export var NOTICE_ID = 'zorvel-native-notice';
export var NOTICE_TEXT = '正在自动填写，请勿打字/切换窗口';
export var NOTICE_STYLE = 'position:fixed;top:0;left:0;right:0;z-index:2147483647;pointer-events:none;' +
  'padding:8px;text-align:center;background:rgba(242,153,0,.95);color:#202124;font-weight:600;' +
  'font-size:14px;line-height:1.4;font-family:system-ui,-apple-system,"Segoe UI",sans-serif';

// Inputs whose suggestions come late (remote search): they get the long suggestion wait.
export var SUGGEST_CLUE_RE = /autocomplete|auto-complete|suggest|search|select|combobox|remote|school|college|university|company/i;
// The profile keys (list items without their number: education.school) whose value a page
// plausibly completes from a list of its own, drawn on its own timer once the typing stopped: a box
// of one waits WAIT.suggestList for that list even without any sign of one. Every other box is done
// once the page settled showing none: a phone, an e-mail address, a name or a free text is whole as
// typed, and a late list the page draws for it anyway is closed by the next box.
export var LIST_VALUE_REFS = ['school', 'major', 'degree', 'city', 'address', 'native_place', 'hukou', 'nationality',
  'nation', 'political', 'expected_city', 'expected_position', 'english_level', 'education.school', 'education.major',
  'education.college', 'education.degree', 'internships.company', 'internships.role', 'family.employer',
  'references.employer', 'certificates.name'];
// A value whole as typed, whatever its key: a number (a phone, an ID number, a score) or an e-mail address.
export var WHOLE_VALUE_RE = /^(?:[+(]?\d[\d\s().+\-/]*[Xx]?|[^\s@]+@[^\s@]+\.[A-Za-z]{2,})$/;
// A list lies against a box when its edge is this close to the box's bottom or top (px).
export var LIST_GAP = 16;
export var ENTER_SAFE_CLASS_RE = /select|picker|date|cascader/i;
export var DISPLAY_HOST_RE = /select|Select|picker|Picker|cascader|Cascader/;
export var CHECKED_CLASS_RE = /checked|Checked|active/;

// Texts that stand for "until now" at a list item's end, and the dialog save buttons.
export var PRESENT_TEXTS = ['至今', '至 今', '今', '现在', '目前', 'present', 'now', 'current', 'till now', 'to date'];
export var MODAL_SAVE_TEXTS = ['保存', '确定', '确认', '完成', '添加', '保存并关闭', '确认添加', 'save', 'ok', 'confirm', 'done'];
export var MODAL_SAVE_NOT_RE = /提交|投递|申请|下一步/;
export var MODAL_PRIMARY_RE = /primary|confirm|ok|submit-btn|main/i;
export var MODAL_BUTTON_SEL = 'button,a,[role=button],[class*="btn"],[class*="Btn"]';
export var PRESENT_BOX_SEL = 'input[type=checkbox],[role=checkbox],[class*="checkbox"]';
export var INLINE_HEADING_SEL = 'h1,h2,h3,h4,[class*="title"],[class*="Title"]';
// Placeholder words that a control shows while it is empty.
// The verification pass's reasons: 填完后值被页面清掉了，重试也没成：<the second fill's reason>.
export var VERIFY_TEXT = {
  emptied: '填完后值被页面清掉了', changed: '填完后值被页面改掉了', retried: '，重试也没成：',
  // A control of a kind the verification has no read-back for is never reported filled.
  unread: '这种控件没法回读核对，请自己检查',
  // A year-month value in a control that ended empty or showing a day.
  noDay: '日期框可能要到日，档案只有年月（不编造日），请手动选',
};
// What changed about a field since the scan (the field no longer means what it meant when the plan
// was made), and what became of it: nothing written, or what the fill had written emptied.
export var MEANING_TEXT = {
  lead: '页面改了这个字段：',
  label: '标签', section: '分区',
  gone: '字段不在页面上了', swapped: '控件被换成了另一个', type: '控件类型变了',
  // Rendered anew as several fields alike: which one it became cannot be told.
  redrawnMany: '（页面重画后有几个一样的字段，认不出是哪一个）',
  unseen: '字段被藏起来了，看不见', disabled: '字段被禁用了', entry: '挪到了另一条',
  unwritten: '，未填', emptied: '，已清空', left: '，控件里留有值，请手动改',
};
// Lists that a control may draw inside itself: their text is no part of what it shows.
export var SHOWN_SKIP_SEL = '[role=listbox],[role=menu],[class*="dropdown"],[class*="popper"],[class*="-menu"]';
// The labels and hints of a form block, whose text is no part of what its control shows.
export var LABEL_TEXT_SEL = 'label,legend,[class*="label"],[class*="Label"],[class*="hint"],[class*="tip"],[class*="Tip"],[class*="help"],[class*="desc"]';
// What the page must take from its list, and a choice it preset (页面预设了「2017级」，请核对).
export var COMMIT_TEXT = { pickRequired: '页面要求从列表里选择', cleared: '（已清空）', presetBefore: '页面预设了「', presetAfter: '」，请核对' };
// The kinds of control whose shown choice a page may preset: a select with no empty option, a radio
// group with one checked, a cascader or popup select showing a value.
export var PRESET_KINDS = ['native_select', 'radio', 'select_popup', 'cascader'];
// The host a drawn select or cascader shows its choice (and its empty hint) in.
export var PICK_HOST_SEL = '[class*="select"],[class*="Select"],[class*="cascader"],[class*="Cascader"],[class*="picker"],[class*="Picker"]';
// A shown choice holds a letter, a digit or a CJK character; signs alone (-- --, ▼) are none.
export var CHOICE_TEXT_RE = /[0-9A-Za-z\u3400-\u9fff]/;
export var PLACEHOLDER_WORDS_RE = /请选择|请输入|选择日期|选择月/g;
// How cascaders separate the levels of the path they show (浙江省 / 杭州市, 浙江省 > 杭州市).
export var PATH_STEP_RE = /[/／>＞]/;

// Suffixes that may follow a profile school name in a suggestion: a bracketed note, Latin text,
// a campus. Anything else names another school (示例大学城市学院).
export var SUFFIX_BRACKET_RE = /^[(（[【].*[)）\]】]$/;
export var SUFFIX_ASCII_RE = /^[\x21-\x7e]+$/;
export var SUFFIX_CAMPUS_RE = /校区|campus/i;

// The input types of a layer that are no form of its own to fill: its choices and hidden values.
export var CHOICE_INPUT_RE = /^(?:radio|checkbox|hidden)$/i;

// The action kinds whose read-back is a choice's, compared as a select's shown text.
export var CHOICE_KIND_RE = /select|cascader|radio|popup/;

// ---- Runner bounds --------------------------------------------------------------------------------
// A box's form item is looked for up to ITEM_CLIMB levels above it (input, wrapper, select root,
// content, control, item: with a library's extra wrappers); the host that shows a control's value
// is looked for up to DISPLAY_HOST_CLIMB levels, stopping at the form item.
export var ITEM_CLIMB = 8;
export var DISPLAY_HOST_CLIMB = 10;
// A date control's own block, without its form item's label, reaches OWN_BLOCK_CLIMB levels at most.
export var OWN_BLOCK_CLIMB = 6;
// A shown date with two numbers and a 年 or 月 is a year and a month, not one repeated number.
export var YEAR_MONTH_MARK_RE = /[年月]/;
// A loading text in a layer is a short word (加载中...), not an option that happens to say so.
export var BUSY_TEXT_MAX = 12;
// The box a layer is searched with: a text or search input (or one without a type).
export var SEARCH_TYPE_RE = /^(?:text|search|)$/i;
// The target's classes sent to the native side for trusted input are clipped to this length.
export var NATIVE_CLASS_MAX = 40;
// Without an exact option, one that contains the wanted text is taken only when it has at most
// OPTION_EXTRA_CHARS more characters (北京大学 in 北京大学（本部）, never in a longer name).
export var OPTION_EXTRA_CHARS = 6;
// Inside an option's text the wanted name stands only behind a separator or an opening bracket,
// and before the end, an allowed suffix or a closing bracket.
export var NAME_BEFORE_RE = /[(（[【\-—·/|,，:：]$/;
export var NAME_AFTER_RE = /^[)）\]】]/;
// A check box's or its inner mark's classes that say it is ticked.
export var CHECKED_MARK_RE = /checked/i;
// The heading an inline 至今 box sits under is a short title, not a paragraph.
export var INLINE_HEADING_MAX = 16;
// The key code of Backspace, sent with the keys that clear a box before typing.
export var BACKSPACE_KEY_CODE = 8;
