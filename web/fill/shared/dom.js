// ---- DOM helpers ----------------------------------------------------------------------------
// The element tests every module of the bundle reads the page with.

// Elements the bundle adds carry this mark; everything inside one is the bundle's own and is
// ignored by every scan, option list and change watch.
export var UI_ATTR = 'data-zorvel-ui';
var UI_SEL = '[' + UI_ATTR + ']';

// The tags of the controls whose value is text typed in, and of those that hold a value of any kind.
export var TYPED_TAG_RE = /^(?:INPUT|TEXTAREA)$/;
export var VALUE_TAG_RE = /^(?:INPUT|TEXTAREA|SELECT)$/;
// The node type of a shadow root (a document fragment): above it lies its host.
export var FRAGMENT_NODE = 11;

export function inUi(e) { return !!(e && e.closest && e.closest(UI_SEL)); }

// Where the bundle mounts what it adds.
export function rootNode() { return document.documentElement || document.body; }

export function cls(e) {
  var c = e && e.getAttribute ? e.getAttribute('class') : '';
  return typeof c === 'string' ? c : '';
}

// The element's text (innerText, else textContent), blanks collapsed, trimmed.
export function ownText(e) {
  if (!e) return '';
  var t = e.innerText;
  if (t == null || t === '') t = e.textContent || '';
  return String(t).replace(/\s+/g, ' ').trim();
}

// Two visibility tests, which differ in transparency only. Both want a box of at least 1 × 1 px,
// not display none and not visibility hidden. vis is what a person sees: an element at opacity "0"
// is unseen. visAnyOpacity does not look at opacity: component libraries make the real control
// transparent and show a styled one over it, and the per-field agent works on the real one.
export function vis(e) {
  var s = laidOutStyle(e);
  return !!s && s.opacity !== '0';
}

export function visAnyOpacity(e) { return !!laidOutStyle(e); }

// The computed style of an element that has a box and is neither undisplayed nor hidden, else null.
function laidOutStyle(e) {
  if (!e || !e.getBoundingClientRect) return null;
  var r = e.getBoundingClientRect();
  if (r.width < 1 || r.height < 1) return null;
  var s = getComputedStyle(e);
  return s.visibility !== 'hidden' && s.display !== 'none' ? s : null;
}

// Two tests of a hidden input, neither of which looks at opacity (libraries make real inputs
// transparent). hiddenByStyle: hidden by its markup or style (type hidden, the hidden attribute,
// display none, visibility hidden). isHiddenInput also takes an input that is laid out nowhere (no
// offset parent unless fixed) or has no box for hidden, and no element at all.
export function hiddenByStyle(e) { return hiddenByMarkup(e) || styleHides(getComputedStyle(e)); }

export function isHiddenInput(e) {
  if (!e || hiddenByMarkup(e)) return true;
  var s = getComputedStyle(e);
  if (styleHides(s)) return true;
  if (e.offsetParent === null && s.position !== 'fixed') return true;
  var r = e.getBoundingClientRect();
  return r.width < 1 && r.height < 1;
}

function hiddenByMarkup(e) {
  return !!e.hidden || !!(e.getAttribute && (e.getAttribute('type') || '').toLowerCase() === 'hidden');
}

function styleHides(s) { return s.display === 'none' || s.visibility === 'hidden'; }

// How often a settle wait looks again at its condition between changes of the page.
var SETTLE_POLL_MS = 25;

export function sleep(ms) { return new Promise(function (r) { setTimeout(r, ms); }); }

// A condition wait: cond is asked at once and then every poll ms until it holds or ms have passed.
// True when it held, false when the time ran out.
export async function waitUntil(cond, ms, poll) {
  for (var t0 = Date.now(); !cond();) {
    if (Date.now() - t0 >= ms) return false;
    await sleep(poll);
  }
  return true;
}

// A wait for the page to react: 'met' as soon as cond holds (cond may be null), 'settled' once the
// document outside the bundle's own elements has not changed for quiet ms (the framework has
// re-rendered, opened what it opens, and nothing more is coming), 'timeout' after max ms. A
// reaction that the page puts off by a timer of at most quiet ms falls inside the window (timers
// fire in the order they fall due), so a control that shows nothing by then shows nothing at all.
// changeFirst: the window opens only once the page changed at all (a click it has not answered
// yet is given the whole max); `changed` on the result says whether it did. cond is asked at the
// start, after each change of the page and once more before the wait ends without it (a fade that
// changes no markup), not on every look: on a large page it costs a layout.
export function settleUntil(cond, quiet, max, changeFirst) {
  return new Promise(function (resolve) {
    var t0 = Date.now();
    var last = t0;
    var changed = false;
    var dirty = true;
    var seen = function (list) {
      for (var i = 0; i < list.length; i++) {
        var n = list[i].target;
        if (!inUi(n && n.nodeType === 1 ? n : n && n.parentElement)) { last = Date.now(); changed = dirty = true; return; }
      }
    };
    var mo = new MutationObserver(seen);
    var end = function (how) { mo.disconnect(); resolve({ how: how, changed: changed }); };
    var holds = function () {
      dirty = false;
      try { return !!(cond && cond()); } catch (err) { return false; }
    };
    var check = function () {
      seen(mo.takeRecords());
      if (dirty && holds()) return end('met');
      var now = Date.now();
      var over = (changed || !changeFirst) && now - last >= quiet ? 'settled' : now - t0 >= max ? 'timeout' : '';
      if (over) return end(cond && holds() ? 'met' : over);
      var wait = SETTLE_POLL_MS;
      if (changed || !changeFirst) wait = Math.min(wait, quiet - (now - last));
      setTimeout(check, Math.max(1, Math.min(wait, max - (now - t0))));
    };
    mo.observe(document.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
    check();
  });
}

// The test build's seam: it wraps the three waits to count where a fill's time goes
// (test-reach/timing.js); every part's calls then reach the wrappers. Nothing else writes them.
export function wrapWaits(wrap) {
  sleep = wrap.sleep(sleep);
  waitUntil = wrap.waitUntil(waitUntil);
  settleUntil = wrap.settleUntil(settleUntil);
}
