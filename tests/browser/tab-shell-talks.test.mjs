// The tab-shell script's three talks functions in Debian Chromium, on a page of a stand-in service
// whose "/api/v1/talks/import" answers as each case says: the re-post of a pushed list and its
// "talks-result" answer, and the login banner.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser, REPO_ROOT } from '../support/chromium.mjs';
import { startStandin } from '../support/standin.mjs';

const SHELL = await fs.readFile(path.join(REPO_ROOT, 'web/tab-shell.js'), 'utf8');
const DEFAULT_CAREER = 'https://career.zorvel-university.edu.cn';
const FP = 'ab'.repeat(32);

const PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>service</title>
<base href="https://elsewhere.invalid/"></head><body><p>service page</p></body></html>`;

let browser;
let service;
let importReply = { status: 200, type: 'application/json', body: '{"ok":true}' };

before(async () => {
  browser = await launchBrowser();
  service = await startStandin({
    routes: {
      '/': { body: PAGE, headers: { 'set-cookie': 'js_session=service-session; Path=/' } },
      '/__desktop_hook__': { status: 204, body: '' },
      '/api/v1/talks/import': () => importReply,
    },
  });
});
after(async () => {
  await service?.close();
  await browser?.close();
});

async function openPage() {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript({ content: SHELL });
  await page.goto(service.origin + '/');
  return { page, close: () => context.close() };
}

const hooks = (action) => service.requests.filter((r) => r.path === '/__desktop_hook__' && r.query.action === action);
const imports = () => service.requests.filter((r) => r.path === '/api/v1/talks/import');

// The first `n` "action" hooks, once that many have come; a bound in time, not in rounds, that only
// ends a run where they never come.
async function waitForHooks(action, n, timeoutMs = 60000) {
  for (const end = Date.now() + timeoutMs; hooks(action).length < n;) {
    if (Date.now() > end) throw new Error(`waited ${timeoutMs} ms for ${n} "${action}" hooks; got ${hooks(action).length}`);
    await new Promise((r) => setTimeout(r, 50));
  }
  return hooks(action);
}

describe('__zorvelTalksPush', () => {
  test('posts the list to the service and maps every reply to its talks-result', async () => {
    const cases = [
      ['200 with ok', { status: 200, body: '{"ok":true}' }, 'ok'],
      ['201 with a truthy ok', { status: 201, body: '{"ok":1}' }, 'ok'],
      ['200 with ok false', { status: 200, body: '{"ok":false}' }, 'error'],
      ['200 with ok and unchanged', { status: 200, body: '{"ok":true,"unchanged":true}' }, 'unchanged'],
      ['500 with a truthy unchanged', { status: 500, body: '{"unchanged":1}' }, 'unchanged'],
      ['500 with ok', { status: 500, body: '{"ok":true}' }, 'error'],
      ['401 with JSON', { status: 401, body: '{"detail":"login"}' }, 'auth'],
      ['403 with JSON, unchanged too', { status: 403, body: '{"unchanged":true}' }, 'auth'],
      ['401 whose body is not JSON', { status: 401, body: '<html>login</html>' }, 'error'],
      ['200 whose body is not JSON', { status: 200, body: 'ok' }, 'error'],
      ['200 with JSON null', { status: 200, body: 'null' }, 'error'],
    ];
    const { page, close } = await openPage();
    try {
      for (const [why, reply, status] of cases) {
        service.requests.length = 0;
        importReply = { type: 'application/json', ...reply };
        await page.evaluate((fp) => window.__zorvelTalksPush({ fingerprint: fp, keep_days: 30, raw_records: [{ a: 1 }], school: 'zju' }), FP);
        const [answer] = await waitForHooks('talks-result', 1);
        assert.ok(answer, why);
        assert.deepEqual(answer.query, { action: 'talks-result', status, fp: FP }, why);
        assert.equal(imports().length, 1, why);
      }
    } finally {
      await close();
    }
  });

  test('the request: own origin despite <base>, same-origin cookies, JSON body with its defaults in order', async () => {
    const { page, close } = await openPage();
    try {
      importReply = { status: 200, type: 'application/json', body: '{"ok":true}' };
      const cases = [
        [{ fingerprint: FP, keep_days: 7, raw_records: [{ xjhbh: '1', dwmc: '星河\u2028' }], school: 'hz' },
          '{"school":"hz","raw_records":[{"xjhbh":"1","dwmc":"星河\u2028"}],"keep_days":7,"use_llm":true}', FP],
        [{}, '{"school":"zju","raw_records":[],"keep_days":30,"use_llm":true}', ''],
        [{ keep_days: 0, raw_records: null, school: '' }, '{"school":"zju","raw_records":[],"keep_days":30,"use_llm":true}', ''],
      ];
      for (const [payload, body, fp] of cases) {
        service.requests.length = 0;
        await page.evaluate((p) => window.__zorvelTalksPush(p), payload);
        const [answer] = await waitForHooks('talks-result', 1);
        assert.deepEqual(answer.query, { action: 'talks-result', status: 'ok', fp });
        const [sent] = imports();
        assert.equal(sent.method, 'POST');
        assert.equal(sent.body, body);
        assert.equal(sent.headers['content-type'], 'application/json');
        assert.equal(sent.headers.cookie, 'js_session=service-session');
      }
    } finally {
      await close();
    }
  });

  test('a network failure answers error', async () => {
    const { page, close } = await openPage();
    try {
      service.requests.length = 0;
      await page.route('**/api/v1/talks/import', (route) => route.abort('connectionrefused'));
      await page.evaluate((fp) => window.__zorvelTalksPush({ fingerprint: fp, raw_records: [] }), FP);
      const [answer] = await waitForHooks('talks-result', 1);
      assert.deepEqual(answer.query, { action: 'talks-result', status: 'error', fp: FP });
    } finally {
      await close();
    }
  });
});

describe('login banner', () => {
  const banner = (page) => page.evaluate(() => {
    const bars = document.querySelectorAll('#zorvel-talks-login');
    const bar = bars[0];
    if (!bar) return { count: 0 };
    const s = getComputedStyle(bar);
    return {
      count: bars.length,
      parent: bar.parentNode.nodeName,
      ui: bar.hasAttribute('data-zorvel-ui'),
      style: [s.position, s.left, s.right, s.bottom, s.zIndex, s.display, s.alignItems, s.columnGap, s.padding,
        s.backgroundColor, s.color, s.borderTop, s.fontSize, s.lineHeight],
      text: bar.querySelector('span').textContent,
      textGrows: getComputedStyle(bar.querySelector('span')).flexGrow,
      buttons: [...bar.querySelectorAll('button')].map((b) => {
        const bs = getComputedStyle(b);
        return [b.textContent, bs.padding, bs.borderRadius, bs.borderTop, bs.backgroundColor, bs.cursor, bs.fontSize];
      }),
      width: bar.getBoundingClientRect().width,
      bottomGap: innerHeight - bar.getBoundingClientRect().bottom,
    };
  });

  test('two login demands show one banner; its buttons open the site, report the login and dismiss', async () => {
    const { page, close } = await openPage();
    try {
      service.requests.length = 0;
      await page.evaluate(() => window.__zorvelTalksNeedLogin('http://career.example.test/'));
      await page.evaluate(() => window.__zorvelTalksNeedLogin('http://other.example.test/'));
      const b = await banner(page);
      assert.equal(b.count, 1);
      assert.equal(b.parent, 'HTML');
      assert.ok(b.ui);
      assert.deepEqual(b.style, ['fixed', '0px', '0px', '0px', '2147483646', 'flex', 'center', '10px', '10px 14px',
        'rgb(255, 244, 229)', 'rgb(32, 33, 36)', '1px solid rgb(240, 195, 109)', '13px', '18.2px']);
      assert.equal(b.text, '浙大宣讲会自动更新需要登录就业网（就业网要求登录时才需要）。账号信息只留在本机，不会上传。');
      assert.equal(b.textGrows, '1');
      const look = ['4px 12px', '8px', '1px solid rgb(208, 208, 208)', 'rgb(255, 255, 255)', 'pointer', '13px'];
      assert.deepEqual(b.buttons, [['去登录', ...look], ['我已登录', ...look], ['忽略', ...look]]);
      assert.equal(b.width, await page.evaluate(() => innerWidth));
      assert.equal(b.bottomGap, 0);

      // "去登录" opens the first demand's address (after closing open dialogs).
      await page.evaluate(() => {
        const d = document.createElement('dialog');
        document.body.appendChild(d);
        d.showModal();
      });
      await page.evaluate(() => document.querySelectorAll('#zorvel-talks-login button')[0].click());
      const [open] = await waitForHooks('open-tab', 1);
      assert.deepEqual(open.query, { action: 'open-tab', url: 'http://career.example.test/' });
      assert.equal(await page.evaluate(() => document.querySelector('dialog').open), false);

      // "我已登录" reports the login; the banner stays.
      await page.evaluate(() => document.querySelectorAll('#zorvel-talks-login button')[1].click());
      const [done] = await waitForHooks('talks-login-done', 1);
      assert.deepEqual(done.query, { action: 'talks-login-done' });
      assert.equal((await banner(page)).count, 1);

      // "忽略" takes it away; a later demand shows it again.
      await page.evaluate(() => document.querySelectorAll('#zorvel-talks-login button')[2].click());
      assert.equal((await banner(page)).count, 0);
      await page.evaluate(() => window.__zorvelTalksNeedLogin('http://career.example.test/'));
      assert.equal((await banner(page)).count, 1);
      // A pull that pushes takes it away; a second removal does nothing.
      await page.evaluate(() => { window.__zorvelTalksLoginDone(); window.__zorvelTalksLoginDone(); });
      assert.equal((await banner(page)).count, 0);
    } finally {
      await close();
    }
  });

  test('without an address "去登录" opens the career site root; page text stays text; a reload removes it', async () => {
    const { page, close } = await openPage();
    try {
      for (const url of [undefined, '']) {
        service.requests.length = 0;
        await page.evaluate((u) => window.__zorvelTalksNeedLogin(u), url);
        await page.evaluate(() => document.querySelectorAll('#zorvel-talks-login button')[0].click());
        const [open] = await waitForHooks('open-tab', 1);
        assert.equal(open.query.url, DEFAULT_CAREER + '/');
        await page.evaluate(() => window.__zorvelTalksLoginDone());
      }
      await page.evaluate(() => window.__zorvelTalksNeedLogin('http://x.test/"><img src=x onerror=alert(1)>'));
      assert.equal(await page.evaluate(() => document.querySelectorAll('#zorvel-talks-login img').length), 0);
      await page.reload();
      assert.equal((await banner(page)).count, 0);
    } finally {
      await close();
    }
  });
});
