import { inputOf } from '../dom.js';
import { NATIVE_DATE } from './native-date.js';
import { NATIVE_SELECT } from './native-select.js';
import { POPUP_SELECT } from './select.js';
import { NAMED_OPTION } from './named-option.js';
import { RADIO_GROUP, isRadioGroup } from './radio-group.js';
import { DATE_POPUP, isDatePopup } from './date-popup.js';
import { PLAIN_BOX } from './fill.js';
import { SUGGESTION_BOX, isSuggestionBox } from './suggestion-box.js';
import { RANGE_PAIR, isRangePair } from './range-pair.js';
import { PICKER_DATE_BOX, isPickerDateBox } from './date-box.js';

// ---- Which adapter fills a control --------------------------------------------------------------

// An adapter is the fill path of one kind of control, one file each, behind one interface:
//   open(action, e)                 what the pick needs from the control before it starts (optional)
//   pick(action, e, opened)         puts the value in; {ok, method, reason, ...}
//   readBack(action, e, picked)     what the control shows, judged against the value: the answer
//                                   of the action (optional: a pick that reads back as it goes
//                                   answers itself)
//   close(opened)                   lets go of what open took, however the pick ended (optional)
// The op (ops/run.js) has validated the action, found its element and refused a submit-like one
// before any of these runs; the answer goes to the one verification (ops/verify.js) from there.
//
// Rows (kind, test, adapter): the first row whose test holds for the action's element fills it,
// so the more particular kinds stand above the general one of their side.
export const SELECT_KINDS = [
  ['native date', isNativeDate, NATIVE_DATE],
  ['native select', isNativeSelect, NATIVE_SELECT],
  ['named option', isNamedOption, NAMED_OPTION],
  ['radio group', isRadioGroup, RADIO_GROUP],
  ['date popup', isDatePopup, DATE_POPUP],
  ['popup select', always, POPUP_SELECT],
];

export const TEXT_KINDS = [
  ['native date', isNativeDate, NATIVE_DATE],
  ['range pair', isRangePair, RANGE_PAIR],
  ['picker-owned date box', isPickerDateBox, PICKER_DATE_BOX],
  ['suggestion box', isSuggestionBox, SUGGESTION_BOX],
  ['plain box', always, PLAIN_BOX],
];

// The browser's own date or month box.
function isNativeDate(action, e) { return !!nativeDateInput(e); }

function isNativeSelect(action, e) { return e.tagName === 'SELECT'; }

// An option the plan names by its own target, found as it is.
function isNamedOption(action) { return !!action.option; }

function always() { return true; }

// The element's input when it is a browser's own date or month box.
function nativeDateInput(e) {
  var input = inputOf(e);
  return input.tagName === 'INPUT' && /^(date|month)$/i.test(input.type) ? input : null;
}

/** The row of `kinds` that fills the action's element: [kind, test, adapter]. */
function kindRow(kinds, action, e) {
  return kinds.filter(function (row) { return row[1](action, e); })[0];
}

/** Fills the action's element with the adapter of its kind: open, pick, read back, close. */
export async function fillByKind(kinds, action, e) {
  var adapter = kindRow(kinds, action, e)[2];
  var opened = adapter.open ? adapter.open(action, e) : null;
  try {
    var picked = await adapter.pick(action, e, opened);
    return adapter.readBack ? adapter.readBack(action, e, picked) : picked;
  } finally {
    if (adapter.close) adapter.close(opened);
  }
}

/** The name of the kind of control that fills the action's element (a select action's, else a fill's). */
export function controlKind(action, e) {
  return kindRow(action.op === 'select' ? SELECT_KINDS : TEXT_KINDS, action, e)[0];
}
