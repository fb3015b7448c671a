import { arr, normText, txt } from '../shared/text.js';
import { TYPED_TAG_RE, cls, inUi, ownText, settleUntil, visAnyOpacity, waitUntil } from '../shared/dom.js';
import {
  BUTTON_LIKE_SEL, CHOSEN_CLASS_RE, CHOSEN_CLIMB, PAGER_CLASS_RE, PAGER_ICON_MAX, PAGER_ICON_REACH, PAGER_ICON_RE, PAGER_LAYOUT_CLASS_RE,
  PAGER_TEXT_MAX, PAGER_TEXTS, SUBMIT_LIKE, WAIT,
} from './tables.js';
import { AGENT_REASON } from './reasons.js';
import { dateParts, isMulti } from './values.js';
import { optionMatches } from './matching.js';
import { itemsOf, singleValue } from './plans.js';
import { inputIn, isButtonish } from './page.js';
import { candidateText, findCandidates } from './candidates.js';
import { observe } from './observe.js';

// ---- Actions and read-back ----------------------------------------------------------------------

function nativeSetter(el) {
  var proto = el.tagName === 'TEXTAREA' ? HTMLTextAreaElement.prototype
    : el.tagName === 'SELECT' ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  var d = Object.getOwnPropertyDescriptor(proto, 'value');
  return d && d.set;
}
export function emptyInput(el) {
  if (!TYPED_TAG_RE.test(el.tagName)) return;
  try { el.focus({ preventScroll: true }); } catch (e) { /* not focusable */ }
  var set = nativeSetter(el);
  if (set) set.call(el, ''); else el.value = '';
  var ev;
  try { ev = new InputEvent('input', { bubbles: true, data: '', inputType: 'insertText' }); } catch (e) { ev = new Event('input', { bubbles: true }); }
  el.dispatchEvent(ev);
  el.dispatchEvent(new Event('change', { bubbles: true }));
}
export function submitLikeEl(e) {
  if (!e) return false;
  if ((e.getAttribute('type') || '').toLowerCase() === 'submit') return true;
  var b = e.closest && e.closest('button');
  return !!b && SUBMIT_LIKE.test(ownText(b).replace(/\s+/g, ''));
}
export function defaultEnv() {
  return {
    click: function (e) { try { e.click(); } catch (err) { /* the page's handler threw */ } return Promise.resolve(); },
    type: function (e, t) {
      var set = nativeSetter(e);
      if (set) set.call(e, t); else e.value = t;
      e.dispatchEvent(new Event('input', { bubbles: true }));
      return Promise.resolve();
    },
    blur: function (e) { try { e.blur(); } catch (err) { /* ignore */ } return Promise.resolve(); },
  };
}

// The pager of the popup the options came from; nothing outside it counts.
export function findPager(root, dir, scope) {
  if (!scope || !scope.isConnected) return null;
  var input = inputIn(root);
  var own = input.parentElement || input;
  var ok = function (e) { return !inUi(e) && visAnyOpacity(e) && !own.contains(e) && !e.querySelector('button,input'); };
  var texts = PAGER_TEXTS[dir === 'prev' ? 'prev' : 'next'];
  var list = arr(scope.querySelectorAll('button,span,i,a')).filter(ok);
  for (var i = 0; i < list.length; i++) if (texts.indexOf(ownText(list[i])) >= 0) return list[i];
  var word = PAGER_CLASS_RE[dir === 'prev' ? 'prev' : 'next'];
  for (var j = 0; j < list.length; j++) if (word.test(cls(list[j])) && ownText(list[j]).length <= PAGER_TEXT_MAX) return list[j];
  var icon = PAGER_ICON_RE[dir === 'prev' ? 'prev' : 'next'];
  var rt = root.getBoundingClientRect();
  var best = null, bestD = Infinity;
  arr(scope.querySelectorAll('span,i,button,a,div,svg')).forEach(function (e) {
    var c = cls(e);
    if (!icon.test(c) || PAGER_LAYOUT_CLASS_RE.test(c)) return;
    if (e.querySelector('input') || ownText(e).length > 2 || !ok(e)) return;
    var r = e.getBoundingClientRect();
    if (r.width > PAGER_ICON_MAX || r.height > PAGER_ICON_MAX || Math.abs(r.top - rt.top) >= PAGER_ICON_REACH) return;
    var d = Math.abs(r.top - rt.top);
    if (d < bestD) { best = e; bestD = d; }
  });
  return best;
}

function numsIn(s) { return (txt(s).match(/\d+/g) || []).map(Number); }

export function checkReadback(root, task, prog) {
  var o = observe(root, task);
  var v = singleValue(task);
  prog = prog || {};
  var items = prog.items || [];
  var parts = prog.parts || {};
  if (task.kind === 'date_panel') {
    var dp = dateParts(v);
    if (!dp || !parts.m) return false;
    var nums = numsIn(o.shown);
    if (nums.indexOf(dp.y) < 0 || nums.indexOf(dp.m) < 0) return false;
    // At the profile's precision: a day the profile does not have is an invented one.
    var seen = dateParts(o.shown);
    if (seen && seen.y === dp.y && seen.m === dp.m) {
      if (dp.d == null && seen.d != null) return false;
      if (dp.d != null && seen.d !== dp.d) return false;
    }
    return true;
  }
  if (task.kind === 'multi_suggest') {
    if (!items.length) return false;
    var all = itemsOf(task);
    var done = items.length >= all.length;
    var tags = o.tags.map(normText);
    var want = done ? all : items;
    if (!want.every(function (w) { return tags.indexOf(normText(w)) >= 0; })) return false;
    return !done || tags.length === all.length;
  }
  if (task.kind === 'date_part') {
    if (!prog.picked) return false;
    var n = Number(v);
    return numsIn(o.inputValue + ' ' + o.shown).indexOf(n) >= 0;
  }
  if (task.kind === 'multi_select') {
    if (!items.length) return false;
    var hay = normText(o.tags.join('|') + '|' + o.shown + '|' + o.inputValue);
    return items.every(function (it) { return hay.indexOf(normText(it)) >= 0; });
  }
  if (task.kind === 'suggest') {
    if (!prog.picked) return false;
    var iv = normText(o.inputValue);
    return iv === normText(prog.picked) || iv === normText(v) || optionMatches('text', v, o.inputValue);
  }
  if (task.kind === 'select' || task.kind === 'range_select') {
    if (!prog.picked) return false;
    return normText(o.inputValue + ' ' + o.shown).indexOf(normText(prog.picked)) >= 0 ||
      optionMatches('text', prog.picked, o.inputValue);
  }
  return false;
}

export function progDone(task, prog) {
  if (task.kind === 'date_panel') return !!(prog.parts && prog.parts.m);
  if (isMulti(task.kind)) return (prog.items || []).length >= itemsOf(task).length;
  return true;
}

// After an action: until the page has settled, at most ms.
export function settled(ms) { return settleUntil(null, WAIT.quiet, ms); }

async function waitCandidates(root, task, fctx) {
  var shown = function () { return observe(root, task, fctx).options.length > 0; };
  if (!(await waitUntil(shown, WAIT.candMax, WAIT.candPoll))) return false;
  await settled(WAIT.candAfter);
  return true;
}

// A click through the environment; a click its guard refused is a failed action.
async function clickVia(env, el) {
  var r = await env.click(el);
  return r && r.ok === false && /^blocked/.test(txt(r.reason)) ? { ok: false, reason: txt(r.reason) } : null;
}

export async function execAction(action, c) {
  var root = c.root, task = c.task, env = c.env, fctx = c.fctx || {};
  var input = inputIn(root, task);
  var op = action.op;
  if (op === 'open') {
    if (submitLikeEl(input) || (input.tagName === 'BUTTON' && SUBMIT_LIKE.test(ownText(input)))) return { ok: false, reason: AGENT_REASON.BLOCKED_SUBMIT_LIKE };
    var refusedOpen = await clickVia(env, input);
    if (refusedOpen) return refusedOpen;
    await settled(WAIT.open);
    return { ok: true };
  }
  if (op === 'type') {
    // The typed text goes into this control's own input, never into an input found elsewhere.
    if (!TYPED_TAG_RE.test(input.tagName)) return { ok: false, reason: AGENT_REASON.NO_INPUT };
    if (isMulti(task.kind) && txt(input.value) && txt(input.value) !== txt(action.text)) emptyInput(input);
    await env.type(input, txt(action.text));
    await settled(WAIT.type);
    return { ok: true };
  }
  if (op === 'clear') {
    emptyInput(input);
    await settled(WAIT.clear);
    return { ok: true };
  }
  if (op === 'wait_candidates') {
    return (await waitCandidates(root, task, fctx)) ? { ok: true } : { ok: false, reason: AGENT_REASON.NO_CANDIDATES };
  }
  if (op === 'read_options' || op === 'read_panel') { await settled(WAIT.read); return { ok: true }; }
  if (op === 'click_option') {
    if (!action.text) return { ok: false, reason: action.reason || AGENT_REASON.NO_MATCH };
    var hit = action.id && c.candMap && c.candMap[action.id];
    var el = hit && hit.el && hit.el.isConnected && candidateText(hit.el) === action.text ? hit.el : null;
    if (!el) {
      var now = findCandidates(root, fctx.before || null, fctx.added || null).filter(function (x) { return x.text === action.text; });
      el = now.length ? now[now.length - 1].el : null;
    }
    if (!el) return { ok: false, reason: AGENT_REASON.OPTION_NOT_FOUND };
    if (submitLikeEl(el) || (isButtonish(el) && SUBMIT_LIKE.test(ownText(el.closest(BUTTON_LIKE_SEL)).replace(/\s+/g, '')))) {
      return { ok: false, reason: AGENT_REASON.BLOCKED_SUBMIT_LIKE };
    }
    // A multi-select toggles: a click on an option already chosen (a retry going over the items
    // again) would take it back.
    if (task.kind === 'multi_select' && optionChosen(el)) return { ok: true, already: true };
    var refusedPick = await clickVia(env, el);
    if (refusedPick) return refusedPick;
    await settled(WAIT.click);
    return { ok: true };
  }
  if (op === 'click_pager') {
    var p = findPager(root, action.dir, fctx.popup);
    if (!p) return { ok: false, reason: AGENT_REASON.PAGER_NOT_FOUND };
    var refusedPager = await clickVia(env, p);
    if (refusedPager) return refusedPager;
    await settled(WAIT.pager);
    return { ok: true };
  }
  if (op === 'blur') { await env.blur(input); await settled(WAIT.blur); return { ok: true }; }
  if (op === 'readback' || op === 'done') {
    if (['select', 'range_select', 'date_part', 'multi_select'].indexOf(task.kind) >= 0) {
      await env.blur(input);
      await settled(WAIT.beforeReadback);
    }
    return checkReadback(root, task, c.prog) ? { ok: true } : { ok: false, reason: AGENT_REASON.READBACK_MISMATCH };
  }
  if (op === 'give_up') return { ok: false, reason: action.reason || 'give_up' };
  return { ok: false, reason: AGENT_REASON.UNKNOWN_OP };
}

// An option the control marks as chosen: its own class or aria state, or its two nearest parents'.
export function optionChosen(o) {
  for (var a = o, i = 0; a && i < CHOSEN_CLIMB; i++, a = a.parentElement) {
    if (CHOSEN_CLASS_RE.test(cls(a)) || a.getAttribute('aria-selected') === 'true' || a.getAttribute('aria-checked') === 'true') return true;
  }
  return false;
}
