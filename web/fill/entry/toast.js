import { UI_ATTR, rootNode } from '../shared/dom.js';
import { COLOR_ERR, COLOR_OK, FONT, TOAST_ID, TOAST_MS } from './tables.js';
import { make } from './elements.js';

// ---- Toasts -----------------------------------------------------------------------------------

var toastTimer = null;
export function toast(message, kind) {
  var root = rootNode();
  if (!root) return;
  var el = document.getElementById(TOAST_ID);
  if (!el) {
    el = make('div', {
      position: 'fixed', left: '50%', bottom: '90px', transform: 'translateX(-50%)', zIndex: '2147483647',
      padding: '10px 18px', borderRadius: '10px', color: '#fff', fontSize: '14px', lineHeight: '1.4',
      fontFamily: FONT, boxShadow: '0 4px 16px rgba(0,0,0,.25)', transition: 'opacity .3s',
      maxWidth: '80vw', pointerEvents: 'none',
    });
    el.id = TOAST_ID;
    el.setAttribute(UI_ATTR, '1');
    root.appendChild(el);
  }
  el.textContent = String(message);
  el.setAttribute('data-kind', kind === 'error' ? 'error' : 'ok');
  el.style.background = kind === 'error' ? COLOR_ERR : COLOR_OK;
  el.style.opacity = '1';
  clearTimeout(toastTimer);
  toastTimer = setTimeout(function () { el.style.opacity = '0'; }, TOAST_MS);
}
