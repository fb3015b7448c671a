// End-to-end builds only (scripts/build-e2e embeds it): a test script that the client adds to the
// fill world of employer tabs right after the fill bundle. In a document that carries
// <meta name="zorvel-e2e-probe" content="<fp>"> it speaks to the native side as the bundle's hook
// bridge does: it waits for the hook token of the client's latest injection, sends an "ai-plan" plan
// request, stores the plan it got with a cache-put, asks for the same plan again, then sends one
// "native" request, each from a hidden iframe in a fresh closed shadow root
// with the token in the fragment, and posts what the world received (the replies, the profile, the
// world's view of its own globals) to /probe-report on the page's own server. With
// <meta name="zorvel-e2e-attach"> it watches the attachment placement instead (see below).
(function () {
  'use strict';
  if (window.__zorvelE2eProbe) return;
  window.__zorvelE2eProbe = true;

  function report(kind, value) {
    fetch('/probe-report', { method: 'POST', body: JSON.stringify({ kind: kind, value: value }) });
  }

  // One hook: a fresh host on <html> with a closed root, an unnamed iframe, both gone in the same task.
  function hook(query, fragment) {
    var host = document.createElement('div');
    var root = host.attachShadow({ mode: 'closed' });
    document.documentElement.appendChild(host);
    var frame = document.createElement('iframe');
    frame.style.display = 'none';
    frame.src = '/__desktop_hook__?' + query + '#zt=' + window.__zorvelHookToken +
      (fragment == null ? '' : '&' + fragment);
    root.appendChild(frame);
    frame.remove();
    host.remove();
  }

  // Benchmark mode (data-bench="N" on the meta): live plan requests up to the plan window, then N
  // cache hits, one after another; each round trip is reported, hook to callback.
  function bench(meta, rounds) {
    var fp = meta.getAttribute('content');
    var live = 19;  // the plan window admits 20 in ten minutes; one is left for a rerun
    var request = {
      op: 'plan', host: location.hostname, fp: fp, nocache: true,
      outline: { fields: [{ id: 'f1', label: '姓名' }], buttons: [] }, schema: { name: 'text' },
    };
    var times = { live: [], hit: [] };
    var n = 0, started = 0, plan = null;
    function send(id, body) { started = performance.now(); hook('action=ai-plan&id=' + id, encodeURIComponent(JSON.stringify(body))); }
    window.__zorvelAiDone = function (id, reply) {
      var t = performance.now() - started;
      if (id === 1) { times.live.push(t); plan = JSON.parse(reply.text); }
      if (id === 2) times.hit.push(t);
      if (id === 1 && times.live.length < live) return send(1, request);
      if (id === 1) {
        var put = JSON.parse(JSON.stringify(request));
        put.op = 'cache-put'; put.plan = plan; delete put.nocache;
        return send(3, put);
      }
      var hit = JSON.parse(JSON.stringify(request));
      delete hit.nocache;
      if (id === 3 || (id === 2 && ++n < rounds)) return send(2, hit);
      report('bench', times);
    };
    send(1, request);
  }

  function start() {
    var meta = document.querySelector('meta[name="zorvel-e2e-probe"]');
    if (!meta) return;
    if (meta.hasAttribute('data-bench')) {
      (function whenToken() {
        if (!window.__zorvelHookToken) return setTimeout(whenToken, 50);
        bench(meta, Number(meta.getAttribute('data-bench')));
      })();
      return;
    }
    var fp = meta.getAttribute('content');
    var request = {
      op: 'plan', host: location.hostname, fp: fp,
      outline: { fields: [{ id: 'f1', label: '姓名 ' + fp }], buttons: [] },
      schema: { name: 'text' },
    };
    var payload = encodeURIComponent(JSON.stringify(request));
    var ownSetter = window.__zorvelSetProfile;
    window.__zorvelSetProfile = function (p) {
      report('profile', p);
      if (ownSetter) return ownSetter.apply(this, arguments);
    };
    var ownAiDone = window.__zorvelAiDone;
    var sent = {};
    window.__zorvelAiDone = function (id, reply) {
      report('ai', { id: id, reply: reply, t: performance.now() - (sent[id] || 0) });
      if (id === 1 && reply.ok) {
        var put = JSON.parse(JSON.stringify(request));
        put.op = 'cache-put';
        put.plan = JSON.parse(reply.text);
        put.model = reply.model;
        hook('action=ai-plan&id=4', encodeURIComponent(JSON.stringify(put)));
      }
      if (id === 4) { sent[2] = performance.now(); hook('action=ai-plan&id=2', payload); }
      if (id === 2) hook('action=native&id=3&op=key&key=Tab');
      if (ownAiDone) return ownAiDone.apply(this, arguments);
    };
    var ownNativeDone = window.__zorvelNativeDone;
    window.__zorvelNativeDone = function (id, ok, msg) {
      report('native', { id: id, ok: ok, msg: msg });
      if (ownNativeDone) return ownNativeDone.apply(this, arguments);
    };
    var waited = 0;
    (function whenToken() {
      if (!window.__zorvelHookToken) {
        if ((waited += 50) < 15000) setTimeout(whenToken, 50);
        return;
      }
      report('world', {
        core: typeof window.__zorvelCore, fill: window.__ZORVEL_FILL__ === true,
        aiOn: window.__zorvelAiOn, pageGlobal: typeof window.__hostilePage,
      });
      sent[1] = performance.now();
      hook('action=ai-plan&id=1', payload);
    })();
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();

  // ---- Attachment placement: <meta name="zorvel-e2e-attach" content="card|watch|run|bench"> ----------
  //
  // The card lives in a closed shadow root that the bundle creates in this world. The probe runs at
  // document start, before any card exists, so it can keep the roots this world creates and find the
  // card's buttons for the test's real clicks ("card"). "card" and "watch" report every attachment
  // callback this world receives (how many bytes, never the bytes); "watch" marks a tab that never
  // asked for an attachment, so that any callback there is an answer to someone else's request.
  // "run" runs the placement at once (no fill before it) and reports its items.
// "bench" reads one attachment through the bundle's own read-out, then fetches the same bytes
  // from the page's server, and reports both times.
  var roots = [];
  // The bundle fills a root before it puts the host into the page, in one task: a host that is not
  // in the page a few seconds after its root was made belongs to a hook that is gone, or to a card
  // that was answered.
  function liveRoots() {
    var now = Date.now();
    roots = roots.filter(function (r) { return r.host.isConnected || now - r.at < 5000; });
    return roots;
  }
  var ownAttachShadow = Element.prototype.attachShadow;
  Element.prototype.attachShadow = function (init) {
    var root = ownAttachShadow.call(this, init);
    liveRoots().push({ host: this, root: root, at: Date.now() });
    return root;
  };

  function rectOf(el) {
    var r = el.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  }

  // Each callback is numbered as this world received it: the reports are separate requests, which
  // the page's server may take in another order.
  var received = 0;
  function watchCallbacks() {
    // The profile the client hands the tab after its load: a press before it finds nothing to fill.
    var ownSetter = window.__zorvelSetProfile;
    window.__zorvelSetProfile = function () {
      report('profile-given', true);
      if (ownSetter) return ownSetter.apply(this, arguments);
    };
    ['__zorvelAttachMeta', '__zorvelAttachData'].forEach(function (name) {
      var own = window[name];
      window[name] = function (msg) {
        var seen = { name: name, n: ++received };
        if (Array.isArray(msg)) seen.items = msg.length;
        else if (msg && typeof msg === 'object') {
          seen.req = msg.req; seen.seq = msg.seq; seen.last = msg.last; seen.ok = msg.ok; seen.msg = msg.msg;
          seen.b64 = typeof msg.b64 === 'string' ? msg.b64.length : null;
        }
        report('attach-callback', seen);
        if (own) return own.apply(this, arguments);
      };
    });
  }

  // Every card the bundle shows: first a script's clicks on its 用这个上传 (which must do nothing),
  // then, a moment later, where its parts are in the tab's viewport and whether it is still there.
  function watchCards() {
    var done = [];
    setInterval(function () {
      liveRoots().forEach(function (r) {
        if (done.indexOf(r.root) >= 0 || !r.host.isConnected) return;
        var ok = r.root.querySelector('.zv-att-ok');
        if (!ok) return;
        done.push(r.root);
        ok.click();
        ok.dispatchEvent(new MouseEvent('click', { bubbles: true, composed: true, cancelable: true }));
        setTimeout(function () {
          var parts = {};
          ['zv-att-card', 'zv-att-ok', 'zv-att-skip', 'zv-att-close'].forEach(function (cls) {
            var el = r.root.querySelector('.' + cls);
            if (el) parts[cls] = rectOf(el);
          });
          var rows = Array.prototype.map.call(r.root.querySelectorAll('.zv-att-row'), function (row) {
            return { name: row.querySelector('.zv-att-name').textContent, checked: row.querySelector('input').checked };
          });
          var title = r.root.querySelector('.zv-att-title');
          report('card', { connected: r.host.isConnected, parts: parts, rows: rows, title: title && title.textContent });
        }, 1500);
      });
    }, 100);
  }

  async function digest(blob) {
    var sum = await crypto.subtle.digest('SHA-256', await blob.arrayBuffer());
    return Array.prototype.map.call(new Uint8Array(sum), function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
  }

  function pause(ms) { return new Promise(function (r) { setTimeout(r, ms); }); }
  async function tokenGiven() { while (!window.__zorvelHookToken) await pause(50); }

  function benchReadout(meta) {
    var id = meta.getAttribute('data-id');
    var rounds = Number(meta.getAttribute('data-rounds')) || 3;
    var times = [];
    var round = 0;
    function mark(phase) { return fetch('/bench-mark?phase=' + phase + '&round=' + round); }
    // One timed phase, two seconds after the last one, between its marks to the server.
    async function phase(name, fn) {
      await pause(2000);
      await mark(name + '-start');
      var t = performance.now();
      var value = await fn();
      var ms = performance.now() - t;
      await mark(name + '-end');
      return { ms: ms, value: value };
    }
    (async function () {
      await tokenGiven();
      for (round = 0; round < rounds; round++) {
        // Each result is checked and let go before the next phase.
        var file = await phase('readout', function () { return window.__zorvelAttachFill.fetchFile(id); });
        var row = { readout: file.ms, size: file.value.size, sha: await digest(file.value) };
        file = null;
        var blob = await phase('fetch', function () { return fetch('/blob.bin').then(function (r) { return r.blob(); }); });
        row.fetch = blob.ms; row.fetchSize = blob.value.size; row.fetchSha = await digest(blob.value);
        blob = null;
        var buf = await phase('fetchbuf', function () { return fetch('/blob.bin').then(function (r) { return r.arrayBuffer(); }); });
        row.fetchbuf = buf.ms; row.fetchbufSize = buf.value.byteLength;
        buf = null;
        times.push(row);
      }
      report('bench', times);
    })().catch(function (e) { report('bench-error', String(e && e.message || e)); });
  }

  function startAttach() {
    var meta = document.querySelector('meta[name="zorvel-e2e-attach"]');
    if (!meta) return;
    var mode = meta.getAttribute('content');
    if (mode === 'card' || mode === 'watch') {
      watchCallbacks();
      report('attach-watch', { mode: mode });
    }
    if (mode === 'card') watchCards();
    if (mode === 'bench') benchReadout(meta);
    if (mode === 'run') {
      tokenGiven().then(function () { return window.__zorvelAttachFill.run(); })
        .then(function (r) { report('run', r); }, function (e) { report('run-error', String(e && e.message || e)); });
    }
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', startAttach);
  else startAttach();
})();
