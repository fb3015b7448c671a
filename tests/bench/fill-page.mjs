// Benchmark (not a test): the whole-page fill of each component-library corpus page in Debian
// Chromium, pressed through the floating button, beside its floor: the sum of the fixed waits the
// fill itself slept through (settle times after typing, waits after clicks, panel and dialog waits,
// the gaps between adds). A timer is the bundle's when the bundle's code set it itself, and a
// timer counts when it fired; timers of 2.5 s and longer are time limits, the toast fade and the hook
// frames' removal, not waits, and do not count. The ratio says how much of a fill is work and page
// reaction beyond the waits.
//
//   node tests/bench/fill-page.mjs [runs]      (default 3 runs per page; the median is printed)
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript } from '../browser/support/fill-page.mjs';
import { corpusLibs, CORPUS_PROFILE, NATIVE_STUB, pressAndWait } from '../browser/support/fill-corpus.mjs';

const RUNS = Number(process.argv[2]) || 3;
const BUNDLE_URL = 'zorvel-fill-bundle.js';

// Runs in the page before the bundle: sums the delays of the bundle's own timers that fired.
function armWaitMeter(bundleUrl) {
  const real = window.setTimeout;
  window.__waitFloor = 0;
  window.setTimeout = function (fn, ms, ...rest) {
    // The caller's own frame: a page timer set in a handler that a bundle event ran is the page's.
    const caller = (new Error().stack || '').split('\n')[2] || '';
    const own = typeof fn === 'function' && caller.includes(bundleUrl);
    const d = Number(ms) || 0;
    if (!own || d >= 2500) return real.call(window, fn, ms, ...rest);
    return real.call(window, function () { window.__waitFloor += d; return fn.apply(this, arguments); }, ms, ...rest);
  };
}

async function once(browser, lib) {
  const t = await newPage(browser, { dir: '.', path: `/tests/browser/fixtures/forms-lib/${lib}/page.html`, viewport: { width: 1000, height: 900 } });
  try {
    await t.page.waitForFunction(() => typeof window.__model === 'function');
    await t.page.evaluate(armWaitMeter, BUNDLE_URL);
    await t.page.addScriptTag({ content: injectionScript(CORPUS_PROFILE) + NATIVE_STUB + '\n//# sourceURL=' + BUNDLE_URL });
    await t.page.evaluate(() => { window.__waitFloor = 0; });
    const t0 = Date.now();
    await pressAndWait(t.page);
    const ms = Date.now() - t0;
    const floor = await t.page.evaluate(() => window.__waitFloor);
    return { ms, floor };
  } finally {
    await t.close();
  }
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const browser = await launchBrowser();
try {
  console.log(`whole-page fill, median of ${RUNS} run(s) per page`);
  console.log('page'.padEnd(16) + 'fill ms'.padStart(10) + 'floor ms'.padStart(10) + 'ratio'.padStart(8));
  for (const lib of corpusLibs()) {
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await once(browser, lib));
    const ms = median(runs.map((r) => r.ms));
    const floor = median(runs.map((r) => r.floor));
    console.log(lib.padEnd(16) + String(ms).padStart(10) + String(floor).padStart(10) + (floor ? (ms / floor).toFixed(2) : '-').padStart(8));
  }
} finally {
  await browser.close();
}
