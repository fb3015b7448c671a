// Attachment placement in Chromium, on plain file inputs (a hidden one behind a styled button, one
// whose page empties it after the change event) and on the real upload components of element-ui,
// ant-design-vue and view-design loaded from node_modules. The confirmation card lives in a closed
// shadow root: the tests reach its buttons through the DevTools protocol (which sees closed roots)
// and press them with real mouse clicks, or call click() on them as a page script could.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, newPage, REPO_ROOT } from '../support/chromium.mjs';
import { injectionScript } from './support/fill-page.mjs';
import { CARD_SEL, cardNodes } from './support/attach-card.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const b64 = (s) => Buffer.from(s, 'utf8').toString('base64');
// A library item with its stand-in bytes; the size is the bytes' own unless given.
function entry(id, kind, name, mime, note, text, size = Buffer.byteLength(text)) {
  return { meta: { id, kind, mime, name, note, size }, file: { name, mime, b64: b64(text) } };
}
const LIBRARY = [
  entry('r-zh', 'resume', 'cv-zh.pdf', 'application/pdf', '中文', '%PDF zh resume'),
  entry('r-en', 'resume', 'cv-en.pdf', 'application/pdf', 'EN', '%PDF en resume'),
  entry('p-big', 'photo', 'big.jpg', 'image/jpeg', '', 'big photo', 600 * 1024),
  entry('p-ok', 'photo', 'me.png', 'image/png', '蓝底', 'png photo'),
  entry('c-1', 'cert', 'grades.pdf', 'application/pdf', '', '%PDF grades'),
  entry('l-1', 'life', 'life.jpg', 'image/jpeg', '', 'life photo'),
];
const STUB = { meta: LIBRARY.map((e) => e.meta), files: Object.fromEntries(LIBRARY.map((e) => [e.meta.id, e.file])) };

async function open(file, { stub = STUB } = {}) {
  const t = await newPage(browser, { dir: '.', path: `/tests/browser/fixtures/attach/${file}`, viewport: { width: 1200, height: 900 } });
  await t.page.waitForLoadState('load');
  await t.page.addScriptTag({ content: injectionScript({}) });
  if (stub) await t.page.evaluate((s) => { window.__zorvelAttachStub = s; }, stub);
  return t;
}

function startRun(page) {
  return page.evaluate(() => {
    window.__runDone = null;
    window.__zorvelAttachFill.run().then((r) => { window.__runDone = r; }, (e) => { window.__runDone = { error: String(e) }; });
  });
}
async function runResult(page) {
  await page.waitForFunction(() => window.__runDone, null, { timeout: 60000 });
  return page.evaluate(() => window.__runDone);
}

// What the open card shows: title, rows (name, sub text, checked) and greyed items (name, reason).
async function readCard(page) {
  await page.waitForSelector(CARD_SEL);
  const c = await cardNodes(page);
  try {
    const rows = [];
    for (const r of c.all('zv-att-row')) {
      rows.push(await c.call(r, `function () {
        return { name: this.querySelector('.zv-att-name').textContent, sub: this.querySelector('.zv-att-sub').textContent,
          checked: this.querySelector('input').checked };
      }`));
    }
    const off = [];
    for (const o of c.all('zv-att-off')) {
      off.push(await c.call(o, `function () {
        return { name: this.querySelector('.zv-att-name').textContent, why: this.querySelector('.zv-att-why').textContent };
      }`));
    }
    return { title: await c.text(c.all('zv-att-title')[0]), rows, off };
  } finally { await c.cdp.detach(); }
}

// A person's click (trusted) on the card's element of class `cls`.
async function press(page, cls, nth = 0) {
  await page.waitForSelector(CARD_SEL);
  const c = await cardNodes(page);
  try {
    const { x, y } = await c.center(c.all(cls)[nth]);
    if (cls !== 'zv-att-row') await page.evaluate((sel) => document.querySelector(sel).setAttribute('data-test-answered', ''), CARD_SEL);
    await page.mouse.click(x, y);
  } finally { await c.cdp.detach(); }
}

// A page script's clicks on the card's element: click() and a synthetic click event.
async function scriptedClick(page, cls) {
  const c = await cardNodes(page);
  try {
    await c.call(c.all(cls)[0], 'function () { this.click(); this.dispatchEvent(new MouseEvent("click", { bubbles: true, composed: true })); }');
  } finally { await c.cdp.detach(); }
}

// A card shown after the previous one was answered (the next one may take its place in the same
// task, so the answered host is marked when it is pressed).
async function nextCard(page) {
  await page.waitForFunction((sel) => document.querySelectorAll(sel + ':not([data-test-answered])').length === 1, CARD_SEL, { timeout: 60000 });
}

async function waitCardGone(page) {
  await page.waitForFunction((sel) => !document.querySelector(sel + '[data-test-answered]'), CARD_SEL);
}

const got = (page) => page.evaluate(() => JSON.parse(JSON.stringify(window.__got)));

describe('plain file inputs', () => {
  test('cards per slot: trusted choice places the chosen file, scripted clicks do nothing, 跳过 places nothing', async () => {
    const t = await open('plain.html');
    try {
      await startRun(t.page);

      // 1. The résumé: two candidates, the Chinese one checked by default on this page.
      assert.deepEqual(await readCard(t.page), {
        title: '这个位置要上传「个人简历」，用哪个文件？',
        rows: [
          { name: 'cv-zh.pdf', sub: '14B · 中文', checked: true },
          { name: 'cv-en.pdf', sub: '14B · EN', checked: false },
        ],
        off: [],
      });
      // A page script cannot confirm: the card stays, nothing lands.
      await scriptedClick(t.page, 'zv-att-ok');
      await scriptedClick(t.page, 'zv-att-skip');
      // The person picks the English one; the card has taken that later click, so it has had the
      // scripted ones before it: still there, nothing placed. Then the person confirms, and only
      // the English one lands.
      await press(t.page, 'zv-att-row', 1);
      assert.deepEqual((await readCard(t.page)).rows.map((r) => r.checked), [false, true]);
      assert.equal(await t.page.locator(CARD_SEL).count(), 1);
      assert.deepEqual(await got(t.page), {});
      await press(t.page, 'zv-att-ok');
      await waitCardGone(t.page);
      await t.page.waitForFunction(() => window.__got.cv && window.__got.cv[0].text != null);
      assert.deepEqual((await got(t.page)).cv, [{ name: 'cv-en.pdf', size: 14, type: 'application/pdf', text: '%PDF en resume' }]);

      // 2. The photo: the 600 KB one is over the page's 500 KB and only shown greyed.
      await nextCard(t.page);
      assert.deepEqual(await readCard(t.page), {
        title: '这个位置要上传「证件照」，用哪个文件？',
        rows: [{ name: 'me.png', sub: '9B · 蓝底', checked: true }],
        off: [{ name: 'big.jpg', why: '超过页面上限500KB' }],
      });
      await press(t.page, 'zv-att-ok');
      await waitCardGone(t.page);

      // 3. The transcript behind the styled button: skipped.
      await nextCard(t.page);
      assert.equal((await readCard(t.page)).title, '这个位置要上传「成绩单扫描件」，用哪个文件？');
      await press(t.page, 'zv-att-skip');
      await waitCardGone(t.page);

      // 4. The life photo whose page empties the input after taking the file.
      await nextCard(t.page);
      assert.equal((await readCard(t.page)).title, '这个位置要上传「生活照」，用哪个文件？');
      await press(t.page, 'zv-att-ok');

      const r = await runResult(t.page);
      assert.deepEqual(r, {
        uploaded: 3,
        items: [
          // The page already showed this name before the placement and shows nothing new.
          { label: '个人简历', state: '不确定', reason: '不确定：页面没有显示已上传，请检查', needCheck: true },
          { label: '证件照', state: '已填', reason: '已放入', needCheck: true },
          { label: '其他材料', state: '需补充', reason: '附件请手动上传', needCheck: true },
          { label: '成绩单扫描件', state: '未填', reason: '已跳过', needCheck: true },
          { label: '生活照', state: '已填', reason: '已放入', needCheck: true },
        ],
      });
      const g = await got(t.page);
      assert.deepEqual(Object.keys(g).sort(), ['cv', 'life', 'photo']);
      assert.equal(g.photo[0].name, 'me.png');
      assert.equal(g.life[0].text, 'life photo');
      const state = await t.page.evaluate(() => ({
        cert: document.getElementById('cert').files.length,
        life: document.getElementById('life').files.length,
        photo: document.getElementById('photo').files[0].name,
        submitted: window.__submitted || 0,
      }));
      assert.deepEqual(state, { cert: 0, life: 0, photo: 'me.png', submitted: 0 });
    } finally { await t.close(); }
  });

  test('a slot that already holds a file is never touched; the ✕ skips', async () => {
    const t = await open('plain.html');
    try {
      await t.page.evaluate(() => {
        const dt = new DataTransfer();
        dt.items.add(new File(['mine'], 'my-own.pdf', { type: 'application/pdf' }));
        document.getElementById('cv').files = dt.files;
        window.__events = [];
        for (const id of ['cv', 'photo']) {
          for (const ty of ['input', 'change']) document.getElementById(id).addEventListener(ty, () => window.__events.push(id + ':' + ty));
        }
      });
      await startRun(t.page);
      assert.equal((await readCard(t.page)).title, '这个位置要上传「证件照」，用哪个文件？');
      await press(t.page, 'zv-att-close');
      await waitCardGone(t.page);
      for (let i = 0; i < 2; i++) { await nextCard(t.page); await press(t.page, 'zv-att-skip'); await waitCardGone(t.page); }
      const r = await runResult(t.page);
      assert.deepEqual(r.items.map((x) => [x.label, x.state, x.reason]), [
        ['个人简历', '已填', '页面已有文件'],
        ['证件照', '未填', '已跳过'],
        ['其他材料', '需补充', '附件请手动上传'],
        ['成绩单扫描件', '未填', '已跳过'],
        ['生活照', '未填', '已跳过'],
      ]);
      assert.equal(r.uploaded, 0);
      assert.deepEqual(await t.page.evaluate(() => ({ cv: document.getElementById('cv').files[0].name, events: window.__events })),
        { cv: 'my-own.pdf', events: [] });
    } finally { await t.close(); }
  });

  test('an input the page replaced is not written; a card the page removes counts as skipped', async () => {
    const t = await open('plain.html', { stub: { meta: [LIBRARY[0].meta, LIBRARY[3].meta], files: STUB.files } });
    try {
      await startRun(t.page);
      assert.equal((await readCard(t.page)).title, '这个位置要上传「个人简历」，用哪个文件？');
      await t.page.evaluate(() => { const o = document.getElementById('cv'); o.replaceWith(o.cloneNode()); });
      await press(t.page, 'zv-att-ok');
      await waitCardGone(t.page);
      await nextCard(t.page);
      await t.page.evaluate((sel) => document.querySelector(sel).remove(), CARD_SEL);
      const r = await runResult(t.page);
      assert.deepEqual(r.items.map((x) => [x.label, x.state, x.reason]), [
        ['个人简历', '不确定', '写入未生效（输入框已不在页面上）'],
        ['证件照', '未填', '已跳过'],
        ['其他材料', '需补充', '附件请手动上传'],
        ['成绩单扫描件', '需补充', '附件库里没有证书'],
        ['生活照', '需补充', '附件库里没有生活照'],
      ]);
      assert.equal(r.uploaded, 0);
      assert.deepEqual(await got(t.page), {});
    } finally { await t.close(); }
  });

  test('a failed read is 不确定 with its reason; review rows are text, sorted by state', async () => {
    const stub = { meta: STUB.meta.filter((m) => m.kind === 'resume'), files: {} };
    const t = await open('plain.html', { stub });
    try {
      await t.page.evaluate(() => {
        const panel = document.createElement('div');
        panel.id = 'zorvel-review';
        document.body.appendChild(panel);
        window.__zorvelAttachStub.meta[1].name = '<img src=x onerror="window.__xss=1">.pdf';
      });
      await startRun(t.page);
      assert.equal((await readCard(t.page)).rows[1].name, '<img src=x onerror="window.__xss=1">.pdf');
      await press(t.page, 'zv-att-ok');
      const r = await runResult(t.page);
      assert.deepEqual(r.items.map((x) => [x.label, x.state, x.reason]), [
        ['个人简历', '不确定', '文件读取失败：测试附件里没有 r-zh'],
        ['证件照', '需补充', '附件库里没有证件照'],
        ['其他材料', '需补充', '附件请手动上传'],
        ['成绩单扫描件', '需补充', '附件库里没有证书'],
        ['生活照', '需补充', '附件库里没有生活照'],
      ]);
      const rows = await t.page.evaluate((items) => {
        window.__zorvelAttachFill.appendReview(items);
        return { rows: Array.from(document.querySelectorAll('#zorvel-review .zorvel-attach-row')).map((d) => d.textContent),
          imgs: document.querySelectorAll('#zorvel-review img').length, xss: window.__xss || 0 };
      }, r.items);
      assert.deepEqual(rows, {
        rows: [
          '★ ● 证件照 — 需补充（附件库里没有证件照）',
          '★ ● 其他材料 — 需补充（附件请手动上传）',
          '★ ● 成绩单扫描件 — 需补充（附件库里没有证书）',
          '★ ● 生活照 — 需补充（附件库里没有生活照）',
          '★ ● 个人简历 — 不确定（文件读取失败：测试附件里没有 r-zh）',
        ],
        imgs: 0, xss: 0,
      });
    } finally { await t.close(); }
  });

  test('through the hooks: list and chunks answered by the callbacks; the token rides in the fragment', async () => {
    const t = await open('plain.html', { stub: null });
    try {
      await t.page.evaluate(() => { window.__zorvelHookToken = '0123abcd'; });
      await startRun(t.page);
      const meta = await t.waitForHook((h) => h.action === 'attach-meta');
      assert.deepEqual(meta.params, { action: 'attach-meta' });
      // The frame sits in a closed root: the page cannot find it; the protocol can read its address.
      const c = await cardNodes(t.page);
      const frames = [];
      const { root } = await c.cdp.send('DOM.getDocument', { depth: -1, pierce: true });
      (function walk(n) {
        if (n.nodeName === 'IFRAME') frames.push((n.attributes || [])[(n.attributes || []).indexOf('src') + 1]);
        for (const k of [...(n.shadowRoots || []), ...(n.children || [])]) walk(k);
      })(root);
      await c.cdp.detach();
      assert.deepEqual(frames, ['/__desktop_hook__?action=attach-meta#zt=0123abcd']);
      assert.equal(await t.page.evaluate(() => document.querySelectorAll('iframe').length), 0);

      await t.page.evaluate((meta) => window.__zorvelAttachMeta(meta), [LIBRARY[0].meta]);
      await press(t.page, 'zv-att-ok');
      const get = await t.waitForHook((h) => h.action === 'attach-get');
      assert.deepEqual(get.params, { action: 'attach-get', id: 'r-zh', req: 'att1' });
      // Chunks out of order, with a stranger's in between.
      const bytes = Buffer.from('%PDF zh resume');
      await t.page.evaluate(([a, b]) => {
        window.__zorvelAttachData({ req: 'att1', seq: 1, b64: b, last: false, name: 'cv-zh.pdf', mime: 'application/pdf' });
        window.__zorvelAttachData({ req: 'att7', seq: 0, b64: btoa('evil'), last: true, name: 'evil.pdf', mime: 'application/pdf' });
        window.__zorvelAttachData({ req: 'att1', seq: 0, b64: a, last: false, name: 'cv-zh.pdf', mime: 'application/pdf' });
        window.__zorvelAttachData({ req: 'att1', seq: 2, b64: '', last: true, name: 'cv-zh.pdf', mime: 'application/pdf' });
      }, [bytes.subarray(0, 5).toString('base64'), bytes.subarray(5).toString('base64')]);
      // The other slots have no library items of their kind: no more cards.
      const r = await runResult(t.page);
      assert.equal(r.uploaded, 1);
      await t.page.waitForFunction(() => window.__got.cv && window.__got.cv[0].text != null);
      assert.deepEqual((await got(t.page)).cv, [{ name: 'cv-zh.pdf', size: 14, type: 'application/pdf', text: '%PDF zh resume' }]);
    } finally { await t.close(); }
  });

  test('a page whose security policy forbids frames: the list request ends at once and the slots say why', async () => {
    const plain = fs.readFileSync(path.join(REPO_ROOT, 'tests/browser/fixtures/attach/plain.html'), 'utf8');
    const t = await newPage(browser, {
      dir: '.', path: '/csp/plain.html', viewport: { width: 1200, height: 900 },
      pages: { '/csp/plain.html': { body: plain, headers: { 'content-security-policy': "frame-src 'none'" } } },
    });
    try {
      await t.page.waitForLoadState('load');
      await t.page.addScriptTag({ content: injectionScript({}) });
      await t.page.evaluate(() => { window.__zorvelHookToken = '0123abcd'; });
      // A page's own made-up report of a blocked hook is not the browser's: it ends nothing.
      await t.page.evaluate(() => {
        window.__early = null;
        window.__zorvelAttachFill.getMeta().then((list) => { window.__early = list; });
        document.dispatchEvent(new SecurityPolicyViolationEvent('securitypolicyviolation', {
          blockedURI: location.origin + '/__desktop_hook__?action=attach-meta', violatedDirective: 'frame-src',
          effectiveDirective: 'frame-src', originalPolicy: "frame-src 'none'", disposition: 'enforce', statusCode: 200,
        }));
        window.__zorvelAttachMeta([{ id: 'x', kind: 'resume', mime: 'application/pdf', name: 'cv.pdf', note: '', size: 3 }]);
      });
      await t.page.waitForFunction(() => window.__early);
      assert.deepEqual(await t.page.evaluate(() => window.__early.map((x) => x.id)), ['x']);

      await startRun(t.page);
      const r = await runResult(t.page);
      const blocked = '页面的安全策略拦截了附件库读取，附件请手动上传';
      assert.deepEqual(r.items.map((x) => [x.label, x.state, x.reason]), [
        ['个人简历', '需补充', blocked], ['证件照', '需补充', blocked], ['其他材料', '需补充', '附件请手动上传'],
        ['成绩单扫描件', '需补充', blocked], ['生活照', '需补充', blocked],
      ]);
      assert.equal(r.uploaded, 0);
      assert.deepEqual(t.hooks.filter((h) => h.action === 'attach-meta'), [], 'the policy let a hook frame through');
    } finally { await t.close(); }
  });
});

// Per library: the page, and per card in order the button pressed, the slot that must receive
// the file (or none), and the run's items.
const LIBS = [
  {
    lib: 'element-ui', page: 'element-ui.html',
    cards: [['个人简历', 'zv-att-ok', 'cv', 'cv-zh.pdf'], ['证件照', 'zv-att-ok', 'photo', 'me.png']],
    items: [['个人简历', '已填', '已放入'], ['证件照', '已填', '已放入']],
    shown: () => ({ list: Array.from(document.querySelectorAll('.el-upload-list__item-name')).map((e) => e.textContent.trim()), resumes: window.app.resumes.length }),
    want: { list: ['cv-zh.pdf', 'me.png'], resumes: 1 },
  },
  {
    lib: 'ant-design-vue', page: 'ant-design.html',
    cards: [['简历附件', 'zv-att-ok', 'cv', 'cv-zh.pdf'], ['获奖证明', 'zv-att-skip', 'cert', null]],
    items: [['简历附件', '已填', '已放入'], ['获奖证明', '未填', '已跳过']],
    shown: () => ({ list: Array.from(document.querySelectorAll('.ant-upload-list-item-name')).map((e) => e.textContent.trim()), resumes: window.app.resumes.length }),
    want: { list: ['cv-zh.pdf'], resumes: 1 },
  },
  {
    lib: 'view-design', page: 'iview.html',
    cards: [['上传简历', 'zv-att-ok', 'cv', 'cv-zh.pdf']],
    items: [['上传简历', '已填', '已放入']],
    shown: () => ({ picked: document.querySelector('.picked') && document.querySelector('.picked').textContent }),
    want: { picked: 'cv-zh.pdf' },
  },
];

describe('upload components of the component libraries', () => {
  for (const c of LIBS) {
    test(c.lib, async () => {
      const t = await open(c.page);
      try {
        await t.page.waitForFunction(() => document.querySelectorAll('input[type=file]').length > 0);
        await startRun(t.page);
        for (const [label, button, slot, name] of c.cards) {
          await nextCard(t.page);
          assert.equal((await readCard(t.page)).title, `这个位置要上传「${label}」，用哪个文件？`);
          await press(t.page, button);
          await waitCardGone(t.page);
          if (name) {
            await t.page.waitForFunction((s) => window.__got[s] && window.__got[s][0].text != null, slot);
            const g = (await got(t.page))[slot];
            assert.equal(g.length, 1, `${c.lib} ${slot}`);
            assert.equal(g[0].name, name);
            assert.equal(g[0].text, Buffer.from(LIBRARY.find((e) => e.meta.name === name).file.b64, 'base64').toString());
          } else {
            assert.equal((await got(t.page))[slot], undefined);
          }
        }
        const r = await runResult(t.page);
        assert.deepEqual(r.items.map((x) => [x.label, x.state, x.reason]), c.items);
        assert.deepEqual(await t.page.evaluate(c.shown), c.want);
        assert.equal(t.server.requests.filter((q) => q.method !== 'GET').length, 0);
      } finally { await t.close(); }
    });
  }
});
