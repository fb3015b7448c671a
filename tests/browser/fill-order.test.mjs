// The whole-page fill of list entries a page orders, in Chromium: the order stated under the
// heading or on the add button decides which profile item each entry holds, and the review panel
// tells apart entries whose rows would read alike (every card titled 教育经历#1).
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../support/chromium.mjs';
import { fillForm } from './support/form-fill.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Stored as a profile editor keeps it: the earliest entry first.
const PROFILE = {
  name: '林晓舟',
  education: [
    { school: '东湖理工学院', major: '计算机科学与技术', degree: '本科', start: '2019-09', end: '2023-06' },
    { school: '示例大学', major: '软件工程', degree: '硕士', start: '2023-09', end: '2026-06' }],
};
const box = (label, id) => `<div class="form-item"><label for="${id}">${label}</label><input id="${id}" type="text"></div>`;
const card = (k) => `<div class="edu-card"><h4 class="card-title">教育经历#1</h4>${box('学校名称', 'school' + k)}${box('专业', 'major' + k)}</div>`;
// The page's values by element id.
const MODEL = 'window.__model=function(){var m={};document.querySelectorAll("input[id]").forEach(function(e){m[e.id]=e.value;});return m;};';
const rowsAbout = (got, label) => got.rows.filter((r) => r.text.includes(` · ${label} — `)).map((r) => r.text.replace(/（.*$/, ''));

describe('entries a page orders, filled and reviewed', () => {
  // [case, the section's markup before its cards]
  const cases = [
    ['a hint line under the heading asks for 按时间倒序排列', '<h3>教育经历</h3><p class="hint">请按时间倒序排列（最近的学历填在最前面）</p>'],
    ['the section\'s first paragraph says 由近及远', '<h3>教育经历</h3><p>请填写高中以后的全部教育经历，由近及远依次填写，海外院校请注明国家。</p>'],
  ];
  for (const [what, head] of cases) {
    test(what, async () => {
      const { t, got } = await fillForm(browser, box('姓名', 'name') + head + card(1) + card(2), MODEL, PROFILE);
      try {
        const m = got.model;
        assert.deepEqual([m.school1, m.major1, m.school2, m.major2], ['示例大学', '软件工程', '东湖理工学院', '计算机科学与技术']);
        // The two cards' rows read alike but for the number the panel gives them.
        assert.deepEqual(rowsAbout(got, '学校名称'), ['● 教育经历#1 第1条 · 学校名称 — 已填', '● 教育经历#1 第2条 · 学校名称 — 已填']);
        assert.ok(got.rows.some((r) => r.text === '● 姓名 — 已填'), 'a row that reads alone carries no number');
      } finally { await t.close(); }
    });
  }

  test('an add button that says 添加（由近及远）: the card shown takes the latest item, the added card the earlier one', async () => {
    const add = `<button type="button" id="add" onclick="this.insertAdjacentHTML('beforebegin', ${JSON.stringify(card(2)).replace(/"/g, '&quot;')})">添加（由近及远）</button>`;
    const { t, got } = await fillForm(browser, box('姓名', 'name') + '<h3>教育经历</h3>' + card(1) + add, MODEL, PROFILE);
    try {
      const m = got.model;
      assert.deepEqual([m.school1, m.major1, m.school2, m.major2], ['示例大学', '软件工程', '东湖理工学院', '计算机科学与技术']);
      assert.deepEqual(rowsAbout(got, '专业'), ['● 教育经历#1 第1条 · 专业 — 已填', '● 教育经历#1 第2条 · 专业 — 已填']);
    } finally { await t.close(); }
  });
});
