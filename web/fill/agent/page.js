import { arr } from '../shared/text.js';
import { TYPED_TAG_RE, hiddenByStyle, ownText, visAnyOpacity } from '../shared/dom.js';
import { BUTTON_LIKE_SEL, CAND, LEAF_TEXT_MAX, NO_OPTION_TAG_RE } from './tables.js';

// ---- Page helpers -------------------------------------------------------------------------------

// The agent sees the page through visAnyOpacity: a transparent control counts as visible.
export function inputIn(root, task) {
  if (task && task.input && task.input.isConnected && root.contains(task.input)) return task.input;
  if (TYPED_TAG_RE.test(root.tagName)) return root;
  var list = arr(root.querySelectorAll('input,textarea'));
  for (var i = 0; i < list.length; i++) if (!hiddenByStyle(list[i])) return list[i];
  return root;
}
export function isButtonish(e) { return !!(e && e.closest && e.closest(BUTTON_LIKE_SEL)); }
function formIn(e) { return !!e.querySelector('input,textarea,select'); }
export function isLeaf(e) {
  if (NO_OPTION_TAG_RE.test(e.tagName) || formIn(e)) return false;
  var n = (e.textContent || '').trim().length;
  if (n < 1 || n > LEAF_TEXT_MAX) return false;
  var t = ownText(e);
  return t.length >= 1 && t.length <= CAND.text;
}
export function innermost(list) {
  var set = new Set(list);
  return list.filter(function (e) {
    var desc = e.querySelectorAll('*');
    for (var i = 0; i < desc.length; i++) if (set.has(desc[i])) return false;
    return true;
  });
}
export function docOrder(list) {
  return list.sort(function (a, b) {
    if (a === b) return 0;
    return a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1;
  });
}

export function snapshotVisible() {
  var out = new Set();
  var all = document.body ? document.body.querySelectorAll('*') : [];
  for (var i = 0; i < all.length && out.size < CAND.snapshot; i++) {
    var e = all[i];
    var n = (e.textContent || '').trim().length;
    if (n < 1 || n > LEAF_TEXT_MAX) continue;
    var t = ownText(e);
    if (t.length >= 1 && t.length <= CAND.text && visAnyOpacity(e)) out.add(e);
  }
  return out;
}

export function watchAdded() {
  var roots = [];
  var mo = new MutationObserver(function (list) {
    list.forEach(function (m) { arr(m.addedNodes).forEach(function (n) { if (n.nodeType === 1) roots.push(n); }); });
  });
  mo.observe(document.documentElement, { childList: true, subtree: true });
  return {
    stop: function () {
      arr(mo.takeRecords()).forEach(function (m) { arr(m.addedNodes).forEach(function (n) { if (n.nodeType === 1) roots.push(n); }); });
      mo.disconnect();
      return roots.slice();
    },
  };
}
