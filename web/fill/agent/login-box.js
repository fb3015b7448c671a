// ---- Login boxes --------------------------------------------------------------------------------

function inLoginBox(el) {
  for (var a = el && el.closest ? el.closest(LOGIN_BOX_SEL) : null; a; a = a.parentElement && a.parentElement.closest(LOGIN_BOX_SEL)) {
    if (a.querySelector('input[type=password]')) return true;
    if (LOGIN_WORDS_RE.test(textOf(a) || a.textContent || '')) return true;
  }
  return false;
}
