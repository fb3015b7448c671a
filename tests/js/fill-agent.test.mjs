// fill-agent, pure part: quantities and buckets, multi-values, dates, option matching, plans, the
// guard, identity tasks, masking, the step request and its reply, the hybrid decision (with a fake
// step call and fake timers).
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadFillModule } from './support/load.mjs';
import { partsOf } from './support/parts.mjs';

// The parts themselves, as node imports them.
const G = await partsOf('fill-agent');
const plain = (v) => JSON.parse(JSON.stringify(v));

test('parseQuantity', () => {
  const cases = [
    ['30K', { num: 30000, pct: false }], ['3.5万', { num: 35000, pct: false }], ['3/50', { num: 6, pct: true }],
    ['2 / 3', { num: 66.67, pct: true }], ['前10%', { num: 10, pct: true }], ['top 5', { num: 5, pct: true }],
    ['15％', { num: 15, pct: true }], ['1,200', { num: 1200, pct: false }], ['8 千', { num: 8000, pct: false }],
    ['', null], ['abc', null], ['1/0', null],
  ];
  for (const [v, want] of cases) assert.deepEqual(plain(G.parseQuantity(v)), want, v);
});

test('parseBucket', () => {
  const B = (lo, hi, m = {}) => ({ lo, hi, pct: !!m.pct, point: !!m.point, open: !!m.open });
  const cases = [
    ['前10%', B(0, 10, { pct: true })], ['10%-30%', B(10, 30, { pct: true })], ['后 20%', B(20, 100, { pct: true })],
    ['50%以后', B(50, 100, { pct: true })], ['30%以下排名', B(30, 100, { pct: true })],
    ['10-30%', B(10, 30)], ['10K-20K', B(10000, 20000)], ['1-3万', B(10000, 30000)], ['20k～30k', B(20000, 30000)],
    ['5万以上', B(50000, Infinity, { open: true })], ['3000元以下', B(0, 3000, { open: true })], ['30K+', B(30000, Infinity, { open: true })],
    ['5%', B(5, 5, { pct: true, point: true })], ['30K', B(30000, 30000, { point: true })], ['12', B(12, 12, { point: true })],
    ['面议', null], ['不限', null], ['其他', null], ['N/A', null], ['', null],
  ];
  for (const [t, want] of cases) assert.deepEqual(plain(G.parseBucket(t)), plain(want), t);
});

test('pickBucket', () => {
  const pick = (v, opts) => { const p = G.pickBucket(v, opts); return [p.text, p.exact, p.ambiguous, p.reason]; };
  assert.deepEqual(pick('30K', ['10K-20K', '20K-30K', '30K-50K']), ['20K-30K', false, true, 'boundary']);
  assert.deepEqual(pick('30K', ['30K-50K', '20K-30K', '10K-20K']), ['20K-30K', false, true, 'boundary'], 'order does not matter');
  assert.deepEqual(pick('30K', ['10K以下', '30K', '50K以上']), ['30K', true, false, 'exact']);
  assert.deepEqual(pick('3/50', ['前10%', '10%-30%']), ['前10%', false, false, 'contained']);
  assert.deepEqual(pick('3.5万', ['1-3万', '3-5万']), ['3-5万', false, false, 'contained']);
  assert.deepEqual(pick('25K', ['前10%', '20%-30%', '20K-30K']), ['20K-30K', false, false, 'contained'], 'money never takes a pct bucket');
  assert.deepEqual(pick('前20%', ['10-30%', '面议']), [null, false, false, 'no-bucket'], 'a pct value never takes a plain range');
  assert.deepEqual(pick('20', ['10-30%']), ['10-30%', false, false, 'contained']);
  assert.deepEqual(pick('8K', ['面议', '不限']), [null, false, false, 'no-bucket']);
  assert.deepEqual(pick('看情况', ['10K-20K']), [null, false, false, 'value-unparsed']);
});

test('pickBucket: an option equal to the value beats every bucket; a range value is read as a range', () => {
  const pick = (v, opts) => { const p = G.pickBucket(v, opts); return [p.text, p.exact, p.reason]; };
  // [value, options, the pick: text, exact, reason]
  const cases = [
    ['8k-12k', ['5k-8k', '8k-12k', '12k-20k'], ['8k-12k', true, 'exact']],
    ['1-3万', ['1万以下', '1-3万', '3-5万'], ['1-3万', true, 'exact']],
    ['1-3万', ['1万以下', '1万-3万', '3万以上'], ['1万-3万', true, 'exact'], 'same bounds written otherwise'],
    ['10%-20%', ['前10%', '10%-20%', '20%-30%'], ['10%-20%', true, 'exact']],
    ['8000-12000', ['5000-8000', '8000-12000', '12000以上'], ['8000-12000', true, 'exact']],
    ['8K-12K', ['5k-8k', '8k~12k'], ['8k~12k', true, 'exact']],
    ['8000-12000', ['5000-8000', '8000-10000', '10000-15000'], [null, false, 'range-not-covered'], 'no bucket holds the whole range'],
    ['8k-12k', ['5k-8k', '8k-10k'], [null, false, 'range-not-covered']],
    ['10%-20%', ['前10%', '前15%'], [null, false, 'range-not-covered']],
    ['8k-12k', ['5k-8k', '5k-20k', '20k以上'], ['5k-20k', false, 'contained'], 'the one bucket that holds it whole'],
    ['前15%', ['前5%', '前10%', '前20%', '前50%', '其他'], [null, false, 'range-ambiguous'], 'several hold it: the applicant chooses'],
    ['面议', ['面议', '5k-8k'], ['面议', true, 'exact'], 'the equal option even without a quantity'],
  ];
  for (const [v, opts, want, note] of cases) assert.deepEqual(pick(v, opts), want, note || v);
});

test('guard: a range no bucket holds whole takes no option, not even one the model calls the same', () => {
  const g = (a, t, o) => { const v = plain(G.guardAction(a, { task: t, obs: o })); return v.ok ? 'ok' + (v.low ? ' low' : '') : v.reason; };
  const task = { kind: 'range_select', value: '8k-12k', key: 'expected_salary', label: '期望薪资' };
  const obs = (texts) => ({ options: texts.map((t, i) => ({ id: 'o' + (i + 1), text: t, popup: true })) });
  assert.equal(g({ op: 'click_option', text: '8k-12k' }, task, obs(['5k-8k', '8k-12k', '12k-20k'])), 'ok');
  assert.equal(g({ op: 'click_option', text: '5k-8k' }, task, obs(['5k-8k', '8k-12k', '12k-20k'])), 'pick-mismatch');
  assert.equal(g({ op: 'click_option', text: '8k-10k', semantic: true }, task, obs(['5k-8k', '8k-10k', '10k-15k'])), 'pick-mismatch');
  const rule = G.makeRuleDecide();
  const o = obs(['5k-8k', '8k-12k', '12k-20k']);
  let a = rule(o, task, []);
  if (a.op !== 'click_option') a = rule(o, task, [{ action: a, ok: true }]);
  assert.equal(a.text, '8k-12k', 'the rule decision clicks the equal option');
});

test('splitMulti and dateParts', () => {
  assert.deepEqual(plain(G.splitMulti('上海、深圳 和 杭州')), ['上海', '深圳', '杭州']);
  assert.deepEqual(plain(G.splitMulti('北京,北京;天津')), ['北京', '天津'], 'a text drops duplicates');
  assert.deepEqual(plain(G.splitMulti([' 上海 ', '上海', ''])), ['上海', '上海'], 'a list keeps them');
  assert.deepEqual(plain(G.splitMulti('和平区')), ['和平区'], '和 inside a name does not split');
  const dp = (t) => plain(G.dateParts(t));
  assert.deepEqual(dp('2001年3月15日'), { y: 2001, m: 3, d: 15 });
  assert.deepEqual(dp('2001.03'), { y: 2001, m: 3 });
  assert.deepEqual(dp('2021-09-01'), { y: 2021, m: 9, d: 1 });
  assert.equal(G.dateParts('03/2001'), null);
  assert.equal(G.dateParts('至今'), null);
});

test('optionMatches, dateNumOf, prefixOther', () => {
  const rows = [
    ['text', '北京', '北京市', true], ['text', '浙江大学', '浙江大学城市学院', false],
    ['text', '示例大学', '示例大学（Example University）', true], ['text', '示例大学', '示例大学(北京)', true],
    ['text', '示例大学', '示例大学 紫金港校区', true], ['text', 'ＡＢＣ', 'abc', true],
    ['m', 11, '十一月', true], ['m', 12, '十二月', true], ['m', 10, '十月', true], ['m', 9, 'Sept', true],
    ['m', 3, '03', true], ['m', 3, '三月', true], ['y', 2021, '2021年', true], ['d', 5, '5日', true], ['d', 5, '15', false],
  ];
  for (const [k, w, o, want] of rows) assert.equal(G.optionMatches(k, w, o), want, `${k} ${w} ${o}`);
  assert.equal(G.dateExact('03', 3), true);
  assert.equal(G.dateExact('3月', 3), true);
  assert.equal(G.dateExact('三月', 3), false);
  const t = { value: '北京' };
  assert.equal(G.prefixOther(t, '北京经济技术开发区'), true);
  assert.equal(G.prefixOther(t, '北京市'), false);
  assert.equal(G.prefixOther({ value: '浙江大学城市学院' }, '浙江大学'), true);
  assert.equal(G.prefixOther({ value: '上海、杭州' }, '杭州'), false);
});

test('two campus matches are ambiguous: the rule picks none', () => {
  const m = G.textMatchesIn('中国石油大学', ['中国石油大学（北京）', '中国石油大学（华东）']);
  assert.deepEqual(plain(m), { index: -1, exact: false, ambiguous: true });
  assert.equal(G.textMatchesIn('中国石油大学', ['中国石油大学（北京）', '中国石油大学']).index, 1, 'an exact match wins');
  const rule = G.makeRuleDecide();
  const task = { kind: 'suggest', value: '中国石油大学', key: 'school', label: '学校' };
  const obs = { options: [{ id: 'o1', text: '中国石油大学（北京）' }, { id: 'o2', text: '中国石油大学（华东）' }], tags: [], panelYear: '' };
  const acts = [rule(obs, task, []), rule(obs, task, []), rule(obs, task, [])];
  assert.deepEqual(acts.map((a) => [a.op, a.text ?? null]), [['type', '中国石油大学'], ['wait_candidates', null], ['click_option', '']]);
  assert.equal(acts[2].reason, 'ambiguous-candidates');
  // The guard refuses such a click from the model too, semantic or not.
  for (const semantic of [false, true]) {
    const v = G.guardAction({ op: 'click_option', id: 'o1', text: '中国石油大学（北京）', semantic }, { task, obs: { options: obs.options.map((o) => ({ ...o, popup: true })) } });
    assert.deepEqual(plain(v), { ok: false, reason: 'ambiguous-candidates' });
  }
});

test('planField per kind', () => {
  const ops = (task) => plain(G.planField(task)).map((s) => [s.op, s.text ?? s.part ?? '', s.want ?? s.item ?? '']);
  assert.deepEqual(ops({ kind: 'date_panel', value: '2021-09' }), [['open', '', ''], ['read_panel', '', ''], ['click_option', 'm', 9], ['readback', '', '']]);
  assert.deepEqual(ops({ kind: 'suggest', value: '示例大学' }).map((s) => s[0]), ['type', 'wait_candidates', 'click_option', 'blur', 'readback']);
  assert.deepEqual(ops({ kind: 'multi_suggest', value: ['a1', 'b2'] }).map((s) => s[0] + ':' + s[1]),
    ['type:a1', 'wait_candidates:', 'click_option:a1', 'readback:', 'type:b2', 'wait_candidates:', 'click_option:b2', 'readback:']);
  assert.deepEqual(ops({ kind: 'date_part', value: '9', part: 'm' })[2], ['click_option', 'm', 9]);
  assert.deepEqual(ops({ kind: 'date_part', value: '', part: 'd' })[2], ['click_option', 'd', ''], 'no day is invented');
  assert.deepEqual(ops({ kind: 'multi_select', value: ['上海', '杭州'] }).map((s) => s[0]), ['open', 'read_options', 'click_option', 'click_option', 'readback']);
  assert.deepEqual(ops({ kind: 'multi_select', value: ['上海', '杭州'], typeable: true }).map((s) => s[0]),
    ['open', 'type', 'wait_candidates', 'click_option', 'type', 'wait_candidates', 'click_option', 'readback']);
  assert.deepEqual(ops({ kind: 'other', value: 'x' }), []);
  assert.deepEqual([...G.allowedTypeTexts({ kind: 'suggest', value: '示例科技有限公司' })], ['示例科技有限公司', '示例科技']);
  assert.deepEqual([...G.allowedTypeTexts({ kind: 'date_panel', value: '2021-09' })], ['2021-09', '2021', '9']);
  assert.deepEqual([...G.allowedTypeTexts({ kind: 'multi_suggest', value: ['北京市', '上海'] })], ['北京市', '北京', '上海']);
});

test('guardAction', () => {
  const task = { kind: 'select', value: '硕士', key: 'degree', label: '学历' };
  const obs = { options: [{ id: 'o1', text: '硕士', popup: true }, { id: 'o2', text: '硕士研究生', popup: true }, { id: 'o3', text: '提交申请', popup: true }, { id: 'o4', text: '博士', popup: true, btn: true }, { id: 'o5', text: '博士', popup: false }], panelYear: '' };
  const g = (a, t = task, o = obs) => { const v = plain(G.guardAction(a, { task: t, obs: o })); return v.ok ? 'ok' + (v.low ? ' low' : '') + (v.semantic ? ' semantic' : '') : v.reason; };
  assert.equal(g(null), 'bad-action');
  assert.equal(g({ op: 7 }), 'bad-action');
  assert.equal(g({ op: 'click_option', text: '提交申请' }), 'blocked-submit-like');
  assert.equal(g({ op: 'click_option', text: '确定', semantic: true }), 'blocked-submit-like');
  assert.equal(g({ op: 'give_up', reason: '没有保存' }), 'ok');
  assert.equal(g({ op: 'jump' }), 'unknown-op:jump');
  assert.equal(g({ op: 'type', text: '硕士' }), 'ok');
  assert.equal(g({ op: 'type', text: '林晓舟' }), 'type-text-not-allowed');
  assert.equal(g({ op: 'click_option', text: '本科' }), 'not-a-candidate');
  assert.equal(g({ op: 'click_option', text: '硕士' }), 'ok');
  assert.equal(g({ op: 'click_option', text: '硕士研究生' }), 'pick-mismatch');
  assert.equal(g({ op: 'click_option', text: '硕士研究生', semantic: true }), 'pick-mismatch', 'another thing: the option starts with the value');
  const syn = { options: [{ id: 'o1', text: '研究生', popup: true }] };
  assert.equal(g({ op: 'click_option', text: '研究生' }, task, syn), 'pick-mismatch');
  assert.equal(g({ op: 'click_option', text: '研究生', semantic: true }, task, syn), 'ok low semantic');
  assert.equal(g({ op: 'click_option', text: '博士', semantic: true }, task, { options: [obs.options[3]] }), 'pick-mismatch', 'never a button or link');
  assert.equal(g({ op: 'click_option', text: '博士', semantic: true }, task, { options: [obs.options[4]] }), 'pick-mismatch', 'only inside the popup the agent opened');
  const id = { kind: 'select', value: '硕士', key: 'emergency[0].relation', label: '关系' };
  assert.equal(g({ op: 'click_option', text: '研究生', semantic: true }, id, syn), 'pick-mismatch', 'never for an identity task');
  const city = { kind: 'suggest', value: '北京', key: 'city', label: '城市' };
  assert.equal(g({ op: 'click_option', text: '北京经济技术开发区', semantic: true }, city, { options: [{ id: 'o1', text: '北京经济技术开发区', popup: true }] }), 'suggest-mismatch', 'another thing stays refused');
  const range = { kind: 'range_select', value: '30K', key: 'expected_salary', label: '期望薪资' };
  const ro = { options: ['10K-20K', '20K-30K', '30K-50K', '30K以上'].map((t, i) => ({ id: 'o' + (i + 1), text: t, popup: true })) };
  assert.equal(g({ op: 'click_option', text: '20K-30K' }, range, ro), 'ok low');
  assert.equal(g({ op: 'click_option', text: '30K-50K', semantic: true }, range, ro), 'pick-mismatch', 'the bucket choice stands');
  // Dates: a month cell only in a month view; the panel's own year as a navigation click.
  const dt = { kind: 'date_panel', value: '2019-09', key: 'education[0].start', label: '入学时间' };
  const days = { options: Array.from({ length: 31 }, (_, i) => ({ id: 'o' + (i + 1), text: String(i + 1) })), panelYear: 2019 };
  assert.equal(g({ op: 'click_option', text: '9', part: 'm' }, dt, days), 'date-mismatch', 'a day grid has no months');
  const months = { options: Array.from({ length: 12 }, (_, i) => ({ id: 'o' + (i + 1), text: (i + 1) + '月' })), panelYear: 2019 };
  assert.equal(g({ op: 'click_option', text: '9月', part: 'm' }, dt, months), 'ok');
  assert.equal(g({ op: 'click_option', text: '10月', part: 'm' }, dt, months), 'date-mismatch');
  const head = { options: [{ id: 'o1', text: '2026' }, ...months.options], panelYear: 2026 };
  assert.equal(g({ op: 'click_option', text: '2026', nav: true }, dt, head), 'ok');
  assert.equal(g({ op: 'click_option', text: '2026' }, dt, head), 'date-mismatch');
  assert.equal(g({ op: 'click_pager', dir: 'up' }), 'bad-pager-dir');
  assert.equal(g({ op: 'click_pager', dir: 'prev' }), 'ok');
});

test('isIdentityTask: by key family and by label', () => {
  const id = [
    { key: 'phone' }, { key: 'emergency[0].name' }, { key: 'x', label: '紧急联系人电话' }, { key: 'mobile_phone' },
    { key: 'home_address' }, { key: 'contact_email' }, { key: 'id_number' }, { key: 'family[1].job' }, { key: 'father_work' },
    { key: 'custom[0]', label: '家庭住址' }, { key: 'wechat_id' }, { key: 'education[0].x', label: '手机号码' }, { key: 'References[0].org' },
    { key: 'x', label: 'QQ号' }, { key: 'x', label: '联系方式' }, { key: 'english_name' }, { key: 'real_name' },
  ];
  for (const t of id) assert.equal(G.isIdentityTask(t), true, JSON.stringify(t));
  const not = [{ key: 'education[0].school', label: '学校' }, { key: 'expected_city', label: '期望城市' }, { key: 'internships[0].company', label: '公司名称' }, { key: 'expected_salary', label: '期望月薪' }];
  for (const t of not) assert.equal(G.isIdentityTask(t), false, JSON.stringify(t));
  assert.equal(G.isIdentityTask(null), true);
  assert.equal(G.buildStepRequest({ key: 'phone', kind: 'suggest', value: '13800001234' }, {}, [], {}), null);
});

test('maskPII', () => {
  const H = '‹隐›';
  const rows = [
    ['手机 13800001234 联系', `手机 ${H} 联系`], ['138 0000 1234', H], ['138-0000-1234', H], ['+86 13800001234', H],
    ['(+86) 138 0000 1234', H], ['0086-138-0000-1234', H], ['１３８００００１２３４', H],
    ['11010120020314123X', H], ['110101 20020314 123x', H], ['320102800101234', H],
    ['Xiaozhou.Lin@Example.com', H], ['a_b@mail.example.cn 你好', `${H} 你好`], ['zhou＠example.com', H],
    ['1234567', H], ['12-345-678', H], ['010-12345678', H],
    ['2021-09', '2021-09'], ['10K-20K', '10K-20K'], ['前10%', '前10%'], ['123456', '123456'], ['示例大学', '示例大学'],
  ];
  for (const [t, want] of rows) assert.equal(G.maskPII(t), want, t);
});

test('buildStepRequest: members, order, cuts and masks', () => {
  const task = { key: 'education[0].school', label: '学校 13800001234', sec: '教育经历', ph: '请输入', kind: 'suggest', value: '示例大学' };
  const obs = {
    inputValue: '示例', shown: '示例 ' + 'x'.repeat(100), tags: [],
    options: Array.from({ length: 60 }, (_, i) => ({ id: 'option-id-' + i, text: '示例大学' + 'y'.repeat(50) })), panelYear: '',
  };
  const history = Array.from({ length: 10 }, (_, i) => ({ action: { op: 'type', text: '示例' + i }, ok: i % 2 === 0, reason: i % 2 ? 'no-candidates' : '' }));
  const r = plain(G.buildStepRequest(task, obs, history, { items: ['示例大学'] }));
  assert.deepEqual(Object.keys(r), ['field', 'goal', 'obs', 'history']);
  assert.deepEqual(r.field, { label: '学校 ‹隐›', sec: '教育经历', kind: 'suggest', ph: '请输入' });
  assert.deepEqual(r.goal, { key: 'education[0].school', value: '示例大学', items: null, part: null, max: null, done: ['示例大学'] });
  assert.equal(r.obs.shown.length, 80);
  assert.equal(r.obs.options.length, 50);
  assert.equal(r.obs.options[0].id, 'option-i');
  assert.equal(r.obs.options[0].text.length, 40);
  assert.equal(r.obs.changed, '出现 60 个候选');
  assert.equal(r.obs.panel_year, null);
  assert.equal(r.history.length, 8);
  assert.deepEqual(r.history[1], { op: 'type', ok: false, text: '示例3', reason: 'no-candidates' });
  const multi = plain(G.buildStepRequest({ key: 'expected_city', kind: 'multi_select', value: ['上海', '杭州'], max: 2 }, { options: [], panelYear: 2021 }, [], {}));
  assert.deepEqual(multi.goal, { key: 'expected_city', value: null, items: ['上海', '杭州'], part: null, max: 2, done: [] });
  assert.equal(multi.field.kind, 'multi_select');
  assert.equal(multi.obs.panel_year, 2021);
  assert.equal(multi.obs.changed, '');
  assert.equal(plain(G.buildStepRequest({ key: 'education[0].start', kind: 'date_panel', value: '2021-09' }, {}, [], {})).field.kind, 'date');
  assert.equal(plain(G.buildStepRequest({ key: 'd', kind: 'date_part', value: '9' }, {}, [], {})).goal.part, 'y');
});

test('stepLeakValues: the goal\'s own values are exempt, every other value is checked', () => {
  const values = ['示例大学', '示例', '林晓舟', '13800001234', '2023-09'];
  const payload = { op: 'step', goal: { value: '示例大学', items: null, done: [] } };
  assert.deepEqual(plain(G.stepLeakValues(values, payload)), ['林晓舟', '13800001234', '2023-09']);
  assert.deepEqual(plain(G.stepLeakValues(values, { op: 'plan' })), values);
});

test('parseStepResponse', () => {
  const obs = { options: [{ id: 'o1', text: '示例大学' }, { id: 'o2', text: '其他大学' }] };
  const p = (r) => plain(G.parseStepResponse(r, obs));
  assert.deepEqual(p({ ok: true, text: 'Sure:\n```JSON\n{"op":"click_option","id":"o1","text":"whatever","semantic":true,"reason":"same"}\n```\nDone.' }),
    { op: 'click_option', semantic: true, reason: 'same', id: 'o1', text: '示例大学' });
  assert.deepEqual(p({ ok: true, text: '{"op":" type ","text":"示例"}' }), { op: 'type', semantic: false, reason: '', text: '示例' });
  assert.deepEqual(p({ action: { op: 'click_pager', dir: 'next', semantic: 'yes' } }), { op: 'click_pager', semantic: false, reason: '', dir: 'next' });
  assert.deepEqual(p({ op: 'blur' }), { op: 'blur', semantic: false, reason: '' });
  assert.equal(p({ ok: true, text: '{"op":"click_option","id":"o9"}' }), null, 'an id not observed');
  assert.equal(p({ ok: true, text: '{"op":"type","text":""}' }), null);
  assert.equal(p({ ok: true, text: '{"op":"read_panel"}' }), null, 'not a model op');
  assert.equal(p({ ok: true, text: '{"op":"click_pager","dir":"up"}' }), null);
  assert.equal(p({ ok: true, text: '} no {' }), null);
  assert.equal(p({ ok: true, text: '{broken' }), null);
  assert.equal(p({ ok: true, text: '{"op":"click_option","id":"o1","reason":"' + 'r'.repeat(200) + '"}' }).reason.length, 80);
  assert.equal(p(null), null);
});

// ---- The hybrid decision, with a fake step call and fake timers ----------------------------------

const RULE_SURE = () => ({ op: 'open' });
const RULE_PICK_NONE = () => ({ op: 'click_option', text: '', reason: 'no-matching-candidate' });
const TASK = () => ({ key: 'education[0].school', label: '学校', kind: 'suggest', value: '示例大学' });
const OBS = { options: [{ id: 'o1', text: '示例大学' }], tags: [], panelYear: '' };
const FAILED = [{ action: { op: 'wait_candidates' }, ok: false, reason: 'no-candidates' }];

function fake(replies) {
  const calls = [];
  const step = (req) => { calls.push(req); const r = replies.shift(); return typeof r === 'function' ? r(req) : r; };
  return { step, calls };
}

test('hybrid: a sure rule after a success asks nothing; after a failure the model is asked', async () => {
  const f = fake([{ ok: true, text: '{"op":"click_option","id":"o1"}', usage: { in: 100, out: 7 }, cost_cny: 0.01 }]);
  const stats = { calls: 0 };
  const d = G.makeHybridDecide(f.step, { stats, budget: { left: 10 } });
  assert.equal(d.hybrid, true);
  const t = TASK();
  const a1 = await d(OBS, t, [{ action: { op: 'type' }, ok: true }], { rule: RULE_SURE, prog: {} });
  assert.deepEqual([a1.op, a1._via, f.calls.length], ['open', 'rule', 0]);
  const a2 = await d(OBS, t, FAILED, { rule: RULE_SURE, prog: {} });
  assert.deepEqual([a2.op, a2.text, a2._via, f.calls.length], ['click_option', '示例大学', 'ai', 1]);
  assert.deepEqual([stats.calls, stats.tokensIn, stats.tokensOut, stats.errors, d.budget.left], [1, 100, 7, 0, 9]);
  assert.ok(Math.abs(stats.cost - 0.01) < 1e-12);
  assert.deepEqual(Object.keys(f.calls[0]), ['field', 'goal', 'obs', 'history']);
});

test('hybrid: give_up is overridden by the rule; unreadable replies count errors', async () => {
  const f = fake([{ ok: true, text: '{"op":"give_up"}' }, { ok: true, text: 'nonsense' }, { ok: false, msg: 'server-error' }]);
  const stats = {};
  const d = G.makeHybridDecide(f.step, { stats });
  const t = TASK();
  for (let i = 0; i < 3; i++) {
    const a = await d(OBS, t, FAILED, { rule: RULE_PICK_NONE, prog: {} });
    assert.deepEqual([a.op, a._via], ['click_option', 'rule']);
  }
  assert.deepEqual([stats.calls, stats.errors, stats.disabled], [3, 2, '']);
});

test('hybrid: per-field limit, budget, identity, and the messages that switch the model off', async () => {
  const many = fake(Array.from({ length: 10 }, () => ({ ok: true, text: '{"op":"blur"}' })));
  const d = G.makeHybridDecide(many.step, { perField: 4, budget: { left: 5 } });
  const t1 = TASK(), t2 = TASK();
  for (let i = 0; i < 6; i++) await d(OBS, t1, FAILED, { rule: RULE_PICK_NONE, prog: {} });
  assert.equal(many.calls.length, 4, 'one task asks at most four times');
  for (let i = 0; i < 3; i++) await d(OBS, t2, FAILED, { rule: RULE_PICK_NONE, prog: {} });
  assert.equal(many.calls.length, 5);
  assert.equal(d.stats.disabled, 'budget');
  const idd = G.makeHybridDecide(many.step, {});
  const a = await idd(OBS, { key: 'phone', kind: 'suggest', value: '1' }, FAILED, { rule: RULE_PICK_NONE, prog: {} });
  assert.equal(a._via, 'rule');
  for (const [msg, off] of [['step-rate', true], ['quota exceeded', true], ['HTTP 429', true], ['AI off', true], ['余额不足', true], ['timeout', false], ['bad-json', false], ['offline-cache', false]]) {
    const f = fake([{ ok: false, msg }]);
    const dd = G.makeHybridDecide(f.step, {});
    await dd(OBS, TASK(), FAILED, { rule: RULE_PICK_NONE, prog: {} });
    assert.equal(dd.stats.disabled, off ? msg : '', msg);
    await dd(OBS, TASK(), FAILED, { rule: RULE_PICK_NONE, prog: {} });
    assert.equal(f.calls.length, off ? 1 : 2, msg);
  }
});

test('hybrid: a step that never answers times out (fake timers) and the rule acts', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'] });
  const w = loadFillModule('fill-agent', { setTimeout, clearTimeout, Date });
  const stats = {};
  const d = w.__zorvelAgent.makeHybridDecide(() => new Promise(() => {}), { stats, timeoutMs: 15000 });
  const p = d(OBS, TASK(), FAILED, { rule: RULE_PICK_NONE, prog: {} });
  await Promise.resolve();
  await Promise.resolve();
  t.mock.timers.tick(14999);
  await Promise.resolve();
  let settled = false;
  p.then(() => { settled = true; });
  await Promise.resolve();
  assert.equal(settled, false);
  t.mock.timers.tick(1);
  const a = await p;
  assert.deepEqual([a.op, a._via], ['click_option', 'rule']);
  assert.deepEqual([stats.calls, stats.errors, stats.disabled, stats.ms], [1, 1, '', 15000]);
  // A thrown error is a failure with its message.
  const d2 = w.__zorvelAgent.makeHybridDecide(() => { throw new Error('step-rate window full'); }, {});
  await d2(OBS, TASK(), FAILED, { rule: RULE_PICK_NONE, prog: {} });
  assert.equal(d2.stats.disabled, 'step-rate window full');
});

test('rule decision: rewinds to the producer, gives up without one', () => {
  const rule = G.makeRuleDecide();
  const task = TASK();
  const none = { options: [], tags: [], panelYear: '' };
  assert.equal(rule(none, task, []).op, 'type');
  assert.equal(rule(none, task, [{ action: { op: 'type' }, ok: true }]).op, 'wait_candidates');
  const h = [{ action: { op: 'type' }, ok: true }, { action: { op: 'wait_candidates' }, ok: false, reason: 'no-candidates' }];
  assert.equal(rule(none, task, h).op, 'type', 'retypes after a miss');
  const r2 = G.makeRuleDecide();
  const sel = { kind: 'select', value: '硕士' };
  const open = { options: [{ id: 'o1', text: '本科' }, { id: 'o2', text: '硕士' }], tags: [], panelYear: '' };
  const first = r2(open, sel, []);
  assert.equal(first.op, 'read_options', 'open is skipped while the popup is open');
  const r3 = G.makeRuleDecide();
  assert.deepEqual(plain(r3(open, { kind: 'date_part', value: '3', part: 'm' }, [{ action: { op: 'x' }, ok: false, reason: 'boom' }])), { op: 'give_up', reason: 'boom' });
});

test('rule decision: a date panel far from the wanted year navigates, pages, then clicks the month', () => {
  const rule = G.makeRuleDecide();
  const task = { kind: 'date_panel', value: '2019-09' };
  const months = Array.from({ length: 12 }, (_, i) => ({ id: 'm' + i, text: (i + 1) + '月' }));
  const panel = { options: [{ id: 'y', text: '2026' }, ...months], tags: [], panelYear: 2026 };
  const hist = [];
  const step = (obs) => { const a = rule(obs, task, hist); hist.push({ action: a, ok: true }); return a; };
  assert.equal(step(panel).op, 'read_panel');
  const nav = step(panel);
  assert.deepEqual([nav.op, nav.text, nav.nav], ['click_option', '2026', true]);
  const years = (from) => ({ options: Array.from({ length: 10 }, (_, i) => ({ id: 'y' + i, text: String(from + i) })), tags: [], panelYear: from });
  assert.deepEqual(plain(step(years(2020))), { op: 'click_pager', dir: 'prev' });
  const pickY = step(years(2010));
  assert.deepEqual([pickY.op, pickY.text, pickY.part], ['click_option', '2019', 'y']);
  const month = step({ options: months, tags: [], panelYear: 2019 });
  assert.deepEqual([month.op, month.text], ['click_option', '9月']);
  assert.equal(step({ options: [], tags: [], panelYear: '' }).op, 'readback');
  // Fifteen page turns at most.
  const r2 = G.makeRuleDecide();
  const h2 = [];
  let last;
  for (let i = 0; i < 20; i++) { last = r2(years(2030), task, h2); h2.push({ action: last, ok: true }); if (last.op === 'give_up') break; }
  assert.deepEqual(plain(last), { op: 'give_up', reason: 'pager-flip-limit' });
  assert.equal(h2.filter((h) => h.action.op === 'click_pager').length, 15);
});

test('rule decision: a day grid is no month view, so no day is clicked as a month', () => {
  const rule = G.makeRuleDecide();
  const task = { kind: 'date_panel', value: '2019-09' };
  const grid = { options: Array.from({ length: 30 }, (_, i) => ({ id: 'd' + i, text: String(i + 1) })), tags: [], panelYear: 2019 };
  rule(grid, task, []);
  const a = rule(grid, task, [{ action: { op: 'read_panel' }, ok: true }]);
  assert.deepEqual([a.op, a.text, a.reason], ['click_option', '', 'no-matching-candidate']);
});
