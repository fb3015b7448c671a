// The fill's reach on classes of forms nobody here wrote, by a real press of the fill button in
// Chromium: labels in other words, region controls, options that name the value another way.
// Every case reads back what the page holds and what the review panel says of it: a value the case
// wants is 已填 (★ where it is a reading of the profile, not its own words), a field the case wants
// empty is never 已填.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript } from './support/fill-page.mjs';
import { pressAndWait, NATIVE_STUB } from './support/fill-corpus.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const PROFILE = {
  name: '林晓舟', gender: '女', phone: '13800001234', email: 'xiaozhou.lin@example.com', marital: '未婚',
  city: '杭州', expected_city: '上海', degree: '硕士', school: '示例大学', major: '计算机科学与技术',
  education: [
    { school: '示例大学', major: '计算机科学与技术', degree: '硕士', college: '信息学院', start: '2023-09', end: '2026-06' },
    { school: '东湖理工学院', major: '软件工程', degree: '本科', college: '计算机学院', start: '2019-09', end: '2023-06' }],
  internships: [{ company: '青禾科技有限公司', role: '后端开发实习生', start: '2025-07', end: '2025-09', desc: '负责订单服务接口开发与测试' }],
};

// Every control with an id is in the model: a check box or radio by whether it is checked, any
// other by its value.
const MODEL = `window.__clicks={submit:0,next:0};window.__model=function(){var m={};
  document.querySelectorAll('input[id],select[id],textarea[id]').forEach(function(e){
    m[e.id]=(e.type==='checkbox'||e.type==='radio')?e.checked:e.value;});return m;};`;
const page = (body, script = '') => `<!doctype html><meta charset="utf-8"><style>
  body{font:14px sans-serif;margin:20px} .form-item{display:flex;margin:6px 0} .form-item label{width:130px}
</style><body>${body}<button type="button" onclick="__clicks.next++">下一步</button>
<button type="submit" onclick="__clicks.submit++;return false">提交</button><script>${MODEL}${script}</script></body>`;
const item = (label, id, input) => `<div class="form-item"><label for="${id}">${label}</label>${input || `<input type="text" id="${id}">`}</div>`;
const select = (id, options) => `<select id="${id}"><option value="">请选择</option>${options.map((o) => `<option>${o}</option>`).join('')}</select>`;

async function fill(body, profile = PROFILE, script = '') {
  const t = await newPage(browser, { pages: { '/apply.html': page(body, script) }, path: '/apply.html' });
  try {
    await t.page.addScriptTag({ content: injectionScript(profile) + NATIVE_STUB });
    return await pressAndWait(t.page, 60000);
  } finally {
    await t.close();
  }
}
const rowLabel = (r) => r.text.replace(/^(?:[★●]\s*)+/, '').split(' — ')[0].split(' · ').pop();

// Checks a case: `want` maps control ids to the values they must end with ('' or false: left
// alone); `rows` maps labels to the row the panel must show: '已填', '★已填' (filled at low
// confidence), '!已填' (any state but 已填) or 'none' (no row of that label).
function check(got, want, rows) {
  const dump = JSON.stringify(got.rows);
  for (const [id, v] of Object.entries(want)) assert.equal(got.model[id], v, `${id}: ${dump}`);
  for (const [label, state] of Object.entries(rows)) {
    const row = got.rows.find((r) => rowLabel(r) === label);
    if (state === 'none') { assert.equal(row, undefined, `no row for ${label}: ${dump}`); continue; }
    assert.ok(row, `a row for ${label}: ${dump}`);
    if (state === '!已填') assert.notEqual(row.state, '已填', `${label}: ${row.text}`);
    else {
      assert.equal(row.state, '已填', `${label}: ${row.text}`);
      assert.equal(row.text.startsWith('★'), state === '★已填', `${label} ★: ${row.text}`);
    }
  }
  assert.deepEqual(got.clicks, { submit: 0, next: 0 });
}

describe('labels of one meaning name one key', () => {
  // [name, body, the controls' values, the rows]
  const cases = [
    ['a bare 电话 beside 邮箱 is the phone; 婚姻状态 the marital status',
      '<h3>基本信息</h3>' + item('姓名', 'n') + item('电话', 'p') + item('邮箱', 'e') + item('婚姻状态', 'ms', select('ms', ['未婚', '已婚'])),
      { n: '林晓舟', p: '13800001234', e: 'xiaozhou.lin@example.com', ms: '未婚' }, { 电话: '已填', 婚姻状态: '已填' }],
    ['an office line is not the applicant\'s phone', '<h3>基本信息</h3>' + item('姓名', 'n') + item('办公电话', 'op'),
      { op: '' }, { 办公电话: '!已填' }],
    ['工作地点 under 求职意向 is the wanted city; 现住址 the address box stays empty without an address',
      '<h3>求职意向</h3>' + item('工作地点', 'wc') + '<h3>基本信息</h3>' + item('现住址', 'ad'),
      { wc: '上海', ad: '' }, { 工作地点: '已填', 现住址: '!已填' }],
    ['a bare 学院 is the college of the school\'s entry, read from the education list (★)',
      '<h3>基本信息</h3>' + item('姓名', 'n') + item('毕业院校', 's') + item('学院', 'c'),
      { s: '示例大学', c: '信息学院' }, { 学院: '★已填' }],
    ['院系 inside an education entry is that entry\'s college',
      '<h3>教育经历</h3>' + item('学校名称', 's0') + item('所在院系', 'c0'),
      { s0: '示例大学', c0: '信息学院' }, { 所在院系: '已填' }],
  ];
  for (const [name, body, want, rows] of cases) test(name, async () => check(await fill(body), want, rows));
});

describe('options that name the answer another way: taken only when exactly one fits', () => {
  const BACHELOR = { name: '林晓舟', degree: '本科', education: [{ school: '东湖理工学院', degree: '本科', start: '2022-09', end: '2026-06' }] };
  const GRADES = ['2021级', '2022级', '2023级', '研究生'];
  // [name, body, profile, the controls' values, the rows]
  const cases = [
    ['a degree range holds the degree (本科以上 holds 硕士), marked ★', item('学历', 'd', select('d', ['大专', '本科', '本科以上'])), PROFILE,
      { d: '本科以上' }, { 学历: '★已填' }],
    ['two ranges hold the degree: none is taken', item('学历', 'd', select('d', ['大专以上', '本科以上'])), PROFILE,
      { d: '' }, { 学历: '!已填' }],
    ['a grade list answers a graduate student by the degree\'s own option', item('年级', 'g', select('g', GRADES)), PROFILE,
      { g: '研究生' }, { 年级: '★已填' }],
    ['a grade list answers an undergraduate by the intake year', item('年级', 'g', select('g', GRADES)), BACHELOR,
      { g: '2022级' }, { 年级: '★已填' }],
    ['a grade text box is left to the applicant', item('年级', 'g'), BACHELOR, { g: '' }, { 年级: '!已填' }],
  ];
  for (const [name, body, profile, want, rows] of cases) test(name, async () => check(await fill(body, profile), want, rows));
});

describe('region controls under an address label take the city when no street address is asked', () => {
  const CITIES = ['北京市', '上海市', '杭州市', '南京市'];
  // [name, body, the controls' values, the rows]
  const cases = [
    ['a city select labelled 所在地 takes the city (★)', item('姓名', 'n') + item('所在地', 'r', select('r', CITIES)),
      { r: '杭州市' }, { 所在地: '★已填' }],
    ['a city select labelled 地址 takes the city (★)', item('姓名', 'n') + item('地址', 'r', select('r', CITIES)),
      { r: '杭州市' }, { 地址: '★已填' }],
    ['beside a street box the select is part of the address: both stay empty', item('地址', 'r', select('r', CITIES)) + item('详细地址', 'st'),
      { r: '', st: '' }, { 地址: '!已填', 详细地址: '!已填' }],
    ['a street box labelled 地址 stays a street box', item('姓名', 'n') + item('地址', 'st'), { st: '' }, { 地址: '!已填' }],
    ['a list of provinces has no option for the city: nothing', item('所在地', 'r', select('r', ['浙江省', '江苏省', '上海市'])),
      { r: '' }, { 所在地: '!已填' }],
  ];
  for (const [name, body, want, rows] of cases) test(name, async () => check(await fill(body), want, rows));
});

describe('controls drawn without the usual parts', () => {
  const ph = (id, placeholder) => `<input type="text" id="${id}" placeholder="${placeholder}">`;
  const bareRadios = (name, opts) => `<span class="radios">${opts.map((o, k) => `<input type="radio" name="${name}" id="${name}${k}" value="${k}">${o}`).join(' ')}</span>`;
  const boxes = (ids, opts, wrap) => opts.map((o, k) => wrap(`<input type="checkbox" id="${ids[k]}">`, o)).join(' ');
  const SOURCES = ['校园宣讲', '招聘网站', '朋友推荐'];
  const sourceRows = { 获取渠道: '!已填', 校园宣讲: 'none', 招聘网站: 'none', 朋友推荐: 'none' };
  // [name, body, the controls' values, the rows]
  const cases = [
    ['a check-box group of one name, each box in its label, is one field with one row',
      item('姓名', 'n') + `<div class="form-item"><label>获取渠道</label><span>${boxes(['c0', 'c1', 'c2'], SOURCES, (b, o) => `<label>${b.replace('<input', '<input name="src"')}${o}</label>`)}</span></div>`,
      { c0: false, c1: false, c2: false }, sourceRows],
    ['an unnamed check-box group with bare option texts is one field with one row',
      item('姓名', 'n') + `<div class="form-item"><label>获取渠道</label><span class="checkbox-group">${boxes(['c0', 'c1', 'c2'], SOURCES, (b, o) => b + o)}</span></div>`,
      { c0: false, c1: false, c2: false }, sourceRows],
    ['a picker\'s panel mounted hidden before an unlabelled box does not name it',
      item('姓名', 'n') + '<div class="picker-panel" style="display:none"><div class="picker-head">手机号码</div><ul><li>09:00</li><li>10:00</li></ul></div>' +
      '<div class="form-item"><input type="text" id="y"></div>',
      { n: '林晓舟', y: '' }, { 手机号码: 'none' }],
    ['a repeated label whose placeholder names another key is read by the placeholder (★)',
      '<h3>基本信息</h3>' + item('姓名', 'n', ph('n', '请输入您的姓名')) + item('姓名', 'p', ph('p', '请输入您的电话号码')) + item('邮箱', 'e'),
      { n: '林晓舟', p: '13800001234', e: 'xiaozhou.lin@example.com' }, {}],
    ['radios whose option texts are bare text beside them', item('姓名', 'n') + `<div class="form-item"><label>性别</label>${bareRadios('g', ['男', '女'])}</div>`,
      { g0: false, g1: true }, { 性别: '已填' }],
  ];
  for (const [name, body, want, rows] of cases) {
    test(name, async () => {
      const got = await fill(body);
      check(got, want, rows);
      if (/repeated label/.test(name)) {
        const row = got.rows.find((r) => r.text.includes('请输入您的电话号码'));
        assert.ok(row && row.state === '已填' && row.text.startsWith('★'), JSON.stringify(got.rows));
      }
    });
  }
});
