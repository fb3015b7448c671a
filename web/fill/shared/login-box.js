import { ownText } from './dom.js';

// ---- Login boxes ----------------------------------------------------------------------------
// A login or registration box: a dialog, modal or login block that holds a password input or the
// words of signing in. The fill never types into one and never takes its button for a save.

var LOGIN_BOX_SEL = '[role=dialog],[aria-modal=true],[class*="modal"],[class*="Modal"],[class*="dialog"],' +
  '[class*="Dialog"],[class*="login"],[class*="Login"]';
var LOGIN_WORDS_RE = /登录|注册|验证码|log\s*in|sign\s*in/i;

export function inLoginBox(el) {
  for (var a = el && el.closest ? el.closest(LOGIN_BOX_SEL) : null; a; a = a.parentElement && a.parentElement.closest(LOGIN_BOX_SEL)) {
    if (a.querySelector('input[type=password]')) return true;
    if (LOGIN_WORDS_RE.test(ownText(a) || a.textContent || '')) return true;
  }
  return false;
}
