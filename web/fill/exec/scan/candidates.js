import { VALUE_TAG_RE, cls, inUi, isHiddenInput, ownText, vis } from '../../shared/dom.js';
import { unseenWhy } from '../../shared/seen.js';
import {
  ARIA_CHECKBOX_SEL, DRAWN_SELECT_DEPTH, FIELD_SEEN, FOCUS_BOX_CLIMB, FOCUS_BOX_DISABLED_CLIMB, FOCUS_BOX_DISABLED_RE, FOCUS_BOX_INNER_SEL,
  FOCUS_BOX_MAX_HEIGHT, FOCUS_BOX_MAX_TEXT, FOCUS_BOX_MIN_HEIGHT, FOCUS_BOX_MIN_WIDTH, FOCUS_BOX_SEL,
  LIVE_INPUT_SEL, MARK, SELECT_TRIGGER_SEL, SKIP_INPUT_TYPES, STYLED_INPUT_TYPES, TRIGGER_DISABLED_RE,
  UNSEEN_SIZE, VALUE_BOX_SEL, WIDGET_DEPTH, WIDGET_MIN_SIZE, WIDGET_ROLES,
} from '../tables/scan.js';
import { markWid, nextSeq } from '../dom.js';
import { classKind } from './kinds.js';
import { labelOf } from './labels.js';
import { isValueBox } from './value-boxes.js';

// ---- Page scan: wids and candidates ---------------------------------------------------------

// Within one scan an element keeps the wid given first; one without a wid, or carrying a wid
// already handed out in this scan (a site cloned a marked block), gets a fresh one.
export function widOf(e, seen) {
  var id = e.getAttribute(MARK.id);
  if (seen.has(e)) return id;
  if (!id || seen.ids.has(id)) {
    id = 'w' + nextSeq();
    markWid(e, id);
  }
  seen.add(e);
  seen.ids.add(id);
  return id;
}

export function newSeen() { var s = new Set(); s.ids = new Set(); return s; }

export function isCandidate(e) {
  if (inUi(e) || e.matches(':disabled')) return false;
  if (!VALUE_TAG_RE.test(e.tagName)) {
    if (e.matches(ARIA_CHECKBOX_SEL)) return isAriaCheckbox(e);
    if (e.matches(SELECT_TRIGGER_SEL)) return isTrigger(e);
    return e.matches(FOCUS_BOX_SEL) ? isFocusBox(e) : e.matches(VALUE_BOX_SEL) && isValueBox(e);
  }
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

// An ARIA check box without an input: visible and enabled. One inside a native check box's label
// (a library drawing the box beside its hidden input) is that input's drawing, no box of its own.
function isAriaCheckbox(e) {
  if (!vis(e) || e.getAttribute('aria-disabled') === 'true') return false;
  var host = e.closest('label');
  return !(host && host.querySelector('input[type=checkbox]'));
}

function tabbable(e) { return (parseInt(e.getAttribute('tabindex'), 10) || 0) >= 0; }

// A select drawn as a focusable box (FOCUS_BOX_SEL): the box of a one-line control, enabled,
// with a short text and nothing editable inside, no other field's box around or inside it, and
// named by the form block it lies in (a label that is not its own text).
function isFocusBox(e) {
  if (!tabbable(e) || !vis(e) || e.getAttribute('aria-disabled') === 'true') return false;
  for (var a = e, i = 0; a && i < FOCUS_BOX_DISABLED_CLIMB; i++, a = a.parentElement) {
    if (FOCUS_BOX_DISABLED_RE.test(cls(a)) || TRIGGER_DISABLED_RE.test(cls(a))) return false;
  }
  var r = e.getBoundingClientRect();
  if (r.width < FOCUS_BOX_MIN_WIDTH || r.height < FOCUS_BOX_MIN_HEIGHT || r.height > FOCUS_BOX_MAX_HEIGHT) return false;
  if (e.querySelector(FOCUS_BOX_INNER_SEL + ',' + SELECT_TRIGGER_SEL)) return false;
  if (Array.prototype.some.call(e.querySelectorAll(FOCUS_BOX_SEL), tabbable)) return false;
  for (var b = e.parentElement, k = 0; b && k < FOCUS_BOX_CLIMB; k++, b = b.parentElement) {
    if (b.matches(SELECT_TRIGGER_SEL + ',' + ARIA_CHECKBOX_SEL) || (b.matches(FOCUS_BOX_SEL) && tabbable(b))) return false;
  }
  var text = ownText(e);
  if (text.length > FOCUS_BOX_MAX_TEXT) return false;
  var label = labelOf(e);
  return !!label && label !== text;
}

// Whether a person cannot see the box: the bundle's one visibility test, at the limits of a field,
// or a box of at most a pixel.
function unseen(e, r) {
  return r.width <= UNSEEN_SIZE || r.height <= UNSEEN_SIZE || !!unseenWhy(e, FIELD_SEEN);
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

// A native select hidden by a script that draws its own select beside it (a text box over a list
// of its options, the select itself undisplayed): the select the control e is part of the drawing
// of, or null. The drawing begins at most DRAWN_SELECT_DEPTH levels up from e and comes right after
// the select. The drawing is what a person operates; the select names the field and its options.
export function hiddenSelectDrawnBy(e) {
  if (e.tagName === 'SELECT') return null;
  var d = hiddenSelectDrawing(e);
  return d ? d.previousElementSibling : null;
}

// The drawing of a hidden native select that e lies in (its box or its list), or null.
export function hiddenSelectDrawing(e) {
  for (var a = e, i = 0; a && a !== document.body && i < DRAWN_SELECT_DEPTH; i++, a = a.parentElement) {
    var prev = a.previousElementSibling;
    if (prev && prev.tagName === 'SELECT') return !prev.disabled && isHiddenInput(prev) ? a : null;
  }
  return null;
}

/** Whether a person cannot see the field (the scan's honeypot test): unseen, and no visible widget over it. */
export function fieldUnseen(e) { return isHoneypot(e); }

export function regionOf(e) {
  var r = e.closest('[' + MARK.entry + ']');
  if (!r) return null;
  if (!r.getAttribute(MARK.region)) r.setAttribute(MARK.region, 'r' + nextSeq());
  var n = parseInt(r.getAttribute(MARK.entry), 10);
  return { name: r.getAttribute(MARK.region), entry: isNaN(n) ? 0 : n };
}
