// Tab-shell script of the main web view: draws the tab strip over the top of the service page,
// turns strip gestures into hook actions, receives tab and window state from the native side, and
// sends the page's popups ("_blank" links, window.open) to the native side as tabs.
//
// It runs as an initialisation script at document start in every document of the main web view,
// before the page's own scripts and possibly before <html> or <body> exist. Everything that needs
// those elements is deferred to DOMContentLoaded when they are missing.
//
// Page text (tab titles, URLs, labels) only ever reaches the DOM through textContent and attributes.
(function () {
  'use strict';

  // Bridge iframes and the page's own frames get no strip.
  var isTop;
  try { isTop = window.self === window.top; } catch (e) { isTop = false; }
  if (!isTop) return;
  // The flags below count only as the values this script and the client set: an element of the page
  // with such an id shows as a global of that name too.
  if (window.__ZORVEL_INJECTED__ === true) return;
  window.__ZORVEL_INJECTED__ = true;

  var STRIP_H = 42;
  var HOOK_PATH = '/__desktop_hook__';
  var BRIDGE_FRAME_LIFE_MS = 3000;
  var CLOSE_DELAY_MS = 190;
  var HELLO_DELAY_MS = 600;
  // On WebKitGTK the font scheme is reachable only in this form (https pages block the
  // http://zvfont.localhost form as mixed content).
  var FONT_URL = 'zvfont://localhost/ZorvelSansSC.woff2';
  var STRIP_BG = '#dee1e6';
  var SVG_NS = 'http://www.w3.org/2000/svg';

  var PLATFORM = detectPlatform();
  var IS_MAC = PLATFORM === 'macos';

  var tabs = { order: [], active: '' };
  var tabsPushed = false;
  var fsState = { fs: false };
  var strip = { bar: null, navBtns: {}, navLive: null, tabEls: new Map(), tabBox: null };
  var tabParts = new WeakMap(); // tab element -> { cap, text, active, closeSent }
  var dragStart = null;

  function detectPlatform() {
    var override = window.__ZORVEL_PLATFORM__;
    if (typeof override === 'string' && override) return override;
    var ua = '';
    try { ua = String(navigator.userAgent || ''); } catch (e) { /* keeps '' */ }
    if (/windows/i.test(ua)) return 'windows';
    if (/mac/i.test(ua)) return 'macos';
    return 'linux';
  }

  function onDomReady(fn) {
    document.addEventListener('DOMContentLoaded', fn, { once: true });
  }

  function root() {
    return document.documentElement;
  }

  // --- Bridge ---------------------------------------------------------------------------------

  // Sends one hook action: a hidden iframe navigating to the hook path of the page's own origin,
  // removed again after a while. Nothing waits for an answer. `pairs` keeps the parameter order.
  function bridge(pairs) {
    var host = root() || document.body;
    if (!host) return;
    var query = new URLSearchParams();
    for (var i = 0; i < pairs.length; i++) query.append(pairs[i][0], String(pairs[i][1]));
    var origin = location.origin && location.origin !== 'null' ? location.origin : '';
    var frame = document.createElement('iframe');
    frame.style.display = 'none';
    frame.setAttribute('data-zorvel-ui', '');
    // The client knows who sent a hook by the request's Referer: sent with the page's origin even
    // when the page's own referrer policy would drop it.
    frame.referrerPolicy = 'origin';
    frame.src = origin + HOOK_PATH + '?' + query.toString();
    host.appendChild(frame);
    setTimeout(function () { frame.remove(); }, BRIDGE_FRAME_LIFE_MS);
  }

  function openTab(url) {
    // An open modal's backdrop would otherwise cover the window once the tab is shown.
    var dialogs = document.querySelectorAll('dialog[open]');
    for (var i = 0; i < dialogs.length; i++) {
      try { dialogs[i].close(); } catch (e) { /* a dialog that will not close stays */ }
    }
    bridge([['action', 'open-tab'], ['url', String(url)]]);
  }

  // --- Document set-up ------------------------------------------------------------------------

  function markPlatform() {
    root().setAttribute('data-zorvel-os', PLATFORM);
  }

  // The built-in face is a single (regular) weight: declaring it for 400 only lets the browser
  // synthesise bold instead of showing bold text at regular weight.
  function fontCss() {
    var os = 'html[data-zorvel-os="' + PLATFORM + '"]';
    return '@font-face{font-family:"Zorvel Sans SC";src:url("' + FONT_URL + '") format("woff2");' +
      'font-weight:400;font-style:normal;font-display:swap}' +
      os + '{--font:"Segoe UI","Zorvel Sans SC","Microsoft YaHei UI","Microsoft YaHei",sans-serif !important}' +
      os + ' body{font-family:var(--font) !important}';
  }

  function addFont() {
    if (document.getElementById('zorvel-font')) return;
    var style = document.createElement('style');
    style.id = 'zorvel-font';
    style.setAttribute('data-zorvel-ui', '');
    style.textContent = fontCss();
    (document.head || root()).appendChild(style);
  }

  function setStripVar() {
    var el = root() || document.body;
    if (el) el.style.setProperty('--zorvel-strip', STRIP_H + 'px');
  }

  if (root()) markPlatform(); else onDomReady(markPlatform);

  // The built-in face is for the non-macOS variants (the client's own platform included).
  if (!IS_MAC && window.__ZORVEL_NO_FONT__ !== true) {
    if (document.head || root()) addFont(); else onDomReady(addFont);
  }

  if (root() || document.body) setStripVar(); else onDomReady(setStripVar);

  // --- Strip ----------------------------------------------------------------------------------

  var STRIP_CSS = [
    '#zorvel-strip{cursor:default}',
    '#zorvel-strip .zorvel-nav{cursor:default}',
    '#zorvel-strip .zorvel-nav:not([data-disabled]){cursor:pointer}',
    '#zorvel-strip .tab{cursor:pointer}',
    '#zorvel-strip .tab:not(.active):hover{background:rgba(0,0,0,.07)}',
    '#zorvel-strip .zorvel-nav:not([data-disabled]):hover{background:rgba(0,0,0,.07);border-radius:50%}',
    '#zorvel-strip .zorvel-caps{display:flex;align-items:center;align-self:stretch;flex-shrink:0}',
    '#zorvel-strip .zorvel-cap{width:46px;height:100%;display:flex;align-items:center;' +
      'justify-content:center;cursor:default;color:#202124}',
    '#zorvel-strip .zorvel-cap:hover{background:rgba(0,0,0,.07)}',
    '#zorvel-strip .zorvel-cap:active{background:rgba(0,0,0,.13)}',
    '#zorvel-strip .zorvel-cap[data-action="win-close"]:hover{background:#c42b1c;color:#fff}',
    '#zorvel-strip .zorvel-cap[data-action="win-close"]:active{background:#da0b00;color:#fff}',
    'html.zorvel-inactive #zorvel-strip .zorvel-cap{color:#8a8a8a}',
    '#zorvel-strip .zorvel-cap svg{width:10px;height:10px;display:block}',
    // As specific as the svg rule above, so that they win over it.
    '#zorvel-strip .zorvel-cap svg.wc-restore{display:none}',
    'html.zorvel-maximized #zorvel-strip .zorvel-cap svg.wc-restore{display:block}',
    'html.zorvel-maximized #zorvel-strip .zorvel-cap svg.wc-max{display:none}',
    // macOS traffic lights
    '#zorvel-strip .zorvel-lights{display:flex;align-items:center;gap:8px;padding:0 10px 0 12px;' +
      'width:52px;flex-shrink:0;overflow:hidden;box-sizing:content-box;' +
      'transition:width .2s ease,padding .2s ease,opacity .2s ease}',
    '@media (prefers-reduced-motion:reduce){#zorvel-strip .zorvel-lights{transition:none}}',
    '#zorvel-strip .zorvel-light{width:12px;height:12px;flex-shrink:0;border-radius:50%;' +
      'box-sizing:border-box;border:.5px solid rgba(0,0,0,.12);display:flex;align-items:center;' +
      'justify-content:center}',
    '#zorvel-strip .zorvel-light[data-action="win-close"]{background:#ff5f57}',
    '#zorvel-strip .zorvel-light[data-action="win-minimize"]{background:#febc2e}',
    '#zorvel-strip .zorvel-light[data-action="win-toggle-max"]{background:#28c840}',
    '#zorvel-strip .zorvel-light svg{width:12px;height:12px;display:block;opacity:0}',
    '#zorvel-strip .zorvel-lights:hover .zorvel-light svg{opacity:1}',
    '#zorvel-strip .wl-exit{display:none}',
    'html.zorvel-fullscreen #zorvel-strip .wl-enter{display:none}',
    'html.zorvel-fullscreen #zorvel-strip .wl-exit{display:inline}',
    'html.zorvel-inactive #zorvel-strip .zorvel-lights:not(:hover) .zorvel-light' +
      '{background:#c9c9cc;border-color:rgba(0,0,0,.08)}',
    'html.zorvel-fullscreen #zorvel-strip .zorvel-light[data-action="win-minimize"]{background:#c9c9cc}',
    'html.zorvel-fullscreen #zorvel-strip .zorvel-light[data-action="win-minimize"] svg{display:none}',
    'html.zorvel-fullscreen #zorvel-strip:not(.zorvel-strip-hover) .zorvel-lights' +
      '{width:0;padding-left:8px;padding-right:0;opacity:0;pointer-events:none}',
  ].join('\n');

  function el(tag, className, style) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (style) node.style.cssText = style;
    return node;
  }

  // Builds an SVG from [tag, attributes] items; static shapes only.
  function svg(viewBox, className, shapes) {
    var node = document.createElementNS(SVG_NS, 'svg');
    node.setAttribute('viewBox', viewBox);
    if (className) node.setAttribute('class', className);
    for (var i = 0; i < shapes.length; i++) {
      var shape = document.createElementNS(SVG_NS, shapes[i][0]);
      var attrs = shapes[i][1];
      for (var name in attrs) shape.setAttribute(name, attrs[name]);
      node.appendChild(shape);
    }
    return node;
  }

  function stroke(d) {
    return ['path', { d: d, fill: 'none', stroke: 'currentColor', 'stroke-width': '1' }];
  }

  function captionButtons() {
    var caps = el('div', 'zorvel-caps');
    var defs = [
      ['win-minimize', [svg('0 0 10 10', '', [stroke('M0.5 5.5h9')])]],
      ['win-toggle-max', [
        svg('0 0 10 10', 'wc-max', [['rect', { x: '0.5', y: '0.5', width: '9', height: '9',
          fill: 'none', stroke: 'currentColor', 'stroke-width': '1' }]]),
        svg('0 0 10 10', 'wc-restore', [
          ['rect', { x: '2.5', y: '0.5', width: '7', height: '7', fill: 'none',
            stroke: 'currentColor', 'stroke-width': '1' }],
          ['rect', { x: '0.5', y: '2.5', width: '7', height: '7', fill: STRIP_BG,
            stroke: 'currentColor', 'stroke-width': '1' }],
        ]),
      ]],
      ['win-close', [svg('0 0 10 10', '', [stroke('M0.5 0.5l9 9M9.5 0.5l-9 9')])]],
    ];
    for (var i = 0; i < defs.length; i++) {
      var button = el('div', 'zorvel-cap');
      button.setAttribute('data-action', defs[i][0]);
      for (var j = 0; j < defs[i][1].length; j++) button.appendChild(defs[i][1][j]);
      caps.appendChild(button);
    }
    return caps;
  }

  function trafficLights() {
    var group = el('div', 'zorvel-lights');
    function line(d, colour, width) {
      return ['path', { d: d, fill: 'none', stroke: colour, 'stroke-width': width, 'stroke-linecap': 'round' }];
    }
    var defs = [
      ['win-close', svg('0 0 12 12', '', [line('M3.6 3.6l4.8 4.8M8.4 3.6l-4.8 4.8', '#4d0000', '1.2')])],
      ['win-minimize', svg('0 0 12 12', '', [line('M2.9 6h6.2', '#995700', '1.3')])],
      ['win-toggle-max', svg('0 0 12 12', '', [
        ['path', { d: 'M3.1 3.1h4.1L3.1 7.2z M8.9 8.9H4.8l4.1-4.1z', fill: '#006500', class: 'wl-enter' }],
        ['path', { d: 'M5.6 5.6V2.2L2.2 5.6z M6.4 6.4v3.4l3.4-3.4z', fill: '#006500', class: 'wl-exit' }],
      ])],
    ];
    for (var i = 0; i < defs.length; i++) {
      var light = el('div', 'zorvel-light');
      light.setAttribute('data-action', defs[i][0]);
      light.appendChild(defs[i][1]);
      group.appendChild(light);
    }
    return group;
  }

  // The strip hangs from <html>, so the page font rule does not reach it: it names the built-in face
  // itself, so that Chinese titles have glyphs where the system has no Chinese font.
  function buildStrip() {
    var bar = el('div', '', 'position:fixed;left:0;right:0;top:0;height:' + STRIP_H + 'px;display:flex;' +
      'align-items:center;background:' + STRIP_BG + ';color:#202124;z-index:2147483647;' +
      'font:' + (IS_MAC ? '14px/1 -apple-system,"PingFang SC",sans-serif'
        : '14px/1 "Segoe UI","Microsoft YaHei","Zorvel Sans SC",sans-serif') +
      ';user-select:none;-webkit-user-select:none');
    bar.id = 'zorvel-strip';
    bar.setAttribute('data-zorvel-ui', '');

    var style = document.createElement('style');
    style.textContent = STRIP_CSS;
    bar.appendChild(style);

    if (IS_MAC) bar.appendChild(trafficLights());

    var nav = el('div', '', 'display:flex;align-items:center;gap:2px;padding:' +
      (IS_MAC ? '0 6px 0 2px' : '0 6px 0 8px'));
    var ops = [['back', '\u2190'], ['forward', '\u2192'], ['reload', '\u21BB']];
    strip.navBtns = {};
    strip.navLive = null;
    for (var i = 0; i < ops.length; i++) {
      var button = el('div', 'zorvel-nav', 'width:28px;height:28px;border-radius:50%;' +
        'display:flex;align-items:center;justify-content:center;text-align:center;' +
        'font:15px/28px -apple-system,sans-serif');
      button.dataset.op = ops[i][0];
      button.textContent = ops[i][1];
      nav.appendChild(button);
      strip.navBtns[ops[i][0]] = button;
    }
    bar.appendChild(nav);

    strip.tabBox = el('div', '', 'display:flex;align-items:center;min-width:0;overflow:hidden');
    bar.appendChild(strip.tabBox);

    bar.appendChild(el('div', 'zorvel-drag', 'flex:1;align-self:stretch'));

    if (!IS_MAC) bar.appendChild(captionButtons());

    bar.addEventListener('mousedown', onStripMouseDown);
    bar.addEventListener('click', onStripClick);
    bar.addEventListener('dblclick', onStripDoubleClick);
    bar.addEventListener('mouseenter', function () { bar.classList.add('zorvel-strip-hover'); });
    bar.addEventListener('mouseleave', function () { bar.classList.remove('zorvel-strip-hover'); });

    strip.bar = bar;
    strip.tabEls = new Map();
    (root() || document.body).appendChild(bar);
  }

  function removeStrip() {
    if (strip.bar) strip.bar.remove();
    strip.bar = null;
    strip.navBtns = {};
    strip.navLive = null;
    strip.tabEls = new Map();
    strip.tabBox = null;
    applyBodyPadding();
  }

  function applyBodyPadding() {
    var body = document.body;
    if (!body) return;
    if (strip.bar) {
      body.style.paddingTop = STRIP_H + 'px';
      setStripVar();
    } else {
      body.style.paddingTop = '';
    }
  }

  function buildTab(label) {
    var tab = el('div', 'tab', 'display:flex;align-items:center;gap:8px;margin:0 0 0 6px;padding:0 12px;' +
      'min-width:90px;max-width:220px;height:36px;border-radius:9px;overflow:hidden;color:#5f6368;' +
      'transition:width .18s ease,margin .18s ease,padding .18s ease,opacity .15s ease');
    tab.dataset.label = label;
    var cap = el('span', '', 'overflow:hidden;text-overflow:ellipsis;white-space:nowrap;' +
      'line-height:20px;padding-bottom:1px');
    tab.appendChild(cap);
    if (label !== 'main') {
      var x = el('span', 'x', 'border-radius:50%;padding:1px 6px;color:#5f6368;font-size:16px;line-height:1');
      x.textContent = '\u00D7';
      tab.appendChild(x);
    }
    tabParts.set(tab, { cap: cap, text: null, active: false, closeSent: false });
    return tab;
  }

  // Undoes the fold of a tab whose close did not happen; its transitions bring it back.
  function unfold(tab, parts) {
    delete tab.dataset.closing;
    parts.closeSent = false;
    var s = tab.style;
    s.flexShrink = '';
    s.width = '';
    s.minWidth = '90px';
    s.margin = '0 0 0 6px';
    s.padding = '0 12px';
    s.opacity = '';
  }

  function captionOf(entry, label) {
    if (label === 'main') return 'Zorvel';
    var title = entry.title == null ? '' : String(entry.title);
    if (title) return title;
    var url = entry.url == null ? '' : String(entry.url);
    if (url.indexOf('https://') === 0) return url.slice(8);
    if (url.indexOf('http://') === 0) return url.slice(7);
    return url;
  }

  // Writes the buttons' mark and colour when their state changes, the first render included (the
  // buttons are built without a colour of their own, and page styles could reach them).
  function renderNav(enabled) {
    if (strip.navLive === enabled) return;
    strip.navLive = enabled;
    for (var op in strip.navBtns) {
      var button = strip.navBtns[op];
      if (enabled) delete button.dataset.disabled;
      else button.dataset.disabled = '1';
      button.style.color = enabled ? '#202124' : '#9aa0a6';
    }
  }

  // Incremental: existing tab elements stay where they are (the node under the pointer keeps its
  // hover state and cursor), new ones join at the end, vanished ones are removed.
  function renderStrip() {
    if (!root()) return;
    var order = tabs && Array.isArray(tabs.order) ? tabs.order : [];
    if (order.length === 0) {
      removeStrip();
      return;
    }
    // A page that rebuilds its document may have taken the strip out; the window buttons live there.
    if (strip.bar && !strip.bar.isConnected) removeStrip();
    if (!strip.bar) buildStrip();
    applyBodyPadding();

    var active = tabs.active == null ? '' : String(tabs.active);
    renderNav(active.indexOf('web-') === 0);

    var listed = new Set();
    for (var i = 0; i < order.length; i++) {
      var entry = order[i];
      if (!entry || typeof entry !== 'object') continue;
      var label = entry.label == null ? '' : String(entry.label);
      listed.add(label);
      var tab = strip.tabEls.get(label);
      if (!tab) {
        tab = buildTab(label);
        strip.tabBox.appendChild(tab);
        strip.tabEls.set(label, tab);
      }
      var parts = tabParts.get(tab);
      if (tab.dataset.closing === '1') {
        // Folding, and "close-tab" not sent yet: left alone. Listed by a push after it was sent, the
        // tab was not closed: it comes back.
        if (!parts.closeSent) continue;
        unfold(tab, parts);
      }
      var isActive = label === active;
      if (parts.active !== isActive) {
        parts.active = isActive;
        tab.classList.toggle('active', isActive);
        tab.style.background = isActive ? '#fff' : '';
        tab.style.color = isActive ? '#202124' : '#5f6368';
      }
      var text = captionOf(entry, label);
      if (parts.text !== text) {
        parts.text = text;
        parts.cap.textContent = text;
      }
    }
    strip.tabEls.forEach(function (tab, label) {
      if (!listed.has(label)) {
        tab.remove();
        strip.tabEls.delete(label);
      }
    });
  }

  function setTabs(list) {
    if (list) {
      tabs = list;
      tabsPushed = true;
    }
    renderStrip();
  }

  // --- Gestures -------------------------------------------------------------------------------

  function targetElement(e) {
    var t = e.target;
    return t && t.nodeType === 1 ? t : t && t.parentElement ? t.parentElement : null;
  }

  function within(e, selector) {
    var t = targetElement(e);
    return t ? t.closest(selector) : null;
  }

  // Like `within`, but only parts of the strip count: the strip hangs off <html>, which the page
  // may give class names such as "tab" of its own.
  function stripPart(e, selector) {
    var found = within(e, selector);
    return found && strip.bar && strip.bar.contains(found) ? found : null;
  }

  // Folds the tab away (its neighbours slide left) and asks for the close once the fold is done.
  function startClose(tab) {
    var label = tab.dataset.label;
    tab.dataset.closing = '1';
    tab.style.width = tab.getBoundingClientRect().width + 'px';
    tab.style.flexShrink = '0';
    void tab.offsetWidth; // commit the fixed width so that the fold below is transitioned from it
    requestAnimationFrame(function () {
      var s = tab.style;
      s.minWidth = '0';
      s.width = '0';
      s.marginLeft = '0';
      s.marginRight = '0';
      s.paddingLeft = '0';
      s.paddingRight = '0';
      s.opacity = '0';
    });
    setTimeout(function () {
      bridge([['action', 'close-tab'], ['label', label]]);
      var parts = tabParts.get(tab);
      if (parts) parts.closeSent = true;
    }, CLOSE_DELAY_MS);
  }

  // Navigation buttons and tabs behave alike in both variants; true when the press was theirs.
  function pressNavOrTab(e) {
    var nav = stripPart(e, '.zorvel-nav');
    if (nav) {
      if (nav.dataset.disabled !== undefined) return true;
      e.preventDefault();
      e.stopPropagation();
      bridge([['action', 'tab-nav'], ['op', nav.dataset.op]]);
      return true;
    }
    var tab = stripPart(e, '.tab');
    if (tab) {
      e.preventDefault();
      e.stopPropagation();
      if (tab.dataset.closing === '1') return true; // already on its way out
      var x = e.target && e.target.classList && e.target.classList.contains('x') ? e.target : null;
      if (x && x.parentElement === tab) startClose(tab);
      else bridge([['action', 'activate-tab'], ['label', tab.dataset.label]]);
      return true;
    }
    return false;
  }

  function onStripMouseDown(e) {
    if (IS_MAC) {
      var light = stripPart(e, '.zorvel-light');
      if (light) {
        e.preventDefault();
        e.stopPropagation();
        var action = light.getAttribute('data-action');
        if (action === 'win-minimize' && fsState.fs) return;
        var params = [['action', action]];
        if (action === 'win-toggle-max' && e.altKey) params.push(['zoom', '1']);
        bridge(params);
        return;
      }
      if (pressNavOrTab(e)) return;
      e.preventDefault();
      if (e.button === 0) bridge([['action', 'win-drag']]);
      return;
    }
    if (stripPart(e, '.zorvel-cap')) {
      // The action goes with the click, so a press never starts a drag here.
      e.preventDefault();
      e.stopPropagation();
      return;
    }
    if (pressNavOrTab(e)) return;
    e.preventDefault();
    if (e.button === 0) dragStart = { x: e.clientX, y: e.clientY };
  }

  function onStripClick(e) {
    var cap = stripPart(e, '.zorvel-cap');
    if (!cap || e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    bridge([['action', cap.getAttribute('data-action')]]);
  }

  function onStripDoubleClick(e) {
    if (stripPart(e, '.tab, .zorvel-light, .zorvel-nav, .zorvel-cap')) return;
    if (fsState.fs) return;
    bridge(IS_MAC ? [['action', 'win-toggle-max'], ['zoom', '1'], ['dbl', '1']]
      : [['action', 'win-toggle-max'], ['dbl', '1']]);
  }

  if (!IS_MAC) {
    // Capture phase: the pointer usually leaves the strip while dragging, and page handlers
    // that stop propagation must not swallow the drag.
    document.addEventListener('mousemove', function (e) {
      if (!dragStart) return;
      if (!(e.buttons & 1)) {
        dragStart = null;
        return;
      }
      var dx = e.clientX - dragStart.x;
      var dy = e.clientY - dragStart.y;
      if (dx * dx + dy * dy >= 9) {
        dragStart = null;
        bridge([['action', 'win-drag']]);
      }
    }, true);
    document.addEventListener('mouseup', function () { dragStart = null; }, true);
  }

  // --- Callbacks for the native side ----------------------------------------------------------

  function setRootClass(name, on) {
    var r = root();
    if (r) r.classList.toggle(name, !!on);
  }

  window.__zorvelSetTabs = setTabs;
  window.__zorvelSetProfile = function (profile) {
    window.__zorvelProfile = profile !== null && typeof profile === 'object' ? profile : {};
  };
  window.__zorvelSetWindowActive = function (active) {
    setRootClass('zorvel-inactive', !active);
  };
  window.__zorvelSetMaximized = function (maximized) {
    setRootClass('zorvel-maximized', maximized);
  };
  window.__zorvelSetFullscreen = function (fullscreen) {
    fsState.fs = !!fullscreen;
    setRootClass('zorvel-fullscreen', fsState.fs);
    applyBodyPadding();
  };

  // --- Campus talks --------------------------------------------------------------------------
  //
  // The native side pulls the talks from the career-centre site and hands new lists to this page,
  // which posts them to its own service under the user's login there and answers with
  // "talks-result"; when the career site wants a login, a banner at the bottom offers to open it.

  // The career site's origin; the build writes the configured one over this literal.
  var CAREER_ORIGIN = 'https://career.zorvel-university.edu.cn';
  var TALKS_IMPORT_PATH = '/api/v1/talks/import';
  var TALKS_BANNER_ID = 'zorvel-talks-login';
  var TALKS_FONTS = '-apple-system,"PingFang SC",sans-serif';
  // The texts, as shown: "浙大宣讲会自动更新需要登录就业网（就业网要求登录时才需要）。
  // 账号信息只留在本机，不会上传。" and the buttons "去登录", "我已登录", "忽略".
  var TALKS_BANNER_TEXT = '\u6d59\u5927\u5ba3\u8bb2\u4f1a\u81ea\u52a8\u66f4\u65b0\u9700\u8981\u767b\u5f55\u5c31\u4e1a\u7f51' +
    '\uff08\u5c31\u4e1a\u7f51\u8981\u6c42\u767b\u5f55\u65f6\u624d\u9700\u8981\uff09\u3002' +
    '\u8d26\u53f7\u4fe1\u606f\u53ea\u7559\u5728\u672c\u673a\uff0c\u4e0d\u4f1a\u4e0a\u4f20\u3002';

  // How the service's reply maps to the answer: a login wanted, a list it already has, a list it
  // took, or anything else.
  function talksStatus(httpStatus, reply) {
    if (httpStatus === 401 || httpStatus === 403) return 'auth';
    if (reply && reply.unchanged) return 'unchanged';
    if (httpStatus >= 200 && httpStatus <= 299 && reply && reply.ok) return 'ok';
    return 'error';
  }

  function talksPush(payload) {
    var p = payload !== null && typeof payload === 'object' ? payload : {};
    var fp = p.fingerprint ? String(p.fingerprint) : '';
    var body = JSON.stringify({
      school: p.school || 'zju',
      raw_records: p.raw_records || [],
      keep_days: p.keep_days || 30,
      use_llm: true,
    });
    // The page's own origin, whatever a <base> element says.
    var origin = location.origin && location.origin !== 'null' ? location.origin : '';
    var answered;
    try {
      answered = fetch(origin + TALKS_IMPORT_PATH, {
        method: 'POST',
        credentials: 'same-origin',
        headers: { 'Content-Type': 'application/json' },
        body: body,
      }).then(function (res) {
        // A body that is not JSON is an error, whatever the status.
        return res.text().then(function (text) { return talksStatus(res.status, JSON.parse(text)); });
      });
    } catch (e) {
      answered = Promise.reject(e);
    }
    answered.catch(function () { return 'error'; }).then(function (status) {
      bridge([['action', 'talks-result'], ['status', status], ['fp', fp]]);
    });
  }

  function talksButton(text, onClick) {
    var button = el('button', '', 'padding:4px 12px;border-radius:8px;border:1px solid #d0d0d0;background:#fff;' +
      'cursor:pointer;font:13px ' + TALKS_FONTS);
    button.type = 'button';
    button.textContent = text;
    button.addEventListener('click', onClick);
    return button;
  }

  function talksNeedLogin(url) {
    if (document.getElementById(TALKS_BANNER_ID)) return;
    var host = root() || document.body;
    if (!host) return;
    var target = url ? String(url) : CAREER_ORIGIN + '/';
    var bar = el('div', '', 'position:fixed;left:0;right:0;bottom:0;z-index:2147483646;display:flex;' +
      'align-items:center;gap:10px;padding:10px 14px;background:#fff4e5;color:#202124;' +
      'border-top:1px solid #f0c36d;font:13px/1.4 ' + TALKS_FONTS);
    bar.id = TALKS_BANNER_ID;
    bar.setAttribute('data-zorvel-ui', '');
    var text = el('span', '', 'flex:1');
    text.textContent = TALKS_BANNER_TEXT;
    bar.appendChild(text);
    bar.appendChild(talksButton('\u53bb\u767b\u5f55', function () { openTab(target); }));
    bar.appendChild(talksButton('\u6211\u5df2\u767b\u5f55', function () {
      bridge([['action', 'talks-login-done']]); // the bar stays until a pull pushes
    }));
    bar.appendChild(talksButton('\u5ffd\u7565', function () { bar.remove(); }));
    host.appendChild(bar);
  }

  function talksLoginDone() {
    var bar = document.getElementById(TALKS_BANNER_ID);
    if (bar) bar.remove();
  }

  window.__zorvelTalksPush = talksPush;
  window.__zorvelTalksNeedLogin = talksNeedLogin;
  window.__zorvelTalksLoginDone = talksLoginDone;

  // --- Links and popups -----------------------------------------------------------------------

  window.open = function (url) {
    if (url) openTab(url);
    return null;
  };

  document.addEventListener('click', function (e) {
    var a = within(e, 'a');
    if (!a) return;
    var target = a.getAttribute('target');
    if (!target || target.toLowerCase() !== '_blank') return;
    var href = typeof a.href === 'string' ? a.href : '';
    if (!href) return;
    e.preventDefault();
    e.stopPropagation();
    openTab(href);
  }, true);

  // --- Hello and the early strip --------------------------------------------------------------

  function sayHello() {
    setTimeout(function () { bridge([['action', 'hello']]); }, HELLO_DELAY_MS);
  }
  window.addEventListener('load', sayHello);
  // A page restored from the back-forward cache fires no load, and its strip shows the tabs of when
  // it was left: ask again.
  window.addEventListener('pageshow', function (e) { if (e.persisted) sayHello(); });

  // The window buttons work before the native side has answered "hello".
  function earlyStrip() {
    if (strip.bar) return;
    if (tabsPushed) {
      renderStrip(); // a push that came before the document had a root element
      return;
    }
    if (location.protocol !== 'http:' && location.protocol !== 'https:') return;
    setTabs({ order: [{ label: 'main', title: '', url: location.href }], active: 'main' });
  }

  if (document.body) {
    earlyStrip();
  } else {
    onDomReady(function () {
      if (fsState.fs) setRootClass('zorvel-fullscreen', true);
      earlyStrip();
      if (strip.bar) applyBodyPadding();
    });
  }
})();
