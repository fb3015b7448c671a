import { arr, txt } from '../shared/text.js';
import { inUi, ownText } from '../shared/dom.js';
import { BUSY_WORDS, FEEDBACK_EVERY_MS, FEEDBACK_WAIT_MS, TEXT, WALK_UP } from './tables.js';
import { fileInputCount } from './slots.js';

// ---- Placing ----------------------------------------------------------------------------------

// Sets the input's file list and tells the page through "input" and "change". A framework that
// takes the file from the change event and then empties the input (common in upload components)
// has taken it: the input held the file when the event reached the page, and the page's own
// feedback decides the rest.
export function inject(input, file) {
  var carried = false;
  function seen() { carried = !!(input.files && input.files[0] && input.files[0].name === file.name); }
  try {
    var dt = new DataTransfer();
    dt.items.add(file);
    input.files = dt.files;
    if (!(input.files && input.files.length && input.files[0].name === file.name)) {
      return { ok: false, reason: TEXT.listRefused };
    }
    input.addEventListener('change', seen, true);
    try {
      input.dispatchEvent(new Event('input', { bubbles: true }));
      input.dispatchEvent(new Event('change', { bubbles: true }));
    } finally {
      input.removeEventListener('change', seen, true);
    }
  } catch (e) {
    return { ok: false, reason: errMsg(e) };
  }
  var back = input.files && input.files[0];
  if (back) return back.name === file.name ? { ok: true, reason: '' } : { ok: false, reason: TEXT.otherBack };
  return carried ? { ok: true, reason: '', cleared: true } : { ok: false, reason: TEXT.emptyBack };
}

// The part of the page that belongs to one slot: the highest ancestor, at most six up and below
// the body, that holds no other file input (where an upload component shows its list and status).
function slotScope(input) {
  var best = input.parentElement || document.body;
  var anc = input.parentElement;
  for (var i = 0; anc && i < WALK_UP && anc !== document.body; i++, anc = anc.parentElement) {
    if (fileInputCount(anc) > 1) break;
    best = anc;
  }
  return best;
}

// Notes what the slot's part of the page shows before the placement and watches it change.
export function watchSlot(input) {
  var scope = slotScope(input);
  var w = { scope: scope, text: ownText(scope), images: scope.querySelectorAll('img').length, added: 0, observer: null };
  if (typeof MutationObserver === 'function') {
    w.observer = new MutationObserver(function (list) {
      list.forEach(function (m) {
        arr(m.addedNodes).forEach(function (n) {
          if (n.nodeType === 1 && n !== input && !inUi(n) && !(n.matches && n.matches('input[type=file]'))) w.added++;
        });
      });
    });
    w.observer.observe(scope, { childList: true, subtree: true });
  }
  return w;
}

// True once the slot's part of the page shows the placement: the file's name where it was not
// before, a status word it did not show before, more images, or new elements in the upload
// container. A name or picture that was already there counts for nothing.
export function waitFeedback(name, w) {
  function changed() {
    var now = ownText(w.scope);
    if (name && now.indexOf(name) >= 0 && w.text.indexOf(name) < 0) return true;
    if (BUSY_WORDS.some(function (b) { return now.indexOf(b) >= 0 && w.text.indexOf(b) < 0; })) return true;
    if (w.scope.querySelectorAll('img').length > w.images) return true;
    return w.added > 0;
  }
  return new Promise(function (resolve) {
    var waited = 0;
    function done(v) { if (w.observer) w.observer.disconnect(); resolve(v); }
    (function tick() {
      if (changed()) return done(true);
      if (waited >= FEEDBACK_WAIT_MS) return done(false);
      waited += FEEDBACK_EVERY_MS;
      setTimeout(tick, FEEDBACK_EVERY_MS);
    })();
  });
}

export function errMsg(e) { return txt(e && e.message != null ? e.message : e); }
