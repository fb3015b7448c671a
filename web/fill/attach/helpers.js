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
