import { classHas } from '../../shared/class-words.js';
import { TYPED_TAG_RE, cls, ownText } from '../../shared/dom.js';
import {
  ANCESTOR_DEPTH, CLASS_DATE_DEPTH, CLASS_DATE_FORMATS, DEFAULT_DATE_FORMAT, KIND_CLASS_RULES, LABEL_LEAD_STAR_RE,
  LABEL_TRAIL_COLON_RE, LABEL_TRAIL_STAR_RE, ITEM_LABEL_RE, PLACEHOLDER_CLASS_RE, PLACEHOLDER_DATE_FORMATS, REQUIRED_CLASS_DEPTH, REQUIRED_CLASS_RE, STAR_RE, STYLED_INPUT_TYPES,
} from '../tables/scan.js';
import { core, domDesc, passMemoized } from '../dom.js';

// ---- Page scan: kinds, date formats, required marks ----------------------------------------

export function cleanLabel(t) {
  return t.replace(LABEL_LEAD_STAR_RE, '').replace(LABEL_TRAIL_STAR_RE, '').replace(LABEL_TRAIL_COLON_RE, '').trim();
}

// A widget's own block: the text in it is what the widget shows (a multi-select's picks), no label.
export function widgetBox(box) { return !!box && (!!classKind(cls(box)) || PLACEHOLDER_CLASS_RE.test(cls(box))); }

export function classKind(text) {
  for (var i = 0; i < KIND_CLASS_RULES.length; i++) {
    if (classHas(text, KIND_CLASS_RULES[i].family)) return KIND_CLASS_RULES[i].kind;
  }
  return '';
}

export function kindOf(e) {
  if (e.tagName === 'TEXTAREA') return 'textarea';
  if (e.tagName === 'SELECT') return 'native_select';
  var native = TYPED_TAG_RE.test(e.tagName);
  if (!native && e.getAttribute('role') === 'checkbox') return 'checkbox';
  var type = (e.getAttribute('type') || '').toLowerCase();
  if (STYLED_INPUT_TYPES.indexOf(type) >= 0) return type;
  if (type === 'date' || type === 'month') return 'date';
  var p = e.parentElement;
  var c = [e, p, p && p.parentElement].map(cls).join(' ');
  var byClass = classKind(c);
  if (byClass) return byClass;
  // A control without an input takes no typing: what it holds is picked from its list.
  if (!native || e.getAttribute('role') === 'combobox' || e.readOnly) return 'select_popup';
  return core().isDropdownLike(domDesc(e)) ? 'select_popup' : 'text';
}

export function dateFormatOf(e) {
  var type = (e.getAttribute('type') || '').toLowerCase();
  if (type === 'date') return 'YYYY-MM-DD';
  if (type === 'month') return 'YYYY-MM';
  var ph = e.getAttribute('placeholder') || '';
  return PLACEHOLDER_DATE_FORMATS.some(function (f) { return f.re.test(ph); }) ? placeholderDateFormat(ph) : classDateFormat(e);
}

// A picker whose placeholder says nothing: the precision its widget's class modifier names
// (el-date-editor--date, --month, --year), else year and month.
function classDateFormat(e) {
  for (var a = e, i = 0; a && i < CLASS_DATE_DEPTH; a = a.parentElement, i++) {
    for (var k = 0; k < CLASS_DATE_FORMATS.length; k++) if (CLASS_DATE_FORMATS[k].re.test(cls(a))) return CLASS_DATE_FORMATS[k].fmt;
  }
  return DEFAULT_DATE_FORMAT;
}

export function placeholderDateFormat(ph) {
  for (var i = 0; i < PLACEHOLDER_DATE_FORMATS.length; i++) {
    if (PLACEHOLDER_DATE_FORMATS[i].re.test(ph)) return PLACEHOLDER_DATE_FORMATS[i].fmt;
  }
  return DEFAULT_DATE_FORMAT;
}

function itemLabelChild(a, e) {
  var labels = itemLabelChildren(a);
  for (var j = 0; j < labels.length; j++) {
    if (!labels[j].contains(e)) return labels[j];
  }
  return null;
}

export function isRequired(e, label) {
  if (LABEL_LEAD_STAR_RE.test(label)) return true;
  var a = e.parentElement;
  for (var i = 0; a && i < ANCESTOR_DEPTH; i++, a = a.parentElement) {
    if (i < REQUIRED_CLASS_DEPTH && REQUIRED_CLASS_RE.test(cls(a))) return true;
    var lab = itemLabelChild(a, e);
    if (lab) {
      if (STAR_RE.test(ownText(lab)) || lab.matches('[class*="required"]') || lab.querySelector('[class*="required"]')) return true;
      break;
    }
    if (a.getAttribute('aria-required') === 'true') return true;
  }
  return !!e.required || e.getAttribute('aria-required') === 'true';
}

// The children of a whose class matches the item-label pattern, in order (kept for a pass: a form
// laid out flat has one ancestor with every field's item in it).
export function itemLabelChildren(a) {
  return passMemoized(itemLabelChildren, a, function () {
    return Array.prototype.filter.call(a.children, function (c) { return ITEM_LABEL_RE.test(cls(c)); });
  });
}
