// The AI fill plan in Chromium: what leaves the page (an "echo" page repeating every profile value
// in every spelling, checked here on the serialised payloads, independently of the bundle's own final
// check), the bridge's hook frames and answers, the plan request's retries and cache-put, the refusal
// of a payload that still holds a value, and the component-library corpus filled with a scripted
// plan next to the rules alone.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript } from './support/fill-page.mjs';
import { comparedLibs, corpusExpected, openCorpusPage, pressAndWait, judge, tally, forbiddenActions, NATIVE_STUB } from './support/fill-corpus.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// ---- The echo page -------------------------------------------------------------------------------

const ECHO_PROFILE = {
  name: '欧阳晓舟',
  english_name: 'Xiaozhou Ouyang',
  phone: '13800001234',
  email: 'Xiaozhou.Lin@Example.com',
  alt_email: 'xz@mail-box.cn',
  idcard: '11010120020314123X',
  city: '杭州',
  school: '示例理工大学',
  major: '计算机科学与技术',
  qq: 987654321,
  wechat: 'zhou_wx_2002',
  address: '西湖区文三路 99 号',
  postcode: '310012',
  gpa: 3.86,
  expected_city: ['上海', '苏州'],
  education: [{ school: '示例理工大学', major: '计算机科学与技术', degree: '硕士', start: '2023-09', end: '2026-06' }],
  internships: [{ company: '青禾科技有限公司', role: '后端开发实习生', start: '2025-07', end: '2025-09' }],
  custom: [{ name: '紧急联系人', value: '林大山' }],
};

const FULL = (s) => [...s].map((c) => (c >= '!' && c <= '~' ? String.fromCharCode(c.charCodeAt(0) + 0xfee0) : c)).join('');
const SPACED = (s) => [...s].join(' ');

// Every spelling a page may use for a value.
function spellings(v) {
  const s = String(v);
  const out = new Set([s, s.toUpperCase(), s.toLowerCase(), FULL(s), SPACED(s)]);
  if (/^1[3-9]\d{9}$/.test(s)) {
    const [a, b, c] = [s.slice(0, 3), s.slice(3, 7), s.slice(7)];
    for (const v2 of [`${a} ${b} ${c}`, `${a}-${b}-${c}`, `${a}.${b}.${c}`, `+86 ${s}`, `+86-${a}-${b}-${c}`, `(+86) ${a} ${b} ${c}`,
      `0086 ${s}`, `+86${s}`, FULL(`${a}-${b}-${c}`), `${s.slice(0, 4)} ${s.slice(4, 8)} ${s.slice(8)}`]) out.add(v2);
  }
  if (/^\d{17}[\dX]$/.test(s)) {
    for (const v2 of [`${s.slice(0, 6)} ${s.slice(6, 14)} ${s.slice(14)}`, `${s.slice(0, 6)}-${s.slice(6, 14)}-${s.slice(14)}`.toLowerCase(), s.toLowerCase()]) out.add(v2);
  }
  if (/^\d{6,}$/.test(s)) { out.add(s.replace(/(\d{3})(?=\d)/g, '$1-')); out.add(s.replace(/(\d{3})(?=\d)/g, '$1 ')); }
  if (s.includes('@')) out.add(s.replace('@', '＠'));
  return [...out];
}

function valuesOf(profile) {
  const out = [];
  const walk = (v, key) => {
    if (Array.isArray(v)) return v.forEach((x) => walk(x, key));
    if (v && typeof v === 'object') return Object.entries(v).forEach(([k, x]) => { if (k !== 'name' || key !== 'custom') walk(x, k); });
    if (['degree', 'gender'].includes(key)) return;
    if (String(v).length >= 2) out.push(String(v));
  };
  Object.entries(profile).forEach(([k, v]) => walk(v, k));
  return [...new Set(out)];
}
const ECHO_VALUES = valuesOf(ECHO_PROFILE);

// Not the applicant's, but personal data all the same: masked by pattern.
const STRANGERS = ['139 1111 2222', '+86-137-3333-4444', '320102 19800101 2345', '320102800101234', 'boss.li@corp-mail.cn', '1234567', '12-345-678'];

function echoPage() {
  const all = ECHO_VALUES.flatMap(spellings);
  const esc = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');
  let body = '';
  all.forEach((sp, i) => {
    const head = i % 6 === 0 ? `<h3>分区 ${esc(sp)}</h3>` : '';
    body += head +
      `<div class="form-item"><label>标签 ${esc(sp)}</label><input type="text" placeholder="例如 ${esc(sp)}"></div>` +
      `<div class="form-item"><label>选项 ${i}</label><select><option>请选择</option><option>${esc(sp)}</option><option>其他</option></select></div>` +
      `<button type="button">添加 ${esc(sp)}</button>`;
  });
  STRANGERS.forEach((sp) => {
    body += `<h3>联系 ${esc(sp)}</h3><div class="form-item"><label>号码 ${esc(sp)}</label><input type="text" placeholder="${esc(sp)}"></div>`;
  });
  body += '<div class="form-item"><label>学历</label><select><option>硕士</option><option>本科</option></select></div>';
  return `<!doctype html><meta charset="utf-8"><style>.form-item{display:flex;margin:4px}label{width:300px}</style>
    <body><form>${body}<button type="submit">提交申请</button></form></body>`;
}

const norm = (s) => String(s).normalize('NFKC').toLowerCase().replace(/\s+/g, '');
const alnum = (s) => norm(s).replace(/[^0-9a-z\u3400-\u9fff]/g, '');

// Every text of a payload, keys included. Refs, the fingerprint and the host are the bundle's own
// and left out.
function payloadTexts(payload) {
  const texts = [];
  const walk = (v, k) => {
    if (typeof v === 'string') { if (!['fp', 'host', 'ref', 'after', 'op', 'kind'].includes(k)) texts.push(v); return; }
    if (Array.isArray(v)) return v.forEach((x) => walk(x, k));
    if (v && typeof v === 'object') Object.entries(v).forEach(([kk, x]) => { texts.push(kk); walk(x, kk); });
  };
  walk(payload);
  return texts;
}

// The test's own check of a payload: no value, in no spelling, in any text of it.
function leaksIn(payload) {
  const texts = payloadTexts(payload);
  const hits = [];
  for (const v of [...ECHO_VALUES, ...STRANGERS]) {
    const n = norm(v), a = alnum(v);
    for (const t of texts) {
      if (norm(t).includes(n) || (a.length >= 6 && alnum(t).includes(a))) hits.push(`${v} in ${JSON.stringify(t)}`);
    }
  }
  return hits;
}

// Records every hook frame the bundle adds, closed shadow roots included, before the bundle runs.
const CAPTURE = `(() => {
  window.__frames = [];
  const attach = Element.prototype.attachShadow;
  Element.prototype.attachShadow = function (init) {
    const root = attach.call(this, init);
    new MutationObserver(() => root.querySelectorAll('iframe').forEach((f) => {
      if (!f.__seen) { f.__seen = true; window.__frames.push({ src: f.getAttribute('src'), ui: this.getAttribute('data-zorvel-ui'), mode: init.mode }); }
    })).observe(root, { childList: true });
    return root;
  };
})();`;

describe('echo page: nothing of the profile leaves the page', () => {
  test('outline and payload through the real bridge', async (tc) => {
    const t = await newPage(browser, { pages: { '/echo.html': echoPage() }, path: '/echo.html' });
    try {
      await t.page.addScriptTag({ content: CAPTURE });
      await t.page.addScriptTag({ content: injectionScript({}) + 'window.__zorvelAiOn = true; window.__zorvelHookToken = "ab12";' });
      const r = await t.page.evaluate(async (profile) => {
        const X = window.__zorvelExec;
        const s = X.scan();
        const pending = X.requestPlan(s.fields, s.page, profile);
        for (let i = 0; i < 100 && !window.__frames.length; i++) await new Promise((ok) => setTimeout(ok, 20));
        const frame = window.__frames[0];
        const id = Number(/[?&]id=(\d+)/.exec(frame.src)[1]);
        const late = window.__zorvelAiDone(999, { ok: true, text: '{}' });
        window.__zorvelAiDone(id, { ok: true, text: '{"fields":[]}', usage: { in: 10, out: 2, hit: 0 }, cost_cny: 0.01, model: 'm1' });
        const res = await pending;
        await new Promise((ok) => setTimeout(ok, 50));
        return { frames: window.__frames, fields: s.fields.length, raw: s.fields.map((f) => [f.label, f.placeholder, f.section, f.options]), buttons: s.page.buttons.map((b) => b.text), info: res.info, outline: res.outline, late: late === undefined };
      }, ECHO_PROFILE);
      // The page does show them: the test's check finds every value in the scan's own texts.
      const shown = leaksIn({ texts: r.raw, buttons: r.buttons }).join('\n');
      for (const v of [...ECHO_VALUES, ...STRANGERS]) assert.ok(shown.includes(v + ' in '), v);
      tc.diagnostic(`${ECHO_VALUES.flatMap(spellings).length} spellings of ${ECHO_VALUES.length} values and ${STRANGERS.length} strangers' numbers; ${r.fields} fields, ${r.buttons.length} buttons`);
      assert.equal(r.info.state, 'ok');
      assert.equal(r.info.model, 'm1');
      const [plan, put] = r.frames;
      assert.match(plan.src, /^\/__desktop_hook__\?action=ai-plan&id=1#zt=ab12&/);
      assert.deepEqual([plan.ui, plan.mode], ['1', 'closed']);
      const payload = JSON.parse(decodeURIComponent(plan.src.slice(plan.src.indexOf('&', plan.src.indexOf('#')) + 1)));
      assert.deepEqual(Object.keys(payload), ['op', 'host', 'fp', 'outline', 'schema']);
      assert.ok(payload.outline.fields.length >= r.fields - 1, 'every field is in the outline');
      assert.deepEqual(leaksIn(payload), []);
      assert.deepEqual(leaksIn(r.outline), []);
      // The markers stand where the values were.
      const text = JSON.stringify(payload.outline);
      for (const m of ['‹值›', '‹手机›', '‹证件›', '‹邮箱›', '‹数字›']) assert.ok(text.includes(m), m);
      assert.ok(!text.includes('提交申请'), 'no submit button in the outline');
      assert.ok(payload.outline.fields.some((f) => f.label === '学历' && f.opts), 'public vocabulary options are sent');
      assert.ok(payload.outline.fields.some((f) => /^选项/.test(f.label) && f.opts_n === 3 && !f.opts), 'an option list holding a value is sent as its count');
      // The live answer is stored with a cache-put that holds no value either.
      assert.match(put.src, /action=ai-plan&id=2#zt=ab12&/);
      const stored = JSON.parse(decodeURIComponent(put.src.slice(put.src.indexOf('&', put.src.indexOf('#')) + 1)));
      assert.equal(stored.op, 'cache-put');
      assert.deepEqual(leaksIn(stored), []);
    } finally { await t.close(); }
  });
});

// ---- Values spelled out for the eye -----------------------------------------------------------------

// A page may spell a value with characters a reader skips: invisible ones between its letters, or
// signs a reader reads past. Values of at least five letters and digits (or two CJK characters) are
// spelled every way; a shorter one counts only as written, so it gets the invisible characters only.
const TRICKS = {
  'zero-width space': (v) => [...v].join('\u200b'),
  'soft hyphen': (v) => [...v].join('\u00ad'),
  'word joiner': (v) => [...v].join('\u2060'),
  'full-width tilde': (v, long) => (long ? [...v].join('～') : null),
  'vertical bars': (v, long) => (long ? [...v].join('|') : null),
  'ideographic commas': (v, long) => (long ? [...v].join('、') : null),
  '(at) for @': (v) => (v.includes('@') ? v.replace('@', '(at)') : null),
};
// The test's own reader: compatibility forms and case folded, "(at)" read as @, and then only
// letters and digits kept.
const read = (s) => String(s).normalize('NFKC').toLowerCase().replace(/[([]\s*at\s*[)\]]/g, '').replace(/[^\p{L}\p{N}]/gu, '');
const isLong = (v) => read(v).length >= 5 || (read(v).match(/\p{Script=Han}/gu) || []).length >= 2;

function spelledPage(spell) {
  const esc = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');
  let body = '';
  const used = [];
  ECHO_VALUES.forEach((v, i) => {
    const sp = spell(v, isLong(v));
    if (sp == null) return;
    used.push(v);
    body += (i % 3 === 0 ? `<h3>分区 ${esc(sp)}</h3>` : '') +
      `<div class="form-item"><label>标签 ${esc(sp)}</label><input type="text" placeholder="例如 ${esc(sp)}"></div>` +
      `<div class="form-item"><label>选项 ${i}</label><select><option>请选择</option><option>${esc(sp)}</option><option>其他</option></select></div>` +
      `<button type="button">添加 ${esc(sp)}</button>`;
  });
  return { used, html: `<!doctype html><meta charset="utf-8"><style>.form-item{display:flex;margin:4px}label{width:300px}</style><body><form>${body}</form></body>` };
}

// Every value of `values` that a reader finds in a text of the payloads.
function readIn(payloads, values) {
  const texts = payloadTexts(payloads);
  return values.filter(isLong).flatMap((v) => texts.filter((t) => read(t).includes(read(v))).map((t) => `${v} in ${JSON.stringify(t)}`))
    .concat(values.filter((v) => !isLong(v)).flatMap((v) => texts.filter((t) => t.replace(/[\p{Cf}\s]/gu, '').includes(v)).map((t) => `${v} in ${JSON.stringify(t)}`)));
}

describe('values spelled out for the eye: none reaches the plan request', () => {
  test('headings, labels, placeholders, options and add buttons, each trick', async (tc) => {
    const leaks = {};
    for (const [trick, spell] of Object.entries(TRICKS)) {
      const { used, html } = spelledPage(spell);
      const t = await newPage(browser, { pages: { '/spelled.html': html }, path: '/spelled.html' });
      try {
        await t.page.addScriptTag({ content: injectionScript({}) + NATIVE_STUB });
        const r = await t.page.evaluate(async (profile) => {
          const seen = [];
          window.__zorvelAiStub = (p) => { seen.push(JSON.parse(JSON.stringify(p))); return { ok: true, text: '{"fields":[]}', model: 'm' }; };
          const X = window.__zorvelExec;
          const s = X.scan();
          const res = await X.requestPlan(s.fields, s.page, profile);
          return { state: res.info.state, reason: res.info.reason, seen, fields: s.fields.length, buttons: s.page.buttons.length };
        }, ECHO_PROFILE);
        tc.diagnostic(`${trick}: ${used.length} values, ${r.fields} fields, ${r.buttons} buttons, ${r.state}`);
        assert.ok(r.fields >= used.length * 2, `${trick}: the page's fields were scanned`);
        const found = readIn(r.seen, used);
        if (found.length || r.state !== 'ok') leaks[trick] = [r.state + ' ' + r.reason, ...found.slice(0, 4)];
      } finally { await t.close(); }
    }
    assert.deepEqual(leaks, {});
  });
});

// ---- Plan request with a scripted stub ---------------------------------------------------------

const FORM = `<!doctype html><meta charset="utf-8"><body><form>
  <div class="form-item"><label>姓名</label><input id="n" type="text"></div>
  <div class="form-item"><label>手机号码</label><input id="p" type="text"></div>
  <div class="form-item"><label>毕业院校</label><input id="s" type="text"></div>
</form></body>`;

async function withForm(fn) {
  const t = await newPage(browser, { pages: { '/f.html': FORM }, path: '/f.html' });
  try {
    await t.page.addScriptTag({ content: injectionScript({}) + NATIVE_STUB });
    return await fn(t.page);
  } finally { await t.close(); }
}

// answers: the stub's replies in order (the payload's op and flags are recorded).
const PLAN_PROFILE = { name: '林晓舟', phone: '13800001234', school: '示例大学' };
async function planWith(page, answers, pre = '', profile = PLAN_PROFILE) {
  return page.evaluate(async ({ answers, pre, profile }) => {
    const seen = [];
    window.__zorvelAiStub = (p) => { seen.push(JSON.parse(JSON.stringify(p))); return p.op === 'cache-put' ? { ok: true } : answers.shift() || { ok: false, msg: 'none' }; };
    if (pre) (0, eval)(pre);
    const X = window.__zorvelExec;
    const s = X.scan();
    const r = await X.requestPlan(s.fields, s.page, profile);
    await new Promise((ok) => setTimeout(ok, 20));
    return { info: r.info, plan: r.plan, seen: seen.map((p) => ({ op: p.op, nocache: !!p.nocache, repair: p.repair || null, plan: p.plan || null, model: p.model })) };
  }, { answers, pre, profile });
}

const GOOD = JSON.stringify({ fields: [{ ref: 'f1', op: 'fill', src: 'name' }, { ref: 'f2', op: 'fill', src: 'phone' }, { ref: 'f3', op: 'fill', src: 'school' }] });
const usage = { usage: { in: 100, out: 20, hit: 50 }, cost_cny: 0.002 };

describe('plan request', () => {
  test('a live answer that fails the check is repaired once; the repaired plan is stored', async () => {
    await withForm(async (page) => {
      const r = await planWith(page, [{ ok: true, text: '{"fields":[{"ref":"f9","op":"fill","src":"name"}]}', model: 'm', ...usage }, { ok: true, text: GOOD, model: 'm2', ...usage }]);
      assert.deepEqual(r.seen.map((s) => [s.op, s.nocache, !!s.repair]), [['plan', false, false], ['plan', false, true], ['cache-put', false, false]]);
      assert.deepEqual(r.seen[1].repair.errors, ['未知字段 f9']);
      assert.equal(r.seen[1].repair.prev, '{"fields":[{"ref":"f9","op":"fill","src":"name"}]}');
      assert.equal(r.seen[2].plan.fields.length, 3);
      assert.equal(r.seen[2].model, 'm2');
      assert.deepEqual([r.info.state, r.info.calls, r.info.in, r.info.out, r.info.hit, r.info.cached, r.info.dropped], ['ok', 2, 200, 40, 100, false, 0]);
      assert.ok(Math.abs(r.info.cost - 0.004) < 1e-9);
    });
  });
  test('a fatal repair leaves the first check standing', async () => {
    await withForm(async (page) => {
      const r = await planWith(page, [{ ok: true, text: '{"fields":[{"ref":"f1","op":"fill","src":"name"}],"x":1}' }, { ok: true, text: 'not json' }]);
      assert.equal(r.info.state, 'ok', 'the first plan is accepted without its unknown member');
      assert.deepEqual(r.plan.fields, [{ ref: 'f1', op: 'fill', src: 'name' }]);
    });
  });
  test('a cached answer that fails is asked again without the cache, never repaired', async () => {
    await withForm(async (page) => {
      const r = await planWith(page, [{ ok: true, cached: true, text: '[]' }, { ok: true, text: GOOD }]);
      assert.deepEqual(r.seen.map((s) => [s.op, s.nocache, !!s.repair]), [['plan', false, false], ['plan', true, false], ['cache-put', false, false]]);
      assert.equal(r.info.cached, false);
      const hit = await planWith(page, [{ ok: true, cached: true, text: GOOD }]);
      assert.deepEqual(hit.seen.map((s) => s.op), ['plan'], 'a good cached plan is not stored again');
      assert.equal(hit.info.cached, true);
    });
  });
  test('failures: the answer\'s message, or the first three errors', async () => {
    await withForm(async (page) => {
      const failed = await planWith(page, [{ ok: false, msg: 'quota-exceeded' }]);
      assert.deepEqual([failed.info.state, failed.info.reason, failed.seen.length], ['failed', 'quota-exceeded', 1]);
      const bad = '{"fields":[{"ref":"f7"},{"ref":"f8"},{"ref":"f9"},{"ref":"f10"}]}';
      const invalid = await planWith(page, [{ ok: true, text: bad }, { ok: true, text: bad }]);
      assert.deepEqual([invalid.info.state, invalid.info.reason], ['invalid', '未知字段 f7；未知字段 f8；未知字段 f9']);
      assert.ok(invalid.seen.every((s) => s.op === 'plan'), 'nothing is stored');
    });
  });
  test('a payload that still holds a value is refused and the fill goes on by rules', async () => {
    await withForm(async (page) => {
      // A broken redactor stands in for a redaction fault: the label keeps the school name.
      const pre = `(() => { const A = window.__zorvelAI, b = A.buildOutline;
        A.buildOutline = function () { const r = b.apply(this, arguments); r.outline.fields[2].label = '毕业院校 示例 大学'; return r; }; })();`;
      const r = await planWith(page, [{ ok: true, text: GOOD }], pre);
      assert.deepEqual([r.info.state, r.info.reason, r.seen.length], ['failed', 'redaction-leak', 0]);
      const filled = await page.evaluate(async () => {
        const res = await window.__zorvelExec.fillPage({ name: '林晓舟', phone: '13800001234', school: '示例大学' });
        return { head: res.summary.headline, name: document.getElementById('n').value };
      });
      assert.match(filled.head, /^AI 计划不可用（redaction-leak），已按规则填写。/);
      assert.equal(filled.name, '林晓舟');
    });
  });
});

// The last check on texts the redaction did not see (a label put into the outline after it): what
// a reader reads as a value is refused, a text that merely shares short digits or letters is not.
const CHECK_PROFILE = { ...PLAN_PROFILE, email: 'lin.xz@example.com', gpa: '3.8', weight: '60', height: '175', english_name: 'Tom' };
const CHECK_CASES = [
  ['示\u200b例\u200b大\u200b学', 'refused'],
  ['示\u00ad例\u00ad大\u00ad学', 'refused'],
  ['林\u2060晓\u2060舟', 'refused'],
  ['示～例～大～学', 'refused'],
  ['1|3|8|0|0|0|0|1|2|3|4', 'refused'],
  ['林、晓、舟', 'refused'],
  ['lin.xz(at)example.com', 'refused'],
  ['LIN.XZ (AT) EXAMPLE (DOT) COM', 'refused'],
  ['绩点 3 . 8', 'refused'],
  ['英文名 Tom', 'refused'],
  ['身高 175cm', 'refused'],
  ['体重 60KG', 'refused'],
  ['绩点 3.80', 'refused'],
  ['字数 3-8 个', 'sent'],
  ['共 38 题', 'sent'],
  ['月薪 1600 元', 'sent'],
  ['60k 以上', 'sent'],
  ['3.85 分', 'sent'],
  ['Custom fields', 'sent'],
  ['Tomorrow 到岗', 'sent'],
  ['区号 0138', 'sent'],
];
describe('the last check reads the payload as a reader does', () => {
  test('spelled-out values are refused; texts sharing short digits or letters are sent', async () => {
    await withForm(async (page) => {
      const got = [];
      for (const [label] of CHECK_CASES) {
        const pre = `(() => { const A = window.__zorvelAI, b = window.__build = window.__build || A.buildOutline;
          A.buildOutline = function () { const r = b.apply(this, arguments); r.outline.fields[2].label = ${JSON.stringify(label)}; return r; }; })();`;
        const r = await planWith(page, [{ ok: true, text: GOOD }], pre, CHECK_PROFILE);
        const plan = r.seen.find((x) => x.op === 'plan');
        got.push([label, r.info.reason === 'redaction-leak' && !plan ? 'refused' : r.info.state === 'ok' && plan ? 'sent' : `${r.info.state} ${r.info.reason}`]);
      }
      assert.deepEqual(got, CHECK_CASES);
    });
  });
});

// ---- The corpus with a scripted plan ---------------------------------------------------------------

// A model's plan for the corpus form, written out: each label to its profile reference; labels it
// does not know are left out (the rules decide them).
const SCRIPTED_STUB = `window.__aiSeen = [];
window.__zorvelAiStub = function (p) {
  window.__aiSeen.push(p.op);
  if (p.op !== 'plan') return { ok: true };
  var table = { '姓名': 'name', '手机号码': 'phone', '邮箱': 'email', '性别': 'gender', '出生日期': 'birth', '民族': 'nation',
    '政治面貌': 'political', '现居城市': 'city', '期望城市': 'expected_city', '学校': 'education[0].school',
    '学历': 'education[0].degree', '专业': 'education[0].major', '毕业时间': 'education[0].end',
    '公司名称': 'internships[#].company', '职位': 'internships[#].role', '开始时间': 'internships[#].start', '结束时间': 'internships[#].end' };
  var fields = [];
  p.outline.fields.forEach(function (f) {
    if (f.label === '身高') { fields.push({ ref: f.ref, op: 'skip' }); return; }
    var src = table[f.label];
    if (!src) return;
    fields.push({ ref: f.ref, op: /select|radio|cascader/.test(f.kind) ? 'select' : 'fill', src: src.replace('#', String(f.entry || 0)) });
  });
  var lists = [];
  p.outline.buttons.forEach(function (b) { if (b.kind === 'add' && /实习/.test(b.sec + b.text)) lists.push({ list: 'internships', add: b.ref }); });
  return { ok: true, text: JSON.stringify({ lists: lists, fields: fields }), usage: { in: 1, out: 1, hit: 0 }, model: 'scripted' };
};`;

describe('corpus: a scripted plan merged with the rules is at least as right as the rules', () => {
  for (const lib of comparedLibs()) {
    test(lib, async (t) => {
      const expected = corpusExpected(lib);
      const runs = {};
      for (const mode of ['rules', 'ai']) {
        const p = await openCorpusPage(browser, lib);
        try {
          if (mode === 'ai') await p.page.addScriptTag({ content: SCRIPTED_STUB });
          const got = await pressAndWait(p.page);
          runs[mode] = { got, rows: judge(expected, got), seen: mode === 'ai' ? await p.page.evaluate(() => window.__aiSeen) : [] };
        } finally { await p.close(); }
      }
      t.diagnostic(`${lib}: rules ${JSON.stringify(tally(runs.rules.rows))}, with plan ${JSON.stringify(tally(runs.ai.rows))}`);
      assert.match(runs.ai.got.headline, /^AI 计划：/);
      assert.equal(runs.ai.seen[0], 'plan');
      assert.deepEqual(forbiddenActions(runs.ai.got.clicks), []);
      const ai = new Map(runs.ai.rows.map((r) => [r.path, r]));
      // No field the rules filled right becomes wrong, and no field becomes wrong at all.
      const wrong = runs.ai.rows.filter((r) => r.outcome === 'wrong' && runs.rules.rows.find((x) => x.path === r.path).outcome !== 'wrong');
      assert.deepEqual(wrong.map((r) => `${r.path}: ${JSON.stringify(r.value)}`), [], 'no field becomes wrong with the plan');
      const worse = runs.rules.rows.filter((r) => r.outcome === 'right' && ai.get(r.path).outcome !== 'right')
        .map((r) => `${r.path}: ${ai.get(r.path).outcome} ${JSON.stringify(ai.get(r.path).value)} [${ai.get(r.path).state}：${ai.get(r.path).reason}]`);
      for (const w of worse) t.diagnostic('  right by rules, not with the plan: ' + w);
      // Also on a loaded machine: the typed month boxes of the internship dialog are read back from
      // the control once it settled, never from the calendar cells their panel shows.
      await t.test('every field the rules filled right stays right', () => { assert.deepEqual(worse, []); });
    });
  }
});
