// The real client under Xvfb (with openbox), driven by real X clicks on the tab strip: the strip on
// the service page, an employer tab opened from a "_blank" link and laid out under the strip,
// activation, back/forward/reload in the tab (from the strip, the keyboard and the mouse's side
// buttons), closing, forged service-host hooks from an employer page, and the window's close button
// with the delayed exit.
//
// The service stand-in is the e2e build's service origin (127.0.0.1); the employer stand-in is
// reached as http://localhost:<port>, a different host for the client.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { mkdirSync } from 'node:fs';

import { startStandin } from '../support/standin.mjs';
import { SERVICE_PORT, SERVICE_ORIGIN } from '../support/ports.mjs';
import { startDisplay, startClient, startFixedStandin, until, ROOT } from './support/client.mjs';

const SHOTS = path.join(ROOT, 'build');
mkdirSync(SHOTS, { recursive: true });

// The window's place on the 1920x1080 screen (centred 1280x840), and what the strip is made of.
const WIN = { x: 320, y: 120, width: 1280, height: 840 };
const STRIP_H = 42;
const COLOUR = {
  strip: '#DEE1E6',
  activeTab: '#FFFFFF',
  service: '#2F6DF6',
  employerA: '#1E9E5A',
  employerB: '#9E1E7A',
  forge: '#E07B12',
};
// Window points: in the strip's free area, just above and below the strip's edge, and well inside
// the page area (to the right of the service page's links).
const FREE = { x: 900, y: 20 };
const ABOVE_EDGE = { x: 900, y: STRIP_H - 1 };
const BELOW_EDGE = { x: 900, y: STRIP_H + 1 };
const PAGE = { x: 900, y: 600 };

// The service page: two "_blank" links (an employer's page and the forging page), a plain link to
// itself, and a report of
// every tab-list push with the strip as the page's own DOM shows it, once its transitions are over.
function servicePage(employer) {
  return `<!doctype html><html><head><meta charset="utf-8"><title>service</title>
<style>html,body{margin:0;background:${COLOUR.service};height:100%}
a{position:absolute;left:0;width:600px;height:200px;display:block;color:#000}</style>
<script>
  function report(kind, value) {
    fetch('/report?kind=' + encodeURIComponent(kind) + '&value=' + encodeURIComponent(value));
  }
  function rect(el) {
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  }
  function stripState() {
    const bar = document.getElementById('zorvel-strip');
    if (!bar) return { exists: false, tabs: [] };
    return {
      exists: true,
      tabs: [...bar.querySelectorAll('.tab')].map((t) => ({
        label: t.dataset.label, active: t.classList.contains('active'),
        caption: t.firstChild.textContent, rect: rect(t), x: rect(t.querySelector('.x')),
      })),
      nav: Object.fromEntries([...bar.querySelectorAll('.zorvel-nav')]
        .map((b) => [b.dataset.op, { rect: rect(b), disabled: b.dataset.disabled === '1' }])),
      close: rect(bar.querySelector('[data-action="win-close"]')),
    };
  }
  report('shell', typeof window.__zorvelSetTabs);
  const shellSetTabs = window.__zorvelSetTabs;
  window.__zorvelSetTabs = function (list) {
    const result = shellSetTabs.apply(this, arguments);
    // Ordered across documents too: the page is reloaded once.
    const n = performance.timeOrigin + performance.now();
    setTimeout(() => report('strip', JSON.stringify({ seq: n, list, strip: stripState() })), 300);
    return result;
  };
</script></head><body>
<a id="employer" target="_blank" href="${employer}/a" style="top:100px;background:#F2C12E">employer</a>
<a id="forge" target="_blank" href="${employer}/forge" style="top:400px;background:#8E44AD">forge</a>
<a id="again" href="/" style="top:620px;background:#FFFFFF">this page again</a>
</body></html>`;
}

const employerPage = (title, colour, inner = '') => `<!doctype html><html><head><meta charset="utf-8">
<title>${title}</title><style>html,body{margin:0;height:100%;background:${colour}}</style></head>
<body>${inner}</body></html>`;

// Forged service-host hooks from an employer page: hidden iframes to the service host and to its own
// host, then a top-level navigation to a service-host hook. It reports before and after the last one.
const FORGED = [
  `${SERVICE_ORIGIN}/__desktop_hook__?action=win-close`,
  `${SERVICE_ORIGIN}/__desktop_hook__?action=open-profile`,
  `${SERVICE_ORIGIN}/__desktop_hook__?action=activate-tab&label=main`,
  '/__desktop_hook__?action=win-close',
];
const forgePage = employerPage('forge', COLOUR.forge, `<script>
  const hooks = ${JSON.stringify(FORGED)};
  addEventListener('load', () => {
    hooks.forEach((src, i) => setTimeout(() => {
      const f = document.createElement('iframe');
      f.style.display = 'none';
      f.src = src;
      document.body.appendChild(f);
    }, 200 * i));
    setTimeout(() => {
      fetch('/report?kind=forged');
      location.href = ${JSON.stringify(`${SERVICE_ORIGIN}/__desktop_hook__?action=activate-tab&label=main`)};
      setTimeout(() => {
        fetch('/report?kind=still-here');
        // Last, a hook any page may send: the client's answer to it comes after its answers to
        // every hook above (it takes a tab's hooks in turn), so the test knows when they are in.
        const f = document.createElement('iframe');
        f.style.display = 'none';
        f.src = '/__desktop_hook__?action=open-tab&url=' + encodeURIComponent('about:blank');
        document.body.appendChild(f);
      }, 1000);
    }, 200 * hooks.length + 300);
  });
</script>`);

let service;
let employer;
let display;

before(async () => {
  employer = await startStandin({
    routes: {
      // The whole page is a link to /b, so a click anywhere in the tab navigates within it.
      '/a': employerPage('Employer A', COLOUR.employerA,
        '<a href="/b" style="position:fixed;left:0;top:0;right:0;bottom:0"></a>' +
        '<script>addEventListener("keydown", (e) => fetch("/report?kind=key&value=" + encodeURIComponent(e.key)));</script>'),
      '/b': employerPage('Employer B', COLOUR.employerB),
      '/forge': forgePage,
      '/report': { status: 204, body: '' },
    },
  });
  const employerOrigin = `http://localhost:${employer.port}`;
  service = await startFixedStandin({
    port: SERVICE_PORT,
    routes: {
      '/': servicePage(employerOrigin),
      '/report': { status: 204, body: '' },
      '/__desktop_hook__': { status: 204, body: '' },
    },
  });
  display = await startDisplay({ windowManager: true });
});

after(async () => {
  await service?.close();
  await employer?.close();
  await display?.stop();
});

const onScreen = (p) => ({ x: WIN.x + p.x, y: WIN.y + p.y });
const centre = (r) => ({ x: r.x + r.w / 2, y: r.y + r.h / 2 });

async function pixelAt(p) {
  const s = onScreen(p);
  return display.pixel(s.x, s.y);
}

async function clickAt(p) {
  const s = onScreen(p);
  await display.click(s.x, s.y);
}

function untilPixel(p, colour, what) {
  return until(async () => (await pixelAt(p)) === colour, { what: `${what} (${colour} at ${p.x},${p.y})` });
}

// The newest strip report of the service page (reports may arrive out of order).
function latestStrip() {
  let best = null;
  for (const r of service.requests) {
    if (r.path !== '/report' || r.query.kind !== 'strip') continue;
    const v = JSON.parse(r.query.value);
    if (!best || v.seq > best.seq) best = v;
  }
  return best;
}

// `after`: the sequence number of the newest report before the action that should change the strip,
// taken before that action (taken later, the awaited report may already be in and would be skipped).
function waitStrip(pred, what, after) {
  return until(() => {
    const s = latestStrip();
    return s && s.seq > after && pred(s) ? s : null;
  }, { what });
}

const tab = (s, label) => s.strip.tabs.find((t) => t.label === label);
const employerHits = (p) => employer.requests.filter((r) => r.path === p).length;

test('tabs, strip and window close in the real client', async (t) => {
  const client = startClient({ display: display.display, env: { ZORVEL_LAYOUT_LOG: '' } });
  t.after(() => client.stop());
  const employerOrigin = `http://localhost:${employer.port}`;

  await t.test('the service page shows the strip', async () => {
    const s = await waitStrip((x) => x.strip.exists, 'the strip after "hello"', 0);
    assert.deepEqual(s.strip.tabs.map((x) => [x.label, x.active, x.caption]), [['main', true, 'Zorvel']]);
    assert.equal(s.strip.nav.back.disabled, true, 'navigation is off while "main" is active');
    await untilPixel(FREE, COLOUR.strip, 'the strip over the service page');
    await untilPixel(PAGE, COLOUR.service, 'the service page under the strip');
    const main = tab(s, 'main');
    assert.equal(await pixelAt({ x: main.rect.x + 4, y: main.rect.y + main.rect.h / 2 }), COLOUR.activeTab,
      'the active "main" tab is drawn white');
    assert.equal(await pixelAt(ABOVE_EDGE), COLOUR.strip);
    assert.equal(await pixelAt(BELOW_EDGE), COLOUR.service);
    await display.screenshot(path.join(SHOTS, 'e2e-strip.png'));
  });

  await t.test('a "_blank" link opens an employer tab under the strip', async () => {
    const before = latestStrip().seq;
    await clickAt({ x: 300, y: 200 }); // the employer link
    await client.waitForLine(`[desktop] open_tab ${employerOrigin}/a`);
    await employer.waitFor((r) => r.path === '/a');
    const s = await waitStrip((x) => x.list.active === 'web-0' && tab(x, 'web-0')?.caption === 'Employer A',
      'the employer tab in the strip', before);
    assert.deepEqual(s.strip.tabs.map((x) => [x.label, x.active]), [['main', false], ['web-0', true]]);
    assert.equal(s.list.order[1].url, `${employerOrigin}/a`);
    assert.equal(s.strip.nav.back.disabled, false, 'navigation is on in an employer tab');
    await untilPixel(PAGE, COLOUR.employerA, 'the employer page');
    // The tab starts right under the strip, and the strip stays above it.
    assert.equal(await pixelAt(BELOW_EDGE), COLOUR.employerA);
    assert.equal(await pixelAt(ABOVE_EDGE), COLOUR.strip);
    assert.equal(await pixelAt(FREE), COLOUR.strip);
    const line = await client.waitForLine(/\[desktop\] {3}wv web-0 pos=/);
    assert.match(line, /pos=Some\(0,42\) size=Some\(1280x798\)/);
    // The service page itself never saw the popup.
    assert.equal(service.requests.filter((r) => r.path === '/a').length, 0);
    await display.screenshot(path.join(SHOTS, 'e2e-two-tabs.png'));
  });

  await t.test('clicking a tab activates it; a reloaded service page gets the whole strip back', async () => {
    const beforeClick = latestStrip().seq;
    await clickAt(centre(tab(latestStrip(), 'main').rect));
    await client.waitForLine('[desktop] activate_tab main');
    await untilPixel(PAGE, COLOUR.service, 'the service page again');
    assert.equal(await pixelAt(BELOW_EDGE), COLOUR.service);
    await waitStrip((x) => tab(x, 'main').active && !tab(x, 'web-0').active, 'main active in the strip',
      beforeClick);

    // A full reload of the service page: its new document gets the whole strip back after "hello".
    const loads = service.requests.filter((r) => r.path === '/').length;
    const before = latestStrip().seq;
    await clickAt({ x: 300, y: 700 });
    await until(() => service.requests.filter((r) => r.path === '/').length > loads, { what: 'the reload' });
    const s = await waitStrip((x) => x.list.order.length === 2, 'the strip after the reload', before);
    assert.deepEqual(s.strip.tabs.map((x) => [x.label, x.active, x.caption]),
      [['main', true, 'Zorvel'], ['web-0', false, 'Employer A']]);

    await clickAt(centre(tab(latestStrip(), 'web-0').rect));
    await client.waitForLine('[desktop] activate_tab web-0');
    await untilPixel(PAGE, COLOUR.employerA, 'the employer tab again');
    // Activation showed the tab that was there: no new load.
    assert.equal(employerHits('/a'), 1);
    // The click was on the strip, but typing now goes to the tab it brought forward.
    await display.type('q');
    const key = await employer.waitFor((r) => r.path === '/report' && r.query.kind === 'key');
    assert.equal(key.query.value, 'q');
  });

  await t.test('back, forward and reload from the strip act in the tab', async () => {
    const beforeClick = latestStrip().seq;
    await clickAt(PAGE); // the page-wide link to /b
    await employer.waitFor((r) => r.path === '/b');
    await untilPixel(PAGE, COLOUR.employerB, 'the second employer page');
    const s = await waitStrip((x) => tab(x, 'web-0').caption === 'Employer B', 'the new title in the strip',
      beforeClick);
    // The tab keeps the URL it was opened with.
    assert.equal(s.list.order[1].url, `${employerOrigin}/a`);

    await clickAt(centre(s.strip.nav.back.rect));
    await untilPixel(PAGE, COLOUR.employerA, 'back to the first page');
    await clickAt(centre(s.strip.nav.forward.rect));
    await untilPixel(PAGE, COLOUR.employerB, 'forward to the second page');

    const loads = employerHits('/b');
    await clickAt(centre(s.strip.nav.reload.rect));
    await until(() => employerHits('/b') > loads, { what: 'the reload reaching the employer' });
    await untilPixel(PAGE, COLOUR.employerB, 'the reloaded page');
  });

  await t.test('Super+[ / ] / R, Alt+Left / Right and the side buttons act in the tab', async () => {
    // A click on the second page (no link there) gives the tab the keyboard focus and leaves the
    // pointer over it.
    await clickAt(PAGE);
    const steps = [
      ['key', 'super+bracketleft', COLOUR.employerA, 'Super+[ goes back'],
      ['key', 'super+bracketright', COLOUR.employerB, 'Super+] goes forward'],
      ['button', 8, COLOUR.employerA, 'the first side button goes back'],
      ['button', 9, COLOUR.employerB, 'the second side button goes forward'],
      ['key', 'alt+Left', COLOUR.employerA, 'Alt+Left goes back'],
      ['key', 'alt+Right', COLOUR.employerB, 'Alt+Right goes forward'],
    ];
    for (const [kind, input, colour, what] of steps) {
      await display[kind](input);
      await untilPixel(PAGE, colour, what);
    }
    const loads = employerHits('/b');
    await display.key('super+r');
    await until(() => employerHits('/b') > loads, { what: 'Super+R reloading the tab' });
    await untilPixel(PAGE, COLOUR.employerB, 'the reloaded page');
    // The keys that acted never reached the page (the first page reports its keys; the modifiers
    // themselves do reach it).
    const keys = employer.requests.filter((r) => r.path === '/report' && r.query.kind === 'key')
      .map((r) => r.query.value);
    assert.deepEqual(keys.filter((k) => ['[', ']', 'ArrowLeft', 'ArrowRight'].includes(k)), [], keys.join(' '));
  });

  await t.test('the tab\'s "×" closes it', async () => {
    // The reload above pushes the tab's title again, and the strip may lay the tab out anew: click
    // where the "×" stands once two reports a moment apart agree on it.
    let before = null;
    await until(async () => {
      const first = latestStrip();
      await new Promise((r) => setTimeout(r, 300));
      const second = latestStrip();
      const x = tab(second, 'web-0')?.x;
      const settled = second.seq === first.seq && tab(second, 'web-0')?.caption === 'Employer B' && x;
      before = settled ? second : null;
      return before;
    }, { what: 'the strip settled after the reload' });
    await clickAt(centre(tab(before, 'web-0').x));
    await client.waitForLine('[desktop] close_tab web-0');
    await untilPixel(PAGE, COLOUR.service, 'the service page after the close');
    assert.equal(await pixelAt(BELOW_EDGE), COLOUR.service);
    const s = await waitStrip((x) => x.list.order.length === 1, 'the strip with one tab', before.seq);
    assert.deepEqual(s.strip.tabs.map((x) => [x.label, x.active]), [['main', true]]);
    assert.equal(s.strip.nav.back.disabled, true);
  });

  await t.test('an employer page forging service-host hooks achieves nothing', async () => {
    const beforeClick = latestStrip().seq;
    await clickAt({ x: 300, y: 500 }); // the forging page's link
    await employer.waitFor((r) => r.path === '/forge');
    // Labels are never reused: the closed tab was web-0.
    // The tab's title push is the last one expected (the pushed list, not the DOM read a little later).
    await waitStrip((x) => x.list.active === 'web-1' && x.list.order[1]?.title === 'forge', 'the forging tab',
      beforeClick);
    await untilPixel(PAGE, COLOUR.forge, 'the forging page');
    const linesBefore = client.lines.length;
    const seqBefore = latestStrip().seq;

    await employer.waitFor((r) => r.path === '/report' && r.query.kind === 'forged');
    await employer.waitFor((r) => r.path === '/report' && r.query.kind === 'still-here');
    // The page's last hook is answered: a forged close taken before it would have hidden the window.
    const MARK = /\] open_external: .*about:$/;
    await client.waitForLine(MARK);

    assert.equal(client.child.exitCode, null, 'the client is still running');
    assert.equal(await pixelAt(PAGE), COLOUR.forge, 'the window and the forging tab are still shown');
    assert.equal(await pixelAt(FREE), COLOUR.strip);
    const later = client.lines.slice(linesBefore).filter((l) => !/\] open_tab about:$/.test(l) && !MARK.test(l));
    assert.deepEqual(later.filter((l) => /\] (activate_tab|close_tab|open_tab)/.test(l)), [],
      'no tab was activated, closed or opened');
    const s = latestStrip();
    assert.equal(s.seq, seqBefore, `no tab-list push followed: ${JSON.stringify(s.list)}`);
    assert.deepEqual(s.list.order.map((x) => x.label), ['main', 'web-1']);
    assert.equal(s.list.active, 'web-1');
    // Every forged hook was stopped inside the client.
    assert.equal(service.requests.filter((r) => r.path === '/__desktop_hook__').length, 0);
    assert.equal(employerHits('/__desktop_hook__'), 0);
  });

  await t.test('the strip\'s close button hides the window, then the process exits 0', async () => {
    const close = latestStrip().strip.close;
    const start = Date.now();
    await clickAt(centre(close));
    await until(async () => (await pixelAt(PAGE)) !== COLOUR.forge, { what: 'the window hidden' });
    const hiddenAfter = Date.now() - start;
    const { code, signal } = await Promise.race([
      client.exited,
      // A bound that only ends a client that does not exit.
      new Promise((_, reject) => setTimeout(() => reject(new Error('no exit within 120 s of the close')), 120000)),
    ]);
    const exitedAfter = Date.now() - start;
    t.diagnostic(`hidden after ${hiddenAfter} ms, exited after ${exitedAfter} ms`);
    assert.equal(signal, null);
    assert.equal(code, 0);
    assert.ok(hiddenAfter < exitedAfter, 'hidden before the exit');
    // The exit waits for its delay (a timer never fires early); how much later a busy machine lets
    // it come is the figure above, not a check.
    assert.ok(exitedAfter >= 1500, `the exit waited for its 1.5 s delay (${exitedAfter} ms)`);
  });
});
