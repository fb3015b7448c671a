import { txt } from '../../shared/text.js';
import { settleUntil, vis } from '../../shared/dom.js';
import { core } from '../dom.js';
import { REASON } from '../tables/reasons.js';
import { WAIT } from '../tables/runner.js';
import { currentProfile } from '../runner/state.js';
import { escapeSafe } from '../runner/input.js';
import { checkVerify } from '../runner/readback.js';
import { choiceOptionText, panelConfirmOf } from '../runner/options.js';
import { clickStep } from '../runner/steps.js';
import { layerClose, layerConfirmOf } from '../runner/layers.js';

// ---- What the choice adapters share ------------------------------------------------------------
// Radio groups, named options and popup selects all end the same way: one option clicked (and the
// confirm of its panel), then the control read back and the shown value's format checked.

// A radio group: the action's own kind, or the field's, says so.
export function isRadio(action) {
  return action.kind === 'radio' || /radio/.test(txt(action.field && action.field.kind));
}

// Leaving a popup: Escape where that is safe, and the layer the open brought up closed with its
// own cancel (a mask left over would cover the fields below).
export function shutter(e, watch) {
  return async function () {
    escapeSafe(e);
    var roots = watch.roots();
    if (roots.length) { layerClose(roots); await settleUntil(null, WAIT.quiet, WAIT.afterSelect); }
  };
}

// Clicks an option until `check` holds, then the confirm of its panel when it has one (in its
// panel, or `confirmIn`). {ok, method, reason}: the method native once a click needed it.
export async function clickChoice(opt, check, confirm, confirmIn, action, method) {
  var clicked = await clickStep(opt, check, action.after);
  if (!clicked.ok) return { ok: false, method: clicked.method === 'native' ? 'native' : method, reason: clicked.reason || REASON.CLICK_FAILED };
  if (clicked.method === 'native') method = 'native';
  if (confirm) {
    var cf = await clickStep(confirm, { fn: function () { return !confirm.isConnected || !vis(confirm); } }, action.after, { panel: confirmIn });
    if (!cf.ok) return { ok: false, method: method, reason: cf.reason || REASON.CLICK_FAILED };
  }
  return { ok: true, method: method, reason: '' };
}

// One option taken, for the value `part` asked of it: an option whose text differs from it is
// validated again as the value it puts in; on the last level (`last`) the confirm of its panel is
// looked up (and, given the layer roots the open brought up, the confirm of the layer it lies in),
// else its click is checked by the plan's verify or `step.shows(opt, text)`. `step`: {action,
// method, shut, shows, roots}. {ok, method, reason, text}: text the option's, once taken.
export async function takeOption(opt, part, last, step) {
  var optText = choiceOptionText(opt);
  if (optText !== part) {
    var again = core().validateAction(Object.assign({}, step.action, { value: optText, transform: undefined, field: undefined }), currentProfile);
    if (!again.ok) { await step.shut(); return { ok: false, method: step.method, reason: 'option-' + again.reason }; }
  }
  var confirm = last ? panelConfirmOf(opt) : null;
  var confirmIn = true;
  if (last && !confirm && step.roots) {
    var lc = layerConfirmOf(opt, step.roots());
    if (lc) { confirm = lc.el; confirmIn = lc.root; }
  }
  var check = last && !confirm ? step.action.verify || { fn: step.shows(opt, optText) } : null;
  var clicked = await clickChoice(opt, check, confirm, confirmIn, step.action, step.method);
  return clicked.ok ? Object.assign(clicked, { text: optText }) : clicked;
}

// The answer once the last option is taken. Without a plan's own verify: `ok()` is the control's
// read-back, `shown` what it shows, whose format is checked against the field (a cascader's path
// against no option list). With one: the plan's verify decides.
export function choiceAnswer(action, method, ok, shown) {
  if (action.verify) {
    var vok = checkVerify(action.verify) !== false;
    return { ok: vok, method: method, reason: vok ? '' : REASON.READBACK_MISMATCH };
  }
  if (!ok()) return { ok: false, method: method, reason: REASON.READBACK_MISMATCH };
  var field = action.field || {};
  var opts = field.kind === 'cascader' ? undefined : field.options;
  var complaint = core().formatCheck(field, action.source_ref, shown(), opts);
  if (complaint) return { ok: false, method: method, reason: 'format:' + complaint + '（请手动改）' };
  return { ok: true, method: method, reason: '' };
}
