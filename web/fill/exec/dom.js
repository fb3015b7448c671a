// ---- Module state -------------------------------------------------------------------------------

// One page-wide counter numbers wids and region names; it only grows.
var seq = 0;

function core() { return window.__zorvelCore; }

// ---- Element tests ----------------------------------------------------------------------------

function cls(e) {
  var c = e && e.getAttribute ? e.getAttribute('class') : '';
  return typeof c === 'string' ? c : '';
}

function ownText(e) {
  if (!e) return '';
  var t = e.innerText;
  if (t == null || t === '') t = e.textContent || '';
  return String(t).replace(/\s+/g, ' ').trim();
}

function vis(e) {
  if (!e || !e.getBoundingClientRect) return false;
  var r = e.getBoundingClientRect();
  if (r.width < 1 || r.height < 1) return false;
  var s = getComputedStyle(e);
  return s.visibility !== 'hidden' && s.display !== 'none' && s.opacity !== '0';
}

// Opacity does not count: component libraries make their real inputs transparent.
function isHiddenInput(e) {
  if (!e) return true;
  if (e.hidden || (e.getAttribute && (e.getAttribute('type') || '').toLowerCase() === 'hidden')) return true;
  var s = getComputedStyle(e);
  if (s.display === 'none' || s.visibility === 'hidden') return true;
  if (e.offsetParent === null && s.position !== 'fixed') return true;
  var r = e.getBoundingClientRect();
  return r.width < 1 && r.height < 1;
}

function inUi(e) { return !!(e && e.closest && e.closest(UI_SEL)); }

function inputOf(e) {
  if (!e) return e;
  if (/^(INPUT|TEXTAREA|SELECT)$/.test(e.tagName)) return e;
  return e.querySelector('input:not([type=hidden]),textarea') || e;
}

function domDesc(e) {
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

function describe(e) {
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

function find(target) {
  if (!target) return null;
  if (target.el) return target.el;
  if (target.wid) return document.querySelector('[' + MARK.id + '="' + CSS.escape(target.wid) + '"]');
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
