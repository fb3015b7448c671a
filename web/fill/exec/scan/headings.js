import { cls, inUi, ownText } from '../../shared/dom.js';
import { entryOrder, instructionOnly, orderPhrase, withoutInstructions } from '../../shared/instructions.js';
import {
  BUTTON_TEXT_SEL, CELL_SEL, FORM_ITEM_SEL, HEADING_CLASS_RE, HEADING_CONTROL_SEL, HEADING_MARK_RE,
  HEADING_MAX_CHARS, HEADING_ROLES, HEADING_SEL, HEADING_TAG_RE, HEADING_TRAIL_RE, HINT_MAX, INPUT_SEL, INSTRUCTION_MAX, ITEM_LABEL_RE,
  LEGEND_BLOCK_SEL, LIBRARY_HEADING_RE, LOOK_BOLD, LOOK_CLIMB, LOOK_GROUP_MIN, LOOK_INLINE_TAGS,
  LOOK_LABEL_END_RE, LOOK_LARGER, MARK, NON_LIST_SCOPES, STRUCT_HEADING_RE,
} from '../tables/scan.js';
import { core } from '../dom.js';
import { sectionNumber } from '../../shared/section-number.js';
import { passMemoized, passOpen } from '../dom.js';

// ---- Page scan: headings ----------------------------------------------------------------------

export function holdsInput(e) { return !!e.querySelector(INPUT_SEL); }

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

// A line of text that its children do not split: none, or inline text elements only.
function textLine(e) {
  return Array.prototype.every.call(e.children, function (c) { return LOOK_INLINE_TAGS.test(c.tagName) && !c.children.length; });
}

// A heading by its look and place (LOOK_* in the tables).
function isLookHeading(e, text) {
  if (LOOK_LABEL_END_RE.test(text) || e.closest(FORM_ITEM_SEL) || e.closest(CELL_SEL) || e.closest(BUTTON_TEXT_SEL)) return false;
  var a = e;
  for (var k = 0; k < LOOK_CLIMB && a.parentElement && a.parentElement !== document.body && !holdsInput(a.parentElement); k++) a = a.parentElement;
  var box = a.parentElement;
  if (!box || !holdsInput(box)) return false;
  var s = getComputedStyle(e), b = getComputedStyle(box);
  var bold = parseInt(s.fontWeight, 10) >= LOOK_BOLD && parseInt(b.fontWeight, 10) < LOOK_BOLD;
  var larger = parseFloat(s.fontSize) >= LOOK_LARGER * parseFloat(b.fontSize);
  if (!bold && !larger) return false;
  var after = Array.prototype.filter.call(box.querySelectorAll(INPUT_SEL), function (x) {
    return !!(a.compareDocumentPosition(x) & Node.DOCUMENT_POSITION_FOLLOWING) && !a.contains(x) && x.type !== 'hidden';
  });
  if (after.length < LOOK_GROUP_MIN) return false;
  var r = document.createRange();
  r.setStartAfter(a);
  r.setEndBefore(after[0]);
  return !!r.toString().replace(/\s+/g, '');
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

// Whether an input stands between two elements in document order.
function inputBetween(a, b) {
  var r = document.createRange();
  r.setStartAfter(a);
  r.setEndBefore(b);
  var box = r.commonAncestorContainer;
  var inputs = (box.nodeType === 1 ? box : box.parentElement).querySelectorAll(INPUT_SEL);
  for (var i = 0; i < inputs.length; i++) if (r.intersectsNode(inputs[i])) return true;
  return false;
}

// A hint or description line standing under a list's heading before its first field (the
// section's first paragraph, 请按时间倒序排列，最多填写3段) that orders the entries: the heading takes
// its order phrase, when it states none of its own, and the line titles nothing. A line that names
// another list, or an entry by its number (教育经历 1（由近及远）), is a heading, not a hint.
function joinsOrderHint(last, e, text) {
  var p = orderPhrase(text);
  if (!p || !last || last.el.contains(e) || inputBetween(last.el, e)) return false;
  var list = sectionScope(last.text);
  if (!isListScope(list)) return false;
  var rest = withoutInstructions(text), named = sectionScope(rest);
  if ((isListScope(named) && named !== list) || sectionNumber(rest).num != null) return false;
  if (!entryOrder(last.text)) last.text += ' ' + p.phrase;
  return true;
}

// The list headings after one that orders its entries, up to a heading of another list, take its
// order when they state none (教育经历 over its cards 教育经历 1, 教育经历 2): the order is the list's.
function spreadOrders(out) {
  var from = null;
  out.forEach(function (h) {
    var list = sectionScope(h.text);
    if (!isListScope(list)) { from = null; return; }
    if (entryOrder(h.text)) {
      var p = orderPhrase(h.text);
      from = p ? { list: list, phrase: p.phrase } : null;
    } else if (from && from.list === list) h.text += ' ' + from.phrase;
    else from = null;
  });
}

// The page's section headings in document order, each with its cleaned text. A line that is an
// instruction and nothing else (请从最高学历开始填写, （选填）) titles no block of its own; one that orders
// the entries, standing right under a heading before any field, joins that heading's text, and so
// does the order phrase of a longer hint line there.
export function collectHeadings() {
  var out = [];
  document.querySelectorAll(HEADING_SEL).forEach(function (e) {
    var byTag = HEADING_TAG_RE.test(e.tagName) || HEADING_ROLES.indexOf(e.getAttribute('role')) >= 0;
    if (e.tagName === 'LEGEND' && !(e.parentElement && e.parentElement.querySelectorAll(LEGEND_BLOCK_SEL).length >= 2)) return;
    var byClass = HEADING_CLASS_RE.test(cls(e)) || LIBRARY_HEADING_RE.test(cls(e));
    // Only a line of text can be a structural or a look heading: skip big containers before
    // reading their text.
    if (!byTag && !byClass && e.children.length && !textLine(e)) return;
    if (inUi(e) || holdsInput(e) || isItemTitle(e)) return;
    var text = headingText(e);
    if (text.length <= INSTRUCTION_MAX && instructionOnly(text)) {
      var last = out[out.length - 1];
      if (last && entryOrder(text) && !last.el.contains(e) && !inputBetween(last.el, e)) last.text += ' ' + text;
      return;
    }
    if (!byTag && text.length <= HINT_MAX && joinsOrderHint(out[out.length - 1], e, text)) return;
    if (text.length < 2 || text.length > HEADING_MAX_CHARS || HEADING_MARK_RE.test(text)) return;
    if (!byTag && !byClass && !isStructHeading(e, text) && !isLookHeading(e, text)) return;
    var prev = out[out.length - 1];
    // The inline element of a heading line already taken repeats it.
    if (prev && prev.el.contains(e) && headingText(prev.el) === text) return;
    out.push({ el: e, text: text.replace(HEADING_TRAIL_RE, ''), raw: text });
  });
  spreadOrders(out);
  return out;
}

/**
 * Headings collected earlier, when the ones around an element still stand there with the texts
 * they had (so the element's section reads from them as from headings collected now), else null.
 * One field's section is read again that way without collecting the page's headings anew.
 */
export function headingsStillAround(list, e) {
  if (!list) return null;
  if (e.closest('[' + MARK.sec + ']')) return list;
  var lo = 0, hi = list.length;
  while (lo < hi) {
    var mid = (lo + hi) >> 1;
    if (precedes(list[mid].el, e)) lo = mid + 1; else hi = mid;
  }
  var around = [list[lo - 1], list[lo]].filter(Boolean);
  var stands = around.every(function (h) { return h.el.isConnected && headingText(h.el) === h.raw; });
  return stands && (!list[lo] || !precedes(list[lo].el, e)) ? list : null;
}

// A heading that contains the element counts as preceding it.
export function precedes(h, e) {
  if (h === e) return true;
  // Within a pass the document's elements are numbered once in document order (an element inside
  // h follows it too); comparing two siblings of a flat form would otherwise walk the siblings
  // between them. Elements the numbering does not hold (in a shadow root) are compared directly.
  if (passOpen()) {
    var order = passMemoized(precedes, document, documentOrder);
    var a = order.get(h), b = order.get(e);
    if (a !== undefined && b !== undefined) return a < b;
  }
  return !!(h.compareDocumentPosition(e) & Node.DOCUMENT_POSITION_FOLLOWING);
}

function documentOrder() {
  var order = new Map();
  document.querySelectorAll('*').forEach(function (x, i) { order.set(x, i); });
  return order;
}

export function headingOf(e, headings) {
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

export function isListScope(scope) { return !!scope && NON_LIST_SCOPES.indexOf(scope) < 0; }

export function sectionScope(section) {
  return core().classifyField({ section: section, label: '' }).scope;
}
