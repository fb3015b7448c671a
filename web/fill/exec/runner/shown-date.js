import { arr, txt } from '../../shared/text.js';
import { VALUE_TAG_RE, cls } from '../../shared/dom.js';
import { OWN_BLOCK_CLIMB, YEAR_MONTH_MARK_RE } from '../tables/runner.js';
import { ITEM_BOUND_RE } from '../tables/scan.js';
import { core, inputOf } from '../dom.js';
import { shownText } from './readback.js';
import { DATE_REF_SEGS, FIRST_DATE_RE, numsOf } from '../tables/dates.js';
import { valueOf } from './input.js';

// ---- What a date control shows ----------------------------------------------------------------

function inputsIn(e) {
  return arr(e.querySelectorAll('input:not([type=hidden]),textarea,select')).length;
}

// The control's own block: never its form item, whose label text (2023届毕业时间) would add
// numbers the control does not show.
function ownBlock(el) {
  var block = el;
  for (var a = el.parentElement, i = 0; a && a !== document.body && i < OWN_BLOCK_CLIMB; i++, a = a.parentElement) {
    if (inputsIn(a) > 1 || ITEM_BOUND_RE.test(cls(a)) || a.querySelector('label,[class*="label"]')) break;
    block = a;
  }
  return block;
}

export function ownDisplay(e) {
  if (!e) return '';
  var el = inputOf(e);
  var block = ownBlock(el);
  var parts = [VALUE_TAG_RE.test(el.tagName) ? valueOf(el) : '', block === el ? '' : shownText(block)];
  return parts.map(function (s) { return s.trim(); }).filter(Boolean).join(' ');
}

export function dateShownOk(expected, shown) {
  var E = numsOf(expected), S = numsOf(shown);
  if (!E.length || !S.length) return false;
  if (E.length === 1) {
    if (S.length === 1) return S[0] === E[0];
    if (S.length === 2 && YEAR_MONTH_MARK_RE.test(txt(shown))) return false;
    return S.every(function (n) { return n === E[0]; });
  }
  if (S.length < E.length) return false;
  // A first shown date finer than the value (2002-03-01 for 2002-03) holds a part the profile
  // does not have: an invented day is no match.
  var first = FIRST_DATE_RE.exec(txt(shown));
  if (first && first.slice(1).filter(function (x) { return x != null; }).length > E.length) return false;
  return E.every(function (n, i) { return S[i] === n; });
}

export function isDateLike(action) {
  if (!action) return false;
  if (action.kind === 'date') return true;
  if (txt(action.transform).indexOf('date:') === 0) return true;
  var ref = txt(action.source_ref);
  var seg = ref.slice(ref.lastIndexOf('.') + 1);
  if (DATE_REF_SEGS.indexOf(ref) >= 0 || DATE_REF_SEGS.indexOf(seg) >= 0) return true;
  return core().isDateValue(txt(action.value));
}
