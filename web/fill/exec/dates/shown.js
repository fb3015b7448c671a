import { arr } from '../../shared/text.js';
import { cls, settleUntil, vis } from '../../shared/dom.js';
import { inputOf } from '../dom.js';
import { WAIT } from '../tables/runner.js';
import { clickRefusal } from '../runner/click-guard.js';
import { escapeSafe, panelClick, setText, valueOf } from '../runner/input.js';
import {
  CLEAR_BLOCK_CLIMB, CLEAR_ICON_RE, CLEAR_LABEL_RE, CLEAR_SEL, CLEAR_WORD_RE, DWAIT, NOT_CLEAR_RE,
} from '../tables/dates.js';
import { dateSettled } from './generic-pick.js';

// ---- What the control shows ---------------------------------------------------------------------

function isClearButton(e) {
  var words = cls(e).split(/\s+/).filter(function (w) { return CLEAR_WORD_RE.test(w); });
  if (words.length && words.every(function (w) { return NOT_CLEAR_RE.test(w); })) {
    return CLEAR_LABEL_RE.test(e.getAttribute('aria-label') || '') || CLEAR_ICON_RE.test(cls(e));
  }
  return true;
}

export async function clearPick(e) {
  var el = inputOf(e);
  if (!el) return false;
  var block = el;
  for (var a = el.parentElement, i = 0; a && a !== document.body && i < CLEAR_BLOCK_CLIMB; i++, a = a.parentElement) {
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
