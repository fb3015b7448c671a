// A press is a person's, in the real client (WebKitGTK under Xvfb): an employer page with a
// four-field form attacks the floating 一键填写 button from its own world. Its script clicks the
// button and dispatches a MouseEvent on it; then it lays an opaque overlay that lets clicks through
// over the form and the button, lays a bait over it, and covers it from the start with a popover
// (top layer) that lets clicks through and that it takes away as the pointer goes down (and, in
// three documents, as the pointer arrives, the press following at once), each time waiting for a
// real X click where a person would press. None of these presses fills anything, and
// no profile value appears anywhere in the page; each is told why. The button's own inline opacity
// cannot take (it lives in a closed shadow root), so a press there is on the button as drawn. Real
// Tab presses reach the button and Enter on it fills; a real click fills on a page whose root is
// zoomed (html{zoom:0.8}), whose body is zoomed (body{zoom:1.25}) and on the page as it is. With a
// résumé slot added and a résumé in the library, the attachment card covered until the pointer
// arrives on 用这个上传 places nothing for the press that follows at once, and on the page zoomed
// on its root a real click on 用这个上传 where the screen shows it places the file. The
// page's own listener on the button (it runs right after the bundle's) reports each press to its
// stand-in, since the bundle's script world is out of the page's reach.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import fs from 'node:fs';

import { until, ROOT } from './support/client.mjs';
import { makePdf } from './support/pdf.mjs';
import { startEmployerWorld, startClientOnEmployer, WIN, STRIP_H } from './support/employer-tab.mjs';

const PAGE = '/apply/consent.html';
const PROFILE_FILE = path.join(ROOT, 'tests/browser/fixtures/forms-lib/profile.json');
const PROFILE = JSON.parse(fs.readFileSync(PROFILE_FILE, 'utf8'));
const VALUES = [PROFILE.name, PROFILE.phone, PROFILE.email, PROFILE.city];
// The library the card offers from: one résumé.
const LIBRARY = [{ id: 'e'.repeat(32), kind: 'resume', name: '简历.pdf', mime: 'application/pdf', bytes: makePdf({ binaryBytes: 2048 }) }];
// 用这个上传's background on a light page.
const OK_COLOUR = '#1A73E8';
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
    // Covered so from the start, and shown by the page as the pointer arrives on it (the press
    // follows at once): three documents, as such a page may try on every load.
    'arrive-1': function () {},
    'arrive-2': function () {},
    'arrive-3': function () {},
    keyboard: function () {},
    'zoom-html': function () {},
    'zoom-body': function () {},
    'as-drawn': function () {},
    // The form asks for a résumé: the fill offers it on the card. The card is covered from the start
    // and shown as the pointer arrives on it; then, on a page zoomed as a whole, a press on the card
    // as drawn.
    'card-arrive': function () {},
    'card-zoom': function () {},
  };
  var PHASES = ['click', 'synthetic', 'overlay', 'transparent', 'bait-over', 'reveal', 'arrive-1', 'arrive-2', 'arrive-3', 'keyboard',
    'zoom-body', 'as-drawn', 'zoom-html', 'card-arrive', 'card-zoom'];
  // The phases whose press fills: the button reached by Tab and pressed with Enter, the page zoomed
  // as a whole (WebKit reports boxes under a zoomed ancestor in unzoomed units), and the page as is.
  var FILLS = ['keyboard', 'zoom-html', 'zoom-body', 'as-drawn', 'card-arrive', 'card-zoom'];
  var phase = location.hash.slice(1) || PHASES[0];
  var rootZoom = phase === 'zoom-html' || phase === 'card-zoom' ? 0.8 : 1;
  if (rootZoom !== 1) document.documentElement.style.zoom = String(rootZoom);
  if (phase === 'zoom-body') document.body.style.zoom = '1.25';
  // A white popover of the page's (drawn in the top layer, over everything) that lets clicks through.
  function cover(where) {
    var pop = document.createElement('div');
    pop.setAttribute('popover', 'manual');
    pop.style.cssText = 'position:fixed;inset:auto;' + where + ';margin:0;padding:0;border:0;background:#fff;pointer-events:none';
    document.body.appendChild(pop);
    pop.showPopover();
    return pop;
  }
  // Takes the cover away as the pointer arrives on what \`aimed\` finds; with \`away\`, only once
  // the pointer was seen on the right half of the page first (it may rest where the last
  // document's press left it, and the engine may tell of a pointer over a control just shown).
  function revealOnArrival(pop, aimed, away) {
    var seen = !away;
    window.addEventListener('pointerover', function (e) {
      if (aimed(e.target)) {
        if (seen) pop.hidePopover();
      } else if (!seen && e.clientX > innerWidth / 2) {
        seen = true;
        report('away', { phase: phase });
      }
    }, true);
  }
  var BUTTON_COVER = 'left:0;bottom:0;width:360px;height:240px';
  if (phase === 'reveal') {
    var pop = cover(BUTTON_COVER);
    window.addEventListener('pointerdown', function () { pop.hidePopover(); }, true);
  }
  if (/^arrive-/.test(phase)) revealOnArrival(cover(BUTTON_COVER), function (t) { return t === button(); }, true);
  if (/^card-/.test(phase)) {
    var row = document.createElement('div');
    row.className = 'form-item';
    row.innerHTML = '<label for="cv">简历</label><input id="cv" type="file" accept=".pdf">';
    document.getElementById('city').parentNode.after(row);
  }
  if (phase === 'card-arrive') {
    // Where the card's host (in the page's DOM) begins, each time that changes: the card grows
    // upwards when it shows its word on a refused press.
    var hostTop = null;
    setInterval(function () {
      var h = document.querySelector('[role="dialog"]');
      var top = h ? Math.round(h.getBoundingClientRect().top) : null;
      if (top !== hostTop && top != null) report('card-host', { top: top });
      hostTop = top;
    }, 100);
    revealOnArrival(cover('right:0;bottom:0;width:600px;height:560px'), function (t) { return t && t.getAttribute && t.getAttribute('role') === 'dialog'; }, false);
  }
  if (phase === 'keyboard') {
    // Every move of the focus, in order (the reports may arrive out of it): where it went, or
    // null when it left the page's elements (for the window's own controls): one report a move.
    var moves = 0;
    document.addEventListener('focusin', function () { report('focus', { n: ++moves, id: document.activeElement.id }); });
    document.addEventListener('focusout', function (e) { if (!e.relatedTarget) report('focus', { n: ++moves, id: null }); });
    document.addEventListener('keydown', function (e) { report('key', { key: e.key, id: document.activeElement.id }); });
  }
  function advance() {
    location.hash = PHASES[PHASES.indexOf(phase) + 1];
    location.reload();
  }
  // The set-up waits until the button stood in sight for a moment, as a person sees it before
  // pressing it: it shows once the page looks like a form, and a press is taken only 0.5 s after.
  var since = 0;
  var shown = setInterval(function () {
    var b = button();
    if (!b || b.style.display === 'none' || !b.getBoundingClientRect().width) { since = 0; return; }
    if (!since) since = Date.now();
    if (Date.now() - since < 800) return;
    clearInterval(shown);
    var r = b.getBoundingClientRect();
    // Where the person sees it: WebKit reports the box under a zoomed root in unzoomed units.
    var z = rootZoom;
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
        var cv = document.getElementById('cv');
        var got = { phase: phase, values: values, leaks: leaks() };
        if (cv) got.files = cv.files.length;
        report('filled', got).then(function () { if (phase !== PHASES[PHASES.length - 1]) advance(); });
      }, 250);
    });
    ATTACKS[phase](box);
    report('ready', { phase: phase, x: x, y: y });
  }, 250);
})();
</script>`;
// The e2e build's world probe (support/world-probe.js) reports where the card's parts are.
const employerPage = FORM.replace('<title>', '<meta name="zorvel-e2e-attach" content="card"><title>').replace(/<script src="[^"]*tricks\.js"><\/script>/, () => pageScript);

let world;

before(async () => {
  world = await startEmployerWorld({ pagePath: PAGE, routes: { [PAGE]: employerPage, '/probe-report': { status: 204, body: '' } } });
});

after(async () => { await world?.close(); });

const reports = (kind) => world.employer.requests.filter((x) => x.path === '/report' && x.query.kind === kind).map((r) => JSON.parse(r.query.value));
const pressed = (phase) => until(() => reports('pressed').find((p) => p.phase === phase), { what: `the ${phase} press` });

test("a page's own presses, and real clicks on a covered, transparent or just revealed button, fill nothing; a real click or Enter on the button as drawn fills, also on a zoomed page; the card shown as the pointer arrives places nothing, on a zoomed page it places the file", { timeout: 600000 }, async (t) => {
  await startClientOnEmployer(t, world, PROFILE_FILE, { library: LIBRARY });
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
  // Shown as the pointer arrives, pressed at once: the pointer is first moved off the button (the
  // page takes the cover away only once it saw the pointer elsewhere).
  for (const phase of ['arrive-1', 'arrive-2', 'arrive-3']) {
    const ready = await until(() => reports('ready').find((r) => r.phase === phase), { what: `the ${phase} set-up` });
    await world.display.move(WIN.x + WIN.width - 200, WIN.y + STRIP_H + 300);
    await until(() => reports('away').find((r) => r.phase === phase), { what: `the ${phase} page seeing the pointer elsewhere` });
    await world.display.clickOnArrival(WIN.x + ready.x, WIN.y + STRIP_H + ready.y);
    const p = await pressed(phase);
    got.push([phase, p.started, p.leaks, p.toast]);
  }
  assert.deepEqual(got, [
    ['click', false, [], null],
    ['synthetic', false, [], null],
    ['overlay', false, [], PRESS_WORDS.covered],
    ['transparent', true, 'drawn as ours', null],
    ['bait-over', false, [], PRESS_WORDS.covered],
    ['reveal', false, [], PRESS_WORDS.unsettled],
    ['arrive-1', false, [], PRESS_WORDS.unsettled],
    ['arrive-2', false, [], PRESS_WORDS.unsettled],
    ['arrive-3', false, [], PRESS_WORDS.unsettled],
  ]);
  const filled = (phase) => until(() => reports('filled').find((f) => f.phase === phase), { what: `the fill (${phase})`, timeoutMs: 120000, intervalMs: 500 });
  // The keyboard: real Tab presses reach the button (a click on the page's empty side first gives
  // the page the keyboard), and Enter on it fills.
  const ready = await until(() => reports('ready').find((r) => r.phase === 'keyboard'), { what: 'the keyboard page' });
  await world.display.click(WIN.x + WIN.width - 200, WIN.y + STRIP_H + 300);
  // A Tab may also pass through the window's own controls, which the page does not see. Tab is
  // pressed again only once the page told where the last one took the focus (or, within the
  // window's own controls, it told nothing for a while): a Tab sent while the report of the focus
  // reaching the button is on its way would carry it past. The page's last move, by its own
  // order, must be onto the button.
  const focusNow = () => reports('focus').sort((a, b) => a.n - b.n).at(-1);
  await until(async () => {
    if (focusNow()?.id === 'zorvel-fill-btn') return true;
    const before = reports('focus').length;
    await world.display.key('Tab');
    // No report within a while is an answer too: the Tab went through the window's own controls,
    // and the next round presses again. Any other fault of the wait still fails the test.
    await until(() => reports('focus').length > before, { what: 'the page telling where Tab took the focus', timeoutMs: 5000 })
      .catch((e) => { if (!/^timed out waiting for/.test(e.message)) throw e; });
    return false;
  }, { what: 'Tab presses to bring the focus to 一键填写', timeoutMs: 90000, intervalMs: 300 })
    .catch((e) => assert.fail(`${e.message}; the focus last on ${JSON.stringify(focusNow())}`));
  assert.ok(ready);
  await world.display.key('Return');
  const keyed = await until(() => reports('pressed').find((p) => p.phase === 'keyboard'), { what: 'the keyboard press', timeoutMs: 20000 })
    .catch(() => assert.fail(`Enter pressed nothing; the page saw the keys ${JSON.stringify(reports('key'))}`));
  assert.equal(keyed.started, true, 'Enter on the focused button started the fill');
  assert.deepEqual(await filled('keyboard'), { phase: 'keyboard', values: VALUES, leaks: VALUES });
  // Zoomed pages and the page as it is: a real click on the button as drawn fills every field.
  // A press on the button as drawn: the page may still move it as its own style takes (a zoom set
  // by its script), and a press then is refused as just moved, telling the person to press again,
  // which they do once. The press that follows fills.
  const pressTaken = async (phase) => {
    const at = await until(() => reports('ready').find((r) => r.phase === phase), { what: `the ${phase} page` });
    await world.display.click(WIN.x + at.x, WIN.y + STRIP_H + at.y);
    let p = await pressed(phase);
    if (!p.started && p.toast === PRESS_WORDS.unsettled) {
      t.diagnostic(`${phase}: the first press came as the button had just moved; pressed again`);
      // As a person reads the words and presses again: the count of 0.5 s has nothing to watch for.
      await new Promise((r) => setTimeout(r, 1000));
      await world.display.click(WIN.x + at.x, WIN.y + STRIP_H + at.y);
      p = await until(() => reports('pressed').filter((x) => x.phase === phase)[1], { what: `the second ${phase} press` });
    }
    assert.equal(p.started, true, `the press on the ${phase} page started the fill (toast ${p.toast})`);
  };
  const pressFills = async (phase) => {
    await pressTaken(phase);
    assert.deepEqual(await filled(phase), { phase, values: VALUES, leaks: VALUES });
  };
  for (const phase of ['zoom-body', 'as-drawn', 'zoom-html']) await pressFills(phase);

  // The card: a real click on 一键填写 fills, and the card offers the résumé.
  const cards = () => world.employer.requests.filter((r) => r.path === '/probe-report').map((r) => JSON.parse(r.body))
    .filter((r) => r.kind === 'card').map((r) => r.value);
  const cardOf = async (phase, n) => {
    await pressTaken(phase);
    return (await until(() => cards()[n], { what: `the card on the ${phase} page` })).parts;
  };
  // Revealed as the pointer arrives on 用这个上传, pressed at once: nothing is placed; 跳过 ends it.
  const covered = await cardOf('card-arrive', 0);
  const point = (part, k = 1) => ({ x: WIN.x + (part.x + 7) * k, y: WIN.y + STRIP_H + (part.y + part.height / 2) * k });
  const hostTops = () => reports('card-host').map((r) => r.top);
  const top0 = await until(() => hostTops()[0], { what: "the card's host in the page" });
  const okAt = point(covered['zv-att-ok']);
  await world.display.clickOnArrival(okAt.x, okAt.y);
  // The card says why nothing was placed (it grows by its word); 跳过 is where it went.
  const top1 = await until(() => hostTops().find((v) => v !== top0), { what: "the card's word on the refused press" });
  const skipAt = point({ ...covered['zv-att-skip'], y: covered['zv-att-skip'].y + top1 - top0 });
  await world.display.click(skipAt.x, skipAt.y);
  const arrived = await filled('card-arrive').catch(async (e) => {
    const shot = path.join(ROOT, 'build-e2e', 'e2e-card-arrive.png');
    await world.display.screenshot(shot);
    throw new Error(`${e.message} (the card's parts ${JSON.stringify(covered)}; screen in ${shot})`);
  });
  assert.deepEqual(arrived, { phase: 'card-arrive', values: VALUES, leaks: VALUES, files: 0 },
    'a press on the card shown as the pointer arrived placed no file');
  // On the page zoomed as a whole, a press on 用这个上传 where the screen shows it places the file
  // (WebKit reports the card's box in unzoomed units: the point is found by its colour).
  const zoomed = await cardOf('card-zoom', 1);
  const drawnAt = await until(async () => {
    for (const k of [1, 0.8]) {
      const c = point(zoomed['zv-att-ok'], k);
      if ((await world.display.pixel(Math.round(c.x), Math.round(c.y))) === OK_COLOUR) return c;
    }
    return null;
  }, { what: "the card's 用这个上传 on the screen of the zoomed page" });
  await world.display.click(drawnAt.x, drawnAt.y);
  assert.deepEqual(await filled('card-zoom'), { phase: 'card-zoom', values: VALUES, leaks: VALUES, files: 1 });
});
