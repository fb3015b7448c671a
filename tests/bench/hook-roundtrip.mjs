// Benchmark (not a test): the page bridge's round trip in the real client under Xvfb, beside a bare
// script evaluation in the same run.
//
//   scripts/build-e2e && node tests/bench/hook-roundtrip.mjs [N]      (default N = 1000)
//
// 1. Hook round trip. The e2e client opens the service page (a stand-in on the e2e service origin).
//    The page sends N "hello" hooks one after another, each a hidden iframe to "/__desktop_hook__",
//    and times with performance.now() from the iframe's insertion to the moment the client's answer,
//    the `window.__zorvelSetTabs` callback, runs in the page. On the way: WebKit's navigation policy
//    in the UI process, the client's hook handler and dispatcher, the tab-list push queued as a script
//    evaluation, and its run in the web process. The page posts its figures to the stand-in (/report).
// 2. Bare evaluation round trip. A small WebKitGTK program (tests/bench/hook-roundtrip.c, built here
//    with the system compiler) loads a page with the same tab-shell script, under the same display,
//    and times N calls of webkit_web_view_evaluate_javascript with the same tab-list push text, from
//    the request in the UI process to its completion callback. That is the native half of a hook
//    round trip on its own: UI process -> web process -> UI process, with no hook navigation.
//
// Both discard 20 warm-up rounds. Figures: median and 95th percentile (nearest rank), milliseconds.
import { execFile } from 'node:child_process';
import { mkdirSync, statSync, existsSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';

import { SERVICE_PORT, SERVICE_ORIGIN } from '../support/ports.mjs';
import { startDisplay, startClient, startFixedStandin, until, ROOT, E2E_BINARY } from '../e2e/support/client.mjs';

const run = promisify(execFile);
const N = Number(process.argv[2]) || 1000;
const WARMUP = 20;
const HARNESS_SRC = path.join(ROOT, 'tests', 'bench', 'hook-roundtrip.c');
const HARNESS = path.join(ROOT, 'build-e2e', 'bench', 'hook-roundtrip-eval');
const TAB_SHELL = path.join(ROOT, 'web', 'tab-shell.js');
// What the client evaluates in "main" for the hook's answer: the tab-list push of a run with no tabs.
const PUSH = 'window.__zorvelSetTabs && window.__zorvelSetTabs(' +
  JSON.stringify({ order: [{ label: 'main', title: 'Zorvel Jobs', url: SERVICE_ORIGIN }], active: 'main' }) + ');';

const hookPage = `<!doctype html><html><head><meta charset="utf-8"><title>bench</title>
<style>html,body{margin:0;background:#2f6df6}</style>
<script>
  const N = ${N}, WARMUP = ${WARMUP};
  const shellSetTabs = window.__zorvelSetTabs;
  let waiting = null;
  window.__zorvelSetTabs = function () {
    const at = performance.now();
    const result = shellSetTabs.apply(this, arguments);
    if (waiting) { const w = waiting; waiting = null; w(at); }
    return result;
  };
  // One "hello": resolves with the milliseconds to the tab-list callback, or null after 2 s.
  function hello() {
    return new Promise((resolve) => {
      const f = document.createElement('iframe');
      f.style.display = 'none';
      f.src = '/__desktop_hook__?action=hello';
      const timer = setTimeout(() => { waiting = null; f.remove(); resolve(null); }, 2000);
      const t0 = performance.now();
      waiting = (at) => { clearTimeout(timer); f.remove(); resolve(at - t0); };
      document.documentElement.appendChild(f);
    });
  }
  // After the strip's own "hello" (600 ms after load) has been answered.
  addEventListener('load', () => setTimeout(async () => {
    const samples = [];
    let lost = 0;
    for (let i = 0; i < WARMUP + N; i++) {
      const ms = await hello();
      if (i < WARMUP) continue;
      if (ms === null) lost++; else samples.push(ms);
    }
    fetch('/report', { method: 'POST', body: JSON.stringify({ samples, lost, isolated: self.crossOriginIsolated }) });
  }, 1500));
</script></head><body></body></html>`;

function stats(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const rank = (p) => sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
  return { n: sorted.length, median: rank(0.5), p95: rank(0.95), min: sorted[0], max: sorted[sorted.length - 1] };
}

const fmt = (s) => `median ${s.median.toFixed(3)} ms, p95 ${s.p95.toFixed(3)} ms ` +
  `(n=${s.n}, min ${s.min.toFixed(3)}, max ${s.max.toFixed(3)})`;

async function buildHarness() {
  if (existsSync(HARNESS) && statSync(HARNESS).mtimeMs > statSync(HARNESS_SRC).mtimeMs) return;
  mkdirSync(path.dirname(HARNESS), { recursive: true });
  const { stdout } = await run('pkg-config', ['--cflags', '--libs', 'webkit2gtk-4.1']);
  await run('cc', ['-O2', '-o', HARNESS, HARNESS_SRC, ...stdout.trim().split(/\s+/)]);
}

async function main() {
  if (!existsSync(E2E_BINARY)) throw new Error('build the e2e client first: scripts/build-e2e');
  await buildHarness();
  const service = await startFixedStandin({
    port: SERVICE_PORT,
    routes: {
      '/eval': '<!doctype html><html><head><meta charset="utf-8"><title>eval</title></head>' +
        '<body style="margin:0;background:#2f6df6"></body></html>',
      '/report': { status: 204, body: '' },
      // Cross-origin isolation: WebKit gives performance.now() its fine resolution only then.
      '/': { body: hookPage, headers: { 'cross-origin-opener-policy': 'same-origin',
        'cross-origin-embedder-policy': 'require-corp' } },
      '/__desktop_hook__': { status: 204, body: '' },
    },
  });
  const display = await startDisplay({ windowManager: true });
  try {
    const client = startClient({ display: display.display });
    let hook;
    try {
      const report = await service.waitFor((r) => r.path === '/report' && r.method === 'POST', 300000);
      hook = JSON.parse(report.body);
    } finally {
      await client.stop();
    }
    const hooksOnWire = service.requests.filter((r) => r.path === '/__desktop_hook__').length;

    const { stdout } = await run(HARNESS, [`${SERVICE_ORIGIN}/eval`, TAB_SHELL, PUSH, String(N), String(WARMUP)],
      { env: { ...process.env, DISPLAY: display.display, NO_AT_BRIDGE: '1' }, maxBuffer: 16 << 20, timeout: 300000 });
    const bare = JSON.parse(stdout.trim().split('\n').pop());

    const h = stats(hook.samples);
    const b = stats(bare.samples);
    console.log(`hook round trip, iframe "hello" -> __zorvelSetTabs in the page, N=${N}: ${fmt(h)}; ` +
      `lost ${hook.lost}; hooks that reached the server: ${hooksOnWire}; ` +
      `page clock fine-grained (cross-origin isolated): ${hook.isolated}`);
    console.log(`bare webkit_web_view_evaluate_javascript round trip (same push text), N=${N}: ${fmt(b)}`);
    console.log(`hook / bare, medians: ${(h.median / b.median).toFixed(2)}x`);
  } finally {
    await display.stop();
    await service.close();
  }
}

await main();
