import { cls, isHiddenInput, ownText, vis } from '../../shared/dom.js';
import {
  ARIA_CHECKBOX_SEL, CLEAR_COLOUR_RE, FOCUS_BOX_CLIMB, FOCUS_BOX_DISABLED_RE, FOCUS_BOX_INNER_SEL, LIVE_INPUT_SEL,
  RANGE_WORD_RE, SELECT_TRIGGER_SEL, TRIGGER_DISABLED_RE, VALUE_BOX_ACTION_RE, VALUE_BOX_BLOCK_CLIMB, VALUE_BOX_CLOSE_RE, VALUE_BOX_ICON_END,
  VALUE_BOX_ICON_MAX, VALUE_BOX_ICON_TEXT_RE, VALUE_BOX_MAX_CHILDREN, VALUE_BOX_MAX_HEIGHT, VALUE_BOX_MAX_TEXT,
  VALUE_BOX_MIN_HEIGHT, VALUE_BOX_MIN_WIDTH, VALUE_BOX_OUT_CLASS_RE, VALUE_BOX_OUT_SEL,
} from '../tables/scan.js';
import { labelOf } from './labels.js';

// ---- Page scan: selects drawn as a plain box ------------------------------------------------

// Another field's box around this one: a select trigger, an ARIA check box or combo box, or an
// element one tabs to.
var FIELD_BOX_SEL = SELECT_TRIGGER_SEL + ',' + ARIA_CHECKBOX_SEL + ',[role=combobox],[tabindex]:not([tabindex^="-"])';

/**
 * Whether e (VALUE_BOX_SEL) is a select drawn as a plain box: what a person sees as a one-line
 * field that opens a list or a panel on a click, with no input, role or tabindex of its own. The
 * cheap tests come first, as the scan asks this of every div and span of the page.
 */
export function isValueBox(e) {
  if (e.childElementCount > VALUE_BOX_MAX_CHILDREN) return false;
  var raw = e.textContent || '';
  if (raw.length > VALUE_BOX_MAX_TEXT * 4) return false;
  var text = raw.replace(/\s+/g, ' ').trim();
  if (!text || text.length > VALUE_BOX_MAX_TEXT || VALUE_BOX_ACTION_RE.test(text) || VALUE_BOX_CLOSE_RE.test(text)) return false;
  if (VALUE_BOX_OUT_CLASS_RE.test(cls(e)) || e.closest(VALUE_BOX_OUT_SEL)) return false;
  if (e.querySelector(FOCUS_BOX_INNER_SEL + ',' + FIELD_BOX_SEL)) return false;
  var s = getComputedStyle(e);
  if (s.display === 'inline' || s.display === 'contents' || !vis(e)) return false;
  if (!drawnAsBox(e, s)) return false;
  var r = e.getBoundingClientRect();
  if (r.width < VALUE_BOX_MIN_WIDTH || r.height < VALUE_BOX_MIN_HEIGHT || r.height > VALUE_BOX_MAX_HEIGHT) return false;
  if (!clickable(e, s, r) || disabled(e) || aroundField(e) || addonOfInput(e) || alikeRow(e)) return false;
  var label = labelOf(e);
  return !!label && label !== ownText(e) && namedInBlock(e, label);
}

// The label is read in the box's own form block: the first block around the box that holds more
// than its text holds the label and no other field. A text found outside it (the row above, a
// heading) names another field or a section, not this box.
function namedInBlock(e, label) {
  var own = e.textContent.trim();
  for (var a = e.parentElement, i = 0; a && a !== document.body && i < VALUE_BOX_BLOCK_CLIMB; i++, a = a.parentElement) {
    if (a.textContent.trim() === own) continue;
    if (a.textContent.indexOf(label) < 0 || a.querySelector(FIELD_BOX_SEL)) return false;
    return !Array.prototype.some.call(a.querySelectorAll(LIVE_INPUT_SEL), function (x) { return !isHiddenInput(x); });
  }
  return false;
}

// A border of its own on three sides at least or below (an underlined field), or a fill that
// differs from the one drawn behind it.
function drawnAsBox(e, s) {
  var sides = ['Top', 'Right', 'Bottom', 'Left'].filter(function (k) {
    return parseFloat(s['border' + k + 'Width']) >= 1 && s['border' + k + 'Style'] !== 'none' && !CLEAR_COLOUR_RE.test(s['border' + k + 'Color']);
  });
  if (sides.length >= 3 || (sides.length === 1 && sides[0] === 'Bottom')) return true;
  var bg = s.backgroundColor;
  return !CLEAR_COLOUR_RE.test(bg) && bg !== behind(e);
}

// The fill drawn behind e: the first ancestor's background that draws something (white where none).
function behind(e) {
  for (var a = e.parentElement; a; a = a.parentElement) {
    var bg = getComputedStyle(a).backgroundColor;
    if (!CLEAR_COLOUR_RE.test(bg)) return bg;
  }
  return 'rgb(255, 255, 255)';
}

// The page marks it as clickable: a pointer cursor on the box or an element inside it, or a small
// icon that ends at the box's right end (an arrow, a calendar).
function clickable(e, s, r) {
  if (s.cursor === 'pointer') return true;
  return Array.prototype.some.call(e.querySelectorAll('*'), function (x) {
    if (getComputedStyle(x).cursor === 'pointer') return true;
    var b = x.getBoundingClientRect();
    return b.width >= 1 && b.height >= 1 && b.width <= VALUE_BOX_ICON_MAX && b.height <= VALUE_BOX_ICON_MAX &&
      r.right - b.right <= VALUE_BOX_ICON_END && b.left > r.left + r.width / 2 && VALUE_BOX_ICON_TEXT_RE.test((x.textContent || '').trim());
  });
}

function disabled(e) {
  for (var a = e, i = 0; a && i < 3; i++, a = a.parentElement) {
    if (FOCUS_BOX_DISABLED_RE.test(cls(a)) || TRIGGER_DISABLED_RE.test(cls(a))) return true;
  }
  return getComputedStyle(e).cursor === 'not-allowed';
}

// Inside another field's box, or inside a box drawn like this one around the same text (the outer
// box is the field).
function aroundField(e) {
  for (var b = e.parentElement, k = 0; b && k < FOCUS_BOX_CLIMB; k++, b = b.parentElement) {
    if (b.matches(FIELD_BOX_SEL)) return true;
    if (b.textContent.trim() !== e.textContent.trim()) continue;
    var s = getComputedStyle(b);
    if (s.display !== 'inline' && drawnAsBox(b, s)) return true;
  }
  return false;
}

// Part of an input's group: a visible input in the small block the box lies in (a code button, a
// unit or a suffix drawn beside the input).
function addonOfInput(e) {
  var p = e.parentElement;
  if (!p || p.childElementCount > VALUE_BOX_MAX_CHILDREN) return false;
  return Array.prototype.some.call(p.querySelectorAll(LIVE_INPUT_SEL), function (x) { return !isHiddenInput(x); });
}

// One of a row of boxes drawn alike (tags, tabs, choice buttons): a sibling of the same element and
// class; two such boxes with a range word between them are the two ends of a range.
function alikeRow(e) {
  var c = cls(e);
  var twins = Array.prototype.filter.call(e.parentElement ? e.parentElement.children : [], function (x) {
    return x !== e && x.tagName === e.tagName && cls(x) === c;
  });
  if (!twins.length) return false;
  if (twins.length > 1) return true;
  var between = '';
  var a = twins[0].compareDocumentPosition(e) & Node.DOCUMENT_POSITION_FOLLOWING ? twins[0] : e;
  for (var n = a.nextSibling; n && n !== (a === e ? twins[0] : e); n = n.nextSibling) between += n.textContent || '';
  return !RANGE_WORD_RE.test(between.trim());
}
