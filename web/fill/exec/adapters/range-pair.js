import { txt } from '../../shared/text.js';
import { inputOf } from '../dom.js';
import { enterSafe, keyJS, setText } from '../runner/input.js';
import { isDateLike } from '../runner/shown-date.js';
import { suggestWait, visibleSet } from '../runner/options.js';
import { commitText } from '../runner/commit-text.js';
import { focusPicker, textRange } from '../dates/generic-pick.js';
import { datePanels } from '../dates/panels.js';
import { clearedAnswer, settleTyped, textState } from './fill.js';
import { finishDate } from './date-box.js';

// ---- Range pairs --------------------------------------------------------------------------------

// The adapter of a date range's start, filled with its end as one: the start box of a two-box
// range (its end box gets the end of the same profile entry), or one box that shows both ends
// (typed as start, separator, end). The end box of a pair is left as it is when it shows the end
// already; a range whose profile entry has no end is refused (textRange tells all of these).
export const RANGE_PAIR = { pick: fillRange };

export function isRangePair(action, e) { return isDateLike(action) && !!textRange(inputOf(e), action); }

async function fillRange(action, e) {
  var range = textRange(inputOf(e), action);
  if (range.already) return { ok: true, method: 'js', reason: '', already: true };
  if (range.refuse) return { ok: false, method: 'js', reason: range.refuse };
  var t = textState(action, e, range.one ? range.text : txt(action.value), true);
  var before = visibleSet(t.first);
  await focusPicker(t.first);
  setText(t.first, t.typed);
  // The second box of a two-box range gets the end of the same profile entry before the range's
  // start box loses the focus or its panel closes: a range whose end stays empty is dropped by
  // the library then.
  var pair = range.endInput && range.endInput.isConnected;
  if (pair || action.settleMs != null) await settleTyped(action);
  t.c = pair ? { ok: true, popup: false } : await commitText(t.cur(), t.typed, before, suggestWait(t.cur(), action), datePanels);
  if (t.c.cleared) return clearedAnswer(t);
  if (pair) await typeEnd(action, range);
  return finishDate(t, range, false, false);
}

// The end box of a two-box range: typed, committed, and given Enter where its picker wants it.
async function typeEnd(action, range) {
  var beforeEnd = visibleSet(range.endInput);
  await focusPicker(range.endInput);
  setText(range.endInput, range.end);
  await settleTyped(action);
  // Some range pickers take a typed pair only on Enter in its end box (element-plus); a
  // scripted Enter submits no form, and it is sent only where enterSafe allows it (a picker's box).
  if (enterSafe(range.endInput) && document.activeElement === range.endInput) {
    keyJS('Enter');
    await settleTyped(action);
  }
  await commitText(range.endInput, range.end, beforeEnd, suggestWait(range.endInput, action), datePanels);
}
