import { UI_ATTR } from '../../shared/dom.js';

// ---- Rule tables ------------------------------------------------------------------------------

// DOM marks shared with the rest of the bundle.
export var MARK = {
  ui: UI_ATTR,                   // elements the bundle adds; everything inside is ignored
  id: 'data-zorvel-id',          // wid of a field, radio-group host or listed button
  sec: 'data-zorvel-sec',        // section of a dialog opened by an add button
  entry: 'data-zorvel-entry',    // profile item index that such a dialog edits
  region: 'data-zorvel-region',  // region name given to a dialog carrying data-zorvel-entry
};

// What a press lands on, for the submit guard. Controls that act: the nearest of these around an
// element is what a click on it presses. Controls that take a value (text boxes, selects, options,
// radios, check boxes, and a label or a wrapper holding only such controls) never submit, whatever
// their id or class says; the guard judges them by their own words only.
export var ACTING_SEL = 'button,a,[role=button],[role=link],input[type=submit],input[type=button],input[type=image],input[type=reset]';
export var VALUE_CONTROL_SEL = 'input:not([type=submit]):not([type=button]):not([type=image]):not([type=reset]),textarea,select,option,' +
  '[role=option],[role=radio],[role=checkbox],[role=switch],[role=combobox],[role=textbox],[role=searchbox],' +
  '[role=listbox],[role=spinbutton],[role=slider],[role=radiogroup],[role=menuitemradio],[role=menuitemcheckbox],' +
  '[contenteditable=""],[contenteditable=true]';
// Value controls whose text is data (what was typed or the whole option list), not words of theirs.
export var DATA_TEXT_TAGS = ['INPUT', 'TEXTAREA', 'SELECT'];

// Controls that count as inputs when a block is tested for holding one.
export var INPUT_SEL = 'input,textarea,select';
export var LIVE_INPUT_SEL = 'input:not([type=hidden]),textarea,select';
// Input types that never are fields. An image input submits its form when clicked and a reset
// input clears it: both are buttons, and a label found near one would have it planned as a field.
export var SKIP_INPUT_TYPES = ['hidden', 'submit', 'button', 'password', 'image', 'reset'];
// Input types whose real control libraries hide behind a styled label.
export var STYLED_INPUT_TYPES = ['radio', 'checkbox', 'file'];

// Save, submit and next-step words: a click on such a text is never an add.
export var SAVE_LIKE_RE = /保存|提交|确定|确认|下一步|完成|submit|save|next/i;
// A form item's boundary: the class text of a library's form item.
export var ITEM_BOUND_RE = /(?:form-item|formItem|FormItem)(?:\s|$)/;

// Elements that may be section headings; which of them are is decided by the tests below.
export var HEADING_SEL = 'h1,h2,h3,h4,h5,h6,legend,[role=heading],[role=separator],[class*="title"],[class*="Title"],[class*="header"],div,span,p,strong,b';
// Headings by element: h1 to h6, a fieldset's legend, an ARIA heading, and a separator with a
// text (a divider titling the block below it). A legend titles a block only when its fieldset
// holds two text-like controls at least; the legend of a lone radio group (性别) is its label.
export var HEADING_TAG_RE = /^(?:H[1-6]|LEGEND)$/;
export var LEGEND_BLOCK_SEL = 'input:not([type=radio]):not([type=checkbox]):not([type=hidden]),select,textarea';
export var HEADING_ROLES = ['heading', 'separator'];
// The title elements of the component libraries: card heads (element-ui and element-plus
// el-card__header, view-design ivu-card-head; ant-design-vue's ant-card-head-title is a "-title"
// word already), divider texts and collapse-panel heads. A second person's block is often
// titled by a divider (紧急联系人), and an entry by its card's head (教育经历 1).
// Any divider with a text titles the block below it, a site's own (divider, form-divider) too.
export var LIBRARY_HEADING_RE = /(?:^|\s)(?:el-card__header|ivu-card-head|el-divider__text|ant-divider-inner-text|ivu-divider-inner-text|van-divider|el-collapse-item__header|ant-collapse-header|ivu-collapse-header)(?:\s|$)|(?:^|[\s_-])divider(?:[-_]+(?:text|title|inner-text))?(?=$|\s)/;
// Controls inside a heading (an add button in a card head): their text is no part of the heading.
export var HEADING_CONTROL_SEL = 'button,a,[role=button],[class*="btn"]';
// Texts that mark a field as required or optional, never a section.
export var HEADING_MARK_RE = /^(?:必填|选填|非必填|可选|required|optional)$/i;
export var HEADING_TRAIL_RE = /\s*(?:必填|选填)$/;
// Class texts of section headings: section-title, card-header, group_name...; "title" as a word;
// a "-title" word end.
export var HEADING_CLASS_RE = /(?:section|module|group|block|card|part|header)[-_]?(?:title|header|name)|(?:^|[\s_-])title(?:$|\s)|-title\b/i;
// Headings that carry no class at all: short texts that name a form section.
// The titles of another person's block (紧急联系人, 主要家庭成员, 推荐人) count too.
export var STRUCT_HEADING_RE = /^(?:联系方式|求职意向|期望.{0,4}|\S{0,8}(?:信息|经历|经验|背景|情况|成果|技能|能力|证书|奖项|荣誉|作品|论文|专著|著作|出版物|实践|活动|附件|评价|其他|联系人|家庭成员|推荐人|证明人|介绍人))$/;
export var FORM_ITEM_SEL = '[class*="form-item"],[class*="formItem"],[class*="FormItem"]';
// An instruction line under a heading (请从最高学历开始填写) is read up to this length.
export var INSTRUCTION_MAX = 40;
// A hint or description line under a heading (the section's first paragraph) is read for an order
// phrase up to this length.
export var HINT_MAX = 160;
// Headings by their look: a short line of bold or larger text standing on its own before a group
// of fields, whatever its element and class (a plain div with a generated class name). Its
// children may only be inline text elements; bold is a weight of LOOK_BOLD at least where the
// block around it is lighter, larger a font LOOK_LARGER times the block's at least. It stands
// before a group: climbing at most LOOK_CLIMB blocks that hold no input, the block that holds it
// holds LOOK_GROUP_MIN fields after it, and the first of them has a text of its own between (its
// label), so a bold label right above its one box is no heading.
export var LOOK_INLINE_TAGS = /^(?:SPAN|B|STRONG|EM|I|FONT|SMALL)$/;
export var LOOK_BOLD = 600;
export var LOOK_LARGER = 1.15;
export var LOOK_CLIMB = 4;
export var LOOK_GROUP_MIN = 2;
export var LOOK_LABEL_END_RE = /[:：*＊]$|^[*＊]/;

// The label element of a form item, across component libraries.
export var ITEM_LABEL_RE = /formily-item-label|form-item-label|form-item__label|form-item__title|FormItem-label|formItem-label|Form-label|item-label|field-label|field__label/;
// How far up from a select trigger its drawing box may begin (select2: selection, container).
export var DRAWN_SELECT_DEPTH = 4;
// Form controls: their own text (a select's options) never labels another control.
export var CONTROL_TAG_RE = /^(?:SELECT|INPUT|TEXTAREA|OPTION|BUTTON)$/;
// Controls that act (buttons, links): their text names what they do (取消, 完成), never a field.
export var BUTTON_TEXT_SEL = 'button,a,[role=button],input[type=button],input[type=submit],[class*="btn"],[class*="Btn"]';
// Subforms laid out as tables: cells, rows and the table around them, as elements or ARIA roles.
export var CELL_SEL = 'td,th,[role=cell],[role=gridcell]';
export var ROW_SEL = 'tr,[role=row]';
export var TABLE_SEL = 'table,[role=table],[role=grid]';
export var HEADER_CELL_SEL = 'th,td,[role=columnheader],[role=cell],[role=gridcell]';
// How far up from a table its header may stand in a table of its own (a library that draws the
// header row and the body rows as two tables).
export var TABLE_HEADER_CLIMB = 3;
// Subforms laid out as grids of plain elements (scan/grids.js). A cell is looked for up to
// GRID_CELL_CLIMB blocks above its control; cells of one line overlap vertically by
// GRID_BAND_OVERLAP of the lower one and may touch by GRID_SIDE_SLACK px; a header stands before
// its rows' block or one of the GRID_HEADER_CLIMB blocks around it, its row up to
// GRID_HEADER_DEPTH levels inside a head block; its cells' texts are GRID_HEAD_TEXT_MAX long at
// most; a control's cell lies under its header cell by GRID_ALIGN_MIN of the wider one, and
// under no other by as much.
export var GRID_CELL_CLIMB = 6;
export var GRID_BAND_OVERLAP = 0.5;
export var GRID_SIDE_SLACK = 2;
export var GRID_HEADER_CLIMB = 3;
export var GRID_HEADER_DEPTH = 3;
export var GRID_HEAD_TEXT_MAX = 24;
export var GRID_ALIGN_MIN = 0.5;
// A cell text that labels no column: an entry's ordinal.
export var ORDINAL_TEXT_RE = /^\d{1,3}[.、]?$/;
// Words between the two ends of a range: no label of the end box.
export var RANGE_WORD_RE = /^(?:至|到|~|～|-|—|–|to)$/i;
// A label is a short text: a longer one near a box (a hint, a sentence of instructions, a choice's
// own paragraph) names no field. The box's text, the cell of its column, a check box's container.
export var LABEL_MAX_CHARS = 24;
// How far up the scan looks: for a check box's or radio's text in its containers, for a label in
// the blocks around a box, for the form item that tells a date split in boxes.
export var CHOICE_LABEL_CLIMB = 3;
export var LABEL_CLIMB = 7;
export var SPLIT_DATE_CLIMB = 9;
// Input types a form item's count of date boxes leaves out.
export var SPLIT_UNCOUNTED_TYPES = ['hidden', 'checkbox', 'radio'];
// A heading's text is longer than one character and no longer than this (a longer line is a
// sentence, not a section's title).
export var HEADING_MAX_CHARS = 16;
// A box that draws a select is disabled when it or one of this many containers says so.
export var FOCUS_BOX_DISABLED_CLIMB = 3;
// The text before a row's only box names it in the nearest LEAD_DEPTH blocks around the box.
export var LEAD_DEPTH = 2;
// Elements near a control that may hold its label.
export var LABEL_NEAR_SEL = 'label,[class*="label"],[class*="Label"],[class*="title"]';
// Class texts of the placeholder and value boxes of styled selects, prefixes and addons.
export var PLACEHOLDER_CLASS_RE = /placeholder|placeHolder|PlaceHolder|selection-item|select__|select-selection|single-value|prefix|addon|calcEle/;
// Label cleaning: a required star in front or behind, a trailing colon.
export var LABEL_LEAD_STAR_RE = /^[*＊]\s*/;
export var LABEL_TRAIL_STAR_RE = /\s*[*＊]$/;
export var LABEL_TRAIL_COLON_RE = /[:：]$/;
export var STAR_RE = /[*＊]/;

// Search boxes are no fields. English words count only as whole words ("research" is no search).
export var SEARCH_RE = /搜索|关键字|(?:^|[^a-z])(?:search|keywords?)(?![a-z])/i;

// Control kinds from the class texts of the element, its parent and its grandparent, by the
// class-word families (CLASS_WORDS, shared with fill-core: whole words and known compounds, never a
// substring, so "candidate" makes no date box and "is-selected" no popup select). First rule wins.
export var KIND_CLASS_RULES = [
  { kind: 'cascader', family: 'cascader' },
  { kind: 'date', family: 'date' },
  { kind: 'select_popup', family: 'select' },
];

// Date formats read from a placeholder, first match wins; none: year and month.
export var PLACEHOLDER_DATE_FORMATS = [
  { re: /y{2,4}\D{0,3}m{1,2}\D{0,3}d{1,2}/i, fmt: 'YYYY-MM-DD' },
  { re: /y{2,4}\D{0,3}m{1,2}/i, fmt: 'YYYY-MM' },
  { re: /y{2,4}/i, fmt: 'YYYY' },
  { re: /日/, fmt: 'YYYY-MM-DD' },
];
export var DEFAULT_DATE_FORMAT = 'YYYY-MM';
// Date formats read from a picker's class modifier (--date, --datetime, --month, --year, with an
// optional range), on the box or CLASS_DATE_DEPTH - 1 ancestors, when its placeholder names none.
export var CLASS_DATE_FORMATS = [
  { re: /--(?:date|datetime)(?:range)?(?=$|\s)/, fmt: 'YYYY-MM-DD' },
  { re: /--month(?:range)?(?=$|\s)/, fmt: 'YYYY-MM' },
  { re: /--year(?:range)?(?=$|\s)/, fmt: 'YYYY' },
];
export var CLASS_DATE_DEPTH = 3;

// Required marks: a library's required class as a word, or an asterisk class, on a near ancestor.
export var REQUIRED_CLASS_RE = /(?:^|[\s-])required(?=$|[\s-])|asterisk/i;
export var REQUIRED_CLASS_DEPTH = 5;
export var ANCESTOR_DEPTH = 12;

// Radio groups: the container that holds one group's radios.
export var RADIO_GROUP_SEL = '[role=radiogroup],[class*="radio-group"],[class*="RadioGroup"]';
// Check-box groups: the container that holds one question's boxes (Element's el-checkbox-group,
// antd's ant-checkbox-group, an ARIA group).
export var CHECK_GROUP_SEL = '[role=group],[class*="checkbox-group"],[class*="CheckboxGroup"]';
// An aria-label a library writes on every group it draws (TDesign's checkbox-group): the widget's
// name, not the question's, so the group's label is read from the form around it.
export var LIBRARY_ARIA_LABEL_RE = /^(?:checkbox|radio)[-_ ]?group$/i;
// Radio groups built of elements that are no inputs (vant's van-radio-group of divs): an ARIA
// radio group whose radios are ARIA radios.
export var ARIA_RADIO_GROUP_SEL = '[role=radiogroup]';
export var ARIA_RADIO_SEL = '[role=radio]';

// Select controls that render no input (view-design's select without filterable shows only a
// hidden input and a text), and ARIA combo boxes that are no inputs. Such an element is a field
// when it holds no visible input of its own.
export var SELECT_TRIGGER_SEL = '.ivu-select-selection,[role=combobox]:not(input):not(textarea)';
// Where such a control shows its placeholder, and the disabled marks of its widget.
export var TRIGGER_PLACEHOLDER_SEL = '[class*="placeholder"],[class*="Placeholder"]';
export var TRIGGER_DISABLED_RE = /(?:^|\s)(?:ivu-select-disabled|is-disabled)(?:\s|$)/;

// Select boxes drawn as a focusable element with neither an input nor an ARIA role: a box a person
// tabs to, inside a labelled form block, that shows a placeholder or the chosen text and opens its
// list when clicked. What marks one: an explicit tabindex of 0 or more on an element that is no
// control and has no role; no form control and no editable text inside; the size of a one-line
// box up to a few lines of tags; a short text; a label of the form block around it. Disabled
// boxes (a disabled word in the class of the box or of the two elements around it) are no fields.
export var FOCUS_BOX_SEL = '[tabindex]:not(input):not(textarea):not(select):not(button):not(a):not([role]):not([contenteditable])';
export var FOCUS_BOX_INNER_SEL = 'input:not([type=hidden]),textarea,select,[contenteditable=""],[contenteditable=true],iframe';
export var FOCUS_BOX_MIN_WIDTH = 40;
export var FOCUS_BOX_MIN_HEIGHT = 16;
export var FOCUS_BOX_MAX_HEIGHT = 120;
export var FOCUS_BOX_MAX_TEXT = 60;
// How far up another field's box around a focusable box is looked for.
export var FOCUS_BOX_CLIMB = 4;
export var FOCUS_BOX_DISABLED_RE = /(?:^|[\s_-])disabled(?:$|\s)/i;

// Selects drawn as a plain box with neither an input, a role nor a tabindex: a div or span a person
// sees as a one-line field (a border of its own, or a fill that sets it off from the block around
// it), that the page marks as clickable (a pointer cursor on it or inside it, or a small icon at
// its right end: an arrow, a calendar), holding a short prompt or value and nothing editable, named
// by the form block it lies in. What keeps a box no field: a button's or a link's words or element
// (添加, 上传, 获取验证码, an <a href>), a chip's close mark, a box beside an input of its block
// (the input's addon), a row of boxes drawn alike (tags, tabs, choice buttons), another field's
// box around it. Sizes are of a one-line box: VALUE_BOX_MIN_WIDTH × VALUE_BOX_MIN_HEIGHT px up to
// VALUE_BOX_MAX_HEIGHT high; an icon at the end is VALUE_BOX_ICON_MAX px on a side at most and ends
// within VALUE_BOX_ICON_END px of the box's right edge.
export var VALUE_BOX_SEL = 'div:not([tabindex]):not([role]),span:not([tabindex]):not([role])';
export var VALUE_BOX_MAX_CHILDREN = 4;
export var VALUE_BOX_MAX_TEXT = 30;
export var VALUE_BOX_MIN_WIDTH = 100;
export var VALUE_BOX_MIN_HEIGHT = 20;
export var VALUE_BOX_MAX_HEIGHT = 48;
export var VALUE_BOX_ICON_MAX = 24;
export var VALUE_BOX_ICON_END = 32;
// How far up the box's own form block, the one that holds its label, is looked for.
export var VALUE_BOX_BLOCK_CLIMB = 4;
// The elements and roles of what acts or lists, around the box: no field inside any of them.
export var VALUE_BOX_OUT_SEL = 'a[href],button,label,[role=button],[role=link],[role=option],[role=listbox],[role=menu],' +
  '[role=menuitem],[role=tab],[role=tablist],[role=tree],[role=treeitem],[contenteditable=""],[contenteditable=true]';
// Class words of buttons, links and tags on the box or the two elements around it.
export var VALUE_BOX_OUT_CLASS_RE = /(?:^|[\s_-])(?:btn|button|link|tag|chip|badge|tab|tabs|step|steps|menu|nav|card|upload)(?:$|[\s_-])/i;
// A box's text that names an action, not a value: add, upload, send a code, submit, delete, view.
export var VALUE_BOX_ACTION_RE = /^[+＋]|添加|新增|增加|上传|提交|保存|确定|确认|取消|删除|移除|下一步|上一步|登录|注册|投递|查看|详情|编辑|修改|下载|预览|返回|关闭|发送|获取|验证码|刷新|更换|换一|(?:^|[^a-z])(?:add|upload|submit|save|delete|remove|edit|view|login|sign|send|download|close|cancel|ok)(?![a-z])/i;
// A chip's or tag's close mark at the end of its text.
export var VALUE_BOX_CLOSE_RE = /[×✕✖╳]\s*$/;
// Glyphs an icon element may show in place of an image: arrows and carets.
export var VALUE_BOX_ICON_TEXT_RE = /^[▾▼▿⌄∨﹀〉>›⌵⏷⬇↓]?$/;
// What a box's own look is judged against: the colours that draw nothing.
export var CLEAR_COLOUR_RE = /^(?:transparent|rgba\(\s*\d+,\s*\d+,\s*\d+,\s*0\s*\))$/;

// Check boxes drawn as ARIA check boxes without an input (a group of divs with role checkbox, each
// named by its aria-labelledby element or its own text).
export var ARIA_CHECKBOX_SEL = '[role=checkbox]:not(input)';
export var ARIA_CHECKBOX_TEXT_MAX = 24;
// The longest text read as a radio's or check box's option text beside it.
export var CHOICE_TEXT_MAX = 24;

// Honeypots: inputs a person cannot see, which bots fill and sites flag. An input is unseen by the
// bundle's one visibility test (shared/seen.js) at a field's limits: drawn at less than
// FIELD_SEEN.minOpacity (filters included), shrunk below FIELD_SEEN.minScale of its size, hidden,
// masked, filtered, clipped away, fixed outside the viewport or drawn without ink; or it is at most
// UNSEEN_SIZE px wide or high. Lying outside a larger box that can scroll is no sign: a page whose
// body hides its overflow scrolls an inner box, and a scrolling box's fields scroll into view.
// A widget over it keeps it a field: a select, date or cascader family class between the input
// and a visible ancestor up to WIDGET_DEPTH levels up that covers the input (ant-design-vue's
// select has its search input at opacity 0 inside the visible selector).
export var FIELD_SEEN = { minOpacity: 0.1, minScale: 0.4, ink: true };
export var UNSEEN_SIZE = 1;
export var WIDGET_DEPTH = 4;
export var WIDGET_MIN_SIZE = 4;
export var WIDGET_ROLES = ['combobox', 'listbox'];

// Covered fields: scrolled into view, the element drawn at a field's centre must be the field or
// part of its own widget (the block around it that holds no other control). Another element that
// draws there (opaque enough, with a background, an image, a backdrop filter or a control of its
// own) hides it from a person. A popup left open over it is closed once before the field is judged.
export var COVER_OPACITY = 0.5;
export var COVER_ALPHA = 0.5;
export var COVER_WIDGET_DEPTH = 8;
// The hit test without forcing sees no element that lets the pointer through. It answers alone only
// when the page gives no element that could draw at the point a pointer-events value of its own: a
// rule or style that sets one on a selector too intricate to match (a pseudo-element, :host, a
// nested or unreadable sheet, keyframes), or an element letting clicks through whose subtree is
// larger than this many elements, sends the check to the forced hit test.
export var COVER_HITLESS_SUBTREE = 400;
export var COVER_DRAWN_TAGS = /^(?:IMG|VIDEO|CANVAS|IFRAME|SVG|OBJECT|EMBED|INPUT|TEXTAREA|SELECT|BUTTON)$/i;
export var COVER_POPUP_RE = /popper|dropdown|popup|popover|picker-panel|overlay|mask|select-menu/i;
// The roles of a popup-like element, beside its classes.
export var COVER_POPUP_ROLE_RE = /^(?:listbox|menu|tooltip)$/;
export var COVER_MASK_RE = /overlay|mask/i;
// The outermost popup around a covering element is looked for up to COVER_POPUP_CLIMB levels (a
// library's popper, its transition wrapper, its panel and the panel's parts); the cover is told in
// the fill's result in at most COVER_TEXT_MAX characters.
export var COVER_POPUP_CLIMB = 12;
export var COVER_TEXT_MAX = 80;
// A closed popup that still covers the field is looked at again for at least COVER_CLOSE_MS; one
// still on its way out (the page changes it, or an animation or transition runs on it) is given up
// to COVER_CLOSING_MS: an engine that draws slowly takes seconds over a fade that ends in a
// fraction of one elsewhere.
export var COVER_CLOSE_MS = 1000;
export var COVER_CLOSING_MS = 6000;

// Buttons: which elements may be buttons, how many are listed.
export var BUTTON_SEL = 'button,a,span,div,i';
export var MAX_BUTTONS = 80;
export var EXPAND_TEXTS = ['展开', '展开更多', '展开全部', '显示更多', '查看更多', '更多信息'];
// Icon-only add buttons, by class, aria-label and title: add, plus, create or tianjia as a word,
// "__add"/"__plus" at a word end, 添加, 新增. "edit" is no add word: a pencil icon edits an entry
// the page already shows, and taking it for an add would overwrite that entry.
export var ICON_ADD_RE = /(?:^|[\s_-])(?:add|plus|create|tianjia)(?:$|[\s_-])|__(?:add|plus)\b|添加|新增/i;
// Text add buttons: the text starts with an add word; at most this long.
export var TEXT_ADD_RE = /^[+＋]?\s*(?:添加|新增|增加|继续添加)/;
export var TEXT_ADD_MAX = 12;

// Counting cards behind an icon add button.
export var TITLE_CLASS_RE = /title|Title|header|Header/;
export var LIST_SEL = 'ul,ol,[class*="list"],[class*="List"]';
export var CARD_SEL = '[class*="card"],[class*="Card"]';
export var EMPTY_SEL = '[class*="empty"],[class*="Empty"]';
export var EMPTY_TEXT_RE = /^(?:暂无|还没有|尚未|未添加|没有|点击|请添加|no data|empty)/i;
export var LIST_ITEM_CLASS_RE = /card|Card|item|Item/;
export var MODULE_CLIMB = 3;

// Entry index for fields of sections that cannot be counted: no profile item reaches it.
export var UNCOUNTED_ENTRY = 99;
// Scopes of classifyField that are no list.
export var NON_LIST_SCOPES = ['self', 'question', 'hidden', 'other-person', 'custom'];
