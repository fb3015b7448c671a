import { cls, inUi, ownText } from '../../shared/dom.js';
import {
  ANCESTOR_DEPTH, ARIA_CHECKBOX_TEXT_MAX, CONTROL_TAG_RE, ITEM_LABEL_RE, LABEL_LEAD_STAR_RE, LABEL_NEAR_SEL, LABEL_TRAIL_COLON_RE,
  LABEL_TRAIL_STAR_RE, PLACEHOLDER_CLASS_RE,
} from './tables.js';
import { core } from '../dom.js';
import { holdsInput } from './headings.js';

// ---- Page scan: labels ------------------------------------------------------------------------

export function cleanLabel(t) {
  return t.replace(LABEL_LEAD_STAR_RE, '').replace(LABEL_TRAIL_STAR_RE, '').replace(LABEL_TRAIL_COLON_RE, '').trim();
}

function placeholderLike(text) {
  return !!core().uninformative({ label: text, placeholder: '' });
}

// The bundle's own elements (the review panel, an attachment card) never label a page's field.
// Never a label: a form control itself (a hidden native select's text is its options), nor the
// text inside another control's own label (a radio's or check box's option text: 男, 至今).
function optionText(c) {
  if (CONTROL_TAG_RE.test(c.tagName)) return true;
  var own = c.closest && c.closest('label');
  return !!own && own !== c && holdsInput(own);
}

function labelCandidate(c, e, maxLen) {
  if (!c || inUi(c) || c.contains(e) || holdsInput(c) || PLACEHOLDER_CLASS_RE.test(cls(c)) || optionText(c)) return '';
  var t = ownText(c);
  if (!t || t.length > maxLen || placeholderLike(t)) return '';
  return cleanLabel(t);
}

// The option text of a radio or check box: its enclosing label's, else the text of the element
// drawn right after it (a library that hides the input and draws the box beside it: layui's
// <input type=checkbox title=宣讲会><div class="layui-form-checkbox"><span>宣讲会</span></div>).
export function choiceText(e) {
  var wrap = e.closest('label');
  var wt = wrap ? ownText(wrap) : '';
  if (wt) return wt;
  var next = e.nextElementSibling;
  var nt = next && !holdsInput(next) && !CONTROL_TAG_RE.test(next.tagName) ? ownText(next) : '';
  return nt && nt.length <= 24 ? nt : '';
}

// An ARIA check box's own words: the elements its aria-labelledby names, else its own text when
// short (a longer one is a statement to agree to, named by its block like any field).
function ariaCheckboxText(e) {
  var ids = (e.getAttribute('aria-labelledby') || '').split(/\s+/).filter(Boolean);
  var named = ids.map(function (id) { var n = document.getElementById(id); return n && !inUi(n) ? ownText(n) : ''; }).filter(Boolean).join(' ');
  if (named) return named;
  var t = ownText(e);
  return t.length <= ARIA_CHECKBOX_TEXT_MAX ? t : '';
}

export function labelOf(e) {
  if (e.id) {
    var forLabel = document.querySelector('label[for="' + CSS.escape(e.id) + '"]');
    if (forLabel && !inUi(forLabel)) return ownText(forLabel);
  }
  var aria = (e.getAttribute('aria-label') || '').trim();
  if (aria) return aria;
  if (e.tagName !== 'INPUT' && e.getAttribute('role') === 'checkbox') return ariaCheckboxText(e);
  var type = (e.type || '').toLowerCase();
  if (e.tagName === 'INPUT' && (type === 'checkbox' || type === 'radio')) {
    var wt = choiceText(e);
    if (wt) return wt;
    for (var k = 0, p = e.parentElement; p && k < 3; k++, p = p.parentElement) {
      var pt = ownText(p);
      if (pt) return pt.length <= 24 ? pt : '';
    }
    return '';
  }
  var a = e.parentElement;
  for (var i = 0; a && i < ANCESTOR_DEPTH; i++, a = a.parentElement) {
    for (var j = 0; j < a.children.length; j++) {
      var c = a.children[j];
      if (!ITEM_LABEL_RE.test(cls(c)) || inUi(c) || c.contains(e) || holdsInput(c)) continue;
      var ct = ownText(c);
      if (ct && !placeholderLike(ct)) return cleanLabel(ct);
    }
  }
  a = e.parentElement;
  for (var n = 0; a && n < 7; n++, a = a.parentElement) {
    var near = a.querySelectorAll(LABEL_NEAR_SEL);
    for (var m = 0; m < near.length; m++) {
      var lt = labelCandidate(near[m], e, 24);
      if (lt) return lt;
    }
    var prev = labelCandidate(a.previousElementSibling, e, 24);
    if (prev) return prev;
  }
  return e.getAttribute('placeholder') || '';
}
