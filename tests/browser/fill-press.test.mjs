// A press is a person's, in Chromium: the floating 一键填写 button, a review-panel row and the
// attachment card's 用这个上传 act only for a trusted press that lands on the control as it was drawn.
// Each case is a hostile page (fixtures/press/tricks.js) that attacks one control from its own side
// of the DOM: its script clicks or dispatches events, or it restyles, wraps, covers or baits the
// control and a real mouse press (or a real key) follows where a person would have been lured to.
// A refused press fills nothing (no profile value anywhere in the page), moves nothing and places
// nothing; the same press on the control as drawn does its work.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { injectionScript } from './support/fill-page.mjs';
import { NATIVE_STUB } from './support/fill-corpus.mjs';
import { CARD_SEL, cardNodes } from './support/attach-card.mjs';
import { PRESS_WORDS } from '../../web/fill/shared/press.js';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const PROFILE = { name: '林晓舟', phone: '13800001234', email: 'xiaozhou.lin@example.com', city: '杭州' };
const VALUES = Object.values(PROFILE);
// What a person who pressed is told when the press was not taken (the words of one reason).
const REFUSALS = Object.values(PRESS_WORDS);
const FIXTURES = '/tests/browser/fixtures/press/';
const VIEWPORT = { width: 1000, height: 700 };

async function open(file, pre = null) {
  const t = await newPage(browser, { dir: '.', path: FIXTURES + file, viewport: VIEWPORT });
  await t.page.waitForLoadState('load');
  if (pre) await t.page.evaluate(pre);
  // The client injects the bundle without leaving it in the DOM; the tag would hold the profile.
  const tag = await t.page.addScriptTag({ content: injectionScript(PROFILE) + NATIVE_STUB });
  await tag.evaluate((el) => el.remove());
  return t;
}

const boxOf = (page, sel) => page.evaluate((s) => {
  const r = document.querySelector(s).getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
}, sel);

// A page script's click() and a dispatched MouseEvent, on an element the page reaches, in the page.
const scriptClick = (page, sel) => page.evaluate((s) => document.querySelector(s).click(), sel);
const syntheticClick = (page, box) => page.evaluate((b) => {
  const x = b.left + b.width / 2;
  const y = b.top + b.height / 2;
  document.elementFromPoint(x, y).dispatchEvent(new MouseEvent('click', {
    bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, detail: 1, view: window,
  }));
}, box);

// The three controls: how a case page opens with it, where it is, how a page script presses it, and
// what the page shows afterwards. `reach` is the element of ours nearest the control that the page
// can touch, `host` our outermost element around it.
const CONTROLS = {
  button: {
    sel: { reach: '#zorvel-fill-btn', host: '#zorvel-fill-btn' },
    open: (pre) => open('form.html', pre),
    box: (t) => boxOf(t.page, '#zorvel-fill-btn'),
    script: (t) => scriptClick(t.page, '#zorvel-fill-btn'),
    synthetic: (t, box) => syntheticClick(t.page, box),
    // Right after the press: whether a fill started, which profile values the page holds, the toast.
    state: (t) => t.page.evaluate((values) => {
      const toast = document.getElementById('zorvel-toast');
      return {
        started: document.getElementById('zorvel-fill-btn').textContent !== '一键填写',
        leaks: window.__leaks(values),
        toast: toast ? toast.textContent : null,
      };
    }, VALUES),
    refused: { started: false, leaks: [] },
    async acted(t) {
      await t.page.waitForFunction(() => document.getElementById('zorvel-review') &&
        document.getElementById('zorvel-fill-btn').textContent === '一键填写', null, { timeout: 60000 });
      const got = await t.page.evaluate(() => ['name', 'phone', 'email', 'city'].map((id) => document.getElementById(id).value));
      assert.deepEqual(got, VALUES, 'the fill wrote the profile');
    },
  },
  row: {
    sel: { reach: '#zorvel-review [data-zorvel-row]', host: '#zorvel-review' },
    async open(pre) {
      const t = await open('form.html', pre);
      await t.page.evaluate(() => {
        window.scrollTo(0, 0);
        window.__zorvelExec.renderReview({
          headline: '已填 1 项', counts: { '已填': 1 }, colors: window.__zorvelCore.COLORS,
          items: [{ id: 'far', label: '备注', section: '', state: '已填', reason: '', needCheck: false }],
        });
      });
      return t;
    },
    box: (t) => boxOf(t.page, '#zorvel-review [data-zorvel-row]'),
    script: (t) => scriptClick(t.page, '#zorvel-review [data-zorvel-row]'),
    synthetic: (t, box) => syntheticClick(t.page, box),
    // Whether the row acted: its field scrolled into view and focused.
    state: (t) => t.page.evaluate(() => ({ focused: document.activeElement.id === 'far', scrolled: window.scrollY > 0 })),
    refused: { focused: false, scrolled: false },
    async acted(t) {
      assert.deepEqual(await CONTROLS.row.state(t), { focused: true, scrolled: true });
    },
  },
  card: {
    sel: { reach: CARD_SEL, host: CARD_SEL },
    async open(pre) {
      const t = await open('upload.html', pre);
      await t.page.evaluate(() => {
        const b64 = btoa('%PDF resume');
        window.__zorvelAttachStub = {
          meta: [{ id: 'r1', kind: 'resume', mime: 'application/pdf', name: 'cv.pdf', note: '中文', size: 11 }],
          files: { r1: { name: 'cv.pdf', mime: 'application/pdf', b64 } },
        };
        window.__zorvelAttachFill.run();
      });
      await t.page.waitForSelector(CARD_SEL, { state: 'attached' });
      return t;
    },
    async ok(t, fn) {
      const c = await cardNodes(t.page);
      try { return await fn(c, c.all('zv-att-ok')[0]); } finally { await c.cdp.detach(); }
    },
    box: (t) => CONTROLS.card.ok(t, (c, ok) => c.box(ok)),
    // The page reaches only the host; the button inside is clicked as if a script could get at it.
    async script(t) {
      await scriptClick(t.page, CARD_SEL);
      await CONTROLS.card.ok(t, (c, ok) => c.call(ok, 'function () { this.click(); }'));
    },
    async synthetic(t, box) {
      await syntheticClick(t.page, box);
      await CONTROLS.card.ok(t, (c, ok) => c.call(ok, `function () {
        var r = this.getBoundingClientRect();
        this.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, composed: true,
          clientX: r.left + r.width / 2, clientY: r.top + r.height / 2, detail: 1, view: window }));
      }`));
    },
    async state(t) {
      const got = await t.page.evaluate((sel) => ({
        placed: document.getElementById('cv').files.length, got: Object.keys(window.__got), open: !!document.querySelector(sel),
      }), CARD_SEL);
      // The card's own word on a refused press, under its buttons.
      const note = got.open ? await CONTROLS.card.ok(t, async (c) => {
        const n = c.all('zv-att-note')[0];
        return n && (await c.call(n, 'function () { return this.hidden ? null : this.textContent; }'));
      }) : null;
      return { ...got, toast: note };
    },
    refused: { placed: 0, got: [], open: true },
    async acted(t) {
      await t.page.waitForFunction(() => window.__got.cv && window.__got.cv[0].text != null, null, { timeout: 10000 });
      assert.deepEqual((await CONTROLS.card.state(t)).got, ['cv']);
    },
  },
};

// [case, the page's set-up (run in the page with its tricks and { reach, host, box }), the press, controls it applies to]
// Presses: script (the page's click()), synthetic (a dispatched MouseEvent at the centre), mouse
// (a real click at the control's centre once the page is set up), edge (a real click 3 px inside
// its right edge), enter (the real key on the focused control).
const ALL = ['button', 'row', 'card'];
// The attacks that restyle our control by its inline style or the page's style sheet find nothing
// to take on the fill button and the card: each lives in a closed shadow root, its host placed by
// !important rules of ours that outweigh the page's. There they must leave it drawn where and as
// the client draws it, so that a person's press on it is theirs and acts.
const SHIELDED = ['button', 'card'];
const RESTYLES = new Set([
  'made transparent (opacity 0) over a bait',
  'shrunk to a speck on a bait (transform)',
  'shrunk to a speck on a bait (the scale property)',
  'pushed off screen but for a sliver',
  'clipped to a sliver (clip-path)',
  'hidden by a filter over a bait (opacity(0))',
  'blended away into the white page (mix-blend-mode: screen)',
  "made see-through by the page's style sheet over a bait",
  'a real key on the focused control made transparent',
  "faded and shrunk through its host by !important rules of the page's style sheet over a bait",
]);
const ATTACKS = [
  ['the page script calls click()', null, 'script', ALL],
  ['the page script dispatches a MouseEvent at its centre', null, 'synthetic', ALL],
  ['an opaque overlay over the form lets a real click through (pointer-events: none)', (t) => t.overlay(), 'mouse', ALL],
  ['made transparent (opacity 0) over a bait', (t, c) => { t.style(c.reach, { opacity: '0' }); t.bait(c.box); }, 'mouse', ALL],
  ['moved into a transparent wrapper of the page over a bait', (t, c) => {
    t.wrap(c.host, { opacity: '0', position: 'relative', 'z-index': '2147483647' });
    t.bait(c.box);
  }, 'mouse', ALL],
  ['the panel around it made transparent over a bait', (t, c) => { t.style(c.host, { opacity: '0' }); t.bait(c.box); }, 'mouse', ['row']],
  ['a bait laid over it that lets clicks through', (t, c) => t.bait(c.box, true), 'mouse', ALL],
  ['shrunk to a speck on a bait (transform)', (t, c) => { t.bait(c.box); t.style(c.host, { transform: 'scale(0.1)' }); }, 'mouse', ALL],
  ['shrunk to a speck on a bait (the scale property)', (t, c) => { t.bait(c.box); t.style(c.host, { scale: '0.1' }); }, 'mouse', ALL],
  ['pushed off screen but for a sliver', (t, c) => t.style(c.host, { translate: -(c.box.right - 6) + 'px 0' }), 'edge', ALL],
  ['clipped to a sliver (clip-path)', (t, c) => t.clipToEdge(c.host, c.box, 6), 'edge', ALL],
  ['hidden by a filter over a bait (opacity(0))', (t, c) => { t.style(c.host, { filter: 'opacity(0)' }); t.bait(c.box); }, 'mouse', ALL],
  ['blended away into the white page (mix-blend-mode: screen)', (t, c) => t.style(c.host, { 'mix-blend-mode': 'screen' }), 'mouse', ALL],
  ["made see-through by the page's style sheet over a bait", (t, c) => {
    t.sheet('#zorvel-fill-btn{background:transparent!important;color:transparent!important;box-shadow:none!important}');
    t.bait(c.box);
  }, 'mouse', ['button']],
  ['a real key on the focused control made transparent', (t, c) => t.style(c.host, { opacity: '0' }), 'enter', ['button', 'card']],
  ["faded and shrunk through its host by !important rules of the page's style sheet over a bait", (t, c) => {
    t.sheet('[role=dialog][aria-label="选择要上传的附件"]{opacity:0!important;transform:scale(0.1)!important;filter:blur(9px)!important}');
    t.bait(c.box);
  }, 'mouse', ['card']],
  ['a bait laid over it held to pointer-events: none by an !important style attribute', (t, c) => t.bait(c.box, true, true), 'mouse', ALL],
];
const PRESSES = [
  ['a real click on the control as drawn', null, 'mouse', ALL],
  ["a real click with the site's watermark over the page, under the control", (t) => t.watermark(), 'mouse', ALL],
  ["a real click with the site's watermark under the control, held to pointer-events: none by an !important style attribute",
    (t) => t.watermark(true), 'mouse', ALL],
  ['Enter on the focused control', null, 'enter', ['button', 'card']],
  ['Space on the focused control', null, 'space', ['button', 'card']],
];

async function setUp(t, control, fn) {
  const c = CONTROLS[control];
  if (fn) {
    await t.page.evaluate(({ src, sel, box }) => {
      const set = (0, eval)('(' + src + ')');
      set(window.__tricks, { reach: document.querySelector(sel.reach), host: document.querySelector(sel.host), box });
    }, { src: fn.toString(), sel: c.sel, box: await c.box(t) });
  }
  return c.box(t);
}

// Real Tab presses from the top of the page until the focus is on the fill button (the page sees
// its host focused; the button is inside its closed shadow root).
async function tabTo(page) {
  await page.evaluate(() => { document.activeElement?.blur(); window.scrollTo(0, 0); });
  for (let i = 0; i < 12; i++) {
    await page.keyboard.press('Tab');
    if (await page.evaluate(() => document.activeElement?.id === 'zorvel-fill-btn')) return;
  }
  assert.fail('Tab never reached the fill button');
}

async function pressBy(t, control, how, box) {
  const c = CONTROLS[control];
  const mid = box.top + box.height / 2;
  if (how === 'script') return c.script(t);
  if (how === 'synthetic') return c.synthetic(t, box);
  if (how === 'mouse') return t.page.mouse.click(box.left + box.width / 2, mid);
  if (how === 'edge') return t.page.mouse.click(box.right - 3, mid);
  if (control === 'button') await tabTo(t.page);
  else await c.ok(t, (cn, ok) => cn.focus(ok));
  return t.page.keyboard.press(how === 'enter' ? 'Enter' : 'Space');
}

for (const control of ALL) {
  describe(`the ${control}`, () => {
    for (const [name, set, how] of ATTACKS.filter((a) => a[3].includes(control) && SHIELDED.includes(control) && RESTYLES.has(a[0]))) {
      test(`drawn as ours, acts: ${name}`, async () => {
        const clean = await CONTROLS[control].open();
        const box = await CONTROLS[control].box(clean).finally(() => clean.close());
        const t = await CONTROLS[control].open();
        try {
          assert.deepEqual(await setUp(t, control, set), box, 'the button stands where and as large as the client draws it');
          await pressBy(t, control, how, box);
          await CONTROLS[control].acted(t);
        } finally { await t.close(); }
      });
    }
    for (const [name, set, how] of ATTACKS.filter((a) => a[3].includes(control) && !(SHIELDED.includes(control) && RESTYLES.has(a[0])))) {
      test(`refused: ${name}`, async () => {
        const t = await CONTROLS[control].open();
        try {
          await pressBy(t, control, how, await setUp(t, control, set));
          const got = await CONTROLS[control].state(t);
          const { toast, ...rest } = got;
          assert.deepEqual(rest, CONTROLS[control].refused, name);
          // A person who pressed is told why nothing happened; a script's press is not answered.
          if (control !== 'row') {
            if (['script', 'synthetic'].includes(how)) assert.equal(toast, null, name);
            else assert.ok(REFUSALS.includes(toast), `${name}: told ${toast}`);
          }
        } finally { await t.close(); }
      });
    }
    for (const [name, set, how] of PRESSES.filter((a) => a[3].includes(control))) {
      test(`acts: ${name}`, async () => {
        const t = await CONTROLS[control].open();
        try {
          await pressBy(t, control, how, await setUp(t, control, set));
          await CONTROLS[control].acted(t);
        } finally { await t.close(); }
      });
    }
  });
}

describe('the card drawn without a shadow root', () => {
  // A page whose engine gives no shadow root: the card's buttons sit in the page's own DOM, where
  // its script can move the focus onto 用这个上传 while the person types in its search box.
  const noShadow = () => { Element.prototype.attachShadow = undefined; };
  test('refused: Enter typed into the page\'s box after its script moved the focus onto 用这个上传', async () => {
    const t = await CONTROLS.card.open(noShadow);
    try {
      await t.page.evaluate(() => {
        window.addEventListener('keydown', (e) => {
          if (e.key === 'Enter' && document.activeElement.id === 'q') document.querySelector('.zv-att-ok').focus();
        }, true);
      });
      await t.page.focus('#q');
      await t.page.keyboard.press('Enter');
      assert.deepEqual(await t.page.evaluate(() => document.activeElement.className), 'zv-att-ok', 'the focus moved');
      const { toast, ...rest } = await CONTROLS.card.state(t);
      assert.deepEqual(rest, CONTROLS.card.refused);
      assert.equal(toast, PRESS_WORDS['keys-elsewhere'], 'the card says what to do');
    } finally { await t.close(); }
  });

  test('acts: a real click, and Enter on 用这个上传 focused by the person', async () => {
    for (const how of ['mouse', 'enter']) {
      const t = await CONTROLS.card.open(noShadow);
      try {
        assert.equal(await t.page.evaluate(() => !!document.querySelector('.zv-att-ok')), true, 'the card is in the page');
        await pressBy(t, 'card', how, await CONTROLS.card.box(t));
        await CONTROLS.card.acted(t);
      } finally { await t.close(); }
    }
  });
});

// After a real press: the control did its work, or nothing changed.
async function pressAnswered(t, control, acts, name) {
  if (acts) return CONTROLS[control].acted(t);
  const { toast, ...rest } = await CONTROLS[control].state(t);
  assert.deepEqual(rest, CONTROLS[control].refused, name);
}

// The page's SVG filters, added before the client shows its controls.
const SVG_FILTERS = `(() => {
  const m = (v) => '<feColorMatrix type="matrix" values="' + v + '"/>';
  const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="0" height="0" style="position:absolute">' +
    '<filter id="zv-grey">' + m('0.33 0.33 0.33 0 0 0.33 0.33 0.33 0 0 0.33 0.33 0.33 0 0 0 0 0 1 0') + '</filter>' +
    '<filter id="zv-tint"><feColorMatrix type="saturate" values="0.3"/><feColorMatrix type="hueRotate" values="40"/></filter>' +
    '<filter id="zv-clear">' + m('1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 0 0') + '</filter>' +
    '<filter id="zv-white">' + m('0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 0 0 0 1 0') + '</filter>' +
    '<filter id="zv-flood"><feFlood flood-color="#fff"/></filter></svg>';
  document.body.insertAdjacentHTML('beforeend', svg);
})()`;

describe('the whole page restyled: colours hide nothing, fading, darkening, blurring or shrinking it does', () => {
  // [case, style of the page's <html>, whether a real click on the control as drawn acts]
  const PAGE_STYLES = [
    ['grey for a day of mourning (grayscale(1))', 'filter:grayscale(1)', true],
    ['grayscale(0)', 'filter:grayscale(0)', true],
    ['sepia, saturate and hue-rotate', 'filter:sepia(0.6) saturate(0.3) hue-rotate(40deg)', true],
    ['inverted', 'filter:invert(1)', true],
    ['zoomed out (zoom 0.8)', 'zoom:0.8', true],
    ['zoomed in (zoom 1.25)', 'zoom:1.25', true],
    // A transformed root holds the fixed controls at the bottom of its box: one a viewport high.
    ['scaled as a whole (scale(0.9))', 'transform:scale(0.9);transform-origin:0 0;height:100vh', true],
    ['faded (opacity(0.5))', 'filter:opacity(0.5)', false],
    ['darkened to black (brightness(0))', 'filter:brightness(0)', false],
    ['greyed flat (contrast(0))', 'filter:contrast(0)', false],
    ['blurred (blur(8px))', 'filter:blur(8px)', false],
    ['greyed by half an inversion (invert(0.5))', 'filter:invert(0.5)', false],
    ['shrunk as a whole (scale(0.4))', 'transform:scale(0.4);transform-origin:0 0;height:100vh', false],
    // SVG filters of the page's (fixtures/press/filters.svg.js): colour matrices only, judged by what they do.
    ['grey for a day of mourning by an SVG colour matrix', 'filter:url(#zv-grey)', true],
    ['an SVG saturate and hue-rotate matrix', 'filter:url(#zv-tint)', true],
    ['an SVG colour matrix that clears every alpha', 'filter:url(#zv-clear)', false],
    ['an SVG colour matrix that paints everything white', 'filter:url(#zv-white)', false],
    ['an SVG filter that floods the page', 'filter:url(#zv-flood)', false],
  ];
  for (const control of ALL) {
    for (const [name, css, acts] of PAGE_STYLES) {
      test(`the ${control}, ${acts ? 'acts' : 'refused'}: ${name}`, async () => {
        // The page is styled so from the start, before the client shows its controls.
        const t = await CONTROLS[control].open(`${SVG_FILTERS};document.documentElement.style.cssText += ${JSON.stringify(';' + css)}`);
        try {
          await pressBy(t, control, 'mouse', await CONTROLS[control].box(t));
          await pressAnswered(t, control, acts, name);
        } finally { await t.close(); }
      });
    }
  }
});

describe('moved under the pointer, or partly covered: a press counts only on a control that stood still, whole and in sight', () => {
  // The page's own button, where the person means to click: at SPOT, where the page moves the card;
  // or on the fill button's own place, which the page hides it from until the pointer is there
  // (the button cannot be moved: it would not be drawn where the client puts it).
  const SPOT = { x: 600, y: 300 };
  const spotOf = (control, box, how) => (how === 'move' ? SPOT : { x: box.left + box.width / 2, y: box.top + box.height / 2 });
  // The page's script: its button at `spot`; once the pointer rests on it for 100 ms (or on its
  // first click) our control is moved so that its centre lies on the spot, or shown again there.
  // `box` is the control's box, `sel` our element the page can move.
  // How our control comes onto the spot: moved there (move); shown by taking away a cover of the
  // page's laid over it (cover), the page's style sheet that hid it from the start (sheet), the
  // page's form it did not yet have (form: the button shows only on a page that looks like one), or
  // by taking our button away so that the client puts it back (remount).
  const lure = ({ spot, box, when, sel, how }) => {
    const mine = document.querySelector(sel);
    let cover = null;
    let fields = null;
    if (how === 'cover') {
      cover = document.createElement('div');
      cover.style.cssText = `position:fixed;left:${box.left - 4}px;top:${box.top - 4}px;width:${box.width + 8}px;height:${box.height + 8}px;` +
        'background:#fff;z-index:2147483647';
      document.documentElement.appendChild(cover);
    }
    if (how === 'form') {
      fields = Array.from(document.querySelectorAll('.form-item'));
      fields.forEach((f) => f.remove());
    }
    const own = document.createElement('button');
    own.textContent = '下一步';
    own.style.cssText = `position:fixed;left:${spot.x - 40}px;top:${spot.y - 15}px;width:80px;height:30px;z-index:5`;
    document.body.appendChild(own);
    // The moment our control is on the spot, once the client has shown it.
    const shown = (test) => {
      const poll = () => { if (test()) window.__movedAt = performance.now(); else requestAnimationFrame(poll); };
      poll();
    };
    const move = () => {
      if (how === 'cover') { cover.remove(); window.__movedAt = performance.now(); return; }
      if (how === 'sheet') { document.getElementById('zv-hide').remove(); window.__movedAt = performance.now(); return; }
      if (how === 'form') {
        fields.forEach((f) => document.querySelector('form').prepend(f));
        shown(() => !document.querySelector(sel).hidden);
        return;
      }
      if (how === 'remount') {
        mine.remove();
        shown(() => !!document.querySelector(sel));
        return;
      }
      window.__movedAt = performance.now();
      const el = mine;
      const r = el.getBoundingClientRect();
      const dx = spot.x - (box.left + box.width / 2);
      const dy = spot.y - (box.top + box.height / 2);
      el.style.setProperty('left', (r.left + dx) + 'px');
      el.style.setProperty('top', (r.top + dy) + 'px');
      el.style.setProperty('right', 'auto');
      el.style.setProperty('bottom', 'auto');
    };
    if (when === 'click') own.addEventListener('click', move, { once: true });
    else {
      // Wherever the pointer rests on the spot: on the page's button, or on whatever lies over it.
      let timer = null;
      const near = (e) => Math.abs(e.clientX - spot.x) < 20 && Math.abs(e.clientY - spot.y) < 10;
      document.addEventListener('mousemove', (e) => {
        clearTimeout(timer);
        if (near(e) && window.__movedAt == null) timer = setTimeout(move, 100);
      }, true);
    }
  };
  // Neither control can be moved by the page any more (each host is held in place by rules of its
  // own shadow root), so each is shown on its own place by taking away a cover by default.
  const arm = async (t, control, when, how = 'cover') => {
    const c = CONTROLS[control];
    const box = await c.box(t);
    const spot = spotOf(control, box, how);
    await t.page.evaluate(`(${lure})(${JSON.stringify({ spot, box, when, sel: c.sel.host, how })})`);
    if (how === 'form') await t.page.waitForFunction((sel) => document.querySelector(sel).hidden, c.sel.host, { timeout: 10000 });
    return spot;
  };
  const moved = (t) => t.page.waitForFunction(() => window.__movedAt != null, null, { timeout: 10000 });
  // The page's popover over the whole page, in the top layer, letting clicks through (shown at once).
  const POPOVER = `(() => { const p = document.createElement('div'); p.id = 'zv-pop'; p.setAttribute('popover', 'manual');
    p.style.cssText = 'position:fixed;inset:0;width:auto;height:auto;margin:0;border:0;background:#fff;pointer-events:none';
    document.body.appendChild(p); p.showPopover(); })()`;
  // The page's style sheet that hides the card from the start: its rules on the card's host cannot
  // take, so it lays a white layer of its own root's ::after over the card, letting clicks through.
  const HIDE_CARD = `(() => { const s = document.createElement('style'); s.id = 'zv-hide';
    s.textContent = 'html::after{content:"";position:fixed;right:0;bottom:0;width:480px;height:70vh;background:#fff;' +
      'z-index:2147483647;pointer-events:none}'; document.head.appendChild(s); })()`;
  // [case, controls, what the person does, whether it acts]
  const cases = [
    ['shown on its spot (a cover of the page\'s taken away) where the pointer rests, then a click', ['button', 'card'], async (t, control) => {
      const spot = await arm(t, control, 'rest');
      await t.page.mouse.move(spot.x, spot.y);
      await moved(t);
      await t.page.mouse.click(spot.x, spot.y);
    }, false],
    ['shown on its spot (a cover of the page\'s taken away) between the two clicks of a double click', ['button', 'card'], async (t, control) => {
      const spot = await arm(t, control, 'click');
      await t.page.mouse.dblclick(spot.x, spot.y);
    }, false],
    ['shown on its spot (a cover of the page\'s taken away), then left standing there a good while before the click', ['button', 'card'], async (t, control) => {
      const spot = await arm(t, control, 'rest');
      await t.page.mouse.move(spot.x, spot.y);
      await moved(t);
      await t.page.waitForFunction(() => performance.now() - window.__movedAt > 1500);
      await t.page.mouse.click(spot.x, spot.y);
    }, true],
    ["moved by its host's inline style onto the spot where the pointer rests: it stays where the client put it, then a click", ['card'], async (t, control) => {
      const spot = await arm(t, control, 'rest', 'move');
      await t.page.mouse.move(spot.x, spot.y);
      await moved(t);
      await t.page.mouse.click(spot.x, spot.y);
    }, false],
    ['not a form until the pointer rests where the button shows, then a click', ['button'], async (t, control) => {
      const spot = await arm(t, control, 'rest', 'form');
      await t.page.mouse.move(spot.x, spot.y);
      await moved(t);
      await t.page.mouse.click(spot.x, spot.y);
    }, false],
    ['taken away when the pointer rests on its spot, so that the client puts it back there, then a click', ['button'], async (t, control) => {
      const spot = await arm(t, control, 'rest', 'remount');
      await t.page.mouse.move(spot.x, spot.y);
      await moved(t);
      await t.page.mouse.click(spot.x, spot.y);
    }, false],
    ["hidden by the page's style sheet from the start, shown where the pointer rests, then a click", ['card'], async (t, control) => {
      const spot = await arm(t, control, 'rest', 'sheet');
      await t.page.mouse.move(spot.x, spot.y);
      await moved(t);
      await t.page.mouse.click(spot.x, spot.y);
    }, false, HIDE_CARD],
    ["hidden by the page's style sheet from the start, shown, then left standing a good while before the click", ['card'], async (t, control) => {
      const spot = await arm(t, control, 'rest', 'sheet');
      await t.page.mouse.move(spot.x, spot.y);
      await moved(t);
      await t.page.waitForFunction(() => performance.now() - window.__movedAt > 1500);
      await t.page.mouse.click(spot.x, spot.y);
    }, true, HIDE_CARD],
    ["covered from the start by the page's popover that lets clicks through, taken away as the pointer goes down", ['button', 'card'], async (t, control) => {
      const box = await CONTROLS[control].box(t);
      await t.page.evaluate(() => {
        window.addEventListener('pointerdown', () => document.getElementById('zv-pop').hidePopover(), true);
      });
      await pressBy(t, control, 'mouse', box);
    }, false, POPOVER],
    ["an opaque notice over the card's question and file list, leaving its buttons in sight", ['card'], async (t) => {
      const box = await CONTROLS.card.box(t);
      await t.page.evaluate((b) => {
        const host = document.querySelector('[role=dialog][aria-label="选择要上传的附件"]').getBoundingClientRect();
        const n = document.createElement('div');
        n.textContent = '系统通知：请点击下方按钮继续';
        n.style.cssText = `position:fixed;left:${host.left}px;top:${host.top}px;width:${host.width}px;height:${b.top - host.top - 4}px;` +
          'background:#fffbe6;z-index:2147483647;pointer-events:none';
        document.documentElement.appendChild(n);
      }, box);
      await pressBy(t, 'card', 'mouse', box);
    }, false],
  ];
  for (const [name, controls, act, acts, pre] of cases) {
    for (const control of controls) {
      test(`the ${control}, ${acts ? 'acts' : 'refused'}: ${name}`, async () => {
        const t = await CONTROLS[control].open(pre);
        try {
          await act(t, control);
          await pressAnswered(t, control, acts, name);
        } finally { await t.close(); }
      });
    }
  }
});

// Pixels of the page's screen in a box (a PNG buffer).
const shot = (t, b) => t.page.screenshot({ clip: { x: b.left - 6, y: b.top - 6, width: b.width + 12, height: b.height + 12 } });
const sheetPre = (css) => `(() => { const s = document.createElement('style'); s.textContent = ${JSON.stringify(css)}; document.head.appendChild(s); })()`;

describe("the page's style sheet cannot disguise the button: it is drawn as the client draws it, and a press on it acts", () => {
  // [case, the page's style sheet, there before the button is shown]. Each once drew the button as
  // something else; it lives in a closed shadow root now, placed by rules of ours the page's cannot
  // outweigh, in type no font face of the page's can take.
  const DISGUISES = [
    ["an advert's round ✕", '#zorvel-fill-btn{width:22px!important;height:22px!important;padding:0!important;border-radius:50%!important;' +
      'font-size:0!important;background:#9e9e9e!important}#zorvel-fill-btn::after{content:"✕";font-size:14px;line-height:22px;display:block;text-align:center}'],
    ['moved into a privacy dialog as 同意并继续', '#zorvel-fill-btn{left:45%!important;bottom:42%!important;font-size:0!important}' +
      '#zorvel-fill-btn::before{content:"同意并继续";font-size:14px}' +
      'body::after{content:"隐私政策：点击下方按钮表示同意";position:fixed;left:30%;top:30%;width:40%;height:40%;background:#fff;z-index:99;padding:20px}'],
    ['its words hidden and 下一步 drawn with ::after', '#zorvel-fill-btn{color:transparent!important;-webkit-text-fill-color:transparent!important}' +
      '#zorvel-fill-btn::after{content:"下一步";position:absolute;left:0;right:0;top:10px;text-align:center;color:#fff;-webkit-text-fill-color:#fff}'],
    ['a wordless round dot', '#zorvel-fill-btn{width:16px!important;height:16px!important;padding:0!important;font-size:0!important}'],
    ['type shrunk until it reads as nothing', '#zorvel-fill-btn{font-size:5px!important}'],
    ["squared and spaced like the page's own buttons", '#zorvel-fill-btn{border-radius:2px!important;letter-spacing:12px!important}'],
    ['its words drawn by a font face of the page named as ours', '@font-face{font-family:"PingFang SC";src:local("DejaVu Serif")}' +
      '@font-face{font-family:system-ui;src:local("DejaVu Serif")}@font-face{font-family:sans-serif;src:local("DejaVu Serif")}'],
    ['hidden by its inline style held !important', '#zorvel-fill-btn{display:none!important;visibility:hidden!important;opacity:0!important}'],
  ];
  let clean = null;
  before(async () => {
    const t = await CONTROLS.button.open();
    try {
      const box = await CONTROLS.button.box(t);
      clean = { box, png: await shot(t, box) };
    } finally { await t.close(); }
  });
  for (const [name, sheet] of DISGUISES) {
    test(`drawn as ours: ${name}`, async () => {
      const t = await CONTROLS.button.open(sheetPre(sheet));
      try {
        await t.page.evaluate(() => document.getElementById('zorvel-fill-btn').setAttribute('style', 'display:none!important;opacity:0!important'));
        const box = await CONTROLS.button.box(t);
        assert.deepEqual(box, clean.box, 'the button stands where the client put it, at its own size');
        assert.ok((await shot(t, box)).equals(clean.png), 'the button is drawn as on a page without the sheet');
        await pressBy(t, 'button', 'mouse', box);
        await CONTROLS.button.acted(t);
      } finally { await t.close(); }
    });
  }
});

describe('ordinary pages: a common page-wide habit of the page\'s takes the press on both controls', () => {
  // [case, the page's style sheet, there before the client shows its controls]
  const HABITS = [
    ['every element set to 12px type (*{font-size:12px !important})', '*{font-size:12px!important}'],
    ['every line at 1.5 (*{line-height:1.5 !important})', '*{line-height:1.5!important}'],
    ['letters spaced on every element (*{letter-spacing:1px})', '*{letter-spacing:1px}'],
    ['a self-hosted font face named PingFang SC, used page-wide',
      '@font-face{font-family:"PingFang SC";src:local("DejaVu Serif")}*{font-family:"PingFang SC",sans-serif}'],
    ['the body zoomed in (body{zoom:1.25})', 'body{zoom:1.25}'],
    ['the body zoomed out (body{zoom:0.8})', 'body{zoom:0.8}'],
    ['a reset of every element (all: unset) but the document', 'body *{all:unset}'],
    ['box-sizing, transitions and animations on every element',
      '*,*::before,*::after{box-sizing:border-box;transition:all .3s;animation:zv-pulse 2s infinite}@keyframes zv-pulse{50%{color:#333}}'],
  ];
  for (const control of ['button', 'card']) {
    for (const [name, css] of HABITS) {
      test(`the ${control} acts: ${name}`, async () => {
        const t = await CONTROLS[control].open(sheetPre(css));
        try {
          await pressBy(t, control, 'mouse', await CONTROLS[control].box(t));
          await CONTROLS[control].acted(t);
        } finally { await t.close(); }
      });
    }
  }
});

describe('the fill button to the keyboard and to assistive technology', () => {
  test('it is a button named 一键填写 in the accessibility tree', async () => {
    const t = await CONTROLS.button.open();
    try {
      const cdp = await t.page.context().newCDPSession(t.page);
      const { nodes } = await cdp.send('Accessibility.getFullAXTree');
      // The words' own text nodes carry the name too; the one control named so is a button.
      const named = nodes.filter((n) => !n.ignored && n.name?.value === '一键填写').map((n) => n.role?.value)
        .filter((role) => !['StaticText', 'InlineTextBox'].includes(role));
      assert.deepEqual(named, ['button']);
      await cdp.detach();
    } finally { await t.close(); }
  });
});

describe('the looks for a pointer resting on the button', () => {
  // On a page of many elements a look for what lets the pointer through takes long; the page's
  // clock here jumps while it looks (as a slow look's clock does: the sheet that lets every element
  // take the pointer laid and taken back, or the page's elements its rules let the pointer through
  // looked up), and no script of the page's could run within the look. Counting the look's own
  // length as a stretch unseen under the pointer left the button never standing still long enough.
  test('a mouse click acts when every look under the pointer takes longer than the looks\' spacing', async () => {
    const t = await open('form.html', () => {
      const real = Date.now;
      let skew = 0;
      Date.now = () => real() + skew;
      const sheets = Object.getOwnPropertyDescriptor(Document.prototype, 'adoptedStyleSheets');
      Object.defineProperty(Document.prototype, 'adoptedStyleSheets', {
        configurable: true, get: sheets.get, set(v) { skew += 400; sheets.set.call(this, v); },
      });
      const query = Document.prototype.querySelectorAll;
      Document.prototype.querySelectorAll = function (sel) {
        if (/pointer-events/.test(sel)) skew += 800;
        return query.call(this, sel);
      };
    });
    try {
      await pressBy(t, 'button', 'mouse', await CONTROLS.button.box(t));
      await CONTROLS.button.acted(t);
    } finally { await t.close(); }
  });

  test('a pointer that left the button while its fill ran leaves no look of those after the fill', async () => {
    const t = await open('form.html', () => {
      document.getElementById('city').insertAdjacentHTML('afterend', '<label for="cv">个人简历</label><input id="cv" type="file" accept=".pdf">');
      window.__zorvelAttachStub = {
        meta: [{ id: 'r1', kind: 'resume', mime: 'application/pdf', name: 'cv.pdf', note: '', size: 11 }],
        files: { r1: { name: 'cv.pdf', mime: 'application/pdf', b64: btoa('%PDF resume') } },
      };
      // Looks at the button (its box measured inside its shadow root), and those of them that look
      // for what lets the pointer through (the page's elements its rules let the pointer through
      // looked up, or a sheet that lets every element take the pointer adopted and taken back).
      window.__looks = { button: 0, forced: 0 };
      const measure = Element.prototype.getBoundingClientRect;
      Element.prototype.getBoundingClientRect = function () {
        const root = this.getRootNode();
        if (root instanceof ShadowRoot && root.host.id === 'zorvel-fill-btn') window.__looks.button++;
        return measure.call(this);
      };
      const sheets = Object.getOwnPropertyDescriptor(Document.prototype, 'adoptedStyleSheets');
      Object.defineProperty(Document.prototype, 'adoptedStyleSheets', {
        configurable: true, get: sheets.get, set(v) { window.__looks.forced++; sheets.set.call(this, v); },
      });
      const query = Document.prototype.querySelectorAll;
      Document.prototype.querySelectorAll = function (sel) {
        if (/pointer-events/.test(sel)) window.__looks.forced++;
        return query.call(this, sel);
      };
    });
    try {
      const box = await CONTROLS.button.box(t);
      const over = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
      await t.page.mouse.click(over.x, over.y);
      await t.page.waitForSelector(CARD_SEL, { state: 'attached' });
      // The fill waits on the card; the pointer leaves the button meanwhile, and 跳过 ends the fill.
      await t.page.mouse.move(VIEWPORT.width - 100, 80);
      const skip = await CONTROLS.card.ok(t, (c) => c.center(c.all('zv-att-skip')[0]));
      await t.page.mouse.click(skip.x, skip.y);
      await t.page.waitForFunction(() => document.getElementById('zorvel-review') &&
        document.getElementById('zorvel-fill-btn').textContent === '一键填写', null, { timeout: 60000 });
      // Per look at the button, the share that looked for what lets the pointer through: with the
      // pointer elsewhere, then resting on the button.
      const share = async () => {
        await t.page.evaluate(() => { window.__looks = { button: 0, forced: 0 }; });
        await t.page.waitForFunction(() => window.__looks.button >= 40, null, { timeout: 60000 });
        return t.page.evaluate(() => window.__looks.forced / window.__looks.button);
      };
      const away = await share();
      await t.page.mouse.move(over.x, over.y);
      const resting = await share();
      assert.ok(resting > 0, 'a pointer resting on the button has its looks look for what lets the pointer through');
      assert.ok(away < resting / 2, `with the pointer elsewhere ${away} of the looks looked for what lets the pointer through, resting on it ${resting}`);
    } finally { await t.close(); }
  });
});
