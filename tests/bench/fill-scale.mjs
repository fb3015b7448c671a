// Benchmark (not a test): how the fill's cost grows with the form, in Debian Chromium. Generated
// flat forms of 300, 3,000 and 20,000 fields (the first few answered by the profile, the rest
// questions it cannot answer) and a form whose school select holds 100,000 options: the scan and
// rule plan timed in the page, then the whole one-click fill pressed through the floating button
// up to its review panel, with the fill's own steps from the test build's timing book. Printed per
// page: fields, scan and plan ms, fill seconds, and ms per field for each. The generated pages have
// no oracle (nothing drives them but the fill); the corpus pages' oracles are run by their own
// run-all.sh.
//
//   node tests/bench/fill-scale.mjs [sizes...]     (default 300 3000 20000, then the select)
//   SELECT=0 leaves the select out; SELECT=n gives it n options (default 100000).
//   START=call starts the fill as the button's press does once taken (the fill bundle's fillPage,
//   whose panel is the same), leaving out the button's own checks of the press.
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript, PROFILE } from '../browser/support/fill-page.mjs';
import { NATIVE_STUB } from '../browser/support/fill-corpus.mjs';
import { bigSelectForm, scaleForm } from './support/scale-form.mjs';

const SIZES = process.argv.slice(2).map(Number).filter((n) => n > 0);
const START = process.env.START || 'press';
const OPTIONS = process.env.SELECT === undefined ? 100000 : Number(process.env.SELECT);
// A fill that never reaches its panel ends the run for that page, saying so.
const FILL_LIMIT_MS = 20 * 60 * 1000;

async function measure(browser, label, html) {
  const t = await newPage(browser, { pages: { '/index.html': html }, path: '/index.html', loadTimeout: FILL_LIMIT_MS });
  try {
    t.page.setDefaultTimeout(FILL_LIMIT_MS);
    await t.page.addScriptTag({ content: injectionScript(PROFILE) + NATIVE_STUB });
    const dry = await t.page.evaluate((profile) => {
      const t0 = performance.now();
      const s = window.__zorvelExec.scan();
      const t1 = performance.now();
      const plan = window.__zorvelCore.buildPlan(s.fields, profile, s.page);
      return { fields: s.fields.length, actions: plan.actions.length, scan: t1 - t0, plan: performance.now() - t1 };
    }, PROFILE);
    const t0 = Date.now();
    if (START === 'call') await t.page.evaluate((profile) => { window.__zorvelExec.fillPage(profile); }, PROFILE);
    else await t.page.click('#zorvel-fill-btn');
    const done = await t.page.waitForFunction(() => {
      const b = document.getElementById('zorvel-fill-btn');
      const panel = document.getElementById('zorvel-review');
      return b && b.textContent === '一键填写' && panel && panel.querySelector('[data-zorvel-headline]') &&
        panel.querySelector('[data-zorvel-headline]').textContent;
    }, null, { timeout: FILL_LIMIT_MS, polling: 200 }).then((h) => h.jsonValue(), (e) => `no panel: ${e.message.split('\n')[0]}`);
    const fillMs = Date.now() - t0;
    const timing = await t.page.evaluate(() => window.__zorvelExec._timing());
    const per = (ms) => (ms / dry.fields).toFixed(3);
    console.log(`${label.padEnd(24)}${String(dry.fields).padStart(7)}${String(dry.actions).padStart(8)}` +
      `${dry.scan.toFixed(0).padStart(9)}${dry.plan.toFixed(0).padStart(8)}${(fillMs / 1000).toFixed(1).padStart(9)}` +
      `${per(dry.scan).padStart(10)}${per(dry.plan).padStart(9)}${per(fillMs).padStart(10)}`);
    const spans = Object.entries(timing.spans).filter(([k]) => /^(scan|step )/.test(k))
      .map(([k, v]) => `${k} ${v.n}× ${(v.ms / 1000).toFixed(1)} s`);
    console.log(`${''.padEnd(24)}${spans.join(' · ')}`);
    if (typeof done === 'string' && done.startsWith('no panel')) console.log(`${''.padEnd(24)}${done}`);
  } finally {
    await t.close();
  }
}

const browser = await launchBrowser();
try {
  console.log('page'.padEnd(24) + 'fields'.padStart(7) + 'actions'.padStart(8) + 'scan ms'.padStart(9) + 'plan ms'.padStart(8) +
    'fill s'.padStart(9) + ' scan/fld'.padStart(10) + 'plan/fld'.padStart(9) + ' fill/fld'.padStart(10) + '  (ms per field)');
  for (const n of SIZES.length ? SIZES : [300, 3000, 20000]) await measure(browser, `flat form ${n}`, scaleForm(n));
  if (OPTIONS > 0) await measure(browser, `select of ${OPTIONS} options`, bigSelectForm(OPTIONS, PROFILE.school));
} finally {
  await browser.close();
}
