import { arr, txt } from '../shared/text.js';
import { cls, inUi, ownText, visAnyOpacity } from '../shared/dom.js';
import { CAND, CAND_SOURCE, CLASS_SOURCE_RE, REFERENCE_CLIMB, ROLE_CONTAINER_SEL, ROLE_OPTION_SEL, SELECTED_ITEM_RE } from './tables.js';
import { docOrder, innermost, inputIn, isLeaf } from './page.js';

// ---- Candidate discovery ------------------------------------------------------------------------

export function candidateText(e) {
  var t = ownText(e);
  if (!t && e.tagName === 'OPTION') t = txt(e.getAttribute('value')).trim();
  return t;
}

function optionsOfContainer(c) {
  var roles = arr(c.querySelectorAll(ROLE_OPTION_SEL)).filter(function (e) {
    var t = ownText(e);
    return !inUi(e) && t.length >= 1 && t.length <= CAND.text && visAnyOpacity(e);
  });
  roles = innermost(roles);
  if (roles.length) return roles;
  return innermost(arr(c.querySelectorAll('*')).filter(function (e) { return !inUi(e) && isLeaf(e) && visAnyOpacity(e); }));
}

function referencedContainers(root) {
  var input = inputIn(root);
  var from = [root, input];
  for (var a = root.parentElement, i = 0; a && a !== document.body && i < REFERENCE_CLIMB; i++, a = a.parentElement) from.push(a);
  var ids = [];
  from.forEach(function (e) {
    if (!e || !e.getAttribute) return;
    ['aria-controls', 'aria-owns'].concat(e.tagName === 'INPUT' ? ['list'] : []).forEach(function (attr) {
      txt(e.getAttribute(attr)).split(/\s+/).filter(Boolean).forEach(function (id) { if (ids.indexOf(id) < 0) ids.push(id); });
    });
  });
  return ids.map(function (id) { return document.getElementById(id); }).filter(Boolean);
}

function insideAdded(e, added) {
  if (!added || !added.size) return false;
  for (var a = e; a; a = a.parentElement) if (added.has(a)) return true;
  return false;
}

function anchorOf(e, cache) {
  for (var a = e.parentElement; a && a !== document.body; a = a.parentElement) {
    if (cache.has(a)) { if (cache.get(a)) return a; continue; }
    var s = getComputedStyle(a);
    var z = parseInt(s.zIndex, 10);
    var is = a.parentElement === document.body || s.position === 'fixed' || s.position === 'absolute' || (z > 0);
    cache.set(a, is);
    if (is) return a;
  }
  return document.body;
}

function vDistance(a, b) {
  var r1 = a.getBoundingClientRect(), r2 = b.getBoundingClientRect();
  if (r1.bottom >= r2.top && r2.bottom >= r1.top) return 0;
  return Math.min(Math.abs(r1.top - r2.bottom), Math.abs(r2.top - r1.bottom));
}

function newLeaves(root, before, added) {
  var input = inputIn(root);
  var box = (input.closest && input.closest('label')) || input.parentElement || input;
  var leaves = [];
  var all = document.body.querySelectorAll('*');
  for (var i = 0; i < all.length && leaves.length < CAND.leaves; i++) {
    var e = all[i];
    if (before.has(e) && !insideAdded(e, added)) continue;
    if (!isLeaf(e) || inUi(e) || !visAnyOpacity(e)) continue;
    if (root.contains(e)) {
      var pop = e.closest('[class*="ropdown"],[class*="menu"],[class*="Menu"],[class*="option"],[class*="Option"],[class*="popup"],[class*="Popup"],[role=listbox],[role=option]');
      if (box.contains(e) && !(pop && box.contains(pop))) continue;
      if (selectedItem(e)) continue;
    }
    leaves.push(e);
  }
  leaves = innermost(leaves);
  if (!leaves.length) return [];
  var cache = new Map();
  var groups = new Map();
  leaves.forEach(function (e) {
    var a = anchorOf(e, cache);
    if (!groups.has(a)) groups.set(a, []);
    groups.get(a).push(e);
  });
  var best = null, bestD = Infinity, bestN = 0;
  groups.forEach(function (list, a) {
    var d = a === document.body ? vDistance(list[0], input) : vDistance(a, input);
    if (d < bestD || (d === bestD && list.length > bestN)) { best = a; bestD = d; bestN = list.length; }
  });
  var group = groups.get(best);
  if (best !== document.body && !best.contains(input) && !inUi(best)) {
    var wide = innermost(arr(best.querySelectorAll('*')).filter(function (e) { return isLeaf(e) && visAnyOpacity(e); }));
    if (wide.length > group.length && wide.length <= CAND.widen) group = wide;
  }
  return group;
}

function selectedItem(e) {
  for (var a = e; a; a = a.parentElement) if (SELECTED_ITEM_RE.test(cls(a))) return true;
  return arr(e.querySelectorAll('*')).some(function (x) { return SELECTED_ITEM_RE.test(cls(x)); });
}

export function classCandidates(root) {
  var seen = {};
  var out = [];
  var all = document.querySelectorAll('li,td,label,span,div,a');
  var list = [];
  for (var i = 0; i < all.length; i++) {
    var e = all[i];
    if (root.contains(e) || inUi(e) || !isLeaf(e)) continue;
    var c = e.closest('[class*="popper"],[class*="Popper"],[class*="dropdown"],[class*="Dropdown"],[class*="popup"],[class*="Popup"],[class*="panel"],[class*="Panel"],[role=listbox]');
    if (!c || c.contains(root)) continue;
    if (!CLASS_SOURCE_RE.test(cls(e) + ' ' + cls(e.parentElement) + ' ' + cls(c))) continue;
    if (!visAnyOpacity(e)) continue;
    list.push(e);
  }
  innermost(list).forEach(function (e) {
    var t = candidateText(e);
    if (out.length >= CAND.out || seen[t]) return;
    seen[t] = true;
    out.push({ el: e, text: t, source: CAND_SOURCE.classNamed });
  });
  return out;
}

export function findCandidates(root, before, added) {
  var addedSet = added instanceof Set ? added : new Set(added || []);
  function finish(els, source) {
    var uniq = docOrder(Array.from(new Set(els)));
    return uniq.slice(0, CAND.out).map(function (e) { return { el: e, text: candidateText(e), source: source }; })
      .filter(function (c) { return c.text; });
  }
  var refs = referencedContainers(root);
  var got = [];
  refs.forEach(function (c) { got = got.concat(optionsOfContainer(c)); });
  if (got.length) return finish(got, CAND_SOURCE.referenced);
  if (before) {
    var conts = arr(document.querySelectorAll(ROLE_CONTAINER_SEL)).filter(function (c) {
      if (before.has(c) || inUi(c) || !visAnyOpacity(c)) return false;
      var inner = c.querySelectorAll('*');
      for (var i = 0; i < inner.length; i++) if (before.has(inner[i]) && !insideAdded(inner[i], addedSet)) return false;
      return true;
    });
    conts.forEach(function (c) { got = got.concat(optionsOfContainer(c)); });
    if (got.length) return finish(got, CAND_SOURCE.role);
    got = newLeaves(root, before, addedSet);
    if (got.length) return finish(got, CAND_SOURCE.added);
  }
  // With a field context, the class-name source counts only what appeared after this field's own
  // open, type or clear: a popup another control left open is not this control's.
  if (!before) return arguments.length > 1 ? [] : classCandidates(root);  // findCandidates(root): read-back use
  return classCandidates(root).filter(function (c) { return !before.has(c.el) || insideAdded(c.el, addedSet); });
}
