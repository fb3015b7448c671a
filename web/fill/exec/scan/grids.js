import { inUi } from '../../shared/dom.js';
import {
  BUTTON_TEXT_SEL, CONTROL_TAG_RE, GRID_ALIGN_MIN, GRID_BAND_OVERLAP, GRID_CELL_CLIMB, GRID_HEADER_CLIMB, GRID_HEADER_DEPTH,
  GRID_HEAD_TEXT_MAX, GRID_SIDE_SLACK, LIVE_INPUT_SEL, ORDINAL_TEXT_RE, STAR_RE, TABLE_SEL,
} from '../tables/scan.js';
import { passMemoized } from '../dom.js';
import { cleanLabel, widgetBox } from './kinds.js';

// ---- Page scan: subforms laid out as grids of plain elements -----------------------------------
// A header row of column names over rows of unlabelled controls, whatever the elements: divs in
// flex rows, lists of items, a CSS grid whose rows are only drawn. Told by structure and geometry:
// a detail row is a line of sibling cells side by side, each holding one control and no text of
// its own (or nothing, an ordinal, a button); its header is the nearest line above it, among its
// siblings or in a block just before its own, of cells with texts and no control. Each control is
// named by the header cell drawn over it. A grid whose columns do not line up with its header for
// sure names none of its controls: a wrong column is worse than an empty field.

function rectOf(e) { return e.getBoundingClientRect(); }
function drawn(e) { return !inUi(e) && e.getClientRects().length > 0; }
// Kept per element for the pass: the blocks around every field are asked about again and again.
function liveCount(e) {
  if (e.matches && e.matches(LIVE_INPUT_SEL)) return 1;
  return passMemoized(liveCount, e, function () { return e.querySelectorAll(LIVE_INPUT_SEL).length; });
}

// A text the page draws in `box` that is a word of its own: not a control's, a button's or a
// widget's (a select's shown choice), nor a required mark or an ordinal. Such a text beside a
// control is its label, and the block is no cell of a grid.
function ownWords(box) { return passMemoized(ownWords, box, function () { return wordsIn(box); }); }

function wordsIn(box) {
  if (CONTROL_TAG_RE.test(box.tagName)) return '';
  // A control's own texts are never a word of the box's (spoken below): its subtree is not walked,
  // so a select of many thousand options costs the walk nothing.
  var walker = document.createTreeWalker(box, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, function (n) {
    if (n.nodeType !== 1) return NodeFilter.FILTER_ACCEPT;
    return CONTROL_TAG_RE.test(n.tagName) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_SKIP;
  });
  for (var n = walker.nextNode(); n; n = walker.nextNode()) {
    var t = n.nodeValue.replace(/\s+/g, ' ').trim();
    if (!t || (STAR_RE.test(t) && t.length === 1) || ORDINAL_TEXT_RE.test(t)) continue;
    var p = n.parentElement;
    if (!p || !p.getClientRects().length || spoken(p, box)) continue;
    return t;
  }
  return '';
}

// Whether p lies inside a control, a button or a widget's own box, up to `box`.
function spoken(p, box) {
  for (var x = p; x && x !== box.parentElement; x = x.parentElement) {
    if (CONTROL_TAG_RE.test(x.tagName) || x.matches(BUTTON_TEXT_SEL) || widgetBox(x)) return true;
  }
  return false;
}

function vOverlap(a, b) { return Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top); }
function hOverlap(a, b) { return Math.min(a.right, b.right) - Math.max(a.left, b.left); }

// The drawn children of `parent` cut into lines: children that overlap the line's first one
// vertically by GRID_BAND_OVERLAP of the lower height join it. Each line: {els, rects}.
function linesOf(parent) {
  return passMemoized(linesOf, parent, function () {
    var lines = [];
    Array.prototype.forEach.call(parent.children, function (c) {
      if (!drawn(c)) return;
      var r = rectOf(c), last = lines[lines.length - 1];
      if (last && vOverlap(last.rects[0], r) >= GRID_BAND_OVERLAP * Math.min(last.rects[0].height, r.height)) {
        last.els.push(c); last.rects.push(r);
      } else lines.push({ els: [c], rects: [r] });
    });
    return lines;
  });
}

// The line of `parent` that holds its child `cell`, or undefined.
function lineOf(parent, cell) {
  var at = passMemoized(lineOf, parent, function () {
    var m = new Map();
    linesOf(parent).forEach(function (l) { l.els.forEach(function (c) { m.set(c, l); }); });
    return m;
  });
  return at.get(cell);
}

// Whether a line's cells stand side by side, left to right, without covering each other.
function sideBySide(line) {
  for (var i = 1; i < line.rects.length; i++) if (line.rects[i].left < line.rects[i - 1].right - GRID_SIDE_SLACK) return false;
  return line.els.length >= 2;
}

// A header line: two cells with texts at least, no control, every text short.
function headerLine(line) {
  if (!sideBySide(line)) return false;
  var named = 0;
  for (var i = 0; i < line.els.length; i++) {
    var c = line.els[i];
    if (liveCount(c)) return false;
    var t = ownWords(c) ? c.innerText.replace(/\s+/g, ' ').trim() : '';
    if (t.length > GRID_HEAD_TEXT_MAX) return false;
    if (t) named++;
  }
  return named >= 2;
}

// A detail line: cells side by side, two of them with one control each; every cell holds one
// control at most and no words of its own.
function detailGridLine(line) {
  if (!sideBySide(line)) return false;
  var held = 0;
  for (var i = 0; i < line.els.length; i++) {
    var n = liveCount(line.els[i]);
    if (n > 1 || ownWords(line.els[i])) return false;
    held += n;
  }
  return held >= 2;
}

// The one line of an element that is a row of its own (its drawn children on one line), else null.
function rowLine(e) {
  var lines = linesOf(e);
  return lines.length === 1 ? lines[0] : null;
}

// The last header line inside `box` within GRID_HEADER_DEPTH levels (a head block around its row).
function headerInside(box, depth) {
  var own = rowLine(box);
  if (own && headerLine(own)) return own;
  if (depth <= 0) return null;
  for (var c = box.lastElementChild; c; c = c.previousElementSibling) {
    if (!drawn(c)) continue;
    var h = headerInside(c, depth - 1);
    if (h) return h;
  }
  return null;
}

// The header before the row element `row` among its siblings: over the earlier rows of entries
// (a sibling holding controls) when skipEntries, up to the first sibling with words that is no
// header. The rows of one grid share the answer: it is kept per row for the pass, so a grid of
// many rows is walked once.
function headerBefore(row, skipEntries) {
  var known = skipEntries ? passMemoized(headerBefore, 'rows', function () { return new Map(); }) : new Map();
  var walked = [], found = null;
  for (var s = row.previousElementSibling; s; s = s.previousElementSibling) {
    if (known.has(s)) { found = known.get(s); break; }
    if (!drawn(s)) continue;
    if (liveCount(s)) { if (!skipEntries) break; walked.push(s); continue; }
    found = headerInside(s, GRID_HEADER_DEPTH);
    if (found || ownWords(s)) break;
  }
  walked.forEach(function (w) { known.set(w, found); });
  return found;
}

// The header line of the detail line `line` of `parent`: a line above it among the same
// children (a CSS grid draws its rows only), else a header before the row element or before one
// of the GRID_HEADER_CLIMB blocks around it. Returns {line, box}: box holds header and row.
function headerOf(parent, line) {
  var lines = linesOf(parent);
  for (var i = lines.indexOf(line) - 1; i >= 0; i--) {
    if (headerLine(lines[i])) return { line: lines[i], box: parent };
    if (!detailGridLine(lines[i])) break;
  }
  return passMemoized(headerOf, parent, function () {
    for (var a = parent, k = 0; a && a !== document.body && k <= GRID_HEADER_CLIMB; a = a.parentElement, k++) {
      var h = headerBefore(a, k === 0);
      if (h) return { line: h, box: a.parentElement };
      if (k > 0 && a.previousElementSibling && liveCount(a.previousElementSibling)) return null;
    }
    return null;
  });
}

// Each control cell of `line` with the header cell drawn over it: the one it overlaps by
// GRID_ALIGN_MIN of the wider of the two at least, each header cell taken once. {cols, some}:
// cols null when a control's column cannot be read for sure; some, whether any control lines up
// with a header cell at all (when none does, the line above is no header of these controls: a
// title and a hint side by side over a row of boxes).
function gridColumns(line, head) {
  var taken = new Set(), out = new Map(), some = false, sure = true;
  for (var i = 0; i < line.els.length; i++) {
    if (!liveCount(line.els[i])) continue;
    var r = line.rects[i], hit = -1, hits = 0;
    for (var j = 0; j < head.els.length; j++) {
      var ov = hOverlap(r, head.rects[j]) / Math.max(1, Math.max(r.width, head.rects[j].width));
      if (ov >= GRID_ALIGN_MIN) { hit = j; hits++; }
    }
    var t = hits === 1 ? cleanLabel(head.els[hit].innerText.replace(/\s+/g, ' ').trim()) : '';
    if (hits === 1) some = true;
    if (!t || taken.has(hit)) { sure = false; continue; }
    taken.add(hit);
    out.set(line.els[i], t);
  }
  return { cols: sure ? out : null, some: some };
}

/**
 * The grid around control e: null when e is no cell of a detail row under a header; else
 * {label, box}: label the column's name ('' when the grid's columns cannot be read for sure), box
 * the element holding the header and the rows. Tables are the table rule's.
 */
export function gridColumn(e) {
  return passMemoized(gridColumn, e, function () { return gridColumnOf(e); });
}

function gridColumnOf(e) {
  if (e.closest(TABLE_SEL) || inUi(e)) return null;
  var cell = e;
  for (var i = 0; i < GRID_CELL_CLIMB && cell.parentElement && cell.parentElement !== document.body; i++, cell = cell.parentElement) {
    if (cell !== e && (liveCount(cell) > 1 || ownWords(cell))) return null;
    var parent = cell.parentElement;
    var line = lineOf(parent, cell);
    if (!line || line.els.length < 2) continue;
    if (!detailGridLine(line)) {
      // A control beside its own buttons (a box and its clear mark) is one cell: look further up.
      if (line.els.some(function (c) { return c !== cell && (liveCount(c) || ownWords(c)); })) return null;
      continue;
    }
    var head = headerOf(parent, line);
    if (!head) return null;
    var cols = gridColumns(line, head.line);
    if (!cols.some) return null;
    return { label: cols.cols ? cols.cols.get(cell) || '' : '', box: head.box };
  }
  return null;
}
