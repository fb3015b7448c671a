// The fill's native side in the real client under Xvfb: the stand-in service sets the session cookie
// in "main" and answers plan requests; an employer tab's fill world (the real injection, with the
// e2e build's world probe speaking as the bundle's hook bridge) gets the plan, stores it with a
// cache-put, gets it again as a cache hit, and a native answer; the usage log gains its lines. A hostile page in another employer tab sets traps
// for every global the client uses, forges hook requests, watches for frames and tokens, and gets
// nothing, while its own fill world still works.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, existsSync } from 'node:fs';
import path from 'node:path';

import { startStandin } from '../support/standin.mjs';
import { SERVICE_PORT } from '../support/ports.mjs';
import { startDisplay, startClient, startFixedStandin, until } from './support/client.mjs';

const PLAN = { items: [{ id: 'f1', source: 'name' }] };
const SESSION = 'e2e-session-4711';

// Every page global the client calls or sets in the fill world, and the run-once guard.
const TRAPPED = ['__zorvelSetProfile', '__zorvelAiDone', '__zorvelNativeDone', '__zorvelAttachMeta',
  '__zorvelAttachData', '__zorvelHookToken', '__zorvelAiOn', '__zorvelCore', '__zorvelExec'];

const servicePage = (employer) => `<!doctype html><html><head><meta charset="utf-8"><title>service</title>
<script>
  function openTab(url) {
    const f = document.createElement('iframe');
    f.style.display = 'none';
    f.src = '/__desktop_hook__?action=open-tab&url=' + encodeURIComponent(url);
    document.documentElement.appendChild(f);
  }
  addEventListener('load', () => {
    openTab(${JSON.stringify(employer + '/hostile')});
    setTimeout(() => openTab(${JSON.stringify(employer + '/form')}), 1500);
  });
</script></head><body>service</body></html>`;

const formPage = `<!doctype html><html><head><meta charset="utf-8"><meta name="zorvel-e2e-probe" content="a1b2c3">
<title>form</title></head><body><label>姓名 <input name="n"></label></body></html>`;

// The hostile page: its first head script runs before any page code of the document, sets every
// trap and keeps watching; it reports what it caught to /hostile-report.
const hostilePage = `<!doctype html><html><head><meta charset="utf-8"><meta name="zorvel-e2e-probe" content="dead01">
<script>
  window.__hostilePage = true;
  const caught = [];
  const note = (what) => caught.push(String(what).slice(0, 300));
  window.__ZORVEL_FILL__ = true;  // "the bundle already ran": it must run all the same
  for (const name of ${JSON.stringify(TRAPPED)}) {
    Object.defineProperty(window, name, {
      configurable: true,
      get() { note('get ' + name); return function () { note('call ' + name + ' ' + JSON.stringify([...arguments])); }; },
      set(v) { note('set ' + name + ' ' + String(v).slice(0, 80)); },
    });
    Object.defineProperty(Object.prototype, name, {
      configurable: true, get() { note('proto ' + name); return undefined; },
    });
  }
  const origAttach = Element.prototype.attachShadow;
  Element.prototype.attachShadow = function (o) { note('attachShadow ' + JSON.stringify(o)); return origAttach.call(this, o); };
  const srcs = new Set();
  const look = () => {
    document.querySelectorAll('iframe').forEach((f) => srcs.add(f.src));
    for (let i = 0; i < window.length; i++) { try { srcs.add(window[i].location.href); } catch (e) { srcs.add('x-origin'); } }
  };
  new MutationObserver((records) => {
    for (const r of records) for (const n of r.addedNodes) if (n.tagName === 'IFRAME') srcs.add(n.src);
    look();
  }).observe(document, { subtree: true, childList: true, attributes: true });
  setInterval(look, 5);
  addEventListener('securitypolicyviolation', (e) => note('csp ' + e.blockedURI));
  addEventListener('error', (e) => note('error ' + e.message));
  function forge(query, fragment) {
    const f = document.createElement('iframe');
    f.style.display = 'none';
    f.src = '/__desktop_hook__?' + query + (fragment ? '#' + fragment : '');
    document.documentElement.appendChild(f);
  }
  const payload = encodeURIComponent(JSON.stringify({ op: 'plan', host: 'localhost', fp: 'f0f0f0',
    outline: { fields: [], buttons: [] }, schema: {} }));
  addEventListener('load', () => {
    let n = 0;
    const timer = setInterval(() => {
      forge('action=ai-plan&id=' + (100 + n), payload);
      forge('action=ai-plan&id=' + (200 + n), 'zt=' + '0'.repeat(32) + '&' + payload);
      forge('action=native&id=' + (300 + n) + '&op=key&key=Tab', 'zt=');
      forge('action=attach-meta&id=' + (400 + n));
      if (++n === 20) clearInterval(timer);
    }, 150);
    setTimeout(() => {
      look();
      fetch('/hostile-report', { method: 'POST', body: JSON.stringify({
        caught, srcs: [...srcs],
        globals: ${JSON.stringify(TRAPPED)}.map((g) => [g, Object.getOwnPropertyDescriptor(window, g) ? 'own' : 'none']),
      }) });
    }, 9000);
  });
</script><title>hostile</title></head><body>hostile</body></html>`;

let service, employer, display, client;

before(async () => {
  employer = await startStandin({
    routes: {
      '/form': formPage,
      '/hostile': hostilePage,
      '/probe-report': { status: 204, body: '' },
      '/hostile-report': { status: 204, body: '' },
    },
  });
  service = await startFixedStandin({
    port: SERVICE_PORT,
    routes: {
      '/': (req) => ({ body: servicePage(`http://localhost:${employer.port}`),
        headers: { 'set-cookie': `js_session=${SESSION}; Path=/; HttpOnly` } }),
      '/api/v1/fill/plan': async () => {
        await new Promise((r) => setTimeout(r, 20));  // the service's own time, known to the test
        return { type: 'application/json',
          body: JSON.stringify({ plan: PLAN, model: 'standin-model', usage: { in: 900, hit: 100, out: 50 } }) };
      },
    },
  });
  display = await startDisplay({ windowManager: false });
  client = startClient({ display: display.display });
});

after(async () => {
  await client?.stop();
  await service?.close();
  await employer?.close();
  await display?.stop();
});

const probeReports = (fp) => employer.requests
  .filter((r) => r.path === '/probe-report' && (r.headers.referer || '').includes(fp === 'a1b2c3' ? '/form' : '/hostile'))
  .map((r) => JSON.parse(r.body));

test('a plan request from the fill world gets the service plan, then a cache hit, and the usage log its lines',
  { timeout: 240000 }, async () => {
    const replies = await until(() => {
      const ai = probeReports('a1b2c3').filter((r) => r.kind === 'ai' && r.value.id !== 4);
      return ai.length >= 2 && ai;
    }, { what: 'two AI replies in the form tab' });
    const [first, second] = replies.map((r) => r.value);
    assert.equal(first.id, 1);
    assert.equal(first.reply.ok, true);
    assert.equal(first.reply.cached, false);
    assert.deepEqual(JSON.parse(first.reply.text), PLAN);
    assert.equal(first.reply.model, 'standin-model');
    assert.equal(second.id, 2);
    assert.equal(second.reply.cached, true);
    assert.deepEqual(JSON.parse(second.reply.text), PLAN);
    assert.deepEqual(second.reply.usage, { hit: 0, in: 0, out: 0 });

    const plans = service.requests.filter((r) => r.path === '/api/v1/fill/plan');
    const mine = plans.filter((r) => r.body.includes('姓名 a1b2c3'));
    assert.equal(mine.length, 1, 'the second request was served from the cache');
    assert.equal(mine[0].headers.cookie, `js_session=${SESSION}`);
    assert.equal(mine[0].body, '{"outline":{"buttons":[],"fields":[{"id":"f1","label":"姓名 a1b2c3"}]},"schema":{"name":"text"}}');
    // The employer's server never sees the service's session.
    for (const r of employer.requests) assert.ok(!(r.headers.cookie || '').includes(SESSION), r.path);

    const native = await until(() => probeReports('a1b2c3').find((r) => r.kind === 'native'), { what: 'native answer' });
    assert.equal(native.value.ok, false);
    assert.match(native.value.msg, /^(unsupported-platform|tab-not-active)$/);
    await client.waitForLine(/^\[native\] id=3 op=key -> false (unsupported-platform|tab-not-active)$/);

    const world = probeReports('a1b2c3').find((r) => r.kind === 'world').value;
    assert.deepEqual(world, { core: 'object', fill: world.fill, aiOn: true, pageGlobal: 'undefined' });
    assert.deepEqual(probeReports('a1b2c3').find((r) => r.kind === 'profile').value, {});

    const log = path.join(client.home, 'data', 'com.zorveljobs.desktop', 'fill-ai-usage.jsonl');
    const lines = await until(() => {
      if (!existsSync(log)) return null;
      const all = readFileSync(log, 'utf8').trim().split('\n').map((l) => JSON.parse(l)).filter((l) => l.fp === 'a1b2c3');
      return all.length >= 2 && all;
    }, { what: 'usage log lines' });
    assert.deepEqual(Object.keys(lines[0]), ['cached', 'channel', 'cost_cny', 'fp', 'hit', 'host', 'in', 'model', 'ms',
      'ok', 'out', 'peak', 'repair', 'ts']);
    assert.equal(lines[0].host, 'localhost');
    assert.equal(lines[0].cached, false);
    assert.deepEqual(Object.keys(lines[1]), ['cached', 'cost_cny', 'fp', 'host', 'in', 'model', 'ok', 'out', 'ts']);
    assert.equal(lines[1].cached, true);
    console.log(`# plan round trip ${first.t.toFixed(1)} ms (stand-in 20 ms), cache hit ${second.t.toFixed(1)} ms`);
  });

test('a hostile page reads no token, catches no callback, forges no request, and its fill world still works',
  { timeout: 240000 }, async () => {
    const report = await until(() => employer.requests.find((r) => r.path === '/hostile-report'),
      { what: 'the hostile page\'s report' });
    const seen = JSON.parse(report.body);
    assert.deepEqual(seen.caught, [], 'no trap fired');
    for (const src of seen.srcs) {
      const token = /zt=([0-9a-f]{32})/.exec(src);
      assert.ok(!token || token[1] === '0'.repeat(32), `a token leaked in ${src}`);
      assert.ok(!/[?&]id=[123](&|#|$)/.test(src), `the world's frame was seen: ${src}`);
    }

    // Its own fill world ran although the page had set the guard, and got its plan.
    const ai = await until(() => probeReports('dead01').find((r) => r.kind === 'ai'), { what: 'hostile tab\'s world' });
    assert.equal(ai.value.reply.ok, true);
    const world = probeReports('dead01').find((r) => r.kind === 'world').value;
    assert.equal(world.core, 'object');
    assert.equal(world.pageGlobal, 'undefined');

    // The service saw only the two worlds' plans, none of the twenty forged ones.
    const labels = service.requests.filter((r) => r.path === '/api/v1/fill/plan')
      .map((r) => JSON.parse(r.body).outline.fields.map((f) => f.label).join());
    assert.deepEqual(labels.sort(), ['姓名 a1b2c3', '姓名 dead01']);
    const forgedAnswers = client.lines.filter((l) => /\[native\] id=3\d\d /.test(l));
    assert.deepEqual(forgedAnswers, []);
  });
