import { txt } from '../../shared/text.js';
import { ownText, settleUntil, waitUntil } from '../../shared/dom.js';
import { REASON } from '../tables/reasons.js';
import { WAIT } from '../tables/runner.js';
import { editableInput, setText, valueOf } from '../runner/input.js';
import { radioChecked } from '../runner/readback.js';
import { findOption } from '../runner/options.js';
import { layerWatch } from '../runner/layers.js';
import { branchOpen, cascadeLevels, isCascader } from './cascader.js';
import { choiceAnswer, isRadio, shutter, takeOption } from './choice.js';

// ---- Radio groups -------------------------------------------------------------------------------

// The adapter of a radio group: its options are on the page already (nothing is opened); the one
// whose text is the value is clicked until the group's checked radio says so. A group drawn as a
// cascader is picked level by level.
export const RADIO_GROUP = {
  open: function (action, e) { return layerWatch(e); },
  pick: pickRadio,
  close: function (watch) { watch.stop(); },
};

export function isRadioGroup(action) { return isRadio(action); }

async function pickRadio(action, e, watch) {
  var value = txt(action.value);
  var cascade = isCascader(action, e);
  var levels = cascadeLevels(value);
  var parts = !cascade || !levels.length ? [value] : levels;
  var method = 'js';
  var before = new Set();
  var shut = shutter(e, watch);
  var last = '';
  // The option taken at each level of a cascader, in order: the path the verification finds shown.
  var taken = [];
  for (var i = 0; i < parts.length; i++) {
    var part = parts[i];
    var lastPart = i === parts.length - 1;
    var look = function () { return findOption(part, null, action.source_ref, { root: e }); };
    var opt = look();
    if (!opt) await waitUntil(function () { return !!(opt = look()); }, WAIT.popupGrace, WAIT.popupPoll);
    if (!opt) {
      var ei = editableInput(e);
      if (ei && valueOf(ei)) { setText(ei, ''); }
      await shut();
      return { ok: false, method: method, reason: REASON.OPTION_NOT_FOUND };
    }
    if (!lastPart && branchOpen(opt, parts[i + 1], e, before)) { last = ownText(opt); taken.push(last); continue; }
    var shows = function () { return function () { return radioChecked(e) === part; }; };
    var took = await takeOption(opt, part, lastPart, { action: action, method: method, shut: shut, shows: shows });
    if (!took.ok) return took;
    method = took.method;
    last = took.text;
    taken.push(took.text);
  }
  await settleUntil(null, WAIT.quiet, WAIT.afterSelect);
  var lastText = last || parts[parts.length - 1];
  var answer = choiceAnswer(action, method, function () { return radioChecked(e) === lastText; }, function () { return radioChecked(e); });
  return cascade && answer.ok && !action.verify ? Object.assign(answer, { path: taken }) : answer;
}
