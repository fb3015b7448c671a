import { cls, inUi, isHiddenInput, vis } from '../../shared/dom.js';
import {
  COVER_ALPHA, COVER_CLOSE_MS, COVER_CLOSING_MS, COVER_DRAWN_TAGS, COVER_MASK_RE, COVER_OPACITY, COVER_POPUP_CLIMB, COVER_POPUP_RE,
  COVER_POPUP_ROLE_RE, COVER_TEXT_MAX, COVER_WIDGET_DEPTH, LIVE_INPUT_SEL,
} from '../tables/scan.js';
import { escapeSafe, pressOutside, synthClick } from './input.js';
import { pressAllElements, pressForceHits } from '../../shared/press.js';
import { alphaOf, drawnEffect, pseudoDraws, shadowOver, viewRect } from '../../shared/seen.js';
import { fieldUnseen } from '../scan/candidates.js';
import { hitlessMaybeAt } from './hitless.js';
import { untilAnswered } from './pace.js';

// ---- Covered fields ----------------------------------------------------------------------------

// The field's own widget: from the field up, while the parent holds no other control. Each step
// looks only at what the parent holds beside the block already taken, and stops at the second
// control found, so the cost follows the field's neighbourhood rather than the size of the form.
function ownWidget(e) {
  var w = e;
  var held = liveWithin(e, true, 2);
  for (var a = e.parentElement, i = 0; a && a !== document.body && i < COVER_WIDGET_DEPTH; a = a.parentElement, i++) {
    for (var c = a.firstElementChild; c && held <= 1; c = c.nextElementSibling) if (c !== w) held += liveWithin(c, true, 2 - held);
    if (held > 1) break;
    w = a;
    if (a.matches(LIVE_INPUT_SEL) && !isHiddenInput(a)) held++;
  }
  return w;
}

// How many shown controls el holds (el itself too, with self), counting no further than limit.
function liveWithin(el, self, limit) {
  var n = self && el.matches(LIVE_INPUT_SEL) && !isHiddenInput(el) ? 1 : 0;
  if (n >= limit || !el.firstElementChild) return n;
  var list = el.querySelectorAll(LIVE_INPUT_SEL);
  for (var i = 0; i < list.length && n < limit; i++) if (!isHiddenInput(list[i])) n++;
  return n;
}

// Whether the first page element hit is the field, inside it, or part of its own widget that does
// not hold it (an element around the field hit first draws over it, or the field is clipped there).
function ownOnTop(list, e, own) {
  for (var i = 0; i < list.length; i++) {
    if (inUi(list[i])) continue;
    return e.contains(list[i]) || (own.contains(list[i]) && !list[i].contains(e));
  }
  return false;
}

// Whether an element draws something a person would see instead of what lies beneath it.
function drawsOver(el) {
  var s = getComputedStyle(el);
  if (s.visibility !== 'visible' || drawnEffect(el).opacity < COVER_OPACITY) return false;
  if (COVER_DRAWN_TAGS.test(el.tagName)) return true;
  if (s.backgroundImage && s.backgroundImage !== 'none') return true;
  if (s.backdropFilter && s.backdropFilter !== 'none') return true;
  return alphaOf(s.backgroundColor) >= COVER_ALPHA;
}

// What hides the field from a person once it is scrolled into view, or null when they see it. A
// field hidden by its own styles or place (the scan's test), or whose centre stays outside the
// viewport, hides itself. At its centre the first thing drawn must be the field or its own widget
// (the block around it that holds no other control): another element that draws there covers it;
// an element around it that is met first draws over it with its ::before or ::after, or the field
// is clipped away there (it is not hit at all); an opaque box-shadow of another element covers it
// too (shadows take no hits). An overlay that lets clicks through still counts: unless the plain hit
// test meets the field or its own widget first and no such overlay can be drawn there, every
// element takes the pointer while the point is tested again.
function coverAt(e) {
  try { e.scrollIntoView({ block: 'center', inline: 'nearest', behavior: 'instant' }); } catch (err) { /* old engines */ }
  var r = viewRect(e);
  if (r.width < 1 || r.height < 1) return null;
  if (fieldUnseen(e)) return e;
  var x = r.left + r.width / 2, y = r.top + r.height / 2;
  if (x < 0 || y < 0 || x >= window.innerWidth || y >= window.innerHeight) return e;
  var own = ownWidget(e);
  var list = document.elementsFromPoint(x, y);
  var roots = pressAllElements().roots;
  if (!ownOnTop(list, e, own) || hitlessMaybeAt(x, y, roots)) {
    var undo = pressForceHits(roots);
    try { list = document.elementsFromPoint(x, y); } finally { undo(); }
  }
  var hitField = list.some(function (el) { return e === el || e.contains(el); });
  for (var i = 0; i < list.length; i++) {
    var el = list[i];
    if (inUi(el)) continue;
    if (el.contains(e) && el !== e) {
      if (!hitField || pseudoDraws(el, COVER_ALPHA)) return el;
      continue;
    }
    if (own.contains(el)) break;
    // Met outside its own box, the element is hit through its ::before or ::after.
    var b = viewRect(el);
    var inBox = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
    if (inBox ? drawsOver(el) : pseudoDraws(el, COVER_ALPHA)) return el;
  }
  return shadowOver(e, [[x, y]], own, COVER_ALPHA);
}

// Whether a person could not see the field: covered by another page element, also after a popup
// that covered it was closed. opened: the page's changes since the fill's previous field began
// (openedWatch); a cover among them is that field's list or hint box, whatever its classes, and is
// closed like a popup.
export async function coveringElement(e, opened) {
  if (!e || !e.isConnected) return null;
  var cover = coverAt(e);
  if (cover && (popupOf(cover) || openedOver(cover, e, opened))) {
    escapeSafe(document.activeElement);
    pressOutside();
    cover = await coverGone(e);
  }
  // A picker sheet (no field of its own inside) that stays open is closed as a person closes it: a
  // press on its mask.
  var popup = cover && popupOf(cover);
  var mask = popup && !holdsFields(popup) ? maskOf(popup) : null;
  if (mask && synthClick(mask) !== false) cover = await coverGone(e);
  return cover;
}

// The cover once a closed popup has gone, or the one left. The popup may take its time: while the
// page still changes it or a transition or animation runs on it (a fade, whether drawn by CSS or
// by the page's script frame by frame), the wait goes on; a cover that nothing moves any more
// after COVER_CLOSE_MS stays.
async function coverGone(e) {
  var cover = coverAt(e);
  if (!cover) return null;
  await untilAnswered(function () { return !(cover = coverAt(e)); }, COVER_CLOSE_MS, function () {
    return [popupOf(cover) || cover];
  }, COVER_CLOSING_MS);
  return cover;
}

// Whether the cover, or an element around it that is not around the field as well, was added or
// shown (its style, class or hidden attribute changed) while the watch ran.
function openedOver(cover, e, opened) {
  if (!opened) return false;
  for (var a = cover; a && a !== document.body && !a.contains(e); a = a.parentElement) if (opened.has(a)) return true;
  return false;
}

// A watch over the elements the page adds or shows from now on, outside the bundle's own UI:
// {has(element), stop()}.
export function openedWatch() {
  var seen = new Set();
  var note = function (list) {
    list.forEach(function (m) {
      if (m.type === 'childList') {
        m.addedNodes.forEach(function (n) { if (n.nodeType === 1 && !inUi(n)) seen.add(n); });
      } else if (m.target.nodeType === 1 && !inUi(m.target)) seen.add(m.target);
    });
  };
  var mo = new MutationObserver(note);
  mo.observe(document.documentElement, { subtree: true, childList: true, attributes: true, attributeFilter: ['style', 'class', 'hidden'] });
  return {
    has: function (el) { note(mo.takeRecords()); return seen.has(el); },
    stop: function () { mo.disconnect(); seen.clear(); },
  };
}

// The outermost popup-like element around el (a popper, dropdown, popup sheet or its mask), or null.
function popupOf(el) {
  var top = null;
  for (var a = el, i = 0; a && a !== document.body && i < COVER_POPUP_CLIMB; a = a.parentElement, i++) {
    if (COVER_POPUP_RE.test(cls(a)) || COVER_POPUP_ROLE_RE.test(a.getAttribute('role') || '')) top = a;
  }
  return top;
}

function holdsFields(el) {
  return Array.prototype.some.call(el.querySelectorAll(LIVE_INPUT_SEL), function (x) { return !isHiddenInput(x) && vis(x); });
}

// The mask of a popup: the popup itself when it is one, else a visible mask beside it.
function maskOf(popup) {
  if (COVER_MASK_RE.test(cls(popup))) return popup;
  var sibs = popup.parentElement ? Array.prototype.slice.call(popup.parentElement.children) : [];
  return sibs.filter(function (s) { return s !== popup && COVER_MASK_RE.test(cls(s)) && vis(s) && !inUi(s); })[0] || null;
}

// The covering element in a few words (tag and classes), for the fill's result.
export function describeCover(el) { return el.tagName.toLowerCase() + (cls(el) ? '.' + cls(el).trim().split(/\s+/).join('.') : '').slice(0, COVER_TEXT_MAX); }
