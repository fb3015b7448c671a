// Benchmark (not a test): page scan + rule plan time in Debian Chromium, on the largest fixture of
// the corpus and on a generated application form of 300 fields. Prints the median of N runs.
//
//   node tests/bench/fill-scan.mjs [runs]      (default 30 runs after 3 warm-up runs)
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, openForm, PROFILE, FORMS_DIR, fixtureSlugs } from '../browser/support/fill-page.mjs';
import { generatedForm } from './support/generated-form.mjs';

const RUNS = Number(process.argv[2]) || 30;
const WARMUP = 3;

// The fixture with the most controls.
function largestFixture() {
  const controls = (slug) => (fs.readFileSync(path.join(FORMS_DIR, slug, 'page.html'), 'utf8').match(/<(input|select|textarea)\b/g) || []).length;
  return fixtureSlugs().map((slug) => ({ slug, n: controls(slug) })).sort((a, b) => b.n - a.n)[0].slug;
}

async function measure(browser, open, label) {
  const t = await openForm(browser, open);
  try {
    const r = await t.page.evaluate(({ runs, warmup, profile }) => {
      const times = [];
      const scans = [];
      let fields = 0;
      for (let i = 0; i < warmup + runs; i++) {
        const t0 = performance.now();
        const s = window.__zorvelExec.scan();
        const t1 = performance.now();
        window.__zorvelCore.buildPlan(s.fields, profile, s.page);
        const dt = performance.now() - t0;
        if (i >= warmup) { times.push(dt); scans.push(t1 - t0); }
        fields = s.fields.length;
      }
      const median = (a) => a.sort((x, y) => x - y)[a.length >> 1];
      const scan = median(scans);
      return { fields, scan, median: median(times), min: times[0], max: times[times.length - 1] };
    }, { runs: RUNS, warmup: WARMUP, profile: PROFILE });
    console.log(`${label}: ${r.fields} fields, scan+plan median ${r.median.toFixed(1)} ms, scan alone ${r.scan.toFixed(1)} ms ` +
      `(min ${r.min.toFixed(1)}, max ${r.max.toFixed(1)}, ${RUNS} runs)`);
  } finally {
    await t.close();
  }
}

const browser = await launchBrowser();
try {
  const slug = largestFixture();
  await measure(browser, { slug }, `largest fixture (${slug})`);
  await measure(browser, { pages: { '/index.html': generatedForm(300) } }, 'generated form');
} finally {
  await browser.close();
}
