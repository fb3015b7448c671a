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
        var key = e.getAttribute('name') || e.closest(RADIO_GROUP_SEL) || e.parentElement;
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
      var host = g.host || first.closest(RADIO_GROUP_SEL) || first.parentElement;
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
})();
