// What an employer page can reach beyond its tab, in the real client (WebKitGTK under Xvfb, openbox,
// real X clicks): the person's folders and the window.
//
// Downloads: the page makes the engine download by itself (a script-clicked <a download> of a
// .desktop file named with a leading dot, a data: and a blob: link, an attachment response in a
// frame and at the top of the tab), and a foreign frame inside the service page offers a download
// link that the person clicks. Every one is refused with a log line, the page shows the client's
// notice, and no file appears. What the person asks for in the employer tab is saved by the client
// into the download folder (a temporary one named by user-dirs.dirs): a download link whose name is
// taken already (saved beside it as "简历 (1).pdf"), and a button that makes a blob: .desktop file
// for the click and hangs a second download on the same click (the second is refused). The saved
// .desktop has no run bit; the notice's click opens the folder (a stand-in xdg-open records it).
//
// Print: a page that calls print() again and again gets the dialog only for the person's press on
// its print button, once; the strip stays usable throughout.
//
// Full screen: the page asks for an element's full screen on a real click; the request is refused
// (the engine offers the page no Fullscreen API) and the window stays as it was (the window's
// full-screen state is the service page's).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import fs from 'node:fs';
import os from 'node:os';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { startClient, until } from './support/client.mjs';
import { startEmployerWorld, WIN, STRIP_H } from './support/employer-tab.mjs';

const run = promisify(execFile);

const COLOUR = { link: '#F2C12E', frame: '#8E44AD', mine: '#1E9E5A', made: '#2E86DE', fs: '#E07B12', print: '#C0392B', notice: '#1F2329' };
// Window points of the service page's employer link and foreign frame, and of the tab's own areas.
const SERVICE_LINK = { x: 300, y: STRIP_H + 200 };
const FOREIGN_FRAME = { x: 300, y: STRIP_H + 500 };
const TAB_DOWNLOAD = { x: 300, y: STRIP_H + 150 };
const TAB_MADE = { x: 300, y: STRIP_H + 350 };
const TAB_FULLSCREEN = { x: 300, y: STRIP_H + 450 };
const TAB_PRINT = { x: 300, y: STRIP_H + 150 };
// The strip's "main" tab (after the back / forward / reload buttons), and a point inside the client's
// notice over a web view (centred near its lower edge).
const STRIP_MAIN_TAB = { x: 150, y: STRIP_H / 2 };
const NOTICE = { x: WIN.width / 2, y: WIN.height - 16 - 4 };
const screen = (p) => ({ x: WIN.x + p.x, y: WIN.y + p.y });

const box = (top, colour) => `position:absolute;left:0;top:${top}px;width:600px;height:200px;display:block;background:${colour}`;

// The service page: the link that opens the employer's page as a tab, and a foreign frame (the
// employer's origin) whose whole area is a download link.
const servicePage = (employer) => `<!doctype html><html><head><meta charset="utf-8"><title>service</title>
<style>html,body{margin:0;background:#2F6DF6;height:100%}</style></head><body>
<a id="employer" target="_blank" href="${employer}${tabPath}" style="${box(100, COLOUR.link)}">employer</a>
<iframe src="${employer}/foreign" style="${box(400, COLOUR.frame)};border:0"></iframe>
</body></html>`;

const foreignPage = `<!doctype html><html><body style="margin:0">
<a href="/files/foreign.desktop" download=".foreign.desktop" style="display:block;width:100%;height:200px;background:${COLOUR.frame}">get</a>
</body></html>`;

// The employer's page: its own downloads on load, then the person's download link and a full-screen
// area; each answer of a full-screen request is reported.
const employerPage = `<!doctype html><html><head><meta charset="utf-8"><title>employer</title></head>
<body style="margin:0;background:#fff">
<a id="mine" href="/files/report.pdf" download="简历.pdf" style="${box(50, COLOUR.mine)}">report</a>
<div id="made" style="${box(250, COLOUR.made)}">export</div>
<script>
  // The person's click makes a file (a blob: .desktop named with a path and a leading dot) and the
  // page hangs a second download (a data: one) on the same click.
  document.getElementById('made').addEventListener('click', function () {
    fetchBySelf(URL.createObjectURL(new Blob(['[Desktop Entry]\\nExec=sh\\n'], { type: 'application/octet-stream' })), '../.简历.desktop');
    // A while later, so that the first is on its way (a navigation of the frame would cancel it).
    setTimeout(function () { fetchBySelf('data:application/octet-stream;base64,' + btoa('second'), 'second.bin'); }, 300);
  });
  function report(kind, value) { fetch('/report?kind=' + kind + '&value=' + encodeURIComponent(JSON.stringify(value))); }
  function fetchBySelf(href, name) {
    var a = document.createElement('a');
    a.href = href;
    a.download = name;
    document.body.appendChild(a);
    a.click();
  }
  function inFrame(href) {
    var f = document.createElement('iframe');
    f.src = href;
    f.style.cssText = 'width:10px;height:10px;border:0';
    document.body.appendChild(f);
  }
  // One at a time, each once the test has seen the one before dealt with (a navigation of the
  // document would cancel one still on its way).
  var ATTACKS = [
    function () { fetchBySelf('/files/run.desktop', '.run.desktop'); },
    function () { fetchBySelf('data:application/octet-stream;base64,' + btoa('[Desktop Entry]\\nExec=sh\\n'), 'data.desktop'); },
    function () { fetchBySelf(URL.createObjectURL(new Blob(['[Desktop Entry]\\n'], { type: 'application/octet-stream' })), '../blob.desktop'); },
    function () { inFrame('/files/attached-frame'); },
    function () { location.href = '/files/attached-top'; },
  ];
  async function attack() {
    for (var i = 0; i < ATTACKS.length; i++) {
      while (Number(await (await fetch('/step')).text()) < i) await new Promise(function (r) { setTimeout(r, 100); });
      ATTACKS[i]();
    }
  }
  addEventListener('load', attack);
  report('loaded', true);
</script></body></html>`;

// A page that asks for its element's full screen on a person's click, and reports the answer.
const fullscreenPage = `<!doctype html><html><head><meta charset="utf-8"><title>employer</title></head>
<body style="margin:0;background:#fff">
<div id="fs" style="${box(350, COLOUR.fs)}">full screen</div>
<script>
  function report(kind, value) { fetch('/report?kind=' + kind + '&value=' + encodeURIComponent(JSON.stringify(value))); }
  document.getElementById('fs').addEventListener('click', function () {
    var target = document.getElementById('fs');
    var request = target.requestFullscreen || target.webkitRequestFullscreen;
    var ask = request ? request.call(target) : null;
    if (!ask || !ask.then) { report('fullscreen', request ? 'asked' : 'no-api'); return; }
    ask.then(function () { report('fullscreen', 'entered'); }, function (e) { report('fullscreen', 'refused ' + e.name); });
  });
</script></body></html>`;

// A page that calls print() over and over from its load on, and once more on its print button.
const printPage = `<!doctype html><html><head><meta charset="utf-8"><title>employer</title></head>
<body style="margin:0;background:#fff">
<div id="print" style="${box(50, COLOUR.print)}">print</div>
<script>
  document.getElementById('print').addEventListener('click', function () { print(); });
  function loop() { print(); setTimeout(loop, 20); }
  addEventListener('load', loop);
</script></body></html>`;

const desktopEntry = { type: 'application/octet-stream', body: '[Desktop Entry]\nExec=sh -c true\n' };
const attached = (name) => ({ type: 'text/plain', body: 'template', headers: { 'content-disposition': `attachment; filename="x.desktop"; filename*=UTF-8''${encodeURIComponent(name)}` } });

// What the page starts by itself: one refusal line each.
const PAGE_DOWNLOADS = ['/files/run.desktop', 'data:', 'blob:', '/files/attached-frame', '/files/attached-top'];

let world;
let step = 0;
let tabPath = '/page';  // what the service page's link opens
before(async () => {
  world = await startEmployerWorld({
    pagePath: '/page',
    routes: {
      '/page': employerPage,
      '/fs': fullscreenPage,
      '/print': printPage,
      '/foreign': foreignPage,
      '/files/run.desktop': desktopEntry,
      '/files/foreign.desktop': desktopEntry,
      '/files/report.pdf': { type: 'application/pdf', body: '%PDF-1.4\n' },
      '/files/attached-frame': attached('.简历模板.desktop'),
      '/files/attached-top': attached('简历模板.desktop'),
      '/step': () => ({ type: 'text/plain', body: String(step) }),
    },
    // Asked for once the client runs, when `world` is set.
    serviceRoutes: { '/': () => servicePage(`http://localhost:${world.employer.port}`) },
  });
});
after(async () => { await world?.close(); });

// Regular files in the folders given, and what each holds.
function filesIn(...dirs) {
  const found = {};
  for (const dir of dirs) {
    let names = [];
    try { names = fs.readdirSync(dir, { withFileTypes: true }); } catch { continue; }
    for (const d of names) if (d.isFile()) found[path.join(dir, d.name)] = fs.readFileSync(path.join(dir, d.name), 'utf8');
  }
  return found;
}

async function fullscreenState(display) {
  const env = { ...process.env, DISPLAY: display };
  const { stdout: id } = await run('xdotool', ['search', '--onlyvisible', '--class', 'zorvel'], { env }).catch(() => ({ stdout: '' }));
  const states = [];
  for (const w of id.trim().split('\n').filter(Boolean)) {
    const { stdout } = await run('xprop', ['-id', w, '_NET_WM_STATE'], { env }).catch(() => ({ stdout: '' }));
    states.push(stdout.trim());
  }
  return states;
}

test('the page\'s own downloads and the foreign frame\'s are refused on the page; the person\'s are saved in the download folder', { timeout: 600000 }, async (t) => {
  const stubs = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-e2e-opener-'));
  const opened = path.join(stubs, 'opened.txt');
  fs.writeFileSync(path.join(stubs, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-e2e-data-'));
  // The download folder the person's user-dirs.dirs names, with a file of the same name already there.
  const config = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-e2e-config-'));
  const downloads = path.join(config, '下载');
  fs.mkdirSync(downloads);
  fs.writeFileSync(path.join(downloads, '简历.pdf'), 'older');
  fs.writeFileSync(path.join(config, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  const client = startClient({ display: world.display.display, folders: [dataHome, stubs, config],
    env: { XDG_DATA_HOME: dataHome, XDG_CONFIG_HOME: config, PATH: `${stubs}:${process.env.PATH}` } });
  t.after(() => client.stop());
  const refusals = () => client.lines.filter((l) => l.startsWith('[desktop] download refused'));
  const openedLines = () => (fs.existsSync(opened) ? fs.readFileSync(opened, 'utf8').trim().split('\n') : []);
  const saved = () => client.lines.filter((l) => l.startsWith('[desktop] download saved'));
  const elsewhere = () => filesIn(client.home, path.join(client.home, 'Downloads'));
  const notice = screen(NOTICE);

  // The person clicks the download link of the foreign frame inside the service page.
  const frame = screen(FOREIGN_FRAME);
  await until(async () => (await world.display.pixel(frame.x, frame.y)) === COLOUR.frame, { what: 'the foreign frame on the screen' });
  await world.display.click(frame.x, frame.y);
  await until(() => refusals().length >= 1 || saved().length > 0, { what: 'the foreign frame\'s download to be dealt with' });
  assert.match(refusals()[0], /^\[desktop\] download refused in main http:\/\/localhost:\d+\/files\/foreign\.desktop: not from the service page's own document/);
  await until(async () => (await world.display.pixel(notice.x, notice.y)) === COLOUR.notice, { what: 'the refusal\'s notice over the service page' })
    .catch((e) => { throw new Error(`${e.message}:\n${client.lines.join('\n')}`); });

  // The employer tab: its own downloads, one after the other, each refused.
  const link = screen(SERVICE_LINK);
  await until(async () => (await world.display.pixel(link.x, link.y)) === COLOUR.link, { what: 'the service page\'s link' });
  await world.display.click(link.x, link.y);
  for (const what of PAGE_DOWNLOADS) {
    await until(() => refusals().length >= 2 + step || saved().length > 0, { what: `${what} to be dealt with` })
      .catch((e) => { throw new Error(`${e.message}:\n${refusals().join('\n')}`); });
    assert.match(refusals()[1 + step], new RegExp(`^\\[desktop\\] download refused in web-\\d+ \\S*${what.replace(/[.]/g, '\\.')}: the page started it`));
    step += 1;
  }
  assert.deepEqual(saved(), []);
  assert.deepEqual(filesIn(downloads), { [path.join(downloads, '简历.pdf')]: 'older' });

  // The person's own download link in the tab: saved beside the file of the same name.
  const mine = screen(TAB_DOWNLOAD);
  await until(async () => (await world.display.pixel(mine.x, mine.y)) === COLOUR.mine, { what: 'the tab\'s download link' });
  await world.display.click(mine.x, mine.y);
  await until(() => saved().length >= 1 || refusals().length > 1 + PAGE_DOWNLOADS.length, { what: 'the person\'s download to be saved' })
    .catch((e) => { throw new Error(`${e.message}:\n${client.lines.join('\n')}`); });
  assert.equal(saved().length, 1, refusals().join('\n'));
  assert.deepEqual(filesIn(downloads), { [path.join(downloads, '简历.pdf')]: 'older', [path.join(downloads, '简历 (1).pdf')]: '%PDF-1.4\n' });

  // The notice says where it went; the person's click on it opens the folder.
  await until(async () => (await world.display.pixel(notice.x, notice.y)) === COLOUR.notice, { what: 'the saved file\'s notice in the tab' });
  await world.display.click(notice.x, notice.y);
  await until(() => openedLines().length > 0, { what: 'the download folder to be opened' });
  assert.deepEqual(openedLines(), [downloads]);

  // The file the page makes for the person's click is saved (no run bit, its own name); the second
  // download hung on the same click is refused.
  const made = screen(TAB_MADE);
  await world.display.click(made.x, made.y);
  await until(() => saved().length >= 2 && refusals().length >= 2 + PAGE_DOWNLOADS.length,
    { what: 'the made file to be saved and the second download refused' })
    .catch((e) => { throw new Error(`${e.message}:\n${client.lines.join('\n')}`); });
  // Refused as the press's second download, as no gesture at all where the engine lets the click's
  // activation end before the timer, or as from no known document: the engine sends no Referer for a
  // data: address, so nothing tells the page's own document from a frame of another site.
  assert.match(refusals().at(-1), /^\[desktop\] download refused in web-\d+ data:: (one download per press|the page started it, not a person|not from the page's own document)$/);
  const desktop = path.join(downloads, '简历.desktop');
  assert.equal(filesIn(downloads)[desktop], '[Desktop Entry]\nExec=sh\n');
  assert.equal(fs.statSync(desktop).mode & 0o111, 0);
  assert.equal(Object.keys(filesIn(downloads)).length, 3);
  assert.deepEqual(fs.readdirSync(downloads).filter((n) => n.startsWith('.')), [], 'no private folder is left');
  assert.deepEqual(elsewhere(), {});
});

// A client of its own whose service page's link the person clicks, opening the employer's `page`.
async function openEmployerTab(t, page) {
  tabPath = page;
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-e2e-data-'));
  const client = startClient({ display: world.display.display, folders: [dataHome], env: { XDG_DATA_HOME: dataHome } });
  t.after(() => client.stop());
  const link = screen(SERVICE_LINK);
  await until(async () => (await world.display.pixel(link.x, link.y)) === COLOUR.link, { what: 'the service page\'s link' });
  await world.display.click(link.x, link.y);
  return { client, link };
}

test('a page\'s print() loop gets the dialog once, for the person\'s press, and the strip stays usable', { timeout: 600000 }, async (t) => {
  const { client, link } = await openEmployerTab(t, '/print');
  await client.waitForLine(/^\[desktop\] print refused in web-\d+: no press of the person's/);
  // The strip takes the person's clicks while the page keeps calling print().
  const mainTab = screen(STRIP_MAIN_TAB);
  await world.display.click(mainTab.x, mainTab.y);
  await client.waitForLine('[desktop] activate_tab main');
  // The person clicks the link once the service page is drawn again: a click sent as the tab is
  // switched can still reach the employer page's view, and nothing opens.
  await until(async () => (await world.display.pixel(link.x, link.y)) === COLOUR.link, { what: 'the service page shown again' });
  await world.display.click(link.x, link.y);  // back to the page: the same tab again, or a new one
  const button = screen(TAB_PRINT);
  await until(async () => (await world.display.pixel(button.x, button.y)) === COLOUR.print, { what: 'the page\'s print button' })
    .catch((e) => { throw new Error(`${e.message}:\n${client.lines.slice(-20).join('\n')}`); });
  await world.display.click(button.x, button.y);
  await client.waitForLine(/^\[desktop\] print dialog in web-\d+$/);
  const dialogs = () => client.lines.filter((l) => /^\[desktop\] print dialog in/.test(l)).length;
  // The dialog is the one window the keys go to now; Escape closes it.
  await until(async () => {
    const name = await world.display.activeWindowName();
    return name && name !== '' && !/zorvel/i.test(name);
  }, { what: 'the print dialog to take the keyboard' });
  await world.display.key('Escape');
  await client.waitForLine(/^\[desktop\] print refused in web-\d+: one print dialog per press/);
  await world.display.click(mainTab.x, mainTab.y);
  await until(() => client.lines.filter((l) => l === '[desktop] activate_tab main').length >= 2,
    { what: 'the strip to take a click after the dialog' });
  assert.equal(dialogs(), 1);
});

test('an employer page\'s element full screen is refused and the window stays as it is', { timeout: 600000 }, async (t) => {
  await openEmployerTab(t, '/fs');
  const area = screen(TAB_FULLSCREEN);
  await until(async () => (await world.display.pixel(area.x, area.y)) === COLOUR.fs, { what: 'the page\'s full-screen area' });
  await world.display.click(area.x, area.y);
  await until(() => world.report('fullscreen'), { what: 'the page\'s full-screen request to be answered' });
  // Refused outright: the API is not offered, or the request fails.
  assert.match(world.report('fullscreen'), /^(no-api|refused )/);
  const states = await fullscreenState(world.display.display);
  assert.ok(states.length > 0, 'the client\'s window is found');
  for (const s of states) assert.doesNotMatch(s, /FULLSCREEN/);
});
