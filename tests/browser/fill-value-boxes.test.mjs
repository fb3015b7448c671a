// Selects drawn as a plain box with no input, no role and no tabindex (a div or span with a border
// or a fill of its own, a prompt, an arrow or calendar icon, a list or date panel opened by a
// click), filled by a real press of the fill button in Chromium: each is a field with a review
// row, 已填 only when the box shows the value picked through its popup; the boxes a person never
// takes for a select (a job card, a div button, tag chips, a link drawn as a box, a code button
// beside an input, choice buttons, a box showing a value, a box no label names) get no row and are
// never pressed.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript, openForm } from './support/fill-page.mjs';
import { pressAndWait, NATIVE_STUB } from './support/fill-corpus.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const PROFILE = { name: '林晓舟', phone: '13800001234', political: '共青团员', birth: '2003-05', degree: '硕士' };
const rowLabel = (r) => r.text.replace(/^(?:[★●]\s*)+/, '').split(' — ')[0].split(' · ').pop();
const FIELD_LABELS = ['姓名', '手机号码', '政治面貌', '出生年月', '婚姻状况', '最高学历'];

async function fill(query) {
  const t = await newPage(browser, { dir: '.', path: '/tests/browser/fixtures/value-boxes/apply.html' + query });
  try {
    await t.page.addScriptTag({ content: injectionScript(PROFILE) + NATIVE_STUB });
    return await pressAndWait(t.page, 90000);
  } finally { await t.close(); }
}

describe('a select drawn as a box that is no input', () => {
  // [case, the page's query, what the page holds after the fill, the rows: '已填', or '!已填'
  // (a row that says why it is not filled)]
  const cases = [
    ['each box is picked through its list or date panel and read back from what it shows', '',
      { political: '共青团员', birth: '2003-05', degree: '硕士' },
      { 姓名: '已填', 政治面貌: '已填', 出生年月: '已填', 婚姻状况: '!已填', 最高学历: '已填' }],
    ['a list that closes without taking the pick: the box still shows its prompt, never 已填', '?drop=1',
      { political: '', birth: '2003-05', degree: '' },
      { 姓名: '已填', 政治面貌: '!已填', 出生年月: '已填', 婚姻状况: '!已填', 最高学历: '!已填' }],
  ];
  for (const [what, query, want, rows] of cases) {
    test(what, async () => {
      const got = await fill(query);
      const dump = JSON.stringify(got.rows);
      assert.deepEqual(got.model, { name: '林晓舟', phone: '13800001234', marital: '', lone: '', pressed: 0, ...want }, dump);
      assert.deepEqual(got.clicks, { submit: 0, next: 0 });
      for (const [label, state] of Object.entries(rows)) {
        const row = got.rows.filter((r) => rowLabel(r) === label);
        assert.equal(row.length, 1, `one row for ${label}: ${dump}`);
        if (state === '已填') assert.equal(row[0].state, '已填', `${label}: ${row[0].text}`);
        else {
          assert.notEqual(row[0].state, '已填', `${label}: ${row[0].text}`);
          assert.match(row[0].text, /（.+）$/, `${label} says why: ${row[0].text}`);
        }
      }
      // The card, the div button, the chips, the link, the code button, the choice buttons, the
      // value shown in a box and the unlabelled box name no row.
      assert.deepEqual(got.rows.map(rowLabel).filter((l) => !FIELD_LABELS.includes(l)), [], dump);
    });
  }
});

describe('which boxes the scan takes for a select', () => {
  // Each case is one form item beside a text box, scanned alone. A box: 240 × 32 px with a border.
  const css = `<style>body{font:14px sans-serif;width:800px}.form-item{display:flex;align-items:center;margin:8px 0}
    .form-item>label{width:120px}.b{box-sizing:border-box;width:240px;height:32px;line-height:30px;padding:0 10px;border:1px solid #ccc}
    .p{cursor:pointer}.i{display:inline-block;width:10px;height:10px;margin-left:auto}.f{background:#f2f3f5;border:0}.u{border:0;border-bottom:1px solid #999}
    .flex{display:flex;align-items:center}</style>`;
  const item = (label, html) => `<div class="form-item"><label>${label}</label>${html}</div>`;
  // [case, the item's markup, the fields found besides 姓名: [label, kind]]
  const cases = [
    ['a bordered box with a pointer cursor', item('政治面貌', '<div class="b p">请选择</div>'), [['政治面貌', 'select_popup']]],
    ['a box marked by an arrow icon at its end only', item('政治面貌', '<div class="b flex"><span>请选择</span><i class="i"></i></div>'), [['政治面貌', 'select_popup']]],
    ['a box drawn by its fill alone', item('学历', '<span class="b f p" style="display:inline-block">本科</span>'), [['学历', 'select_popup']]],
    ['an underlined box', item('学历', '<div class="b u p">请选择学历</div>'), [['学历', 'select_popup']]],
    ['a box inside a box around the same text is one field', item('政治面貌', '<div class="b p" style="height:36px"><div class="b p">请选择</div></div>'), [['政治面貌', 'select_popup']]],
    ['a box that is marked clickable nowhere shows a value', item('登录账号', '<div class="b">lin.xiaozhou</div>'), []],
    ['a disabled box', item('政治面貌', '<div class="b p is-disabled">请选择</div>'), []],
    ['a box inside a link', item('简历模板', '<a href="#t"><span class="b p" style="display:inline-block">请选择模板</span></a>'), []],
    ['a div button that adds', item('教育经历', '<div class="b p">+ 添加教育经历</div>'), []],
    ['an upload box', item('附件', '<div class="b p">点击上传附件</div>'), []],
    ['a chip with its close mark', item('技能标签', '<span class="b p" style="display:inline-block">数据结构与算法 ×</span>'), []],
    ['a row of choice buttons drawn alike', item('性别', '<div class="flex"><div class="b p">男</div><div class="b p">女</div></div>'), []],
    ['a code button beside a text box', item('验证码', '<input type="text"><span class="b p" style="display:inline-block">发送短信</span>'), [['验证码', 'text']]],
    ['a card of several lines', item('推荐岗位', '<div class="b p" style="height:90px">后端开发工程师<br>上海</div>'), []],
    ['a box whose only text nearby is the row above it', item('简历模板', '<input type="text">') + '<div><div class="b p">请选择</div></div>', [['简历模板', 'text']]],
  ];
  for (const [what, html, want] of cases) {
    test(what, async () => {
      const t = await openForm(browser, { pages: { '/index.html': `<!doctype html><meta charset="utf-8">${css}<body>${item('姓名', '<input type="text">')}${html}</body>` } });
      try {
        const fields = await t.page.evaluate(() => window.__zorvelExec.scan().fields.map((f) => [f.label, f.kind]));
        assert.deepEqual(fields.slice(1), want);
      } finally { await t.close(); }
    });
  }
});
