// The AI round trip of a whole fill inside the real client (WebKitGTK under Xvfb): the service page
// opens an employer tab whose form has a name and a tag input for the expected cities; a real X
// click on 一键填写 sends the plan request through the native AI client to the stand-in service,
// the per-field agent fills the tag input and, when the suggestions are late, asks the service for
// a step; a reload and a second click get the plan from the cache. The page reports what it shows
// to its stand-in (the bundle's script world is out of its reach); the usage log gains its lines.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import fs from 'node:fs';
import os from 'node:os';

import { until } from './support/client.mjs';
import { startEmployerWorld, startClientOnEmployer, WIN, STRIP_H } from './support/employer-tab.mjs';

const SESSION = 'e2e-agent-session';

// A tag input whose suggestions come late the first time (a remote search warming up): the agent's
// first wait runs out and it asks the service what to do next.
const formPage = `<!doctype html><html><head><meta charset="utf-8"><title>agent form</title>
<style>body{font-family:sans-serif;margin:30px}.form-item{display:flex;margin:14px 0}label{width:120px}
.tag-input{border:1px solid #999;padding:4px;min-width:320px}.tag{background:#def;margin-right:4px;padding:0 4px}
.pop{position:absolute;background:#fff;border:1px solid #ccc;z-index:10;margin:0;padding:0}.pop li{list-style:none;padding:3px 8px}</style>
</head><body><form onsubmit="return false">
  <div class="form-item"><label>姓名</label><input id="name" type="text"></div>
  <div class="form-item"><label>期望城市</label><div class="tag-input"><span id="tags"></span><input id="city" type="text" autocomplete="off"></div></div>
  <button type="submit" onclick="window.__submits=(window.__submits||0)+1">提交</button>
</form>
<script>
(function () {
  var CITIES = ['北京', '上海', '杭州', '深圳'];
  var input = document.getElementById('city'), tags = document.getElementById('tags');
  var picked = [], first = true, timer = 0;
  function setValue(v) { Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, v); }
  input.addEventListener('input', function () {
    clearTimeout(timer);
    document.querySelectorAll('.pop').forEach(function (p) { p.remove(); });
    var q = input.value.trim();
    if (!q) return;
    timer = setTimeout(function () {
      var pop = document.createElement('ul');
      pop.className = 'pop';
      var r = input.getBoundingClientRect();
      pop.style.left = r.left + 'px'; pop.style.top = (r.bottom + scrollY) + 'px';
      CITIES.filter(function (c) { return c.indexOf(q) >= 0; }).forEach(function (c) {
        var li = document.createElement('li'); li.textContent = c;
        li.addEventListener('click', function () {
          if (picked.indexOf(c) < 0) {
            picked.push(c);
            var t = document.createElement('span'); t.className = 'tag'; t.textContent = c; tags.appendChild(t);
          }
          setValue(''); pop.remove();
        });
        pop.appendChild(li);
      });
      document.body.appendChild(pop);
    }, first ? 3200 : 200);
    first = false;
  });
  function report(kind, value) { fetch('/report?kind=' + kind + '&value=' + encodeURIComponent(JSON.stringify(value))); }
  var button = false, panel = false;
  setInterval(function () {
    var b = document.getElementById('zorvel-fill-btn');
    if (b && !button && b.style.display !== 'none') {
      var r = b.getBoundingClientRect();
      if (r.width) { button = true; report('button', { x: r.left + r.width / 2, y: r.top + r.height / 2, run: location.hash }); }
    }
    var p = document.getElementById('zorvel-review');
    if (p && b && b.textContent === '一键填写' && !panel) {
      panel = true;
      report('panel', {
        run: location.hash, headline: p.querySelector('[data-zorvel-headline]').textContent,
        rows: Array.from(p.querySelectorAll('[data-zorvel-row]')).map(function (x) { return x.textContent; }),
        name: document.getElementById('name').value, tags: picked.slice(), submits: window.__submits || 0,
      });
      // The same form once more, in a fresh document: its plan must come from the cache.
      if (location.hash === '#first') setTimeout(function () { location.hash = '#second'; location.reload(); }, 1500);
    }
  }, 250);
})();
</script></body></html>`;

const PROFILE = { name: '林晓舟', expected_city: ['上海', '杭州'] };

let world;

before(async () => {
  world = await startEmployerWorld({
    pagePath: '/apply/agent-form#first',
    routes: { '/apply/agent-form': formPage },
    cookie: `js_session=${SESSION}; Path=/; HttpOnly`,
    serviceRoutes: {
      // The model's plan: each outline field by its label.
      '/api/v1/fill/plan': (req) => {
        const { outline } = JSON.parse(req.body);
        const fields = outline.fields.flatMap((f) => (/姓名/.test(f.label) ? [{ ref: f.ref, op: 'fill', src: 'name' }]
          : /期望城市/.test(f.label) ? [{ ref: f.ref, op: 'fill', src: 'expected_city' }] : []));
        return { type: 'application/json', body: JSON.stringify({ plan: { fields }, model: 'standin-model', usage: { in: 800, hit: 0, out: 40 } }) };
      },
      // The model's next step: wait a little longer for the suggestions.
      '/api/v1/fill/step': () => ({ type: 'application/json',
        body: JSON.stringify({ action: { op: 'wait_candidates', reason: 'suggestions are slow' }, model: 'standin-model', usage: { in: 120, hit: 0, out: 8 } }) }),
    },
  });
});

after(async () => { await world?.close(); });

const reports = (kind) => world.employer.requests.filter((x) => x.path === '/report' && x.query.kind === kind).map((r) => JSON.parse(r.query.value));

async function pressFill(run) {
  const button = await until(() => reports('button').find((b) => b.run === run), { what: `the button (${run})` });
  await world.display.click(WIN.x + button.x, WIN.y + STRIP_H + button.y);
  return until(() => reports('panel').find((p) => p.run === run), { what: `the review panel (${run})`, timeoutMs: 120000, intervalMs: 500 });
}

test('plan request, steps of the per-field agent, and the cached plan of a second fill, with the usage log lines', { timeout: 300000 }, async (t) => {
  const profileFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-e2e-agent-')), 'profile.json');
  fs.writeFileSync(profileFile, JSON.stringify(PROFILE));
  t.after(() => fs.rmSync(path.dirname(profileFile), { recursive: true, force: true }));
  const client = await startClientOnEmployer(t, world, profileFile);
  await world.employer.waitFor((r) => r.path === '/apply/agent-form');

  const first = await pressFill('#first');
  t.diagnostic(`first fill: ${first.headline}`);
  for (const row of first.rows) t.diagnostic('  ' + row);
  assert.equal(first.submits, 0, 'the submit button is never pressed');
  assert.match(first.headline, /^AI 计划：1 次调用/);
  assert.match(first.headline, /逐栏 AI：\d+ 步/);
  assert.equal(first.name, '林晓舟');
  assert.deepEqual(first.tags, ['上海', '杭州'], 'the agent filled the tag input');

  const plans = world.service.requests.filter((r) => r.path === '/api/v1/fill/plan');
  assert.equal(plans.length, 1);
  assert.equal(plans[0].headers.cookie, `js_session=${SESSION}`);
  assert.ok(!plans[0].body.includes('林晓舟'), 'the outline holds no profile value');
  const steps = world.service.requests.filter((r) => r.path === '/api/v1/fill/step');
  assert.ok(steps.length >= 1, 'the agent asked for a step');
  const step = JSON.parse(steps[0].body);
  assert.deepEqual(Object.keys(step), ['field', 'goal', 'history', 'obs']);
  assert.equal(step.goal.key, 'expected_city');
  assert.deepEqual(step.goal.items, ['上海', '杭州']);
  assert.equal(step.history.at(-1).ok, false, 'asked after the wait ran out');
  for (const r of steps) assert.ok(!r.body.includes('林晓舟'), 'no other profile value in a step');

  // The same form again, reloaded by the page itself: the plan comes from the cache.
  const second = await pressFill('#second');
  t.diagnostic(`second fill: ${second.headline}`);
  assert.match(second.headline, /^AI 计划（缓存命中）/);
  assert.equal(world.service.requests.filter((r) => r.path === '/api/v1/fill/plan').length, 1, 'no second plan request reached the service');
  assert.deepEqual(second.tags, ['上海', '杭州']);

  const log = path.join(client.dataDir, 'fill-ai-usage.jsonl');
  const lines = await until(() => {
    if (!fs.existsSync(log)) return null;
    const all = fs.readFileSync(log, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
    return all.filter((l) => l.op === 'step').length >= 2 && all.some((l) => l.cached === true) && all;
  }, { what: 'usage log lines' });
  const live = lines.filter((l) => l.cached === false);
  const hits = lines.filter((l) => l.cached === true);
  const stepLines = lines.filter((l) => l.op === 'step');
  assert.equal(live.length, 1);
  assert.equal(hits.length, 1);
  assert.deepEqual([live[0].model, live[0].in, live[0].out, live[0].ok], ['standin-model', 800, 40, true]);
  assert.ok(stepLines.every((l) => l.ok === true && l.model === 'standin-model' && l.in === 120 && l.out === 8), JSON.stringify(stepLines));
  assert.equal(stepLines.length, world.service.requests.filter((r) => r.path === '/api/v1/fill/step').length, 'one line per step request');
  t.diagnostic(`${stepLines.length} step lines, ${live.length} plan line, ${hits.length} cache-hit line`);
});
