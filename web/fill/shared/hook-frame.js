import { UI_ATTR, rootNode } from './dom.js';
import { ownGlobal } from './globals.js';

// ---- Hook frames ----------------------------------------------------------------------------
// The way to the native side: a request is a hidden frame whose address the client catches before
// it leaves the page.

export var HOOK_PATHNAME = '/__desktop_hook__';
// A frame is removed this long after it was added, whether or not an answer came.
var HOOK_FRAME_MS = 3000;

// Sends one hook request: the query (name-value pairs, "action" first, or their form-encoded text)
// and a fragment that only the client reads, after the injection's token. The frame is hidden and
// unnamed inside a fresh closed shadow root, so page scripts can read neither the address nor the
// token; its host carries the bundle's mark. False when the document has no element to hold it.
export function bridgeIframe(query, fragment) {
  var root = rootNode();
  if (!root) return false;
  var host = document.createElement('div');
  host.setAttribute(UI_ATTR, '1');
  host.style.display = 'none';
  var shadow = host.attachShadow({ mode: 'closed' });
  var frame = document.createElement('iframe');
  frame.style.display = 'none';
  frame.setAttribute(UI_ATTR, '1');
  var token = ownGlobal('__zorvelHookToken');
  if (typeof token !== 'string') token = '';
  var parts = [];
  if (token) parts.push('zt=' + token);
  if (fragment) parts.push(fragment);
  var q = typeof query === 'string' ? query : new URLSearchParams(query).toString();
  frame.src = HOOK_PATHNAME + '?' + q + (parts.length ? '#' + parts.join('&') : '');
  shadow.appendChild(frame);
  root.appendChild(host);
  setTimeout(function () { if (host.parentNode) host.parentNode.removeChild(host); }, HOOK_FRAME_MS);
  return true;
}
