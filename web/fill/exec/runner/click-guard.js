import { arr, tight } from '../../shared/text.js';
import { SUBMIT_ALLOW_RE, isSubmitLike } from '../../shared/submit-like.js';
import { cls, inUi, ownText, vis } from '../../shared/dom.js';
import { inLoginBox } from '../../shared/login-box.js';
import { SAVE_LIKE_RE } from '../tables/scan.js';
import { describe } from '../dom.js';
import { REASON } from '../tables/reasons.js';
import {
  BUTTON_LIKE_SEL, CLICK_REFUSE_RE, MODAL_BUTTON_SEL, MODAL_PRIMARY_RE, MODAL_SAVE_NOT_RE, MODAL_SAVE_TEXTS, PANEL_CONFIRM_RE,
  POPUP_SEL,
} from '../tables/runner.js';
import { outermost } from './state.js';
import { DPANEL_SEL } from '../tables/dates.js';

// ---- The click guard ----------------------------------------------------------------------------

// panelEl: the open panel the caller works in, when it knows it (a picker panel that no library
// class names); else the panel is found by its class.
function isPanelConfirm(e, panelEl) {
  var panel = panelEl && panelEl.nodeType === 1 && panelEl.contains(e) ? panelEl : e.closest && e.closest(DPANEL_SEL);
  if (!panel || inUi(panel)) return false;
  var host = e.closest(BUTTON_LIKE_SEL) || e;
  return panel.contains(host) && PANEL_CONFIRM_RE.test(tight(ownText(host)));
}

function isListConfirm(e) {
  var host = e.closest && e.closest(POPUP_SEL);
  if (!host || inUi(host) || !host.querySelector('[role=checkbox],[class*="checkbox"]')) return false;
  var b = e.closest(BUTTON_LIKE_SEL) || e;
  return host.contains(b) && PANEL_CONFIRM_RE.test(tight(ownText(b)));
}

// Why a click on e must not happen ('' when it may). allow.save: the dialog whose own save button
// (`modalSaveButton`) the caller means to press; allow.panel: a date or picker panel's own confirm.
export function clickRefusal(e, allow) {
  if (!e || !e.isConnected) return REASON.NOT_FOUND;
  var d = describe(e);
  var t = tight(d.text);
  var spaced = Object.assign({}, d, { text: t });
  if (isSubmitLike(d) || isSubmitLike(spaced)) {
    if (!(allow && allow.save && e === modalSaveButton(allow.save))) return REASON.BLOCKED_SUBMIT;
  }
  var buttonish = !!(e.closest && e.closest(BUTTON_LIKE_SEL));
  if (!buttonish || !CLICK_REFUSE_RE.test(t)) return '';
  var pre = SUBMIT_ALLOW_RE.exec(t);
  if (pre && !CLICK_REFUSE_RE.test(t.slice(pre[0].length))) return '';
  if (allow && allow.save && e === modalSaveButton(allow.save)) return '';
  if (allow && allow.panel && isPanelConfirm(e, allow.panel)) return '';
  // A multi-choice popup's own confirm (its list of check boxes keeps the choice only then).
  if (allow && allow.list && isListConfirm(e)) return '';
  return SAVE_LIKE_RE.test(t) ? REASON.BLOCKED_SAVE : REASON.BLOCKED_SUBMIT;
}

export function modalSaveButton(dlg) {
  if (!dlg || inLoginBox(dlg) || dlg.querySelector('input[type=password]')) return null;
  var cands = arr(dlg.querySelectorAll(MODAL_BUTTON_SEL)).filter(function (b) {
    if (inUi(b) || !vis(b)) return false;
    var t = tight(ownText(b));
    if (MODAL_SAVE_TEXTS.indexOf(t.toLowerCase()) < 0 && MODAL_SAVE_TEXTS.indexOf(t) < 0) return false;
    var d = describe(b);
    d.type = '';
    d.text = tight(d.text);
    if (isSubmitLike(d) || MODAL_SAVE_NOT_RE.test(t)) return false;
    return (b.getAttribute('type') || '').toLowerCase() !== 'submit';
  });
  cands = cands.filter(function (b) {
    return b.tagName === 'BUTTON' || !cands.some(function (o) { return o !== b && b.contains(o); });
  });
  cands = outermost(cands);
  var primary = cands.filter(function (b) { return MODAL_PRIMARY_RE.test(cls(b)); });
  return primary.length ? primary[primary.length - 1] : cands[cands.length - 1] || null;
}
