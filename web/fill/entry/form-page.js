import { UI_ATTR } from '../shared/dom.js';
import { FILLABLE_SEL, FORM_PATH_WORDS, MIN_FORM_FIELDS, SEARCH_WORDS } from './tables.js';

// ---- Form-page check --------------------------------------------------------------------------

function decodedPath() {
  try { return decodeURIComponent(location.pathname); } catch (e) { return location.pathname; }
}

export function looksLikeForm() {
  var p = decodedPath().toLowerCase();
  if (FORM_PATH_WORDS.some(function (w) { return p.indexOf(w) >= 0; })) return true;
  var n = 0;
  var els = document.querySelectorAll(FILLABLE_SEL);
  for (var i = 0; i < els.length && n < MIN_FORM_FIELDS; i++) {
    var e = els[i];
    if (e.disabled || e.readOnly || (e.closest && e.closest('[' + UI_ATTR + ']'))) continue;
    var clue = [e.id, e.getAttribute('name'), e.getAttribute('placeholder')].join(' ').toLowerCase();
    if (SEARCH_WORDS.some(function (w) { return clue.indexOf(w) >= 0; })) continue;
    n++;
  }
  return n >= MIN_FORM_FIELDS;
}
