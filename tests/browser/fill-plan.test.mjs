// What value goes to which field, on small pages filled by a real press of the fill button: bucket
// selects (an option equal to the value beats every bucket, a range value is read as a range),
// labels qualified by 辅修 / 第二 / 双学位 / 高中, and list entries matched to the profile's items.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript } from './support/fill-page.mjs';
import { pressAndWait, NATIVE_STUB } from './support/fill-corpus.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const page = (body, script = '') => `<!doctype html><meta charset="utf-8"><style>
  body{font:14px sans-serif;margin:20px} .form-item{display:flex;margin:6px 0} .form-item label{width:110px}
  .select-dropdown{position:absolute;background:#fff;border:1px solid #888;margin:0;padding:0;list-style:none}
  .select-option{padding:3px 8px;cursor:pointer}
</style><body>${body}<script>window.__clicks={submit:0,next:0};${script}</script></body>`;
const item = (label, input = '<input type="text">') => `<div class="form-item"><label>${label}</label>${input}</div>`;
const BUTTONS = '<button type="button" onclick="__clicks.next++">下一步</button><button type="submit" onclick="__clicks.submit++;return false">提交</button>';

async function fillInline(body, script, profile) {
  const t = await newPage(browser, { pages: { '/apply.html': page(body, script) }, path: '/apply.html' });
  await t.page.addScriptTag({ content: injectionScript(profile) + NATIVE_STUB });
  const got = await pressAndWait(t.page, 60000).catch(async (e) => { await t.close(); throw e; });
  return { t, got };
}
const rowOf = (got, label) => got.rows.find((r) => r.text.replace(/^★ /, '').replace(/^● /, '').split(' — ')[0].split(' · ').pop() === label);

// A library-like popup select: a read-only box that opens a list of options; a click on one sets
// the model, shows its text in the box and closes the list.
const popupSelect = (id) => `<div class="select" id="${id}"><input readonly placeholder="请选择"></div>`;
const popupScript = (selects) => `var model={};var sels=${JSON.stringify(selects)};
  Object.keys(sels).forEach(function(id){model[id]='';var host=document.getElementById(id);
    var drop=document.createElement('ul');drop.className='select-dropdown';drop.style.display='none';document.body.appendChild(drop);
    sels[id].forEach(function(o){var li=document.createElement('li');li.className='select-option';li.textContent=o;
      li.onclick=function(){model[id]=o;host.querySelector('input').value=o;drop.style.display='none';};drop.appendChild(li);});
    host.onclick=function(){var r=host.getBoundingClientRect();drop.style.top=(r.bottom+window.scrollY)+'px';drop.style.left=r.left+'px';drop.style.display='block';};
    document.addEventListener('mousedown',function(e){if(!drop.contains(e.target)&&!host.contains(e.target))drop.style.display='none';});});
  document.querySelectorAll('select').forEach(function(s){model[s.id]=s.value;s.addEventListener('change',function(){model[s.id]=s.value;});});
  window.__model=function(){return model;};`;
const nativeSelect = (id, options) => `<select id="${id}"><option value="">请选择</option>${options.map((o) => `<option>${o}</option>`).join('')}</select>`;

describe('bucket selects: an exact option beats any bucket, a range value is read as a range', () => {
  const SAL = ['5k-8k', '8k-12k', '12k-20k'];
  const RANKS = ['前5%', '前10%', '前20%', '前50%', '其他'];
  const rank = (v) => ({ education: [{ school: '示例大学', rank_pct: v }] });
  // [name, the control, its options, the profile, the value the control must end with]
  const cases = [
    ['popup: the option equal to the range', 'popup', SAL, { expected_salary: '8k-12k' }, '8k-12k'],
    ['popup: the option equal in 万', 'popup', ['1万以下', '1-3万', '3万以上'], { expected_salary: '1-3万' }, '1-3万'],
    ['popup: no bucket holds the whole range: nothing', 'popup', ['5k-8k', '8k-10k', '10k-15k'], { expected_salary: '8k-12k' }, ''],
    ['popup: several buckets hold the rank: nothing', 'popup-rank', RANKS, rank('前15%'), ''],
    ['native: a percentage range', 'native-rank', ['前10%', '10%-20%', '20%-50%'], rank('10%-20%'), '10%-20%'],
  ];
  for (const [name, control, options, prof, want] of cases) {
    test(name, async () => {
      const inEdu = control.endsWith('-rank');
      const box = control.startsWith('popup') ? popupSelect('v') : nativeSelect('v', options);
      const body = item('姓名') + (inEdu ? '<h3>教育经历</h3>' + item('学校') + item('专业排名', box) : item('期望薪资', box)) + BUTTONS;
      const { t, got } = await fillInline(body, popupScript(control.startsWith('popup') ? { v: options } : {}), { name: '林晓舟', ...prof });
      try {
        assert.equal(got.model.v, want, JSON.stringify(got.rows));
        const row = rowOf(got, inEdu ? '专业排名' : '期望薪资');
        assert.ok(row, JSON.stringify(got.rows));
        if (want) assert.ok(row.state === '已填' && !row.text.startsWith('★'), 'an equal option is 已填 without ★: ' + row.text);
        else assert.notEqual(row.state, '已填', row.text);
        assert.deepEqual(got.clicks, { submit: 0, next: 0 });
      } finally { await t.close(); }
    });
  }
});

describe('list entries: matched to the profile\'s items by their own order, never two blocks from one item', () => {
  const PROFILE = {
    name: '林晓舟', school: '复旦大学', major: '软件工程', degree: '硕士', gpa: '3.72',
    education: [{ school: '浙江大学', major: '计算机科学与技术', degree: '本科', gpa: '3.85' },
      { school: '复旦大学', major: '软件工程', degree: '硕士', gpa: '3.72' }],
  };
  const DEGREES = ['学士', '硕士', '博士'];
  const block = (legend, k) => `<fieldset><legend>${legend}</legend>` + item('学校', `<input id="s${k}">`) + item('专业', `<input id="m${k}">`) +
    item('平均绩点', `<input id="g${k}">`) + item('所获学位', nativeSelect('d' + k, DEGREES)) + '</fieldset>';
  const script = `window.__adds=0;document.getElementById('add').onclick=function(){window.__adds++;};
    window.__model=function(){var v=function(id){return document.getElementById(id).value;};
      return [0,1].map(function(k){return [v('s'+k),v('m'+k),v('g'+k),v('d'+k)];}).concat([[String(window.__adds)]]);};`;
  const BACHELOR = ['浙江大学', '计算机科学与技术', '3.85', '学士'], MASTER = ['复旦大学', '软件工程', '3.72', '硕士'];
  // [name, the list's heading, the entry headings, the blocks' values in page order]
  const cases = [
    ['entry headings that name no list, under the list heading', '<h2>教育背景</h2>', ['第一段（从本科填起）', '第二段'], [BACHELOR, MASTER]],
    ['numbered entry headings', '<h2>教育背景</h2>', ['第1段', '第2段'], [BACHELOR, MASTER]],
    ['entry headings marked with their degree, the highest first', '', ['硕士研究生教育经历', '本科教育经历'], [MASTER, BACHELOR]],
  ];
  for (const [name, head, legends, want] of cases) {
    test(name, async () => {
      const body = item('姓名') + head + legends.map(block).join('') + '<button type="button" id="add">+ 添加教育经历</button>' + BUTTONS;
      const { t, got } = await fillInline(body, script, PROFILE);
      try {
        assert.deepEqual(got.model, [...want, ['0']], JSON.stringify(got.rows));
        assert.deepEqual(got.clicks, { submit: 0, next: 0 });
      } finally { await t.close(); }
    });
  }
  test('an entry heading whose list the page does not name: its fields take no single key', async () => {
    const body = item('姓名') + block('第一段', 0) + block('第二段', 1) + '<button type="button" id="add">+ 添加</button>' + BUTTONS;
    const { t, got } = await fillInline(body, script, PROFILE);
    try {
      assert.deepEqual(got.model, [['', '', '', ''], ['', '', '', ''], ['0']], JSON.stringify(got.rows));
      const rows = got.rows.filter((r) => /第[一二]段 · 学校/.test(r.text));
      assert.equal(rows.length, 2, JSON.stringify(got.rows));
      for (const r of rows) assert.match(r.text, /看不出是哪个列表/);
    } finally { await t.close(); }
  });
});
