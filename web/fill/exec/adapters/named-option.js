import { txt } from '../../shared/text.js';
import { ownText, settleUntil, vis } from '../../shared/dom.js';
import { core, find, inputOf } from '../dom.js';
import { REASON } from '../tables/reasons.js';
import { WAIT } from '../tables/runner.js';
import { editableInput, setText, valueOf } from '../runner/input.js';
import { displayOf, radioChecked } from '../runner/readback.js';
import { blurAndSettle, choiceOptionText, panelConfirmOf } from '../runner/options.js';
import { layerWatch } from '../runner/layers.js';
import { currentInput } from './fill.js';
import { selectedText } from './native-select.js';
import { hiddenSelectDrawnBy } from '../scan/candidates.js';
import { choiceAnswer, clickChoice, isRadio, shutter } from './choice.js';

// ---- Named options ------------------------------------------------------------------------------

// The adapter of an option the plan names itself (action.option, found as it is): nothing is
// opened or searched; the option is clicked and the control read back. A named option of a radio
// group is read back from the group's checked radio.
export const NAMED_OPTION = {
  open: function (action, e) { return layerWatch(e); },
  pick: pickNamed,
  close: function (watch) { watch.stop(); },
};

async function pickNamed(action, e, watch) {
  var value = txt(action.value);
  var radio = isRadio(action);
  var method = 'js';
  var shut = shutter(e, watch);
  var opt = find(action.option);
  if (!opt) {
    var ei = editableInput(e);
    if (ei && valueOf(ei)) { setText(ei, ''); }
    await shut();
    return { ok: false, method: method, reason: REASON.OPTION_NOT_FOUND };
  }
  var optText = choiceOptionText(opt);
  var confirm = panelConfirmOf(opt);
  var check = null;
  if (!confirm) {
    check = action.verify || (radio
      ? { fn: function () { return radioChecked(e) === value; } }
      : { fn: function () { return (!opt.isConnected || !vis(opt)) && core().readBackMatches(ownText(opt) || optText, displayOf(e), 'select'); } });
  }
  var clicked = await clickChoice(opt, check, confirm, true, action, method);
  if (!clicked.ok) return clicked;
  method = clicked.method;
  await settleUntil(null, WAIT.quiet, WAIT.afterSelect);
  if (!radio) await blurAndSettle(inputOf(currentInput(action, e)));
  return choiceAnswer(action, method, function () {
    // A drawing over a hidden native select keeps its choice in the select: what the select
    // holds is the read-back (the drawing's box may show what was typed into it without a pick).
    var drawn = radio ? null : hiddenSelectDrawnBy(e);
    return radio ? (radioChecked(e) === value)
      : drawn ? core().readBackMatches(value, selectedText(drawn), 'select')
        : core().readBackMatches(value, displayOf(currentInput(action, e)), 'select');
  }, function () { return radio ? radioChecked(e) : optText || displayOf(currentInput(action, e)); });
}
