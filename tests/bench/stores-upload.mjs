// Benchmark (not a test): a 20 MiB upload in chunks in the real client under Xvfb, beside the floor
// of copying the same bytes through the hook mechanism with no store behind it.
//
//   scripts/build-e2e && node tests/bench/stores-upload.mjs [CHUNK_KIB]      (default 192)
//
// Upload: the service page sends "attach-begin", the chunks as "attach-chunk" (base64 in the query,
// each waiting for its `__zorvelAttach` reply) and "attach-commit"; timed in the page from the begin
// to the commit's reply. Floor: the same chunk hooks with an action no dispatcher knows (nothing
// decodes or stores them), each followed by a "hello" whose tab-list reply shows that the chunk hook
// was dispatched (a web view's hooks are dispatched in arrival order). Peak memory: VmHWM of the
// client and of each of its WebKit child processes after each phase (the high-water marks only grow,
// so the floor, run first, bounds what it alone needed).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { SERVICE_PORT } from '../support/ports.mjs';
import { startDisplay, startClient, startFixedStandin, until } from '../e2e/support/client.mjs';
import { processTree } from './support/procs.mjs';

const CHUNK = (Number(process.argv[2]) || 192) * 1024;
const SIZE = 20 * 1024 * 1024;

const page = `<!doctype html><html><head><meta charset="utf-8"><title>bench</title></head><body><script>
  const report = (kind, value) => fetch('/report?kind=' + kind + '&value=' + encodeURIComponent(JSON.stringify(value)));
  let attach = null, tabs = null;
  window.__zorvelAttach = (r) => { const a = attach; attach = null; a && a(r); };
  const shellSetTabs = window.__zorvelSetTabs;
  window.__zorvelSetTabs = function () { const r = shellSetTabs && shellSetTabs.apply(this, arguments); const t = tabs; tabs = null; t && t(); return r; };
  function hook(params) {
    const f = document.createElement('iframe');
    f.style.display = 'none';
    f.src = '/__desktop_hook__?' + new URLSearchParams(params).toString();
    document.body.appendChild(f);
    setTimeout(() => f.remove(), 3000);
  }
  const call = (params) => new Promise((resolve) => { attach = resolve; hook(params); });
  const hello = () => new Promise((resolve) => { tabs = resolve; hook({ action: 'hello' }); });
  const bytes = new Uint8Array(${SIZE});
  bytes.set([0x25, 0x50, 0x44, 0x46]);
  for (let i = 4; i < bytes.length; i++) bytes[i] = (i * 131 + (i >> 9)) & 255;
  const chunks = [];
  for (let at = 0; at < bytes.length; at += ${CHUNK}) {
    let s = '';
    const part = bytes.subarray(at, at + ${CHUNK});
    for (let i = 0; i < part.length; i += 0x8000) s += String.fromCharCode.apply(null, part.subarray(i, i + 0x8000));
    chunks.push(btoa(s));
  }
  addEventListener('load', async () => {
    await hello();
    let t = performance.now();
    for (let i = 0; i < chunks.length; i++) { hook({ action: 'bench-floor', seq: String(i), data: chunks[i] }); await hello(); }
    report('floor', { ms: performance.now() - t, chunks: chunks.length });
    await new Promise((r) => setTimeout(r, 1500));
    t = performance.now();
    const begun = await call({ action: 'attach-begin', kind: 'resume', name: 'bench.pdf', size: String(bytes.length) });
    for (let i = 0; i < chunks.length; i++) {
      const r = await call({ action: 'attach-chunk', up: begun.up, seq: String(i), data: chunks[i] });
      if (!r.ok) return report('failed', r);
    }
    const done = await call({ action: 'attach-commit', up: begun.up });
    report(done.ok ? 'upload' : 'failed', { ms: performance.now() - t, done });
  });
</script></body></html>`;

function peaks(pid) {
  return processTree(pid).map((p) => {
    try {
      const s = fs.readFileSync(`/proc/${p}/status`, 'utf8');
      return `${s.match(/^Name:\s+(.*)$/m)[1]} ${Math.round(Number(s.match(/^VmHWM:\s+(\d+)/m)[1]) / 1024)} MiB`;
    } catch { return null; }
  }).filter(Boolean).join(', ');
}

const service = await startFixedStandin({ port: SERVICE_PORT, routes: { '/': page, '/report': { status: 204, body: '' }, '/__desktop_hook__': { status: 204, body: '' } } });
const display = await startDisplay();
const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-bench-'));
const client = startClient({ display: display.display, env: { XDG_DATA_HOME: dataHome } });
const got = (kind) => service.requests.find((r) => r.path === '/report' && r.query.kind === kind);
try {
  const floor = JSON.parse((await until(() => got('floor'), { timeoutMs: 300000, what: 'the floor' })).query.value);
  const floorPeaks = peaks(client.child.pid);
  const up = await until(() => got('upload') || got('failed'), { timeoutMs: 300000, what: 'the upload' });
  const v = JSON.parse(up.query.value);
  if (up.query.kind !== 'upload') throw new Error(`upload failed: ${up.query.value}`);
  console.log(`20 MiB in ${floor.chunks} chunks of ${CHUNK / 1024} KiB`);
  console.log(`floor (hooks with no store, each confirmed by a hello): ${floor.ms.toFixed(0)} ms; peak memory ${floorPeaks}`);
  console.log(`upload (begin, chunks with replies, commit): ${v.ms.toFixed(0)} ms; peak memory ${peaks(client.child.pid)}`);
} finally {
  await client.stop();
  await display.stop();
  await service.close();
  fs.rmSync(dataHome, { recursive: true, force: true });
}
