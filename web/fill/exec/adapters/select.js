import { txt } from '../../shared/text.js';
import { CASCADER_SEL, WAIT } from '../tables/runner.js';
import { popupOptions, visibleSet } from '../runner/options.js';
import { clickStep } from '../runner/steps.js';
import { layerWatch } from '../runner/layers.js';
import { MULTI_SELECT, isMultiSelect, optionsShown } from './multi.js';
import { CASCADER, isCascader } from './cascader.js';
import { pickLevel, popupAnswer, popupLevels } from './level.js';

// Past the open of a popup select, once its options show: the kinds told apart by what the open
// showed, rows (kind, test, adapter) as in kinds.js, each adapter's pick given what the levels of
// the popup share (level.js). `named`: the action or the element named a cascader before the open.
// A popup of none of them is picked as a list of one level (selectPopup).
export const OPENED_KINDS = [
  ['multi-select', function (action, e, before) { return isMultiSelect(e, before); }, MULTI_SELECT],
  // Only a cascader is picked level by level: a plain select's option may itself hold a "/"
  // (硕士/研究生), and split it would look for an option that does not exist. A control without a
  // cascader class whose popup turns out to be one (Vant's field opening a van-cascader) is one too.
  ['cascader', function (action, e, before, named) {
    return named || popupOptions(before, e).some(function (o) { return !!o.closest(CASCADER_SEL); });
  }, CASCADER],
];

/** The row of OPENED_KINDS for what the open of the action's element showed, or undefined. */
export function openedKind(action, e, before, named) {
  var was = named === undefined ? isCascader(action, e) : named;
  return OPENED_KINDS.filter(function (row) { return row[1](action, e, before, was); })[0];
}

// The adapter of a popup select, with a watch over what its open brings up (an option layer of the
// page's own) for as long as it runs. Opened by a click; a multi-select and a cascader are told
// apart by what the open showed; a plain list is picked as one level, where an option layer of
// the page's own and a control that filters what is typed look for the option in their ways.
export const POPUP_SELECT = {
  open: function (action, e) { return layerWatch(e); },
  pick: function (action, e, watch) { return selectPopup(action, e, watch); },
  close: function (watch) { watch.stop(); },
};

async function selectPopup(action, e, watch) {
  var value = txt(action.value);
  var named = isCascader(action, e);
  var before = visibleSet(e);
  var lv = popupLevels(action, e, watch, before);
  var opened = await clickStep(e, { expr: '1' }, WAIT.open);
  if (!opened.ok) return { ok: false, method: opened.method, reason: opened.reason };
  await optionsShown(before, e, watch);
  var shown = openedKind(action, e, before, named);
  if (shown) return shown[2].pick(action, e, lv);
  var took = await pickLevel(lv, value, true, null);
  if (!took.ok) return took;
  return popupAnswer(lv, took.text, value);
}
