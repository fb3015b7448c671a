import { normText, tight, txt } from '../../shared/text.js';
import { isSubmitLike } from '../../shared/submit-like.js';
import { cls, ownText, settleUntil, vis, waitUntil } from '../../shared/dom.js';
import { core, describe, inputOf } from '../dom.js';
import { REASON } from '../tables/reasons.js';
import {
  BUTTON_LIKE_SEL, FOLDED_TAGS_RE, MULTI_CLASS_CLIMB, MULTI_CLASS_RE, MULTI_LIST_SEL, MULTI_SEP_RE, PANEL_CONFIRM_RE,
  SELECTED_CLASS_RE, SELECTED_MARK_CLIMB, WAIT,
} from '../tables/runner.js';
import { allVisible, currentProfile } from '../runner/state.js';
import { escapeSafe, pressOutside } from '../runner/input.js';
import { displayOf } from '../runner/readback.js';
import { blurAndSettle, findOption, popupHost, popupOptions } from '../runner/options.js';
import { clickStep } from '../runner/steps.js';
import { layerBusy, layerOptions, layerSearch } from '../runner/layers.js';
import { currentInput } from './fill.js';

// ---- Multi-selects -----------------------------------------------------------------------------

// Until the opened popup shows options. With the watch of what the open brought up: a layer whose
// list loads behind a spinner is waited for while the spinner shows (up to WAIT.layerLoad), and a
// layer with a search box of its own is ready once it is not loading (its list comes with typing).
export async function optionsShown(before, e, watch) {
  var layer = function () { return watch ? watch.roots() : []; };
  var shown = function () { return popupOptions(before, e).length > 0 || layerOptions(layer(), before).length > 0; };
  var ready = function () { var r = layer(); return r.length > 0 && !!layerSearch(r) && !layerBusy(r); };
  var t0 = Date.now();
  if (await waitUntil(function () { return shown() || ready(); }, WAIT.popupGrace, WAIT.popupPoll)) return;
  if (!layerBusy(layer())) return;
  await waitUntil(function () { return shown() || ready() || !layerBusy(layer()); }, WAIT.layerLoad - (Date.now() - t0), WAIT.popupPoll);
}

// The adapter of a select that keeps several values, told apart once its popup is open: every
// value of the profile item is picked in the list the open showed.
export const MULTI_SELECT = { pick: function (action, e, lv) { return pickMany(action, e, lv.before); } };

// A select that keeps several values: its own classes, or the list it opened, say so.
export function isMultiSelect(e, before) {
  for (var a = e, i = 0; a && a !== document.body && i < MULTI_CLASS_CLIMB; i++, a = a.parentElement) {
    if (MULTI_CLASS_RE.test(cls(a)) || a.getAttribute('aria-multiselectable') === 'true') return true;
  }
  return popupOptions(before, e).some(function (o) { return !!o.closest(MULTI_LIST_SEL); });
}

function optionSelected(o) {
  for (var a = o, i = 0; a && i < SELECTED_MARK_CLIMB; i++, a = a.parentElement) {
    if (SELECTED_CLASS_RE.test(cls(a)) || a.getAttribute('aria-selected') === 'true' || a.getAttribute('aria-checked') === 'true') return true;
  }
  return false;
}

// The confirm button of the popup a multi-choice list lies in (Vant's 确定 under its check boxes),
// or null: a list that keeps its choice only once confirmed.
function listConfirmOf(opt) {
  var host = opt && popupHost(opt);
  if (!host || host === document.body) return null;
  return allVisible(BUTTON_LIKE_SEL, host).filter(function (b) {
    return PANEL_CONFIRM_RE.test(tight(ownText(b))) && !isSubmitLike(describe(b));
  })[0] || null;
}

// Closes a select's list: Escape where that is safe, then a press on the page's empty body.
export async function closePopup(e) {
  pressOutside();
  await settleUntil(null, WAIT.quiet, WAIT.afterSelect);
}

// Every value of a multi-value profile item (上海、杭州) in a multi-select: each must have its
// option (matched as a single select's would be, strictly), or nothing is picked at all; the
// control then shows every picked text, else the picks are taken back.
async function pickMany(action, e, before) {
  var wants = txt(action.value).split(MULTI_SEP_RE).map(function (x) { return x.trim(); }).filter(Boolean);
  var picks = [];
  for (var i = 0; i < wants.length; i++) {
    var o = findOption(wants[i], e, action.source_ref, { exclude: before, strict: true });
    if (!o) { escapeSafe(e); await closePopup(e); return { ok: false, method: 'js', reason: REASON.OPTION_NOT_FOUND }; }
    var t = ownText(o);
    if (t !== wants[i]) {
      var again = core().validateAction(Object.assign({}, action, { value: t, transform: undefined, field: undefined }), currentProfile);
      if (!again.ok) { escapeSafe(e); await closePopup(e); return { ok: false, method: 'js', reason: 'option-' + again.reason }; }
    }
    picks.push(t);
  }
  var clicked = [];
  for (var j = 0; j < picks.length; j++) {
    var opt = findOption(picks[j], e, action.source_ref, { exclude: before, strict: true });
    if (!opt) break;
    if (optionSelected(opt)) continue;
    var r = await clickStep(opt, { expr: '1' }, action.after);
    if (!r.ok) break;
    clicked.push(picks[j]);
  }
  // Whether the list marks every pick as chosen, read while it is open: a control that folds its
  // tags (上海 + 1) shows only some of them once closed.
  var anyOpt = null;
  var marked = picks.every(function (p) {
    var o = findOption(p, e, action.source_ref, { exclude: before, strict: true });
    anyOpt = anyOpt || o;
    return !!o && optionSelected(o);
  });
  var confirm = marked ? listConfirmOf(anyOpt) : null;
  if (confirm) await clickStep(confirm, { fn: function () { return !confirm.isConnected || !vis(confirm); } }, action.after, { list: true });
  else {
    escapeSafe(e);
    await closePopup(e);
  }
  await blurAndSettle(inputOf(currentInput(action, e)));
  var shownText = displayOf(currentInput(action, e));
  var shown = normText(shownText);
  var seen = picks.filter(function (p) { return shown.indexOf(normText(p)) >= 0; }).length;
  var folded = FOLDED_TAGS_RE.exec(shownText);
  var ok = seen === picks.length || (marked && seen > 0 && !!folded && seen + Number(folded[1]) === picks.length);
  if (ok) {
    var complaint = core().formatCheck(action.field || {}, action.source_ref, picks.join('、'));
    return complaint ? { ok: false, method: 'js', reason: 'format:' + complaint + '（请手动改）' } : { ok: true, method: 'js', reason: '', items: picks };
  }
  // Take back what was picked: a click on a chosen option of a multi-select unpicks it.
  if (clicked.length) {
    await clickStep(e, { expr: '1' }, WAIT.open);
    for (var k = 0; k < clicked.length; k++) {
      var back = findOption(clicked[k], e, action.source_ref, { exclude: before, strict: true });
      if (back && optionSelected(back)) await clickStep(back, { expr: '1' }, action.after);
    }
    escapeSafe(e);
    await closePopup(e);
  }
  return { ok: false, method: 'js', reason: REASON.READBACK_MISMATCH };
}
