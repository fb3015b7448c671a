// fill-exec: the executor module of the fill bundle. This part holds the element helpers that the
// whole module shares and the page scan, which reads the current page into field descriptors and
// page information (list items shown, add and expand buttons) for the planners, and marks every
// field, radio group and listed button with a stable wid in `data-zorvel-id`.
//
// The module runs once per document: it does nothing when `__zorvelExec` already exists (an earlier
// run published it) or when fill-core (`__zorvelCore`) is missing. fill-core is read at call time.
(function () {
  'use strict';
  if (window.__zorvelExec || !window.__zorvelCore) return;

  // ---- Rule tables ------------------------------------------------------------------------------

  // DOM marks shared with the rest of the bundle.
  var MARK = {
    ui: 'data-zorvel-ui',          // elements the bundle adds; everything inside is ignored
    id: 'data-zorvel-id',          // wid of a field, radio-group host or listed button
    sec: 'data-zorvel-sec',        // section of a dialog opened by an add button
    entry: 'data-zorvel-entry',    // profile item index that such a dialog edits
    region: 'data-zorvel-region',  // region name given to a dialog carrying data-zorvel-entry
  };
  var UI_SEL = '[' + MARK.ui + ']';

  // Controls that count as inputs when a block is tested for holding one.
  var INPUT_SEL = 'input,textarea,select';
  var LIVE_INPUT_SEL = 'input:not([type=hidden]),textarea,select';
  // Input types that never are fields. An image input submits its form when clicked and a reset
  // input clears it: both are buttons, and a label found near one would have it planned as a field.
  var SKIP_INPUT_TYPES = ['hidden', 'submit', 'button', 'password', 'image', 'reset'];
  // Input types whose real control libraries hide behind a styled label.
  var STYLED_INPUT_TYPES = ['radio', 'checkbox', 'file'];

  // Save, submit and next-step words: a click on such a text is never an add.
  var SAVE_LIKE_RE = /保存|提交|确定|确认|下一步|完成|submit|save|next/i;
  // A form item's boundary: the class text of a library's form item.
  var ITEM_BOUND_RE = /(?:form-item|formItem|FormItem)(?:\s|$)/;

  // Elements that may be section headings; which of them are is decided by the tests below.
  var HEADING_SEL = 'h1,h2,h3,h4,h5,h6,legend,[role=heading],[role=separator],[class*="title"],[class*="Title"],[class*="header"],div,span,p,strong,b';
  // Headings by element: h1 to h6, a fieldset's legend, an ARIA heading, and a separator with a
  // text (a divider titling the block below it). A legend titles a block only when its fieldset
  // holds two text-like controls at least; the legend of a lone radio group (性别) is its label.
  var HEADING_TAG_RE = /^(?:H[1-6]|LEGEND)$/;
  var LEGEND_BLOCK_SEL = 'input:not([type=radio]):not([type=checkbox]):not([type=hidden]),select,textarea';
  var HEADING_ROLES = ['heading', 'separator'];
  // The title elements of the component libraries: card heads (element-ui and element-plus
  // el-card__header, view-design ivu-card-head; ant-design-vue's ant-card-head-title is a "-title"
  // word already), divider texts and collapse-panel heads. A second person's block is often
  // titled by a divider (紧急联系人), and an entry by its card's head (教育经历 1).
  // Any divider with a text titles the block below it, a site's own (divider, form-divider) too.
  var LIBRARY_HEADING_RE = /(?:^|\s)(?:el-card__header|ivu-card-head|el-divider__text|ant-divider-inner-text|ivu-divider-inner-text|van-divider|el-collapse-item__header|ant-collapse-header|ivu-collapse-header)(?:\s|$)|(?:^|[\s_-])divider(?:[-_]+(?:text|title|inner-text))?(?=$|\s)/;
  // Controls inside a heading (an add button in a card head): their text is no part of the heading.
  var HEADING_CONTROL_SEL = 'button,a,[role=button],[class*="btn"]';
  // Texts that mark a field as required or optional, never a section.
  var HEADING_MARK_RE = /^(?:必填|选填|非必填|可选|required|optional)$/i;
  var HEADING_TRAIL_RE = /\s*(?:必填|选填)$/;
  // Class texts of section headings: section-title, card-header, group_name...; "title" as a word;
  // a "-title" word end.
  var HEADING_CLASS_RE = /(?:section|module|group|block|card|part|header)[-_]?(?:title|header|name)|(?:^|[\s_-])title(?:$|\s)|-title\b/i;
  // Headings that carry no class at all: short texts that name a form section.
  // The titles of another person's block (紧急联系人, 主要家庭成员, 推荐人) count too.
  var STRUCT_HEADING_RE = /^(?:联系方式|求职意向|期望.{0,4}|\S{0,8}(?:信息|经历|经验|背景|情况|成果|技能|能力|证书|奖项|荣誉|作品|论文|专著|著作|出版物|实践|活动|附件|评价|其他|联系人|家庭成员|推荐人|证明人|介绍人))$/;
  var FORM_ITEM_SEL = '[class*="form-item"],[class*="formItem"],[class*="FormItem"]';

  // The label element of a form item, across component libraries.
  var ITEM_LABEL_RE = /formily-item-label|form-item-label|form-item__label|form-item__title|FormItem-label|formItem-label|Form-label|item-label|field-label|field__label/;
  // Elements near a control that may hold its label.
  var LABEL_NEAR_SEL = 'label,[class*="label"],[class*="Label"],[class*="title"]';
  // Class texts of the placeholder and value boxes of styled selects, prefixes and addons.
  var PLACEHOLDER_CLASS_RE = /placeholder|placeHolder|PlaceHolder|selection-item|select__|select-selection|single-value|prefix|addon|calcEle/;
  // Label cleaning: a required star in front or behind, a trailing colon.
  var LABEL_LEAD_STAR_RE = /^[*＊]\s*/;
  var LABEL_TRAIL_STAR_RE = /\s*[*＊]$/;
  var LABEL_TRAIL_COLON_RE = /[:：]$/;
  var STAR_RE = /[*＊]/;

  // Search boxes are no fields. English words count only as whole words ("research" is no search).
  var SEARCH_RE = /搜索|关键字|(?:^|[^a-z])(?:search|keywords?)(?![a-z])/i;

  // Control kinds from the class texts of the element, its parent and its grandparent, by the
  // class-word families of fill-core (CLASS_WORDS: whole words and known compounds, never a
  // substring, so "candidate" makes no date box and "is-selected" no popup select). First rule wins.
  var KIND_CLASS_RULES = [
    { kind: 'cascader', family: 'cascader' },
    { kind: 'date', family: 'date' },
    { kind: 'select_popup', family: 'select' },
  ];

  // Date formats read from a placeholder, first match wins; none: year and month.
  var PLACEHOLDER_DATE_FORMATS = [
    { re: /y{2,4}\D{0,3}m{1,2}\D{0,3}d{1,2}/i, fmt: 'YYYY-MM-DD' },
    { re: /y{2,4}\D{0,3}m{1,2}/i, fmt: 'YYYY-MM' },
    { re: /y{2,4}/i, fmt: 'YYYY' },
    { re: /日/, fmt: 'YYYY-MM-DD' },
  ];
  var DEFAULT_DATE_FORMAT = 'YYYY-MM';

  // Required marks: a library's required class as a word, or an asterisk class, on a near ancestor.
  var REQUIRED_CLASS_RE = /(?:^|[\s-])required(?=$|[\s-])|asterisk/i;
  var REQUIRED_CLASS_DEPTH = 5;
  var ANCESTOR_DEPTH = 12;

  // Radio groups: the container that holds one group's radios.
  var RADIO_GROUP_SEL = '[role=radiogroup],[class*="radio-group"],[class*="RadioGroup"]';
  // Radio groups built of elements that are no inputs (vant's van-radio-group of divs): an ARIA
  // radio group whose radios are ARIA radios.
  var ARIA_RADIO_GROUP_SEL = '[role=radiogroup]';
  var ARIA_RADIO_SEL = '[role=radio]';

  // Select controls that render no input (view-design's select without filterable shows only a
  // hidden input and a text), and ARIA combo boxes that are no inputs. Such an element is a field
  // when it holds no visible input of its own.
  var SELECT_TRIGGER_SEL = '.ivu-select-selection,[role=combobox]:not(input):not(textarea)';
  // Where such a control shows its placeholder, and the disabled marks of its widget.
  var TRIGGER_PLACEHOLDER_SEL = '[class*="placeholder"],[class*="Placeholder"]';
  var TRIGGER_DISABLED_RE = /(?:^|\s)(?:ivu-select-disabled|is-disabled)(?:\s|$)/;

  // Honeypots: inputs a person cannot see, which bots fill and sites flag. An input is unseen when
  // it or an ancestor is (nearly) transparent, it is at most 1 px wide or high, it lies left of or
  // above the page, or it is clipped away (clip, clip-path, or a box of at most 1 px with hidden or
  // clipped overflow around it). Lying outside a larger box is no sign: a page whose body hides its
  // overflow scrolls an inner box, and a scrolling box's fields scroll into view.
  // A widget over it keeps it a field: a select, date or cascader family class between the input
  // and a visible ancestor up to WIDGET_DEPTH levels up that covers the input (ant-design-vue's
  // select has its search input at opacity 0 inside the visible selector).
  var UNSEEN_OPACITY = 0.1;
  var UNSEEN_SIZE = 1;
  var WIDGET_DEPTH = 4;
  var WIDGET_MIN_SIZE = 4;
  var WIDGET_ROLES = ['combobox', 'listbox'];
  var CLIPPING_OVERFLOW = ['hidden', 'clip'];
  var CLIP_PATH_NONE_RE = /inset\(\s*(?:[5-9]\d|100)(?:\.\d+)?%|circle\(\s*0(?:px|%)?[\s)]/;

  // Buttons: which elements may be buttons, how many are listed.
  var BUTTON_SEL = 'button,a,span,div,i';
  var MAX_BUTTONS = 80;
  var EXPAND_TEXTS = ['展开', '展开更多', '展开全部', '显示更多', '查看更多', '更多信息'];
  // Icon-only add buttons, by class, aria-label and title: add, plus, create or tianjia as a word,
  // "__add"/"__plus" at a word end, 添加, 新增. "edit" is no add word: a pencil icon edits an entry
  // the page already shows, and taking it for an add would overwrite that entry.
  var ICON_ADD_RE = /(?:^|[\s_-])(?:add|plus|create|tianjia)(?:$|[\s_-])|__(?:add|plus)\b|添加|新增/i;
  // Text add buttons: the text starts with an add word; at most this long.
  var TEXT_ADD_RE = /^[+＋]?\s*(?:添加|新增|增加|继续添加)/;
  var TEXT_ADD_MAX = 12;

  // Counting cards behind an icon add button.
  var TITLE_CLASS_RE = /title|Title|header|Header/;
  var LIST_SEL = 'ul,ol,[class*="list"],[class*="List"]';
  var CARD_SEL = '[class*="card"],[class*="Card"]';
  var EMPTY_SEL = '[class*="empty"],[class*="Empty"]';
  var EMPTY_TEXT_RE = /^(?:暂无|还没有|尚未|未添加|没有|点击|请添加|no data|empty)/i;
  var LIST_ITEM_CLASS_RE = /card|Card|item|Item/;
  var MODULE_CLIMB = 3;

  // Entry index for fields of sections that cannot be counted: no profile item reaches it.
  var UNCOUNTED_ENTRY = 99;
  // Scopes of classifyField that are no list.
  var NON_LIST_SCOPES = ['self', 'question', 'hidden', 'other-person', 'custom'];

  // ---- Module state -------------------------------------------------------------------------------

  // One page-wide counter numbers wids and region names; it only grows.
  var seq = 0;

  function core() { return window.__zorvelCore; }

  // ---- Element tests ----------------------------------------------------------------------------

  function cls(e) {
    var c = e && e.getAttribute ? e.getAttribute('class') : '';
    return typeof c === 'string' ? c : '';
  }

  function ownText(e) {
    if (!e) return '';
    var t = e.innerText;
    if (t == null || t === '') t = e.textContent || '';
    return String(t).replace(/\s+/g, ' ').trim();
  }

  function vis(e) {
    if (!e || !e.getBoundingClientRect) return false;
    var r = e.getBoundingClientRect();
    if (r.width < 1 || r.height < 1) return false;
    var s = getComputedStyle(e);
    return s.visibility !== 'hidden' && s.display !== 'none' && s.opacity !== '0';
  }

  // Opacity does not count: component libraries make their real inputs transparent.
  function isHiddenInput(e) {
    if (!e) return true;
    if (e.hidden || (e.getAttribute && (e.getAttribute('type') || '').toLowerCase() === 'hidden')) return true;
    var s = getComputedStyle(e);
    if (s.display === 'none' || s.visibility === 'hidden') return true;
    if (e.offsetParent === null && s.position !== 'fixed') return true;
    var r = e.getBoundingClientRect();
    return r.width < 1 && r.height < 1;
  }

  function inUi(e) { return !!(e && e.closest && e.closest(UI_SEL)); }

  function inputOf(e) {
    if (!e) return e;
    if (/^(INPUT|TEXTAREA|SELECT)$/.test(e.tagName)) return e;
    return e.querySelector('input:not([type=hidden]),textarea') || e;
  }

  function domDesc(e) {
    if (!e || e === document.body) return null;
    var chain = [e, e.parentElement, e.parentElement && e.parentElement.parentElement];
    var combo = e.parentElement && e.parentElement.closest('[role=combobox]');
    if (combo) chain.push(combo);
    chain = chain.filter(Boolean);
    var popup = e.getAttribute('aria-haspopup') === 'listbox' ? 'listbox' : '';
    return {
      cls: chain.map(cls).filter(Boolean).join(' '),
      role: chain.map(function (x) { return x.getAttribute('role') || ''; }).filter(Boolean).join(' '),
      ariaAutocomplete: [e.getAttribute('aria-autocomplete') || '', popup].filter(Boolean).join(' '),
    };
  }

  function describe(e) {
    if (!e) return null;
    var t = (e.closest && e.closest('button,a,[role=button],input[type=submit],input[type=button]')) || e;
    return {
      text: ownText(t).slice(0, 40),
      type: t.getAttribute('type') || '',
      ariaLabel: t.getAttribute('aria-label') || '',
      value: t.tagName === 'INPUT' ? t.value : '',
      id: t.id || '',
      name: t.getAttribute('name') || '',
      cls: cls(t).slice(0, 80),
    };
  }

  function find(target) {
    if (!target) return null;
    if (target.el) return target.el;
    if (target.wid) return document.querySelector('[' + MARK.id + '="' + CSS.escape(target.wid) + '"]');
    if (!target.sel) return null;
    var hits;
    try { hits = Array.prototype.slice.call(document.querySelectorAll(target.sel)).filter(vis); }
    catch (err) { return null; }
    if (target.text != null) {
      var want = String(target.text);
      var part = want.indexOf('contains:') === 0 ? want.slice(9) : null;
      hits = hits.filter(function (h) {
        var t = ownText(h);
        return part === null ? t === want : t.indexOf(part) >= 0;
      });
      hits = hits.filter(function (h) { return !hits.some(function (o) { return o !== h && h.contains(o); }); });
    }
    var n = target.nth || 0;
    return hits[n < 0 ? hits.length + n : n] || null;
  }

  // ---- Date controls: split boxes -------------------------------------------------------------

  // A control whose form item holds two or more inputs is a year/month/day split; a control with no
  // form item found counts as split.
  function isSplitDate(input) {
    var a = input && input.parentElement;
    for (var i = 0; a && a !== document.body && i < 9; i++, a = a.parentElement) {
      if (!ITEM_BOUND_RE.test(cls(a))) continue;
      var n = 0;
      a.querySelectorAll('select,input').forEach(function (x) {
        if (x.tagName === 'SELECT' || ['hidden', 'checkbox', 'radio'].indexOf((x.type || '').toLowerCase()) < 0) n++;
      });
      return n >= 2;
    }
    return true;
  }

  // ---- Page scan: headings ----------------------------------------------------------------------

  function holdsInput(e) { return !!e.querySelector(INPUT_SEL); }

  function isItemTitle(e) {
    return ITEM_LABEL_RE.test(cls(e)) || (e.parentElement && ITEM_LABEL_RE.test(cls(e.parentElement))) ||
      !!e.closest('label');
  }

  function isStructHeading(e, text) {
    if (e.children.length || !STRUCT_HEADING_RE.test(text)) return false;
    var next = e.nextElementSibling;
    if (!next || next.querySelectorAll(INPUT_SEL).length < 2) return false;
    return !e.closest(FORM_ITEM_SEL);
  }

  // A heading's text without the texts of the controls inside it (教育经历 1 beside its 添加 button);
  // a heading that is all link (<h3><a>教育经历</a></h3>) keeps its text.
  function headingText(e) {
    var whole = ownText(e), text = whole;
    e.querySelectorAll(HEADING_CONTROL_SEL).forEach(function (c) {
      var t = ownText(c);
      if (t) text = text.replace(t, ' ');
    });
    text = text.replace(/\s+/g, ' ').trim();
    return text.length < 2 ? whole : text;
  }

  // The page's section headings in document order, each with its cleaned text.
  function collectHeadings() {
    var out = [];
    document.querySelectorAll(HEADING_SEL).forEach(function (e) {
      var byTag = HEADING_TAG_RE.test(e.tagName) || HEADING_ROLES.indexOf(e.getAttribute('role')) >= 0;
      if (e.tagName === 'LEGEND' && !(e.parentElement && e.parentElement.querySelectorAll(LEGEND_BLOCK_SEL).length >= 2)) return;
      var byClass = HEADING_CLASS_RE.test(cls(e)) || LIBRARY_HEADING_RE.test(cls(e));
      // Only a leaf can be a structural heading: skip big containers before reading their text.
      if (!byTag && !byClass && e.children.length) return;
      if (inUi(e) || holdsInput(e) || isItemTitle(e)) return;
      var text = headingText(e);
      if (text.length < 2 || text.length > 16 || HEADING_MARK_RE.test(text)) return;
      if (!byTag && !byClass && !isStructHeading(e, text)) return;
      out.push({ el: e, text: text.replace(HEADING_TRAIL_RE, '') });
    });
    return out;
  }

  // A heading that contains the element counts as preceding it.
  function precedes(h, e) {
    return h === e || !!(h.compareDocumentPosition(e) & Node.DOCUMENT_POSITION_FOLLOWING);
  }

  function headingOf(e, headings) {
    var box = e.closest('[' + MARK.sec + ']');
    if (box) return box.getAttribute(MARK.sec) || '';
    var list = headings || collectHeadings();
    // Headings are in document order, so the ones preceding e form a prefix of the list.
    var lo = 0, hi = list.length;
    while (lo < hi) {
      var mid = (lo + hi) >> 1;
      if (precedes(list[mid].el, e)) lo = mid + 1; else hi = mid;
    }
    return lo ? list[lo - 1].text : '';
  }

  // ---- Page scan: labels ------------------------------------------------------------------------

  function cleanLabel(t) {
    return t.replace(LABEL_LEAD_STAR_RE, '').replace(LABEL_TRAIL_STAR_RE, '').replace(LABEL_TRAIL_COLON_RE, '').trim();
  }

  function placeholderLike(text) {
    return !!core().uninformative({ label: text, placeholder: '' });
  }

  function labelCandidate(c, e, maxLen) {
    if (!c || c.contains(e) || holdsInput(c) || PLACEHOLDER_CLASS_RE.test(cls(c))) return '';
    var t = ownText(c);
    if (!t || t.length > maxLen || placeholderLike(t)) return '';
    return cleanLabel(t);
  }

  function labelOf(e) {
    if (e.id) {
      var forLabel = document.querySelector('label[for="' + CSS.escape(e.id) + '"]');
      if (forLabel) return ownText(forLabel);
    }
    var aria = (e.getAttribute('aria-label') || '').trim();
    if (aria) return aria;
    var type = (e.type || '').toLowerCase();
    if (e.tagName === 'INPUT' && (type === 'checkbox' || type === 'radio')) {
      var wrap = e.closest('label');
      var wt = wrap ? ownText(wrap) : '';
      if (wt) return wt;
      for (var k = 0, p = e.parentElement; p && k < 3; k++, p = p.parentElement) {
        var pt = ownText(p);
        if (pt) return pt.length <= 24 ? pt : '';
      }
      return '';
    }
    var a = e.parentElement;
    for (var i = 0; a && i < ANCESTOR_DEPTH; i++, a = a.parentElement) {
      for (var j = 0; j < a.children.length; j++) {
        var c = a.children[j];
        if (!ITEM_LABEL_RE.test(cls(c)) || c.contains(e) || holdsInput(c)) continue;
        var ct = ownText(c);
        if (ct && !placeholderLike(ct)) return cleanLabel(ct);
      }
    }
    a = e.parentElement;
    for (var n = 0; a && n < 7; n++, a = a.parentElement) {
      var near = a.querySelectorAll(LABEL_NEAR_SEL);
      for (var m = 0; m < near.length; m++) {
        var lt = labelCandidate(near[m], e, 24);
        if (lt) return lt;
      }
      var prev = labelCandidate(a.previousElementSibling, e, 24);
      if (prev) return prev;
    }
    return e.getAttribute('placeholder') || '';
  }

  // ---- Page scan: kinds, date formats, required marks ----------------------------------------

  function classKind(text) {
    for (var i = 0; i < KIND_CLASS_RULES.length; i++) {
      if (core().classHas(text, KIND_CLASS_RULES[i].family)) return KIND_CLASS_RULES[i].kind;
    }
    return '';
  }

  function kindOf(e) {
    if (e.tagName === 'TEXTAREA') return 'textarea';
    if (e.tagName === 'SELECT') return 'native_select';
    var type = (e.getAttribute('type') || '').toLowerCase();
    if (STYLED_INPUT_TYPES.indexOf(type) >= 0) return type;
    if (type === 'date' || type === 'month') return 'date';
    var p = e.parentElement;
    var c = [e, p, p && p.parentElement].map(cls).join(' ');
    var byClass = classKind(c);
    if (byClass) return byClass;
    if (e.getAttribute('role') === 'combobox' || e.readOnly) return 'select_popup';
    return core().isDropdownLike(domDesc(e)) ? 'select_popup' : 'text';
  }

  function dateFormatOf(e) {
    var type = (e.getAttribute('type') || '').toLowerCase();
    if (type === 'date') return 'YYYY-MM-DD';
    if (type === 'month') return 'YYYY-MM';
    return placeholderDateFormat(e.getAttribute('placeholder') || '');
  }

  function placeholderDateFormat(ph) {
    for (var i = 0; i < PLACEHOLDER_DATE_FORMATS.length; i++) {
      if (PLACEHOLDER_DATE_FORMATS[i].re.test(ph)) return PLACEHOLDER_DATE_FORMATS[i].fmt;
    }
    return DEFAULT_DATE_FORMAT;
  }

  function itemLabelChild(a, e) {
    for (var j = 0; j < a.children.length; j++) {
      var c = a.children[j];
      if (ITEM_LABEL_RE.test(cls(c)) && !c.contains(e)) return c;
    }
    return null;
  }

  function isRequired(e, label) {
    if (LABEL_LEAD_STAR_RE.test(label)) return true;
    var a = e.parentElement;
    for (var i = 0; a && i < ANCESTOR_DEPTH; i++, a = a.parentElement) {
      if (i < REQUIRED_CLASS_DEPTH && REQUIRED_CLASS_RE.test(cls(a))) return true;
      var lab = itemLabelChild(a, e);
      if (lab) {
        if (STAR_RE.test(ownText(lab)) || lab.matches('[class*="required"]') || lab.querySelector('[class*="required"]')) return true;
        break;
      }
      if (a.getAttribute('aria-required') === 'true') return true;
    }
    return !!e.required || e.getAttribute('aria-required') === 'true';
  }

  // ---- Page scan: wids and candidates ---------------------------------------------------------

  // Within one scan an element keeps the wid given first; one without a wid, or carrying a wid
  // already handed out in this scan (a site cloned a marked block), gets a fresh one.
  function widOf(e, seen) {
    var id = e.getAttribute(MARK.id);
    if (seen.has(e)) return id;
    if (!id || seen.ids.has(id)) {
      id = 'w' + (++seq);
      e.setAttribute(MARK.id, id);
    }
    seen.add(e);
    seen.ids.add(id);
    return id;
  }

  function newSeen() { var s = new Set(); s.ids = new Set(); return s; }

  function isCandidate(e) {
    if (inUi(e) || e.matches(':disabled')) return false;
    if (!/^(?:INPUT|TEXTAREA|SELECT)$/.test(e.tagName)) return isTrigger(e);
    var type = e.tagName === 'INPUT' ? (e.getAttribute('type') || 'text').toLowerCase() : '';
    if (SKIP_INPUT_TYPES.indexOf(type) >= 0) return false;
    if (STYLED_INPUT_TYPES.indexOf(type) >= 0) {
      return !isHiddenInput(e.closest('label') || e.parentElement || e);
    }
    return !isHiddenInput(e) && !isHoneypot(e);
  }

  // A select control without an input of its own (SELECT_TRIGGER_SEL): visible, not disabled, and
  // holding no visible input (a filterable one is scanned through its input).
  function isTrigger(e) {
    if (!vis(e) || e.getAttribute('aria-disabled') === 'true') return false;
    if (TRIGGER_DISABLED_RE.test(cls(e)) || TRIGGER_DISABLED_RE.test(cls(e.parentElement))) return false;
    return !Array.prototype.some.call(e.querySelectorAll(LIVE_INPUT_SEL), function (x) { return !isHiddenInput(x); });
  }

  function transparent(e) {
    for (var a = e; a && a.nodeType === 1; a = a.parentElement) {
      if (parseFloat(getComputedStyle(a).opacity) < UNSEEN_OPACITY) return true;
    }
    return false;
  }

  // Whether the box lies left of or above the page, or outside a box that clips it.
  function clippedAway(e, r) {
    if (r.right + window.scrollX <= 0 || r.bottom + window.scrollY <= 0) return true;
    for (var a = e; a && a.nodeType === 1 && a !== document.documentElement; a = a.parentElement) {
      var s = getComputedStyle(a);
      var clip = /^rect\((.*)\)$/.exec(s.clip || '');
      if (clip && s.position !== 'static') {
        var n = clip[1].split(/[\s,]+/).map(parseFloat);
        if (n.length === 4 && (n[2] - n[0] <= UNSEEN_SIZE || n[1] - n[3] <= UNSEEN_SIZE)) return true;
      }
      if (CLIP_PATH_NONE_RE.test(s.clipPath || '')) return true;
      var cutX = CLIPPING_OVERFLOW.indexOf(s.overflowX) >= 0, cutY = CLIPPING_OVERFLOW.indexOf(s.overflowY) >= 0;
      if (a !== e && (cutX || cutY)) {
        var b = a.getBoundingClientRect();
        if ((cutX && b.width <= UNSEEN_SIZE) || (cutY && b.height <= UNSEEN_SIZE)) return true;
      }
    }
    return false;
  }

  function unseen(e, r) {
    return r.width <= UNSEEN_SIZE || r.height <= UNSEEN_SIZE || transparent(e) || clippedAway(e, r);
  }

  // A visible widget over the input: WIDGET_DEPTH ancestors up at most, a visible box at least
  // WIDGET_MIN_SIZE on each side that covers the input's centre, with a widget class or role on the
  // way from the input to it; or a visible widget right beside it (select2 and chosen put theirs
  // after the original select).
  function widgetOver(e, r) {
    var x = r.left + r.width / 2, y = r.top + r.height / 2;
    var widget = WIDGET_ROLES.indexOf(e.getAttribute('role')) >= 0 || !!classKind(cls(e));
    var beside = [e.nextElementSibling, e.previousElementSibling].some(function (b) {
      return !!b && !!classKind(cls(b)) && !unseen(b, b.getBoundingClientRect());
    });
    if (beside) return true;
    for (var a = e.parentElement, i = 0; a && a !== document.body && i < WIDGET_DEPTH; a = a.parentElement, i++) {
      widget = widget || WIDGET_ROLES.indexOf(a.getAttribute('role')) >= 0 || !!classKind(cls(a));
      if (!widget) continue;
      var b = a.getBoundingClientRect();
      if (b.width < WIDGET_MIN_SIZE || b.height < WIDGET_MIN_SIZE) continue;
      if (x < b.left || x > b.right || y < b.top || y > b.bottom) continue;
      if (!unseen(a, b)) return true;
    }
    return false;
  }

  function isHoneypot(e) {
    var r = e.getBoundingClientRect();
    return unseen(e, r) && !widgetOver(e, r);
  }

  function regionOf(e) {
    var r = e.closest('[' + MARK.entry + ']');
    if (!r) return null;
    if (!r.getAttribute(MARK.region)) r.setAttribute(MARK.region, 'r' + (++seq));
    var n = parseInt(r.getAttribute(MARK.entry), 10);
    return { name: r.getAttribute(MARK.region), entry: isNaN(n) ? 0 : n };
  }

  function isListScope(scope) { return !!scope && NON_LIST_SCOPES.indexOf(scope) < 0; }

  function sectionScope(section) {
    return core().classifyField({ section: section, label: '' }).scope;
  }

  // ---- Page scan: entry renumbering -----------------------------------------------------------

  // Numbered entry headings (实习经历-1, 实习经历 #2, 教育经历第1段) are read by fill-core, whose
  // item count for an add button groups the same headings.
  function parseSection(sec) { return core().sectionNumber(sec); }

  // Sites that give every entry its own heading (实习经历-1, 实习经历-2) would otherwise have every
  // entry counted as item 0. Fields of a dialog keep the item their dialog edits.
  function renumberEntries(fields) {
    var byList = {};
    var order = [];
    var seenSec = {};
    fields.forEach(function (f) {
      if (!f.section || seenSec[f.section]) return;
      seenSec[f.section] = true;
      var list = sectionScope(f.section);
      if (!isListScope(list)) return;
      if (!byList[list]) { byList[list] = []; order.push(list); }
      var p = parseSection(f.section);
      byList[list].push({ sec: f.section, base: p.base, num: p.num });
    });
    order.forEach(function (list) {
      var secs = byList[list];
      var bases = [];
      secs.forEach(function (s) { if (bases.indexOf(s.base) < 0) bases.push(s.base); });
      if (bases.length < 2 && !secs.some(function (s) { return s.num != null; })) return;
      var offsets = {};
      var running = 0;
      var counted = true;
      bases.forEach(function (base) {
        if (!counted) return;
        offsets[base] = running;
        var count = 0;
        secs.forEach(function (s) {
          if (s.base !== base || !counted) return;
          var n = s.num != null ? s.num : core().countSegments(fields, { sec: s.sec }, [], list);
          if (n == null) counted = false; else count = Math.max(count, n);
        });
        running += count;
      });
      secs.forEach(function (s) {
        var off = offsets[s.base];
        // The section's first item, given as the fields' regionEntry too: the rule plan numbers
        // grouped date boxes from it, so 实习经历-2's dates come from the second item, not the first.
        var first = off == null ? UNCOUNTED_ENTRY : off + (s.num != null ? s.num - 1 : 0);
        fields.forEach(function (f) {
          if (f.section !== s.sec || f.regionEntry != null) return;
          f.entryIndex = off == null ? UNCOUNTED_ENTRY : first + f.entryIndex;
          f.regionEntry = first;
        });
      });
    });
  }

  // ---- Page scan: buttons -----------------------------------------------------------------------

  function buttonText(e) {
    var t = '';
    for (var n = e.firstChild; n; n = n.nextSibling) if (n.nodeType === 3) t += n.data;
    t = t.replace(/\s+/g, ' ').trim();
    if (!t && e.children.length <= 1) t = ownText(e);
    return t;
  }

  // How many entries a list shows behind an icon-only add button: a number, or null when they
  // cannot be told apart (the button is then not clicked).
  function iconAddCount(btn) {
    var title = btn;
    while (title && !TITLE_CLASS_RE.test(cls(title))) title = title.parentElement;
    if (!title || !title.parentElement) return null;
    var module = title.parentElement;
    for (var k = 0; module && !module.querySelector(LIST_SEL) && k < MODULE_CLIMB; k++) module = module.parentElement;
    if (module && !module.querySelector(LIST_SEL)) module = null;
    var body = title.parentElement;
    var rest = ownText(body);
    var titleText = ownText(title);
    if (titleText && rest.indexOf(titleText) === 0) rest = rest.slice(titleText.length);
    else if (titleText) rest = rest.replace(titleText, '');
    rest = rest.trim();
    var hasEmptyEl = !!body.querySelector(EMPTY_SEL);
    var emptyLooking = !body.querySelector(LIST_SEL) && !body.querySelector(LIVE_INPUT_SEL) &&
      (EMPTY_TEXT_RE.test(rest) || hasEmptyEl);
    if (!module || emptyLooking) {
      if (body.querySelector(LIVE_INPUT_SEL)) return null;
      // A card that holds only the empty state (an Ant card body reading 暂无数据) is no entry.
      var cards = Array.prototype.filter.call(body.querySelectorAll(CARD_SEL), function (c) {
        return vis(c) && !title.contains(c) && !c.contains(title) &&
          !EMPTY_TEXT_RE.test(ownText(c)) && !c.matches(EMPTY_SEL) && !c.querySelector(EMPTY_SEL);
      });
      cards = cards.filter(function (c) { return !cards.some(function (o) { return o !== c && o.contains(c); }); });
      if (cards.length) return cards.length;
      return !rest || EMPTY_TEXT_RE.test(rest) || hasEmptyEl ? 0 : null;
    }
    var list = module.querySelector(LIST_SEL);
    if (!list || title.contains(list)) return null;
    if (!/^(UL|OL)$/.test(list.tagName)) {
      var inner = Array.prototype.find.call(list.querySelectorAll('ul,ol'), function (x) { return !title.contains(x); });
      if (inner) list = inner;
    }
    if (list.querySelector(LIVE_INPUT_SEL) || module.querySelector(LIVE_INPUT_SEL)) return null;
    var kids = list.children;
    for (var i = 0; i < kids.length; i++) {
      if (kids[i].tagName !== 'LI' && !LIST_ITEM_CLASS_RE.test(cls(kids[i]))) return null;
    }
    return kids.length;
  }

  // ---- Page scan --------------------------------------------------------------------------------

  // The wid of the field that comes last in the document before e. Radio groups sit at the end of
  // the field list, so the last one in list order would be a group from far above the button.
  function afterIdOf(e, fields, els) {
    var best = -1;
    for (var i = 0; i < fields.length; i++) {
      if (!(els[i].compareDocumentPosition(e) & Node.DOCUMENT_POSITION_FOLLOWING)) continue;
      if (best < 0 || els[best].compareDocumentPosition(els[i]) & Node.DOCUMENT_POSITION_FOLLOWING) best = i;
    }
    return best < 0 ? null : fields[best].id;
  }

  // The placeholder attribute; for a control without an input, the text of its placeholder box.
  function placeholderOf(e) {
    if (/^(?:INPUT|TEXTAREA|SELECT)$/.test(e.tagName)) return e.getAttribute('placeholder') || '';
    var p = e.querySelector(TRIGGER_PLACEHOLDER_SEL);
    return p && vis(p) ? ownText(p) : '';
  }

  // The container of a group of radio inputs: the nearest group-like ancestor that holds every one
  // of them. A group's items may carry a group class themselves (iView's ivu-radio-group-item), and
  // taken for the host such an item would hide the other options.
  function radioGroupHost(radios) {
    var holdsAll = function (a) { return radios.every(function (r) { return a.contains(r); }); };
    for (var a = radios[0].closest(RADIO_GROUP_SEL); a; a = a.parentElement && a.parentElement.closest(RADIO_GROUP_SEL)) {
      if (holdsAll(a)) return a;
    }
    return radios[0].closest(RADIO_GROUP_SEL) || radios[0].parentElement;
  }

  // Unnamed radios group by the nearest group-like ancestor holding more than one radio.
  function unnamedRadioKey(e) {
    for (var a = e.closest(RADIO_GROUP_SEL); a; a = a.parentElement && a.parentElement.closest(RADIO_GROUP_SEL)) {
      if (a.querySelectorAll('input[type=radio]').length > 1) return a;
    }
    return e.closest(RADIO_GROUP_SEL) || e.parentElement;
  }

  // ARIA radio groups without radio inputs, as the radio groups of the scan: {radios, host}.
  function ariaRadioGroups(seen) {
    var out = [];
    document.querySelectorAll(ARIA_RADIO_GROUP_SEL).forEach(function (g) {
      if (inUi(g) || !vis(g) || g.querySelector('input[type=radio]')) return;
      var radios = Array.prototype.filter.call(g.querySelectorAll(ARIA_RADIO_SEL), function (r) {
        return r.closest(ARIA_RADIO_GROUP_SEL) === g && vis(r) && r.getAttribute('aria-disabled') !== 'true';
      });
      if (!radios.length) return;
      radios.forEach(function (r) { widOf(r, seen); });
      out.push({ radios: radios, host: g });
    });
    return out;
  }

  function describeField(e, wid, label, section, region, entryIndex) {
    var d = domDesc(e) || { cls: '', role: '', ariaAutocomplete: '' };
    var kind = kindOf(e);
    var f = {
      cls: d.cls, role: d.role, ariaAutocomplete: d.ariaAutocomplete,
      id: wid,
      label: label,
      placeholder: placeholderOf(e),
      section: section,
      kind: kind,
      entryIndex: entryIndex,
    };
    if (region) f.regionEntry = region.entry;
    f.required = isRequired(e, label);
    if (e.tagName === 'SELECT') {
      f.options = Array.prototype.map.call(e.options, function (o) { return o.text.trim(); }).filter(Boolean);
    }
    f.typeable = kind === 'date' && !e.readOnly && /^(?:INPUT|TEXTAREA)$/.test(e.tagName);
    if (kind === 'date' || kind === 'select_popup') f.splitDate = isSplitDate(e);
    if (kind === 'date') f.dateFormat = dateFormatOf(e);
    return f;
  }

  // A listed button as the planners and the submit guard read it: the target descriptor of the
  // control it lies in (type, ariaLabel, value, id, name, cls), with its own text, wid, section and
  // the field it follows.
  function buttonEntry(d, wid, text, sec, afterId) {
    return { wid: wid, text: text, type: d.type, ariaLabel: d.ariaLabel, value: d.value, id: d.id, name: d.name, cls: d.cls, sec: sec, afterId: afterId };
  }

  function scanButtons(fields, els, headings, entries, seen) {
    var addButtons = {};
    var buttons = [];
    var textAdds = [];
    function listed(b, kind) { if (buttons.length < MAX_BUTTONS) buttons.push(Object.assign({}, b, { kind: kind })); }
    document.querySelectorAll(BUTTON_SEL).forEach(function (e) {
      var text = buttonText(e);
      var kind;
      if (EXPAND_TEXTS.indexOf(text) >= 0) kind = 'expand';
      else if (!text) {
        var clues = [cls(e), e.getAttribute('aria-label') || '', e.getAttribute('title') || ''].join(' ');
        if (!ICON_ADD_RE.test(clues)) return;
        kind = 'icon';
      } else if (TEXT_ADD_RE.test(text) && text.length <= TEXT_ADD_MAX && !SAVE_LIKE_RE.test(text)) kind = 'add';
      else return;
      if (inUi(e) || !vis(e)) return;
      // The control the click lands on decides: an add text inside a submit button (type submit,
      // or a whole text such as 添加并提交) is never listed, so no plan can click it.
      var desc = describe(e);
      if (core().isSubmitLike(desc)) return;
      var sec = headingOf(e, headings);
      if (kind === 'expand') {
        if (buttons.length < MAX_BUTTONS) listed(buttonEntry(desc, widOf(e, seen), text, sec, afterIdOf(e, fields, els)), 'expand');
        return;
      }
      if (kind === 'icon') {
        if (!sec) return;
        var ilist = sectionScope(sec);
        if (!isListScope(ilist) || addButtons[ilist]) return;
        var count = iconAddCount(e);
        if (count == null) return;
        var icon = buttonEntry(desc, widOf(e, seen), '', sec, afterIdOf(e, fields, els));
        icon.icon = true;
        addButtons[ilist] = icon;
        listed(icon, 'add');
        if (entries[ilist] == null) entries[ilist] = count;
        return;
      }
      if (textAdds.some(function (o) { return o === e || o.contains(e) || e.contains(o); })) return;
      textAdds.push(e);
      var list = sectionScope(sec + ' ' + text);
      var forList = isListScope(list) && !addButtons[list];
      if (!forList && buttons.length >= MAX_BUTTONS) return;
      var add = buttonEntry(desc, widOf(e, seen), text, sec, afterIdOf(e, fields, els));
      listed(add, 'add');
      if (forList) {
        addButtons[list] = add;
        if (entries[list] == null) entries[list] = 0;
      }
    });
    return { addButtons: addButtons, buttons: buttons };
  }

  function scan() {
    var headings = collectHeadings();
    var seen = newSeen();
    var fields = [];
    var els = [];
    var labelCount = {};
    var groups = [];
    var groupOf = new Map();

    document.querySelectorAll(INPUT_SEL + ',' + SELECT_TRIGGER_SEL).forEach(function (e) {
      if (!isCandidate(e)) return;
      var wid = widOf(e, seen);
      if (e.tagName === 'INPUT' && (e.getAttribute('type') || '').toLowerCase() === 'radio') {
        var key = e.getAttribute('name') || unnamedRadioKey(e);
        var g = groupOf.get(key);
        if (!g) { g = { radios: [] }; groupOf.set(key, g); groups.push(g); }
        g.radios.push(e);
        return;
      }
      var label = labelOf(e);
      var placeholder = placeholderOf(e);
      if (SEARCH_RE.test(label + ' ' + placeholder)) return;
      var section = headingOf(e, headings);
      var region = regionOf(e);
      var entryIndex;
      if (region) entryIndex = region.entry;
      else {
        var k = section + '\u0000' + label;
        entryIndex = labelCount[k] || 0;
        labelCount[k] = entryIndex + 1;
      }
      fields.push(describeField(e, wid, label, section, region, entryIndex));
      els.push(e);
    });

    groups = groups.concat(ariaRadioGroups(seen));
    groups.forEach(function (g) {
      var first = g.radios[0];
      var host = g.host || radioGroupHost(g.radios);
      var label = labelOf(host);
      var region = regionOf(host);
      var f = {
        id: widOf(host, seen),
        required: g.radios.some(function (r) { return r.required || r.getAttribute('aria-required') === 'true'; }) || isRequired(host, label),
        label: label,
        section: headingOf(host, headings),
        kind: 'radio',
        // An input radio's text is its label's (else its parent's); an ARIA radio holds its own.
        options: g.radios.map(function (r) {
          return ownText(r.tagName === 'INPUT' ? r.closest('label') || r.parentElement : r);
        }).filter(Boolean),
        // A group inside a dialog belongs to the item the dialog edits, like every other field there.
        entryIndex: region ? region.entry : 0,
      };
      if (region) f.regionEntry = region.entry;
      fields.push(f);
      els.push(host);
    });

    renumberEntries(fields);

    var entries = {};
    fields.forEach(function (f) {
      var scope = core().classifyField(f).scope;
      if (!isListScope(scope)) return;
      entries[scope] = Math.max(entries[scope] || 0, f.entryIndex + 1);
    });

    var b = scanButtons(fields, els, headings, entries, seen);
    return { fields: fields, page: { entries: entries, addButtons: b.addButtons, buttons: b.buttons } };
  }

  window.__zorvelExec = {
    scan: scan,
    find: find,
    describe: describe,
    _date: { isSplitDate: isSplitDate },
    _modal: { iconAddCount: iconAddCount },
    // The element helpers and the scan's pieces, for the rest of the module and for tests.
    _dom: {
      vis: vis, isHiddenInput: isHiddenInput, domDesc: domDesc, ownText: ownText, cls: cls,
      inputOf: inputOf, headingOf: headingOf, labelOf: labelOf, kindOf: kindOf,
      collectHeadings: collectHeadings,
    },
    _rules: {
      SAVE_LIKE_RE: SAVE_LIKE_RE, ITEM_BOUND_RE: ITEM_BOUND_RE, ICON_ADD_RE: ICON_ADD_RE,
      TEXT_ADD_RE: TEXT_ADD_RE, SEARCH_RE: SEARCH_RE, HEADING_CLASS_RE: HEADING_CLASS_RE,
      STRUCT_HEADING_RE: STRUCT_HEADING_RE, classKind: classKind, cleanLabel: cleanLabel,
      parseSection: parseSection, placeholderDateFormat: placeholderDateFormat,
    },
  };

  // ==== Action runner =============================================================================
  // One planned action at a time: find the element, act on it with script events first, read the
  // value back, and fall back to the native side's trusted input only when the read-back failed.
  // Every click goes through `clickRefusal`; options and pagers are looked for only in the popups
  // and panels the fill itself opened.

  // ---- Runner tables ------------------------------------------------------------------------------

  var STEP_BUDGET = 300;
  var ADD_WAIT_MS = 6000;
  var WAIT = {
    click: 350, open: 400, key: 300, waitOp: 300, settle: 200, blur: 250,
    suggestLong: 2000, suggestShort: 300, suggestPoll: 100, suggestSecond: 150, suggestClick: 250,
    filterPoll: 150, nativeOpen: 500, nativeFilter: 450, cleanupBlur: 120, cleanupEscape: 150,
    addPoll: 150, addBatch: 250, tick: 250, formatClear: 100, afterSelect: 250,
    dialogSave: 500, dialogCloseTries: 20, dialogClosePoll: 150, checkGrace: 1000, checkPoll: 50, popupGrace: 1500, popupPoll: 100, nativeLimit: 20000, nativePerChar: 120, bridgeFrame: 3000,
  };

  // Containers that count as a dialog: Escape inside one would close it and lose what was typed.
  var DIALOG_SEL = '[role=dialog],[aria-modal=true],[class*="modal"],[class*="Modal"],[class*="drawer"],' +
    '[class*="Drawer"],[class*="dialog"],[class*="Dialog"]';
  var DIALOG_ROOT_SEL = DIALOG_SEL + ',[class*="popup-form"]';
  var ARIA_DIALOG_SEL = '[role=dialog],[aria-modal=true]';

  // Option-like elements of popups, and the popup containers they live in. The popup list adds the
  // generic popup and picker classes that libraries mount their lists in (Vant's van-popup).
  var OPTION_SEL = 'li,[role=option],[class*="option"],[class*="Option"],[class*="item"],[class*="Item"],' +
    '[class*="node"],[class*="cell"],td,label';
  var POPUP_SEL = '[role=listbox],[role=option],[class*="autocomplete"],[class*="Autocomplete"],' +
    '[class*="suggest"],[class*="Suggest"],[class*="dropdown"],[class*="Dropdown"],[class*="popper"],' +
    '[class*="popover"],[class*="select-menu"],[class*="options"],[class*="popup"],[class*="Popup"]';
  var OPTION_MAX_TEXT = 40;
  var CASCADER_SEL = '[class*="cascader"],[class*="Cascader"]';

  // The click guard. Texts are compared with every blank removed, so Ant Design's "提 交" and
  // "确 定" count. These words on a button-like control stop the click; the list buttons that the
  // fill may press (添加, 新增, 保存本条, 取消, 删除, fill-core's allowed prefixes) pass unless a
  // submit or save word follows the prefix.
  var CLICK_REFUSE_RE = /保存|提交|确定|确认|下一步|完成|投递|申请|报名|发送|submit|save|next|apply|confirm|send|^ok$|^done$/i;
  var BUTTON_LIKE_SEL = 'button,a,[role=button],input[type=submit],input[type=button],input[type=image],' +
    '[class*="btn"],[class*="Btn"],[class*="button"],[class*="Button"]';
  // A date or picker panel's own confirm button (date-time pickers, Vant's picker toolbar).
  var PANEL_CONFIRM_RE = /^(?:确定|确认|ok|confirm)$/i;

  // Native answers that stop the fill: the page is no longer the one in front of the user, so no
  // further step may run (the user's tab switch, a window in front, the focus gone).
  var LATCH_RE = /tab-not-active|window-not-front|focus-lost/;
  // Native answers that mean "no trusted input on this machine": remembered for the rest of the fill
  // (no further native request is sent), while the fill goes on by script events. A step whose
  // script path needed trusted input fails with NO_NATIVE_REASON unless its own text says more.
  var NO_NATIVE_RE = /unsupported/;
  var NO_NATIVE_REASON = '需要真实输入';
  var NOTICE_ID = 'zorvel-native-notice';
  var NOTICE_TEXT = '正在自动填写，请勿打字/切换窗口';
  var NOTICE_STYLE = 'position:fixed;top:0;left:0;right:0;z-index:2147483647;pointer-events:none;' +
    'padding:8px;text-align:center;background:rgba(242,153,0,.95);color:#202124;font-weight:600;' +
    'font-size:14px;line-height:1.4;font-family:system-ui,-apple-system,"Segoe UI",sans-serif';
  var HOOK_PATH = '/__desktop_hook__';

  // Inputs whose suggestions come late (remote search): they get the long suggestion wait.
  var SUGGEST_CLUE_RE = /autocomplete|auto-complete|suggest|search|select|combobox|remote|school|college|university|company/i;
  var ENTER_SAFE_CLASS_RE = /select|picker|date|cascader/i;
  var DISPLAY_HOST_RE = /select|Select|picker|Picker|cascader|Cascader/;
  var CHECKED_CLASS_RE = /checked|Checked|active/;

  // Texts that stand for "until now" at a list item's end, and the dialog save buttons.
  var PRESENT_TEXTS = ['至今', '至 今', '今', '现在', '目前', 'present', 'now', 'current', 'till now', 'to date'];
  var MODAL_SAVE_TEXTS = ['保存', '确定', '确认', '完成', '添加', '保存并关闭', '确认添加', 'save', 'ok', 'confirm', 'done'];
  var MODAL_SAVE_NOT_RE = /提交|投递|申请|下一步/;
  var MODAL_PRIMARY_RE = /primary|confirm|ok|submit-btn|main/i;
  var MODAL_BUTTON_SEL = 'button,a,[role=button],[class*="btn"],[class*="Btn"]';
  var PRESENT_BOX_SEL = 'input[type=checkbox],[role=checkbox],[class*="checkbox"]';
  var INLINE_HEADING_SEL = 'h1,h2,h3,h4,[class*="title"],[class*="Title"]';
  // Placeholder words that a control shows while it is empty.
  var PLACEHOLDER_WORDS_RE = /请选择|请输入|选择日期|选择月/g;

  // Suffixes that may follow a profile school name in a suggestion: a bracketed note, Latin text,
  // a campus. Anything else names another school (示例大学城市学院).
  var SUFFIX_BRACKET_RE = /^[(（[【].*[)）\]】]$/;
  var SUFFIX_ASCII_RE = /^[\x21-\x7e]+$/;
  var SUFFIX_CAMPUS_RE = /校区|campus/i;

  // ---- Runner state -------------------------------------------------------------------------------

  var nativeSeq = 0;
  var nativePending = {};
  var abortReason = '';
  var nativeOff = '';
  var noticeDepth = 0;
  var rawProfileRef = {};
  // The profile handed to the action in hand (an option text found for it is validated against it).
  var currentProfile = {};
  // js actions run only while a self-test of the bundle runs; a page cannot reach this counter.
  var selftestDepth = 0;

  function sleep(ms) { return new Promise(function (r) { setTimeout(r, ms); }); }
  function txt(v) { return v == null ? '' : String(v); }
  function tight(s) { return txt(s).replace(/\s+/g, ''); }
  function arr(list) { return Array.prototype.slice.call(list || []); }
  function allVisible(sel, root) {
    return arr((root || document).querySelectorAll(sel)).filter(function (e) { return !inUi(e) && vis(e); });
  }
  function innermost(list) { return list.filter(function (e) { return !list.some(function (o) { return o !== e && e.contains(o); }); }); }
  function outermost(list) { return list.filter(function (e) { return !list.some(function (o) { return o !== e && o.contains(e); }); }); }

  function setRawProfile(p) { rawProfileRef = p && typeof p === 'object' ? p : {}; }
  // A fill starts with a clear latch and asks the native side afresh.
  function clearAbort() { abortReason = ''; nativeOff = ''; }
  function abortLatched() { return abortReason; }
  function nativeUnavailable() { return nativeOff; }
  async function withSelftest(fn) {
    selftestDepth++;
    try { return await fn(); } finally { selftestDepth--; }
  }

  // ---- The click guard ----------------------------------------------------------------------------

  function isPanelConfirm(e) {
    var panel = e.closest && e.closest(DPANEL_SEL);
    if (!panel || inUi(panel)) return false;
    var host = e.closest(BUTTON_LIKE_SEL) || e;
    return panel.contains(host) && PANEL_CONFIRM_RE.test(tight(ownText(host)));
  }

  // Why a click on e must not happen ('' when it may). allow.save: the dialog whose own save button
  // (`modalSaveButton`) the caller means to press; allow.panel: a date or picker panel's own confirm.
  function clickRefusal(e, allow) {
    if (!e || !e.isConnected) return 'not-found';
    var d = describe(e);
    var t = tight(d.text);
    var spaced = Object.assign({}, d, { text: t });
    if (core().isSubmitLike(d) || core().isSubmitLike(spaced)) {
      if (!(allow && allow.save && e === modalSaveButton(allow.save))) return 'blocked-submit';
    }
    var buttonish = !!(e.closest && e.closest(BUTTON_LIKE_SEL));
    if (!buttonish || !CLICK_REFUSE_RE.test(t)) return '';
    var pre = core().SUBMIT_ALLOW_RE.exec(t);
    if (pre && !CLICK_REFUSE_RE.test(t.slice(pre[0].length))) return '';
    if (allow && allow.save && e === modalSaveButton(allow.save)) return '';
    if (allow && allow.panel && isPanelConfirm(e)) return '';
    return SAVE_LIKE_RE.test(t) ? 'blocked-save' : 'blocked-submit';
  }

  // ---- JavaScript input ---------------------------------------------------------------------------

  function pointerSeq(e) {
    var r = e.getBoundingClientRect();
    var at = { clientX: r.left + r.width / 2, clientY: r.top + r.height / 2, bubbles: true, cancelable: true, composed: true, button: 0 };
    var P = typeof PointerEvent === 'function' ? PointerEvent : MouseEvent;
    e.dispatchEvent(new P('pointerdown', Object.assign({ pointerId: 1, pointerType: 'mouse', isPrimary: true, buttons: 1 }, at)));
    e.dispatchEvent(new MouseEvent('mousedown', Object.assign({ buttons: 1 }, at)));
    e.dispatchEvent(new P('pointerup', Object.assign({ pointerId: 1, pointerType: 'mouse', isPrimary: true, buttons: 0 }, at)));
    e.dispatchEvent(new MouseEvent('mouseup', Object.assign({ buttons: 0 }, at)));
    e.click();
  }

  // A synthetic click; false when the guard refused it (nothing was sent then).
  function synthClick(e, allow) {
    if (clickRefusal(e, allow)) return false;
    try { e.focus({ preventScroll: true }); } catch (err) { /* not focusable */ }
    pointerSeq(e);
    return true;
  }

  // A click that leaves the focus where it is: Ant Design and iView close a panel that loses it.
  function panelClick(e, allow) {
    if (clickRefusal(e, allow)) return false;
    pointerSeq(e);
    return true;
  }

  function protoSetter(el) {
    var proto = el.tagName === 'TEXTAREA' ? HTMLTextAreaElement.prototype
      : el.tagName === 'SELECT' ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    var d = Object.getOwnPropertyDescriptor(proto, 'value');
    return d && d.set;
  }

  function setText(e, text) {
    var el = inputOf(e);
    if (!el) return;
    try { el.focus({ preventScroll: true }); } catch (err) { /* not focusable */ }
    var set = protoSetter(el);
    if (set) set.call(el, text); else el.value = text;
    var ev;
    try { ev = new InputEvent('input', { bubbles: true, data: text, inputType: 'insertText' }); }
    catch (err) { ev = new Event('input', { bubbles: true }); }
    el.dispatchEvent(ev);
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }

  function valueOf(el) {
    var d = el && Object.getOwnPropertyDescriptor(el.tagName === 'TEXTAREA' ? HTMLTextAreaElement.prototype
      : el.tagName === 'SELECT' ? HTMLSelectElement.prototype : HTMLInputElement.prototype, 'value');
    try { return txt(d && d.get ? d.get.call(el) : el.value); } catch (err) { return txt(el && el.value); }
  }

  var KEY_CODES = { Enter: 13, Escape: 27, Tab: 9 };
  function keyJS(key) {
    var t = document.activeElement || document.body;
    var code = KEY_CODES[key] || 0;
    ['keydown', 'keypress', 'keyup'].forEach(function (type) {
      t.dispatchEvent(new KeyboardEvent(type, { key: key, code: key, keyCode: code, which: code, bubbles: true, cancelable: true }));
    });
  }

  function inDialog(e) { return !!(e && e.closest && e.closest(DIALOG_SEL)); }
  function ariaDialogOpen() { return allVisible(ARIA_DIALOG_SEL).length > 0; }

  function escapeSafe(e) {
    var at = e || document.activeElement;
    if (inDialog(at) || ariaDialogOpen()) {
      var f = document.activeElement;
      if (f && f !== document.body && f.blur) f.blur();
      return false;
    }
    keyJS('Escape');
    return true;
  }

  function enterSafe(e) {
    if (!e) return false;
    if (!e.closest('form') || e.readOnly || e.getAttribute('role') === 'combobox') return true;
    return ENTER_SAFE_CLASS_RE.test(cls(e) + ' ' + cls(e.parentElement));
  }

  // ---- Native bridge ------------------------------------------------------------------------------

  window.__zorvelNativeDone = function (id, ok, message) {
    var key = String(id);
    var p = nativePending[key];
    if (!p) return;
    delete nativePending[key];
    p({ ok: !!ok, msg: txt(message) });
  };

  function nativeAnswer(r) {
    if (!r.ok && LATCH_RE.test(r.msg)) abortReason = r.msg;
    else if (!r.ok && NO_NATIVE_RE.test(r.msg)) nativeOff = r.msg;
    return r;
  }

  function nativeCall(op, el, extra) {
    extra = extra || {};
    if (abortReason) return Promise.resolve({ ok: false, msg: abortReason });
    if (nativeOff) return Promise.resolve({ ok: false, msg: nativeOff });
    var q = [['action', 'native'], ['id', String(++nativeSeq)], ['op', op]];
    if (el) {
      try { el.scrollIntoView({ block: 'center', inline: 'center' }); } catch (err) { /* detached */ }
      var r = el.getBoundingClientRect();
      var x = r.left + r.width / 2, y = r.top + r.height / 2;
      if (!vis(el) || x < 0 || y < 0 || x > innerWidth || y > innerHeight) return Promise.resolve({ ok: false, msg: 'target-not-visible' });
      var hit = document.elementFromPoint(x, y);
      if (!hit || !(hit === el || el.contains(hit) || hit.contains(el) || inUi(hit))) return Promise.resolve({ ok: false, msg: 'target-covered' });
      var d = describe(el);
      q.push(['x', String(Math.round(x))], ['y', String(Math.round(y))], ['target_text', d.text],
        ['target_type', d.type], ['target_cls', d.cls.slice(0, 40)]);
      var refused = op === 'click' ? clickRefusal(el, extra.allow) : (core().isSubmitLike(d) ? 'blocked-submit' : '');
      if (refused) return Promise.resolve({ ok: false, msg: refused });
    }
    if (op === 'key') q.push(['key', txt(extra.key)], ['enter_safe', extra.enterSafe ? '1' : '0']);
    var id = q[1][1];
    if (typeof window.__zorvelNativeStub === 'function') {
      return Promise.resolve().then(function () { return window.__zorvelNativeStub(q, extra); })
        .then(function (a) { return { ok: !!(a && a.ok), msg: txt(a && a.msg) }; },
          function (err) { return { ok: false, msg: txt(err && err.message) }; });
    }
    var text = extra.text == null ? null : txt(extra.text);
    return new Promise(function (resolve) {
      var timer = setTimeout(function () {
        if (!nativePending[id]) return;
        delete nativePending[id];
        resolve(nativeAnswer({ ok: false, msg: 'native-timeout' }));
      }, WAIT.nativeLimit + WAIT.nativePerChar * (text ? text.length : 0));
      nativePending[id] = function (a) { clearTimeout(timer); resolve(nativeAnswer(a)); };
      // The same closed-shadow frame as the plan requests: it carries the injection's token, which
      // the page must not read off a frame address.
      hookFrame(new URLSearchParams(q).toString(), text ? 't=' + encodeURIComponent(text) : '', WAIT.bridgeFrame);
    });
  }

  function notice(on) {
    noticeDepth = Math.max(0, noticeDepth + (on ? 1 : -1));
    var bar = document.getElementById(NOTICE_ID);
    if (noticeDepth > 0 && !bar) {
      bar = document.createElement('div');
      bar.id = NOTICE_ID;
      bar.setAttribute(MARK.ui, '1');
      bar.setAttribute('style', NOTICE_STYLE);
      bar.textContent = NOTICE_TEXT;
      (document.documentElement || document.body).appendChild(bar);
    } else if (noticeDepth === 0 && bar) bar.remove();
  }

  async function withNotice(fn) {
    notice(true);
    try { return await fn(); } finally { notice(false); }
  }

  // A click or key that found no trusted input answers NO_NATIVE_REASON, which the step passes on
  // as its reason; typing keeps the native message (the text fill words it itself).
  function inWords(r) { return !r.ok && NO_NATIVE_RE.test(r.msg) ? { ok: false, msg: NO_NATIVE_REASON } : r; }
  function nativeClick(e, allow) { return withNotice(function () { return nativeCall('click', e, { allow: allow }); }).then(inWords); }
  function nativeType(e, text) {
    var el = inputOf(e);
    try { setText(el, ''); } catch (err) { /* page handler threw */ }
    return withNotice(function () { return nativeCall('type', el, { text: text }); });
  }
  function nativeKey(key) {
    var f = document.activeElement;
    var el = f && f !== document.body ? f : null;
    return withNotice(function () {
      return nativeCall('key', el, { key: key, enterSafe: key === 'Enter' ? enterSafe(el) : true });
    }).then(inWords);
  }

  async function cleanupField() {
    try {
      var f = document.activeElement;
      if (f && f !== document.body && f.blur) f.blur();
      await sleep(WAIT.cleanupBlur);
      escapeSafe();
      await sleep(WAIT.cleanupEscape);
    } catch (err) { /* the page's handlers may throw */ }
  }

  async function nativeClickClean(e, allow) {
    var r = await nativeClick(e, allow);
    if (!r.ok && r.msg === 'target-covered') {
      await cleanupField();
      r = await nativeClick(e, allow);
    }
    return r;
  }

  // ---- Checks and read-back -----------------------------------------------------------------------

  function checkVerify(spec) {
    if (!spec) return null;
    try {
      if (typeof spec.fn === 'function') return !!spec.fn();
      if (spec.expr != null) {
        var v = (0, eval)(String(spec.expr));
        if (typeof v === 'string') { var o = JSON.parse(v); return !!(o && o.ok); }
        return !!v;
      }
      if (spec.exists) return !!find(spec.exists);
      if (spec.text) {
        var e = find(spec.text.target);
        return !!e && ownText(e).indexOf(txt(spec.text.contains)) >= 0;
      }
    } catch (err) { return false; }
    return null;
  }

  function outsideUi(node) {
    var e = node && node.nodeType === 1 ? node : node && node.parentElement;
    return !!e && !inUi(e);
  }

  function changeProbe() {
    var changed = false;
    var mo = new MutationObserver(function (list) {
      if (!changed && list.some(function (m) { return outsideUi(m.target); })) changed = true;
    });
    mo.observe(document.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
    return function stop() {
      var rest = mo.takeRecords();
      if (!changed && rest.some(function (m) { return outsideUi(m.target); })) changed = true;
      mo.disconnect();
      return changed;
    };
  }

  function displayOf(e) {
    if (!e) return '';
    var host = null;
    var a = e;
    for (var i = 0; a && a !== document.body && i < 10; i++, a = a.parentElement) {
      var c = cls(a);
      if (ITEM_BOUND_RE.test(c)) { if (!host) host = a; break; }
      if (!/^(INPUT|TEXTAREA)$/.test(a.tagName) && DISPLAY_HOST_RE.test(c)) host = a;
    }
    if (!host) host = e.parentElement || e;
    var el = inputOf(e);
    var parts = [/^(INPUT|TEXTAREA)$/.test(el.tagName) ? valueOf(el) : '', host === el ? '' : ownText(host)];
    return parts.map(function (s) { return s.trim(); }).filter(Boolean).join(' ');
  }

  function labelText(e) { return ownText(e.closest('label') || e.parentElement || e); }

  function radioChecked(host) {
    if (!host) return '';
    var r = arr(host.querySelectorAll('input[type=radio]')).filter(function (x) { return x.checked; })[0];
    if (r) return labelText(r);
    var c = arr(host.querySelectorAll('*')).filter(function (x) {
      return CHECKED_CLASS_RE.test(cls(x)) || x.getAttribute('aria-checked') === 'true';
    })[0];
    return c ? ownText(c.closest('label') || c) : '';
  }

  // ---- Option lists -------------------------------------------------------------------------------

  // Short option-like visible elements (innermost of equal texts), outside near; within root when
  // given (a radio group's host).
  function listOptions(near, root) {
    var list = arr((root || document).querySelectorAll(OPTION_SEL)).filter(function (e) {
      if (inUi(e) || (near && near.contains(e)) || !vis(e)) return false;
      var n = ownText(e).length;
      return n >= 1 && n <= OPTION_MAX_TEXT;
    });
    return list.filter(function (e) {
      var t = ownText(e);
      return !list.some(function (o) { return o !== e && e.contains(o) && ownText(o) === t; });
    });
  }

  // The popup containers an option may lie in: a list, dropdown, popper or picker panel, or a
  // positioned child of the body (where libraries mount their popups). Page content never counts.
  function popupHost(e) {
    var p = e.closest(POPUP_SEL) || e.closest(DPANEL_SEL);
    if (p && p !== document.body) return p;
    var top = e;
    while (top.parentElement && top.parentElement !== document.body) top = top.parentElement;
    if (top.parentElement !== document.body) return null;
    var pos = getComputedStyle(top).position;
    return pos === 'fixed' || pos === 'absolute' ? top : null;
  }

  // Options that appeared after the fill opened a control or typed into it: in a popup container,
  // not among those visible before (they belong to another control), not inside the control.
  function popupOptions(exclude, near) {
    var ex = exclude instanceof Set ? exclude : new Set(exclude || []);
    return listOptions(near).filter(function (e) {
      if (ex.has(e)) return false;
      var host = popupHost(e);
      return !!host && !(near && host.contains(near) && !host.matches(POPUP_SEL + ',' + DPANEL_SEL));
    });
  }

  function visibleSet(near) { return new Set(listOptions(near)); }

  function pickOption(text, near, ref, opt) {
    opt = opt || {};
    var list = opt.root ? listOptions(null, opt.root) : popupOptions(opt.exclude, near);
    var texts = list.map(ownText);
    var want = txt(text).trim();
    var m = null;
    if (ref) {
      m = core().matchOption(ref, want, texts);
      if (m != null && opt.strict && m.trim() !== want && !core().hintMatch(ref, want, m)) m = null;
    }
    var goal = m != null ? m.trim() : want;
    var hits = list.filter(function (e, i) { return texts[i] === goal; });
    if (!hits.length && !ref && !opt.strict) {
      hits = list.filter(function (e, i) { return texts[i].indexOf(want) >= 0 && texts[i].length <= want.length + 6; });
    }
    var el = hits[hits.length - 1];
    return el ? { el: el, text: ownText(el) } : null;
  }

  function findOption(text, near, ref, opt) {
    var p = pickOption(text, near, ref, opt);
    return p ? p.el : null;
  }

  async function blurAndSettle(input) {
    if (input) {
      try {
        input.dispatchEvent(new FocusEvent('focusout', { bubbles: true }));
        if (input.blur) input.blur();
        input.dispatchEvent(new FocusEvent('blur'));
      } catch (err) { /* the page's handlers may throw */ }
    }
    await sleep(WAIT.blur);
  }

  function suggestWait(input, action) {
    if (action && action.suggestWait != null) return Number(action.suggestWait) || 0;
    if (!input) return WAIT.suggestShort;
    var d = domDesc(input) || { cls: '', role: '', ariaAutocomplete: '' };
    var clue = [d.cls, d.role, d.ariaAutocomplete, input.getAttribute('list') ? 'list' : ''].join(' ');
    if (SUGGEST_CLUE_RE.test(clue) || (input.getAttribute('aria-autocomplete') || '') !== '' ||
      input.hasAttribute('aria-expanded')) return WAIT.suggestLong;
    return WAIT.suggestShort;
  }

  function normText(s) { return txt(s).normalize('NFKC').replace(/\s+/g, '').toLowerCase(); }

  function allowedSuffix(rest) {
    return !!rest && (SUFFIX_BRACKET_RE.test(rest) || SUFFIX_ASCII_RE.test(rest) || SUFFIX_CAMPUS_RE.test(rest));
  }

  function oneForm(list) {
    if (!list.length) return '';
    var n = normText(list[0]);
    return list.every(function (t) { return normText(t) === n; }) ? list[list.length - 1] : '';
  }

  // The suggestion that stands for value, or ''. A text that merely contains the value is taken only
  // when the value stands on its own in it: 示例大学 is not taken from 北京示例大学 or
  // 示例大学城市学院, both other schools.
  function matchSuggest(texts, value) {
    var seen = {};
    var uniq = [];
    (texts || []).forEach(function (t) { t = txt(t); if (!seen[t]) { seen[t] = true; uniq.push(t); } });
    var v = normText(value);
    if (!v) return '';
    var eq = uniq.filter(function (t) { return normText(t) === v; });
    if (eq.length) return eq[eq.length - 1];
    var pre = uniq.filter(function (t) { var n = normText(t); return n.indexOf(v) === 0 && allowedSuffix(n.slice(v.length)); });
    if (pre.length) return oneForm(pre);
    var inner = uniq.filter(function (t) {
      var n = normText(t);
      var at = n.indexOf(v);
      if (at < 0) return false;
      if (at === 0) return allowedSuffix(n.slice(v.length));
      // Inside: only behind a separator or bracket, never run together with another name.
      return /[(（[【\-—·/|,，:：]$/.test(n.slice(0, at)) && (n.length === at + v.length || allowedSuffix(n.slice(at + v.length)) || /^[)）\]】]/.test(n.slice(at + v.length)));
    });
    return oneForm(inner);
  }

  // ---- Committing typed text ----------------------------------------------------------------------

  async function commitText(input, value, before, wait) {
    var t0 = Date.now();
    var cand = popupOptions(before, input);
    while (!cand.length && Date.now() - t0 < wait) {
      await sleep(WAIT.suggestPoll);
      cand = popupOptions(before, input);
    }
    if (!cand.length) {
      await blurAndSettle(input);
      return { ok: true, popup: false };
    }
    await sleep(WAIT.suggestSecond);
    cand = popupOptions(before, input);
    var texts = cand.map(ownText);
    var want = matchSuggest(texts, value);
    if (!want) {
      setText(input, '');
      await blurAndSettle(input);
      return { ok: false, cleared: true, popup: true, reason: '候选里没有和档案对应的项（已清空）' };
    }
    var hit = cand.filter(function (e, i) { return texts[i] === want; }).pop() || cand[0];
    synthClick(hit);
    await sleep(WAIT.suggestClick);
    await blurAndSettle(input);
    var shown = normText(valueOf(input) + ' ' + ownDisplay(input));
    if (shown.indexOf(normText(value)) < 0) {
      setText(input, '');
      await blurAndSettle(input);
      return { ok: false, cleared: true, popup: true, reason: '点选候选后回读里没有档案值（已清空）' };
    }
    return { ok: true, popup: true, picked: want };
  }

  // ---- One click ----------------------------------------------------------------------------------

  async function clickStep(e, verify, wait, allow) {
    var ms = wait == null ? WAIT.click : wait;
    var refused = clickRefusal(e, allow);
    if (refused) return { ok: false, method: 'js', reason: refused };
    var stop = changeProbe();
    try { synthClick(e, allow); } catch (err) { /* the page's handler threw; the check decides */ }
    await sleep(ms);
    var changed = stop();
    var v = checkVerify(verify);
    // A popup that closes with an animation passes its check a little later: give it that time
    // before asking for a trusted click (which this platform does not have).
    for (var t0 = Date.now(); v === false && Date.now() - t0 < WAIT.checkGrace;) {
      await sleep(WAIT.checkPoll);
      v = checkVerify(verify);
    }
    if (v === true || (v === null && changed)) return { ok: true, method: 'js' };
    var n = await nativeClickClean(e, allow);
    if (!n.ok) return { ok: false, method: 'native', reason: n.msg };
    await sleep(ms);
    var again = checkVerify(verify);
    return { ok: again !== false, method: 'native', reason: again === false ? 'verify-failed' : '' };
  }

  // ---- Adding an entry ----------------------------------------------------------------------------

  function liveInputs() {
    return arr(document.querySelectorAll('input:not([type=hidden]),textarea,select')).filter(function (e) {
      return !inUi(e) && vis(e);
    });
  }

  function waitForInputs(count, ms) {
    return new Promise(function (resolve) {
      var changed = false;
      var done = false;
      var mo, poll, timer;
      function finish(grew) {
        if (done) return;
        done = true;
        mo.disconnect(); clearInterval(poll); clearTimeout(timer);
        resolve({ grew: grew, changed: changed });
      }
      function check() { if (liveInputs().length > count) finish(true); }
      mo = new MutationObserver(function (list) {
        if (list.some(function (m) { return outsideUi(m.target); })) changed = true;
        check();
      });
      mo.observe(document.documentElement, { subtree: true, childList: true, attributes: true });
      poll = setInterval(check, WAIT.addPoll);
      timer = setTimeout(function () { finish(false); }, ms);
      check();
    });
  }

  function entryNumber(ref) {
    var m = /\[(\d+)\]/.exec(txt(ref));
    return m ? m[1] : null;
  }

  async function addStep(e, action) {
    action = action || {};
    if (SAVE_LIKE_RE.test(ownText(e))) return { ok: false, method: 'js', reason: 'blocked-save' };
    var refused = clickRefusal(e);
    if (refused) return { ok: false, method: 'js', reason: refused };
    var before = liveInputs();
    var ms = action.waitMs != null ? Number(action.waitMs) : ADD_WAIT_MS;
    var method = 'js';
    var w = waitForInputs(before.length, ms);
    try { synthClick(e); } catch (err) { /* the page's handler threw */ }
    var r = await w;
    if (!r.grew && r.changed) return { ok: false, method: method, reason: 'add-no-inputs' };
    if (!r.grew) {
      var n = await nativeClickClean(e);
      method = 'native';
      if (!n.ok) return { ok: false, method: method, reason: n.msg };
      r = await waitForInputs(before.length, ms);
      if (!r.grew) return { ok: false, method: method, reason: 'add-timeout' };
    }
    await sleep(WAIT.addBatch);
    var old = new Set(before);
    var fresh = liveInputs().filter(function (x) { return !old.has(x); });
    var dlg = fresh.length ? dialogRoot(fresh[0]) : null;
    var modal = !!dlg && fresh.every(function (x) { return dlg.contains(x); }) && !dlg.contains(e);
    if (modal) {
      var t = action.target || {};
      dlg.setAttribute(MARK.sec, txt(t.sec || t.text || ''));
      var k = entryNumber(action.source_ref);
      if (k != null) dlg.setAttribute(MARK.entry, k);
    }
    return { ok: true, method: method, modal: modal, added: fresh.length, dlg: modal ? dlg : null };
  }

  // ---- Dialogs ------------------------------------------------------------------------------------

  function dialogRoot(e) {
    if (!e || !e.closest) return null;
    var d = e.closest(ARIA_DIALOG_SEL);
    if (d && d !== document.body) {
      while (d.parentElement && d.parentElement !== document.body && d.parentElement.matches(ARIA_DIALOG_SEL)) d = d.parentElement;
      return d;
    }
    d = e.closest(DIALOG_ROOT_SEL);
    if (!d || d === document.body) return null;
    for (var a = d.parentElement; a && a !== document.body; a = a.parentElement) if (a.matches(DIALOG_ROOT_SEL)) d = a;
    return d;
  }

  function loginBox(dlg) {
    var f = window.__zorvelAgent && window.__zorvelAgent.inLoginBox;
    try { return typeof f === 'function' ? !!f(dlg) : false; } catch (err) { return false; }
  }

  function modalSaveButton(dlg) {
    if (!dlg || loginBox(dlg) || dlg.querySelector('input[type=password]')) return null;
    var cands = arr(dlg.querySelectorAll(MODAL_BUTTON_SEL)).filter(function (b) {
      if (inUi(b) || !vis(b)) return false;
      var t = tight(ownText(b));
      if (MODAL_SAVE_TEXTS.indexOf(t.toLowerCase()) < 0 && MODAL_SAVE_TEXTS.indexOf(t) < 0) return false;
      var d = describe(b);
      d.type = '';
      d.text = tight(d.text);
      if (core().isSubmitLike(d) || MODAL_SAVE_NOT_RE.test(t)) return false;
      return (b.getAttribute('type') || '').toLowerCase() !== 'submit';
    });
    cands = cands.filter(function (b) {
      return b.tagName === 'BUTTON' || !cands.some(function (o) { return o !== b && b.contains(o); });
    });
    cands = outermost(cands);
    var primary = cands.filter(function (b) { return MODAL_PRIMARY_RE.test(cls(b)); });
    return primary.length ? primary[primary.length - 1] : cands[cands.length - 1] || null;
  }

  // Stores a dialog's entry with its own save button. The save counts only when the list's entry
  // count rose (count() before and after): a dialog that closes on a validation error, or a site
  // that drops the entry, is reported unconfirmed instead of saved.
  async function saveDialogEntry(dlg, count, before) {
    var btn = modalSaveButton(dlg);
    if (!btn) return { ok: false, state: '不确定', reason: '弹窗里没找到保存按钮' };
    var n0 = before != null ? before : count();
    var r = await clickStep(btn, null, WAIT.dialogSave, { save: dlg });
    if (!r.ok) return { ok: false, state: '不确定', method: r.method, reason: r.reason };
    for (var i = 0; i < WAIT.dialogCloseTries && dlg.isConnected && vis(dlg); i++) await sleep(WAIT.dialogClosePoll);
    var closed = !dlg.isConnected || !vis(dlg);
    var rose = count() > n0;
    if (closed && rose) return { ok: true, state: '已填', method: r.method, reason: '' };
    return { ok: false, state: '不确定', method: r.method, closed: closed, reason: '保存结果未确认' };
  }

  // ---- "Present" check boxes ----------------------------------------------------------------------

  function isPresentText(s) {
    var t = txt(s).trim().toLowerCase();
    return PRESENT_TEXTS.indexOf(t) >= 0;
  }

  function presentBoxes(scope) {
    var hosts = [];
    var out = [];
    arr((scope || document).querySelectorAll(PRESENT_BOX_SEL)).forEach(function (b) {
      if (inUi(b)) return;
      var host = b.closest('label') || (b.parentElement && b.parentElement.closest('[class*="checkbox"]')) ||
        (b.matches('[class*="checkbox"]') && b.tagName !== 'INPUT' ? b : null) || b.parentElement;
      if (!host || !isPresentText(ownText(host))) return;
      if (hosts.some(function (h) { return h === host || h.contains(host) || host.contains(h); })) return;
      hosts.push(host);
      var input = host.querySelector('input[type=checkbox]') || (b.tagName === 'INPUT' ? b : host.querySelector('[role=checkbox]') || b);
      out.push({ host: host, input: input, checked: boxChecked(host, input) });
    });
    return out;
  }

  function boxChecked(host, input) {
    if (input && input.checked) return true;
    var inner = host.querySelector('[class*="checkbox"]');
    if (/checked/i.test(cls(host)) || (inner && /checked/i.test(cls(inner)))) return true;
    return host.getAttribute('aria-checked') === 'true' || !!(input && input.getAttribute && input.getAttribute('aria-checked') === 'true');
  }

  async function tickBox(box) {
    if (boxChecked(box.host, box.input)) return true;
    var target = box.input && vis(box.input) ? box.input : box.host;
    await clickStep(target, { fn: function () { return boxChecked(box.host, box.input); } }, WAIT.tick);
    return boxChecked(box.host, box.input);
  }

  function itemEnd(list, k) {
    return core().resolveRef(rawProfileRef, list + '[' + k + '].end');
  }

  async function tickPresent(dialog, list, k) {
    if (!isPresentText(itemEnd(list, k))) return null;
    var boxes = presentBoxes(dialog);
    if (!boxes.length) return null;
    var entry = { id: 'present:' + list + k, label: '第' + (k + 1) + '条 · 至今', section: '' };
    if (boxes.length > 1) return Object.assign(entry, { state: '不确定', reason: '有多个「至今」勾选框，请手动勾' });
    var ok = await tickBox(boxes[0]);
    return Object.assign(entry, ok ? { state: '已填', reason: '结束时间：至今（勾选）' } : { state: '不确定', reason: '「至今」没勾上，请手动勾' });
  }

  async function tickPresentInline() {
    var headings = allVisible(INLINE_HEADING_SEL).filter(function (h) {
      return !h.querySelector(INPUT_SEL) && ownText(h).length <= 16;
    }).map(function (h) { return { el: h, text: ownText(h) }; });
    var boxes = presentBoxes(document).filter(function (b) { return !dialogRoot(b.host); });
    var counts = {};
    var jobs = [];
    boxes.forEach(function (b) {
      var sec = headingOf(b.host, headings);
      var scope = core().classifyField({ section: sec, label: '' }).scope;
      if (!scope || scope === 'self' || scope === 'question' || scope === 'none') return;
      var k = counts[scope] || 0;
      counts[scope] = k + 1;
      if (!isPresentText(itemEnd(scope, k))) return;
      var entry = { id: 'present:' + scope + k, label: scope + ' 第' + (k + 1) + '条 · 至今', section: '' };
      jobs.push(tickBox(b).then(function (ok) {
        return Object.assign(entry, ok ? { state: '已填', reason: '结束时间：至今（勾选）' } : { state: '不确定', reason: '「至今」没勾上，请手动勾' });
      }));
    });
    return Promise.all(jobs);
  }

  // ---- Verification pass --------------------------------------------------------------------------

  function shownOf(e) {
    if (e.tagName === 'SELECT') {
      var o = e.options[e.selectedIndex];
      return o ? o.text : '';
    }
    return displayOf(e);
  }

  async function verifyPass(plan, results, fillOne) {
    var actions = (plan && plan.actions) || [];
    for (var i = 0; i < results.length; i++) {
      var r = results[i];
      if (!r || !r.ok || !r.fieldId) continue;
      var a = actions.filter(function (x) { return x.fieldId === r.fieldId && (x.op === 'fill' || x.op === 'select'); })[0];
      if (!a) continue;
      var kind = txt(a.kind) + ' ' + txt(a.field && a.field.kind);
      if (/radio|checkbox/.test(kind)) continue;
      var e = find({ wid: a.fieldId });
      if (!e || !e.isConnected || !vis(e)) continue;
      if (shownOf(e).replace(PLACEHOLDER_WORDS_RE, '').trim()) continue;
      var again = await fillOne(a);
      again = again || { ok: false, reason: '' };
      if (!again.ok) again = Object.assign({}, again, { reason: '填完后值被页面清掉了，重试也没成：' + txt(again.reason) });
      else again = Object.assign({}, again, { reason: '' });
      results[i] = again;
    }
    return results;
  }

  // ---- Native date inputs -------------------------------------------------------------------------

  function pad2(n) { return (n < 10 ? '0' : '') + n; }

  async function nativeDateFill(input, action) {
    var type = (input.getAttribute('type') || '').toLowerCase();
    var raw = core().resolveRef(rawProfileRef, action.source_ref);
    var src = core().isDateValue(raw) ? raw : action.value;
    var nums = (txt(src).match(/\d+/g) || []).map(Number);
    var fail = function (reason) { return { ok: false, method: 'js', reason: reason }; };
    var value;
    if (type === 'month' && nums.length >= 2) value = nums[0] + '-' + pad2(nums[1]);
    else if (type === 'date' && nums.length >= 3) value = nums[0] + '-' + pad2(nums[1]) + '-' + pad2(nums[2]);
    else if (type === 'date' && nums.length === 2) return fail('日期框要到日，档案只有年月（不编造日），请手动选');
    else return fail('原生 ' + type + ' 框暂不支持');
    setText(input, value);
    await blurAndSettle(input);
    return valueOf(input) === value ? { ok: true, method: 'js', reason: '' } : fail('原生日期框没接受「' + value + '」');
  }

  // ---- Running one action -------------------------------------------------------------------------

  function result(action, r) {
    return Object.assign({ fieldId: action.fieldId, op: action.op, ok: false, method: 'js', reason: '' }, r);
  }

  function verifySaysFalse(action) { return checkVerify(action.verify) === false; }

  async function run(action, profile) {
    action = action || {};
    try { return await runAction(action, profile); }
    catch (err) { return result(action, { ok: false, reason: 'error: ' + txt(err && err.message).slice(0, 120) }); }
  }

  async function runAction(action, profile) {
    if (action.op === 'key' && !action.field) {
      var f = document.activeElement;
      action = Object.assign({}, action, { field: f && f !== document.body ? domDesc(f) : null });
    } else if (action.op === 'fill' && !action.field) {
      var fe = find(action.target || { wid: action.fieldId });
      if (fe) action = Object.assign({}, action, { field: domDesc(inputOf(fe)) });
    }
    currentProfile = profile;
    var v = core().validateAction(action, profile);
    if (!v.ok) return { fieldId: action.fieldId, ok: false, rejected: true, reason: v.reason };
    var op = action.op;
    if (op === 'wait') { await sleep(action.ms != null ? Number(action.ms) : WAIT.waitOp); return result(action, { ok: true }); }
    if (op === 'js') {
      if (!selftestDepth) return result(action, { reason: 'js-step-selftest-only' });
      try { (0, eval)(String(action.code || '')); } catch (err) { /* a self-test step's own error */ }
      return result(action, { ok: true });
    }
    if (op === 'key') return runKey(action);
    var e = find(action.target) || find({ wid: action.fieldId });
    if (!e) return result(action, { reason: 'not-found' });
    if (core().isSubmitLike(describe(e))) return result(action, { reason: 'blocked-submit' });
    if (op === 'add_entry') return result(action, await addStep(e, action));
    if (op === 'click' || op === 'open') {
      if (op === 'click' && SAVE_LIKE_RE.test(ownText(e))) return result(action, { reason: 'blocked-save' });
      return result(action, await clickStep(e, action.verify, action.after));
    }
    var input = inputOf(e);
    if ((op === 'fill' || op === 'select') && input.tagName === 'INPUT' && /^(date|month)$/i.test(input.type)) {
      return result(action, await nativeDateFill(input, action));
    }
    if (op === 'fill') return result(action, await runFill(action, e));
    if (op === 'select' && e.tagName === 'SELECT') return result(action, await runSelectNative(action, e));
    if (op === 'select') return result(action, await runSelectPopup(action, e));
    return result(action, { reason: 'unknown-op' });
  }

  async function runKey(action) {
    var after = action.after != null ? Number(action.after) : WAIT.key;
    keyJS(action.key);
    await sleep(after);
    if (checkVerify(action.verify) !== false) return result(action, { ok: true, method: 'js' });
    var n = await nativeKey(action.key);
    await sleep(after);
    var ok = n.ok && checkVerify(action.verify) !== false;
    return result(action, { ok: ok, method: 'native', reason: ok ? '' : n.msg || 'verify-failed' });
  }

  // The control's input as it is now: the page may have re-rendered it since.
  function currentInput(action, fallback) {
    var e = find(action.target) || find({ wid: action.fieldId });
    var el = e ? inputOf(e) : null;
    return el && el.isConnected ? el : fallback;
  }

  async function runFill(action, e) {
    var value = txt(action.value);
    var settle = action.settleMs != null ? Number(action.settleMs) : WAIT.settle;
    var first = inputOf(e);
    var dateLike = isDateLike(action);
    var cur = function () { return currentInput(action, first); };
    var good = function (picked) {
      var now = valueOf(cur());
      var rb = core().readBackMatches(value, now, action.kind) || (picked && normText(now).indexOf(normText(value)) >= 0);
      return rb && !verifySaysFalse(action) && (!dateLike || dateShownOk(value, now));
    };
    var before = visibleSet(first);
    setText(first, value);
    await sleep(settle);
    var c = await commitText(cur(), value, before, suggestWait(cur(), action));
    if (c.cleared) return { ok: false, method: 'js', cleared: true, reason: c.reason, popup: c.popup };
    var out = null;
    var method = 'js';
    if (!good(c.picked)) {
      method = 'native';
      before = visibleSet(cur());
      var n = await nativeType(cur(), value);
      if (!n.ok) out = { reason: /unsupported/.test(n.msg) ? '失焦后回读不一致' : n.msg };
      else {
        await sleep(settle);
        c = await commitText(cur(), value, before, suggestWait(cur(), action));
        if (c.cleared) return { ok: false, method: method, cleared: true, reason: c.reason, popup: c.popup };
        if (!good(c.picked)) out = { reason: 'readback-mismatch' };
      }
    }
    if (out) {
      var el = cur();
      var emptied;
      if (dateLike) emptied = await clearPick(el);
      else {
        try { setText(el, ''); } catch (err) { /* the page's handler threw */ }
        await blurAndSettle(el);
        emptied = valueOf(cur()) === '';
      }
      return { ok: false, method: method, cleared: emptied, reason: out.reason + (emptied ? '（已清空）' : '') };
    }
    var complaint = core().formatCheck(action.field || domDesc(cur()), action.source_ref, valueOf(cur()));
    if (complaint) {
      setText(cur(), '');
      await sleep(WAIT.formatClear);
      return { ok: false, method: method, cleared: true, reason: 'format:' + complaint + '（已清空）' };
    }
    return { ok: true, method: method, reason: '', popup: !!c.popup, picked: c.picked };
  }

  function dispatchChange(sel) { sel.dispatchEvent(new Event('change', { bubbles: true })); }

  async function runSelectNative(action, sel) {
    var value = txt(action.value).trim();
    var opts = arr(sel.options);
    var o = opts.filter(function (x) { return x.text.trim() === value || x.value === value; })[0];
    if (!o) return { ok: false, method: 'js', reason: 'option-not-found' };
    sel.value = o.value;
    o.selected = true;
    dispatchChange(sel);
    var took = sel.selectedIndex >= 0 && sel.options[sel.selectedIndex] === o;
    if (took) {
      var complaint = core().formatCheck(action.field, action.source_ref, o.text.trim(), opts.map(function (x) { return x.text.trim(); }));
      if (complaint) {
        sel.selectedIndex = -1;
        sel.value = '';
        dispatchChange(sel);
        return { ok: false, method: 'js', cleared: true, reason: 'format:' + complaint + '（已清空）' };
      }
    }
    return { ok: took, method: 'js', reason: took ? '' : 'readback-mismatch' };
  }

  function editableInput(e) {
    var el = inputOf(e);
    return el && el.tagName === 'INPUT' && !el.readOnly && !el.disabled &&
      STYLED_INPUT_TYPES.indexOf((el.type || '').toLowerCase()) < 0 ? el : null;
  }

  // The option's panel confirm button, when the option lies in a picker that keeps its choice only
  // once confirmed (Vant's picker toolbar).
  function panelConfirmOf(opt) {
    var panel = opt && opt.closest && opt.closest(DPANEL_SEL);
    if (!panel) return null;
    var root = panel.parentElement && panel.parentElement.closest(POPUP_SEL) || panel;
    return allVisible(BUTTON_LIKE_SEL, root).filter(function (b) {
      return PANEL_CONFIRM_RE.test(tight(ownText(b))) && !core().isSubmitLike(describe(b));
    })[0] || null;
  }

  function isCascader(action, e) {
    if (/cascader/i.test(txt(action.kind) + ' ' + txt(action.field && action.field.kind))) return true;
    for (var a = e, i = 0; a && a !== document.body && i < 6; i++, a = a.parentElement) {
      if (/cascader/i.test(cls(a))) return true;
    }
    return false;
  }

  async function runSelectPopup(action, e) {
    var value = txt(action.value);
    var radio = action.kind === 'radio' || /radio/.test(txt(action.field && action.field.kind));
    var named = !!action.option;
    // Only a cascader is picked level by level: a plain select's option may itself hold a "/"
    // (硕士/研究生), and split it would look for an option that does not exist.
    var cascade = isCascader(action, e);
    var levels = function () { return value.split('/').map(function (s) { return s.trim(); }).filter(Boolean); };
    var parts = named || !cascade || !levels().length ? [value] : levels();
    var dateLike = isDateLike(action);
    var input = inputOf(e);
    if (dateLike && !named && !radio && valueOf(input).trim() && dateShownOk(value, ownDisplay(e))) {
      return { ok: true, method: 'js', reason: '', already: true };
    }
    var method = 'js';
    var before = new Set();
    if (!named && !radio) {
      before = visibleSet(e);
      var opened = await clickStep(e, { expr: '1' }, WAIT.open);
      if (!opened.ok) return { ok: false, method: opened.method, reason: opened.reason };
      if (dateLike) return dateAdaptivePick(e, action, before);
      // A control without a cascader class whose popup turns out to be one (Vant's field opening
      // a van-cascader) is picked level by level too.
      if (!cascade && levels().length > 1 && popupOptions(before, e).some(function (o) { return !!o.closest(CASCADER_SEL); })) parts = levels();
    }
    var last = '';
    var typed = false;
    for (var i = 0; i < parts.length; i++) {
      var part = parts[i];
      var lastPart = i === parts.length - 1;
      var opt;
      var look = function (strict) {
        if (named) return find(action.option);
        if (radio) return findOption(part, null, action.source_ref, { root: e });
        return findOption(part, e, action.source_ref, { exclude: before, strict: strict || dateLike });
      };
      opt = look(false);
      // A popup that opens with an animation (or on a busy machine) shows its options a little
      // later than the open wait.
      for (var t1 = Date.now(); !opt && !named && Date.now() - t1 < WAIT.popupGrace;) {
        await sleep(WAIT.popupPoll);
        opt = look(false);
      }
      var ed = editableInput(e);
      if (!opt && ed && !radio && !named) {
        setText(ed, part);
        typed = true;
        var t0 = Date.now();
        var wait = suggestWait(ed, action);
        while (!(opt = look(true)) && Date.now() - t0 < wait) await sleep(WAIT.filterPoll);
      }
      if (!opt && !radio && !named) {
        var n = await nativeClickClean(e);
        method = 'native';
        if (!n.ok) {
          if (typed && ed) { setText(ed, ''); await blurAndSettle(ed); }
          escapeSafe(e);
          return { ok: false, method: method, cleared: true, reason: n.msg };
        }
        await sleep(WAIT.nativeOpen);
        opt = look(true);
        if (!opt && ed) {
          var nt = await nativeType(ed, part);
          if (nt.ok) { await sleep(WAIT.nativeFilter); opt = look(true); }
        }
      }
      if (!opt) {
        var ei = editableInput(e);
        if (ei && valueOf(ei)) { setText(ei, ''); }
        escapeSafe(e);
        return { ok: false, method: method, reason: 'option-not-found' };
      }
      var optText = ownText(opt);
      if (!named && optText !== part) {
        var again = core().validateAction(Object.assign({}, action, { value: optText, transform: undefined, field: undefined }), currentProfile);
        if (!again.ok) { escapeSafe(e); return { ok: false, method: method, reason: 'option-' + again.reason }; }
      }
      var confirm = lastPart ? panelConfirmOf(opt) : null;
      var check = null;
      if (lastPart && !confirm) {
        check = action.verify || (radio
          ? { fn: function () { return radioChecked(e) === part; } }
          : { fn: (function (o) { return function () { return (!o.isConnected || !vis(o)) && core().readBackMatches(ownText(o) || optText, displayOf(e), 'select'); }; })(opt) });
      }
      var clicked = await clickStep(opt, check, action.after);
      if (!clicked.ok) return { ok: false, method: clicked.method === 'native' ? 'native' : method, reason: clicked.reason || 'click-failed' };
      if (clicked.method === 'native') method = 'native';
      if (confirm) {
        var cf = await clickStep(confirm, { fn: function () { return !confirm.isConnected || !vis(confirm); } }, action.after, { panel: true });
        if (!cf.ok) return { ok: false, method: method, reason: cf.reason || 'click-failed' };
      }
      last = optText;
    }
    await sleep(WAIT.afterSelect);
    if (!radio) await blurAndSettle(inputOf(currentInput(action, e)));
    var lastText = named ? parts[parts.length - 1] : last || parts[parts.length - 1];
    if (!action.verify) {
      var ok = radio ? (radioChecked(e) === lastText)
        : core().readBackMatches(lastText, displayOf(currentInput(action, e)), 'select');
      if (!ok) return { ok: false, method: method, reason: 'readback-mismatch' };
      var shown = radio ? radioChecked(e) : last || displayOf(currentInput(action, e));
      var field = action.field || {};
      var opts = field.kind === 'cascader' ? undefined : field.options;
      var complaint = core().formatCheck(field, action.source_ref, shown, opts);
      if (complaint) return { ok: false, method: method, reason: 'format:' + complaint + '（请手动改）' };
      return { ok: true, method: method, reason: '' };
    }
    var vok = checkVerify(action.verify) !== false;
    return { ok: vok, method: method, reason: vok ? '' : 'readback-mismatch' };
  }

  // ==== Date controls =============================================================================
  // Whether an action is a date action, the year / month / day it wants, and the pick in whatever
  // the runner's open click brought up: a known library's date panel, a year or month list, or a
  // picker's columns. The control is read back by its numbers; a wrong date is cleared, and a day is
  // never made up for a value that has only a year and a month.

  // ---- Date tables --------------------------------------------------------------------------------

  // Open date panels, per library.
  var DPANEL_SEL = [
    '.el-picker-panel', '.el-date-picker', '.el-date-range-picker',                  // Element UI / Plus
    '.ant-picker-dropdown', '.ant-calendar-picker-container',                         // Ant Design 4-5 / 3
    '.ivu-picker-panel-body', '.ivu-date-picker-transfer', '.ivu-select-dropdown .ivu-picker-panel-body', // iView
    '.van-calendar', '.van-picker',                                                   // Vant
    '[class*="picker-panel"]', '[class*="datepicker-dropdown"]', '[class*="date-picker-popup"]',
    '[class*="calendar-panel"]', '[class*="DatePicker-popup"]', '[class*="datePicker-popup"]',
  ].join(',');
  // One calendar of a two-calendar range panel.
  var DUNIT_SEL = '.el-date-range-picker__content,.ant-picker-panel,.ant-calendar-range-part,' +
    '.ivu-picker-panel-content,[class*="range-picker__content"],[class*="panel-content"]';
  var DCELL_SEL = 'td,[class*="cell"],[role=gridcell],[class*="year-item"],[class*="month-item"],' +
    '[class*="day-item"],.van-calendar__day';
  var D_OUT_RE = /prev-month|next-month|last-month|other-month|outside|disabled|cell-prev|cell-next|not-current|is-disabled|ant-picker-cell-disabled/i;
  var RANGE_SEL = '[class*="range-editor"],[class*="range-picker"],[class*="RangePicker"],.ant-picker-range,' +
    '[class*="date-range"],[class*="daterange"]';
  var HEAD_SEL = 'span,button,a,div,label,strong,b';
  var HEAD_OUT_SEL = 'td,[class*="cell"],[role=gridcell]';
  var PAGER_SEL = 'button,[role=button],a,span,i';
  var GENERIC_PAGER_SEL = 'button,[role=button],a,span,i,td,div,li';
  var CLEAR_SEL = '[class*="clear"],[class*="Clear"],[class*="close-circle"],[aria-label*="clear" i],[aria-label*="清"]';
  // Layout helpers named "clearfix" and the like are no clear buttons.
  var NOT_CLEAR_RE = /^(?:clear-?fix|clear-?float|clear-?both|clearer|cf)$/i;

  var MONTH_FMT_RE = /M{1,2}月?|Mon/;
  var YEAR_FMT_RE = /Y{2,4}/;
  var DAY_FMT_RE = /D{1,2}/;
  var PAGER_TEXT_RE = /^(?:«|»|‹|›|‹‹|»»|<|>|上一页|下一页|prev|next|previous)$/i;
  var YEAR_TEXT_RE = /^((?:19|20)\d{2})\s*年?$/;
  var YEAR_MONTH_HEAD_RE = /^((?:19|20)\d{2})(?:年(\d{1,2})月|[-/.](\d{1,2}))$/;
  var YEAR_STEP_RE = /super|d-arrow|double|fast|«|»|上一年|下一年|前一年|后一年|prev-year|next-year|decade/;
  var BACK_RE = /prev|left|«|‹|上一|前一/;
  var FWD_RE = /next|right|»|›|下一|后一/;
  var PANEL_CLASS_RE = /panel|Panel|popup|Popup|dropdown|Dropdown|picker|Picker/;
  var DATE_REF_SEGS = ['start', 'end', 'date', 'birth', 'graduation', 'grad_date'];
  var SHOWN_DATE_RE = /\d{4}\s*[-/.年]\s*\d{1,2}(?:\s*[-/.月]\s*\d{1,2}日?|月)?/;
  var WHOLE_DATE_WORD_RE = /日期|生日/g;
  var SINGLE_PART_PH_RE = /^\s*[年月日]\s*$/;

  var DWAIT = { panel: 260, pager: 250, typed: 300, part: 150, clearBtn: 200, clearSet: 100, cellAfter: 300 };
  var PANEL_MAX_CLICKS = 40;
  var PANEL_STUCK = 3;
  var GENERIC_TRIES = 20;
  var GENERIC_PAGES = 15;

  function numsOf(s) { return (txt(s).match(/\d+/g) || []).map(Number); }

  // ---- Date action and parts ----------------------------------------------------------------------

  function isDateLike(action) {
    if (!action) return false;
    if (action.kind === 'date') return true;
    if (txt(action.transform).indexOf('date:') === 0) return true;
    var ref = txt(action.source_ref);
    var seg = ref.slice(ref.lastIndexOf('.') + 1);
    if (DATE_REF_SEGS.indexOf(ref) >= 0 || DATE_REF_SEGS.indexOf(seg) >= 0) return true;
    return core().isDateValue(txt(action.value));
  }

  function datePartsOf(action, el) {
    var nums = numsOf(action && action.value);
    if (!nums.length) return null;
    var tr = txt(action.transform);
    if (tr.indexOf('date:') === 0) {
      var fmt = tr.slice(5);
      var parts = [];
      if (YEAR_FMT_RE.test(fmt)) parts.push('y');
      if (MONTH_FMT_RE.test(fmt)) parts.push('m');
      if (DAY_FMT_RE.test(fmt)) parts.push('d');
      if (parts.length) return { parts: parts, nums: nums.slice(0, parts.length) };
    }
    var field = action.field || {};
    var input = el ? inputOf(el) : null;
    var ph = txt(field.placeholder || (input && input.getAttribute('placeholder')));
    // The two inputs of a range control (开始月份 / 结束月份) are one whole control each, not a
    // year/month split, though their form item holds two inputs.
    var split = input && inRange(input) ? false
      : field.splitDate != null ? !!field.splitDate : (input ? isSplitDate(input) : true);
    if (!split && nums.length >= 2 && !SINGLE_PART_PH_RE.test(ph)) ph = '';
    // 日期 (a date) and 生日 (a birthday) name a whole date, not a day box.
    ph = ph.replace(WHOLE_DATE_WORD_RE, '');
    var hasY = ph.indexOf('年') >= 0, hasM = ph.indexOf('月') >= 0, hasD = ph.indexOf('日') >= 0;
    if (hasM && !hasY && !hasD) return { parts: ['m'], nums: [nums[nums.length - 1]] };
    if (hasY && !hasM && !hasD) return { parts: ['y'], nums: [nums[0]] };
    if (hasD && !hasY && !hasM) return { parts: ['d'], nums: [nums[nums.length - 1]] };
    if (nums.length >= 3) return { parts: ['y', 'm', 'd'], nums: nums.slice(0, 3) };
    if (nums.length === 2) return { parts: ['y', 'm'], nums: nums };
    return nums[0] >= 1900 ? { parts: ['y'], nums: nums } : { parts: ['m'], nums: nums };
  }

  // ---- What the control shows ---------------------------------------------------------------------

  function inputsIn(e) {
    return arr(e.querySelectorAll('input:not([type=hidden]),textarea,select')).length;
  }

  // The control's own block: never its form item, whose label text (2023届毕业时间) would add
  // numbers the control does not show.
  function ownBlock(el) {
    var block = el;
    for (var a = el.parentElement, i = 0; a && a !== document.body && i < 6; i++, a = a.parentElement) {
      if (inputsIn(a) > 1 || ITEM_BOUND_RE.test(cls(a)) || a.querySelector('label,[class*="label"]')) break;
      block = a;
    }
    return block;
  }

  function ownDisplay(e) {
    if (!e) return '';
    var el = inputOf(e);
    var block = ownBlock(el);
    var parts = [/^(INPUT|TEXTAREA|SELECT)$/.test(el.tagName) ? valueOf(el) : '', block === el ? '' : ownText(block)];
    return parts.map(function (s) { return s.trim(); }).filter(Boolean).join(' ');
  }

  function dateShownOk(expected, shown) {
    var E = numsOf(expected), S = numsOf(shown);
    if (!E.length || !S.length) return false;
    if (E.length === 1) {
      if (S.length === 1) return S[0] === E[0];
      if (S.length === 2 && /[年月]/.test(txt(shown))) return false;
      return S.every(function (n) { return n === E[0]; });
    }
    if (S.length < E.length) return false;
    return E.every(function (n, i) { return S[i] === n; });
  }

  function isClearButton(e) {
    var words = cls(e).split(/\s+/).filter(function (w) { return /clear/i.test(w); });
    if (words.length && words.every(function (w) { return NOT_CLEAR_RE.test(w); })) {
      return /clear|清/i.test(e.getAttribute('aria-label') || '') || /close-circle/.test(cls(e));
    }
    return true;
  }

  async function clearPick(e) {
    var el = inputOf(e);
    if (!el) return false;
    var block = el;
    for (var a = el.parentElement, i = 0; a && a !== document.body && i < 6; i++, a = a.parentElement) {
      if (arr(a.querySelectorAll('input:not([type=hidden])')).length > 1) break;
      block = a;
    }
    var btn = arr(block.querySelectorAll(CLEAR_SEL)).filter(isClearButton)[0];
    if (btn && vis(btn) && !clickRefusal(btn)) {
      try { panelClick(btn); } catch (err) { /* the page's handler threw */ }
      await sleep(DWAIT.clearBtn);
    }
    if (el.isConnected && valueOf(el) !== '') {
      try { setText(el, ''); } catch (err) { /* the page's handler threw */ }
      await sleep(DWAIT.clearSet);
    }
    try { if (el.blur) el.blur(); } catch (err) { /* ignore */ }
    escapeSafe(el);
    return valueOf(el) === '';
  }

  // ---- Panels -------------------------------------------------------------------------------------

  function datePanels(near) {
    var list = outermost(allVisible(DPANEL_SEL).filter(function (p) { return !(near && near.contains(p)); }));
    if (list.length > 1 && near) {
      var r = near.getBoundingClientRect();
      var dist = function (p) { var b = p.getBoundingClientRect(); return Math.abs(b.top - r.bottom) + Math.abs(b.left - r.left); };
      list.sort(function (a, b) { return dist(a) - dist(b); });
    }
    return list;
  }

  function leafOf(e) {
    var t = ownText(e);
    for (;;) {
      var next = arr(e.children).filter(function (c) { return vis(c) && ownText(c) === t; })[0];
      if (!next) return e;
      e = next;
    }
  }

  function panelCells(unit) {
    var list = arr(unit.querySelectorAll(DCELL_SEL)).filter(function (c) {
      if (!vis(c)) return false;
      var n = ownText(c).length;
      return n >= 1 && n <= 8;
    });
    list = list.filter(function (c) {
      var t = ownText(c);
      return !list.some(function (o) { return o !== c && c.contains(o) && ownText(o) === t; });
    });
    return list.map(leafOf);
  }

  function cellOut(cell, unit) {
    for (var a = cell; a && a !== unit.parentElement; a = a.parentElement) {
      if (D_OUT_RE.test(cls(a)) || (a.getAttribute && a.getAttribute('aria-disabled') === 'true')) return true;
      if (a === unit) break;
    }
    var ant = cell.closest('td,.ant-picker-cell');
    if (ant && /ant-picker-cell/.test(cls(ant)) && unit.querySelector('.ant-picker-cell-in-view') &&
      !/ant-picker-cell-in-view/.test(cls(ant))) return true;
    return false;
  }

  function panelView(unit) {
    var texts = panelCells(unit).map(function (c) { return tight(ownText(c)); });
    if (texts.filter(function (t) { return YEAR_TEXT_RE.test(t); }).length >= 6) return 'year';
    if (texts.filter(function (t) { return /^\d{1,2}$/.test(t) && +t >= 1 && +t <= 31; }).length >= 28) return 'day';
    var months = texts.filter(function (t) {
      for (var m = 1; m <= 12; m++) if (core().dateNumEquiv(m, 'm', t)) return true;
      return false;
    });
    return months.length >= 10 ? 'month' : '';
  }

  function monthOf(t) {
    for (var m = 1; m <= 12; m++) if (core().dateNumEquiv(m, 'm', t)) return m;
    return null;
  }

  function panelHeads(unit) {
    var h = { yearEl: null, year: null, monthEl: null, month: null };
    arr(unit.querySelectorAll(HEAD_SEL)).forEach(function (e) {
      if (e.children.length || !vis(e) || e.closest(HEAD_OUT_SEL) || e.matches(DCELL_SEL)) return;
      var t = tight(ownText(e));
      if (t.length < 1 || t.length > 12) return;
      var m;
      if (!h.yearEl && (m = YEAR_TEXT_RE.exec(t))) { h.yearEl = e; h.year = +m[1]; return; }
      if (!h.yearEl && (m = YEAR_MONTH_HEAD_RE.exec(t))) {
        h.yearEl = h.monthEl = e; h.year = +m[1]; h.month = +(m[2] || m[3]);
        return;
      }
      if (!h.monthEl) { var mo = monthOf(t); if (mo) { h.monthEl = e; h.month = mo; } }
    });
    return h;
  }

  function panelPager(unit, dir, dbl) {
    var hits = arr(unit.querySelectorAll(PAGER_SEL)).filter(function (e) {
      if (!vis(e) || e.closest('td') || ownText(e).length > 4) return false;
      var s = [cls(e), e.getAttribute('aria-label') || '', e.getAttribute('title') || '', ownText(e)].join(' ').toLowerCase();
      var yearStep = YEAR_STEP_RE.test(s);
      if (!(dir < 0 ? BACK_RE : FWD_RE).test(s)) return false;
      return dbl ? yearStep : !yearStep;
    });
    return innermost(hits)[0] || null;
  }

  function unitsOf(panel) {
    return innermost(allVisible(DUNIT_SEL, panel).filter(function (u) { return panelCells(u).length > 0; }));
  }

  function pickUnit(panel, year) {
    var units = unitsOf(panel);
    if (units.length < 2) return panel;
    return units.filter(function (u) { return panelHeads(u).year === year; })[0] || units[0];
  }

  function cellFor(cells, part, n) {
    return cells.filter(function (c) { return core().dateNumEquiv(n, part, tight(ownText(c))); })[0] || null;
  }

  // ---- Panel pick ---------------------------------------------------------------------------------

  function panelPick(el, nums, parts) {
    var want = { y: null, m: null, d: null };
    parts.forEach(function (p, i) { want[p] = nums[i]; });
    if (want.y == null) return Promise.resolve(null);
    var first = datePanels(el)[0];
    if (!first || !panelView(pickUnit(first, want.y))) return Promise.resolve(null);
    return panelLoop(el, want);
  }

  async function panelLoop(el, want) {
    var st = { method: 'js', clicks: 0, year: false, month: want.m == null, noYearView: false, stuck: 0, sig: '' };
    var done = function (ok, reason, extra) {
      return Object.assign({ ok: ok, method: st.method, reason: ok ? '' : reason, cleared: false, steps: st.clicks, closed: false }, extra || {});
    };
    // probe: a click that only tests whether the element reacts (a year head that may be plain
    // text); when nothing changed, no trusted click follows, the next pass pages instead.
    var click = async function (e, probe) {
      st.clicks++;
      var stop = changeProbe();
      var sent = false;
      try { sent = panelClick(e, { panel: true }); } catch (err) { sent = true; }
      await sleep(DWAIT.panel);
      if (stop() || !sent || probe) return;
      var n = await nativeClickClean(e, { panel: true });
      if (n.ok) st.method = 'native';
      await sleep(DWAIT.panel);
    };
    var pageBy = async function (unit, panel, dir, order) {
      for (var i = 0; i < order.length; i++) {
        var p = panelPager(order[i][0] === 'u' ? unit : panel, dir, order[i][1] === 'y');
        if (p) { await click(p); return true; }
      }
      return false;
    };
    // Clicks the wanted month: the result to answer, or null when a day is still to pick.
    var pickMonth = async function (monthCells) {
      var c = cellFor(monthCells, 'm', want.m);
      if (!c) return done(false, '月表里找不到 ' + want.m + ' 月');
      await click(c);
      st.month = true;
      if (want.d != null) return null;
      // A month table that was only the way to a calendar (iView's date panels): the control
      // wants a day, and none is made up.
      var after = datePanels(el)[0];
      if (after && panelView(pickUnit(after, want.y)) === 'day') return done(false, '面板要选到日，档案只有年月（不编造日）');
      return done(true);
    };
    while (st.clicks < PANEL_MAX_CLICKS) {
      var panel = datePanels(el)[0];
      if (!panel) return done(st.year && st.month, '日期面板没选完就关上了', { closed: true });
      var unit = pickUnit(panel, want.y);
      var view = panelView(unit);
      var heads = panelHeads(unit);
      var cells = panelCells(unit);
      var sig = [view, heads.year, heads.month].concat(cells.slice(0, 3).map(ownText)).join('|');
      st.stuck = sig === st.sig ? st.stuck + 1 : 0;
      st.sig = sig;
      if (st.stuck >= PANEL_STUCK) return done(false, '日期面板点了没反应');
      var live = cells.filter(function (c) { return !cellOut(c, unit); });
      var monthCells = live.filter(function (c) { return monthOf(tight(ownText(c))) != null; });
      var cell;
      var res;
      if (view === 'year' && st.year && want.m != null && monthCells.length >= 10) {
        if ((res = await pickMonth(monthCells))) return res;
        continue;
      }
      if (view === 'year') {
        cell = cellFor(live, 'y', want.y);
        if (cell) {
          await click(cell);
          st.year = true;
          if (want.m == null) return done(true);
          continue;
        }
        var years = live.map(function (c) { var m = YEAR_TEXT_RE.exec(tight(ownText(c))); return m ? +m[1] : null; })
          .filter(function (y) { return y != null; });
        if (!years.length) return done(false, '年表读不出年份');
        var dir = want.y < Math.min.apply(null, years) ? -1 : 1;
        if (!(await pageBy(unit, panel, dir, ['uy', 'um', 'py', 'pm']))) return done(false, '年表翻页按钮没找到');
        continue;
      }
      if ((view === 'month' || view === 'day') && !st.year) {
        if (heads.year === want.y) st.year = true;
        else if (heads.yearEl && !st.noYearView) {
          await click(heads.yearEl, true);
          var p2 = datePanels(el)[0];
          if (!p2 || panelView(pickUnit(p2, want.y)) !== 'year') st.noYearView = true;
          continue;
        } else if (heads.year != null) {
          var d2 = want.y < heads.year ? -1 : 1;
          var order = view === 'month' ? ['uy', 'py', 'um', 'pm'] : ['uy', 'py'];
          if (!(await pageBy(unit, panel, d2, order))) return done(false, '找不到切年的入口');
          continue;
        } else return done(false, '面板表头读不出年份');
      }
      if ((view === 'month' || view === 'day') && heads.year != null && heads.year !== want.y) {
        st.year = false;
        continue;
      }
      if (view === 'month') {
        // A year-only value on a control that wants a month: no month is made up.
        if (want.m == null) return done(false, '面板要选到月，档案只有年份（不编造月）');
        if ((res = await pickMonth(monthCells))) return res;
        continue;
      }
      if (view === 'day') {
        if (want.m != null && heads.month !== want.m) {
          if (heads.monthEl && heads.monthEl !== heads.yearEl) { await click(heads.monthEl); continue; }
          if (heads.month == null) return done(false, '日历表头读不出月份');
          if (!(await pageBy(unit, panel, want.m < heads.month ? -1 : 1, ['um', 'pm']))) return done(false, '找不到翻月按钮');
          continue;
        }
        st.month = true;
        if (want.d == null) return done(false, '面板要选到日，档案只有年月（不编造日）');
        cell = cellFor(live, 'd', want.d);
        if (!cell) return done(false, '日历里找不到 ' + want.d + ' 日');
        await click(cell);
        var still = datePanels(el)[0];
        var ok = still && allVisible(BUTTON_LIKE_SEL, still).filter(function (b) {
          return PANEL_CONFIRM_RE.test(tight(ownText(b))) && !core().isSubmitLike(describe(b));
        })[0];
        if (ok) await click(ok);
        return done(true);
      }
      return done(false, '认不出日期面板当前视图');
    }
    return done(false, '日期面板步数用完');
  }

  // ---- Generic pick -------------------------------------------------------------------------------

  // A pager of the popup the fill opened: inside a popup or panel container, never page-wide (a
  // form's own 下一步 beside the picker is no pager).
  function findDatePager(targetYear, preOpen, near) {
    var pre = preOpen instanceof Set ? preOpen : new Set(preOpen || []);
    var roots = outermost(allVisible(POPUP_SEL + ',' + DPANEL_SEL).filter(function (r) {
      return !(near && (near.contains(r) || r.contains(near)));
    }));
    var cands = [];
    roots.forEach(function (root) {
      allVisible(GENERIC_PAGER_SEL, root).forEach(function (e) {
        if ((near && near.contains(e)) || pre.has(e) || e.querySelector('input,textarea,select')) return;
        var t = ownText(e);
        if (t.length > 6) return;
        var clue = (cls(e) + ' ' + (e.getAttribute('aria-label') || '')).toLowerCase();
        if (!(t && PAGER_TEXT_RE.test(t)) && !/prev|next|previous/.test(clue)) return;
        if (!t && !/prev|next|previous/.test(clue)) return;
        cands.push(e);
      });
    });
    cands = innermost(cands);
    if (!cands.length) return null;
    var back = function (e) { return /‹|«|上一页|prev|previous/i.test(ownText(e) + ' ' + cls(e) + ' ' + (e.getAttribute('aria-label') || '')); };
    var cur = null;
    for (var a = cands[0]; a && a !== document.body; a = a.parentElement) {
      if (PANEL_CLASS_RE.test(cls(a))) { var m = /(?:19|20)\d{2}/.exec(ownText(a)); cur = m ? +m[0] : null; break; }
    }
    if (targetYear != null && cur != null && targetYear < cur) return cands.filter(back)[0] || cands[cands.length - 1];
    return cands.filter(function (e) { return !back(e); })[0] || cands[0];
  }

  function inRange(input) {
    var r = input.closest(RANGE_SEL);
    return !!r && arr(r.querySelectorAll('input:not([type=hidden])')).filter(function (x) { return !isHiddenInput(x); }).length === 2;
  }

  function rangeOf(input) {
    var r = input.closest(RANGE_SEL);
    if (!r) return null;
    var ins = arr(r.querySelectorAll('input:not([type=hidden])')).filter(function (x) { return !isHiddenInput(x); });
    return ins.length === 2 && ins[0] === input ? r : null;
  }

  // Closes a panel that a pick left open (a half-picked range waits for its end otherwise and
  // covers the fields below): Escape where that is safe, then a press on the page's empty body.
  async function closePanels(el) {
    if (!datePanels(el).length) return;
    escapeSafe(el);
    await sleep(DWAIT.part);
    if (!datePanels(el).length) return;
    ['mousedown', 'mouseup'].forEach(function (t) {
      document.body.dispatchEvent(new MouseEvent(t, { bubbles: true, cancelable: true, clientX: 1, clientY: 1 }));
    });
    await sleep(DWAIT.part);
  }

  async function genericPick(el, action, spec, preOpen) {
    var pre = preOpen instanceof Set ? preOpen : new Set(preOpen || []);
    var method = 'js';
    for (var i = 0; i < spec.parts.length; i++) {
      var part = spec.parts[i], n = spec.nums[i];
      var hit = null, pages = 0;
      for (var tries = 0; tries < GENERIC_TRIES && !hit; tries++) {
        hit = popupOptions(pre, el).filter(function (o) { return core().dateNumEquiv(n, part, tight(ownText(o))); })[0] || null;
        if (hit) break;
        var pager = findDatePager(part === 'y' ? n : null, pre, el);
        if (pager && pages < GENERIC_PAGES) {
          pages++;
          await clickStep(pager, { expr: '1' }, DWAIT.pager, { panel: true });
          continue;
        }
        var ed = editableInput(el);
        if (i === spec.parts.length - 1 && ed && valueOf(ed) !== String(n)) {
          setText(ed, String(n));
          await sleep(DWAIT.typed);
          continue;
        }
        break;
      }
      if (!hit) {
        if (i === 0) {
          escapeSafe(el);
          return { ok: false, method: method, reason: '日期面板/列表里找不到「' + n + '」（可能是别处的弹层）' };
        }
        break;
      }
      var r = await clickStep(hit, { expr: '1' }, action.after != null ? Number(action.after) : DWAIT.cellAfter);
      if (r.method === 'native') method = 'native';
      if (!r.ok) return { ok: false, method: method, reason: r.reason || 'click-failed' };
      await sleep(DWAIT.part);
      if (i === spec.parts.length - 1) {
        var confirm = panelConfirmOf(hit);
        if (confirm && vis(confirm)) {
          var c = await clickStep(confirm, { expr: '1' }, DWAIT.cellAfter, { panel: true });
          if (c.method === 'native') method = 'native';
        }
      }
    }
    return { ok: true, method: method, generic: true };
  }

  // ---- Adaptive pick ------------------------------------------------------------------------------

  function controlOf(action, el) {
    return find(action.target) || find({ wid: action.fieldId }) || el;
  }

  async function failCleared(action, el, reason, method) {
    var cleared = await clearPick(controlOf(action, el));
    return { ok: false, method: method, reason: reason + (cleared ? '（已清空）' : ''), cleared: cleared };
  }

  async function dateAdaptivePick(el, action, preOpen) {
    var spec = datePartsOf(action, el);
    if (!spec) return { ok: false, method: 'js', reason: '日期值解析不出年月日' };
    for (var t0 = Date.now(); !datePanels(el).length && !popupOptions(preOpen, el).length && Date.now() - t0 < WAIT.popupGrace;) {
      await sleep(WAIT.popupPoll);
    }
    var r = await panelPick(el, spec.nums, spec.parts);
    var method = 'js';
    if (r && !r.ok) {
      await closePanels(el);
      return failCleared(action, el, r.reason, r.method);
    }
    if (r) {
      method = r.method;
      var input = inputOf(el);
      var ref = txt(action.source_ref);
      // A range: two inputs of which this is the first, or one input whose panel still shows two
      // calendars after the start was picked (iView's date ranges).
      var open = datePanels(el)[0];
      var range = rangeOf(input) || (open && unitsOf(open).length >= 2);
      if (range && /\.start$/.test(ref) && open) {
        var end = core().resolveRef(rawProfileRef && Object.keys(rawProfileRef).length ? rawProfileRef : currentProfile,
          ref.replace(/\.start$/, '.end'));
        if (core().isDateValue(end)) {
          var r2 = await panelPick(el, numsOf(end).slice(0, spec.parts.length), spec.parts);
          if (r2 && r2.method === 'native') method = 'native';
        }
      }
      // Whatever the range end did, no panel stays open waiting for it.
      await closePanels(el);
    } else {
      var g = await genericPick(el, action, spec, preOpen);
      method = g.method;
      if (!g.ok) return { ok: false, method: method, reason: g.reason };
    }
    var ctl = controlOf(action, el);
    var ci = inputOf(ctl);
    await blurAndSettle(ci);
    var shown = valueOf(ci) || ownDisplay(ctl);
    var value = txt(action.value);
    var match = dateShownOk(value, shown) || (numsOf(value).length === 3 && dateShownOk(value.slice(0, 7), shown));
    if (!match) {
      var cleared = await clearPick(ctl);
      return {
        ok: false, method: method, cleared: cleared,
        reason: '日期回读对不上（显示「' + shown + '」' + (cleared ? '，已清空' : '，请手动改') + '）',
      };
    }
    var field = action.field || {};
    // One input showing both ends of a range (2019-09-01 - 2023-06-30) is checked by its start.
    var first = numsOf(shown).length > numsOf(value).length ? SHOWN_DATE_RE.exec(shown) : null;
    var complaint = core().formatCheck(field, action.source_ref, first ? first[0] : shown, field.options);
    if (complaint) return { ok: false, method: method, reason: 'format:' + complaint + '（请手动改）' };
    return { ok: true, method: method, reason: '' };
  }

  // ---- Publication of the runner and the date controls ----------------------------------------------

  Object.assign(window.__zorvelExec, {
    run: run,
    _notice: notice,
    _modal: { dialogRoot: dialogRoot, modalSaveButton: modalSaveButton, presentBoxes: presentBoxes, iconAddCount: iconAddCount },
  });
  Object.assign(window.__zorvelExec._date, {
    isDateLike: isDateLike, datePartsOf: datePartsOf, ownDisplay: ownDisplay, dateShownOk: dateShownOk,
    clearPick: clearPick, datePanels: datePanels, panelCells: panelCells, panelView: panelView,
    panelHeads: panelHeads, panelPager: panelPager, pickUnit: pickUnit, panelPick: panelPick,
    findDatePager: findDatePager, dateAdaptivePick: dateAdaptivePick,
    dateNumEquiv: function (n, part, t) { return core().dateNumEquiv(n, part, t); },
  });
  // The runner's pieces for the rest of the bundle's tests. The self-test switch for js actions is
  // not among them: only the bundle's own self-test turns it on.
  window.__zorvelExec._runner = {
    STEP_BUDGET: STEP_BUDGET, clickRefusal: clickRefusal, synthClick: synthClick, setText: setText,
    keyJS: keyJS, escapeSafe: escapeSafe, enterSafe: enterSafe, nativeCall: nativeCall,
    nativeClickClean: nativeClickClean, cleanupField: cleanupField, checkVerify: checkVerify,
    changeProbe: changeProbe, displayOf: displayOf, radioChecked: radioChecked, listOptions: listOptions,
    popupOptions: popupOptions, pickOption: pickOption, suggestWait: suggestWait, normText: normText,
    matchSuggest: matchSuggest, commitText: commitText, clickStep: clickStep, addStep: addStep,
    saveDialogEntry: saveDialogEntry, isPresentText: isPresentText, tickPresent: tickPresent, tickPresentInline: tickPresentInline,
    verifyPass: verifyPass, nativeDateFill: nativeDateFill, setRawProfile: setRawProfile,
    clearAbort: clearAbort, abortLatched: abortLatched, nativeUnavailable: nativeUnavailable,
  };
  // ---- AI bridge: plan requests ----------------------------------------------------------------------
  // Requests go to the native side as the hook action "ai-plan", the payload in the URL fragment, so
  // a request that escaped the bridge would carry nothing to the site's server. The iframe sits in a
  // closed shadow root: the page's own scripts cannot find it, nor read the hook token of this world.

  var AI_LIMIT_MS = 90000;
  var AI_FRAME_MS = 3000;
  var AI_PREV_MAX = 20000;
  var AI_ERRORS_MAX = 30;
  var aiSeq = 0;
  var aiPending = {};

  function aiModule() { return window.__zorvelAI || null; }
  function aiSwitchedOn() {
    return !!aiModule() && (window.__zorvelAiOn === true || typeof window.__zorvelAiStub === 'function');
  }

  function hookFrame(query, fragment, keepMs) {
    var host = document.createElement('div');
    host.setAttribute(MARK.ui, '1');
    host.style.display = 'none';
    var root = host.attachShadow({ mode: 'closed' });
    var f = document.createElement('iframe');
    f.style.display = 'none';
    var token = typeof window.__zorvelHookToken === 'string' ? window.__zorvelHookToken : '';
    var parts = [];
    if (token) parts.push('zt=' + token);
    if (fragment) parts.push(fragment);
    f.src = HOOK_PATH + '?' + query + (parts.length ? '#' + parts.join('&') : '');
    root.appendChild(f);
    (document.documentElement || document.body).appendChild(host);
    setTimeout(function () { host.remove(); }, keepMs || AI_FRAME_MS);
  }

  window.__zorvelAiDone = function (id, answer) {
    var waiting = aiPending[id];
    if (!waiting) return;
    delete aiPending[id];
    waiting(answer && typeof answer === 'object' ? answer : { ok: false, msg: 'empty' });
  };

  // One request through the bridge; the promise always resolves, with the answer or a failure.
  // Before anything leaves the page its texts are checked once more for every profile value: a hit
  // refuses the request ("redaction-leak").
  function aiCall(payload) {
    var AI = aiModule();
    var values = AI ? aiValuesOf(rawProfileRef, currentAiProfile) : [];
    if (!AI) return Promise.resolve({ ok: false, msg: FILL_TEXT.aiUnavailable });
    // A step request carries its own goal by design; the check looks for every other value.
    var agent = window.__zorvelAgent;
    if (payload && payload.op === 'step') values = agent && agent.stepLeakValues ? agent.stepLeakValues(values, payload) : values;
    if (AI.leakCheck(payload, values)) return Promise.resolve({ ok: false, msg: 'redaction-leak' });
    if (typeof window.__zorvelAiStub === 'function') {
      return Promise.resolve().then(function () { return window.__zorvelAiStub(payload); })
        .then(function (a) { return a && typeof a === 'object' ? a : { ok: false, msg: 'empty' }; },
          function (e) { return { ok: false, msg: errMsg(e) }; });
    }
    var id = ++aiSeq;
    return new Promise(function (resolve) {
      var timer = setTimeout(function () {
        if (!aiPending[id]) return;
        delete aiPending[id];
        resolve({ ok: false, msg: 'ai-timeout' });
      }, AI_LIMIT_MS);
      aiPending[id] = function (a) { clearTimeout(timer); resolve(a); };
      hookFrame('action=ai-plan&id=' + id, encodeURIComponent(JSON.stringify(payload)));
    });
  }

  // The profile values the leak check looks for: those of the profile as handed over (list items
  // one by one) and of the plan profile.
  var currentAiProfile = null;
  function aiValuesOf(raw, plan) {
    var AI = aiModule();
    var seen = {};
    var out = [];
    [raw, plan].forEach(function (p) {
      if (!p || typeof p !== 'object') return;
      AI.profileValues(p).forEach(function (v) { if (!seen[v]) { seen[v] = true; out.push(v); } });
    });
    return out;
  }

  async function requestPlan(fields, page, profile) {
    var info = { state: 'off', calls: 0, 'in': 0, out: 0, hit: 0, cost: 0, cached: false, model: '', reason: '' };
    var AI = aiModule();
    if (!AI || !aiSwitchedOn()) return { plan: null, refMap: {}, outline: null, info: info };
    if (typeof AI.buildOutline !== 'function' || typeof AI.leakCheck !== 'function') {
      return { plan: null, refMap: {}, outline: null, info: Object.assign(info, { state: 'failed', reason: FILL_TEXT.aiUnavailable }) };
    }
    currentAiProfile = profile || {};
    // Redaction works on the profile as handed over too, so that list items count one by one.
    var both = Object.assign({}, rawProfileRef, { __planProfile: [profile || {}] });
    var built = AI.buildOutline(fields, page, both);
    var schema = AI.profileSchema(profile || {});
    var request = {
      op: 'plan', host: location.host, fp: AI.outlineFingerprint(built.outline), outline: built.outline, schema: schema,
    };
    function count(a) {
      if (!a) return;
      if (a.usage) {
        info.calls++;
        info['in'] += Number(a.usage['in']) || 0;
        info.out += Number(a.usage.out) || 0;
        info.hit += Number(a.usage.hit) || 0;
      }
      info.cost += Number(a.cost_cny) || 0;
      if (a.model) info.model = txt(a.model);
    }
    function done(state, plan, extra) {
      info.state = state;
      return Object.assign({ plan: plan, refMap: built.refMap, outline: built.outline, info: Object.assign(info, extra || {}) });
    }
    var answer = await aiCall(request);
    count(answer);
    if (!answer || !answer.ok) return done('failed', null, { reason: txt(answer && answer.msg) || 'empty' });
    var check = AI.validatePlan(txt(answer.text), built.outline, schema);
    var cached = !!answer.cached;
    if (!check.ok && cached) {
      var fresh = await aiCall(Object.assign({}, request, { nocache: true }));
      count(fresh);
      if (fresh && fresh.ok) {
        check = AI.validatePlan(txt(fresh.text), built.outline, schema);
        cached = !!fresh.cached;
      }
    } else if (!check.ok) {
      var repair = await aiCall(Object.assign({}, request, {
        repair: { prev: txt(answer.text).slice(0, AI_PREV_MAX), errors: check.errors.slice(0, AI_ERRORS_MAX) },
      }));
      count(repair);
      if (repair && repair.ok) {
        var second = AI.validatePlan(txt(repair.text), built.outline, schema);
        if (second.ok || !second.fatal) check = second;
      }
    }
    info.cached = cached;
    var plan = AI.acceptPlan(check);
    if (!plan) return done('invalid', null, { reason: (check.errors || []).slice(0, 3).join('；') });
    if (!cached) {
      aiCall({ op: 'cache-put', host: request.host, fp: request.fp, outline: request.outline, schema: schema, plan: plan, model: info.model || '' });
    }
    return done('ok', plan, { dropped: check.invalid || 0 });
  }

  // ---- Per-field agent glue -----------------------------------------------------------------------
  // Which planned fills and selects go to the per-field agent (fill-agent), with which root and
  // through which environment. The agent clicks and types through the runner: every click passes
  // `clickRefusal`, and the native fallback is the runner's own.

  // Profile key leaves that hold several values.
  var MULTI_KEYS = ['expected_city', 'expected_position', 'expected_cities', 'target_city'];
  var SUGGEST_LABEL_RE = /学校|院校|专业|公司|城市|单位/;
  var RANGE_LABEL_RE = /薪|排名|名次|百分比|%|％/;
  var RANGE_LEAVES = ['rank_pct', 'rank', 'expected_salary', 'salary'];
  var RANGE_OPTION_RE = /[-~～至到以上下%]/;
  var RANGE_CONTROL_SEL = '[class*="range-editor"],[class*="range-picker"],[class*="RangePicker"],.ant-picker-range,' +
    '[class*="date-range"],[class*="daterange"]';
  var PICK_HOST_RE = /select|Select|picker|Picker|cascader|Cascader/;
  var AUTO_HINT_RE = /autocomplete|auto-complete|suggest|Suggest|typeahead|combobox/;
  var AGENT_DATE_RE = /^\d{4}\s*[-\/.年]\s*\d{1,2}/;
  var AGENT_DROPDOWNS = ['select_popup', 'native_select'];
  var DATE_PART_OF = { YYYY: 'y', MM: 'm', D: 'd' };
  var AGENT_TYPE_MS = 400;
  var AGENT_CLICK_MS = 200;

  function liveControlsIn(e) {
    return arr(e.querySelectorAll(LIVE_INPUT_SEL)).filter(function (c) { return !inUi(c) && !isHiddenInput(c); });
  }

  // A picker host too big to be one control: it holds a label, another form item, or controls
  // beyond the two inputs a tag select carries. Such a class merely contains "select".
  function oversizedHost(host, input) {
    var controls = liveControlsIn(host).filter(function (c) { return c !== input; });
    if (controls.length > 1) return true;
    if (host.querySelector('label,[class*="label"],[class*="Label"]')) return true;
    return arr(host.querySelectorAll('*')).some(function (x) { return ITEM_BOUND_RE.test(cls(x)); });
  }

  function agentRoot(input) {
    if (!input) return input;
    var hosts = [];
    for (var a = input, i = 0; a && a !== document.body && i < 10; i++, a = a.parentElement) {
      if (a !== input && ITEM_BOUND_RE.test(cls(a))) break;
      if (PICK_HOST_RE.test(cls(a))) hosts.push(a);
    }
    if (hosts.length && !oversizedHost(hosts[0], input)) {
      var root = hosts[0];
      var mine = new Set([input].concat(liveControlsIn(root)));
      for (var k = 1; k < hosts.length; k++) {
        // Higher up only while nothing but this control's own inputs comes in.
        if (liveControlsIn(hosts[k]).some(function (c) { return !mine.has(c); }) || oversizedHost(hosts[k], input)) break;
        root = hosts[k];
      }
      return root;
    }
    var r = input.parentElement || input;
    for (var n = 0; n < 4 && r.parentElement && r.parentElement !== document.body; n++) {
      var up = r.parentElement;
      if (ITEM_BOUND_RE.test(cls(up)) || liveControlsIn(up).length > 1) break;
      r = up;
    }
    return r;
  }

  function agentTaskFor(action, raw) {
    var A = window.__zorvelAgent;
    if (!A || !action || (action.op !== 'fill' && action.op !== 'select') || !action.source_ref) return null;
    var el = elOfField(action.fieldId);
    if (!el) return null;
    var f = action.field || {};
    var task = { key: action.source_ref, label: txt(f.label), sec: txt(f.section), ph: txt(f.placeholder), fieldId: action.fieldId };
    if (A.isIdentityTask(task)) return null;
    var v = core().resolveRef(raw || rawProfileRef, action.source_ref);
    if (v == null || v === '' || (typeof v === 'object' && !Array.isArray(v))) return null;
    var kind = f.kind || 'text';
    var dropdown = AGENT_DROPDOWNS.indexOf(kind) >= 0;
    var input = el.tagName === 'SELECT' ? el : inputOf(el);
    if (input.closest && input.closest(RANGE_CONTROL_SEL)) return null;
    task.root = el.tagName === 'SELECT' ? el : agentRoot(input);
    // The control itself: what the agent opens and types into (a library select without a text
    // input opens on its own selection box, not on the root around it).
    if (input.tagName !== 'SELECT') task.input = input;
    var leaf = String(action.source_ref).split('.').pop().replace(/\[\d+\]/g, '');
    function made(k, value, direct, more) { return { task: Object.assign(task, { kind: k, value: value }, more || {}), direct: direct }; }

    var items = A.splitMulti(v);
    if ((Array.isArray(v) || MULTI_KEYS.indexOf(leaf) >= 0) && items.length >= 2) {
      if (kind === 'text') return made('multi_suggest', items, true);
      if (kind === 'textarea') return null;
      if (dropdown || /multiple|tag/i.test(cls(task.root)) || input.getAttribute('aria-multiselectable') === 'true') {
        return made('multi_select', items, true, { typeable: input.tagName === 'INPUT' && !input.readOnly && !input.disabled });
      }
      return null;
    }
    var sv = Array.isArray(v) ? v.join('、') : String(v);
    if (AGENT_DATE_RE.test(sv.trim()) && (kind === 'date' || dropdown)) {
      var part = DATE_PART_OF[f.dateFmt];
      if (part && dropdown) {
        var dp = A.dateParts(sv);
        return made('date_part', dp && dp[part] != null ? String(dp[part]) : '', false, { part: part });
      }
      if (dropdown || (kind === 'date' && !f.typeable)) return made('date_panel', sv, false);
      return null;
    }
    if (dropdown) {
      var opts = Array.isArray(f.options) ? f.options : [];
      var ranged = opts.filter(function (o) { return A.parseQuantity(o) && RANGE_OPTION_RE.test(o); }).length >= 2;
      if ((A.parseQuantity(sv) && RANGE_LABEL_RE.test(task.label)) || RANGE_LEAVES.indexOf(leaf) >= 0 || ranged) {
        return made('range_select', sv, true);
      }
      return made('select', action.value != null && action.value !== '' ? txt(action.value) : sv, false);
    }
    if (kind === 'text') {
      var role = input.getAttribute('role') || '';
      if (SUGGEST_LABEL_RE.test(task.label) || /combobox/.test(role) || input.getAttribute('aria-autocomplete') ||
        input.getAttribute('list') || AUTO_HINT_RE.test(cls(input) + ' ' + cls(input.parentElement))) {
        return made('suggest', action.value != null && action.value !== '' ? txt(action.value) : sv, false);
      }
    }
    return null;
  }

  // The agent's hands: the runner's click (its guard, then a trusted click only when the page did
  // not change), typing with the native fallback for inputs that listen to real keys only, and the
  // runner's blur. A click the guard refused answers { ok: false, reason }.
  function agentEnv() {
    return {
      click: function (e) { return clickStep(e, null, AGENT_CLICK_MS); },
      type: async function (e, text) {
        setText(e, text);
        await sleep(AGENT_TYPE_MS);
        var A = window.__zorvelAgent;
        var root = agentRoot(e);
        if (valueOf(e) !== text || (A && A.NO_RESULT_RE.test(ownText(root)))) await nativeType(e, text);
      },
      blur: function (e) { return blurAndSettle(e); },
    };
  }

  function inLoginBox(el) { return loginBox(el); }

  // ---- Whole-page fill and review panel ---------------------------------------------------------
  //
  // fillPage is the one-click fill: derive the working profiles, scan, plan (AI plan when that module
  // is on, else the rules), open folded sections, add missing list entries (filling and saving the
  // dialogs they open), fill every field, tick "present" boxes, verify, and show the review panel.
  // It never submits: every click goes through the runner and its guard. The AI plan, the per-field
  // agent and the attachment module are other modules; where one is missing the fill goes on by
  // rules and the headline says so.

  var FILL_WAIT = { expand: 400, betweenAdds: 150, dialogSave: 500, dialogPolls: 20, dialogPoll: 150 };
  var AGENT_STEP_MS = 15000;
  var AGENT_FAIL_LIMIT = 3;
  var AGENT_TRACE_MAX = 400;
  // Plan failures after which the model is not asked for single fields either.
  var DEAD_MODEL_RE = /quota|429|503|402|off|unavailable|未配置|登录|余额|额度/i;
  var REVIEW_ORDER = ['需补充', '不确定', '未填', '已填'];
  var LEGEND_ORDER = ['已填', '未填', '需补充', '不确定'];
  var REVIEW_ID = 'zorvel-review';
  var REVIEW_HOST_SEL = '[class*="form-item"], [class*="formItem"], [class*="field"]';
  var PAUSE_WORDS = {
    'tab-not-active': '目标标签不是当前标签', 'window-not-front': '窗口没在最前', 'focus-lost': '中途切换了窗口',
  };
  var FILL_TEXT = {
    threw: '执行异常：',
    agentFailed: 'agent-failed',
    cleared: '（已清空）',
    leftValue: '（控件里留有值，请手动改）',
    noProgress: '连续 3 栏无进展',
    aiUnavailable: 'ai-unavailable',
    login: '登录框，已跳过',
    supplementFailed: '添加后出现的新字段，AI 补充计划失败',
    byRules: '，按规则填写',
    noAiMap: '，AI 没给映射',
    noSave: '弹窗里没找到「保存/确定」，请核对后自己保存',
    notClosed: '点了弹窗的「保存」后没关（可能有必填项没填），请补全后自己保存',
    unconfirmed: '保存结果未确认',
    lowCheck: '同义/档位/推断选择，请核对',
    dialogSkip: '添加后是弹窗：请先保存这一条，再点一次一键填写',
    noInputs: '「添加」没出现新输入框，请手动添加',
    noLabel: '(无标签)',
    aiOff: 'AI 未启用，按规则填写。',
  };

  function errMsg(e) { return String(e && e.message != null ? e.message : e); }
  function memberFn(name, holder) { return holder && typeof holder[name] === 'function' ? holder[name] : null; }

  // The plan profile: top-level arrays of texts become one text joined with 、 (two expected cities
  // reach one field as one value); the agent keeps the arrays in the raw profile.
  function planProfileOf(profile) {
    var copy = Object.assign({}, profile);
    Object.keys(copy).forEach(function (k) {
      var v = copy[k];
      if (Array.isArray(v) && v.length && v.every(function (x) { return typeof x === 'string'; })) copy[k] = v.join('、');
    });
    return core().deriveProfile(copy);
  }

  function listOfRef(ref) { var m = /^([^[\]]+)\[/.exec(String(ref || '')); return m ? m[1] : ''; }
  function itemOfRef(ref) {
    var all = String(ref || '').match(/\[(\d+)\]/g);
    return all ? Number(all[all.length - 1].slice(1, -1)) : 0;
  }
  function inside(el, root) { return !!el && !!root && (el === root || root.contains(el)); }
  function elOfField(id) { return id ? find({ wid: id }) : null; }

  // A section is reliable when it is named and every label in it occurs equally often: the scan's
  // entry index then says which item a field belongs to.
  function reliableSection(fields, section) {
    if (!section) return false;
    var n = {};
    fields.forEach(function (f) { if (f.section === section) n[f.label] = (n[f.label] || 0) + 1; });
    var counts = Object.keys(n).map(function (k) { return n[k]; });
    return counts.length > 0 && counts.every(function (c) { return c === counts[0]; });
  }

  function noteReason(note, old) {
    var rest = String(old || '');
    if (rest.indexOf(FILL_TEXT.noAiMap) === 0) rest = rest.slice(FILL_TEXT.noAiMap.length);
    else rest = rest.replace(FILL_TEXT.noAiMap, '');
    return note + (rest ? '：' + rest : '');
  }
  function supplementNote(reason) {
    return FILL_TEXT.supplementFailed + (reason ? '（' + String(reason).slice(0, 60) + '）' : '') + FILL_TEXT.byRules;
  }

  // The AI line of the headline.
  function aiLine(ai, stats) {
    if (ai.state === 'ok') {
      return 'AI 计划' + (ai.cached ? '（缓存命中）' : '') + '：' + ai.calls + ' 次调用，' + ai['in'] + '+' + ai.out +
        ' token，约 ¥' + Number(ai.cost || 0).toFixed(3) +
        (stats && stats.conflicts ? '；' + stats.conflicts + ' 项与规则冲突已标「不确定」' : '') + '。';
    }
    if (ai.state === 'off') return FILL_TEXT.aiOff;
    return 'AI 计划不可用（' + (ai.reason || ai.state) + '），已按规则填写。';
  }

  function pauseLine(reason) {
    return '已暂停：' + (PAUSE_WORDS[reason] || reason) + '。请保持本窗口在最前后再点一次。';
  }

  async function fillPage(profile) {
    var C = core();
    clearAbort();
    var raw = C.deriveProfile(profile || {});
    setRawProfile(raw);
    var prof = planProfileOf(profile || {});

    var AI = window.__zorvelAI || null;
    var agent = window.__zorvelAgent || null;
    var aiOn = !!AI && (window.__zorvelAiOn === true || typeof window.__zorvelAiStub === 'function');
    var askPlan = typeof requestPlan === 'function' ? requestPlan : null;
    var ai = { state: 'off', calls: 0, 'in': 0, out: 0, hit: 0, cost: 0, cached: false, model: '', reason: '' };

    function addCounts(info) {
      if (!info) return;
      ['calls', 'in', 'out', 'hit', 'cost'].forEach(function (k) { ai[k] = (ai[k] || 0) + (Number(info[k]) || 0); });
      if (info.model && !ai.model) ai.model = info.model;
    }
    async function ask(fields, page) {
      if (!askPlan) return { plan: null, info: null };
      try {
        var got = await askPlan(fields, page, prof);
        return { plan: got && got.plan ? got.plan : null, refMap: got && got.refMap ? got.refMap : {}, info: got ? got.info || got.ai || null : null };
      } catch (e) {
        return { plan: null, info: { state: 'failed', reason: errMsg(e) } };
      }
    }

    var s = scan();
    var plan0 = null, items = null, refs = null;
    if (aiOn && askPlan) {
      var first = await ask(s.fields, s.page);
      if (first.info) Object.assign(ai, first.info);
      plan0 = first.plan;
      if (plan0 && memberFn('itemsById', AI)) {
        try { refs = first.refMap || {}; items = AI.itemsById(plan0, refs); } catch (e) { items = null; }
      }
      if (plan0 && !items) plan0 = null;
    } else if (aiOn) {
      ai.state = 'failed';
      ai.reason = FILL_TEXT.aiUnavailable;
    }

    function merge(fields, page, noAdds) {
      if (plan0 && memberFn('mergePlan', AI)) {
        return AI.mergePlan(fields, prof, plan0, items, refs, { noAdds: noAdds, pageEntries: page.entries });
      }
      return C.buildPlan(fields, prof, noAdds ? {} : page);
    }
    function extend(fields) { if (plan0 && memberFn('extendItems', AI)) items = AI.extendItems(items, fields) || items; }

    async function runAction(a) {
      try {
        var r = await run(a, prof);
        return r || { ok: false, fieldId: a.fieldId, op: a.op, reason: FILL_TEXT.threw + 'no result' };
      } catch (e) {
        return { ok: false, fieldId: a.fieldId, op: a.op, reason: FILL_TEXT.threw + errMsg(e) };
      }
    }

    var plan = merge(s.fields, s.page, false);

    // Folded sections first: the AI plan's expand buttons.
    var clicks = plan.actions.filter(function (a) { return a.op === 'click'; });
    for (var ci = 0; ci < clicks.length; ci++) {
      await runAction(clicks[ci]);
      await sleep(FILL_WAIT.expand);
    }
    if (clicks.length) {
      s = scan();
      extend(s.fields);
      plan = merge(s.fields, s.page, false);
    }

    // The per-field agent: its model only while the AI is on and the plan said nothing fatal.
    var stats = { calls: 0, ms: 0, errors: 0, disabled: '', tokensIn: 0, tokensOut: 0, cost: 0 };
    if (ai.state !== 'ok' && ai.state !== 'off') {
      var why = ai.reason || ai.state || '';
      if (DEAD_MODEL_RE.test(why)) stats.disabled = ai.reason || FILL_TEXT.aiUnavailable;
    }
    var decide = null;
    var aiStep = typeof aiCall === 'function' ? aiCall : null;
    if (aiOn && agent && memberFn('makeHybridDecide', agent) && aiStep) {
      decide = agent.makeHybridDecide(function (req) { return aiStep(Object.assign({ op: 'step' }, req)); },
        { budget: { left: STEP_BUDGET }, timeoutMs: AGENT_STEP_MS, stats: stats });
    }
    var counts = { fields: 0, ok: 0, steps: 0 };
    var failRun = 0;
    var lowIds = new Set();
    var notes = {};

    function trace(rec) {
      if (window.__zorvelAgentDebug !== true) return;
      var t = window.__zorvelAgentTrace;
      if (!Array.isArray(t)) t = window.__zorvelAgentTrace = [];
      if (t.length < AGENT_TRACE_MAX) t.push(rec);
    }
    function shownOf(input) {
      try { return typeof ownDisplay === 'function' ? String(ownDisplay(input) || '') : String(input.value || ''); } catch (e) { return ''; }
    }

    async function runAgent(taskInfo, action) {
      var task = taskInfo.task;
      counts.fields++;
      var root = task && task.root;
      var input = root && root.tagName !== 'SELECT' ? inputOf(root) : root;
      var before = input ? shownOf(input) : '';
      var callsBefore = stats.calls;
      var r;
      try {
        r = await agent.runField(task, {
          decide: stats.disabled ? null : decide,
          env: typeof agentEnv === 'function' ? agentEnv() : undefined,
          onStep: function (st) { trace(Object.assign({ fieldId: action.fieldId, kind: task && task.kind }, st)); },
        });
      } catch (e) {
        r = { ok: false, reason: FILL_TEXT.threw + errMsg(e) };
      }
      r = r || { ok: false };
      if (stats.calls > callsBefore) {
        failRun = r.ok ? 0 : failRun + 1;
        if (failRun >= AGENT_FAIL_LIMIT && !stats.disabled) stats.disabled = FILL_TEXT.noProgress;
      }
      var reason = r.ok ? '' : (r.reason || FILL_TEXT.agentFailed);
      if (!r.ok && input && input.isConnected) {
        var now = shownOf(input);
        if (now && now !== before) {
          var ok = false;
          try { ok = typeof clearPick === 'function' ? !!(await clearPick(input)) : false; } catch (e) { ok = false; }
          var left = shownOf(input);
          reason += ok && (!left || left === before) ? FILL_TEXT.cleared : FILL_TEXT.leftValue;
        }
      }
      counts.steps += Number(r.steps) || 0;
      if (r.ok) counts.ok++;
      if (r.ok && r.low) lowIds.add(action.fieldId);
      if (r.overflow && r.overflow.items && r.overflow.items.length) {
        notes[action.fieldId] = '档案还有 ' + r.overflow.items.length + ' 个未填（页面最多 ' +
          (r.overflow.max != null ? r.overflow.max : '?') + ' 个）';
      }
      return {
        fieldId: action.fieldId, op: action.op, ok: !!r.ok, method: 'agent', reason: reason,
        via: r.via, low: !!r.low, steps: r.steps, overflow: r.overflow,
      };
    }

    function loginBoxed(el) { return !!el && loginBox(el); }

    async function fillOne(action) {
      var el = elOfField(action.fieldId);
      if (loginBoxed(el)) return { fieldId: action.fieldId, op: action.op, ok: false, reason: FILL_TEXT.login };
      var taskInfo = null;
      if (agent && memberFn('runField', agent) && typeof agentTaskFor === 'function') {
        try { taskInfo = agentTaskFor(action, raw); } catch (e) { taskInfo = null; }
      }
      var r;
      if (taskInfo && taskInfo.direct) r = await runAgent(taskInfo, action);
      else {
        r = await runAction(action);
        if (!r.ok && taskInfo && !r.rejected && !/^blocked/.test(r.reason || '') && !abortLatched()) {
          await cleanupField();
          var rule = r.reason;
          r = await runAgent(taskInfo, action);
          r.rule = rule;
        }
      }
      if (!r.ok) await cleanupField();
      return r;
    }

    var results = [];
    var doneInDialog = new Set();
    var dialogStatus = [];
    var skipped = [];

    // ---- Adds, and the dialogs they open.
    var adds = plan.actions.filter(function (a) { return a.op === 'add_entry'; });
    var failedLists = new Set();
    var dialogOpen = '';
    var before = new Set(s.fields.map(function (f) { return f.id; }));

    function shownEntries(list, btn) {
      var sc = scan();
      var n = (sc.page.entries && sc.page.entries[list]) || 0;
      var b = btn && btn.wid ? find({ wid: btn.wid }) : null;
      var icon = b ? iconAddCount(b) : null;
      return Math.max(n, typeof icon === 'number' ? icon : 0);
    }

    function dialogClosed(dlg) {
      if (!dlg.isConnected || !vis(dlg)) return true;
      return !Array.prototype.some.call(dlg.querySelectorAll('input,textarea'), function (e) {
        return vis(e) && !isHiddenInput(e);
      });
    }

    // countBefore: the entries the list showed before the add button was pressed (the open dialog's
    // own fields would count as one more).
    async function fillDialog(add, dlg, countBefore) {
      var list = listOfRef(add.source_ref);
      var k = Number(dlg.getAttribute(MARK.entry));
      if (!isFinite(k)) k = 0;
      var sc = scan();
      var dlgFields = sc.fields.filter(function (f) { return inside(elOfField(f.id), dlg); });
      var ids = new Set(dlgFields.map(function (f) { return f.id; }));
      var note = '';
      if (plan0) {
        dlgFields.forEach(function (f) { if (items) delete items[f.id]; });
        extend(sc.fields);
        var missing = dlgFields.filter(function (f) { return !(items && items[f.id]) && !f.hidden; });
        if (missing.length) {
          var sup = await ask(missing, { buttons: [], entries: {} });
          addCounts(sup.info);
          if (sup.plan && memberFn('itemsById', AI)) {
            var more = AI.itemsById(sup.plan, sup.refMap) || {};
            Object.keys(more).forEach(function (id) { if (more[id] && more[id].src && !items[id]) items[id] = more[id]; });
          } else {
            note = supplementNote(sup.info && sup.info.reason);
          }
        }
        dlgFields.forEach(function (f) {
          var it = items && items[f.id];
          if (it && it.src && listOfRef(it.src) === list) items[f.id] = Object.assign({}, it, { src: it.src.replace(/\[\d+\]/, '[' + k + ']') });
        });
      }
      var dplan = merge(sc.fields, sc.page, true);
      var acts = dplan.actions.filter(function (a) { return (a.op === 'fill' || a.op === 'select') && ids.has(a.fieldId); });
      for (var i = 0; i < acts.length; i++) {
        if (abortLatched()) break;
        results.push(await fillOne(acts[i]));
        doneInDialog.add(acts[i].fieldId);
      }
      var present = await tickPresent(dlg, list, k);
      var t = add.target || {};
      var secName = t.sec || t.text || list;
      var entries = dplan.status.filter(function (st) { return ids.has(st.id); }).map(function (st) {
        var e = Object.assign({}, st, { section: secName + ' 第' + (k + 1) + '条' });
        if (note) e.reason = noteReason(note, st.reason);
        return e;
      });
      if (present) entries.push(present);

      // The dialog's own save; it counts only when the list shows one entry more than before.
      var reason = '';
      var unsaved = '';
      if (!modalSaveButton(dlg)) reason = FILL_TEXT.noSave;
      else {
        var saved = await saveDialogEntry(dlg, function () { return shownEntries(list, add.target); }, countBefore);
        if (!saved.ok && !dialogClosed(dlg)) reason = FILL_TEXT.notClosed;
        else if (!saved.ok) unsaved = FILL_TEXT.unconfirmed;
      }
      unsaved = reason || unsaved;
      if (unsaved) {
        entries = entries.map(function (e) {
          if (e.state === '未填' || e.state === '需补充') return e;
          return Object.assign({}, e, { state: '不确定', reason: unsaved + (e.reason ? '；' + e.reason : '') });
        });
      }
      dialogStatus.push.apply(dialogStatus, entries);
      return reason;
    }

    for (var ai2 = 0; ai2 < adds.length; ai2++) {
      var add = adds[ai2];
      var list = listOfRef(add.source_ref);
      if (failedLists.has(list) || dialogOpen) { skipped.push({ add: add, dialog: dialogOpen }); continue; }
      if (plan0 && add.target && add.target.wid && !add.target.sec && refs && refs[add.target.wid] && refs[add.target.wid].section) {
        add = Object.assign({}, add, { target: Object.assign({}, add.target, { sec: refs[add.target.wid].section }) });
      }
      var shownBefore = shownEntries(list, add.target);
      var r = await runAction(add);
      var dlg = r.dlg;
      var stored = Object.assign({}, r);
      delete stored.dlg;
      results.push(stored);
      if (!r.ok) { failedLists.add(list); await cleanupField(); }
      else if (r.modal && dlg) dialogOpen = await fillDialog(add, dlg, shownBefore);
      if (abortLatched()) break;
      await sleep(FILL_WAIT.betweenAdds);
    }

    if (adds.length) {
      s = scan();
      var supNote = '';
      var fresh = [];
      if (plan0) {
        extend(s.fields);
        fresh = s.fields.filter(function (f) {
          return !before.has(f.id) && !f.hidden && !(items && items[f.id]) && !doneInDialog.has(f.id);
        });
        if (fresh.length) {
          var sup2 = await ask(fresh, { buttons: [], entries: s.page.entries });
          addCounts(sup2.info);
          if (sup2.plan && memberFn('itemsById', AI)) {
            var more2 = AI.itemsById(sup2.plan, sup2.refMap) || {};
            Object.keys(more2).forEach(function (id) {
              var it = more2[id];
              if (!it || !it.src || items[id]) return;
              var el = elOfField(id);
              var host = el && el.closest('[' + MARK.entry + ']');
              var f = s.fields.find(function (x) { return x.id === id; });
              if (/\[\d+\]\./.test(it.src)) {
                var k2 = null;
                if (host) { k2 = Number(host.getAttribute(MARK.entry)); if (!isFinite(k2)) k2 = 0; }
                else if (f && !before.has(id) && reliableSection(s.fields, f.section)) k2 = f.entryIndex;
                if (k2 != null) it = Object.assign({}, it, { src: it.src.replace(/\[\d+\]/, '[' + k2 + ']') });
              }
              items[id] = it;
            });
          } else supNote = supplementNote(sup2.info && sup2.info.reason);
        }
      }
      plan = merge(s.fields, s.page, true);
      if (supNote) {
        var freshIds = new Set(fresh.map(function (f) { return f.id; }));
        plan.status = plan.status.map(function (st) {
          return freshIds.has(st.id) ? Object.assign({}, st, { reason: noteReason(supNote, st.reason) }) : st;
        });
      }
    }

    // ---- Main pass.
    var status = plan.status.slice();
    var loginIds = new Set();
    plan.actions.forEach(function (a) {
      if ((a.op === 'fill' || a.op === 'select') && loginBoxed(elOfField(a.fieldId))) loginIds.add(a.fieldId);
    });
    status = status.map(function (st) {
      return loginIds.has(st.id) ? Object.assign({}, st, { state: '未填', reason: FILL_TEXT.login }) : st;
    });
    for (var mi = 0; mi < plan.actions.length; mi++) {
      var a = plan.actions[mi];
      if (a.op === 'add_entry' || a.op === 'click' || loginIds.has(a.fieldId) || doneInDialog.has(a.fieldId)) continue;
      if (abortLatched()) break;
      results.push(await fillOne(a));
      if (abortLatched()) break;
    }
    if (!abortLatched()) {
      var inline = await tickPresentInline();
      if (inline && inline.length) status = status.concat(inline);
      await verifyPass(plan, results, fillOne);
    }
    status = status.map(function (st) {
      var e = st;
      if (lowIds.has(st.id)) e = Object.assign({}, e, { confidence: 'low', reason: (e.reason ? e.reason + '；' : '') + FILL_TEXT.lowCheck });
      if (notes[st.id]) e = Object.assign({}, e, { reason: (e.reason ? e.reason + '；' : '') + notes[st.id] });
      return e;
    });
    if (dialogStatus.length) {
      var dIds = new Set(dialogStatus.map(function (d) { return d.id; }));
      status = status.filter(function (st) { return !dIds.has(st.id) && !doneInDialog.has(st.id); }).concat(dialogStatus);
    }
    skipped.forEach(function (sk) {
      var t = sk.add.target || {};
      status.push({
        id: 'add:' + sk.add.source_ref, label: (t.sec || '') + ' 第' + (itemOfRef(sk.add.source_ref) + 1) + '条',
        section: '', state: '需补充',
        reason: sk.dialog ? sk.dialog + '；' + FILL_TEXT.dialogSkip : FILL_TEXT.noInputs,
      });
    });

    // ---- Summary and panel.
    var summary = C.reviewSummary(status, results);
    var lines = [aiLine(ai, plan.stats)];
    if (stats.calls > 0) lines.push('逐栏 AI：' + stats.calls + ' 步，约 ¥' + Number(stats.cost || 0).toFixed(3) + '。');
    if (decide && stats.disabled) lines.push('逐栏 AI 已停用（' + String(stats.disabled).slice(0, 30) + '），其余按规则。');
    var head = lines.join('') + summary.headline;
    if (abortLatched()) head = pauseLine(abortLatched()) + head;
    summary.headline = head;
    summary.ai = ai;
    summary.agent = Object.assign({}, counts, stats);
    renderReview(summary);
    return {
      summary: summary, results: results, adds: adds.length, expands: clicks.length, ai: ai,
      stats: plan.stats || null,
      agent: { steps: stats.calls, calls: stats.calls, cost: stats.cost, disabled: stats.disabled, fields: counts.fields, ok: counts.ok },
    };
  }

  // The review panel: every row is text; the page's own markup never enters it.
  function renderReview(summary) {
    var C = core();
    var colors = (summary && summary.colors) || C.COLORS;
    var old = document.getElementById(REVIEW_ID);
    if (old) old.remove();
    var panel = document.createElement('div');
    panel.id = REVIEW_ID;
    panel.setAttribute(MARK.ui, '1');
    panel.style.cssText = 'position:fixed;right:20px;top:70px;z-index:2147483646;width:340px;max-height:72vh;' +
      'overflow:auto;background:#fff;color:#202124;border-radius:12px;box-shadow:0 8px 28px rgba(0,0,0,.28);' +
      'font:13px/1.5 -apple-system,"PingFang SC",sans-serif;padding:12px 14px;';
    var head = document.createElement('div');
    head.style.cssText = 'font-weight:600;margin-bottom:8px;padding-right:18px;';
    head.textContent = String(summary.headline || '');
    head.setAttribute('data-zorvel-headline', '1');
    panel.appendChild(head);

    var legend = document.createElement('div');
    legend.style.marginBottom = '8px';
    LEGEND_ORDER.forEach(function (state) {
      var sp = document.createElement('span');
      sp.style.marginRight = '10px';
      sp.setAttribute('data-zorvel-count', state);
      var dot = document.createElement('b');
      dot.style.color = colors[state];
      dot.textContent = '●';
      sp.appendChild(dot);
      sp.appendChild(document.createTextNode(' ' + state + ' ' + ((summary.counts && summary.counts[state]) || 0)));
      legend.appendChild(sp);
    });
    panel.appendChild(legend);

    var rows = (summary.items || []).map(function (it, i) { return { it: it, i: i }; });
    rows.sort(function (a, b) {
      return (REVIEW_ORDER.indexOf(a.it.state) - REVIEW_ORDER.indexOf(b.it.state)) || (a.i - b.i);
    });
    rows.forEach(function (row) {
      var it = row.it;
      var color = colors[it.state] || '#5f6368';
      var div = document.createElement('div');
      div.style.cssText = 'padding:3px 0;border-top:1px solid #f1f3f4;cursor:pointer;';
      div.setAttribute('data-zorvel-row', it.state);
      if (it.needCheck) {
        var star = document.createElement('b');
        star.style.cssText = 'color:' + colors['不确定'] + ';font-weight:700;';
        star.textContent = '★ ';
        div.appendChild(star);
      }
      var dot = document.createElement('b');
      dot.style.color = color;
      dot.textContent = '● ';
      div.appendChild(dot);
      div.appendChild(document.createTextNode((it.section ? it.section + ' · ' : '') + (it.label || FILL_TEXT.noLabel) +
        ' — ' + it.state + (it.reason ? '（' + it.reason + '）' : '')));
      var el = it.id != null ? find({ wid: String(it.id) }) : null;
      if (el) {
        var host = el.closest(REVIEW_HOST_SEL) || el;
        host.style.outline = '2px solid ' + color;
        host.style.outlineOffset = '2px';
        div.addEventListener('click', function () {
          try { el.scrollIntoView({ block: 'center', inline: 'center' }); } catch (e) { /* detached */ }
          try { el.focus(); } catch (e) { /* not focusable */ }
        });
      }
      panel.appendChild(div);
    });

    var close = document.createElement('span');
    close.style.cssText = 'position:absolute;top:8px;right:12px;cursor:pointer;color:#5f6368;';
    close.textContent = '✕';
    close.setAttribute('data-zorvel-close', '1');
    close.addEventListener('click', function () { panel.remove(); });
    panel.appendChild(close);
    (document.documentElement || document.body).appendChild(panel);
    return panel;
  }

  // A scripted case: the whole fill, or a list of actions run one by one; check is a script text
  // the case brings and that the page evaluates, its JSON answer parsed.
  function selftest(c, profile) {
    return withSelftest(function () { return selftestCase(c || {}, profile); });
  }

  async function selftestCase(c, profile) {
    function check() {
      try {
        var v = (0, eval)(String(c.check || 'JSON.stringify({ok:true})'));
        return typeof v === 'string' ? JSON.parse(v) : v;
      } catch (e) {
        return { ok: false, err: errMsg(e) };
      }
    }
    if (c.fill_page) {
      var r = await fillPage(profile);
      var ck = check();
      return { id: c.id, ok: !!(ck && ck.ok), ai: r.ai, adds: r.adds, stats: r.stats, counts: r.summary.counts, check: ck };
    }
    var steps = [];
    var native = false;
    var acts = c.actions || [];
    for (var i = 0; i < acts.length; i++) {
      var st;
      try { st = await run(acts[i], profile || {}); } catch (e) { st = { ok: false, reason: FILL_TEXT.threw + errMsg(e) }; }
      steps.push({ op: acts[i].op, ok: !!st.ok, method: st.method, reason: st.reason });
      if (st.method === 'native') native = true;
      if (!st.ok) break;
    }
    var chk = check();
    var stepsOk = c.expect_reason != null
      ? steps.some(function (x) { return !x.ok && x.reason === c.expect_reason; })
      : steps.every(function (x) { return x.ok; });
    return { id: c.id, ok: !!(chk && chk.ok) && stepsOk, steps: steps, native: native, check: chk };
  }

  window.__zorvelExec.fillPage = fillPage;
  window.__zorvelExec.requestPlan = requestPlan;
  window.__zorvelExec.aiCall = aiCall;
  window.__zorvelExec.agentTaskFor = agentTaskFor;
  window.__zorvelExec.agentRoot = agentRoot;
  window.__zorvelExec.agentEnv = agentEnv;
  window.__zorvelExec.inLoginBox = inLoginBox;
  window.__zorvelExec.renderReview = renderReview;
  window.__zorvelExec.selftest = selftest;
})();
