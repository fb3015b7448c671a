// Benchmark (not a test): the read-out of a 20 MiB attachment into the tab's `File` in the real
// client under Xvfb, beside a plain `fetch` of the same bytes from a local server in the same web
// view.
//
//   scripts/build-e2e && node tests/bench/attach-readout-client.mjs [ROUNDS]      (default 3)
//
// The library holds one 20 MiB résumé (written into the data folder before the start). An employer
// tab's fill world (the e2e build's world probe) calls the bundle's own `fetchFile`: the
// "attach-get" hook with the injection's token, the native read, base64 and 80 script evaluations
// into the world, the chunks joined into a File. Then it fetches the same bytes from the page's
// server as a Blob (the File's counterpart), and once more as an ArrayBuffer. Times are the world's, from the call to the File or Blob. Memory: the summed
// resident memory (VmRSS) of the client and its WebKit processes, sampled every 20 ms; for each
// phase its peak and the growth of the peak over the second before the phase began (in all and by
// process). Both results'
// SHA-256 are checked against the file's; nothing is asserted about speed.
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startStandin } from '../support/standin.mjs';
import { SERVICE_PORT } from '../support/ports.mjs';
import { startDisplay, startClient, startFixedStandin, until, seedLibrary } from '../e2e/support/client.mjs';
import { startRssSampler } from './support/procs.mjs';

const ROUNDS = Number(process.argv[2]) || 3;
const SIZE = 20 * 1024 * 1024;
const ID = 'b0'.repeat(16);

const bytes = crypto.randomBytes(SIZE);
bytes.write('%PDF-1.7\n', 0, 'latin1');
const sha = crypto.createHash('sha256').update(bytes).digest('hex');

const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-bench-'));
seedLibrary(path.join(dataHome, 'com.zorveljobs.desktop'), [{ id: ID, kind: 'resume', name: 'bench.pdf', mime: 'application/pdf', bytes }]);

const marks = [];
const employer = await startStandin({
  routes: {
    '/bench': `<!doctype html><html><head><meta charset="utf-8">
<meta name="zorvel-e2e-attach" content="bench" data-id="${ID}" data-rounds="${ROUNDS}"><title>bench</title></head><body>bench</body></html>`,
    '/blob.bin': { type: 'application/octet-stream', body: bytes },
    '/bench-mark': (req) => { marks.push({ ...req.query, at: Date.now() }); return { status: 204, body: '' }; },
    '/probe-report': { status: 204, body: '' },
    '/__desktop_hook__': { status: 204, body: '' },
  },
});
const service = await startFixedStandin({
  port: SERVICE_PORT,
  routes: {
    '/': `<!doctype html><html><head><meta charset="utf-8"><title>service</title></head><body><script>
      addEventListener('load', () => {
        const f = document.createElement('iframe');
        f.style.display = 'none';
        f.src = '/__desktop_hook__?action=open-tab&url=' + encodeURIComponent(${JSON.stringify(`${employer.origin}/bench`)});
        document.documentElement.appendChild(f);
      });
    </script></body></html>`,
    '/__desktop_hook__': { status: 204, body: '' },
  },
});
const display = await startDisplay();
const client = startClient({ display: display.display, env: { XDG_DATA_HOME: dataHome } });
const sampler = startRssSampler(client.child.pid);
const probe = (kind) => employer.requests.filter((r) => r.path === '/probe-report').map((r) => JSON.parse(r.body))
  .find((r) => r.kind === kind);

try {
  const done = await until(() => probe('bench') || probe('bench-error'), { timeoutMs: 300000, intervalMs: 200, what: 'the bench' });
  if (done.kind === 'bench-error') throw new Error(`bench failed in the tab: ${done.value}`);
  await new Promise((r) => setTimeout(r, 100));
  const mark = (phase, round) => marks.find((m) => m.phase === phase && Number(m.round) === round).at;
  const mib = (kib) => String(Math.round(kib / 1024) || 0);
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const rows = { readout: [], fetch: [], fetchbuf: [] };
  done.value.forEach((r, round) => {
    if (r.size !== SIZE || r.sha !== sha) throw new Error(`round ${round}: the read-out gave ${r.size} bytes, sha ${r.sha}`);
    if (r.fetchSize !== SIZE || r.fetchSha !== sha) throw new Error(`round ${round}: the fetch gave ${r.fetchSize} bytes`);
    if (r.fetchbufSize !== SIZE) throw new Error(`round ${round}: the fetch gave ${r.fetchbufSize} bytes`);
    for (const kind of ['readout', 'fetch', 'fetchbuf']) {
      const w = sampler.window(mark(`${kind}-start`, round), mark(`${kind}-end`, round) + 200);
      rows[kind].push({ ms: r[kind], peak: w.peak, growth: w.peak - w.base, byName: w.byName });
    }
  });
  console.log(`20 MiB attachment in the client, ${ROUNDS} rounds (bytes checked by SHA-256 each round)`);
  console.log('                                   time (ms)          peak RSS, all processes (MiB)   growth over the phase start (MiB)');
  for (const [kind, title] of [['readout', 'read-out (attach-get, 80 chunks) '], ['fetch', 'plain fetch, as a Blob          '],
    ['fetchbuf', 'plain fetch, as an ArrayBuffer  ']]) {
    const r = rows[kind];
    console.log(`  ${title} ${r.map((x) => x.ms.toFixed(0)).join(' / ').padEnd(18)} ${r.map((x) => mib(x.peak)).join(' / ').padEnd(31)} ` +
      `${r.map((x) => mib(x.growth)).join(' / ')}`);
  }
  for (const [kind, title] of [['readout', 'read-out'], ['fetch', 'fetch (Blob)'], ['fetchbuf', 'fetch (ArrayBuffer)']]) {
    const names = Object.keys(rows[kind][0].byName).sort();
    console.log(`  ${title} growth by process (MiB): ` +
      names.map((n) => `${n} ${rows[kind].map((x) => mib(x.byName[n])).join('/')}`).join(', '));
  }
  console.log(`  median ratio read-out / fetch as a Blob: ${(median(rows.readout.map((x) => x.ms)) / median(rows.fetch.map((x) => x.ms))).toFixed(1)}x time, ` +
    `${(median(rows.readout.map((x) => x.growth)) / Math.max(1, median(rows.fetch.map((x) => x.growth)))).toFixed(1)}x memory growth`);
} finally {
  sampler.stop();
  await client.stop();
  await display.stop();
  await service.close();
  await employer.close();
  fs.rmSync(dataHome, { recursive: true, force: true });
}
