import { arr, normText, tight, txt } from '../../shared/text.js';
import { isSubmitLike } from '../../shared/submit-like.js';
import { inUi, ownText, settleUntil, vis } from '../../shared/dom.js';
import { core, describe, domDesc } from '../dom.js';
import {
  BUTTON_LIKE_SEL, NAME_AFTER_RE, NAME_BEFORE_RE, OPTION_EXTRA_CHARS, OPTION_MAX_TEXT, OPTION_SEL, PANEL_CONFIRM_RE, POPUP_SEL, SUFFIX_ASCII_RE,
  LIST_GAP, LIST_VALUE_REFS, SUFFIX_BRACKET_RE, SUFFIX_CAMPUS_RE, SUGGEST_CLUE_RE, WAIT, WHOLE_VALUE_RE,
} from '../tables/runner.js';
import { allVisible } from './state.js';
import { DPANEL_SEL } from '../tables/dates.js';
import { hiddenSelectDrawing } from '../scan/candidates.js';
import { bareChoiceText } from '../scan/labels.js';

// ---- Option lists -------------------------------------------------------------------------------

// Short option-like visible elements (innermost of equal texts), outside near; within root when
// given (a radio group's host).
export function listOptions(near, root) {
  // Within a radio group, ARIA radios built of divs (vant's van-radio) are its options too, and
  // so are radio inputs whose option text is bare text beside them.
  var sel = root ? OPTION_SEL + ',[role=radio],input[type=radio]' : OPTION_SEL;
  return shownOptions(arr((root || document).querySelectorAll(sel)), near);
}

// Of the option-like elements (in document order), the visible ones of option length outside near,
// innermost of equal texts.
function shownOptions(elements, near) {
  var texts = [];
  var list = elements.filter(function (e) {
    if (inUi(e) || (near && near.contains(e)) || !vis(e)) return false;
    var t = choiceOptionText(e);
    if (t.length < 1 || t.length > OPTION_MAX_TEXT) return false;
    texts.push(t);
    return true;
  });
  // The list is in document order, so the elements inside e are the ones right after it: the look
  // for an inner element of the same text stops at the first element outside e.
  return list.filter(function (e, i) {
    for (var j = i + 1; j < list.length && e.contains(list[j]); j++) {
      if (texts[j] === texts[i]) return false;
    }
    return true;
  });
}

// An option's text: its own, or for a radio input the bare text beside it.
export function choiceOptionText(e) {
  return e.tagName === 'INPUT' ? bareChoiceText(e) : ownText(e);
}

// The popup containers an option may lie in: a list, dropdown, popper or picker panel, or a
// positioned child of the body (where libraries mount their popups). Page content never counts.
export function popupHost(e) {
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
export function popupOptions(exclude, near) {
  var ex = exclude instanceof Set ? exclude : new Set(exclude || []);
  return shownOptions(popupCandidates(), near).filter(function (e) {
    if (ex.has(e)) return false;
    // The list a script draws for a hidden native select lies in its drawing, beside the box.
    if (hiddenSelectDrawing(e)) return true;
    var host = popupHost(e);
    return !!host && !(near && host.contains(near) && !host.matches(POPUP_SEL + ',' + DPANEL_SEL));
  });
}

// The option-like elements of the document (in document order) that lie in something popupOptions
// may take them from, with everything inside those: the popup-like containers, the positioned
// children of the body, and the element after each native select (where a script draws a hidden select's list).
// Only these need to be looked at (their visibility, their texts): an option of the page's content
// never counts, and a form of thousands of items has thousands of them, read at every poll.
export function popupCandidates() {
  var roots = arr(document.querySelectorAll(POPUP_SEL + ',' + DPANEL_SEL));
  if (document.body) {
    roots = roots.concat(arr(document.body.children).filter(function (c) {
      var pos = getComputedStyle(c).position;
      return pos === 'fixed' || pos === 'absolute';
    }));
  }
  document.querySelectorAll('select').forEach(function (sel) { if (sel.nextElementSibling) roots.push(sel.nextElementSibling); });
  var inside = new Set();
  var last = null;
  roots.forEach(function (r) {
    if (last && last.contains(r)) return;
    last = r;
    if (r.matches(OPTION_SEL)) inside.add(r);
    r.querySelectorAll(OPTION_SEL).forEach(function (o) { inside.add(o); });
  });
  if (inside.size < 2) return Array.from(inside);
  return arr(document.querySelectorAll(OPTION_SEL)).filter(function (o) { return inside.has(o); });
}

// The option-like elements shown now (outside near), as far as a later look for the options a
// control opened can meet them: those in a popup container (popupOptions) and those inside a
// positioned element (a layer the open brings up, layerOptions). An option of the page's flat
// content is met by neither, and a long form has thousands of them, each read for its text.
export function visibleSet(near) {
  var hosted = new Set(popupCandidates());
  var memo = new Map();
  var all = arr(document.querySelectorAll(OPTION_SEL)).filter(function (e) { return hosted.has(e) || positioned(e, memo); });
  return new Set(shownOptions(all, near));
}

// Whether e or an element around it (below the body) is positioned fixed or absolute, as the
// layers a press brings up are. memo: element → the answer, for one look at the page.
export function positioned(e, memo) {
  var chain = [];
  var hit = false;
  for (var a = e; a && a !== document.body && a.nodeType === 1; a = a.parentElement) {
    if (memo.has(a)) { hit = memo.get(a); break; }
    chain.push(a);
    var p = getComputedStyle(a).position;
    if (p === 'fixed' || p === 'absolute') { hit = true; break; }
  }
  chain.forEach(function (c) { memo.set(c, hit); });
  return hit;
}

export function pickOption(text, near, ref, opt) {
  opt = opt || {};
  var list = opt.root ? listOptions(null, opt.root) : popupOptions(opt.exclude, near);
  // The layer the fill opened for the control, where no popup of the known kinds lists options:
  // its rows are the options.
  if (opt.layer && !list.length) list = opt.layer();
  var texts = list.map(choiceOptionText);
  var want = txt(text).trim();
  var m = null;
  if (ref) {
    m = core().matchOption(ref, want, texts);
    if (m != null && opt.strict && m.trim() !== want && !core().hintMatch(ref, want, m)) m = null;
  }
  var goal = m != null ? m.trim() : want;
  var hits = list.filter(function (e, i) { return texts[i] === goal; });
  if (!hits.length && !ref && !opt.strict) {
    hits = list.filter(function (e, i) { return texts[i].indexOf(want) >= 0 && texts[i].length <= want.length + OPTION_EXTRA_CHARS; });
  }
  var el = hits[hits.length - 1];
  return el ? { el: el, text: choiceOptionText(el) } : null;
}

export function findOption(text, near, ref, opt) {
  var p = pickOption(text, near, ref, opt);
  return p ? p.el : null;
}

// The blur, and the page's answer to it (a validation message, a value it formats or drops): over
// once the page has settled.
export async function blurAndSettle(input) {
  if (input) {
    try {
      input.dispatchEvent(new FocusEvent('focusout', { bubbles: true }));
      if (input.blur) input.blur();
      input.dispatchEvent(new FocusEvent('blur'));
    } catch (err) { /* the page's handlers may throw */ }
  }
  await settleUntil(null, WAIT.quiet, WAIT.blur);
}

export function suggestWait(input, action) {
  if (action && action.suggestWait != null) return Number(action.suggestWait) || 0;
  if (!input) return WAIT.suggestShort;
  var d = domDesc(input) || { cls: '', role: '', ariaAutocomplete: '' };
  var clue = [d.cls, d.role, d.ariaAutocomplete, input.getAttribute('list') ? 'list' : ''].join(' ');
  if (SUGGEST_CLUE_RE.test(clue) || (input.getAttribute('aria-autocomplete') || '') !== '' ||
    input.hasAttribute('aria-expanded')) return WAIT.suggestLong;
  return listValued(input, action) ? WAIT.suggestList : WAIT.suggestShort;
}

// Whether the page plausibly completes the box's value from a list it draws itself (LIST_VALUE_REFS):
// never a text area's, nor a value whole as typed.
function listValued(input, action) {
  if (!action || input.tagName === 'TEXTAREA' || WHOLE_VALUE_RE.test(txt(action.value).trim())) return false;
  return LIST_VALUE_REFS.indexOf(txt(action.source_ref).replace(/\[\d+\]/g, '')) >= 0;
}

// Whether a list lies against the box, as one drawn for it does: just under or just over it, and
// across from it.
export function listAgainst(host, box) {
  if (!host || !box || !box.isConnected) return false;
  var h = host.getBoundingClientRect();
  var b = box.getBoundingClientRect();
  if (h.right <= b.left || h.left >= b.right) return false;
  return Math.abs(h.top - b.bottom) <= LIST_GAP || Math.abs(h.bottom - b.top) <= LIST_GAP;
}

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
export function matchSuggest(texts, value) {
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
    return NAME_BEFORE_RE.test(n.slice(0, at)) && (n.length === at + v.length || allowedSuffix(n.slice(at + v.length)) || NAME_AFTER_RE.test(n.slice(at + v.length)));
  });
  return oneForm(inner);
}

// The option's panel confirm button, when the option lies in a picker that keeps its choice only
// once confirmed (Vant's picker toolbar).
export function panelConfirmOf(opt) {
  var panel = opt && opt.closest && opt.closest(DPANEL_SEL);
  if (!panel) return null;
  var root = panel.parentElement && panel.parentElement.closest(POPUP_SEL) || panel;
  return allVisible(BUTTON_LIKE_SEL, root).filter(function (b) {
    return PANEL_CONFIRM_RE.test(tight(ownText(b))) && !isSubmitLike(describe(b));
  })[0] || null;
}
