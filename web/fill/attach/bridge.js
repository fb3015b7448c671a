// ---- Bridge -----------------------------------------------------------------------------------

// A hook request through a hidden, unnamed frame inside a fresh closed shadow root, so that page
// scripts can read neither the address nor the hook token it carries in the fragment.
function bridgeIframe(params) {
  var root = rootNode();
  if (!root) return false;
  var host = document.createElement('div');
  host.setAttribute(UI_ATTR, '1');
  host.style.display = 'none';
  var shadow = host.attachShadow({ mode: 'closed' });
  var frame = document.createElement('iframe');
  frame.style.display = 'none';
  frame.setAttribute(UI_ATTR, '1');
  var token = window.__zorvelHookToken;
  frame.src = HOOK_PATH + new URLSearchParams(params).toString() + (token ? '#zt=' + token : '');
  shadow.appendChild(frame);
  root.appendChild(host);
  setTimeout(function () { if (host.parentNode) host.parentNode.removeChild(host); }, HOOK_REMOVE_MS);
  return true;
}

function stub() {
  var s = window.__zorvelAttachStub;
  return s && typeof s === 'object' ? s : null;
}

// The library list with how it ended: { list, blocked } (blocked: the page's security policy
// stopped the request, so an empty list says nothing about the library).
function listLibrary() {
  var s = stub();
  if (s && 'meta' in s) return Promise.resolve({ list: Array.isArray(s.meta) ? s.meta : [], blocked: false });
  if (metaPending) return metaPending.promise;
  var p = {};
  p.promise = new Promise(function (resolve) { p.resolve = resolve; });
  metaPending = p;
  setTimeout(function () { if (metaPending === p) { metaPending = null; p.resolve({ list: [], blocked: false }); } }, META_WAIT_MS);
  bridgeIframe([['action', 'attach-meta']]);
  return p.promise;
}

function getMeta() {
  return listLibrary().then(function (r) { return r.list; });
}

window.__zorvelAttachMeta = function (list) {
  var p = metaPending;
  if (!p) return;
  metaPending = null;
  p.resolve({ list: Array.isArray(list) ? list : [], blocked: false });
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
  if (action === 'attach-meta' && metaPending) {
    var p = metaPending;
    metaPending = null;
    p.resolve({ list: [], blocked: true });
  }
  var req = u.searchParams.get('req');
  if (action === 'attach-get' && req != null && Object.prototype.hasOwnProperty.call(filePending, req)) {
    var f = filePending[req];
    delete filePending[req];
    f.reject(new Error(TEXT.getBlocked));
  }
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

function fetchFile(id) {
  var s = stub();
  if (s && 'files' in s) {
    return new Promise(function (resolve) {
      var f = s.files && Object.prototype.hasOwnProperty.call(s.files, id) ? s.files[id] : null;
      if (!f) throw new Error(TEXT.stubMissing + id);
      resolve(fileFromParts([txt(f.b64)], f.name, f.mime));
    });
  }
  return new Promise(function (resolve, reject) {
    var req = 'att' + (++reqCounter);
    filePending[req] = { parts: [], name: '', mime: '', resolve: resolve, reject: reject };
    setTimeout(function () {
      if (!filePending[req]) return;
      delete filePending[req];
      reject(new Error(TEXT.timeout));
    }, FILE_WAIT_MS);
    bridgeIframe([['action', 'attach-get'], ['id', txt(id)], ['req', req]]);
  });
}

window.__zorvelAttachData = function (msg) {
  if (!msg || typeof msg !== 'object' || msg.req == null) return;
  var req = String(msg.req);
  if (!Object.prototype.hasOwnProperty.call(filePending, req)) return;
  var p = filePending[req];
  if (msg.ok === false) {
    delete filePending[req];
    p.reject(new Error(txt(msg.msg) || TEXT.readDefault));
    return;
  }
  if (typeof msg.name === 'string' && msg.name) p.name = msg.name;
  if (typeof msg.mime === 'string' && msg.mime) p.mime = msg.mime;
  if (typeof msg.b64 === 'string' && msg.b64) p.parts.push({ seq: typeof msg.seq === 'number' ? msg.seq : 0, b64: msg.b64 });
  if (msg.last !== true) return;
  delete filePending[req];
  try {
    var parts = p.parts.slice().sort(function (a, b) { return a.seq - b.seq; });
    p.resolve(fileFromParts(parts.map(function (x) { return x.b64; }), p.name, p.mime));
  } catch (e) {
    p.reject(e);
  }
};
