// Shared launcher for the browser tests: Debian's Chromium through playwright-core, a static
// fixture server on 127.0.0.1 (ephemeral port) and a recorder of the pages' hook requests.
//
//   const browser = await launchBrowser();
//   const t = await newPage(browser, {
//     dir: 'tests/browser/fixtures/tab-shell',     // served as the site root (optional)
//     pages: { '/index.html': '<p>hi</p>' },        // inline pages (optional, win over files)
//     initScripts: ['web/tab-shell.js'],            // added with page.addInitScript, in order
//     path: '/index.html',                          // first page to open (default '/index.html'; null: none)
//   });
//   await t.waitForHook((h) => h.action === 'hello');
//   t.hooks  // every "/__desktop_hook__" and "/__profile_hook__" request, in arrival order
//   await t.close(); await browser.close();
//
// Hook requests are answered with an empty 204, so the hidden iframes load nothing.
import http from 'node:http';
import fs from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const HOOK_PATHS = ['/__desktop_hook__', '/__profile_hook__'];

const CHROMIUM = '/usr/bin/chromium';
// playwright-core creates a fresh temporary profile (--user-data-dir) for every launch() and removes
// it on close; passing --user-data-dir here would make it refuse to launch.
const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
};

/** Launches headless Debian Chromium. The caller closes it. */
export async function launchBrowser(options = {}) {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [...CHROMIUM_ARGS, ...(options.args ?? [])],
  });
}

/** Parses a hook request's URL into { path, action, params, url, at }. */
export function parseHook(rawUrl) {
  const url = new URL(rawUrl, 'http://127.0.0.1');
  const params = Object.fromEntries(url.searchParams.entries());
  return { path: url.pathname, action: params.action ?? null, params, url: url.pathname + url.search, at: Date.now() };
}

/**
 * Starts the fixture server. `dir` (relative to the repository or absolute) is served as the root;
 * `pages` maps paths to inline bodies (string or { body, type, status, headers }).
 * Returns { origin, url(p), hooks, requests, waitForHook(pred, ms), clearHooks(), close() }.
 */
export async function startServer({ dir = null, pages = {} } = {}) {
  const root = dir ? path.resolve(REPO_ROOT, dir) : null;
  const hooks = [];
  const requests = [];
  const waiters = new Set();

  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    requests.push({ method: req.method, path: url.pathname, url: req.url });
    if (HOOK_PATHS.includes(url.pathname)) {
      const hook = parseHook(req.url);
      hooks.push(hook);
      for (const w of [...waiters]) w.check();
      res.writeHead(204, { 'cache-control': 'no-store' });
      res.end();
      return;
    }
    const inline = pages[url.pathname];
    if (inline !== undefined) {
      const spec = typeof inline === 'string' ? { body: inline } : inline;
      res.writeHead(spec.status ?? 200, {
        'content-type': spec.type ?? TYPES[path.extname(url.pathname)] ?? 'text/html; charset=utf-8',
        'cache-control': 'no-store',
        ...(spec.headers ?? {}),
      });
      res.end(spec.body ?? '');
      return;
    }
    if (root) {
      const file = path.resolve(root, '.' + decodeURIComponent(url.pathname));
      if (file.startsWith(root + path.sep)) {
        try {
          const body = await fs.readFile(file);
          res.writeHead(200, {
            'content-type': TYPES[path.extname(file)] ?? 'application/octet-stream',
            'cache-control': 'no-store',
          });
          res.end(body);
          return;
        } catch { /* falls through to 404 */ }
      }
    }
    res.writeHead(404, { 'content-type': 'text/plain' });
    res.end('not found');
  });

  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const origin = `http://127.0.0.1:${server.address().port}`;

  /**
   * Resolves with the first recorded hook (already recorded or later) for which pred is true. The
   * default bound only ends a run where it never comes: on a loaded machine a page takes its time.
   */
  function waitForHook(pred = () => true, ms = 60000) {
    return new Promise((resolve, reject) => {
      const w = {
        check() {
          const hit = hooks.find(pred);
          if (hit) { clearTimeout(w.timer); waiters.delete(w); resolve(hit); }
        },
      };
      w.timer = setTimeout(() => {
        waiters.delete(w);
        reject(new Error(`no matching hook within ${ms} ms; seen: ${JSON.stringify(hooks.map((h) => h.url))}`));
      }, ms);
      waiters.add(w);
      w.check();
    });
  }

  return {
    origin,
    url: (p = '/') => origin + p,
    hooks,
    requests,
    waitForHook,
    clearHooks() { hooks.length = 0; },
    close() {
      for (const w of waiters) clearTimeout(w.timer);
      waiters.clear();
      server.closeAllConnections?.();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}

/**
 * Opens a page in a fresh context of `browser` with the fixture server behind it.
 * Options: dir, pages (see startServer), initScripts (file paths relative to the repository, or
 * { content } objects, added in order with page.addInitScript), path (first page to open, default
 * '/index.html'; null opens nothing), viewport (default 1000×600), contextOptions, loadTimeout (ms the
 * first load may take; Playwright's default when not given, 0 for no limit).
 * Returns { page, context, server, hooks, waitForHook, url(p), close() }.
 */
export async function newPage(browser, options = {}) {
  const server = await startServer({ dir: options.dir, pages: options.pages });
  let context = null;
  const close = async () => {
    await context?.close();
    await server.close();
  };
  // A page that cannot be opened (a first load that times out on a loaded machine, say) closes
  // its server and context before the error goes on: a listening server would keep the test file's
  // process alive after its last test.
  try {
    context = await browser.newContext({
      viewport: options.viewport ?? { width: 1000, height: 600 },
      ...(options.contextOptions ?? {}),
    });
    const page = await context.newPage();
    for (const s of options.initScripts ?? []) {
      if (typeof s === 'string') {
        await page.addInitScript({ content: await fs.readFile(path.resolve(REPO_ROOT, s), 'utf8') });
      } else {
        await page.addInitScript(s);
      }
    }
    const first = options.path === undefined ? '/index.html' : options.path;
    if (first !== null) await page.goto(server.url(first), options.loadTimeout === undefined ? {} : { timeout: options.loadTimeout });
    return {
      page,
      context,
      server,
      hooks: server.hooks,
      waitForHook: server.waitForHook,
      url: server.url,
      close,
    };
  } catch (e) {
    await close().catch(() => {});
    throw e;
  }
}
