import { arr, txt } from '../shared/text.js';
import { HOOK_PATHNAME, bridgeIframe } from '../shared/hook-frame.js';
import { FILE_WAIT_MS, META_WAIT_MS, TEXT } from './tables.js';
import { FILE_REQUESTS, LIBRARY_LIST, LIST_REQUESTS } from './requests.js';
import { TEST_HOOKS } from '../shared/globals.js';

// ---- Bridge -----------------------------------------------------------------------------------

function stub() {
  var s = TEST_HOOKS.attachStub ? TEST_HOOKS.attachStub() : null;
  return s && typeof s === 'object' ? s : null;
}

// The library list with how it ended: { list, blocked } (blocked: the page's security policy
// stopped the request, so an empty list says nothing about the library).
export function listLibrary() {
  var s = stub();
  if (s && 'meta' in s) return Promise.resolve({ list: Array.isArray(s.meta) ? s.meta : [], blocked: false });
  var asked = LIST_REQUESTS.get(LIBRARY_LIST);
  if (asked) return asked.promise;
  var req = LIST_REQUESTS.wait(LIBRARY_LIST, META_WAIT_MS, function () { return { list: [], blocked: false }; });
  bridgeIframe([['action', 'attach-meta']]);
  return req.promise;
}

window.__zorvelAttachMeta = function (list) {
  LIST_REQUESTS.end(LIBRARY_LIST, { list: Array.isArray(list) ? list : [], blocked: false });
};

// A page whose Content-Security-Policy forbids frames stops the hook frames before they leave the
// page, and the browser reports the blocked address (without its fragment) to the document. Such
// a request can never be answered: it ends at once with the true reason, instead of running into
// its time limit, after which a list that never came would read as an empty library. Only the
// browser's own reports count; a page script's made-up event is not trusted.
function onBlocked(ev) {
  if (!ev || !ev.isTrusted) return;
  var u;
  try { u = new URL(txt(ev.blockedURI), location.href); } catch (e) { return; }
  if (u.pathname !== HOOK_PATHNAME) return;
  var action = u.searchParams.get('action');
  if (action === 'attach-meta') LIST_REQUESTS.end(LIBRARY_LIST, { list: [], blocked: true });
  var req = u.searchParams.get('req');
  if (action === 'attach-get' && req != null) FILE_REQUESTS.fail(req, new Error(TEXT.getBlocked));
}
if (typeof document !== 'undefined' && document && typeof document.addEventListener === 'function') {
  document.addEventListener('securitypolicyviolation', onBlocked, true);
}

// Joins the base64 parts, in the given order, into one file.
function fileFromParts(parts, name, mime) {
  var chunks = [];
  var total = 0;
  arr(parts).forEach(function (b64) {
    if (!b64) return;
    var bin = atob(b64);
    var bytes = new Uint8Array(bin.length);
    for (var i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    chunks.push(bytes);
    total += bytes.length;
  });
  var all = new Uint8Array(total);
  var at = 0;
  chunks.forEach(function (c) { all.set(c, at); at += c.length; });
  return new File([all], name || 'attachment', { type: mime || 'application/octet-stream' });
}

export function fetchFile(id) {
  var s = stub();
  if (s && 'files' in s) {
    return new Promise(function (resolve) {
      var f = s.files && Object.prototype.hasOwnProperty.call(s.files, id) ? s.files[id] : null;
      if (!f) throw new Error(TEXT.stubMissing + id);
      resolve(fileFromParts([txt(f.b64)], f.name, f.mime));
    });
  }
  var reqId = FILE_REQUESTS.nextId();
  var req = FILE_REQUESTS.wait(reqId, FILE_WAIT_MS, function () { return new Error(TEXT.timeout); });
  req.parts = [];
  req.name = '';
  req.mime = '';
  bridgeIframe([['action', 'attach-get'], ['id', txt(id)], ['req', reqId]]);
  return req.promise;
}

window.__zorvelAttachData = function (msg) {
  if (!msg || typeof msg !== 'object' || msg.req == null) return;
  var req = String(msg.req);
  var p = FILE_REQUESTS.get(req);
  if (!p) return;
  if (msg.ok === false) {
    FILE_REQUESTS.fail(req, new Error(txt(msg.msg) || TEXT.readDefault));
    return;
  }
  if (typeof msg.name === 'string' && msg.name) p.name = msg.name;
  if (typeof msg.mime === 'string' && msg.mime) p.mime = msg.mime;
  if (typeof msg.b64 === 'string' && msg.b64) p.parts.push({ seq: typeof msg.seq === 'number' ? msg.seq : 0, b64: msg.b64 });
  if (msg.last !== true) return;
  var file;
  try {
    var parts = p.parts.slice().sort(function (a, b) { return a.seq - b.seq; });
    file = fileFromParts(parts.map(function (x) { return x.b64; }), p.name, p.mime);
  } catch (e) {
    FILE_REQUESTS.fail(req, e);
    return;
  }
  FILE_REQUESTS.end(req, file);
};
