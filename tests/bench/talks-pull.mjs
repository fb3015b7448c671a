// Benchmark: one talks pull of 200 pages x 100 records from the stand-in career site, in the real
// client under Xvfb (needs build-e2e/: scripts/build-e2e). Prints the wall time from the request for
// a pull to the push line, to the records reaching the service's import, and the client's peak
// memory (VmHWM) before and after. Asserts nothing.
//
//   scripts/build-e2e && node tests/bench/talks-pull.mjs [RUNS]
import { readFileSync } from 'node:fs';

import { SERVICE_PORT, CAREER_PORT } from '../support/ports.mjs';
import { startCareerStandin } from '../support/career-standin.mjs';
import { startDisplay, startClient, startFixedStandin, until } from '../e2e/support/client.mjs';

const RUNS = Number(process.argv[2] ?? 3);
const PAGES = 200;
const PAGE_SIZE = 100;

// The service page asks for a pull whenever the bench says so (as "我已登录" would).
const PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>service</title><script>
  async function poll() {
    try {
      if ((await (await fetch('/command')).text()) === 'pull') {
        const f = document.createElement('iframe');
        f.style.display = 'none';
        f.src = '/__desktop_hook__?action=talks-login-done';
        document.documentElement.appendChild(f);
      }
    } catch (e) {}
    setTimeout(poll, 100);
  }
  addEventListener('load', () => { fetch('/ready'); poll(); });
</script></head><body></body></html>`;

const kib = (pid) => {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const get = (key) => Number(status.match(new RegExp(`${key}:\\s+(\\d+) kB`))[1]);
  return { hwm: get('VmHWM'), rss: get('VmRSS') };
};

const queue = [];
const service = await startFixedStandin({
  port: SERVICE_PORT,
  routes: {
    '/': PAGE,
    '/ready': { status: 204, body: '' },
    '/command': () => ({ type: 'text/plain', body: queue.shift() ?? '' }),
    '/__desktop_hook__': { status: 204, body: '' },
    '/api/v1/talks/import': { type: 'application/json', body: '{"ok":true}' },
  },
});
const career = await startCareerStandin({ port: CAREER_PORT });
career.set({ generate: { count: PAGES * PAGE_SIZE } });
const display = await startDisplay();

const rows = [];
try {
  for (let run = 0; run < RUNS; run++) {
    service.requests.length = 0;
    career.requests.length = 0;
    const client = startClient({ display: display.display });
    try {
      await until(() => service.requests.some((r) => r.path === '/ready'), { timeoutMs: 30000, what: 'the page' });
      await new Promise((r) => setTimeout(r, 1000));
      const before = kib(client.child.pid);
      const t0 = performance.now();
      queue.push('pull');
      await client.waitForLine(/talks: pushed n=20000 /, 300000);
      const pushed = performance.now() - t0;
      await until(() => service.requests.some((r) => r.path === '/api/v1/talks/import'), { timeoutMs: 60000, what: 'the import' });
      const imported = performance.now() - t0;
      await new Promise((r) => setTimeout(r, 500));
      const after = kib(client.child.pid);
      const body = service.requests.find((r) => r.path === '/api/v1/talks/import').body;
      rows.push({
        run: run + 1,
        requests: career.apiRequests().length,
        'pull+push ms': Math.round(pushed),
        'to import ms': Math.round(imported),
        'import body MB': +(Buffer.byteLength(body) / 1e6).toFixed(2),
        'peak MB before': +(before.hwm / 1024).toFixed(1),
        'peak MB after': +(after.hwm / 1024).toFixed(1),
      });
    } finally {
      await client.stop();
    }
  }
} finally {
  await service.close();
  await career.close();
  await display.stop();
}
console.log(`talks pull: ${PAGES} pages x ${PAGE_SIZE} records from the stand-in career site, ${RUNS} runs`);
console.table(rows);
