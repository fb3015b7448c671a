// The action runner in Chromium on small inline pages: the one click guard, the native bridge, its
// abort latch and its memory of a machine without trusted input, typed text and its suggestions, adds and their dialogs, "present" boxes, native date
// inputs, selects, and the date pick's clearing and range rules.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../support/chromium.mjs';
import { openForm, PROFILE } from './support/fill-page.mjs';
import { openWidgets, runByLabel } from './support/widgets.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const page = (body) => `<!doctype html><meta charset="utf-8"><body>${body}
<script>
window.__clicks = [];
['pointerdown', 'mousedown', 'click'].forEach((t) => document.addEventListener(t, (e) => {
  const b = e.target.closest && e.target.closest('[data-t]');
  if (b) window.__clicks.push(t + ':' + b.getAttribute('data-t'));
}, true));
</script></body>`;

async function withPage(body, fn) {
  const t = await openForm(browser, { pages: { '/index.html': page(body) } });
  try { return await fn(t); } finally { await t.close(); }
}

// Runs fn(exec, runner, date) in the page; fn is a function text, so it may use the page's DOM.
const inPage = (t, fn, arg) => t.page.evaluate(async ({ src, arg }) => {
  const exec = window.__zorvelExec;
  return (0, eval)('(' + src + ')')(exec, exec._runner, exec._date, arg);
}, { src: fn.toString(), arg });

const unsupported = 'window.__asked = []; window.__zorvelNativeStub = (q) => { window.__asked.push(Object.fromEntries(q)); return { ok: false, msg: "unsupported-platform" }; };';

describe('the click guard', () => {
  test('submit, save, confirm and next-step controls are refused, blanks removed; list buttons pass', async () => {
    await withPage(`
      <button data-t="a">提 交</button><button data-t="b">确 定</button><button data-t="c">下一步</button>
      <a data-t="d" class="btn">保存</a><button data-t="e">Next</button><span role="button" data-t="f">立即申请</span>
      <button data-t="g">添加</button><button data-t="h">+ 新增</button><button data-t="i">保存本条</button>
      <button data-t="j">取消</button><button data-t="k">删除</button><button data-t="l">添加并保存</button>
      <button data-t="m" type="submit">搜索</button><div data-t="n" class="item">确定</div>
      <li data-t="o">硕士</li>`, async (t) => {
      const r = await inPage(t, (exec, R) => Object.fromEntries(Array.from(document.querySelectorAll('[data-t]'))
        .map((e) => [e.getAttribute('data-t'), R.clickRefusal(e)])));
      assert.deepEqual(r, {
        a: 'blocked-submit', b: 'blocked-save', c: 'blocked-submit', d: 'blocked-save', e: 'blocked-submit', f: 'blocked-submit',
        g: '', h: '', i: '', j: '', k: '', l: 'blocked-save', m: 'blocked-submit', n: '', o: '',
      });
      // A refused control receives no event at all, by any path.
      const sent = await inPage(t, async (exec, R) => {
        const out = [];
        for (const k of ['a', 'b', 'c', 'l']) {
          const e = document.querySelector(`[data-t="${k}"]`);
          out.push(R.synthClick(e), (await R.clickStep(e, null, 10)).reason);
        }
        return out;
      });
      assert.deepEqual(sent, [false, 'blocked-submit', false, 'blocked-save', false, 'blocked-submit', false, 'blocked-save']);
      assert.deepEqual(await t.page.evaluate(() => window.__clicks), []);
    });
  });

  test("a dialog's own save button and a date panel's own 确定 pass only with their allowance", async () => {
    await withPage(`
      <div role="dialog" class="el-dialog"><input><button data-t="x">取消</button><button data-t="ok" class="el-button--primary">确 定</button></div>
      <div class="el-picker-panel"><table><tr><td>1</td></tr></table><button data-t="p">确定</button></div>
      <button data-t="q">确定</button>`, async (t) => {
      const r = await inPage(t, (exec, R) => {
        const q = (k) => document.querySelector(`[data-t="${k}"]`);
        const dlg = document.querySelector('[role=dialog]');
        return [R.clickRefusal(q('ok')), R.clickRefusal(q('ok'), { save: dlg }), R.clickRefusal(q('p')),
          R.clickRefusal(q('p'), { panel: true }), R.clickRefusal(q('q'), { panel: true }), R.clickRefusal(q('q'), { save: dlg })];
      });
      assert.deepEqual(r, ['blocked-save', '', 'blocked-save', '', 'blocked-save', 'blocked-save']);
    });
  });

  test('run refuses a submit-like element and a save-like click; js steps ignore a page flag', async () => {
    await withPage(`<button id="s" data-t="s">提交申请</button><button id="v" data-t="v" class="x">保存草稿</button>`, async (t) => {
      const r = await inPage(t, async (exec) => {
        window.__zorvelSelftest = true;
        return [
          await exec.run({ op: 'click', target: { sel: '#s' } }, {}),
          await exec.run({ op: 'click', target: { sel: '#v' } }, {}),
          await exec.run({ op: 'add_entry', target: { sel: '#v' }, source_ref: 'education[0]' }, { education: [{ school: 'x' }] }),
          await exec.run({ op: 'js', code: 'window.__ran = 1' }, {}),
          window.__ran || 0,
        ];
      });
      assert.equal(r[0].reason, 'blocked-submit');
      assert.equal(r[1].reason, 'blocked-save');
      assert.equal(r[2].reason, 'blocked-save');
      assert.equal(r[3].reason, 'js-step-selftest-only');
      assert.equal(r[4], 0);
      assert.deepEqual(await t.page.evaluate(() => window.__clicks), []);
    });
  });

  test('controls that take a value are judged by their own words, acting controls by their id and class too', async () => {
    // A form named "apply" (ant-design-vue gives its inputs ids apply_<field>), option and radio
    // elements with such ids, and the buttons and clickable boxes that act.
    await withPage(`
      <form name="apply">
        <input data-t="text" id="apply_name" name="apply_name" value="submit">
        <textarea data-t="area" id="apply_desc"></textarea>
        <select data-t="sel" id="apply_city"><option>报名渠道一</option></select>
        <div data-t="trigger" class="ant-select apply-select"><span class="ant-select-selector"><input role="combobox" id="apply_political" readonly></span></div>
        <div data-t="group" id="apply_gender" class="ant-radio-group"><label data-t="radio"><input type="radio" name="g" value="男">男</label><label><input type="radio" name="g" value="女">女</label></div>
        <div role="listbox"><div data-t="opt" role="option" id="apply_city_list_0">上海</div></div>
        <input data-t="word" aria-label="Submit form">
        <button data-t="btn" type="button" id="apply-btn">Go</button>
        <div data-t="box" class="btn-submit">Go</div>
        <a data-t="link" id="apply">Go</a>
        <button data-t="inbtn" type="button"><span data-t="span" id="x">提交</span></button>
      </form>`, async (t) => {
      const r = await inPage(t, (exec) => Object.fromEntries(Array.from(document.querySelectorAll('[data-t]'))
        .map((e) => [e.getAttribute('data-t'), window.__zorvelCore.isSubmitLike(exec.describe(e))])));
      assert.deepEqual(r, {
        text: false, area: false, sel: false, trigger: false, group: false, radio: false, opt: false, word: true,
        btn: true, box: true, link: true, inbtn: true, span: true,
      });
      // The text box of such a form is filled, and its value read back.
      const f = await inPage(t, (exec) => exec.run({ op: 'fill', target: { sel: '#apply_name' }, value: '林晓雨', source_ref: 'name' }, { name: '林晓雨' }));
      assert.equal(f.ok, true, f.reason);
      assert.equal(await t.page.evaluate(() => document.getElementById('apply_name').value), '林晓雨');
    });
  });

  test("a form's 下一步 beside a list-picker is no pager: the pick fails and nothing outside the popup is clicked", async () => {
    // A year list without the wanted year, and the page's own next-step buttons (one even with a
    // "next" class) outside it.
    await withPage(`
      <div class="form-item"><label>毕业年份</label>
        <div class="my-select"><input id="y" readonly placeholder="请选择年份"></div></div>
      <div id="pop" class="my-dropdown" style="display:none;position:absolute;top:60px;left:0">
        <ul><li>2024</li><li>2025</li><li>2026</li></ul></div>
      <button data-t="n1" class="btn-next">下一步</button><span data-t="n2" class="pager-next">›</span>
      <script>document.getElementById('y').addEventListener('click', () => { document.getElementById('pop').style.display = 'block'; });</script>`,
    async (t) => {
      await t.page.evaluate(unsupported);
      const r = await inPage(t, (exec) => exec.run({ op: 'select', target: { sel: '#y' }, value: '2019-09', source_ref: 'education[1].start', kind: 'date' },
        { education: [{}, { start: '2019-09' }] }));
      assert.equal(r.ok, false);
      assert.match(r.reason, /日期面板\/列表里找不到「2019」/);
      assert.deepEqual(await t.page.evaluate(() => window.__clicks), []);
    });
  });
});

describe('the native bridge', () => {
  test('"unsupported-platform" is remembered: later requests answer at once, send nothing, and the fill is not stopped', async () => {
    await withPage(`<input id="a"><input id="b">`, async (t) => {
      const first = await inPage(t, async (exec, R) => {
        // The bridge's frames sit in closed shadow roots; the test keeps a handle on each root.
        const roots = [];
        const attach = Element.prototype.attachShadow;
        Element.prototype.attachShadow = function (o) { const r = attach.call(this, o); roots.push(r); return r; };
        window.__zorvelHookToken = 'feedfacefeedfacefeedfacefeedface';
        const p = R.nativeCall('type', document.getElementById('a'), { text: '示例 text' });
        Element.prototype.attachShadow = attach;
        // Other parts of the client draw in closed roots of their own too (a geometry probe): the
        // bridge's is the one that holds its frame.
        const frame = roots.map((r) => r.querySelector('iframe')).find(Boolean) || null;
        const src = frame && frame.getAttribute('src');
        const bar = !!document.getElementById('zorvel-native-notice');
        window.__zorvelNativeDone(99, true, 'stray');  // an id that is not pending is ignored
        window.__zorvelNativeDone(1, false, 'unsupported-platform');
        return { src, bar, r: await p };
      });
      assert.equal(first.r.ok, false);
      assert.equal(first.r.msg, 'unsupported-platform');
      const url = new URL(first.src, 'http://x');
      assert.equal(url.pathname, '/__desktop_hook__');
      assert.deepEqual([...url.searchParams.keys()], ['action', 'id', 'op', 'x', 'y', 'target_text', 'target_type', 'target_cls']);
      assert.equal(url.searchParams.get('op'), 'type');
      // The typed text travels only in the fragment, after the world's token, never to the server.
      assert.ok(url.hash.startsWith('#zt=feedfacefeedfacefeedfacefeedface&t='), url.hash);
      assert.equal(decodeURIComponent(url.hash.slice(url.hash.indexOf('&t=') + 3)), '示例 text');
      const later = await inPage(t, async (exec, R) => {
        const before = document.querySelectorAll('iframe').length;
        const attach = Element.prototype.attachShadow;
        let hosts = 0;
        Element.prototype.attachShadow = function (o) { hosts++; return attach.call(this, o); };
        const r = await R.nativeCall('click', document.getElementById('b'));
        // A click that needed trusted input says so in words.
        const c = await R.nativeClickClean(document.getElementById('b'));
        Element.prototype.attachShadow = attach;
        return { r, c, frames: document.querySelectorAll('iframe').length - before + hosts, latched: R.abortLatched(), off: R.nativeUnavailable() };
      });
      assert.deepEqual(later, {
        r: { ok: false, msg: 'unsupported-platform' }, c: { ok: false, msg: '需要真实输入' }, frames: 0, latched: '', off: 'unsupported-platform',
      });
      await t.server.waitForHook((h) => h.action === 'native');
      assert.equal(t.hooks.filter((h) => h.action === 'native').length, 1);
      assert.ok(t.hooks.every((h) => !h.url.includes('text') || !h.url.includes('示例')));
    });
  });

  test('a reply that means the page moved latches the abort; the next fill starts clear', async () => {
    // [native reply, latch afterwards, remembered as unavailable]
    const cases = [
      ['tab-not-active', 'tab-not-active', ''],
      ['window-not-front', 'window-not-front', ''],
      ['focus-lost', 'focus-lost', ''],
      ['unsupported-platform', '', 'unsupported-platform'],
      ['blocked-submit', '', ''],
    ];
    await withPage(`<input id="a">`, async (t) => {
      for (const [reply, latch, off] of cases) {
        const r = await inPage(t, async (exec, R, D, reply) => {
          R.clearAbort();
          const p = R.nativeCall('click', document.getElementById('a'));
          // The request number is the last one the bridge handed out: answer every pending id.
          for (let id = 1; id < 100; id++) window.__zorvelNativeDone(id, false, reply);
          const a = await p;
          const pb = R.nativeCall('click', document.getElementById('a'));
          for (let id = 1; id < 100; id++) window.__zorvelNativeDone(id, false, 'late');
          const b = await pb;
          return { a: a.msg, b: b.msg, latch: R.abortLatched(), off: R.nativeUnavailable() };
        }, reply);
        assert.deepEqual([reply, r.a, r.latch, r.off], [reply, reply, latch, off]);
        // After a latch or an "unsupported" reply the next request is answered on the page; else it
        // goes to the native side again.
        assert.equal(r.b, latch || off ? reply : 'late', reply);
      }
    });
  });

  test('covered, hidden and submit-like targets are answered on the page and latch nothing', async () => {
    await withPage(`<input id="c"><div style="position:fixed;inset:0;background:#fff"></div>
      <input id="h" style="visibility:hidden"><button id="s" type="submit">提交</button>`, async (t) => {
      const r = await inPage(t, async (exec, R) => [
        await R.nativeCall('click', document.getElementById('c')),
        await R.nativeCall('click', document.getElementById('h')),
        R.abortLatched(), document.querySelectorAll('iframe').length,
      ]);
      assert.deepEqual(r, [{ ok: false, msg: 'target-covered' }, { ok: false, msg: 'target-not-visible' }, '', 0]);
      const s = await inPage(t, async (exec, R) => {
        document.querySelector('div').remove();
        return R.nativeCall('click', document.getElementById('s'));
      });
      assert.deepEqual(s, { ok: false, msg: 'blocked-submit' });
    });
  });

  test('a text the page will not take falls to native typing, which this platform refuses: emptied, said so', async () => {
    // The page's framework throws away what script events put in.
    await withPage(`<div class="form-item"><label>姓名</label><input id="n"></div>
      <script>document.getElementById('n').addEventListener('input', (e) => { e.target.value = ''; });</script>`, async (t) => {
      await t.page.evaluate(unsupported);
      const r = await inPage(t, (exec) => exec.run({ op: 'fill', target: { sel: '#n' }, value: '林晓舟', source_ref: 'name' }, { name: '林晓舟' }));
      assert.equal(r.ok, false);
      assert.equal(r.method, 'native');
      assert.equal(r.reason, '失焦后回读不一致（已清空）');
      assert.equal(r.cleared, true);
      assert.equal(await t.page.evaluate(() => document.getElementById('n').value), '');
      assert.equal(await t.page.evaluate(() => document.getElementById('zorvel-native-notice')), null);
    });
  });
});

describe('typed text and its suggestions', () => {
  // An autocomplete whose suggestions the test sets; a click on one puts its text in.
  const suggestPage = (list) => `<div class="form-item"><label>学校</label>
    <input id="s" class="school-input"></div><ul id="sug" class="el-autocomplete-suggestion" style="display:none"></ul>
    <script>
      const inp = document.getElementById('s'), ul = document.getElementById('sug');
      inp.addEventListener('input', () => {
        ul.innerHTML = '';
        ${JSON.stringify(list)}.forEach((t) => { const li = document.createElement('li'); li.textContent = t; li.onclick = () => { inp.value = t; ul.style.display = 'none'; }; ul.appendChild(li); });
        ul.style.display = inp.value ? 'block' : 'none';
      });
    </script>`;
  const fill = (t) => inPage(t, async (exec) => {
    const r = await exec.run({ op: 'fill', target: { sel: '#s' }, value: '示例大学', source_ref: 'school', suggestWait: 600 }, { school: '示例大学' });
    return { r, value: document.getElementById('s').value };
  });
  const rows = [
    [['示例大学（Example University）'], true, '示例大学（Example University）', ''],
    [['示例大学城市学院'], false, '', '候选里没有和档案对应的项（已清空）'],
    [['示例大学（本部）', '示例大学（南校区）'], false, '', '候选里没有和档案对应的项（已清空）'],
    // mended: containment picked another school
    [['北京示例大学'], false, '', '候选里没有和档案对应的项（已清空）'],
  ];
  for (const [list, ok, value, reason] of rows) {
    test(`suggestions ${list.join(' / ')}`, async () => {
      await withPage(suggestPage(list), async (t) => {
        const { r, value: v } = await fill(t);
        assert.equal(r.ok, ok, JSON.stringify(r));
        assert.equal(v, value);
        assert.equal(r.reason, reason);
      });
    });
  }
});

describe('adds, dialogs and present boxes', () => {
  test('an add that opens a dialog marks it with its section and item', async () => {
    await withPage(`<h3>教育经历</h3><button id="add" data-t="add">+ 添加</button>
      <script>document.getElementById('add').onclick = () => setTimeout(() => {
        const d = document.createElement('div'); d.className = 'el-dialog'; d.setAttribute('role', 'dialog');
        d.innerHTML = '<input name="school"><input name="major"><button class="el-button--primary">确定</button><button>取消</button>';
        document.body.appendChild(d); }, 100);</script>`, async (t) => {
      const r = await inPage(t, async (exec) => {
        const out = await exec.run({ op: 'add_entry', target: { sel: '#add', sec: '教育经历' }, source_ref: 'education[1]' }, { education: [{}, { school: 'x' }] });
        const d = document.querySelector('[role=dialog]');
        return { ok: out.ok, modal: out.modal, added: out.added, sec: d.getAttribute('data-zorvel-sec'), entry: d.getAttribute('data-zorvel-entry'),
          save: exec._modal.modalSaveButton(d).textContent };
      });
      assert.deepEqual(r, { ok: true, modal: true, added: 2, sec: '教育经历', entry: '1', save: '确定' });
    });
  });

  test('a dialog save counts only when the list grew', async () => {
    // Two dialogs: one whose 确定 stores the entry, one whose 确定 closes without storing it.
    await withPage(`<ul id="list"><li>示例大学</li></ul>
      <div role="dialog" id="good"><input><button data-t="g">确定</button><button>取消</button></div>
      <div role="dialog" id="lost"><input><button data-t="l">确定</button></div>
      <script>
        document.querySelector('[data-t=g]').onclick = () => { document.getElementById('list').insertAdjacentHTML('beforeend', '<li>东湖理工学院</li>'); document.getElementById('good').remove(); };
        document.querySelector('[data-t=l]').onclick = () => { document.getElementById('lost').style.display = 'none'; };
      </script>`, async (t) => {
      const r = await inPage(t, async (exec, R) => {
        const count = () => document.querySelectorAll('#list li').length;
        return [await R.saveDialogEntry(document.getElementById('good'), count), await R.saveDialogEntry(document.getElementById('lost'), count)];
      });
      assert.deepEqual([r[0].ok, r[0].state], [true, '已填']);
      assert.deepEqual([r[1].ok, r[1].state, r[1].reason], [false, '不确定', '保存结果未确认']);
      assert.deepEqual((await t.page.evaluate(() => window.__clicks)).filter((c) => c.startsWith('click')), ['click:g', 'click:l']);
    });
  });

  test('modalSaveButton: the entry save, never a submit, never in a login box', async () => {
    await withPage(`
      <div role="dialog" id="a"><button>取消</button><button>确定</button></div>
      <div role="dialog" id="b"><button>取消</button><button>提交</button></div>
      <div role="dialog" id="c"><input type="password"><button>确定</button></div>
      <div role="dialog" id="d"><button class="btn">保 存</button><button class="btn btn-primary">完成</button></div>`, async (t) => {
      const r = await inPage(t, (exec) => ['a', 'b', 'c', 'd'].map((id) => {
        const b = exec._modal.modalSaveButton(document.getElementById(id));
        return b ? b.textContent : null;
      }));
      assert.deepEqual(r, ['确定', null, null, '完成']);
    });
  });

  test('present boxes: one is ticked; two are left with a note', async () => {
    await withPage(`
      <div role="dialog" id="one"><label><input type="checkbox" id="c1"> 至今</label></div>
      <div role="dialog" id="two"><label><input type="checkbox" id="c2">至今</label><label><input type="checkbox" id="c3">至今</label></div>`, async (t) => {
      const r = await inPage(t, async (exec, R) => {
        R.setRawProfile({ internships: [{ end: '至今' }, { end: '2024-08' }] });
        return {
          one: await R.tickPresent(document.getElementById('one'), 'internships', 0),
          two: await R.tickPresent(document.getElementById('two'), 'internships', 0),
          dated: await R.tickPresent(document.getElementById('one'), 'internships', 1),
          checked: ['c1', 'c2', 'c3'].map((id) => document.getElementById(id).checked),
        };
      });
      assert.deepEqual(r.one, { id: 'present:internships0', label: '第1条 · 至今', section: '', state: '已填', reason: '结束时间：至今（勾选）' });
      assert.deepEqual(r.two, { id: 'present:internships0', label: '第1条 · 至今', section: '', state: '不确定', reason: '有多个「至今」勾选框，请手动勾' });
      assert.equal(r.dated, null);
      assert.deepEqual(r.checked, [true, false, false]);
    });
  });
});

test('inline present boxes: the k-th box of a list stands for item k; only 至今 items are ticked', async () => {
  await withPage(`
    <h3 class="section-title">实习经历</h3>
    <div><input value="青禾科技有限公司"><label><input type="checkbox" id="i0">至今</label></div>
    <div><input value="北辰数据"><label><input type="checkbox" id="i1">至今</label></div>
    <div role="dialog"><label><input type="checkbox" id="dlg">至今</label></div>`, async (t) => {
    const r = await inPage(t, async (exec, R) => {
      R.setRawProfile({ internships: [{ end: '2025-09' }, { end: '至今' }] });
      const entries = await R.tickPresentInline();
      return { entries, checked: ['i0', 'i1', 'dlg'].map((id) => document.getElementById(id).checked) };
    });
    assert.deepEqual(r.entries, [{ id: 'present:internships1', label: 'internships 第2条 · 至今', section: '', state: '已填', reason: '结束时间：至今（勾选）' }]);
    assert.deepEqual(r.checked, [false, true, false]);
  });
});

describe('selects and native date inputs', () => {
  test('native selects: by text or value, format-checked; date and month inputs never get an invented day', async () => {
    await withPage(`
      <select id="deg"><option value="">请选择</option><option value="2">本科</option><option value="3">硕士/研究生</option></select>
      <input type="date" id="d"><input type="month" id="m">`, async (t) => {
      const r = await inPage(t, async (exec) => {
        const prof = { degree: '硕士/研究生', education: [{ start: '2021-09' }] };
        return {
          sel: await exec.run({ op: 'select', target: { sel: '#deg' }, value: '硕士/研究生', source_ref: 'degree' }, prof),
          selValue: document.getElementById('deg').value,
          date: await exec.run({ op: 'fill', target: { sel: '#d' }, value: '2021-09', source_ref: 'education[0].start' }, prof),
          month: await exec.run({ op: 'fill', target: { sel: '#m' }, value: '2021-09', source_ref: 'education[0].start' }, prof),
          values: [document.getElementById('d').value, document.getElementById('m').value],
        };
      });
      assert.equal(r.sel.ok, true, JSON.stringify(r.sel));
      assert.equal(r.selValue, '3');
      assert.deepEqual([r.date.ok, r.date.reason], [false, '日期框要到日，档案只有年月（不编造日），请手动选']);
      assert.deepEqual([r.month.ok, r.month.reason], [true, '']);
      assert.deepEqual(r.values, ['', '2021-09']);
    });
  });

  test('a popup option that holds a "/" is one option, not two levels (element-ui)', async () => {
    const t = await openWidgets(browser, 'element-ui');
    try {
      const [r] = await runByLabel(t.page, [{ label: '学位类型', op: 'select', value: '专业学位/工程硕士', source_ref: 'degree_kind' }],
        { ...PROFILE, degree_kind: '专业学位/工程硕士' });
      assert.equal(r.ok, true, JSON.stringify(r));
      assert.equal(await t.page.evaluate(() => window.app.form.degreeKind), '专业学位/工程硕士');
    } finally { await t.close(); }
  });

  test('find escapes a wid: a quote in it matches nothing and throws nothing', async () => {
    await withPage(`<input data-zorvel-id='w1"]'><input data-zorvel-id="w2">`, async (t) => {
      const r = await inPage(t, (exec) => [exec.find({ wid: 'w1"]' }) === document.querySelector('input'), exec.find({ wid: '"],*' })]);
      assert.deepEqual(r, [true, null]);
    });
  });
});

describe('date picks: clearing and ranges', () => {
  test('clearPick presses a clear button, never a clearfix box', async () => {
    await withPage(`<div class="picker"><div class="clearfix" data-t="fix"></div><input id="i" value="2020-01">
      <i class="picker-clear" data-t="clr" style="display:inline-block;width:10px;height:10px"></i></div>
      <script>document.querySelector('.picker-clear').onclick = () => { document.getElementById('i').value = ''; };
      document.querySelector('.clearfix').onclick = () => { document.getElementById('i').value = 'broken'; };</script>`, async (t) => {
      const r = await inPage(t, (exec, R, D) => D.clearPick(document.getElementById('i')));
      assert.equal(r, true);
      assert.deepEqual((await t.page.evaluate(() => window.__clicks)).filter((c) => c.startsWith('click')), ['click:clr']);
    });
  });

  test('two boxes sharing one picker popup that closes with an animation: the second is picked once the first one\'s popup is gone', async () => {
    // The popup stays shown for 400 ms after its 确认 (a slide-out); the second box, opened while it
    // still shows, would take its options for ones it showed before it opened.
    await withPage(`<div class="form-item"><label>入学时间</label><input id="a" readonly placeholder="请选择入学时间"></div>
      <div class="form-item"><label>毕业时间</label><input id="b" readonly placeholder="请选择毕业时间"></div>
      <div class="x-popup" id="pop" style="display:none;position:fixed;bottom:0;left:0;right:0;background:#fff">
        <div class="van-picker"><button id="ok">确认</button><ul id="ys" style="display:inline-block"></ul><ul id="ms" style="display:inline-block"></ul></div></div>
      <script>
        let target = null, y = null, m = null;
        const pop = document.getElementById('pop'), ys = document.getElementById('ys'), ms = document.getElementById('ms');
        for (let i = 2016; i <= 2027; i++) ys.insertAdjacentHTML('beforeend', '<li>' + i + '</li>');
        for (let i = 1; i <= 12; i++) ms.insertAdjacentHTML('beforeend', '<li>' + String(i).padStart(2, '0') + '</li>');
        ys.onclick = (e) => { y = e.target.textContent; };
        ms.onclick = (e) => { m = e.target.textContent; };
        for (const id of ['a', 'b']) document.getElementById(id).onclick = () => { target = document.getElementById(id); y = m = null; pop.style.display = 'block'; };
        document.getElementById('ok').onclick = () => { if (target && y && m) target.value = y + '-' + m; setTimeout(() => { pop.style.display = 'none'; }, 400); };
      </script>`, async (t) => {
      const r = await inPage(t, async (exec) => {
        const prof = { education: [{ start: '2019-09', end: '2023-06' }] };
        const one = (sel, value, ref) => exec.run({ op: 'select', target: { sel }, value, source_ref: ref, transform: 'date:YYYY-MM' }, prof);
        const a = await one('#a', '2019-09', 'education[0].start');
        const b = await one('#b', '2023-06', 'education[0].end');
        return { a: a.ok, b: b.ok, why: b.reason, values: [document.getElementById('a').value, document.getElementById('b').value] };
      });
      assert.deepEqual(r, { a: true, b: true, why: '', values: ['2019-09', '2023-06'] });
    });
  });

  test('a range whose end is 至今: only the start is tried, and no panel is left open half-picked (element-ui)', async () => {
    const t = await openWidgets(browser, 'element-ui');
    try {
      const prof = structuredClone(PROFILE);
      prof.internships[0].end = '至今';
      const [r] = await runByLabel(t.page, [{ label: '实习时间', op: 'select', value: '2025-07', source_ref: 'internships[0].start' }], prof);
      // element-ui drops a range that has only its start: the read-back says so, and the
      // control is empty, its panel closed.
      assert.equal(r.ok, false);
      assert.match(r.reason, /^日期回读对不上（显示「」，已清空）$/);
      const after = await t.page.evaluate(() => ({ panels: window.__zorvelExec._date.datePanels(null).length, model: window.app.form.range2 }));
      assert.deepEqual(after, { panels: 0, model: [] });
    } finally { await t.close(); }
  });

  test('a calendar with a year-month value fails without inventing a day, and is cleared (element-ui)', async () => {
    const t = await openWidgets(browser, 'element-ui');
    try {
      const [r] = await runByLabel(t.page, [{ label: '出生日期', op: 'select', value: '2002-03', source_ref: 'birth' }], { ...PROFILE, birth: '2002-03' });
      assert.equal(r.ok, false);
      assert.equal(r.reason, '面板要选到日，档案只有年月（不编造日）（已清空）');
      assert.equal(await t.page.evaluate(() => window.app.form.birth), '');
    } finally { await t.close(); }
  });
});
