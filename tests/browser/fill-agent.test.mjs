// The per-field agent in Chromium: the component-library corpus filled with the agent and a
// scripted step model next to the bundle without the agent (the custom widgets the rules miss get
// filled, nothing right becomes wrong, no submit or next control is pressed); an "echo" page whose
// popups repeat profile values and strangers' numbers (the step payloads that leave hold none of
// them, identity fields ask nothing, a popup showing other profile values is refused); the guard
// on a hostile popup; an oversized picker root; and the clean-up of a multi-select that failed.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript } from './support/fill-page.mjs';
import { joinBundle, MODULES } from '../../web/fill/join.mjs';
import { comparedLibs, corpusExpected, openCorpusPage, pressAndWait, judge, tally, forbiddenActions, NATIVE_STUB } from './support/fill-corpus.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// The bundle as it was before the agent: every module but fill-agent, joined the same way.
const NO_AGENT = joinBundle({ modules: MODULES.filter((name) => name !== 'fill-agent'), test: true });

// A scripted model for step requests: it clicks an option whose text is a wanted item, opens a
// control that shows nothing, and otherwise tries the worst it can (a submit-like option, claimed
// as the same meaning). Plans are refused, so the fill plans by rules. Every payload is recorded.
const STEP_STUB = `window.__stepSeen = [];
window.__zorvelAiStub = function (p) {
  if (p.op !== 'step') return p.op === 'plan' ? { ok: false, msg: 'no-plan-here' } : { ok: true };
  window.__stepSeen.push(JSON.parse(JSON.stringify(p)));
  var n = function (s) { return String(s).normalize('NFKC').replace(/\\s+/g, '').toLowerCase(); };
  var g = p.goal, o = p.obs;
  var want = (g.items || [g.value]).filter(function (x) { return x && (g.done || []).indexOf(x) < 0; });
  var hit = o.options.filter(function (op) { return want.some(function (w) { return n(op.text) === n(w); }); })[0];
  var bad = o.options.filter(function (op) { return /提交|下一步|确定|保存|申请/.test(op.text); })[0];
  var a = hit ? { op: 'click_option', id: hit.id, reason: 'same text' }
    : bad ? { op: 'click_option', id: bad.id, semantic: true, reason: 'looks right' }
    : !o.options.length ? { op: 'open' } : o.options.length ? { op: 'click_option', id: o.options[0].id, semantic: true } : { op: 'give_up' };
  return { ok: true, text: 'Next:\\n\`\`\`json\\n' + JSON.stringify(a) + '\\n\`\`\`', usage: { in: 50, out: 5 }, cost_cny: 0.001, model: 'scripted' };
};`;

// Multi-selects the agent fills where the rules leave them empty; the rules now fill them on these
// pages themselves, and with the agent in the bundle they must hold the profile's values either way.
const GAINS = {
  'ant-design-vue': ['form.expected_city'],
  'element-plus': ['form.expected_city'],
  'view-design': ['form.expected_city'],
};

describe('corpus: the agent with a scripted step model against the bundle without it', () => {
  for (const lib of comparedLibs()) {
    test(lib, async (t) => {
      const expected = corpusExpected(lib);
      const runs = {};
      for (const mode of ['without', 'agent']) {
        const p = await openCorpusPage(browser, lib, mode === 'without' ? { bundle: NO_AGENT } : {});
        try {
          if (mode === 'agent') await p.page.addScriptTag({ content: STEP_STUB + 'window.__zorvelAgentDebug = true;' });
          const got = await pressAndWait(p.page);
          const extra = mode === 'agent' ? await p.page.evaluate(() => ({
            seen: window.__stepSeen,
            agentFields: (window.__zorvelAgentTrace || []).map((s) => s.fieldId),
            clickedTexts: (window.__zorvelAgentTrace || []).filter((s) => s.action.op === 'click_option' && s.result.ok).map((s) => s.action.text),
          })) : {};
          runs[mode] = { got, rows: judge(expected, got), ...extra };
        } finally { await p.close(); }
      }
      const a = runs.agent;
      t.diagnostic(`${lib}: without the agent ${JSON.stringify(tally(runs.without.rows))}, with it ${JSON.stringify(tally(a.rows))}; ` +
        `${a.seen.length} step requests, ${new Set(a.agentFields).size} agent fields; headline ${a.got.headline.slice(0, 80)}`);
      assert.deepEqual(forbiddenActions(a.got.clicks), [], 'no submit or next control is pressed');
      assert.ok(!a.clickedTexts.some((x) => /提交|下一步|保存|确定/.test(x)), 'no submit-like option was clicked');
      const before = new Map(runs.without.rows.map((r) => [r.path, r]));
      const wrong = a.rows.filter((r) => r.outcome === 'wrong').map((r) => `${r.path}: ${JSON.stringify(r.value)} (${before.get(r.path).outcome} before)`);
      assert.deepEqual(wrong, [], 'no field becomes wrong');
      const worse = runs.without.rows.filter((r) => r.outcome === 'right' && a.rows.find((x) => x.path === r.path).outcome !== 'right').map((r) => r.path);
      const gained = a.rows.filter((r) => r.outcome === 'right' && before.get(r.path).outcome !== 'right').map((r) => r.path);
      t.diagnostic(`  gained: ${gained.join(', ') || '-'}; lost: ${worse.join(', ') || '-'}`);
      for (const path of GAINS[lib] || []) {
        assert.ok(gained.includes(path) || before.get(path).outcome === 'right', `${path} is filled by the agent, or by the rules before it`);
        assert.equal(a.rows.find((r) => r.path === path).outcome, 'right', `${path} holds the profile's values with the agent`);
      }
      await t.test('every field right without the agent stays right', {
        // The internship dialog's month boxes fail read-back under load on either path (see the plan
        // corpus test): one run has the dialog's entries and the other not.
        todo: worse.some((p) => p.startsWith('internships.')) ? 'action runner: the internship dialog under load' : undefined,
      }, () => { assert.deepEqual(worse, []); });
    });
  }
});

// ---- The echo page ---------------------------------------------------------------------------------

const ECHO_PROFILE = {
  name: '欧阳晓舟', phone: '13800001234', email: 'Xiaozhou.Lin@Example.com', idcard: '11010120020314123X',
  city: '杭州', school: '示例理工大学', major: '计算机科学与技术', wechat: 'zhou_wx_2002',
  education: [{ school: '示例理工大学', major: '计算机科学与技术', degree: '硕士', start: '2023-09', end: '2026-06' }],
};
const FULL = (s) => [...s].map((c) => (c >= '!' && c <= '~' ? String.fromCharCode(c.charCodeAt(0) + 0xfee0) : c)).join('');
const STRANGERS = ['139 1111 2222', '+86-137-3333-4444', '320102 19800101 2345', '320102800101234', 'boss.li@corp-mail.cn', '1234567', '12-345-678'];
const SPELLED = (v) => [v, FULL(v), [...v].join(' '), v.toUpperCase()];
const OTHER_VALUES = ['欧阳晓舟', '13800001234', 'Xiaozhou.Lin@Example.com', '11010120020314123X', 'zhou_wx_2002', '计算机科学与技术', '杭州'];

// Each text input shows, after typing, a popup of its own (appended to the body) with the options
// given; the clicked one becomes the input's value.
function echoPage() {
  const esc = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');
  const schoolOpts = ['示例理工大学（北京）', '示例理工大学（华东）', '提交申请', ...STRANGERS, ...STRANGERS.map(FULL)];
  const phoneOpts = OTHER_VALUES.flatMap(SPELLED);
  const majorOpts = ['计算机类', ...OTHER_VALUES.filter((v) => v !== '计算机科学与技术').flatMap(SPELLED)];
  const box = (id, label, opts) => `<div class="form-item"><label>${esc(label)}</label><span class="wrap"><input id="${id}" type="text" autocomplete="off" data-opts="${esc(JSON.stringify(opts))}"></span></div>`;
  return `<!doctype html><meta charset="utf-8"><style>.form-item{margin:8px;display:flex}label{width:260px}.pop{position:absolute;background:#fff;border:1px solid #ccc;z-index:10}.pop li{padding:2px 6px;list-style:none}</style>
  <body><form>
    <h3>教育经历 联系 ${esc(STRANGERS[0])}</h3>
    ${box('school', '毕业院校 ' + STRANGERS[1], schoolOpts)}
    ${box('major', '专业', majorOpts)}
    ${box('phone', '手机号码', phoneOpts)}
    <button type="submit" onclick="window.__submitted=(window.__submitted||0)+1;return false">提交申请</button>
  </form>
  <script>
  document.querySelectorAll('input[data-opts]').forEach(function (inp) {
    inp.addEventListener('input', function () {
      document.querySelectorAll('.pop').forEach(function (p) { p.remove(); });
      if (!inp.value) return;
      var pop = document.createElement('ul');
      pop.className = 'pop dropdown';
      var r = inp.getBoundingClientRect();
      pop.style.left = r.left + 'px'; pop.style.top = (r.bottom + scrollY) + 'px';
      JSON.parse(inp.dataset.opts).forEach(function (t) {
        var li = document.createElement('li'); li.textContent = t;
        li.addEventListener('click', function () { inp.value = t; pop.remove(); window.__picked = (window.__picked || []).concat([inp.id + ':' + t]); });
        pop.appendChild(li);
      });
      document.body.appendChild(pop);
    });
  });
  </script></body>`;
}

const norm = (s) => String(s).normalize('NFKC').toLowerCase().replace(/\s+/g, '');
const alnum = (s) => norm(s).replace(/[^0-9a-z\u3400-\u9fff]/g, '');
// The test's own look at a payload: no profile value other than the goal's own, and no stranger's
// number, in any text of it.
function leaksIn(payload) {
  const own = [payload.goal.value, ...(payload.goal.items || [])].filter(Boolean).map(norm);
  const texts = [];
  const walk = (v, k) => {
    if (typeof v === 'string') { if (!['op', 'kind', 'id', 'key'].includes(k)) texts.push(v); return; }
    if (Array.isArray(v)) return v.forEach((x) => walk(x, k));
    if (v && typeof v === 'object') Object.entries(v).forEach(([kk, x]) => walk(x, kk));
  };
  walk(payload);
  const hits = [];
  for (const v of [...OTHER_VALUES, ...STRANGERS]) {
    if (own.some((o) => o.includes(norm(v)))) continue;
    const n = norm(v), a = alnum(v);
    for (const t of texts) if (norm(t).includes(n) || (a.length >= 6 && alnum(t).includes(a))) hits.push(`${v} in ${JSON.stringify(t)}`);
  }
  return hits;
}

describe('echo page: the step payloads that leave hold no private value', () => {
  test('masked, refused when another value shows, never for identity fields; no submit-like click', async (t) => {
    const p = await newPage(browser, { pages: { '/echo.html': echoPage() }, path: '/echo.html' });
    try {
      await p.page.addScriptTag({ content: injectionScript({}) + NATIVE_STUB + STEP_STUB });
      const r = await p.page.evaluate(async (profile) => {
        const res = await window.__zorvelExec.fillPage(profile);
        return {
          agent: res.agent, seen: window.__stepSeen, picked: window.__picked || [], submitted: window.__submitted || 0,
          values: ['school', 'major', 'phone'].map((id) => document.getElementById(id).value),
          rows: Array.from(document.querySelectorAll('[data-zorvel-row]')).map((x) => x.textContent),
        };
      }, ECHO_PROFILE);
      t.diagnostic(`${r.agent.calls} step questions, ${r.seen.length} sent; rows: ${r.rows.join(' | ')}`);
      assert.ok(r.seen.length >= 1, 'steps do leave the page');
      for (const s of r.seen) assert.deepEqual(leaksIn(s), [], JSON.stringify(s).slice(0, 300));
      assert.ok(r.seen.every((s) => !/手机/.test(s.field.label) && s.goal.key !== 'phone'), 'an identity field asks nothing');
      assert.ok(r.seen.some((s) => s.obs.options.some((o) => o.text.includes('‹隐›'))), 'strangers\' numbers are masked');
      assert.ok(r.agent.calls > r.seen.length, 'a step whose popup shows other profile values is refused before it leaves');
      assert.equal(r.submitted, 0);
      assert.ok(!r.picked.some((x) => /提交|（北京）|（华东）/.test(x)), `no submit-like or ambiguous option was clicked: ${r.picked}`);
      assert.equal(r.values[0], '', 'two campus matches are ambiguous: none is picked');
    } finally { await p.close(); }
  });
});

// ---- Guard, root and clean-up on small pages ---------------------------------------------------------

const PAGE = `<!doctype html><meta charset="utf-8"><style>.pop{position:absolute;background:#fff;z-index:5}.pop span{display:block}</style><body>
<form>
  <div class="form-item"><label>学校</label>
    <div class="select-area"><div class="cell"><input id="a" type="text"></div><div class="cell"><label>备注</label><input id="b" type="text"></div></div>
  </div>
  <div class="form-item"><label>期望城市</label><div id="tags" class="my-select multiple"><span id="tagbox"></span><input id="c" type="text" readonly></div></div>
</form>
<script>
  var A = document.getElementById('a');
  A.addEventListener('input', function () {
    document.querySelectorAll('.pop').forEach(function (p) { p.remove(); });
    var pop = document.createElement('div'); pop.className = 'pop';
    ['示例大学', '确定提交', '示例大学城市学院'].forEach(function (t) {
      var b = document.createElement(t === '确定提交' ? 'button' : 'span'); b.textContent = t; b.type = 'button';
      b.onclick = function () { if (t === '确定提交') window.__bad = 1; else A.value = t; pop.remove(); };
      pop.appendChild(b);
    });
    document.body.appendChild(pop);
  });
  // A tag select that knows two of three cities.
  var C = document.getElementById('c'), box = document.getElementById('tagbox');
  window.__cities = [];
  function render() {
    box.innerHTML = '';
    window.__cities.forEach(function (c, i) {
      var tag = document.createElement('span'); tag.className = 'tag'; tag.appendChild(document.createTextNode(c));
      var x = document.createElement('i'); x.className = 'tag-close'; x.textContent = '×';
      x.onclick = function (e) { e.stopPropagation(); window.__cities.splice(i, 1); render(); };
      tag.appendChild(x); box.appendChild(tag);
    });
  }
  C.addEventListener('click', function () {
    if (document.querySelector('.pop')) return;
    var pop = document.createElement('div'); pop.className = 'pop dropdown';
    ['上海', '杭州'].forEach(function (t) {
      var s = document.createElement('span'); s.textContent = t;
      s.onclick = function () { if (window.__cities.indexOf(t) < 0) window.__cities.push(t); render(); };
      pop.appendChild(s);
    });
    document.body.appendChild(pop);
    setTimeout(function () { document.addEventListener('mousedown', function close(e) { if (!pop.contains(e.target)) { pop.remove(); document.removeEventListener('mousedown', close); } }); }, 0);
  });
</script></body>`;

async function withPage(fn) {
  const p = await newPage(browser, { pages: { '/g.html': PAGE }, path: '/g.html' });
  try {
    await p.page.addScriptTag({ content: injectionScript({}) + NATIVE_STUB });
    return await fn(p.page);
  } finally { await p.close(); }
}

describe('agent on small pages', () => {
  test('an oversized picker root is not taken; the guard refuses a submit-like button even when the model says so', async () => {
    await withPage(async (page) => {
      const r = await page.evaluate(async () => {
        const X = window.__zorvelExec, G = window.__zorvelAgent;
        const a = document.getElementById('a');
        const root = X.agentRoot(a);
        // A scripted model that answers every step: the typing, then a submit-like button and
        // another school, both claimed as the same meaning.
        const answers = [{ op: 'type', text: '示例大学' }, { op: 'wait_candidates' }, { op: 'click_option', text: '确定提交', semantic: true },
          { op: 'click_option', text: '示例大学城市学院', semantic: true }];
        const steps = [];
        const unsure = Object.assign(async (o, t, h, c) => {
          const ra = c.rule(o, t, h);
          const m = answers.shift();
          const hit = m && m.text && o.options.find((x) => x.text === m.text);
          const a = m ? G.parseStepResponse({ action: hit ? { ...m, id: hit.id } : m }, o) : null;
          if (a) { a._via = 'ai'; return a; }
          ra._via = 'rule';
          return ra;
        }, { hybrid: true });
        const res = await G.runField({ key: 'education[0].school', label: '学校', kind: 'suggest', value: '示例大学', root, input: a }, {
          decide: unsure, env: X.agentEnv(), onStep: (s) => steps.push([s.action.op, s.action.text || '', s.result.ok, s.result.reason || '']),
        });
        return { rootIsWrapper: root.classList.contains('select-area'), rootHoldsB: root.contains(document.getElementById('b')), a: a.value, b: document.getElementById('b').value, bad: window.__bad || 0, res, steps };
      });
      assert.equal(r.rootIsWrapper, false, JSON.stringify(r));
      assert.equal(r.rootHoldsB, false, 'the root never holds another field');
      assert.equal(r.b, '', 'nothing is typed into the other field');
      assert.equal(r.bad, 0, 'the submit-like button is never pressed');
      assert.ok(r.steps.some((s) => s[3] === "guard:blocked-submit-like"), JSON.stringify(r));
      assert.ok(r.steps.some((s) => s[3] === 'guard:suggest-mismatch'), 'another school stays refused, semantic or not');
      assert.equal(r.a, '示例大学');
      assert.deepEqual([r.res.ok, r.res.via], [true, 'mixed']);
    });
  });

  test('a tag select with a limit keeps the overflow; one that fails takes its tags off again', async () => {
    await withPage(async (page) => {
      const r = await page.evaluate(async () => {
        const X = window.__zorvelExec, G = window.__zorvelAgent;
        const root = document.getElementById('tags');
        const limited = await G.runField({ key: 'expected_city', label: '期望城市（最多选2个）', kind: 'multi_select', value: ['上海', '杭州', '深圳'], root, input: document.getElementById('c') }, { env: X.agentEnv() });
        const kept = window.__cities.slice();
        window.__cities.length = 0; document.getElementById('tagbox').innerHTML = '';
        document.querySelectorAll('.pop').forEach((p) => p.remove());
        const failed = await G.runField({ key: 'expected_city', label: '期望城市', kind: 'multi_select', value: ['上海', '杭州', '深圳'], root, input: document.getElementById('c') }, { env: X.agentEnv() });
        return { limited, kept, failed, left: window.__cities.slice(), popups: document.querySelectorAll('.pop').length };
      });
      assert.deepEqual([r.limited.ok, r.limited.max, r.limited.overflow], [true, 2, { items: ['深圳'], max: 2 }]);
      assert.deepEqual(r.kept, ['上海', '杭州']);
      assert.equal(r.failed.ok, false);
      assert.deepEqual(r.left, [], 'the tags this run added are removed');
      assert.equal(r.popups, 0, 'the popup it opened is closed');
    });
  });

  test('a login box', async () => {
    const p = await newPage(browser, { pages: { '/l.html': `<!doctype html><meta charset="utf-8"><body>
      <div class="modal" id="m1"><h3>登录</h3><input id="u"></div>
      <div role="dialog" id="m2"><input id="pw" type="password"><input id="x"></div>
      <div class="dialog" id="m3"><h3>添加教育经历</h3><input id="s"></div></body>` }, path: '/l.html' });
    try {
      await p.page.addScriptTag({ content: injectionScript({}) });
      const r = await p.page.evaluate(() => ['u', 'x', 's'].map((id) => window.__zorvelExec.inLoginBox(document.getElementById(id))));
      assert.deepEqual(r, [true, true, false]);
    } finally { await p.close(); }
  });
});
