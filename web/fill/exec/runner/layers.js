import { arr, tight } from '../../shared/text.js';
import { isSubmitLike } from '../../shared/submit-like.js';
import { cls, inUi, ownText, vis } from '../../shared/dom.js';
import { MARK } from '../tables/scan.js';
import { describe } from '../dom.js';
import {
  BUSY_TEXT_MAX, BUTTON_LIKE_SEL, CHOICE_INPUT_RE, LAYER_BUSY_CLASS_RE, LAYER_BUSY_TEXT_RE, LAYER_CLOSE_RE,
  OPTION_MAX_TEXT, PANEL_CONFIRM_RE, SEARCH_TYPE_RE,
} from '../tables/runner.js';
import { allVisible, outermost } from './state.js';
import { panelClick } from './input.js';
import { listOptions, positioned } from './options.js';

// ---- Option layers ------------------------------------------------------------------------------
// Application systems open many of their choices in a layer of their own: a press on a read-only
// box brings up a positioned box (often over a mask) whose list loads behind a spinner, whose
// options are rows with a radio circle or list items of generated class names, and which keeps a
// choice only once its 确定 is pressed; some search their list on the server as a search box inside
// the layer is typed into. The layer is what the fill's own press brought up: the elements the
// page added or showed since, outside the control.

// The shown, positioned pieces of what was added: an added wrapper without a box of its own (its
// mask and box are fixed) stands for its visible children.
function shownPieces(n) {
  if (vis(n)) return [n];
  return arr(n.children).filter(function (c) { return vis(c); });
}

// Starts watching the document for what a press on near brings up. roots(): the outermost
// elements added or shown since, visible, positioned, outside near and the bundle's own UI.
export function layerWatch(near) {
  var seen = new Set();
  var fresh = false;
  var take = function (list) {
    list.forEach(function (m) {
      var n = m.type === 'childList' ? null : m.target;
      if (n && n.nodeType === 1 && !seen.has(n)) { seen.add(n); fresh = true; }
      if (m.type === 'childList') m.addedNodes.forEach(function (a) { if (a.nodeType === 1 && !seen.has(a)) { seen.add(a); fresh = true; } });
    });
  };
  var mo = new MutationObserver(take);
  mo.observe(document.documentElement, { subtree: true, childList: true, attributes: true, attributeFilter: ['class', 'style', 'hidden'] });
  var last = [];
  return {
    // Worked out anew only after the page changed again; a root taken out meanwhile drops out.
    roots: function () {
      take(mo.takeRecords());
      if (!fresh) return last.filter(function (r) { return r.isConnected && vis(r); });
      fresh = false;
      var out = new Set();
      var memo = new Map();
      seen.forEach(function (n) {
        if (!n.isConnected || inUi(n) || (near && (n.contains(near) || near.contains(n)))) return;
        shownPieces(n).forEach(function (p) { if (!out.has(p) && positioned(p, memo)) out.add(p); });
      });
      last = outermost(Array.from(out));
      return last;
    },
    stop: function () { mo.disconnect(); },
  };
}

// Rows of a list that no option class names: two or more siblings of one tag and class, each a
// short text with no control inside.
function rowsIn(root) {
  var out = [];
  arr(root.querySelectorAll('*')).forEach(function (p) {
    var kids = arr(p.children);
    if (kids.length < 2) return;
    var groups = {};
    kids.forEach(function (k) { var key = k.tagName + '.' + cls(k); (groups[key] = groups[key] || []).push(k); });
    Object.keys(groups).forEach(function (key) {
      var g = groups[key];
      if (g.length < 2) return;
      g.forEach(function (k) {
        var n = ownText(k).length;
        if (n < 1 || n > OPTION_MAX_TEXT || !vis(k) || k.matches(BUTTON_LIKE_SEL) || k.querySelector('input,textarea,select,button')) return;
        out.push(k);
      });
    });
  });
  return out;
}

// The options of the layers: option-like elements and list rows, not among those shown before
// (they belong to another control), innermost of equal texts, never a button of the layer.
export function layerOptions(roots, before) {
  var ex = before instanceof Set ? before : new Set(before || []);
  var list = [];
  (roots || []).forEach(function (r) {
    listOptions(null, r).concat(rowsIn(r)).forEach(function (e) {
      if (list.indexOf(e) < 0 && !ex.has(e) && !e.closest(BUTTON_LIKE_SEL) && !busyText(e)) list.push(e);
    });
  });
  return list.filter(function (e) {
    var t = ownText(e);
    return !list.some(function (o) { return o !== e && e.contains(o) && ownText(o) === t; });
  });
}

function busyText(e) { var t = tight(ownText(e)); return t.length <= BUSY_TEXT_MAX && LAYER_BUSY_TEXT_RE.test(t); }

// A layer still loading its list: a spinner or a loading text shows in it.
export function layerBusy(roots) {
  return (roots || []).some(function (r) {
    return allVisible('*', r).some(function (e) {
      return (!e.children.length && busyText(e)) || LAYER_BUSY_CLASS_RE.test(cls(e));
    });
  });
}

// The search box of a layer that searches its list as it is typed into.
export function layerSearch(roots) {
  for (var i = 0; i < (roots || []).length; i++) {
    var box = allVisible('input', roots[i]).filter(function (x) {
      return !x.readOnly && !x.disabled && SEARCH_TYPE_RE.test(x.getAttribute('type') || '');
    })[0];
    if (box) return box;
  }
  return null;
}

function rootOf(e, roots) { return (roots || []).filter(function (r) { return r.contains(e); })[0] || null; }

// A layer that holds a form of its own (fields to type into beyond one search box, or the page's
// scanned fields): its 确定 would store that form, never only a choice.
function holdsForm(root) {
  if (root.querySelector('[' + MARK.id + '],textarea,select')) return true;
  return arr(root.querySelectorAll('input')).filter(function (x) {
    return !CHOICE_INPUT_RE.test(x.getAttribute('type') || '');
  }).length > 1;
}

// The layer's own 确定 for an option in it: a layer that holds no form, and the confirm is a short
// control of its own.
export function layerConfirmOf(opt, roots) {
  var root = rootOf(opt, roots);
  if (!root || holdsForm(root)) return null;
  var hit = allVisible(BUTTON_LIKE_SEL + ',span,div', root).filter(function (b) {
    return (b.matches(BUTTON_LIKE_SEL) || !b.children.length) && PANEL_CONFIRM_RE.test(tight(ownText(b))) && !isSubmitLike(describe(b));
  })[0];
  return hit ? { el: hit, root: root } : null;
}

// Closes the layers the fill opened and still shows: each with its own 取消 or close mark, else a
// press on its mask (a shown piece without text over the window).
export function layerClose(roots) {
  (roots || []).forEach(function (r) {
    if (!r.isConnected || !vis(r)) return;
    var shut = allVisible(BUTTON_LIKE_SEL + ',span,i,a,div', r).filter(function (b) {
      return (b.matches(BUTTON_LIKE_SEL) || !b.children.length) && LAYER_CLOSE_RE.test(tight(ownText(b)) || tight(b.getAttribute('aria-label') || ''));
    })[0];
    try {
      if (shut) panelClick(shut);
      else if (!ownText(r)) panelClick(r);
    } catch (err) { /* the page's handler threw */ }
  });
}
