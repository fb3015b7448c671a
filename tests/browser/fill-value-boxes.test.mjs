// Selects drawn as a plain box with no input, no role and no tabindex (a div or span with a border
// or a fill of its own, a prompt, an arrow or calendar icon, a list or date panel opened by a
// click), filled by a real press of the fill button in Chromium: each is a field with a review
// row, 已填 only when the box shows the value picked through its popup; the boxes and clickable
// elements a person never takes for a field (a job card, a div button, tag chips, a link drawn as
// a box, a box no label names) get no row and are never clicked into a value.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript } from './support/fill-page.mjs';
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
      assert.deepEqual(got.model, { name: '林晓舟', phone: '13800001234', marital: '', lone: '', added: 0, ...want }, dump);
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
      // The card, the div button, the chips, the link and the unlabelled box name no row.
      assert.deepEqual(got.rows.map(rowLabel).filter((l) => !FIELD_LABELS.includes(l)), [], dump);
    });
  }
});
