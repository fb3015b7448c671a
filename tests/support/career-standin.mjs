// A stand-in for the university's career-centre site, on 127.0.0.1: the paged talks-list API, a
// login form that sets the site's "js_session" cookie, answers of every login and error form, and a
// redirect to a second listener (which records whatever reaches it: a client that never follows
// redirects leaves it empty). Every request to either listener is recorded with its headers in the
// order they were sent and its body as bytes (base64), except the control paths "/__*".
//
// From Node:   const site = await startCareerStandin({ port });  site.set({ ... });  site.requests
// As a child:  node tests/support/career-standin.mjs   prints "PORT <career> <second>" when ready;
//              POST /__set (JSON, as set()), POST /__reset, GET /__requests ({career, second}).
//
// set() takes any of:
//   records: [...]             the site's whole list (paged by the request's "current" and "size")
//   generate: { count, from }  that many records, dated from `from` ("YYYY-MM-DD", default today UTC)
//                              onwards, one day more every 10 records, within 28 days
//   total: n                   "total" in each reply (default: the number of records)
//   mode: 'records' | 'login-401' | 'login-403' | 'login-code' | 'login-message' | 'login-html' |
//         'html' | 'error-500' | 'error-json' | 'redirect-login' | 'redirect-other'
//   failPage: p                page p answers 502
//   requireLogin: true         the API answers 'login-code' unless the request carries a session
//                              cookie that the login form issued
import http from 'node:http';
import { fileURLToPath } from 'node:url';

export const TALKS_API = '/v5-api/jyxt/wzsy/getZhXjhQtListAjax.zf';

function day(from, n) {
  const d = new Date(`${from}T00:00:00Z`);
  d.setUTCDate(d.getUTCDate() + n);
  return d.toISOString().slice(0, 10);
}

export function generateTalks(count, from = new Date().toISOString().slice(0, 10)) {
  const out = [];
  for (let i = 0; i < count; i++) {
    out.push({
      xjhbh: `xjh-${i}`, dwmc: `单位${i}`, xjhrq: `${day(from, Math.floor(i / 10) % 28)} 14:00`,
      xjhcdmc: '紫金港校区 报告厅', zbdz: '', xjhmc: `单位${i} 宣讲会`, extra: { seats: i },
    });
  }
  return out;
}

function record(list, req, body) {
  if (req.url.startsWith('/__')) return;
  const headers = [];
  for (let i = 0; i < req.rawHeaders.length; i += 2) headers.push([req.rawHeaders[i], req.rawHeaders[i + 1]]);
  list.push({ method: req.method, url: req.url, headers, body: body.toString('base64') });
}

function readBody(req) {
  return new Promise((resolve) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => resolve(Buffer.concat(chunks)));
  });
}

function listen(server, port) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server.address().port));
  });
}

const LOGIN_PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>就业网 登录</title>
<style>body{margin:0;font:16px sans-serif}form{position:absolute;left:0;top:0;width:100%;height:100%}
input{width:100%;height:100%;box-sizing:border-box;font-size:32px}</style></head>
<body><form method="post" action="/login"><input name="user" autofocus placeholder="学号"></form></body></html>`;
const HOME_PAGE = '<!doctype html><html><head><meta charset="utf-8"><title>就业网 首页</title></head><body>已登录</body></html>';

export async function startCareerStandin({ port = 0, secondPort = 0 } = {}) {
  const state = { requests: [], second: [], sessions: new Set(), config: {} };
  const defaults = () => ({ records: [], total: undefined, mode: 'records', failPage: 0, requireLogin: false });
  state.config = defaults();

  const secondServer = http.createServer(async (req, res) => {
    record(state.second, req, await readBody(req));
    res.writeHead(200, { 'content-type': 'text/plain' });
    res.end('second listener');
  });
  const second = await listen(secondServer, secondPort);

  function set(options = {}) {
    const { generate, ...rest } = options;
    Object.assign(state.config, rest);
    if (generate) state.config.records = generateTalks(generate.count, generate.from);
  }

  function session(req) {
    const cookie = req.headers.cookie || '';
    return cookie.split(/;\s*/).some((p) => p.startsWith('js_session=') && state.sessions.has(p.slice(11)));
  }

  function reply(res, status, body, type = 'application/json;charset=UTF-8', headers = {}) {
    res.writeHead(status, { 'content-type': type, 'cache-control': 'no-store', ...headers });
    res.end(typeof body === 'string' ? body : JSON.stringify(body));
  }

  function answerApi(req, res, body) {
    const c = state.config;
    let page = 1;
    let size = 100;
    try {
      const asked = JSON.parse(body.toString('utf8'));
      page = asked.current;
      size = asked.size;
    } catch { /* answered as page 1 */ }
    const mode = c.requireLogin && !session(req) ? 'login-code' : c.mode;
    const secondOrigin = `http://127.0.0.1:${second}`;
    switch (mode) {
      case 'login-401': return reply(res, 401, { code: 401, message: '未登录' });
      case 'login-403': return reply(res, 403, '<html>forbidden</html>', 'text/html');
      case 'login-code': return reply(res, 200, { code: 4001, success: true, message: 'need login', result: null });
      case 'login-message': return reply(res, 200, { code: 500, success: false, message: '请先登录后再访问' });
      case 'login-html': return reply(res, 200, '<html><body><a href="/cas/Login">Login</a></body></html>', 'text/html');
      case 'html': return reply(res, 200, '<html><body>系统维护中</body></html>', 'text/html');
      case 'error-500': return reply(res, 500, { code: 500 });
      case 'error-json': return reply(res, 200, { code: 500, success: false, message: '服务器繁忙' });
      case 'redirect-login': return reply(res, 302, '', 'text/html', { location: `${secondOrigin}/cas/login?service=x` });
      case 'redirect-other': return reply(res, 302, '', 'text/html', { location: `${secondOrigin}/elsewhere` });
      default: break;
    }
    if (c.failPage && page === c.failPage) return reply(res, 502, 'bad gateway', 'text/plain');
    const records = c.records.slice((page - 1) * size, page * size);
    const total = c.total ?? c.records.length;
    return reply(res, 200, { code: 200, success: true, message: 'ok', result: { records, total } });
  }

  const server = http.createServer(async (req, res) => {
    const body = await readBody(req);
    record(state.requests, req, body);
    const url = new URL(req.url, 'http://127.0.0.1');
    if (url.pathname === '/__set' && req.method === 'POST') {
      set(JSON.parse(body.toString('utf8') || '{}'));
      return reply(res, 200, { ok: true });
    }
    if (url.pathname === '/__reset' && req.method === 'POST') {
      state.requests.length = 0;
      state.second.length = 0;
      state.config = defaults();
      return reply(res, 200, { ok: true });
    }
    if (url.pathname === '/__requests') return reply(res, 200, { career: state.requests, second: state.second });
    if (url.pathname === TALKS_API && req.method === 'POST') return answerApi(req, res, body);
    if (url.pathname === '/login' && req.method === 'POST') {
      const value = `career-${Math.random().toString(36).slice(2)}`;
      state.sessions.add(value);
      return reply(res, 303, '', 'text/html', { location: '/', 'set-cookie': `js_session=${value}; Path=/; HttpOnly` });
    }
    if (url.pathname === '/') return reply(res, 200, session(req) ? HOME_PAGE : LOGIN_PAGE, 'text/html; charset=utf-8');
    return reply(res, 404, 'not found', 'text/plain');
  });
  const actual = await listen(server, port);

  return {
    port: actual,
    origin: `http://127.0.0.1:${actual}`,
    secondOrigin: `http://127.0.0.1:${second}`,
    requests: state.requests,
    second: state.second,
    sessions: state.sessions,
    set,
    apiRequests: () => state.requests.filter((r) => r.url === TALKS_API),
    close: () => Promise.all([server, secondServer].map((s) => new Promise((resolve) => {
      s.closeAllConnections?.();
      s.close(() => resolve());
    }))),
  };
}

// Header value of a recorded request (names compared ignoring case).
export function header(entry, name) {
  const found = entry.headers.find(([n]) => n.toLowerCase() === name.toLowerCase());
  return found ? found[1] : undefined;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const site = await startCareerStandin();
  process.stdout.write(`PORT ${site.port} ${new URL(site.secondOrigin).port}\n`);
  process.on('SIGTERM', () => site.close().then(() => process.exit(0)));
}
