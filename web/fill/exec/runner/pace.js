import { inUi } from '../../shared/dom.js';

// ---- Waits at the page's pace -------------------------------------------------------------------
// A wait for a condition the page brings about in its own time (a popup that closes, a choice it
// shows), ended by the page rather than by a fixed time: it holds, or the page has stopped
// answering. While the page still changes the elements the wait is about (a style, a class or a
// child of theirs, as a script-driven fade changes them every frame) or a transition or animation
// runs on them, the answer is under way and the wait goes on. An engine that draws slowly takes
// seconds over what takes a fraction of one elsewhere, so the grace and the stillness are counted
// in drawn frames as well as in milliseconds.

// poll: how often the condition and the animations are looked at (ms). quietMs, quietFrames: the
// elements are still once nothing of theirs changed for that long and over that many frames.
// graceFrames: frames the engine must have drawn before the page counts as not answering. limit:
// the last bound when no other is given (ms); a page that animates for good ends there.
// stillMs, stillPoll: the stillness that ends a redraw spread over frames, and how often it is looked at.
var PACE = { poll: 50, quietMs: 120, quietFrames: 3, graceFrames: 6, limit: 8000, stillMs: 50, stillPoll: 16 };

// Resolves true once cond holds; false once at least grace ms and PACE.graceFrames frames passed
// and the elements of scope() (and the elements around them) are still, or after limit ms in all.
// A page whose frames are not drawn (a hidden tab draws none) is judged by the milliseconds alone.
export function untilAnswered(cond, grace, scope, limit) {
  var bound = limit == null ? PACE.limit : limit;
  return new Promise(function (resolve) {
    var w = watchNear(scope);
    var timer = 0;
    var end = function (met) { w.stop(); clearTimeout(timer); resolve(met); };
    var holds = function () { try { return !!cond(); } catch (err) { return false; } };
    var check = function () {
      w.poll();
      if (holds()) return end(true);
      var since = Date.now() - w.t0;
      if (since >= bound) return end(false);
      var drawn = w.undrawn() || w.frames >= PACE.graceFrames;
      if (since >= grace && drawn && w.still(PACE.quietMs, PACE.quietFrames) && !animating(w.near)) return end(false);
      timer = setTimeout(check, PACE.poll);
    };
    check();
  });
}

// Resolves true once nothing of the elements of scope() changed for PACE.stillMs and over
// PACE.quietFrames drawn frames: a redraw the page spreads over frames (the heads of a panel first,
// its cells a frame or two later) has come to its end. False after limit ms.
export function untilStill(scope, limit) {
  return new Promise(function (resolve) {
    var w = watchNear(scope);
    var check = function () {
      w.poll();
      var over = Date.now() - w.t0 >= limit;
      if (over || w.still(PACE.stillMs, PACE.quietFrames)) { w.stop(); return resolve(!over); }
      setTimeout(check, PACE.stillPoll);
    };
    check();
  });
}

// Watches the elements of scope() and the elements around them: when they last changed, in
// milliseconds and in the frames drawn since the watch began.
function watchNear(scope) {
  var w = { t0: Date.now(), lastChange: Date.now(), frames: 0, framesAtChange: 0 };
  var raf = 0;
  w.near = function (node) {
    var el = node && node.nodeType === 1 ? node : node && node.parentElement;
    if (!el || inUi(el)) return false;
    if (el === document.body || el === document.documentElement) return false;
    return (scope() || []).some(function (r) { return r && (r.contains(el) || el.contains(r)); });
  };
  var seen = function (list) {
    if (list.some(function (m) { return w.near(m.target); })) { w.lastChange = Date.now(); w.framesAtChange = w.frames; }
  };
  var mo = new MutationObserver(seen);
  var frame = function () { w.frames++; raf = requestAnimationFrame(frame); };
  w.poll = function () { seen(mo.takeRecords()); };
  w.undrawn = function () { return document.visibilityState === 'hidden'; };
  w.still = function (ms, frames) {
    return Date.now() - w.lastChange >= ms && (w.undrawn() || w.frames - w.framesAtChange >= frames);
  };
  w.stop = function () { mo.disconnect(); cancelAnimationFrame(raf); };
  mo.observe(document.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
  raf = requestAnimationFrame(frame);
  return w;
}

// The test build's seam: it wraps untilAnswered to count its time under each caller
// (test-reach/timing-exec.js); the parts' own calls then reach the wrapper. Nothing else writes it.
export function wrapUntilAnswered(wrap) { untilAnswered = wrap(untilAnswered); }

// Whether a transition or a finite animation runs on an element the wait is about (an endless one,
// a spinner's, is no answer under way).
function animating(near) {
  if (typeof document.getAnimations !== 'function') return false;
  return document.getAnimations().some(function (a) {
    if (a.playState !== 'running' || !a.effect) return false;
    var timing = a.effect.getComputedTiming ? a.effect.getComputedTiming() : {};
    return timing.iterations !== Infinity && near(a.effect.target);
  });
}

// A turn of the page's event loop (one task, no fixed sleep): the page handles its input and, when
// a frame is due, draws it, so the fill's running label and toast show on a long form. Not an
// animation frame: a hidden tab draws none and the fill would stop there.
export function yieldToPage() {
  return new Promise(function (resolve) { setTimeout(resolve, 0); });
}
