// The close of the window while an AI plan request waits for the service, in the real client under
// Xvfb: the service stand-in sets the session cookie in "main", opens an employer tab whose fill world
// (the e2e build's world probe, speaking as the bundle's hook bridge) asks for a plan, and holds the
// plan's answer far longer than the test runs. Once the service has the request, the service page
// sends "win-close" as its strip's close button does; the process must exit 0 about 1.5 s later,
// not when the request would have timed out.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startStandin } from '../support/standin.mjs';
import { SERVICE_PORT } from '../support/ports.mjs';
import { startDisplay, startClient, startFixedStandin, until } from './support/client.mjs';

const SESSION = 'e2e-session-close';
const HOLD_MS = 240000;

// The service page opens the employer's form as a tab, then asks its own server whether to close
// the window and, once told so, sends the close from its own document.
const servicePage = (employer) => `<!doctype html><html><head><meta charset="utf-8"><title>service</title>
<script>
  function hook(query) {
    const f = document.createElement('iframe');
    f.style.display = 'none';
    f.src = '/__desktop_hook__?' + query;
    document.documentElement.appendChild(f);
  }
  addEventListener('load', () => {
    hook('action=open-tab&url=' + encodeURIComponent(${JSON.stringify(employer + '/form')}));
    const timer = setInterval(async () => {
      const r = await fetch('/should-close').then((x) => x.text(), () => '');
      if (r === 'yes') { clearInterval(timer); hook('action=win-close'); }
    }, 50);
  });
</script></head><body>service</body></html>`;

const formPage = `<!doctype html><html><head><meta charset="utf-8"><meta name="zorvel-e2e-probe" content="c105e0">
<title>form</title></head><body><label>姓名 <input name="n"></label></body></html>`;

let service, employer, display, client;
let closeNow = false;
let answered = false;
let release;
const held = new Promise((r) => { release = r; });

before(async () => {
  employer = await startStandin({ routes: { '/form': formPage, '/probe-report': { status: 204, body: '' } } });
  service = await startFixedStandin({
    port: SERVICE_PORT,
    routes: {
      '/': () => ({ body: servicePage(`http://localhost:${employer.port}`),
        headers: { 'set-cookie': `js_session=${SESSION}; Path=/; HttpOnly` } }),
      '/should-close': () => ({ type: 'text/plain', body: closeNow ? 'yes' : 'no' }),
      '/__desktop_hook__': { status: 204, body: '' },
      // Held until the test ends (or HOLD_MS), far past the delayed exit.
      '/api/v1/fill/plan': async () => {
        await Promise.race([held, new Promise((r) => setTimeout(r, HOLD_MS))]);
        answered = true;
        return { type: 'application/json', body: JSON.stringify({ plan: { items: [] }, model: 'late' }) };
      },
    },
  });
  display = await startDisplay({ windowManager: false });
  client = startClient({ display: display.display });
});

after(async () => {
  release();
  await client?.stop();
  await service?.close();
  await employer?.close();
  await display?.stop();
});

test('a close while a plan request waits for the service exits 0 about 1.5 s later', { timeout: 600000 }, async (t) => {
  await service.waitFor((r) => r.path === '/api/v1/fill/plan');
  closeNow = true;
  const start = Date.now();
  // The page's next poll (every 50 ms) reads it and sends the close, which the client keeps to itself.
  const { code, signal } = await Promise.race([
    client.exited,
    // A bound that only ends a client that does not exit; the answer is held for longer.
    new Promise((_, reject) => setTimeout(() => reject(new Error('no exit within 120 s of the close')), 120000)),
  ]);
  const exitedAfter = Date.now() - start;
  t.diagnostic(`exited ${exitedAfter} ms after the close was asked for (the plan answer was held ${HOLD_MS} ms)`);
  assert.equal(signal, null);
  assert.equal(code, 0);
  assert.ok(!answered, `the exit waited for the AI request's answer: ${exitedAfter} ms`);
  // The tab never received the late plan: the request ended with the client.
  assert.ok(!employer.requests.some((r) => r.path === '/probe-report' && r.body.includes('"late"')));
});
