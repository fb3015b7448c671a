// The tab navigation shortcuts script in Debian Chromium: Command+[ / ] / R and the side buttons.
import { test, describe, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, newPage } from '../support/chromium.mjs';

const FIXTURES = 'tests/browser/fixtures/tab-shell';
const A = '/nav.html?p=a';
const B = '/nav.html?p=b';

let browser;
let t;
before(async () => {
  browser = await launchBrowser();
  t = await newPage(browser, { dir: FIXTURES, initScripts: ['web/tab-shortcuts.js'], path: null });
});
after(async () => {
  await t?.close();
  await browser?.close();
});

// Every test starts on B with A behind it in the history and an empty record.
beforeEach(async () => {
  await t.page.goto(t.url(A));
  await t.page.goto(t.url(B));
  await t.page.evaluate(() => { sessionStorage.seen = '[]'; sessionStorage.loads = '1'; });
});

const state = () => t.page.evaluate(() => ({
  where: location.search,
  loads: Number(sessionStorage.loads),
  seen: JSON.parse(sessionStorage.seen || '[]'),
}));

// Presses on the page body area through the DevTools protocol, which knows the side buttons.
async function sideButton(button) {
  const cdp = await t.context.newCDPSession(t.page);
  const at = { x: 200, y: 200, clickCount: 1 };
  const buttons = { back: 8, forward: 16, right: 2, middle: 4 }[button];
  await cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', button, buttons, ...at });
  await cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', button, buttons: 0, ...at });
  await cdp.detach().catch(() => {});
}

describe('tab navigation shortcuts', () => {
  test('Command+[ goes back, Command+] forward; the page still sees the key', async () => {
    const { page } = t;
    await Promise.all([page.waitForURL(`**${A}`), page.keyboard.press('Meta+BracketLeft')]);
    await Promise.all([page.waitForURL(`**${B}`), page.keyboard.press('Meta+BracketRight')]);
    const s = await state();
    assert.deepEqual(s.seen.filter((e) => e.type === 'keydown' && e.key !== 'Meta').map((e) => [e.key, e.prevented, e.page]),
      [['[', true, '?p=b'], [']', true, '?p=a']]);
  });

  for (const combo of ['Meta+KeyR', 'Meta+Shift+KeyR']) {
    test(`${combo} reloads`, async () => {
      const { page } = t;
      await Promise.all([page.waitForEvent('load'), page.keyboard.press(combo)]);
      const s = await state();
      assert.equal(s.where, '?p=b');
      assert.equal(s.loads, 2);
      assert.deepEqual(s.seen.filter((e) => /^r$/i.test(e.key)).map((e) => e.prevented), [true]);
    });
  }

  test('other combinations pass untouched', async () => {
    const { page } = t;
    const combos = ['Control+Meta+BracketLeft', 'Alt+Meta+BracketLeft', 'Control+Meta+KeyR', 'Alt+Meta+BracketRight',
      'BracketLeft', 'Control+BracketLeft', 'Alt+BracketLeft', 'Meta+KeyP', 'Meta+Enter', 'KeyR'];
    for (const combo of combos) await page.keyboard.press(combo);
    // Going back after them lands on the page behind, loaded once more: a back, forward or reload
    // those combinations had started would have been taken before this one.
    await Promise.all([page.waitForURL(`**${A}`), page.keyboard.press('Meta+BracketLeft')]);
    const s = await state();
    assert.equal(s.where, '?p=a');
    assert.equal(s.loads, 2);
    const keys = s.seen.filter((e) => e.type === 'keydown' && !['Meta', 'Control', 'Alt'].includes(e.key));
    assert.deepEqual(keys.map((e) => [e.key, e.prevented]),
      [['[', false], ['[', false], ['r', false], [']', false], ['[', false], ['[', false], ['[', false], ['p', false], ['Enter', false], ['r', false],
        ['[', true]]);

    // Typing is unaffected.
    await page.click('#field');
    await page.keyboard.type('[r]R');
    assert.equal(await page.inputValue('#field'), '[r]R');
  });

  test('side mouse buttons go back and forward; other buttons do nothing', async () => {
    const { page } = t;
    await Promise.all([page.waitForURL(`**${A}`), sideButton('back')]);
    await Promise.all([page.waitForURL(`**${B}`), sideButton('forward')]);
    await page.evaluate(() => { sessionStorage.seen = '[]'; });
    await sideButton('middle');
    await sideButton('right');
    // The back button after them lands on the page behind: a navigation the other buttons had
    // started would have been taken first.
    await Promise.all([page.waitForURL(`**${A}`), sideButton('back')]);
    const s = await state();
    assert.equal(s.where, '?p=a');
    assert.deepEqual(s.seen.map((e) => [e.type, e.button, e.prevented]),
      [['mousedown', 1, false], ['mousedown', 2, false], ['mousedown', 3, true]]);
  });

  test('side buttons prevent the default and the page still sees them', async () => {
    const { page } = t;
    await Promise.all([page.waitForURL(`**${A}`), sideButton('back')]);
    const s = await state();
    assert.deepEqual(s.seen.map((e) => [e.type, e.button, e.prevented, e.page]), [['mousedown', 3, true, '?p=b']]);
  });
});
