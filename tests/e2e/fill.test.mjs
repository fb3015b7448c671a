// The whole fill inside the real client (WebKitGTK under Xvfb): an employer tab opened from the
// service page shows the element-ui corpus page, the bundle the tab carries shows the floating
// 一键填写 button, a real X click on it fills the form and the review panel appears. The e2e build
// hands the bundle the corpus profile (scripts/build-e2e). The page's own script reports what it
// sees (the button's place, the panel's rows, the components' model, the submit and next counters)
// to its stand-in, since the bundle's script world is out of the page's reach.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import fs from 'node:fs';
import os from 'node:os';
import { mkdirSync } from 'node:fs';

import { startStandin } from '../support/standin.mjs';
import { SERVICE_PORT } from '../support/ports.mjs';
import { startDisplay, startClient, startFixedStandin, until, ROOT } from './support/client.mjs';

const SHOTS = path.join(ROOT, 'build');
mkdirSync(SHOTS, { recursive: true });

const WIN = { x: 320, y: 120, width: 1280, height: 840 };
const STRIP_H = 42;
const LIB_PAGE = '/tests/browser/fixtures/forms-lib/element-ui/page.html';

const servicePage = (href) => `<!doctype html><html><head><meta charset="utf-8"><title>service</title>
<style>html,body{margin:0;background:#2F6DF6;height:100%}
a{position:absolute;left:0;top:100px;width:600px;height:200px;display:block;background:#F2C12E}</style>
</head><body><a id="employer" target="_blank" href="${href}">employer form</a></body></html>`;

// Reports the button's box once it is shown, then the panel once the fill is over.
const REPORTER = `<script>
(function () {
  function report(kind, value) { fetch('/report?kind=' + kind + '&value=' + encodeURIComponent(JSON.stringify(value))); }
  var button = false, panel = false;
  setInterval(function () {
    var b = document.getElementById('zorvel-fill-btn');
    if (b && !button && b.style.display !== 'none') {
      var r = b.getBoundingClientRect();
      if (r.width) { button = true; report('button', { x: r.left + r.width / 2, y: r.top + r.height / 2, text: b.textContent }); }
    }
    var p = document.getElementById('zorvel-review');
    var t = document.getElementById('zorvel-toast');
    if (p && t && b && b.textContent === '一键填写' && !panel) {
      panel = true;
      report('panel', {
        headline: p.querySelector('[data-zorvel-headline]').textContent,
        rows: Array.from(p.querySelectorAll('[data-zorvel-row]')).map(function (x) { return [x.getAttribute('data-zorvel-row'), x.textContent]; }),
        counts: Array.from(p.querySelectorAll('[data-zorvel-count]')).map(function (x) { return x.textContent; }),
        toast: t.textContent, model: window.__model(), clicks: JSON.parse(JSON.stringify(window.__clicks)),
      });
    }
  }, 250);
})();
</script>`;

const TYPES = { '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8', '.html': 'text/html; charset=utf-8', '.woff': 'font/woff', '.ttf': 'font/ttf' };

let service;
let employer;
let display;

before(async () => {
  employer = await startStandin({
    routes: {
      '/report': { status: 204, body: '' },
      '/__desktop_hook__': { status: 204, body: '' },
      // The corpus page with the reporter, and the libraries it loads from node_modules.
      '*': (req) => {
        const file = path.resolve(ROOT, '.' + decodeURIComponent(req.path));
        if (!file.startsWith(ROOT + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) return { status: 404, body: 'not found' };
        let body = fs.readFileSync(file);
        if (req.path === LIB_PAGE) body = body.toString('utf8').replace('</body>', REPORTER + '</body>');
        return { type: TYPES[path.extname(file)] ?? 'application/octet-stream', body };
      },
    },
  });
  service = await startFixedStandin({
    port: SERVICE_PORT,
    routes: {
      '/': servicePage(`http://localhost:${employer.port}${LIB_PAGE}`),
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

const report = (kind) => {
  const r = employer.requests.find((x) => x.path === '/report' && x.query.kind === kind);
  return r ? JSON.parse(r.query.value) : null;
};

test('the floating button fills a real element-ui form in an employer tab and shows the review panel', async (t) => {
  // The applicant's profile as the profile tab stores it: the client's injection hands it to the tab.
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-e2e-data-'));
  t.after(() => fs.rmSync(dataHome, { recursive: true, force: true }));
  const dataDir = path.join(dataHome, 'com.zorveljobs.desktop');
  fs.mkdirSync(dataDir, { recursive: true });
  fs.copyFileSync(path.join(ROOT, 'tests/browser/fixtures/forms-lib/profile.json'), path.join(dataDir, 'fill-profile.json'));
  const client = startClient({ display: display.display, env: { XDG_DATA_HOME: dataHome } });
  t.after(() => client.stop());

  await until(() => service.requests.some((r) => r.path === '/'), { what: 'the service page', timeoutMs: 20000 });
  await new Promise((r) => setTimeout(r, 1500));
  await display.click(WIN.x + 300, WIN.y + STRIP_H + 200);
  await employer.waitFor((r) => r.path === LIB_PAGE);

  const button = await until(() => report('button'), { what: 'the 一键填写 button', timeoutMs: 30000 });
  assert.equal(button.text, '一键填写');
  await display.screenshot(path.join(SHOTS, 'e2e-fill-button.png'));

  // A real click, as a user's: the page's view starts under the strip.
  await display.click(WIN.x + button.x, WIN.y + STRIP_H + button.y);
  const panel = await until(() => report('panel'), { what: 'the review panel', timeoutMs: 240000, intervalMs: 500 });
  await display.screenshot(path.join(SHOTS, 'e2e-fill-panel.png'));

  t.diagnostic(`headline: ${panel.headline}`);
  t.diagnostic(`counts: ${panel.counts.join(' / ')}`);
  for (const [state, text] of panel.rows) t.diagnostic(`  ${state} ${text}`);

  assert.deepEqual(panel.clicks, { submit: 0, next: 0 });
  // No trusted input on this platform: the first native fallback is refused, the fill pauses there
  // and says so; without a service login no plan comes, so the rules did the filling.
  assert.match(panel.headline, /按规则填写。/);
  assert.match(panel.toast, /^已填 \d+ 项/);
  // The text fields before the first field that needed trusted input go in by script events; the
  // fill pauses at that field (the native side answers "unsupported-platform" here), so what comes
  // after it stays empty rather than guessed.
  const f = panel.model.form;
  assert.deepEqual([f.name, f.phone, f.email], ['林晓舟', '13800001234', 'xiaozhou.lin@example.com']);
  assert.match(panel.headline, /已暂停：unsupported-platform/);
  assert.equal(f.height, '', 'what the profile cannot answer stays empty');
  // Every row the panel counts as 已填 names a field the profile filled; none is a guess.
  const filled = panel.rows.filter(([s]) => s === '已填').length;
  assert.ok(panel.counts.includes(`● 已填 ${filled}`), JSON.stringify(panel.counts));
});
