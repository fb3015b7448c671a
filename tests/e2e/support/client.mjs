// Runs the real client for end-to-end tests: a private Xvfb display (and openbox when a test needs a
// window manager), the client binary with a given environment and private data folders, its standard
// error as lines, screenshots and single pixels of the screen.
import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, existsSync, writeFileSync } from 'node:fs';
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
    setTimeout(() => reject(new Error('Xvfb did not start')), 10000).unref();
  });
  let wm = null;
  if (windowManager) {
    wm = spawn('openbox', ['--sm-disable'], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
    await sleep(500);
  }
  const xenv = { ...process.env, DISPLAY: display };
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
    // Real key presses of the given text, to whichever web view has the keyboard focus; `delayMs`
    // between keys (half of it between a key's press and its release).
    async type(text, delayMs = 50) {
      await run('xdotool', ['type', '--delay', String(delayMs), text], { env: xenv });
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
    // Window geometry of the first window whose name matches, via xwininfo on the root tree.
    async windows() {
      const { stdout } = await run('xwininfo', ['-display', display, '-root', '-tree']);
      return stdout;
    },
    async stop() {
      wm?.kill('SIGTERM');
      xvfb.kill('SIGTERM');
      await sleep(100);
    },
  };
}

// Starts the client on `display` with `env` added to a clean environment. Data and cache folders are
// private temporary folders unless given.
export function startClient({ display, env = {}, binary = E2E_BINARY } = {}) {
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
  const child = spawn(binary, [], { env: childEnv, stdio: ['ignore', 'ignore', 'pipe'] });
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
    waitForLine(match, timeoutMs = 20000) {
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
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGTERM');
        await Promise.race([exited, sleep(3000)]);
        if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
      }
      // Web processes of the client may still be writing there for a moment.
      rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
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

// Polls `fn` until it returns a truthy value; rejects after timeoutMs.
export async function until(fn, { timeoutMs = 15000, intervalMs = 100, what = 'condition' } = {}) {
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
