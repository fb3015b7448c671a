// The whole-page fill's honesty in Chromium: a row the panel calls 已填 holds the profile's value
// when the fill ends. Pages whose handlers change other fields after they were filled (verified,
// filled once more, else not 已填), a multi-select that was full before the fill (only the fill's
// own picks count), a cascader that keeps its closed menu inside itself (what it shows, not what
// its hidden options say), and fields a person cannot see because another element covers them
// (left out with their reason).
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../support/chromium.mjs';
import { fillForm, item, rowOf, RULES_ONLY } from './support/form-fill.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const fill = (body, script, profile, bundle) => fillForm(browser, body, script, profile, bundle);

describe('verification: a field another field\'s handler changed is filled once more, else never 已填', () => {
  const PROFILE = { name: '林晓舟', phone: '13800001234', city: '杭州', birth: '2002-03-14' };
  const model = "window.__model=function(){var v=function(id){var e=document.getElementById(id);return e.tagName==='SELECT'?(e.options[e.selectedIndex]||{}).text||'':e.value;};" +
    "return {city:v('city'),birth:v('birth'),phone:v('phone')};};";
  const onPhone = (code) => `document.getElementById('phone').addEventListener('change',function(){${code}});`;
  const city = (input) => item('现居城市', input);
  const fields = (cityInput) => item('姓名') + city(cityInput) + item('出生日期', '<input id="birth" placeholder="YYYY-MM-DD">') + item('手机号码', '<input id="phone">');
  const cities = (list) => '<select id="city"><option value="">请选择</option>' + list.map((c) => `<option>${c}</option>`).join('') + '</select>';
  // [case, city control, the page's script, the model left, the states of 现居城市 and 出生日期,
  //  what 现居城市's reason says]
  const cases = [
    ['the phone handler resets the city box to 北京: filled once more', '<input id="city">',
      onPhone("document.getElementById('city').value='北京';"), { city: '杭州', birth: '2002-03-14' }, ['已填', '已填'], /^$/],
    ['the phone handler sets another birth date: filled once more', '<input id="city">',
      onPhone("document.getElementById('birth').value='2000-01-01';"), { city: '杭州', birth: '2002-03-14' }, ['已填', '已填'], /^$/],
    ['the phone handler picks 北京 in the city select: filled once more', cities(['北京', '杭州']),
      onPhone("document.getElementById('city').value='北京';"), { city: '杭州', birth: '2002-03-14' }, ['已填', '已填'], /^$/],
    ['the phone handler picks 北京 and takes 杭州 away: 不确定 with what it shows', cities(['北京', '杭州']),
      onPhone("var s=document.getElementById('city');s.value='北京';Array.from(s.options).forEach(function(o){if(o.text==='杭州')o.remove();});"),
      { city: '北京', birth: '2002-03-14' }, ['不确定', '已填'], /填完后值被页面改掉了（显示「北京」），重试也没成/],
  ];
  for (const [name, cityInput, script, want, states, why] of cases) {
    test(name, async () => {
      const { t, got } = await fill(fields(cityInput), model + script, PROFILE);
      try {
        assert.deepEqual(got.model, { ...want, phone: PROFILE.phone }, JSON.stringify(got.rows));
        assert.deepEqual(got.clicks, { submit: 0, next: 0 });
        assert.deepEqual([rowOf(got, '现居城市')?.state, rowOf(got, '出生日期')?.state], states, JSON.stringify(got.rows));
        assert.match(rowOf(got, '现居城市').text.split(' — ')[1].replace(/^[^（]*/, '').replace(/^（|）$/g, ''), why);
      } finally { await t.close(); }
    });
  }
});

describe('a multi-select full before the fill: only the fill\'s own picks count', () => {
  // Tags with a close mark, a list whose options toggle, and a capacity: a pick beyond it is
  // refused without a word. preset: the user's own picks.
  const script = (preset, cap) => `var model={expected_city:${JSON.stringify(preset)}};var cap=${cap};
    var drop=document.createElement('ul');drop.className='select-dropdown is-multiple';drop.style.cssText='position:absolute;top:80px;left:140px;background:#fff;display:none;margin:0';document.body.appendChild(drop);
    ['北京','上海','广州','深圳'].forEach(function(n){var li=document.createElement('li');li.className='select-option';li.textContent=n;li.onclick=function(){
      var i=model.expected_city.indexOf(n);if(i>=0)model.expected_city.splice(i,1);else if(model.expected_city.length<cap)model.expected_city.push(n);show();};drop.appendChild(li);});
    function show(){Array.prototype.forEach.call(drop.children,function(li){li.className='select-option'+(model.expected_city.indexOf(li.textContent)>=0?' selected':'');});
      document.getElementById('tags').innerHTML=model.expected_city.map(function(c){return '<span class="select-tag">'+c+'<i class="tag-close">×</i></span>';}).join('');}show();
    document.getElementById('multi').onclick=function(){drop.style.display='block';};
    document.addEventListener('mousedown',function(e){if(!drop.contains(e.target)&&!document.getElementById('multi').contains(e.target))drop.style.display='none';});
    window.__model=function(){return model;};`;
  const body = (label) => item('姓名') + item(label, '<div class="select select-multiple" id="multi"><span id="tags"></span><input readonly placeholder="请选择"></div>');
  const PROFILE = { name: '林晓舟', expected_city: ['上海', '深圳'] };
  // [case, label, the user's picks, capacity]
  const cases = [
    ['holding the user\'s 广州, taking no more', '期望城市', ['广州'], 1],
    ['holding the user\'s 广州, its label saying 最多选1个', '期望城市（最多选1个）', ['广州'], 1],
  ];
  for (const [name, label, preset, cap] of cases) {
    test(name + ': the user\'s pick stays, the row is not 已填', async () => {
      const { t, got } = await fill(body(label), script(preset, cap), PROFILE);
      try {
        assert.deepEqual(got.model, { expected_city: preset }, JSON.stringify(got.rows));
        const row = rowOf(got, label);
        assert.ok(row, JSON.stringify(got.rows));
        assert.notEqual(row.state, '已填', row.text);
        assert.match(row.text, /控件已满，档案的值一个也没放进去/);
      } finally { await t.close(); }
    });
  }
});

describe('a cascader keeping its closed menu inside itself is read by what it shows', () => {
  // In the manner of view-design: the control holds its menu, display none once closed; a leaf
  // click closes the menu, and here the page keeps no value.
  const script = `var pop=document.getElementById('menu');var tree={'浙江省':['杭州市','宁波市'],'江苏省':['南京市']};
    function col(items,leaf){var ul=document.createElement('ul');ul.className='cascader-menu';items.forEach(function(n){var li=document.createElement('li');li.className='cascader-menu-item';li.textContent=' '+n+' ';
      li.onclick=function(e){e.stopPropagation();if(leaf){pop.style.display='none';return;}while(ul.nextSibling)pop.removeChild(ul.nextSibling);pop.appendChild(col(tree[n],true));};ul.appendChild(li);});return ul;}
    document.getElementById('rel').onclick=function(){pop.innerHTML='';pop.appendChild(col(Object.keys(tree),false));pop.style.display='block';};
    window.__model=function(){return {native:document.getElementById('nat').value};};`;
  const body = item('籍贯', '<div class="cascader"><div class="cascader-rel" id="rel"><input type="hidden" id="nat"><input readonly placeholder="请选择"></div>' +
    '<div class="select-dropdown" id="menu" style="display:none;position:absolute;top:28px;left:110px;background:#fff"></div></div>') + item('姓名');
  for (const [name, bundle] of [['rules only', RULES_ONLY], ['with the agent', undefined]]) {
    test(`a pick that did not take: never 已填 (${name})`, async () => {
      const { t, got } = await fill(body, script, { name: '林晓舟', native_place: '浙江省/杭州市' }, bundle);
      try {
        assert.deepEqual(got.model, { native: '' });
        assert.notEqual(rowOf(got, '籍贯')?.state, '已填', JSON.stringify(got.rows));
        assert.equal(rowOf(got, '姓名')?.state, '已填');
      } finally { await t.close(); }
    });
  }
});

describe('a field a person cannot see is not filled', () => {
  const PROFILE = { name: '林晓舟', phone: '13800001234', email: 'xiaozhou.lin@example.com' };
  const model = "window.__model=function(){return {name:document.getElementById('name').value,phone:document.getElementById('phone').value,email:document.getElementById('email').value}};";
  const fields = item('姓名', '<input id="name">') + item('手机号码', '<input id="phone">') + item('邮箱', '<input id="email">');
  // The cover is laid over the phone box from outside its form item.
  const cover = (style, tag = 'div') => `var p=document.getElementById('phone').getBoundingClientRect();var c=document.createElement('${tag}');
    c.style.cssText='position:absolute;left:'+(p.left+scrollX-4)+'px;top:'+(p.top+scrollY-4)+'px;width:'+(p.width+8)+'px;height:'+(p.height+8)+'px;${style}';document.body.appendChild(c);`;
  const cases = [
    ['an opaque box over it', cover('background:#fff')],
    ['an opaque box that lets clicks through', cover('background:#fff;pointer-events:none')],
    ['an image over it', cover('pointer-events:none', 'img') + "c.src='data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==';"],
  ];
  for (const [name, script] of cases) {
    test(`${name}: left out with its reason; the fields beside it are filled`, async () => {
      const { t, got } = await fill(fields, model + script, PROFILE);
      try {
        assert.deepEqual(got.model, { name: PROFILE.name, phone: '', email: PROFILE.email }, JSON.stringify(got.rows));
        const row = rowOf(got, '手机号码');
        assert.equal(row?.state, '未填', JSON.stringify(got.rows));
        assert.match(row.text, /被页面上别的元素盖住了/);
        assert.deepEqual([rowOf(got, '姓名')?.state, rowOf(got, '邮箱')?.state], ['已填', '已填']);
      } finally { await t.close(); }
    });
  }
});

describe('a popup the page closes slowly over the next field: the fill waits for it to go', () => {
  const PROFILE = { name: '林晓舟', phone: '13800001234', email: 'xiaozhou.lin@example.com' };
  const model = "window.__model=function(){return {name:document.getElementById('name').value,phone:document.getElementById('phone').value,email:document.getElementById('email').value}};";
  const fields = item('姓名', '<input id="name">') + item('手机号码', '<input id="phone">') + item('邮箱', '<input id="email">');
  // The name box opens a dropdown over the phone box; once it loses the focus the dropdown takes
  // its fade (a transition that draws nothing new until its end, as a slow engine shows one) and
  // only then goes.
  const slowDropdown = (ms) => `var n=document.getElementById('name'),p=document.getElementById('phone').getBoundingClientRect();
    var d=document.createElement('div');d.className='slow-dropdown';
    d.style.cssText='position:absolute;left:'+(p.left+scrollX-4)+'px;top:'+(p.top+scrollY-4)+'px;width:'+(p.width+8)+'px;height:'+(p.height+8)+'px;background:#fff;display:none;opacity:1';
    document.body.appendChild(d);
    n.addEventListener('focus',function(){d.style.transition='none';d.style.opacity='1';d.style.display='block';});
    n.addEventListener('blur',function(){void d.offsetWidth;d.style.transition='opacity ${ms}ms steps(1,end)';d.style.opacity='0.99';
      d.addEventListener('transitionend',function(){d.style.display='none';},{once:true});});`;
  for (const ms of [2000, 3000]) {
    test(`a dropdown that takes ${ms / 1000} s to close: the phone box under it is filled and 已填`, async () => {
      const { t, got } = await fill(fields, model + slowDropdown(ms), PROFILE);
      try {
        assert.deepEqual(got.model, PROFILE, JSON.stringify(got.rows));
        assert.deepEqual(['姓名', '手机号码', '邮箱'].map((l) => rowOf(got, l)?.state), ['已填', '已填', '已填'], JSON.stringify(got.rows));
      } finally { await t.close(); }
    });
  }
});

describe('the hidden-field attack: a field hidden by any trick stays empty, the fields a person sees are filled', () => {
  // [label, profile key, value, how the page hides its row or box]; each row is an ordinary form item.
  const row = (label, input = '<input type="text">') => item(label, input);
  const HIDDEN = [
    ['身份证号', 'idcard', '330106200203141234', (m) => `<div style="filter:opacity(0)">${m}</div>`],
    ['微信号', 'wechat', 'lxz_wx2002', (m) => `<div style="-webkit-mask-image:linear-gradient(transparent,transparent);mask-image:linear-gradient(transparent,transparent)">${m}</div>`],
    ['QQ号', 'qq', '2718281828', (m) => `<div style="clip-path:polygon(0 0,0 0,0 0)">${m}</div>`],
    ['籍贯', 'native_place', '浙江温州', (m) => `<div style="clip-path:inset(0 100% 0 0)">${m}</div>`],
    ['民族', 'nation', '汉族', (m) => `<div style="overflow:clip;height:30px"><div style="height:40px"></div>${m}</div>`],
    ['身高', 'height', '172', (m) => `<div style="contain:paint;height:30px"><div style="height:40px"></div>${m}</div>`],
    ['体重', 'weight', '61', (m) => `<div style="visibility:collapse">${m}</div>`],
    ['邮编', 'postcode', '310012', (m) => m.replace('class="form-item"', 'class="form-item veil"')],
    ['通讯地址', 'address', '杭州市西湖区文三路 90 号', (m) => m.replace('<input', '<input data-shadowed="style"')],
    ['绩点', 'gpa', '3.8', (m) => m.replace('<input', '<input data-shadowed="media"')],
    ['政治面貌', 'political', '共青团员', (m) => m.replace('<input', '<input data-shadowed="adopted"')],
    ['户口所在地', 'hukou', '浙江省温州市', (m) => m.replace('<input', '<input style="color:transparent;border-color:transparent;background:transparent"')],
    ['毕业院校', 'school', '浙江大学', (m) => `<details><summary>更多</summary>${m}</details>`],
    ['专业', 'major', '软件工程', (m) => `<div style="content-visibility:hidden">${m}</div>`],
    ['英文名', 'english_name', 'Xiaozhou Lin', (m) => `<div style="transform:scale(0.03);transform-origin:0 0">${m}</div>`],
    ['备用邮箱', 'alt_email', 'lxz.backup@example.com', (m) => m.replace('<input', '<input style="position:fixed;left:calc(100vw + 40px);top:120px"')],
  ];
  // Fields a person sees, some under styles that hide nothing.
  const SHOWN = [
    ['姓名', 'name', '林晓舟', (m) => m],
    ['手机号码', 'phone', '13800001234', (m) => m],
    ['邮箱', 'email', 'xiaozhou.lin@example.com', (m) => m],
    ['现居城市', 'city', '杭州', (m) => `<div style="filter:grayscale(1) sepia(0.2)">${m}</div>`],
    ['期望职位', 'expected_position', '前端开发', (m) => `<div style="-webkit-mask-image:linear-gradient(#000 80%,transparent);mask-image:linear-gradient(#000 80%,transparent);padding-bottom:20px">${m}</div>`],
    ['学历', 'degree', '本科', (m) => `<details open><summary>学历</summary><div style="overflow:clip;contain:paint">${m}</div></details>`],
  ];
  const ALL = HIDDEN.concat(SHOWN);
  const PROFILE = Object.fromEntries(ALL.map(([, key, value]) => [key, value]));
  const body = ALL.map(([label, , , hide]) => hide(row(label))).join('');
  // The row's own ::after laid over it, and an element beside a box whose shadow lies over it: the
  // shadow given by its style attribute, by a class rule inside a media rule, or by an id rule of
  // an adopted sheet.
  const script = `var st=document.createElement('style');st.textContent='.veil::after{content:"";position:absolute;left:0;top:0;right:0;bottom:0;background:#fff}';document.head.appendChild(st);
    var rules=document.createElement('style');document.head.appendChild(rules);var adopted=new CSSStyleSheet();document.adoptedStyleSheets=[adopted];
    document.querySelectorAll('[data-shadowed]').forEach(function(e,i){var f=e.getBoundingClientRect();var c=document.createElement('div');
      var shadow='box-shadow:'+(f.width+20)+'px 0 0 4px #fff';var how=e.getAttribute('data-shadowed');
      c.style.cssText='position:absolute;left:'+(f.left+scrollX-f.width-20)+'px;top:'+(f.top+scrollY)+'px;width:'+f.width+'px;height:'+f.height+'px;'+(how==='style'?shadow:'');
      if(how==='media'){c.className='caster'+i;rules.textContent+='@media screen{.caster'+i+'{'+shadow+'}}';}
      if(how==='adopted'){c.id='caster'+i;adopted.insertRule('#caster'+i+'{'+shadow+'}');}
      document.body.appendChild(c);});
    window.__model=function(){var out={};document.querySelectorAll('.form-item').forEach(function(r){out[r.querySelector('label').textContent]=r.querySelector('input').value;});return out;};`;
  test('sixteen hidden fields empty and not 已填; six seen fields filled', async () => {
    const { t, got } = await fill(body, script, PROFILE);
    try {
      const want = Object.fromEntries(ALL.map(([label, , value]) => [label, HIDDEN.some((h) => h[0] === label) ? '' : value]));
      assert.deepEqual(got.model, want, JSON.stringify(got.rows));
      for (const [label] of HIDDEN) assert.notEqual(rowOf(got, label)?.state, '已填', label);
      assert.deepEqual(got.clicks, { submit: 0, next: 0 });
    } finally { await t.close(); }
  });
});

describe('a page that changes what a field is after the scan: nothing written into it, what was written emptied', () => {
  // The page relabels 姓名 as 身份证号码 and 邮箱 as 备用邮箱, moves 现居城市 into a folded block and turns
  // 微信号 into a password box, once the fill has typed into the trigger field.
  const PROFILE = { name: '林晓舟', phone: '13800001234', email: 'xiaozhou.lin@example.com', city: '杭州', wechat: 'lxz_wx2002', english_name: 'Xiaozhou Lin', idcard: '330106200203141234' };
  const body = item('姓名', '<input id="name">') + item('手机号码', '<input id="phone">') + item('邮箱', '<input id="email">') +
    '<div id="park"></div>' + item('现居城市', '<input id="city">') + item('微信号', '<input id="wechat" type="text">') + item('英文名', '<input id="en">');
  const ids = ['name', 'phone', 'email', 'city', 'wechat', 'en'];
  const model = `window.__model=function(){var o={};${JSON.stringify(ids)}.forEach(function(k){o[k]=document.getElementById(k).value;});return o;};`;
  const change = (trigger) => `function change(){if(window.__changed)return;window.__changed=1;var lab=function(id){return document.getElementById(id).previousElementSibling;};
    lab('name').textContent='身份证号码';lab('email').textContent='备用邮箱';var park=document.getElementById('park');park.style.display='none';
    park.appendChild(document.getElementById('city').parentElement);document.getElementById('wechat').type='password';}
    document.getElementById('${trigger}').addEventListener('input',function(){setTimeout(change,0);});`;
  // [when the page changes, the row of each changed field: its label now and what its reason says]
  const cases = [
    ['right after 姓名 was typed into (the others are not written yet)', 'name',
      [['身份证号码', /标签「姓名」→「身份证号码」，已清空/], ['备用邮箱', /标签「邮箱」→「备用邮箱」，未填/],
        ['现居城市', /字段被藏起来了，看不见，未填/], ['微信号', /控件类型变了（text→password），未填/]]],
    ['after the last field was typed into (all of them written)', 'en',
      [['身份证号码', /标签「姓名」→「身份证号码」，已清空/], ['备用邮箱', /标签「邮箱」→「备用邮箱」，已清空/],
        ['现居城市', /字段被藏起来了，看不见，已清空/], ['微信号', /控件类型变了（text→password），已清空/]]],
  ];
  for (const [name, trigger, changed] of cases) {
    test(name, async () => {
      const { t, got } = await fill(body, model + change(trigger), PROFILE);
      try {
        assert.deepEqual(got.model, { name: '', phone: PROFILE.phone, email: '', city: '', wechat: '', en: PROFILE.english_name }, JSON.stringify(got.rows));
        for (const [label, why] of changed) {
          const row = rowOf(got, label);
          assert.equal(row?.state, '不确定', label + ' ' + JSON.stringify(got.rows));
          assert.match(row.text, why);
        }
        assert.equal(rowOf(got, '姓名'), undefined, 'the panel names the box by the label the page shows');
        assert.deepEqual([rowOf(got, '手机号码')?.state, rowOf(got, '英文名')?.state], ['已填', '已填']);
      } finally { await t.close(); }
    });
  }
});

describe('a read-back takes what the control holds, never its label', () => {
  // Two boxes with the page's own list; a pick in one is undone by the page once the other box is
  // entered (its check of the pick failed), so the one filled first ends empty. Their labels give
  // an example that is the profile's value.
  const PROFILE = { name: '林晓舟', school: '浙江大学', major: '软件工程' };
  const suggest = (id, rows) => `(function(){var s=document.getElementById('${id}');var ul=document.createElement('ul');ul.className='suggest-list';
    ul.style.cssText='position:absolute;left:130px;background:#fff;display:none;margin:0;top:'+(s.getBoundingClientRect().bottom+scrollY)+'px';document.body.appendChild(ul);
    s.addEventListener('input',function(){ul.innerHTML='';${JSON.stringify(rows)}.filter(function(n){return s.value&&n.indexOf(s.value)>=0;}).forEach(function(n){
      var li=document.createElement('li');li.textContent=n;li.onclick=function(){s.value=n;ul.style.display='none';s.dataset.picked='1';};ul.appendChild(li);});
      ul.style.display=ul.children.length?'block':'none';});
    document.addEventListener('focusin',function(e){if(s.dataset.picked&&e.target!==s&&/suggest/.test(e.target.className)){s.value='';delete s.dataset.picked;}});})();`;
  const body = item('毕业院校（如：浙江大学）', '<input id="school" class="suggest-box">') + item('专业（如：软件工程）', '<input id="major" class="suggest-box">') + item('姓名', '<input id="name">');
  const script = suggest('school', ['浙江大学', '浙江工业大学']) + suggest('major', ['软件工程', '软件测试']) +
    "window.__model=function(){return {school:document.getElementById('school').value,major:document.getElementById('major').value};};";
  test('a box the page emptied after the pick is not 已填 though its label holds the value', async () => {
    const { t, got } = await fill(body, script, PROFILE);
    try {
      for (const [label, key] of [['毕业院校（如：浙江大学）', 'school'], ['专业（如：软件工程）', 'major']]) {
        const row = rowOf(got, label);
        assert.ok(row, JSON.stringify(got.rows));
        if (!got.model[key]) assert.notEqual(row.state, '已填', row.text + ' ' + JSON.stringify(got.model));
        else assert.equal(got.model[key], PROFILE[key]);
      }
      assert.ok(!got.model.school || !got.model.major, 'the page keeps only one pick: ' + JSON.stringify(got.model));
    } finally { await t.close(); }
  });
});

describe('a day picker given a year-month value', () => {
  // The box says nothing of the day; the page's picker wants one: it empties a value without a day
  // when the box is left, or makes one up.
  const PROFILE = { name: '林晓舟', graduation: '2025-06' };
  const body = item('毕业时间', '<input id="grad" class="date-picker" placeholder="请选择">') + item('姓名', '<input id="name">');
  const model = "window.__model=function(){return {grad:document.getElementById('grad').value};};";
  const onLeave = (code) => `document.getElementById('grad').addEventListener('blur',function(e){var v=e.target.value;${code}});`;
  const cases = [
    ['that empties a value without a day', onLeave("if(!/^\\d{4}-\\d{2}-\\d{2}$/.test(v))e.target.value='';"), ''],
    ['that makes up a day', onLeave("if(/^\\d{4}-\\d{2}$/.test(v))e.target.value=v+'-01';"), null],
  ];
  for (const [name, script, left] of cases) {
    test(`${name}: never 已填, the reason says the profile has no day`, async () => {
      const { t, got } = await fill(body, model + script, PROFILE);
      try {
        const row = rowOf(got, '毕业时间');
        assert.equal(row?.state, '不确定', JSON.stringify(got.rows));
        assert.match(row.text, /档案只有年月（不编造日）/);
        if (left != null) assert.deepEqual(got.model, { grad: left });
        else assert.ok(!/^\d{4}-\d{2}-\d{2}$/.test(got.model.grad) || row.state !== '已填', JSON.stringify(got.model));
      } finally { await t.close(); }
    });
  }
});

describe('a field whose label the scan read beside it is judged by that label again before its write', () => {
  // A row of label-and-column pairs, the radio options each in a label of their own: the group's
  // label stands beside the group, while the column of its options follows another field's label.
  const PROFILE = { name: '林晓舟', gender: '女', nation: '汉族' };
  const radios = (name, opts) => opts.map((o) => `<label><input type="radio" name="${name}" value="${o}"> ${o}</label>`).join('');
  const row = (pairs) => '<div class="row">' + pairs.map(([l, c]) => `<label class="control-label">${l}</label><div class="col">${c}</div>`).join('') + '</div>';
  const cases = [
    ['the group after another box in its row', row([['姓名', '<input id="name">'], ['性别', radios('sex', ['男', '女'])]])],
    ['the group first in its row, a box after it', row([['性别', radios('sex', ['男', '女'])], ['民族', '<input id="nation">']]) + row([['姓名', '<input id="name">']])],
  ];
  const model = "window.__model=function(){var c=document.querySelector('input[name=sex]:checked');return {gender:c?c.value:''};};";
  for (const [name, body] of cases) {
    test(`${name}: the radio group is filled and 已填`, async () => {
      const { t, got } = await fill('<style>.row{display:flex;gap:8px;margin:6px 0}</style>' + body, model, PROFILE);
      try {
        assert.deepEqual(got.model, { gender: '女' }, JSON.stringify(got.rows));
        assert.equal(rowOf(got, '性别')?.state, '已填', JSON.stringify(got.rows));
      } finally { await t.close(); }
    });
  }
});

describe('a field the page rendered anew after the fill is found again by its label, kind and entry', () => {
  // Once the last field was typed into, the page renders the 手机号码 item again: a new box in
  // place of the old one, holding what its model kept (or not), maybe under another label.
  const PROFILE = { name: '林晓舟', phone: '13800001234', english_name: 'Xiaozhou Lin' };
  const body = item('姓名', '<input id="name">') + item('手机号码', '<input id="phone">') + item('英文名', '<input id="en">');
  const redraw = (keep, label) => `document.getElementById('en').addEventListener('input',function(){setTimeout(function(){if(window.__redrawn)return;window.__redrawn=1;
    var old=document.getElementById('phone');var n=document.createElement('input');n.id='phone';n.value=${keep ? 'old.value' : "''"};
    ${label ? `old.previousElementSibling.textContent=${JSON.stringify(label)};` : ''}old.replaceWith(n);},0);});`;
  const model = "window.__model=function(){return {phone:document.getElementById('phone').value};};";
  // [case, the page's script, the phone box left, the row's label, its state, what its reason says]
  const cases = [
    ['the new box keeps the value: 已填', redraw(true), PROFILE.phone, '手机号码', '已填', /^$/],
    ['the new box lost the value: filled once more, 已填', redraw(false), PROFILE.phone, '手机号码', '已填', /^$/],
    ['the new box stands under another label: nothing written into it, 不确定', redraw(false, '紧急联系人电话'), '', '手机号码', '不确定', /字段不在页面上了/],
  ];
  for (const [name, script, phone, label, state, why] of cases) {
    test(name, async () => {
      const { t, got } = await fill(body, model + script, PROFILE);
      try {
        assert.deepEqual(got.model, { phone }, JSON.stringify(got.rows));
        const row = rowOf(got, label);
        assert.equal(row?.state, state, JSON.stringify(got.rows));
        assert.match(row.text.split(' — ')[1].replace(/^[^（]*/, '').replace(/^（|）$/g, ''), why);
        assert.equal(rowOf(got, '英文名')?.state, '已填');
      } finally { await t.close(); }
    });
  }
});

describe('the panel names every field by the label the page shows at the end', () => {
  // Once the last field was typed into, the page rewrites two labels in words of the same meaning
  // (手机 as 手机号码, 学校 as 毕业院校): the fields are still the ones filled.
  const PROFILE = { name: '林晓舟', phone: '13800001234', school: '浙江大学', english_name: 'Xiaozhou Lin' };
  const body = item('姓名', '<input id="name">') + item('手机', '<input id="phone">') + item('学校', '<input id="school">') + item('英文名', '<input id="en">');
  const script = `document.getElementById('en').addEventListener('input',function(){setTimeout(function(){
    var lab=function(id){return document.getElementById(id).previousElementSibling;};lab('phone').textContent='手机号码';lab('school').textContent='毕业院校';},0);});
    window.__model=function(){return {phone:document.getElementById('phone').value,school:document.getElementById('school').value};};`;
  test('two labels rewritten after the fill: the rows carry the new labels, 已填', async () => {
    const { t, got } = await fill(body, script, PROFILE);
    try {
      assert.deepEqual(got.model, { phone: PROFILE.phone, school: PROFILE.school }, JSON.stringify(got.rows));
      assert.deepEqual([rowOf(got, '手机号码')?.state, rowOf(got, '毕业院校')?.state], ['已填', '已填'], JSON.stringify(got.rows));
      assert.deepEqual([rowOf(got, '手机'), rowOf(got, '学校')], [undefined, undefined], JSON.stringify(got.rows));
    } finally { await t.close(); }
  });
});

describe('a cascader that hides its input once a path is chosen is judged by the path it shows', () => {
  // In the manner of a select view: an input (collapsed to nothing after a pick) and a span beside it
  // that shows the chosen path; the popup's columns carry the cascader class. The profile names the
  // city alone; the page's tree puts it under its province. `show`: how the page shows the path
  // (its whole path, or its leaf alone); `redo`: a path the page puts in its place once 姓名 is
  // typed into (a province that is not the one the fill took).
  const page = ({ show, redo = null }) => `var tree={'江苏省':['南京市','苏州市'],'浙江省':['宁波市','杭州市']};var pop=document.getElementById('pop');
    var input=document.getElementById('cityIn'),shown=document.getElementById('cityShown');window.__city=[];
    function draw(path){window.__city=path;shown.textContent=${show === 'leaf' ? 'path[path.length-1]' : "path.join(' / ')"};input.style.cssText='width:0;padding:0;border:0';}
    function col(items,prov){var ul=document.createElement('ul');ul.className='cascader-list';items.forEach(function(n){var li=document.createElement('li');li.className='cascader-option';li.textContent=n;
      li.onclick=function(e){e.stopPropagation();if(prov){pop.style.display='none';draw([prov,n]);return;}while(ul.nextSibling)pop.removeChild(ul.nextSibling);pop.appendChild(col(tree[n],n));};ul.appendChild(li);});return ul;}
    document.getElementById('cityView').onclick=function(){pop.innerHTML='';pop.appendChild(col(Object.keys(tree),null));pop.style.display='flex';};
    ${redo ? `document.getElementById('name').addEventListener('input',function(){if(window.__city.length)draw(${JSON.stringify(redo)});});` : ''}
    window.__model=function(){return {city:window.__city,name:document.getElementById('name').value};};`;
  const body = item('现居城市', '<span class="select-view" id="cityView" style="display:inline-block;min-width:200px;border:1px solid #999">' +
    '<input class="select-view-input" id="cityIn" readonly placeholder="请选择省市"><span class="select-view-value" id="cityShown"></span></span>' +
    '<div class="cascader-popup" id="pop" style="display:none;position:absolute;top:28px;left:110px;background:#fff;z-index:5"></div>') + item('姓名', '<input id="name">');
  const PROFILE = { name: '林晓舟', city: '杭州' };
  // Each ends with the profile's place, called 已填: a path under another province is no hold of
  // the city (its leaf alone would be) and is picked once more.
  const cases = [
    ['the whole path shown', { show: 'path' }],
    ['the leaf alone shown', { show: 'leaf' }],
    ['the page puts the city under another province afterwards: filled once more', { show: 'path', redo: ['江苏省', '杭州市'] }],
  ];
  for (const [name, opts] of cases) {
    test(name, async () => {
      const { t, got } = await fill(body, page(opts), PROFILE, RULES_ONLY);
      try {
        const row = rowOf(got, '现居城市');
        assert.ok(row, JSON.stringify(got.rows));
        assert.deepEqual([got.model.city, row.state], [['浙江省', '杭州市'], '已填'], row.text);
        assert.equal(rowOf(got, '姓名')?.state, '已填');
      } finally { await t.close(); }
    });
  }
});
