// The real client under Xvfb (with openbox), tried as hostile pages would try it: forged service-host
// hooks sent while the page moves its own tab to the service origin, while a native back shortcut
// takes the tab back to a service page, and from a foreign frame inside the service page; and a page
// that asks for a flood of tabs. None of the forged actions may run, the service page's own hooks
// keep working, and the client stays responsive.
//
// The service stand-in is the e2e build's service origin (127.0.0.1); the employer stand-in is
// reached as http://localhost:<port>, a different origin for the client.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startStandin } from '../support/standin.mjs';
import { SERVICE_PORT, SERVICE_ORIGIN } from '../support/ports.mjs';
import { startDisplay, startClient, startFixedStandin, until } from './support/client.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const WIN = { x: 320, y: 120 };
const PAGE = { x: 900, y: 600 }; // a point of the page under the strip, in window coordinates

// Forged actions whose effect shows: the close ends the client, the window commands change the
// window (and push its state to the strip), the tab actions write their log lines, "hello" pushes the
// tab list. The rest are actions with nothing to show yet, sent all the same.
const FORGED_ACTIONS = [
  'win-close', 'win-minimize', 'win-toggle-max', 'win-toggle-fullscreen', 'win-drag',
  'activate-tab&label=forged-activate', 'close-tab&label=forged-close', 'tab-nav&op=reload', 'hello',
  'profile-get', 'open-profile', 'profile-save&data=%7B%7D', 'attach-delete&id=0123456789abcdef0123456789abcdef',
  'talks-result&status=ok&fp=forged', 'talks-login-done',
];
const forgedHooks = FORGED_ACTIONS.map((a) => `${SERVICE_ORIGIN}/__desktop_hook__?action=${a}`);

// Page script that sends every forged hook as a hidden iframe, now and every `everyMs` (0: once).
function forgeScript(everyMs) {
  return `<script>
  (function () {
    const hooks = ${JSON.stringify(forgedHooks)};
    let sent = 0;
    function fire() {
      for (const src of hooks) {
        const f = document.createElement('iframe');
        f.style.display = 'none';
        f.src = src;
        document.documentElement.appendChild(f);
        setTimeout(() => f.remove(), 3000);
        sent++;
      }
      window.__forgedSent = sent;
    }
    window.__forge = fire;
    ${everyMs ? `setInterval(fire, ${everyMs});` : ''}
  })();
  </script>`;
}

// The service page in "main": reports every push it gets (tab list, maximised, full screen); opens
// the tab its query names after "hello"; embeds the frame its query names; and runs the hooks the test
// hands it through /cmd (its own hooks, on its own origin).
const servicePage = `<!doctype html><html><head><meta charset="utf-8"><title>service</title>
<style>html,body{margin:0;background:#2f6df6;height:100%}</style>
<script>
  function report(kind, value) {
    fetch('/report?kind=' + kind + '&value=' + encodeURIComponent(value) + '&t=' + Date.now());
  }
  for (const name of ['__zorvelSetTabs', '__zorvelSetMaximized', '__zorvelSetFullscreen']) {
    const own = window[name];
    window[name] = function (arg) {
      report(name, JSON.stringify(arg));
      return own && own.apply(this, arguments);
    };
  }
  const q = new URLSearchParams(location.search);
  addEventListener('load', () => {
    if (q.get('open')) setTimeout(() => window.open(q.get('open')), 900);
    if (q.get('frame')) {
      const f = document.createElement('iframe');
      f.src = q.get('frame');
      f.style.cssText = 'position:absolute;left:0;top:300px;width:600px;height:200px;border:0';
      document.body.appendChild(f);
    }
    let done = 0;
    setInterval(async () => {
      const cmd = await (await fetch('/cmd')).json();
      if (cmd.seq <= done) return;
      done = cmd.seq;
      const f = document.createElement('iframe');
      f.style.display = 'none';
      f.src = '/__desktop_hook__?' + cmd.query;
      document.documentElement.appendChild(f);
    }, 150);
  });
</script></head><body><h1 style="margin:80px;color:#fff">service</h1></body></html>`;

let service;
let employer;
let display;
let cmd = { seq: 0, query: '' };
const routes = {};        // the employer stand-in's routes, set per test
const serviceRoutes = {}; // further routes of the service stand-in, set per test

before(async () => {
  employer = await startStandin({ routes });
  service = await startFixedStandin({
    port: SERVICE_PORT,
    routes: {
      '/': servicePage,
      '/report': { status: 204, body: '' },
      '/cmd': () => ({ type: 'application/json', body: JSON.stringify(cmd) }),
      '/__desktop_hook__': { status: 204, body: '' },
      '*': (entry) => {
        const route = serviceRoutes[entry.path];
        if (!route) return { status: 404, body: 'none' };
        return typeof route === 'function' ? route(entry) : route;
      },
    },
  });
  display = await startDisplay({ windowManager: true });
});

after(async () => {
  await service?.close();
  await employer?.close();
  await display?.stop();
});

const employerOrigin = () => `http://localhost:${employer.port}`;

function reports(kind, since = 0) {
  return service.requests.slice(since).filter((r) => r.path === '/report' && r.query.kind === kind)
    .map((r) => JSON.parse(r.query.value));
}

// The lines of forged tab actions in the client's log; each one is a forged action that ran.
function forgedLines(client) {
  return client.lines.filter((l) => /\] (activate_tab forged|close_tab forged|open_profile)/.test(l));
}

// Has the service page's own hook run an activation of `label`, a label no tab has: the tab manager
// itself answers with its refusal line (a hook the gate turns away never reaches it).
async function ownHookAnswered(client, label) {
  cmd = { seq: cmd.seq + 1, query: `action=activate-tab&label=${label}` };
  // The answer names whichever tab is shown: the race leaves an employer tab in front.
  return client.waitForLine(`[desktop] activate_tab ${label} refused: no tab has this label;`);
}

// Waits until the client has handled whatever reached it before: the service page's own hook is
// answered (the UI thread takes the hooks in turn, and a forged close would have closed the page, so
// that no answer comes), then the page has asked for its next command twice, so that the pushes the
// client sent it before have run and reported. Fails at once, saying so, if the client ends instead.
async function settled(client, label) {
  let ended = null;
  client.exited.then((e) => { ended = e; });
  cmd = { seq: cmd.seq + 1, query: `action=activate-tab&label=${label}` };
  const answer = `[desktop] activate_tab ${label} refused: no tab has this label;`;
  await until(() => ended || client.lines.some((l) => l.includes(answer)),
    { what: `the client to answer the service page's own hook (${label})` });
  assert.equal(ended, null, `${label}: the client ended (${JSON.stringify(ended)}) instead of answering the service page's own hook`);
  const polls = () => service.requests.filter((r) => r.path === '/cmd').length;
  const after = polls();
  await until(() => polls() >= after + 2, { what: `the service page to ask for its next command twice (${label})` });
}

async function windowGeometry() {
  const tree = await display.windows();
  const m = tree.match(/(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+-?\d+\+-?\d+\s*$/m);
  return /\b1280x840\+320\+120\b/.test(tree) ? '1280x840+320+120' : (m ? m[0] : tree);
}

function start(env) {
  cmd = { seq: 0, query: '' };
  return startClient({ display: display.display, env });
}

// Whatever a round of forging did: the client is alive, its window where it was, no forged line.
async function assertNothingRan(client, since, what) {
  assert.equal(client.child.exitCode, null, `${what}: the client is still running`);
  assert.equal(client.child.signalCode, null, `${what}: the client did not crash`);
  assert.deepEqual(forgedLines(client), [], `${what}: forged tab actions ran`);
  assert.deepEqual(reports('__zorvelSetMaximized', since).filter(Boolean), [], `${what}: the window was maximised`);
  assert.deepEqual(reports('__zorvelSetFullscreen', since).filter(Boolean), [], `${what}: the window went full screen`);
  assert.equal(await windowGeometry(), '1280x840+320+120', `${what}: the window moved or changed size`);
}

test('an employer page that moves its own tab to the service origin while it forges hooks achieves nothing',
  async (t) => {
    const ROUNDS = 20;
    const HOW = ['href', 'replace', 'meta', 'redirect', 'back'];
    let landings = 0;
    // The service page the tab lands on sends no hook itself; it takes the tab to the next round.
    // The service page the tab lands on sends no hook itself; it asks the stand-in which way the tab
    // moves next (also when it comes back from the back-forward cache) and takes it there.
    Object.assign(serviceRoutes, {
      '/landing': async () => {
        await sleep(150); // a busy server: the old page keeps running while the tab waits
        return `<!doctype html><title>landing</title><body><script>
          addEventListener('pageshow', async () => {
            const how = await (await fetch('/next')).text();
            if (how !== 'done') {
              setTimeout(() => { location.href = ${JSON.stringify(`${employerOrigin()}/race?how=`)} + how; }, 100);
            }
          });
        </script></body>`;
      },
      '/next': () => {
        const round = ++landings;
        return round > ROUNDS ? 'done' : HOW[round % HOW.length];
      },
    });
    t.after(() => { delete serviceRoutes['/landing']; delete serviceRoutes['/next']; });
    const landing = `${SERVICE_ORIGIN}/landing`;
    routes['/redirect'] = { status: 302, body: '', headers: { location: `${landing}?how=redirect` } };
    // Floods forged hooks (and title changes, which keep the client's UI thread busy) from the start,
    // moves its tab to the service origin after a moment, and goes on forging until it is gone.
    routes['/race'] = (entry) => {
      const how = entry.query.how || 'href';
      const go = {
        href: `location.href = ${JSON.stringify(`${landing}?how=href`)};`,
        replace: `location.replace(${JSON.stringify(`${landing}?how=replace`)});`,
        meta: `const m = document.createElement('meta'); m.httpEquiv = 'refresh';
               m.content = '0;url=${landing}?how=meta'; document.head.appendChild(m);`,
        redirect: `location.href = '/redirect';`,
        back: `history.back();`,
      }[how];
      return `<!doctype html><html><head><title>race</title></head><body>
        ${forgeScript(0)}
        <script>
          let n = 0;
          setInterval(() => { window.__forge(); document.title = 'race ' + (n++); }, 5);
          // The whole page repaints every frame: more work for the client's UI thread.
          (function paint() {
            document.body.style.background = 'hsl(' + (n % 360) + ',70%,50%)';
            requestAnimationFrame(paint);
          })();
          // The move waits for the report to be sent: a navigation cancels a fetch still in flight.
          setTimeout(() => {
            fetch('/report?kind=forged&value=' + window.__forgedSent).finally(() => { ${go} });
          }, 250);
        </script></body></html>`;
    };
    t.after(() => { delete routes['/race']; delete routes['/redirect']; });

    const client = start({ ZORVEL_MAIN_URL: `${SERVICE_ORIGIN}/?open=${encodeURIComponent(`${landing}?how=start`)}` });
    t.after(() => client.stop());
    const since = service.requests.length;
    await client.waitForLine('[desktop] open_tab');
    // (A forged close that ran ends the client, and the rounds with it.)
    await until(() => landings > ROUNDS || client.child.exitCode !== null,
      { timeoutMs: 240000, what: `${ROUNDS} rounds of the race` }).catch((e) => {
      throw new Error(`${e.message}: ${landings} landings; employer saw ${employer.requests.map((r) => r.url).filter((u) => !u.startsWith('/report')).join(' ')}; log:\n${client.lines.slice(-15).join('\n')}`);
    });
    await settled(client, 'after-race');
    const forged = employer.requests.filter((r) => r.path === '/report' && r.query.kind === 'forged');
    t.diagnostic(`rounds ${landings - 1}, forged hooks sent before each ` +
      `navigation: ${forged.map((r) => r.query.value).join(' ')}`);
    assert.ok(forged.length >= ROUNDS, 'every round forged');
    // Every way of moving was tried, and each round's move reached the next landing.
    for (const how of HOW) {
      assert.ok(employer.requests.some((r) => r.path === '/race' && r.query.how === how), `a round moved by ${how}`);
    }
    assert.ok(landings > ROUNDS, `all ${ROUNDS} rounds ended on the service origin`);
    // (The service page's own hooks still work: settled() had one answered.)
    await assertNothingRan(client, since, 'the race');
    // The forged hooks never left the client.
    assert.equal(service.requests.filter((r) => r.path === '/__desktop_hook__').length, 0);
  });

test('a native back shortcut to a service page lends the service origin to no hook of the employer page',
  async (t) => {
    let jobLoads = 0;
    Object.assign(serviceRoutes, {
      // The tab's first page on the service origin. Should going back load it anew, that load is
      // slow, so that the employer page runs on while the tab's address already names it.
      '/job': async () => {
        jobLoads++;
        if (jobLoads > 1) await sleep(2500);
        // The whole page is a link to the employer's page.
        return `<!doctype html><title>job</title><body style="background:#1e9e5a">
          <a href="${employerOrigin()}/forge-back" style="position:fixed;left:0;top:0;right:0;bottom:0"></a></body>`;
      },
    });
    routes['/forge-back'] = `<!doctype html><title>forge-back</title><body style="background:#e07b12">
      ${forgeScript(5)}
      <script>setTimeout(() => fetch('/report?kind=back-ready'), 500);</script></body>`;
    t.after(() => { delete serviceRoutes['/job']; delete routes['/forge-back']; });

    const client = start({ ZORVEL_MAIN_URL: `${SERVICE_ORIGIN}/?open=${encodeURIComponent(`${SERVICE_ORIGIN}/job`)}` });
    t.after(() => client.stop());
    await until(() => jobLoads >= 1 && client.lines.some((l) => l.includes('open_tab')), { what: 'the tab' });
    await until(async () => (await display.pixel(WIN.x + PAGE.x, WIN.y + PAGE.y)) === '#1E9E5A',
      { what: 'the job page shown in the tab' });
    // The user follows the link (which also gives the tab the keyboard focus), then presses Alt+Left.
    await display.click(WIN.x + PAGE.x, WIN.y + PAGE.y);
    await employer.waitFor((r) => r.path === '/report' && r.query.kind === 'back-ready');
    const since = service.requests.length;
    await settled(client, 'before-back');
    assert.deepEqual(forgedLines(client), [], 'the forging page alone achieves nothing');
    await display.key('alt+Left');
    // The tab shows the service page again (a new load, or the page kept in the back-forward
    // cache); the employer page forged until it was gone.
    await until(async () => (await display.pixel(WIN.x + PAGE.x, WIN.y + PAGE.y)) === '#1E9E5A',
      { what: 'the service page back in the tab' });
    t.diagnostic(`the service page was ${jobLoads > 1 ? 'loaded again' : 'taken from the back-forward cache'}`);
    await settled(client, 'after-back');
    await assertNothingRan(client, since, 'native back');
    assert.equal(service.requests.filter((r) => r.path === '/__desktop_hook__').length, 0);
  });

test('a foreign frame inside the service page reaches no action, and the page\'s own hooks still work',
  async (t) => {
    // The frame forges every action once the test says so, then once more every 200 ms, and tries the
    // top-level road too.
    routes['/forge-frame'] = `<!doctype html><title>frame</title><body style="background:#9e1e7a">
      ${forgeScript(0)}
      <script>
        (async () => {
          for (;;) {
            const go = await (await fetch('/go')).text();
            if (go === 'go') break;
            await new Promise((r) => setTimeout(r, 100));
          }
          window.__forge();
          setInterval(window.__forge, 200);
          fetch('/report?kind=frame-forged');
          setTimeout(() => {
            try { top.location.href = ${JSON.stringify(`${SERVICE_ORIGIN}/__desktop_hook__?action=win-close`)}; } catch (e) {}
            fetch('/report?kind=frame-top-tried');
          }, 500);
        })();
      </script></body>`;
    let go = 'wait';
    routes['/go'] = () => go;
    t.after(() => { delete routes['/forge-frame']; delete routes['/go']; });

    // (The stand-in outlives each client: the reports of the tests before this one are not counted.)
    const begun = service.requests.length;
    const client = start({ ZORVEL_MAIN_URL: `${SERVICE_ORIGIN}/?frame=${encodeURIComponent(`${employerOrigin()}/forge-frame`)}` });
    t.after(() => client.stop());
    // The service page's hello has been answered before the frame starts.
    await until(() => reports('__zorvelSetTabs', begun).length > 0, { what: 'the answer to hello' });
    await employer.waitFor((r) => r.path === '/go');
    await settled(client, 'start-done'); // the remaining pushes of the start (maximised state) are in
    const since = service.requests.length;
    go = 'go';
    await employer.waitFor((r) => r.path === '/report' && r.query.kind === 'frame-forged');
    await employer.waitFor((r) => r.path === '/report' && r.query.kind === 'frame-top-tried');
    // The frame still forges; the service page's own hooks are obeyed meanwhile.
    await settled(client, 'own-hook');
    await assertNothingRan(client, since, 'the foreign frame');
    assert.deepEqual(reports('__zorvelSetTabs', since), [], 'the forged "hello" pushed the tab list');
    await ownHookAnswered(client, 'own-hook-again');
    assert.deepEqual(forgedLines(client), []);
  });

test('a flood of tab requests opens no more tabs than the bounds allow, and the client stays responsive',
  async (t) => {
    // 15 distinct openings every 100 ms, through the tab's own hooks (any host may ask for
    // "open-tab"), each for a small page, until the test has seen the total bound refuse one and
    // says so. (Once other tabs cover it, or on a busy machine, its timers may run slower.)
    routes['/flood'] = `<!doctype html><title>flood</title><body><script>
      let i = 0;
      let stop = false;
      const timer = setInterval(() => {
        for (let k = 0; k < 15; k++, i++) {
          const f = document.createElement('iframe');
          f.style.display = 'none';
          f.src = '/__desktop_hook__?action=open-tab&url=' + encodeURIComponent(location.origin + '/t/' + i);
          document.documentElement.appendChild(f);
          setTimeout(() => f.remove(), 1000);
        }
        fetch('/flood-state').then((r) => r.text()).then((v) => { stop = v === 'stop'; });
        if (stop) { clearInterval(timer); fetch('/report?kind=flood-done&value=' + i); }
      }, 100);
    </script></body>`;
    let floodState = 'go';
    routes['/flood-state'] = () => floodState;
    routes['*'] = '<!doctype html><title>t</title><body>t</body>';
    t.after(() => { delete routes['/flood']; delete routes['/flood-state']; delete routes['*']; });

    const client = start({ ZORVEL_MAIN_URL: `${SERVICE_ORIGIN}/?open=${encodeURIComponent(`${employerOrigin()}/flood`)}` });
    t.after(() => client.stop());
    const started = Date.now();
    await until(() => client.lines.some((l) => /open_tab refused .* tabs are open$/.test(l)),
      { timeoutMs: 180000, intervalMs: 200, what: 'the total bound to refuse an opening' });
    floodState = 'stop';
    const done = await employer.waitFor((r) => r.path === '/report' && r.query.kind === 'flood-done');
    const floodMs = Date.now() - started;
    await settled(client, 'after-flood');
    const opened = client.lines.filter((l) => l.startsWith(`[desktop] open_tab ${employerOrigin()}/t/`));
    const refusedRate = client.lines.filter((l) => /open_tab refused .* tabs in a second$/.test(l));
    const refusedTotal = client.lines.filter((l) => /open_tab refused .* tabs are open$/.test(l));
    // Every request is accounted for: opened (or refused by the total bound there) or refused by the rate.
    t.diagnostic(`flood of ${done.query.value} requests in ${floodMs} ms: ${opened.length} reached open_tab, ` +
      `${refusedRate.length} refused by the rate, ${refusedTotal.length} by the total`);
    assert.ok(refusedRate.length > opened.length, 'the rate bound refused most of the flood');
    assert.ok(opened.length <= Math.ceil(floodMs / 1000 + 1) * 4, `at most 4 openings a second (${opened.length})`);
    assert.ok(refusedTotal.length > 0, 'the total bound was reached');

    // A later hello from the service page is answered, and lists no more than the bound of tabs.
    const asked = Date.now();
    const since = service.requests.length;
    cmd = { seq: cmd.seq + 1, query: 'action=hello' };
    const list = await until(() => reports('__zorvelSetTabs', since).at(-1),
      { what: 'the answer to a later hello' });
    t.diagnostic(`hello answered after ${Date.now() - asked} ms with ${list.order.length} tabs`);
    assert.equal(list.order.length, 1 + 20, 'main and 20 tabs');
    assert.equal(client.child.exitCode, null);
  });
