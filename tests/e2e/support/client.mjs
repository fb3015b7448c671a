// Runs the real client for end-to-end tests: a private Xvfb display (and openbox when a test needs a
// window manager), the client binary with a given environment and private data folders, its standard
// error as lines, screenshots and single pixels of the screen.
import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, existsSync, writeFileSync, readdirSync, readFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';

import { startStandin } from '../../support/standin.mjs';

const run = promisify(execFile);
const here = path.dirname(fileURLToPath(import.meta.url));
export const ROOT = path.resolve(here, '../../..');
// ZORVEL_E2E_BINARY runs the tests against another build of the client (an older one, to see a test
// fail without the change it tests).
export const E2E_BINARY = process.env.ZORVEL_E2E_BINARY || path.join(ROOT, 'build-e2e', 'zorvel-desktop');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Starts Xvfb on a free display number; resolves once the server accepts clients.
export async function startDisplay({ windowManager = false, width = 1920, height = 1080 } = {}) {
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const display = await new Promise((resolve, reject) => {
    let out = '';
    xvfb.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/(\d+)\n/);
      if (m) resolve(`:${m[1]}`);
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
    // A bound that only ends a run whose server never starts: a loaded machine may take its time.
    setTimeout(() => reject(new Error('Xvfb did not start')), 120000).unref();
  });
  const xenv = { ...process.env, DISPLAY: display };
  let wm = null;
  if (windowManager) {
    wm = spawn('openbox', ['--sm-disable'], { env: xenv, stdio: 'ignore' });
    // Managing once it has named itself on the root window, as window managers do.
    await until(async () => {
      const { stdout } = await run('xprop', ['-display', display, '-root', '_NET_SUPPORTING_WM_CHECK']).catch(() => ({ stdout: '' }));
      return /window id # 0x[0-9a-f]+/i.test(stdout);
    }, { timeoutMs: 120000, intervalMs: 50, what: 'openbox to manage the display' });
  }
  // No key repeats: xdotool presses and releases a key as two requests, and on a busy machine it
  // may lose the processor between them for longer than the server's repeat delay.
  await run('xset', ['-display', display, 'r', 'off']);
  const ended = (p) => new Promise((resolve) => {
    if (p.exitCode !== null || p.signalCode !== null) resolve();
    else p.once('exit', resolve);
  });
  return {
    display,
    async screenshot(file) {
      await run('import', ['-display', display, '-window', 'root', file]);
      return file;
    },
    // The colour of one screen pixel as "#RRGGBB".
    // "-depth 8": the screen's own depth may give 16-bit channels ("#F5F5F5F5F7F7").
    async pixel(x, y) {
      const { stdout } = await run('import',
        ['-display', display, '-window', 'root', '-crop', `1x1+${x}+${y}`, '+repage', '-depth', '8', 'txt:-']);
      const last = stdout.trim().split('\n').pop();
      const m = last.match(/#([0-9A-Fa-f]{6})\b/);
      return m ? `#${m[1].toUpperCase()}` : null;
    },
    // A real left click at a screen point: the pointer moves there first (so hover state is that of
    // a user), then the button goes down and up, as X input events the client cannot tell from a user's.
    async click(x, y) {
      await run('xdotool', ['mousemove', String(Math.round(x)), String(Math.round(y))], { env: xenv });
      await sleep(80);
      await run('xdotool', ['click', '1'], { env: xenv });
    },
    // The pointer moved to a screen point, no button pressed.
    async move(x, y) {
      await run('xdotool', ['mousemove', String(Math.round(x)), String(Math.round(y))], { env: xenv });
    },
    // A real left click that goes down as the pointer arrives (one xdotool run, nothing between):
    // what a page that reacts to the pointer's arrival has until the press.
    async clickOnArrival(x, y) {
      await run('xdotool', ['mousemove', String(Math.round(x)), String(Math.round(y)), 'click', '1'], { env: xenv });
    },
    // Real key presses of the given text, to whichever web view has the keyboard focus; `delayMs`
    // between keys (half of it between a key's press and its release).
    async type(text, delayMs = 50) {
      await run('xdotool', ['type', '--delay', String(delayMs), text], { env: xenv });
    },
    // Gives each character a key code of its own, one that no key uses, for as long as the display
    // lives, and returns the key names to press them by (`key`). xdotool types a character the
    // keyboard map lacks (every Chinese one) by binding a spare key code for the press and unbinding
    // it after the release; a client that reads the press only after the unbinding (a busy machine)
    // sees no character. A key bound before the client reads it, and never unbound, has no such race.
    async bindKeys(chars) {
      const { stdout } = await run('xmodmap', ['-pke'], { env: xenv });
      // Key code 8, the lowest, is left alone: a binding there lost the keys typed around it.
      const free = [...stdout.matchAll(/^keycode\s+(\d+) =\s*$/gm)].map((m) => Number(m[1])).filter((k) => k > 8).reverse();
      const names = new Map();
      const keyName = (c) => `U${c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`;
      // A character an earlier call bound on this display keeps its key (the bindings outlive a client,
      // and a display that runs several clients would run out of spare key codes).
      const bound = new Set([...stdout.matchAll(/^keycode\s+\d+ =\s*(U[0-9A-F]{4,})\b/gm)].map((m) => m[1]));
      const want = [...new Set(chars)];
      for (const c of want) names.set(c, keyName(c));
      const missing = want.filter((c) => !bound.has(keyName(c)));
      if (missing.length > free.length) throw new Error(`${missing.length} characters to bind, ${free.length} free key codes`);
      const lines = missing.map((c, i) => ['-e', `keycode ${free[i]} = ${keyName(c)}`]);
      if (lines.length) await run('xmodmap', lines.flat(), { env: xenv });
      return names;
    },
    // One real key combination in xdotool's names ("super+bracketleft", "alt+Left"), to whichever web
    // view has the keyboard focus.
    async key(combo) {
      await run('xdotool', ['key', combo], { env: xenv });
    },
    // A real press and release of mouse button `n` (8 and 9 are the side buttons) where the pointer is.
    async button(n) {
      await run('xdotool', ['click', String(n)], { env: xenv });
    },
    // The name of the window the window manager has made active (the one the keys go to), or null
    // while none is.
    async activeWindowName() {
      const { stdout } = await run('xdotool', ['getactivewindow', 'getwindowname'], { env: xenv }).catch(() => ({ stdout: '' }));
      return stdout.trim() || null;
    },
    // Window geometry of the first window whose name matches, via xwininfo on the root tree.
    async windows() {
      const { stdout } = await run('xwininfo', ['-display', display, '-root', '-tree']);
      return stdout;
    },
    async stop() {
      wm?.kill('SIGTERM');
      if (wm) await ended(wm);
      xvfb.kill('SIGTERM');
      await ended(xvfb);
    },
  };
}

// The processes of the system, from /proc: pid -> { name, state, ppid, pgrp, start } (start: the
// start time, which tells a process from a later one that got the same pid).
function processTable() {
  const table = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try { stat = readFileSync(`/proc/${name}/stat`, 'utf8'); } catch { continue; }
    // The command name stands in parentheses and may hold either; the fields follow the last ')'.
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    table.set(Number(name), { name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')),
      state: f[0], ppid: Number(f[1]), pgrp: Number(f[2]), start: f[19] });
  }
  return table;
}

// Whether the process still runs: a zombie whose threads have all ended has let go of its files
// (nothing here reaps the engine's processes once the client is gone, so they stay zombies).
function alive(pid, info) {
  if (!info || info.state === 'X') return false;
  if (info.state !== 'Z') return true;
  try { return readdirSync(`/proc/${pid}/task`).some((t) => Number(t) !== pid); } catch { return false; }
}

// The live processes of a client (pid -> start time): its process group, which it leads and its
// engine's web and network processes stay in, every descendant still linked to it, and those of
// `known` that still run.
function clientProcesses(pid, known = new Map(), table = processTable()) {
  const found = new Map();
  for (const [p, info] of table) if (info.pgrp === pid && alive(p, info)) found.set(p, info.start);
  for (let grew = true; grew;) {
    grew = false;
    for (const [p, info] of table) {
      if (!found.has(p) && found.has(info.ppid) && alive(p, info)) { found.set(p, info.start); grew = true; }
    }
  }
  for (const [p, start] of known) if (table.get(p)?.start === start && alive(p, table.get(p))) found.set(p, start);
  return found;
}

// Process groups of clients not yet stopped: ended with the test process, whatever ends it.
const running = new Set();
process.on('exit', () => {
  for (const group of running) try { process.kill(-group, 'SIGKILL'); } catch { /* gone already */ }
});

// Starts the client on `display` with `env` added to a clean environment. Data and cache folders are
// private temporary folders unless given; `folders` are more folders the client writes into (a data
// folder given in `env`), removed by stop() with its own.
export function startClient({ display, env = {}, binary = E2E_BINARY, folders = [] } = {}) {
  if (!existsSync(binary)) throw new Error(`client binary missing: ${binary} (run scripts/build-e2e)`);
  const home = mkdtempSync(path.join(tmpdir(), 'zorvel-e2e-'));
  const childEnv = {
    PATH: process.env.PATH,
    HOME: home,
    DISPLAY: display,
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_RUNTIME_DIR: home,
    NO_AT_BRIDGE: '1',
    ...env,
  };
  // Its own process group, so that every process it starts can be found and waited for.
  const child = spawn(binary, [], { env: childEnv, stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  running.add(child.pid);
  const lines = [];
  const waiters = [];
  let buf = '';
  child.stderr.on('data', (d) => {
    buf += d;
    let i;
    while ((i = buf.indexOf('\n')) >= 0) {
      const line = buf.slice(0, i);
      buf = buf.slice(i + 1);
      lines.push(line);
      for (const w of waiters.slice()) {
        if (w.match(line)) { waiters.splice(waiters.indexOf(w), 1); w.resolve(line); }
      }
    }
  });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  return {
    child,
    home,
    lines,
    exited,
    waitForLine(match, timeoutMs = 120000) {
      const test = typeof match === 'string' ? (l) => l.includes(match) : (l) => match.test(l);
      const seen = lines.find(test);
      if (seen) return Promise.resolve(seen);
      return new Promise((resolve, reject) => {
        const w = { match: test, resolve };
        waiters.push(w);
        setTimeout(() => {
          const i = waiters.indexOf(w);
          if (i >= 0) {
            waiters.splice(i, 1);
            reject(new Error(`no stderr line matching ${match} in time; got:\n${lines.join('\n')}`));
          }
        }, timeoutMs).unref(); // a resolved wait must not hold the process open until its deadline
      });
    },
    // The client's processes that still run, as { pid, name }: itself and the engine's processes.
    processes() {
      const table = processTable();
      return [...clientProcesses(child.pid, new Map(), table).keys()].map((pid) => ({ pid, name: table.get(pid).name }));
    },
    // Ends the client, waits until it and every process it started are gone, then removes its folders.
    async stop() {
      // Taken while the client's descendants still link to it.
      const known = clientProcesses(child.pid);
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGTERM');
        await Promise.race([exited, sleep(3000)]);
        if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
      }
      await exited;
      // The engine's processes end once they lose the client; they may write into the folders until
      // then. Those that do not end in time are killed, and waited for in turn.
      const gone = () => clientProcesses(child.pid, known).size === 0;
      try {
        await until(gone, { timeoutMs: 10000, intervalMs: 50, what: 'the processes of the client to end' });
      } catch {
        for (const p of clientProcesses(child.pid, known).keys()) try { process.kill(p, 'SIGKILL'); } catch { /* gone */ }
        await until(gone, { timeoutMs: 10000, intervalMs: 50,
          what: `the killed processes of the client to end: ${[...clientProcesses(child.pid, known).keys()].join(' ')}` });
      }
      running.delete(child.pid);
      for (const folder of [home, ...folders]) rmSync(folder, { recursive: true, force: true });
    },
  };
}

// Writes an attachment library into `dataDir` as the store keeps it (attachments/index.json and one
// file per entry): entries of { id (32 hex digits), kind, name, mime, bytes, note }.
export function seedLibrary(dataDir, entries) {
  const folder = path.join(dataDir, 'attachments');
  mkdirSync(folder, { recursive: true });
  for (const e of entries) writeFileSync(path.join(folder, `${e.id}${path.extname(e.name).toLowerCase()}`), e.bytes);
  writeFileSync(path.join(folder, 'index.json'), JSON.stringify(entries.map((e) => ({
    id: e.id, kind: e.kind, name: e.name, size: e.bytes.length,
    sha256: createHash('sha256').update(e.bytes).digest('hex'), mime: e.mime, added: '2026-01-01 00:00', note: e.note ?? '',
  })), null, 2));
}

// Polls `fn` until it returns a truthy value; rejects after timeoutMs. The default bound only ends a
// run whose condition never comes: on a loaded machine the client and its pages take their time.
export async function until(fn, { timeoutMs = 120000, intervalMs = 100, what = 'condition' } = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(intervalMs);
  }
}

// Starts a stand-in on a fixed port (the e2e build's origins are fixed), waiting while another
// end-to-end run on this machine still holds the port.
export async function startFixedStandin(options, { timeoutMs = 120000 } = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      return await startStandin(options);
    } catch (e) {
      if (e.code !== 'EADDRINUSE' || Date.now() > end) throw e;
      await sleep(500);
    }
  }
}
