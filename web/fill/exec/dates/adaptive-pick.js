import { txt } from '../../shared/text.js';
import { waitUntil } from '../../shared/dom.js';
import { core, find, inputOf } from '../dom.js';
import { WAIT } from '../tables/runner.js';
import { currentProfile, rawProfileRef } from '../runner/state.js';
import { dateShownOk, ownDisplay } from '../runner/shown-date.js';
import { blurAndSettle, popupOptions } from '../runner/options.js';
import { RANGE_START_REF_RE, SHOWN_DATE_RE, numsOf } from '../tables/dates.js';
import { datePartsOf } from './parts.js';
import { clearPick } from './shown.js';
import { datePanels, unitsOf } from './panels.js';
import { panelPick } from './panel-pick.js';
import { closePanels, genericPick, rangeOf } from './generic-pick.js';
import { valueOf } from '../runner/input.js';

// ---- Adaptive pick ------------------------------------------------------------------------------

function controlOf(action, el) {
  return find(action.target) || find({ wid: action.fieldId }) || el;
}

async function failCleared(action, el, reason, method) {
  var cleared = await clearPick(controlOf(action, el));
  return { ok: false, method: method, reason: reason + (cleared ? '（已清空）' : ''), cleared: cleared };
}

// opt.panelOnly: only a date panel is picked; the generic pick over lists does not run.
export async function dateAdaptivePick(el, action, preOpen, opt) {
  var spec = datePartsOf(action, el);
  if (!spec) return { ok: false, method: 'js', reason: '日期值解析不出年月日' };
  await waitUntil(function () { return datePanels(el).length > 0 || popupOptions(preOpen, el).length > 0; }, WAIT.popupGrace, WAIT.popupPoll);
  var r = await panelPick(el, spec.nums, spec.parts);
  var method = 'js';
  var g = null;
  if (r && !r.ok) {
    await closePanels(el);
    return failCleared(action, el, r.reason, r.method);
  }
  if (r) {
    method = r.method;
    var input = inputOf(el);
    var ref = txt(action.source_ref);
    // A range: two inputs of which this is the first, or one input whose panel still shows two
    // calendars after the start was picked (iView's date ranges).
    var open = datePanels(el)[0];
    var range = rangeOf(input) || (open && unitsOf(open).length >= 2);
    if (range && RANGE_START_REF_RE.test(ref) && open) {
      var end = core().resolveRef(rawProfileRef && Object.keys(rawProfileRef).length ? rawProfileRef : currentProfile,
        ref.replace(RANGE_START_REF_RE, '.end'));
      if (core().isDateValue(end)) {
        var r2 = await panelPick(el, numsOf(end).slice(0, spec.parts.length), spec.parts);
        if (r2 && r2.method === 'native') method = 'native';
      }
    }
    // Whatever the range end did, no panel stays open waiting for it.
    await closePanels(el);
  } else if (opt && opt.panelOnly) {
    await closePanels(el);
    return { ok: false, method: method, reason: '认不出日期面板当前视图' };
  } else {
    g = await genericPick(el, action, spec, preOpen);
    method = g.method;
    if (!g.ok) return { ok: false, method: method, reason: g.reason };
  }
  var ctl = controlOf(action, el);
  var ci = inputOf(ctl);
  await blurAndSettle(ci);
  var shown = valueOf(ci) || ownDisplay(ctl);
  var value = txt(action.value);
  // A control that took fewer parts than the value has holds the ones it took.
  if (g && g.parts != null && g.parts < spec.parts.length) value = spec.nums.slice(0, g.parts).join('-');
  var match = dateShownOk(value, shown) || (numsOf(value).length === 3 && dateShownOk(value.slice(0, 7), shown));
  if (!match) {
    var cleared = await clearPick(ctl);
    return {
      ok: false, method: method, cleared: cleared,
      reason: '日期回读对不上（显示「' + shown + '」' + (cleared ? '，已清空' : '，请手动改') + '）',
    };
  }
  var field = action.field || {};
  // One input showing both ends of a range (2019-09-01 - 2023-06-30) is checked by its start.
  var first = numsOf(shown).length > numsOf(value).length ? SHOWN_DATE_RE.exec(shown) : null;
  var complaint = core().formatCheck(field, action.source_ref, first ? first[0] : shown, field.options);
  if (complaint) return { ok: false, method: method, reason: 'format:' + complaint + '（请手动改）' };
  return { ok: true, method: method, reason: '' };
}
