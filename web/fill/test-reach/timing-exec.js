import { txt } from '../shared/text.js';
import { scan, wrapScan } from '../exec/scan/scan.js';
import { wrapCleanupField } from '../exec/runner/native.js';
import { wrapWaitForInputs } from '../exec/runner/steps.js';
import { wrapUntilAnswered } from '../exec/runner/pace.js';
import { wrapTickPresentInline } from '../exec/runner/present.js';
import { wrapVerifyPass } from '../exec/ops/verify.js';
import { run, wrapRun } from '../exec/ops/run.js';
import { PageFill, fillPage, wrapFillPage } from '../exec/fill-page/fill-page.js';
import { timingBook, timingSpan, timingWait } from './timing.js';

// ---- The whole fill's steps in the timing book (test build only) --------------------------------
// After timing.js: the scans, the plans, the steps of the whole-page fill, every action by its
// op and the field's kind, and the waits at the page's pace under their callers. A fill starts the
// book afresh; _timing() gives the book of the last one.

function timingInstallExec() {
  var kindOf = function (a) { a = a || {}; return txt(a.op) + ':' + (txt(a.field && a.field.kind) || txt(a.kind) || '-'); };
  wrapScan(function (plain) { return timingSpan(plain, 'scan'); });
  wrapWaitForInputs(function (plain) { return timingWait(plain, function (r) { return r.grew; }); });
  wrapUntilAnswered(function (plain) { return timingWait(plain, function (met) { return met; }); });
  wrapRun(function (plain) { return timingSpan(plain, function (a) { return 'action ' + kindOf(a); }); });
  wrapVerifyPass(function (plain) { return timingSpan(plain, 'step verify pass'); });
  wrapCleanupField(function (plain) { return timingSpan(plain, 'cleanup after a failed field'); });
  wrapTickPresentInline(function (plain) { return timingSpan(plain, 'step present boxes'); });
  var P = PageFill.prototype;
  P.merge = timingSpan(P.merge, 'plan');
  P.runAgent = timingSpan(P.runAgent, function (t) { return 'agent ' + txt(t && t.task && t.task.kind); });
  ['planPage', 'expand', 'addEntries', 'afterAdds', 'mainPass'].forEach(function (name) {
    P[name] = timingSpan(P[name], 'step ' + name);
  });
  wrapFillPage(function (plainFill) {
    return async function (profile) {
      var b = timingBook();
      b.ms = 0; b.spans = {}; b.sleeps = {}; b.waits = {};
      var t0 = performance.now();
      try { return await plainFill(profile); } finally { b.fills++; b.ms = performance.now() - t0; }
    };
  });
  Object.assign(window.__zorvelExec, {
    scan: scan, run: run, fillPage: fillPage,
    _timing: function () {
      var b = timingBook();
      return JSON.parse(JSON.stringify({ fills: b.fills, ms: b.ms, spans: b.spans, sleeps: b.sleeps, waits: b.waits }));
    },
  });
}
timingInstallExec();
