import { arr, tight, txt } from '../../shared/text.js';
import { isSubmitLike } from '../../shared/submit-like.js';
import {
  cls, isHiddenInput, ownText, settleUntil, vis, visAnyOpacity, waitUntil,
} from '../../shared/dom.js';
import { core, describe } from '../dom.js';
import { REASON } from '../tables/reasons.js';
import { BUTTON_LIKE_SEL, POPUP_SEL, WAIT } from '../tables/runner.js';
import { allVisible, currentProfile, innermost, outermost, rawProfileRef } from '../runner/state.js';
import { editableInput, escapeSafe, pressOutside, setText, synthClick, valueOf } from '../runner/input.js';
import { dateShownOk } from '../runner/shown-date.js';
import { panelConfirmOf, popupOptions } from '../runner/options.js';
import { untilAnswered } from '../runner/pace.js';
import { clickStep } from '../runner/steps.js';
import {
  COLUMN_CLIMB, COLUMN_WORD_RE, DATE_ROOT_SEL, DPANEL_SEL, DWAIT, GENERIC_BACK_RE, GENERIC_PAGER_SEL,
  GENERIC_PAGER_TEXT_MAX, GENERIC_PAGES, GENERIC_TRIES, NO_DAY_REASON, NO_MONTH_REASON, ONE_BOX_RANGE_SEL,
  PAGER_CLUE_RE, PAGER_TEXT_RE, PANEL_CANCEL_RE, PANEL_CLASS_RE, PANEL_YEAR_RE, PICKER_BOX_SEL, RANGE_ONE_END,
  RANGE_PH_RE, RANGE_SEL, RANGE_SEP_RE, RANGE_START_REF_RE,
} from '../tables/dates.js';
import { datePanels } from './panels.js';

// ---- Generic pick -------------------------------------------------------------------------------

// A pager of the popup the fill opened: inside a popup or panel container, never page-wide (a
// form's own 下一步 beside the picker is no pager).
export function findDatePager(targetYear, preOpen, near) {
  var pre = preOpen instanceof Set ? preOpen : new Set(preOpen || []);
  var roots = outermost(allVisible(POPUP_SEL + ',' + DPANEL_SEL).filter(function (r) {
    return !(near && (near.contains(r) || r.contains(near)));
  }));
  var cands = [];
  roots.forEach(function (root) {
    allVisible(GENERIC_PAGER_SEL, root).forEach(function (e) {
      if ((near && near.contains(e)) || pre.has(e) || e.querySelector('input,textarea,select')) return;
      var t = ownText(e);
      if (t.length > GENERIC_PAGER_TEXT_MAX) return;
      var clue = (cls(e) + ' ' + (e.getAttribute('aria-label') || '')).toLowerCase();
      if (!(t && PAGER_TEXT_RE.test(t)) && !PAGER_CLUE_RE.test(clue)) return;
      if (!t && !PAGER_CLUE_RE.test(clue)) return;
      cands.push(e);
    });
  });
  cands = innermost(cands);
  if (!cands.length) return null;
  var back = function (e) { return GENERIC_BACK_RE.test(ownText(e) + ' ' + cls(e) + ' ' + (e.getAttribute('aria-label') || '')); };
  var cur = null;
  for (var a = cands[0]; a && a !== document.body; a = a.parentElement) {
    if (PANEL_CLASS_RE.test(cls(a))) { var m = PANEL_YEAR_RE.exec(ownText(a)); cur = m ? +m[0] : null; break; }
  }
  if (targetYear != null && cur != null && targetYear < cur) return cands.filter(back)[0] || cands[cands.length - 1];
  return cands.filter(function (e) { return !back(e); })[0] || cands[0];
}

export function inRange(input) {
  var r = input.closest(RANGE_SEL);
  return !!r && arr(r.querySelectorAll('input:not([type=hidden])')).filter(function (x) { return !isHiddenInput(x); }).length === 2;
}

export function rangeOf(input) {
  var r = input.closest(RANGE_SEL);
  if (!r) return null;
  var ins = arr(r.querySelectorAll('input:not([type=hidden])')).filter(function (x) { return !isHiddenInput(x); });
  return ins.length === 2 && ins[0] === input ? r : null;
}

// A date range typed as text. Of two boxes, the start's action also types the end of the same
// profile entry (the library keeps a range only once both ends are in); the end's own action then
// finds it shown. One box for both ends (iView's daterange) takes "start - end" in one text; a
// single end in it would be dropped, so an entry whose end is no date (至今) leaves it alone.
function rangeEnd(action) {
  var ref = txt(action.source_ref);
  if (!RANGE_START_REF_RE.test(ref)) return null;
  var prof = rawProfileRef && Object.keys(rawProfileRef).length ? rawProfileRef : currentProfile;
  var end = core().resolveRef(prof, ref.replace(RANGE_START_REF_RE, '.end'));
  if (!core().isDateValue(end)) return { date: false };
  var tr = txt(action.transform);
  var text = tr.indexOf('date:') === 0 ? core().formatDate(end, tr.slice(5)) : txt(end);
  return { date: true, text: text || txt(end) };
}

function oneBoxRange(input) {
  if (RANGE_PH_RE.test(input.getAttribute('placeholder') || '')) return true;
  var root = input.closest(DATE_ROOT_SEL);
  return !!root && !!root.querySelector(ONE_BOX_RANGE_SEL);
}

export function textRange(input, action) {
  if (!input || input.tagName !== 'INPUT') return null;
  var value = txt(action.value);
  var shows = function (el) { return valueOf(el).trim() !== '' && dateShownOk(value, valueOf(el)); };
  var r = input.closest(RANGE_SEL);
  var ins = r ? arr(r.querySelectorAll('input:not([type=hidden])')).filter(function (x) { return !isHiddenInput(x); }) : [];
  if (ins.length === 2) {
    if (ins[1] === input) return shows(input) ? { already: true } : null;
    var e2 = rangeEnd(action);
    return ins[0] === input && e2 && e2.date ? { endInput: ins[1], end: e2.text } : null;
  }
  if (ins.length > 2 || !oneBoxRange(input)) return null;
  var end = rangeEnd(action);
  if (!end) return shows(input) ? { already: true } : { refuse: RANGE_ONE_END };
  if (!end.date) return { refuse: RANGE_ONE_END };
  var sep = RANGE_SEP_RE.exec(input.getAttribute('placeholder') || '');
  return { one: true, text: value + (sep ? sep[1] : ' - ') + end.text };
}

// A picker's box is focused first and given the time to open its panel: a library that builds
// its panel on the first focus parses a typed text only once the panel is there.
export async function focusPicker(input) {
  if (!input || !input.closest(PICKER_BOX_SEL)) return;
  // Some pickers open on focus, others on a press: the box gets both.
  try { synthClick(input); } catch (err) { /* the page's handler threw */ }
  await settleUntil(function () { return datePanels(input).length > 0; }, WAIT.quiet, WAIT.open);
}

// Waits until the control has closed its panel and shows a settled text: what it shows then comes
// from its own model. Condition-based, bounded by DWAIT.settleMax.
export async function dateSettled(input) {
  if (!input) return;
  await closePanels(input);
  var last = null;
  await waitUntil(function () {
    var now = input.isConnected ? valueOf(input) : '';
    var still = now === last && !datePanels(input).length;
    last = now;
    return still;
  }, DWAIT.settleMax, DWAIT.settlePoll);
}

// Closes a panel that a pick left open (a half-picked range waits for its end otherwise and
// covers the fields below): Escape where that is safe, then a press on the page's empty body.
export async function closePanels(el) {
  var closed = function () { return !datePanels(el).length; };
  if (closed()) return;
  escapeSafe(el);
  await settleUntil(closed, WAIT.quiet, DWAIT.part);
  if (closed()) return;
  // A press and a click: libraries close on either (iView's click-outside listens to both).
  pressOutside();
  await settleUntil(closed, WAIT.quiet, DWAIT.part);
}

export async function genericPick(el, action, spec, preOpen) {
  var pre = preOpen instanceof Set ? preOpen : new Set(preOpen || []);
  var method = 'js';
  for (var i = 0; i < spec.parts.length; i++) {
    var part = spec.parts[i], n = spec.nums[i];
    var hit = null, pages = 0;
    for (var tries = 0; tries < GENERIC_TRIES && !hit; tries++) {
      hit = popupOptions(pre, el).filter(function (o) { return core().dateNumEquiv(n, part, tight(ownText(o))); })[0] || null;
      if (hit) break;
      var pager = findDatePager(part === 'y' ? n : null, pre, el);
      if (pager && pages < GENERIC_PAGES) {
        pages++;
        await clickStep(pager, { expr: '1' }, DWAIT.pager, { panel: true });
        continue;
      }
      var ed = editableInput(el);
      if (i === spec.parts.length - 1 && ed && valueOf(ed) !== String(n)) {
        setText(ed, String(n));
        await settleUntil(null, WAIT.quiet, DWAIT.typed);
        continue;
      }
      break;
    }
    if (!hit) {
      if (i === 0) {
        escapeSafe(el);
        return { ok: false, method: method, reason: '日期面板/列表里找不到「' + n + '」（可能是别处的弹层）' };
      }
      // The list closed with the parts picked so far and offers no further one: a control of those
      // parts alone (a year select), read back at that precision.
      if (!popupOptions(pre, el).length && !datePanels(el).length) return { ok: true, method: method, generic: true, parts: i };
      break;
    }
    var r = await clickStep(hit, { expr: '1' }, action.after != null ? Number(action.after) : DWAIT.cellAfter);
    if (r.method === 'native') method = 'native';
    if (!r.ok) return { ok: false, method: method, reason: r.reason || REASON.CLICK_FAILED };
    await settleUntil(null, WAIT.quiet, DWAIT.part);
    if (i === spec.parts.length - 1) {
      var confirm = panelConfirmOf(hit);
      // A picker of more columns than the value has parts (a day column for 2002-03) would take
      // whatever its untouched column shows: it is cancelled, never confirmed.
      if (confirm && columnsOf(hit) > spec.parts.length) {
        await cancelPanel(hit);
        return { ok: false, method: method, reason: spec.parts.length === 1 ? NO_MONTH_REASON : NO_DAY_REASON };
      }
      if (confirm && vis(confirm)) {
        var c = await clickStep(confirm, { expr: '1' }, DWAIT.cellAfter, { panel: true });
        if (c.method === 'native') method = 'native';
        // The popup closes with an animation: the next control opened before it is gone would
        // take its options (the same popup, reused) for ones it showed before.
        await waitUntil(function () { return !confirm.isConnected || !vis(confirm); }, WAIT.popupGrace, WAIT.popupPoll);
      }
    }
  }
  return { ok: true, method: method, generic: true };
}

// The number of columns of the picker an option lies in: its column and that column's siblings
// that are columns too (a year / month / day picker has three). 1 when it lies in no column.
function isColumn(e) {
  return cls(e).split(/\s+/).some(function (w) { return COLUMN_WORD_RE.test(w); });
}

function columnsOf(opt) {
  var col = null;
  for (var a = opt, i = 0; a && a !== document.body && i < COLUMN_CLIMB && !col; i++, a = a.parentElement) {
    if (isColumn(a)) col = a;
  }
  if (!col || !col.parentElement) return 1;
  return arr(col.parentElement.children).filter(function (c) { return isColumn(c) && visAnyOpacity(c); }).length || 1;
}

// Closes a picker without keeping its choice: its own cancel button, else Escape and a press outside
// (then the picker is waited for while the page still closes it).
async function cancelPanel(opt) {
  var panel = opt && opt.closest && opt.closest(DPANEL_SEL);
  var root = panel && (panel.parentElement && panel.parentElement.closest(POPUP_SEL) || panel);
  var cancel = root ? allVisible(BUTTON_LIKE_SEL, root).filter(function (b) {
    return PANEL_CANCEL_RE.test(tight(ownText(b))) && !isSubmitLike(describe(b));
  })[0] : null;
  if (cancel) await clickStep(cancel, { fn: function () { return !cancel.isConnected || !vis(cancel); } }, DWAIT.cellAfter, { panel: true });
  else {
    escapeSafe(opt);
    pressOutside();
    await untilAnswered(function () { return !root || !root.isConnected || !vis(root); }, DWAIT.part, function () { return [root]; });
  }
}
