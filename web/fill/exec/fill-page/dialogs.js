import { inUi, isHiddenInput, vis, waitUntil } from '../../shared/dom.js';
import { FILL_TEXT } from '../tables/texts.js';
import { core, elOfField, find } from '../dom.js';
import { valueOf } from '../runner/input.js';
import { iconAddCount } from '../scan/buttons.js';
import { scan } from '../scan/scan.js';
import { ADD_WAIT_MS, ARIA_DIALOG_SEL, WAIT } from '../tables/runner.js';
import { dialogRoot, layerRoot, saveDialogEntry } from '../runner/steps.js';
import { modalSaveButton } from '../runner/click-guard.js';
import { inside, noteReason } from './plan-notes.js';
import { UNTYPED_INPUT_RE } from '../tables/fill-page.js';

// ---- Adds and their dialogs ---------------------------------------------------------------------

// The entries a list shows now: the scan's count, or the cards behind its icon add button.
export function shownEntries(list, btn) {
  var sc = scan();
  var n = (sc.page.entries && sc.page.entries[list]) || 0;
  var b = btn && btn.wid ? find({ wid: btn.wid }) : null;
  var icon = b ? iconAddCount(b) : null;
  return Math.max(n, typeof icon === 'number' ? icon : 0);
}

// Closed: gone from the document, not visible, or holding no visible input or textarea.
function dialogClosed(dlg) {
  if (!dlg.isConnected || !vis(dlg)) return true;
  return !Array.prototype.some.call(dlg.querySelectorAll('input,textarea'), function (e) {
    return vis(e) && !isHiddenInput(e);
  });
}

// 9.1 The scan with the dialog's fields (sc.dialog). A dialog that fades in is still (nearly)
// transparent for a while, and the scan takes the inputs of a transparent box for honeypots: it
// scans again until it sees as many fields as the add brought inputs, within the wait for new inputs.
export async function dialogScan(dlg, added) {
  var inDialog = function (sc) { return sc.fields.filter(function (f) { return inside(elOfField(f.id), dlg); }); };
  var sc;
  await waitUntil(function () {
    sc = scan();
    sc.dialog = inDialog(sc);
    return sc.dialog.length >= (added || 1) || !dlg.isConnected;
  }, ADD_WAIT_MS, WAIT.addPoll);
  return sc;
}

// 9.5 The dialog's status entries, settled here from this entry's own results: a site that reuses
// one dialog for every entry gives the next entry's fields the same wids, and a later entry's
// result must never speak for this one. Their section: the add target's, + " 第" + (k+1) + "条".
export function dialogEntries(dplan, ids, own, secName, k, note) {
  var settled = core().reviewSummary(dplan.status.filter(function (st) { return ids.has(st.id); }), own).items;
  var covered = new Set(own.filter(function (r) { return r && r.covered; }).map(function (r) { return r.fieldId; }));
  return settled.map(function (st) {
    var e = { id: st.id, label: st.label, section: secName + ' 第' + (k + 1) + '条', state: st.state, reason: st.reason };
    if (covered.has(st.id)) Object.assign(e, { state: '未填', reason: FILL_TEXT.covered });
    if (st.confidence) e.confidence = st.confidence;
    if (note) e.reason = noteReason(note, st.reason);
    return e;
  });
}

// 9.6, 9.7 The dialog's own save, which counts only when the list shows one entry more than before
// (count). {reason: why the dialog stays open, else '', unsaved: what its rows are marked with}.
export async function saveDialog(dlg, count, countBefore) {
  if (!modalSaveButton(dlg)) return { reason: FILL_TEXT.noSave, unsaved: FILL_TEXT.noSave };
  var saved = await saveDialogEntry(dlg, count, countBefore);
  if (saved.ok) return { reason: '', unsaved: '' };
  if (!dialogClosed(dlg)) return { reason: FILL_TEXT.notClosed, unsaved: FILL_TEXT.notClosed };
  return { reason: '', unsaved: FILL_TEXT.unconfirmed };
}

// An entry dialog open over the page with values in it (one the user began, or one the fill could
// not take for a dialog when it opened): a box of it holds text, it lies over the page (an ARIA
// dialog, or fixed), holds the fields of an entry (two or more), lies away from the add button
// about to be pressed, and has its own save button. A new entry opened over it would empty or bury it.
export function openEntryDialog(btn) {
  if (!btn) return null;
  var boxes = Array.prototype.filter.call(document.querySelectorAll('input,textarea'), function (x) {
    return !inUi(x) && vis(x) && !isHiddenInput(x) && !UNTYPED_INPUT_RE.test(x.type || '') && valueOf(x).trim() !== '';
  });
  for (var i = 0; i < boxes.length; i++) {
    var d = dialogRoot(boxes[i]) || layerRoot([boxes[i]], btn);
    if (!d || !vis(d) || d.contains(btn) || !overPage(d) || entryFields(d) < 2) continue;
    if (modalSaveButton(d)) return d;
  }
  return null;
}

function entryFields(d) {
  return Array.prototype.filter.call(d.querySelectorAll('input,textarea,select'), function (x) {
    return !isHiddenInput(x) && vis(x) && !UNTYPED_INPUT_RE.test(x.type || '');
  }).length;
}

function overPage(d) {
  if (d.matches(ARIA_DIALOG_SEL)) return true;
  for (var a = d; a && a !== document.body; a = a.parentElement) if (getComputedStyle(a).position === 'fixed') return true;
  return false;
}
