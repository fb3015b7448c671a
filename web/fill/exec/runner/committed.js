import { arr, normText, txt } from '../../shared/text.js';
import { TYPED_TAG_RE, cls, vis } from '../../shared/dom.js';
import { find, inputOf } from '../dom.js';
import { ITEM_BOUND_RE } from '../tables/scan.js';
import {
  CHOICE_TEXT_RE, COMMIT_TEXT, ITEM_CLIMB, PLACEHOLDER_WORDS_RE, PICK_HOST_SEL, PRESET_KINDS, SELECTED_CLASS_RE,
  SELECTED_MARK_CLIMB, WHOLE_VALUE_RE,
} from '../tables/runner.js';
import { setText, valueOf } from './input.js';
import { radioChecked } from './readback.js';
import { isDateLike, ownDisplay } from './shown-date.js';
import { blurAndSettle, listAgainst, popupHost, popupOptions } from './options.js';

// ---- What the page took -------------------------------------------------------------------------
//
// A box whose page lists rows against the typed text holds the page's value only once a row was
// picked and the page shows the pick as made: the list closed after the pick, a field beside the
// box that the page set (a school's code), the row in the library's selected state, or the box
// rewritten to the row. Typed text the page never took from its list is no value of the page's,
// however much it looks like one. What each box went through is noted here as the fill works it;
// the verification pass asks at the end.

// Per box: listed (the page showed a list against it) and took (a pick the page showed as made).
var facts = new WeakMap();

function factsOf(input) {
  var f = facts.get(input);
  if (!f) { f = { listed: false, took: false }; facts.set(input, f); }
  return f;
}

// The page drew a list against the box (while it was typed, or late, while others were worked).
export function noteListed(input) {
  if (input) factsOf(input).listed = true;
}

// The fields beside the box that a pick may set, with what they hold now: the other inputs of its
// form item (a hidden code among them).
export function companionsOf(input) {
  var item = null;
  for (var a = input && input.parentElement, i = 0; a && a !== document.body && i < ITEM_CLIMB; i++, a = a.parentElement) {
    if (ITEM_BOUND_RE.test(cls(a))) { item = a; break; }
  }
  var host = item || (input && input.parentElement);
  if (!host) return [];
  return arr(host.querySelectorAll('input')).filter(function (e) { return e !== input; })
    .map(function (e) { return { el: e, value: e.value }; });
}

function rowSelected(row) {
  for (var a = row, i = 0; a && i < SELECTED_MARK_CLIMB; i++, a = a.parentElement) {
    if (SELECTED_CLASS_RE.test(cls(a)) || a.getAttribute('aria-selected') === 'true') return true;
    if (popupHost(a) === a) break;
  }
  return false;
}

// Whether the page shows the row clicked as its choice: the list the row was in closed (or was
// drawn anew), a field beside the box took a new value, the row shows the selected state, or the
// box now reads the row where it read something else. before: {value, companions} as they were
// just before the click. Noted for the box.
export function notePick(input, cand, row, before) {
  var closed = !cand.some(function (o) { return o.isConnected && vis(o); });
  var companion = (before.companions || []).some(function (c) { return c.el.isConnected && c.el.value !== c.value; });
  var now = valueOf(input);
  var rewritten = now !== before.value && normText(now) === normText(row ? row.textContent : '');
  var took = closed || companion || (!!row && row.isConnected && rowSelected(row)) || rewritten;
  var f = factsOf(input);
  f.listed = true;
  f.took = took;
  return took;
}

// A list lying against the box now, the fill's own panel aside.
function listShownAgainst(box) {
  return popupOptions(null, box).some(function (o) {
    var host = popupHost(o);
    return !!host && !host.hasAttribute('data-zorvel-ui') && listAgainst(host, box);
  });
}

// A hidden field beside the box left empty: the code a pick from the page's list would have set
// (a school's id), which the list the page draws on its own timer never got to set.
function codeLeftEmpty(box) {
  return companionsOf(box).some(function (c) { return c.el.type === 'hidden' && c.value === ''; });
}

// A fill the page had to take from its list and never did: the box is emptied (a failed text fill
// leaves nothing behind where it can) and the reason says so; '' when the field holds what the page
// took. Only typed values count: a number or an e-mail address is whole as typed, whatever hints
// the page lists under it; a date box's panel offers days, not the page's values. leave: judge only
// (a stopped fill writes nothing more), the box keeps what it holds.
export async function uncommitted(a, r, e, leave) {
  if (!a || a.op !== 'fill' || !r || !r.ok || r.method === 'agent' || !e || isDateLike(a)) return '';
  var box = inputOf(e);
  if (!box || !TYPED_TAG_RE.test(box.tagName) || WHOLE_VALUE_RE.test(txt(a.value).trim())) return '';
  var f = facts.get(box);
  if (f && f.took) return '';
  if (!(f && f.listed) && !listShownAgainst(box) && !codeLeftEmpty(box)) return '';
  if (leave) return COMMIT_TEXT.pickRequired;
  try { setText(box, ''); } catch (err) { /* the page's handler threw */ }
  await blurAndSettle(box);
  return COMMIT_TEXT.pickRequired + (valueOf(box) === '' ? COMMIT_TEXT.cleared : '');
}

// ---- Choices the page preset ----------------------------------------------------------------------

// The choice a control of a choosing kind shows, placeholder words aside: a select's chosen option,
// a radio group's checked radio, a popup select's or cascader's shown text. '' for other kinds.
function shownChoice(f) {
  if (!f || PRESET_KINDS.indexOf(f.kind) < 0) return '';
  var e = find({ wid: f.id });
  if (!e || !e.isConnected || !vis(e)) return '';
  var shown;
  if (e.tagName === 'SELECT') {
    // An option of an empty value stands for no choice (--请选择--).
    var o = e.options[e.selectedIndex];
    shown = o && o.value !== '' ? o.text : '';
  } else if (f.kind === 'radio') {
    shown = radioChecked(e);
  } else {
    // What the control itself shows, never the label beside it nor the hint it shows while empty.
    shown = txt(ownDisplay(e));
    var host = e.closest(PICK_HOST_SEL) || e.parentElement || e;
    arr(host.querySelectorAll('[class*="placeholder"]')).forEach(function (h) {
      var t = txt(h.textContent).trim();
      if (t) shown = shown.split(t).join(' ');
    });
    [f.label, f.placeholder].forEach(function (t) { if (txt(t).trim()) shown = shown.split(txt(t).trim()).join(' '); });
  }
  shown = txt(shown).replace(PLACEHOLDER_WORDS_RE, '').replace(/\s+/g, ' ').trim();
  // Signs alone (-- --, ▼) are no choice.
  return CHOICE_TEXT_RE.test(shown) ? shown : '';
}

// The choices the page shows before the fill touched anything: field id → text.
export function readPresets(fields) {
  var out = {};
  (fields || []).forEach(function (f) {
    var s = f && !f.hidden ? shownChoice(f) : '';
    if (s) out[f.id] = s;
  });
  return out;
}

// The preset a field still shows at the end, or ''.
function presetInSight(f, presets) {
  var p = f && presets ? presets[f.id] : '';
  return p && shownChoice(f) === p ? p : '';
}

function presetReason(p) { return COMMIT_TEXT.presetBefore + p + COMMIT_TEXT.presetAfter; }

// The status entries with the presets still in sight named: a field left as the page preset it is
// never 未填 with that value in sight (不确定, or 需补充 where the page requires it), and a field
// whose fill failed says the preset is still there. A field the fill verified holds its value and
// keeps its entry; so do covered fields (FILL_TEXT.covered) and login boxes, which the fill left
// on purpose. fields: the scanned descriptors by id; results: the runs' results, by id the last.
export function withPresets(status, results, fields, presets, skip) {
  var last = new Map();
  (results || []).forEach(function (r) { if (r && r.fieldId != null) last.set(r.fieldId, r); });
  return (status || []).map(function (st) {
    if (st.state === '已填' || (skip && skip(st))) return st;
    var p = presetInSight(fields[st.id], presets);
    if (!p) return st;
    var r = last.get(st.id);
    if (r && r.ok) return st;
    if (r) { r.reason = (txt(r.reason) ? txt(r.reason) + '；' : '') + presetReason(p); return st; }
    return Object.assign({}, st, {
      state: st.state === '未填' ? '不确定' : st.state,
      reason: (txt(st.reason) ? txt(st.reason) + '；' : '') + presetReason(p),
    });
  });
}
