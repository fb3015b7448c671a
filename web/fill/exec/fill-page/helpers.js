import { isHiddenInput, vis, waitUntil } from '../../shared/dom.js';
import { inLoginBox } from '../../shared/login-box.js';
import { core, find } from '../dom.js';
import { iconAddCount } from '../scan/buttons.js';
import { scan } from '../scan/scan.js';
import { ADD_WAIT_MS, WAIT } from '../runner/tables.js';
import { modalSaveButton, saveDialogEntry } from '../runner/steps.js';
import { clearPick, ownDisplay } from '../dates/shown.js';
import { AGENT_TRACE_MAX, FILL_TEXT, PAUSE_WORDS } from './tables.js';

export function errMsg(e) { return String(e && e.message != null ? e.message : e); }
export function memberFn(name, holder) { return holder && typeof holder[name] === 'function' ? holder[name] : null; }

// The plan profile: top-level arrays of texts become one text joined with 、 (two expected cities
// reach one field as one value); the agent keeps the arrays in the raw profile.
export function planProfileOf(profile) {
  var copy = Object.assign({}, profile);
  Object.keys(copy).forEach(function (k) {
    var v = copy[k];
    if (Array.isArray(v) && v.length && v.every(function (x) { return typeof x === 'string'; })) copy[k] = v.join('、');
  });
  return core().deriveProfile(copy);
}

export function listOfRef(ref) { var m = /^([^[\]]+)\[/.exec(String(ref || '')); return m ? m[1] : ''; }
export function itemOfRef(ref) {
  var all = String(ref || '').match(/\[(\d+)\]/g);
  return all ? Number(all[all.length - 1].slice(1, -1)) : 0;
}
function inside(el, root) { return !!el && !!root && (el === root || root.contains(el)); }
export function elOfField(id) { return id ? find({ wid: id }) : null; }

// A section is reliable when it is named and every label in it occurs equally often: the scan's
// entry index then says which item a field belongs to.
export function reliableSection(fields, section) {
  if (!section) return false;
  var n = {};
  fields.forEach(function (f) { if (f.section === section) n[f.label] = (n[f.label] || 0) + 1; });
  var counts = Object.keys(n).map(function (k) { return n[k]; });
  return counts.length > 0 && counts.every(function (c) { return c === counts[0]; });
}

export function noteReason(note, old) {
  var rest = String(old || '');
  if (rest.indexOf(FILL_TEXT.noAiMap) === 0) rest = rest.slice(FILL_TEXT.noAiMap.length);
  else rest = rest.replace(FILL_TEXT.noAiMap, '');
  return note + (rest ? '：' + rest : '');
}
export function supplementNote(reason) {
  return FILL_TEXT.supplementFailed + (reason ? '（' + String(reason).slice(0, 60) + '）' : '') + FILL_TEXT.byRules;
}

// The AI line of the headline.
export function aiLine(ai, stats) {
  if (ai.state === 'ok') {
    return 'AI 计划' + (ai.cached ? '（缓存命中）' : '') + '：' + ai.calls + ' 次调用，' + ai['in'] + '+' + ai.out +
      ' token，约 ¥' + Number(ai.cost || 0).toFixed(3) +
      (stats && stats.conflicts ? '；' + stats.conflicts + ' 项与规则冲突已标「不确定」' : '') + '。';
  }
  if (ai.state === 'off') return FILL_TEXT.aiOff;
  return 'AI 计划不可用（' + (ai.reason || ai.state) + '），已按规则填写。';
}

export function pauseLine(reason) {
  return '已暂停：' + (PAUSE_WORDS[reason] || reason) + '。请保持本窗口在最前后再点一次。';
}

// ---- The agent's side of a fill ---------------------------------------------------------------

export function loginBoxed(el) { return !!el && inLoginBox(el); }

// What a control shows for the agent's before-and-after comparison.
export function agentShown(input) {
  try { return typeof ownDisplay === 'function' ? String(ownDisplay(input) || '') : String(input.value || ''); } catch (e) { return ''; }
}

// After a failed agent run: a control that shows something new is emptied again. The words to add
// to the reason: emptied, or a value left for the user to correct.
export async function undoAgentValue(input, before) {
  var now = agentShown(input);
  if (!now || now === before) return '';
  var ok = false;
  try { ok = typeof clearPick === 'function' ? !!(await clearPick(input)) : false; } catch (e) { ok = false; }
  var left = agentShown(input);
  return ok && (!left || left === before) ? FILL_TEXT.cleared : FILL_TEXT.leftValue;
}

// With the page flag __zorvelAgentDebug, every agent step goes to the page array __zorvelAgentTrace
// (at most AGENT_TRACE_MAX records, kept in the page, never sent).
export function agentTrace(rec) {
  if (window.__zorvelAgentDebug !== true) return;
  var t = window.__zorvelAgentTrace;
  if (!Array.isArray(t)) t = window.__zorvelAgentTrace = [];
  if (t.length < AGENT_TRACE_MAX) t.push(rec);
}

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
