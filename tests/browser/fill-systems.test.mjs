// The fill on structures of application systems that no component library names (fixtures/systems,
// our own scripts and markup): date boxes owned by a picker script that keeps its own state, and
// option layers whose lists load late, are drawn as radio circles or list items, are committed by
// the layer's 确定 or searched on the server as the layer's search box is typed into.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript, PROFILE } from './support/fill-page.mjs';
import { NATIVE_STUB, pressAndWait } from './support/fill-corpus.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const DIR = 'tests/browser/fixtures/systems';

async function openSystem(path, pages = {}) {
  const t = await newPage(browser, { dir: DIR, path, pages, viewport: { width: 1000, height: 900 } });
  t.errors = [];
  t.page.on('pageerror', (e) => t.errors.push(String(e)));
  await t.page.addScriptTag({ content: injectionScript(PROFILE) + NATIVE_STUB });
  return t;
}

// The review rows by label: "section · label — state（reason）" gives { label: state }.
const states = (rows) => Object.fromEntries(rows.map((r) => {
  const m = /(?:· )?([^·—]+?) — (已填|未填|需补充|不确定)/.exec(r.text);
  return m ? [m[1].trim(), m[2]] : [r.text, '?'];
}));

// Runs actions on fields named by their labels: [{label, ...action}] → the step results.
const runByLabel = (page, actions) => page.evaluate(async ({ actions, profile }) => {
  const exec = window.__zorvelExec;
  const { fields } = exec.scan();
  exec._runner.setRawProfile(profile);
  const out = [];
  for (const { label, ...a } of actions) {
    const f = fields.find((x) => x.label === label);
    if (!f) { out.push({ ok: false, reason: 'no field ' + label }); continue; }
    const r = await exec.run({ fieldId: f.id, field: f, ...a }, profile);
    delete r.dlg;
    out.push(r);
  }
  return out;
}, { actions, profile: PROFILE });

describe('date boxes owned by a picker script', () => {
  test('the whole fill: each picker keeps the date in its own state, none pressed to submit', async () => {
    const t = await openSystem('/apply-dates.html');
    try {
      const r = await pressAndWait(t.page);
      // The picker's own state holds the date, and the box shows it in the picker's format.
      assert.deepEqual(r.model, {
        name: '林晓舟', birth: '2002-03-14', start: '2023-09', end: '2026/06', shown: ['2002-03-14', '2023-09', '2026/06'],
      });
      assert.deepEqual(states(r.rows), { 姓名: '已填', 出生日期: '已填', 入学时间: '已填', 毕业时间: '已填' });
      assert.equal(await t.page.evaluate(() => window.__submitted || 0), 0);
      // No panel is left open over the form.
      assert.deepEqual(await t.page.evaluate(() => window.__zorvelExec._date.datePanels(null).length), 0);
      assert.deepEqual(t.errors, []);
    } finally { await t.close(); }
  });

  // [name, picker options, box preset, action, the picker's state (in its format) and the box after, result]
  const rows = [
    ['parsed on keyup: typed as keys', { mode: 'keys', format: 'yyyy-mm-dd' }, '',
      { op: 'fill', value: '2002-03-14', source_ref: 'birth' }, '2002-03-14', '2002-03-14', true],
    ['parsed on blur in its own format: picked in its panel', { mode: 'blur', format: 'yyyy/mm/dd' }, '',
      { op: 'fill', value: '2002-03-14', source_ref: 'birth' }, '2002/03/14', '2002/03/14', true],
    ['kept only on the panel\'s 确定', { mode: 'confirm', format: 'yyyy-mm' }, '',
      { op: 'select', value: '2019-09', source_ref: 'education[1].start' }, '2019-09', '2019-09', true],
    // A calendar of days for a value without one: no day is made up, and nothing stays behind
    // (the blur picker would have put today's date there).
    ['a calendar for a year and month: left empty', { mode: 'blur', format: 'yyyy-mm-dd' }, '',
      { op: 'fill', value: '2019-09', source_ref: 'education[1].start' }, null, '', false],
    ['a calendar for a year and month, parsed on keyup: left empty', { mode: 'keys', format: 'yyyy-mm-dd' }, '',
      { op: 'fill', value: '2019-09', source_ref: 'education[1].start' }, null, '', false],
    // The page's own date in the box, which the fill cannot replace: it stays as the page put it.
    ['the page\'s own date that cannot be replaced stays', { mode: 'keys', format: 'yyyy-mm-dd' }, '2026-12-01',
      { op: 'fill', value: '2019-09', source_ref: 'education[1].start' }, '2026-12-01', '2026-12-01', false],
  ];
  for (const [name, opt, preset, action, state, shown, ok] of rows) {
    test(name, async () => {
      const html = `<!doctype html><meta charset="utf-8"><title>应聘登记表</title><body><form onsubmit="return false">
        <div><label for="d">入学时间</label> <input id="d" value="${preset}" autocomplete="off"></div>
        <div><label for="n">姓名</label> <input id="n"></div></form>
        <script src="pickers.js"></script><script>bindPicker(document.getElementById('d'), ${JSON.stringify(opt)});</script></body>`;
      const t = await openSystem('/one.html', { '/one.html': html });
      try {
        const [r] = await runByLabel(t.page, [{ label: '入学时间', ...action }]);
        assert.equal(r.ok, ok, JSON.stringify(r));
        const after = await t.page.evaluate(() => ({ state: window.__pickers.d.state(), shown: document.getElementById('d').value }));
        assert.deepEqual(after, { state, shown });
        if (!ok) assert.ok(!/2026-12-17|2026\/12\/17/.test(after.shown), 'no date of the picker\'s own making stays');
        assert.deepEqual(await t.page.evaluate(() => window.__zorvelExec._date.datePanels(null).length), 0);
      } finally { await t.close(); }
    });
  }
});

describe('option layers of application systems', () => {
  test('the whole fill: late lists, radio circles, 确定, a server search; a layer that never lists is left at once', async () => {
    const t = await openSystem('/apply-layers.html');
    try {
      const r = await pressAndWait(t.page);
      assert.deepEqual(r.model, {
        name: '林晓舟', nameCode: undefined, political: '共青团员', politicalCode: '03', nation: '', nationCode: '',
        degree: '硕士研究生', degreeCode: 'ss', school: '示例大学', schoolCode: '10001',
      });
      const s = states(r.rows);
      assert.deepEqual([s.姓名, s.政治面貌, s.最高学历, s.毕业院校], ['已填', '已填', '已填', '已填']);
      assert.notEqual(s.民族, '已填');
      const left = await t.page.evaluate(() => ({
        // The layer that never lists its options is opened once (no second try waits for it again)
        // and every layer is closed again: nothing covers the form.
        nationOpened: window.__layers.nation.opened,
        fixed: Array.from(document.body.children).filter((e) => !e.hasAttribute('data-zorvel-ui') && getComputedStyle(e).position === 'fixed').length,
        submitted: window.__submitted || 0,
      }));
      assert.deepEqual(left, { nationOpened: 1, fixed: 0, submitted: 0 });
      assert.deepEqual(t.errors, []);
    } finally { await t.close(); }
  });

  // [name, action, the box and its code after, ok]
  const rows = [
    ['a school the server lists', { label: '毕业院校', op: 'select', value: '东湖理工学院', source_ref: 'education[1].school' }, ['东湖理工学院', '10004'], true],
    ['a school the server does not know', { label: '毕业院校', op: 'select', value: '北方大学', source_ref: 'school' }, ['', ''], false],
    ['an option the late list does not hold', { label: '最高学历', op: 'select', value: '中专', source_ref: 'degree' }, ['', ''], false],
  ];
  for (const [name, action, want, ok] of rows) {
    test(name, async () => {
      const t = await openSystem('/apply-layers.html');
      try {
        const [r] = await runByLabel(t.page, [action]);
        assert.equal(r.ok, ok, JSON.stringify(r));
        const id = action.label === '毕业院校' ? 'school' : 'degree';
        const after = await t.page.evaluate((id) => [document.getElementById(id).value, window.__layers[id].code(),
          Array.from(document.body.children).filter((e) => !e.hasAttribute('data-zorvel-ui') && getComputedStyle(e).position === 'fixed').length], id);
        assert.deepEqual(after, [...want, 0]);
      } finally { await t.close(); }
    });
  }
});
