// The whole-page fill against what its own actions leave on the page, in Chromium: a suggestion
// list a page draws on its own timer after typing (picked, then closed before the next field; a
// phone's late list never taken for the next box's), a box the typing opened over the next field
// (closed, never taken for a cover), values the page reformats after the blur (read back by the
// control's own value and kind), a list value typed into a plain text box, selects of one date
// part, and entry dialogs a library draws without any dialog class or role.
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
// for the input's text q, as [text, id] pairs; tag: the element of a row; delay: the page's debounce;
// onNext: the list is drawn only once another box is typed into, as a debounce that fires while the
// next box is worked.
const ownList = (inputId, { rows, tag = 'li', delay = 0, pick = '', onNext = false }) => `(function(){var S=document.getElementById('${inputId}');
  var L=document.createElement('div');L.className='q7x';L.style.cssText='position:absolute;display:none;background:#fff;border:1px solid #999;width:240px;z-index:9';document.body.appendChild(L);
  var T;var rows=${rows};var due=null;${onNext ? "document.addEventListener('input',function(e){if(e.target!==S&&due){var d=due;due=null;d();}},true);" : ''}
  S.addEventListener('input',function(){${pick ? `document.getElementById('${pick}').value='';` : ''}clearTimeout(T);T=setTimeout(due=function(){due=null;
    var r=S.getBoundingClientRect();L.innerHTML='';rows(S.value).forEach(function(x){var e=document.createElement('${tag}');e.textContent=x[0];e.style.cssText='list-style:none;margin:0;padding:6px 8px';
      e.onclick=function(){S.value=x[0];${pick ? `document.getElementById('${pick}').value=x[1];` : ''}L.style.display='none';};L.appendChild(e);});
    L.style.left=(r.left+scrollX)+'px';L.style.top=(r.bottom+scrollY)+'px';L.style.display=L.children.length?'block':'none';},${onNext ? 1e9 : delay});});
  document.addEventListener('mousedown',function(e){if(!L.contains(e.target)&&e.target!==S)L.style.display='none';});})();`;

describe('what the fill\'s own typing opens is used, then closed before the next field', () => {
  const PROFILE = { name: '林晓舟', school: '示例大学', major: '计算机科学与技术', phone: '13800001234', email: 'xiaozhou.lin@example.com',
    internships: [{ company: '青禾科技有限公司', role: '后端开发实习生' }] };
  const COMPANIES = "function(q){return [['青禾科技有限公司','c1'],['青禾科技有限公司上海分公司','c2']].filter(function(s){return q&&s[0].indexOf(q)>=0;});}";
  const PHONES = "function(q){return q?[[q],[q.slice(0,7)+'5678']]:[];}";
  const SCHOOLS = "function(q){return [['示例大学','s1'],['示例大学城市学院','s2'],['北京示例大学','s3']].filter(function(s){return q&&s[0].indexOf(q)>=0;});}";
  const DOMAINS = "function(q){var u=q.split('@')[0];return u?['qq.com','163.com','example.com'].map(function(d){return [u+'@'+d];}):[];}";
  const schoolBox = item('毕业院校', '<input id="school" autocomplete="off"><input type="hidden" id="school_id">');
  // [case, fields, the page's lists, what the page's fields hold afterwards, rows that must be 已填]
  const cases = [
    ['a school list the page shows 200 ms after typing: the school is picked from it',
      schoolBox + item('专业', '<input id="major">') + item('手机号码', '<input id="phone">'),
      ownList('school', { rows: SCHOOLS, delay: 200, pick: 'school_id' }),
      { school: '示例大学', school_id: 's1', major: PROFILE.major, phone: PROFILE.phone }, ['毕业院校', '专业', '手机号码']],
    ['an e-mail hint box drawn over the next field as the address is typed',
      item('邮箱', '<input id="email">') + item('手机号码', '<input id="phone">') + item('姓名', '<input id="name">'),
      ownList('email', { rows: DOMAINS, tag: 'p' }),
      { email: PROFILE.email, phone: PROFILE.phone, name: PROFILE.name }, ['邮箱', '手机号码', '姓名']],
    ['a late list under a box whose value it does not hold: the box is emptied, the field under the list is filled',
      schoolBox + item('手机号码', '<input id="phone">') + item('姓名', '<input id="name">'),
      ownList('school', { rows: "function(q){return q?[['示例大学城市学院','s2'],['北京示例大学','s3']]:[];}", delay: 200, pick: 'school_id' }),
      { school: '', school_id: '', phone: PROFILE.phone, name: PROFILE.name }, ['手机号码', '姓名']],
    ['a company list the page shows 300 ms after typing: the company is picked from it',
      '<h3>实习经历</h3>' + item('公司名称', '<input id="company" autocomplete="off"><input type="hidden" id="company_id">') + item('职位', '<input id="role">'),
      ownList('company', { rows: COMPANIES, delay: 300, pick: 'company_id' }),
      { company: '青禾科技有限公司', company_id: 'c1', role: '后端开发实习生' }, ['公司名称', '职位']],
    ['the school box last on the page, its list shown 300 ms after typing: the school is picked from it all the same',
      item('姓名', '<input id="name">') + schoolBox,
      ownList('school', { rows: SCHOOLS, delay: 300, pick: 'school_id' }),
      { name: PROFILE.name, school: '示例大学', school_id: 's1' }, ['姓名', '毕业院校']],
    ['a phone list the page draws late, while the next box is typed: never that box\'s list, and closed',
      item('手机号码', '<input id="phone">') + item('姓名', '<input id="name">') + item('邮箱', '<input id="email">'),
      ownList('phone', { rows: PHONES, onNext: true }),
      { phone: PROFILE.phone, name: PROFILE.name, email: PROFILE.email }, ['手机号码', '姓名', '邮箱']],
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
          assert.equal(await t.page.evaluate(() => getComputedStyle(document.querySelector('.q7x')).display), 'none', 'the page\'s list is left open');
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
  const PROFILE = { name: '林晓舟', education: [{ school: '示例大学', start: '2019-09', end: '2023-06' }], awards: [{ name: '校级一等奖学金', date: '2024-10' }] };
  const YEARS = [2017, 2018, 2019, 2020, 2021, 2022, 2023, 2024];
  const MONTHS = Array.from({ length: 12 }, (_, i) => i + 1);
  const native = (id, list) => `<select id="${id}"><option value="">请选择</option>` + list.map((o) => `<option>${o}</option>`).join('') + '</select>';
  // A select drawn by the page: a read-only box whose list is made when it opens, a child of the body.
  const drawn = (id, list) => `<div class="select" data-opts="${list.join('|')}"><input id="${id}" readonly placeholder="请选择"></div>`;
  const DRAWN = `document.querySelectorAll('.select').forEach(function(s){var box=s.querySelector('input');var ul=null;
    function close(){if(ul){ul.remove();ul=null;}}
    box.onclick=function(){close();ul=document.createElement('ul');ul.className='select-dropdown';var r=box.getBoundingClientRect();
      ul.style.cssText='position:absolute;background:#fff;border:1px solid #999;margin:0;padding:0;list-style:none;z-index:9;left:'+(r.left+scrollX)+'px;top:'+(r.bottom+scrollY)+'px';
      s.getAttribute('data-opts').split('|').forEach(function(o){var li=document.createElement('li');li.className='select-option';li.textContent=o;li.style.padding='2px 8px';
        li.onclick=function(){box.value=o;close();};ul.appendChild(li);});document.body.appendChild(ul);};
    document.addEventListener('mousedown',function(e){if(ul&&!ul.contains(e.target)&&e.target!==box)close();});});`;
  const two = (m) => String(m).padStart(2, '0');
  const grouped = (y, m) => '<h3>教育经历</h3>' + item('学校名称', '<input id="school">') + item('就读时间', y('sy') + m('sm') + ' 至 ' + y('ey') + m('em')) +
    '<h3>获奖情况</h3>' + item('奖项名称', '<input id="award">') + item('获奖时间', y('ay') + m('am'));
  // Years alone, each under its own label.
  const labelled = (y) => '<h3>教育经历</h3>' + item('学校名称', '<input id="school">') + item('入学年份', y('sy')) + item('毕业年份', y('ey'));
  const CN = [(y) => y + '年', (m) => m + '月'];
  const BARE = [String, two];
  const shows = ([fy, fm]) => ({ sy: fy(2019), sm: fm(9), ey: fy(2023), em: fm(6), ay: fy(2024), am: fm(10) });
  // [case, the select, the layout, year and month option texts]
  const cases = [
    ['native selects, two per date under one label, options 2019年 and 9月', native, grouped, CN],
    ['native selects, two per date under one label, bare options 2019 and 09', native, grouped, BARE],
    ['selects drawn by the page, two per date under one label, options 2019年 and 9月', drawn, grouped, CN],
    ['native year selects, each under its own label (入学年份), options 2019年', native, labelled, CN],
    ['native year selects, each under its own label, bare options 2019', native, labelled, BARE],
    ['year selects drawn by the page, each under its own label, options 2019年', drawn, labelled, CN],
    ['year selects drawn by the page, each under its own label, bare options 2019', drawn, labelled, BARE],
  ];
  for (const [name, sel, layout, fmt] of cases) {
    test(`${name}: the parts are picked and 已填`, async () => {
      const body = layout((id) => sel(id, YEARS.map(fmt[0])), (id) => sel(id, MONTHS.map(fmt[1])));
      const ids = layout === grouped ? ['school', 'sy', 'sm', 'ey', 'em', 'award', 'ay', 'am'] : ['school', 'sy', 'ey'];
      const { t, got } = await fill(body, values(ids) + DRAWN, PROFILE);
      try {
        const want = Object.fromEntries(ids.map((id) => [id, { school: '示例大学', award: '校级一等奖学金', ...shows(fmt) }[id]]));
        assert.deepEqual(got.model, want, JSON.stringify(got.rows));
        const rows = got.rows.filter((r) => /(时间|年份) — /.test(r.text));
        assert.equal(rows.length, ids.length - (layout === grouped ? 2 : 1), JSON.stringify(got.rows));
        assert.ok(rows.every((r) => r.state === '已填'), JSON.stringify(rows));
      } finally { await t.close(); }
    });
  }
});

describe('entry dialogs without a dialog class or role', () => {
  const PROFILE = { name: '林晓舟', internships: [{ company: '青禾科技有限公司', role: '后端开发实习生' }, { company: '北辰数据', role: '数据分析实习生' }] };
  // A list whose 添加 opens a layer of the page's own classes, fixed over the page, with its own 保存;
  // a new entry empties it. open: the layer is already open when the fill starts, holding an entry
  // the user began (its company typed in).
  const layerPage = (open) => {
    const body = item('姓名', '<input id="name">') + '<div class="block"><div class="block-title">实习经历 <button type="button" id="add">添加</button></div><ul id="list"></ul></div>';
    const layer = `<div class="lyr-3" id="lyr" style="display:${open ? 'block' : 'none'};position:fixed;top:40px;left:320px;background:#fff;border:1px solid #888;padding:12px;z-index:20">` +
      item('公司名称', `<input id="co" value="${open ? '南山软件' : ''}">`) + item('职位', '<input id="role">') +
      '<button type="button" id="cancel">取消</button><button type="button" id="save">保存</button></div>';
    const script = `document.body.insertAdjacentHTML('beforeend',${JSON.stringify(layer)});
      window.__model=function(){return {items:Array.from(document.querySelectorAll('#list li')).map(function(l){return l.textContent;})}};
      document.getElementById('add').onclick=function(){document.getElementById('co').value='';document.getElementById('role').value='';document.getElementById('lyr').style.display='block';};
      document.getElementById('cancel').onclick=function(){document.getElementById('lyr').style.display='none';};
      document.getElementById('save').onclick=function(){var li=document.createElement('li');li.textContent=document.getElementById('co').value+' · '+document.getElementById('role').value;
        document.getElementById('list').appendChild(li);document.getElementById('lyr').style.display='none';};`;
    return { body, script };
  };
  test('each entry is filled in the layer and stored with its own 保存 before the next add', async () => {
    const { body, script } = layerPage(false);
    const { t, got } = await fill(body, script, PROFILE);
    try {
      assert.deepEqual(got.model.items, ['青禾科技有限公司 · 后端开发实习生', '北辰数据 · 数据分析实习生'], JSON.stringify(got.rows));
      const rows = got.rows.filter((r) => /第[12]条 · (公司名称|职位)/.test(r.text));
      assert.equal(rows.length, 4, JSON.stringify(got.rows));
      assert.ok(rows.every((r) => r.state === '已填'), JSON.stringify(rows));
      assert.deepEqual(got.clicks, { submit: 0, next: 0 });
    } finally { await t.close(); }
  });
  test('a layer open with the user\'s entry in it: that entry is stored with its own 保存 before any add', async () => {
    const { body, script } = layerPage(true);
    const { t, got } = await fill(body, script, PROFILE);
    try {
      assert.equal(got.model.items[0], '南山软件 · ', JSON.stringify(got.rows));
      assert.deepEqual(got.clicks, { submit: 0, next: 0 });
    } finally { await t.close(); }
  });
});
