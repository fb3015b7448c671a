import { rootNode } from '../shared/dom.js';
import { toast } from './toast.js';
import { logDialog } from './running.js';

// ---- Page dialogs -----------------------------------------------------------------------------

// The page's alert, confirm, prompt and window.open are replaced in the page's own script world
// (fill-page-world.js), which tells this module about each dialog with a DOM event. The page can
// send that event too, so it only ever yields a text to show: a toast, and during a fill a row
// under the review panel (a site's validation alert would otherwise vanish under the summary
// toast). Nothing else is read from it and nothing is answered; the event is cancelled to say
// that the text was shown.
var DIALOG_EVENT = 'zorvel-page-dialog';
var DIALOG_KINDS = { alert: true, confirm: true, prompt: true };
// What one event may show (how many rows one fill lists is the fill's own, running.js).
var DIALOG_TEXT_MAX = 300;
// Set on the document element while a fill runs: the page world's confirm then answers false.
var FILLING_ATTR = 'data-zorvel-filling';

function showDialog(message) {
  try {
    toast(message, 'ok');
  } catch (e) {
    try { console.log(message); } catch (e2) { /* nothing left to show it with */ }
  }
}

function pageDialog(ev) {
  try {
    var d = ev.detail;
    if (typeof d !== 'string') return;
    var cut = d.indexOf('\n');
    var kind = cut > 0 ? d.slice(0, cut) : '';
    if (!DIALOG_KINDS.hasOwnProperty(kind)) return;
    ev.preventDefault();
    var message = d.slice(cut + 1, cut + 1 + DIALOG_TEXT_MAX);
    logDialog(kind, message);
    showDialog(message);
  } catch (e) { /* a page's event never throws into the page's error handlers */ }
}
document.addEventListener(DIALOG_EVENT, pageDialog, true);

export function markFilling(on) {
  var root = rootNode();
  if (!root) return;
  if (on) root.setAttribute(FILLING_ATTR, '1'); else root.removeAttribute(FILLING_ATTR);
}
