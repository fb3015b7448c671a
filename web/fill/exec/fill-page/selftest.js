import { FILL_TEXT, errMsg } from '../tables/texts.js';
import { withSelftest } from '../runner/state.js';
import { run } from '../ops/run.js';
import { fillPage } from './fill-page.js';

// A scripted case: the whole fill, or a list of actions run one by one; check is a script text
// the case brings and that the page evaluates, its JSON answer parsed.
export function selftest(c, profile) {
  return withSelftest(function () { return selftestCase(c || {}, profile); });
}

async function selftestCase(c, profile) {
  function check() {
    try {
      var v = (0, eval)(String(c.check || 'JSON.stringify({ok:true})'));
      return typeof v === 'string' ? JSON.parse(v) : v;
    } catch (e) {
      return { ok: false, err: errMsg(e) };
    }
  }
  if (c.fill_page) {
    var r = await fillPage(profile);
    var ck = check();
    return { id: c.id, ok: !!(ck && ck.ok), ai: r.ai, adds: r.adds, stats: r.stats, counts: r.summary.counts, check: ck };
  }
  var steps = [];
  var native = false;
  var acts = c.actions || [];
  for (var i = 0; i < acts.length; i++) {
    var st;
    try { st = await run(acts[i], profile || {}); } catch (e) { st = { ok: false, reason: FILL_TEXT.threw + errMsg(e) }; }
    steps.push({ op: acts[i].op, ok: !!st.ok, method: st.method, reason: st.reason });
    if (st.method === 'native') native = true;
    if (!st.ok) break;
  }
  var chk = check();
  var stepsOk = c.expect_reason != null
    ? steps.some(function (x) { return !x.ok && x.reason === c.expect_reason; })
    : steps.every(function (x) { return x.ok; });
  return { id: c.id, ok: !!(chk && chk.ok) && stepsOk, steps: steps, native: native, check: chk };
}
