// The page scan's rule tables and text helpers, as case tables. Rows marked "mended" show where
// a bare substring test would have answered wrongly; the comment names that wrong answer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadFillModule } from './support/load.mjs';

// fill-core precedes fill-exec as in the bundle: the control kinds read its class-word families.
const W = loadFillModule(['fill-core', 'fill-exec']);
const R = W.__zorvelExec._rules;

test('control kind from class texts (element, parent, grandparent)', () => {
  const rows = [
    ['el-input__inner el-input el-date-editor el-date-editor--date', 'date'],
    ['ant-picker-input ant-picker', 'date'],
    ['ant-calendar-picker-input ant-input ant-calendar-picker', 'date'],
    ['ivu-input ivu-date-picker-editor', 'date'],
    ['form-control mx-datepicker', 'date'],
    ['DatePicker-input', 'date'],
    ['daterangepicker-box', 'date'],
    ['van-field__control van-calendar', 'date'],
    ['el-input__inner el-input el-select', 'select_popup'],
    ['ant-select-selection-search-input ant-select-selector', 'select_popup'],
    ['ivu-select-input ivu-select-selection ivu-select', 'select_popup'],
    ['x ui-dropdown', 'select_popup'],
    ['MuiComboBox-input', 'select_popup'],
    ['el-input__inner el-cascader', 'cascader'],
    ['city area-selector', 'cascader'],
    ['ant-cascader-input ant-cascader-picker', 'cascader'],
    ['el-input__inner el-input', ''],
    // mended: "candidate", "validate", "update" hold "date"; each would have made a date box.
    ['el-input__inner el-input candidate-name', ''],
    ['form-input needs-validate', ''],
    ['profile-update-box', ''],
    // mended: a selected card's state class holds "select"; it would have made a popup select.
    ['card-input is-selected', ''],
    ['vs__selected-options', ''],
    ['selectize-input selectize-control', 'select_popup'],
  ];
  for (const [cls, kind] of rows) assert.equal(R.classKind(cls), kind, cls);
});

test('the scan\'s control kinds and the dropdown check read class words alike', () => {
  // One notion of class words: what the scan takes for a popup select the action check takes for a
  // dropdown, what it takes for a date box or a plain box the check does not.
  const C = W.__zorvelCore;
  const rows = [
    // [class text, scan kind, dropdown for the action check]
    ['el-input__inner el-select', 'select_popup', true],
    ['ant-select-selection-search-input', 'select_popup', true],
    ['x ui-dropdown', 'select_popup', true],
    ['ComboBox-input', 'select_popup', true],
    ['needs-validate el-select', 'select_popup', true],
    ['ant-picker ant-select', 'date', false],
    ['DatePicker-input', 'date', false],
    ['card-input is-selected', '', false],
    ['el-input candidate-name', '', false],
    ['MuiAutocomplete-input', '', true],
  ];
  for (const [cls, kind, dropdown] of rows) {
    assert.deepEqual([R.classKind(cls), C.isDropdownLike({ kind: 'text', cls })], [kind, dropdown], cls);
  }
});

test('search boxes are recognised by label and placeholder, English words only whole', () => {
  const rows = [
    ['搜索职位', true], ['请输入关键字', true], ['Search jobs', true], ['keywords', true], ['site-search', true],
    // mended: a research field is no search box; it would have been dropped from the form.
    ['研究方向 Research interests', false], ['Researcher ID', false],
    ['姓名', false],
  ];
  for (const [text, hit] of rows) assert.equal(R.SEARCH_RE.test(text), hit, text);
});

test('icon-only add buttons by class, aria-label and title', () => {
  const rows = [
    ['el-icon-plus', true], ['anticon anticon-plus', true], ['ivu-icon ivu-icon-md-add', true], ['van-icon van-icon-add-o', true],
    ['icon_add', true], ['btn__add', true], ['list__plus', true], ['create', true], ['tianjia', true], ['x 添加', true], ['新增', true],
    ['ant-input-addon', false], ['icon-address', false], ['plush', false],
    // mended: a pencil edits the entry shown; taking it for an add would overwrite that entry.
    ['el-icon-edit', false], ['anticon anticon-edit', false], ['btn__edit', false], ['edit', false],
  ];
  for (const [clues, hit] of rows) assert.equal(R.ICON_ADD_RE.test(clues), hit, clues);
});

test('text add buttons and the save words that exclude them', () => {
  const add = (t) => R.TEXT_ADD_RE.test(t) && t.length <= 12 && !R.SAVE_LIKE_RE.test(t);
  const rows = [
    ['+ 添加教育经历', true], ['＋新增', true], ['继续添加', true], ['增加一条', true],
    ['添加并保存', false], ['新增并提交', false], ['添加完成', false], ['点击添加', false],
    ['+ 添加一段新的实习经历记录', false],
  ];
  for (const [text, hit] of rows) assert.equal(add(text), hit, text);
});

test('heading class texts and structural headings', () => {
  const cls = [
    ['section-title', true], ['module_header', true], ['card-header', true], ['group-name', true], ['title', true],
    ['x title', true], ['ant-card-head-title', true], ['el-dialog__title', true], ['subtitle', false], ['title-bar', false],
  ];
  for (const [c, hit] of cls) assert.equal(R.HEADING_CLASS_RE.test(c), hit, c);
  const texts = [
    ['基本信息', true], ['教育经历', true], ['联系方式', true], ['期望工作', true], ['在校实践活动', true],
    ['其他', true], ['姓名', false], ['个人基本情况信息很长的标题', false],
  ];
  for (const [t, hit] of texts) assert.equal(R.STRUCT_HEADING_RE.test(t), hit, t);
});

test('label cleaning, date formats from placeholders, numbered section headings', () => {
  assert.deepEqual(['* 姓名：', '＊手机 *', '邮箱:', '性别'].map(R.cleanLabel), ['姓名', '手机', '邮箱', '性别']);
  const fmts = [
    ['YYYY-MM-DD', 'YYYY-MM-DD'], ['yyyy/mm/dd', 'YYYY-MM-DD'], ['YYYY年MM月', 'YYYY-MM'], ['yyyy', 'YYYY'],
    ['选择日期', 'YYYY-MM-DD'], ['请选择月份', 'YYYY-MM'], ['', 'YYYY-MM'],
  ];
  for (const [ph, fmt] of fmts) assert.equal(R.placeholderDateFormat(ph), fmt, ph);
  const secs = [
    ['实习经历-1', { base: '实习经历', num: 1 }], ['实习经历 － 12', { base: '实习经历', num: 12 }],
    ['项目经历#2', { base: '项目经历', num: 2 }], ['教育经历第3段', { base: '教育经历', num: 3 }],
    ['获奖情况 第1项', { base: '获奖情况', num: 1 }], ['实习经历-123', { base: '实习经历-123', num: null }],
    ['教育经历', { base: '教育经历', num: null }],
  ];
  for (const [sec, want] of secs) assert.deepEqual({ ...R.parseSection(sec) }, want, sec);
});
