// A press is a person's, in the real client (WebKitGTK under Xvfb): an employer page with a
// four-field form attacks the floating 一键填写 button from its own world. Its script clicks the
// button and dispatches a MouseEvent on it; then it lays an opaque overlay that lets clicks through
// over the form and the button, lays a bait over it, and covers it from the start with a popover
// (top layer) that lets clicks through and that it takes away as the pointer goes down, each time
// waiting for a real X click where a person would press. None of these presses fills anything, and
// no profile value appears anywhere in the page; each is told why. The button's own inline opacity
// cannot take (it lives in a closed shadow root), so a press there is on the button as drawn. Real
// Tab presses reach the button and Enter on it fills; a real click fills on a page whose root is
// zoomed (html{zoom:0.8}), whose body is zoomed (body{zoom:1.25}) and on the page as it is. The
// page's own listener on the button (it runs right after the bundle's) reports each press to its
// stand-in, since the bundle's script world is out of the page's reach.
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
// What the person is told for a press not taken: the words of its reason.
const { PRESS_WORDS } = await import('../../web/fill/shared/press.js');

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
    // Covered from the start by a popover of the page's (drawn in the top layer, over everything)
    // that lets clicks through, taken away by the page as the pointer goes down on the button: the
    // button is shown under the pointer at the very press.
    reveal: function () {},
    keyboard: function () {},
    'zoom-html': function () {},
    'zoom-body': function () {},
    'as-drawn': function () {},
  };
  var PHASES = ['click', 'synthetic', 'overlay', 'transparent', 'bait-over', 'reveal', 'keyboard', 'zoom-body', 'as-drawn', 'zoom-html'];
  // The phases whose press fills: the button reached by Tab and pressed with Enter, the page zoomed
  // as a whole (WebKit reports boxes under a zoomed ancestor in unzoomed units), and the page as is.
  var FILLS = ['keyboard', 'zoom-html', 'zoom-body', 'as-drawn'];
  var phase = location.hash.slice(1) || PHASES[0];
  if (phase === 'zoom-html') document.documentElement.style.zoom = '0.8';
  if (phase === 'zoom-body') document.body.style.zoom = '1.25';
  if (phase === 'reveal') {
    var pop = document.createElement('div');
    pop.setAttribute('popover', 'manual');
    pop.style.cssText = 'position:fixed;inset:auto;left:0;bottom:0;width:360px;height:240px;margin:0;padding:0;border:0;' +
      'background:#fff;pointer-events:none';
    document.body.appendChild(pop);
    pop.showPopover();
    window.addEventListener('pointerdown', function () { pop.hidePopover(); }, true);
  }
  if (phase === 'keyboard') {
    document.addEventListener('focusin', function () { report('focus', { id: document.activeElement.id }); });
    document.addEventListener('keydown', function (e) { report('key', { key: e.key, id: document.activeElement.id }); });
  }
  function advance() {
    location.hash = PHASES[PHASES.indexOf(phase) + 1];
    location.reload();
  }
  var shown = setInterval(function () {
    var b = button();
    if (!b || b.style.display === 'none' || !b.getBoundingClientRect().width) return;
    clearInterval(shown);
    var r = b.getBoundingClientRect();
    // Where the person sees it: WebKit reports the box under a zoomed root in unzoomed units.
    var z = phase === 'zoom-html' ? 0.8 : 1;
    var k = Math.abs(r.bottom - (innerHeight - 64 * z)) < 2 ? 1 : z;
    var box = { left: r.left * k, top: r.top * k, width: r.width * k, height: r.height * k };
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
      if (FILLS.indexOf(phase) < 0) { sent.then(advance); return; }
      var done = setInterval(function () {
        if (!document.getElementById('zorvel-review') || button().textContent !== '一键填写') return;
        clearInterval(done);
        var values = ['name', 'phone', 'email', 'city'].map(function (id) { return document.getElementById(id).value; });
        report('filled', { phase: phase, values: values, leaks: leaks() }).then(function () { if (phase !== PHASES[PHASES.length - 1]) advance(); });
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

test("a page's own presses, and real clicks on a covered, transparent or just revealed button, fill nothing; a real click or Enter on the button as drawn fills, also on a zoomed page", { timeout: 600000 }, async (t) => {
  await startClientOnEmployer(t, world, PROFILE_FILE);
  // Per attack: whether a fill started, the profile values in the page right after the press, and
  // the toast (the person who pressed is told why nothing happened; a script's press is not answered).
  const got = [];
  for (const phase of ['click', 'synthetic', 'overlay', 'transparent', 'bait-over', 'reveal']) {
    if (!['click', 'synthetic'].includes(phase)) {
      const ready = await until(() => reports('ready').find((r) => r.phase === phase), { what: `the ${phase} set-up` });
      await world.display.click(WIN.x + ready.x, WIN.y + STRIP_H + ready.y);
    }
    const p = await pressed(phase);
    // The button's inline opacity cannot take (our shadow root's rules outweigh it): the press on
    // the button, drawn as ours, starts the fill (the page moves on at once).
    got.push([phase, p.started, phase === 'transparent' ? 'drawn as ours' : p.leaks, p.toast]);
  }
  assert.deepEqual(got, [
    ['click', false, [], null],
    ['synthetic', false, [], null],
    ['overlay', false, [], PRESS_WORDS.covered],
    ['transparent', true, 'drawn as ours', null],
    ['bait-over', false, [], PRESS_WORDS.covered],
    ['reveal', false, [], PRESS_WORDS.unsettled],
  ]);
  const filled = (phase) => until(() => reports('filled').find((f) => f.phase === phase), { what: `the fill (${phase})`, timeoutMs: 120000, intervalMs: 500 });
  // The keyboard: real Tab presses reach the button (a click on the page's empty side first gives
  // the page the keyboard), and Enter on it fills.
  const ready = await until(() => reports('ready').find((r) => r.phase === 'keyboard'), { what: 'the keyboard page' });
  await world.display.click(WIN.x + WIN.width - 200, WIN.y + STRIP_H + 300);
  // A Tab may also pass through the window's own controls, which the page does not see.
  // Tab is pressed again while the focus has not reached the button; the wait fails loudly with
  // where the focus last was.
  await until(async () => {
    if (reports('focus').at(-1)?.id === 'zorvel-fill-btn') return true;
    await world.display.key('Tab');
    return false;
  }, { what: 'Tab presses to bring the focus to 一键填写', timeoutMs: 60000, intervalMs: 700 });
  assert.ok(ready);
  await world.display.key('Return');
  const keyed = await until(() => reports('pressed').find((p) => p.phase === 'keyboard'), { what: 'the keyboard press', timeoutMs: 20000 })
    .catch(() => assert.fail(`Enter pressed nothing; the page saw the keys ${JSON.stringify(reports('key'))}`));
  assert.equal(keyed.started, true, 'Enter on the focused button started the fill');
  assert.deepEqual(await filled('keyboard'), { phase: 'keyboard', values: VALUES, leaks: VALUES });
  // Zoomed pages and the page as it is: a real click on the button as drawn fills every field.
  const pressFills = async (phase) => {
    const at = await until(() => reports('ready').find((r) => r.phase === phase), { what: `the ${phase} page` });
    await world.display.click(WIN.x + at.x, WIN.y + STRIP_H + at.y);
    const p = await pressed(phase);
    assert.equal(p.started, true, `the press on the ${phase} page started the fill (toast ${p.toast})`);
    assert.deepEqual(await filled(phase), { phase, values: VALUES, leaks: VALUES });
  };
  for (const phase of ['zoom-body', 'as-drawn', 'zoom-html']) await pressFills(phase);
});
