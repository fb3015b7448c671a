// Benchmark (prints figures, asserts nothing): the native side's share of an AI plan request in the
// real client under Xvfb. The e2e build's fill-world probe sends live plan requests (as many as the
// plan window admits) and then N cache hits, one after another; each is timed in the fill world from
// the hook to the callback. The stand-in service times its own handling of each request; the native
// overhead of a live plan is the round trip minus that. Page clocks are 1 ms granular, so single
// figures are whole milliseconds; the medians of many are what to read.
//
//   scripts/build-e2e && node tests/bench/fill-plan.mjs [N]      (N cache hits, default 200)
import { startStandin } from '../support/standin.mjs';
import { SERVICE_PORT } from '../support/ports.mjs';
import { startDisplay, startClient, startFixedStandin, until } from '../e2e/support/client.mjs';

const N = Number(process.argv[2] || 200);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
const p95 = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * 0.95))]; };

const serverTimes = [];
const employer = await startStandin({
  routes: {
    '/form': `<!doctype html><html><head><meta charset="utf-8">
<meta name="zorvel-e2e-probe" content="be9c4" data-bench="${N}"><title>bench</title></head><body>bench</body></html>`,
    '/probe-report': { status: 204, body: '' },
  },
});
const service = await startFixedStandin({
  port: SERVICE_PORT,
  routes: {
    '/': {
      body: `<!doctype html><script>addEventListener('load',()=>{const f=document.createElement('iframe');
f.src='/__desktop_hook__?action=open-tab&url='+encodeURIComponent('http://localhost:${employer.port}/form');
document.documentElement.appendChild(f);});</script>`,
      headers: { 'set-cookie': 'js_session=bench; Path=/; HttpOnly' },
    },
    '/api/v1/fill/plan': () => {
      const t0 = process.hrtime.bigint();
      const body = JSON.stringify({ plan: { items: [{ id: 'f1', source: 'name' }] }, model: 'bench',
        usage: { in: 1, hit: 0, out: 1 } });
      serverTimes.push(Number(process.hrtime.bigint() - t0) / 1e6);
      return { type: 'application/json', body };
    },
  },
});
const display = await startDisplay();
const client = startClient({ display: display.display });
try {
  const report = await until(() => employer.requests.find((r) => r.path === '/probe-report' &&
    JSON.parse(r.body).kind === 'bench'), { timeoutMs: 120000, what: 'the probe\'s figures' });
  const { live, hit } = JSON.parse(report.body).value;
  const server = median(serverTimes);
  console.log(`live plan requests: ${live.length}, round trip median ${median(live).toFixed(1)} ms, p95 ${p95(live).toFixed(1)} ms`);
  console.log(`  stand-in's own handling median ${server.toFixed(3)} ms; native overhead median ${(median(live) - server).toFixed(1)} ms`);
  console.log(`cache hits: ${hit.length}, round trip median ${median(hit).toFixed(1)} ms, p95 ${p95(hit).toFixed(1)} ms`);
} finally {
  await client.stop();
  await service.close();
  await employer.close();
  await display.stop();
}
