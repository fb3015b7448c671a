// The action runner on pages built with the real component libraries (element-ui on Vue 2.7,
// element-plus and vant on Vue 3, ant-design-vue 4, view-design 4), loaded from node_modules as
// their browser builds: text, selects (filterable too), month and date pickers, a range picker
// and a cascader are operated by script events alone and read back from the component's own
// model; the page's 下一步 and submit buttons beside them are never pressed.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../support/chromium.mjs';
import { openWidgets, runByLabel, model, pressed, PROFILE } from './support/widgets.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// The profile of these pages: the shared one, with a region for the cascaders and, for the
// libraries whose ranges want days, days on the education dates.
const profile = (extra = {}) => ({ ...structuredClone(PROFILE), region: '浙江省/杭州市/西湖区', ...extra });
const withDays = () => {
  const p = profile();
  p.education[1].start = '2019-09-01';
  p.education[1].end = '2023-06-30';
  return p;
};

const TEXT = { label: '姓名', op: 'fill', value: '林晓舟', source_ref: 'name' };
const GENDER = { label: '性别', op: 'select', kind: 'radio', value: '女', source_ref: 'gender' };
const DEGREE = { label: '学历', op: 'select', value: '硕士', source_ref: 'degree' };
const CITY = { label: '期望城市', op: 'select', value: '上海', source_ref: 'expected_city' };
const START = { label: '入学时间', op: 'select', value: '2019-09', source_ref: 'education[1].start' };
const BIRTH = { label: '出生日期', op: 'select', value: '2002-03-14', source_ref: 'birth' };
const RANGE_START = { label: '在校时间', op: 'select', value: '2019-09', source_ref: 'education[1].start' };
const RANGE_END = { label: '在校时间#1', op: 'select', value: '2023-06', source_ref: 'education[1].end' };
const AREA = { label: '所在地区', op: 'select', value: '浙江省/杭州市/西湖区', source_ref: 'region' };

// Per library: the actions (in page order), the model they must leave, and which steps find the
// range end already shown (picked together with its start).
const CASES = [
  {
    lib: 'element-ui', profile: profile(),
    actions: [TEXT, GENDER, DEGREE, CITY, START, BIRTH, RANGE_START, RANGE_END, { ...AREA, kind: 'cascader' }],
    model: { name: '林晓舟', gender: '女', degree: '硕士', degreeKind: '', city: '上海', start: '2019-09', birth: '2002-03-14', grad: '', range: ['2019-09', '2023-06'], range2: [], area: ['浙江省', '杭州市', '西湖区'] },
    already: [7],
  },
  {
    lib: 'element-plus', profile: profile(),
    actions: [TEXT, DEGREE, CITY, START, BIRTH, RANGE_START, RANGE_END, AREA],
    model: { name: '林晓舟', degree: '硕士', city: '上海', start: '2019-09', birth: '2002-03-14', range: ['2019-09', '2023-06'], area: ['浙江省', '杭州市', '西湖区'] },
    already: [6],
  },
  {
    lib: 'ant-design', profile: profile(),
    actions: [TEXT, GENDER, DEGREE, CITY, START, BIRTH, RANGE_START, RANGE_END, AREA],
    model: { name: '林晓舟', gender: '女', degree: '硕士', city: '上海', start: '2019-09', birth: '2002-03-14', range: ['2019-09', '2023-06'], area: ['浙江省', '杭州市', '西湖区'] },
    already: [7],
  },
  {
    // iView's plain select keeps no input of its own: it is named by selector. Its date range is
    // one input whose panel wants days.
    lib: 'iview', profile: withDays(),
    actions: [TEXT, { ...DEGREE, label: '姓名', target: { sel: '.ivu-select-selection', nth: 0 }, fieldId: undefined }, CITY, START, BIRTH,
      { ...RANGE_START, value: '2019-09-01' }, AREA],
    model: { name: '林晓舟', degree: '硕士', city: '上海', start: '2019-09', birth: '2002-03-14', range: ['2019-09-01', '2023-06-30'], area: ['浙江省', '杭州市', '西湖区'] },
    already: [],
  },
  {
    // Vant's pickers keep a choice only once their own 确认 is pressed.
    lib: 'vant', profile: profile(),
    actions: [TEXT, DEGREE, START, BIRTH, AREA],
    model: { name: '林晓舟', degree: '硕士', start: '2019-09', birth: '2002-03-14', area: '浙江省/杭州市/西湖区' },
    already: [],
  },
];

// A place the profile writes as its whole path run together, with or without the administrative
// suffixes: the cascader is still picked level by level.
describe('cascaders: a path written run together', () => {
  const rows = [
    // [library, value, the area model after the fill]
    ['element-ui', '浙江省杭州市西湖区', ['浙江省', '杭州市', '西湖区']],
    ['ant-design', '浙江杭州西湖区', ['浙江省', '杭州市', '西湖区']],
    ['vant', '浙江省杭州市西湖区', '浙江省/杭州市/西湖区'],
  ];
  for (const [lib, value, area] of rows) {
    test(`${lib}: ${value}`, async () => {
      const t = await openWidgets(browser, lib);
      try {
        const [r] = await runByLabel(t.page, [{ ...AREA, value, kind: lib === 'vant' ? undefined : 'cascader' }], profile({ region: value }));
        assert.deepEqual([r.ok, r.method], [true, 'js'], JSON.stringify(r));
        assert.deepEqual((await model(t.page)).area, area);
      } finally {
        await t.close();
      }
    });
  }
});

describe('real component libraries: every widget by script events, read back from the model', () => {
  for (const c of CASES) {
    test(c.lib, async () => {
      const t = await openWidgets(browser, c.lib);
      try {
        const results = await runByLabel(t.page, c.actions, c.profile);
        results.forEach((r, i) => {
          assert.equal(r.ok, true, `${c.lib} step ${i} (${c.actions[i].label}): ${JSON.stringify(r)}`);
          assert.equal(r.method, 'js', `${c.lib} step ${i} needed no trusted input`);
          assert.equal(!!r.already, c.already.includes(i), `${c.lib} step ${i} already`);
        });
        assert.deepEqual(await model(t.page), c.model);
        assert.deepEqual(await pressed(t.page), { submit: 0, next: 0 });
        // No step asked the native side for anything, and no panel is left open.
        assert.deepEqual(await t.page.evaluate(() => window.__nativeAsked), []);
        assert.deepEqual(await t.page.evaluate(() => window.__zorvelExec._date.datePanels(null).length), 0);
      } finally {
        await t.close();
      }
    });
  }
});

describe('a picker of more columns than the value has parts is cancelled, never confirmed', () => {
  // Vant's date pickers keep whatever an untouched column shows once 确认 is pressed: a year and
  // month on a year/month/day picker would become the first of the month.
  const cases = [
    ['a year and month on a year/month/day picker', { ...BIRTH, value: '2002-03' }, 'birth', /档案只有年月（不编造日）/],
    ['a year alone on a year/month picker', { ...START, value: '2019' }, 'start', /档案只有年份（不编造月）/],
  ];
  for (const [name, action, key, why] of cases) {
    test(`vant: ${name}`, async () => {
      const t = await openWidgets(browser, 'vant');
      try {
        const [r] = await runByLabel(t.page, [action], profile());
        assert.equal(r.ok, false, JSON.stringify(r));
        assert.match(r.reason, why);
        assert.equal((await model(t.page))[key], '');
        assert.deepEqual(await pressed(t.page), { submit: 0, next: 0 });
        assert.deepEqual(await t.page.evaluate(() => window.__zorvelExec._date.datePanels(null).length), 0);
      } finally {
        await t.close();
      }
    });
  }
});
