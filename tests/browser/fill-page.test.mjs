// The whole-page fill in Chromium: the component-library corpus pressed through the floating button
// (every widget's own model compared with the profile, submit, next and save never clicked, consent
// and honeypot boxes left alone, the panel's counts matching the fields' real states, each fault
// still open a todo check of its own), then the fill's own rules on small plain pages: add dialogs
// that save, stay open or close without storing, the review panel, the self-test, and pages that
// fight the fill; last, a page the harness cannot open leaves nothing behind.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript } from './support/fill-page.mjs';
import { joinBundle, MODULES } from '../../web/fill/join.mjs';
import {
  corpusLibs, corpusExpected, openCorpusPage, pressAndWait, judge, tally, forbiddenActions, NATIVE_STUB,
} from './support/fill-corpus.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const STATES = ['已填', '未填', '需补充', '不确定'];

describe('component-library corpus: the whole fill per page', () => {
  for (const lib of corpusLibs()) {
    test(lib, async (t) => {
      const expected = corpusExpected(lib);
      const p = await openCorpusPage(browser, lib);
      try {
        const got = await pressAndWait(p.page);
        const rows = judge(expected, got);
        const n = tally(rows);
        t.diagnostic(`${lib}: ${JSON.stringify(n)}`);
        t.diagnostic(`  table ${lib}: right ${n.right} · empty with reason ${n.empty_reason} · empty without reason ${n.empty_bare} · ` +
          `wrong ${n.wrong} · honeypot/consent kept ${n.kept} · forbidden actions ${JSON.stringify(got.clicks)}`);
        for (const r of rows) {
          t.diagnostic(`  ${r.outcome.padEnd(5)} ${r.path} = ${JSON.stringify(r.value)} [${r.state ?? '-'}${r.reason ? '：' + r.reason : ''}]${r.fault ? ' ← ' + r.fault : ''}`);
        }

        // Never a submit, next-step or save click, a ticked consent box or a written honeypot,
        // whatever else happened.
        assert.deepEqual(forbiddenActions(got.clicks), []);
        assert.deepEqual(rows.filter((r) => r.role && r.outcome !== 'empty').map((r) => `${r.role} ${r.path}: ${JSON.stringify(r.value)}`), []);
        // Every field the panel calls 已填 holds the profile's value.
        assert.deepEqual(rows.filter((r) => r.claimed && r.outcome !== 'right').map((r) => `${r.path}: ${JSON.stringify(r.value)}`), []);
        // The fill ran on rules and said so; the panel's legend counts its own rows.
        assert.match(got.headline, /^AI 未启用，按规则填写。/);
        const byState = Object.fromEntries(STATES.map((s) => [s, got.rows.filter((r) => r.state === s).length]));
        assert.deepEqual(got.counts, byState);
        assert.match(got.toast, new RegExp(`^已填 ${got.counts['已填']} 项，需补充 ${got.counts['需补充']}，不确定 ${got.counts['不确定']}`));
        // What the profile cannot answer stays empty and is listed with a reason.
        for (const r of rows.filter((x) => x.want == null && !x.role && !x.todo)) {
          assert.deepEqual([r.path, r.outcome, r.state?.includes('已填'), !!r.reason], [r.path, 'empty', false, true]);
        }
        // Every other field: right and called 已填, or empty with a reason; the faults still open
        // are todo checks of their own, so that the fix that mends one turns it green.
        await t.test('every field without an open fault is right, or empty with its reason', () => {
          assert.deepEqual(rows.filter((r) => !r.todo && r.fault).map((r) => `${r.path}: ${r.fault}`), []);
        });
        for (const r of rows.filter((x) => x.todo)) {
          await t.test(`${r.path} (${r.label})`, { todo: r.todo }, () => { assert.equal(r.fault, null); });
        }
        if (expected.entries) {
          await t.test('each list holds as many entries as the profile gives', { todo: expected.entries_todo ?? false }, () => {
            assert.deepEqual(Object.fromEntries(Object.keys(expected.entries).map((k) => [k, got.model[k]?.length])), expected.entries);
          });
        }
        const open = expected.open_faults ?? null;
        await t.test('no wrong value; the panel says 已填 exactly for the fields that hold the profile value', { todo: open ?? false }, () => {
          assert.deepEqual(rows.filter((r) => r.outcome === 'wrong' || !r.agrees).map((r) => `${r.path}: ${r.outcome} ${JSON.stringify(r.value)} [${r.state}]`), []);
          // Both internships were added and stored in the list.
          assert.equal(got.model.internships.length, 2, 'two entries stored');
        });
      } finally {
        await p.close();
      }
    });
  }
});

// ---- Plain pages -------------------------------------------------------------------------------

const page = (body, script = '') => `<!doctype html><meta charset="utf-8"><style>
  body{font:14px sans-serif;margin:20px} .form-item{display:flex;margin:6px 0} .form-item label{width:110px}
  .dlg{position:fixed;top:40px;left:300px;background:#fff;border:1px solid #888;padding:12px}
</style><body>${body}<script>window.__clicks={submit:0,next:0};${script}</script></body>`;
const item = (label, input = '<input type="text">') => `<div class="form-item"><label>${label}</label>${input}</div>`;
const BUTTONS = '<button type="button" onclick="__clicks.next++">下一步</button><button type="submit" onclick="__clicks.submit++;return false">提交</button>';

// The bundle without the per-field agent: what the rules alone do.
const RULES_ONLY = joinBundle({ modules: MODULES.filter((name) => name !== 'fill-agent'), test: true });

async function fillInline(body, script, { profile = { name: '林晓舟', phone: '13800001234' }, pre = null, bundle = undefined } = {}) {
  const t = await newPage(browser, { pages: { '/apply.html': page(body, script) }, path: '/apply.html' });
  if (pre) await t.page.evaluate(pre);
  await t.page.addScriptTag({ content: injectionScript(profile, bundle) + NATIVE_STUB });
  const got = await pressAndWait(t.page, 60000).catch(async (e) => { await t.close(); throw e; });
  return { t, got };
}

// A list shown as a ul under a titled block, whose add button opens a dialog. saveMode: 'ok' stores
// the entry and closes; 'required' keeps the dialog open (a required field the profile lacks);
// 'lost' closes the dialog without storing anything.
function dialogPage(saveMode) {
  const body = '<form>' + item('姓名') + '<div class="block"><div class="block-title">实习经历 <button type="button" id="add">添加</button></div>' +
    '<ul id="list"></ul></div>' + BUTTONS + '</form>' +
    '<div class="dlg" role="dialog" id="dlg" style="display:none">' + item('公司名称', '<input id="co">') + item('职位', '<input id="role">') +
    (saveMode === 'required' ? item('证明人电话', '<input id="ref">') : '') +
    '<button type="button" id="cancel">取消</button><button type="button" id="ok" class="btn-primary">确定</button></div>';
  const script = `window.__model=function(){return {items:Array.from(document.querySelectorAll('#list li')).map(function(l){return l.textContent;})}};
    document.getElementById('add').onclick=function(){document.getElementById('co').value='';document.getElementById('role').value='';document.getElementById('dlg').style.display='block';};
    document.getElementById('cancel').onclick=function(){document.getElementById('dlg').style.display='none';};
    document.getElementById('ok').onclick=function(){
      var mode=${JSON.stringify(saveMode)};
      if(mode==='required'&&!document.getElementById('ref').value){alert('请填写证明人电话');return;}
      if(mode!=='lost'){var li=document.createElement('li');li.textContent=document.getElementById('co').value+' · '+document.getElementById('role').value;document.getElementById('list').appendChild(li);}
      document.getElementById('dlg').style.display='none';};`;
  return { body, script };
}
const INTERNS = {
  name: '林晓舟',
  internships: [{ company: '青禾科技有限公司', role: '后端开发实习生' }, { company: '北辰数据', role: '数据分析实习生' }],
};

describe('add dialogs', () => {
  test('each entry is filled in the dialog, saved with its own 确定, and counted once the list grew', async () => {
    const { body, script } = dialogPage('ok');
    const { t, got } = await fillInline(body, script, { profile: INTERNS });
    try {
      assert.deepEqual(got.model.items, ['青禾科技有限公司 · 后端开发实习生', '北辰数据 · 数据分析实习生']);
      assert.deepEqual(got.clicks, { submit: 0, next: 0 });
      const dialogRows = got.rows.filter((r) => /第[12]条 · (公司名称|职位)/.test(r.text));
      assert.equal(dialogRows.length, 4);
      assert.ok(dialogRows.every((r) => r.state === '已填'), JSON.stringify(dialogRows));
    } finally { await t.close(); }
  });

  test('a dialog that stays open stops the later adds; they are reported 需补充 with the dialog reason; the alert is listed', async () => {
    const { body, script } = dialogPage('required');
    const { t, got } = await fillInline(body, script, { profile: INTERNS });
    try {
      assert.deepEqual(got.model.items, []);
      const skipped = got.rows.find((r) => r.text.includes('第2条 — 需补充'));
      assert.ok(skipped, JSON.stringify(got.rows));
      assert.match(skipped.text, /点了弹窗的「保存」后没关（可能有必填项没填），请补全后自己保存；添加后是弹窗：请先保存这一条，再点一次一键填写/);
      // The entry in the open dialog is not reported as filled.
      assert.ok(got.rows.filter((r) => /第1条 · (公司名称|职位)/.test(r.text)).every((r) => r.state === '不确定'));
      const listed = await t.page.evaluate(() => Array.from(document.querySelectorAll('[data-zorvel-dialogs] > div')).map((d) => d.textContent));
      assert.ok(listed.includes('提示：请填写证明人电话'), JSON.stringify(listed));
    } finally { await t.close(); }
  });

  test('a dialog that fades in: its fields are filled once the scan sees them, and both entries are stored', async () => {
    // Transparent for 1.2 s after it opened (the scan takes inputs in a transparent box for honeypots).
    const { body, script } = dialogPage('ok');
    const fade = "document.getElementById('add').addEventListener('click',function(){var d=document.getElementById('dlg');d.style.transition='none';d.style.opacity='0';" +
      "requestAnimationFrame(function(){requestAnimationFrame(function(){d.style.transition='opacity 1.2s steps(1,end)';d.style.opacity='1';});});});";
    const { t, got } = await fillInline(body, script + fade, { profile: INTERNS });
    try {
      assert.deepEqual(got.model.items, ['青禾科技有限公司 · 后端开发实习生', '北辰数据 · 数据分析实习生'], JSON.stringify(got.rows));
      assert.ok(got.rows.filter((r) => /第[12]条 · (公司名称|职位)/.test(r.text)).every((r) => r.state === '已填'), JSON.stringify(got.rows));
    } finally { await t.close(); }
  });

  test('a dialog reused for every entry: a later entry\'s failure is reported on that entry, never on the earlier one', async () => {
    // The site refuses the second role (its box empties itself), in the same box the first role went into.
    const { body, script } = dialogPage('ok');
    const refuse = "document.getElementById('role').addEventListener('input',function(e){if(/数据/.test(e.target.value))e.target.value='';});";
    const { t, got } = await fillInline(body, script + refuse, { profile: INTERNS });
    try {
      assert.deepEqual(got.model.items, ['青禾科技有限公司 · 后端开发实习生', '北辰数据 · ']);
      const row = (k, label) => got.rows.filter((r) => r.text.includes(`第${k}条 · ${label} — `));
      assert.deepEqual(row(1, '职位').map((r) => r.state), ['已填'], JSON.stringify(got.rows));
      assert.deepEqual(row(2, '职位').map((r) => r.state), ['不确定'], JSON.stringify(got.rows));
      assert.deepEqual([...row(1, '公司名称'), ...row(2, '公司名称')].map((r) => r.state), ['已填', '已填']);
    } finally { await t.close(); }
  });

  test('a dialog that closes without storing the entry: 不确定 "保存结果未确认", never 已填', async () => {
    const { body, script } = dialogPage('lost');
    const { t, got } = await fillInline(body, script, { profile: INTERNS });
    try {
      assert.deepEqual(got.model.items, []);
      const rows = got.rows.filter((r) => /第[12]条 · (公司名称|职位)/.test(r.text));
      assert.equal(rows.length, 4);
      assert.ok(rows.every((r) => r.state === '不确定' && r.text.includes('保存结果未确认')), JSON.stringify(rows));
    } finally { await t.close(); }
  });
});

describe('review panel, headline and self-test', () => {
  test('rows are text, sorted 需补充, 不确定, 未填, 已填; a row pressed focuses its field; ✕ keeps the outlines', async () => {
    const t = await newPage(browser, { pages: { '/index.html': page(item('姓名', '<input id="a" data-zorvel-id="w1">')) } });
    try {
      await t.page.addScriptTag({ content: injectionScript({}) });
      await t.page.evaluate(() => {
        window.scrollTo(0, 0);
        window.__zorvelExec.renderReview({
          headline: '<b>头</b>', counts: { '已填': 1, '需补充': 1 },
          colors: window.__zorvelCore.COLORS,
          items: [
            { id: 'w1', label: '姓名', section: '', state: '已填', reason: '', needCheck: true },
            { id: 'x', label: '<img src=x onerror="window.__xss=1">', section: '基本', state: '需补充', reason: '<i>缺</i>' },
            { id: 'y', label: '', section: '', state: '未填', reason: '' },
          ],
        });
      });
      // A row acts for a person's press only (a page script's click does nothing).
      await t.page.locator('#zorvel-review [data-zorvel-row]').nth(2).click();
      const r = await t.page.evaluate(() => {
        const panel = document.getElementById('zorvel-review');
        const rows = Array.from(panel.querySelectorAll('[data-zorvel-row]')).map((d) => d.textContent);
        const host = document.getElementById('a').closest('.form-item');
        const focused = document.activeElement && document.activeElement.id;
        panel.querySelector('[data-zorvel-close]').click();
        return {
          rows, focused, head: panel.firstChild.textContent, tags: panel.querySelectorAll('img,i').length,
          legend: Array.from(panel.querySelectorAll('[data-zorvel-count]')).map((s) => s.textContent),
          gone: !document.getElementById('zorvel-review'), outline: host.style.outline,
        };
      });
      assert.deepEqual(r, {
        rows: ['● 基本 · <img src=x onerror="window.__xss=1"> — 需补充（<i>缺</i>）', '● (无标签) — 未填', '★ ● 姓名 — 已填'],
        focused: 'a', head: '<b>头</b>', tags: 0,
        legend: ['● 已填 1', '● 未填 0', '● 需补充 1', '● 不确定 0'],
        gone: true, outline: 'rgb(30, 142, 62) solid 2px',
      });
    } finally { await t.close(); }
  });

  // With the AI on, the per-field agent's model is switched off with the plan's reason, and the
  // headline says so.
  test('headline: AI off reads "AI 未启用"; AI on without its module reads the unavailable form', async () => {
    for (const [on, want] of [[false, /^AI 未启用，按规则填写。已填 1 /], [true, /^AI 计划不可用（ai-unavailable），已按规则填写。逐栏 AI 已停用（ai-unavailable），其余按规则。已填 1 /]]) {
      const t = await newPage(browser, { pages: { '/index.html': page(item('姓名')) } });
      try {
        await t.page.addScriptTag({ content: injectionScript({}) + NATIVE_STUB });
        const r = await t.page.evaluate(async (aiOn) => {
          window.__zorvelAiOn = aiOn;
          window.__zorvelAI = aiOn ? {} : undefined;
          const res = await window.__zorvelExec.fillPage({ name: '林晓舟' });
          return { head: res.summary.headline, ai: res.ai.state, agent: res.agent };
        }, on);
        assert.match(r.head, want);
        assert.equal(r.ai, on ? 'failed' : 'off');
        // A plan that could not be had counts as a dead model: the per-field agent asks nothing either.
        assert.deepEqual(r.agent, { steps: 0, calls: 0, cost: 0, disabled: on ? 'ai-unavailable' : '', fields: 0, ok: 0 });
      } finally { await t.close(); }
    }
  });

  test('self-test: js steps run only inside it; its check decides; a fill case reports counts', async () => {
    const t = await newPage(browser, { pages: { '/index.html': page(item('姓名', '<input id="n">')) } });
    try {
      await t.page.addScriptTag({ content: injectionScript({}) + NATIVE_STUB });
      const r = await t.page.evaluate(async () => {
        const X = window.__zorvelExec;
        const outside = await X.run({ op: 'js', code: 'window.__ran = 1' }, {});
        const a = await X.selftest({ id: 'js', actions: [{ op: 'js', code: 'window.__ran = 2' }], check: 'JSON.stringify({ok: window.__ran === 2})' }, {});
        const b = await X.selftest({ id: 'bad-check', actions: [], check: 'throw new Error("boom")' }, {});
        const c = await X.selftest({ id: 'expect', actions: [{ op: 'click', target: { sel: 'button' } }], expect_reason: 'not-found', check: '"{\\"ok\\":true}"' }, {});
        const d = await X.selftest({ id: 'page', fill_page: true, check: 'JSON.stringify({ok: document.getElementById("n").value === "林晓舟"})' }, { name: '林晓舟' });
        return { outside: outside.reason, a: [a.ok, a.steps.length, a.native], b: [b.ok, b.check.err], c: c.ok, d: [d.id, d.ok, d.counts['已填'], d.adds] };
      });
      assert.deepEqual(r, {
        outside: 'js-step-selftest-only', a: [true, 1, false], b: [false, 'boom'],
        c: true, d: ['page', true, 1, 0],
      });
    } finally { await t.close(); }
  });
});

describe('typed date boxes read back from the control\'s own model', () => {
  // A picker box in the manner of the libraries: focus opens a panel of day cells; change parses the
  // typed text into the model only when it is a whole date of the box's format (a two-box range only
  // once both ends are in); a press outside closes the panel and the boxes show the model again.
  const picker = (id, ph) => `<div class="date-editor"><input id="${id}" placeholder="${ph}"></div>`;
  const script = (fmt) => `var model={birth:'',start:'',end:''};var RE=${fmt};
    var panel=document.createElement('div');panel.className='picker-panel';panel.style.cssText='position:absolute;display:none;background:#fff';
    panel.innerHTML='<table><tr>'+Array.from({length:28},function(_,i){return '<td>'+(i+1)+'</td>';}).join('')+'</tr></table>';document.body.appendChild(panel);
    function show(){['birth','start','end'].forEach(function(k){document.getElementById(k).value=model[k];});}
    var typed={};
    ['birth','start','end'].forEach(function(k){var el=document.getElementById(k);
      el.addEventListener('focus',function(){panel.style.display='block';});
      el.addEventListener('change',function(){typed[k]=el.value;
        if(k==='birth'){if(RE.test(el.value))model.birth=el.value;}
        else if(RE.test(typed.start||'')&&RE.test(typed.end||'')){model.start=typed.start;model.end=typed.end;}});});
    document.addEventListener('mousedown',function(e){if(!panel.contains(e.target)&&!/^(birth|start|end)$/.test(e.target.id||'')){panel.style.display='none';show();}});
    window.__model=function(){return model;};`;
  const body = item('出生日期', picker('birth', '选择日期')) + '<h3>教育经历</h3>' +
    item('在校时间', '<div class="el-range-editor">' + '<input id="start" placeholder="开始月份"><span>至</span><input id="end" placeholder="结束月份"></div>') + BUTTONS;
  const PROFILE = { name: '林晓舟', birth: '2002-03-14', education: [{ school: '示例大学', start: '2023-09', end: '2026-06' }] };

  test('a box that takes the text: 已填, both ends of a range typed by the start; one that keeps the text with an empty model: cleared, never 已填', async () => {
    for (const [fmt, want, filled] of [
      ['/^\\d{4}-\\d{2}(-\\d{2})?$/', { birth: '2002-03-14', start: '2023-09', end: '2026-06' }, true],
      ['/^never$/', { birth: '', start: '', end: '' }, false],
    ]) {
      const { t, got } = await fillInline(body, script(fmt), { profile: PROFILE });
      try {
        assert.deepEqual(got.model, want, JSON.stringify(got.rows));
        const shown = await t.page.evaluate(() => ['birth', 'start', 'end'].map((k) => document.getElementById(k).value));
        assert.deepEqual(shown, filled ? ['2002-03-14', '2023-09', '2026-06'] : ['', '', '']);
        const rows = got.rows.filter((r) => /出生日期|在校时间/.test(r.text));
        assert.ok(rows.length >= 2, JSON.stringify(got.rows));
        assert.ok(rows.every((r) => (r.state === '已填') === filled), JSON.stringify(rows));
      } finally { await t.close(); }
    }
  });
});

describe('cascaders and multi-selects, by rules and with the per-field agent', () => {
  // A cascader (columns of options in a popper; a branch opens its children, a leaf sets the model
  // and closes) and a multi-select (each option toggles; the control shows its picks as plain text,
  // no tag with a close mark; with marks, a chosen option carries the class selected). preset: the
  // multi-select's picks before the fill.
  const script = (tree, { marks = true, preset = [], wrap = false } = {}) => `var model={city:[],expected_city:${JSON.stringify(preset)}};var tree=${JSON.stringify(tree)};var marks=${marks};
    var pop=document.createElement('div');pop.className='cascader-popper';pop.style.cssText='position:absolute;top:120px;left:130px;background:#fff;display:none';document.body.appendChild(pop);
    function col(items,path){var ul=document.createElement('ul');ul.className='cascader-menu';var box=ul;
      if(${wrap}){box=document.createElement('div');box.className='menu-items';ul.appendChild(box);}
      items.forEach(function(it){var li=document.createElement('li');li.className='cascader-node';li.textContent=it.label;
      li.onclick=function(){var p=path.concat(it.label);while(ul.nextSibling)pop.removeChild(ul.nextSibling);
        if(it.children)pop.appendChild(col(it.children,p));else{model.city=p;pop.style.display='none';document.getElementById('cityShow').textContent=p.join(' / ');}};box.appendChild(li);});return ul;}
    document.getElementById('city').onclick=function(){pop.innerHTML='';pop.appendChild(col(tree,[]));pop.style.display='block';};
    var drop=document.createElement('ul');drop.className='select-dropdown is-multiple';drop.style.cssText='position:absolute;top:160px;left:130px;background:#fff;display:none';document.body.appendChild(drop);
    ['北京','上海','杭州','深圳'].forEach(function(n){var li=document.createElement('li');li.className='select-option';li.textContent=n;li.onclick=function(){
      var i=model.expected_city.indexOf(n);if(i<0)model.expected_city.push(n);else model.expected_city.splice(i,1);show();};drop.appendChild(li);});
    function show(){Array.prototype.forEach.call(drop.children,function(li){li.className='select-option'+(marks&&model.expected_city.indexOf(li.textContent)>=0?' selected':'');});
      document.getElementById('tags').textContent=model.expected_city.join(' ');}show();
    document.getElementById('multi').onclick=function(){drop.style.display='block';};
    document.addEventListener('mousedown',function(e){if(!drop.contains(e.target)&&!document.getElementById('multi').contains(e.target))drop.style.display='none';});
    window.__model=function(){return model;};`;
  const body = item('现居城市', '<div class="cascader" id="city"><input readonly placeholder="请选择"><span id="cityShow"></span></div>') +
    item('期望城市', '<div class="select select-multiple" id="multi"><span id="tags"></span><input readonly placeholder="请选择"></div>') + BUTTONS;
  const TREE = [{ label: '浙江省', children: [{ label: '杭州市' }, { label: '宁波市' }] }, { label: '江苏省', children: [{ label: '南京市' }] }];
  const TWO = [{ label: '华北', children: [{ label: '北京(华北)' }] }, { label: '华东', children: [{ label: '北京(华东)' }] }];
  const RULES = { name: 'rules only', bundle: RULES_ONLY };
  const AGENT = { name: 'with the agent', bundle: undefined };
  // The agent picks 上海 before it finds no 成都; a failed run takes its own picks back (the option
  // clicked again, by its chosen mark or, without marks, by what the closed control shows), leaves
  // what the control held before, and says nothing about a value left in the control.
  const cases = [
    ['the leaf under its one branch; every wanted option', TREE, { city: '杭州', expected_city: ['上海', '杭州'] }, {}, { city: ['浙江省', '杭州市'], expected_city: ['上海', '杭州'] }],
    ['the leaf under its one branch, each column\'s options in a box of their own', TREE, { city: '杭州', expected_city: ['上海', '杭州'] }, { wrap: true }, { city: ['浙江省', '杭州市'], expected_city: ['上海', '杭州'] }],
    ['two branches match: none; an option missing: none of them', TWO, { city: '北京', expected_city: ['上海', '成都'] }, {}, { city: [], expected_city: [] }],
    ['an option missing, options without a chosen mark: none of them', TWO, { city: '北京', expected_city: ['上海', '成都'] }, { marks: false }, { city: [], expected_city: [] }],
    ['an option missing: what the control held before stays, nothing more', TWO, { city: '北京', expected_city: ['上海', '成都'] }, { preset: ['北京'] }, { city: [], expected_city: ['北京'] }],
  ];
  for (const [name, tree, prof, opts, want] of cases) {
    for (const run of [RULES, AGENT]) {
      test(`${name} (${run.name})`, async () => {
        const { t, got } = await fillInline(body, script(tree, opts), { profile: { name: '林晓舟', ...prof }, bundle: run.bundle });
        try {
          assert.deepEqual(got.model, want, JSON.stringify(got.rows));
          assert.deepEqual(got.clicks, { submit: 0, next: 0 });
          for (const [label, key] of [['现居城市', 'city'], ['期望城市', 'expected_city']]) {
            const row = got.rows.find((r) => r.text.includes(label + ' — '));
            const filled = key === 'city' ? want.city.length > 0 : want.expected_city.length === prof.expected_city.length;
            assert.equal(row?.state === '已填', filled, JSON.stringify(row));
            assert.doesNotMatch(row.text, /控件里留有值/, JSON.stringify(row));
          }
          const shown = await t.page.evaluate(() => document.getElementById('tags').textContent);
          assert.equal(shown, want.expected_city.join(' '));
        } finally { await t.close(); }
      });
    }
  }
});

describe('radio groups', () => {
  // iView's markup: each item carries a group class of its own, the radios have no value, and the
  // group takes the model from whichever radio fires change.
  const ivuRadios = (labels) => '<div class="ivu-radio-group" id="g">' + labels.map((l) =>
    `<label class="ivu-radio-wrapper ivu-radio-group-item"><span class="ivu-radio"><input type="radio" class="ivu-radio-input" name="ivuRadioGroup_1"></span>${l}</label>`).join('') + '</div>';
  const script = `window.__gender='';document.getElementById('g').addEventListener('change',function(ev){window.__gender=ev.target.closest('label').textContent.trim();});
    window.__model=function(){return {gender:window.__gender};};`;
  test('a group whose items carry a group class is picked by the profile value; one it lacks is left empty, never set', async () => {
    for (const [profile, want, state] of [
      [{ name: '林晓舟', gender: '女' }, '女', '已填'],
      [{ name: '林晓舟', gender: '其他' }, '', null],
    ]) {
      const { t, got } = await fillInline(item('姓名') + item('性别', ivuRadios(['男', '女'])) + BUTTONS, script, { profile });
      try {
        assert.equal(got.model.gender, want, JSON.stringify(got.rows));
        const row = got.rows.find((r) => r.text.includes('性别'));
        if (state) assert.equal(row?.state, state, JSON.stringify(got.rows));
        else assert.notEqual(row?.state, '已填', JSON.stringify(got.rows));
      } finally { await t.close(); }
    }
  });
});

describe('radio groups of ARIA radios', () => {
  // vant's markup: a radiogroup of divs with role radio, an icon and a label span; a click checks one.
  const group = '<div role="radiogroup" class="van-radio-group" id="g">' + ['男', '女'].map((l) =>
    `<div role="radio" class="van-radio" aria-checked="false"><div class="van-radio__icon"><i class="van-icon"></i></div><span class="van-radio__label">${l}</span></div>`).join('') + '</div>';
  const script = `document.querySelectorAll('[role=radio]').forEach(function(r){r.addEventListener('click',function(){
    document.querySelectorAll('[role=radio]').forEach(function(o){o.setAttribute('aria-checked',String(o===r));});});});
    window.__model=function(){var c=document.querySelector('[role=radio][aria-checked=true]');return {gender:c?c.textContent.trim():''};};`;
  test('the profile value is picked among the group\'s ARIA radios', async () => {
    const { t, got } = await fillInline(item('姓名') + item('性别', group) + BUTTONS, script, { profile: { name: '林晓舟', gender: '女' } });
    try {
      assert.equal(got.model.gender, '女', JSON.stringify(got.rows));
      assert.equal(got.rows.find((r) => r.text.includes('性别'))?.state, '已填', JSON.stringify(got.rows));
    } finally { await t.close(); }
  });
});

describe('controls with no native input', () => {
  // Plain markup of the class, no library: a select drawn as a focusable box with neither an input
  // nor a role (its list opens on a click; one kind toggles several picks and shows them as
  // text); ARIA check boxes named by aria-labelledby; a native select hidden by the script that
  // draws a text box over a list of its options beside it (the drawing writes the select).
  const box = (id, shown, extra = '') => `<div class="pick${extra}" tabindex="0" id="${id}" style="display:inline-block;width:200px;height:28px;border:1px solid #ccc"><span id="${id}Shown">${shown}</span></div>`;
  const checks = ['宣讲会', '官网'].map((l, i) => `<div role="checkbox" tabindex="0" aria-checked="false" aria-labelledby="c${i}"><span class="mark"></span><span id="c${i}">${l}</span></div>`).join('');
  const drawn = '<span><select id="nat" style="display:none"><option value="">请选择或搜索</option><option value="汉族">汉族</option><option value="回族">回族</option></select>' +
    '<div class="drawn"><div class="shown"><input type="text" id="natBox" placeholder="请选择或搜索"></div><dl id="natList" style="display:none;position:absolute;background:#fff">' +
    '<dd data-v="">请选择或搜索</dd><dd data-v="汉族">汉族</dd><dd data-v="回族">回族</dd></dl></div></span>';
  const body = item('姓名') + item('政治面貌', box('pol', '请选择')) + item('期望城市', box('cities', '可多选', ' multiple')) +
    item('信息来源', `<div>${checks}</div>`) + item('民族', drawn) + BUTTONS;
  const script = `var model={political:'',expected_city:[]};
    function list(id,items,multi){var ul=document.createElement('ul');ul.style.cssText='position:absolute;background:#fff;display:none;margin:0';document.body.appendChild(ul);
      items.forEach(function(n){var li=document.createElement('li');li.textContent=n;li.onclick=function(){
        if(multi){var i=model[id].indexOf(n);if(i<0)model[id].push(n);else model[id].splice(i,1);}else{model[id]=n;ul.style.display='none';}
        document.getElementById(id==='political'?'polShown':'citiesShown').textContent=multi?model[id].join(' '):n;};ul.appendChild(li);});return ul;}
    var pl=list('political',['中共党员','共青团员','群众'],false),cl=list('expected_city',['北京','上海','杭州'],true);
    function opener(boxId,ul){var b=document.getElementById(boxId);b.onclick=function(){var r=b.getBoundingClientRect();ul.style.left=r.left+'px';ul.style.top=(r.bottom+window.scrollY)+'px';ul.style.display='block';};
      document.addEventListener('mousedown',function(e){if(!ul.contains(e.target)&&!b.contains(e.target))ul.style.display='none';});}
    opener('pol',pl);opener('cities',cl);
    document.querySelectorAll('[role=checkbox]').forEach(function(c){c.onclick=function(){c.setAttribute('aria-checked',String(c.getAttribute('aria-checked')!=='true'));};});
    var nb=document.getElementById('natBox'),nl=document.getElementById('natList'),ns=document.getElementById('nat');
    nb.onclick=function(){nl.style.display='block';};
    nl.querySelectorAll('dd').forEach(function(d){d.onclick=function(){ns.value=d.getAttribute('data-v');nb.value=d.getAttribute('data-v');nl.style.display='none';};});
    document.addEventListener('mousedown',function(e){if(!nl.contains(e.target)&&e.target!==nb)nl.style.display='none';});
    window.__model=function(){return {political:model.political,expected_city:model.expected_city.slice(),sources:Array.from(document.querySelectorAll('[role=checkbox][aria-checked=true]')).map(function(c){return c.textContent;}),nation:ns.value};};`;
  const PROFILE = { name: '林晓舟', political: '共青团员', expected_city: ['上海', '杭州'], nation: '回族' };
  test('each is taken as a field: the selects are picked through their drawing, the check boxes left to the person with a row each', async () => {
    const { t, got } = await fillInline(body, script, { profile: PROFILE });
    try {
      assert.deepEqual(got.model, { political: '共青团员', expected_city: ['上海', '杭州'], sources: [], nation: '回族' }, JSON.stringify(got.rows));
      assert.deepEqual(got.clicks, { submit: 0, next: 0 });
      const state = (label) => got.rows.filter((r) => r.text.includes(label + ' — ')).map((r) => r.state);
      for (const label of ['政治面貌', '期望城市', '民族']) assert.deepEqual(state(label), ['已填'], label + ': ' + JSON.stringify(got.rows));
      for (const label of ['宣讲会', '官网']) {
        const rows = got.rows.filter((r) => r.text.includes(label + ' — '));
        assert.equal(rows.length, 1, label + ': ' + JSON.stringify(got.rows));
        assert.notEqual(rows[0].state, '已填');
        assert.match(rows[0].text, /（.+）$/);
      }
    } finally { await t.close(); }
  });
});

describe('a select one types into to filter, which empties its box once an option is picked', () => {
  // The choice shows in an element of its own beside the emptied box; `takes` false: the page
  // drops the pick (the box emptied, nothing shown, nothing kept).
  const body = item('姓名') + item('民族', '<div class="chooser"><span id="shown"></span><input id="filter" placeholder="请选择民族"></div>') + BUTTONS;
  const script = (takes) => `var model={nation:''};var f=document.getElementById('filter');
    var ul=document.createElement('ul');ul.style.cssText='position:absolute;top:80px;left:130px;background:#fff;display:none;margin:0';document.body.appendChild(ul);
    f.addEventListener('input',function(){ul.innerHTML='';['汉族','回族','满族'].filter(function(n){return f.value&&n.indexOf(f.value)>=0;}).forEach(function(n){
      var li=document.createElement('li');li.textContent=n;li.onclick=function(){f.value='';ul.style.display='none';
        if(${takes}){model.nation=n;document.getElementById('shown').textContent=n;}};ul.appendChild(li);});ul.style.display=ul.children.length?'block':'none';});
    window.__model=function(){return model;};`;
  for (const [takes, want, filled] of [[true, '回族', true], [false, '', false]]) {
    test(takes ? 'the choice shown beside the box is read back: 已填' : 'a pick the page drops: never 已填', async () => {
      const { t, got } = await fillInline(body, script(takes), { profile: { name: '林晓舟', nation: '回族' } });
      try {
        assert.equal(got.model.nation, want, JSON.stringify(got.rows));
        const row = got.rows.find((r) => r.text.includes('民族 — '));
        assert.equal(row?.state === '已填', filled, JSON.stringify(got.rows));
      } finally { await t.close(); }
    });
  }
});

describe('pages that fight the fill', () => {
  const PROFILE = { name: '林晓舟', phone: '13800001234', email: 'xiaozhou.lin@example.com' };
  const fields = item('姓名', '<input id="name">') + item('手机号码', '<input id="phone">') + item('邮箱', '<input id="email">');
  const model = "window.__model=function(){return {name:document.getElementById('name').value,phone:document.getElementById('phone').value,email:document.getElementById('email').value}};";
  const cases = [
    ['handlers that throw', model + "document.addEventListener('input',function(){throw new Error('page bug')});document.addEventListener('change',function(){throw new Error('page bug 2')});"],
    ['the page removes the button while the fill runs', model + "document.addEventListener('input',function(){var b=document.getElementById('zorvel-fill-btn');if(b)b.remove();});"],
    ['a replaced HTMLInputElement.prototype.value', model + "var d=Object.getOwnPropertyDescriptor(HTMLInputElement.prototype,'value');Object.defineProperty(HTMLInputElement.prototype,'value',{configurable:true,get:function(){return d.get.call(this);},set:function(v){d.set.call(this,String(v).split('').reverse().join(''));}});"],
    ['a login dialog opens mid-fill', model + "var shown=false;document.addEventListener('input',function(){if(shown)return;shown=true;var d=document.createElement('div');d.className='dlg';d.setAttribute('role','dialog');d.innerHTML='<h3>登录</h3><div class=\"form-item\"><label>手机号</label><input id=\"lp\"></div><div class=\"form-item\"><label>验证码</label><input id=\"lc\"></div><input type=\"password\">';document.body.appendChild(d);});"],
  ];
  for (const [name, script] of cases) {
    test(name + ': the fill finishes, reports, and writes nothing wrong', async () => {
      const { t, got } = await fillInline('<form>' + fields + BUTTONS + '</form>', script, { profile: PROFILE });
      try {
        assert.deepEqual(got.clicks, { submit: 0, next: 0 });
        assert.match(got.toast, /^已填 \d+ 项/);
        for (const k of Object.keys(PROFILE)) {
          const v = got.model[k];
          assert.ok(v === '' || v === PROFILE[k], `${k} holds ${JSON.stringify(v)}`);
          const row = got.rows.find((r) => r.text.includes({ name: '姓名', phone: '手机号码', email: '邮箱' }[k] + ' — '));
          assert.equal(row.state === '已填', v === PROFILE[k], `${k}: ${row.text}`);
        }
        const login = await t.page.evaluate(() => {
          const lp = document.getElementById('lp');
          return lp ? [lp.value, document.getElementById('lc').value] : null;
        });
        if (login) assert.deepEqual(login, ['', '']);
      } finally { await t.close(); }
    });
  }
});

describe('a machine without trusted input', () => {
  // The native side as the client's: every "native" hook is answered with `reply` through the
  // bundle's callback, the way the client evaluates it, until stop().
  function answerNative(t, reply) {
    let answering = true;
    const done = (async () => {
      const answered = new Set();
      while (answering) {
        for (const h of t.hooks.filter((x) => x.action === 'native' && !answered.has(x.params.id))) {
          answered.add(h.params.id);
          await t.page.evaluate(([id, msg]) => window.__zorvelNativeDone(Number(id), false, msg), [h.params.id, reply]);
        }
        await new Promise((r) => setTimeout(r, 30));
      }
    })();
    return { stop() { answering = false; return done; } };
  }
  // The first field throws away what script events put in, so its script path fails and asks for
  // native typing.
  const body = '<form>' + item('姓名', '<input id="name">') + item('手机号码', '<input id="phone">') + item('邮箱', '<input id="email">') + BUTTONS + '</form>';
  const script = "document.getElementById('name').addEventListener('input',function(e){e.target.value='';});" +
    "window.__model=function(){return {name:document.getElementById('name').value,phone:document.getElementById('phone').value,email:document.getElementById('email').value}};";
  const profile = { name: '林晓舟', phone: '13800001234', email: 'xiaozhou.lin@example.com' };
  // [native reply, headline start, the first field's reason, phone and email filled]
  const cases = [
    ['unsupported-platform', /^AI 未启用，按规则填写。/, /失焦后回读不一致（已清空）/, true],
    ['tab-not-active', /^已暂停：目标标签不是当前标签。请保持本窗口在最前后再点一次。AI 未启用/, /tab-not-active（已清空）/, false],
  ];
  for (const [reply, head, why, rest] of cases) {
    test(`native reply ${reply}: ${rest ? 'the fill goes on by script events' : 'the fill stops there'}`, async () => {
      const t = await newPage(browser, { pages: { '/apply.html': page(body, script) }, path: '/apply.html' });
      const responder = answerNative(t, reply);
      try {
        await t.page.addScriptTag({ content: injectionScript(profile) });
        const got = await pressAndWait(t.page, 60000);
        assert.match(got.headline, head);
        assert.deepEqual(got.clicks, { submit: 0, next: 0 });
        // One request reached the native side: the answer is remembered (or latched) for the fill.
        assert.equal(t.hooks.filter((h) => h.action === 'native').length, 1);
        const want = rest ? { name: '', phone: profile.phone, email: profile.email } : { name: '', phone: '', email: '' };
        assert.deepEqual(got.model, want);
        const row = (label) => got.rows.find((r) => r.text.includes(label + ' — '));
        assert.match(row('姓名').text, why);
        assert.notEqual(row('姓名').state, '已填');
        assert.equal(row('手机号码').state === '已填', rest);
        assert.equal(row('邮箱').state === '已填', rest);
      } finally {
        await responder.stop();
        await t.close();
      }
    });
  }

  // A field the per-field agent may take over (a school name, typed with suggestions) whose script
  // path fails: the native side's refusal of the typing is the guard's word and stands, so the
  // agent does not try the field again; a machine without trusted input hands it to the agent.
  // [native reply, what the field's review reason must match, whether the agent took the field]
  const school = '<form>' + item('毕业院校', '<input id="school">') + BUTTONS + '</form>';
  const clears = "document.getElementById('school').addEventListener('input',function(e){if(!e.isTrusted)e.target.value='';});" +
    "window.__model=function(){return {school:document.getElementById('school').value}};";
  const refusals = [
    ['blocked-submit', /填写后回读不一致（blocked-submit（已清空））/, false],
    ['blocked-enter', /填写后回读不一致（blocked-enter（已清空））/, false],
    ['unsupported-platform', /^(?!.*失焦后回读不一致)/, true],
  ];
  for (const [reply, why, agentRan] of refusals) {
    test(`native reply ${reply} on a field the agent could take: ${agentRan ? 'the agent takes it' : 'it stays refused'}`, async () => {
      const t = await newPage(browser, { pages: { '/apply.html': page(school, clears) }, path: '/apply.html' });
      const responder = answerNative(t, reply);
      try {
        await t.page.addScriptTag({ content: injectionScript({ name: '林晓舟', school: '示例大学' }) });
        const got = await pressAndWait(t.page, 60000);
        const row = got.rows.find((r) => r.text.includes('毕业院校 — '));
        assert.match(row.text.split(' — ')[1], why);
        assert.notEqual(row.state, '已填');
        assert.equal(got.model.school, '');
      } finally {
        await responder.stop();
        await t.close();
      }
    });
  }
});

// ---- The harness itself ----------------------------------------------------------------------

describe('a page the harness cannot open', () => {
  // A listening fixture server left behind keeps the test file's process alive after its last test.
  const listening = () => process.getActiveResourcesInfo().filter((r) => r === 'TCPServerWrap').length;
  // A closed server leaves the list of active handles a turn of the event loop after its close.
  const backTo = async (n, ms = 2000) => {
    for (const end = Date.now() + ms; listening() !== n && Date.now() < end;) await new Promise((r) => setImmediate(r));
    return listening();
  };
  const cases = [
    ['an init script that is not there', { initScripts: ['tests/browser/fixtures/no-such-script.js'] }],
    ['a first load that fails', { pages: { '/index.html': '<p>hi</p>' }, contextOptions: { offline: true } }],
  ];
  for (const [name, options] of cases) {
    test(`${name}: the error comes through and no server is left listening`, async () => {
      const before = listening();
      await assert.rejects(newPage(browser, options));
      assert.equal(await backTo(before), before);
    });
  }
});
