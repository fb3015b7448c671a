// The whole fill inside the real client (WebKitGTK under Xvfb): an employer tab opened from the
// service page shows the element-ui corpus page, the bundle the tab carries shows the floating
// 一键填写 button, a real X click on it fills the form and the review panel appears; with no trusted
// input on this platform the fill goes on by script events past the fields that would need it. The e2e build
// hands the bundle the corpus profile (scripts/build-e2e). The page's own script reports what it
// sees (the button's place, the panel's rows, the components' model, the submit and next counters)
// to its stand-in, since the bundle's script world is out of the page's reach.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import fs from 'node:fs';
import { mkdirSync } from 'node:fs';

import { until, ROOT } from './support/client.mjs';
import { startEmployerWorld, startClientOnEmployer, WIN, STRIP_H } from './support/employer-tab.mjs';
import { corpusExpected, judge, tally } from '../browser/support/fill-corpus.mjs';

const SHOTS = path.join(ROOT, 'build');
mkdirSync(SHOTS, { recursive: true });

const LIB_PAGE = '/tests/browser/fixtures/forms-lib/element-ui/page.html';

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

let world;

before(async () => {
  world = await startEmployerWorld({
    pagePath: LIB_PAGE,
    routes: {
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
});

after(async () => { await world?.close(); });

test('the floating button fills a real element-ui form in an employer tab and shows the review panel', async (t) => {
  // The applicant's profile as the profile tab stores it: the client's injection hands it to the tab.
  const client = await startClientOnEmployer(t, world, path.join(ROOT, 'tests/browser/fixtures/forms-lib/profile.json'));
  const { display, employer, report } = world;
  await employer.waitFor((r) => r.path === LIB_PAGE);

  const button = await until(() => report('button'), { what: 'the 一键填写 button' });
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
  // No trusted input on this platform: the native side answers "unsupported-platform", the fill
  // remembers that and goes on by script events; nothing pauses. Without a service login no plan
  // comes, so the rules did the filling.
  assert.match(panel.headline, /按规则填写。/);
  assert.doesNotMatch(panel.headline, /已暂停/);
  assert.match(panel.toast, /^已填 \d+ 项/);
  // At most one native request reached the native side (the page answers a covered or hidden target
  // itself): its answer was remembered for the rest of the fill.
  const native = client.lines.filter((l) => l.startsWith('[native] '));
  assert.ok(native.length <= 1, native.join('\n'));
  for (const l of native) assert.match(l, /-> false unsupported-platform$/);
  // Per field, from the components' own model: the profile's value, or empty and listed with a
  // reason; never a wrong value. What the profile cannot answer stays empty.
  const rows = judge(corpusExpected('element-ui'), { model: panel.model, rows: panel.rows.map(([state, text]) => ({ state, text })) });
  t.diagnostic(`element-ui in the client: ${JSON.stringify(tally(rows))}`);
  for (const r of rows) t.diagnostic(`  ${r.outcome.padEnd(5)} ${r.path} = ${JSON.stringify(r.value)} [${r.state ?? '-'}${r.reason ? '：' + r.reason : ''}]`);
  assert.deepEqual(rows.filter((r) => r.outcome === 'wrong').map((r) => `${r.path}: ${JSON.stringify(r.value)}`), []);
  for (const r of rows.filter((x) => x.outcome === 'empty')) {
    assert.ok(r.state && r.reason, `${r.path} is empty and must be listed with a reason: [${r.state}] ${r.reason}`);
  }
  // The panel says 已填 exactly for the fields that hold the profile's value (open read-back faults
  // of the corpus page are tracked in its expected.json, as in the Chromium run).
  const expected = corpusExpected('element-ui');
  await t.test('the panel says 已填 exactly for the fields that hold the value', { todo: expected.open_faults ?? false }, () => {
    assert.deepEqual(rows.filter((r) => !r.agrees).map((r) => `${r.path}: ${r.outcome} [${r.state}]`), []);
  });
  assert.equal(rows.find((r) => r.path === 'form.height').outcome, 'empty', 'what the profile cannot answer stays empty');
  // The fill went past the first field that needed trusted input: fields after it hold the profile.
  const f = panel.model.form;
  assert.deepEqual([f.name, f.phone, f.email], ['林晓舟', '13800001234', 'xiaozhou.lin@example.com']);
  assert.ok(rows.filter((r) => r.outcome === 'right').length > rows.length / 2, JSON.stringify(tally(rows)));
  // Every row the panel counts as 已填 names a field the profile filled; none is a guess.
  const filled = panel.rows.filter(([s]) => s === '已填').length;
  assert.ok(panel.counts.includes(`● 已填 ${filled}`), JSON.stringify(panel.counts));
});
