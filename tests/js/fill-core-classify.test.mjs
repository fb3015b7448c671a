// fill-core: submit guard words, free-text questions, classification, references, custom
// entries, derived keys and synonym vocabulary.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadFillModule } from './support/load.mjs';
import { partsOf } from './support/parts.mjs';

// The parts themselves, as node imports them; the joined module where its publication is tested.
const C = await partsOf('fill-core');
// Objects made inside the module's context have another Object.prototype; compare plain copies.
const plain = (v) => JSON.parse(JSON.stringify(v));

test('module publishes only __zorvelCore and republishes on every run', () => {
  const win = loadFillModule('fill-core');
  const names = Object.keys(win).filter((k) => !['URL', 'URLSearchParams', 'console', 'window'].includes(k));
  assert.deepEqual(names, ['__zorvelCore']);
  const twice = loadFillModule(['fill-core', 'fill-core']);
  assert.equal(typeof twice.__zorvelCore.buildPlan, 'function');
  for (const name of ['SELF_KEYS', 'SECTIONS', 'VALUE_HINTS', 'SYN_GROUPS', 'CUSTOM_SYN', 'NATIVE', 'COLORS', 'FIXED_KEYS',
    'isSubmitLike', 'classifyField', 'resolveRef', 'present', 'deriveProfile', 'formatDate', 'matchOptionEx',
    'validateAction', 'mappedValue', 'buildPlan', 'planField', 'hardRuleConflict', 'reviewSummary']) {
    assert.ok(name in win.__zorvelCore, name);
  }
  assert.deepEqual(plain(win.__zorvelCore.NATIVE), { FOCUS_WAIT_MS: 250, KEY_INTERVAL_MS: 70, KEY_DOWN_UP_MS: 15 });
});

test('isSubmitLike', async (t) => {
  const rows = [
    // [descriptor, expected, why]
    [null, false, 'no descriptor'],
    [{ text: '添加', type: 'submit' }, true, 'type submit wins over an allowed text'],
    [{ text: '+ 添加教育经历' }, false, 'add button of a list'],
    [{ text: '保存本条' }, false, 'save-entry button'],
    [{ text: '取消报名' }, false, 'cancel wins over 报名'],
    [{ text: '删除' }, false, 'delete button'],
    [{ text: '确认申请' }, true, 'submit word'],
    [{ text: '下一步' }, true, 'next step is left to the user'],
    [{ text: 'Next' }, true, 'exactly next'],
    [{ text: 'Next Step' }, true, 'next step with a blank'],
    [{ text: 'Confirm & Send' }, true, 'confirm & send'],
    [{ text: '申请' }, true, 'exactly 申请'],
    [{ text: '申请人信息' }, false, '申请 inside another word'],
    [{ text: 'Go', id: 'btn-submit' }, true, 'submit token in the id'],
    [{ text: 'Go', id: 'submitted' }, false, 'submitted is no token'],
    [{ text: 'OK', cls: 'ant-btn apply_btn' }, true, 'apply token in a class'],
    [{ text: '  投  递  简历 ' }, true, 'blanks inside a submit word'],
    // Mended: the Part's form answered false for these.
    [{ text: '提 交' }, true, 'Ant-style blank between two characters (was false)'],
    [{ text: '下 一 步' }, true, 'blanks between every character (was false)'],
    [{ text: '添加并提交' }, true, 'an allowed prefix chained to a submit (was false)'],
    [{ text: '保存本条后下一步' }, true, 'save-entry chained to next step (was false)'],
    [{ text: '添 加' }, false, 'spaced add button stays allowed'],
    // A control that takes a value is judged by its own words, never by its id, name, class or
    // value: a form named "apply" names its inputs apply_<field>.
    [{ text: '', id: 'apply_name', name: 'apply_name', acts: false }, false, 'a text box with an apply_ id (was true)'],
    [{ text: '', cls: 'ant-select apply-select', acts: false }, false, 'a select trigger with an apply class (was true)'],
    [{ text: '', value: 'submit', acts: false }, false, 'a text box holding the typed word submit (was true)'],
    [{ text: '男 女', id: 'apply_gender', acts: false }, false, 'a radio group with an apply_ id (was true)'],
    [{ text: '提交', id: 'apply_x', acts: false }, true, 'a value control still says submit by its own text'],
    [{ text: '', ariaLabel: 'Submit form', acts: false }, true, 'and by its own aria-label'],
    [{ text: 'Go', id: 'btn-submit', acts: true }, true, 'an acting control keeps its id token'],
  ];
  for (const [d, want, why] of rows) {
    await t.test(why, () => assert.equal(C.isSubmitLike(d), want));
  }
});

test('isFreeTextQuestion', () => {
  const rows = [
    ['你为什么选择我们？', 'text', true],
    ['对本岗位的理解', 'textarea', true],
    ['对公司文化看法', 'text', true],
    ['备注？', 'text', false],
    ['离职原因', 'text', true],
    ['What makes you a good fit', 'textarea', true],
    ['请问你最擅长的编程语言是哪一种？', 'text', true],
    ['请问你最擅长的编程语言是哪一种？', 'native_select', false],
    ['姓名', 'text', false],
  ];
  for (const [label, kind, want] of rows) assert.equal(C.isFreeTextQuestion({ label, kind }), want, label);
  assert.equal(C.isFreeTextQuestion({ label: '', placeholder: '为什么' }), false, 'placeholder not consulted');
});

test('classifyField', async (t) => {
  const rows = [
    // [descriptor, ref, confidence, scope]
    [{ label: '手机号码' }, 'phone', 'high', 'self'],
    [{ label: '请输入邮箱地址' }, 'email', 'medium', 'self'],
    [{ label: '学历证书编号' }, null, 'low', 'self'],
    [{ label: '身份证号码' }, 'idcard', 'high', 'self'],
    [{ label: 'Project name' }, null, 'low', 'self'],
    [{ label: '', placeholder: '请输入手机号' }, 'phone', 'low', 'self'],
    [{ label: '意向工作城市' }, 'expected_city', 'high', 'self'],
    [{ label: '最高学历毕业院校' }, 'school', 'high', 'self'],
    [{ label: '* 姓名：' }, 'name', 'high', 'self'],
    [{ label: '项目名称' }, null, 'low', 'self'],
    [{ label: '学校代码' }, null, 'low', 'self'],
    [{ label: '紧急联系人电话', section: '紧急联系人' }, 'emergency[0].phone', 'medium', 'emergency'],
    [{ label: '父亲姓名' }, 'family[0].name', 'medium', 'family'],
    [{ label: '导师姓名' }, null, 'low', 'other-person'],
    [{ label: '学校名称', section: '教育经历', entryIndex: 1 }, 'education[1].school', 'high', 'education'],
    [{ label: '就读时间', section: '教育经历', entryIndex: 2, dateGroup: { idx: 2, role: 'endY' } }, 'education[2].end', 'high', 'education'],
    [{ label: '公司名称', section: 'Work Experience' }, 'internships[0].company', 'high', 'internships'],
    [{ label: '爱好', section: '教育经历' }, null, 'low', 'education'],
    [{ label: '你为什么选择我们？' }, null, 'high', 'question'],
    [{ label: '姓名', hidden: true }, null, 'high', 'hidden'],
    [{ section: '家庭成员', label: '' }, null, 'low', 'family'],
    [{ section: '基本信息', label: '' }, null, 'low', 'self'],
  ];
  for (const [d, ref, confidence, scope] of rows) {
    await t.test(`${d.section || ''}/${d.label || d.placeholder}`, () => {
      const c = C.classifyField(d);
      assert.deepEqual([c.ref, c.confidence, c.scope], [ref, confidence, scope]);
    });
  }
});

test('resolveRef, present and leafKey', () => {
  const p = {
    phone: '【填手机号】', name: '张三', age: 0,
    education: [{ school: 'A大学' }],
    custom: [{ name: '', value: 'x' }, { name: '驾照', value: 'C1' }, { name: '身高', value: '【填身高】' }],
    expected_city: ['上海', '深圳'],
  };
  const rows = [
    ['name', '张三'],
    ['education[0].school', 'A大学'],
    ['education[1].school', undefined],
    ['phone', undefined],
    ['custom[0].value', 'C1'],
    ['custom[1].value', undefined],
    ['custom[2].value', undefined],
    ['education[x].school', undefined],
    ['name.length', undefined],
    ['constructor', undefined],
    ['', undefined],
  ];
  for (const [ref, want] of rows) assert.equal(C.resolveRef(p, ref), want, ref);
  assert.equal(C.resolveRef(null, 'name'), undefined);
  assert.deepEqual(plain(C.resolveRef(p, 'education[0]')), { school: 'A大学' });
  assert.equal(C.present(C.resolveRef(p, 'expected_city')), false, 'a list is not present');
  assert.deepEqual([0, '0', ' ', '', null, undefined, {}, [], false].map(C.present), [true, true, false, false, false, false, false, false, true]);
  assert.deepEqual(['education[0].school', 'custom[2].value', 'education[2]', 'phone'].map(C.leafKey), ['school', 'value', 'education', 'phone']);
});

test('custom entries', () => {
  const p = { custom: [{ name: '驾驶证', value: 'C1' }, 'junk', { name: '身高', value: '' }, { name: '视力', value: '5.0' }] };
  assert.deepEqual(plain(C.customEntries(p)).map((e) => e.name), ['驾驶证', '视力']);
  assert.equal(C.customNorm('请输入您的驾照：'), '驾照');
  assert.equal(C.customNorm('身高（必填）'), '身高');
  assert.deepEqual(plain(C.customMatch({ label: '请输入您的驾照：' }, p)), { ref: 'custom[0].value', confidence: 'low', name: '驾驶证' });
  assert.deepEqual(plain(C.customMatch({ label: '请输入您的驾照：' }, { custom: [{ name: '驾照', value: 'C1' }] })),
    { ref: 'custom[0].value', confidence: 'high', name: '驾照' });
  assert.deepEqual(plain(C.customMatch({ label: '', placeholder: '裸眼视力' }, p)), { ref: 'custom[1].value', confidence: 'low', name: '视力' });
  assert.equal(C.customMatch({ label: '驾照类型说明' }, p), null, 'containing a name is no synonym');
  assert.equal(C.customMatch({ label: '户口' }, { custom: [{ name: '驾照', value: 'C1' }] }), null, 'groups never cross');
  assert.equal(C.customMatch({ label: '为什么想要驾照' }, p), null, 'free text never matches');
});

test('deriveProfile', async (t) => {
  const marked = (p) => Object.keys(p[C.DERIVED_MARK] || {}).sort();
  await t.test('nationality from a mainland ID; not from a residence card or an old ID', () => {
    const d = C.deriveProfile({ idcard: ' 11010119900101123X ' });
    assert.equal(d.nationality, '中国');
    assert.deepEqual(marked(d), ['nationality']);
    assert.equal(JSON.stringify(d).includes('__zorvel'), false, 'mark is invisible to JSON');
    for (const id of ['910101199001011234', '110101900101123']) assert.equal(C.deriveProfile({ idcard: id }).nationality, undefined, id);
  });
  await t.test('own keys are kept and never marked; nothing to derive gives the same object', () => {
    const p = { idcard: '110101199001011234', nationality: '加拿大', graduation: '2024-06' };
    assert.equal(C.deriveProfile(p), p);
    const arr = [1];
    assert.equal(C.deriveProfile(arr), arr);
    assert.equal(C.deriveProfile('x'), 'x');
  });
  await t.test('graduation is the latest education end, written as stored', () => {
    const p = { education: [{ start: '2018-09', end: '2022-06' }, { start: '2022.9', end: '2025.6' }] };
    const d = C.deriveProfile(p);
    assert.equal(d.graduation, '2025.6');
    assert.deepEqual(marked(d), ['graduation']);
    assert.equal(p.graduation, undefined, 'input unchanged');
    assert.deepEqual(marked(C.deriveProfile(d)), ['graduation'], 'deriving again keeps the mark');
    assert.equal(C.derivedLow('graduation', d), true);
    assert.equal(C.derivedLow('school', d), false);
  });
  await t.test('no graduation while the latest started item has no end date', () => {
    const rows = [
      ['', 'blank end'],
      // Mended: the Part's form took the earlier item's 2022-06 for these two.
      ['至今', '至今 (was 2022-06)'],
      ['在读', '在读 (was 2022-06)'],
    ];
    for (const [end, why] of rows) {
      const d = C.deriveProfile({ education: [{ start: '2018-09', end: '2022-06' }, { start: '2022-09', end }] });
      assert.equal(d.graduation, undefined, why);
    }
  });
});

test('synonym groups, canonical values and hint matches', () => {
  const g = (key, text) => { const r = C.synGroupOf(C.SYN_GROUPS[key], text); return r ? r.value : null; };
  const groups = [
    ['english_level', '专业英语八级', 'TEM8'],
    ['english_level', '四级、六级', null],
    ['english_level', '专业四级', 'TEM4'],
    ['english_level', 'ＣＥＴ－６', 'CET6'],
    ['degree', '博士研究生', '博士'],
    ['degree', '研究生', '硕士'],
    ['nationality', '中国香港', null],
    ['nationality', 'PRC', '中国'],
    ['nationality', '', null],
  ];
  for (const [key, text, want] of groups) assert.equal(g(key, text), want, `${key} ${text}`);

  const canon = [
    ['degree', '硕士研究生', '硕士'], ['degree', '博士研究生', '博士'], ['political', '党员', '中共党员'],
    ['political', '预备党员', '中共预备党员'], ['gender', 'female', '女'], ['english_level', '专业英语四级', 'TEM4'],
    ['english_level', 'CET-6', 'CET6'], ['english_level', '六级', 'CET6'], ['degree', '高中', '高中'], ['school', '某大学', '某大学'],
  ];
  for (const [ref, value, want] of canon) assert.equal(C.canon(ref, value), want, value);

  assert.equal(C.hintMatch('gender', '男', 'Male'), true);
  assert.equal(C.hintMatch('gender', '男', 'Female'), false);
  assert.equal(C.hintMatch('education[0].degree', '硕士', '硕士研究生'), true);
  assert.equal(C.synSameGroup('degree', '硕士', '博士研究生'), false);
  assert.equal(C.synSameGroup('nationality', '中国', '中华人民共和国'), true);
  assert.equal(C.synSameGroup('school', 'a', 'a'), false, 'no table');
  assert.equal(C.synNorm(' CET-6（新） '), 'cet6新');
});
