// The runner's and the date controls' pure rules, as case tables: suggestion matching, the shown
// date check, date actions and their parts, "present" texts. Rows marked "mended" show where the
// plain rule would have answered wrongly; the comment names that wrong answer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadFillModule } from './support/load.mjs';

const W = loadFillModule(['fill-core', 'fill-exec']);
const X = W.__zorvelExec;
const R = X._runner;
const D = X._date;

test('matchSuggest: the profile value, or a suggestion that only adds a note, a Latin name or a campus', () => {
  const rows = [
    [['示例大学（Example University）'], '示例大学', '示例大学（Example University）'],
    [['示例大学'], '示例大学', '示例大学'],
    [['示例大学 Example University'], '示例大学', '示例大学 Example University'],
    [['示例大学(南校区)'], '示例大学', '示例大学(南校区)'],
    [['示例大学南校区'], '示例大学', '示例大学南校区'],
    [['ＡＢＣ大学'], 'abc大学', 'ＡＢＣ大学'],
    // an exact text wins over longer ones
    [['示例大学（本部）', '示例大学'], '示例大学', '示例大学'],
    // another school whose name begins with the profile's
    [['示例大学城市学院'], '示例大学', ''],
    // two different campuses: ambiguous, none is taken
    [['示例大学（本部）', '示例大学（南校区）'], '示例大学', ''],
    // mended: containment took 北京示例大学, a different school, as 示例大学.
    [['北京示例大学'], '示例大学', ''],
    [['东湖示例大学城市学院'], '示例大学', ''],
    // a note in front, set off by a separator, still names the school itself
    [['本科 - 示例大学'], '示例大学', '本科 - 示例大学'],
    [[], '示例大学', ''],
    [['示例大学'], '', ''],
  ];
  for (const [texts, value, want] of rows) assert.equal(R.matchSuggest(texts, value), want, JSON.stringify([texts, value]));
});

test('dateShownOk: shown numbers against the expected ones, in order, never a half match', () => {
  const rows = [
    ['2021-09', '2021-09', true],
    ['2021-09', '2021年9月', true],
    // mended: a day shown for a value without one is an invented day (a picker confirmed with its
    // day column untouched), no match
    ['2021-09', '2021-09-01', false],
    ['2021-09', '2021年9月1日', false],
    ['2021-09', '2020-09', false],
    ['2021-09', '09-2021', false],
    ['2021-09', '2021', false],
    ['2021-09-15', '2021-09-15', true],
    ['2021-09-15', '2021-09', false],
    ['2021', '2021', true],
    ['2021', '2021年9月', false],
    ['9', '9月', true],
    ['9', '09', true],
    ['9', '9-9', true],
    ['9', '2021-09', false],
    ['2021-09', '', false],
    ['', '2021-09', false],
    // one input showing both ends of a range: its start decides
    ['2019-09-01', '2019-09-01 - 2023-06-30', true],
    ['2019-09', '2019-09 - 2023-06', true],
    ['2019-09', '2019.09-2023.06', true],
    ['2019-09', '2019年09月 至 2023年06月', true],
  ];
  for (const [e, s, want] of rows) assert.equal(D.dateShownOk(e, s), want, JSON.stringify([e, s]));
});

test('isDateLike: a date kind, a date transform, a date reference or a date value', () => {
  const rows = [
    [{ kind: 'date', value: 'x' }, true],
    [{ transform: 'date:YYYY-MM', value: '09' }, true],
    [{ source_ref: 'education[0].start', value: '示例' }, true],
    [{ source_ref: 'birth', value: '示例' }, true],
    [{ source_ref: 'grad_date', value: '' }, true],
    [{ value: '2021-09' }, true],
    [{ value: '2021年9月' }, true],
    // salary ranges are no dates
    [{ value: '3000-5000', source_ref: 'expected_salary' }, false],
    [{ value: '8000-10000', source_ref: 'expected_salary' }, false],
    [{ value: '2000-5000', source_ref: 'expected_salary' }, false],
    [{ value: '示例大学', source_ref: 'school' }, false],
    [null, false],
  ];
  for (const [a, want] of rows) assert.equal(D.isDateLike(a), want, JSON.stringify(a));
});

test('datePartsOf: format, placeholder and count decide year, month and day', () => {
  const rows = [
    [{ value: '2021-09', transform: 'date:YYYY-MM' }, { parts: ['y', 'm'], nums: [2021, 9] }],
    [{ value: '09', transform: 'date:MM' }, { parts: ['m'], nums: [9] }],
    [{ value: '2021', transform: 'date:YYYY' }, { parts: ['y'], nums: [2021] }],
    [{ value: '2021-09-15', transform: 'date:YYYY-MM-DD' }, { parts: ['y', 'm', 'd'], nums: [2021, 9, 15] }],
    // a split month box
    [{ value: '2021-09', field: { placeholder: '请选择月', splitDate: true } }, { parts: ['m'], nums: [9] }],
    [{ value: '2021-09', field: { placeholder: '年', splitDate: true } }, { parts: ['y'], nums: [2021] }],
    [{ value: '2021-09-15', field: { placeholder: '日', splitDate: true } }, { parts: ['d'], nums: [15] }],
    // a whole year-month control whose placeholder asks for the month is no month box
    [{ value: '2021-09', field: { placeholder: '请选择月份', splitDate: false } }, { parts: ['y', 'm'], nums: [2021, 9] }],
    [{ value: '2021-09', field: { placeholder: '月', splitDate: false } }, { parts: ['m'], nums: [9] }],
    // mended: 日期 names a whole date; it made a split control a day box (2002-03-14 → 14 alone).
    [{ value: '2002-03-14', field: { placeholder: '请选择出生日期', splitDate: true } }, { parts: ['y', 'm', 'd'], nums: [2002, 3, 14] }],
    [{ value: '2002-03-14', field: { placeholder: '请选择生日', splitDate: true } }, { parts: ['y', 'm', 'd'], nums: [2002, 3, 14] }],
    [{ value: '2021', field: {} }, { parts: ['y'], nums: [2021] }],
    [{ value: '9', field: {} }, { parts: ['m'], nums: [9] }],
    [{ value: '至今', field: {} }, null],
  ];
  for (const [a, want] of rows) assert.deepEqual(JSON.parse(JSON.stringify(D.datePartsOf(a, null))), want, JSON.stringify(a));
});

test('present texts: 至今 and its spellings, trimmed, any case', () => {
  for (const t of ['至今', ' 至 今 ', '今', '现在', '目前', 'Present', 'NOW', 'current', 'till now', 'to date']) assert.equal(R.isPresentText(t), true, t);
  for (const t of ['2023-06', '至今为止', '', 'now on', null]) assert.equal(R.isPresentText(t), false, String(t));
});

test('normText: compatibility forms, no blanks, lower case', () => {
  assert.equal(R.normText(' Ｅｘａｍｐｌｅ  大学 '), 'example大学');
  assert.equal(R.normText(null), '');
});
