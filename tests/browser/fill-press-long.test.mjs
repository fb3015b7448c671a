// The fill button takes a person's press on a long form in a renderer starved for CPU, in Chromium:
// a generated flat form of thousands of fields (tests/bench/support/scale-form.mjs), the renderer
// slowed by CPU throttling (as on a machine whose cores are all busy), the pointer brought to rest
// on the button and, once it has rested there well past the time a press needs, a real mouse press.
// The fill starts; a refusal (the button "just appeared or moved") fails at once with its words.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript, PROFILE } from './support/fill-page.mjs';
import { NATIVE_STUB } from './support/fill-corpus.mjs';
import { scaleForm } from '../bench/support/scale-form.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const FIELDS = 3000;
// How many times slower the renderer runs than the machine lets it.
const THROTTLE = 60;
// How long the pointer rests on the button, in the page's own time, before it goes down.
const REST_MS = 1500;
const DEADLINE_MS = 240000;

test(`a real press on the fill button after resting on it starts the fill on a form of ${FIELDS} fields in a renderer ${THROTTLE}× slowed`, { timeout: DEADLINE_MS * 2 }, async () => {
  const t = await newPage(browser, { pages: { '/index.html': scaleForm(FIELDS) }, path: '/index.html', loadTimeout: DEADLINE_MS });
  try {
    t.page.setDefaultTimeout(DEADLINE_MS);
    await t.page.addScriptTag({ content: injectionScript(PROFILE) + NATIVE_STUB });
    await t.page.waitForFunction(() => {
      const b = document.getElementById('zorvel-fill-btn');
      return b && !b.hidden && b.getBoundingClientRect().width > 0;
    });
    const box = await t.page.evaluate(() => {
      const b = document.getElementById('zorvel-fill-btn');
      b.addEventListener('pointerover', () => { window.__restFrom = window.__restFrom || performance.now(); });
      const r = b.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    const cdp = await t.page.context().newCDPSession(t.page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: THROTTLE });
    await t.page.mouse.move(box.x, box.y);
    await t.page.waitForFunction((ms) => window.__restFrom && performance.now() - window.__restFrom > ms, REST_MS, { polling: 100 })
      .catch((e) => assert.fail(`the pointer never rested on the button for ${REST_MS} ms of the page's time: ${e.message}`));
    await t.page.mouse.down();
    await t.page.mouse.up();
    const got = await t.page.waitForFunction(() => {
      const toast = document.getElementById('zorvel-toast');
      if (document.getElementById('zorvel-fill-btn').textContent !== '一键填写') return { started: true };
      return toast && toast.textContent ? { started: false, toast: toast.textContent } : null;
    }, null, { polling: 100 }).then((h) => h.jsonValue(), (e) => assert.fail(`neither the fill started nor a refusal came: ${e.message}`));
    assert.deepEqual(got, { started: true }, 'the press was taken');
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await cdp.detach();
  } finally { await t.close(); }
});
