import { ownText, settleUntil, vis, waitUntil } from '../../shared/dom.js';
import { core, inputOf } from '../dom.js';
import { REASON } from '../tables/reasons.js';
import { WAIT } from '../tables/runner.js';
import { editableInput, setText, valueOf } from '../runner/input.js';
import { nativeClickClean } from '../runner/native.js';
import { displayOf } from '../runner/readback.js';
import { blurAndSettle, findOption, popupOptions } from '../runner/options.js';
import { choiceAnswer, shutter, takeOption } from './choice.js';
import { currentInput } from './fill.js';
import { hiddenSelectDrawnBy } from '../scan/candidates.js';
import { selectedText } from './native-select.js';
import { TYPED_FILTER, typeTrusted } from './typed-filter.js';
import { layerSearch } from '../runner/layers.js';
import { OPTION_LAYER, layerList, listless } from './option-layer.js';

// ---- One level of an opened popup's list ---------------------------------------------------------

// A popup list is picked one level at a time: a plain list has one, a cascader one per part of its
// path. The level's option is looked for in the popup the open showed; where it does not show after
// the waits, the first row here whose test holds looks for it in its own way (rows (kind, test,
// adapter) as in kinds.js; each adapter's pick(level, part, look) gives {ok, opt}, opt null when
// nothing showed, or the failure that ends the fill). Past them, a trusted click on the control.
export const FILTER_KINDS = [
  // The control filters its list by what is typed into its own box.
  ['typed filter', function (lv, ed) { return !!ed; }, TYPED_FILTER],
  // A layer of the page's own searches its list as its own search box is typed into.
  ['option layer', function (lv) { return !!layerSearch(lv.watch.roots()); }, OPTION_LAYER],
];

/** The row of FILTER_KINDS that looks for a level's option the popup does not show, or undefined. */
export function filterKind(lv, ed) {
  return FILTER_KINDS.filter(function (row) { return row[1](lv, ed); })[0];
}

// What the levels of one popup share: the action, its element, the watch over what the open
// brought up, the elements seen before the open, how to leave the popup, and what the levels so
// far did (the method native once a click needed it; typed once the control's box was typed into).
export function popupLevels(action, e, watch, before) {
  return { action: action, e: e, watch: watch, before: before, shut: shutter(e, watch), method: 'js', typed: false };
}

// The level's option for `part`, taken. `last`: the path's last level (its click is checked, its
// panel confirmed). `passed(opt)`: true where the option's branch is open already (a click would
// change nothing). {ok, method, reason, text}: text the option's.
export async function pickLevel(lv, part, last, passed) {
  var found = await levelOption(lv, part);
  if (!found.ok) return found;
  var opt = found.opt;
  if (passed && passed(opt)) return { ok: true, method: lv.method, reason: '', text: ownText(opt) };
  var took = await takeOption(opt, part, last, { action: lv.action, method: lv.method, shut: lv.shut, shows: shownIn(lv.e), roots: lv.watch.roots });
  if (took.ok) lv.method = took.method;
  return took;
}

// A click on an option is taken once the option is gone and the control shows its text.
function shownIn(e) {
  return function (o, optText) {
    return function () { return (!o.isConnected || !vis(o)) && core().readBackMatches(ownText(o) || optText, displayOf(e), 'select'); };
  };
}

// The level's option: looked for, waited for, looked for by the row of FILTER_KINDS that fits,
// else after a trusted click. {ok, opt} or the failure.
async function levelOption(lv, part) {
  var e = lv.e, watch = lv.watch;
  var look = function (strict) {
    return findOption(part, e, lv.action.source_ref, { exclude: lv.before, strict: strict, layer: function () { return layerList(lv); } });
  };
  var opt = look(false);
  // A popup that opens with an animation (or on a busy machine) shows its options a little
  // later than the open wait.
  // A popup that shows options without this one: the rest of its list is waited for until the
  // page is quiet (a list that comes in batches), not for the whole grace. A layer that shows no
  // list yet was waited for already.
  var listed = !opt && popupOptions(lv.before, e).length > 0;
  var bare = !opt && !listed && watch.roots().length > 0 && !layerList(lv).length;
  if (listed) await settleUntil(function () { return !!(opt = look(false)); }, WAIT.quiet, WAIT.popupGrace);
  else if (!opt && !bare) await waitUntil(function () { return !!(opt = look(false)); }, WAIT.popupGrace, WAIT.popupPoll);
  var ed = editableInput(e);
  var row = opt ? null : filterKind(lv, ed);
  if (row) {
    var filtered = await row[2].pick(lv, part, look, ed);
    if (!filtered.ok) return filtered;
    opt = filtered.opt;
  }
  if (!opt && !ed && listless(lv)) {
    await lv.shut();
    return { ok: false, method: lv.method, reason: '选项弹层没有列出选项', noList: true };
  }
  return opt ? { ok: true, opt: opt } : trustedLook(lv, part, look, ed);
}

// No option showed: a trusted click on the control (and, for one with a box of its own, trusted
// typing), then the option looked for again. {ok, opt} or the failure, the control's box emptied.
async function trustedLook(lv, part, look, ed) {
  var e = lv.e, opt = null;
  var n = await nativeClickClean(e);
  lv.method = 'native';
  if (!n.ok) {
    if (lv.typed && ed) { setText(ed, ''); await blurAndSettle(ed); }
    await lv.shut();
    return { ok: false, method: lv.method, cleared: true, reason: n.msg };
  }
  await waitUntil(function () { return !!(opt = look(true)); }, WAIT.nativeOpen, WAIT.popupPoll);
  if (!opt && ed) opt = await typeTrusted(ed, part, look);
  if (!opt) {
    var ei = editableInput(e);
    if (ei && valueOf(ei)) { setText(ei, ''); }
    await lv.shut();
    return { ok: false, method: lv.method, reason: REASON.OPTION_NOT_FOUND };
  }
  return { ok: true, opt: opt };
}

// The answer once the last level is taken: the page settled, the control left, and what it
// shows read back against the option taken (`taken`, or the part asked for, `asked`).
export async function popupAnswer(lv, taken, asked) {
  var action = lv.action, e = lv.e;
  await settleUntil(null, WAIT.quiet, WAIT.afterSelect);
  await blurAndSettle(inputOf(currentInput(action, e)));
  var lastText = taken || asked;
  return choiceAnswer(action, lv.method, function () {
    // A drawing over a hidden native select keeps its choice in the select: what the select
    // holds is the read-back (the drawing's box may show what was typed into it without a pick).
    var drawn = hiddenSelectDrawnBy(e);
    return drawn ? core().readBackMatches(lastText, selectedText(drawn), 'select')
      : core().readBackMatches(lastText, displayOf(currentInput(action, e)), 'select');
  }, function () { return taken || displayOf(currentInput(action, e)); });
}
