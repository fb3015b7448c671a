import { wrapWaits } from '../shared/dom.js';

// ---- Where a fill's time goes (test build only) -------------------------------------------------
// Joined into the modules that wait (fill-agent, fill-exec) in the test build only; the shipped
// bundle never carries it. Every fixed sleep and every condition wait of the module is counted
// under the function that asked for it, a condition wait also when it ran to its limit; the book
// is shared by the modules through window.__zorvelTiming and read by the benchmark
// (tests/bench/fill-realforms.mjs) through window.__zorvelExec._timing().

export function timingBook() {
  var b = window.__zorvelTiming;
  if (!b) {
    b = window.__zorvelTiming = { fills: 0, ms: 0, spans: {}, sleeps: {}, waits: {}, inWait: 0 };
  }
  return b;
}

// The name of the function that called the caller of this one.
function timingSite() {
  var line = (new Error().stack || '').split('\n')[3] || '';
  var m = /at (?:async )?([^\s(]+)/.exec(line);
  return m ? m[1].replace(/^Object\./, '') : '?';
}

function timingAdd(table, key, ms, extra) {
  var row = table[key] || (table[key] = { n: 0, ms: 0, limit: 0, limitMs: 0 });
  row.n++;
  row.ms += ms;
  if (extra) { row.limit++; row.limitMs += ms; }
}

// A condition wait counted under its caller: held(result) says whether its condition came true.
export function timingWait(plain, held) {
  return async function () {
    var b = timingBook();
    var site = timingSite();
    var t0 = performance.now();
    b.inWait++;
    try {
      var r = await plain.apply(this, arguments);
      timingAdd(b.waits, site, performance.now() - t0, !held(r));
      return r;
    } finally { b.inWait--; }
  };
}

// Every fixed sleep counted under its caller (one inside a condition wait counts as the wait's).
function timingSleep(plain) {
  return async function (ms) {
    var b = timingBook();
    if (b.inWait) return plain(ms);
    var site = timingSite();
    var t0 = performance.now();
    await plain(ms);
    timingAdd(b.sleeps, site, performance.now() - t0);
  };
}

wrapWaits({
  sleep: timingSleep,
  waitUntil: function (plain) { return timingWait(plain, function (held) { return held; }); },
  settleUntil: function (plain) { return timingWait(plain, function (r) { return r.how !== 'timeout'; }); },
});

// Wraps a function so that its calls are counted under key(args...) in the spans; an async one
// is counted until its promise settles.
export function timingSpan(fn, key) {
  return function () {
    var b = timingBook();
    var k = typeof key === 'function' ? key.apply(this, arguments) : key;
    var t0 = performance.now();
    var done = function () { timingAdd(b.spans, k, performance.now() - t0); };
    var r;
    try { r = fn.apply(this, arguments); } catch (e) { done(); throw e; }
    if (r && typeof r.then === 'function') return r.then(function (v) { done(); return v; }, function (e) { done(); throw e; });
    done();
    return r;
  };
}
