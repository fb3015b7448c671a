// Crash safety across the journey's writes, in the real client under Xvfb: while the service page
// saves the profile over and over, uploads, replaces and deletes attachments, and asks for talks
// pulls (whose new lists the page imports, so that talks-fetch.json is written), and an employer tab's
// fill world stores plans in the plan cache on every reload, the client is killed with SIGKILL at a
// random moment. Each next start must find every file of the data folder whole: every JSON file
// parses, every line of the usage log but a last unfinished one parses, the attachment index lists
// only attachments whose stored bytes have the recorded size and SHA-256, nothing else stays in the
// attachment folder, and the page's list is the index. ZORVEL_CRASH_ROUNDS sets the number of kills
// (3 by default; the seed is printed, ZORVEL_CRASH_SEED repeats a run). The kills come at random
// moments, but the last one only once every kind of write has been answered at least once, so that
// a slow machine, which gets through less in the same time, still kills the client amid each kind.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startStandin } from '../support/standin.mjs';
import { startCareerStandin, generateTalks } from '../support/career-standin.mjs';
import { SERVICE_PORT, CAREER_PORT } from '../support/ports.mjs';
import { startDisplay, startClient, startFixedStandin, until } from './support/client.mjs';

const ROUNDS = Number(process.env.ZORVEL_CRASH_ROUNDS || 3);
const SEED = Number(process.env.ZORVEL_CRASH_SEED || Date.now() % 100000);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A small seeded generator (mulberry32), so that a failing run can be repeated.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The service page: on load it lists the library (and reports it), then runs its loops until the
// client dies under it. Each loop reports how many of its writes were answered.
const SERVICE_PAGE = (employer) => `<!doctype html><html><head><meta charset="utf-8"><title>service</title>
<script>
  const report = (kind, value) => fetch('/report?kind=' + kind, { method: 'POST', body: JSON.stringify(value) });
  function hook(params) {
    const f = document.createElement('iframe');
    f.style.display = 'none';
    f.src = '/__desktop_hook__?' + new URLSearchParams(params).toString();
    document.documentElement.appendChild(f);
    setTimeout(() => f.remove(), 3000);
  }
  const waiting = [];
  window.__zorvelAttach = (r) => { const w = waiting.shift(); if (w) w(r); };
  const call = (params) => new Promise((resolve) => { waiting.push(resolve); hook(params); });
  function base64(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  const done = { profile: 0, commit: 0, replace: 0, remove: 0 };
  async function uploads() {
    for (let n = 0; ; n++) {
      const list = (await call({ action: 'attach-list' })).list || [];
      if (list.length >= 16) { await call({ action: 'attach-delete', id: list[0].id }); done.remove++; continue; }
      const size = 150000 + Math.floor(Math.random() * 500000);
      const bytes = new Uint8Array(size);
      bytes.set([0x25, 0x50, 0x44, 0x46]);
      const salt = Math.floor(Math.random() * 251);
      for (let i = 4; i < size; i++) bytes[i] = (i * 131 + salt + (i >> 9)) & 255;
      const params = { action: 'attach-begin', kind: 'resume', name: 'cv-' + n + '.pdf', size: String(size) };
      const replace = list.length && Math.random() < 0.4 ? list[Math.floor(Math.random() * list.length)].id : '';
      if (replace) params.replace = replace;
      const begun = await call(params);
      if (!begun.ok) continue;
      for (let at = 0, seq = 0; at < size; at += 65536, seq++) {
        await call({ action: 'attach-chunk', up: begun.up, seq: String(seq), data: base64(bytes.subarray(at, at + 65536)) });
      }
      const c = await call({ action: 'attach-commit', up: begun.up });
      if (c.ok) { if (replace) done.replace++; else done.commit++; }
    }
  }
  function profiles() {
    let n = 0;
    setInterval(() => {
      const p = { name: '林' + n, phone: '1380000' + String(n).padStart(4, '0'), city: '杭州', note: 'x'.repeat(4000 + (n % 7) * 999),
        education: [{ school: '示例大学', start: '2023-09', end: '2026-06' }] };
      hook({ action: 'profile-save', data: JSON.stringify(p) });
      done.profile = ++n;
    }, 250);
  }
  addEventListener('load', async () => {
    const list = await call({ action: 'attach-list' });
    report('ready', list.list || []);
    // The test checks the data folder first; the writes start when it says so.
    while ((await (await fetch('/go')).text()) !== 'go') await new Promise((r) => setTimeout(r, 100));
    hook({ action: 'open-tab', url: ${JSON.stringify(employer + '/probe')} });
    profiles();
    setInterval(() => hook({ action: 'talks-login-done' }), 700);
    setInterval(() => report('done', done), 300);
    uploads();
  });
</script></head><body>crash</body></html>`;

// An employer page whose fill world (the end-to-end build's probe) asks for a plan and stores it with
// a cache-put, each time the page reloads (every two seconds, with a new fingerprint each time).
const PROBE_PAGE = () => `<!doctype html><html><head><meta charset="utf-8">
<meta name="zorvel-e2e-probe" content="${crypto.randomBytes(4).toString('hex')}">
<meta http-equiv="refresh" content="2"><title>form</title></head><body><label>姓名 <input name="n"></label></body></html>`;

let service;
let employer;
let career;
let display;
let go = false;

before(async () => {
  employer = await startStandin({ routes: { '/probe': PROBE_PAGE, '/probe-report': { status: 204, body: '' } } });
  service = await startFixedStandin({
    port: SERVICE_PORT,
    routes: {
      '/': () => ({ body: SERVICE_PAGE(`http://localhost:${employer.port}`),
        headers: { 'set-cookie': 'js_session=crash-session; Path=/; HttpOnly' } }),
      '/report': { status: 204, body: '' },
      '/go': () => ({ type: 'text/plain', body: go ? 'go' : 'wait' }),
      '/__desktop_hook__': { status: 204, body: '' },
      '/api/v1/talks/import': { type: 'application/json', body: '{"ok":true}' },
      '/api/v1/fill/plan': { type: 'application/json',
        body: JSON.stringify({ plan: { items: [{ id: 'f1', source: 'name' }] }, model: 'standin-model', usage: { in: 10, hit: 0, out: 5 } }) },
    },
  });
  for (const end = Date.now() + 120000; ;) {
    try { career = await startCareerStandin({ port: CAREER_PORT }); break; } catch (e) {
      if (e.code !== 'EADDRINUSE' || Date.now() > end) throw e;
      await sleep(500);
    }
  }
  display = await startDisplay({ windowManager: true });
});

after(async () => {
  await service?.close();
  await employer?.close();
  await career?.close();
  await display?.stop();
});

const reportsOf = (kind, since = 0) => service.requests.slice(since)
  .filter((r) => r.path === '/report' && r.query.kind === kind).map((r) => JSON.parse(r.body));
const sha256 = (b) => crypto.createHash('sha256').update(b).digest('hex');

// Every file of the data folder, checked as its kind requires; returns what was seen.
function checkDataDir(dir) {
  const seen = { json: 0, plans: 0, logLines: 0, tornLogTail: 0, attachments: 0, other: [] };
  const walk = (d) => fs.readdirSync(d, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? walk(path.join(d, e.name)) : [path.join(d, e.name)]);
  const all = walk(dir).map((f) => path.relative(dir, f));
  for (const rel of all) {
    const text = () => fs.readFileSync(path.join(dir, rel), 'utf8');
    if (rel.endsWith('.json')) {
      assert.doesNotThrow(() => JSON.parse(text()), `${rel} parses`);
      seen.json++;
      if (rel.startsWith('fill-plans/')) seen.plans++;
    } else if (rel.endsWith('.jsonl')) {
      const lines = text().split('\n');
      const tail = lines.pop();
      for (const l of lines) assert.doesNotThrow(() => JSON.parse(l), `${rel}: a whole line parses: ${l}`);
      seen.logLines += lines.length;
      if (tail) seen.tornLogTail++;
    } else if (!rel.startsWith('attachments/')) {
      seen.other.push(rel);
    }
  }
  const indexFile = path.join(dir, 'attachments', 'index.json');
  const index = fs.existsSync(indexFile) ? JSON.parse(fs.readFileSync(indexFile, 'utf8')) : [];
  const files = new Set(['attachments/index.json']);
  for (const e of index) {
    const rel = `attachments/${e.id}.${e.name.split('.').pop().toLowerCase()}`;
    files.add(rel);
    const bytes = fs.readFileSync(path.join(dir, rel));
    assert.equal(bytes.length, e.size, `${rel} has its recorded size`);
    assert.equal(sha256(bytes), e.sha256, `${rel} has its recorded SHA-256`);
  }
  assert.deepEqual(all.filter((f) => f.startsWith('attachments/') && !files.has(f)), [], 'nothing half done stays in attachments/');
  seen.attachments = index.length;
  return { seen, index };
}

// The bound only ends a run that hangs: each round starts the client and waits for its page.
test(`SIGKILL at random points of the journey's writes, ${ROUNDS} rounds`, { timeout: 600000 + ROUNDS * 240000 }, async (t) => {
  t.diagnostic(`seed ${SEED}`);
  const next = random(SEED);
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-crash-'));
  t.after(() => fs.rmSync(home, { recursive: true, force: true }));
  const dataDir = path.join(home, 'com.zorveljobs.desktop');
  const totals = { profile: 0, commit: 0, replace: 0, remove: 0, talks: 0, plans: 0 };
  let last = null;
  for (let round = 0; round <= ROUNDS; round++) {
    const since = service.requests.length;
    const imports = service.requests.filter((r) => r.path === '/api/v1/talks/import').length;
    const planPuts = employer.requests.length;
    go = false;
    const client = startClient({ display: display.display, env: { XDG_DATA_HOME: home } });
    let churn = null;
    try {
      const ready = await until(() => reportsOf('ready', since)[0], { what: `the page of start ${round}` });
      if (round > 0) {
        // The new start after a kill: every file whole, the page's list the index.
        const { seen, index } = checkDataDir(dataDir);
        assert.deepEqual(ready.map((e) => e.id), index.map((e) => e.id), 'the page lists the index');
        last = seen;
      }
      if (round === ROUNDS) break;
      go = true;
      // The talks list changes every half second, so that pulls keep finding new lists.
      churn = setInterval(() => career.set({ records: generateTalks(3 + Math.floor(next() * 40)) }), 500);
      const wait = 1500 + Math.floor(next() * 5500);
      const doneNow = () => reportsOf('done', since).at(-1) ?? {};
      const talksNow = () => service.requests.filter((r) => r.path === '/api/v1/talks/import').length - imports;
      const probesNow = () => employer.requests.slice(planPuts).filter((r) => r.path === '/probe-report')
        .map((r) => JSON.parse(r.body)).filter((r) => r.kind === 'ai' && r.value.id === 4 && r.value.reply.ok).length;
      await sleep(wait);
      if (round === ROUNDS - 1) {
        // The writes of every kind not yet answered in an earlier round, before the last kill.
        const missing = () => {
          const d = doneNow();
          const sum = { profile: totals.profile + (d.profile ?? 0), commit: totals.commit + (d.commit ?? 0),
            talks: totals.talks + talksNow(), plans: totals.plans + probesNow() };
          return Object.keys(sum).filter((k) => !sum[k]);
        };
        // The bound only ends a run whose writes never come: a loaded machine may take minutes.
        await until(() => missing().length === 0, { timeoutMs: 480000, intervalMs: 300,
          what: `writes of every kind before the last kill (none yet: ${missing().join(', ')})` });
      }
      client.child.kill('SIGKILL');
      clearInterval(churn);
      await client.exited;
      const done = doneNow();
      const talks = talksNow();
      const probes = probesNow();
      t.diagnostic(`round ${round}: killed after ${wait} ms; saves ${done.profile ?? 0}, commits ${done.commit ?? 0}, ` +
        `replaces ${done.replace ?? 0}, deletes ${done.remove ?? 0}, imports ${talks}, plans stored ${probes}`);
      for (const k of ['profile', 'commit', 'replace', 'remove']) totals[k] += done[k] ?? 0;
      totals.talks += talks;
      totals.plans += probes;
    } finally {
      clearInterval(churn);
      await client.stop();
    }
  }
  t.diagnostic(`totals: ${JSON.stringify(totals)}; last check: ${JSON.stringify(last)}`);
  assert.ok(totals.profile > 0 && totals.commit > 0 && totals.talks > 0 && totals.plans > 0, JSON.stringify(totals));
  assert.ok(fs.existsSync(path.join(dataDir, 'fill-profile.json')));
});
