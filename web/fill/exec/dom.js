import { cls, ownText, vis } from '../shared/dom.js';
import { ACTING_SEL, DATA_TEXT_TAGS, MARK, VALUE_CONTROL_SEL } from './tables/scan.js';
import { ownModule } from '../shared/globals.js';

// ---- Module state -------------------------------------------------------------------------------

// One page-wide counter numbers wids and region names; it only grows, and only here.
var seq = 0;
export function nextSeq() { return ++seq; }

export function core() { return ownModule('__zorvelCore'); }

// ---- Reads kept for one pass ------------------------------------------------------------------
// A scan describes every field by looking at the same ancestors, label lists and option lists
// again and again; on a form of thousands of fields that makes its cost grow as the square of the
// form. A pass runs synchronously, so the page cannot change under it: what it read once stands for
// the rest of the pass and is dropped when the pass ends. Outside a pass nothing is kept.
var passMemo = null;

export function inPass(fn) {
  if (passMemo) return fn();
  passMemo = new Map();
  try { return fn(); } finally { passMemo = null; }
}

/** Whether a pass runs. */
export function passOpen() { return !!passMemo; }

/** compute(), kept under (table, key) while a pass runs. */
export function passMemoized(table, key, compute) {
  if (!passMemo) return compute();
  var m = passMemo.get(table);
  if (!m) passMemo.set(table, (m = new Map()));
  if (m.has(key)) return m.get(key);
  var v = compute();
  m.set(key, v);
  return v;
}

// The element that carries a wid: the first in document order. Looked up one by one it costs a
// walk of the document each time, and the fill looks up every field of the page when it reads
// presets, settles the review and draws the panel; within a pass one walk indexes every marked
// element, and a hit is taken only while it still carries the wid (anything else is looked up
// afresh).
function markedWid(wid) {
  var sel = '[' + MARK.id + '="' + CSS.escape(wid) + '"]';
  if (!passMemo) return document.querySelector(sel);
  var e = widIndex().get(wid);
  if (e && e.isConnected && e.getAttribute(MARK.id) === wid) return e;
  e = document.querySelector(sel);
  if (e) widIndex().set(wid, e);
  return e;
}

function widIndex() {
  return passMemoized(markedWid, document, function () {
    var index = new Map();
    var list = document.querySelectorAll('[' + MARK.id + ']');
    for (var i = 0; i < list.length; i++) {
      var id = list[i].getAttribute(MARK.id);
      if (!index.has(id)) index.set(id, list[i]);
    }
    return index;
  });
}

/** Marks e with the wid id, as the first element that carries it now (a wid is handed out once). */
export function markWid(e, id) {
  e.setAttribute(MARK.id, id);
  if (passMemo) widIndex().set(id, e);
}

// ---- Element tests ----------------------------------------------------------------------------
// vis, isHiddenInput, ownText, cls and inUi come with the bundle's shared DOM helpers.

export function inputOf(e) {
  if (!e) return e;
  if (/^(INPUT|TEXTAREA|SELECT)$/.test(e.tagName)) return e;
  return e.querySelector('input:not([type=hidden]),textarea') || e;
}

export function domDesc(e) {
  if (!e || e === document.body) return null;
  var chain = [e, e.parentElement, e.parentElement && e.parentElement.parentElement];
  var combo = e.parentElement && e.parentElement.closest('[role=combobox]');
  if (combo) chain.push(combo);
  chain = chain.filter(Boolean);
  var popup = e.getAttribute('aria-haspopup') === 'listbox' ? 'listbox' : '';
  return {
    cls: chain.map(cls).filter(Boolean).join(' '),
    role: chain.map(function (x) { return x.getAttribute('role') || ''; }).filter(Boolean).join(' '),
    ariaAutocomplete: [e.getAttribute('aria-autocomplete') || '', popup].filter(Boolean).join(' '),
  };
}

// Whether e takes a value rather than acts when pressed: a value control itself, a label of one,
// or a wrapper (a select's trigger, a radio group) that holds value controls and nothing that acts.
function takesValue(e) {
  if (!e.matches) return false;
  if (e.matches(VALUE_CONTROL_SEL)) return true;
  if (e.tagName === 'LABEL') return !!e.control && e.control.matches(VALUE_CONTROL_SEL);
  return e.tagName !== 'FORM' && !!e.querySelector(VALUE_CONTROL_SEL) && !e.querySelector(ACTING_SEL);
}

export function describe(e) {
  if (!e) return null;
  var press = e.closest && e.closest(ACTING_SEL);
  var t = press || e;
  var acts = !!press || !takesValue(e);
  return {
    text: !acts && DATA_TEXT_TAGS.indexOf(t.tagName) >= 0 ? '' : ownText(t).slice(0, 40),
    type: t.getAttribute('type') || '',
    ariaLabel: t.getAttribute('aria-label') || '',
    value: t.tagName === 'INPUT' && acts ? t.value : '',
    id: t.id || '',
    name: t.getAttribute('name') || '',
    cls: cls(t).slice(0, 80),
    acts: acts,
  };
}

export function find(target) {
  if (!target) return null;
  if (target.el) return target.el;
  if (target.wid) return markedWid(target.wid);
  if (!target.sel) return null;
  var hits;
  try { hits = Array.prototype.slice.call(document.querySelectorAll(target.sel)).filter(vis); }
  catch (err) { return null; }
  if (target.text != null) {
    var want = String(target.text);
    var part = want.indexOf('contains:') === 0 ? want.slice(9) : null;
    hits = hits.filter(function (h) {
      var t = ownText(h);
      return part === null ? t === want : t.indexOf(part) >= 0;
    });
    hits = hits.filter(function (h) { return !hits.some(function (o) { return o !== h && h.contains(o); }); });
  }
  var n = target.nth || 0;
  return hits[n < 0 ? hits.length + n : n] || null;
}

export function elOfField(id) { return id ? find({ wid: id }) : null; }
