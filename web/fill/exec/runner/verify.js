import { normText, txt } from '../../shared/text.js';
import { visAnyOpacity } from '../../shared/dom.js';
import { core, find, inputOf } from '../dom.js';
import { PLACEHOLDER_WORDS_RE, VERIFY_TEXT } from './tables.js';
import { displayOf } from './readback.js';
import { dateShownOk, isDateLike } from './shown-date.js';
import { numsOf } from '../dates/tables.js';
import { valueOf } from './input.js';
import { uncommitted } from './committed.js';

// ---- Verification pass --------------------------------------------------------------------------
//
// After every field was filled, other fields' handlers or a re-render may have emptied or changed
// fields reported as filled (a phone box whose change handler resets the city). Each field the run
// filled is read again the runner's way and compared with what the run confirmed, else with the
// planned value; one that no longer holds it is filled once more, and whatever still does not hold
// its value after that is reported as not filled, never 已填.

// What a control reads now: a select's chosen option; a box the run typed one value into, its own
// value (the text around it holds its label and hints, never its value); else the control's own
// display (a tag input shows its items beside its box).
function shownOf(a, r, e) {
  if (e.tagName === 'SELECT') {
    var o = e.options[e.selectedIndex];
    return o ? o.text : '';
  }
  var box = inputOf(e);
  var placed = r && r.items && r.items.length;
  if (a.op === 'fill' && !placed && box && /^(INPUT|TEXTAREA)$/.test(box.tagName)) {
    // A select one types into to filter may empty its box once an option is picked and show the
    // choice beside it: then the control's display holds what was picked.
    var own = valueOf(box);
    return !own.trim() && r && r.picked ? displayOf(e) : own;
  }
  return displayOf(e);
}

// The kind a typed value is compared by: a phone number whatever blanks and dashes the page set
// into it.
var PHONE_LEAF_RE = /phone|mobile|tel/i;
function typedKind(a) {
  var leaf = txt(a.source_ref).replace(/\[\d+\]/g, '').split('.').pop();
  return a.op === 'fill' && PHONE_LEAF_RE.test(leaf) ? 'phone' : a.kind;
}

function withoutPlaceholder(s) { return txt(s).replace(PLACEHOLDER_WORDS_RE, '').trim(); }

// Whether `now` holds the action's value as the runner's own read-back takes it: a date at the
// value's precision, the items the run itself placed into a multi-value control, the option the run
// picked, else the value as text of the field's kind.
function holdsPlanned(a, r, now) {
  var value = txt(a.value);
  if (isDateLike(a)) return dateShownOk(value, now) || (numsOf(value).length === 3 && dateShownOk(value.slice(0, 7), now));
  var hay = normText(now);
  var placed = r && r.items && r.items.length ? r.items : null;
  if (placed) return placed.every(function (it) { return hay.indexOf(normText(it)) >= 0; });
  if (r && r.picked && hay.indexOf(normText(r.picked)) >= 0) return true;
  var kind = /select|cascader|radio|popup/.test(txt(a.kind) + ' ' + txt(a.field && a.field.kind)) || a.op === 'select' ? 'select' : a.kind;
  return core().readBackMatches(value, now, kind === a.kind ? typedKind(a) : kind) || (!!value && hay === normText(value));
}

// The control of a filled field as it is now, or null when it is gone or not laid out (a folded
// section): those are left as they were reported.
function verifiedControl(a) {
  var e = find({ wid: a.fieldId });
  return e && e.isConnected && visAnyOpacity(e) ? e : null;
}

// Whether the control still holds the field's value: unchanged since the run's own read-back
// confirmed it, or, changed since, holding the planned value.
function stillHolds(a, r, e) {
  var now = shownOf(a, r, e);
  if (!withoutPlaceholder(now)) return false;
  if (r.seen != null && now === r.seen) return true;
  return holdsPlanned(a, r, now);
}

// What the run confirmed, noted on its result for the verification pass.
export function noteSeen(a, r) {
  var e = r && r.ok ? verifiedControl(a) : null;
  if (e) r.seen = shownOf(a, r, e);
  return r;
}

// Why a field lost its value: changed (with what it shows) or emptied by the page; `retried`: the
// reason of the fill that was tried once more, when one was.
function verifyReason(a, r, e, retried) {
  var now = withoutPlaceholder(shownOf(a, r, e));
  var what = now ? VERIFY_TEXT.changed + '（显示「' + now.slice(0, 30) + '」）' : VERIFY_TEXT.emptied;
  return retried == null ? what : what + VERIFY_TEXT.retried + txt(retried);
}

export async function verifyPass(plan, results, fillOne) {
  var actions = (plan && plan.actions) || [];
  var checked = [];
  for (var i = 0; i < results.length; i++) {
    var r = results[i];
    if (!r || !r.ok || !r.fieldId) continue;
    var a = actions.filter(function (x) { return x.fieldId === r.fieldId && (x.op === 'fill' || x.op === 'select'); })[0];
    if (!a) continue;
    var kind = txt(a.kind) + ' ' + txt(a.field && a.field.kind);
    if (/radio|checkbox/.test(kind)) continue;
    checked.push({ i: i, a: a });
  }
  // Once: every field that lost its value is filled again.
  for (var k = 0; k < checked.length; k++) {
    var c = checked[k];
    var e = verifiedControl(c.a);
    if (!e || stillHolds(c.a, results[c.i], e)) continue;
    var again = (await fillOne(c.a)) || { ok: false, reason: '' };
    results[c.i] = Object.assign({}, again, { reason: again.ok ? '' : verifyReason(c.a, again, verifiedControl(c.a) || e, txt(again.reason)), refilled: true });
  }
  // Then every field still reported as filled must hold its value; a second fill may have
  // disturbed an earlier one, which is not filled a third time.
  for (var m = 0; m < checked.length; m++) {
    var d = checked[m];
    var rr = results[d.i];
    var el = rr && rr.ok ? verifiedControl(d.a) : null;
    if (!el) continue;
    var why = stillHolds(d.a, rr, el) ? await uncommitted(d.a, rr, el) : verifyReason(d.a, rr, el);
    if (why) results[d.i] = Object.assign({}, rr, { ok: false, reason: why });
  }
  return results;
}
