// fill-core: date formats and segments, option matching, dropdown check, action validation,
// read-back comparison and format check.
import test from 'node:test';
import assert from 'node:assert/strict';
import { partsOf } from './support/parts.mjs';

// The parts themselves, as node imports them.
const C = await partsOf('fill-core');
const plain = (v) => JSON.parse(JSON.stringify(v));

test('formatDate: every format on 2020-09-01', () => {
  const want = {
    'YYYY': '2020', 'MM': '09', 'M': '9', 'M月': '9月', 'MM月': '09月', 'Mon': 'Sep', 'DD': '01', 'D': '1',
    'YYYY-MM': '2020-09', 'YYYY/M': '2020/9', 'YYYY/M月': '2020/9月', 'YYYY/MM': '2020/09', 'YYYY.MM': '2020.09',
    'YYYY年M月': '2020年9月', 'YYYY年MM月': '2020年09月', 'YYYY-MM-DD': '2020-09-01', 'YYYY/MM/DD': '2020/09/01',
    'YYYY/M/D': '2020/9/1', 'YYYY.MM.DD': '2020.09.01', 'YYYY年M月D日': '2020年9月1日', 'YYYY年MM月DD日': '2020年09月01日',
  };
  assert.equal(C.DATE_FORMATS.length, 21);
  for (const fmt of C.DATE_FORMATS) assert.equal(C.formatDate('2020-09-01', fmt), want[fmt], fmt);
});

test('formatDate: other inputs', () => {
  const rows = [
    ['2020-9', 'YYYY-MM-DD', null, 'needs a day'],
    ['2020年9月1日', 'YYYY/M/D', '2020/9/1', 'Chinese date'],
    ['2020.9', 'MM月', '09月', 'padded month'],
    ['2020-09', 'Mon', 'Sep', 'month name'],
    ['2020/12', 'Mon', 'Dec', 'December'],
    ['2020', 'YYYY', null, 'a year alone'],
    ['2020-09-01', 'YY', null, 'unknown format'],
    [null, 'YYYY', null, 'no value'],
    // Mended: the Part's form gave the value in brackets.
    ['8000-10000', 'MM', null, 'salary range (was "10")'],
    ['2020-13', 'YYYY-MM', null, 'month 13 (was "2020-13")'],
    ['2020-00', 'MM', null, 'month 0 (was "00")'],
    ['2020-02-45', 'DD', null, 'day 45 (was "45")'],
  ];
  for (const [v, fmt, want, why] of rows) assert.equal(C.formatDate(v, fmt), want, why);
});

test('isDateValue and mappedValue', () => {
  const rows = [
    ['2020年9月', true], ['2020.9.1', true], [' 2020 - 09', true], ['9月', false], ['20200901', false],
    // Mended: salary ranges read as dates in the Part's form (true).
    ['8000-10000', false], ['3000-5000元', false], ['2000-3000', false],
  ];
  for (const [v, want] of rows) assert.equal(C.isDateValue(v), want, v);
  assert.equal(C.mappedValue({ transform: 'date:YYYY' }, '2021-09'), '2021');
  assert.equal(C.mappedValue({ transform: 'date:YYYY-MM-DD' }, '2021-09'), null);
  assert.equal(C.mappedValue({}, 42), '42');
});

test('dateNumEquiv', () => {
  const rows = [
    [9, 'm', '九月', true], [9, 'm', '九', false], [12, 'm', '十二月', true], [10, 'm', '十月', true],
    [9, 'm', 'Sept', true], [9, 'm', 'September', true], [9, 'm', '09月', true], [9, 'm', '2017-09', false],
    [31, 'd', '三十一日', true], [6, 'd', '6号', true], [6, 'd', '六日', true], [15, 'd', '十五日', true],
    [25, 'd', '二十五号', true], [6, 'd', '06', true], [2017, 'y', '2017年', true], [17, 'y', '17', false],
    [1890, 'y', '1890', false], [9, 'x', '9', false], [-1, 'm', '1', false], [null, 'm', '0', false], [9, 'm', '', false],
    ['9', 'm', '9月', true],
  ];
  for (const [n, part, text, want] of rows) assert.equal(C.dateNumEquiv(n, part, text), want, `${n} ${part} ${text}`);
});

test('matchDateOption', () => {
  const rows = [
    ['2017-09', ['2016', '2017', '2018'], '2017'],
    ['09', ['8月', '9月'], '9月'],
    ['2017-09', ['09'], null],
    ['2017-09', ['2017年8月', '2017年9月'], '2017年9月'],
    ['2017-09', ['全部', '2017'], '2017'],
    ['至今', ['2017'], null],
    ['2017-09', [], null],
  ];
  for (const [v, opts, want] of rows) assert.equal(C.matchDateOption(v, opts), want, `${v} in ${opts}`);
});

test('matchOptionEx', async (t) => {
  const rows = [
    // [ref, value, options, {opt, low, strict}]
    ['degree', '硕士', ['博士研究生', '硕士研究生'], { opt: '硕士研究生', low: true, strict: false }],
    ['degree', '硕士', ['博士研究生', '本科'], { opt: null, low: false, strict: true }],
    ['education[0].degree', '本科', ['大学本科', '本科（学士）', '大专'], { opt: '大学本科', low: true, strict: false }],
    ['english_level', 'CET6', ['大学英语四级', '大学英语六级', '专业英语八级'], { opt: '大学英语六级', low: true, strict: false }],
    ['english_level', 'CET-6', ['CET6', 'CET-4'], { opt: 'CET6', low: true, strict: false }],
    ['nationality', '中国', ['中国香港', '中国澳门'], { opt: null, low: false, strict: true }],
    ['nationality', '中国', ['中华人民共和国', '其他'], { opt: '中华人民共和国', low: true, strict: false }],
    ['gender', '男', ['Female', 'Male'], { opt: 'Male', low: false, strict: false }],
    ['political', '预备党员', ['中共党员', '中共预备党员'], { opt: '中共预备党员', low: false, strict: false }],
    ['city', '北京', ['北京市', '北京大学'], { opt: null, low: false, strict: false }],
    ['city', '北京', ['北京市', '上海市'], { opt: '北京市', low: false, strict: false }],
    ['city', '北京市海淀区', ['北京', '上海'], { opt: '北京', low: false, strict: false }],
    ['city', ' 上海 ', ['上海 ', '深圳'], { opt: '上海 ', low: false, strict: false }],
    ['city', '', ['上海'], { opt: null, low: false, strict: false }],
    ['city', '上海', [], { opt: null, low: false, strict: false }],
  ];
  for (const [ref, v, opts, want] of rows) {
    await t.test(`${ref} ${v}`, () => assert.deepEqual(plain(C.matchOptionEx(ref, v, opts)), want));
  }
  assert.equal(C.matchOption('degree', '硕士', ['硕士研究生']), '硕士研究生');
});

test('isDropdownLike', () => {
  const rows = [
    [{ kind: 'select_popup' }, true], [{ kind: 'cascader' }, true], [{ kind: 'native_select' }, true],
    [{ kind: 'text', cls: 'el-select el-input' }, true], [{ kind: 'text', role: 'combobox' }, true],
    [{ kind: 'text', ariaAutocomplete: 'list' }, true], [{ kind: 'text', ariaAutocomplete: 'both' }, true],
    [{ kind: 'text', cls: 'el-date-editor el-input' }, false], [{ kind: 'text', cls: 'ant-picker ant-select' }, false],
    [{ kind: 'text', cls: 'el-input' }, false], [{ kind: 'text', cls: 'playlist' }, false], [null, false],
    [{ kind: 'text', cls: 'el-autocomplete el-input' }, true], [{ kind: 'text', cls: 'MuiAutocomplete-input' }, true],
    [{ kind: 'text', cls: 'vue-multiselect' }, true], [{ kind: 'text', cls: 'ListBox-input' }, true],
    [{ kind: 'text', cls: 'van-field DatePicker-wrap' }, false],
    // mended: class words, not substrings. A card's "is-selected" state would have made its text
    // box a dropdown (a fill refused as fill-on-dropdown-forbidden); "validate" and "candidate"
    // hold "date" and would have taken a real select for a date box (a typed fill let through).
    [{ kind: 'text', cls: 'ant-input card-item is-selected' }, false], [{ kind: 'text', cls: 'input isSelected' }, false],
    [{ kind: 'text', cls: 'needs-validate el-select' }, true], [{ kind: 'text', cls: 'candidate-city ant-select-selector' }, true],
  ];
  for (const [f, want] of rows) assert.equal(C.isDropdownLike(f), want, JSON.stringify(f));
});

test('validateAction', async (t) => {
  const profile = {
    name: '张三', degree: '硕士', birth: '2020-09', gender: '男', idcard: '110101199001011234',
    education: [{ school: 'A大学', start: '2018-09', end: '2022-06' }, { school: 'B大学', start: '2022-09', end: '2025-06' }],
  };
  const text = { kind: 'text', label: '姓名' };
  const rows = [
    // [action, reason or 'ok']
    [null, 'bad-action'],
    [{ value: 'x' }, 'bad-action'],
    [{ op: 'click', target: { text: '提交' } }, 'blocked-submit'],
    [{ op: 'click', target: { text: '提 交' } }, 'blocked-submit'],
    [{ op: 'add_entry', source_ref: 'education[1]', target: { text: '添加并提交' } }, 'blocked-submit'],
    [{ op: 'fill', field: { label: '你为什么选择我们？', kind: 'textarea' }, source_ref: 'name', value: '张三' }, 'free-text-never-filled'],
    [{ op: 'open', field: { label: '你为什么选择我们？', kind: 'textarea' } }, 'ok'],
    [{ op: 'key', key: 'Enter', field: { kind: 'text', cls: 'el-select' } }, 'enter-on-dropdown-forbidden'],
    [{ op: 'key', key: 'Enter', field: { kind: 'text', cls: 'el-date-editor' } }, 'ok'],
    // mended: "is-selected" is no select; a substring test answered fill-on-dropdown-forbidden.
    [{ op: 'fill', field: { kind: 'text', label: '姓名', cls: 'ant-input is-selected' }, source_ref: 'name', value: '张三' }, 'ok'],
    // mended: "validate" holds no date; the substring test let a typed fill into this select through.
    [{ op: 'fill', field: { kind: 'text', label: '学历', cls: 'needs-validate el-select' }, source_ref: 'degree', value: '硕士' }, 'fill-on-dropdown-forbidden'],
    [{ op: 'fill', field: { kind: 'select_popup', label: '学历' }, source_ref: 'degree', value: '硕士' }, 'fill-on-dropdown-forbidden'],
    [{ op: 'wait' }, 'ok'],
    [{ op: 'fill', field: text, value: '张三' }, 'missing-source_ref'],
    [{ op: 'fill', field: text, source_ref: 'graduation', value: '2025-06' }, 'ok'],
    [{ op: 'fill', field: text, source_ref: 'phone', value: '13800138000' }, 'source_ref-not-found'],
    [{ op: 'fill', field: text, source_ref: 'birth', value: '2020-09-01', transform: 'date:YYYY-MM-DD' }, 'transform-failed'],
    [{ op: 'fill', field: text, source_ref: 'birth', value: '2020年9月', transform: 'date:YYYY年M月' }, 'ok'],
    [{ op: 'fill', field: text, source_ref: 'name', value: '李四' }, 'value-not-from-source'],
    [{ op: 'add_entry', source_ref: 'education[1]' }, 'ok'],
    [{ op: 'add_entry', source_ref: 'education[3]' }, 'source_ref-not-found'],
    [{ op: 'add_entry', source_ref: 'name' }, 'source_ref-not-found'],
    [{ op: 'select', source_ref: 'degree', value: '硕士研究生' }, 'ok'],
    [{ op: 'select', source_ref: 'degree', value: '博士研究生' }, 'value-not-from-source'],
    [{ op: 'select', source_ref: 'degree', value: '研究生', optionMap: { '硕士': '研究生' } }, 'ok'],
    [{ op: 'select', source_ref: 'gender', value: 'M', optionMap: { '男': 'M' } }, 'ok'],
    // Mended: a wrong AI map passed the Part's rule 12 (ok).
    [{ op: 'select', source_ref: 'degree', value: '博士', optionMap: { '硕士': '博士' } }, 'value-not-from-source'],
    [{ op: 'select', source_ref: 'gender', value: '女', optionMap: { '男': '女' } }, 'value-not-from-source'],
    [{ op: 'select', source_ref: 'gender', value: 'Female', optionMap: { '男': 'Female' } }, 'value-not-from-source'],
    [{ op: 'select', source_ref: 'nationality', value: '中国香港', optionMap: { '中国': '中国香港' } }, 'value-not-from-source'],
    [{ op: 'select', source_ref: 'nationality', value: 'CN', optionMap: { '中国': 'CN' } }, 'ok'],
  ];
  for (const [action, want] of rows) {
    await t.test(JSON.stringify(action), () => {
      const r = plain(C.validateAction(action, profile));
      assert.deepEqual(r, want === 'ok' ? { ok: true } : { ok: false, reason: want });
    });
  }
});

test('readBackMatches', () => {
  const rows = [
    ['2020-09', '2020年9月', 'date', true],
    ['2020-09-01', '2020-09-15', undefined, true],
    ['2020-09', '2021-09', 'date', false],
    ['138 0013 8000', '13800138000', undefined, true],
    ['+86 (138) 0013-8000', '+8613800138000', 'phone', true],
    ['13800138000', '13800138001', 'phone', false],
    ['本科', '本科（学士）', 'select', true],
    ['深圳市', '广东省 / 深圳市', 'select', true],
    ['张三', '张 三', undefined, true],
    ['张三', '张三丰', undefined, false],
    ['本科', '本科（学士）', undefined, false],
    ['至今', '至今', 'date', true],
    // Mended: containment let these verify in the Part's form (true).
    ['中国', '中国香港', 'select', false],
    ['本科', '本科生院', 'display', false],
  ];
  for (const [e, a, kind, want] of rows) assert.equal(C.readBackMatches(e, a, kind), want, `${e} vs ${a} (${kind})`);
});

test('formatCheck', () => {
  const area = { label: '区号', placeholder: '' };
  const rows = [
    [area, 'phone_cc', '13800138000', undefined, '区号格式不对'],
    [area, 'phone_cc', '+86', undefined, ''],
    [area, 'phone_cc', '中国 +86', undefined, ''],
    [area, 'phone_cc', '中国大陆', undefined, ''],
    [{ label: 'Country Code' }, 'phone_cc', '8613800138000', undefined, '区号格式不对'],
    [{ label: '手机' }, 'phone', '+86 138-0013-8000', undefined, ''],
    [{ label: '手机' }, 'phone', '12345', undefined, '手机号格式不对'],
    [{ label: '邮箱' }, 'email', 'a@b', undefined, '邮箱格式不对'],
    [{ label: '邮箱' }, 'email', 'a@b.cn', undefined, ''],
    [{ label: '证件号' }, 'idcard', '11010119900101123X', undefined, ''],
    [{ label: '证件号' }, 'idcard', '12-34', undefined, '证件号格式不对'],
    [{ label: '学历' }, 'degree', '请选择', undefined, '学历不是学历词表里的值'],
    [{ label: '学历' }, 'education[0].degree', 'Master', undefined, ''],
    [{ label: '日期', kind: 'date' }, 'birth', '2020年9月1日', undefined, ''],
    [{ label: '日期', kind: 'date' }, 'graduation', 'abc', undefined, '日期格式不对'],
    [{ label: '开始' }, 'education[0].start', '2020 / 09', undefined, ''],
    [{ label: '月' }, 'education[0].start', 'Sep', undefined, ''],
    [{ label: '开始' }, 'education[0].start', '九月份', undefined, '日期格式不对'],
    [{ label: '性别' }, 'gender', '未知', ['男', '女'], '回读值不在选项里'],
    [{ label: '性别' }, 'gender', '男', [' 男 ', '女'], ''],
    [{ label: '姓名' }, 'name', '', ['男'], ''],
  ];
  for (const [f, ref, a, opts, want] of rows) assert.equal(C.formatCheck(f, ref, a, opts), want, `${ref} ${a}`);
});
