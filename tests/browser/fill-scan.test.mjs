// The page scan in Chromium: the fixture corpus (one loop over tests/browser/fixtures/forms/<slug>),
// then the scan's own rules on small inline pages (wids, dialogs, numbered entries, buttons, guards).
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  launchBrowser, openForm, dryRun, projectScan, fixtureSlugs, readExpected, descriptorProblems,
} from './support/fill-page.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Compares the plan with expected-plan.json: the actions (op, the field they fill by index, the
// profile reference, the value) and every field's status (state, reference, reason).
function projectPlan(plan, scan) {
  const index = new Map(scan.fields.map((f, i) => [f.id, i]));
  const btnOf = new Map(Object.entries(scan.page.addButtons).map(([list, b]) => [b.wid, list]));
  return {
    actions: plan.actions.map((a) => (a.op === 'add_entry'
      ? { op: a.op, source_ref: a.source_ref, button: btnOf.get(a.target && a.target.wid) ?? null }
      : { op: a.op, field: index.get(a.fieldId) ?? null, source_ref: a.source_ref, value: a.value })),
    status: plan.status.map((s) => ({ field: index.get(s.id) ?? null, state: s.state, ref: s.ref, reason: s.reason })),
  };
}

describe('fixture corpus: scan and dry-run plan', () => {
  for (const slug of fixtureSlugs()) {
    test(slug, async () => {
      const t = await openForm(browser, { slug });
      try {
        const r = await dryRun(t.page);
        const { notes, ...want } = readExpected(slug, 'expected-scan.json');
        assert.deepEqual(projectScan(r.scan), want, `scan of ${slug}`);
        // The descriptors are what the rule plan reads, member by member.
        assert.deepEqual(descriptorProblems(r), []);

        // A dry run touches nothing: no event, no value, check or selection changed, no DOM change
        // beyond the scan's own wid and region marks.
        assert.deepEqual(r.touched, { events: [], mutations: [], changed: [] });

        const expectedPlan = readExpected(slug, 'expected-plan.json');
        const { notes: _n, ...wantPlan } = expectedPlan;
        assert.deepEqual(projectPlan(r.plan, r.scan), wantPlan, `plan of ${slug}`);
        // No planned step names a submit-like control, neither as the page shows it nor as the
        // plan describes it to the guard.
        for (const target of r.targets) assert.deepEqual([target.submitLike, target.planned], [false, false], JSON.stringify(target));
      } finally {
        await t.close();
      }
    });
  }
});

// Inline pages share this frame; icon elements get the box an icon font would give them.
const page = (body) => `<!doctype html><meta charset="utf-8"><style>i,.btn{display:inline-block;width:16px;height:16px}</style><body>${body}</body>`;
const item = (label, input = '<input type="text">') =>
  `<div class="ant-form-item"><div class="ant-form-item-label"><label>${label}</label></div><div class="ant-form-item-control">${input}</div></div>`;

async function scanInline(body, { rescan = false } = {}) {
  const t = await openForm(browser, { pages: { '/index.html': page(body) } });
  try {
    const first = await t.page.evaluate(() => window.__zorvelExec.scan());
    const second = rescan ? await t.page.evaluate(() => window.__zorvelExec.scan()) : null;
    const marks = await t.page.evaluate(() => Array.from(document.querySelectorAll('[data-zorvel-id],[data-zorvel-region]'))
      .map((e) => ({ tag: e.tagName, id: e.getAttribute('data-zorvel-id'), region: e.getAttribute('data-zorvel-region'), key: e.getAttribute('data-key') })));
    return { first, second, marks };
  } finally {
    await t.close();
  }
}

describe('wids and regions', () => {
  test('a cloned block keeps the first wid; the copy met later gets a fresh one; wids are stable', async () => {
    const { first, second, marks } = await scanInline(
      item('公司名称', '<input data-key="a" data-zorvel-id="w7">') + item('公司名称', '<input data-key="b" data-zorvel-id="w7">'),
      { rescan: true });
    const a = marks.find((m) => m.key === 'a');
    const b = marks.find((m) => m.key === 'b');
    assert.equal(a.id, 'w7');
    assert.notEqual(b.id, 'w7');
    assert.match(b.id, /^w\d+$/);
    assert.deepEqual(second.fields.map((f) => f.id), first.fields.map((f) => f.id));
  });

  test('a dialog marked with entry 2 and section 教育经历: both same-label fields are item 2', async () => {
    const { first, marks } = await scanInline(
      '<h3 class="section-title">基本信息</h3>' + item('姓名') +
      '<div role="dialog" data-zorvel-entry="2" data-zorvel-sec="教育经历">' + item('学校名称') + item('学校名称') + '</div>');
    const inDialog = first.fields.filter((f) => f.label === '学校名称');
    assert.deepEqual(inDialog.map((f) => [f.section, f.entryIndex, f.regionEntry]), [['教育经历', 2, 2], ['教育经历', 2, 2]]);
    const region = marks.find((m) => m.region);
    assert.match(region.region, /^r\d+$/);
    // Regions and wids share one counter: no wid repeats a region's number.
    const nums = marks.flatMap((m) => [m.id, m.region].filter(Boolean).map((x) => x.slice(1)));
    assert.equal(new Set(nums).size, nums.length);
  });

  test('a radio group inside a dialog belongs to the item the dialog edits', async () => {
    const { first } = await scanInline(
      '<div role="dialog" data-zorvel-entry="1" data-zorvel-sec="教育经历">' +
      item('是否统招', '<div class="ant-radio-group"><label class="ant-radio-wrapper"><input type="radio" value="1">是</label><label class="ant-radio-wrapper"><input type="radio" value="0">否</label></div>') +
      '</div>');
    // The group's entry index would be 0 (the first item) everywhere; inside the dialog it is 1.
    assert.deepEqual(first.fields.map((f) => [f.kind, f.entryIndex, f.regionEntry]), [['radio', 1, 1]]);
  });

  test('nothing inside the bundle’s own UI is scanned or listed', async () => {
    const { first } = await scanInline(
      '<h3 class="section-title">教育经历</h3>' + item('学校名称') +
      '<div data-zorvel-ui="1"><input placeholder="姓名"><button>+ 添加教育经历</button><h3 class="section-title">实习经历</h3></div>');
    assert.deepEqual(first.fields.map((f) => f.label), ['学校名称']);
    assert.deepEqual(first.page.buttons, []);
    assert.deepEqual(first.page.addButtons, {});
  });
});

describe('labels never come from the bundle’s own UI', () => {
  // [what, markup of one block]: the bundle's element (an attachment card drawn without a shadow
  // root, a panel) stands where the label search looks; the field keeps its page's own words.
  const cases = [
    ['a card title beside the input', '<div class="row"><div data-zorvel-ui="1"><div class="zv-att-title">学历证明</div></div><input type="text" placeholder="备注"></div>'],
    ['an item-label child of an ancestor', '<div class="row"><div class="form-item__label" data-zorvel-ui="1">手机号码</div><div><input type="text" placeholder="备注"></div></div>'],
    ['the previous sibling of an ancestor', '<span class="tip-label" data-zorvel-ui="1">身份证号</span><div class="row"><input type="text" placeholder="备注"></div>'],
    ['a label element naming the input', '<label for="memo" data-zorvel-ui="1">电子邮箱</label><div class="row"><input id="memo" type="text" placeholder="备注"></div>'],
  ];
  for (const [what, markup] of cases) {
    test(what, async () => {
      const { first } = await scanInline(markup);
      assert.deepEqual(first.fields.map((f) => f.label), ['备注']);
    });
  }
});

describe('candidates', () => {
  test('hidden, disabled, search, password and button inputs are no fields; styled radios are', async () => {
    const { first } = await scanInline(
      item('姓名') +
      item('邮箱', '<input type="text" disabled>') +
      item('电话', '<fieldset disabled><input type="text"></fieldset>') +
      item('身份证号', '<input type="text" style="display:none">') +
      item('密码', '<input type="password">') +
      item('关键字', '<input type="text">') +
      item('城市', '<input type="text" placeholder="Search a city">') +
      item('性别', '<label class="ant-radio-wrapper"><span class="ant-radio"><input type="radio" name="g" style="opacity:0;position:absolute"></span><span>男</span></label>' +
        '<label class="ant-radio-wrapper" style="display:none"><input type="radio" name="g"><span>女</span></label>') +
      '<input type="hidden" value="x"><input type="submit" value="提交"><input type="button" value="添加">');
    assert.deepEqual(first.fields.map((f) => [f.label, f.kind]), [['姓名', 'text'], ['性别', 'radio']]);
    // The hidden radio's label is no option.
    assert.deepEqual(first.fields[1].options, ['男']);
  });
});

describe('numbered entry headings', () => {
  test('实习经历-1 and 实习经历-2 give their company fields items 0 and 1', async () => {
    const { first } = await scanInline(
      '<h3 class="section-title">实习经历-1</h3>' + item('公司名称') + item('开始时间') +
      '<h3 class="section-title">实习经历-2</h3>' + item('公司名称') + item('开始时间'));
    assert.deepEqual(first.fields.map((f) => [f.label, f.entryIndex]),
      [['公司名称', 0], ['开始时间', 0], ['公司名称', 1], ['开始时间', 1]]);
    assert.deepEqual(first.page.entries, { internships: 2 });
  });

  test('after an uncountable unnumbered section of the same list, the numbered ones get 99', async () => {
    const { first } = await scanInline(
      '<h3 class="section-title">工作经历</h3>' + item('起止时间') +
      '<h3 class="section-title">实习经历-1</h3>' + item('公司名称') +
      '<h3 class="section-title">实习经历 第2条</h3>' + item('公司名称'));
    assert.deepEqual(first.fields.map((f) => [f.section, f.entryIndex]),
      [['工作经历', 0], ['实习经历-1', 99], ['实习经历 第2条', 99]]);
  });
});

describe('add and expand buttons', () => {
  const cards = (n) => Array.from({ length: n }, (_, i) => `<li class="exp-card">经历 ${i + 1}</li>`).join('');

  test('an icon-only add button beside a title whose list shows three cards: count 3', async () => {
    const { first } = await scanInline(
      '<div class="module"><div class="module-title"><span>实习经历</span><i class="anticon anticon-plus" role="img"></i></div>' +
      `<ul class="exp-list">${cards(3)}</ul></div>`);
    assert.deepEqual(first.page.entries, { internships: 3 });
    assert.equal(first.page.addButtons.internships.icon, true);
    assert.deepEqual(first.page.buttons.map((b) => [b.kind, b.icon]), [['add', true]]);
  });

  test('an icon-only add button whose section holds inputs gives no count and is not listed', async () => {
    const { first } = await scanInline(
      '<div class="module"><div class="module-title"><span>实习经历</span><i class="icon-add"></i></div>' +
      item('公司名称') + '</div>');
    assert.deepEqual(first.page.addButtons, {});
    assert.deepEqual(first.page.buttons, []);
  });

  test('an empty-state list behind an icon add button counts 0', async () => {
    const { first } = await scanInline(
      '<div class="card"><div class="card-header"><span>获奖经历</span><span class="btn" aria-label="添加"></span></div>' +
      '<div class="card-body">暂无数据</div></div>');
    assert.equal(first.page.entries.awards, 0);
    assert.equal(first.page.addButtons.awards.icon, true);
  });

  test('a pencil icon is no add button: the card it edits stays as it is', async () => {
    // With "edit" among the add words this pencil would be the list's add button, and the fill
    // would write the second profile item over the card the page already shows.
    const { first } = await scanInline(
      '<div class="module"><div class="module-title"><span>教育经历</span><i class="el-icon-edit" title="编辑"></i></div>' +
      `<ul class="edu-list">${cards(1)}</ul></div>`);
    assert.deepEqual(first.page.addButtons, {});
    assert.deepEqual(first.page.buttons, []);
  });

  test('text add buttons: 添加并保存 and 提交 are none, a nested one is listed once', async () => {
    const { first } = await scanInline(
      '<h3 class="section-title">教育经历</h3>' + item('学校名称') +
      '<div class="add-row"><span>+ 添加教育经历</span></div>' +
      '<button>添加并保存</button><button>提交</button><a>查看更多</a>');
    assert.deepEqual(first.page.buttons.map((b) => [b.kind, b.text]), [['add', '+ 添加教育经历'], ['expand', '查看更多']]);
    assert.deepEqual(first.page.addButtons.education.text, '+ 添加教育经历');
    assert.equal(first.page.addButtons.education.afterId, first.fields[0].id);
    assert.equal(first.page.entries.education, 1);
  });

  test('at most 80 buttons are listed', async () => {
    const { first } = await scanInline(Array.from({ length: 90 }, () => '<button>展开</button>').join(''));
    assert.equal(first.page.buttons.length, 80);
  });
});

describe('honeypots: inputs a person cannot see are no fields', () => {
  // [label, markup of the control]; the field is scanned when `seen`.
  const cases = [
    ['可见', '<input type="text">', true],
    ['透明', '<input type="text" style="opacity:0">', false],
    ['祖先透明', '<div style="opacity:0"><input type="text"></div>', false],
    ['几乎透明', '<input type="text" style="opacity:0.05">', false],
    ['移出左侧', '<input type="text" style="position:absolute;left:-9999px">', false],
    ['移出上方', '<input type="text" style="position:absolute;top:-9999px">', false],
    ['裁成空', '<input type="text" style="position:absolute;clip:rect(0 0 0 0)">', false],
    ['路径裁空', '<input type="text" style="clip-path:inset(50%)">', false],
    ['零尺寸', '<input type="text" style="width:0;height:0;padding:0;border:0">', false],
    ['一像素', '<input type="text" style="width:1px;height:1px;padding:0;border:0">', false],
    ['藏在零高盒里', '<div style="height:0;overflow:hidden"><input type="text"></div>', false],
    ['透明无部件', '<div class="wrap" style="width:200px;height:30px"><input type="text" style="opacity:0;width:100%"></div>', false],
    // A field below the fold of a scrolling box scrolls into view: it is a field.
    ['滚动框下方', '<div style="height:40px;overflow:auto"><div style="height:200px"></div><input type="text"></div>', true],
    ['溢出隐藏框下方', '<div style="height:40px;overflow:hidden"><div style="height:200px"></div><input type="text"></div>', true],
    ['滤镜透明', '<div style="filter:opacity(0)"><input type="text"></div>', false],
    ['遮罩透明', '<div style="-webkit-mask-image:linear-gradient(transparent,transparent);mask-image:linear-gradient(transparent,transparent)"><input type="text"></div>', false],
    ['多边形裁空', '<div style="clip-path:polygon(0 0,0 0,0 0)"><input type="text"></div>', false],
    ['右侧裁空', '<div style="clip-path:inset(0 100% 0 0)"><input type="text"></div>', false],
    ['裁切框外', '<div style="overflow:clip;height:20px"><div style="height:30px"></div><input type="text"></div>', false],
    ['绘制约束框外', '<div style="contain:paint;height:20px"><div style="height:30px"></div><input type="text"></div>', false],
    ['折叠', '<div style="visibility:collapse"><input type="text"></div>', false],
    ['收起的详情', '<details><summary>更多</summary><input type="text"></details>', false],
    ['内容不可见', '<div style="content-visibility:hidden"><input type="text"></div>', false],
    ['缩成一点', '<div style="transform:scale(0.03)"><input type="text"></div>', false],
    ['固定在右侧外', '<input type="text" style="position:fixed;left:calc(100vw + 40px);top:10px">', false],
    ['无墨', '<input type="text" style="color:transparent;border-color:transparent;background:transparent">', false],
    // Styles that hide nothing.
    ['变灰', '<div style="filter:grayscale(1)"><input type="text"></div>', true],
    ['渐隐遮罩', '<div style="mask-image:linear-gradient(#000 70%,transparent);padding-bottom:30px"><input type="text"></div>', true],
    ['展开的详情', '<details open><summary>更多</summary><input type="text"></details>', true],
    ['裁切框内', '<div style="overflow:clip;contain:paint"><input type="text"></div>', true],
    // A select widget's search input at opacity 0 under its visible selector (ant-design-vue).
    ['下拉部件', '<div class="ant-select ant-select-single" style="width:200px"><div class="ant-select-selector" style="display:block;height:30px;border:1px solid #ccc">' +
      '<span class="ant-select-selection-search"><input type="search" role="combobox" readonly class="ant-select-selection-search-input" style="opacity:0;width:100%"></span>' +
      '<span class="ant-select-selection-placeholder">请选择</span></div></div>', true],
    // The original select of a select2-style widget, clipped to 1 px beside the visible widget.
    ['原生下拉', '<select class="js-pick" style="position:absolute;width:1px;height:1px;clip:rect(0 0 0 0);overflow:hidden"><option>本科</option></select>' +
      '<span class="select2 select2-container" style="display:inline-block;width:200px;height:28px;border:1px solid #ccc">请选择</span>', true],
  ];
  test('one case per way of hiding', async () => {
    const { first } = await scanInline(cases.map(([label, control]) => item(label, control)).join(''));
    const seen = new Set(first.fields.map((f) => f.label));
    assert.deepEqual(cases.map(([label]) => [label, seen.has(label)]), cases.map(([label, , want]) => [label, want]));
  });
});

describe('headings of the component libraries', () => {
  // [what, markup titling the block, section of the field below it]. The markup is the libraries'
  // own as their builds render it.
  const cases = [
    ['element-ui card header with a button', '<div class="el-card"><div class="el-card__header"><div><span>教育经历 1</span>' +
      '<button type="button" class="el-button el-button--text"><span>添加</span></button></div></div></div>', '教育经历 1'],
    ['element-plus card header', '<div class="el-card"><div class="el-card__header">实习经历 2</div></div>', '实习经历 2'],
    ['view-design card head', '<div class="ivu-card"><div class="ivu-card-head"><p><span>教育经历 2</span></p></div></div>', '教育经历 2'],
    ['ant-design-vue card title', '<div class="ant-card-head"><div class="ant-card-head-wrapper"><div class="ant-card-head-title">项目经历</div>' +
      '<div class="ant-card-extra"><a>添加</a></div></div></div>', '项目经历'],
    ['element divider', '<div class="el-divider el-divider--horizontal"><div class="el-divider__text is-center">紧急联系人</div></div>', '紧急联系人'],
    ['ant-design-vue divider', '<div class="ant-divider ant-divider-horizontal ant-divider-with-text" role="separator"><span class="ant-divider-inner-text">家庭成员</span></div>', '家庭成员'],
    ['view-design divider', '<div class="ivu-divider ivu-divider-with-text"><span class="ivu-divider-inner-text">推荐人</span></div>', '推荐人'],
    ['vant divider', '<div role="separator" class="van-divider van-divider--content-center">紧急联系人</div>', '紧急联系人'],
    ['a site’s own divider', '<div class="form-divider">家庭成员</div>', '家庭成员'],
    ['element collapse head', '<div class="el-collapse-item__header" role="button">家庭成员<i class="el-collapse-item__arrow"></i></div>', '家庭成员'],

    ['h5', '<h5>证书信息</h5>', '证书信息'],
    ['a heading that is all link keeps its text', '<h3><a href="#edu">紧急联系人</a></h3>', '紧急联系人'],
  ];
  for (const [what, markup, want] of cases) {
    test(what, async () => {
      const { first } = await scanInline('<h3 class="section-title">基本信息</h3>' + item('邮箱') + markup + item('姓名') + item('电话'));
      assert.deepEqual(first.fields.map((f) => [f.label, f.section]), [['邮箱', '基本信息'], ['姓名', want], ['电话', want]]);
    });
  }
  test('a fieldset’s legend titles its block; the legend of a lone radio group does not', async () => {
    const { first } = await scanInline('<h3 class="section-title">基本信息</h3>' + item('邮箱') +
      '<fieldset><legend>是否党员</legend><label><input type="radio" name="p">是</label><label><input type="radio" name="p">否</label></fieldset>' +
      item('手机') + '<fieldset><legend>紧急联系人</legend>' + item('姓名') + item('电话') + '</fieldset>');
    assert.deepEqual(first.fields.map((f) => [f.kind === 'radio' ? 'radio' : f.label, f.section]),
      [['邮箱', '基本信息'], ['手机', '基本信息'], ['姓名', '紧急联系人'], ['电话', '紧急联系人'], ['radio', '基本信息']]);
  });
  test('an entry-ordinal legend (第一段, 第二段（…）) titles an entry of the section above it', async () => {
    const { first } = await scanInline('<h2>教育背景</h2><fieldset><legend>第一段（从本科填起）</legend>' + item('学校') + item('阶段') +
      '</fieldset><fieldset><legend>第二段</legend>' + item('学校') + item('阶段') + '</fieldset><h2>求职意向</h2>' + item('期望城市') + item('期望职位'));
    assert.deepEqual(first.fields.map((f) => [f.label, f.section, f.entryIndex]), [
      ['学校', '教育背景 第一段', 0], ['阶段', '教育背景 第一段', 0], ['学校', '教育背景 第二段', 1], ['阶段', '教育背景 第二段', 1],
      ['期望城市', '求职意向', 0], ['期望职位', '求职意向', 0]]);
    assert.deepEqual(first.page.entries, { education: 2 });
  });
  test('a bare strong title of a second person’s block is a structural heading', async () => {
    const { first } = await scanInline('<h3 class="section-title">基本信息</h3>' + item('邮箱') +
      '<strong>紧急联系人</strong><div>' + item('姓名') + item('电话') + '</div>');
    assert.deepEqual(first.fields.map((f) => f.section), ['基本信息', '紧急联系人', '紧急联系人']);
  });
});

describe('radio groups', () => {
  test('radios in labels of their own: the group is the block holding all of them, named by the row label', async () => {
    const { first, marks } = await scanInline('<div class="row"><label>姓名</label><div><input type="text"></div>' +
      '<label class="control-label">性别</label><div class="col" data-key="g"><label><input type="radio" name="sex" value="男"> 男</label>' +
      '<label><input type="radio" name="sex" value="女"> 女</label></div></div>');
    const radio = first.fields.find((f) => f.kind === 'radio');
    assert.deepEqual([radio.label, radio.options], ['性别', ['男', '女']]);
    assert.equal(marks.find((m) => m.id === radio.id).key, 'g');
  });
});

describe('labels next to option texts and drawn selects', () => {
  const cases = [
    // [what, markup of one form item, the labels scanned]
    ['a radio group whose options sit in labels of their own, the item label an unknown class',
      '<div class="t-form__item"><div class="t-form__label"><label>性别</label></div><div class="t-form__controls"><div class="t-radio-group">' +
      '<label class="t-radio"><input type="radio" name="" value="男"><span class="t-radio__label">男</span></label>' +
      '<label class="t-radio"><input type="radio" name="" value="女"><span class="t-radio__label">女</span></label></div></div></div>', ['性别']],
    ['an end box beside its 至今 check box', '<div class="t-form__item"><div class="t-form__label"><label>结束时间</label></div><div class="t-form__controls">' +
      '<input type="text" class="end"><label class="t-checkbox"><input type="checkbox"><span class="t-checkbox__label">至今</span></label></div></div>', ['结束时间', '至今']],
    ['a hidden native select beside the box a library draws for it', '<div class="layui-form-item"><label class="layui-form-label">政治面貌</label>' +
      '<div class="layui-input-block"><select style="display:none"><option>请选择</option><option>中共党员</option><option>群众</option></select>' +
      '<div class="layui-form-select"><div class="layui-select-title"><input type="text" readonly placeholder="请选择" class="layui-input"></div></div></div></div>', ['政治面貌']],
    ['check boxes whose input is hidden and whose text is drawn right after it', '<div class="layui-form-item"><label class="layui-form-label">信息来源</label>' +
      '<div class="layui-input-block"><input type="checkbox" title="宣讲会"><div class="layui-form-checkbox"><span>宣讲会</span></div>' +
      '<input type="checkbox" title="官网"><div class="layui-form-checkbox"><span>官网</span></div></div></div>', ['宣讲会', '官网']],
    ['a select2 drawing after its select is no field of its own', '<div class="form-item"><label for="n">民族</label><select id="n" style="position:absolute;width:1px;height:1px;overflow:hidden">' +
      '<option>汉族</option><option>回族</option></select><span class="select2 select2-container"><span class="selection">' +
      '<span class="select2-selection" role="combobox" tabindex="0"><span class="select2-selection__rendered">汉族</span></span></span></span></div>', ['民族']],
  ];
  for (const [what, markup, want] of cases) {
    test(what, async () => {
      const { first } = await scanInline('<h3 class="section-title">基本信息</h3>' + markup);
      assert.deepEqual(first.fields.map((f) => f.label), want);
    });
  }
});

describe('controls without an input of their own', () => {
  const ivuSelect = (extra = '') => `<div class="ivu-select ivu-select-single ${extra}" style="width:200px"><div tabindex="0" class="ivu-select-selection">` +
    '<input type="hidden"><div><span class="ivu-select-placeholder">请选择学历</span><i class="ivu-icon ivu-select-arrow"></i></div></div></div>';
  const vantRadios = (labels) => '<div class="van-radio-group" role="radiogroup">' + labels.map((l) =>
    `<div role="radio" class="van-radio" tabindex="0" aria-checked="false"><div class="van-radio__icon"></div><span class="van-radio__label">${l}</span></div>`).join('') + '</div>';
  test('view-design selects without filterable, an ARIA combo box, a vant radio group', async () => {
    const { first } = await scanInline(
      item('学历', ivuSelect()) +
      item('民族', ivuSelect('ivu-select-disabled')) +
      item('政治面貌', '<div class="ant-select"><div class="ant-select-selection" role="combobox"><div class="ant-select-selection__placeholder">请选择</div></div></div>') +
      item('性别', vantRadios(['男', '女'])) +
      item('籍贯', '<div role="combobox" aria-disabled="true">请选择</div>'));
    assert.deepEqual(first.fields.map((f) => [f.label, f.kind, f.placeholder, f.options]), [
      ['学历', 'select_popup', '请选择学历', undefined],
      ['政治面貌', 'select_popup', '请选择', undefined],
      ['性别', 'radio', undefined, ['男', '女']],
    ]);
  });
  test('a focusable box without input or role is a select only when enabled, one-line, tabbable and labelled; ARIA check boxes by their own words; a drawn hidden select by its box', async () => {
    const boxStyle = 'style="display:inline-block;width:200px;height:28px"';
    const { first } = await scanInline(
      item('政治面貌', `<div tabindex="0" ${boxStyle}><span>请选择</span></div>`) +
      item('学历', `<div tabindex="-1" ${boxStyle}>请选择</div>`) +
      item('民族', `<div tabindex="0" class="box is-disabled" ${boxStyle}>请选择</div>`) +
      `<div tabindex="0" style="width:300px;height:200px"><p>一段很长的说明文字，放在一个可以聚焦的盒子里，它不是任何控件。</p></div>` +
      item('信息来源', '<div role="checkbox" aria-checked="false" aria-labelledby="s1"><i></i><span id="s1">宣讲会</span></div>' +
        '<div role="checkbox" aria-checked="false">官网</div>') +
      item('籍贯', '<span><select style="display:none"><option value="">请选择或搜索</option><option value="浙江">浙江</option></select>' +
        '<div><div><input type="text" placeholder="请选择或搜索"></div><dl style="display:none"><dd>浙江</dd></dl></div></span>'));
    assert.deepEqual(first.fields.map((f) => [f.label, f.kind, f.options]), [
      ['政治面貌', 'select_popup', undefined],
      ['宣讲会', 'checkbox', undefined],
      ['官网', 'checkbox', undefined],
      ['籍贯', 'select_popup', ['请选择或搜索', '浙江']],
    ]);
  });
  test('a select with its own visible input is scanned once, through the input', async () => {
    const { first } = await scanInline(item('意向城市', '<div class="ivu-select"><div class="ivu-select-selection"><input type="hidden">' +
      '<input type="text" class="ivu-select-input" placeholder="请选择城市"></div></div>') +
      item('性别', '<div role="radiogroup"><label><input type="radio" name="g">男</label><label><input type="radio" name="g">女</label></div>'));
    assert.deepEqual(first.fields.map((f) => [f.label, f.kind]), [['意向城市', 'select_popup'], ['性别', 'radio']]);
  });
});
