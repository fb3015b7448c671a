// fill-core on ordinary campus application forms: one case table per kind of wrong value the rule
// plan must not give (fields only, no page). Each row names the page's fields and what the plan
// must do with them; a field that cannot be settled stays empty.
import test from 'node:test';
import assert from 'node:assert/strict';
import { partsOf } from './support/parts.mjs';

// The parts themselves, as node imports them.
const C = await partsOf('fill-core');
const plain = (v) => JSON.parse(JSON.stringify(v));

const field = (id, label, extra = {}) => ({ id, label, placeholder: '', section: '', kind: 'text', required: false, ...extra });
const select = (id, label, options, extra = {}) => field(id, label, { kind: 'native_select', options, ...extra });
const MONTHS = Array.from({ length: 12 }, (_, i) => `${i + 1}月`);
const YEARS = ['2019', '2020', '2021', '2022', '2023', '2024', '2025', '2026'];

const PROFILE = {
  name: '林晓舟', english_name: 'Xiaozhou Lin', gender: '女', birth: '2002-03-14', phone: '13800001234',
  email: 'lin@example.com', idcard: '110105200203140021', city: '杭州', address: '浙江省杭州市西湖区示例路 18 号',
  degree: '硕士', school: '示例大学', major: '计算机科学与技术', political: '共青团员', english_level: 'CET6',
  english_score: '560', marital: '未婚',
  education: [
    { school: '示例大学', major: '计算机科学与技术', degree: '硕士', start: '2023-09', end: '2026-06' },
    { school: '东湖理工学院', major: '软件工程', degree: '本科', start: '2019-09', end: '2023-06' },
  ],
  internships: [
    { company: '青禾科技', role: '后端开发实习生', start: '2025-07', end: '2025-09' },
    { company: '北辰数据', role: '数据分析实习生', start: '2024-07', end: '2024-08' },
  ],
};

// What the plan does with each field: [id, ref, value] for a planned action, [id, state, ref] else.
function outcome(fields, profile = PROFILE, page = {}) {
  const plan = C.buildPlan(fields, profile, page);
  return plain(plan.status.map((s) => {
    const a = plan.actions.find((x) => x.fieldId === s.id);
    return a ? [s.id, a.source_ref, a.value] : [s.id, s.state, s.ref];
  }));
}
const adds = (fields, profile, page) => plain(C.buildPlan(fields, profile, page).actions
  .filter((a) => a.op === 'add_entry').map((a) => a.source_ref));

test('extra list entries: an add button counts every entry of its list, in every numbering form', async (t) => {
  const three = { ...PROFILE, education: [...PROFILE.education, { school: 'C大学', degree: '博士' }] };
  const entry = (n, sec) => [field(`s${n}`, '学校', { section: sec }), field(`m${n}`, '专业', { section: sec })];
  const cases = [
    // [what, sections holding one entry each, the button's section, items in the profile, adds]
    ['a button in the title row above 教育经历 1', ['教育经历 1'], '教育经历', three, ['education[1]', 'education[2]']],
    ['a button in the title row above two entries', ['教育经历 1', '教育经历 2'], '教育经历', three, ['education[2]']],
    ['a button below 教育经历 2 (blank before the number)', ['教育经历 1', '教育经历 2'], '教育经历 2', three, ['education[2]']],
    ['a button below 教育经历2 (no blank)', ['教育经历1', '教育经历2'], '教育经历2', three, ['education[2]']],
    ['第一段 / 第二段 headings', ['第一段教育经历', '第二段教育经历'], '第二段教育经历', three, ['education[2]']],
    ['第1条 / 第2条 after the base', ['教育经历 第1条', '教育经历 第2条'], '教育经历 第2条', three, ['education[2]']],
    ['（1）/（2）', ['教育经历（1）', '教育经历（2）'], '教育经历（2）', three, ['education[2]']],
    ['as many entries shown as the profile holds', ['教育经历 1', '教育经历 2'], '教育经历 2', PROFILE, []],
  ];
  for (const [what, secs, btnSec, profile, want] of cases) {
    await t.test(what, () => {
      const fields = secs.flatMap((sec, i) => entry(i, sec));
      const page = { entries: { education: secs.length }, addButtons: { education: { wid: 'add', text: '+ 添加', sec: btnSec, afterId: null } } };
      assert.deepEqual(adds(fields, profile, page), want);
    });
  }
  await t.test('entry numbers read from headings', () => {
    const rows = [['实习经历 2', '实习经历', 2], ['第三段教育经历', '教育经历', 3], ['教育经历第十二条', '教育经历', 12],
      ['第2条 实习经历', '实习经历', 2], ['项目经历#3', '项目经历', 3], ['教育经历', '教育经历', null], ['2025届校招', '2025届校招', null]];
    assert.deepEqual(rows.map(([s]) => { const n = C.sectionNumber(s); return [s, n.base, n.num]; }), rows);
  });
});

test('a split date inside a list: a label naming one date decides which date its boxes hold', async (t) => {
  const EDU = '教育经历';
  const cases = [
    // [what, section, boxes (label, options), per box: [ref, value] of the plan]
    ['毕业时间 as year and month inside an education entry', EDU, [['毕业时间', YEARS], ['毕业时间', MONTHS]],
      [['education[0].end', '2026'], ['education[0].end', '6月']]],
    ['入学时间 as year and month', EDU, [['入学时间', YEARS], ['入学时间', MONTHS]],
      [['education[0].start', '2023'], ['education[0].start', '9月']]],
    ['入学年月 as year, month and day boxes of two entries', EDU,
      [['入学年月', YEARS], ['入学年月', MONTHS], ['入学年月', ['1日', '2日']], ['入学年月', YEARS], ['入学年月', MONTHS], ['入学年月', ['1日', '2日']]],
      // The profile's starts have no day: those boxes stay empty.
      [['education[0].start', '2023'], ['education[0].start', '9月'], null, ['education[1].start', '2019'], ['education[1].start', '9月'], null]],
    ['结束时间 as year and month inside an internship', '实习经历', [['结束时间', YEARS], ['结束时间', MONTHS]],
      [['internships[0].end', '2025'], ['internships[0].end', '9月']]],
    ['就读时间 twice still names a range: start and end', EDU, [['就读时间', YEARS], ['就读时间', YEARS]],
      [['education[0].start', '2023'], ['education[0].end', '2026']]],
    ['毕业时间 as year and month outside any list: the graduation date', '基本信息', [['毕业时间', YEARS], ['毕业时间', MONTHS]],
      [['graduation', '2026'], ['graduation', '6月']]],
  ];
  for (const [what, sec, boxes, want] of cases) {
    await t.test(what, () => {
      const marker = sec === '基本信息' ? [] : [field('k', sec === EDU ? '学校' : '公司名称', { section: sec })];
      const fields = [...marker, ...boxes.map(([label, options], i) => select(`b${i}`, label, options, { section: sec }))];
      if (boxes.length === 6) fields.splice(4, 0, field('k2', '学校', { section: sec }));
      const got = outcome(fields).filter(([id]) => id.startsWith('b')).map(([, a, b], i) => (a === '不确定' ? null : [a, b]));
      assert.deepEqual(got, want);
    });
  }
});

test('month and day selects: options are matched by number, in any spelling', async (t) => {
  const cases = [
    // [options, box format from the date group, want]
    [MONTHS, 'month', '3月'],
    [Array.from({ length: 12 }, (_, i) => String(i + 1)), 'month', '3'],
    [Array.from({ length: 12 }, (_, i) => String(i + 1).padStart(2, '0')), 'month', '03'],
    [['一月', '二月', '三月', '四月'], 'month', '三月'],
    [['Jan', 'Feb', 'Mar'], 'month', 'Mar'],
    [Array.from({ length: 31 }, (_, i) => `${i + 1}日`), 'day', '14日'],
    [['2001年', '2002年', '2003年'], 'year', '2002年'],
    // No option names the month: nothing is chosen (2003 holds "03" but is no month).
    [['2003', '2013'], 'month', null],
  ];
  for (const [options, part, want] of cases) {
    await t.test(`${part} ${options.slice(0, 3).join('/')}`, () => {
      const boxes = ['year', 'month', 'day'].map((p, i) => select(`b${i}`, '出生日期', p === part ? options : ['1'], { section: '基本信息' }));
      const at = ['year', 'month', 'day'].indexOf(part);
      const plan = C.buildPlan(boxes, PROFILE, {});
      const a = plan.actions.find((x) => x.fieldId === `b${at}`);
      assert.equal(a ? a.value : null, want);
      if (a) assert.deepEqual(plain(C.validateAction(a, PROFILE)), { ok: true }, 'the executor accepts the option');
    });
  }
  await t.test('validation still refuses another month', () => {
    const a = { op: 'select', source_ref: 'birth', value: '4月', transform: 'date:MM', field: select('m', '月', MONTHS) };
    assert.deepEqual(plain(C.validateAction(a, PROFILE)), { ok: false, reason: 'value-not-from-source' });
  });
});

test('qualified labels: the head word decides the key, a degree level picks its item', async (t) => {
  const cases = [
    // [label, section, ref planned or null, value]
    ['最高学历专业', '', 'major', '计算机科学与技术'],
    ['英文姓名', '', 'english_name', 'Xiaozhou Lin'],
    ['姓名拼音', '', null],
    ['拼音姓名', '', null],
    ['现居住地址', '', 'address', '浙江省杭州市西湖区示例路 18 号'],
    ['居住地址', '', 'address', '浙江省杭州市西湖区示例路 18 号'],
    ['毕业院校所在地', '', null],
    ['公司地址', '', null],
    ['学校所在城市', '教育经历', null],
    ['公司所在地', '实习经历', null],
    ['电子邮件地址', '', 'email', 'lin@example.com'],
    ['本科毕业院校', '教育经历', 'education[1].school', '东湖理工学院'],
    ['本科专业', '教育经历', 'education[1].major', '软件工程'],
    ['硕士研究生毕业院校', '教育经历', 'education[0].school', '示例大学'],
    ['本科毕业时间', '', 'education[1].end', '2023-06'],
    ['本科院校', '', 'education[1].school', '东湖理工学院'],
    ['硕士院校', '', 'school', '示例大学'],
  ];
  for (const [label, section, ref, value] of cases) {
    await t.test(`${section || '—'} / ${label}`, () => {
      const [, a, b] = outcome([field('f', label, { section })])[0];
      assert.deepEqual(ref ? [a, b] : [ref], ref ? [ref, value] : [b]);
    });
  }
  await t.test('the real 姓名 is kept beside 英文姓名 and 姓名拼音', () => {
    const rows = outcome([field('e', '英文姓名'), field('p', '姓名拼音'), field('n', '姓名')].map((f) => ({ ...f, section: '基本信息' })));
    assert.deepEqual(rows, [['e', 'english_name', 'Xiaozhou Lin'], ['p', '未填', null], ['n', 'name', '林晓舟']]);
  });
  await t.test('a degree level the profile does not hold once stays uncertain', () => {
    const noBachelor = { ...PROFILE, education: [PROFILE.education[0]] };
    assert.deepEqual(outcome([field('f', '本科毕业院校', { section: '教育经历' })], noBachelor), [['f', '不确定', 'education[0].school']]);
    assert.deepEqual(outcome([field('f', '博士专业')]), [['f', '不确定', 'major']]);
  });
});

test('the applicant’s data in another person’s block: one place per one-person key', async (t) => {
  const cases = [
    // [what, fields as [label, section], per field: the ref planned or the state it stays in]
    ['a second 姓名 under a section that names nobody', [['姓名', '基本信息'], ['姓名', '其他信息']], ['name', '不确定']],
    ['the applicant section comes second', [['手机号码', '补充信息'], ['手机号码', '个人信息']], ['不确定', 'phone']],
    ['no section names the applicant: neither is filled', [['邮箱', ''], ['邮箱', '其他']], ['不确定', '不确定']],
    ['an emergency section is read as such', [['姓名', '基本信息'], ['姓名', '紧急联系人']], ['name', '未填']],
    ['a contact section named 紧急联系方式 is no applicant section', [['身份证号', '紧急联系方式'], ['身份证号', '其他']], ['不确定', '不确定']],
    ['one place only: filled as before', [['性别', '其他信息']], ['gender']],
    ['keys a person may have twice are left alone', [['毕业院校', '基本信息'], ['毕业院校', '其他信息']], ['school', 'school']],
  ];
  for (const [what, rows, want] of cases) {
    await t.test(what, () => {
      const fields = rows.map(([label, section], i) => field(`f${i}`, label, { section }));
      assert.deepEqual(outcome(fields).map(([, refOrState]) => refOrState), want);
    });
  }
  await t.test('the boxes of one split birth date are one place', () => {
    const boxes = ['年', '月', '日'].map((p, i) => select(`b${i}`, '出生日期', i === 0 ? ['2002'] : i === 1 ? MONTHS : ['14日'], { section: '基本信息' }));
    assert.deepEqual(outcome(boxes).map(([, ref, v]) => [ref, v]), [['birth', '2002'], ['birth', '3月'], ['birth', '14日']]);
  });
  await t.test('the reason names the key', () => {
    const plan = C.buildPlan([field('a', '姓名', { section: '基本信息' }), field('b', '姓名', { section: '其他' })], PROFILE, {});
    assert.equal(plan.status[1].reason, '页面上有多个「name」字段，分不清哪个是本人的，未填');
  });
});

test('negated and combined options never stand for a positive value', () => {
  const cases = [
    // [key, value, options, chosen]
    ['english_level', 'CET6', ['四级', '六级', '专四', '专八', '四六级均未通过'], '六级'],
    ['english_level', 'CET6', ['四级', '四六级均未通过'], null],
    ['english_level', 'CET6', ['大学英语四级', '大学英语六级', '未通过'], '大学英语六级'],
    ['english_level', 'CET6', ['六级（425分以上）', '大学英语六级'], '大学英语六级'],
    ['political', '共青团员', ['中共党员', '非团员', '共青团员'], '共青团员'],
    ['political', '共青团员', ['中共党员', '非团员', '群众'], null],
    ['degree', '本科', ['本科（不含专升本）', '专升本'], null],
    ['study_mode', '全日制', ['非全日制', '全日制（统招）'], '全日制（统招）'],
    // A value holding a negation itself may take it.
    ['marital', '未婚', ['未婚', '已婚'], '未婚'],
    ['hukou', '无锡', ['无锡', '苏州'], '无锡'],
  ];
  for (const [key, value, options, want] of cases) assert.equal(C.matchOption(key, value, options), want, `${key} ${value} in ${options.join('/')}`);
  assert.equal(C.hintMatch('political', '共青团员', '非团员'), false, 'the page side confirms no negated option');
});

test('date boxes of common pickers: Wdate, laydate, jedate', () => {
  const cases = [
    // [class text, date box]
    ['Wdate', true], ['laydate-icon', true], ['layui-input laydate', true], ['jedate', true],
    ['el-date-editor el-input', true], ['candidate-box', false], ['validate', false], ['update-time', false], ['wdatebox', false],
  ];
  assert.deepEqual(cases.map(([c]) => [c, C.classHas(c, 'date')]), cases);
  // A Wdate box is never taken for a dropdown, so typing and Enter stay allowed on it.
  assert.equal(C.isDropdownLike({ kind: 'date', cls: 'Wdate', role: '', ariaAutocomplete: '' }), false);
});

test('numbered labels: the number names the entry', async (t) => {
  const EDU = '教育经历';
  await t.test('学校1 / 起止时间1 / 学校2 / 起止时间2', () => {
    const fields = [
      field('s1', '学校1', { section: EDU }), field('t1a', '起止时间1', { section: EDU, kind: 'date' }), field('t1b', '起止时间1', { section: EDU, kind: 'date' }),
      field('s2', '学校2', { section: EDU }), field('t2a', '起止时间2', { section: EDU, kind: 'date' }), field('t2b', '起止时间2', { section: EDU, kind: 'date' }),
    ];
    assert.deepEqual(outcome(fields), [
      ['s1', 'education[0].school', '示例大学'], ['t1a', 'education[0].start', '2023-09'], ['t1b', 'education[0].end', '2026-06'],
      ['s2', 'education[1].school', '东湖理工学院'], ['t2a', 'education[1].start', '2019-09'], ['t2b', 'education[1].end', '2023-06'],
    ]);
  });
  const cases = [
    // [labels in one section, per label: ref planned or state]
    [['公司名称(1)', '公司名称(2)'], 'internships', ['internships[0].company', 'internships[1].company']],
    [['公司名称-1', '职位-1', '公司名称-2', '职位-2'], 'internships',
      ['internships[0].company', 'internships[0].role', 'internships[1].company', 'internships[1].role']],
    // A lone numbered label without a first one is left as it is.
    [['学校2'], 'education', ['education[0].school']],
    // The number names an entry the profile does not hold: empty.
    [['学校1', '学校3'], 'education', ['education[0].school', '未填']],
  ];
  for (const [labels, list, want] of cases) {
    await t.test(labels.join(' '), () => {
      const sec = list === 'education' ? EDU : '实习经历';
      assert.deepEqual(outcome(labels.map((l, i) => field(`f${i}`, l, { section: sec }))).map(([, a]) => a), want);
    });
  }
});

test('vocabulary rows for common labels', () => {
  const cases = [
    // [label, section, ref]
    ['移动电话', '', 'phone'], ['联系手机', '', 'phone'], ['电话号码', '', 'phone'], ['电子邮件', '', 'email'],
    ['英语成绩', '', 'english_score'], ['英语等级成绩', '', 'english_score'], ['英语证书', '', 'english_level'],
    ['外语等级', '', 'english_level'], ['六级成绩', '', null], ['学习阶段', '', 'degree'], ['培养层次', '', 'degree'],
    ['学习阶段', '教育经历', 'education[0].degree'], ['开始日期', '教育经历', 'education[0].start'],
    ['入学年份', '教育经历', 'education[0].start'], ['结束日期', '教育经历', 'education[0].end'],
    ['离校时间', '教育经历', 'education[0].end'], ['入职时间', '实习经历', 'internships[0].start'],
    ['离职时间', '实习经历', 'internships[0].end'], ['起始时间', '项目经历', 'projects[0].start'],
  ];
  assert.deepEqual(cases.map(([label, section]) => [label, section, C.classifyField(field('f', label, { section })).ref]), cases);
  const levels = [
    // [value, options, chosen]
    ['CET6', ['大学英语4级', '大学英语6级'], '大学英语6级'],
    ['CET6', ['英语4级', '英语6级', '专业英语8级'], '英语6级'],
    ['CET4', ['4级', '6级'], '4级'],
    ['TEM4', ['专业4级', '4级'], '专业4级'],
    ['TEM8', ['专8', '专4'], '专8'],
  ];
  assert.deepEqual(levels.map(([v, o]) => [v, o, C.matchOption('english_level', v, o)]), levels);
});

test('bare labels named by their section: the English block, several-topic headings', () => {
  const cases = [
    // [label, section, ref]
    ['分数', '语言能力', 'english_score'], ['成绩', '语言能力', 'english_score'], ['具体成绩', '英语能力', 'english_score'],
    ['证书级别', '英语能力', 'english_level'], ['等级', '外语水平', 'english_level'],
    // The whole label must be the key's word: another language's level, or a score of anything
    // else, names no English key.
    ['日语等级', '语言能力', null], ['分数', '基本信息', null], ['成绩', '', null], ['考试分数', '语言能力', null],
    // A heading of two topics: a label the list does not take belongs to the other topic.
    ['英语等级', '语言能力与获奖情况', 'english_level'], ['分数', '语言能力与获奖情况', 'english_score'],
    ['获奖名称', '语言能力与获奖情况', 'awards[0].name'], ['获奖时间', '语言能力与获奖情况', 'awards[0].date'],
    ['手机号码', '教育及联系方式', 'phone'], ['学校名称', '教育及联系方式', 'education[0].school'],
    // One topic only: a label the list does not take stays unmapped.
    ['英语等级', '获奖情况', null], ['阶段', '教育背景 第一段', 'education[0].degree'],
  ];
  assert.deepEqual(cases.map(([label, section]) => [label, section, C.classifyField(field('f', label, { section })).ref]), cases);
  // The list a several-topic heading stands for is still its list (entry counts, date groups,
  // add buttons read the heading alone).
  assert.equal(C.classifyField({ section: '语言能力与获奖情况', label: '' }).scope, 'awards');
  // Planned: the English level of the profile picks the option written with a digit.
  const got = outcome([select('lv', '证书级别', ['专业4级', '英语4级', '英语6级', '其他'], { section: '英语能力' }), field('sc', '具体成绩', { section: '英语能力' })]);
  assert.deepEqual(got, [['lv', 'english_level', '英语6级'], ['sc', 'english_score', '560']]);
  // A block that asks which language (语种 日语 / 英语) may hold any language's level and score:
  // under a heading that does not name English itself, its bare labels name no English key.
  const blocks = [
    // [section, the language-choice label, planned refs of 等级 and 分数]
    ['外语能力', '语种', [null, null]],
    ['语言能力', '外语种类', [null, null]],
    ['英语能力', '语种', ['english_level', 'english_score']],
    ['语言能力', '备注', ['english_level', 'english_score']],
  ];
  for (const [section, choice, refs] of blocks) {
    const plan = C.buildPlan([
      select('lang', choice, ['英语', '日语', '韩语'], { section }),
      select('lv', '等级', ['英语4级', '英语6级', 'N1', 'N2'], { section }),
      field('sc', '分数', { section }),
    ], PROFILE, {});
    const planned = ['lv', 'sc'].map((id) => (plan.actions.find((a) => a.fieldId === id) || {}).source_ref || null);
    assert.deepEqual([section, choice, planned], [section, choice, refs]);
    if (!refs[0]) {
      const st = plan.status.find((x) => x.id === 'sc');
      assert.match(st.reason, /语种/, 'the reason says why the score is left');
    }
  }
});

test('numbered labels count once per entry behind an add button', () => {
  const three = { ...PROFILE, education: [...PROFILE.education, { school: 'C大学', degree: '博士' }] };
  const fields = ['学校1', '专业1', '学校2', '专业2'].map((l, i) => field(`f${i}`, l, { section: '教育经历' }));
  const page = { entries: { education: 1 }, addButtons: { education: { wid: 'add', text: '+ 添加', sec: '教育经历', afterId: 'f3' } } };
  assert.deepEqual(adds(fields, three, page), ['education[2]']);
});
