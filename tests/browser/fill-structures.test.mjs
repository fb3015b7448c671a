// Structures of application systems, scanned and planned in Chromium (the dry run): headings that
// carry instructions, labels read from the page's structure (a wrapping label, a table's column
// headers, the heading over a lone field), headings told by their look, and the label words the
// profile answers.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openForm, dryRun } from './support/fill-page.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// An applicant whose lists run as a profile editor stores them: the earliest entry first.
const PROFILE = {
  name: '林晓舟', gender: '女', phone: '13800001234', email: 'xiaozhou.lin@example.com', city: '杭州',
  degree: '硕士', school: '示例大学', major: '软件工程',
  evaluation: '做事踏实，乐于合作', skills: 'Java、Go、MySQL',
  education: [
    { school: '东湖理工学院', major: '计算机科学与技术', degree: '本科', start: '2019-09', end: '2023-06' },
    { school: '示例大学', major: '软件工程', degree: '硕士', start: '2023-09', end: '2026-06' }],
  internships: [
    { company: '北辰数据', role: '数据分析实习生', start: '2024-07', end: '2024-08' },
    { company: '青禾科技', role: '后端开发实习生', start: '2025-07', end: '2025-09' }],
  awards: [{ name: '校级一等奖学金', date: '2024-10' }],
};

const page = (body) => `<!doctype html><meta charset="utf-8"><style>body{font:14px sans-serif}</style><body>${body}</body>`;
const item = (label, input = '<input type="text">') =>
  `<div class="el-form-item"><label class="el-form-item__label">${label}</label><div class="el-form-item__content">${input}</div></div>`;

// The dry run of an inline page: per field [section, label, the value planned or null], in scan
// order, and the planned adds' references.
async function planInline(body, profile = PROFILE) {
  const t = await openForm(browser, { pages: { '/index.html': page(body) } });
  try {
    const r = await dryRun(t.page, profile);
    const value = new Map(r.plan.actions.filter((a) => a.fieldId).map((a) => [a.fieldId, a.value]));
    return {
      fields: r.scan.fields.map((f) => [f.section, f.label, value.get(f.id) ?? null]),
      adds: r.plan.actions.filter((a) => a.op === 'add_entry').map((a) => a.source_ref),
      status: r.plan.status,
    };
  } finally {
    await t.close();
  }
}
const values = (r) => r.fields.map((f) => f[2]);

describe('headings that carry instructions', () => {
  const entry = item('学校名称') + item('学历') + item('入学时间');
  const add = '<button type="button">+ 添加教育经历</button>';
  // [what, markup before the entries, entries shown, the values planned into them, the adds]
  const cases = [
    ['由专科起填 in the heading marks no degree: the first entry is the earliest', '<h3 class="section-title">教育经历（由专科起填）</h3>', 1,
      ['东湖理工学院', '本科', '2019-09'], ['education[1]']],
    ['请从最高学历开始填写 on a line of its own under the heading', '<h3 class="section-title">教育经历</h3><p class="form-tip">请从最高学历开始填写</p>', 2,
      ['示例大学', '硕士', '2023-09', '东湖理工学院', '本科', '2019-09'], []],
    ['the highest first in the heading, one entry shown: the add takes the lower degree', '<h3 class="section-title">教育经历（请从最高学历开始填写）</h3>', 1,
      ['示例大学', '硕士', '2023-09'], ['education[0]']],
    ['an entry marked with its degree keeps its item under an instruction', '<h3 class="section-title">本科教育经历（必填）</h3>', 1,
      ['东湖理工学院', '本科', '2019-09'], ['education[1]']],
    // The order stated in a longer line under the heading: a hint, a tip box, the first paragraph.
    ['a hint line under the heading asks for 按时间倒序排列', '<h3 class="section-title">教育经历</h3><p class="form-desc">请按时间倒序排列，最多可填写3段</p>', 2,
      ['示例大学', '硕士', '2023-09', '东湖理工学院', '本科', '2019-09'], []],
    ['a tip box under the heading: 温馨提示：…倒序', '<h3 class="section-title">教育经历</h3><div class="tip-box"><span class="tip-title">温馨提示：教育经历请按时间倒序填写</span></div>', 2,
      ['示例大学', '硕士', '2023-09', '东湖理工学院', '本科', '2019-09'], []],
    ['the section\'s first paragraph orders the entries', '<section><h3 class="section-title">教育经历</h3><p>请如实填写自高中以来的教育经历，由近及远排列。海外院校请注明所在国家。</p>', 2,
      ['示例大学', '硕士', '2023-09', '东湖理工学院', '本科', '2019-09'], []],
    ['a hint that denies the order (无需按时间倒序) orders nothing', '<h3 class="section-title">教育经历</h3><p class="form-desc">无需按时间倒序填写，如实填写即可</p>', 2,
      ['东湖理工学院', '本科', '2019-09', '示例大学', '硕士', '2023-09'], []],
  ];
  for (const [what, head, n, want, adds] of cases) {
    test(what, async () => {
      const r = await planInline(item('姓名') + head + entry.repeat(n) + add);
      assert.deepEqual(values(r), ['林晓舟', ...want], JSON.stringify(r.status));
      assert.deepEqual(r.adds, adds);
    });
  }

  test('an instruction line under a list heading keeps the numbered entries below it counted for its add button', async () => {
    const r = await planInline('<div class="section-header"><h3 class="section-title">教育经历</h3><button type="button">添加教育经历</button></div>' +
      '<p class="form-tip">请从本科阶段开始填写，按时间顺序排列</p><h4 class="card-title">教育经历 1</h4>' + entry + '<h4 class="card-title">教育经历 2</h4>' + entry);
    assert.deepEqual(values(r), ['东湖理工学院', '本科', '2019-09', '示例大学', '硕士', '2023-09']);
    assert.deepEqual(r.adds, []);
  });

  // The add button's text orders its list: the entries shown and the items it adds.
  // [the add button's text, the values planned into the one entry shown, the adds]
  const buttonCases = [
    ['添加（由近及远）', ['示例大学', '硕士', '2023-09'], ['education[0]']],
    ['+ 添加教育经历（从最高学历开始）', ['示例大学', '硕士', '2023-09'], ['education[0]']],
    ['+ 添加教育经历', ['东湖理工学院', '本科', '2019-09'], ['education[1]']],
  ];
  test('an add button whose text orders the entries', async () => {
    const got = [];
    for (const [text] of buttonCases) {
      const r = await planInline(item('姓名') + '<h3 class="section-title">教育经历</h3>' + entry + `<button type="button">${text}</button>`);
      got.push([text, values(r).slice(1), r.adds]);
    }
    assert.deepEqual(got, buttonCases);
  });

  test('cards that all read 教育经历#1 under a list heading that orders them take its order', async () => {
    const card = `<div class="card"><h4 class="card-title">教育经历#1</h4>${entry}</div>`;
    const r = await planInline('<h3 class="section-title">教育经历</h3><p class="form-desc">请按时间倒序排列</p>' + card + card);
    assert.deepEqual(values(r), ['示例大学', '硕士', '2023-09', '东湖理工学院', '本科', '2019-09']);
  });

  test('由近及远 orders internships by date, the latest first', async () => {
    const r = await planInline('<h3 class="section-title">实习经历（由近及远）</h3>' + (item('公司名称') + item('职位')).repeat(2));
    assert.deepEqual(values(r), ['青禾科技', '后端开发实习生', '北辰数据', '数据分析实习生']);
  });

  test('a profile whose items cannot be ordered fills no entry of an ordered section', async () => {
    const undated = { ...PROFILE, internships: [{ company: '北辰数据' }, { company: '青禾科技' }] };
    const r = await planInline('<h3 class="section-title">实习经历（由近及远）</h3>' + item('公司名称').repeat(2), undated);
    assert.deepEqual(values(r), [null, null]);
  });

  test('a mark line (（选填）, 如无可不填写) under a heading titles nothing: the fields keep the list', async () => {
    const r = await planInline('<h3 class="section-title">基本信息</h3>' + item('姓名') +
      '<div class="module-title">获奖经历</div><span class="sub-title">（选填）</span>' + item('奖项名称') + item('获奖时间') +
      '<div class="module-title">项目经历</div><p class="title">如无可不填写</p>' + item('项目名称'));
    assert.deepEqual(r.fields.map((f) => [f[0], f[2]]), [
      ['基本信息', '林晓舟'], ['获奖经历', '校级一等奖学金'], ['获奖经历', '2024-10'], ['项目经历', null]]);
  });
});

describe('label words the profile answers', () => {
  // [label, the value planned] under one applicant heading; a wrong value is worse than none.
  const cases = [
    ['性別', '女'], ['居住地', '杭州'], ['联系方式', '13800001234'], ['自我介绍', '做事踏实，乐于合作'],
    ['个人优势', '做事踏实，乐于合作'], ['个人简介', '做事踏实，乐于合作'],
    // 特长: the profile holds no strengths of their own, and the skills line answers it.
    ['特长', 'Java、Go、MySQL'],
    ['项目简介', null], ['其他联系方式', null], ['紧急联系人联系方式', null], ['家庭联系方式', null], ['备用手机', null],
  ];
  // Each under a heading of its own: one profile value fills one field per section.
  test('one field per label', async () => {
    const r = await planInline(cases.map(([label], k) => `<h3 class="section-title">基本信息 ${k + 1}</h3>` +
      item(label, /介绍|简介|优势/.test(label) ? '<textarea></textarea>' : '<input type="text">')).join(''));
    assert.deepEqual(r.fields.map((f) => [f[1], f[2]]), cases);
  });
  test('获奖经历 or 获奖荣誉 as one text box takes the one award; with several awards it stays empty', async () => {
    const alone = item('获奖经历', '<textarea></textarea>'), underHeading = '<h3 class="section-title">荣誉</h3>' + item('获奖荣誉', '<input type="text">');
    for (const body of [alone, underHeading]) {
      assert.deepEqual(values(await planInline(body)), ['校级一等奖学金']);
      const two = await planInline(body, { ...PROFILE, awards: [...PROFILE.awards, { name: '优秀毕业生', date: '2026-06' }] });
      assert.deepEqual(values(two), [null]);
      assert.match(two.status[0].reason, /2 条/);
    }
  });

  test('a profile with strengths of its own answers 特长 with them', async () => {
    const r = await planInline('<h3 class="section-title">基本信息</h3>' + item('特长'), { ...PROFILE, specialty: '长跑' });
    assert.deepEqual(values(r), ['长跑']);
  });
  test('a label that names no key keeps a placeholder copied from another field from filling it', async () => {
    const r = await planInline(item('自我介绍', '<input placeholder="请输入自我介绍，限50字以内">') +
      item('咨询飞机号', '<input placeholder="请输入自我介绍，限50字以内">'));
    assert.deepEqual(values(r), ['做事踏实，乐于合作', null]);
  });
});

describe('labels by structure', () => {
  const headerTable = (cols) => `<thead><tr>${cols.map((c) => `<th>${c}</th>`).join('')}<th>操作</th></tr></thead>`;
  const detailRow = (n) => `<tr>${'<td><input type="text"></td>'.repeat(n)}<td><button type="button">删除</button></td></tr>`;
  // [what, markup, the fields' [section, label, value planned]]
  const cases = [
    ['a label element around the control names it', '<h3 class="section-title">基本信息</h3><div class="row"><label>姓名 <input type="text"></label></div>' +
      '<div class="row"><label><span>手机</span><div class="wrap"><input type="text"></div></label></div>',
    [['基本信息', '姓名', '林晓舟'], ['基本信息', '手机', '13800001234']]],
    ['a table subform: each cell named by its column, each row an entry', '<h3 class="section-title">教育经历</h3><table>' +
      headerTable(['学校名称', '专业', '学历']) + `<tbody>${detailRow(3).repeat(2)}</tbody></table>`,
    [['教育经历', '学校名称', '东湖理工学院'], ['教育经历', '专业', '计算机科学与技术'], ['教育经历', '学历', '本科'],
      ['教育经历', '学校名称', '示例大学'], ['教育经历', '专业', '软件工程'], ['教育经历', '学历', '硕士']]],
    ['a table drawn as a header table and a body table, in a form item named by its list', '<h3 class="section-title">基本信息</h3>' + item('姓名') +
      item('实习经历', `<div class="grid"><div class="grid-head"><table>${headerTable(['公司名称', '职位'])}</table></div>` +
        `<div class="grid-body"><table><tbody>${detailRow(2)}</tbody></table></div></div>`),
    [['基本信息', '姓名', '林晓舟'], ['实习经历', '公司名称', '北辰数据'], ['实习经历', '职位', '数据分析实习生']]],
    ['a layout table of label and value cells keeps its own labels', '<h3 class="section-title">基本信息</h3><table><tr><td>姓名</td><td><input type="text"></td>' +
      '<td>手机</td><td><input type="text"></td></tr></table>',
    [['基本信息', '姓名', '林晓舟'], ['基本信息', '手机', '13800001234']]],
    ['the buttons beside a text area name no field', '<h3 class="section-title">自我评价</h3><div class="editor"><div class="toolbar">' +
      '<button type="button">取消</button><button type="button">完成</button></div><div class="area"><div><textarea></textarea></div></div></div>',
    [['自我评价', '自我评价', '做事踏实，乐于合作']]],
    ['a lone field without label or placeholder takes the heading above it', '<h3 class="section-title">自我评价</h3>' +
      '<div><div><div><div><div><div><div><div><textarea></textarea></div></div></div></div></div></div></div></div>',
    [['自我评价', '自我评价', '做事踏实，乐于合作']]],
  ];
  for (const [what, body, want] of cases) {
    test(what, async () => {
      const r = await planInline(body);
      assert.deepEqual(r.fields, want, JSON.stringify(r.status));
    });
  }
});

describe('headings by how they look and where they stand', () => {
  const row = (label) => `<div class="r8x2"><span class="k1q">${label}</span><input type="text"></div>`;
  const basic = '<h3 class="section-title">基本信息</h3>' + item('姓名');
  // [what, markup after the applicant's name, the fields' [section, label, value planned]]
  const cases = [
    ['a bold line in a div with a generated class titles the rows below it', '<div class="c7f3a" style="font-weight:600">教育经历</div>' + row('学校名称') + row('专业'),
      [['教育经历', '学校名称', '东湖理工学院'], ['教育经历', '专业', '计算机科学与技术']]],
    ['a larger span beside an add button titles the rows below it', '<div class="h2k9"><span style="font-size:18px">实习经历</span><button type="button">添加</button></div>' +
      row('公司名称') + row('职位'),
    [['实习经历', '公司名称', '北辰数据'], ['实习经历', '职位', '数据分析实习生']]],
    // Bold labels are no headings: the block stays another person's, and its fields stay empty.
    ['bold labels right above their boxes, in one block', '<h3 class="section-title">紧急联系人</h3><div class="f0"><div style="font-weight:700">姓名</div>' +
      '<input type="text"><div style="font-weight:700">电话</div><input type="text"></div>',
    [['紧急联系人', '姓名', null], ['紧急联系人', '电话', null]]],
    ['bold labels beside their boxes', '<h3 class="section-title">紧急联系人</h3><div class="q1"><b>姓名</b><input type="text"></div><div class="q1"><b>电话</b><input type="text"></div>',
      [['紧急联系人', '姓名', null], ['紧急联系人', '电话', null]]],
  ];
  for (const [what, body, want] of cases) {
    test(what, async () => {
      const r = await planInline(basic + body);
      assert.deepEqual(r.fields, [['基本信息', '姓名', '林晓舟'], ...want], JSON.stringify(r.status));
    });
  }
});

describe('date boxes whose placeholder says nothing', () => {
  const picker = (mod) => `<div class="el-date-editor el-input el-input--prefix el-date-editor--${mod}"><input type="text" autocomplete="off" class="el-input__inner"></div>`;
  test('the picker’s class modifier names the precision', async () => {
    const t = await openForm(browser, { pages: { '/index.html': page(item('出生日期', picker('date')) + item('入学时间', picker('month')) +
      item('毕业年份', picker('year')) + item('到岗时间', '<div class="date-box"><input type="text" class="date-input"></div>')) } });
    try {
      const r = await dryRun(t.page, PROFILE);
      assert.deepEqual(r.scan.fields.map((f) => [f.label, f.dateFormat]),
        [['出生日期', 'YYYY-MM-DD'], ['入学时间', 'YYYY-MM'], ['毕业年份', 'YYYY'], ['到岗时间', 'YYYY-MM']]);
    } finally {
      await t.close();
    }
  });
});
