// The attachment card is drawn when it is shown, whatever the pointer does: in the real client under
// Xvfb, a real X click on 一键填写 fills a small form whose résumé slot the library can serve, and the
// card appears while the pointer rests where it clicked. The test waits for the card's 用这个上传
// button to be on the screen (its colour at its centre) without moving the pointer, and checks that
// the pointer never moved. It runs under GTK's own input method and under its X input method, GTK's
// choice under a Chinese locale when no module is named (the engine's non-composited mode drew
// nothing more there once the fill had focused a box). The e2e build's world probe
// (support/world-probe.js) reports where the card's parts are.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { startClient, until, seedLibrary, ROOT } from './support/client.mjs';
import { startEmployerWorld, WIN, STRIP_H } from './support/employer-tab.mjs';
import { makePdf } from './support/pdf.mjs';

const run = promisify(execFile);
const OK_COLOUR = '#1A73E8';  // 用这个上传's background on a light page
const RUNS = Number(process.env.ZORVEL_CARD_PAINT_RUNS || 3);
// [input method, what the client's environment names]
const INPUT_METHODS = [
  ["GTK's own", {}],
  ['the X input method', { GTK_IM_MODULE: 'xim' }],
];

const formPage = `<!doctype html><html lang="zh-CN"><head><meta charset="utf-8">
<meta name="zorvel-e2e-attach" content="card"><title>网申</title>
<style>body{font:14px sans-serif;margin:24px;background:#fff} .row{margin:10px 0} label{display:inline-block;width:80px}</style>
</head><body><h2>在线申请</h2><form onsubmit="return false">
<div class="row"><label for="n">姓名</label><input id="n" name="name"></div>
<div class="row"><label for="e">邮箱</label><input id="e" name="email"></div>
<div class="row"><label for="cv">简历</label><input id="cv" type="file" accept=".pdf"></div>
</form><script>
  const report = (kind, value) => fetch('/report?kind=' + kind + '&value=' + encodeURIComponent(JSON.stringify(value)));
  const seen = setInterval(() => {
    const b = document.getElementById('zorvel-fill-btn');
    if (!b || b.style.display === 'none') return;
    const r = b.getBoundingClientRect();
    if (!r.width) return;
    clearInterval(seen);
    report('button', { x: r.left + r.width / 2, y: r.top + r.height / 2 });
  }, 100);
</script></body></html>`;

const probe = (server, kind) => server.requests.filter((r) => r.path === '/probe-report')
  .map((r) => JSON.parse(r.body)).filter((r) => r.kind === kind).map((r) => r.value);

let world;
before(async () => {
  world = await startEmployerWorld({ pagePath: '/apply', routes: { '/apply': formPage, '/probe-report': { status: 204, body: '' } } });
});
after(async () => { await world?.close(); });

async function pointer(display) {
  const { stdout } = await run('xdotool', ['getmouselocation', '--shell'], { env: { ...process.env, DISPLAY: display } });
  return Object.fromEntries(stdout.trim().split('\n').map((l) => l.split('=')).filter(([k]) => k === 'X' || k === 'Y'));
}

for (const [method, imEnv] of INPUT_METHODS) {
  test(`the attachment card is on the screen when it is shown, with the pointer at rest (${method})`, { timeout: 240000 * RUNS }, async () => {
    for (let i = 0; i < RUNS; i++) {
      world.employer.requests.length = 0;
      const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-e2e-data-'));
      const dataDir = path.join(dataHome, 'com.zorveljobs.desktop');
      seedLibrary(dataDir, [{ id: 'd'.repeat(32), kind: 'resume', name: '简历.pdf', mime: 'application/pdf', bytes: makePdf({ binaryBytes: 2048 }) }]);
      fs.copyFileSync(path.join(ROOT, 'tests/browser/fixtures/forms-lib/profile.json'), path.join(dataDir, 'fill-profile.json'));
      const client = startClient({ display: world.display.display, env: { XDG_DATA_HOME: dataHome, ...imEnv }, folders: [dataHome] });
      try {
        const link = { x: WIN.x + 300, y: WIN.y + STRIP_H + 200 };
        await until(async () => (await world.display.pixel(link.x, link.y)) === '#F2C12E', { what: 'the service page\'s link' });
        await world.display.click(link.x, link.y);
        const button = await until(() => world.report('button'), { what: 'the 一键填写 button' });
        const at = { x: WIN.x + button.x, y: WIN.y + STRIP_H + button.y };
        await until(async () => (await world.display.pixel(at.x, at.y)) !== '#FFFFFF', { what: 'the button on the screen' });
        await world.display.click(at.x, at.y);
        const rest = await pointer(world.display.display);

        const card = await until(() => probe(world.employer, 'card')[0], { what: 'the card in the page' });
        const ok = card.parts['zv-att-ok'];
        // In the button's left padding, beside its words.
        const centre = { x: Math.round(WIN.x + ok.x + 7), y: Math.round(WIN.y + STRIP_H + ok.y + ok.height / 2) };
        await until(async () => (await world.display.pixel(centre.x, centre.y)) === OK_COLOUR,
          { what: `${method}, run ${i}: the card's 用这个上传 on the screen at ${centre.x},${centre.y} with the pointer at rest` })
          .catch(async (e) => {
            const shot = path.join(ROOT, 'build-e2e', 'e2e-card-not-drawn.png');
            await world.display.screenshot(shot);
            throw new Error(`${e.message} (seen ${await world.display.pixel(centre.x, centre.y)}; ${JSON.stringify(card.parts)}; screen in ${shot})`);
          });
        assert.deepEqual(await pointer(world.display.display), rest, 'the pointer moved');
      } finally {
        await client.stop();
      }
    }
  });
}
