// The tab-shell script in Debian Chromium: strip, gestures, callbacks, popups and hook iframes.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser, newPage, REPO_ROOT } from '../support/chromium.mjs';

const FIXTURES = 'tests/browser/fixtures/tab-shell';
const SHELL = 'web/tab-shell.js';
const GREY = 'rgb(154, 160, 166)';
const DARK = 'rgb(32, 33, 36)';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Opens the fixture with the hook recorder and the shell script. `pre` is page script that runs
// before the shell script (the flags the native side would set). By default waits for "hello" and
// starts the test with an empty record of sent hooks.
async function openShell({ pre = null, path: first = '/index.html', waitHello = true, clock = false } = {}) {
  const initScripts = [`${FIXTURES}/record-hooks.js`];
  if (pre) initScripts.push({ content: pre });
  initScripts.push(SHELL);
  const t = await newPage(browser, { dir: FIXTURES, initScripts, path: null });
  if (clock) await t.page.clock.install();
  if (first !== null) await t.page.goto(t.url(first));
  if (first !== null && waitHello) {
    await t.waitForHook((h) => h.action === 'hello');
    await clearSent(t.page);
  }
  return t;
}

// Hook iframes the page inserted, in insertion order, parsed.
async function sent(page) {
  const list = await page.evaluate(() => window.__sentHooks);
  return list.map((h) => {
    const u = new URL(h.src, 'http://page.invalid');
    return { ...h, path: u.pathname, action: u.searchParams.get('action'), params: Object.fromEntries(u.searchParams), keys: [...u.searchParams.keys()] };
  });
}
const actions = async (page) => (await sent(page)).map((h) => h.action);
const clearSent = (page) => page.evaluate(() => { window.__sentHooks.length = 0; });
const push = (page, list) => page.evaluate((l) => window.__zorvelSetTabs(l), list);

async function centre(page, selector) {
  const b = await page.locator(selector).first().boundingBox();
  assert.ok(b, `no box for ${selector}`);
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

async function press(page, selector, { button = 'left', release = true } = {}) {
  const c = await centre(page, selector);
  await page.mouse.move(c.x, c.y);
  await page.mouse.down({ button });
  if (release) await page.mouse.up({ button });
}

const captions = (page) => page.$$eval('#zorvel-strip .tab', (els) => els.map((e) => [e.dataset.label, e.firstChild.textContent]));

const TWO_TABS = {
  order: [
    { label: 'main', title: 'Zorvel Jobs', url: 'https://jobs.zorvel.example/' },
    { label: 'web-0', title: '星河科技 · 校园招聘', url: 'https://careers.example/apply' },
  ],
  active: 'web-0',
};

describe('start-up', () => {
  test('draws the early strip, marks the document, applies the font and says hello after load', async () => {
    const t = await openShell({ waitHello: false });
    try {
      const { page } = t;
      const hello = await t.waitForHook((h) => h.action === 'hello');
      assert.deepEqual(hello.params, { action: 'hello' });

      const doc = await page.evaluate(() => ({
        os: document.documentElement.getAttribute('data-zorvel-os'),
        stripVar: document.documentElement.style.getPropertyValue('--zorvel-strip'),
        padding: document.body.style.paddingTop,
        stripHeight: document.getElementById('zorvel-strip').getBoundingClientRect().height,
        stripBg: getComputedStyle(document.getElementById('zorvel-strip')).backgroundColor,
        caps: [...document.querySelectorAll('#zorvel-strip .zorvel-cap')].map((e) => e.dataset.action),
        navs: [...document.querySelectorAll('#zorvel-strip .zorvel-nav')].map((e) => [e.dataset.op, e.textContent, e.dataset.disabled, getComputedStyle(e).color]),
        hasX: !!document.querySelector('#zorvel-strip .tab .x'),
        activeTab: document.querySelector('#zorvel-strip .tab.active')?.dataset.label,
        font: document.getElementById('zorvel-font')?.textContent ?? '',
        bodyFont: getComputedStyle(document.body).fontFamily,
        uiMark: document.getElementById('zorvel-strip').hasAttribute('data-zorvel-ui'),
      }));
      assert.equal(doc.os, 'linux');
      assert.equal(doc.stripVar, '42px');
      assert.equal(doc.padding, '42px');
      assert.equal(doc.stripHeight, 42);
      assert.equal(doc.stripBg, 'rgb(222, 225, 230)');
      assert.deepEqual(doc.caps, ['win-minimize', 'win-toggle-max', 'win-close']);
      assert.deepEqual(doc.navs, [['back', '←', '1', GREY], ['forward', '→', '1', GREY], ['reload', '↻', '1', GREY]]);
      assert.equal(doc.hasX, false, '"main" has no close mark');
      assert.equal(doc.activeTab, 'main');
      assert.deepEqual(await captions(page), [['main', 'Zorvel']]);
      assert.ok(doc.font.includes('url("zvfont://localhost/ZorvelSansSC.woff2") format("woff2")'), doc.font);
      assert.ok(!doc.font.includes('zvfont.localhost'));
      // One static weight: declared for 400 alone, so bold is synthesised rather than lost.
      assert.ok(doc.font.includes('font-weight:400;'), doc.font);
      assert.match(doc.bodyFont, /Zorvel Sans SC/);
      assert.match(await page.evaluate(() => getComputedStyle(document.getElementById('zorvel-strip')).fontFamily),
        /Zorvel Sans SC/, 'the strip names the built-in face itself');
      assert.ok(doc.uiMark);

      assert.deepEqual(await actions(page), ['hello'], 'nothing but hello was sent');

      // The hook iframe is hidden, hangs off <html> and is gone 3 s later.
      const helloFrame = await page.evaluate(() => {
        const f = document.querySelector('iframe[src*="__desktop_hook__"]');
        return f && { display: getComputedStyle(f).display, parent: f.parentNode.nodeName, src: f.getAttribute('src') };
      });
      if (helloFrame) {
        assert.equal(helloFrame.display, 'none');
        assert.equal(helloFrame.parent, 'HTML');
        assert.equal(helloFrame.src, `${t.server.origin}/__desktop_hook__?action=hello`);
      }
      await page.waitForFunction(() => !document.querySelector('iframe[src*="__desktop_hook__"]'));

      // The page's own frame got nothing: no strip, no guard, no hello of its own.
      const inner = page.frames().find((f) => f.url().endsWith('/frame.html'));
      assert.ok(inner);
      assert.deepEqual(await inner.evaluate(() => [!!document.getElementById('zorvel-strip'), window.__ZORVEL_INJECTED__]), [false, undefined]);
      assert.equal(t.hooks.filter((h) => h.action === 'hello').length, 1);
    } finally {
      await t.close();
    }
  });

  test('a page restored from the back-forward cache says hello again; an ordinary pageshow does not', async () => {
    // On the page's own clock, moved by the test: a hello is sent a while after the page is shown,
    // and a second well past that while has gone by when nothing is checked.
    const t = await openShell({ clock: true });
    try {
      const { page } = t;
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
      await clearSent(page);
      await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: false })));
      await page.clock.runFor(2000);
      assert.deepEqual(await actions(page), []);
      await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true })));
      await page.clock.runFor(2000);
      assert.deepEqual(await actions(page), ['hello']);
    } finally {
      await t.close();
    }
  });

  test('a second run in the same document changes nothing', async () => {
    const t = await openShell();
    try {
      const { page } = t;
      const src = await fs.readFile(path.join(REPO_ROOT, SHELL), 'utf8');
      const before = await page.evaluate(() => ({ open: window.open, set: window.__zorvelSetTabs }));
      await page.evaluate((s) => {
        window.__firstOpen = window.open;
        window.__firstSet = window.__zorvelSetTabs;
        (0, eval)(s);
      }, src);
      assert.ok(before);
      const after = await page.evaluate(() => ({
        strips: document.querySelectorAll('#zorvel-strip').length,
        sameOpen: window.open === window.__firstOpen,
        sameSet: window.__zorvelSetTabs === window.__firstSet,
        fonts: document.querySelectorAll('#zorvel-font').length,
      }));
      assert.deepEqual(after, { strips: 1, sameOpen: true, sameSet: true, fonts: 1 });
      await press(page, '#zorvel-strip .tab');
      assert.deepEqual(await actions(page), ['activate-tab'], 'one set of listeners only');
    } finally {
      await t.close();
    }
  });

  test('the no-font flag skips the font; the page keeps its own', async () => {
    const t = await openShell({ pre: 'window.__ZORVEL_NO_FONT__ = true;' });
    try {
      const r = await t.page.evaluate(() => [!!document.getElementById('zorvel-font'), getComputedStyle(document.body).fontFamily]);
      assert.deepEqual(r, [false, 'sans-serif']);
      assert.ok(await t.page.$('#zorvel-strip'), 'the strip is drawn all the same');
    } finally {
      await t.close();
    }
  });

  test('a data: page gets no strip until a push arrives', async () => {
    const t = await openShell({ path: null });
    try {
      const { page } = t;
      await page.goto('data:text/html,<!doctype html><title>d</title><p>data page</p>');
      assert.equal(await page.evaluate(() => window.__ZORVEL_INJECTED__), true);
      assert.equal(await page.$('#zorvel-strip'), null);
      await push(page, TWO_TABS);
      assert.deepEqual(await captions(page), [['main', 'Zorvel'], ['web-0', '星河科技 · 校园招聘']]);
      assert.equal(await page.evaluate(() => document.body.style.paddingTop), '42px');
    } finally {
      await t.close();
    }
  });

  test('a first push with an employer tab active draws the live buttons dark, whatever the page styles', async () => {
    const t = await openShell({ path: null });
    try {
      const { page } = t;
      await page.goto('data:text/html,<!doctype html><style>div{color:red}</style><p>data page</p>');
      await push(page, TWO_TABS);
      const navs = await page.$$eval('#zorvel-strip .zorvel-nav', (els) => els.map((e) => [e.dataset.disabled ?? null, getComputedStyle(e).color]));
      assert.deepEqual(navs, Array(3).fill([null, DARK]));
    } finally {
      await t.close();
    }
  });
});

describe('window gestures', () => {
  let t;
  before(async () => { t = await openShell(); });
  after(async () => { await t?.close(); });

  const DRAGS = [
    { name: 'press and release without moving', moves: [], drags: 0 },
    { name: 'moving 2 px', moves: [[2, 0]], drags: 0 },
    { name: 'moving 2 px each way (distance² 8)', moves: [[2, 2]], drags: 0 },
    { name: 'moving 3 px', moves: [[3, 0]], drags: 1 },
    { name: 'moving 3 px down', moves: [[0, 3]], drags: 1 },
    { name: 'moving on after the drag started', moves: [[1, 0], [3, 0], [12, 4], [30, 9]], drags: 1 },
    { name: 'right button moving 20 px', moves: [[20, 0]], drags: 0, button: 'right' },
  ];
  for (const c of DRAGS) {
    test(`free area: ${c.name} sends ${c.drags} "win-drag"`, async () => {
      const { page } = t;
      await clearSent(page);
      const start = await centre(page, '#zorvel-strip .zorvel-drag');
      await page.mouse.move(start.x, start.y);
      await page.mouse.down({ button: c.button ?? 'left' });
      for (const [dx, dy] of c.moves) await page.mouse.move(start.x + dx, start.y + dy);
      await page.mouse.up({ button: c.button ?? 'left' });
      assert.deepEqual(await actions(page), Array(c.drags).fill('win-drag'));
    });
  }

  test('a real drag reaches the native side as a bare "win-drag"', async () => {
    const { page } = t;
    t.server.clearHooks();
    const start = await centre(page, '#zorvel-strip .zorvel-drag');
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x + 3, start.y);
    await page.mouse.up();
    const hook = await t.waitForHook((h) => h.action === 'win-drag');
    assert.deepEqual(hook.params, { action: 'win-drag' });
  });

  test('double-click on the free area toggles maximise; on strip controls it does not', async () => {
    const { page } = t;
    await clearSent(page);
    await page.mouse.dblclick(...Object.values(await centre(page, '#zorvel-strip .zorvel-drag')));
    const hooks = await sent(page);
    assert.deepEqual(hooks.map((h) => h.action), ['win-toggle-max']);
    assert.deepEqual(hooks[0].keys, ['action', 'dbl']);
    assert.equal(hooks[0].params.dbl, '1');

    for (const sel of ['#zorvel-strip .tab', '#zorvel-strip .zorvel-nav', '#zorvel-strip .zorvel-cap[data-action="win-minimize"]']) {
      await clearSent(page);
      await page.mouse.dblclick(...Object.values(await centre(page, sel)));
      const got = await sent(page);
      assert.ok(!got.some((h) => h.params.dbl), `${sel}: ${JSON.stringify(got.map((h) => h.src))}`);
    }
  });

  test('in full screen a double-click sends nothing, the caption buttons still work', async () => {
    const { page } = t;
    await page.evaluate(() => window.__zorvelSetFullscreen(true));
    try {
      assert.ok(await page.evaluate(() => document.documentElement.classList.contains('zorvel-fullscreen')));
      await clearSent(page);
      await page.mouse.dblclick(...Object.values(await centre(page, '#zorvel-strip .zorvel-drag')));
      assert.deepEqual(await actions(page), []);
      await page.click('#zorvel-strip .zorvel-cap[data-action="win-toggle-max"]');
      assert.deepEqual(await actions(page), ['win-toggle-max']);
      assert.equal(await page.evaluate(() => document.body.style.paddingTop), '42px');
    } finally {
      await page.evaluate(() => window.__zorvelSetFullscreen(false));
    }
    assert.ok(!(await page.evaluate(() => document.documentElement.classList.contains('zorvel-fullscreen'))));
    await clearSent(page);
    await page.mouse.dblclick(...Object.values(await centre(page, '#zorvel-strip .zorvel-drag')));
    assert.deepEqual(await actions(page), ['win-toggle-max']);
  });

  test('caption buttons act on a main-button click only, never on the press', async () => {
    const { page } = t;
    for (const action of ['win-minimize', 'win-toggle-max', 'win-close']) {
      const sel = `#zorvel-strip .zorvel-cap[data-action="${action}"]`;
      await clearSent(page);
      await press(page, sel, { release: false });
      assert.deepEqual(await actions(page), [], `${action}: pressing sends nothing`);
      await page.mouse.move(5, 300); // released elsewhere: no click
      await page.mouse.up();
      await press(page, sel, { button: 'right' });
      await press(page, sel, { button: 'middle' });
      assert.deepEqual(await actions(page), [], `${action}: other buttons send nothing`);
      await page.click(sel);
      const hooks = await sent(page);
      assert.deepEqual(hooks.map((h) => [h.action, h.keys]), [[action, ['action']]]);
    }
  });

  test('strip class names on the page\'s own <html> do not capture the free area', async () => {
    const { page } = t;
    for (const [where, cls] of [['html', 'tab'], ['html', 'zorvel-cap'], ['html', 'zorvel-nav']]) {
      const root = where === 'html' ? 'documentElement' : 'body';
      await page.evaluate(([r, c]) => document[r].classList.add(c), [root, cls]);
      try {
        await clearSent(page);
        const start = await centre(page, '#zorvel-strip .zorvel-drag');
        await page.mouse.move(start.x, start.y);
        await page.mouse.down();
        await page.mouse.move(start.x + 3, start.y);
        await page.mouse.up();
        await page.mouse.dblclick(start.x, start.y);
        const hooks = await sent(page);
        assert.deepEqual(hooks.map((h) => [h.action, h.keys]), [['win-drag', ['action']], ['win-toggle-max', ['action', 'dbl']]], `${where}.${cls}`);
      } finally {
        await page.evaluate(([r, c]) => document[r].classList.remove(c), [root, cls]);
      }
    }
  });

  test('window state callbacks switch the root classes and the caption glyphs', async () => {
    const { page } = t;
    const state = () => page.evaluate(() => ({
      cls: [...document.documentElement.classList].filter((c) => c.startsWith('zorvel-')).sort(),
      max: getComputedStyle(document.querySelector('#zorvel-strip .wc-max')).display,
      restore: getComputedStyle(document.querySelector('#zorvel-strip .wc-restore')).display,
      capColour: getComputedStyle(document.querySelector('#zorvel-strip .zorvel-cap')).color,
    }));
    assert.deepEqual(await state(), { cls: [], max: 'block', restore: 'none', capColour: DARK });
    await page.evaluate(() => { window.__zorvelSetMaximized(true); window.__zorvelSetWindowActive(false); });
    assert.deepEqual(await state(), { cls: ['zorvel-inactive', 'zorvel-maximized'], max: 'none', restore: 'block', capColour: 'rgb(138, 138, 138)' });
    await page.evaluate(() => { window.__zorvelSetMaximized(false); window.__zorvelSetWindowActive(true); });
    assert.deepEqual(await state(), { cls: [], max: 'block', restore: 'none', capColour: DARK });
  });

  test('the profile callback keeps objects and arrays, anything else becomes {}', async () => {
    const cases = [[{ name: '张三' }, { name: '张三' }], [[1, 2], [1, 2]], [null, {}], ['text', {}], [undefined, {}], [7, {}]];
    for (const [arg, want] of cases) {
      const got = await t.page.evaluate((a) => { window.__zorvelSetProfile(a); return window.__zorvelProfile; }, arg);
      assert.deepEqual(got, want, JSON.stringify(arg));
    }
  });
});

describe('tabs', () => {
  let t;
  before(async () => { t = await openShell(); });
  after(async () => { await t?.close(); });

  test('captions: "Zorvel" for main, titles, bare urls, markup shown as text', async () => {
    const { page } = t;
    const markup = '<img src=x onerror="window.__pwned=1"><b>bold</b>';
    await push(page, {
      order: [
        { label: 'main', title: 'Whatever the title', url: 'https://jobs.zorvel.example/' },
        { label: 'web-0', title: markup, url: 'https://a.example/' },
        { label: 'web-1', title: '', url: 'https://b.example/path?q=1' },
        { label: 'web-2', title: '', url: 'http://c.example/' },
        { label: 'web-3', title: '', url: 'HTTPS://D.example/' },
        { label: 'profile', title: '投递档案', url: 'profile' },
      ],
      active: 'web-0',
    });
    assert.deepEqual(await captions(page), [
      ['main', 'Zorvel'], ['web-0', markup], ['web-1', 'b.example/path?q=1'], ['web-2', 'c.example/'],
      ['web-3', 'HTTPS://D.example/'], ['profile', '投递档案'],
    ]);
    // An image the test adds after the push, at the same address, fails to load: an image the
    // title had made would have been asked for before it, and its error handler run.
    await page.evaluate(() => new Promise((resolve) => {
      const img = new Image();
      img.onerror = resolve;
      img.src = 'x';
    }));
    assert.equal(t.server.requests.filter((r) => r.path === '/x').length, 1, 'the title made an image');
    const dom = await page.evaluate(() => ({
      elements: document.querySelectorAll('#zorvel-strip img, #zorvel-strip b').length,
      pwned: window.__pwned,
      closeMarks: [...document.querySelectorAll('#zorvel-strip .tab')].map((e) => !!e.querySelector('.x')),
      active: [...document.querySelectorAll('#zorvel-strip .tab.active')].map((e) => [e.dataset.label, getComputedStyle(e).backgroundColor, getComputedStyle(e).color]),
      other: getComputedStyle(document.querySelector('#zorvel-strip .tab[data-label="web-1"]')).color,
    }));
    assert.deepEqual(dom, {
      elements: 0, pwned: undefined, closeMarks: [false, true, true, true, true, true],
      active: [['web-0', 'rgb(255, 255, 255)', DARK]], other: 'rgb(95, 99, 104)',
    });
  });

  test('navigation buttons live only while an employer tab is active', async () => {
    const { page } = t;
    const base = [{ label: 'main', title: '', url: '' }, { label: 'profile', title: '', url: '' }, { label: 'web-4', title: 'x', url: '' }];
    for (const [active, live] of [['main', false], ['profile', false], ['web-4', true], ['webby', false]]) {
      await push(page, { order: base, active });
      const colours = await page.$$eval('#zorvel-strip .zorvel-nav', (els) => els.map((e) => [e.dataset.disabled ?? null, getComputedStyle(e).color]));
      assert.deepEqual(colours, Array(3).fill(live ? [null, DARK] : ['1', GREY]), active);
      for (const op of ['back', 'forward', 'reload']) {
        await clearSent(page);
        await press(page, `#zorvel-strip .zorvel-nav[data-op="${op}"]`);
        const hooks = await sent(page);
        assert.deepEqual(hooks.map((h) => [h.action, h.params.op]), live ? [['tab-nav', op]] : [], `${active} ${op}`);
      }
    }
  });

  test('a press with any button on a tab activates it at once', async () => {
    const { page } = t;
    await push(page, { order: [{ label: 'main', title: '', url: '' }, { label: 'web-7', title: 'Seven', url: '' }], active: 'main' });
    for (const button of ['left', 'right', 'middle']) {
      await clearSent(page);
      await press(page, '#zorvel-strip .tab[data-label="web-7"] span:first-child', { button, release: false });
      const hooks = await sent(page);
      assert.deepEqual(hooks.map((h) => [h.action, h.keys, h.params.label]), [['activate-tab', ['action', 'label'], 'web-7']], button);
      await page.mouse.move(t.page.viewportSize().width / 2, 20);
      await page.mouse.move(t.page.viewportSize().width / 2 + 20, 20);
      await page.mouse.up({ button });
      assert.deepEqual(await actions(page), ['activate-tab'], 'a press on a tab never starts a drag');
    }
  });

  test('rendering is incremental: existing tab nodes stay, new ones join at the end', async () => {
    const { page } = t;
    const entry = (label, title) => ({ label, title, url: `https://${label}.example/` });
    await push(page, { order: [entry('main', ''), entry('web-0', 'Zero')], active: 'main' });
    await page.evaluate(() => {
      window.__nodes = Object.fromEntries([...document.querySelectorAll('#zorvel-strip .tab')].map((e) => [e.dataset.label, e]));
      window.__caption0 = window.__nodes['web-0'].firstChild;
    });
    const same = () => page.evaluate(() => Object.fromEntries(Object.entries(window.__nodes).map(([l, e]) => [l, e.isConnected && document.querySelector(`#zorvel-strip .tab[data-label="${l}"]`) === e])));

    await push(page, { order: [entry('main', ''), entry('web-0', 'Zero, renamed'), entry('web-1', 'One')], active: 'web-1' });
    assert.deepEqual(await same(), { main: true, 'web-0': true });
    assert.ok(await page.evaluate(() => window.__nodes['web-0'].firstChild === window.__caption0));
    assert.deepEqual(await captions(page), [['main', 'Zorvel'], ['web-0', 'Zero, renamed'], ['web-1', 'One']]);

    // Another order in the push leaves the DOM order alone.
    await push(page, { order: [entry('main', ''), entry('web-1', 'One'), entry('web-0', 'Zero, renamed')], active: 'web-0' });
    assert.deepEqual((await captions(page)).map(([l]) => l), ['main', 'web-0', 'web-1']);
    assert.equal(await page.$eval('#zorvel-strip .tab.active', (e) => e.dataset.label), 'web-0');

    // A tab that vanished from the list goes; the rest stay the same nodes.
    await push(page, { order: [entry('main', ''), entry('web-1', 'One')], active: 'web-1' });
    assert.deepEqual(await same(), { main: true, 'web-0': false });
    assert.deepEqual((await captions(page)).map(([l]) => l), ['main', 'web-1']);
  });

  test('a push without argument keeps the list; an empty list removes the strip and the padding', async () => {
    const { page } = t;
    await push(page, TWO_TABS);
    for (const arg of [undefined, null, false, 0, '']) {
      await page.evaluate((a) => window.__zorvelSetTabs(a), arg);
      assert.deepEqual((await captions(page)).map(([l]) => l), ['main', 'web-0'], String(arg));
    }
    await push(page, { order: [], active: 'main' });
    assert.deepEqual(await page.evaluate(() => [!!document.getElementById('zorvel-strip'), document.body.style.paddingTop]), [false, '']);
    await push(page, TWO_TABS);
    assert.deepEqual(await page.evaluate(() => [!!document.getElementById('zorvel-strip'), document.body.style.paddingTop]), [true, '42px']);
  });

  test('a page that took the strip out of its document gets it back with the next push', async () => {
    const { page } = t;
    await push(page, TWO_TABS);
    await page.evaluate(() => document.getElementById('zorvel-strip').remove());
    await push(page, TWO_TABS);
    assert.deepEqual(await captions(page), [['main', 'Zorvel'], ['web-0', '星河科技 · 校园招聘']]);
    assert.equal(await page.evaluate(() => [document.querySelectorAll('#zorvel-strip').length, document.body.style.paddingTop].join()), '1,42px');
    await clearSent(page);
    await press(page, '#zorvel-strip .tab[data-label="main"]');
    await page.click('#zorvel-strip .zorvel-cap[data-action="win-close"]');
    assert.deepEqual(await actions(page), ['activate-tab', 'win-close']);
  });

  test('screenshot of the strip with two tabs', async () => {
    const { page } = t;
    await push(page, TWO_TABS);
    await page.mouse.move(500, 400);
    // The tab transitions have ended: each one running now is finished.
    await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
    await fs.mkdir(path.join(REPO_ROOT, 'build'), { recursive: true });
    const file = path.join(REPO_ROOT, 'build', 'strip.png');
    await page.screenshot({ path: file, clip: { x: 0, y: 0, width: 1000, height: 42 } });
    await page.screenshot({ path: path.join(REPO_ROOT, 'build', 'strip-page.png') });
    assert.ok((await fs.stat(file)).size > 0);
  });
});

describe('closing a tab', () => {
  test('"×" folds the tab, a push meanwhile leaves it folded, "close-tab" follows after 190 ms', async () => {
    const t = await openShell({ clock: true, waitHello: false });
    try {
      const { page } = t;
      // Time stands still from here on; it moves only by runFor.
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
      const list = (title) => ({
        order: [
          { label: 'main', title: '', url: '' },
          { label: 'web-1', title, url: 'https://one.example/' },
          { label: 'web-2', title: 'Two', url: 'https://two.example/' },
        ],
        active: 'web-1',
      });
      await push(page, list('One'));
      await page.evaluate(() => { window.__two = document.querySelector('#zorvel-strip .tab[data-label="web-2"]'); });
      await clearSent(page);

      await press(page, '#zorvel-strip .tab[data-label="web-1"] .x');
      const tab = '#zorvel-strip .tab[data-label="web-1"]';
      assert.equal(await page.$eval(tab, (e) => e.dataset.closing), '1');
      assert.deepEqual(await actions(page), [], 'no activation, no close yet');

      await page.clock.runFor(100);
      const folded = (e) => [e.style.width, e.style.minWidth, e.style.paddingLeft, e.style.paddingRight, e.style.marginLeft, e.style.opacity];
      assert.deepEqual(await page.$eval(tab, folded), ['0px', '0px', '0px', '0px', '0px', '0']);

      // Still listed, with a new title and inactive: the folding tab is left alone.
      await push(page, { ...list('Renamed'), active: 'web-2' });
      assert.deepEqual(await page.$eval(tab, (e) => [e.dataset.closing, e.firstChild.textContent, e.classList.contains('active'), e.style.opacity]), ['1', 'One', true, '0']);
      // Pressed again while folding (it is too narrow to hit now, so the event is dispatched).
      await page.$eval(`${tab} .x`, (x) => x.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0 })));
      await page.clock.runFor(88);
      assert.deepEqual(await actions(page), [], 'nothing before 190 ms');

      await page.clock.runFor(2);
      const hooks = await sent(page);
      assert.deepEqual(hooks.map((h) => [h.action, h.keys, h.params.label]), [['close-tab', ['action', 'label'], 'web-1']]);
      assert.deepEqual((await t.waitForHook((h) => h.action === 'close-tab')).params, { action: 'close-tab', label: 'web-1' });
      await page.clock.runFor(500);
      assert.deepEqual(await actions(page), ['close-tab'], 'exactly one close');

      await push(page, { order: [{ label: 'main', title: '', url: '' }, { label: 'web-2', title: 'Two', url: '' }], active: 'web-2' });
      assert.equal(await page.$(tab), null);
      assert.ok(await page.evaluate(() => window.__two === document.querySelector('#zorvel-strip .tab[data-label="web-2"]')));
    } finally {
      await t.close();
    }
  });

  test('a tab still listed after its "close-tab" was sent (the close failed) unfolds and can be closed again', async () => {
    const t = await openShell({ clock: true, waitHello: false });
    try {
      const { page } = t;
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
      const list = {
        order: [{ label: 'main', title: '', url: '' }, { label: 'web-1', title: 'One', url: 'https://one.example/' }],
        active: 'web-1',
      };
      await push(page, list);
      const tab = '#zorvel-strip .tab[data-label="web-1"]';
      const shape = (e) => [e.dataset.closing ?? null, e.style.width, e.style.minWidth, e.style.paddingLeft, e.style.marginLeft, e.style.opacity];
      const unfolded = await page.$eval(tab, shape);
      await clearSent(page);
      await press(page, `${tab} .x`);
      await page.clock.runFor(200);
      assert.deepEqual(await actions(page), ['close-tab']);
      // The client answers with the same list: the tab is still there.
      await push(page, { ...list, order: list.order.map((x) => ({ ...x, title: x.label === 'web-1' ? 'Still' : x.title })) });
      assert.deepEqual(await page.$eval(tab, shape), unfolded);
      assert.equal(await page.$eval(tab, (e) => e.firstChild.textContent), 'Still');
      // It folds and asks again on the next press.
      await clearSent(page);
      await press(page, `${tab} .x`);
      assert.equal(await page.$eval(tab, (e) => e.dataset.closing), '1');
      await page.clock.runFor(200);
      assert.deepEqual(await actions(page), ['close-tab']);
    } finally {
      await t.close();
    }
  });

  test('hook frames send the page\'s origin as referrer whatever the page\'s own policy', async () => {
    const t = await openShell({ waitHello: false });
    try {
      const { page } = t;
      const policies = await page.evaluate(() => {
        const meta = document.createElement('meta');
        meta.name = 'referrer';
        meta.content = 'no-referrer';
        document.head.appendChild(meta);
        window.open('/x');
        return [...document.querySelectorAll('iframe[data-zorvel-ui]')].map((f) => f.referrerPolicy);
      });
      assert.ok(policies.length > 0);
      assert.deepEqual([...new Set(policies)], ['origin']);
    } finally {
      await t.close();
    }
  });
});

describe('links and popups', () => {
  let t;
  before(async () => { t = await openShell(); });
  after(async () => { await t?.close(); });

  test('window.open returns null and sends "open-tab" with the url as text', async () => {
    const { page } = t;
    const cases = [
      { args: [], sends: null },
      { args: [''], sends: null },
      { args: ['/jobs/2?a=1&b=两'], sends: '/jobs/2?a=1&b=两' },
      { args: ['https://careers.example/apply?id=7#top', '_blank', 'noopener'], sends: 'https://careers.example/apply?id=7#top' },
    ];
    for (const c of cases) {
      await clearSent(page);
      const result = await page.evaluate((args) => window.open(...args), c.args);
      assert.equal(result, null);
      const hooks = await sent(page);
      assert.deepEqual(hooks.map((h) => [h.action, h.keys, h.params.url]), c.sends === null ? [] : [['open-tab', ['action', 'url'], c.sends]], JSON.stringify(c.args));
    }
    const hook = await t.waitForHook((h) => h.action === 'open-tab' && h.params.url.startsWith('/jobs/2'));
    assert.equal(hook.params.url, '/jobs/2?a=1&b=两');
  });

  test('a "_blank" link in any letter case opens a tab instead of a window', async () => {
    const { page } = t;
    const popups = [];
    page.context().on('page', (p) => popups.push(p));
    const home = page.url();
    for (const [sel, href] of [
      ['#blank-upper', `${t.server.origin}/jobs/1?city=%E4%B8%8A%E6%B5%B7&q=a%20b`],
      ['#nested-label', `${t.server.origin}/jobs/2`],
    ]) {
      await clearSent(page);
      await page.click(sel);
      const hooks = await sent(page);
      assert.deepEqual(hooks.map((h) => [h.action, h.params.url]), [['open-tab', href]], sel);
      const arrived = await t.waitForHook((h) => h.action === 'open-tab' && h.params.url === href);
      assert.ok(arrived);
    }
    // A link to a named window is left to the page and opens one: a window the clicks above had
    // opened would have been asked for before it.
    await page.evaluate(() => document.body.insertAdjacentHTML('beforeend', '<a id="named-window" href="/other.html" target="after-clicks">x</a>'));
    const [marker] = await Promise.all([page.context().waitForEvent('page', { timeout: 60000 }), page.click('#named-window')]);
    await page.evaluate(() => document.getElementById('named-window').remove());
    assert.equal(page.url(), home);
    assert.deepEqual(popups.map((p) => (p === marker ? 'the named window' : p.url())), ['the named window']);
    await marker.close();
    popups.length = 0;
  });

  test('other links are left to the page', async () => {
    const { page } = t;
    for (const sel of ['#self-link', '#plain-link']) {
      await clearSent(page);
      await Promise.all([page.waitForURL('**/other.html'), page.click(sel)]);
      // The page it leads to says its own hello a moment after its load, sooner than this read on
      // a busy machine: that one is the new document's, not the link's.
      assert.deepEqual((await actions(page)).filter((a) => a !== 'hello'), [], sel);
      // Back on the page (loaded again or restored), it says hello a while later: the next case
      // starts once it has, so that no late hello lands among the hooks it counts.
      await page.goBack();
      await page.waitForURL('**/index.html');
      await page.waitForFunction(() => window.__sentHooks.some((h) => h.src.includes('action=hello')));
      await clearSent(page);
    }
  });

  test('an open modal dialog is closed before the tab opens', async () => {
    const { page } = t;
    await page.click('#open-dialog');
    assert.equal(await page.evaluate(() => document.getElementById('dlg').open), true);
    await clearSent(page);
    await page.click('#dialog-blank');
    const hooks = await sent(page);
    assert.deepEqual(hooks.map((h) => [h.action, h.params.url, h.dialogsOpen]), [['open-tab', `${t.server.origin}/jobs/3`, 0]]);
    assert.equal(await page.evaluate(() => document.getElementById('dlg').open), false);
  });
});

describe('macOS variant', () => {
  let t;
  before(async () => { t = await openShell({ pre: 'window.__ZORVEL_PLATFORM__ = "macos";' }); });
  after(async () => { await t?.close(); });

  test('traffic lights instead of caption buttons, no built-in font', async () => {
    const r = await t.page.evaluate(() => ({
      os: document.documentElement.getAttribute('data-zorvel-os'),
      lights: [...document.querySelectorAll('#zorvel-strip .zorvel-lights .zorvel-light')].map((e) => [e.dataset.action, getComputedStyle(e).backgroundColor]),
      caps: document.querySelectorAll('#zorvel-strip .zorvel-cap').length,
      font: !!document.getElementById('zorvel-font'),
      groupWidth: document.querySelector('#zorvel-strip .zorvel-lights').getBoundingClientRect().width,
    }));
    assert.deepEqual(r, {
      os: 'macos',
      lights: [['win-close', 'rgb(255, 95, 87)'], ['win-minimize', 'rgb(254, 188, 46)'], ['win-toggle-max', 'rgb(40, 200, 64)']],
      caps: 0, font: false, groupWidth: 74,
    });
  });

  test('presses act at once; Alt adds zoom; double-click sends zoom and dbl', async () => {
    const { page } = t;
    const light = (a) => `#zorvel-strip .zorvel-light[data-action="${a}"]`;
    const cases = [
      [light('win-close'), {}, [['win-close', ['action']]]],
      [light('win-minimize'), {}, [['win-minimize', ['action']]]],
      [light('win-toggle-max'), {}, [['win-toggle-max', ['action']]]],
      [light('win-toggle-max'), { alt: true }, [['win-toggle-max', ['action', 'zoom']]]],
      ['#zorvel-strip .zorvel-drag', {}, [['win-drag', ['action']]]],
      ['#zorvel-strip .zorvel-drag', { button: 'right' }, []],
    ];
    for (const [sel, { alt, button }, want] of cases) {
      await clearSent(page);
      if (alt) await page.keyboard.down('Alt');
      await press(page, sel, { button, release: false });
      if (alt) await page.keyboard.up('Alt');
      const hooks = await sent(page);
      await page.mouse.up({ button });
      assert.deepEqual(hooks.map((h) => [h.action, h.keys]), want, `${sel} ${JSON.stringify({ alt, button })}`);
    }
    await clearSent(page);
    await page.mouse.dblclick(...Object.values(await centre(page, '#zorvel-strip .zorvel-drag')));
    const dbl = (await sent(page)).filter((h) => h.action === 'win-toggle-max');
    assert.deepEqual(dbl.map((h) => [h.keys, h.params.zoom, h.params.dbl]), [[['action', 'zoom', 'dbl'], '1', '1']]);
  });

  test('full screen: the lights fold away off the strip, minimise is inert', async () => {
    const { page } = t;
    await page.evaluate(() => window.__zorvelSetFullscreen(true));
    try {
      await page.mouse.move(500, 400);
      await page.waitForFunction(() => document.querySelector('#zorvel-strip .zorvel-lights').getBoundingClientRect().width === 8);
      await page.mouse.move(500, 20);
      assert.ok(await page.evaluate(() => document.getElementById('zorvel-strip').classList.contains('zorvel-strip-hover')));
      await page.waitForFunction(() => document.querySelector('#zorvel-strip .zorvel-lights').getBoundingClientRect().width === 74);
      await clearSent(page);
      await press(page, '#zorvel-strip .zorvel-light[data-action="win-minimize"]');
      await press(page, '#zorvel-strip .zorvel-light[data-action="win-toggle-max"]');
      assert.deepEqual(await actions(page), ['win-toggle-max']);
      await page.mouse.dblclick(...Object.values(await centre(page, '#zorvel-strip .zorvel-drag')));
      assert.ok(!(await sent(page)).some((h) => h.params.dbl));
    } finally {
      await page.evaluate(() => window.__zorvelSetFullscreen(false));
    }
  });
});
