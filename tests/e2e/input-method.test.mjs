// A tab keeps being drawn after its page focuses a text box, whichever input method GTK gives the
// client: its own, or its X input method, which GTK takes under a Chinese locale when no module is
// named (the engine's non-composited mode drew nothing more once a box had the focus there). In
// the real client under Xvfb: the employer's page focuses its box by script (as the fill does
// before it types), then turns a block from blue to red; the red must reach the screen.
import { test, before, after } from 'node:test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startClient, until } from './support/client.mjs';
import { startEmployerWorld, WIN, STRIP_H } from './support/employer-tab.mjs';

// [input method, what the client's environment names]
const INPUT_METHODS = [
  ["GTK's own", {}],
  ['the X input method', { GTK_IM_MODULE: 'xim' }],
];

// The block turns red once the page saw it drawn blue ("/go") and had focused its box.
const page = `<!doctype html><html><head><meta charset="utf-8"><title>网申</title>
<style>body{margin:0;background:#fff} input{margin:20px}
#block{position:fixed;left:400px;top:300px;width:200px;height:100px;background:#0000FF}</style>
</head><body><input id="box" aria-label="姓名"><div id="block"></div><script>
  const report = (kind) => fetch('/report?kind=' + kind + '&value=1');
  (async function wait() {
    while ((await fetch('/go')).status !== 200) await new Promise((r) => setTimeout(r, 100));
    document.getElementById('box').focus();
    report('focused');
    requestAnimationFrame(() => { document.getElementById('block').style.background = '#FF0000'; report('red'); });
  })();
</script></body></html>`;

let world;
let go = false;
before(async () => {
  world = await startEmployerWorld({
    pagePath: '/apply',
    routes: { '/apply': page, '/go': () => (go ? { status: 200, body: 'go' } : { status: 204, body: '' }) },
  });
});
after(async () => { await world?.close(); });

for (const [method, imEnv] of INPUT_METHODS) {
  test(`a tab whose page focused a text box is still drawn (${method})`, { timeout: 240000 }, async () => {
    go = false;
    world.employer.requests.length = 0;
    const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-e2e-data-'));
    const client = startClient({ display: world.display.display, env: { XDG_DATA_HOME: dataHome, ...imEnv }, folders: [dataHome] });
    try {
      const link = { x: WIN.x + 300, y: WIN.y + STRIP_H + 200 };
      await until(async () => (await world.display.pixel(link.x, link.y)) === '#F2C12E', { what: 'the service page\'s link' });
      await world.display.click(link.x, link.y);
      const block = { x: WIN.x + 500, y: WIN.y + STRIP_H + 350 };
      await until(async () => (await world.display.pixel(block.x, block.y)) === '#0000FF', { what: 'the blue block on the screen' });
      go = true;
      await until(() => world.report('red'), { what: 'the page to focus its box and turn the block red' });
      await until(async () => (await world.display.pixel(block.x, block.y)) === '#FF0000',
        { what: `${method}: the red block on the screen after the page focused its box` });
    } finally {
      await client.stop();
    }
  });
}
