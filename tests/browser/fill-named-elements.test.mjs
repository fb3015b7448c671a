// A page's named elements against the fill world's globals, in Chromium with the shipped bundle in
// an isolated script world of its own, as the client runs it. Every element with an id (and forms,
// images, embeds, objects and frames with a name) appears as a property of window in every world,
// the fill world included; a page that names its elements after the bundle's globals must change
// nothing the fill does. Each case is compared with the same page without the element: the modules
// the bundle publishes, the profile before the first hand-over, the button, a fill of two fields
// and the attachment card for a library that holds a résumé.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, newPage } from '../support/chromium.mjs';
import { joinBundle } from '../../web/fill/join.mjs';
import { GUARD_PREFIX } from './support/fill-page.mjs';
import { CARD_SEL } from './support/attach-card.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const BUNDLE = joinBundle();
const WORLD = 'zorvel-fill';
const TOKEN = '0123456789abcdef0123456789abcdef';
const PROFILE = { name: '林晓舟', phone: '13800001234' };
const RESUME = { id: 'r1', kind: 'resume', mime: 'application/pdf', name: 'cv.pdf', note: '', size: 14 };

const form = (extra, html = '') => `<!doctype html><html${html}><meta charset="utf-8"><title>申请</title><body>${extra}
  <form action="/apply">
    <div class="form-item"><label for="n">姓名</label><input id="n" type="text"></div>
    <div class="form-item"><label for="p">手机号码</label><input id="p" type="text"></div>
    <div class="form-item"><label for="cv">个人简历</label><input id="cv" type="file" accept=".pdf"></div>
  </form></body>`;

// Each global the fill world reads, with an element of the page named after it.
const CASES = [
  ['__zorvelAttachStub', '<form name="__zorvelAttachStub"><input type="hidden" name="meta"><input type="hidden" name="files"></form>'],
  ['__zorvelAttachAutoConfirm', '<embed id="__zorvelAttachAutoConfirm">'],
  ['__zorvelAiStub', '<object id="__zorvelAiStub"></object>'],
  ['__zorvelNativeStub', '<embed name="__zorvelNativeStub">'],
  ['__zorvelAgentDebug', '<div id="__zorvelAgentDebug"></div>'],
  ['__zorvelProfile', '<form name="__zorvelProfile"><input type="hidden" name="name" value="页面的名字"></form>'],
  ['__zorvelAiOn', '<img name="__zorvelAiOn" alt="">'],
  ['__zorvelHookToken', '<div id="__zorvelHookToken"></div>'],
  ['__zorvelCore', '<div id="__zorvelCore"></div>'],
  ['__zorvelAI', '<div id="__zorvelAI"></div>'],
  ['__zorvelAgent', '<div id="__zorvelAgent"></div>'],
  ['__zorvelExec', '<form name="__zorvelExec"><input type="hidden" name="fillPage"></form>'],
  ['__zorvelAttachFill', '<div id="__zorvelAttachFill"></div>'],
  ['__ZORVEL_FILL__', '<div id="__ZORVEL_FILL__"></div>'],
  ['__ZORVEL_FILL__, a frame', '<iframe name="__ZORVEL_FILL__" src="about:blank"></iframe>'],
  ['__ZORVEL_FILL__, injection only', '<div id="__ZORVEL_FILL__"></div>', { initScript: false }],
  // On WebKitGTK the root element, its id with it, exists when the tab's init script runs at
  // document start (Chromium creates it later); the bundle must run through all the same.
  ['__ZORVEL_FILL__ on <html>, at document start', '', { html: ' id="__ZORVEL_FILL__"', documentStart: true }],
];

// What a fill on the page comes to, run in the fill world.
const PROBE_MODULES = `(() => {
  var own = function (k) { return Object.prototype.hasOwnProperty.call(window, k) ? typeof window[k] : 'none'; };
  return ['__zorvelCore', '__zorvelAI', '__zorvelAgent', '__zorvelExec', '__zorvelAttachFill', '__zorvelSetProfile', '__zorvelDiag']
    .map(function (k) { return k + ':' + own(k); }).join(' ');
})()`;
const PROBE_DIAG = `(() => {
  if (!Object.prototype.hasOwnProperty.call(window, '__zorvelDiag')) return 'no diagnostics';
  window.__zorvelDiag();
  var panel = document.getElementById('zorvel-diag');
  var m = /档案 (\\d+) 键/.exec(panel ? panel.textContent : '');
  if (panel) panel.remove();
  return m ? '档案 ' + m[1] + ' 键' : 'no panel';
})()`;
const PROBE_FILL = `(async () => {
  var exec = Object.prototype.hasOwnProperty.call(window, '__zorvelExec') ? window.__zorvelExec : null;
  if (!exec) return { error: 'no executor' };
  try {
    var r = await exec.fillPage(${JSON.stringify(PROFILE)});
    return { ai: r.ai ? r.ai.state : null, values: [document.getElementById('n').value, document.getElementById('p').value],
      button: !!document.getElementById('zorvel-fill-btn') };
  } catch (e) { return { error: String(e && e.message) }; }
})()`;
const START_ATTACH = `(() => {
  window.__attachRun = null;
  var a = Object.prototype.hasOwnProperty.call(window, '__zorvelAttachFill') ? window.__zorvelAttachFill : null;
  if (!a) { window.__attachRun = { error: 'no attachment module' }; return; }
  a.run().then(function (r) { window.__attachRun = { items: r.items.map(function (i) { return i.label + ' ' + i.state + ' ' + (i.reason || ''); }) }; },
    function (e) { window.__attachRun = { error: String(e && e.message) }; });
})()`;

// The bundle runs as the tab's init script: at document start (documentStart), or here after the
// load; initScript false leaves it to the later injection alone.
async function runCase(markup, { initScript = true, documentStart = false, html = '' } = {}) {
  const t = await newPage(browser, { pages: { '/apply.html': form(markup, html) }, path: null, viewport: { width: 1200, height: 800 } });
  const cdp = await t.page.context().newCDPSession(t.page);
  try {
    if (documentStart) {
      await cdp.send('Page.enable');
      await cdp.send('Page.addScriptToEvaluateOnNewDocument', { source: BUNDLE, worldName: WORLD });
    }
    await t.page.goto(t.url('/apply.html'));
    const { frameTree } = await cdp.send('Page.getFrameTree');
    const { executionContextId: contextId } = await cdp.send('Page.createIsolatedWorld', { frameId: frameTree.frame.id, worldName: WORLD });
    const world = async (expression) => {
      const r = await cdp.send('Runtime.evaluate', { expression, contextId, returnByValue: true, awaitPromise: true });
      if (r.exceptionDetails) return 'threw: ' + ((r.exceptionDetails.exception && r.exceptionDetails.exception.description) || r.exceptionDetails.text).split('\n')[0];
      return r.result.value;
    };
    // The native side as the client is on this platform: every native request is refused.
    let answered = 0;
    const answer = setInterval(() => {
      for (const h of t.hooks.slice(answered)) {
        if (h.action === 'native') world(`window.__zorvelNativeDone&&window.__zorvelNativeDone(${Number(h.params.id) || 0},false,"unsupported-platform")`).catch(() => {});
      }
      answered = t.hooks.length;
    }, 20);
    try {
      // The bundle as the tab's init script, then the injection that hands over token, flag and profile.
      if (initScript && !documentStart) await world(BUNDLE);
      const got = { modulesFirst: await world(PROBE_MODULES), profileFirst: await world(PROBE_DIAG) };
      await world(`window.__zorvelHookToken=${JSON.stringify(TOKEN)};${GUARD_PREFIX}${BUNDLE}}window.__zorvelAiOn=false;` +
        `window.__zorvelSetProfile&&window.__zorvelSetProfile(${JSON.stringify(PROFILE)});`);
      got.modules = await world(PROBE_MODULES);
      got.profile = await world(PROBE_DIAG);
      got.fill = await world(PROBE_FILL);
      await world(START_ATTACH);
      // The library answers the list request; then the card comes, or the run ends without one.
      // A bound that only ends a run where neither comes; that run is told apart by what it records.
      // A run without the list request says so in what it records, with what was waited for.
      const meta = await t.waitForHook((h) => h.action === 'attach-meta', 60000)
        .catch((e) => { got.noMeta = `no attach-meta hook in 60 s: ${e.message}`; return null; });
      if (meta) await world(`window.__zorvelAttachMeta(${JSON.stringify([RESUME])})`);
      const cardShown = () => t.page.evaluate((sel) => !!document.querySelector(sel), CARD_SEL);
      const end = Date.now() + 60000;
      while (!(await cardShown()) && !(await world('window.__attachRun'))) {
        if (Date.now() > end) { got.waited = 'no card and no end of the attachment run in 60 s'; break; }
        await new Promise((r) => setTimeout(r, 50));
      }
      got.card = await cardShown();
      got.attach = await world('window.__attachRun');
      return got;
    } finally { clearInterval(answer); }
  } finally {
    await cdp.detach().catch(() => {});
    await t.close();
  }
}

describe('a page\'s elements named after the fill world\'s globals change nothing the fill does', () => {
  test('each global, against the same page without the element', async (tc) => {
    const plain = await runCase('');
    tc.diagnostic(JSON.stringify(plain));
    assert.equal(plain.card, true, 'the plain page offers the résumé');
    assert.deepEqual(plain.fill.values, [PROFILE.name, PROFILE.phone]);
    const differ = {};
    for (const [name, markup, opts] of CASES) {
      const got = await runCase(markup, opts);
      const want = opts && opts.initScript === false ? { ...plain, modulesFirst: got.modulesFirst, profileFirst: got.profileFirst } : plain;
      // Every key of either side: what only the case records (a wait that ran out) is a difference too.
      const diff = [...new Set([...Object.keys(want), ...Object.keys(got)])].filter((k) => JSON.stringify(got[k]) !== JSON.stringify(want[k]))
        .map((k) => `${k}: ${JSON.stringify(got[k])}`);
      if (diff.length) differ[name] = diff;
    }
    assert.deepEqual(differ, {});
  });
});
