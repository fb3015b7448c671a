// Subforms laid out as grids of plain elements, scanned and planned in Chromium (the dry run) and
// filled by the whole one-click fill: a header row of column names over rows of unlabelled
// controls, whatever the elements (flex rows of divs, lists of items, floated columns, a CSS grid
// that draws its rows only). Each control is named by the header cell over it, each row is an
// entry of its list, and a grid whose columns do not line up with its header names nothing.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { newPage } from '../support/chromium.mjs';
import { launchBrowser, openForm, dryRun, injectionScript } from './support/fill-page.mjs';
import { pressAndWait, NATIVE_STUB } from './support/fill-corpus.mjs';
import { fillForm } from './support/form-fill.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Stored as a profile editor keeps it: the earliest entry first.
const PROFILE = {
  name: '林晓舟', phone: '13800001234',
  education: [
    { school: '东湖理工学院', major: '计算机科学与技术', degree: '本科', start: '2019-09', end: '2023-06' },
    { school: '示例大学', major: '软件工程', degree: '硕士', start: '2023-09', end: '2026-06' }],
  internships: [
    { company: '北辰数据', role: '数据分析实习生', start: '2024-07', end: '2024-08' },
    { company: '青禾科技', role: '后端开发实习生', start: '2025-07', end: '2025-09' }],
  projects: [{ name: '校园二手平台', role: '后端负责人' }, { name: '课程推荐系统', role: '算法开发' }],
  awards: [{ name: '校级一等奖学金', date: '2024-10' }, { name: '数学建模竞赛二等奖', date: '2025-05' }],
};

const page = (body) => `<!doctype html><meta charset="utf-8"><style>body{font:14px sans-serif;width:900px}
  .flex-row{display:flex}.flex-row>div{width:160px;padding:4px}.flex-row input{width:140px}
  .lst{display:flex;list-style:none;margin:0;padding:0}.lst>li{width:180px}.lst input{width:160px}
  .bs-row:after{content:"";display:table;clear:both}.col-6{float:left;width:50%;box-sizing:border-box;padding:0 8px}.col-6 input{width:100%;box-sizing:border-box}
  .css-grid{display:grid;grid-template-columns:200px 200px;gap:6px}
  .skew{display:flex}.skew>div{width:100px}.skew.rows>div:first-child{width:150px}.skew input{width:90px}
</style><body>${body}</body>`;
const item = (label, input = '<input type="text">') =>
  `<div class="el-form-item"><label class="el-form-item__label">${label}</label><div class="el-form-item__content">${input}</div></div>`;
const box = () => '<div class="el-input"><input type="text" class="el-input__inner"></div>';
const flexGrid = (cols, rows) => `<div class="grid"><div class="flex-row head">${cols.map((c) => `<div>${c}</div>`).join('')}<div>操作</div></div>` +
  `<div class="flex-row">${'<div><input type="text"></div>'.repeat(cols.length)}<div><a href="javascript:;">删除</a></div></div>`.repeat(rows) + '</div>';

// The dry run of an inline page: per field [section, label, the value planned or null].
async function planInline(body) {
  const t = await openForm(browser, { pages: { '/index.html': page(body) } });
  try {
    const r = await dryRun(t.page, PROFILE);
    const value = new Map(r.plan.actions.filter((a) => a.fieldId).map((a) => [a.fieldId, a.value]));
    return { fields: r.scan.fields.map((f) => [f.section, f.label, value.get(f.id) ?? null]), status: r.plan.status };
  } finally {
    await t.close();
  }
}

describe('grids of plain elements: each control named by its column, each row an entry', () => {
  const name = [['基本信息', '姓名', '林晓舟']];
  // [what, markup after the applicant's name, the grid's fields' [section, label, value planned]]
  const cases = [
    ['flex rows of divs under a heading, a column of delete links', '<h3 class="section-title">教育经历</h3>' + flexGrid(['学校名称', '专业', '学历'], 2),
      [['教育经历', '学校名称', '东湖理工学院'], ['教育经历', '专业', '计算机科学与技术'], ['教育经历', '学历', '本科'],
        ['教育经历', '学校名称', '示例大学'], ['教育经历', '专业', '软件工程'], ['教育经历', '学历', '硕士']]],
    ['a head list and a body of row lists with wrapped boxes, in a form item named by its list', item('实习经历',
      `<div class="sub"><div class="sub-head"><ul class="lst"><li><span>公司名称</span></li><li><span>*</span>职位</li></ul></div>` +
      `<div class="sub-body">${`<ul class="lst"><li>${box()}</li><li>${box()}</li></ul>`.repeat(2)}</div></div>`),
    [['实习经历', '公司名称', '北辰数据'], ['实习经历', '职位', '数据分析实习生'], ['实习经历', '公司名称', '青禾科技'], ['实习经历', '职位', '后端开发实习生']]],
    ['floated columns of a bootstrap-like grid, bold header texts', '<h3 class="section-title">获奖情况</h3>' +
      '<div class="bs-row"><div class="col-6"><strong>奖项名称</strong></div><div class="col-6"><strong>获奖时间</strong></div></div>' +
      '<div class="bs-row"><div class="col-6"><input type="text"></div><div class="col-6"><input type="text"></div></div>',
    [['获奖情况', '奖项名称', '校级一等奖学金'], ['获奖情况', '获奖时间', '2024-10']]],
    ['a CSS grid that draws its rows only', '<h3 class="section-title">项目经历</h3><div class="css-grid"><div>项目名称</div><div>担任角色</div>' +
      '<div><input type="text"></div><div><input type="text"></div><div><input type="text"></div><div><input type="text"></div></div>',
    [['项目经历', '项目名称', '校园二手平台'], ['项目经历', '担任角色', '后端负责人'], ['项目经历', '项目名称', '课程推荐系统'], ['项目经历', '担任角色', '算法开发']]],
    // The row's first cell is wider than the header's: the second box lies half under 专业 and
    // half under 学历, so no column is read.
    ['columns that do not line up with the header name nothing', '<h3 class="section-title">教育经历</h3><div class="skew">' +
      '<div>学校名称</div><div>专业</div><div>学历</div></div><div class="skew rows"><div><input type="text"></div><div><input type="text"></div></div>',
    [['教育经历', '', null], ['教育经历', '', null]]],
    ['a row of labelled cells is no grid: each keeps its own label', '<h3 class="section-title">教育经历</h3><div class="flex-row"><div>学校名称</div><div>专业</div></div>' +
      '<div class="flex-row"><div><label>学历</label><input type="text"></div><div><label>入学时间</label><input type="text"></div></div>',
    [['教育经历', '学历', '本科'], ['教育经历', '入学时间', '2019-09']]],
  ];
  for (const [what, body, want] of cases) {
    test(what, async () => {
      const r = await planInline('<h3 class="section-title">基本信息</h3>' + item('姓名') + body);
      assert.deepEqual(r.fields, [...name, ...want], JSON.stringify(r.status));
      // A control no column names says why it stays empty.
      for (const st of r.status.filter((x) => !x.label)) assert.equal(st.reason, '表格的列与表头对不上，未填');
    });
  }
});

describe('a grid\'s own add button, filled by the whole fill', () => {
  const row = '<div class="flex-row r"><div><input type="text"></div><div><input type="text"></div><div><a href="javascript:;">删除</a></div></div>';
  const grid = '<div class="el-form-item"><label class="el-form-item__label">实习经历</label><div class="el-form-item__content">' +
    `<div class="grid" id="grid"><div class="flex-row head"><div>公司名称</div><div>职位</div><div>操作</div></div>${row}</div>` +
    '<button type="button" id="add">+ 添加一行</button></div></div>';
  const style = '<style>.flex-row{display:flex}.flex-row>div{width:160px;padding:4px}.flex-row input{width:140px}</style>';
  const MODEL = 'window.__model=function(){return Array.prototype.map.call(document.querySelectorAll("#grid .r"),function(r){' +
    'return Array.prototype.map.call(r.querySelectorAll("input"),function(i){return i.value;});});};';
  const ADDS = 'document.getElementById("add").onclick=function(){var g=document.getElementById("grid");g.appendChild(g.querySelector(".r").cloneNode(true));};';
  // [case, the page's script, the rows' values, the review rows of the list]
  const cases = [
    ['the add button in the grid\'s form item adds the second row, each row its entry', MODEL + ADDS,
      [['北辰数据', '数据分析实习生'], ['青禾科技', '后端开发实习生']],
      ['● 实习经历 第1条 · 公司名称 — 已填', '● 实习经历 第1条 · 职位 — 已填', '● 实习经历 第2条 · 公司名称 — 已填', '● 实习经历 第2条 · 职位 — 已填']],
    ['an add that brings no row: the entry is listed 需补充 with the reason', MODEL,
      [['北辰数据', '数据分析实习生']],
      ['● 实习经历 第2条 — 需补充（「添加」没出现新输入框，请手动添加）', '● 实习经历 · 公司名称 — 已填', '● 实习经历 · 职位 — 已填']],
  ];
  for (const [what, script, model, rows] of cases) {
    test(what, async () => {
      const { t, got } = await fillForm(browser, style + '<div class="form-item"><label>姓名</label><input type="text"></div>' + grid, script, PROFILE);
      try {
        assert.deepEqual(got.model, model);
        assert.deepEqual(got.rows.filter((r) => r.text.includes('实习经历')).map((r) => r.text), rows);
        assert.deepEqual(got.clicks, { submit: 0, next: 0 });
      } finally { await t.close(); }
    });
  }
});

describe('list entries on a mobile page of vant cards', () => {
  // The add button under the last card reads 添加一条, drawn by vant inside a block of the page's.
  // [case, the page's query, the entries the page holds, the review rows of the list]
  const cases = [
    ['添加一条 adds the second card and the fill takes it', '',
      [{ company: '北辰数据', role: '数据分析实习生' }, { company: '青禾科技', role: '后端开发实习生' }],
      ['● 实习经历 第1条 · 公司名称 — 已填', '● 实习经历 第1条 · 职位 — 已填', '● 实习经历 第2条 · 公司名称 — 已填', '● 实习经历 第2条 · 职位 — 已填']],
    ['an add button that adds nothing: the second entry is listed 需补充', '?broken=1',
      [{ company: '北辰数据', role: '数据分析实习生' }],
      ['● 实习经历 第2条 — 需补充（「添加」没出现新输入框，请手动添加）', '● 实习经历 · 公司名称 — 已填', '● 实习经历 · 职位 — 已填']],
  ];
  for (const [what, query, interns, rows] of cases) {
    test(what, async () => {
      const t = await newPage(browser, { dir: '.', path: '/tests/browser/fixtures/grids/vant-cards.html' + query, viewport: { width: 420, height: 800 } });
      try {
        await t.page.waitForFunction(() => document.querySelector('.van-field'), null, { timeout: 30000 });
        await t.page.addScriptTag({ content: injectionScript(PROFILE) + NATIVE_STUB });
        const got = await pressAndWait(t.page, 90000);
        assert.deepEqual(got.model, { name: '林晓舟', interns });
        assert.deepEqual(got.rows.filter((r) => r.text.includes('实习经历')).map((r) => r.text), rows);
      } finally { await t.close(); }
    });
  }
});
