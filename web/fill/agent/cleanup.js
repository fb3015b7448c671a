import { arr, normText } from '../shared/text.js';
import { TYPED_TAG_RE, cls, ownText, visAnyOpacity } from '../shared/dom.js';
import { SUBMIT_LIKE, TAG_CLASS_RE, WAIT } from './tables.js';
import { isMulti } from './values.js';
import { inputIn, snapshotVisible, watchAdded } from './page.js';
import { findCandidates } from './candidates.js';
import { observe, tagEls } from './observe.js';
import { emptyInput, optionChosen, settled, submitLikeEl } from './actions.js';

var CLOSE_MARK_SEL = '[class*="close"],[class*="Close"],[class*="remove"],[class*="Remove"],[class*="delete"],' +
  '[aria-label*="删除"],[aria-label*="移除"],[aria-label*="remove"],[aria-label*="close"]';

// What a closed control shows: its tags, its own text and its input's value, normalised.
export function shownHay(root, task) {
  var o = observe(root, task);
  return normText(o.tags.join('|') + '|' + o.shown + '|' + o.inputValue);
}

function pressPage() {
  if (!document.body) return;
  ['pointerdown', 'mousedown', 'pointerup', 'mouseup', 'click'].forEach(function (type) {
    var E = /^pointer/.test(type) && typeof PointerEvent === 'function' ? PointerEvent : MouseEvent;
    document.body.dispatchEvent(new E(type, { bubbles: true, cancelable: true, composed: true, clientX: 1, clientY: 1 }));
  });
}

// Tags the run added, taken off by their close marks one at a time, looked up anew after each
// removal (a control re-renders its tags). Returns the texts still to take back.
async function dropTags(root, env, drop) {
  for (var i = 0; i < drop.length + 2; i++) {
    var tag = tagEls(root).filter(function (t) { return drop.indexOf(normText(t.text)) >= 0; })[0];
    if (!tag) break;
    var host = tag.el.parentElement && TAG_CLASS_RE.test(cls(tag.el.parentElement)) ? tag.el.parentElement : tag.el;
    var next = host.nextElementSibling;
    var mark = arr(host.querySelectorAll(CLOSE_MARK_SEL)).filter(visAnyOpacity)[0] ||
      (next && next.matches(CLOSE_MARK_SEL) && visAnyOpacity(next) ? next : null);
    if (!mark) break;
    await env.click(mark);
    await settled(WAIT.click);
  }
}

// Picks of a control that shows them as plain text, or whose tags have no close mark: the control
// is opened again and each option the run chose is clicked once more (a multi-select toggles), when
// the option is marked chosen, or, where the list marks none, when the closed control shows its
// text now and did not before the run.
async function unpickOptions(root, task, env, drop, hayBefore) {
  var input = inputIn(root, task);
  var hay = shownHay(root, task);
  var shownNow = drop.filter(function (d) { return hay.indexOf(d) >= 0 && hayBefore.indexOf(d) < 0; });
  if (submitLikeEl(input) || (input.tagName === 'BUTTON' && SUBMIT_LIKE.test(ownText(input)))) return;
  var ctx = { before: snapshotVisible(), added: new Set(), watch: watchAdded() };
  await env.click(input);
  await settled(WAIT.open);
  ctx.watch.stop().forEach(function (e) { ctx.added.add(e); });
  var cands = findCandidates(root, ctx.before, ctx.added);
  var marks = cands.some(function (c) { return optionChosen(c.el); });
  for (var i = 0; i < drop.length; i++) {
    var c = cands.filter(function (x) { return normText(x.text) === drop[i]; })[0];
    if (!c || !c.el.isConnected || submitLikeEl(c.el)) continue;
    if (marks ? !optionChosen(c.el) : shownNow.indexOf(drop[i]) < 0) continue;
    await env.click(c.el);
    await settled(WAIT.click);
  }
  pressPage();
  await settled(WAIT.click);
}

// After a failed field: the picks this run added are taken back (tags by their close marks, else
// the chosen options clicked again), the input is emptied and blurred, and a popup the run opened
// is closed by a press on the page itself (outside every control). No Escape key, no click of any
// save or submit button.
export async function cleanupField(root, task, left) {
  left = left || {};
  try {
    var input = inputIn(root, task);
    var keep = (left.tagsBefore || []).map(normText);
    var hayBefore = left.shownBefore != null ? normText(left.shownBefore) : null;
    var drop = [];
    (left.added || []).map(normText).forEach(function (n) {
      if (n && drop.indexOf(n) < 0 && keep.indexOf(n) < 0 && (hayBefore == null || hayBefore.indexOf(n) < 0)) drop.push(n);
    });
    if (isMulti(task.kind) && left.env && drop.length) {
      await dropTags(root, left.env, drop);
      if (task.kind === 'multi_select' && hayBefore != null) {
        // Close the list first: what the control shows is read with it closed, and the fresh open
        // must not toggle a list left open shut.
        if (left.popup && left.popup.isConnected && visAnyOpacity(left.popup)) { pressPage(); await settled(WAIT.click); }
        if (input.blur) input.blur();
        var hay = shownHay(root, task);
        var stay = drop.filter(function (d) { return hay.indexOf(d) >= 0; });
        if (stay.length) await unpickOptions(root, task, left.env, drop, hayBefore);
      }
    }
    if (TYPED_TAG_RE.test(input.tagName) && input.value) emptyInput(input);
    if (input.blur) input.blur();
    var f = document.activeElement;
    if (f && f !== document.body && f.blur) f.blur();
    if (left.popup && left.popup.isConnected && visAnyOpacity(left.popup)) pressPage();
  } catch (e) { /* the page's handlers may throw */ }
  await settled(WAIT.cleanup);
}
