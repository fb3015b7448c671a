import { VALUE_TAG_RE, cls, inUi, ownText } from '../../shared/dom.js';
import {
  ANCESTOR_DEPTH, ARIA_CHECKBOX_TEXT_MAX, BUTTON_TEXT_SEL, CHOICE_TEXT_MAX, CELL_SEL, CONTROL_TAG_RE, HEADER_CELL_SEL, INPUT_SEL,
  CHOICE_LABEL_CLIMB, LABEL_CLIMB, LABEL_MAX_CHARS, LABEL_NEAR_SEL, LEAD_DEPTH, ORDINAL_TEXT_RE,
  LIBRARY_ARIA_LABEL_RE, PLACEHOLDER_CLASS_RE, RANGE_WORD_RE, ROW_SEL, TABLE_HEADER_CLIMB, TABLE_SEL,
} from '../tables/scan.js';
import { core, passMemoized, passOpen } from '../dom.js';
import { holdsInput } from './headings.js';
import { cleanLabel, itemLabelChildren, widgetBox } from './kinds.js';
import { gridColumn } from './grids.js';

// ---- Page scan: labels ------------------------------------------------------------------------

function placeholderLike(text) {
  return !!core().uninformative({ label: text, placeholder: '' });
}

// The bundle's own elements (the review panel, an attachment card) never label a page's field.
// Never a label: a form control itself (a hidden native select's text is its options), nor the
// text inside another control's own label (a radio's or check box's option text: 男, 至今).
function optionText(c) {
  if (CONTROL_TAG_RE.test(c.tagName)) return true;
  var own = c.closest && c.closest('label');
  return !!own && own !== c && holdsInput(own);
}

// An element's text without the texts of the buttons and links in it: a bar of 取消 and 完成
// beside a text area names what the buttons do, not the field.
function textWithoutButtons(c) {
  if (c.matches(BUTTON_TEXT_SEL)) return '';
  var text = ownText(c);
  c.querySelectorAll(BUTTON_TEXT_SEL).forEach(function (b) {
    var t = ownText(b);
    if (t) text = text.replace(t, ' ');
  });
  return text.replace(/\s+/g, ' ').trim();
}

// The text of `box` outside its branch that holds e, without controls and buttons.
function textBeside(box, e) {
  var parts = [];
  box.childNodes.forEach(function (n) {
    if (n.nodeType === 3) parts.push(n.nodeValue);
    else if (n.nodeType === 1 && !inUi(n) && !n.contains(e) && !CONTROL_TAG_RE.test(n.tagName) && !holdsInput(n)) parts.push(textWithoutButtons(n));
  });
  return parts.join(' ').replace(/\s+/g, ' ').trim();
}

// The text standing before e inside a block that holds e as its only control (a row of a plain
// span and a box): the block's children before e's branch, without controls and buttons. Read in
// the nearest LEAD_DEPTH blocks only: further up it is the page's text, not the row's.
function textBefore(box, e) {
  if (widgetBox(box)) return '';
  var live = Array.prototype.filter.call(box.querySelectorAll(INPUT_SEL), function (x) { return x.type !== 'hidden'; });
  if (live.length !== 1 || live[0] !== e) return '';
  var parts = [];
  for (var n = box.firstChild; n && !(n.nodeType === 1 && n.contains(e)); n = n.nextSibling) {
    if (n.nodeType === 3) parts.push(n.nodeValue);
    else if (n.nodeType === 1 && !inUi(n) && !CONTROL_TAG_RE.test(n.tagName)) parts.push(textWithoutButtons(n));
  }
  return parts.join(' ').replace(/\s+/g, ' ').trim();
}

// A label element around the control (<label>姓名 <input></label>): its own text names it. Only a
// control is named so: a radio group's host inside an option's label is named by the group's label.
function wrapLabel(e) {
  if (!VALUE_TAG_RE.test(e.tagName)) return '';
  var w = e.closest('label');
  if (!w || inUi(w)) return '';
  var t = textBeside(w, e);
  return t && t.length <= LABEL_MAX_CHARS && !placeholderLike(t) ? cleanLabel(t) : '';
}

// ---- Subforms laid out as tables: a header row of column names over detail rows of unlabelled
// cells. Each cell is named by its column; each row is one entry of the list (counted by label).

function cellsOf(row) {
  return Array.prototype.filter.call(row.children, function (c) { return c.matches(HEADER_CELL_SEL); });
}

function textCells(row) {
  return cellsOf(row).filter(function (c) { return !!textWithoutButtons(c); }).length;
}

// A header row: no control in it, two named columns at least.
function isHeaderRow(row) { return !holdsInput(row) && textCells(row) >= 2; }

// The header row above `row`: the nearest earlier header row of its table, else the last header
// row of a table of its own that a near ancestor holds before this one.
function headerRowOf(row, table) {
  var rows = Array.prototype.filter.call(table.querySelectorAll(ROW_SEL), function (r) { return r.closest(TABLE_SEL) === table; });
  for (var j = rows.indexOf(row) - 1; j >= 0; j--) if (isHeaderRow(rows[j])) return rows[j];
  for (var a = table.parentElement, k = 0; a && k < TABLE_HEADER_CLIMB; a = a.parentElement, k++) {
    var found = null;
    a.querySelectorAll(ROW_SEL).forEach(function (r) {
      if (!table.contains(r) && r.compareDocumentPosition(table) & Node.DOCUMENT_POSITION_FOLLOWING && isHeaderRow(r)) found = r;
    });
    if (found) return found;
  }
  return null;
}

// A cell that takes part in a detail row: it holds a control or a button, or nothing, or an ordinal.
function detailCell(c) {
  var t = textWithoutButtons(c);
  return holdsInput(c) || !t || ORDINAL_TEXT_RE.test(t);
}

export function columnLabel(e) {
  var cell = e.closest(CELL_SEL);
  var row = cell && cell.parentElement && cell.parentElement.closest(ROW_SEL);
  var table = row && row.closest(TABLE_SEL);
  if (!table || inUi(table) || textBeside(cell, e)) return '';
  var cells = cellsOf(row);
  if (cells.indexOf(cell) < 0 || !cells.every(detailCell)) return '';
  var head = headerRowOf(row, table);
  if (!head) return '';
  var col = 0;
  for (var i = 0; cells[i] !== cell; i++) col += cells[i].colSpan || 1;
  var at = 0, heads = cellsOf(head);
  for (var h = 0; h < heads.length; at += heads[h].colSpan || 1, h++) {
    if (col >= at && col < at + (heads[h].colSpan || 1)) {
      var t = textWithoutButtons(heads[h]);
      return t && t.length <= LABEL_MAX_CHARS ? cleanLabel(t) : '';
    }
  }
  return '';
}

function labelCandidate(c, e, maxLen) {
  if (!c || inUi(c) || c.contains(e) || holdsInput(c) || PLACEHOLDER_CLASS_RE.test(cls(c)) || optionText(c)) return '';
  // An element the page does not draw (a picker's panel mounted hidden beside the box) names
  // nothing: its texts are the panel's, not the label of the box next to it.
  if (!c.getClientRects().length) return '';
  var t = textWithoutButtons(c);
  if (!t || t.length > maxLen || placeholderLike(t)) return '';
  return cleanLabel(t);
}

// The option text of a radio or check box: its enclosing label's, else the text of the element
// drawn right after it (a library that hides the input and draws the box beside it: layui's
// <input type=checkbox title=宣讲会><div class="layui-form-checkbox"><span>宣讲会</span></div>).
export function choiceText(e) {
  var wrap = e.closest('label');
  var wt = wrap ? ownText(wrap) : '';
  if (wt) return wt;
  var bare = bareChoiceText(e);
  if (bare) return bare;
  var next = e.nextElementSibling;
  var nt = next && !holdsInput(next) && !CONTROL_TAG_RE.test(next.tagName) ? ownText(next) : '';
  return nt && nt.length <= CHOICE_TEXT_MAX ? nt : '';
}

// The bare text right after a radio or check box outside any label, that no element holds
// (<input type=radio>男 <input type=radio>女): the next text before any element, up to
// CHOICE_TEXT_MAX characters; '' when an element comes first.
export function bareChoiceText(e) {
  if (!e || e.closest('label')) return '';
  for (var n = e.nextSibling; n; n = n.nextSibling) {
    if (n.nodeType === 1) return '';
    if (n.nodeType !== 3) continue;
    var t = n.textContent.replace(/\s+/g, ' ').trim();
    if (t) return t.length <= CHOICE_TEXT_MAX ? t : '';
  }
  return '';
}

// An ARIA check box's own words: the elements its aria-labelledby names, else its own text when
// short (a longer one is a statement to agree to, named by its block like any field).
function ariaCheckboxText(e) {
  var ids = (e.getAttribute('aria-labelledby') || '').split(/\s+/).filter(Boolean);
  var named = ids.map(function (id) { var n = document.getElementById(id); return n && !inUi(n) ? ownText(n) : ''; }).filter(Boolean).join(' ');
  if (named) return named;
  var t = ownText(e);
  return t.length <= ARIA_CHECKBOX_TEXT_MAX ? t : '';
}

// The label of the library form item around e: up to ANCESTOR_DEPTH ancestors, a child matching
// the item-label pattern outside e with an informative text.
export function itemLabelOf(e) {
  for (var a = e.parentElement, i = 0; a && i < ANCESTOR_DEPTH; i++, a = a.parentElement) {
    var labels = itemLabelChildren(a);
    for (var j = 0; j < labels.length; j++) {
      var c = labels[j];
      if (inUi(c) || c.contains(e) || holdsInput(c)) continue;
      var ct = ownText(c);
      if (ct && !placeholderLike(ct)) return cleanLabel(ct);
    }
  }
  return '';
}

// The first label of the document whose for names id (the pass indexes them all at once).
function labelFor(id) {
  if (!passOpen()) return document.querySelector('label[for="' + CSS.escape(id) + '"]');
  var index = passMemoized(labelFor, document, function () {
    var byFor = new Map();
    document.querySelectorAll('label[for]').forEach(function (l) {
      var f = l.getAttribute('for');
      if (!byFor.has(f)) byFor.set(f, l);
    });
    return byFor;
  });
  return index.get(id) || null;
}

export function labelOf(e) {
  if (e.id) {
    var forLabel = labelFor(e.id);
    if (forLabel && !inUi(forLabel)) return ownText(forLabel);
  }
  var aria = (e.getAttribute('aria-label') || '').trim();
  if (aria && !LIBRARY_ARIA_LABEL_RE.test(aria)) return aria;
  if (e.tagName !== 'INPUT' && e.getAttribute('role') === 'checkbox') return ariaCheckboxText(e);
  var type = (e.type || '').toLowerCase();
  if (e.tagName === 'INPUT' && (type === 'checkbox' || type === 'radio')) {
    var wt = choiceText(e);
    if (wt) return wt;
    for (var k = 0, p = e.parentElement; p && k < CHOICE_LABEL_CLIMB; k++, p = p.parentElement) {
      var pt = ownText(p);
      if (pt) return pt.length <= LABEL_MAX_CHARS ? pt : '';
    }
    return '';
  }
  var wrapped = wrapLabel(e);
  if (wrapped) return wrapped;
  var column = columnLabel(e);
  if (column) return column;
  // A cell of a grid is named by its column only: a grid whose columns cannot be read names none.
  var grid = gridColumn(e);
  if (grid) return grid.label;
  var item = itemLabelOf(e);
  if (item) return item;
  var a = e.parentElement;
  for (var n = 0; a && n < LABEL_CLIMB; n++, a = a.parentElement) {
    var near = a.querySelectorAll(LABEL_NEAR_SEL);
    for (var m = 0; m < near.length; m++) {
      var lt = labelCandidate(near[m], e, LABEL_MAX_CHARS);
      if (lt) return lt;
    }
    var lead = n < LEAD_DEPTH ? textBefore(a, e) : '';
    if (lead && lead.length <= LABEL_MAX_CHARS && !placeholderLike(lead)) return cleanLabel(lead);
    // In a flat block of labels and boxes the element right before the box is its label; a
    // one-character text there (至 between two ends of a range) is no label.
    var own = n === 0 && !widgetBox(a) ? labelCandidate(e.previousElementSibling, e, LABEL_MAX_CHARS) : '';
    if (own.length >= 2 && !RANGE_WORD_RE.test(own)) return own;
    var prev = labelCandidate(a.previousElementSibling, e, LABEL_MAX_CHARS);
    if (prev) return prev;
  }
  return e.getAttribute('placeholder') || '';
}
