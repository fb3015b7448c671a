// What the page must take before a field counts as 已填, in Chromium, by the whole one-click fill:
// a box whose page lists rows against the typed text is filled only once a row was picked and the
// page shows the pick as made (its list closed, its code field set); a choice the page preset is
// part of what the panel reports (set to the profile's answer where the profile has one, else
// named in the row, never 未填 with a value in sight).
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../support/chromium.mjs';
import { newPage } from '../support/chromium.mjs';
import { fillForm, item, rowOf, RULES_ONLY } from './support/form-fill.mjs';
import { injectionScript } from './support/fill-page.mjs';
import { pressAndWait, NATIVE_STUB } from './support/fill-corpus.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const fill = (body, script, profile, bundle) => fillForm(browser, body, script, profile, bundle);
const BUNDLES = [['rules only', RULES_ONLY], ['with the agent', undefined]];
const values = (ids) => `window.__model=function(){var m={};${JSON.stringify(ids)}.forEach(function(id){var e=document.getElementById(id);` +
  `m[id]=e.tagName==='SELECT'?((e.options[e.selectedIndex]||{}).text||''):e.type==='radio'?String(e.checked):e.value;});return m;};`;
const reasonOf = (row) => (row.text.split(' — ')[1] || '').replace(/^[^（]*/, '').replace(/^（|）$/g, '');

// A school list of the page's own drawing under the box: rows for the typed text `delay` ms after
// the last keystroke; a row clicked puts its school into the box and its code into the hidden
// field and closes the list; typing empties the code. trusted: the rows take only a person's click.
// onNext: the rows are drawn only once another box is typed into, as a debounce that fires while
// the next box is worked.
const schoolList = ({ delay = 0, trusted = false, onNext = false }) => `(function(){var S=document.getElementById('school'),C=document.getElementById('school_id');
  var L=document.createElement('ul');L.style.cssText='position:absolute;display:none;background:#fff;border:1px solid #999;width:240px;margin:0;padding:0;z-index:9';document.body.appendChild(L);
  var rows=[['示例大学','s1'],['示例大学城市学院','s2'],['北京示例大学','s3']];var T;
  var due=null;${onNext ? "document.addEventListener('input',function(e){if(e.target!==S&&due){var d=due;due=null;d();}},true);" : ''}
  S.addEventListener('input',function(){C.value='';clearTimeout(T);T=setTimeout(due=function(){due=null;var r=S.getBoundingClientRect();L.innerHTML='';
    rows.filter(function(x){return S.value&&x[0].indexOf(S.value)>=0;}).forEach(function(x){var li=document.createElement('li');li.textContent=x[0];li.style.cssText='list-style:none;padding:6px 8px';
      li.addEventListener('click',function(ev){if(${trusted}&&!ev.isTrusted)return;S.value=x[0];C.value=x[1];L.style.display='none';});L.appendChild(li);});
    L.style.left=(r.left+scrollX)+'px';L.style.top=(r.bottom+scrollY)+'px';L.style.display=L.children.length?'block':'none';},${onNext ? 1e9 : delay});});
  document.addEventListener('mousedown',function(e){if(!L.contains(e.target)&&e.target!==S)L.style.display='none';});})();`;

describe('a box whose page lists rows against the typed text is 已填 only once a row was taken', () => {
  const PROFILE = { name: '林晓舟', school: '示例大学', phone: '13800001234', email: 'xiaozhou.lin@example.com' };
  const later = item('手机号码', '<input id="phone">') + item('邮箱', '<input id="email">') + item('姓名', '<input id="name">');
  const withCode = item('毕业院校', '<input id="school" autocomplete="off"><input type="hidden" id="school_id">') + later;
  // The code field elsewhere on the page: the box's form item holds the box alone.
  // A box with the signs of a search of its own (it waits its whole list wait), the code field
  // elsewhere on the page: its form item holds the box alone.
  const noCode = item('毕业院校', '<input id="school" class="school-search">') + later + '<input type="hidden" id="school_id">';
  // [case, the fields, the page's list, the school row's state, what its reason says, the code left]
  const cases = [
    ['its rows come 200 ms after typing: picked, its code set', withCode, { delay: 200 }, '已填', /^$/, 's1'],
    ['its rows come after the fill ended, its code field empty: the typed text is no pick',
      withCode, { delay: 4000 }, '不确定', /页面要求从列表里选择/, ''],
    ['its rows come once its wait is over, while the next box is worked: the typed text is no pick',
      noCode, { onNext: true }, '不确定', /页面要求从列表里选择/, ''],
    ['its rows take only a person\'s click: the script click took nothing', withCode, { delay: 200, trusted: true }, '不确定', /页面要求从列表里选择/, ''],
  ];
  for (const [name, body, list, state, why, code] of cases) {
    for (const [how, bundle] of BUNDLES) {
      test(`${name} (${how})`, async () => {
        const { t, got } = await fill(body, values(['school', 'school_id', 'phone', 'email', 'name']) + schoolList(list), PROFILE, bundle);
        try {
          const row = rowOf(got, '毕业院校');
          assert.equal(row?.state, state, JSON.stringify(got.rows));
          assert.match(reasonOf(row), why);
          assert.equal(got.model.school_id, code);
          // A box the page never took a row for holds no typed text the site would read as the school.
          if (state !== '已填') assert.equal(got.model.school, '', JSON.stringify(got.model));
          assert.deepEqual(['手机号码', '邮箱', '姓名'].map((l) => rowOf(got, l)?.state), ['已填', '已填', '已填'], JSON.stringify(got.rows));
          assert.deepEqual(got.clicks, { submit: 0, next: 0 });
        } finally { await t.close(); }
      });
    }
  }
});

describe('a choice the page preset is part of the answer', () => {
  const PROFILE = { name: '林晓舟', gender: '女', degree: '本科', school: '示例大学' };
  const grades = '<select id="grade"><option>2017级</option><option>2018级</option><option>2019级</option></select>';
  const degrees = '<select id="degree"><option>大专</option><option>本科</option><option>硕士</option></select>';
  const radios = (name, opts, on) => opts.map((o, i) => `<label><input type="radio" name="${name}" id="${name}${i}"${o === on ? ' checked' : ''}>${o}</label>`).join('');
  const body = item('姓名', '<input id="name">') + item('学历', degrees) + item('性别', radios('g', ['男', '女'], '男')) +
    item('年级', grades) + item('婚姻状况', radios('m', ['未婚', '已婚'], '未婚'));
  test('a select with no empty option at 大专 and a radio at 男 take the profile\'s 本科 and 女; a grade left at 2017级 and a marital status at 未婚 are named, not 未填', async () => {
    const { t, got } = await fill(body, values(['name', 'degree', 'g0', 'g1', 'grade', 'm0']), PROFILE);
    try {
      assert.deepEqual(got.model, { name: '林晓舟', degree: '本科', g0: 'false', g1: 'true', grade: '2017级', m0: 'true' }, JSON.stringify(got.rows));
      assert.deepEqual(['姓名', '学历', '性别'].map((l) => rowOf(got, l)?.state), ['已填', '已填', '已填'], JSON.stringify(got.rows));
      for (const [label, preset] of [['年级', '2017级'], ['婚姻状况', '未婚']]) {
        const row = rowOf(got, label);
        assert.ok(row && row.state !== '未填' && row.state !== '已填', JSON.stringify(got.rows));
        assert.match(reasonOf(row), new RegExp(`页面预设了「${preset}」，请核对`));
      }
    } finally { await t.close(); }
  });
});

// The same classes on element-ui: el-autocomplete whose rows come from a slow remote search and set
// the school's code on select (the fill works it as a select of the page's: never 已填 without its
// pick); cascaders preset at 北京 / 北京; a select preset at 2017级.
describe('element-ui: a remote school search, presets on cascaders and a select', () => {
  const PROFILE = { name: '林晓舟', school: '示例大学', phone: '13800001234', city: '杭州' };
  const open = async (delay) => {
    const t = await newPage(browser, { dir: '.', path: `/tests/browser/fixtures/commit/element-ui.html?delay=${delay}`, viewport: { width: 1000, height: 900 } });
    await t.page.waitForFunction(() => typeof window.__model === 'function');
    await t.page.addScriptTag({ content: injectionScript(PROFILE) + NATIVE_STUB });
    return { t, got: await pressAndWait(t.page, 90000).catch(async (e) => { await t.close(); throw e; }) };
  };
  // [case, the search's delay, the school row's state, the school and code left]
  const cases = [
    ['rows within the wait: picked, its code set', 100, '已填', ['示例大学', 's1']],
    ['rows after the fill moved on: not 已填, the box emptied', 2500, '不确定', ['', '']],
  ];
  for (const [name, delay, state, [school, code]] of cases) {
    test(name, async () => {
      const { t, got } = await open(delay);
      try {
        const row = rowOf(got, '毕业院校');
        assert.equal(row?.state, state, JSON.stringify(got.rows));
        assert.deepEqual([got.model.school, got.model.schoolCode], [school, code], JSON.stringify(got.model));
        assert.equal(got.model.city, '浙江/杭州', JSON.stringify(got.rows));
        assert.equal(rowOf(got, '现居城市')?.state, '已填', JSON.stringify(got.rows));
        for (const [label, preset] of [['户口所在地', '北京 / 北京'], ['年级', '2017级']]) {
          const r = rowOf(got, label);
          assert.ok(r && r.state !== '未填' && r.state !== '已填', JSON.stringify(got.rows));
          assert.ok(reasonOf(r).includes(`页面预设了「${preset}」，请核对`), r.text);
        }
        assert.deepEqual(got.clicks, { submit: 0, next: 0 });
      } finally { await t.close(); }
    });
  }
});
