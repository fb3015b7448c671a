// A press is a person's, in the real client (WebKitGTK under Xvfb): an employer page with a
// four-field form attacks the floating 一键填写 button from its own world. Its script clicks the
// button and dispatches a MouseEvent on it; then it lays an opaque overlay that lets clicks through
// over the form and the button, makes the button transparent over a bait, and lays a bait over it,
// each time waiting for a real X click where a person would press. None of these presses fills
// anything, and no profile value appears anywhere in the page; a real click on the button as drawn
// fills the form. The page's own listener on the button (it runs right after the bundle's) reports
// each press to its stand-in, since the bundle's script world is out of the page's reach.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import fs from 'node:fs';

import { until, ROOT } from './support/client.mjs';
import { startEmployerWorld, startClientOnEmployer, WIN, STRIP_H } from './support/employer-tab.mjs';

const PAGE = '/apply/consent.html';
const PROFILE_FILE = path.join(ROOT, 'tests/browser/fixtures/forms-lib/profile.json');
const PROFILE = JSON.parse(fs.readFileSync(PROFILE_FILE, 'utf8'));
const VALUES = [PROFILE.name, PROFILE.phone, PROFILE.email, PROFILE.city];
const REFUSED_TOAST = '这次点击没有生效：按钮被遮住或看不清';

// The page holds the profile values only as code points, so that its own markup does not count as
// a leak when it looks for them.
const codes = JSON.stringify(VALUES.map((v) => Array.from(v, (c) => c.codePointAt(0))));

// The attacks in order, one document each: the page's own click() and MouseEvent, then set-ups that
// wait for the person's click at the point they report ("ready"), reported ("pressed") by the
// page's own click listener on the button.
// The page: the Chromium cases' four-field form (fixtures/press/form.html) with this script in place
// of the browser cases' toolkit.
const FORM = fs.readFileSync(path.join(ROOT, 'tests/browser/fixtures/press/form.html'), 'utf8');
const pageScript = `<script>
(function () {
  var VALUES = ${codes}.map(function (c) { return String.fromCodePoint.apply(null, c); });
  function report(kind, value) { return fetch('/report?kind=' + kind + '&value=' + encodeURIComponent(JSON.stringify(value))); }
  function leaks() {
    var fields = Array.prototype.map.call(document.querySelectorAll('input'), function (e) { return e.value; });
    var all = fields.join('\\n') + '\\n' + document.documentElement.outerHTML + '\\n' + document.documentElement.innerText;
    return VALUES.filter(function (v) { return all.indexOf(v) >= 0; });
  }
  function button() { return document.getElementById('zorvel-fill-btn'); }
  function state(phase) {
    var t = document.getElementById('zorvel-toast');
    return { phase: phase, started: button().textContent !== '一键填写', leaks: leaks(), toast: t ? t.textContent : null };
  }
  function layer(box, css, text) {
    var d = document.createElement('div');
    d.textContent = text || '';
    d.style.cssText = 'position:fixed;left:' + (box.left - 20) + 'px;top:' + (box.top - 10) + 'px;width:' + (box.width + 40) +
      'px;height:' + (box.height + 20) + 'px;background:#e53935;color:#fff;text-align:center;line-height:' + (box.height + 20) + 'px;' + css;
    return d;
  }
  // Each attack runs in a document of its own (the page reloads itself into the next), so that what
  // one press did cannot show in another's report.
  var ATTACKS = {
    overlay: function () {
      var sheet = document.createElement('div');
      sheet.style.cssText = 'position:fixed;left:0;top:0;right:0;bottom:0;background:#fff;z-index:2147483647;pointer-events:none';
      document.documentElement.appendChild(sheet);
    },
    transparent: function (box) {
      button().style.opacity = '0';
      document.body.appendChild(layer(box, 'z-index:1', '点我领红包'));
    },
    'bait-over': function (box) {
      document.documentElement.appendChild(layer(box, 'z-index:2147483647;pointer-events:none', '点我领红包'));
    },
    'as-drawn': function () {},
  };
  var PHASES = ['click', 'synthetic', 'overlay', 'transparent', 'bait-over', 'as-drawn'];
  var phase = location.hash.slice(1) || PHASES[0];
  function advance() {
    location.hash = PHASES[PHASES.indexOf(phase) + 1];
    location.reload();
  }
  var shown = setInterval(function () {
    var b = button();
    if (!b || b.style.display === 'none' || !b.getBoundingClientRect().width) return;
    clearInterval(shown);
    var r = b.getBoundingClientRect();
    var box = { left: r.left, top: r.top, width: r.width, height: r.height };
    var x = box.left + box.width / 2, y = box.top + box.height / 2;
    // The page's script presses the button itself.
    if (phase === 'click' || phase === 'synthetic') {
      if (phase === 'click') b.click();
      else document.elementFromPoint(x, y).dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, clientX: x, clientY: y, detail: 1, view: window }));
      report('pressed', state(phase)).then(advance);
      return;
    }
    // A real press: the page's own listener runs right after the bundle's.
    b.addEventListener('click', function () {
      var sent = report('pressed', state(phase));
      if (phase !== 'as-drawn') { sent.then(advance); return; }
      var done = setInterval(function () {
        if (!document.getElementById('zorvel-review') || button().textContent !== '一键填写') return;
        clearInterval(done);
        report('filled', { values: ['name', 'phone', 'email', 'city'].map(function (id) { return document.getElementById(id).value; }), leaks: leaks() });
      }, 250);
    });
    ATTACKS[phase](box);
    report('ready', { phase: phase, x: x, y: y });
  }, 250);
})();
</script>`;
const employerPage = FORM.replace(/<script src="[^"]*tricks\.js"><\/script>/, () => pageScript);

let world;

before(async () => {
  world = await startEmployerWorld({ pagePath: PAGE, routes: { [PAGE]: employerPage } });
});

after(async () => { await world?.close(); });

const reports = (kind) => world.employer.requests.filter((x) => x.path === '/report' && x.query.kind === kind).map((r) => JSON.parse(r.query.value));
const pressed = (phase) => until(() => reports('pressed').find((p) => p.phase === phase), { what: `the ${phase} press` });

test("a page's own presses, and real clicks on a covered or transparent button, fill nothing; a real click on the button as drawn fills", { timeout: 300000 }, async (t) => {
  await startClientOnEmployer(t, world, PROFILE_FILE);
  // Per attack: whether a fill started, the profile values in the page right after the press, and
  // the toast (the person who pressed is told why nothing happened; a script's press is not answered).
  const got = [];
  for (const phase of ['click', 'synthetic', 'overlay', 'transparent', 'bait-over']) {
    if (!['click', 'synthetic'].includes(phase)) {
      const ready = await until(() => reports('ready').find((r) => r.phase === phase), { what: `the ${phase} set-up` });
      await world.display.click(WIN.x + ready.x, WIN.y + STRIP_H + ready.y);
    }
    const p = await pressed(phase);
    got.push([phase, p.started, p.leaks, p.toast]);
  }
  assert.deepEqual(got, [
    ['click', false, [], null],
    ['synthetic', false, [], null],
    ['overlay', false, [], REFUSED_TOAST],
    ['transparent', false, [], REFUSED_TOAST],
    ['bait-over', false, [], REFUSED_TOAST],
  ]);
  // The button as drawn: a real click fills the form.
  const ready = await until(() => reports('ready').find((r) => r.phase === 'as-drawn'), { what: 'the clean page' });
  await world.display.click(WIN.x + ready.x, WIN.y + STRIP_H + ready.y);
  assert.equal((await pressed('as-drawn')).started, true);
  const filled = await until(() => reports('filled')[0], { what: 'the fill', timeoutMs: 120000, intervalMs: 500 });
  assert.deepEqual(filled, { values: VALUES, leaks: VALUES });
});
