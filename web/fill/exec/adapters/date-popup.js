import { txt } from '../../shared/text.js';
import { inputOf } from '../dom.js';
import { WAIT } from '../tables/runner.js';
import { valueOf } from '../runner/input.js';
import { dateShownOk, isDateLike, ownDisplay } from '../runner/shown-date.js';
import { visibleSet } from '../runner/options.js';
import { clickStep } from '../runner/steps.js';
import { dateAdaptivePick } from '../dates/adaptive-pick.js';

// ---- Date popups --------------------------------------------------------------------------------

// The adapter of a select whose value is a date: a box that opens a date panel of the page's own.
// A box that shows the date already is left as it is; else it is opened by a click and the panel
// is driven to the date (dates/adaptive-pick.js reads it back).
export const DATE_POPUP = { pick: pickDate };

export function isDatePopup(action) { return isDateLike(action); }

async function pickDate(action, e) {
  var value = txt(action.value);
  if (valueOf(inputOf(e)).trim() && dateShownOk(value, ownDisplay(e))) {
    return { ok: true, method: 'js', reason: '', already: true };
  }
  var before = visibleSet(e);
  var opened = await clickStep(e, { expr: '1' }, WAIT.open);
  if (!opened.ok) return { ok: false, method: opened.method, reason: opened.reason };
  return dateAdaptivePick(e, action, before);
}
