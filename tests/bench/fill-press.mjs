// Benchmark (not a test): what the fill button's looks cost the page on long forms, in Debian
// Chromium. On generated flat forms (tests/bench/support/scale-form.mjs) the pointer comes to rest on
// the button and presses it; measured in the page, by its own listeners around the bundle's:
//   look   the look as the pointer arrives (a window listener the page registered before the bundle
//          and one it registered after it, on the same pointerover)
//   press  the looks as the pointer goes down and the click's own check, up to the click's answer
//          (the profile is empty, so a press taken only says so and starts no fill)
// and whether the press was taken. With THROTTLE=n the renderer runs n times slower (CDP CPU
// throttling), as on a machine whose cores are all busy.
//
//   node tests/bench/fill-press.mjs [sizes...]     (default 3000 20000)
import os from 'node:os';
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript } from '../browser/support/fill-page.mjs';
import { NATIVE_STUB } from '../browser/support/fill-corpus.mjs';
import { scaleForm } from './support/scale-form.mjs';

const SIZES = process.argv.slice(2).map(Number).filter((n) => n > 0);
const THROTTLE = Number(process.env.THROTTLE || 1);
const LIMIT_MS = 20 * 60 * 1000;
// How long the pointer rests on the button, in the page's time, before it goes down.
const REST_MS = 1500;
// The words of a press taken on an empty profile.
const NO_PROFILE = /还没有档案/;

// The page's own listeners registered before the bundle: the start of each event's handling.
const BEFORE = `(() => {
  window.__t = {};
  for (const type of ['pointerover', 'pointerdown', 'click']) {
    window.addEventListener(type, (e) => { if (e.isTrusted && !window.__t[type]) window.__t[type] = [performance.now()]; }, true);
  }
})()`;
// ...and after it: the end of the bundle's look (pointerover), and of its press (the host's click).
const AFTER = `(() => {
  window.addEventListener('pointerover', (e) => { const t = window.__t.pointerover; if (t && t.length === 1) t.push(performance.now()); }, true);
  document.getElementById('zorvel-fill-btn').addEventListener('click', () => { const t = window.__t.pointerdown; if (t) t.push(performance.now()); });
})()`;

async function measure(browser, total) {
  const t = await newPage(browser, { pages: { '/index.html': scaleForm(total) }, path: '/index.html', loadTimeout: LIMIT_MS });
  try {
    t.page.setDefaultTimeout(LIMIT_MS);
    await t.page.evaluate(BEFORE);
    await t.page.addScriptTag({ content: injectionScript({}) + NATIVE_STUB });
    await t.page.waitForFunction(() => {
      const b = document.getElementById('zorvel-fill-btn');
      return b && !b.hidden && b.getBoundingClientRect().width > 0;
    });
    await t.page.evaluate(AFTER);
    const box = await t.page.evaluate(() => {
      const r = document.getElementById('zorvel-fill-btn').getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    let cdp = null;
    if (THROTTLE > 1) {
      cdp = await t.page.context().newCDPSession(t.page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: THROTTLE });
    }
    const wall = Date.now();
    await t.page.mouse.move(box.x, box.y);
    await t.page.waitForFunction(() => window.__t.pointerover && window.__t.pointerover.length === 2, null, { polling: 100 });
    await t.page.waitForFunction((ms) => performance.now() - window.__t.pointerover[1] > ms, REST_MS, { polling: 100 });
    await t.page.mouse.down();
    await t.page.mouse.up();
    await t.page.waitForFunction(() => window.__t.pointerdown && window.__t.pointerdown.length === 2 && document.getElementById('zorvel-toast'),
      null, { polling: 100 });
    const got = await t.page.evaluate(() => ({
      over: window.__t.pointerover, down: window.__t.pointerdown, toast: document.getElementById('zorvel-toast').textContent,
    }));
    const wallS = (Date.now() - wall) / 1000;
    if (cdp) await cdp.detach();
    const taken = NO_PROFILE.test(got.toast) ? 'taken' : `refused: ${got.toast}`;
    console.log(`${String(total).padStart(7)}${(got.over[1] - got.over[0]).toFixed(0).padStart(10)}` +
      `${(got.down[1] - got.down[0]).toFixed(0).padStart(10)}${wallS.toFixed(1).padStart(9)}   ${taken}`);
  } finally { await t.close(); }
}

const browser = await launchBrowser();
try {
  console.log(`load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}, CPU throttling ${THROTTLE}×`);
  console.log(`${'fields'.padStart(7)}${'look ms'.padStart(10)}${'press ms'.padStart(10)}${'wall s'.padStart(9)}   press`);
  for (const n of SIZES.length ? SIZES : [3000, 20000]) await measure(browser, n);
} finally { await browser.close(); }
