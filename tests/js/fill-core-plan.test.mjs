// fill-core: rule plan (entries to add, field plans, hard rules, date groups, de-duplication)
// and the review summary.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadFillModule } from './support/load.mjs';
import { partsOf } from './support/parts.mjs';

// The parts themselves, as node imports them; the joined module where its publication is tested.
const C = await partsOf('fill-core');
const plain = (v) => JSON.parse(JSON.stringify(v));

const EDU = '教育经历';
const education3 = [
  { school: 'A大学', major: '数学', degree: '本科', start: '2015-09', end: '2019-06' },
  { school: 'B大学', major: '统计', degree: '硕士', start: '2019-09', end: '2022-06' },
  { school: 'C大学', major: '统计', degree: '博士', start: '2022-09', end: '2026-06' },
];
const field = (id, label, extra = {}) => ({ id, label, placeholder: '', section: '', kind: 'text', required: false, ...extra });
const statusOf = (plan, id) => plain(plan.status.find((s) => s.id === id));
const actionOf = (plan, id) => plan.actions.find((a) => a.fieldId === id);

test('entries to add', async (t) => {
  const fields = [field('s0', '学校名称', { section: EDU }), field('t0', '起止时间', { section: EDU, kind: 'date' })];
  const addBtn = { wid: 'add1', text: '+ 添加教育经历', sec: EDU, afterId: 't0' };
  await t.test('missing items are added before every field action', () => {
    const plan = C.buildPlan(fields, { education: education3 }, { entries: { education: 1 }, addButtons: { education: addBtn } });
    assert.deepEqual(plain(plan.actions.slice(0, 2).map((a) => [a.op, a.source_ref, a.target.wid])),
      [['add_entry', 'education[1]', 'add1'], ['add_entry', 'education[2]', 'add1']]);
    assert.ok(plan.actions.slice(2).every((a) => a.op !== 'add_entry'));
  });
  await t.test('a region without marker labels adds nothing', () => {
    const dates = [field('t0', '起止时间', { section: EDU }), field('t1', '起止时间', { section: EDU })];
    const plan = C.buildPlan(dates, { education: education3 }, { entries: { education: 1 }, addButtons: { education: addBtn } });
    assert.equal(plan.actions.filter((a) => a.op === 'add_entry').length, 0);
  });
  await t.test('work and language buttons serve no other list', () => {
    const sec = '经历';
    const f = [field('c0', '公司名称', { section: sec }), field('n0', '证书名称', { section: sec })];
    const p = { internships: [{ company: 'X' }, { company: 'Y' }], certificates: [{ name: 'a' }, { name: 'b' }] };
    const page = {
      entries: { internships: 1, certificates: 1 },
      addButtons: { internships: { text: '+ 添加工作经历', sec, afterId: 'c0' }, certificates: { text: '添加语言能力', sec, afterId: 'n0' } },
    };
    assert.equal(C.buildPlan(f, p, page).actions.filter((a) => a.op === 'add_entry').length, 0);
  });
  await t.test('icon-only buttons and buttons without place keep the page count', () => {
    const page = { entries: { education: 2 }, addButtons: { education: { text: '', icon: true, sec: EDU } } };
    assert.deepEqual(plain(C.buildPlan([], { education: education3 }, page).actions.map((a) => a.source_ref)), ['education[2]']);
    const loose = { entries: { education: 3 }, addButtons: { education: { text: '添加' } } };
    assert.equal(C.buildPlan([], { education: education3 }, loose).actions.length, 0, 'page shows enough items');
  });
  await t.test('a list without add button or a submit-like button plans no click', () => {
    assert.equal(C.buildPlan(fields, { education: education3 }, { entries: { education: 1 } }).actions.filter((a) => a.op === 'add_entry').length, 0);
    const sneaky = { entries: { education: 1 }, addButtons: { education: { ...addBtn, text: '添加并提交' } } };
    assert.equal(C.buildPlan(fields, { education: education3 }, sneaky).actions.filter((a) => a.op === 'add_entry').length, 0);
  });
});

test('countSegments', () => {
  const fields = [
    field('a', '姓名'), field('b', '学校'), field('c', '专业'), field('d', '学校'), field('e', '专业'),
    field('f', '公司名称'), field('g', '职位'),
  ];
  const edu = { afterId: 'e' }, intern = { afterId: 'g' };
  const btns = { education: edu, internships: intern };
  assert.equal(C.countSegments(fields, edu, btns, 'education'), 2);
  assert.equal(C.countSegments(fields, intern, btns, 'internships'), 1, 'region starts after the previous add button');
  assert.equal(C.countSegments(fields, { afterId: 'zz' }, btns, 'education'), null);
  assert.equal(C.countSegments(fields, {}, btns, 'education'), null);
  assert.equal(C.countSegments(fields, { sec: '无此分区' }, btns, 'education'), 0);
  assert.equal(C.countSegments(fields, edu, btns, 'unknown'), null);
  assert.equal(C.countSegments(fields, { afterId: 'a' }, {}, 'education'), null, 'no markers found');
});

test('countSegments and entries to add under numbered headings', () => {
  // Every entry has its own heading and the add button follows the last one.
  const fields = [
    field('s1', '学校名称', { section: '教育经历 #1' }), field('d1', '就读时间', { section: '教育经历 #1', kind: 'date' }),
    field('s2', '学校名称', { section: '教育经历 #2' }), field('d2', '就读时间', { section: '教育经历 #2', kind: 'date' }),
    field('c1', '公司名称', { section: '实习经历' }),
  ];
  const btn = { wid: 'add', text: '添加教育经历', sec: '教育经历 #2', afterId: 'd2' };
  // mended: counting 教育经历 #2 alone gave 1 and planned add_entry education[1]: a third, empty entry.
  assert.equal(C.countSegments(fields, btn, { education: btn }, 'education'), 2);
  const page = { entries: { education: 2 }, addButtons: { education: btn } };
  const adds = (profile) => plain(C.buildPlan(fields, profile, page).actions.filter((a) => a.op === 'add_entry').map((a) => a.source_ref));
  assert.deepEqual(adds({ education: education3.slice(0, 2) }), []);
  assert.deepEqual(adds({ education: education3 }), ['education[2]']);
  // Only headings of the same base count; an unnumbered heading is counted on its own.
  assert.equal(C.countSegments(fields, { sec: '实习经历' }, {}, 'internships'), 1);
  assert.equal(C.countSegments([...fields, field('x', '学校名称', { section: '学历信息' })], btn, {}, 'education'), 2);
  assert.deepEqual(plain(['教育经历 #2', '实习经历-12', '项目经历第3项', '教育经历'].map(C.sectionNumber)),
    [{ base: '教育经历', num: 2 }, { base: '实习经历', num: 12 }, { base: '项目经历', num: 3 }, { base: '教育经历', num: null }]);
});

test('annotateFields: date groups and linked names', async (t) => {
  await t.test('four 就读时间 boxes of one entry', () => {
    const f = [field('s', '学校名称', { section: EDU }), ...[0, 1, 2, 3].map((k) => field('d' + k, '就读时间', { section: EDU, kind: 'select_popup' }))];
    const out = C.annotateFields(f);
    assert.equal(out[0], f[0], 'untouched field is the same object');
    assert.deepEqual(out.slice(1).map((x) => [x.dateGroup.role, x.dateFmt, x.entryIndex]),
      [['startY', 'YYYY', 0], ['startM', 'MM', 0], ['endY', 'YYYY', 0], ['endM', 'MM', 0]]);
    const plan = C.buildPlan(f, { education: [{ school: 'A大学', start: '2018-09', end: '2022-06' }] }, {});
    const third = actionOf(plan, 'd2');
    assert.deepEqual([third.source_ref, third.transform, third.value], ['education[0].end', 'date:YYYY', '2022']);
    assert.equal(actionOf(plan, 'd1').value, '09');
  });
  await t.test('eight boxes and two schools: boxes five to eight are the second entry', () => {
    const f = [field('s0', '学校名称', { section: EDU }), field('s1', '学校名称', { section: EDU }),
      ...[0, 1, 2, 3, 4, 5, 6, 7].map((k) => field('d' + k, '就读时间', { section: EDU }))];
    const out = C.annotateFields(f);
    assert.deepEqual(out.slice(2).map((x) => x.entryIndex), [0, 0, 0, 0, 1, 1, 1, 1]);
  });
  await t.test('a dialog entry counts from its regionEntry; single dates outside range lists', () => {
    const f = [field('s', '学校名称', { section: EDU, regionEntry: 2 }), field('a', '起止', { section: EDU, regionEntry: 2 }), field('b', '起止', { section: EDU, regionEntry: 2 })];
    assert.deepEqual(C.annotateFields(f).slice(1).map((x) => [x.dateGroup.role, x.entryIndex]), [['start', 2], ['end', 2]]);
    const aw = [field('n', '奖项名称', { section: '获奖情况' }), field('y', '获奖时间', { section: '获奖情况' }), field('m', '获奖时间', { section: '获奖情况' })];
    assert.deepEqual(C.annotateFields(aw).slice(1).map((x) => [x.dateGroup.role, x.dateFmt]), [['year', 'YYYY'], ['month', 'MM']]);
    assert.equal(C.hardRuleConflict(C.annotateFields(aw)[1], 'awards[0].name', {}), '单日期拆框（年/月/日）：这里应填日期键，不是 name');
  });
  await t.test('a dialog\'s boxes are counted apart from the page\'s fields of its section', () => {
    // The page shows the first internship; a dialog marked for item 1 carries the same section.
    const INT = '实习经历';
    const f = [
      field('c', '公司名称', { section: INT }), field('r', '岗位', { section: INT }),
      field('a0', '起止时间', { section: INT, kind: 'date', typeable: true }), field('a1', '起止时间', { section: INT, kind: 'date', typeable: true }),
      field('dc', '实习单位', { section: INT, regionEntry: 1, entryIndex: 1 }), field('dr', '实习岗位', { section: INT, regionEntry: 1, entryIndex: 1 }),
      field('b0', '起止时间', { section: INT, kind: 'date', typeable: true, regionEntry: 1, entryIndex: 1 }),
      field('b1', '起止时间', { section: INT, kind: 'date', typeable: true, regionEntry: 1, entryIndex: 1 }),
    ];
    const out = C.annotateFields(f).filter((x) => x.dateGroup);
    assert.deepEqual(out.map((x) => [x.id, x.dateGroup.role, x.entryIndex]),
      [['a0', 'start', 0], ['a1', 'end', 0], ['b0', 'start', 1], ['b1', 'end', 1]]);
    const plan = C.buildPlan(f, { internships: [{ start: '2025-07', end: '2025-09' }, { start: '2024-07', end: '2024-08' }] }, {});
    // mended: counted together, the four boxes were start year, start month, end year and end
    // month of internships[0]: 2025, 07, 2025, 09, with nothing from the item the dialog edits.
    assert.deepEqual(['a0', 'a1', 'b0', 'b1'].map((id) => [actionOf(plan, id).source_ref, actionOf(plan, id).value]),
      [['internships[0].start', '2025-07'], ['internships[0].end', '2025-09'], ['internships[1].start', '2024-07'], ['internships[1].end', '2024-08']]);
  });
  await t.test('a name beside its code is linked and not filled', () => {
    const f = [field('n', '专业名称', { section: EDU }), field('c', '专业代码', { section: EDU })];
    const out = C.annotateFields(f);
    assert.equal(out[0].linkedName, true);
    assert.equal(out[1], f[1]);
    const plan = C.buildPlan(f, { education: [{ major: '数学' }] }, {});
    assert.equal(statusOf(plan, 'n').reason, '拿不准：名称与 ID/代码联动（多半由下拉带出），未填');
    assert.equal(actionOf(plan, 'n'), undefined);
  });
});

test('hardRuleConflict', async (t) => {
  const p = { phone: '13800138000', birth: '2000-01', name: '张三', degree: '硕士', school: 'B大学', hobby: '跑步', custom: [{ name: '驾照', value: 'C1' }] };
  const rows = [
    // [descriptor, ref, conflict, the rule that finds it]
    [field('x', '姓名', { hidden: true }), 'name', '隐藏字段', 'hidden'],
    [field('x', '为什么选择我们'), 'name', '开放题', 'free-text'],
    [field('x', '驾照', { kind: 'date' }), 'custom[0].value', '非日期值不能填进日期框', 'custom-entry'],
    // A custom entry's name matched the label: no label rule applies to it (a yes/no question here).
    [field('x', '是否有驾照'), 'custom[0].value', '', null],
    [field('x', '请选择', { kind: 'select_popup', options: ['A', 'B'] }), 'degree', '标签只有「请选择」之类，看不出是什么字段', 'uninformative'],
    [field('x', '', { placeholder: '请选择', kind: 'radio', options: ['男', '女'] }), 'gender', '', null],
    [field('x', '手机号', { kind: 'select_popup' }), 'phone', '下拉框（多半是区号/类型）不能放phone', 'dropdown-text-leaf'],
    [field('x', '紧急联系人电话', { kind: 'native_select' }), 'emergency[0].phone', '下拉框（多半是区号/类型）不能放phone', 'dropdown-text-leaf'],
    [field('x', '手机号', { placeholder: '区号' }), 'phone', '区号字段', 'area-code'],
    [field('x', '是否有海外经历'), 'hobby', '是/否问题', 'yes-no'],
    [field('x', '专业排名', { section: EDU }), 'education[0].gpa', '排名/满分类≠gpa', 'rank'],
    [field('x', '项目中职责', { section: '项目经历' }), 'projects[0].role', '职责≠职务', 'duty'],
    [field('x', '个人简介'), 'hobby', '描述类字段≠hobby', 'description'],
    [field('x', '备注', { section: '实习经历' }), 'internships[0].desc', '说明/备注类标签不一定是经历描述', 'note'],
    [field('x', '就读时间', { section: EDU, dateGroup: { idx: 1, role: 'startY' } }), 'education[0].start', '起止成对的日期框：这里应是第 2 段的 start', 'date-group'],
    [field('x', '获奖时间', { section: '获奖', dateGroup: { idx: 0, role: 'year' } }), 'awards[1].date', '单日期拆框：这里应是第 1 条的日期', 'date-group'],
    [field('x', '毕业时间'), 'birth', '毕业时间≠birth', 'date-group'],
    [field('x', '入学时间'), 'graduation', '入学时间≠graduation', 'entrance'],
    [field('x', '专业名称', { linkedName: true }), 'major', '名称与 ID/代码联动（多半由下拉带出）', 'linked-name'],
    [field('x', '学历'), 'birth', '日期不能填进非日期字段', 'date-value'],
    [field('x', '出生日期', { kind: 'date' }), 'name', '非日期值不能填进日期框', 'date-value'],
    [field('x', '职称'), 'degree', '职称≠degree', 'category'],
    [field('x', '工作单位', { section: '经历' }), 'internships[0].company', '工作经历≠实习经历', 'category'],
    [field('x', '实习单位', { section: EDU }), 'education[0].school', '实习字段≠education', 'category'],
    [field('x', '学历类型'), 'degree', '类型字段≠degree', 'category'],
    [field('x', '熟悉的 AI 工具'), 'skills', 'AI 工具/技能≠skills', 'category'],
    [field('x', '母亲手机'), 'phone', '别人的信息≠本人', 'single-key'],
    [field('x', '邮箱地址'), 'address', '标签排除「address」', 'single-key'],
    [field('x', '期望城市'), 'city', '意向城市≠现居城市', 'single-key'],
    [field('x', '现居住地所在城市'), 'expected_city', '现居城市≠意向城市', 'single-key'],
    [field('x', '电话', { section: '基本信息' }), 'family[0].phone', '本人字段≠family', 'list-item'],
    [field('x', '公司', { section: '工作经历' }), 'internships[0].company', '工作经历≠实习经历', 'list-item'],
    [field('x', '学校', { section: EDU }), 'awards[0].name', '分区是education，不是awards', 'list-item'],
    [field('x', '学校', { section: EDU, entryIndex: 1 }), 'education[0].school', '条目序号不符（第 2 段 ≠ education[0]）', 'list-item'],
    [field('x', '学校', { section: EDU, entryIndex: 1, entryIndexReliable: false }), 'education[0].school', '', null],
    [field('x', '证书编号', { section: '证书' }), 'certificates[0].name', '编号类标签≠name', 'list-item'],
    [field('x', '证书编号', { section: '证书' }), 'certificates[0].number', '', null],
    [field('x', '手机号码'), 'phone', '', null],
    // Mended: a degree-qualified label took the highest degree's school ('' in the Part's form).
    [field('x', '本科院校'), 'school', '标签限定「本科」，最高学历是「硕士」', 'single-key'],
    [field('x', '硕士院校'), 'school', '', null],
  ];
  for (const [f, ref, want, rule] of rows) {
    await t.test(`${f.label || f.placeholder} → ${ref}`, () => {
      assert.equal(C.hardRuleConflict(f, ref, p), want);
      const hit = C.hardRuleHit(f, ref, p);
      assert.deepEqual(hit && [hit.id, hit.text], rule ? [rule, want] : null);
    });
  }
  assert.equal(C.uninformative(field('x', '-- 请选择 --', { placeholder: 'Please select' })), true);
  assert.equal(C.uninformative(field('x', '‹姓名›')), true);
  assert.equal(C.uninformative(field('x', '学历')), false);
  assert.deepEqual(['education[0].school', 'education[1].school', 'education[0].start', 'phone'].map(C.canonRef),
    ['school', 'education[1].school', 'education[0].start', 'phone']);
});

test('planField', async (t) => {
  const p = {
    name: '张三', phone: '13800138000', hobby: '跑步', degree: '硕士', school: 'B大学', expected_salary: '8000-10000',
    idcard: '110101199001011234', birth: '2021-09', gender: '男', custom: [{ name: '驾驶证', value: 'C1' }],
    education: [{ school: 'A大学', degree: '本科', start: '2015-09', end: '2019-06' }, { school: 'B大学', degree: '硕士', start: '2019-09', end: '2022-06' }],
  };
  const plan1 = (f, c, opt) => plain(C.planField(f, c || C.classifyField(f), p, opt));
  await t.test('free text, missing refs and missing values', () => {
    assert.deepEqual(plan1(field('q', '你为什么选择我们？', { required: true })).st,
      { id: 'q', label: '你为什么选择我们？', section: '', ref: null, state: '需补充', reason: '待用户填写' });
    assert.equal(plan1(field('q', '你为什么选择我们？')).st.state, '未填');
    assert.deepEqual([plan1(field('z', '星座')).st.state, plan1(field('z', '星座')).st.reason], ['未填', '档案里没有对应项']);
    assert.deepEqual(plan1(field('w', '微信', { required: true })).st, { id: 'w', label: '微信', section: '', ref: 'wechat', state: '需补充', reason: '档案缺：wechat' });
    assert.equal(C.planField(field('h', '姓名', { hidden: true }), C.classifyField(field('h', '姓名', { hidden: true })), p), null);
    assert.equal(C.planField(field('f', '简历', { kind: 'file' }), { ref: 'name', confidence: 'high' }, p).st.reason, '附件请手动上传');
    assert.equal(C.planField(field('c', '同意条款', { kind: 'checkbox', required: true }), { ref: 'name', confidence: 'high' }, p).st.state, '需补充');
  });
  await t.test('a file field is skipped while the attachment module is loaded', () => {
    const w = loadFillModule('fill-core', { __zorvelAttachFill: {} });
    assert.equal(w.__zorvelCore.planField(field('f', '简历', { kind: 'file' }), { ref: null }, p), null);
    assert.equal(w.__zorvelCore.buildPlan([field('f', '简历', { kind: 'file' })], p, {}).status.length, 0);
  });
  await t.test('flat-key and year fallbacks', () => {
    const r = plain(C.planField(field('s', '学校', { section: EDU }), { ref: 'education[0].school', confidence: 'high' }, { school: 'X大学' }));
    assert.deepEqual([r.st.ref, r.action.value], ['school', 'X大学']);
    const a = plain(C.planField(field('d', '获奖时间', { section: '获奖' }), { ref: 'awards[0].date', confidence: 'high' }, { awards: [{ name: 'n', year: '2020-05' }] }));
    assert.deepEqual([a.st.ref, a.action.value], ['awards[0].year', '2020-05']);
  });
  await t.test('placeholder-only matches', () => {
    const hobby = plan1(field('h', '', { placeholder: '兴趣爱好' }));
    assert.deepEqual([hobby.action, hobby.st.state, hobby.st.reason], [null, '不确定', '拿不准：只靠 placeholder/属性匹配，未填']);
    const phone = plan1(field('p', '', { placeholder: '请输入手机号' }));
    assert.deepEqual([phone.action.value, phone.st.state, phone.st.reason], ['13800138000', '不确定', '只靠 placeholder/属性匹配（格式会回读核对），请核对']);
  });
  await t.test('derived nationality is a low-confidence fill', () => {
    const r = plan1(field('n', '国籍', { kind: 'select_popup', options: ['中国', '中国香港'] }));
    assert.deepEqual([r.action.value, r.action.confidence, r.st.confidence, r.st.reason], ['中国', 'low', 'low', '由身份证推断为「中国」，请核对']);
    const g = plain(C.planField(field('g', '毕业时间'), { ref: 'graduation', confidence: 'high' }, { education: education3 }));
    assert.deepEqual([g.action.value, g.st.reason], ['2026-06', '取最高学历段的毕业时间，请核对']);
  });
  await t.test('options: synonyms, misses and custom synonyms', () => {
    const deg = plan1(field('d', '学历', { kind: 'select_popup', options: ['博士研究生', '硕士研究生', '本科'] }));
    assert.deepEqual([deg.action.value, deg.st.confidence, deg.st.reason], ['硕士研究生', 'low', '按同义说法匹配选项，请核对']);
    const miss = plan1(field('d', '学历', { kind: 'native_select', options: ['博士研究生', '本科'] }));
    assert.deepEqual([miss.action, miss.st.state, miss.st.reason], [null, '不确定', '选项里找不到「硕士」的对应项']);
    const cust = plan1(field('c', '请输入您的驾照：'), { ref: 'custom[0].value', confidence: 'low', scope: 'custom', customSyn: true, customName: '驾驶证' });
    assert.deepEqual([cust.action.value, cust.st.state, cust.st.reason], ['C1', '待执行', '按自定义条目「驾驶证」同义匹配，请核对']);
    const free = plan1(field('y', '出生年月', { kind: 'select_popup' }));
    assert.deepEqual([free.action.value, free.action.dateAdaptive], ['2021-09', true]);
    const year = plan1(field('y', '出生年月', { kind: 'select_popup', options: ['2020', '2021'] }));
    assert.equal(year.action.value, '2021');
    const unsupported = plan1(field('u', '姓名', { kind: 'slider' }));
    assert.deepEqual([unsupported.st.state, unsupported.st.reason], ['未填', '控件类型未支持：slider']);
  });
  await t.test('AI plan format and map', () => {
    const f = field('b', '出生日期', { kind: 'date', typeable: true, dateFormat: 'YYYY-MM' });
    const r = plan1(f, { ref: 'birth', confidence: 'medium', scope: 'ai', via: 'ai' }, { fmt: 'YYYY-MM-DD' });
    assert.deepEqual([r.action.transform, r.action.value, r.action.via, r.st.reason],
      ['date:YYYY-MM', '2021-09', 'ai', 'AI 要的日期格式档案给不出，按页面格式 YYYY-MM']);
    const sel = field('d', '学历', { kind: 'select_popup', options: ['博士研究生', '硕士研究生', '研究生'] });
    const good = plan1(sel, { ref: 'degree', confidence: 'medium', via: 'ai' }, { map: { '硕士': '研究生' } });
    assert.deepEqual([good.action.value, plain(good.action.optionMap)], ['研究生', { '硕士': '研究生' }]);
    // Mended: the Part's form selected the map's 博士研究生 for a 硕士.
    const bad = plan1(sel, { ref: 'degree', confidence: 'medium', via: 'ai' }, { map: { '硕士': '博士研究生' } });
    assert.deepEqual([bad.action.value, bad.action.optionMap], ['硕士研究生', undefined]);
    const conflict = plan1(field('x', '是否党员'), { ref: 'hobby', confidence: 'medium', via: 'ai' });
    assert.equal(conflict.st.reason, '与规则冲突：是/否问题，未填');
    // The rule that fired is recorded on the field's status.
    assert.equal(conflict.st.hardRule, 'yes-no');
  });
  await t.test('mended: placeholder 年/月 formats apply to date values only', () => {
    // The Part's form turned the salary range into "10" through the placeholder's 月.
    const r = plan1(field('s', '期望月薪', { placeholder: '如 8000-10000 元/月' }));
    assert.deepEqual([r.action.value, r.action.transform], ['8000-10000', undefined]);
    const box = plan1(field('m', '出生', { placeholder: '月' }), { ref: 'birth', confidence: 'high' });
    assert.deepEqual([box.action.value, box.action.transform], ['09', 'date:MM']);
  });
  await t.test('mended: a degree-qualified label never takes the highest degree school', () => {
    // The Part's form filled B大学 (the master's school) into 本科院校: it takes the school of the
    // bachelor's item, or nothing when the profile has no single item of that level.
    const r = plan1(field('s', '本科院校'));
    assert.deepEqual([r.action.source_ref, r.action.value, r.st.state], ['education[0].school', 'A大学', '待执行']);
    const two = { ...p, education: [...p.education, { school: 'D大学', degree: '本科' }] };
    const u = plain(C.planField(field('s', '本科院校'), C.classifyField(field('s', '本科院校')), two));
    assert.deepEqual([u.action, u.st.state, u.st.reason], [null, '不确定', '拿不准：标签限定「本科」，档案里有多段这一学历的教育经历，未填']);
    // The Part's own rule stands for the AI merge, which checks a single key with hardRuleConflict.
    assert.equal(C.hardRuleConflict(field('s', '本科院校'), 'school', p), '标签限定「本科」，最高学历是「硕士」');
  });
});

test('buildPlan: custom entries only where built-in keys have no value', () => {
  const custom = [{ name: '户籍', value: '上海' }, { name: '驾驶证', value: 'C1' }];
  const fields = [field('h', '户口所在地'), field('d', '驾照'), field('n', '姓名')];
  const rows = (p) => plain(C.buildPlan(fields, p, {}).actions.map((a) => [a.fieldId, a.source_ref, a.value, a.confidence]));
  assert.deepEqual(rows({ hukou: '', name: '张三', custom }),
    [['h', 'custom[0].value', '上海', 'low'], ['d', 'custom[1].value', 'C1', 'low'], ['n', 'name', '张三', 'high']]);
  assert.deepEqual(rows({ hukou: '北京', name: '张三', custom })[0], ['h', 'hukou', '北京', 'high'], 'a built-in value wins');
  const st = statusOf(C.buildPlan(fields, { custom }, {}), 'd');
  assert.equal(st.reason, '按自定义条目「驾驶证」同义匹配，请核对');
});

test('dedupeSameSection', () => {
  const f1 = { id: 'a', section: '基本信息' }, f2 = { id: 'b', section: '基本信息' }, f3 = { id: 'c', section: '其他' };
  const plan = {
    actions: [
      { op: 'fill', source_ref: 'school', field: f1, fieldId: 'a', value: 'X' },
      { op: 'fill', source_ref: 'education[0].school', field: f2, fieldId: 'b', value: 'X' },
      { op: 'fill', source_ref: 'school', field: f3, fieldId: 'c', value: 'X' },
      { op: 'add_entry', source_ref: 'education[1]' },
    ],
    status: ['a', 'b', 'c'].map((id) => ({ id, state: '待执行', reason: '' })),
  };
  const out = C.dedupeSameSection(plan);
  assert.deepEqual(out.actions.map((a) => a.fieldId || a.source_ref), ['a', 'c', 'education[1]']);
  assert.deepEqual(plain(out.status[1]), { id: 'b', state: '不确定', reason: '同一档案项已填到同分区的另一个字段，未填' });
  assert.equal(out.status[0], plan.status[0]);
});

test('reviewSummary', async (t) => {
  await t.test('settling statuses', () => {
    const status = [
      { id: 1, state: '待执行', reason: '' },
      { id: 2, state: '待执行', reason: '' },
      { id: 3, state: '待执行', reason: '', confidence: 'low' },
      { id: 4, state: '不确定', reason: '只靠 placeholder/属性匹配（格式会回读核对），请核对' },
      { id: 5, state: '需补充', reason: '待用户填写' },
      { id: 6, state: '待执行', reason: 'x' },
    ];
    const results = [
      { fieldId: 2, ok: true }, { fieldId: 2, ok: false, reason: 'readback-mismatch' },
      { fieldId: 3, ok: true, method: 'native' }, { fieldId: 4, ok: true }, { fieldId: 6, ok: true },
    ];
    const s = plain(C.reviewSummary(status, results));
    assert.deepEqual(s.items.map((i) => [i.state, i.reason, i.needCheck]), [
      ['不确定', '未执行', false],
      ['不确定', '填写后回读不一致（readback-mismatch）', false],
      ['已填', '原生输入；低把握，请核对', true],
      ['不确定', '只靠 placeholder/属性匹配（格式会回读核对），请核对', false],
      ['需补充', '待用户填写', false],
      ['已填', 'x', false],
    ]);
    assert.deepEqual(s.items.map((i) => i.color), ['#f29900', '#f29900', '#1e8e3e', '#f29900', '#d93025', '#1e8e3e']);
    assert.deepEqual(s.counts, { '已填': 2, '未填': 0, '需补充': 1, '不确定': 3 });
    assert.equal(s.submitManual, true);
  });
  await t.test('headline with and without low items', () => {
    const st = (id, state, confidence) => ({ id, state, reason: '', ...(confidence ? { confidence } : {}) });
    const status = [st(1, '待执行', 'low'), st(2, '待执行'), st(3, '待执行'), st(4, '需补充'), st(5, '不确定'), st(6, '未填'), st(7, '未填')];
    const ok = [1, 2, 3].map((fieldId) => ({ fieldId, ok: true }));
    assert.equal(C.reviewSummary(status, ok).headline,
      '已填 3 · 需补充 1 · 不确定 1 · 未填 2。已自动填写，请逐项检查后再提交；标★（橙色）的是把握较低的，共 1 项。提交请您自己点。');
    assert.equal(C.reviewSummary([st(1, '未填')], []).headline,
      '已填 0 · 需补充 0 · 不确定 0 · 未填 1。已自动填写，请逐项检查后再提交；标★（橙色）的是把握较低的。提交请您自己点。');
  });
  await t.test('a derived nationality filled and read back is 已填 with needCheck', () => {
    const plan = C.buildPlan([field('n', '国籍', { kind: 'select_popup', options: ['中国'] })], { idcard: '110101199001011234' }, {});
    const item = plain(C.reviewSummary(plan.status, [{ fieldId: 'n', ok: true }]).items[0]);
    assert.deepEqual([item.state, item.needCheck, item.reason], ['已填', true, '由身份证推断为「中国」，请核对']);
  });
});

test('tables', () => {
  assert.deepEqual(plain(C.COLORS), { '已填': '#1e8e3e', '未填': '#9aa0a6', '需补充': '#d93025', '不确定': '#f29900' });
  assert.equal(C.FIXED_KEYS.length, 17);
  assert.ok(!C.FIXED_KEYS.includes('school'));
});

test('qualified labels: 辅修 / 第二 / 双学位 / 高中 / 初中 / 中专 before a key word name no key', () => {
  const P = {
    name: '林晓舟', major: '软件工程', school: '复旦大学', degree: '硕士', graduation: '2026-06',
    education: [{ school: '浙江大学', major: '计算机科学与技术', degree: '本科', start: '2019-09', end: '2023-06' },
      { school: '复旦大学', major: '软件工程', degree: '硕士', start: '2023-09', end: '2026-06' }],
  };
  // [label, section, kind, the qualifier named in the reason]
  const cases = [
    ['辅修专业', '', 'text', '辅修'], ['第二专业', '', 'text', '第二'], ['双学位专业', '', 'text', '双学位'],
    ['高中毕业时间', '', 'date', '高中'], ['初中毕业学校', '', 'text', '初中'], ['中专学校', '', 'text', '中专'],
    ['辅修专业', EDU, 'text', '辅修'], ['高中学校名称', EDU, 'text', '高中'], ['第二学位', '', 'text', '第二'],
  ];
  const fields = cases.map(([label, section, kind], i) => field('q' + i, label, { section, kind, required: i % 2 === 0 }));
  const plan = C.buildPlan(fields, P, {});
  cases.forEach(([label, section, , q], i) => {
    const at = label + (section ? ' in ' + section : '');
    assert.equal(actionOf(plan, 'q' + i), undefined, at + ' is not filled');
    const st = statusOf(plan, 'q' + i);
    assert.deepEqual([st.state, st.reason], [i % 2 === 0 ? '需补充' : '未填', '标签限定「' + q + '」，档案里没有这一项'], at);
  });
  // A qualifier after the key word leaves the key alone; a user's own entry of that name is used.
  const kept = C.buildPlan([field('m', '专业（辅修请另填）'), field('c', '辅修专业')], { ...P, custom: [{ name: '辅修专业', value: '金融学' }] }, {});
  assert.equal(actionOf(kept, 'm').value, '软件工程');
  assert.equal(actionOf(kept, 'c').value, '金融学');
});

test('list entries: one block per item, 学历 and 学位 both from the entry, numbered entries counted together', async (t) => {
  const P = { name: '林晓舟', school: '复旦大学', degree: '硕士', education: education3.slice(0, 2).map((e, i) => ({ ...e, degree: ['本科', '硕士'][i] })) };
  const sel = (id, label, options, extra = {}) => field(id, label, { section: EDU, kind: 'native_select', options, entryIndex: 0, ...extra });
  await t.test('学历 and 学位 of one entry are two questions: both are planned', () => {
    const plan = C.buildPlan([field('s', '学校', { section: EDU, entryIndex: 0 }), sel('l', '学历', ['本科', '硕士研究生']), sel('w', '所获学位', ['学士', '硕士'])], P, {});
    assert.deepEqual(plain(['l', 'w'].map((id) => actionOf(plan, id) && actionOf(plan, id).value)), ['本科', '学士']);
  });
  await t.test('one item planned into two blocks: the second block is left empty', () => {
    const fields = [field('a', '学校名称', { section: '教育经历（一）', entryIndex: 0 }), field('b', '学校名称', { section: '本科教育经历', entryIndex: 0 })];
    const plan = C.buildPlan(fields, P, {});
    assert.equal(actionOf(plan, 'a').source_ref, 'education[0].school');
    assert.equal(actionOf(plan, 'b'), undefined);
    assert.deepEqual([statusOf(plan, 'b').state, statusOf(plan, 'b').reason], ['不确定', '同一条目已填到另一个分区（教育经历（一）），未填']);
  });
  await t.test('entries under numbered headings with numbered labels, the add button in the list title: all are counted', () => {
    const fields = [1, 2].flatMap((n) => [field('s' + n, '学校' + n, { section: '教育经历 ' + n, entryIndex: n - 1 }), field('m' + n, '专业' + n, { section: '教育经历 ' + n, entryIndex: n - 1 })]);
    const btn = { wid: 'add', text: '+ 添加教育经历', sec: '教育经历' };
    assert.equal(C.countSegments(fields, btn, { education: btn }, 'education'), 2);
    const plan = C.buildPlan(fields, P, { entries: { education: 2 }, addButtons: { education: btn } });
    assert.deepEqual(plain(plan.actions.filter((a) => a.op === 'add_entry')), []);
  });
  await t.test('a section that is only an entry number names no key', () => {
    for (const section of ['第一段（从本科填起）', '第二段', '第2条']) {
      const plan = C.buildPlan([field('s', '学校', { section }), field('m', '专业', { section })], P, {});
      assert.deepEqual(plain(plan.actions), [], section);
      assert.match(statusOf(plan, 's').reason, /看不出是哪个列表/, section);
    }
  });
});

test('list entries marked with their degree take the profile item of that degree, whatever the page order', () => {
  const P = { name: '林晓舟', education: [{ school: '浙江大学', major: '计算机科学与技术', degree: '本科' }, { school: '复旦大学', major: '软件工程', degree: '硕士' }] };
  // Blocks as the scan gives them: in page order, each its own entry.
  const blocks = (secs) => secs.flatMap((sec, k) => ['学校', '专业'].map((label) => field(sec + label, label, { section: sec, entryIndex: k, regionEntry: k })));
  const value = (plan, id) => (actionOf(plan, id) ? actionOf(plan, id).value : statusOf(plan, id).state);
  // [page's blocks, per block: its 学校 as planned]
  const cases = [
    [['硕士研究生教育', '本科教育'], ['复旦大学', '浙江大学']],
    [['研究生阶段教育经历', '本科阶段教育经历'], ['复旦大学', '浙江大学']],
    [['博士教育', '硕士教育', '本科教育'], ['未填', '复旦大学', '浙江大学']],
  ];
  for (const [secs, want] of cases) {
    const plan = C.buildPlan(blocks(secs), P, {});
    assert.deepEqual(secs.map((sec) => value(plan, sec + '学校')), want, secs.join(' / '));
    assert.deepEqual(secs.map((sec) => value(plan, sec + '专业')).map((v) => v === '软件工程' ? '复旦大学' : v === '计算机科学与技术' ? '浙江大学' : v), want);
  }
  // An add button under the last of them counts them all: no third entry.
  const btn = { wid: 'add', text: '+ 添加教育经历', sec: '本科教育' };
  const shown = blocks(['硕士研究生教育', '本科教育']);
  assert.equal(C.countSegments(shown, btn, { education: btn }, 'education'), 2);
  assert.deepEqual(plain(C.buildPlan(shown, P, { entries: { education: 1 }, addButtons: { education: btn } }).actions.filter((a) => a.op === 'add_entry')), []);
  const none = C.buildPlan(blocks(['博士教育', '本科教育']), P, {});
  assert.equal(statusOf(none, '博士教育学校').reason, '分区限定「博士」，档案里没有这一学历的教育经历');
});

// Order phrases, read wherever a page writes them: a heading's instruction, a hint line, a first
// paragraph, an add button. Each way of saying one order reads alike; a denial, a line asking for
// both, or a loose 顺序 outside an instruction say nothing.
test('order phrases: the order a text asks for and the phrase that says it', () => {
  // [text, the order, the phrase]
  const cases = [
    ['请按时间倒序排列，最多可填写3段', 'desc', '请按时间倒序排列'],
    ['温馨提示：教育经历请按时间倒序填写', 'desc', '请按时间倒序填写'],
    ['添加（由近及远）', 'desc', '由近及远'],
    ['从新到旧依次填写', 'desc', '从新到旧'],
    ['学历由高到低排列', 'desc', '由高到低排列'],
    ['+ 添加教育经历（从最高学历开始）', 'desc', '从最高学历开始'],
    ['最近的一段经历放在最前面', 'desc', '最近的一段经历放在最前面'],
    ['List entries in reverse chronological order', 'desc', 'reverse chronological order'],
    ['请从本科阶段开始填写', 'asc', '请从本科阶段开始填写'],
    ['请按时间先后排列', 'asc', '请按时间先后排列'],
    ['由专科起填', 'asc', '由专科起填'],
    ['无需按时间倒序填写', '', ''],
    ['请按时间倒序填写，最早的在前', '', ''],
    ['请按顺序上传', '', ''],
    ['从硕士开始填写', '', ''],
    ['请填写最近一段实习', '', ''],
  ];
  const got = cases.map(([text]) => { const p = C.orderPhrase(text); return [text, p ? p.dir : '', p ? p.phrase : '']; });
  assert.deepEqual(got, cases);
  // In a heading the phrase is an instruction: read for the order, no part of what it names.
  assert.equal(C.entryOrder('教育经历 请按时间倒序排列'), 'desc');
  assert.equal(C.entryOrder('教育经历（降序）'), 'desc');
  assert.equal(C.entryOrder('实习经历（按顺序填写）'), 'asc');
  assert.deepEqual(['教育经历 请按时间倒序排列', '教育经历#1 由近及远', '教育经历（从新到旧）'].map(C.withoutInstructions),
    ['教育经历', '教育经历#1', '教育经历']);
});
