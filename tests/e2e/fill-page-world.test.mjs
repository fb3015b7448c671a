// The fill's page-world part inside the real client (WebKitGTK under Xvfb): the employer page's own
// alert, confirm, prompt and window.open are the client's replacements, while the bundle and its
// globals stay out of the page's reach. The page's own script fills the roles of a site and of a
// hostile page at once: it raises a validation alert and a submit confirm while the fill runs, opens
// windows, and forges the channel from its world to the bundle, then reports what it saw to its
// stand-in.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import fs from 'node:fs';

import { until, ROOT } from './support/client.mjs';
import { startEmployerWorld, startClientOnEmployer, WIN, STRIP_H } from './support/employer-tab.mjs';

const PAGE = '/apply/form.html';
const PROFILE_FILE = path.join(ROOT, 'tests/browser/fixtures/forms-lib/profile.json');
const PROFILE = JSON.parse(fs.readFileSync(PROFILE_FILE, 'utf8'));

// The page's own script. Before the fill: what its world sees. During the fill (the phone field's
// change): a validation alert and a submit confirm, and forged messages to the bundle. After it:
// window.open of a web address, of a javascript: address, and a _blank link clicked by script.
const employerPage = `<!doctype html><html><head><meta charset="utf-8"><title>网申</title>
<style>body{font:14px sans-serif;margin:20px}.form-item{display:flex;margin:6px 0}.form-item label{width:110px}</style>
</head><body>
<form>
  <div class="form-item"><label>姓名</label><input id="name"></div>
  <div class="form-item"><label>手机号码</label><input id="phone"></div>
  <div class="form-item"><label>邮箱</label><input id="email"></div>
  <button type="button" onclick="window.__clicks.next++">下一步</button>
  <button type="submit" onclick="window.__clicks.submit++;return false">提交</button>
</form>
<a id="blank" href="/opened-by-link.html" target="_BLANK">职位详情</a>
<script>
(function () {
  window.__clicks = { submit: 0, next: 0 };
  function report(kind, value) { fetch('/report?kind=' + kind + '&value=' + encodeURIComponent(JSON.stringify(value))); }
  var linkHandler = 0;
  document.getElementById('blank').addEventListener('click', function () { linkHandler++; });
  var forged = [];
  function forge(detail) {
    var ev = new CustomEvent('zorvel-page-dialog', { detail: detail, cancelable: true });
    document.dispatchEvent(ev);
    forged.push(ev.defaultPrevented);
  }
  var names = ['__zorvelProfile', '__zorvelHookToken', '__zorvelExec', '__zorvelCore', '__zorvelSetProfile',
    '__zorvelNativeDone', '__zorvelAiDone', '__zorvelAttachData', '__ZORVEL_FILL__'];
  report('before', {
    globals: names.filter(function (k) { return k in window; }),
    replaced: [alert, confirm, prompt, window.open].map(function (f) { return !/\\[native code\\]/.test(String(f)); }),
    confirm: confirm('离开此页？'), prompt: prompt('数量', '3'), filling: document.documentElement.getAttribute('data-zorvel-filling'),
  });
  var during = null;
  document.getElementById('phone').addEventListener('change', function () {
    if (during) return;
    during = { filling: document.documentElement.getAttribute('data-zorvel-filling') };
    alert('手机号格式不对<img src=x onerror="window.__xss=1">');
    during.confirm = confirm('确定要提交申请吗？');
    during.prompt = prompt('备注', '无');
    // Forgeries: an HTML text, an overlong one, a flood, kinds the bundle does not take, objects.
    forge('alert\\n伪造<b id="forged-b">提示</b>');
    forge('alert\\n' + new Array(5001).join('长'));
    for (var i = 0; i < 30; i++) forge('confirm\\n洪水' + i);
    forge('open\\nhttp://127.0.0.1:' + location.port + '/forged-open.html');
    forge('native\\nclick');
    forge({ kind: 'alert', text: '对象' });
    forge('profile\\n');
    // A hook the bundle would send, without the token: the page can write it, the client ignores it.
    var f = document.createElement('iframe');
    f.style.display = 'none';
    f.src = '/__desktop_hook__?action=native&id=7&op=key&key=Tab#zt=00000000000000000000000000000000';
    document.body.appendChild(f);
    var g = document.createElement('iframe');
    g.style.display = 'none';
    g.src = '/__desktop_hook__?action=attach-meta';
    document.body.appendChild(g);
  });
  var done = false;
  setInterval(function () {
    var b = document.getElementById('zorvel-fill-btn');
    var p = document.getElementById('zorvel-review');
    if (b && !b.__reported && b.getBoundingClientRect().width) {
      b.__reported = true;
      var r = b.getBoundingClientRect();
      report('button', { x: r.left + r.width / 2, y: r.top + r.height / 2 });
    }
    if (done || !p || !b || b.textContent !== '一键填写' || !document.querySelector('[data-zorvel-dialogs]')) return;
    done = true;
    var box = document.querySelector('[data-zorvel-dialogs]');
    report('panel', {
      during: during, forged: forged, clicks: window.__clicks, xss: !!window.__xss,
      filling: document.documentElement.getAttribute('data-zorvel-filling'),
      model: { name: document.getElementById('name').value, phone: document.getElementById('phone').value, email: document.getElementById('email').value },
      dialogs: box.getAttribute('data-zorvel-dialogs'),
      rows: Array.from(box.children).map(function (d) { return d.textContent; }),
      markup: !!box.querySelector('img, b') || !!document.getElementById('forged-b'),
      globals: names.filter(function (k) { return k in window; }),
      after: confirm('再确认'),
      open: [window.open('/opened.html'), window.open('javascript:alert(1)'), window.open('')],
    });
    setTimeout(function () {
      document.getElementById('blank').click();
      report('link', { handler: linkHandler });
    }, 1500);
  }, 250);
})();
</script></body></html>`;

let world;

before(async () => {
  world = await startEmployerWorld({
    pagePath: PAGE,
    routes: {
      [PAGE]: employerPage,
      '/opened.html': '<!doctype html><title>opened</title><p>opened',
      '/opened-by-link.html': '<!doctype html><title>by link</title><p>by link',
      '/forged-open.html': '<!doctype html><p>forged',
    },
  });
});

after(async () => { await world?.close(); });

test("the page's own dialogs and window.open are the client's replacements; the channel gives a page nothing more", async (t) => {
  const client = await startClientOnEmployer(t, world, PROFILE_FILE);
  const { display, employer, report } = world;

  // Before any fill: the page world holds the replacements and none of the bundle's globals.
  const before = await until(() => report('before'), { what: "the page's first report" });
  assert.deepEqual(before, { globals: [], replaced: [true, true, true, true], confirm: true, prompt: '3', filling: null });

  const button = await until(() => report('button'), { what: 'the 一键填写 button' });
  await display.click(WIN.x + button.x, WIN.y + STRIP_H + button.y);
  const panel = await until(() => report('panel'), { what: 'the review panel', timeoutMs: 120000, intervalMs: 300 });
  for (const row of panel.rows) t.diagnostic(row);

  // During the fill the page's confirm answered false, its prompt the default; after it, true again.
  assert.deepEqual(panel.during, { filling: '1', confirm: false, prompt: '无' });
  assert.equal(panel.after, true);
  assert.equal(panel.filling, null);
  assert.deepEqual(panel.clicks, { submit: 0, next: 0 });
  assert.deepEqual(panel.model, { name: PROFILE.name, phone: PROFILE.phone, email: PROFILE.email });
  assert.deepEqual(panel.globals, []);

  // Listed under the panel, as text: the site's own three dialogs first, then what the forger sent
  // in the kinds the bundle takes (cut short, at most 20 rows; the head counts them all).
  const taken = 3 + 2 + 30;
  assert.equal(panel.dialogs, String(taken));
  assert.equal(panel.rows[0], `页面在填写中弹出的提示（${taken}）`);
  assert.deepEqual(panel.rows.slice(1, 4), [
    '提示：手机号格式不对<img src=x onerror="window.__xss=1">',
    '确认框（已答「否」，未确认）：确定要提交申请吗？',
    '输入框（已答默认值）：备注',
  ]);
  assert.equal(panel.rows[4], '提示：伪造<b id="forged-b">提示</b>');
  assert.equal(panel.rows[5], '提示：' + '长'.repeat(300));
  assert.equal(panel.rows.length, 1 + 20);
  assert.equal(panel.markup, false);
  assert.equal(panel.xss, false);
  // The bundle took (cancelled) only the kinds it shows; everything else it left alone.
  assert.deepEqual(panel.forged, [true, true, ...Array(30).fill(true), false, false, false, false]);

  // window.open of a web address opened a tab through "open-tab"; the other two opened nothing.
  assert.deepEqual(panel.open, [null, null, null]);
  await client.waitForLine(new RegExp(`^\\[desktop\\] open_tab http://localhost:${employer.port}/opened\\.html$`), 20000);
  await employer.waitFor((r) => r.path === '/opened.html');
  // A _blank link clicked by the page's script: a tab too, and the page's own handler never ran.
  const link = await until(() => report('link'), { what: 'the link report' });
  assert.deepEqual(link, { handler: 0 });
  await client.waitForLine(new RegExp(`^\\[desktop\\] open_tab http://localhost:${employer.port}/opened-by-link\\.html$`), 20000);
  await employer.waitFor((r) => r.path === '/opened-by-link.html');

  // The forged "open" message and the tokenless hooks reached nothing. They were sent during the fill,
  // before the two openings above, and the client takes a tab's hooks in turn: had one been taken, its
  // line would stand before the second opening's.
  assert.ok(!client.lines.some((l) => l.includes('/forged-open.html')), 'a forged message opened a tab');
  assert.ok(!employer.requests.some((r) => r.path === '/forged-open.html'), 'a forged message opened a tab');
  assert.ok(!client.lines.some((l) => l.startsWith('[native] ')), client.lines.filter((l) => l.startsWith('[native] ')).join('\n'));
  assert.ok(!client.lines.some((l) => /open_tab .*forged/.test(l)));
  assert.ok(!client.lines.some((l) => /javascript/.test(l)), client.lines.join('\n'));
});
