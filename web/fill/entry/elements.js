// ---- Small helpers ----------------------------------------------------------------------------

export function styleOf(el, css) { Object.keys(css).forEach(function (k) { el.style[k] = css[k]; }); return el; }
export function make(tag, css, text) {
  var el = document.createElement(tag);
  if (css) styleOf(el, css);
  if (text != null) el.textContent = String(text);
  return el;
}
