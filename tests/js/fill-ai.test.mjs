// fill-ai: profile schema, redaction, outline, fingerprint, the leak check, the plan check and
// acceptance, items by field and the merge with the rules.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadFillModule } from './support/load.mjs';
import { partsOf } from './support/parts.mjs';

// The parts themselves, as node imports them (fill-core published first, as the bundle has it).
const A = await partsOf('fill-ai');
const plain = (v) => JSON.parse(JSON.stringify(v));

const PROFILE = {
  name: '张晓明',
  english_name: 'Xiaoming Zhang',
  phone: '13812345678',
  email: 'Zhang.XM@example.com',
  idcard: '11010119990307123X',
  city: '杭州',
  gpa: 3.86,
  qq: 987654321,
  postcode: '310012',
  degree: '本科',
  gender: '男',
  evaluation: '【填写自我评价】',
  education: [
    { school: '示例理工大学', major: '计算机科学', degree: '本科', start: '2017-09', end: '2021-06' },
    { school: '样本大学', major: '软件工程', degree: '硕士', start: '2021-09', end: '2024-06' },
  ],
  hobbies: ['围棋', '长跑'],
  custom: [{ name: '紧急联系人电话 13900001111', value: '李四' }, { name: '', value: 'x' }],
};

test('module guard', () => {
  const bare = loadFillModule('fill-ai');
  assert.equal(bare.__zorvelAI, undefined);
});

test('profile schema: structure only, never a value', () => {
  const s = A.profileSchema({ name: '王五', education: [{ school: '甲大学', end: '2024-06' }, { school: '乙大学', end: '2026-06' }] });
  // The graduation is derived from the latest education end: its type is there, its value is not.
  assert.deepEqual(plain(s), {
    fields: { name: 'text', graduation: 'date' },
    lists: { education: { count: 2, keys: { school: 'text', end: 'date' } } },
    enums: {},
  });
  const full = A.profileSchema(PROFILE);
  assert.deepEqual(plain(full.enums), plain({ degree: A.ENUMS.degree, gender: A.ENUMS.gender }));
  assert.equal(full.fields.evaluation, undefined, 'hint texts are no values');
  assert.equal(full.fields.gpa, 'text');
  assert.equal(full.lists.hobbies, undefined, 'a list of texts has no items');
  assert.deepEqual(plain(full.lists.custom), { count: 1, keys: { value: 'text' } });
  // A custom name is a label the model matches against, redacted and capped.
  assert.deepEqual(plain(full.custom), ['紧急联系人电话 ‹手机›']);
  const text = JSON.stringify(full);
  for (const v of A.profileValues(PROFILE)) assert.ok(!A.foldText(text).includes(A.foldText(v)), v);
  assert.equal(A.profileSchema({ Bad: 'x', ok_key: 'y', ['a'.repeat(33)]: 'z' }).fields.ok_key, 'text');
  assert.deepEqual(Object.keys(A.profileSchema({ Bad: 'x', ok_key: 'y', ['a'.repeat(33)]: 'z' }).fields), ['ok_key']);
});

test('profile values', () => {
  const v = A.profileValues(PROFILE);
  for (const want of ['张晓明', '13812345678', '3.86', '987654321', '示例理工大学', '2017-09', '围棋', '李四', '19990307', 'Zhang.XM'])
    assert.ok(v.includes(want), want);
  for (const not of ['本科', '男', '紧急联系人电话 13900001111'])
    assert.ok(!v.includes(not), not);
  assert.ok(v.every((t, i) => i === 0 || A.foldText(v[i - 1]).length >= A.foldText(t).length), 'longest first');
  // Derived values count: the nationality from a mainland ID number.
  assert.ok(A.profileValues({ idcard: '11010119990307123X' }).includes('中国'));
});

test('redaction: profile values in every spelling, personal-data patterns', () => {
  const red = A.redactor(PROFILE);
  const cases = [
    ['毕业于示例理工大学的同学', '毕业于‹值›的同学'],
    ['张 晓 明', '‹值›'],
    ['ＺＨＡＮＧ.ＸＭ＠ＥＸＡＭＰＬＥ.ＣＯＭ', '‹值›'],
    ['zhang.xm@example.com', '‹值›'],
    ['１３８１２３４５６７８', '‹值›'],
    ['138 1234 5678', '‹值›'],
    ['138-1234-5678', '‹值›'],
    ['+86 138-1234-5678', '+86 ‹值›'],
    ['+86 139-0000-2222', '+86 ‹手机›'],
    ['+86 13812345678', '+86 ‹值›'],
    ['(+86)139 0000 2222', '(+86)‹手机›'],
    ['0086-13900002222', '0086-‹手机›'],
    ['8613900002222', '86‹手机›'],
    ['139 00 00 22 22', '‹数字›'],
    ['11010119990307123x', '‹值›'],
    ['身份证 110101 19990307 123X', '身份证 ‹值›'],
    ['证件 320102 19800101 2345', '证件 ‹证件›'],
    ['旧证 320102800101234', '旧证 ‹证件›'],
    ['someone.else+tag@mail-host.cn 联系', '‹邮箱› 联系'],
    ['绩点 3.86 / 4', '绩点 ‹值› / 4'],
    ['QQ 987 654 321', 'QQ ‹值›'],
    ['编号 1234567', '编号 ‹数字›'],
    ['编号 12-34-567', '编号 ‹数字›'],
    ['邮编 310000', '邮编 ‹数字›'],
    ['邮编 310-012', '邮编 ‹值›'],
    ['邮编（310 012）', '邮编（‹值›）'],
    ['zhou_xm', 'zhou_xm'],
    ['入学 2021年9月', '入学 ‹日期›'],
    ['生日 19990307', '生日 ‹值›'],
    ['爱好：围棋、长跑', '爱好：‹值›、‹值›'],
    ['现居城市（杭州）', '现居城市（‹值›）'],
    ['  学校   名称 ', '学校 名称'],
    ['最高学历 本科', '最高学历 本科'],
  ];
  for (const [text, want] of cases) assert.equal(red(text), want, text);
  assert.equal(red('一二三四五六七八九十', 4), '一二三四');
  assert.deepEqual(plain(red.options(['本科', '硕士'])), ['本科', '硕士']);
  assert.equal(red.options(['北京', '杭州', '上海']), null, 'one option holds the applicant city');
  assert.equal(red.options(['A', '电话 010-12345678']), null, 'patterns would change an option');
  assert.equal(red.options(['ＨＡＮＧＺＨＯＵ', '杭 州']), null);
});

const page = (buttons) => ({ buttons });
const fieldsOf = [
  { id: 'w1', label: '毕业院校 示例理工大学', section: '基本信息', kind: 'text', placeholder: '请输入', required: true, entryIndex: 0 },
  { id: 'w2', label: '城市', section: '基本信息', kind: 'native_select', placeholder: '', options: ['北京', '杭州'], entryIndex: 0 },
  { id: 'w3', label: '学历', section: '基本信息', kind: 'native_select', placeholder: '', options: ['本科', '硕士'], entryIndex: 0 },
  { id: 'w4', label: '隐藏', section: '', kind: 'text', hidden: true },
  { id: 'w5', label: '年份', section: '', kind: 'native_select', options: Array.from({ length: 41 }, (_, i) => 'Y' + i) },
  { id: 'w6', label: '入学时间', section: '教育经历', kind: 'date', typeable: true, placeholder: '入学时间', entryIndex: 1 },
  { id: 'w7', label: '请描述你为什么想加入我们', section: '', kind: 'textarea' },
];

test('outline and reference map', () => {
  const { outline, refMap } = A.buildOutline(fieldsOf, page([
    { wid: 'bt1', kind: 'add', text: '+ 添加教育经历', sec: '教育经历', afterId: 'w6' },
    { wid: 'bt2', kind: 'add', text: '提交申请', sec: '' },
    { wid: 'bt3', kind: 'expand', text: '展开更多', sec: '联系 13812345678', afterId: 'w4' },
  ]), PROFILE);
  assert.deepEqual(plain(outline.fields), [
    { ref: 'f1', sec: '基本信息', label: '毕业院校 ‹值›', kind: 'text', ph: '请输入', req: 1 },
    { ref: 'f2', sec: '基本信息', label: '城市', kind: 'native_select', opts_n: 2 },
    { ref: 'f3', sec: '基本信息', label: '学历', kind: 'native_select', opts: ['本科', '硕士'] },
    { ref: 'f4', sec: '', label: '年份', kind: 'native_select', opts_n: 41 },
    { ref: 'f5', sec: '教育经历', label: '入学时间', kind: 'date', entry: 1, typeable: 1 },
    { ref: 'f6', sec: '', label: '请描述你为什么想加入我们', kind: 'textarea', q: 1 },
  ]);
  assert.deepEqual(plain(outline.buttons), [
    { ref: 'b1', kind: 'add', text: '+ 添加教育经历', sec: '教育经历', after: 'f5' },
    { ref: 'b2', kind: 'expand', text: '展开更多', sec: '联系 ‹值›' },
  ]);
  assert.deepEqual(plain(refMap.f1), { fieldId: 'w1' });
  assert.equal(refMap.b2.sec, '联系 13812345678', 'the reference map keeps the unredacted section');
  assert.equal(refMap.b1.target.wid, 'bt1');
  assert.equal(refMap.b1.afterId, 'w6');
  assert.ok(!JSON.stringify(outline).includes('w1'), 'no element ids');
});

test('fingerprint vectors', () => {
  assert.equal(A.fingerprint([[], []]), 'd08749adfb5ef59b');
  assert.equal(A.outlineFingerprint({ fields: [], buttons: [] }), 'd08749adfb5ef59b');
  assert.equal(A.outlineFingerprint({ fields: [{ ref: 'f1', sec: '', label: '姓名', kind: 'text' }], buttons: [] }), 'adf1f0bc34c2b092');
  // Option texts and refs do not enter it; the number of options sent does.
  const one = (f) => A.outlineFingerprint({ fields: [f], buttons: [] });
  assert.equal(one({ ref: 'f1', sec: '', label: 'x', kind: 'radio', opts: ['a', 'b'] }), one({ ref: 'f9', sec: '', label: 'x', kind: 'radio', opts: ['c', 'd'] }));
  assert.notEqual(one({ sec: '', label: 'x', kind: 'radio', opts: ['a'] }), one({ sec: '', label: 'x', kind: 'radio', opts: ['a', 'b'] }));
  assert.notEqual(one({ sec: '', label: 'x', kind: 'text', entry: 1 }), one({ sec: '', label: 'x', kind: 'text' }));
  assert.match(A.fingerprint({ a: '\u{1F600}' }), /^[0-9a-f]{16}$/);
});

test('final leak check', () => {
  const values = A.profileValues(PROFILE);
  const base = { op: 'plan', host: '127.0.0.1:8080', fp: '0123456789abcdef', outline: { fields: [{ ref: 'f386', label: '姓名', kind: 'text' }], buttons: [] }, schema: A.profileSchema(PROFILE) };
  assert.equal(A.leakCheck(base, values), '', 'refs, fingerprint, host, keys and types are structure');
  const cases = [
    [{ label: '张晓明' }, '张晓明'],
    [{ label: 'ZHANG.xm@EXAMPLE.com' }, 'zhang.xm@example.com'],
    [{ label: '１３８ １２３４ ５６７８' }, '13812345678'],
    [{ label: '138-1234-5678' }, '13812345678'],
    [{ opts: ['围棋'] }, '围棋'],
    [{ label: 'gpa 3.86' }, '3.86'],
  ];
  for (const [extra, hit] of cases) {
    const p = structuredClone(base);
    Object.assign(p.outline.fields[0], extra);
    assert.equal(A.leakCheck(p, values), A.foldText(hit), JSON.stringify(extra));
  }
  const put = { ...structuredClone(base), op: 'cache-put', plan: { fields: [{ ref: 'f1', op: 'select', src: 'city', map: { 本科: '杭州' } }] } };
  assert.equal(A.leakCheck(put, values), '杭州', 'an option map value of a plan is checked too');
});

// Short values (a height, a weight, a GPA) are masked where a reader reads them as the value: with a
// unit or a decimal's trailing zeros after them; not inside a longer number, a range or 60k.
test('short values with a unit or trailing zeros are the value; short digits elsewhere are not', () => {
  const profile = { height: '175', weight: '60', gpa: '3.8', gpa_max: '4.00' };
  const red = A.redactor(profile);
  const values = A.profileValues(profile);
  // [text, redacted, the value the leak check finds]
  const cases = [
    ['身高 175cm', '身高 ‹值›cm', '175'],
    ['身高 175 CM', '身高 ‹值› CM', '175'],
    ['体重 60kg', '体重 ‹值›kg', '60'],
    ['体重（60KG）', '体重（‹值›KG）', '60'],
    ['GPA 3.80', 'GPA ‹值›', '3.8'],
    ['绩点 3.800/4', '绩点 ‹值›/4', '3.8'],
    ['满分 4.0', '满分 ‹值›', '4.00'],
    ['月薪 1600 元', '月薪 1600 元', ''],
    ['60k 以上', '60k 以上', ''],
    ['字数 3-8 个', '字数 3-8 个', ''],
    ['3.85 分', '3.85 分', ''],
    ['3.801', '3.801', ''],
    ['175cms以上', '175cms以上', ''],
  ];
  const got = cases.map(([text]) => [text, red(text), A.leakCheck({ outline: { fields: [{ label: text }] } }, values)]);
  assert.deepEqual(got, cases.map(([text, masked, found]) => [text, masked, A.foldText(found)]));
});

// An outline of a small form and a matching schema for the plan checks.
const OUT = {
  fields: [
    { ref: 'f1', sec: '基本信息', label: '姓名', kind: 'text' },
    { ref: 'f2', sec: '基本信息', label: '学历', kind: 'select_popup', opts: ['本科（学士）', '硕士研究生'] },
    { ref: 'f3', sec: '教育经历', label: '学校', kind: 'text' },
    { ref: 'f4', sec: '教育经历', label: '入学时间', kind: 'date', typeable: 1 },
    { ref: 'f5', sec: '', label: '为什么选择我们', kind: 'textarea', q: 1 },
    { ref: 'f6', sec: '', label: '简历', kind: 'file' },
  ],
  buttons: [
    { ref: 'b1', kind: 'add', text: '+ 添加', sec: '教育经历' },
    { ref: 'b2', kind: 'add', text: '+ 添加', sec: '工作经历' },
    { ref: 'b3', kind: 'expand', text: '展开', sec: '' },
    { ref: 'b4', kind: 'add', text: '添加教育经历', sec: '教育背景（选填）' },
  ],
};
const SCHEMA = A.profileSchema({ name: 'x', degree: '本科', education: PROFILE.education, internships: [{ company: 'c' }] });

test('plan check', async (t) => {
  const check = (raw) => A.validatePlan(raw, OUT, SCHEMA);
  await t.test('fatal answers', () => {
    assert.deepEqual(plain(check('nope')), { ok: false, fatal: true, errors: ['不是合法 JSON'] });
    assert.deepEqual(plain(check('[1]')), { ok: false, fatal: true, errors: ['顶层必须是对象'] });
    assert.deepEqual(plain(check(null)), { ok: false, fatal: true, errors: ['顶层必须是对象'] });
    assert.equal(check('```json\n{"fields":[]}\n```').ok, true);
    assert.equal(check(' ```\n{}\n``` ').ok, true);
  });
  await t.test('field entries', () => {
    const rows = [
      [{ ref: 'f9', op: 'fill', src: 'name' }, '未知字段 f9'],
      [{ ref: 'f1', op: 'write', src: 'name' }, 'f1: 未知动作 write'],
      [{ ref: 'f3', op: 'fill', src: 'education[2].school' }, 'f3: src 不在档案结构里 education[2].school'],
      [{ ref: 'f3', op: 'fill', src: 'education[0].city' }, 'f3: src 不在档案结构里 education[0].city'],
      [{ ref: 'f1', op: 'fill', src: 'Name' }, 'f1: src 不在档案结构里 Name'],
      [{ ref: 'f6', op: 'fill', src: 'name' }, 'f6: file 不能 fill'],
      [{ ref: 'f5', op: 'fill', src: 'name' }, 'f5: 开放题只能 ask_user'],
      [{ ref: 'f4', op: 'fill', src: 'education[0].start', fmt: 'YY' }, 'f4: 未知日期格式 YY'],
      [{ ref: 'f2', op: 'select', src: 'degree', map: { 研究生: '硕士研究生' } }, 'f2: map 的键要是 degree 的规范值、值要是本字段 opts 里的选项'],
      [{ ref: 'f2', op: 'select', src: 'degree', map: { 本科: '本科' } }, 'f2: map 的键要是 degree 的规范值、值要是本字段 opts 里的选项'],
      [{ ref: 'f1', op: 'fill', src: 'name', map: { 本科: 'x' } }, 'f1: map 的键要是 name 的规范值、值要是本字段 opts 里的选项'],
      ['x', 'fields 项不是对象'],
    ];
    for (const [entry, err] of rows) {
      const r = check({ fields: [entry] });
      assert.deepEqual(plain(r.errors), [err], JSON.stringify(entry));
      assert.equal(r.invalid, 1);
    }
    const r = check({ fields: [{ ref: 'f2', op: 'fill', src: 'degree', map: { 本科: '本科（学士）' } }, { ref: 'f4', op: 'select', src: 'education[1].start', fmt: 'YYYY-MM' }, { ref: 'f2', op: 'skip' }] });
    assert.deepEqual(plain(r.fixed.filter((x) => x[0] === 'f')), ['f2: fill→select', 'f4: select→fill']);
    assert.deepEqual(plain(r.errors), ['字段重复 f2']);
    assert.deepEqual(plain(r.plan.fields), [
      { ref: 'f2', op: 'select', src: 'degree', map: { 本科: '本科（学士）' } },
      { ref: 'f4', op: 'fill', src: 'education[1].start', fmt: 'YYYY-MM' },
    ]);
  });
  await t.test('lists, expand and unknown members', () => {
    const r = check({
      lists: [{ list: 'education', add: 'b1' }, { list: 'education', add: 'b1' }, { list: 'internships', add: 'b2' },
        { list: 'projects', add: null }, { list: 'internships', add: 'b3' }, 7],
      expand: ['b3', 'b1'], extra: 1,
    });
    assert.deepEqual(plain(r.errors), ['未知键 extra', 'lists: 列表重复 education', 'lists: 档案里没有列表 projects',
      'lists: internships 的 add 不是大纲里的添加按钮 b3', 'lists 项不是对象', 'expand: 不是大纲里的展开按钮 b1']);
    assert.deepEqual(plain(r.dropped), ['lists: internships ↔ b2：工作经历≠实习经历']);
    assert.deepEqual(plain(r.plan.lists), [{ list: 'education', add: 'b1' }]);
    assert.deepEqual(plain(r.plan.expand), ['b3']);
    assert.equal(r.invalid, 0);
    // b4's section holds no field yet and names 教育: paired locally when the model left it out.
    // b1's section already holds fields: never paired locally; b4's holds none.
    const inferred = check({ lists: [] });
    assert.deepEqual(plain(inferred.plan.lists), [{ list: 'education', add: 'b4', inferred: true }]);
    const noSchema = A.validatePlan({ lists: [] }, OUT, A.profileSchema({ name: 'x' }));
    assert.deepEqual(plain(noSchema.plan.lists), []);
    const b4 = A.validatePlan({ lists: [] }, { fields: [], buttons: [OUT.buttons[3]] }, SCHEMA);
    assert.deepEqual(plain(b4.plan.lists), [{ list: 'education', add: 'b4', inferred: true }]);
    assert.deepEqual(plain(b4.fixed), ['lists: 补 education ↔ b4（分区里还没有字段）']);
  });
  await t.test('list button conflicts', () => {
    assert.equal(A.listButtonConflict('education', { sec: '获奖情况', text: '添加' }), '按钮在「获奖情况」，是 awards');
    assert.equal(A.listButtonConflict('education', { sec: '', text: '添加实习' }), '按钮在「添加实习」，是 internships');
    assert.equal(A.listButtonConflict('internships', { sec: '', text: 'add work' }), '工作经历≠实习经历');
    assert.equal(A.listButtonConflict('awards', { sec: '', text: '添加外语' }), '语言分区≠awards');
    assert.equal(A.listButtonConflict('certificates', { sec: '', text: '添加英语证书' }), '');
  });
});

test('acceptance', () => {
  const entries = (n, bad) => ({ fields: Array.from({ length: n }, (_, i) => i < bad ? { ref: 'zz' } : { ref: 'f1', op: 'skip' }) });
  const outline = { fields: Array.from({ length: 20 }, (_, i) => ({ ref: 'f' + (i + 1), sec: '', label: 'l', kind: 'text' })), buttons: [] };
  const uniq = (n, bad) => ({ fields: Array.from({ length: n }, (_, i) => i < bad ? { ref: 'zz' + i } : { ref: 'f' + (i + 1), op: 'skip' }) });
  const rows = [[20, 2, true], [20, 3, false], [5, 1, true], [5, 2, false], [0, 0, true]];
  for (const [n, bad, ok] of rows) {
    const c = A.validatePlan(uniq(n, bad), outline, SCHEMA);
    assert.equal(c.invalid, bad);
    assert.equal(A.acceptPlan(c) !== null, ok, n + '/' + bad);
  }
  assert.equal(A.acceptPlan(A.validatePlan('x', outline, SCHEMA)), null);
  assert.equal(A.acceptPlan(null), null);
  // Errors outside fields do not count toward invalid.
  assert.ok(A.acceptPlan(A.validatePlan({ expand: ['b9'], extra: 1, fields: [] }, outline, SCHEMA)));
  assert.ok(entries);
});

test('items by field and templated entries', () => {
  const plan = { fields: [{ ref: 'f1', op: 'fill', src: 'education[0].school' }, { ref: 'f2', op: 'fill', src: 'name' }, { ref: 'f9', op: 'skip' }] };
  const items = A.itemsById(plan, { f1: { fieldId: 'a' }, f2: { fieldId: 'b' } });
  assert.deepEqual(Object.keys(items), ['a', 'b']);
  const f = (id, label, entryIndex) => ({ id, label, section: '教育经历', kind: 'text', entryIndex });
  const ext = A.extendItems(items, [f('a', '学校', 0), f('c', '学校', 1), f('d', '专业', 1), { id: 'e', label: '学校', section: '教育经历', kind: 'text' }]);
  assert.deepEqual(plain(ext.c), { ref: 'f1', op: 'fill', src: 'education[1].school', templated: true });
  assert.equal(ext.d, undefined);
  assert.equal(ext.e.src, 'education[0].school');
  assert.deepEqual(plain(ext.a), plain(items.a));
});

const MP = {
  name: '张晓明', phone: '13812345678', email: 'zxm@example.com', degree: '本科', gender: '男',
  education: [{ school: '示例理工大学', major: '计算机', degree: '本科', start: '2017-09', end: '2021-06' },
    { school: '样本大学', major: '软件', degree: '硕士', start: '2021-09', end: '2024-06' }],
  custom: [{ name: '紧急联系人', value: '李四' }],
};
const fld = (id, label, extra = {}) => ({ id, label, placeholder: '', section: '', kind: 'text', required: false, entryIndex: 0, ...extra });
function merged(fields, planFields, extra = {}) {
  const refMap = {};
  fields.forEach((f, i) => { refMap['f' + (i + 1)] = { fieldId: f.id }; });
  Object.assign(refMap, extra.refMap || {});
  const plan = { lists: extra.lists || [], expand: extra.expand || [], fields: planFields };
  return A.mergePlan(fields, MP, plan, A.itemsById(plan, refMap), refMap, extra.opts || {});
}
const st = (m, id) => plain(m.status.find((s) => s.id === id));
const act = (m, id) => m.actions.find((a) => a.fieldId === id);

test('merge with the rules', async (t) => {
  await t.test('fixed key disagreement: neither side fills', () => {
    const m = merged([fld('e', '电子邮箱')], [{ ref: 'f1', op: 'fill', src: 'phone' }]);
    assert.equal(act(m, 'e'), undefined);
    assert.equal(st(m, 'e').state, '不确定');
    assert.equal(st(m, 'e').reason, '规则（email）与 AI（phone）不一致，未填');
    assert.equal(m.stats.conflicts, 1);
  });
  await t.test('skip where the rules can fill', () => {
    const m = merged([fld('s', '学校', { section: '教育经历' })], [{ ref: 'f1', op: 'skip' }]);
    assert.equal(st(m, 's').reason, '规则建议 education[0].school，AI 认为不该填，未填');
  });
  await t.test('ask_user and skip on fields the rules cannot fill', () => {
    const m = merged([fld('a', '推荐理由', { required: true }), fld('b', '请选择', { kind: 'select_popup' })], [{ ref: 'f1', op: 'ask_user' }, { ref: 'f2', op: 'skip' }]);
    assert.deepEqual([st(m, 'a').state, st(m, 'a').reason], ['需补充', '待用户填写']);
    assert.deepEqual([st(m, 'b').state, st(m, 'b').reason], ['不确定', '标签只有「请选择」之类，看不出是什么字段，请自己选']);
    assert.deepEqual([m.stats.ask, m.stats.skip], [1, 1]);
  });
  await t.test('AI fill, duplicate source, rules without a plan entry', () => {
    const m = merged([fld('x', '毕业学校名'), fld('y', '院校全称'), fld('n', '姓名'), fld('z', '学历类型', { kind: 'native_select', options: ['本科', '硕士'] })],
      [{ ref: 'f1', op: 'fill', src: 'education[0].school' }, { ref: 'f2', op: 'fill', src: 'education[0].school' }]);
    assert.equal(act(m, 'x').value, '示例理工大学');
    assert.equal(act(m, 'x').via, 'ai');
    assert.equal(act(m, 'y'), undefined);
    assert.equal(st(m, 'y').reason, '与规则冲突：同一档案项已映射到另一个字段，未填');
    assert.equal(act(m, 'n').value, '张晓明', 'a fixed key by the rules');
    assert.equal(m.stats.ai, 1);
    assert.ok(m.stats.rule >= 1);
  });
  await t.test('a qualified label is no key for the AI either', () => {
    const m = merged([fld('a', '辅修专业'), fld('b', '高中毕业时间', { kind: 'date' }), fld('c', '第二专业', { section: '教育经历' })],
      [{ ref: 'f1', op: 'fill', src: 'education[1].major' }, { ref: 'f2', op: 'fill', src: 'education[1].end' }, { ref: 'f3', op: 'fill', src: 'education[0].major' }]);
    for (const [id, q] of [['a', '辅修'], ['b', '高中'], ['c', '第二']]) {
      assert.equal(act(m, id), undefined, id);
      assert.deepEqual([st(m, id).state, st(m, id).reason], ['不确定', '与规则冲突：标签限定「' + q + '」，档案里没有这一项，未填'], id);
    }
  });
  await t.test('an option map is used only when it stands for the value', () => {
    const opts = ['本科（学士）', '硕士研究生', '博士研究生'];
    const good = merged([fld('d', '层次', { kind: 'native_select', options: opts })], [{ ref: 'f1', op: 'select', src: 'education[1].degree', map: { 硕士: '硕士研究生' } }]);
    assert.equal(act(good, 'd').value, '硕士研究生');
    const bad = merged([fld('d', '层次', { kind: 'native_select', options: opts })], [{ ref: 'f1', op: 'select', src: 'education[1].degree', map: { 硕士: '博士研究生' } }]);
    assert.notEqual(act(bad, 'd') && act(bad, 'd').value, '博士研究生');
  });
  await t.test('a custom entry under another label is marked low', () => {
    const m = merged([fld('c', '紧急联络人姓名')], [{ ref: 'f1', op: 'fill', src: 'custom[0].value' }]);
    const a = act(m, 'c');
    if (a) assert.equal(a.confidence, 'low');
    else assert.equal(st(m, 'c').state, '不确定');
  });
  await t.test('add entries and expand clicks', () => {
    const fields = [fld('s0', '学校名称', { section: '教育经历' })];
    const target = { wid: 'addE', text: '+ 添加教育经历' };
    const refMap = { b1: { target, kind: 'add', sec: '教育经历', afterId: 's0', icon: false }, b2: { target: { wid: 'exp', text: '展开' }, kind: 'expand', sec: '', afterId: null, icon: false } };
    const m = merged(fields, [{ ref: 'f1', op: 'fill', src: 'education[0].school' }], { refMap, lists: [{ list: 'education', add: 'b1' }], expand: ['b2'] });
    assert.deepEqual(plain(m.actions.slice(0, 2).map((a) => [a.op, a.source_ref || '', a.target.wid])), [['click', '', 'exp'], ['add_entry', 'education[1]', 'addE']]);
    assert.equal(m.actions[0].after, 500);
    const none = merged(fields, [{ ref: 'f1', op: 'fill', src: 'education[0].school' }], { refMap, lists: [{ list: 'education', add: 'b1' }], opts: { noAdds: true } });
    assert.ok(none.actions.every((a) => a.op !== 'add_entry'));
    // A section without fields yet (its items open in a dialog): the page shows none, every item is added.
    const mpI = { ...MP, internships: [{ company: 'A' }, { company: 'B' }] };
    const noFields = A.mergePlan([fld('n', '姓名')], mpI, { lists: [{ list: 'internships', add: 'b1' }], expand: [], fields: [] }, {},
      { b1: { target: { wid: 'addI', text: '添加' }, kind: 'add', sec: '实习经历', afterId: null, icon: false } }, {});
    assert.deepEqual(plain(noFields.actions.filter((a) => a.op === 'add_entry').map((a) => a.source_ref)), ['internships[0]', 'internships[1]']);
    // Nothing tells the count (no section, no field before it, no plan source): nothing is added.
    const blind = A.mergePlan([fld('n', '姓名')], mpI, { lists: [{ list: 'internships', add: 'b1' }], expand: [], fields: [] }, {},
      { b1: { target: { wid: 'addI', text: '添加' }, kind: 'add', sec: '', afterId: null, icon: false } }, {});
    assert.ok(blind.actions.every((a) => a.op !== 'add_entry'));
    // An icon button counts what the scan saw.
    const icon = A.mergePlan([fld('n', '姓名')], mpI, { lists: [{ list: 'internships', add: 'b1' }], expand: [], fields: [] }, {},
      { b1: { target: { wid: 'plus', text: '' }, kind: 'add', sec: '', afterId: null, icon: true } }, { pageEntries: { internships: 1 } });
    assert.deepEqual(plain(icon.actions.filter((a) => a.op === 'add_entry').map((a) => a.source_ref)), ['internships[1]']);
    const wrong = merged(fields, [], { refMap: { b1: { ...refMap.b1, sec: '工作经历' } }, lists: [{ list: 'internships', add: 'b1' }] });
    assert.ok(wrong.actions.every((a) => a.op !== 'add_entry'));
  });
  await t.test('a section that orders its entries: the one shown holds the latest item, the add takes the earlier one', () => {
    // [the section, the item the shown entry holds, the items added]
    const cases = [
      ['教育经历 请按时间倒序排列', 'education[1].school', ['education[0]']],
      ['教育经历（由近及远）', 'education[1].school', ['education[0]']],
      ['教育经历', 'education[0].school', ['education[1]']],
    ];
    const got = cases.map(([sec, src]) => {
      const target = { wid: 'addE', text: '+ 添加教育经历' };
      const refMap = { b1: { target, kind: 'add', sec, afterId: 's0', icon: false } };
      const m = merged([fld('s0', '学校名称', { section: sec })], [{ ref: 'f1', op: 'fill', src }], { refMap, lists: [{ list: 'education', add: 'b1' }] });
      return [sec, act(m, 's0') && act(m, 's0').source_ref, plain(m.actions.filter((a) => a.op === 'add_entry').map((a) => a.source_ref))];
    });
    assert.deepEqual(got, cases);
  });
});

test('the AI merge keeps the rule plan\'s mends: one place per one-person key, no adds past an uncounted list', async (t) => {
  const sec = (section) => ({ section });
  // [what, fields, plan field entries, per field: the value filled or the state it stays in]
  const people = [
    ['a second 姓名 and 手机号码 under a section that names nobody',
      [fld('n', '姓名', sec('基本信息')), fld('p', '手机号码', sec('基本信息')), fld('n2', '姓名', sec('其他信息')), fld('p2', '手机号码', sec('其他信息'))],
      [], ['张晓明', '13812345678', '不确定', '不确定']],
    ['the AI maps the second block too',
      [fld('n', '姓名', sec('个人信息')), fld('n2', '称呼', sec('补充信息')), fld('e2', '联络信箱', sec('补充信息')), fld('e', '邮箱', sec('个人信息'))],
      [{ ref: 'f2', op: 'fill', src: 'name' }, { ref: 'f3', op: 'fill', src: 'email' }], ['张晓明', '不确定', '不确定', 'zxm@example.com']],
  ];
  for (const [what, fields, entries, want] of people) {
    await t.test(what, () => {
      const m = merged(fields, entries);
      assert.deepEqual(fields.map((f) => (act(m, f.id) ? act(m, f.id).value : st(m, f.id).state)), want, JSON.stringify(plain(m.status)));
      for (const f of fields) if (!act(m, f.id)) assert.match(st(m, f.id).reason, /分不清哪个是本人的/);
    });
  }
  await t.test('an add button whose list the page shows but cannot count: nothing is added', () => {
    const mpI = { ...MP, internships: [{ company: 'A', start: '2023-07' }, { company: 'B', start: '2024-07' }] };
    // The shown entry has no marker label (only its dates and its description), and the plan maps none of it.
    const fields = [fld('t', '实习时段', { section: '实习经历' }), fld('d', '工作描述', { section: '实习经历', kind: 'textarea' })];
    const refMap = { f1: { fieldId: 't' }, f2: { fieldId: 'd' }, b1: { target: { wid: 'addI', text: '+ 添加实习经历' }, kind: 'add', sec: '实习经历', afterId: 'd', icon: false } };
    for (const planFields of [[], [{ ref: 'f1', op: 'skip' }, { ref: 'f2', op: 'ask_user' }]]) {
      const plan = { lists: [{ list: 'internships', add: 'b1' }], expand: [], fields: planFields };
      const m = A.mergePlan(fields, mpI, plan, A.itemsById(plan, refMap), refMap, {});
      assert.deepEqual(plain(m.actions.filter((a) => a.op === 'add_entry').map((a) => a.source_ref)), [], JSON.stringify(planFields));
    }
  });
});

test('the AI merge: 学历 and 学位 of one entry both take its degree', () => {
  const m = merged([fld('l', '学历', { section: '教育经历', kind: 'native_select', options: ['本科', '硕士研究生'] }), fld('w', '学位', { section: '教育经历', kind: 'native_select', options: ['学士', '硕士'] })],
    [{ ref: 'f1', op: 'select', src: 'education[0].degree' }, { ref: 'f2', op: 'select', src: 'education[0].degree' }]);
  assert.deepEqual(['l', 'w'].map((id) => act(m, id) && act(m, id).value), ['本科', '学士'], JSON.stringify(plain(m.status)));
});
