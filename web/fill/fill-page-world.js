// fill-page-world: the fill's small part in the employer page's own script world. The bundle runs
// in a world of its own, where replacing `alert` or `window.open` changes only the bundle's own
// globals; the page's functions live here. This script replaces the page's alert, confirm and prompt
// (no page dialog ever blocks the tab, and its text stays visible) and window.open, and watches the
// clicks on _blank links (a new window becomes a tab of the client).
//
// It holds nothing private: no profile, no hook token, nothing of the bundle. Whatever it does, the
// page could do itself: it tells the bundle about a dialog with a DOM event that the page can send
// too, and the bundle takes from such an event only a text to show (a toast, a row under the review
// panel); it asks for a tab with the same "open-tab" hook any page may send. During a fill (the
// bundle marks the document element while one runs) a confirm answers false: the fill never agrees
// to anything on the user's behalf.
(function () {
  'use strict';

  var DIALOG_EVENT = 'zorvel-page-dialog';
  var FILLING_ATTR = 'data-zorvel-filling';
  var UI_ATTR = 'data-zorvel-ui';
  var HOOK_PATH = '/__desktop_hook__?';
  var HOOK_REMOVE_MS = 3000;

  // The platform's own functions, taken before any page script can replace them.
  var win = window;
  var doc = document;
  var Custom = win.CustomEvent;
  var dispatch = win.EventTarget.prototype.dispatchEvent;
  var getAttr = win.Element.prototype.getAttribute;
  var attachShadow = win.Element.prototype.attachShadow;
  var Url = win.URL;
  var Params = win.URLSearchParams;
  var log = win.console && win.console.log;
  var later = win.setTimeout;

  function text(v) {
    try { return v == null ? '' : String(v); } catch (e) { return ''; }
  }

  function filling() {
    var root = doc.documentElement;
    return !!root && getAttr.call(root, FILLING_ATTR) === '1';
  }

  // The bundle takes the event by cancelling it; without the bundle the text goes to the console.
  function tell(kind, message) {
    var t = text(message);
    var taken = false;
    try {
      taken = !dispatch.call(doc, new Custom(DIALOG_EVENT, { detail: kind + '\n' + t, cancelable: true }));
    } catch (e) { taken = false; }
    if (!taken && log) {
      try { log.call(win.console, t); } catch (e) { /* nothing left to show it with */ }
    }
  }

  // Only web addresses become tabs; anything else opens nothing.
  function webAddress(url) {
    try {
      var u = new Url(text(url), doc.location.href);
      return u.protocol === 'http:' || u.protocol === 'https:' ? u.href : null;
    } catch (e) {
      return null;
    }
  }

  // The hook frame sits in a closed shadow root under a host marked as the fill's own (the page's
  // frame list and the fill's scans stay as they were) and carries no name.
  function openTab(url) {
    var href = webAddress(url);
    var root = doc.documentElement || doc.body;
    if (!href || !root) return;
    var host = doc.createElement('div');
    host.setAttribute(UI_ATTR, '1');
    host.style.display = 'none';
    var shadow = attachShadow.call(host, { mode: 'closed' });
    var frame = doc.createElement('iframe');
    frame.style.display = 'none';
    frame.src = HOOK_PATH + new Params({ action: 'open-tab', url: href }).toString();
    shadow.appendChild(frame);
    root.appendChild(host);
    later(function () { if (host.parentNode) host.parentNode.removeChild(host); }, HOOK_REMOVE_MS);
  }

  win.alert = function (message) {
    tell('alert', message);
  };
  win.confirm = function (message) {
    var during = filling();
    tell('confirm', message);
    return !during;
  };
  win.prompt = function (message, def) {
    tell('prompt', message);
    return def == null ? '' : text(def);
  };
  win.open = function (url) {
    if (url != null && text(url) !== '') openTab(url);
    return null;
  };

  // A click on (or inside) a link whose target is _blank, in any case, opens the link as a tab and
  // goes no further: the page's own handlers of that click do not run. Watched on the window in the
  // capture phase, registered before any page script, so it comes first.
  win.addEventListener('click', function (ev) {
    var t = ev.target;
    var a = t && t.closest ? t.closest('a[href]') : null;
    if (!a || text(a.getAttribute('target')).toLowerCase() !== '_blank' || !a.getAttribute('href')) return;
    ev.preventDefault();
    ev.stopPropagation();
    ev.stopImmediatePropagation();
    openTab(a.href);
  }, true);
})();
