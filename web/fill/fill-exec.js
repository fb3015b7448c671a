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
  var HEADING_SEL = 'h1,h2,h3,h4,[class*="title"],[class*="Title"],[class*="header"],div,span,p';
  // Texts that mark a field as required or optional, never a section.
  var HEADING_MARK_RE = /^(?:必填|选填|非必填|可选|required|optional)$/i;
  var HEADING_TRAIL_RE = /\s*(?:必填|选填)$/;
  // Class texts of section headings: section-title, card-header, group_name...; "title" as a word;
  // a "-title" word end.
  var HEADING_CLASS_RE = /(?:section|module|group|block|card|part|header)[-_]?(?:title|header|name)|(?:^|[\s_-])title(?:$|\s)|-title\b/i;
  // Headings that carry no class at all: short texts that name a form section.
  var STRUCT_HEADING_RE = /^(?:联系方式|求职意向|期望.{0,4}|\S{0,8}(?:信息|经历|经验|背景|情况|成果|技能|能力|证书|奖项|荣誉|作品|论文|专著|著作|出版物|实践|活动|附件|评价|其他))$/;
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

  // The page's section headings in document order, each with its cleaned text.
  function collectHeadings() {
    var out = [];
    document.querySelectorAll(HEADING_SEL).forEach(function (e) {
      var byTag = /^H\d$/.test(e.tagName);
      var byClass = HEADING_CLASS_RE.test(cls(e));
      // Only a leaf can be a structural heading: skip big containers before reading their text.
      if (!byTag && !byClass && e.children.length) return;
      if (inUi(e) || holdsInput(e) || isItemTitle(e)) return;
      var text = ownText(e);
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
    var type = e.tagName === 'INPUT' ? (e.getAttribute('type') || 'text').toLowerCase() : '';
    if (SKIP_INPUT_TYPES.indexOf(type) >= 0) return false;
    if (STYLED_INPUT_TYPES.indexOf(type) >= 0) {
      return !isHiddenInput(e.closest('label') || e.parentElement || e);
    }
    return !isHiddenInput(e);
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

  function describeField(e, wid, label, section, region, entryIndex) {
    var d = domDesc(e) || { cls: '', role: '', ariaAutocomplete: '' };
    var kind = kindOf(e);
    var f = {
      cls: d.cls, role: d.role, ariaAutocomplete: d.ariaAutocomplete,
      id: wid,
      label: label,
      placeholder: e.getAttribute('placeholder') || '',
      section: section,
      kind: kind,
      entryIndex: entryIndex,
    };
    if (region) f.regionEntry = region.entry;
    f.required = isRequired(e, label);
    if (e.tagName === 'SELECT') {
      f.options = Array.prototype.map.call(e.options, function (o) { return o.text.trim(); }).filter(Boolean);
    }
    f.typeable = kind === 'date' && !e.readOnly;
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

    document.querySelectorAll(INPUT_SEL).forEach(function (e) {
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
      var placeholder = e.getAttribute('placeholder') || '';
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

    groups.forEach(function (g) {
      var first = g.radios[0];
      var host = first.closest(RADIO_GROUP_SEL) || first.parentElement;
      var label = labelOf(host);
      var region = regionOf(host);
      var f = {
        id: widOf(host, seen),
        required: g.radios.some(function (r) { return r.required; }) || isRequired(host, label),
        label: label,
        section: headingOf(host, headings),
        kind: 'radio',
        options: g.radios.map(function (r) { return ownText(r.closest('label') || r.parentElement); }).filter(Boolean),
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

  function sleep(ms) { return new Promise(function (r) { setTimeout(r, ms); }); }
  function errMsg(e) { return String(e && e.message != null ? e.message : e); }
  function fn(name, holder) { return holder && typeof holder[name] === 'function' ? holder[name] : null; }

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
    abortClear();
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
        return { plan: got && got.plan ? got.plan : null, info: got ? got.info || got.ai || null : null };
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
      if (plan0 && fn('itemsById', AI)) {
        try { items = AI.itemsById(plan0, plan0.refs || {}); refs = plan0.refs || {}; } catch (e) { items = null; }
      }
      if (plan0 && !items) plan0 = null;
    } else if (aiOn) {
      ai.state = 'failed';
      ai.reason = FILL_TEXT.aiUnavailable;
    }

    function merge(fields, page, noAdds) {
      if (plan0 && fn('mergePlan', AI)) {
        return AI.mergePlan(fields, prof, plan0, items, refs, { noAdds: noAdds, pageEntries: page.entries });
      }
      return C.buildPlan(fields, prof, noAdds ? {} : page);
    }
    function extend(fields) { if (plan0 && fn('extendItems', AI)) items = AI.extendItems(items, fields) || items; }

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
    if (aiOn && agent && fn('makeHybridDecide', agent) && aiStep) {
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

    function loginBoxed(el) {
      try { return !!el && typeof inLoginBox === 'function' && inLoginBox(el); } catch (e) { return false; }
    }

    async function fillOne(action) {
      var el = elOfField(action.fieldId);
      if (loginBoxed(el)) return { fieldId: action.fieldId, op: action.op, ok: false, reason: FILL_TEXT.login };
      var taskInfo = null;
      if (agent && fn('runField', agent) && typeof agentTaskFor === 'function') {
        try { taskInfo = agentTaskFor(action, s.fields); } catch (e) { taskInfo = null; }
      }
      var r;
      if (taskInfo && taskInfo.direct) r = await runAgent(taskInfo, action);
      else {
        r = await runAction(action);
        if (!r.ok && taskInfo && !r.rejected && !/^blocked/.test(r.reason || '') && !abortReason()) {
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

    async function fillDialog(add, dlg) {
      var list = listOfRef(add.source_ref);
      var k = Number(dlg.getAttribute(MARK.entry));
      if (!isFinite(k)) k = 0;
      var countBefore = shownEntries(list, add.target);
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
          if (sup.plan && fn('itemsById', AI)) {
            var more = AI.itemsById(sup.plan, refs) || {};
            Object.keys(more).forEach(function (id) { if (more[id] && more[id].source && !items[id]) items[id] = more[id]; });
          } else {
            note = supplementNote(sup.info && sup.info.reason);
          }
        }
        dlgFields.forEach(function (f) {
          var it = items && items[f.id];
          if (it && it.source && listOfRef(it.source) === list) it.source = it.source.replace(/\[\d+\]/, '[' + k + ']');
        });
      }
      var dplan = merge(sc.fields, sc.page, true);
      var acts = dplan.actions.filter(function (a) { return (a.op === 'fill' || a.op === 'select') && ids.has(a.fieldId); });
      for (var i = 0; i < acts.length; i++) {
        if (abortReason()) break;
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

      var saveBtn = modalSaveButton(dlg);
      var reason = '';
      if (!saveBtn) reason = FILL_TEXT.noSave;
      else {
        await clickStep(saveBtn, { fn: function () { return dialogClosed(dlg); } }, FILL_WAIT.dialogSave);
        for (var p = 0; p < FILL_WAIT.dialogPolls && !dialogClosed(dlg); p++) await sleep(FILL_WAIT.dialogPoll);
        if (!dialogClosed(dlg)) reason = FILL_TEXT.notClosed;
      }
      // A closed dialog is no proof that the entry was stored: it counts only when the list shows
      // one entry more than before.
      var unsaved = reason || (shownEntries(list, add.target) > countBefore ? '' : FILL_TEXT.unconfirmed);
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
      var r = await runAction(add);
      var dlg = r.dlg;
      var stored = Object.assign({}, r);
      delete stored.dlg;
      results.push(stored);
      if (!r.ok) { failedLists.add(list); await cleanupField(); }
      else if (r.modal && dlg) dialogOpen = await fillDialog(add, dlg);
      if (abortReason()) break;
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
          if (sup2.plan && fn('itemsById', AI)) {
            var more2 = AI.itemsById(sup2.plan, refs) || {};
            Object.keys(more2).forEach(function (id) {
              var it = more2[id];
              if (!it || !it.source || items[id]) return;
              var el = elOfField(id);
              var host = el && el.closest('[' + MARK.entry + ']');
              var f = s.fields.find(function (x) { return x.id === id; });
              if (/\[\d+\]\./.test(it.source)) {
                var k2 = null;
                if (host) { k2 = Number(host.getAttribute(MARK.entry)); if (!isFinite(k2)) k2 = 0; }
                else if (f && !before.has(id) && reliableSection(s.fields, f.section)) k2 = f.entryIndex;
                if (k2 != null) it = Object.assign({}, it, { source: it.source.replace(/\[\d+\]/, '[' + k2 + ']') });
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
      if (abortReason()) break;
      results.push(await fillOne(a));
      if (abortReason()) break;
    }
    if (!abortReason()) {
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
    if (abortReason()) head = pauseLine(abortReason()) + head;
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
  async function selftest(c, profile) {
    c = c || {};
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
  window.__zorvelExec.renderReview = renderReview;
  window.__zorvelExec.selftest = selftest;
})();
