// The campus-talks sync in the real client under Xvfb, with both origins on stand-ins on 127.0.0.1:
// the service page asks for a pull ("talks-login-done", so that no test waits for the 30 s of the
// first scheduled pull); the career site wants a login, so the banner shows; "去登录" opens the site
// in a tab, where the user logs in through its form with real key presses; "我已登录" pulls again with
// the site's cookie, the records reach the service's import, the accepted fingerprint is stored, and
// the next pull reports no change. Closing the window ends the client at once, talks worker and all.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { readFileSync, existsSync } from 'node:fs';

import { SERVICE_PORT, CAREER_PORT, CAREER_ORIGIN } from '../support/ports.mjs';
import { startCareerStandin, header } from '../support/career-standin.mjs';
import { startDisplay, startClient, startFixedStandin, until } from './support/client.mjs';

const WIN = { x: 320, y: 120, width: 1280, height: 840 };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The service page: runs the commands the test queues (hook actions and banner clicks, as the user's
// presses would), and reports whether the login banner is shown. Its own session cookie is scoped to
// its API path, so that on the shared 127.0.0.1 host it stays apart from the career site's.
const SERVICE_PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>service</title>
<style>html,body{margin:0;height:100%;background:#2f6df6}</style>
<script>
  function report(kind, value) {
    fetch('/report?kind=' + encodeURIComponent(kind) + '&value=' + encodeURIComponent(value));
  }
  function hook(query) {
    const f = document.createElement('iframe');
    f.style.display = 'none';
    f.src = '/__desktop_hook__?' + query;
    document.documentElement.appendChild(f);
  }
  function press(i) { document.querySelectorAll('#zorvel-talks-login button')[i].click(); }
  const commands = {
    'login-done': () => hook('action=talks-login-done'),
    'go': () => press(0),
    'done': () => press(1),
    'close': () => hook('action=win-close'),
  };
  async function poll() {
    try {
      const r = await fetch('/command');
      const c = await r.text();
      if (commands[c]) commands[c]();
    } catch (e) {}
    setTimeout(poll, 150);
  }
  let banners = -1;
  setInterval(() => {
    const n = document.querySelectorAll('#zorvel-talks-login').length;
    if (n !== banners) { banners = n; report('banner', n); }
  }, 100);
  addEventListener('load', () => { report('ready', typeof window.__zorvelTalksPush); poll(); });
</script></head><body></body></html>`;

let service;
let career;
let display;
const queue = [];

async function startCareer() {
  const end = Date.now() + 120000;
  for (;;) {
    try {
      return await startCareerStandin({ port: CAREER_PORT });
    } catch (e) {
      if (e.code !== 'EADDRINUSE' || Date.now() > end) throw e;
      await sleep(500);
    }
  }
}

before(async () => {
  service = await startFixedStandin({
    port: SERVICE_PORT,
    routes: {
      '/': { body: SERVICE_PAGE, headers: { 'set-cookie': 'js_session=service-secret; Path=/api' } },
      '/report': { status: 204, body: '' },
      '/command': () => ({ type: 'text/plain', body: queue.shift() ?? '' }),
      '/__desktop_hook__': { status: 204, body: '' },
      '/api/v1/talks/import': { type: 'application/json', body: '{"ok":true,"imported":30}' },
    },
  });
  career = await startCareer();
  display = await startDisplay({ windowManager: true });
});

after(async () => {
  await service?.close();
  await career?.close();
  await display?.stop();
});

const reports = (kind) => service.requests.filter((r) => r.path === '/report' && r.query.kind === kind).map((r) => r.query.value);
const lastBanner = () => reports('banner').at(-1);
const imports = () => service.requests.filter((r) => r.path === '/api/v1/talks/import');

test('login banner, login in a career tab, a pull that reaches the import, then no change', async (t) => {
  career.set({ generate: { count: 30 }, requireLogin: true });
  const client = startClient({ display: display.display });
  t.after(() => client.stop());
  await until(() => reports('ready').length > 0, { what: 'the service page' });
  assert.deepEqual(reports('ready'), ['function']);

  // A pull without any cookie: the site wants a login, and the banner shows.
  queue.push('login-done');
  await client.waitForLine('[desktop] talks pull: auth required, showing banner');
  assert.ok(client.lines.includes('[desktop] talks: cookie from webview = false'));
  await until(() => lastBanner() === '1', { what: 'the login banner' });
  assert.equal(header(career.apiRequests()[0], 'cookie'), undefined, 'no cookie: none sent');

  // "去登录" opens the career site in a tab; the user logs in there with real key presses.
  queue.push('go');
  await until(() => career.requests.some((r) => r.method === 'GET' && r.url === '/'), { what: 'the career tab' });
  await sleep(800);
  await display.click(WIN.x + WIN.width / 2, WIN.y + 400);
  await display.type('3220100001');
  await display.key('Return');
  await until(() => career.sessions.size === 1, { what: 'the login form posted' });
  const [session] = [...career.sessions];

  // "我已登录": the cookie is read afresh from the career tab and the pull goes through.
  queue.push('done');
  await client.waitForLine('[desktop] talks: cookie from webview = true');
  const pushed = await client.waitForLine(/\[desktop\] talks: pushed n=30 fp=[0-9a-f]{12}$/);
  await until(() => imports().length === 1, { what: 'the import request' });
  const sent = career.apiRequests().at(-1);
  assert.equal(header(sent, 'cookie'), `js_session=${session}`, 'the career cookie alone, never the service\'s');
  assert.equal(header(sent, 'user-agent'), 'zorvel-desktop-talks/1.0 (user-contributed)');

  const body = JSON.parse(imports()[0].body);
  assert.deepEqual(Object.keys(body), ['school', 'raw_records', 'keep_days', 'use_llm']);
  assert.equal(body.school, 'zju');
  assert.equal(body.keep_days, 30);
  assert.equal(body.use_llm, true);
  assert.deepEqual(body.raw_records.map((r) => r.xjhbh), [...Array(30).keys()].map((i) => `xjh-${i}`));
  assert.match(imports()[0].headers.cookie ?? '', /js_session=service-secret/, 'the import goes with the service login');

  // The page answered "ok": the fingerprint is stored, and the banner is gone.
  await client.waitForLine('[desktop] talks-result status=ok');
  const file = path.join(client.home, 'data', 'com.zorveljobs.desktop', 'talks-fetch.json');
  await until(() => existsSync(file), { what: 'talks-fetch.json' });
  const stored = JSON.parse(readFileSync(file, 'utf8'));
  assert.deepEqual(Object.keys(stored), ['at', 'fingerprint']);
  assert.equal(stored.fingerprint.slice(0, 12), pushed.slice(-12));
  await until(() => lastBanner() === '0', { what: 'the banner removed by the push' });

  // The same records again (the banner is gone, so the page asks itself): no change, nothing pushed.
  queue.push('login-done');
  await client.waitForLine('[desktop] talks: no change (n=30)');
  await sleep(500);
  assert.equal(imports().length, 1);
  for (const line of client.lines) {
    assert.ok(!line.includes(session) && !line.includes('service-secret'), `a cookie value in the log: ${line}`);
  }

  // Closing the window ends the client, although the talks worker sleeps for its first scheduled
  // pull: a worker the close did not wake would sleep on for 6 h once that pull had gone, so the
  // bound below only ends a client that does not exit; how long the exit took is a figure, not a check.
  const pullsBefore = career.apiRequests().length;
  const closedAt = Date.now();
  queue.push('close');
  const { code } = await Promise.race([client.exited,
    sleep(120000).then(() => ({ code: 'still running 120 s after the close' }))]);
  t.diagnostic(`exited ${Date.now() - closedAt} ms after the close was asked for`);
  assert.equal(code, 0);
  assert.equal(career.apiRequests().length, pullsBefore, 'no pull between the close and the exit');
  assert.equal(career.second.length, 0);
});
