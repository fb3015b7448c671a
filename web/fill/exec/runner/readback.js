import { arr, txt } from '../../shared/text.js';
import { TYPED_TAG_RE, cls, inUi, ownText } from '../../shared/dom.js';
import { ITEM_BOUND_RE } from '../tables/scan.js';
import { bareChoiceText } from '../scan/labels.js';
import { find, inputOf } from '../dom.js';
import { CHECKED_CLASS_RE, DISPLAY_HOST_CLIMB, DISPLAY_HOST_RE, LABEL_TEXT_SEL, SHOWN_SKIP_SEL } from '../tables/runner.js';
import { valueOf } from './input.js';

// ---- Checks and read-back -----------------------------------------------------------------------

export function checkVerify(spec) {
  if (!spec) return null;
  try {
    if (typeof spec.fn === 'function') return !!spec.fn();
    if (spec.expr != null) {
      var v = (0, eval)(String(spec.expr));
      if (typeof v === 'string') { var o = JSON.parse(v); return !!(o && o.ok); }
      return !!v;
    }
    if (spec.exists) return !!find(spec.exists);
    if (spec.text) {
      var e = find(spec.text.target);
      return !!e && ownText(e).indexOf(txt(spec.text.contains)) >= 0;
    }
  } catch (err) { return false; }
  return null;
}

export function outsideUi(node) {
  var e = node && node.nodeType === 1 ? node : node && node.parentElement;
  return !!e && !inUi(e);
}

export function changeProbe() {
  var changed = false;
  var mo = new MutationObserver(function (list) {
    if (!changed && list.some(function (m) { return outsideUi(m.target); })) changed = true;
  });
  mo.observe(document.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
  return function stop() {
    var rest = mo.takeRecords();
    if (!changed && rest.some(function (m) { return outsideUi(m.target); })) changed = true;
    mo.disconnect();
    return changed;
  };
}

export function displayOf(e, bare) {
  if (!e) return '';
  var host = null;
  var a = e;
  for (var i = 0; a && a !== document.body && i < DISPLAY_HOST_CLIMB; i++, a = a.parentElement) {
    var c = cls(a);
    if (ITEM_BOUND_RE.test(c)) { if (!host) host = a; break; }
    if (!TYPED_TAG_RE.test(a.tagName) && DISPLAY_HOST_RE.test(c)) host = a;
  }
  if (!host) host = e.parentElement || e;
  var el = inputOf(e);
  var parts = [TYPED_TAG_RE.test(el.tagName) ? valueOf(el) : '', host === el ? '' : shownText(host, bare ? el : null)];
  return parts.map(function (s) { return s.trim(); }).filter(Boolean).join(' ');
}

/**
 * What a control shows as its value: displayOf without the texts of the labels and hints in its
 * block (a label 毕业院校（如：浙江大学） holds a value the control may not hold at all).
 */
export function choiceOf(e) { return displayOf(e, true); }

// What a person sees of an element's text: its rendered text, without what a list open inside it
// shows; nothing when it is not rendered. (Its text content would also read the options of a
// closed menu that a cascader or select keeps inside itself.) Given the control, also without the
// labels beside it (those that do not hold it).
export function shownText(e, control) {
  if (!e || !e.getClientRects || !e.getClientRects().length) return '';
  var t = txt(e.innerText);
  var skip = arr(e.querySelectorAll(SHOWN_SKIP_SEL));
  if (control) {
    skip = skip.concat(arr(e.querySelectorAll(LABEL_TEXT_SEL)).filter(function (m) {
      return !m.contains(control) && !control.contains(m) && !inPicker(m, e);
    }));
  }
  skip.forEach(function (m) {
    if (!m.getClientRects().length) return;
    var mt = txt(m.innerText).trim();
    if (mt) t = t.replace(mt, ' ');
  });
  return t.replace(/\s+/g, ' ').trim();
}

// Whether an element lies inside a picker's own drawing (a cascader's label of the chosen path),
// up to and including the block read.
function inPicker(m, block) {
  for (var a = m; a; a = a.parentElement) {
    if (a !== m && DISPLAY_HOST_RE.test(cls(a))) return true;
    if (a === block) break;
  }
  return false;
}

function labelText(e) { return bareChoiceText(e) || ownText(e.closest('label') || e.parentElement || e); }

export function radioChecked(host) {
  if (!host) return '';
  var r = arr(host.querySelectorAll('input[type=radio]')).filter(function (x) { return x.checked; })[0];
  if (r) return labelText(r);
  var c = arr(host.querySelectorAll('*')).filter(function (x) {
    return CHECKED_CLASS_RE.test(cls(x)) || x.getAttribute('aria-checked') === 'true';
  })[0];
  return c ? ownText(c.closest('label') || c) : '';
}

export function verifySaysFalse(action) { return checkVerify(action.verify) === false; }
