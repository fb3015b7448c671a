// Benchmark (not a test): the AI plan's outline with its redaction (buildOutline, fingerprint,
// schema, the final leak check of the payload) in Debian Chromium, beside the page scan alone, on
// the largest component-library corpus page and on a generated application form of 300 fields;
// and what one step decision of the per-field agent costs on the page side (the before-snapshot,
// the observation with candidate discovery, the rule, the guard and the step request).
// Prints medians of N runs.
//
//   node tests/bench/fill-ai.mjs [runs]      (default 30 runs after 3 warm-up runs)
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript } from '../browser/support/fill-page.mjs';
import { CORPUS_DIR, CORPUS_PROFILE, comparedLibs, openCorpusPage } from '../browser/support/fill-corpus.mjs';
import { generatedForm } from './support/generated-form.mjs';

const RUNS = Number(process.argv[2]) || 30;
const WARMUP = 3;

// Among the pages the two-mode comparisons run on: the breadth pages build their lists from
// templates and scripts, so their size says little about how many controls they show.
function largestLib() {
  const controls = (lib) => fs.readFileSync(path.join(CORPUS_DIR, lib, 'page.html'), 'utf8').length;
  return comparedLibs().map((lib) => ({ lib, n: controls(lib) })).sort((a, b) => b.n - a.n)[0].lib;
}

async function measure(page, label) {
  const r = await page.evaluate(({ runs, warmup, profile }) => {
    const X = window.__zorvelExec, A = window.__zorvelAI;
    const scans = [], outlines = [];
    let fields = 0, chars = 0;
    for (let i = 0; i < warmup + runs; i++) {
      const t0 = performance.now();
      const s = X.scan();
      const t1 = performance.now();
      const built = A.buildOutline(s.fields, s.page, profile);
      const payload = { op: 'plan', host: location.host, fp: A.outlineFingerprint(built.outline), outline: built.outline, schema: A.profileSchema(profile) };
      A.leakCheck(payload, A.profileValues(profile));
      const t2 = performance.now();
      if (i >= warmup) { scans.push(t1 - t0); outlines.push(t2 - t1); }
      fields = s.fields.length;
      chars = encodeURIComponent(JSON.stringify(payload)).length;
    }
    const median = (a) => a.sort((x, y) => x - y)[a.length >> 1];
    return { fields, chars, scan: median(scans), outline: median(outlines) };
  }, { runs: RUNS, warmup: WARMUP, profile: CORPUS_PROFILE });
  console.log(`${label}: ${r.fields} fields, outline + redaction + leak check median ${r.outline.toFixed(1)} ms, ` +
    `scan alone ${r.scan.toFixed(1)} ms, payload ${r.chars} characters in the fragment (${RUNS} runs)`);
}

async function measureAgent(page, label) {
  const r = await page.evaluate(({ runs, warmup }) => {
    const X = window.__zorvelExec, G = window.__zorvelAgent;
    const s = X.scan();
    const f = s.fields.find((x) => /期望城市/.test(x.label)) || s.fields[0];
    const el = document.querySelector(`[data-zorvel-id="${f.id}"]`);
    const input = el.tagName === 'SELECT' ? el : X.agentRoot(el) && el;
    const task = { key: 'expected_city', label: f.label, sec: f.section, kind: 'multi_select', value: ['上海', '杭州'], root: X.agentRoot(input), input };
    const snaps = [], steps = [];
    let options = 0;
    for (let i = 0; i < warmup + runs; i++) {
      const t0 = performance.now();
      const ctx = { before: G.snapshotVisible(), added: new Set() };
      const t1 = performance.now();
      const obs = G.observe(task.root, task, ctx);
      const a = G.makeRuleDecide()(obs, task, []);
      G.guardAction(a, { task, obs });
      G.buildStepRequest(task, obs, [], { items: [] });
      const t2 = performance.now();
      if (i >= warmup) { snaps.push(t1 - t0); steps.push(t2 - t1); }
      options = obs.options.length;
    }
    const median = (a) => a.sort((x, y) => x - y)[a.length >> 1];
    return { snap: median(snaps), step: median(steps), options };
  }, { runs: RUNS, warmup: WARMUP });
  console.log(`${label}: agent step decision (observe, rule, guard, step request) median ${r.step.toFixed(1)} ms, ` +
    `before-snapshot ${r.snap.toFixed(1)} ms, ${r.options} candidates (${RUNS} runs)`);
}

const browser = await launchBrowser();
try {
  const lib = largestLib();
  const p = await openCorpusPage(browser, lib);
  try {
    await measure(p.page, `largest corpus page (${lib})`);
    await measureAgent(p.page, `largest corpus page (${lib})`);
  } finally { await p.close(); }
  const t = await newPage(browser, { pages: { '/index.html': generatedForm(300) } });
  try {
    await t.page.addScriptTag({ content: injectionScript({}) });
    await measure(t.page, 'generated form');
    await measureAgent(t.page, 'generated form');
  } finally { await t.close(); }
} finally {
  await browser.close();
}
