// The fill's cost on long forms and long lists, counted rather than timed: how many times the scan
// and the fill's steps ask the engine about elements that cannot matter to the field at hand (the
// options of a closed native select, the items of the rest of a long form). A count that grows
// with the page for every field makes the fill's cost grow as the square of the form.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openForm } from './support/fill-page.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Counts the calls of the named Element methods, per tag of the element asked, from now on.
function countCalls(names) {
  window.__calls = {};
  names.forEach((name) => {
    const orig = Element.prototype[name];
    Element.prototype[name] = function (...args) {
      const k = `${name} ${this.tagName}`;
      window.__calls[k] = (window.__calls[k] || 0) + 1;
      return orig.apply(this, args);
    };
  });
}

describe('a native select of many thousand options', () => {
  const OPTIONS = 20000;
  const page = () => {
    let opts = '<option value="">请选择</option>';
    for (let i = 0; i < OPTIONS; i++) opts += `<option>候选学校${i}</option>`;
    return '<!doctype html><meta charset="utf-8"><style>.item{display:flex;gap:8px}</style><form>' +
      '<div class="item"><label>姓名</label><div><input type="text"></div></div>' +
      `<div class="item"><label>学校名称</label><div><select>${opts}</select></div></div></form>`;
  };

  test('the scan reads the select and its label without laying out its options one by one', async () => {
    const t = await openForm(browser, { pages: { '/index.html': page() } });
    try {
      await t.page.evaluate(countCalls, ['getClientRects', 'getBoundingClientRect']);
      const r = await t.page.evaluate(() => {
        const s = window.__zorvelExec.scan();
        const f = s.fields.find((x) => x.tag === 'select' || x.type === 'select' || (x.options || []).length > 2);
        return { label: f && f.label, options: f && f.options.length, calls: window.__calls };
      });
      assert.equal(r.label, '学校名称');
      assert.equal(r.options, OPTIONS + 1);
      const onOptions = Object.entries(r.calls).filter(([k]) => / OPTION$/.test(k)).reduce((n, [, v]) => n + v, 0);
      assert.ok(onOptions < 50, `the scan asked for the boxes of ${onOptions} options: ${JSON.stringify(r.calls)}`);
    } finally {
      await t.close();
    }
  });
});

describe('the options shown before a control opens, on a long form', () => {
  const ITEMS = 2000;
  const page = () => {
    let items = '';
    for (let i = 0; i < ITEMS; i++) items += `<div class="form-item"><label>问题${i}</label><input type="text"></div>`;
    return '<!doctype html><meta charset="utf-8"><body><form id="f">' + items + '</form>' +
      // A popup list another control left open, a positioned layer of rows, and a hidden list.
      '<ul class="el-select-dropdown__list"><li class="el-select-dropdown__item">北京</li><li class="el-select-dropdown__item">上海</li></ul>' +
      '<div style="position:absolute;top:0;left:600px"><div class="pick-item">甲</div><div class="pick-item">乙</div></div>' +
      '<ul class="dropdown-menu" style="display:none"><li>隐藏</li></ul></body>';
  };

  test('are the popups\' and layers\' options, and no item of the form is read for its text', async () => {
    const t = await openForm(browser, { pages: { '/index.html': page() } });
    try {
      const r = await t.page.evaluate(() => {
        const desc = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'innerText');
        const form = document.getElementById('f');
        let inForm = 0;
        Object.defineProperty(HTMLElement.prototype, 'innerText', {
          configurable: true,
          get() { if (form.contains(this)) inForm++; return desc.get.call(this); },
        });
        const set = window.__zorvelExec._runner.visibleSet(document.querySelector('#f input'));
        Object.defineProperty(HTMLElement.prototype, 'innerText', desc);
        return { texts: Array.from(set).map((e) => e.textContent.trim()), inForm };
      });
      assert.deepEqual(r.texts, ['北京', '上海', '甲', '乙']);
      assert.equal(r.inForm, 0, `the texts of ${r.inForm} elements of the form were read`);
    } finally {
      await t.close();
    }
  });
});
