import { arr, txt } from '../shared/text.js';
import { TYPED_TAG_RE, cls, hiddenByStyle, inUi, ownText, visAnyOpacity } from '../shared/dom.js';
import { CAND_SOURCE, MONTH_VIEW_MIN, OPTION_PANEL_CLASS_RE, OPTION_PANEL_ROLE_RE, PANEL_CLASS_RE, TAG_CLASS_RE, YEAR_ONLY_RE } from './tables.js';
import { dateNumOf } from './values.js';
import { inputIn, isButtonish } from './page.js';
import { classCandidates, findCandidates } from './candidates.js';

// ---- Observation --------------------------------------------------------------------------------

// The selected-item tags of a control, each read by its own direct text (a close mark inside a
// tag is not read).
export function tagEls(root) {
  var out = [];
  arr(root.querySelectorAll('*')).forEach(function (e) {
    if (!TAG_CLASS_RE.test(cls(e)) || !visAnyOpacity(e)) return;
    var own = arr(e.childNodes).filter(function (n) { return n.nodeType === 3; }).map(function (n) { return n.nodeValue; }).join('');
    own = own.replace(/\s+/g, ' ').trim();
    if (own) out.push({ el: e, text: own });
  });
  return out;
}
export function tagsOf(root) { return tagEls(root).map(function (t) { return t.text; }); }

function panelYearOf(root, options) {
  var all = document.querySelectorAll('[class*="popper"],[class*="panel"],[class*="dropdown"],[class*="popup"],[class*="Popper"],[class*="Panel"],[class*="Dropdown"],[class*="Popup"]');
  for (var i = 0; i < all.length; i++) {
    var e = all[i];
    if (root.contains(e) || e.contains(root) || inUi(e) || !visAnyOpacity(e)) continue;
    var m = /(?:19|20)\d{2}/.exec(ownText(e));
    if (m) return { year: Number(m[0]), el: e };
  }
  var years = options.filter(function (o) { return YEAR_ONLY_RE.test(o.text); });
  var months = options.filter(function (o) { var n = dateNumOf(o.text, 'm'); return !YEAR_ONLY_RE.test(o.text) && n != null && n <= 12; });
  if (years.length === 1 && months.length >= MONTH_VIEW_MIN) return { year: dateNumOf(years[0].text, 'y'), el: null };
  return null;
}

// The popup the observed options live in: pagers are looked for there and nowhere else.
function popupOf(root, cands) {
  var first = cands[0] && cands[0].el;
  if (!first) return null;
  for (var a = first.parentElement; a && a !== document.body; a = a.parentElement) {
    if (a.contains(root)) return null;
    if (PANEL_CLASS_RE.test(cls(a)) || OPTION_PANEL_CLASS_RE.test(cls(a)) ||
      OPTION_PANEL_ROLE_RE.test(a.getAttribute('role') || '')) {
      var up = a;
      while (up.parentElement && up.parentElement !== document.body && !up.parentElement.contains(root) &&
        PANEL_CLASS_RE.test(cls(up.parentElement))) up = up.parentElement;
      return up;
    }
  }
  return null;
}

export function observe(root, task, fctx) {
  task = task || {};
  var input = inputIn(root, task);
  var isField = TYPED_TAG_RE.test(input.tagName);
  var shown = arr(root.querySelectorAll('input,textarea')).concat(TYPED_TAG_RE.test(root.tagName) ? [root] : [])
    .filter(function (e) { return !hiddenByStyle(e); }).map(function (e) { return txt(e.value).trim(); });
  if (!TYPED_TAG_RE.test(root.tagName)) shown.push(ownText(root));
  var cands = fctx ? findCandidates(root, fctx.before || null, fctx.added || null) : classCandidates(root);
  var map = {};
  var options = cands.map(function (c, i) {
    var id = 'o' + (i + 1);
    map[id] = c;
    var popup = c.source !== CAND_SOURCE.classNamed;
    return { id: id, text: c.text, popup: popup && !!fctx, btn: isButtonish(c.el) };
  });
  if (fctx) {
    fctx.candMap = map;
    fctx.popup = popupOf(root, cands);
  }
  var py = panelYearOf(root, options);
  if (fctx && py && py.el) fctx.popup = fctx.popup || py.el;
  if (fctx && fctx.popup) fctx.opened = fctx.popup;
  return {
    label: txt(task.label), kind: task.kind,
    inputValue: isField ? txt(input.value) : '',
    shown: shown.filter(Boolean).join(' '),
    tags: tagsOf(root),
    options: options,
    panelYear: py ? py.year : '',
  };
}
