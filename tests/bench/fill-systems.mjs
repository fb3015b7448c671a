// Benchmark (not a test): the whole-page fill on the application-system fixtures
// (tests/browser/fixtures/systems: picker-owned date boxes, option layers with late lists, a server
// search) beside their oracle, a person's way through the same widgets driven by playwright
// (clicks and typing, each wait ending on what the page shows). Prints per page the fill's right /
// wrong / empty against the expected values, and the median times of both.
//
//   node tests/bench/fill-systems.mjs [runs]      (default 3 runs per page)
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript, PROFILE } from '../browser/support/fill-page.mjs';
import { NATIVE_STUB, pressAndWait } from '../browser/support/fill-corpus.mjs';

const RUNS = Number(process.argv[2]) || 3;
const DIR = 'tests/browser/fixtures/systems';

// Per page: what its model must read after a right fill ('' where the profile has no answer), and
// the oracle's way through its widgets.
const PAGES = {
  'apply-dates': {
    want: { name: '林晓舟', birth: '2002-03-14', start: '2023-09', end: '2026/06' },
    async oracle(page) {
      await page.fill('#name', '林晓舟');
      // Parsed on keyup: typed, then the panel closed by a press outside.
      await page.click('#birth');
      await page.keyboard.type('2002-03-14');
      await page.mouse.click(900, 20);
      // Kept on 确定: the head leads to the years, then the month, then 确定.
      await page.click('#start');
      await page.click('text=2026年');
      await page.click('td:text-is("2023")');
      await page.click('td:text-is("9月")');
      await page.click('span:text-is("确定")');
      // Parsed on blur in its own format.
      await page.click('#end');
      await page.keyboard.type('2026/06');
      await page.mouse.click(900, 20);
    },
  },
  'apply-layers': {
    want: { name: '林晓舟', political: '共青团员', nation: '', degree: '硕士研究生', school: '示例大学' },
    async oracle(page) {
      await page.fill('#name', '林晓舟');
      for (const [id, option] of [['political', '共青团员'], ['degree', '硕士研究生']]) {
        await page.click('#' + id);
        await page.click(`text="${option}"`);
        await page.click('button:text-is("确定")');
      }
      await page.click('#school');
      await page.fill('input[placeholder="输入名称搜索"]', '示例大学');
      await page.click('li:text-is("示例大学")');
    },
  },
};

function score(model, want) {
  const out = { right: 0, wrong: 0, empty: 0 };
  for (const [k, v] of Object.entries(want)) {
    const got = model[k] == null ? '' : String(model[k]);
    if (!v) { if (got) out.wrong++; continue; }
    if (got === v) out.right++;
    else if (got) out.wrong++;
    else out.empty++;
  }
  return out;
}

async function once(browser, name, mode) {
  const t = await newPage(browser, { dir: DIR, path: `/${name}.html`, viewport: { width: 1000, height: 900 } });
  try {
    let model;
    const t0 = Date.now();
    if (mode === 'fill') {
      await t.page.addScriptTag({ content: injectionScript(PROFILE) + NATIVE_STUB });
      const t1 = Date.now();
      model = (await pressAndWait(t.page)).model;
      return { ms: Date.now() - t1, ...score(model, PAGES[name].want) };
    }
    await PAGES[name].oracle(t.page);
    const ms = Date.now() - t0;
    model = await t.page.evaluate(() => window.__model());
    return { ms, ...score(model, PAGES[name].want) };
  } finally {
    await t.close();
  }
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const browser = await launchBrowser();
try {
  console.log(`application-system fixtures, median of ${RUNS} run(s) per page`);
  console.log('page'.padEnd(14) + 'right'.padStart(6) + 'wrong'.padStart(6) + 'empty'.padStart(6) + 'fill ms'.padStart(9) +
    'oracle'.padStart(8) + 'o.right'.padStart(8) + 'ratio'.padStart(7));
  for (const name of Object.keys(PAGES)) {
    const fills = [], oracles = [];
    for (let i = 0; i < RUNS; i++) {
      fills.push(await once(browser, name, 'fill'));
      oracles.push(await once(browser, name, 'oracle'));
    }
    const f = fills[fills.length - 1], o = oracles[oracles.length - 1];
    const fm = median(fills.map((r) => r.ms)), om = median(oracles.map((r) => r.ms));
    console.log(name.padEnd(14) + String(f.right).padStart(6) + String(f.wrong).padStart(6) + String(f.empty).padStart(6) +
      String(fm).padStart(9) + String(om).padStart(8) + String(o.right).padStart(8) + (fm / om).toFixed(2).padStart(7));
  }
} finally {
  await browser.close();
}
