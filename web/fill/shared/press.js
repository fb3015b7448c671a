import { SEEN_FLAT_EPS, drawnEffect, drawnScale, shadowOver, unseenWhy, viewRect } from './seen.js';
import { FRAGMENT_NODE } from './dom.js';
import { hitlessNamed } from './hitless.js';

// ---- A press is a person's --------------------------------------------------------------------
//
// The fill starts, a review row acts and the attachment card places a file only for a press that
// a person made on the control as we drew it. The page shares the DOM with us: its script can call
// click() or dispatch events (never trusted), and its styles or script can make our control
// transparent, shrink it, push it off screen, move it into a wrapper of its own or lay a bait over
// or under it, so that a person's real click lands on a control they never saw. `pressVerdict`
// takes a click only when it is trusted, the control is still where we put it, it and everything
// it is drawn inside are shown as drawn, and where the person pressed and at the control's own
// sample points the top-most thing drawn is the control. This part serves every module that owns
// such a control and uses nothing of theirs.

// Why a press was not taken (callers compare these names, never texts).
var PRESS_REFUSED = {
  untrusted: 'untrusted',     // a script's click() or dispatched event
  keys: 'keys-elsewhere',     // no pointer, and the key did not go down on the focused control
  moved: 'moved',             // not where we put it: detached, or inside an element of the page's
  restyled: 'restyled',       // it, or something it is drawn inside, is not shown as drawn
  small: 'too-small',         // shrunk below what reads as a control
  offscreen: 'off-screen',    // a sample point lies outside the viewport
  covered: 'covered',         // something else is drawn on top where it was pressed or at a sample
  unsettled: 'unsettled',     // moved, or shown anew, less than PRESS_STILL_MS before the pointer went down
  repeat: 'repeat',           // the second click of a double click
};

// The type of the controls a press acts on: generic families only. A page's @font-face cannot take
// a generic family's name, so no font of the page's can draw other words with our glyphs, and a
// site that self-hosts a system face under its usual name (PingFang SC, say) changes nothing of
// them; the check that the control is not drawn in a face of the page's then refuses nothing.
export var PRESS_FONT = 'system-ui, sans-serif';

// What a person who pressed is told when the press was not taken: what happened and what to do.
// A script's press and the second click of a double click (the first one was answered) get none.
export var PRESS_WORDS = {
  'keys-elsewhere': '这次按键没有生效：请先用 Tab 键选中按钮，再按回车或空格',
  moved: '这次点击没有生效：按钮被页面挪到了别处，请刷新页面后再点',
  restyled: '这次点击没有生效：页面把按钮画成了别的样子，请刷新页面后再点',
  'too-small': '这次点击没有生效：页面把按钮缩得太小，请刷新页面后再点',
  'off-screen': '这次点击没有生效：按钮没有完整地显示在窗口里，请放大窗口后再点',
  covered: '这次点击没有生效：按钮被页面上的其他内容挡住了，请先关掉挡住它的内容再点',
  unsettled: '这次点击没有生效：按钮刚刚才出现或移动过，请看清后再点一次',
};

// A control takes a pointer press only once it has stood still and shown where it is for this
// long before the pointer went down (a page that moves it onto the spot a person is about to click
// gains nothing): the time a person needs to see what is under the pointer, as browsers ask of
// their own autofill choices. Where it stands is looked at every PRESS_WATCH_MS, and again when the
// pointer goes down.
var PRESS_STILL_MS = 500;
var PRESS_WATCH_MS = 100;
// Every this many looks, one also looks for what lets the pointer through over the control: a cover
// that lets clicks through, laid over the control from the start and taken away under the resting
// pointer, is then seen less than PRESS_STILL_MS before any press.
var PRESS_FORCED_EVERY = 4;
// An element that lets the pointer through with more elements than this inside it (all of them
// inherit it) is not judged one by one: every element takes the pointer for the hit test instead.
var PRESS_HITLESS_SUBTREE = 400;
// The share of the control in sight at which the engine reports a crossing beside leaving sight
// wholly: a control that slides partly out of the viewport. Its ratio for a control wholly in sight
// can fall a hair short of 1 under a scaled or zoomed page (0.9999992 in Chromium for a page scaled
// by 0.9), which is no leaving.
var PRESS_SEEN_RATIO = 0.99;
// An element's box-shadow of at least this alpha over the control hides it.
var PRESS_SHADOW_ALPHA = 0.5;

// The least opacity the control may be drawn with (its own times that of everything it is drawn
// inside), and the opacity below which an element on top draws nothing a person would notice.
var PRESS_MIN_OPACITY = 0.95;
var PRESS_CLEAR_OPACITY = 0.05;
// The smallest box that reads as a control (CSS pixels); the least it may be drawn at of its
// layout size (a page zoomed or scaled as a whole draws it smaller or larger, which hides nothing);
// and how far its width and height may be scaled apart (a squeeze the property rules let by).
var PRESS_MIN_SIZE = 10;
var PRESS_MIN_SCALE = 0.7;
var PRESS_SIZE_SLACK = 0.1;
// The sample points beside the centre lie this share of the control's width or height from it:
// halfway to its edges, inside a pill's rounded ends.
var PRESS_SAMPLE_OFFSET = 0.25;
// The visibility test's limits for the control: drawn nearly opaque, at no less than PRESS_MIN_SCALE.
var PRESS_SEEN = { minOpacity: PRESS_MIN_OPACITY, minScale: PRESS_MIN_SCALE, ink: false };
// The keys that activate a focused button.
var PRESS_KEYS = ['Enter', ' '];

// What the control and everything it is drawn inside (our own elements around it, the page's body
// and root element) must show, by computed property, beside what the visibility test judges
// (opacity and filters by what they do, masks, hiding, clipping). A property the engine does not
// know reads as '' and passes. Transforms may move and scale evenly (a page zoomed as a whole);
// turning and skewing change what a person sees, and the size check takes what scaling does.
var PRESS_DRAWN = [
  ['clip-path', pressIsNone],
  ['mask-image', pressIsNone],
  ['-webkit-mask-image', pressIsNone],
  ['clip', function (v) { return v === '' || v === 'auto'; }],
  ['mix-blend-mode', function (v) { return v === '' || v === 'normal'; }],
  ['zoom', function (v) { return v === '' || Number(v) > 0; }],
  ['scale', function (v) { return pressIsNone(v) || /^[\d.]+(?:\s+([\d.]+))?(?:\s+1)?$/.test(v) && pressEvenScale(v); }],
  ['rotate', pressIsNone],
  ['transform', pressScalesEvenly],
];

// Where the page's rules cannot tell which of its elements let the pointer through, every element
// takes the pointer for a moment for the hit test, so that a bait laid over the control that lets
// clicks through (pointer-events: none) is found on top like any other element.
// The list of PRESS_HIT_IDS ids inside :is() lifts the rule over the page's own !important rules
// of any likely specificity; what the page still holds through is looked at one by one
// (pressHeldThrough).
var PRESS_HIT_IDS = 8;
var PRESS_HIT_ALL = (function () {
  var any = ':is(*,' + new Array(PRESS_HIT_IDS + 1).join('#zv') + ')';
  return any + ',' + any + '::before,' + any + '::after{pointer-events:auto!important}';
})();
var PRESS_PSEUDOS = ['::before', '::after'];

// What makes an element a stacking context of its own, by computed property (CSS positioned layout
// and the properties that create one in every engine); (value, parent's computed style). Only sure
// cases are listed: one missed leaves the element's own z-index to judge it, which can only make it
// count as drawn over our control.
// The parent displays whose items a z-index lifts without a position, and the contain values that
// make a stacking context.
var PRESS_ITEM_PARENT_RE = /flex|grid/;
var PRESS_CONTAIN_STACKS_RE = /\b(?:paint|layout|strict|content)\b/;
var PRESS_STACKS = [
  ['position', function (v) { return v === 'fixed' || v === 'sticky'; }],
  ['z-index', function (v, cs, up) { return v !== 'auto' && (cs.position !== 'static' || (!!up && PRESS_ITEM_PARENT_RE.test(up.display))); }],
  ['opacity', function (v) { return Number(v) < 1; }],
  ['transform', function (v) { return !pressIsNone(v); }],
  ['translate', function (v) { return !pressIsNone(v); }],
  ['scale', function (v) { return !pressIsNone(v); }],
  ['rotate', function (v) { return !pressIsNone(v); }],
  ['filter', function (v) { return !pressIsNone(v); }],
  ['backdrop-filter', function (v) { return !pressIsNone(v); }],
  ['perspective', function (v) { return !pressIsNone(v); }],
  ['clip-path', function (v) { return !pressIsNone(v); }],
  ['mask-image', function (v) { return !pressIsNone(v); }],
  ['mix-blend-mode', function (v) { return v !== '' && v !== 'normal'; }],
  ['isolation', function (v) { return v === 'isolate'; }],
  ['contain', function (v) { return PRESS_CONTAIN_STACKS_RE.test(v); }],
];
// Elements drawn in the top layer, over everything of the document's.
var PRESS_TOP_LAYER = [':modal', ':popover-open', ':fullscreen'];

// The visibility test's reasons, as the property names a refusal reports.
var PRESS_UNSEEN = { transparent: 'opacity', filtered: 'filter', masked: 'mask-image', hidden: 'display', shrunk: 'size' };

// Per watched control, where it stands (watchPressStill), and the controls watched in this document.
var pressStill = new WeakMap();
var pressWatched = new Set();

// Per control, whether the last key that went down on it activates it (watchPressKeys).
var pressKeyDown = new WeakMap();

function pressIsNone(v) { return v === '' || v === 'none'; }

function pressEvenScale(v) {
  var n = v.trim().split(/\s+/).map(Number);
  return n[0] > 0 && (n.length < 2 || Math.abs(n[1] - n[0]) < SEEN_FLAT_EPS);
}

// A transform that moves and scales evenly, and does nothing else.
function pressScalesEvenly(v) {
  if (pressIsNone(v)) return true;
  var m = /^matrix(3d)?\(([^)]*)\)$/.exec(v);
  if (!m) return false;
  var n = m[2].split(',').map(Number);
  var near = function (a, b) { return Math.abs(a - b) < SEEN_FLAT_EPS; };
  if (!m[1]) return n[0] > 0 && near(n[0], n[3]) && near(n[1], 0) && near(n[2], 0);
  var zeros = [1, 2, 3, 4, 6, 7, 8, 9, 11];
  return n[0] > 0 && near(n[0], n[5]) && zeros.every(function (i) { return near(n[i], 0); }) && near(n[15], 1);
}

/** The computed form of a #rgb or #rrggbb colour ("rgb(26, 115, 232)"), as a look is compared. */
export function pressRgb(hex) {
  var h = String(hex).replace('#', '');
  if (h.length === 3) h = h.replace(/./g, '$&$&');
  return 'rgb(' + [0, 2, 4].map(function (i) { return parseInt(h.substr(i, 2), 16); }).join(', ') + ')';
}

/**
 * Lets `control` take key presses: a click that comes without a pointer counts only when its key
 * went down on the control itself, not on a field of the page whose script moved the focus onto
 * the control meanwhile. Call it once, when the control is made.
 */
export function watchPressKeys(control) {
  control.addEventListener('keydown', function (ev) {
    if (ev.isTrusted && PRESS_KEYS.indexOf(ev.key) >= 0) pressKeyDown.set(control, true);
    else pressKeyDown.delete(control);
  });
  control.addEventListener('blur', function () { pressKeyDown.delete(control); });
}

// Where the control and the parts of it that must be seen stand, as drawn, or '' while it is not
// shown (detached, not drawn as drawn, off screen, or something else on top at its centre).
// With `forced`, what lets the pointer through counts too, so that a cover that lets clicks through
// counts as on top, as at a press.
function pressStanding(control, o, forced) {
  var host = o.host || control;
  var chain = control.isConnected ? pressChain(control, host, o.via || []) : null;
  if (!chain || pressNotDrawn(chain, control, o, host)) return '';
  var els = [control].concat(o.standing ? o.standing() : o.parts ? o.parts() : []);
  var boxes = [];
  var mids = [];
  for (var i = 0; i < els.length; i++) {
    var r = viewRect(els[i]);
    var mid = [r.left + r.width / 2, r.top + r.height / 2];
    if (!r.width || !r.height || !pressInView(mid)) return '';
    mids.push(mid);
    boxes.push([r.left, r.top, r.width, r.height].map(Math.round).join(','));
  }
  var sets = els.map(function (el, k) { return [el, [mids[k]]]; });
  if (forced ? !pressUncovered(sets, chain, host) : !sets.every(function (s) { return pressOnTop(s[1], s[0], host); })) return '';
  return boxes.join(';');
}

// Whether each element of ours in `sets` ([element, points]) is the top-most thing drawn at its
// points, counting what of the page's lets the pointer through: the elements its rules name, judged
// one by one, or where its rules cannot tell, every element made to take the pointer for the hit
// test (a style pass over the whole page). `also()`: what else must hold while the test runs.
function pressUncovered(sets, chain, host, also) {
  var all = pressAllElements();
  var hitless = pressHitless(all.roots, host);
  var undo = hitless ? null : pressForceHits(all.roots);
  try {
    if (!sets.every(function (s) { return pressOnTop(s[1], s[0], host); })) return false;
    var every = sets.reduce(function (acc, s) { return acc.concat(s[1]); }, []);
    return !pressHeldThrough(every, hitless || all.elements, chain, host) && (!also || also());
  } finally {
    if (undo) undo();
  }
}

// The page's elements that let the pointer through, each with those inside it that inherit it, or
// null when its rules cannot tell (one of them holds too many elements, or a shadow root of its
// own whose rules it does not name). Ours (the host and what it holds) are not the page's.
function pressHitless(roots, host) {
  var out = new Set();
  var all = [document].concat(roots);
  for (var i = 0; i < all.length; i++) {
    var named = hitlessNamed(all[i]);
    if (named === null) return null;
    for (var k = 0; k < named.length; k++) {
      var el = named[k];
      if (out.has(el) || el === host || host.contains(el) || getComputedStyle(el).pointerEvents === 'auto') continue;
      var inside = el.getElementsByTagName('*');
      if (inside.length > PRESS_HITLESS_SUBTREE || el.shadowRoot) return null;
      out.add(el);
      for (var d = 0; d < inside.length; d++) {
        if (inside[d].shadowRoot) return null;
        if (getComputedStyle(inside[d]).pointerEvents !== 'auto') out.add(inside[d]);
      }
    }
  }
  return Array.from(out);
}

/**
 * Makes `control` take a pointer press only after it stood still and shown for PRESS_STILL_MS:
 * options as pressVerdict's (host, via, look, parts), and standing (a function answering the
 * elements that must stand still with it; parts by default), paused (a function: while it holds,
 * presses are not taken anyway and the control is not looked at), anew (true for a control put
 * back after the page took the last one away: it never stood there). Only where the client shows it
 * on mounting, already in sight, counts as standing there from the start; a control that is hidden,
 * covered or out of sight then is counted from the moment a person can first see it, and any change
 * after that (moved, resized, hidden, covered, leaving sight and coming back) starts the count
 * afresh. Call it once, when the control is made, before it is mounted in the same task.
 */
export function watchPressStill(control, options) {
  var o = options || {};
  // key: where it stood at the last look ('' while not shown); since: when it began to stand
  // there; crossed: the last time the engine reported it crossing the edge of sight; first: whether
  // the engine's first record, which tells where it stood when the watch began, is still to come;
  // over: whether the pointer is on it; overLook: when it was last looked at with the pointer on it;
  // frame: the frames drawn while the pointer is on it (frames()); overFrame and overScrolls: the
  // frame and the page's scrolls (pressScrolls) at that look.
  var st = {
    host: o.host || control, key: null, since: 0, looked: false, mounted: false, down: null, crossed: -Infinity, seen: null,
    first: true, over: false, overLook: 0, frame: 0, overFrame: 0, overScrolls: 0, framing: false,
  };
  pressStill.set(control, st);
  pressWatched.add(control);
  // Samples miss a control hidden and shown again between two of them (a timer runs late on a busy
  // page); the engine's intersection records do not: the time of each crossing, out of sight or
  // back into it, is kept, and the count starts no earlier than the last of them.
  function crossings(entries) {
    var now = Date.now();
    var late = performance.now();
    entries.forEach(function (e) {
      // The first record tells where it stood as the watch began, which the first look judged from
      // measured geometry: the engine's ratio under a zoomed root comes in other units (WebKit
      // reports a control wholly in sight there as partly out of it), and is no crossing.
      var first = st.first;
      st.first = false;
      if (!first) st.crossed = Math.max(st.crossed, now - (late - e.time));
    });
  }
  function look(forced) {
    if (!control.isConnected) {
      if (!st.looked) { st.looked = true; st.key = ''; st.since = Date.now(); }
      return;
    }
    st.mounted = true;
    if (!st.seen && typeof IntersectionObserver === 'function') {
      st.seen = new IntersectionObserver(crossings, { threshold: [0, PRESS_SEEN_RATIO] });
      st.seen.observe(control);
    }
    var began = Date.now();
    var key = pressStanding(control, o, forced === true);
    var now = Date.now();
    if (!st.looked) {
      st.looked = true;
      st.key = key;
      st.since = key && !o.anew ? -Infinity : now;
      return;
    }
    // With the pointer on it, every look also looks for what lets the pointer through, and every
    // frame drawn is looked at as it is drawn. A frame drawn since the last such look that no look
    // saw leaves a stretch unseen under the pointer, which no count spans. No frame drawn is nothing
    // changed that a person could see: a renderer starved for CPU draws few frames and looks late,
    // and the timer's lateness alone (which kept a press on a long form under a busy machine from
    // ever being taken) restarts nothing, unless the page runs animations or scrolled meanwhile,
    // which the engine draws without the page's frames. The stretch runs from the end of the last
    // look to the start of this one: no script of the page's runs while a look runs.
    if (forced && st.over) {
      var late = began - st.overLook > PRESS_WATCH_MS * PRESS_FORCED_EVERY;
      var gap = st.overLook && (st.frame - st.overFrame > 1 || (late && pressDrawnAside(st.overScrolls)));
      st.overLook = now;
      st.overFrame = st.frame;
      st.overScrolls = pressScrolls;
      if (gap) { st.since = now; st.key = key; return; }
    }
    if (key === st.key) return;
    st.since = now;
    st.key = key;
  }
  // The pointer's arrival and its press, looked at before the page's own listeners run
  // (pressEarlyLook): a cover the page takes away as the pointer comes or goes down is still there.
  // Where the pointer is is kept also while paused: a pointer that left during a fill must not
  // leave the looks that are only for a pointer resting on the control running after it.
  st.early = function (ev) {
    if (ev.type === 'pointerout') {
      if (!st.host.contains(ev.relatedTarget)) { st.over = false; st.overLook = 0; }
      return;
    }
    if (ev.type === 'pointerover') {
      if (st.over) return;
      st.over = true;
      if (!st.framing && typeof requestAnimationFrame === 'function') {
        st.framing = true;
        requestAnimationFrame(frames);
      }
    }
    if (o.paused && o.paused()) return;
    if (st.seen) crossings(st.seen.takeRecords());
    look(true);
    if (ev.type === 'pointerdown') st.down = { ev: ev, still: st.key ? Date.now() - Math.max(st.since, st.crossed) : 0 };
  };
  // While the pointer is on it, each frame is counted and looked at as its callbacks run. The next
  // frame's callback is asked for first, ahead of any the page's own callbacks in this frame ask for.
  function frames() {
    if (!st.over || !control.isConnected) { st.framing = false; return; }
    requestAnimationFrame(frames);
    st.frame++;
    if (!(o.paused && o.paused())) look(true);
  }
  // The first look comes right after the task that mounts the control, before the page's own
  // callbacks on the change can run.
  Promise.resolve().then(function () { look(true); });
  var looks = 0;
  // A change of the page's (a cover laid over the control, a sheet taken away) is looked at in the
  // next frame, not only at the next sample: a timer runs late on a busy page, and a cover laid and
  // taken away between two samples would go unseen. A change undone within one frame was never drawn.
  var framed = false;
  var changes = typeof MutationObserver === 'function' && typeof requestAnimationFrame === 'function' ? new MutationObserver(function () {
    if (framed || (o.paused && o.paused())) return;
    framed = true;
    requestAnimationFrame(function () {
      framed = false;
      if (!(o.paused && o.paused())) look(st.over);
    });
  }) : null;
  // While paused (a fill runs and changes the page all the time) the page's changes are not
  // watched at all; the count starts afresh once the pause ends.
  var watching = false;
  function watchChanges(on) {
    if (!changes || on === watching || (on && !document.documentElement)) return;
    watching = on;
    if (on) changes.observe(document.documentElement, { subtree: true, childList: true, attributes: true });
    else changes.disconnect();
  }
  watchChanges(true);
  var timer = setInterval(function () {
    if (!control.isConnected && st.mounted) {
      clearInterval(timer);
      pressWatched.delete(control);
      if (st.seen) st.seen.disconnect();
      watchChanges(false);
      return;
    }
    var paused = !!(o.paused && o.paused());
    watchChanges(!paused);
    if (paused) { st.key = null; return; }
    look(st.over || ++looks % PRESS_FORCED_EVERY === 0);
  }, PRESS_WATCH_MS);
  // Where the bundle came too late to listen before the page, the press is looked at here; the look
  // before the page's listeners ran counts only as far as this one agrees with it.
  control.addEventListener('pointerdown', function (ev) {
    if (!ev.isTrusted || (o.paused && o.paused())) return;
    var early = st.down && st.down.ev === ev ? st.down.still : Infinity;
    if (st.seen) crossings(st.seen.takeRecords());
    look(early === Infinity);
    var still = st.key ? Date.now() - Math.max(st.since, st.crossed) : 0;
    st.down = { ev: ev, still: Math.min(early, still) };
  }, true);
}

// The pointer's arrival on a watched control and its press there are looked at from listeners on
// the window in the capture phase, registered as the bundle starts, before any script of the
// page's can register its own: the page's listeners for the same event (one that takes away a
// cover as the pointer goes down) run after the look.
function pressEarlyLook(ev) {
  if (!ev.isTrusted) return;
  pressWatched.forEach(function (control) {
    var st = pressStill.get(control);
    if (st && st.early && ev.target instanceof Node && st.host.contains(ev.target)) st.early(ev);
  });
}
// The page's scrolls (of the document or of any element), counted.
var pressScrolls = 0;
if (typeof window === 'object' && window && typeof window.addEventListener === 'function') {
  ['pointerover', 'pointerout', 'pointerdown'].forEach(function (type) { window.addEventListener(type, pressEarlyLook, true); });
  window.addEventListener('scroll', function () { pressScrolls++; }, { capture: true, passive: true });
}

// Whether the engine may have drawn a change on its own since the page's scroll count was `scrolls`:
// a scroll since (the engine scrolls apart from the page's frames) or an animation running now (one
// of a cover's opacity or place can run apart from them too).
function pressDrawnAside(scrolls) {
  if (pressScrolls !== scrolls) return true;
  if (typeof document.getAnimations !== 'function') return true;
  return document.getAnimations().some(function (a) { return a.playState === 'running'; });
}

// Whether the pointer went down on a watched control that had stood still long enough; the answer
// is used up by the click it belongs to. An unwatched control always has.
function pressSettled(control) {
  var st = pressStill.get(control);
  if (!st) return true;
  var down = st.down;
  st.down = null;
  return !!down && down.still >= PRESS_STILL_MS;
}

function pressRefusal(why, what) {
  return what ? { ok: false, why: why, what: what } : { ok: false, why: why };
}

// The elements the control is drawn inside, from the control up to the document element, or null
// when it is not where we put it: `host`, our outermost element, a child of the document element
// (or of the body), and the control the host itself, inside the host's own shadow root, or reached
// from it through our own elements `via` only. An element of the page's anywhere on the way could
// draw the control through styles we cannot read (a closed shadow tree of its own, say).
function pressChain(control, host, via) {
  var chain = [control];
  var node = control;
  while (node !== host) {
    var up = node.parentNode;
    if (up && up.nodeType === FRAGMENT_NODE && up.host === host) up = host;
    else if (!up || (up !== host && via.indexOf(up) < 0)) return null;
    chain.push(up);
    node = up;
  }
  var doc = document.documentElement;
  var parent = host.parentNode;
  if (parent && parent === document.body && parent.parentNode === doc) {
    chain.push(parent);
    parent = doc;
  }
  if (!doc || parent !== doc) return null;
  chain.push(doc);
  return chain;
}

// The first property by which the chain is not shown as drawn, or '' when it is. o.look: computed
// values the control itself must show (its colours), by property; o.hostLook: those of our host.
function pressNotDrawn(chain, control, o, host) {
  var seen = unseenWhy(control, PRESS_SEEN);
  if (seen) return PRESS_UNSEEN[seen] || seen;
  for (var i = 0; i < chain.length; i++) {
    var cs = getComputedStyle(chain[i]);
    for (var r = 0; r < PRESS_DRAWN.length; r++) {
      if (!PRESS_DRAWN[r][1](cs.getPropertyValue(PRESS_DRAWN[r][0]))) return PRESS_DRAWN[r][0];
    }
  }
  var own = getComputedStyle(control);
  if (own.visibility !== 'visible') return 'visibility';
  var looks = [[own, o.look], [host !== control ? getComputedStyle(host) : null, o.hostLook]];
  for (var l = 0; l < looks.length; l++) {
    var want = looks[l][1] || {};
    for (var p in want) {
      var v = looks[l][0] ? looks[l][0].getPropertyValue(p) : '';
      if (v !== '' && v !== want[p]) return p;
    }
  }
  // Words of the page's drawn over or beside it (also on our host, around a shadow root), and type
  // of the page's own.
  var drawers = host && host !== control ? [control, host] : [control];
  for (var d = 0; d < drawers.length; d++) {
    for (var k = 0; k < PRESS_PSEUDOS.length; k++) {
      var content = getComputedStyle(drawers[d], PRESS_PSEUDOS[k]).content;
      if (content && content !== 'none' && content !== 'normal') return 'content';
    }
  }
  if (pressPageFont(own.fontFamily)) return 'font-family';
  return '';
}

// Whether one of the families a control is drawn in is a font face the page defined (which may draw
// any words with the glyphs of ours).
function pressPageFont(families) {
  var names = String(families).split(',').map(function (f) { return f.trim().replace(/^["']|["']$/g, '').toLowerCase(); });
  var faces = [];
  try { document.fonts.forEach(function (f) { faces.push(String(f.family).replace(/^["']|["']$/g, '').toLowerCase()); }); } catch (e) { return false; }
  return faces.some(function (f) { return names.indexOf(f) >= 0; });
}

// The layout size of an untouched copy of the control: its text and `css` (its inline style as we
// set it) in a closed shadow root of its own, where no rule of the page's reaches.
function pressTwinSize(control, css) {
  var host = document.createElement('div');
  var root;
  try { root = host.attachShadow({ mode: 'closed' }); } catch (e) { return null; }
  var sheet = document.createElement('style');
  sheet.textContent = ':host{all:initial!important;position:fixed!important;left:0!important;top:0!important;visibility:hidden!important;pointer-events:none!important}';
  var twin = document.createElement(control.tagName);
  twin.setAttribute('style', css);
  twin.textContent = control.textContent;
  root.appendChild(sheet);
  root.appendChild(twin);
  document.documentElement.appendChild(host);
  try { return { w: twin.offsetWidth, h: twin.offsetHeight }; } finally { host.remove(); }
}

// Whether the control's words or size are not as drawn: words (a function answering the text it
// must say: one text and nothing else inside it, or inside `label`, the element of ours that holds
// its words) and twin (its inline style, to measure a copy).
function pressNotAsMade(control, o) {
  if (o.words) {
    var kids = (o.label || control).childNodes;
    if (kids.length !== 1 || kids[0].nodeType !== 3 || kids[0].data !== o.words()) return 'words';
  }
  if (o.twin != null) {
    var size = pressTwinSize(control, o.twin);
    if (size && (Math.abs(size.w - control.offsetWidth) > 1 || Math.abs(size.h - control.offsetHeight) > 1)) return 'size';
  }
  return '';
}

// Whether the drawn box is squeezed out of the control's shape: scaled apart in width and height.
// (Shrunk as a whole below PRESS_MIN_SCALE is the visibility test's.)
function pressResized(control, rect) {
  var s = drawnScale(control, rect);
  return Math.abs(s.x / s.y - 1) > PRESS_SIZE_SLACK;
}

// Where the control must be the top-most thing drawn: its centre and four points halfway to its
// edges (inside a pill's rounded ends), and for a pointer press the point the person pressed.
function pressSamples(rect, ev, keyboard) {
  var cx = rect.left + rect.width / 2;
  var cy = rect.top + rect.height / 2;
  var dx = rect.width * PRESS_SAMPLE_OFFSET;
  var dy = rect.height * PRESS_SAMPLE_OFFSET;
  var points = [[cx, cy], [cx - dx, cy], [cx + dx, cy], [cx, cy - dy], [cx, cy + dy]];
  if (!keyboard) points.unshift([ev.clientX, ev.clientY]);
  return points;
}

function pressInView(p) {
  return p[0] >= 0 && p[1] >= 0 && p[0] < window.innerWidth && p[1] < window.innerHeight;
}

function pressCovers(rect, points) {
  return points.some(function (p) { return p[0] >= rect.left && p[0] < rect.right && p[1] >= rect.top && p[1] < rect.bottom; });
}

// Every element of the document and of the page's open shadow roots, and those roots.
export function pressAllElements() {
  var elements = [];
  var roots = [];
  (function walk(root) {
    var list = root.querySelectorAll('*');
    for (var i = 0; i < list.length; i++) {
      elements.push(list[i]);
      if (list[i].shadowRoot) {
        roots.push(list[i].shadowRoot);
        walk(list[i].shadowRoot);
      }
    }
  })(document);
  return { elements: elements, roots: roots };
}

// Lets every element of the document and of `roots` take the pointer; returns the undo. The sheet
// is adopted, so the page's DOM does not change; an engine without constructed sheets gets a style
// element for the document alone (what the page's shadow roots hold through then counts as on top).
export function pressForceHits(roots) {
  var saved = [];
  function restore() {
    saved.forEach(function (s) { s[0].adoptedStyleSheets = s[1]; });
  }
  try {
    var sheet = new CSSStyleSheet();
    sheet.replaceSync(PRESS_HIT_ALL);
    [document].concat(roots).forEach(function (root) {
      var before = Array.prototype.slice.call(root.adoptedStyleSheets);
      root.adoptedStyleSheets = before.concat([sheet]);
      saved.push([root, before]);
    });
    return restore;
  } catch (e) {
    restore();
    var style = document.createElement('style');
    style.textContent = PRESS_HIT_ALL;
    (document.head || document.documentElement).appendChild(style);
    return function () { style.remove(); };
  }
}

// Whether the control is the top-most thing drawn at every point: the first element there that
// draws anything must be the control or inside it. The document sees our own shadow root's host;
// the root itself tells what inside it is hit.
function pressOnTop(points, control, host) {
  var root = control.getRootNode();
  var inner = root !== document && root.host === host ? root : null;
  return points.every(function (p) {
    var list = document.elementsFromPoint(p[0], p[1]);
    var top = null;
    for (var i = 0; i < list.length && !top; i++) {
      if (drawnEffect(list[i]).opacity >= PRESS_CLEAR_OPACITY) top = list[i];
    }
    if (inner && top === host) {
      top = inner.elementFromPoint(p[0], p[1]);
      // The host's own words, drawn inside the control through its slot, are the control's.
      if (top === host && control.querySelector('slot')) top = control;
    }
    return !!top && (top === control || control.contains(top));
  });
}

// Whether an element of the page's is drawn in the top layer (a modal dialog, an open popover, a
// full-screen element), or inside one.
function pressInTopLayer(el) {
  for (var n = el; n && n.nodeType === 1; n = n.parentNode && n.parentNode.nodeType === FRAGMENT_NODE ? n.parentNode.host : n.parentNode) {
    for (var i = 0; i < PRESS_TOP_LAYER.length; i++) {
      try { if (n.matches(PRESS_TOP_LAYER[i])) return true; } catch (e) { /* an engine without it */ }
    }
  }
  return false;
}

function pressMakesStack(cs, up) {
  return PRESS_STACKS.some(function (r) { return r[1](cs.getPropertyValue(r[0]), cs, up); });
}

// Whether the page's element `el` (its ::before or ::after when `pseudo` is given) is drawn beneath
// our `host`, a child of the document element with a z-index of its own: the outermost stacking
// context on its way up (the element drawn among the root's children that holds it) has a lower
// z-index, or the same and comes earlier in the document. Without one it is drawn in the root's
// own layers, beneath every element with a positive z-index.
function pressDrawnBeneath(el, pseudo, host) {
  if (pressInTopLayer(el)) return false;
  var steps = [];
  if (pseudo) steps.push([el, getComputedStyle(el, pseudo)]);
  var doc = document.documentElement;
  for (var n = el; n && n.nodeType === 1 && n !== doc; n = n.parentNode && n.parentNode.nodeType === FRAGMENT_NODE ? n.parentNode.host : n.parentNode) {
    steps.push([n, getComputedStyle(n)]);
  }
  var outer = null;
  for (var i = 0; i < steps.length; i++) {
    var up = i + 1 < steps.length ? steps[i + 1][1] : null;
    if (pressMakesStack(steps[i][1], up)) outer = steps[i];
  }
  var hostZ = parseInt(getComputedStyle(host).zIndex, 10) || 0;
  var z = outer ? parseInt(outer[1].zIndex, 10) || 0 : 0;
  if (z !== hostZ) return z < hostZ;
  return outer[0].getRootNode() === document && !!(host.compareDocumentPosition(outer[0]) & Node.DOCUMENT_POSITION_PRECEDING);
}

// Whether an element of the page's among `elements` (or its ::before or ::after) that lets the
// pointer through may lie over a point: one the page's rules name, or one it holds to
// pointer-events: none while every element should take it, with a rule stronger than ours (an
// !important style attribute, an !important rule in a cascade layer, the :host rule of its own
// shadow tree). It counts as on top when it draws anything
// over a point and the drawing order does not put it beneath our host (a site's watermark drawn
// under the controls covers nothing), unless it is one of the elements the control is drawn inside
// (their own boxes lie beneath it; their pseudo-elements need not).
function pressHeldThrough(points, elements, chain, host) {
  var zooms = new Map();
  for (var i = 0; i < elements.length; i++) {
    var el = elements[i];
    if (el === host || host.contains(el) || !el.getClientRects().length) continue;
    var box = viewRect(el, zooms);
    if (chain.indexOf(el) < 0 && pressCovers(box, points)) {
      var cs = getComputedStyle(el);
      if (cs.pointerEvents !== 'auto' && cs.visibility === 'visible' && drawnEffect(el).opacity >= PRESS_CLEAR_OPACITY &&
        !pressDrawnBeneath(el, null, host)) return true;
    }
    for (var k = 0; k < PRESS_PSEUDOS.length; k++) {
      var ps = getComputedStyle(el, PRESS_PSEUDOS[k]);
      if (ps.content === 'none' || ps.content === 'normal' || ps.pointerEvents === 'auto' || ps.visibility !== 'visible') continue;
      var free = ps.position === 'fixed' || ps.position === 'absolute';
      if ((free || pressCovers(box, points)) && drawnEffect(el).opacity * Number(ps.opacity) >= PRESS_CLEAR_OPACITY &&
        !pressDrawnBeneath(el, PRESS_PSEUDOS[k], host)) return true;
    }
  }
  return false;
}

function pressFocused(control) {
  var root = control.getRootNode();
  return !!root && root.activeElement === control;
}

/**
 * Whether the click `ev` on `control` is a person's press: { ok: true }, or { ok: false, why }
 * with why from PRESS_REFUSED (and `what`, the property, when restyled). options: host (our
 * outermost element around the control, the control itself by default), via (our own elements
 * between the two), look (computed values the control itself must show, by property), hostLook
 * (those the host must show), label (our element holding the words, with words), parts (a
 * function answering our elements that must be seen, uncovered, with the control). A pointer press
 * on a control that watchPressStill watches counts only once it stood still long enough, and the
 * second click of a double click never does. Runs in the click's own task, before anything else
 * can change the page.
 */
export function pressVerdict(ev, control, options) {
  var o = options || {};
  var host = o.host || control;
  if (!ev || ev.isTrusted !== true) return pressRefusal(PRESS_REFUSED.untrusted);
  // A click without a pointer (detail 0) comes from a key on the focused control; its samples are
  // then the control's own points.
  var keyboard = ev.detail === 0;
  if (keyboard) {
    var keyed = pressKeyDown.get(control) === true && pressFocused(control);
    pressKeyDown.delete(control);
    if (!keyed) return pressRefusal(PRESS_REFUSED.keys);
  } else {
    var settled = pressSettled(control);
    // The second click of a double click was aimed before the first one's answer could be seen.
    if (ev.detail > 1) return pressRefusal(PRESS_REFUSED.repeat);
  }
  var chain = control.isConnected ? pressChain(control, host, o.via || []) : null;
  if (!chain) return pressRefusal(PRESS_REFUSED.moved);
  var what = pressNotDrawn(chain, control, o, host) || pressNotAsMade(control, o);
  if (what) return pressRefusal(PRESS_REFUSED.restyled, what);
  var rect = viewRect(control);
  if (rect.width < PRESS_MIN_SIZE || rect.height < PRESS_MIN_SIZE) return pressRefusal(PRESS_REFUSED.small);
  if (pressResized(control, rect)) return pressRefusal(PRESS_REFUSED.restyled, 'size');
  var points = pressSamples(rect, ev, keyboard);
  if (!points.every(pressInView)) return pressRefusal(PRESS_REFUSED.offscreen);
  // The parts that must be seen with the control (a card's question and the file it places): each
  // shown as drawn and on top at its own five points.
  var parts = (o.parts ? o.parts() : []).map(function (el) {
    var why = unseenWhy(el, PRESS_SEEN);
    return { el: el, why: why, points: why ? [] : pressSamples(viewRect(el), null, true) };
  });
  for (var i = 0; i < parts.length; i++) {
    if (parts[i].why) return pressRefusal(PRESS_REFUSED.restyled, PRESS_UNSEEN[parts[i].why] || parts[i].why);
    if (!parts[i].points.every(pressInView)) return pressRefusal(PRESS_REFUSED.offscreen);
  }
  var sets = [[control, points]].concat(parts.map(function (p) { return [p.el, p.points]; }));
  var unshadowed = function () {
    return !sets.some(function (s) { return !!shadowOver(s[0], s[1], host, PRESS_SHADOW_ALPHA); });
  };
  if (!pressUncovered(sets, chain, host, unshadowed)) return pressRefusal(PRESS_REFUSED.covered);
  // Standing as drawn now, but not for long enough (said last: what is wrong now says more).
  if (!keyboard && !settled) return pressRefusal(PRESS_REFUSED.unsettled);
  return { ok: true };
}
