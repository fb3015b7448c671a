// Benchmark (not a test): the bundle's side of an attachment read-out in Debian Chromium. A 20 MiB
// attachment arrives as 80 script evaluations of `__zorvelAttachData` with 256 KiB base64 chunks
// each (as the native side sends them), from the "attach-get" hook to the finished `File`; beside it
// a plain `fetch` of the same bytes from a local server in the same page. Prints the median of N
// runs and the page's largest JS heap growth (above the heap after a collection) in each kind of run.
//
//   node tests/bench/attach-readout.mjs [runs]      (default 5 runs after 1 warm-up run)
//
// The client's own figure (native read, evaluations into the web view, its processes' memory) needs
// the real client; this one isolates what the page does with the chunks.
import crypto from 'node:crypto';
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript } from '../browser/support/fill-page.mjs';

const RUNS = Number(process.argv[2]) || 5;
const SIZE = 20 * 1024 * 1024;
const CHUNK = 256 * 1024;

const bytes = crypto.randomBytes(SIZE);
const chunks = [];
for (let at = 0; at < SIZE; at += CHUNK) chunks.push(bytes.subarray(at, at + CHUNK).toString('base64'));

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function heap(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'JSHeapUsedSize').value;
}

async function main() {
  const browser = await launchBrowser();
  const t = await newPage(browser, {
    pages: { '/index.html': '<!doctype html><meta charset="utf-8"><p>bench</p>', '/blob.bin': { body: bytes, type: 'application/octet-stream' } },
  });
  try {
    await t.page.addScriptTag({ content: injectionScript({}) });
    const cdp = await t.page.context().newCDPSession(t.page);
    await cdp.send('Performance.enable');
    const times = { readout: [], fetch: [] };
    const peaks = { readout: 0, fetch: 0 };
    for (let i = 0; i < RUNS + 1; i++) {
      await cdp.send('HeapProfiler.collectGarbage');
      let base = await heap(cdp);
      await t.page.evaluate(() => { window.__t0 = performance.now(); window.__done = null; window.__zorvelAttachFill.fetchFile('bench').then((f) => { window.__done = { ms: performance.now() - window.__t0, size: f.size }; }); });
      const hook = await t.waitForHook((h) => h.action === 'attach-get' && !h.seen);
      hook.seen = true;
      for (let j = 0; j < chunks.length; j++) {
        const msg = { b64: chunks[j], last: j === chunks.length - 1, mime: 'application/pdf', name: 'cv.pdf', req: hook.params.req, seq: j };
        await t.page.evaluate('window.__zorvelAttachData&&window.__zorvelAttachData(' + JSON.stringify(msg) + ');');
        if (j % 16 === 0) peaks.readout = Math.max(peaks.readout, (await heap(cdp)) - base);
      }
      await t.page.waitForFunction(() => window.__done);
      const r = await t.page.evaluate(() => window.__done);
      if (r.size !== SIZE) throw new Error('read-out gave ' + r.size + ' bytes');
      peaks.readout = Math.max(peaks.readout, (await heap(cdp)) - base);
      await t.page.evaluate(() => { window.__done = null; });
      await cdp.send('HeapProfiler.collectGarbage');
      base = await heap(cdp);
      const f = await t.page.evaluate(async () => {
        const t0 = performance.now();
        const b = await (await fetch('/blob.bin')).blob();
        return { ms: performance.now() - t0, size: b.size };
      });
      peaks.fetch = Math.max(peaks.fetch, (await heap(cdp)) - base);
      if (i === 0) continue;
      // The read-out's time runs in the page from the fetchFile call to the finished File, so it
      // includes the 80 evaluations' transport (here the DevTools protocol).
      times.readout.push(r.ms);
      times.fetch.push(f.ms);
    }
    const mib = (n) => (n / 1048576).toFixed(1) + ' MiB';
    console.log(`20 MiB attachment, ${RUNS} runs (median):`);
    console.log(`  read-out in 80 chunk evaluations: ${median(times.readout).toFixed(0)} ms   JS heap growth ${mib(peaks.readout)}`);
    console.log(`  plain fetch from 127.0.0.1:       ${median(times.fetch).toFixed(0)} ms   JS heap growth ${mib(peaks.fetch)}`);
    console.log(`  ratio: ${(median(times.readout) / median(times.fetch)).toFixed(1)}x`);
  } finally {
    await t.close();
    await browser.close();
  }
}

await main();
