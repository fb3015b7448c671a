// A stand-in HTTP server on 127.0.0.1 for end-to-end tests: serves a table of routes and records
// every request it receives (method, path, query, headers, body as text and as bytes), so a test can tell what reached
// the network and what the client kept to itself. A route is a reply, a text, or a function of the
// request returning either (or a promise of one, to answer late).
import http from 'node:http';

export async function startStandin({ port = 0, host = '127.0.0.1', routes = {} } = {}) {
  const requests = [];
  const waiters = [];
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', async () => {
      const url = new URL(req.url, `http://${req.headers.host || host}`);
      const raw = Buffer.concat(chunks);
      const entry = {
        method: req.method, path: url.pathname, query: Object.fromEntries(url.searchParams),
        url: req.url, headers: req.headers, body: raw.toString('utf8'), raw,
      };
      requests.push(entry);
      for (const w of waiters.slice()) {
        if (w.match(entry)) { waiters.splice(waiters.indexOf(w), 1); w.resolve(entry); }
      }
      const route = routes[url.pathname] ?? routes['*'];
      if (!route) { res.writeHead(404, { 'content-type': 'text/plain' }); res.end('not found'); return; }
      const reply = typeof route === 'function' ? await route(entry) : route;
      const { status = 200, type = 'text/html; charset=utf-8', body = '', headers = {} } =
        typeof reply === 'string' ? { body: reply } : reply;
      res.writeHead(status, { 'content-type': type, 'cache-control': 'no-store', ...headers });
      res.end(body);
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolve);
  });
  const actual = server.address().port;
  return {
    port: actual,
    origin: `http://${host}:${actual}`,
    requests,
    routes,
    // Resolves with the first request (past or future) for which match(entry) is true. The default
    // bound only ends a run whose request never comes: on a loaded machine pages take their time.
    waitFor(match, timeoutMs = 120000) {
      const seen = requests.find(match);
      if (seen) return Promise.resolve(seen);
      return new Promise((resolve, reject) => {
        const w = { match, resolve };
        waiters.push(w);
        setTimeout(() => {
          const i = waiters.indexOf(w);
          if (i >= 0) { waiters.splice(i, 1); reject(new Error('stand-in: no matching request in time')); }
        }, timeoutMs).unref(); // a resolved wait must not hold the process open until its deadline
      });
    },
    close: () => new Promise((resolve) => { server.closeAllConnections?.(); server.close(() => resolve()); }),
  };
}
