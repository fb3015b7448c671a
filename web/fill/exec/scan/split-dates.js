import { cls } from '../../shared/dom.js';
import { ITEM_BOUND_RE, SPLIT_DATE_CLIMB, SPLIT_UNCOUNTED_TYPES } from '../tables/scan.js';

// ---- Date controls: split boxes -------------------------------------------------------------

// A control whose form item holds two or more inputs is a year/month/day split; a control with no
// form item found counts as split.
export function isSplitDate(input) {
  var a = input && input.parentElement;
  for (var i = 0; a && a !== document.body && i < SPLIT_DATE_CLIMB; i++, a = a.parentElement) {
    if (!ITEM_BOUND_RE.test(cls(a))) continue;
    var n = 0;
    a.querySelectorAll('select,input').forEach(function (x) {
      if (x.tagName === 'SELECT' || SPLIT_UNCOUNTED_TYPES.indexOf((x.type || '').toLowerCase()) < 0) n++;
    });
    return n >= 2;
  }
  return true;
}
