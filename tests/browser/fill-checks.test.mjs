// The whole-page fill against what its own actions leave on the page, in Chromium: a suggestion
// list a page draws on its own timer after typing (picked, then closed before the next field), a
// box the typing opened over the next field (closed, never taken for a cover), values the page
// reformats after the blur (read back by the control's own value and kind), a list value typed
// into a plain text box, selects of one date part, and entry dialogs a library draws without any
// dialog class or role.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../support/chromium.mjs';
import { fillForm, item, rowOf, RULES_ONLY } from './support/form-fill.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const fill = (body, script, profile, bundle) => fillForm(browser, body, script, profile, bundle);
const BUNDLES = [['rules only', RULES_ONLY], ['with the agent', undefined]];
const statesOf = (got, labels) => labels.map((l) => rowOf(got, l)?.state);
const values = (ids) => `window.__model=function(){var m={};${JSON.stringify(ids)}.forEach(function(id){var e=document.getElementById(id);` +
  `m[id]=e.tagName==='SELECT'?((e.options[e.selectedIndex]||{}).text||''):e.value;});return m;};`;

// A box of the page's own drawing, a child of the body placed under an input, without any class a
// library gives its popups; it closes on a press anywhere else, never on the blur. rows(q): its rows
// for the input's text q, as [text, id] pairs; tag: the element of a row; delay: the page's debounce.
const ownList = (inputId, { rows, tag = 'li', delay = 0, pick = '' }) => `(function(){var S=document.getElementById('${inputId}');
  var L=document.createElement('div');L.className='q7x';L.style.cssText='position:absolute;display:none;background:#fff;border:1px solid #999;width:240px;z-index:9';document.body.appendChild(L);
  var T;var rows=${rows};S.addEventListener('input',function(){${pick ? `document.getElementById('${pick}').value='';` : ''}clearTimeout(T);T=setTimeout(function(){
    var r=S.getBoundingClientRect();L.innerHTML='';rows(S.value).forEach(function(x){var e=document.createElement('${tag}');e.textContent=x[0];e.style.cssText='list-style:none;margin:0;padding:6px 8px';
      e.onclick=function(){S.value=x[0];${pick ? `document.getElementById('${pick}').value=x[1];` : ''}L.style.display='none';};L.appendChild(e);});
    L.style.left=(r.left+scrollX)+'px';L.style.top=(r.bottom+scrollY)+'px';L.style.display=L.children.length?'block':'none';},${delay});});
  document.addEventListener('mousedown',function(e){if(!L.contains(e.target)&&e.target!==S)L.style.display='none';});})();`;

describe('what the fill\'s own typing opens is used, then closed before the next field', () => {
  const PROFILE = { name: '林晓舟', school: '示例大学', major: '计算机科学与技术', phone: '13800001234', email: 'xiaozhou.lin@example.com' };
  const SCHOOLS = "function(q){return [['示例大学','s1'],['示例大学城市学院','s2'],['北京示例大学','s3']].filter(function(s){return q&&s[0].indexOf(q)>=0;});}";
  const DOMAINS = "function(q){var u=q.split('@')[0];return u?['qq.com','163.com','example.com'].map(function(d){return [u+'@'+d];}):[];}";
  const schoolBox = item('毕业院校', '<input id="school" autocomplete="off"><input type="hidden" id="school_id">');
  // [case, fields, the page's lists, what the page's fields hold afterwards, rows that must be 已填]
  const cases = [
    ['a school list the page shows 250 ms after typing: the school is picked from it',
      schoolBox + item('专业', '<input id="major">') + item('手机号码', '<input id="phone">'),
      ownList('school', { rows: SCHOOLS, delay: 250, pick: 'school_id' }),
      { school: '示例大学', school_id: 's1', major: PROFILE.major, phone: PROFILE.phone }, ['毕业院校', '专业', '手机号码']],
    ['an e-mail hint box drawn over the next field as the address is typed',
      item('邮箱', '<input id="email">') + item('手机号码', '<input id="phone">') + item('姓名', '<input id="name">'),
      ownList('email', { rows: DOMAINS, tag: 'p' }),
      { email: PROFILE.email, phone: PROFILE.phone, name: PROFILE.name }, ['邮箱', '手机号码', '姓名']],
    ['a late list under a box whose value it does not hold: the box is emptied, the field under the list is filled',
      schoolBox + item('手机号码', '<input id="phone">') + item('姓名', '<input id="name">'),
      ownList('school', { rows: "function(q){return q?[['示例大学城市学院','s2'],['北京示例大学','s3']]:[];}", delay: 250, pick: 'school_id' }),
      { school: '', school_id: '', phone: PROFILE.phone, name: PROFILE.name }, ['手机号码', '姓名']],
  ];
  for (const [name, body, script, want, filled] of cases) {
    for (const [how, bundle] of BUNDLES) {
      test(`${name} (${how})`, async () => {
        const { t, got } = await fill(body, values(Object.keys(want)) + script, PROFILE, bundle);
        try {
          assert.deepEqual(got.model, want, JSON.stringify(got.rows));
          assert.deepEqual(statesOf(got, filled), filled.map(() => '已填'), JSON.stringify(got.rows));
          assert.ok(got.rows.every((r) => r.state !== '已填' || !/被页面上别的元素盖住了/.test(r.text)));
          assert.deepEqual(got.clicks, { submit: 0, next: 0 });
        } finally { await t.close(); }
      });
    }
  }
});

describe('a value the page reformats after the blur is read back by the control\'s own value', () => {
  const PROFILE = { name: '林晓舟', phone: '13800001234', birth: '2002-03-14' };
  // The page rewrites a box once the focus has gone to another one, as a formatter does on its
  // blur; only the fill's later fields (and its second look) see what it made of the box.
  const later = (id, fmt, by = '') => `document.addEventListener('focusin',function(e){var b=document.getElementById('${id}');` +
    `if(e.target!==b&&b.value&&${by ? `e.target.id==='${by}'` : 'true'})b.value=(${fmt})(b.value);});`;
  const spaced = "function(v){var d=v.replace(/\\D/g,'');return d.length===11?d.slice(0,3)+' '+d.slice(3,7)+' '+d.slice(7):v;}";
  const slashed = "function(v){return v.replace(/-/g,'/');}";
  const body = item('手机号码', '<input id="phone">') + item('出生日期', '<input id="birth" placeholder="YYYY-MM-DD">') + item('姓名', '<input id="name">');
  test('a phone shown 138 0000 1234 and a date shown 2002/03/14: both 已填, no row shows a label as its value', async () => {
    const { t, got } = await fill(body, values(['name', 'phone', 'birth']) + later('phone', spaced) + later('birth', slashed), PROFILE);
    try {
      assert.deepEqual(got.model, { name: PROFILE.name, phone: '138 0000 1234', birth: '2002/03/14' }, JSON.stringify(got.rows));
      assert.deepEqual(statesOf(got, ['姓名', '手机号码', '出生日期']), ['已填', '已填', '已填'], JSON.stringify(got.rows));
      assert.ok(got.rows.every((r) => !/显示「[^」]*(手机号码|出生日期)/.test(r.text)), JSON.stringify(got.rows));
    } finally { await t.close(); }
  });
  test('a page that puts another number in the phone box each time the date box takes the focus: never 已填, the row shows the box\'s value, not its label', async () => {
    // And the date box takes another date each time the phone box takes the focus, so that the
    // second fill of one box undoes the other.
    const script = later('phone', "function(){return '13911112222';}", 'birth') + later('birth', "function(){return '2000-01-01';}", 'phone');
    const { t, got } = await fill(body, values(['name', 'phone', 'birth']) + script, PROFILE);
    try {
      assert.equal(got.model.phone, '13911112222');
      const row = rowOf(got, '手机号码');
      assert.notEqual(row?.state, '已填', JSON.stringify(got.rows));
      assert.match(row.text, /显示「13911112222」/);
    } finally { await t.close(); }
  });
});

describe('a list of the profile typed into a plain text box', () => {
  const PROFILE = { name: '林晓舟', expected_city: ['上海', '杭州'] };
  for (const [how, bundle] of BUNDLES) {
    test(`期望城市 as a text box takes 上海、杭州 and keeps it (${how})`, async () => {
      const { t, got } = await fill(item('姓名', '<input id="name">') + item('期望城市', '<input id="city">'), values(['name', 'city']), PROFILE, bundle);
      try {
        assert.deepEqual(got.model, { name: PROFILE.name, city: '上海、杭州' }, JSON.stringify(got.rows));
        assert.equal(rowOf(got, '期望城市')?.state, '已填', JSON.stringify(got.rows));
      } finally { await t.close(); }
    });
  }
});

describe('selects of one date part read back at their precision', () => {
  const PROFILE = { name: '林晓舟', education: [{ school: '示例大学', start: '2019-09', end: '2023-06' }] };
  const years = (id) => `<select id="${id}"><option value="">年</option>` + [2017, 2018, 2019, 2020, 2021, 2022, 2023, 2024].map((y) => `<option value="${y}">${y}年</option>`).join('') + '</select>';
  const months = (id) => `<select id="${id}"><option value="">月</option>` + Array.from({ length: 12 }, (_, i) => `<option value="${i + 1}">${i + 1}月</option>`).join('') + '</select>';
  // [case, the education block's fields, the rows the panel must call 已填]
  const cases = [
    ['a year select and a month select each with its label',
      item('学校名称', '<input id="school">') + item('入学年份', years('sy')) + item('入学月份', months('sm')) + item('毕业年份', years('ey')) + item('毕业月份', months('em')),
      ['入学年份', '入学月份', '毕业年份', '毕业月份']],
    ['a year select and a month select side by side under one label',
      item('学校名称', '<input id="school">') + item('入学时间', years('sy') + months('sm')) + item('毕业时间', years('ey') + months('em')),
      ['入学时间', '毕业时间']],
  ];
  for (const [name, fields, filled] of cases) {
    test(`${name}: the parts are picked and 已填`, async () => {
      const { t, got } = await fill('<h3>教育经历</h3>' + fields, values(['school', 'sy', 'sm', 'ey', 'em']), PROFILE);
      try {
        assert.deepEqual(got.model, { school: '示例大学', sy: '2019年', sm: '9月', ey: '2023年', em: '6月' }, JSON.stringify(got.rows));
        const rows = got.rows.filter((r) => filled.some((l) => r.text.includes(l + ' — ')));
        assert.ok(rows.length >= filled.length, JSON.stringify(got.rows));
        assert.ok(rows.every((r) => r.state === '已填'), JSON.stringify(rows));
      } finally { await t.close(); }
    });
  }
});
