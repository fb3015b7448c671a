// The local stores in the real client under Xvfb: the service page uploads a 5 MB résumé in chunks
// through its hidden-iframe hooks and finds it in the library with its SHA-256, then opens the profile
// tab, where real key presses edit the profile page; the save lands in fill-profile.json (keys the
// page does not edit kept, an emptied one removed) and the AI switch lands in settings.json.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { SERVICE_PORT, SERVICE_ORIGIN } from '../support/ports.mjs';
import { startDisplay, startClient, startFixedStandin, until, seedLibrary } from './support/client.mjs';
import { waitForScreen, isColour, inputTopAt } from './support/screen.mjs';

const WIN = { x: 320, y: 120, width: 1280, height: 840 };
// The profile page's inputs: their border and their text (web/profile.html).
const PROFILE_INPUT = { border: '#dadce0', text: '#202124' };
const RESUME_SIZE = 5 * 1024 * 1024;
const CHUNK = 192 * 1024;

// The résumé's bytes, as the page makes them: "%PDF" and then a pattern that is no run of one byte.
function resumeBytes() {
  const b = Buffer.alloc(RESUME_SIZE);
  b.write('%PDF', 0, 'latin1');
  for (let i = 4; i < RESUME_SIZE; i++) b[i] = (i * 131 + (i >> 9)) & 255;
  return b;
}

// The service page's side of the hooks: reports to the test, hook requests through hidden frames, and
// an attachment action that resolves with its reply.
const pageHooks = `
  const report = (kind, value = '') =>
    fetch('/report?kind=' + kind + '&value=' + encodeURIComponent(value));
  let answer = null;
  window.__zorvelAttach = (r) => { const a = answer; answer = null; if (a) a(r); };
  function hook(params) {
    const f = document.createElement('iframe');
    f.style.display = 'none';
    f.src = '/__desktop_hook__?' + new URLSearchParams(params).toString();
    document.body.appendChild(f);
    setTimeout(() => f.remove(), 3000);
  }
  const call = (params) => new Promise((resolve) => { answer = resolve; hook(params); });
`;

const servicePage = `<!doctype html><html><head><meta charset="utf-8"><title>service</title></head><body>
<script>
${pageHooks}
  function base64(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  async function upload() {
    const bytes = new Uint8Array(${RESUME_SIZE});
    bytes.set([0x25, 0x50, 0x44, 0x46]);
    for (let i = 4; i < bytes.length; i++) bytes[i] = (i * 131 + (i >> 9)) & 255;
    const begun = await call({ action: 'attach-begin', kind: 'resume', name: '简历 2026.pdf', size: String(bytes.length),
                               note: '秋招' });
    if (!begun.ok) return report('failed', JSON.stringify(begun));
    let seq = 0;
    for (let at = 0; at < bytes.length; at += ${CHUNK}) {
      const r = await call({ action: 'attach-chunk', up: begun.up, seq: String(seq++),
                             data: base64(bytes.subarray(at, at + ${CHUNK})) });
      if (!r.ok) return report('failed', JSON.stringify(r));
    }
    const done = await call({ action: 'attach-commit', up: begun.up });
    if (!done.ok) return report('failed', JSON.stringify(done));
    const list = await call({ action: 'attach-list' });
    report('uploaded', JSON.stringify({ id: done.up, chunks: seq, list: list.list }));
  }
  addEventListener('load', async () => {
    await upload();
    hook({ action: 'open-profile' });
  });
</script></body></html>`;

// A page of the service that makes the client and its web view write every kind of file they keep:
// a lasting cookie, local storage, the profile, and an upload that waits between its two chunks until
// the test has looked at the folders.
const privatePage = `<!doctype html><html><head><meta charset="utf-8"><title>private</title></head><body>
<script>
${pageHooks}
  addEventListener('load', async () => {
    localStorage.setItem('seen', 'yes');
    hook({ action: 'profile-save', data: JSON.stringify({ name: '林', phone: '13800000000' }) });
    const begun = await call({ action: 'attach-begin', kind: 'resume', name: 'cv.pdf', size: '8' });
    if (!begun.ok) return report('failed', JSON.stringify(begun));
    const first = await call({ action: 'attach-chunk', up: begun.up, seq: '0', data: btoa('%PDF') });
    if (!first.ok) return report('failed', JSON.stringify(first));
    report('between-chunks');
    while ((await (await fetch('/go')).text()) !== 'go') await new Promise((r) => setTimeout(r, 100));
    await call({ action: 'attach-chunk', up: begun.up, seq: '1', data: btoa('-1.7') });
    const done = await call({ action: 'attach-commit', up: begun.up });
    report(done.ok ? 'committed' : 'failed', JSON.stringify(done));
  });
</script></body></html>`;

// The first of two clients on one data folder: an upload of three chunks that waits after its first
// until the test has started the second client, then the rest, the commit and the library's list.
const firstClientPage = `<!doctype html><html><head><meta charset="utf-8"><title>first</title></head><body>
<script>
${pageHooks}
  addEventListener('load', async () => {
    const begun = await call({ action: 'attach-begin', kind: 'resume', name: '第二份.pdf', size: '12' });
    if (!begun.ok) return report('first-failed', JSON.stringify(begun));
    const first = await call({ action: 'attach-chunk', up: begun.up, seq: '0', data: btoa('%PDF') });
    if (!first.ok) return report('first-failed', JSON.stringify(first));
    report('first-between');
    while ((await (await fetch('/go-first')).text()) !== 'go') await new Promise((r) => setTimeout(r, 100));
    for (const [seq, text] of [['1', '-1.7'], ['2', ' end']]) {
      const r = await call({ action: 'attach-chunk', up: begun.up, seq, data: btoa(text) });
      if (!r.ok) return report('first-failed', JSON.stringify(r));
    }
    const done = await call({ action: 'attach-commit', up: begun.up });
    if (!done.ok) return report('first-failed', JSON.stringify(done));
    const list = await call({ action: 'attach-list' });
    report('first-committed', JSON.stringify(list.list));
  });
</script></body></html>`;

let service;
let display;
let go = false;
let goFirst = false;

before(async () => {
  service = await startFixedStandin({
    port: SERVICE_PORT,
    routes: {
      '/': servicePage,
      '/private': () => ({ body: privatePage, headers: { 'set-cookie': 'js_session=private; Max-Age=86400; Path=/; HttpOnly' } }),
      '/go': () => ({ type: 'text/plain', body: go ? 'go' : 'wait' }),
      '/first': firstClientPage,
      '/go-first': () => ({ type: 'text/plain', body: goFirst ? 'go' : 'wait' }),
      '/second': '<!doctype html><title>second</title>',
      '/report': { status: 204, body: '' },
      '/__desktop_hook__': { status: 204, body: '' },
    },
  });
  display = await startDisplay({ windowManager: true });
});

after(async () => {
  await service?.close();
  await display?.stop();
});

const reported = (kind) => service.requests.find((r) => r.path === '/report' && r.query.kind === kind);
const readJson = (file) => { try { return JSON.parse(fs.readFileSync(file, 'utf8')); } catch { return null; } };

test('uploads and the profile tab in the real client', async (t) => {
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-e2e-data-'));
  const dataDir = path.join(dataHome, 'com.zorveljobs.desktop');
  fs.mkdirSync(dataDir, { recursive: true });
  // What the user saved before; the page edits only its eight keys.
  fs.writeFileSync(path.join(dataDir, 'fill-profile.json'),
    JSON.stringify({ name: 'Old Name', city: 'Shanghai', education: [{ school: '复旦大学' }] }));
  const client = startClient({ display: display.display, env: { XDG_DATA_HOME: dataHome }, folders: [dataHome] });
  t.after(() => client.stop());

  await t.test('a 5 MB résumé uploaded in chunks is listed with its SHA-256', async () => {
    const r = await until(() => reported('uploaded') || reported('failed'), { what: 'the upload' });
    assert.equal(r.query.kind, 'uploaded', r.query.value);
    const { id, chunks, list } = JSON.parse(r.query.value);
    assert.equal(chunks, Math.ceil(RESUME_SIZE / CHUNK));
    const sha = crypto.createHash('sha256').update(resumeBytes()).digest('hex');
    const index = readJson(path.join(dataDir, 'attachments', 'index.json'));
    assert.deepEqual(index, [{ id, kind: 'resume', name: '简历 2026.pdf', size: RESUME_SIZE, sha256: sha,
      mime: 'application/pdf', added: index[0].added, note: '秋招' }]);
    assert.match(index[0].added, /^\d{4}-\d\d-\d\d \d\d:\d\d$/);
    assert.deepEqual(list.map((e) => [e.id, e.sha256, e.size]), [[id, sha, RESUME_SIZE]]);
    assert.ok(resumeBytes().equals(fs.readFileSync(path.join(dataDir, 'attachments', `${id}.pdf`))));
    assert.deepEqual(fs.readdirSync(path.join(dataDir, 'attachments')).sort(), [`${id}.pdf`, 'index.json']);
  });

  await t.test('the profile tab saves an edit into fill-profile.json', async () => {
    await client.waitForLine('[desktop] open_profile_tab');
    // The page asks for the profile a moment after its load: the keys go to it once the stored name
    // is drawn in its first input (姓名), the first line in the inputs' border colour down the middle
    // of the page. Typed into an empty page, the save would lose the keys it does not show.
    const column = WIN.x + WIN.width / 2;
    const view = { left: WIN.x, top: WIN.y + 42, right: WIN.x + WIN.width, bottom: WIN.y + WIN.height };
    await waitForScreen(display.display, () => [{ what: 'the stored name in the 姓名 input', box: view,
      found: (picture) => {
        const top = inputTopAt(picture, column, view, PROFILE_INPUT.border);
        if (top === null) return false;
        let ink = 0; // the page's column is 520 px wide; the text starts at the input's left
        for (let y = top + 4; y < top + 34; y++) {
          for (let x = column - 250; x < column - 100; x++) if (isColour(picture, x, y, PROFILE_INPUT.text, 40)) ink++;
        }
        return ink >= 10;
      } }], { what: 'the profile page showing the stored profile' });
    // A click on the page's margin gives the window and the page the keyboard; Tab reaches "姓名".
    await display.click(WIN.x + 40, WIN.y + 500);
    await display.key('Tab');
    await display.key('ctrl+a');
    await display.type('Li Lei');
    for (let i = 0; i < 6; i++) await display.key('Tab');  // to "城市"
    await display.key('ctrl+a');
    await display.key('BackSpace');
    await display.key('Tab');  // "性别"
    await display.key('Tab');  // "保存"
    await display.key('Return');
    const saved = await until(() => {
      const p = readJson(path.join(dataDir, 'fill-profile.json'));
      return p && p.name === 'Li Lei' ? p : null;
    }, { what: 'the saved profile' });
    assert.deepEqual(saved, { name: 'Li Lei', education: [{ school: '复旦大学' }] });
    assert.equal(fs.readFileSync(path.join(dataDir, 'fill-profile.json'), 'utf8'),
      '{\n  "education": [\n    {\n      "school": "复旦大学"\n    }\n  ],\n  "name": "Li Lei"\n}');

    // The AI switch is the next stop after the button; the page showed it on (no settings file).
    await display.key('Tab');
    await display.key('space');
    const settings = await until(() => readJson(path.join(dataDir, 'settings.json')), { what: 'settings.json' });
    assert.deepEqual(settings, { fill_ai: false });
  });
});

// Every path below `root` (root included) with a group or other permission bit, with its mode.
function notPrivate(root) {
  const out = [];
  const visit = (p) => {
    const st = fs.lstatSync(p);
    if (st.mode & 0o077) out.push(`${path.relative(root, p) || '.'} ${(st.mode & 0o7777).toString(8)}`);
    if (st.isDirectory()) for (const name of fs.readdirSync(p)) visit(path.join(p, name));
  };
  visit(root);
  return out;
}
const listing = (root) => fs.readdirSync(root, { recursive: true });

test('every file and folder the client and its web view make is private, whatever the umask', async (t) => {
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-e2e-data-'));
  // Started with a umask that takes nothing away: whatever is private, the client made so.
  const umask = process.umask(0);
  let client;
  try {
    client = startClient({ display: display.display, folders: [dataHome],
      env: { XDG_DATA_HOME: dataHome, ZORVEL_MAIN_URL: `${SERVICE_ORIGIN}/private` } });
  } finally {
    process.umask(umask);
  }
  t.after(() => client.stop());
  const dataDir = path.join(dataHome, 'com.zorveljobs.desktop');
  const webData = path.join(dataHome, 'zorvel-desktop');
  const cookies = path.join(webData, 'cookies.sqlite');

  const between = await until(() => reported('between-chunks') || reported('failed'), { what: 'the first chunk' });
  assert.equal(between.query.kind, 'between-chunks', between.query.value);
  await until(() => fs.existsSync(cookies) && fs.existsSync(path.join(dataDir, 'fill-profile.json')),
    { what: 'the cookie store and the profile' });
  assert.ok(listing(dataDir).some((f) => f.startsWith(path.join('attachments', '.tmp-'))), listing(dataDir).join(' '));
  assert.deepEqual(notPrivate(dataHome), [], 'during the upload');
  assert.deepEqual(notPrivate(client.home), [], 'the cache and runtime folders during the upload');

  go = true;
  const committed = await until(() => reported('committed') || reported('failed'), { what: 'the commit' });
  assert.equal(committed.query.kind, 'committed', committed.query.value);
  assert.ok(listing(dataDir).includes(path.join('attachments', 'index.json')));
  assert.deepEqual(notPrivate(dataHome), [], 'after the upload');
  assert.deepEqual(notPrivate(client.home), [], 'the cache and runtime folders after the upload');
  assert.equal(fs.statSync(webData).mode & 0o777, 0o700);
  assert.equal(fs.statSync(cookies).mode & 0o777, 0o600);
});

// The icon started twice: a second client on the data folder of a first one that is in the middle of
// an upload. The second leaves the folder to the first (a line on standard error, exit code 0, no
// start page asked for): it runs no start-up tidy, so the first one's upload goes on, commits, and
// the library lists it beside what it held before, each file whole.
test('a second client on the data folder of a running one leaves it to that one; no upload or attachment is lost', async (t) => {
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-e2e-data-'));
  const dataDir = path.join(dataHome, 'com.zorveljobs.desktop');
  const held = { id: 'c'.repeat(32), kind: 'resume', name: '已有.pdf', mime: 'application/pdf', bytes: Buffer.from('%PDF-held') };
  seedLibrary(dataDir, [held]);
  const first = startClient({ display: display.display, folders: [dataHome],
    env: { XDG_DATA_HOME: dataHome, ZORVEL_MAIN_URL: `${SERVICE_ORIGIN}/first` } });
  t.after(() => first.stop());
  const between = await until(() => reported('first-between') || reported('first-failed'), { what: 'the first chunk' });
  assert.equal(between.query.kind, 'first-between', between.query.value);

  const second = startClient({ display: display.display,
    env: { XDG_DATA_HOME: dataHome, ZORVEL_MAIN_URL: `${SERVICE_ORIGIN}/second` } });
  t.after(() => second.stop());
  let ended = null;
  second.exited.then((e) => { ended = e; });
  // Either it has ended, or it got as far as asking for its start page (its tidy comes before).
  await until(() => ended || service.requests.some((r) => r.path === '/second'), { what: 'the second client to start or end' });

  goFirst = true;
  const committed = await until(() => reported('first-committed') || reported('first-failed'), { what: 'the first client\'s commit' });
  assert.equal(committed.query.kind, 'first-committed', committed.query.value);
  assert.ok(second.lines.some((l) => /^\[desktop\] another client is running on the data folder .*com\.zorveljobs\.desktop; /.test(l)),
    second.lines.join('\n'));
  assert.deepEqual(await second.exited, { code: 0, signal: null });
  assert.equal(service.requests.some((r) => r.path === '/second'), false);
  const list = JSON.parse(committed.query.value);
  assert.deepEqual(list.map((e) => e.name).sort(), ['已有.pdf', '第二份.pdf'].sort());
  const index = JSON.parse(fs.readFileSync(path.join(dataDir, 'attachments', 'index.json'), 'utf8'));
  const expected = { [held.name]: held.bytes, '第二份.pdf': Buffer.from('%PDF-1.7 end') };
  for (const e of index) {
    const bytes = fs.readFileSync(path.join(dataDir, 'attachments', e.id + path.extname(e.name).toLowerCase()));
    assert.deepEqual(bytes, expected[e.name], e.name);
    assert.equal(crypto.createHash('sha256').update(bytes).digest('hex'), e.sha256, e.name);
  }
  assert.equal(index.length, 2);
});
