// The real client under Xvfb: start-up, window, tab-shell script and both roads of the page bridge,
// against stand-in servers on 127.0.0.1 (the e2e build's service origin is SERVICE_ORIGIN).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { mkdirSync } from 'node:fs';

import { startStandin } from '../support/standin.mjs';
import { SERVICE_PORT, SERVICE_ORIGIN } from '../support/ports.mjs';
import { startDisplay, startClient, until, ROOT } from './support/client.mjs';

const SHOTS = path.join(ROOT, 'build');
mkdirSync(SHOTS, { recursive: true });

// The service page: reports what it sees to /report (the tab-list pushes among it), then asks the
// client, through a hidden iframe on its own origin, to activate a tab label no tab has. The tab
// manager refuses it with a line on standard error, and "main" stays the active tab.
const servicePage = `<!doctype html><html><head><meta charset="utf-8"><title>service</title>
<style>html,body{margin:0;background:#2f6df6;height:100%}</style>
<script>
  function report(kind, value) {
    fetch('/report?kind=' + encodeURIComponent(kind) + '&value=' + encodeURIComponent(value));
  }
  report('shell', typeof window.__zorvelSetTabs);
  const shellSetTabs = window.__zorvelSetTabs;
  window.__zorvelSetTabs = function (list) {
    report('tabs', JSON.stringify(list));
    if (shellSetTabs) return shellSetTabs.apply(this, arguments);
  };
  window.addEventListener('load', () => {
    const f = document.createElement('iframe');
    f.style.display = 'none';
    f.src = '/__desktop_hook__?action=activate-tab&label=probe-label';
    document.documentElement.appendChild(f);
  });
</script></head><body><h1 style="margin:80px;color:#fff">service page</h1></body></html>`;

let service;
let foreign;
let display;

before(async () => {
  service = await startStandin({
    port: SERVICE_PORT,
    routes: {
      '/': servicePage,
      '/report': { status: 204, body: '' },
      // Held back for a while, so the window's own background shows before the page paints.
      '/slow.html': async () => {
        await new Promise((r) => setTimeout(r, 4000));
        return servicePage;
      },
      '/__desktop_hook__': { status: 204, body: '' },
    },
  });
  foreign = await startStandin({
    routes: {
      '/__desktop_hook__': '<!doctype html><title>foreign hook</title><body style="background:#fff">foreign</body>',
    },
  });
  display = await startDisplay({ windowManager: true });
});

after(async () => {
  await service?.close();
  await foreign?.close();
  await display?.stop();
});

function reports(kind) {
  return service.requests.filter((r) => r.path === '/report' && r.query.kind === kind).map((r) => r.query.value);
}

test('window: 1280x840, frameless, #F5F5F7 before the page paints', async (t) => {
  const client = startClient({ display: display.display, env: { ZORVEL_MAIN_URL: `${SERVICE_ORIGIN}/slow.html` } });
  t.after(() => client.stop());
  await service.waitFor((r) => r.path === '/slow.html');
  const info = await until(async () => {
    const tree = await display.windows();
    return /\b1280x840\+/.test(tree) ? tree : null;
  }, { what: 'a 1280x840 window' });
  assert.match(info, /1280x840\+320\+120/, 'centred on the 1920x1080 screen');
  // Frameless: no window-manager frame around the client area (openbox would add a title bar).
  assert.doesNotMatch(info, /128\dx8[6-9]\d\+/, 'no decorated frame window');
  assert.equal(await display.pixel(960, 540), '#F5F5F7');
  await display.screenshot(path.join(SHOTS, 'e2e-background.png'));
});

test('page bridge and tab-shell script on the service page', async (t) => {
  service.requests.length = 0;
  const client = startClient({ display: display.display, env: { ZORVEL_MAIN_URL: `${SERVICE_ORIGIN}/` } });
  t.after(() => client.stop());

  // The tab-shell script ran before the page's first script.
  await service.waitFor((r) => r.path === '/report' && r.query.kind === 'shell');
  assert.deepEqual(reports('shell'), ['function']);

  // The hidden-iframe hook reached the tab manager, which refused the label and kept "main" shown ...
  await client.waitForLine('[desktop] activate_tab probe-label refused: no tab has this label; main stays shown');
  await until(() => reports('tabs').length > 0, { what: 'the tab-list push answering hello' });
  const list = JSON.parse(reports('tabs').at(-1));
  assert.equal(list.active, 'main');
  assert.deepEqual(list.order[0], { label: 'main', title: 'Zorvel Jobs', url: SERVICE_ORIGIN });
  // ... and was cancelled: the server never received it.
  assert.equal(service.requests.filter((r) => r.path === '/__desktop_hook__').length, 0);
  await display.screenshot(path.join(SHOTS, 'e2e-main.png'));
});

test('a top-level hook navigation on a foreign host proceeds to that host', async (t) => {
  const page = `${SERVICE_ORIGIN}/?go=1`;
  service.routes['/'] = (entry) => entry.query.go
    ? servicePage.replace('</body>',
      `<script>setTimeout(()=>{location.href='http://localhost:${foreign.port}/__desktop_hook__?action=hello'},300)</script></body>`)
    : servicePage;
  t.after(() => { service.routes['/'] = servicePage; });
  const client = startClient({ display: display.display, env: { ZORVEL_MAIN_URL: page } });
  t.after(() => client.stop());
  const hit = await foreign.waitFor((r) => r.path === '/__desktop_hook__');
  assert.equal(hit.query.action, 'hello');
});

// The harness itself: a test's folders go only once nothing of the client can write into them.
test('stop returns once the client and the web and network processes it started are gone', async () => {
  const client = startClient({ display: display.display, env: { ZORVEL_MAIN_URL: `${SERVICE_ORIGIN}/` } });
  try {
    const names = await until(() => {
      const n = client.processes().map((p) => p.name);
      return n.some((x) => x.startsWith('WebKitWebProc')) && n.some((x) => x.startsWith('WebKitNetwork')) ? n : null;
    }, { what: 'the web and network processes of the client' });
    assert.ok(names.includes('zorvel-desktop'), names.join(' '));
  } finally {
    await client.stop();
  }
  assert.deepEqual(client.processes(), []);
});
