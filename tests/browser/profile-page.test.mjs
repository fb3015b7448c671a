// The profile page in Debian Chromium, loaded as the client's profile tab loads it: the page text as a
// data: URL, with the build's service origin written over the hook literal (here the origin of the
// stand-in server, so its hook iframes are recorded). The native side's answers are evaluated as the
// exact callback texts the client sends.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser, newPage, REPO_ROOT } from '../support/chromium.mjs';

const PAGE = path.join(REPO_ROOT, 'web/profile.html');
const FIXTURES = path.join(REPO_ROOT, 'tests/browser/fixtures/profile-page');
// The literal the build replaces with its configured origin (cmake/assets.cmake).
const HOOK_LITERAL = "'https://www.zorveljobs.com/__profile_hook__'";
const HOOK_PATH = '/__profile_hook__';

// The eight edited keys in page order, with the input id, label and placeholder.
const FIELDS = [
  ['name', 'f-name', '姓名', ''],
  ['phone', 'f-phone', '手机', ''],
  ['email', 'f-email', '邮箱', ''],
  ['school', 'f-school', '学校', ''],
  ['major', 'f-major', '专业', ''],
  ['degree', 'f-degree', '学历', '如：硕士'],
  ['city', 'f-city', '城市', ''],
  ['gender', 'f-gender', '性别', '男 / 女'],
];

const SAVED_OK = '已保存 ✓（已同步到各标签页）';
const FAILED = '保存失败，请重试';
const NO_PROFILE = '还没有档案，填好下面保存即可。';

let browser;
let pageSource;
let storedText;
before(async () => {
  // A data: page has an opaque origin, and Chromium's local-network checks would stop its iframes
  // from reaching the stand-in server on 127.0.0.1 (the real service origin is no local address).
  browser = await launchBrowser({ args: ['--disable-features=LocalNetworkAccessChecks'] });
  pageSource = await fs.readFile(PAGE, 'utf8');
  storedText = (await fs.readFile(path.join(FIXTURES, 'stored-profile.json'), 'utf8')).trim();
});
after(async () => { await browser?.close(); });

const stored = () => JSON.parse(storedText);

// The page URL as the client builds it: every byte but digits, ASCII letters and "-._~" as %XX.
function dataUrl(text) {
  let out = '';
  for (const b of Buffer.from(text, 'utf8')) {
    const c = String.fromCharCode(b);
    out += /[A-Za-z0-9._~-]/.test(c) ? c : '%' + b.toString(16).toUpperCase().padStart(2, '0');
  }
  return 'data:text/html;charset=utf-8,' + out;
}

// Opens the page. By default waits for the two requests of the load and then clears the record, so a
// test sees only the hooks it causes. `clock` installs Playwright's clock, paused, before the page
// loads, so the page's timers run only as the test moves the clock on.
async function openProfile({ settle = true, clock = false, colorScheme = 'light', viewport } = {}) {
  const t = await newPage(browser, { path: null, viewport, contextOptions: { colorScheme } });
  if (clock) {
    await t.page.clock.install({ time: 0 });
    await t.page.clock.pauseAt(1000);
  }
  const text = pageSource.replace(HOOK_LITERAL, `'${t.server.origin}${HOOK_PATH}'`);
  await t.page.goto(dataUrl(text));
  if (settle) {
    await t.waitForHook((h) => h.action === 'settings-get');
    t.server.clearHooks();
  }
  return t;
}

// The callback texts the native side evaluates in the profile tab.
const native = {
  setProfile: (jsonText) => `window.__zorvelSetProfile&&window.__zorvelSetProfile(${jsonText});`,
  profileSaved: (r) => `window.__zorvelProfileSaved && window.__zorvelProfileSaved('${r}');`,
  settings: (jsonText) => `window.__zorvelSettings&&window.__zorvelSettings(${jsonText});`,
  settingsSaved: (r) => `window.__zorvelSettingsSaved&&window.__zorvelSettingsSaved('${r}');`,
};
const run = (page, script) => page.evaluate(script);

const inputValues = (page) => page.evaluate((ids) => ids.map((id) => document.getElementById(id).value), FIELDS.map((f) => f[1]));
const statusText = (page) => page.locator('#status').textContent();
const settingsStatus = (page) => page.locator('#settings-status').textContent();
const checked = (page) => page.locator('#f-fill-ai').isChecked();

// Clicks "保存" and returns the profile the page sent, parsed from the recorded hook.
async function save(t) {
  const before = t.hooks.length;
  await t.page.locator('#save').click();
  const hook = await t.waitForHook((h, i) => i >= before && h.action === 'profile-save');
  assert.deepEqual(Object.keys(hook.params), ['action', 'data']);
  assert.equal(hook.path, HOOK_PATH);
  return JSON.parse(hook.params.data);
}

describe('the page text', () => {
  test('is UTF-8 with CR LF line ends and carries the hook literal the build replaces exactly once', async () => {
    const bytes = await fs.readFile(PAGE);
    assert.equal(new TextDecoder('utf-8', { fatal: true }).decode(bytes), pageSource);
    assert.ok(pageSource.endsWith('</html>\r\n'));
    assert.equal(pageSource.replace(/\r\n/g, '').search(/[\r\n]/), -1, 'a line end other than CR LF');
    assert.equal(pageSource.split(HOOK_LITERAL).length, 2);
  });

  test('shows the heading, the notes, the eight labelled inputs and the switch, in page order', async () => {
    const t = await openProfile();
    try {
      const doc = await t.page.evaluate(() => ({
        lang: document.documentElement.lang,
        title: document.title,
        charset: document.characterSet,
        heading: document.querySelector('h1').textContent,
        subtitle: document.querySelector('h1').nextElementSibling.textContent,
        inputs: [...document.querySelectorAll('.wrap > input')].map((i) => [
          i.id, i.labels[0]?.textContent, i.placeholder, i.getAttribute('autocomplete'), i.type]),
        button: document.querySelector('button').textContent,
        check: (() => {
          const box = document.getElementById('f-fill-ai');
          return [box.type, box.labels[0].textContent];
        })(),
        note: document.querySelector('.settings .note').innerText,
        order: [...document.querySelectorAll('h1, .sub, .wrap > input, button, #status, #f-fill-ai, .note, #settings-status')]
          .map((e) => e.id || e.tagName.toLowerCase()),
      }));
      assert.equal(doc.lang, 'zh-CN');
      assert.equal(doc.title, '投递档案');
      assert.equal(doc.charset, 'UTF-8');
      assert.equal(doc.heading, '投递档案');
      assert.equal(doc.subtitle, '只保存在这台设备的应用数据目录，不上传服务器。桌面端「一键填写」用的就是这份档案。');
      assert.deepEqual(doc.inputs, FIELDS.map(([, id, label, ph]) => [id, label, ph, 'off', 'text']));
      assert.equal(doc.button, '保存');
      assert.deepEqual(doc.check, ['checkbox', '一键填写使用 AI 生成填写计划']);
      assert.equal(doc.note, '开启后「一键填写」把表单大纲发给服务器生成填写计划（服务器侧有额度和开关）； 关闭后只用本机规则匹配，不调用 AI。默认开启。');
      assert.deepEqual(doc.order, ['h1', 'p', ...FIELDS.map((f) => f[1]), 'save', 'status', 'f-fill-ai', 'div', 'settings-status']);
    } finally { await t.close(); }
  });
});

describe('loading', () => {
  test('300 ms after load asks for the profile, then the settings, through hidden iframes removed after 3 s', async () => {
    const t = await openProfile({ settle: false, clock: true });
    try {
      const { page } = t;
      const frames = () => page.evaluate(() => [...document.querySelectorAll('iframe')].map((f) => ({
        parent: f.parentElement === document.documentElement, hidden: getComputedStyle(f).display === 'none', src: f.src })));
      assert.deepEqual(await inputValues(page), FIELDS.map(() => ''));
      assert.equal(await checked(page), false);
      await page.clock.runFor(299);
      assert.deepEqual(await frames(), []);
      await page.clock.runFor(1);
      const sent = await frames();
      assert.deepEqual(sent.map((f) => [f.parent, f.hidden]), [[true, true], [true, true]]);
      assert.deepEqual(sent.map((f) => f.src), [
        `${t.server.origin}${HOOK_PATH}?action=profile-get-tab`,
        `${t.server.origin}${HOOK_PATH}?action=settings-get`,
      ]);
      await t.waitForHook((h) => h.action === 'settings-get');
      assert.deepEqual(t.hooks.map((h) => h.params), [{ action: 'profile-get-tab' }, { action: 'settings-get' }]);
      await page.clock.runFor(2999);
      assert.equal((await frames()).length, 2);
      await page.clock.runFor(1);
      assert.deepEqual(await frames(), []);
    } finally { await t.close(); }
  });
});

describe('the pushed profile', () => {
  test('fills the eight inputs; numbers become text, falsy values and missing keys stay empty', async () => {
    const t = await openProfile();
    try {
      await run(t.page, native.setProfile(JSON.stringify(stored())));
      assert.deepEqual(await inputValues(t.page),
        ['林晓舟', '13800001234', 'xiaozhou.lin@example.com', '示例大学', '计算机科学与技术', '硕士', '杭州', '']);
      assert.equal(await statusText(t.page), '');

      await run(t.page, native.setProfile('{"name":0,"phone":false,"email":"","school":null,"city":"苏州"}'));
      assert.deepEqual(await inputValues(t.page), ['', '', '', '', '', '', '苏州', '']);
    } finally { await t.close(); }
  });

  test('markup in a value is shown as text and never becomes an element', async () => {
    const t = await openProfile();
    try {
      const markup = '<img src=x onerror="window.__ran=1"><b>粗</b>';
      await run(t.page, native.setProfile(JSON.stringify({ name: markup, city: '</script><script>window.__ran=2</script>' })));
      const state = await t.page.evaluate(() => ({
        name: document.getElementById('f-name').value,
        city: document.getElementById('f-city').value,
        extra: document.querySelectorAll('img, b').length,
        ran: window.__ran ?? null,
      }));
      assert.deepEqual(state, { name: markup, city: '</script><script>window.__ran=2</script>', extra: 0, ran: null });
    } finally { await t.close(); }
  });

  test('an empty or non-object profile empties the inputs and says there is none yet; a later profile keeps that line', async () => {
    for (const value of ['{}', 'null', '"林晓舟"', '42', '[]']) {
      const t = await openProfile();
      try {
        await run(t.page, native.setProfile('{"name":"旧值","city":"旧城"}'));
        await run(t.page, native.setProfile(value));
        assert.deepEqual(await inputValues(t.page), FIELDS.map(() => ''), value);
        assert.equal(await statusText(t.page), NO_PROFILE, value);
        await run(t.page, native.setProfile('{"name":"林晓舟"}'));
        assert.equal(await t.page.inputValue('#f-name'), '林晓舟');
        assert.equal(await statusText(t.page), NO_PROFILE, value);
      } finally { await t.close(); }
    }
  });
});

// Every refresh pushes the stored profile again (a save of the service page, the AI switch): what the
// user typed and has not saved stays in its input, the other inputs and the untouched keys follow the
// push, and a save sends the typing with the newest of the rest.
describe('typing not yet saved', () => {
  test('survives every push; the inputs not typed in and the untouched keys follow the push', async () => {
    const t = await openProfile();
    try {
      const { page } = t;
      await run(page, native.setProfile(JSON.stringify(stored())));
      await page.fill('#f-name', '林小舟');
      await page.fill('#f-city', '');
      // The AI switch's refresh pushes the same profile; the service page's save pushes a changed one.
      await run(page, native.setProfile(JSON.stringify(stored())));
      const changed = { ...stored(), phone: '13900005678', name: '林晓舟（服务）', city: '上海', links: ['https://x.example/'] };
      await run(page, native.setProfile(JSON.stringify(changed)));
      assert.deepEqual(await inputValues(page),
        ['林小舟', '13900005678', 'xiaozhou.lin@example.com', '示例大学', '计算机科学与技术', '硕士', '', '']);

      const sent = await save(t);
      const expected = { ...changed, name: '林小舟' };
      delete expected.city;
      delete expected.gender;  // null: its input is empty
      assert.deepEqual(sent, expected);
    } finally { await t.close(); }
  });

  test('once saved it follows later pushes again; a failed save keeps it', async () => {
    const t = await openProfile();
    try {
      const { page } = t;
      await run(page, native.setProfile('{"name":"林晓舟","city":"杭州"}'));
      await page.fill('#f-name', '  林小舟 ');
      const sent = await save(t);
      assert.equal(sent.name, '林小舟');
      // The save's own refresh, then its answer: the input holds what was stored.
      await run(page, native.setProfile(JSON.stringify(sent)));
      await run(page, native.profileSaved('ok'));
      assert.equal(await page.inputValue('#f-name'), '林小舟');
      await run(page, native.setProfile('{"name":"林一舟","city":"杭州"}'));
      assert.equal(await page.inputValue('#f-name'), '林一舟');

      await page.fill('#f-city', '宁波');
      await save(t);
      await run(page, native.profileSaved('error'));
      await run(page, native.setProfile('{"name":"林一舟","city":"杭州"}'));
      assert.deepEqual((await inputValues(page)).slice(0, 7), ['林一舟', '', '', '', '', '', '宁波']);
    } finally { await t.close(); }
  });
});

describe('saving', () => {
  test('sends the whole received profile with the eight keys taken from the inputs', async () => {
    const t = await openProfile();
    try {
      const { page } = t;
      await run(page, native.setProfile(JSON.stringify(stored())));
      await page.fill('#f-name', '  林小舟\t');
      await page.fill('#f-city', '');
      await page.fill('#f-major', '   ');
      await page.fill('#f-gender', '女');

      const sent = await save(t);
      const expected = stored();
      expected.name = '林小舟';
      expected.phone = '13800001234';
      delete expected.city;
      delete expected.major;
      expected.gender = '女';
      assert.deepEqual(sent, expected);
      // Keys keep the order they had; the untouched ones come back exactly, falsy ones included.
      assert.deepEqual(Object.keys(sent), Object.keys(expected));
      for (const key of ['education', 'internships', 'certificates', 'links', 'expected_salary', 'open_to_relocation', 'birth']) {
        assert.deepEqual(sent[key], stored()[key], key);
      }

      // The received profile is not changed by a save: the emptied city can be given again.
      await page.fill('#f-city', '宁波');
      const again = await save(t);
      assert.equal(again.city, '宁波');
      assert.equal(again.major, undefined);
      assert.deepEqual(again.education, stored().education);
    } finally { await t.close(); }
  });

  test('characters that mean something in a URL reach the native side unchanged', async () => {
    const t = await openProfile();
    try {
      await run(t.page, native.setProfile('{"hobby":"跑步 & 摄影 #1","note":"a+b=c%20?"}'));
      const value = '李 雷&action=settings-set#frag+%2B=?';
      await t.page.fill('#f-name', value);
      const sent = await save(t);
      assert.deepEqual(sent, { hobby: '跑步 & 摄影 #1', note: 'a+b=c%20?', name: value });
    } finally { await t.close(); }
  });

  test('before any profile arrives, only the filled inputs are sent', async () => {
    const t = await openProfile();
    try {
      await t.page.fill('#f-email', 'new@example.com');
      assert.deepEqual(await save(t), { email: 'new@example.com' });
    } finally { await t.close(); }
  });

  test('the answer sets the status line: saved for ok, failed for anything else', async () => {
    const t = await openProfile();
    try {
      await run(t.page, native.setProfile('{}'));
      for (const [answer, text] of [['ok', SAVED_OK], ['error', FAILED], ['ok', SAVED_OK], ['OK', FAILED]]) {
        await run(t.page, native.profileSaved(answer));
        assert.equal(await statusText(t.page), text, answer);
      }
      assert.equal(await settingsStatus(t.page), '');
    } finally { await t.close(); }
  });
});

describe('the AI switch', () => {
  test('takes the stored setting only from a boolean "fill_ai" and sends nothing for it', async () => {
    const t = await openProfile();
    try {
      const cases = [
        ['{"fill_ai":true}', true],
        ['{"fill_ai":"false"}', true],
        ['{"fill_ai":0}', true],
        ['{}', true],
        ['null', true],
        ['[false]', true],
        ['{"fill_ai":false}', false],
        ['{"fill_ai":1}', false],
        ['{"fill_ai":null}', false],
        ['{"fill_ai":true,"theme":"dark"}', true],
      ];
      for (const [arg, want] of cases) {
        await run(t.page, native.settings(arg));
        assert.equal(await checked(t.page), want, arg);
      }
      // A toggle after the settings sends its hook, and it is the first to arrive: none was sent
      // for the settings before it.
      await t.page.locator('#f-fill-ai').click();
      await t.waitForHook((h) => h.action === 'settings-set');
      assert.deepEqual(t.hooks.map((h) => h.params), [{ action: 'settings-set', fill_ai: 'false' }]);
    } finally { await t.close(); }
  });

  test('toggling sends settings-set with fill_ai, from the box and from its label', async () => {
    const t = await openProfile();
    try {
      const { page } = t;
      await run(page, native.settings('{"fill_ai":true}'));
      await page.locator('#f-fill-ai').click();
      await t.waitForHook((h) => h.action === 'settings-set');
      await page.getByText('一键填写使用 AI 生成填写计划').click();
      await t.waitForHook((h) => h.params.fill_ai === 'true');
      assert.deepEqual(t.hooks.map((h) => [h.path, h.params]), [
        [HOOK_PATH, { action: 'settings-set', fill_ai: 'false' }],
        [HOOK_PATH, { action: 'settings-set', fill_ai: 'true' }],
      ]);
    } finally { await t.close(); }
  });

  test('the answer sets the settings status line only', async () => {
    const t = await openProfile();
    try {
      for (const [answer, text] of [['ok', '设置已保存 ✓'], ['error', FAILED], ['ok', '设置已保存 ✓'], ['', FAILED]]) {
        await run(t.page, native.settingsSaved(answer));
        assert.equal(await settingsStatus(t.page), text, answer);
      }
      assert.equal(await statusText(t.page), '');
    } finally { await t.close(); }
  });
});

describe('look', () => {
  test('light and dark colour schemes', async () => {
    const cases = [
      ['light', { body: 'rgb(248, 249, 250)', text: 'rgb(32, 33, 36)', input: 'rgb(255, 255, 255)', border: 'rgb(218, 220, 224)' }],
      ['dark', { body: 'rgb(30, 31, 32)', text: 'rgb(232, 234, 237)', input: 'rgb(45, 46, 48)', border: 'rgb(95, 99, 104)' }],
    ];
    for (const [scheme, want] of cases) {
      const t = await openProfile({ colorScheme: scheme, viewport: { width: 1024, height: 630 } });
      try {
        const got = await t.page.evaluate(() => {
          const s = (sel) => getComputedStyle(document.querySelector(sel));
          const wrap = document.querySelector('.wrap').getBoundingClientRect();
          const box = document.getElementById('f-fill-ai').getBoundingClientRect();
          return {
            body: s('body').backgroundColor, text: s('body').color,
            input: s('#f-name').backgroundColor, border: s('#f-name').borderTopColor,
            button: [s('#save').backgroundColor, s('#save').color, s('#save').borderRadius],
            wrap: [wrap.width, wrap.left + wrap.width / 2], boxWidth: box.width,
          };
        });
        assert.deepEqual({ body: got.body, text: got.text, input: got.input, border: got.border }, want, scheme);
        assert.deepEqual(got.button, ['rgb(26, 115, 232)', 'rgb(255, 255, 255)', '999px']);
        assert.deepEqual(got.wrap, [520, 512]);
        assert.ok(got.boxWidth < 30, `checkbox ${got.boxWidth}px wide`);
      } finally { await t.close(); }
    }
  });

  test('screenshot of a filled, saved page', async () => {
    const t = await openProfile({ viewport: { width: 1024, height: 900 } });
    try {
      await run(t.page, native.setProfile(storedText));
      await run(t.page, native.settings('{"fill_ai":true}'));
      await run(t.page, native.profileSaved('ok'));
      await run(t.page, native.settingsSaved('ok'));
      await t.page.locator('#f-email').focus();
      await fs.mkdir(path.join(REPO_ROOT, 'build'), { recursive: true });
      await t.page.screenshot({ path: path.join(REPO_ROOT, 'build/profile-page.png'), fullPage: true });
    } finally { await t.close(); }
  });
});
