// fill-attach: places attachments of the user's library into the page's file inputs after a fill.
// It finds the file inputs ("slots"), works out which kind of attachment each wants from its label
// and accept list, offers the matching library items on a confirmation card per slot, reads the
// chosen item from the native side in base64 chunks, puts it into the input's file list, and adds
// one review row per slot to the review panel.
//
// Nothing is placed without the user's choice on the card; the card acts only on trusted clicks, so
// a page script cannot confirm for the user. A slot that already holds a file is never touched. The
// module never clicks a page button. It depends on no other module of the bundle and runs when
// injected alone.
(function () {
  'use strict';
  if (window.__zorvelAttachFill) return;

  // ---- Tables -----------------------------------------------------------------------------------

  var UI_ATTR = 'data-zorvel-ui';
  var REVIEW_ID = 'zorvel-review';
  var HOOK_PATH = '/__desktop_hook__?';
  var HOOK_PATHNAME = '/__desktop_hook__';
  var HOOK_REMOVE_MS = 3000;
  var META_WAIT_MS = 5000;
  var FILE_WAIT_MS = 20000;
  var FEEDBACK_EVERY_MS = 300;
  var FEEDBACK_WAIT_MS = 6000;
  var WALK_UP = 6;
  var CARD_CHECK_MS = 1000;

  var KIND_NAMES = { photo: '证件照', life: '生活照', cert: '证书', resume: '简历' };
  var KIND_RULES = [
    ['photo', ['证件照', '免冠', '一寸', '二寸', '头像', '个人照片']],
    ['life', ['生活照', '全身照', '近照']],
    ['cert', ['证书', '资格证', '获奖证明', '成绩单扫描']],
  ];
  var IMAGE_EXTS = ['.png', '.jpg', '.jpeg', '.gif', '.webp', '.bmp'];
  var OWN_COLORS = { '已填': '#1e8e3e', '未填': '#9aa0a6', '需补充': '#d93025', '不确定': '#f29900' };
  var STATE_ORDER = ['需补充', '不确定', '未填', '已填'];

  var HINT_RE = /(?:不超过|小于|≤|最大|上限)\s*(\d+(?:\.\d+)?)\s*(MB|M|KB|K)/i;
  var UNINFORMATIVE_RE = /^请?(?:点击|上传|选择|附件|文件|浏览|上传文件|选择文件|点击上传|browse|upload|choose|file)$/i;
  var LABELISH_SEL = 'label,[class*="label"],[class*="Label"],[class*="title"],[class*="Title"]';
  var FIELD_SEL = 'input,textarea,select';
  var BUSY_WORDS = ['上传中', '解析中', '已上传'];

  var TEXT = {
    noLabel: '(无标签)',
    hasFile: '页面已有文件',
    manual: '附件请手动上传',
    noneOfKind: '附件库里没有',
    unusable: '附件库的',
    unusableTail: '不可用：',
    skipped: '已跳过',
    readFailed: '文件读取失败：',
    notTaken: '写入未生效',
    placed: '已放入',
    noFeedback: '不确定：页面没有显示已上传，请检查',
    error: '出错：',
    badFormat: '格式不符合页面要求',
    tooBig: '超过页面上限',
    readDefault: '读取失败',
    timeout: '附件读取超时（20 秒）',
    metaBlocked: '页面的安全策略拦截了附件库读取，附件请手动上传',
    getBlocked: '页面的安全策略拦截了附件读取',
    emptyBack: '回读为空',
    gone: '输入框已不在页面上',
    otherBack: '回读为另一个文件',
    listRefused: '文件列表没有写入',
    stubMissing: '测试附件里没有 ',
    cardLabel: '选择要上传的附件',
    titleHead: '这个位置要上传「',
    titleTail: '」，用哪个文件？',
    titleDefault: '附件',
    ok: '用这个上传',
    skip: '跳过',
    close: '✕',
    review: '附件',
  };

  var VARS_LIGHT = {
    '--zv-bg': 'rgba(255,255,255,.72)', '--zv-bd': 'rgba(255,255,255,.6)', '--zv-fg': '#202124',
    '--zv-sub': '#5f6368', '--zv-mute': '#9aa0a6', '--zv-ghost': '#f1f3f4', '--zv-accent': '#1a73e8',
    '--zv-btnbg': '#1a73e8', '--zv-btnfg': '#fff', '--zv-hov': 'rgba(31,35,40,.06)',
  };
  var VARS_DARK = {
    '--zv-bg': 'rgba(32,34,38,.78)', '--zv-bd': 'rgba(255,255,255,.14)', '--zv-fg': '#e8eaed',
    '--zv-sub': '#9aa0a6', '--zv-mute': '#80868b', '--zv-ghost': 'rgba(232,234,237,.14)',
    '--zv-accent': '#8ab4f8', '--zv-btnbg': '#8ab4f8', '--zv-btnfg': '#202124', '--zv-hov': 'rgba(232,234,237,.08)',
  };

  // The card's parts, as inline declarations (used both in the shadow style sheet and, without a
  // shadow root, in each element's own style).
  var CARD_CSS = {
    card: 'box-sizing:border-box;width:min(360px, calc(100vw - 32px));max-height:64vh;overflow:auto;' +
      'padding:14px 16px;border-radius:18px;background:var(--zv-bg);' +
      '-webkit-backdrop-filter:blur(20px) saturate(1.6);backdrop-filter:blur(20px) saturate(1.6);' +
      'border:1px solid var(--zv-bd);box-shadow:0 8px 32px rgba(0,0,0,.16),0 1px 3px rgba(0,0,0,.08);' +
      'font:13px/1.5 -apple-system,"PingFang SC",sans-serif;color:var(--zv-fg);position:relative;text-align:left',
    title: 'font-weight:600;margin:0 22px 8px 0',
    row: 'display:flex;align-items:center;gap:8px;padding:7px 8px;border-radius:10px;cursor:pointer',
    radio: 'accent-color:var(--zv-accent);margin:0;flex:none',
    name: 'font-weight:500;flex:1;min-width:0;overflow:hidden;text-overflow:ellipsis;white-space:nowrap',
    sub: 'font-size:12px;color:var(--zv-sub);max-width:55%;overflow:hidden;text-overflow:ellipsis;white-space:nowrap',
    off: 'color:var(--zv-mute);padding:5px 8px 5px 21px',
    offName: 'overflow:hidden;text-overflow:ellipsis;white-space:nowrap',
    why: 'font-size:12px;color:var(--zv-sub)',
    bar: 'display:flex;justify-content:flex-end;gap:8px;margin-top:10px',
    ok: 'border:0;border-radius:999px;padding:6px 14px;background:var(--zv-btnbg);color:var(--zv-btnfg);' +
      'font:inherit;font-weight:600;cursor:pointer',
    skip: 'border:0;border-radius:999px;padding:6px 14px;background:var(--zv-ghost);color:var(--zv-sub);' +
      'font:inherit;cursor:pointer',
    close: 'position:absolute;top:8px;right:10px;border:0;background:none;color:var(--zv-mute);' +
      'font:inherit;font-size:14px;cursor:pointer;padding:2px 4px',
  };

  // ---- Module state (for the life of the page) --------------------------------------------------

  var metaPending = null;   // { promise, resolve }, resolving with { list, blocked }
  var filePending = {};     // request id -> { parts, name, mime, resolve, reject }
  var reqCounter = 0;
  var cardCounter = 0;

  // ---- Small helpers ----------------------------------------------------------------------------

  function txt(v) { return v == null ? '' : String(v); }
  function arr(list) { return Array.prototype.slice.call(list || []); }
  function collapse(s) { return txt(s).replace(/\s+/g, ' ').trim(); }
  function elText(el) {
    if (!el) return '';
    var t = typeof el.innerText === 'string' ? el.innerText : '';
    return collapse(t || el.textContent);
  }
  function rootNode() { return document.documentElement || document.body; }
  function inUi(el) { return !!(el && el.closest && el.closest('[' + UI_ATTR + ']')); }
  function holdsField(el) { return !!(el.querySelector && el.querySelector(FIELD_SEL)); }
  function errMsg(e) { return txt(e && e.message != null ? e.message : e); }

  // ---- Accept, size, kind -----------------------------------------------------------------------

  function acceptTokens(accept) {
    return txt(accept).split(',').map(function (t) { return t.trim().toLowerCase(); })
      .filter(function (t) { return t !== ''; });
  }

  function acceptIsImage(accept) {
    return acceptTokens(accept).some(function (t) { return t.indexOf('image/') === 0 || IMAGE_EXTS.indexOf(t) >= 0; });
  }

  function acceptFits(item, accept) {
    var tokens = acceptTokens(accept);
    if (!tokens.length) return true;
    var name = txt(item && item.name).toLowerCase();
    var mime = txt(item && item.mime).toLowerCase();
    function ends(s, tail) { return s.length >= tail.length && s.slice(s.length - tail.length) === tail; }
    return tokens.some(function (t) {
      if (t.charAt(0) === '.') return ends(name, t);
      if (t.slice(-2) === '/*') return mime.indexOf(t.slice(0, -1)) === 0;
      if (t.indexOf('/') >= 0) return mime === t;
      return ends(name, '.' + t);
    });
  }

  function parseSizeHint(text) {
    var m = HINT_RE.exec(txt(text));
    if (!m) return null;
    var n = Number(m[1]);
    var kilo = m[2].toUpperCase().charAt(0) === 'K';
    return { bytes: Math.round(n * (kilo ? 1024 : 1048576)), text: String(n) + (kilo ? 'KB' : 'MB') };
  }

  function fitCheck(item, slot) {
    var accept = txt(slot && slot.accept).trim();
    if (accept && !acceptFits(item, accept)) return { ok: false, reason: TEXT.badFormat };
    var limit = slot && slot.limit;
    if (limit && Number(item && item.size) > limit.bytes) return { ok: false, reason: TEXT.tooBig + limit.text };
    return { ok: true, reason: '' };
  }

  function classifySlot(label, accept) {
    var l = txt(label);
    if (!l) return null;
    for (var i = 0; i < KIND_RULES.length; i++) {
      if (KIND_RULES[i][1].some(function (w) { return l.indexOf(w) >= 0; })) return KIND_RULES[i][0];
    }
    if (l.indexOf('简历') >= 0 || /\b(?:cv|resume)\b/i.test(l)) return 'resume';
    if (l.indexOf('照片') >= 0 && acceptIsImage(accept)) return 'photo';
    return null;
  }

  // On an English page (`lang` "en") the first item whose note says English; otherwise the first
  // whose note says Chinese; else the newest (the library lists in the order of adding).
  function pickDefault(candidates, lang) {
    var en = lang === 'en';
    var list = arr(candidates);
    if (!list.length) return null;
    var hit = list.filter(function (c) {
      var note = txt(c && c.note);
      return en ? (note.indexOf('英文') >= 0 || /\ben\b/i.test(note)) : note.indexOf('中文') >= 0;
    })[0];
    return hit || list[list.length - 1];
  }

  function oneDecimal(v) { return (Math.round(v * 10) / 10).toFixed(1); }

  function fmtSize(bytes) {
    var b = Number(bytes) || 0;
    if (b < 1024) return b + 'B';
    if (b < 1048576) return (b < 10240 ? oneDecimal(b / 1024) : String(Math.round(b / 1024))) + 'KB';
    return oneDecimal(b / 1048576) + 'MB';
  }

  // ---- Slots ------------------------------------------------------------------------------------

  function cleanLabel(s) {
    var t = collapse(s);
    for (var i = 0; i < 2; i++) {
      t = t.replace(/^[*＊]\s*/, '').replace(/\s*[:：]\s*$/, '').replace(/\s*[*＊]$/, '').trim();
    }
    return t;
  }

  function informative(s) {
    var t = cleanLabel(s);
    return t.length >= 2 && !UNINFORMATIVE_RE.test(t) ? t : '';
  }

  function labelFor(input) {
    if (!input.id) return null;
    return arr(document.querySelectorAll('label')).filter(function (l) { return l.getAttribute('for') === input.id; })[0] || null;
  }

  function slotLabel(input) {
    var t = informative(input.getAttribute('aria-label'));
    if (t) return t;
    var byFor = labelFor(input);
    if (byFor && (t = informative(elText(byFor)))) return t;
    var wrap = input.closest('label');
    if (wrap && (t = informative(elText(wrap)))) return t;
    var anc = input.parentElement;
    for (var i = 0; anc && i < WALK_UP; i++, anc = anc.parentElement) {
      var cands = arr(anc.querySelectorAll(LABELISH_SEL));
      for (var j = 0; j < cands.length; j++) {
        var c = cands[j];
        if (c.contains(input) || holdsField(c) || inUi(c)) continue;
        var ct = elText(c);
        if (ct.length <= 24 && (t = informative(ct))) return t;
      }
      var prev = anc.previousElementSibling;
      if (prev && !holdsField(prev)) {
        var pt = elText(prev);
        if (pt.length <= 24 && (t = informative(pt))) return t;
      }
    }
    var btn = input.closest('button,a,[role="button"]');
    if (btn && (t = informative(elText(btn)))) return t;
    return '';
  }

  function fileInputCount(el) { return el.querySelectorAll('input[type=file]').length; }

  function sizeLimitNear(input) {
    var anc = input.parentElement;
    for (var i = 0; anc && i < WALK_UP && anc !== document.body; i++, anc = anc.parentElement) {
      if (fileInputCount(anc) > 1) return null;
      var t = elText(anc);
      if (t.length > 300) continue;
      var hint = parseSizeHint(t);
      if (hint) return hint;
    }
    return null;
  }

  function scanSlots() {
    return arr(document.querySelectorAll('input[type=file]')).filter(function (el) {
      return !el.disabled && !inUi(el);
    }).map(function (el) {
      return {
        el: el,
        label: slotLabel(el),
        accept: el.getAttribute('accept') || '',
        multiple: !!el.multiple,
        limit: sizeLimitNear(el),
        existing: el.files ? el.files.length : 0,
      };
    });
  }

  function pageLang() {
    var lang = txt(document.documentElement && document.documentElement.getAttribute('lang')).toLowerCase();
    if (lang.indexOf('en') === 0) return 'en';
    if (lang.indexOf('zh') === 0) return 'zh';
    var body = txt(document.body && (document.body.innerText || document.body.textContent)).slice(0, 4000);
    var cjk = (body.match(/[\u4e00-\u9fff]/g) || []).length;
    var latin = (body.match(/[A-Za-z]/g) || []).length;
    if (!cjk && !latin) return 'zh';
    return cjk >= 0.2 * latin ? 'zh' : 'en';
  }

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

  // ---- Placing ----------------------------------------------------------------------------------

  // Sets the input's file list and tells the page through "input" and "change". A framework that
  // takes the file from the change event and then empties the input (common in upload components)
  // has taken it: the input held the file when the event reached the page, and the page's own
  // feedback decides the rest.
  function inject(input, file) {
    var carried = false;
    function seen() { carried = !!(input.files && input.files[0] && input.files[0].name === file.name); }
    try {
      var dt = new DataTransfer();
      dt.items.add(file);
      input.files = dt.files;
      if (!(input.files && input.files.length && input.files[0].name === file.name)) {
        return { ok: false, reason: TEXT.listRefused };
      }
      input.addEventListener('change', seen, true);
      try {
        input.dispatchEvent(new Event('input', { bubbles: true }));
        input.dispatchEvent(new Event('change', { bubbles: true }));
      } finally {
        input.removeEventListener('change', seen, true);
      }
    } catch (e) {
      return { ok: false, reason: errMsg(e) };
    }
    var back = input.files && input.files[0];
    if (back) return back.name === file.name ? { ok: true, reason: '' } : { ok: false, reason: TEXT.otherBack };
    return carried ? { ok: true, reason: '', cleared: true } : { ok: false, reason: TEXT.emptyBack };
  }

  // The part of the page that belongs to one slot: the highest ancestor, at most six up and below
  // the body, that holds no other file input (where an upload component shows its list and status).
  function slotScope(input) {
    var best = input.parentElement || document.body;
    var anc = input.parentElement;
    for (var i = 0; anc && i < WALK_UP && anc !== document.body; i++, anc = anc.parentElement) {
      if (fileInputCount(anc) > 1) break;
      best = anc;
    }
    return best;
  }

  // Notes what the slot's part of the page shows before the placement and watches it change.
  function watchSlot(input) {
    var scope = slotScope(input);
    var w = { scope: scope, text: elText(scope), images: scope.querySelectorAll('img').length, added: 0, observer: null };
    if (typeof MutationObserver === 'function') {
      w.observer = new MutationObserver(function (list) {
        list.forEach(function (m) {
          arr(m.addedNodes).forEach(function (n) {
            if (n.nodeType === 1 && n !== input && !inUi(n) && !(n.matches && n.matches('input[type=file]'))) w.added++;
          });
        });
      });
      w.observer.observe(scope, { childList: true, subtree: true });
    }
    return w;
  }

  // True once the slot's part of the page shows the placement: the file's name where it was not
  // before, a status word it did not show before, more images, or new elements in the upload
  // container. A name or picture that was already there counts for nothing.
  function waitFeedback(name, w) {
    function changed() {
      var now = elText(w.scope);
      if (name && now.indexOf(name) >= 0 && w.text.indexOf(name) < 0) return true;
      if (BUSY_WORDS.some(function (b) { return now.indexOf(b) >= 0 && w.text.indexOf(b) < 0; })) return true;
      if (w.scope.querySelectorAll('img').length > w.images) return true;
      return w.added > 0;
    }
    return new Promise(function (resolve) {
      var waited = 0;
      function done(v) { if (w.observer) w.observer.disconnect(); resolve(v); }
      (function tick() {
        if (changed()) return done(true);
        if (waited >= FEEDBACK_WAIT_MS) return done(false);
        waited += FEEDBACK_EVERY_MS;
        setTimeout(tick, FEEDBACK_EVERY_MS);
      })();
    });
  }

  // ---- The card ---------------------------------------------------------------------------------

  function varsText(vars) {
    return Object.keys(vars).map(function (k) { return k + ':' + vars[k]; }).join(';');
  }

  function autoConfirm(slot, candidates, rejected) {
    var hook = window.__zorvelAttachAutoConfirm;
    var choice;
    try {
      choice = hook({ label: slot.label, accept: slot.accept, candidates: candidates, rejected: rejected });
    } catch (e) {
      return Promise.resolve(null);
    }
    return Promise.resolve(choice).then(function (id) {
      return candidates.some(function (c) { return c.id === id; }) ? id : null;
    }, function () { return null; });
  }

  function subText(item) {
    return fmtSize(item.size) + (txt(item.note) ? ' · ' + txt(item.note) : '');
  }

  // Shows the card for one slot and resolves with the chosen item's id, or null for none.
  function confirmUI(slot, candidates, rejected) {
    candidates = arr(candidates);
    rejected = arr(rejected);
    if (typeof window.__zorvelAttachAutoConfirm === 'function') return autoConfirm(slot, candidates, rejected);
    return new Promise(function (resolve) {
      var host = document.createElement('div');
      host.setAttribute(UI_ATTR, '1');
      host.setAttribute('role', 'dialog');
      host.setAttribute('aria-label', TEXT.cardLabel);
      host.style.cssText = 'position:fixed;right:16px;bottom:16px;z-index:2147483646;display:block';
      var root = null;
      try { root = host.attachShadow({ mode: 'closed' }); } catch (e) { root = null; }
      var inline = !root;
      var dark = false;
      if (inline) {
        try { dark = !!(window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches); } catch (e) { dark = false; }
      } else {
        var sheet = document.createElement('style');
        sheet.textContent = ':host{all:initial}' +
          '.zv-att-card{' + varsText(VARS_LIGHT) + ';' + CARD_CSS.card + '}' +
          '@media (prefers-color-scheme: dark){.zv-att-card{' + varsText(VARS_DARK) + '}}' +
          '.zv-att-row:hover{background:var(--zv-hov)}';
        root.appendChild(sheet);
      }
      function el(tag, cls, css, text) {
        var e = document.createElement(tag);
        if (cls) e.className = cls;
        var style = inline ? 'all:revert;' + css : (cls === 'zv-att-card' ? '' : css);
        if (style) e.setAttribute('style', style);
        if (text != null) e.textContent = text;
        return e;
      }
      var card = el('div', 'zv-att-card', (inline ? varsText(dark ? VARS_DARK : VARS_LIGHT) + ';' : '') + CARD_CSS.card);
      card.appendChild(el('div', 'zv-att-title', CARD_CSS.title, TEXT.titleHead + (slot.label || TEXT.titleDefault) + TEXT.titleTail));

      var group = 'zorvel-att-' + (++cardCounter);
      var first = pickDefault(candidates, pageLang()) || candidates[0];
      var radios = [];
      candidates.forEach(function (item) {
        var row = el('label', 'zv-att-row', CARD_CSS.row);
        var radio = el('input', 'zv-att-radio', CARD_CSS.radio);
        radio.type = 'radio';
        radio.name = group;
        radio.value = txt(item.id);
        radio.checked = item === first;
        radios.push({ radio: radio, item: item });
        var name = el('span', 'zv-att-name', CARD_CSS.name, txt(item.name));
        name.title = txt(item.name);
        row.appendChild(radio);
        row.appendChild(name);
        row.appendChild(el('span', 'zv-att-sub', CARD_CSS.sub, subText(item)));
        card.appendChild(row);
      });
      rejected.forEach(function (item) {
        var off = el('div', 'zv-att-off', CARD_CSS.off);
        var name = el('div', 'zv-att-name', CARD_CSS.offName, txt(item.name));
        name.title = txt(item.name);
        off.appendChild(name);
        off.appendChild(el('div', 'zv-att-sub', 'font-size:12px', subText(item)));
        off.appendChild(el('div', 'zv-att-why', CARD_CSS.why, txt(item.why)));
        card.appendChild(off);
      });

      var finished = false;
      function finish(id) {
        if (finished) return;
        finished = true;
        if (host.parentNode) host.parentNode.removeChild(host);
        resolve(id);
      }
      // Only a person's click counts: a page script's click() or synthetic event is untrusted.
      function onTrusted(fn) {
        return function (ev) {
          ev.stopPropagation();
          if (!ev.isTrusted) { ev.preventDefault(); return; }
          fn();
        };
      }
      var bar = el('div', 'zv-att-bar', CARD_CSS.bar);
      var skip = el('button', 'zv-att-skip', CARD_CSS.skip, TEXT.skip);
      skip.type = 'button';
      skip.addEventListener('click', onTrusted(function () { finish(null); }));
      var ok = el('button', 'zv-att-ok', CARD_CSS.ok, TEXT.ok);
      ok.type = 'button';
      ok.addEventListener('click', onTrusted(function () {
        var hit = radios.filter(function (r) { return r.radio.checked; })[0];
        var item = hit ? hit.item : first;
        finish(item ? item.id : null);
      }));
      bar.appendChild(skip);
      bar.appendChild(ok);
      card.appendChild(bar);
      var close = el('button', 'zv-att-close', CARD_CSS.close, TEXT.close);
      close.type = 'button';
      close.title = TEXT.skip;
      close.addEventListener('click', onTrusted(function () { finish(null); }));
      card.appendChild(close);

      (root || host).appendChild(card);
      var mount = rootNode();
      if (!mount) { finish(null); return; }
      mount.appendChild(host);
      // A card the page took away can no longer be answered: that counts as skipped, so that the
      // run goes on instead of waiting for ever.
      var check = setInterval(function () {
        if (finished) { clearInterval(check); return; }
        if (!host.isConnected) { clearInterval(check); finish(null); }
      }, CARD_CHECK_MS);
    });
  }

  // ---- Run --------------------------------------------------------------------------------------

  function item(slot, state, reason) {
    return { label: slot.label || TEXT.noLabel, state: state, reason: reason || '', needCheck: true };
  }

  async function placeOne(slot, lib, blocked) {
    if (slot.existing > 0) return { item: item(slot, '已填', TEXT.hasFile) };
    var kind = classifySlot(slot.label, slot.accept);
    if (!kind) return { item: item(slot, '需补充', TEXT.manual) };
    var ofKind = lib.filter(function (x) { return x && x.kind === kind; });
    if (!ofKind.length) return { item: item(slot, '需补充', blocked ? TEXT.metaBlocked : TEXT.noneOfKind + KIND_NAMES[kind]) };
    var candidates = [];
    var rejected = [];
    ofKind.forEach(function (x) {
      var fit = fitCheck(x, slot);
      if (fit.ok) candidates.push(x);
      else rejected.push({ id: x.id, name: x.name, size: x.size, note: x.note, why: fit.reason });
    });
    if (!candidates.length) {
      return { item: item(slot, '需补充', TEXT.unusable + KIND_NAMES[kind] + TEXT.unusableTail +
        rejected.map(function (r) { return txt(r.name) + ' ' + r.why; }).join('；')) };
    }
    var id = await confirmUI(slot, candidates, rejected);
    if (id == null) return { item: item(slot, '未填', TEXT.skipped) };
    var file;
    try {
      file = await fetchFile(id);
    } catch (e) {
      return { item: item(slot, '不确定', TEXT.readFailed + errMsg(e)) };
    }
    // The user may have picked a file by hand while the card waited: that one stays.
    if (slot.el.files && slot.el.files.length) return { item: item(slot, '已填', TEXT.hasFile) };
    if (!slot.el.isConnected) return { item: item(slot, '不确定', TEXT.notTaken + '（' + TEXT.gone + '）') };
    var watch = watchSlot(slot.el);
    var put = inject(slot.el, file);
    if (!put.ok) {
      if (watch.observer) watch.observer.disconnect();
      return { item: item(slot, '不确定', TEXT.notTaken + (put.reason ? '（' + put.reason + '）' : '')) };
    }
    var seen = await waitFeedback(file.name, watch);
    return { item: seen ? item(slot, '已填', TEXT.placed) : item(slot, '不确定', TEXT.noFeedback), uploaded: 1 };
  }

  async function run() {
    var slots = scanSlots();
    var wanted = slots.some(function (s) { return s.existing === 0 && classifySlot(s.label, s.accept); });
    if (!wanted) {
      return {
        items: slots.map(function (s) {
          return s.existing > 0 ? item(s, '已填', TEXT.hasFile) : item(s, '需补充', TEXT.manual);
        }),
        uploaded: 0,
      };
    }
    var lib = { list: [], blocked: false };
    try { lib = await listLibrary(); } catch (e) { lib = { list: [], blocked: false }; }
    var items = [];
    var uploaded = 0;
    for (var i = 0; i < slots.length; i++) {
      try {
        var r = await placeOne(slots[i], lib.list, lib.blocked);
        items.push(r.item);
        uploaded += r.uploaded || 0;
      } catch (e) {
        items.push(item(slots[i], '不确定', TEXT.error + errMsg(e).slice(0, 60)));
      }
    }
    return { items: items, uploaded: uploaded };
  }

  // ---- Review rows ------------------------------------------------------------------------------

  function appendReview(items) {
    var panel = document.getElementById(REVIEW_ID);
    var list = arr(items);
    if (!panel || !list.length) return 0;
    var core = window.__zorvelCore;
    var colors = core && core.COLORS && typeof core.COLORS === 'object' ? core.COLORS : OWN_COLORS;
    function rank(s) { var i = STATE_ORDER.indexOf(s); return i < 0 ? STATE_ORDER.length : i; }
    var sorted = list.map(function (it, i) { return { it: it, i: i }; }).sort(function (a, b) {
      return rank(a.it.state) - rank(b.it.state) || a.i - b.i;
    });
    var title = document.createElement('div');
    title.style.cssText = 'font-weight:600;margin:10px 0 2px';
    title.textContent = TEXT.review;
    panel.appendChild(title);
    sorted.forEach(function (x) {
      var it = x.it || {};
      var row = document.createElement('div');
      row.className = 'zorvel-attach-row';
      row.style.cssText = 'padding:3px 0;border-top:1px solid #f1f3f4';
      if (it.needCheck) {
        var star = document.createElement('span');
        star.style.color = colors['不确定'] || OWN_COLORS['不确定'];
        star.textContent = '★ ';
        row.appendChild(star);
      }
      var dot = document.createElement('span');
      dot.style.color = colors[it.state] || colors['未填'] || OWN_COLORS['未填'];
      dot.textContent = '● ';
      row.appendChild(dot);
      var body = document.createElement('span');
      body.textContent = (txt(it.label) || TEXT.noLabel) + ' — ' + txt(it.state) + (it.reason ? '（' + it.reason + '）' : '');
      row.appendChild(body);
      panel.appendChild(row);
    });
    return sorted.length;
  }

  window.__zorvelAttachFill = {
    run: run,
    scanSlots: scanSlots,
    classifySlot: classifySlot,
    fitCheck: fitCheck,
    parseSizeHint: parseSizeHint,
    acceptFits: acceptFits,
    acceptIsImage: acceptIsImage,
    pickDefault: pickDefault,
    fmtSize: fmtSize,
    getMeta: getMeta,
    fetchFile: fetchFile,
    inject: inject,
    confirmUI: confirmUI,
    appendReview: appendReview,
    waitFeedback: waitFeedback,
    watchSlot: watchSlot,
    slotLabel: slotLabel,
    pageLang: pageLang,
  };
})();
