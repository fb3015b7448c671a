import { txt } from '../../shared/text.js';
import { TYPED_TAG_RE, cls } from '../../shared/dom.js';
import { viewRect } from '../../shared/seen.js';
import { STYLED_INPUT_TYPES } from '../tables/scan.js';
import { inputOf } from '../dom.js';
import { ARIA_DIALOG_SEL, BACKSPACE_KEY_CODE, DIALOG_SEL, ENTER_SAFE_CLASS_RE } from '../tables/runner.js';
import { allVisible } from './state.js';
import { clickRefusal } from './click-guard.js';

// ---- JavaScript input ---------------------------------------------------------------------------

function pointerSeq(e) {
  var r = viewRect(e);
  var at = { clientX: r.left + r.width / 2, clientY: r.top + r.height / 2, bubbles: true, cancelable: true, composed: true, button: 0 };
  var P = typeof PointerEvent === 'function' ? PointerEvent : MouseEvent;
  e.dispatchEvent(new P('pointerdown', Object.assign({ pointerId: 1, pointerType: 'mouse', isPrimary: true, buttons: 1 }, at)));
  e.dispatchEvent(new MouseEvent('mousedown', Object.assign({ buttons: 1 }, at)));
  e.dispatchEvent(new P('pointerup', Object.assign({ pointerId: 1, pointerType: 'mouse', isPrimary: true, buttons: 0 }, at)));
  e.dispatchEvent(new MouseEvent('mouseup', Object.assign({ buttons: 0 }, at)));
  e.click();
}

// A synthetic click; false when the guard refused it (nothing was sent then).
export function synthClick(e, allow) {
  if (clickRefusal(e, allow)) return false;
  try { e.focus({ preventScroll: true }); } catch (err) { /* not focusable */ }
  pointerSeq(e);
  return true;
}

// A click that leaves the focus where it is: Ant Design and iView close a panel that loses it.
export function panelClick(e, allow) {
  if (clickRefusal(e, allow)) return false;
  pointerSeq(e);
  return true;
}

function protoSetter(el) {
  var proto = el.tagName === 'TEXTAREA' ? HTMLTextAreaElement.prototype
    : el.tagName === 'SELECT' ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  var d = Object.getOwnPropertyDescriptor(proto, 'value');
  return d && d.set;
}

export function setText(e, text) {
  var el = inputOf(e);
  if (!el) return;
  try { el.focus({ preventScroll: true }); } catch (err) { /* not focusable */ }
  var set = protoSetter(el);
  if (set) set.call(el, text); else el.value = text;
  var ev;
  try { ev = new InputEvent('input', { bubbles: true, data: text, inputType: 'insertText' }); }
  catch (err) { ev = new Event('input', { bubbles: true }); }
  el.dispatchEvent(ev);
  el.dispatchEvent(new Event('change', { bubbles: true }));
}

// Key codes of the characters a date or number is typed with; letters by their capital.
function keyCodeOf(ch) {
  if (/[0-9]/.test(ch)) return ch.charCodeAt(0);
  if (/[a-z]/i.test(ch)) return ch.toUpperCase().charCodeAt(0);
  return KEY_CHAR_CODES[ch] || 0;
}
var KEY_CHAR_CODES = { ' ': 32, '-': 189, '/': 191, '.': 190, ',': 188, ':': 186 };

function sendKey(el, type, key, code) {
  return el.dispatchEvent(new KeyboardEvent(type, {
    key: key, code: key, keyCode: code, which: code, charCode: type === 'keypress' ? key.charCodeAt(0) : 0, bubbles: true, cancelable: true,
  }));
}

function inputEvent(el, type, data) {
  var ev;
  try { ev = new InputEvent('input', { bubbles: true, data: data, inputType: type }); }
  catch (err) { ev = new Event('input', { bubbles: true }); }
  el.dispatchEvent(ev);
}

// Typing as keys: the box is emptied with a Backspace, then every character comes with its
// keydown, keypress, input and keyup, as a keyboard types it. A box whose script reads it on key
// events (a picker that parses its box on keyup into a date of its own) takes the text then; a
// keydown the page cancels puts no character in.
export function typeKeys(e, text) {
  var el = inputOf(e);
  if (!el || !TYPED_TAG_RE.test(el.tagName)) return;
  try { el.focus({ preventScroll: true }); } catch (err) { /* not focusable */ }
  var set = protoSetter(el);
  var put = function (v) { if (set) set.call(el, v); else el.value = v; };
  if (valueOf(el) !== '') {
    if (sendKey(el, 'keydown', 'Backspace', BACKSPACE_KEY_CODE)) { put(''); inputEvent(el, 'deleteContentBackward', null); }
    sendKey(el, 'keyup', 'Backspace', BACKSPACE_KEY_CODE);
  }
  text = txt(text);
  for (var i = 0; i < text.length; i++) {
    var ch = text[i], code = keyCodeOf(ch);
    var go = sendKey(el, 'keydown', ch, code);
    go = sendKey(el, 'keypress', ch, code) && go;
    if (go) { put(valueOf(el) + ch); inputEvent(el, 'insertText', ch); }
    sendKey(el, 'keyup', ch, code);
  }
  el.dispatchEvent(new Event('change', { bubbles: true }));
}

export function valueOf(el) {
  var d = el && Object.getOwnPropertyDescriptor(el.tagName === 'TEXTAREA' ? HTMLTextAreaElement.prototype
    : el.tagName === 'SELECT' ? HTMLSelectElement.prototype : HTMLInputElement.prototype, 'value');
  try { return txt(d && d.get ? d.get.call(el) : el.value); } catch (err) { return txt(el && el.value); }
}

var KEY_CODES = { Enter: 13, Escape: 27, Tab: 9 };
export function keyJS(key) {
  var t = document.activeElement || document.body;
  var code = KEY_CODES[key] || 0;
  ['keydown', 'keypress', 'keyup'].forEach(function (type) {
    t.dispatchEvent(new KeyboardEvent(type, { key: key, code: key, keyCode: code, which: code, bubbles: true, cancelable: true }));
  });
}

function inDialog(e) { return !!(e && e.closest && e.closest(DIALOG_SEL)); }
function ariaDialogOpen() { return allVisible(ARIA_DIALOG_SEL).length > 0; }

export function escapeSafe(e) {
  var at = e || document.activeElement;
  if (inDialog(at) || ariaDialogOpen()) {
    var f = document.activeElement;
    if (f && f !== document.body && f.blur) f.blur();
    return false;
  }
  keyJS('Escape');
  return true;
}

export function enterSafe(e) {
  if (!e) return false;
  if (!e.closest('form') || e.readOnly || e.getAttribute('role') === 'combobox') return true;
  return ENTER_SAFE_CLASS_RE.test(cls(e) + ' ' + cls(e.parentElement));
}

export function pressOutside() {
  ['mousedown', 'mouseup', 'click'].forEach(function (t) {
    document.body.dispatchEvent(new MouseEvent(t, { bubbles: true, cancelable: true, clientX: 1, clientY: 1 }));
  });
}

export function editableInput(e) {
  var el = inputOf(e);
  return el && el.tagName === 'INPUT' && !el.readOnly && !el.disabled &&
    STYLED_INPUT_TYPES.indexOf((el.type || '').toLowerCase()) < 0 ? el : null;
}
