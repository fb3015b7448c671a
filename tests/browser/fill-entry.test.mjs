// The page entry of the fill bundle in Chromium: profile intake, the run-once guard, page dialogs and
// new windows (replaced by the fill's page-world part, which here shares the bundle's world), the
// channel from that part to the bundle, the floating button (visibility, watchdog, presses), toasts and the diagnostics panel.
// The whole bundle is injected the way the client does; where a press needs a fill result, the page's
// executor is given a scripted fillPage so that the entry's own behaviour is what is tested.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript } from './support/fill-page.mjs';
import { pageWorldScript } from '../../web/fill/join.mjs';

let browser;
before(async () => {
  // *.mokahr.com resolves to the stand-in server on 127.0.0.1 (diagnostics adapter by host name).
  browser = await launchBrowser({ args: ['--host-resolver-rules=MAP *.mokahr.com 127.0.0.1'] });
});
after(async () => { await browser?.close(); });

const FORM = '<!doctype html><meta charset="utf-8"><body><form>' +
  '<label>姓名<input id="n" name="name"></label><label>手机<input name="phone"></label>' +
  '<label>邮箱<input name="email"></label></form></body>';

// `clock`: the page's timers run on a clock that stands still but for the test's moves (installed
// before the bundle comes in).
async function open({ body = FORM, path = '/index.html', profile = { name: '林晓舟' }, pre = null, clock = false } = {}) {
  const pages = { [path.split('?')[0]]: body };
  const t = await newPage(browser, { pages, path });
  if (clock) {
    await t.page.clock.install();
    await t.page.clock.pauseAt(await t.page.evaluate(() => Date.now() + 1000));
  }
  if (pre) await t.page.evaluate(pre);
  await t.page.addScriptTag({ content: injectionScript(profile) });
  return t;
}

const toast = (page) => page.evaluate(() => {
  const t = document.getElementById('zorvel-toast');
  return t ? { text: t.textContent, kind: t.getAttribute('data-kind'), opacity: t.style.opacity } : null;
});
const buttonState = (page) => page.evaluate(() => {
  const b = document.getElementById('zorvel-fill-btn');
  return b ? { text: b.textContent, shown: b.style.display !== 'none', n: document.querySelectorAll('#zorvel-fill-btn').length } : null;
});

// Gives the page an executor whose fillPage draws an empty review panel and runs `during` (a
// function text, run in the page) while the fill is on; presses the button and waits for the
// dialog rows under the panel.
async function pressScriptedFill(page, during) {
  await page.evaluate((src) => {
    window.__zorvelExec = {
      fillPage: async () => {
        const panel = document.createElement('div');
        panel.id = 'zorvel-review';
        document.documentElement.appendChild(panel);
        (0, eval)('(' + src + ')')();
        return { summary: { counts: { '已填': 1 } } };
      },
    };
  }, during.toString());
  await page.click('#zorvel-fill-btn');
  await page.waitForFunction(() => document.querySelector('[data-zorvel-dialogs]'));
}

describe('profile intake', () => {
  const cases = [
    ['null', null, {}],
    ['a number', 42, {}],
    ['a text', '林晓舟', {}],
    ['highest degree fills the flat keys; a flat school stays', {
      school: '已填学校',
      education: [{ degree: '本科', school: '甲', major: '软件', gpa: '3.5' }, { degree: ' 硕士 ', school: '乙', major: '计算机', gpa: '3.8' }],
    }, { school: '已填学校', degree: ' 硕士 ', major: '计算机', gpa: '3.8' }],
    ['equal rank: the earlier item', { education: [{ degree: '研究生', school: '丙' }, { degree: '硕士', school: '丁' }] },
      { degree: '研究生', school: '丙' }],
    ['hint texts go, at any depth', { name: '【填写真实姓名】', phone: '138', education: [{ degree: '本科', school: '【填学校】' }] },
      { phone: '138', degree: '本科' }],
    ['english: first typed item; set values win', { english: [{ score: 1 }, { type: 'CET6', score: 560 }] },
      { english_level: 'CET6', english_score: 560 }],
    ['english score stays when set', { english_score: '600', english: [{ type: 'CET6', score: 560 }] },
      { english_score: '600', english_level: 'CET6' }],
    ['internships become one text', { internships: [{ company: 'A', role: 'B' }, { company: 'C' }, {}] },
      { internship: 'A · B；C' }],
    ['an explicit internship wins', { internship: '自己写的', internships: [{ company: 'A' }] }, { internship: '自己写的' }],
  ];
  test('table of pushes', async () => {
    const t = await open();
    try {
      for (const [name, arg, want] of cases) {
        const got = await t.page.evaluate((a) => { window.__zorvelSetProfile(a); return window.__zorvelProfile; }, arg);
        // Blocks stay as given; only the flat keys are compared.
        const flat = Object.fromEntries(Object.entries(got).filter(([k]) => !['education', 'english', 'internships'].includes(k)));
        assert.deepEqual(flat, want, name);
      }
    } finally { await t.close(); }
  });

  test('the page entry replaces a page-defined __zorvelSetProfile; the guard is set once, last', async () => {
    const t = await open({ pre: () => { window.__zorvelSetProfile = () => { window.__pageGot = true; }; } });
    try {
      const r = await t.page.evaluate(() => ({ guard: window.__ZORVEL_FILL__, profile: window.__zorvelProfile, page: !!window.__pageGot }));
      assert.deepEqual(r, { guard: true, profile: { name: '林晓舟' }, page: false });
      // A second evaluation runs no module again but hands the new profile over.
      await t.page.addScriptTag({ content: injectionScript({ name: '新名字' }) });
      assert.equal((await buttonState(t.page)).n, 1);
      assert.deepEqual(await t.page.evaluate(() => window.__zorvelProfile), { name: '新名字' });
    } finally { await t.close(); }
  });
});

describe('page dialogs and new windows', () => {
  test('outside a fill: confirm answers true, prompt its default, alert a toast; nothing blocks', async () => {
    const t = await open();
    try {
      const r = await t.page.evaluate(() => ({ c: window.confirm('确定离开？'), p: window.prompt('数量', '3'), q: window.prompt('无默认') }));
      assert.deepEqual(r, { c: true, p: '3', q: '' });
      await t.page.evaluate(() => window.alert('<b>请填写手机号</b>'));
      assert.deepEqual(await toast(t.page), { text: '<b>请填写手机号</b>', kind: 'ok', opacity: '1' });
      assert.equal(await t.page.evaluate(() => document.querySelector('#zorvel-toast b')), null);
    } finally { await t.close(); }
  });

  test('window.open: web addresses become open-tab, absolute; other schemes open nothing', async () => {
    const t = await open({ path: '/jobs/list.html' });
    try {
      const r = await t.page.evaluate(() => [window.open('detail.html?id=7'), window.open('javascript:alert(1)'),
        window.open('data:text/html,x'), window.open(''), window.open('https://example.org/a')]);
      assert.deepEqual(r, [null, null, null, null, null]);
      await t.waitForHook((h) => h.params.url === 'https://example.org/a');
      const tabs = t.hooks.filter((h) => h.action === 'open-tab').map((h) => h.params.url);
      assert.deepEqual(tabs, [t.url('/jobs/detail.html?id=7'), 'https://example.org/a']);
      // The hook frames are not in the page's own frame list.
      assert.equal(await t.page.evaluate(() => document.querySelectorAll('iframe').length), 0);
    } finally { await t.close(); }
  });

  test('a target=_BLANK link opens as a tab and the page handler never runs', async () => {
    const body = '<a id="l" href="/x/job.html" target="_BLANK">职位</a><a id="j" href="javascript:void 0" target="_blank">坏</a>' +
      '<script>window.hits=0;document.addEventListener("click",()=>{window.hits++});</script>';
    const t = await open({ body });
    try {
      await t.page.click('#l');
      await t.page.click('#j');
      // A tab asked for after the clicks, on the same road: a hook the second link had sent, or a
      // load of the first, would have gone out before its answer came.
      await t.page.evaluate(() => window.open('/after-clicks'));
      await t.waitForHook((h) => h.params.url === t.url('/after-clicks'));
      assert.deepEqual(t.hooks.map((h) => h.params.url), [t.url('/x/job.html'), t.url('/after-clicks')]);
      assert.ok(!t.server.requests.some((r) => r.path === '/x/job.html'), 'the link was loaded in the page');
      assert.equal(await t.page.evaluate(() => window.hits), 0);
      assert.equal(t.page.url(), t.url('/index.html'));
    } finally { await t.close(); }
  });
});

describe('the floating button', () => {
  const cases = [
    ['three fields', '/index.html', FORM, true],
    ['a search box and two inputs', '/index.html', '<input placeholder="搜索职位"><input name="a"><input name="b">', false],
    ['a disabled and a read-only input do not count', '/index.html', '<input><input disabled><input readonly><input>', false],
    ['/apply without fields', '/apply/123', '<p>加载中</p>', true],
    ['投递 percent-encoded in the path', '/' + encodeURIComponent('投递') + '/x', '<p>x</p>', true],
    ['a detail page', '/job/1', '<h1>后端开发</h1><input placeholder="keyword">', false],
  ];
  test('visibility by looksLikeForm', async () => {
    for (const [name, path, body, shown] of cases) {
      const t = await open({ path, body });
      try {
        const b = await buttonState(t.page);
        assert.deepEqual([name, b.text, b.shown], [name, '一键填写', shown]);
      } finally { await t.close(); }
    }
  });

  test('a button removed by the page is back within the watchdog period; a form that appears later shows it', async () => {
    const t = await open({ body: '<div id="app"></div>' });
    try {
      assert.equal((await buttonState(t.page)).shown, false);
      await t.page.evaluate(() => {
        document.getElementById('zorvel-fill-btn').remove();
        document.getElementById('app').innerHTML = '<input><input><input>';
      });
      await t.page.waitForFunction(() => document.getElementById('zorvel-fill-btn'));
      await t.page.waitForFunction(() => document.getElementById('zorvel-fill-btn').style.display !== 'none');
    } finally { await t.close(); }
  });

  test('presses: no profile, no executor, a failing fill, an empty fill', async () => {
    const t = await open({ profile: null });
    try {
      await t.page.click('#zorvel-fill-btn');
      assert.deepEqual(await toast(t.page), { text: '本地还没有档案：回主标签点标签条右侧「档案」填写', kind: 'error', opacity: '1' });

      await t.page.evaluate(() => { window.__zorvelSetProfile({ name: 'x' }); window.__realExec = window.__zorvelExec; window.__zorvelExec = undefined; });
      await t.page.click('#zorvel-fill-btn');
      assert.equal((await toast(t.page)).text, '填写组件没加载上，请刷新页面再试');

      await t.page.evaluate(() => {
        window.__zorvelExec = { fillPage: async () => { throw new Error('x'.repeat(80)); } };
      });
      await t.page.click('#zorvel-fill-btn');
      await t.page.waitForFunction(() => document.getElementById('zorvel-fill-btn').textContent === '一键填写');
      assert.deepEqual(await toast(t.page), { text: '填写出错：' + 'x'.repeat(60), kind: 'error', opacity: '1' });

      await t.page.evaluate(() => {
        window.__zorvelExec = { fillPage: async () => ({ summary: { counts: { '已填': 0, '需补充': 2, '不确定': 1, '未填': 3 } } }) };
      });
      await t.page.click('#zorvel-fill-btn');
      await t.page.waitForFunction(() => document.getElementById('zorvel-toast').textContent.startsWith('已填 0'));
      assert.deepEqual(await toast(t.page), { text: '已填 0 项，需补充 2，不确定 1——请在右侧核对，提交请自己点', kind: 'error', opacity: '1' });
    } finally { await t.close(); }
  });

  test('two quick presses start one fill; the label shows the run; attachments join the toast', async () => {
    const t = await open();
    try {
      await t.page.evaluate(() => {
        window.__fills = 0;
        window.__zorvelExec = {
          fillPage: async () => {
            window.__fills++;
            await new Promise((r) => { window.__release = r; });
            return { summary: { counts: { '已填': 4, '需补充': 1, '不确定': 0, '未填': 0 } } };
          },
        };
        window.__zorvelAttachFill = {
          run: async () => ({ items: [{ label: '简历', state: '已填' }, { label: '证件照', state: '不确定' }], uploaded: 1 }),
          appendReview: (items) => { window.__appended = items.length; },
        };
      });
      await t.page.click('#zorvel-fill-btn');
      assert.equal((await buttonState(t.page)).text, '填写中…');
      await t.page.click('#zorvel-fill-btn');
      assert.equal(await t.page.evaluate(() => window.__fills), 1);
      await t.page.evaluate(() => window.__release());
      await t.page.waitForFunction(() => document.getElementById('zorvel-fill-btn').textContent === '一键填写');
      assert.equal(await t.page.evaluate(() => window.__appended), 2);
      assert.deepEqual(await toast(t.page), {
        text: '已填 4 项，需补充 1，不确定 0；附件 1 个已放入，1 个待确认，请检查——请在右侧核对，提交请自己点', kind: 'ok', opacity: '1',
      });
    } finally { await t.close(); }
  });

  test('dialogs during a fill: confirm answers false; every text is listed in the review panel as text', async () => {
    const t = await open();
    try {
      await pressScriptedFill(t.page, () => {
        window.alert('<img src=x onerror="window.__xss=1">手机号格式不对');
        window.__confirmed = window.confirm('确定要提交申请吗？');
      });
      const r = await t.page.evaluate(() => ({
        confirmed: window.__confirmed,
        rows: Array.from(document.querySelectorAll('[data-zorvel-dialogs] > div')).map((d) => d.textContent),
        imgs: document.querySelectorAll('#zorvel-review img').length,
        after: window.confirm('再确认'),
      }));
      assert.deepEqual(r, {
        confirmed: false,
        rows: ['页面在填写中弹出的提示（2）', '提示：<img src=x onerror="window.__xss=1">手机号格式不对', '确认框（已答「否」，未确认）：确定要提交申请吗？'],
        imgs: 0,
        after: true,
      });
    } finally { await t.close(); }
  });
});

describe("the page world's channel to the bundle", () => {
  // What a page can send down the channel, and whether the bundle takes it (cancels it, shows it).
  const forgeries = [
    ['alert\n文字', true],
    ['prompt\n文字', true],
    ['open\nhttps://example.org/', false],
    ['native\nclick', false],
    ['\nalert', false],
    ['alert', false],
    ['hasOwnProperty\nx', false],
  ];
  test('only the dialog kinds are taken, each only as a text to show; nothing opens', async () => {
    const t = await open();
    try {
      const taken = await t.page.evaluate((list) => list.map(([detail]) => {
        const ev = new CustomEvent('zorvel-page-dialog', { detail, cancelable: true });
        document.dispatchEvent(ev);
        return ev.defaultPrevented;
      }).concat([{ kind: 'alert', text: 'x' }, 7, null].map((detail) => {
        const ev = new CustomEvent('zorvel-page-dialog', { detail, cancelable: true });
        document.dispatchEvent(ev);
        return ev.defaultPrevented;
      })), forgeries);
      assert.deepEqual(taken, [...forgeries.map(([, ok]) => ok), false, false, false]);
      assert.deepEqual(await toast(t.page), { text: '文字', kind: 'ok', opacity: '1' });
      // A hook sent after the forgeries is the first to arrive: none of them sent one before it.
      await t.page.evaluate(() => window.open('/after-dialogs'));
      await t.waitForHook((h) => h.action === 'open-tab');
      assert.deepEqual(t.hooks.map((h) => h.params), [{ action: 'open-tab', url: t.url('/after-dialogs') }]);
    } finally { await t.close(); }
  });

  test('during a fill: the document is marked, a flood lists 20 rows under a head that counts all, texts are cut', async () => {
    const t = await open();
    try {
      await pressScriptedFill(t.page, () => {
        window.__marked = document.documentElement.getAttribute('data-zorvel-filling');
        window.alert('长'.repeat(1000));
        for (let i = 0; i < 40; i++) document.dispatchEvent(new CustomEvent('zorvel-page-dialog', { detail: 'alert\n洪水' + i, cancelable: true }));
      });
      const r = await t.page.evaluate(() => ({
        marked: window.__marked,
        after: document.documentElement.getAttribute('data-zorvel-filling'),
        count: document.querySelector('[data-zorvel-dialogs]').getAttribute('data-zorvel-dialogs'),
        rows: Array.from(document.querySelectorAll('[data-zorvel-dialogs] > div')).map((d) => d.textContent),
      }));
      assert.equal(r.marked, '1');
      assert.equal(r.after, null);
      assert.equal(r.count, '41');
      assert.equal(r.rows.length, 21);
      assert.equal(r.rows[0], '页面在填写中弹出的提示（41）');
      assert.equal(r.rows[1], '提示：' + '长'.repeat(300));
      assert.equal(r.rows[20], '提示：洪水18');
    } finally { await t.close(); }
  });

  test('without the bundle the page-world part still never blocks: the text goes to the console', async () => {
    const t = await newPage(browser, { pages: { '/index.html': FORM } });
    try {
      const logged = [];
      t.page.on('console', (m) => logged.push(m.text()));
      await t.page.addScriptTag({ content: pageWorldScript() });
      const r = await t.page.evaluate(() => [window.alert('无人接'), window.confirm('无人接的确认'), window.prompt('p', 'd'), window.open('/x')]);
      assert.deepEqual(r, [undefined, true, 'd', null]);
      await t.waitForHook((h) => h.action === 'open-tab');
      // A line logged after the calls: the page's console messages come in order, so theirs are in.
      const marker = t.page.waitForEvent('console', { predicate: (m) => m.text() === 'after the calls', timeout: 60000 });
      await t.page.evaluate(() => console.log('after the calls'));
      await marker;
      assert.deepEqual(logged.filter((l) => !/^Failed to load resource/.test(l)), ['无人接', '无人接的确认', 'p', 'after the calls']);
    } finally { await t.close(); }
  });
});

describe('toasts and diagnostics', () => {
  test('a toast fades 2600 ms after the latest one; a new one restarts the timer', async () => {
    // On the page's own clock, moved by the test: however slow the machine, 3000 ms after the first
    // toast (which alone would have faded by then) the second one still shows, and 2600 ms after it,
    // it has faded.
    const t = await open({ clock: true });
    try {
      await t.page.evaluate(() => window.alert('一'));
      await t.page.clock.runFor(1500);
      await t.page.evaluate(() => window.alert('二'));
      await t.page.clock.runFor(1500);
      assert.deepEqual(await toast(t.page), { text: '二', kind: 'ok', opacity: '1' });
      await t.page.clock.runFor(1099);
      assert.equal((await toast(t.page)).opacity, '1', 'faded before 2600 ms');
      await t.page.clock.runFor(2);
      assert.deepEqual(await toast(t.page), { text: '二', kind: 'ok', opacity: '0' });
    } finally { await t.close(); }
  });

  test('the diagnostics panel: generic matcher, unmatched keys with their best score', async () => {
    const t = await open({ profile: { name: '林晓舟', phone: '138', nation: '汉族', education: [] } });
    try {
      const lines = await t.page.evaluate(() => window.__zorvelDiag());
      assert.equal(lines[0], '适配器: 无（纯通用匹配）');
      assert.equal(lines[1], '已配字段: 2 / 档案 4 键');
      assert.equal(lines[2], '可填元素: 3 个（input/textarea/select，非禁用只读）');
      assert.ok(lines.includes('未匹配字段：'));
      assert.ok(lines.includes('  nation（无候选）'), lines.join('\n'));
      assert.ok(lines.some((l) => l.startsWith('元素样本（前 3 个')));
      assert.equal(await t.page.evaluate(() => document.querySelectorAll('#zorvel-diag').length), 1);
    } finally { await t.close(); }
  });

  test('the diagnostics panel on a Moka host names its adapter', async () => {
    const server = await newPage(browser, { pages: { '/index.html': FORM }, path: null });
    const port = new URL(server.url('/')).port;
    try {
      await server.page.goto(`http://app.mokahr.com:${port}/index.html`);
      await server.page.addScriptTag({ content: injectionScript({ name: '林晓舟', email: 'a@b.c' }) });
      const lines = await server.page.evaluate(() => window.__zorvelDiag());
      assert.deepEqual(lines.slice(0, 2), ['适配器: mokahr', '已配字段: 2 / 档案 2 键']);
      assert.ok(lines.includes('档案字段全部匹配 ✓'));
    } finally { await server.close(); }
  });
});
