// The adapters, one row per kind of control: each row is a small page of that kind, the action a
// plan gives it, the kind the adapters' tables choose for it, and what the page shows after the
// action ran. A fix for a page lands as a row under the kind it touches; a kind added to the
// tables without a row here fails the first test.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../support/chromium.mjs';
import { openForm } from './support/fill-page.mjs';
import { openWidgets } from './support/widgets.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const PROFILE = { name: '林晓舟', gender: '女', degree: '硕士', expected_city: '上海、杭州', education: [{ start: '2021-09', end: '2024-06', school: '示例大学' }], region: '浙江省/杭州市/西湖区' };

// A popup select of no library: a box that opens a list of options below it and shows the one
// clicked.
const POPUP = `<div id="ps" class="my-select" style="width:200px;border:1px solid #999;padding:4px"><input class="my-select-input" readonly placeholder="请选择"></div>
  <script>
  const box = document.querySelector('#ps input');
  ps.addEventListener('click', () => {
    if (document.querySelector('.my-select-dropdown')) return;
    const ul = document.createElement('ul');
    ul.className = 'my-select-dropdown';
    ul.style.cssText = 'position:absolute;top:40px;left:8px;width:200px;background:#fff;border:1px solid #999;margin:0;padding:0;list-style:none';
    for (const t of ['本科', '硕士', '博士']) {
      const li = document.createElement('li');
      li.className = 'my-select-option';
      li.textContent = t;
      li.addEventListener('click', (ev) => { ev.stopPropagation(); box.value = t; ul.remove(); });
      ul.appendChild(li);
    }
    document.body.appendChild(ul);
  });
  </script>`;
// A library's month picker (element-ui's widget page): a box that opens a panel of years and
// months of its own.
const WIDGETS = (lib) => ({ widgets: lib });
// A multi-select of no library: its list stays open, a click on an option toggles it, and the box
// shows every option chosen.
const MULTI = `<div id="ms" class="my-select is-multiple" style="width:240px;border:1px solid #999;padding:4px"><input readonly placeholder="请选择"></div>
  <script>
  const chosen = [];
  const mbox = document.querySelector('#ms input');
  ms.addEventListener('click', () => {
    if (document.querySelector('.my-select-dropdown')) return;
    const ul = document.createElement('ul');
    ul.className = 'my-select-dropdown';
    ul.style.cssText = 'position:absolute;top:40px;left:8px;width:240px;background:#fff;border:1px solid #999;margin:0;padding:0;list-style:none';
    for (const t of ['北京', '上海', '杭州']) {
      const li = document.createElement('li');
      li.className = 'my-select-option' + (chosen.includes(t) ? ' selected' : '');
      li.textContent = t;
      li.addEventListener('click', (ev) => {
        ev.stopPropagation();
        const at = chosen.indexOf(t);
        if (at >= 0) chosen.splice(at, 1); else chosen.push(t);
        li.classList.toggle('selected', at < 0);
        mbox.value = chosen.join('、');
      });
      ul.appendChild(li);
    }
    document.body.appendChild(ul);
  });
  document.addEventListener('click', (ev) => { if (!ms.contains(ev.target)) document.querySelector('.my-select-dropdown')?.remove(); });
  document.addEventListener('keydown', (ev) => { if (ev.key === 'Escape') document.querySelector('.my-select-dropdown')?.remove(); });
  </script>`;
// A suggestion box of no library (a school search): typing shows the page's own list of schools under the box, and
// the row clicked is the box's value. The profile's school stands on its own in one row only.
const SUGGEST = `<input id="sc" class="school-search" style="width:240px">
  <script>
  const sbox = document.getElementById('sc');
  sbox.addEventListener('input', () => {
    document.querySelector('.my-suggest-list')?.remove();
    if (!sbox.value) return;
    const ul = document.createElement('ul');
    ul.className = 'my-suggest-list';
    const r = sbox.getBoundingClientRect();
    ul.style.cssText = 'position:absolute;top:' + (r.bottom + scrollY) + 'px;left:' + r.left + 'px;width:240px;background:#fff;border:1px solid #999;margin:0;padding:0;list-style:none';
    for (const t of ['北京示例大学', '示例大学', '示例大学城市学院']) {
      const li = document.createElement('li');
      li.textContent = t;
      li.addEventListener('mousedown', (ev) => ev.preventDefault());
      li.addEventListener('click', () => { sbox.value = t; ul.remove(); });
      ul.appendChild(li);
    }
    document.body.appendChild(ul);
  });
  </script>`;
// A control that filters by what is typed into its own box: its list shows only once something is
// typed, with the options that hold the text.
const TYPED = `<div id="tf" class="my-search" style="width:200px"><input id="tfi" placeholder="输入学历"></div>
  <script>
  tfi.addEventListener('input', () => {
    document.querySelector('.my-search-list')?.remove();
    if (!tfi.value) return;
    const ul = document.createElement('ul');
    ul.className = 'my-search-list';
    ul.style.cssText = 'position:absolute;top:40px;left:8px;width:200px;background:#fff;border:1px solid #999;margin:0;padding:0;list-style:none';
    for (const t of ['本科', '硕士', '博士'].filter((x) => x.includes(tfi.value))) {
      const li = document.createElement('li');
      li.className = 'my-search-option';
      li.textContent = t;
      li.addEventListener('click', () => { tfi.value = t; ul.remove(); });
      ul.appendChild(li);
    }
    document.body.appendChild(ul);
  });
  </script>`;
// A month box a picker script of no library owns: it reads the box only from key events and draws
// the box from its own state once the box loses the focus, so a text set by script is dropped.
const OWNED_DATE = `<input id="od" placeholder="选择年月">
  <script>
  const obox = document.getElementById('od');
  let month = '';
  obox.addEventListener('keyup', () => { const m = /^(\\d{4})-(\\d{1,2})$/.exec(obox.value); month = m ? m[1] + '-' + m[2].padStart(2, '0') : ''; });
  obox.addEventListener('blur', () => { obox.value = month; });
  </script>`;
// A range of no library's script: a start and an end box side by side in one range picker; the
// start's action fills both from one profile entry.
const RANGE = `<div class="my-range-picker"><input id="rs" placeholder="开始时间"><span>至</span><input id="re" placeholder="结束时间"></div>`;
// A layer of the page's own over a mask: a search box and no list until something is typed, the
// rows that hold the text coming a moment later (as from a server); a row clicked is what the
// control shows.
const LAYER = `<div id="ol" class="pick-box" style="width:200px;border:1px solid #999;padding:4px;cursor:pointer">请选择</div>
  <script>
  const shut = () => document.querySelector('.my-mask')?.remove();
  ol.addEventListener('click', () => {
    if (document.querySelector('.my-mask')) return;
    const mask = document.createElement('div');
    mask.className = 'my-mask';
    mask.style.cssText = 'position:fixed;inset:0;background:rgba(0,0,0,.3)';
    mask.innerHTML = '<div class="my-sheet" style="position:absolute;top:60px;left:40px;width:260px;min-height:120px;background:#fff;padding:8px"><input class="my-sheet-q" placeholder="搜索"><button type="button" class="my-sheet-cancel">取消</button><div class="my-sheet-rows"></div></div>';
    mask.addEventListener('click', (ev) => { if (ev.target === mask) shut(); });
    mask.querySelector('.my-sheet-cancel').addEventListener('click', shut);
    const q = mask.querySelector('.my-sheet-q');
    q.addEventListener('input', () => setTimeout(() => {
      const rows = mask.querySelector('.my-sheet-rows');
      rows.textContent = '';
      for (const t of ['本科', '硕士', '硕士研究生', '博士'].filter((x) => q.value && x.includes(q.value))) {
        const row = document.createElement('div');
        row.className = 'my-sheet-row';
        row.textContent = t;
        row.addEventListener('click', () => { ol.textContent = t; shut(); });
        rows.appendChild(row);
      }
    }, 150));
    document.body.appendChild(mask);
  });
  document.addEventListener('keydown', (ev) => { if (ev.key === 'Escape') shut(); });
  </script>`;
const RADIOS = `<div id="g" class="radio-group"><label><input type="radio" name="g" value="男">男</label><label><input type="radio" name="g" value="女">女</label></div>`;

// kind, page, action, what the page shows afterwards (read in the page).
const ROWS = [
  ['select', 'native date', '<input type="month" id="m">',
    { op: 'select', target: { sel: '#m' }, value: '2021-09', source_ref: 'education[0].start' }, () => document.getElementById('m').value, '2021-09'],
  ['select', 'native select', '<select id="s"><option value="">请选择</option><option value="1">本科</option><option value="2">硕士</option></select>',
    { op: 'select', target: { sel: '#s' }, value: '硕士', source_ref: 'degree' }, () => document.getElementById('s').value, '2'],
  ['select', 'named option', RADIOS,
    { op: 'select', kind: 'radio', target: { sel: '#g' }, option: { sel: '#g label:nth-child(2)' }, value: '女', source_ref: 'gender' },
    () => (document.querySelector('#g input:checked') || {}).value, '女'],
  ['select', 'radio group', RADIOS,
    { op: 'select', kind: 'radio', target: { sel: '#g' }, value: '女', source_ref: 'gender' }, () => (document.querySelector('#g input:checked') || {}).value, '女'],
  ['select', 'popup select', POPUP,
    { op: 'select', target: { sel: '#ps' }, value: '硕士', source_ref: 'degree' }, () => document.querySelector('#ps input').value, '硕士'],
  ['select', 'date popup', WIDGETS('element-ui'),
    { op: 'select', target: { sel: '.el-date-editor--month input', nth: 0 }, value: '2021-09', source_ref: 'education[0].start' }, () => window.app.form.start, '2021-09'],
  ['opened', 'multi-select', MULTI,
    { op: 'select', target: { sel: '#ms' }, value: '上海、杭州', source_ref: 'expected_city' }, () => document.querySelector('#ms input').value, '上海、杭州'],
  ['opened', 'cascader', WIDGETS('element-ui'),
    { op: 'select', target: { sel: '.el-cascader' }, value: '浙江省/杭州市/西湖区', source_ref: 'region' }, () => window.app.form.area.join('/'), '浙江省/杭州市/西湖区'],
  ['filter', 'typed filter', TYPED,
    { op: 'select', target: { sel: '#tf' }, value: '硕士', source_ref: 'degree' }, () => document.getElementById('tfi').value, '硕士'],
  ['filter', 'option layer', LAYER,
    { op: 'select', target: { sel: '#ol' }, value: '硕士', source_ref: 'degree' }, () => document.getElementById('ol').textContent, '硕士'],
  ['fill', 'native date', '<input type="month" id="m">',
    { op: 'fill', target: { sel: '#m' }, value: '2021-09', source_ref: 'education[0].start' }, () => document.getElementById('m').value, '2021-09'],
  ['fill', 'range pair', RANGE,
    { op: 'fill', target: { sel: '#rs' }, value: '2021-09', source_ref: 'education[0].start' },
    () => document.getElementById('rs').value + '|' + document.getElementById('re').value, '2021-09|2024-06'],
  ['fill', 'picker-owned date box', OWNED_DATE,
    { op: 'fill', target: { sel: '#od' }, value: '2021-09', source_ref: 'education[0].start' }, () => document.getElementById('od').value, '2021-09'],
  ['fill', 'suggestion box', SUGGEST,
    { op: 'fill', target: { sel: '#sc' }, value: '示例大学', source_ref: 'education[0].school' }, () => document.getElementById('sc').value, '示例大学'],
  ['fill', 'plain box', '<input id="n">',
    { op: 'fill', target: { sel: '#n' }, value: '林晓舟', source_ref: 'name' }, () => document.getElementById('n').value, '林晓舟'],
];

// A row's page: its markup, or a widget page of a component library.
async function withPage(body, fn) {
  const t = body.widgets ? await openWidgets(browser, body.widgets)
    : await openForm(browser, { pages: { '/index.html': `<!doctype html><meta charset="utf-8"><body>${body}</body>` } });
  try { return await fn(t); } finally { await t.close(); }
}

test('every kind of control the adapters\' tables name has its row here', async () => {
  await withPage('', async (t) => {
    const kinds = await t.page.evaluate(() => window.__zorvelExec._runner.controlKinds());
    const rowsOf = (op) => ROWS.filter((r) => r[0] === op).map((r) => r[1]);
    assert.deepEqual({ select: [...kinds.select].sort(), opened: [...kinds.opened].sort(), filter: [...kinds.filter].sort(), text: [...kinds.text].sort() },
      { select: rowsOf('select').sort(), opened: rowsOf('opened').sort(), filter: rowsOf('filter').sort(), text: rowsOf('fill').sort() });
  });
});

describe('each kind of control: chosen by its row of the tables, filled, read back', () => {
  for (const [op, kind, body, action, shown, want] of ROWS) {
    test(`${op}: ${kind}`, async () => {
      await withPage(body, async (t) => {
        const r = await t.page.evaluate(async ({ action, profile, shown, op }) => {
          const exec = window.__zorvelExec;
          // The kind is told with the profile in hand, as the fill tells it (a range's end comes from it).
          exec._runner.setRawProfile(profile);
          // A kind told apart by what the popup's open shows (or by how an option the open did not
          // show is looked for) is read from an open of its own.
          const chosen = op === 'opened' ? await exec._runner.openedKind(action)
            : op === 'filter' ? await exec._runner.filterKind(action) : exec._runner.controlKind(action);
          const result = await exec.run(action, profile);
          return { chosen, result, shown: (0, eval)('(' + shown + ')')() };
        }, { action, profile: PROFILE, shown: shown.toString(), op });
        assert.equal(r.chosen, kind);
        assert.equal(r.result.ok, true, JSON.stringify(r.result));
        assert.equal(r.shown, want);
      });
    });
  }
});
