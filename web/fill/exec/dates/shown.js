import { arr, txt } from '../../shared/text.js';
import { cls, settleUntil, vis } from '../../shared/dom.js';
import { ITEM_BOUND_RE } from '../scan/tables.js';
import { inputOf } from '../dom.js';
import { WAIT } from '../runner/tables.js';
import { clickRefusal } from '../runner/click-guard.js';
import { escapeSafe, panelClick, setText } from '../runner/input.js';
import { shownText } from '../runner/readback.js';
import { CLEAR_SEL, DWAIT, FIRST_DATE_RE, NOT_CLEAR_RE, numsOf } from './tables.js';
import { dateSettled } from './generic-pick.js';

// ---- What the control shows ---------------------------------------------------------------------

function inputsIn(e) {
  return arr(e.querySelectorAll('input:not([type=hidden]),textarea,select')).length;
}

// The control's own block: never its form item, whose label text (2023届毕业时间) would add
// numbers the control does not show.
function ownBlock(el) {
  var block = el;
  for (var a = el.parentElement, i = 0; a && a !== document.body && i < 6; i++, a = a.parentElement) {
    if (inputsIn(a) > 1 || ITEM_BOUND_RE.test(cls(a)) || a.querySelector('label,[class*="label"]')) break;
    block = a;
  }
  return block;
}

export function ownDisplay(e) {
  if (!e) return '';
  var el = inputOf(e);
  var block = ownBlock(el);
  var parts = [/^(INPUT|TEXTAREA|SELECT)$/.test(el.tagName) ? valueOf(el) : '', block === el ? '' : shownText(block)];
  return parts.map(function (s) { return s.trim(); }).filter(Boolean).join(' ');
}

export function dateShownOk(expected, shown) {
  var E = numsOf(expected), S = numsOf(shown);
  if (!E.length || !S.length) return false;
  if (E.length === 1) {
    if (S.length === 1) return S[0] === E[0];
    if (S.length === 2 && /[年月]/.test(txt(shown))) return false;
    return S.every(function (n) { return n === E[0]; });
  }
  if (S.length < E.length) return false;
  // A first shown date finer than the value (2002-03-01 for 2002-03) holds a part the profile
  // does not have: an invented day is no match.
  var first = FIRST_DATE_RE.exec(txt(shown));
  if (first && first.slice(1).filter(function (x) { return x != null; }).length > E.length) return false;
  return E.every(function (n, i) { return S[i] === n; });
}

function isClearButton(e) {
  var words = cls(e).split(/\s+/).filter(function (w) { return /clear/i.test(w); });
  if (words.length && words.every(function (w) { return NOT_CLEAR_RE.test(w); })) {
    return /clear|清/i.test(e.getAttribute('aria-label') || '') || /close-circle/.test(cls(e));
  }
  return true;
}

export async function clearPick(e) {
  var el = inputOf(e);
  if (!el) return false;
  var block = el;
  for (var a = el.parentElement, i = 0; a && a !== document.body && i < 6; i++, a = a.parentElement) {
    if (arr(a.querySelectorAll('input:not([type=hidden])')).length > 1) break;
    block = a;
  }
  var btn = arr(block.querySelectorAll(CLEAR_SEL)).filter(isClearButton)[0];
  if (btn && vis(btn) && !clickRefusal(btn)) {
    try { panelClick(btn); } catch (err) { /* the page's handler threw */ }
    await settleUntil(null, WAIT.quiet, DWAIT.clearBtn);
  }
  if (el.isConnected && valueOf(el) !== '') {
    try { setText(el, ''); } catch (err) { /* the page's handler threw */ }
    await settleUntil(null, WAIT.quiet, DWAIT.clearSet);
  }
  try { if (el.blur) el.blur(); } catch (err) { /* ignore */ }
  escapeSafe(el);
  // Emptied means the control shows nothing once it re-rendered from its model: a library that
  // keeps its value puts the text back into the box on blur.
  await dateSettled(el);
  return valueOf(el) === '';
}
