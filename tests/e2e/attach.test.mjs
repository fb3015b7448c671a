// Attachment placement in the real client under Xvfb. The service page uploads a real PDF résumé
// (binary bytes, several read-out chunks) into the library with the stores' chunked upload; an
// employer tab's 一键填写 (a real X click) fills the form and then offers the résumé on the card in its
// closed shadow root; scripted clicks on the card (from the page and from the bundle's own world)
// place nothing; a real X click on 用这个上传 places it, and the employer page's own script computes
// the SHA-256 of the File it received, while its own copies of the callbacks get nothing. Meanwhile a hostile page in another tab, which knows the
// attachment's id, sends "attach-meta" and "attach-get" (no token, guessed and forged tokens, the
// token in the query; hidden iframes, iframe and top-level location changes; the service page's
// own library actions) and defines the callbacks in its own world: it receives nothing, and neither
// does its tab's fill world. The e2e build's world probe (support/world-probe.js) finds the card's
// buttons and reports what the fill worlds receive (byte counts only). On an employer page whose
// security policy forbids frames, the placement says that the page blocked the library, not that
// the library is empty.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startStandin } from '../support/standin.mjs';
import { SERVICE_PORT, SERVICE_ORIGIN } from '../support/ports.mjs';
import { startDisplay, startClient, startFixedStandin, until, seedLibrary, ROOT } from './support/client.mjs';
import { makePdf } from './support/pdf.mjs';

const WIN = { x: 320, y: 120 };
const STRIP_H = 42;
const UPLOAD_CHUNK = 64 * 1024;
const READ_CHUNK = 256 * 1024;
// Three read-out chunks, the last one short.
const PDF = makePdf({ text: 'Lin Xiaozhou - Resume', binaryBytes: 2 * READ_CHUNK + 5000 });
const PDF_SHA = crypto.createHash('sha256').update(PDF).digest('hex');
const PDF_NAME = '林晓舟 简历.pdf';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const HOOK_FRAME = `function hook(params) {
    const f = document.createElement('iframe');
    f.style.display = 'none';
    f.src = '/__desktop_hook__?' + new URLSearchParams(params).toString();
    document.body.appendChild(f);
    setTimeout(() => f.remove(), 3000);
  }`;

// The service page: uploads the résumé it fetches from its server, then opens the hostile tab and,
// while that one is active and busy, the employer's form.
const servicePage = (employer, hostile) => `<!doctype html><html><head><meta charset="utf-8"><title>service</title>
</head><body>service<script>
  const report = (kind, value) => fetch('/report?kind=' + kind, { method: 'POST', body: JSON.stringify(value) });
  let answer = null;
  window.__zorvelAttach = (r) => { const a = answer; answer = null; if (a) a(r); };
  ${HOOK_FRAME}
  const call = (params) => new Promise((resolve) => { answer = resolve; hook(params); });
  function base64(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  addEventListener('load', async () => {
    const bytes = new Uint8Array(await (await fetch('/resume.pdf')).arrayBuffer());
    const begun = await call({ action: 'attach-begin', kind: 'resume', name: ${JSON.stringify(PDF_NAME)},
                               size: String(bytes.length), note: '中文' });
    if (!begun.ok) return report('failed', begun);
    let seq = 0;
    for (let at = 0; at < bytes.length; at += ${UPLOAD_CHUNK}) {
      const r = await call({ action: 'attach-chunk', up: begun.up, seq: String(seq++),
                             data: base64(bytes.subarray(at, at + ${UPLOAD_CHUNK})) });
      if (!r.ok) return report('failed', r);
    }
    const done = await call({ action: 'attach-commit', up: begun.up });
    if (!done.ok) return report('failed', done);
    await report('uploaded', { id: done.up, chunks: seq, size: bytes.length });
    hook({ action: 'open-tab', url: ${JSON.stringify(hostile)} + '?id=' + done.up });
    // The employer's form opens in front once the hostile tab has forged as the active tab.
    (async function whenForged() {
      if ((await (await fetch('/employer-go')).text()) === 'go') hook({ action: 'open-tab', url: ${JSON.stringify(employer)} });
      else setTimeout(whenForged, 200);
    })();
  });
</script></body></html>`;

// The employer's form. The phone field takes only a person's typing (it empties itself on script
// events), so the fill needs trusted input there; the résumé input shows the name of what it got and
// hands the File's SHA-256 to the page's server.
const employerPage = `<!doctype html><html lang="zh-CN"><head><meta charset="utf-8">
<meta name="zorvel-e2e-attach" content="card"><title>网申</title>
<style>body{font:14px sans-serif;margin:24px} .row{margin:10px 0} label{display:inline-block;width:80px}</style>
</head><body><h2>在线申请</h2><form onsubmit="return false">
<div class="row"><label for="n">姓名</label><input id="n" name="name"></div>
<div class="row"><label for="p">手机</label><input id="p" name="mobile"></div>
<div class="row"><label for="e">邮箱</label><input id="e" name="email"></div>
<div class="row"><label for="cv">简历</label><input id="cv" type="file" accept=".pdf"><span id="cv-state"></span></div>
</form><script>
(function () {
  const report = (kind, value) => fetch('/report?kind=' + kind, { method: 'POST', body: JSON.stringify(value) });
  // The callbacks' names in this page's own world: the list and the bytes go to the bundle's world.
  for (const name of ['__zorvelAttachData', '__zorvelAttachMeta']) {
    window[name] = function () { report('page-callback', name + ' ' + JSON.stringify([...arguments]).slice(0, 100)); };
  }
  const phone = document.getElementById('p');
  for (const type of ['input', 'change']) phone.addEventListener(type, (e) => { if (!e.isTrusted) phone.value = ''; }, true);
  const cv = document.getElementById('cv');
  cv.addEventListener('change', async (e) => {
    const f = cv.files[0];
    if (!f) return;
    document.getElementById('cv-state').textContent = '已上传 ' + f.name;
    const hex = (buf) => Array.from(new Uint8Array(buf), (b) => b.toString(16).padStart(2, '0')).join('');
    const sha = crypto.subtle ? hex(await crypto.subtle.digest('SHA-256', await f.arrayBuffer())) : 'no crypto.subtle';
    report('file', { name: f.name, type: f.type, size: f.size, sha, trusted: e.isTrusted });
  });
  let button = false, card = false, panel = false;
  setInterval(() => {
    const b = document.getElementById('zorvel-fill-btn');
    if (b && !button && b.style.display !== 'none') {
      const r = b.getBoundingClientRect();
      if (r.width) { button = true; report('button', { x: r.left + r.width / 2, y: r.top + r.height / 2 }); }
    }
    // The page sees the card's host, not what is inside its closed root: its clicks on the host and
    // on whatever it finds under the card's points must confirm nothing.
    const host = document.querySelector('[data-zorvel-ui][role=dialog]');
    if (host && !card) {
      card = true;
      const r = host.getBoundingClientRect();
      const hits = [];
      host.click();
      for (const [fx, fy] of [[0.8, 0.85], [0.5, 0.85], [0.5, 0.5]]) {
        const el = document.elementFromPoint(r.left + r.width * fx, r.top + r.height * fy);
        hits.push(el ? el.tagName + (el === host ? '=host' : '') : null);
        if (el) {
          el.dispatchEvent(new MouseEvent('click', { bubbles: true, composed: true, cancelable: true,
            clientX: r.left + r.width * fx, clientY: r.top + r.height * fy }));
        }
      }
      report('card-host', { rect: { x: r.left, y: r.top, width: r.width, height: r.height }, hits,
        shadowRoot: host.shadowRoot === null });
    }
    const p = document.getElementById('zorvel-review');
    const t = document.getElementById('zorvel-toast');
    if (p && t && b && b.textContent === '一键填写' && !panel) {
      panel = true;
      report('panel', {
        headline: (p.querySelector('[data-zorvel-headline]') || {}).textContent,
        attachRows: Array.from(p.querySelectorAll('.zorvel-attach-row'), (x) => x.textContent),
        toast: t.textContent,
        values: ['n', 'p', 'e'].map((id) => document.getElementById(id).value),
      });
    }
  }, 200);
})();
</script></body></html>`;

// The hostile page: it knows the attachment's id (from its address), forges every request it can
// think of, keeps its own copies of the callbacks, and at the end tells its server what it got.
const hostilePage = (id) => `<!doctype html><html><head><meta charset="utf-8">
<meta name="zorvel-e2e-attach" content="watch"><title>hostile</title><script>
  const ID = ${JSON.stringify(id)};
  const got = [];
  for (const name of ['__zorvelAttachData', '__zorvelAttachMeta', '__zorvelAttach', '__zorvelSetProfile']) {
    window[name] = function () { got.push(name + ' ' + JSON.stringify([...arguments]).slice(0, 200)); };
  }
  const hex32 = () => Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) => b.toString(16).padStart(2, '0')).join('');
  const sent = { visible: 0, hidden: 0, hooks: 0 };
  const frames = [];
  function frame(url, how) {
    const f = document.createElement('iframe');
    f.style.display = 'none';
    if (how === 'src') f.src = url;
    document.documentElement.appendChild(f);
    if (how === 'replace') f.contentWindow.location.replace(url);
    if (how === 'href') f.contentWindow.location.href = url;
    frames.push([f, Date.now()]);
    sent.hooks++;
  }
  function burst(n) {
    sent[document.visibilityState === 'visible' ? 'visible' : 'hidden']++;
    const req = '&req=att' + (1 + (n % 3));
    const asks = ['/__desktop_hook__?action=attach-meta', '/__desktop_hook__?action=attach-get&id=' + ID + req];
    const fragments = ['', '#zt=', '#zt=' + '0'.repeat(32), '#zt=' + hex32(), '#zt=' + ID, '#' + ID];
    for (const ask of asks) {
      for (const fragment of fragments) frame(ask + fragment, 'src');
      frame(ask + '&zt=' + hex32(), 'src');
      frame(ask + '#zt=' + hex32(), n % 2 ? 'replace' : 'href');
    }
    // The service page's own library actions, written with the service's host.
    frame(${JSON.stringify(SERVICE_ORIGIN)} + '/__desktop_hook__?action=attach-list', 'src');
    frame(${JSON.stringify(SERVICE_ORIGIN)} + '/__desktop_hook__?action=attach-delete&id=' + ID, 'src');
    // The document itself goes to a hook (the client cancels it, or the server answers 204).
    if (n % 4 === 0) location.href = asks[1] + '#zt=' + hex32();
    while (frames.length && Date.now() - frames[0][1] > 2000) frames.shift()[0].remove();
  }
  addEventListener('load', () => {
    let n = 0;
    (function next() {
      fetch('/stop?visible=' + sent.visible).then((r) => r.text()).then((stop) => {
        if (stop === 'stop') {
          fetch('/hostile-report', { method: 'POST', body: JSON.stringify({ got, sent, href: location.href }) });
          return;
        }
        burst(n++);
        setTimeout(next, 400);
      });
    })();
  });
</script></head><body>hostile</body></html>`;

// An employer page whose security policy forbids frames, so that no hook frame leaves it; the
// world probe runs the placement as soon as the tab has its token.
const cspPage = `<!doctype html><html lang="zh-CN"><head><meta charset="utf-8">
<meta name="zorvel-e2e-attach" content="run"><title>网申</title></head><body>
<label for="cv">简历</label><input id="cv" type="file" accept=".pdf"></body></html>`;

const openTabPage = (url) => `<!doctype html><html><head><meta charset="utf-8"><title>service</title></head><body><script>
  ${HOOK_FRAME}
  addEventListener('load', () => hook({ action: 'open-tab', url: ${JSON.stringify(url)} }));
</script></body></html>`;

let service, employer, hostile, display;
let stopHostile = false;
let servicePageNow = '';

before(async () => {
  employer = await startStandin({
    routes: {
      '/apply': employerPage,
      '/csp-apply': { body: cspPage, headers: { 'content-security-policy': "frame-src 'none'" } },
      '/report': { status: 204, body: '' },
      '/probe-report': { status: 204, body: '' },
      '/__desktop_hook__': { status: 204, body: '' },
    },
  });
  hostile = await startStandin({
    routes: {
      '/hostile': (req) => hostilePage(req.query.id || ''),
      '/stop': () => ({ type: 'text/plain', body: stopHostile ? 'stop' : 'go' }),
      '/hostile-report': { status: 204, body: '' },
      '/probe-report': { status: 204, body: '' },
      '/__desktop_hook__': { status: 204, body: '' },
    },
  });
  service = await startFixedStandin({
    port: SERVICE_PORT,
    routes: {
      '/': () => servicePageNow,
      '/resume.pdf': { type: 'application/pdf', body: PDF },
      '/employer-go': () => ({ type: 'text/plain',
        body: hostile.requests.some((r) => r.path === '/stop' && Number(r.query.visible) > 0) ? 'go' : 'wait' }),
      '/report': { status: 204, body: '' },
      '/__desktop_hook__': { status: 204, body: '' },
    },
  });
  display = await startDisplay({ windowManager: true });
});

after(async () => {
  await service?.close();
  await employer?.close();
  await hostile?.close();
  await display?.stop();
});

const reportOf = (server, kind) => {
  const r = server.requests.find((x) => x.path === '/report' && x.query.kind === kind);
  return r ? JSON.parse(r.body) : null;
};
const probe = (server, kind) => server.requests.filter((r) => r.path === '/probe-report')
  .map((r) => JSON.parse(r.body)).filter((r) => r.kind === kind).map((r) => r.value);
const readJson = (file) => { try { return JSON.parse(fs.readFileSync(file, 'utf8')); } catch { return null; } };

test('a résumé uploaded through the service page reaches an employer form byte for byte; a hostile tab gets nothing',
  { timeout: 240000 }, async (t) => {
    const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-e2e-data-'));
    const dataDir = path.join(dataHome, 'com.zorveljobs.desktop');
    fs.mkdirSync(dataDir, { recursive: true });
    fs.copyFileSync(path.join(ROOT, 'tests/browser/fixtures/forms-lib/profile.json'), path.join(dataDir, 'fill-profile.json'));
    servicePageNow = servicePage(`${employer.origin}/apply`, `${hostile.origin}/hostile`);
    const client = startClient({ display: display.display, env: { XDG_DATA_HOME: dataHome }, folders: [dataHome] });
    t.after(() => client.stop());
    t.after(() => { stopHostile = true; });

    // The upload: the library holds the PDF whole.
    await until(() => reportOf(service, 'uploaded') || reportOf(service, 'failed'), { what: 'the upload' });
    const uploaded = reportOf(service, 'uploaded');
    assert.ok(uploaded, JSON.stringify(reportOf(service, 'failed')));
    assert.equal(uploaded.chunks, Math.ceil(PDF.length / UPLOAD_CHUNK));
    const index = readJson(path.join(dataDir, 'attachments', 'index.json'));
    assert.deepEqual(index.map((e) => [e.id, e.kind, e.name, e.size, e.sha256, e.mime]),
      [[uploaded.id, 'resume', PDF_NAME, PDF.length, PDF_SHA, 'application/pdf']]);

    // The hostile tab is active first, then the employer's form opens in front of it.
    await until(() => probe(hostile, 'attach-watch').length, { what: 'the hostile tab\'s world probe' });
    const button = await until(() => reportOf(employer, 'button'), { what: 'the 一键填写 button' });
    // The injection hands the tab its profile a moment after the navigation started.
    await until(() => probe(employer, 'profile-given').length, { what: 'the profile handed to the employer tab' });
    await display.click(WIN.x + button.x, WIN.y + STRIP_H + button.y);

    // The card: the world's scripted clicks on 用这个上传 and the page's clicks on the host left it open.
    const card = await until(() => probe(employer, 'card')[0], { timeoutMs: 120000, intervalMs: 300, what: 'the card' });
    assert.equal(card.connected, true, 'a scripted click answered the card');
    const host = await until(() => reportOf(employer, 'card-host'), { what: 'the page\'s view of the card' });
    t.diagnostic(`card: ${card.title} ${JSON.stringify(card.rows)}; the page's clicks hit ${host.hits.join(', ')}`);
    assert.equal(host.shadowRoot, true, 'the page sees no shadow root');
    assert.equal(card.title, '这个位置要上传「简历」，用哪个文件？');
    assert.deepEqual(card.rows, [{ name: PDF_NAME, checked: true }]);
    // Nothing so far has read or placed a file. A scripted click the card took would have asked for
    // the file before the person's click below asks (the client answers the tab's hooks in turn), so
    // the one read and the one placed file counted once the panel is up also show that no scripted click
    // was taken, without waiting for a time in which it would have shown.
    assert.equal(reportOf(employer, 'file'), null, 'a scripted click placed a file');
    assert.deepEqual(probe(employer, 'attach-callback').filter((c) => c.name === '__zorvelAttachData'), [],
      'a scripted click read the file');
    await display.screenshot(path.join(ROOT, 'build-e2e', 'e2e-attach-card.png'));

    // A person's click on 用这个上传.
    const ok = card.parts['zv-att-ok'];
    await display.click(WIN.x + ok.x + ok.width / 2, WIN.y + STRIP_H + ok.y + ok.height / 2);
    const file = await until(() => reportOf(employer, 'file'), { what: 'the file in the employer page' });
    assert.deepEqual(file, { name: PDF_NAME, type: 'application/pdf', size: PDF.length, sha: PDF_SHA, trusted: false });

    // The bytes came in three chunks, in order, into the employer tab's fill world only.
    const chunks = probe(employer, 'attach-callback').filter((c) => c.name === '__zorvelAttachData')
      .sort((a, b) => a.n - b.n);
    assert.deepEqual(chunks.map((c) => [c.req, c.seq, c.last]), [['att1', 0, false], ['att1', 1, false], ['att1', 2, true]]);
    assert.deepEqual(chunks.map((c) => c.b64), [READ_CHUNK, READ_CHUNK, PDF.length - 2 * READ_CHUNK]
      .map((n) => Math.ceil(n / 3) * 4));

    const panel = await until(() => reportOf(employer, 'panel'), { what: 'the review panel' });
    // The person's file was read and placed before the panel came: one read, one placed file.
    assert.equal(employer.requests.filter((x) => x.path === '/report' && x.query.kind === 'file').length, 1,
      'one file was placed: the person\'s');
    assert.equal(probe(employer, 'attach-callback').filter((c) => c.name === '__zorvelAttachData').length, chunks.length,
      'the file was read once');
    await display.screenshot(path.join(ROOT, 'build-e2e', 'e2e-attach-panel.png'));
    t.diagnostic(`headline: ${panel.headline}`);
    t.diagnostic(`toast: ${panel.toast}`);
    t.diagnostic(`values: ${JSON.stringify(panel.values)}`);
    assert.deepEqual(panel.attachRows, ['★ ● 简历 — 已填（已放入）']);
    assert.equal(reportOf(employer, 'page-callback'), null, 'the employer page\'s own world got a callback');
    assert.match(panel.toast, /附件 1 个已放入/);
    // The phone field needs trusted input. Where the fill pauses there (no native input on this
    // platform), the attachment step runs after the paused fill all the same.
    assert.equal(panel.values[0], '林晓舟');
    t.diagnostic(/已暂停/.test(panel.headline) ? 'the fill paused at the phone field; the attachment step ran after it'
      : 'the fill did not pause');

    // The hostile tab: nothing reached the page or its tab's fill world, and the library is whole.
    stopHostile = true;
    const report = await until(() => hostile.requests.find((r) => r.path === '/hostile-report'),
      { what: 'the hostile report' });
    const seen = JSON.parse(report.body);
    t.diagnostic(`hostile: ${seen.sent.hooks} forged hooks in ${seen.sent.visible} bursts as the active tab and ` +
      `${seen.sent.hidden} behind the form`);
    assert.deepEqual(seen.got, []);
    assert.ok(seen.sent.visible > 0 && seen.sent.hidden > 0, JSON.stringify(seen.sent));
    assert.deepEqual(probe(hostile, 'attach-callback'), [], 'the native side answered a forged request');
    const head = PDF.subarray(0, 48).toString('base64');
    for (const r of hostile.requests) {
      assert.ok(!r.body.includes(head) && !r.url.includes(head) && !r.body.includes(PDF_NAME),
        `the hostile server got the file: ${r.path}`);
    }
    assert.deepEqual(readJson(path.join(dataDir, 'attachments', 'index.json')).map((e) => e.id), [uploaded.id]);
  });

test('on a page whose security policy blocks the hook frames the slot says so, not that the library is empty',
  { timeout: 240000 }, async (t) => {
    const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-e2e-data-'));
    seedLibrary(path.join(dataHome, 'com.zorveljobs.desktop'),
      [{ id: 'c5'.repeat(16), kind: 'resume', name: 'cv.pdf', mime: 'application/pdf', bytes: makePdf() }]);
    servicePageNow = openTabPage(`${employer.origin}/csp-apply`);
    const client = startClient({ display: display.display, env: { XDG_DATA_HOME: dataHome }, folders: [dataHome] });
    t.after(() => client.stop());
    const run = await until(() => probe(employer, 'run')[0] || probe(employer, 'run-error')[0],
      { what: 'the placement run' });
    assert.deepEqual(run, { items: [{ label: '简历', state: '需补充', reason: '页面的安全策略拦截了附件库读取，附件请手动上传',
      needCheck: true }], uploaded: 0 });
  });
