import { txt } from '../../shared/text.js';
import { ownText, settleUntil, vis, waitUntil } from '../../shared/dom.js';
import { core, inputOf } from '../dom.js';
import { REASON } from '../tables/reasons.js';
import { CASCADER_SEL, WAIT } from '../tables/runner.js';
import { editableInput, setText, valueOf } from '../runner/input.js';
import { nativeClickClean, nativeType } from '../runner/native.js';
import { displayOf } from '../runner/readback.js';
import {
  blurAndSettle, findOption, popupOptions, suggestWait, visibleSet,
} from '../runner/options.js';
import { clickStep } from '../runner/steps.js';
import { layerBusy, layerOptions, layerSearch, layerWatch } from '../runner/layers.js';
import { choiceAnswer, shutter, takeOption } from './choice.js';
import { currentInput } from './fill.js';
import { MULTI_SELECT, closePopup, isMultiSelect, optionsShown } from './multi.js';
import { branchOpen, cascadePath, isCascader } from './cascader.js';
import { hiddenSelectDrawnBy } from '../scan/candidates.js';
import { selectedText } from './native-select.js';

// Past the open of a popup select, once its options show: the kinds told apart by what the open
// showed, rows (kind, test, adapter) as in kinds.js, each adapter's pick given the elements seen
// before the open. A popup of none of them is picked as a list (selectPopup).
export const OPENED_KINDS = [
  ['multi-select', function (action, e, before) { return isMultiSelect(e, before); }, MULTI_SELECT],
];

/** The row of OPENED_KINDS for what the open of the action's element showed, or undefined. */
export function openedKind(action, e, before) {
  return OPENED_KINDS.filter(function (row) { return row[1](action, e, before); })[0];
}

// The adapter of a popup select, with a watch over what its open brings up (an option layer of the
// page's own) for as long as it runs. Opened by a click; a multi-select and a cascader are told
// apart by what the open showed, an option layer of the page's own and a
// control that filters what is typed by what it offers.
export const POPUP_SELECT = {
  open: function (action, e) { return layerWatch(e); },
  pick: function (action, e, watch) { return selectPopup(action, e, watch); },
  close: function (watch) { watch.stop(); },
};

async function selectPopup(action, e, watch) {
  var value = txt(action.value);
  // Only a cascader is picked level by level: a plain select's option may itself hold a "/"
  // (硕士/研究生), and split it would look for an option that does not exist.
  var cascade = isCascader(action, e);
  var levels = function () { return value.split('/').map(function (s) { return s.trim(); }).filter(Boolean); };
  var parts = !cascade || !levels().length ? [value] : levels();
  var method = 'js';
  var before = visibleSet(e);
  // The rows of a layer the open brought up count as options only where no popup of the known
  // kinds shows any.
  var layer = function () { return layerOptions(watch.roots(), before); };
  var shut = shutter(e, watch);
  var opened = await clickStep(e, { expr: '1' }, WAIT.open);
  if (!opened.ok) return { ok: false, method: opened.method, reason: opened.reason };
  // A control without a cascader class whose popup turns out to be one (Vant's field opening
  // a van-cascader) is picked level by level too.
  await optionsShown(before, e, watch);
  var shown = openedKind(action, e, before);
  if (shown) return shown[2].pick(action, e, before);
  if (!cascade && popupOptions(before, e).some(function (o) { return !!o.closest(CASCADER_SEL); })) {
    cascade = true;
    if (levels().length > 1) parts = levels();
  }
  // A cascader asked for its leaf alone (杭州 among 浙江省 / 杭州市), or for its whole path run
  // together (浙江省杭州市): the branch that holds it.
  if (cascade && parts.length === 1) {
    var path = await cascadePath(action, e, before);
    if (!path.ok) { await shut(); await closePopup(e); return { ok: false, method: 'js', reason: path.reason }; }
    parts = path.parts;
  }
  var last = '';
  // The option taken at each level of a cascader, in order: the path the verification finds shown.
  var taken = [];
  var typed = false;
  for (var i = 0; i < parts.length; i++) {
    var part = parts[i];
    var lastPart = i === parts.length - 1;
    var opt;
    var look = function (strict) {
      return findOption(part, e, action.source_ref, { exclude: before, strict: strict, layer: layer });
    };
    opt = look(false);
    // A popup that opens with an animation (or on a busy machine) shows its options a little
    // later than the open wait.
    // A popup that shows options without this one: the rest of its list is waited for until the
    // page is quiet (a list that comes in batches), not for the whole grace. A layer that shows no
    // list yet was waited for already.
    var listed = !opt && popupOptions(before, e).length > 0;
    var bare = !opt && !listed && watch.roots().length > 0 && !layer().length;
    if (listed) await settleUntil(function () { return !!(opt = look(false)); }, WAIT.quiet, WAIT.popupGrace);
    else if (!opt && !bare) await waitUntil(function () { return !!(opt = look(false)); }, WAIT.popupGrace, WAIT.popupPoll);
    var ed = editableInput(e);
    // A layer that searches its list as its own search box is typed into (on the server): the
    // wait ends with its answer, the option or a list without it.
    var search = !opt && !ed ? layerSearch(watch.roots()) : null;
    if (!opt && ed) {
      setText(ed, part);
      typed = true;
      await waitUntil(function () { return !!(opt = look(true)); }, suggestWait(ed, action), WAIT.filterPoll);
    } else if (!opt && search) {
      setText(search, part);
      await waitUntil(function () { return !!(opt = look(true)); }, WAIT.filterPoll, WAIT.filterPoll);
      if (!opt) {
        await waitUntil(function () { return !!(opt = look(true)) || (!layerBusy(watch.roots()) && layer().length > 0); }, WAIT.suggestLong, WAIT.filterPoll);
        if (!opt) await settleUntil(function () { return !!(opt = look(true)); }, WAIT.quiet, WAIT.suggestSecond);
      }
      if (!opt) { await shut(); return { ok: false, method: method, reason: REASON.OPTION_NOT_FOUND }; }
    }
    // A layer that opened and never showed a list: no trusted click brings one, and the field's
    // agent would wait for it again.
    if (!opt && !ed && watch.roots().length && !layer().length) {
      await shut();
      return { ok: false, method: method, reason: '选项弹层没有列出选项', noList: true };
    }
    if (!opt) {
      var n = await nativeClickClean(e);
      method = 'native';
      if (!n.ok) {
        if (typed && ed) { setText(ed, ''); await blurAndSettle(ed); }
        await shut();
        return { ok: false, method: method, cleared: true, reason: n.msg };
      }
      await waitUntil(function () { return !!(opt = look(true)); }, WAIT.nativeOpen, WAIT.popupPoll);
      if (!opt && ed) {
        var nt = await nativeType(ed, part);
        if (nt.ok) await waitUntil(function () { return !!(opt = look(true)); }, WAIT.nativeFilter, WAIT.popupPoll);
      }
    }
    if (!opt) {
      var ei = editableInput(e);
      if (ei && valueOf(ei)) { setText(ei, ''); }
      await shut();
      return { ok: false, method: method, reason: REASON.OPTION_NOT_FOUND };
    }
    // A level whose branch is open already (the path search left it so): the next level's option
    // shows under the option marked as the active one, and a click would change nothing.
    if (!lastPart && branchOpen(opt, parts[i + 1], e, before)) { last = ownText(opt); taken.push(last); continue; }
    var shows = function (o, optText) {
      return function () { return (!o.isConnected || !vis(o)) && core().readBackMatches(ownText(o) || optText, displayOf(e), 'select'); };
    };
    var took = await takeOption(opt, part, lastPart, { action: action, method: method, shut: shut, shows: shows, roots: watch.roots });
    if (!took.ok) return took;
    method = took.method;
    last = took.text;
    taken.push(took.text);
  }
  await settleUntil(null, WAIT.quiet, WAIT.afterSelect);
  await blurAndSettle(inputOf(currentInput(action, e)));
  var lastText = last || parts[parts.length - 1];
  var answer = choiceAnswer(action, method, function () {
    // A drawing over a hidden native select keeps its choice in the select: what the select
    // holds is the read-back (the drawing's box may show what was typed into it without a pick).
    var drawn = hiddenSelectDrawnBy(e);
    return drawn ? core().readBackMatches(lastText, selectedText(drawn), 'select')
      : core().readBackMatches(lastText, displayOf(currentInput(action, e)), 'select');
  }, function () { return last || displayOf(currentInput(action, e)); });
  return cascade && answer.ok && !action.verify ? Object.assign(answer, { path: taken }) : answer;
}
