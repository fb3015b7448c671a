import { normText, txt } from '../../shared/text.js';
import { core, find, inputOf } from '../dom.js';
import { choiceOf } from '../runner/readback.js';
import { valueOf } from '../runner/input.js';
import { labelOf } from '../scan/labels.js';
import { collectHeadings, headingsStillAround } from '../scan/headings.js';
import { fieldSection } from '../scan/scan.js';
import { fieldUnseen, isCandidate } from '../scan/candidates.js';
import { FIELD_SEEN, ITEM_BOUND_RE, MARK } from '../tables/scan.js';
import { cls } from '../../shared/dom.js';
import { unseenWhy } from '../../shared/seen.js';
import { controlType, noteHeadings, scannedHeadings, scannedOf } from '../scan/scanned.js';
import { MEANING_TEXT } from '../tables/runner.js';

// ---- What made a field the field it is ------------------------------------------------------------
//
// A plan is made from one scan; the page may change under the fill (a form that relabels its boxes
// once the first is typed into, moves a block into a folded part, turns a box into a password box,
// renders another control in its place). The scan keeps, per field, the element and its tag and
// type; its descriptor holds the label, section and entry as read. Before a write and in the
// verification pass they are read again: a field that now means something else is not the field the
// plan filled, and gets nothing (the verification empties what the fill wrote into it).

function meaningRef(f) {
  try {
    var c = core().classifyField(f);
    return c && c.ref ? core().canonRef(c.ref) : '';
  } catch (e) { return ''; }
}

// Whether a label and section read afresh name another key than the ones the plan was made from:
// a text that changed and now classifies as a key that is neither what the old text classified as
// nor the action's source, or that the rules now refuse the source for (备用邮箱 is no e-mail of
// the applicant's). A text that names no key at all and refuses nothing is no evidence (a hint
// written beside it).
function otherKey(action, f, label, section) {
  if (normText(label) === normText(f.label) && normText(section) === normText(f.section)) return '';
  var now = Object.assign({}, f, { label: label, section: section });
  var to = meaningRef(now);
  var src = action.source_ref ? core().canonRef(action.source_ref) : '';
  var other = to && to !== meaningRef(f) && to !== src;
  if (!other && !(src && refusedNow(action.source_ref, f, now))) return '';
  if (normText(label) !== normText(f.label)) return MEANING_TEXT.label + '「' + txt(f.label) + '」→「' + label + '」';
  return MEANING_TEXT.section + '「' + txt(f.section) + '」→「' + section + '」';
}

// Whether the rules refuse the source for the field as it reads now, though not as it read then.
function refusedNow(ref, was, now) {
  try { return !core().hardRuleConflict(was, ref, null) && !!core().hardRuleConflict(now, ref, null); } catch (e) { return false; }
}

/**
 * What changed about the field since the scan, as a text for the person ('' when nothing did).
 * opts.fresh: the field as a scan made now reads it (the verification pass), or null when that
 * scan did not take it; without it the field alone is read again (before a write).
 */
export function meaningDrift(action, opts) {
  var f = action && action.field;
  var wid = action && action.fieldId;
  if (!f || !wid) return '';
  var was = scannedOf(wid);
  var el = find({ wid: wid });
  if (!el || !el.isConnected) return MEANING_TEXT.gone;
  if (was && was.el !== el) return MEANING_TEXT.swapped;
  if (was && (was.tag !== el.tagName || was.type !== controlType(el))) {
    return MEANING_TEXT.type + '（' + (was.type || was.tag.toLowerCase()) + '→' + (controlType(el) || el.tagName.toLowerCase()) + '）';
  }
  if (f.kind !== 'radio' && el.matches(':disabled')) return MEANING_TEXT.disabled;
  if (f.kind !== 'radio' && !isCandidate(el) && !blockSeen(el)) return MEANING_TEXT.unseen;
  var fresh = opts && opts.fresh;
  var now = fresh ? { label: fresh.label, section: fresh.section } : readAgain(was, el);
  var moved = otherKey(action, f, txt(now.label), txt(now.section));
  if (moved) return moved;
  if (/\[\d+\]/.test(txt(action.source_ref)) && !f.dateGroup && !(fresh && fresh.dateGroup)) {
    var entry = fresh ? fresh.entryIndex : dialogEntryOf(el);
    var old = fresh ? f.entryIndex : f.regionEntry;
    if (entry != null && old != null && entry !== old) return MEANING_TEXT.entry + '（第 ' + (old + 1) + ' 条→第 ' + (entry + 1) + ' 条）';
  }
  return '';
}

// The field's label and section read again as the scan read them (a radio group's label beside
// the group; a table cell's section the table's label), from the headings the scan collected while
// the ones around the field still stand. A text that reads as the scan read it stands for what the
// scan ended with (a box named by its heading, a renumbered entry).
function readAgain(was, el) {
  if (!was) return { label: labelOf(el), section: fieldSection(el, collectHeadings(), false) };
  var headings = headingsStillAround(scannedHeadings(), el);
  if (!headings) noteHeadings(headings = collectHeadings());
  var label = labelOf(was.from && was.from.isConnected ? was.from : el);
  var section = fieldSection(el, headings, was.group);
  return {
    label: label === was.label && was.named != null ? was.named : label,
    section: section === was.section && was.namedSection != null ? was.namedSection : section,
  };
}

// Whether the control a field's element belongs to is still drawn: the element itself, or the
// picker or form item around it (a select library collapses its input once a value is chosen and
// shows the choice beside it). A block moved into a hidden container draws nothing at all.
function blockSeen(el) {
  for (var a = el, i = 0; a && a !== document.body && i < BLOCK_CLIMB; i++, a = a.parentElement) {
    var r = a.getBoundingClientRect();
    if (r.width > 1 && r.height > 1 && !unseenWhy(a, FIELD_SEEN)) return a !== el || !fieldUnseen(el);
    if (ITEM_BOUND_RE.test(cls(a))) break;
  }
  return false;
}
var BLOCK_CLIMB = 6;

// The item of a list that the dialog around the element edits, or null outside one.
function dialogEntryOf(el) {
  var r = el.closest('[' + MARK.entry + ']');
  if (!r) return null;
  var n = parseInt(r.getAttribute(MARK.entry), 10);
  return isNaN(n) ? 0 : n;
}

/**
 * The label a field's row is named by at the end: the one the page shows now (now: the field as a
 * scan made now reads it), unless that text is the control's own shown value (a select that shows
 * its choice where its label or placeholder stood) or there is none; else the label as scanned.
 */
export function labelShownNow(label, now, el) {
  var shown = normText(now && now.label);
  if (!shown || shown === normText(label) || !el) return label;
  var box = inputOf(el);
  var own = [choiceOf(el), box && /^(INPUT|TEXTAREA)$/.test(box.tagName) ? valueOf(box) : ''].map(normText).filter(Boolean);
  var isOwn = own.some(function (v) { return v.indexOf(shown) >= 0 || shown.indexOf(v) >= 0; });
  return isOwn ? label : txt(now.label);
}
