// A second start of the client, in the real client under Xvfb with openbox: the person starts the
// client again because its window is minimised (or behind others). The running client brings its
// window to the front, un-minimised and focused, and the second one opens nothing and ends with 0
// without waiting for the data folder.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';

import { SERVICE_PORT, SERVICE_ORIGIN } from '../support/ports.mjs';
import { startDisplay, startClient, startFixedStandin, until } from './support/client.mjs';

const run = promisify(execFile);

let display;
let service;

before(async () => {
  display = await startDisplay({ windowManager: true });
  service = await startFixedStandin({
    port: SERVICE_PORT,
    routes: { '/first': '<!doctype html><title>first</title><body style="background:#2f6df6">first</body>' },
  });
});

after(async () => {
  await service?.close();
  await display?.stop();
});

const x = (args) => run(args[0], args.slice(1), { env: { ...process.env, DISPLAY: display.display } })
  .then((r) => r.stdout.trim(), () => '');

// The client's top-level window as the window manager sees it: its id, ICCCM state (Normal or
// Iconic) and whether it is the active window. Of the X windows of the process it is the one the
// window manager manages (the one with a WM_STATE; GTK's leader window is never mapped).
async function windowOf(pid) {
  const ids = (await x(['xdotool', 'search', '--pid', String(pid)])).split('\n').filter(Boolean).map(Number);
  for (const id of ids) {
    const state = /window state: (\w+)/.exec(await x(['xprop', '-id', String(id), 'WM_STATE']))?.[1];
    if (state) return { id, state, active: Number(await x(['xdotool', 'getactivewindow'])) === id };
  }
  return null;
}

test('a second start brings the running client\'s minimised window to the front and exits at once with 0', async (t) => {
  const first = startClient({ display: display.display, env: { ZORVEL_MAIN_URL: `${SERVICE_ORIGIN}/first` } });
  t.after(() => first.stop());
  await service.waitFor((r) => r.path === '/first');
  const shown = await until(async () => {
    const w = await windowOf(first.child.pid);
    return w?.state === 'Normal' && w.active ? w : null;
  }, { what: 'the first client\'s window, mapped and active' });

  await x(['xdotool', 'windowminimize', String(shown.id)]);
  await until(async () => (await windowOf(first.child.pid))?.state === 'Iconic', { what: 'the window to be minimised' });
  assert.equal((await windowOf(first.child.pid)).active, false);

  // The same data folder as the first: the icon started twice by the same person.
  const second = startClient({ display: display.display,
    env: { XDG_DATA_HOME: path.join(first.home, 'data'), ZORVEL_MAIN_URL: `${SERVICE_ORIGIN}/second` } });
  t.after(() => second.stop());
  assert.deepEqual(await second.exited, { code: 0, signal: null });
  assert.deepEqual(second.lines.filter((l) => l.startsWith('[desktop] another client')), [
    `[desktop] another client is running on the data folder ${path.join(first.home, 'data', 'com.zorveljobs.desktop')}; ` +
      'its window is brought to the front and this one exits',
  ], second.lines.join('\n'));
  assert.equal(service.requests.some((r) => r.path === '/second'), false, 'the second start opened no page');

  const front = await until(async () => {
    const w = await windowOf(first.child.pid);
    return w?.state === 'Normal' && w.active ? w : null;
  }, { what: 'the first window mapped and focused again' });
  assert.equal(front.id, shown.id);
  assert.equal(first.child.exitCode, null, 'the first client runs on');
});
