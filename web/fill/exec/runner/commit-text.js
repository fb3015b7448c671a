import { normText } from '../../shared/text.js';
import { ownText, settleUntil, vis, waitUntil } from '../../shared/dom.js';
import { COMMIT_TEXT, WAIT, WHOLE_VALUE_RE } from '../tables/runner.js';
import { escapeSafe, pressOutside, setText, synthClick, valueOf } from './input.js';
import { ownDisplay } from './shown-date.js';
import { displayOf } from './readback.js';
import { blurAndSettle, listAgainst, matchSuggest, popupCandidates, popupHost, popupOptions } from './options.js';
import { DPANEL_SEL } from '../tables/dates.js';
import { companionsOf, noteListed, notePick } from './committed.js';

// ---- Committing typed text ----------------------------------------------------------------------

// The boxes the fill typed into before this one, latest last. A list the page draws for one of them
// late, once the fill went on, lies against that box: it is that box's list, never this one's.
var typedBoxes = [];
var TYPED_KEPT = 4;
// The boxes whose value a page plausibly completes from its own list (suggestWait gave them the
// list wait), typed while no list showed yet: {input, value, before, until}. The fill goes on
// meanwhile; a list that shows up against such a box by its until is that box's to pick from
// (takeLate), and the fill's end and an entry dialog's save wait for what is left (takeLateLists).
var pending = [];

// dateBox: the input is a date box, whose own date panel (opened by focusing it) offers calendar
// cells, never suggestions for the typed text (what its aria-expanded speaks of is that panel);
// a function gives the open panels, those that no library class names among them. A box that
// shows no sign of a suggestion list is done as soon as the page settled showing none; one that
// waits a list wait is left pending. A box with the signs gets its whole wait unless candidates
// show first: a remote search shows them once its answer arrives and changes nothing before.
export async function commitText(input, value, before, wait, dateBox) {
  var start = Date.now();
  var earlier = typedBoxes.filter(function (b) { return b !== input; });
  // A list against an earlier box is that box's: it showed one (a box that never takes a row from
  // it holds no value of the page's).
  var theirs = function (o) {
    var host = popupHost(o);
    if (!host || listAgainst(host, input)) return false;
    var owners = earlier.filter(function (b) { return listAgainst(host, b); });
    owners.forEach(noteListed);
    return owners.length > 0;
  };
  // Such a list shown already before this box's typing, and one that shows up while it is worked.
  // Only an option in a popup can be theirs: the others of the page are passed over at once.
  var hosted = before && (before.size || before.length) ? new Set(popupCandidates()) : null;
  var late = Array.from(before || []).filter(function (o) { return hosted.has(o) && o.isConnected && vis(o) && theirs(o); });
  var options = function () {
    var list = popupOptions(before, input).filter(function (o) {
      if (!theirs(o)) return true;
      if (late.indexOf(o) < 0) late.push(o);
      return false;
    });
    if (!dateBox) return list;
    var panels = typeof dateBox === 'function' ? dateBox(input) : [];
    return list.filter(function (o) { return !o.closest(DPANEL_SEL) && !panels.some(function (p) { return p.contains(o); }); });
  };
  typedBoxes = earlier.concat([input]).slice(-TYPED_KEPT);
  pending = pending.filter(function (p) { return p.input !== input; });
  var cand = [];
  var shown = function () { return (cand = options()).length > 0; };
  if (dateBox || wait <= WAIT.suggestList) await settleUntil(shown, WAIT.quiet, Math.min(wait, WAIT.suggestShort));
  else await waitUntil(shown, wait, WAIT.suggestPoll);
  var c = await commitShown(input, value, cand, options);
  if (!dateBox && wait === WAIT.suggestList && !c.popup) pending.push({ input: input, value: value, before: before, until: start + wait });
  options();
  // A box left pending takes its late list; another box's, shown while this one was worked, is
  // closed now that this one is done.
  await takeLate(input);
  await closeList(input, late);
  return c;
}

// The options shown against a pending box, not against the box in hand.
function lateOptions(p, current) {
  return popupOptions(p.before, p.input).filter(function (o) {
    var host = popupHost(o);
    return listAgainst(host, p.input) && !(current && listAgainst(host, current));
  });
}

// Each pending box whose list shows now picks from it as in its own wait (emptied when the list
// holds no value of its own); a box still without one stays pending until its until.
async function takeLate(current) {
  var left = [];
  for (var i = 0; i < pending.length; i++) {
    var p = pending[i];
    if (!p.input.isConnected) continue;
    var opts = lateOptions(p, current);
    if (opts.length) await commitShown(p.input, p.value, opts, lateOptions.bind(null, p, current));
    else if (Date.now() < p.until) left.push(p);
  }
  pending = left;
}

// The wait the pending boxes have left, for their lists to show and be picked from.
export async function takeLateLists() {
  while (pending.length) {
    var until = Math.max.apply(null, pending.map(function (p) { return p.until; }));
    if (Date.now() >= until) { pending = []; return; }
    await waitUntil(function () { return pending.some(function (p) { return lateOptions(p, null).length > 0; }); }, until - Date.now(), WAIT.suggestPoll);
    await takeLate(null);
  }
}

async function commitShown(input, value, cand, options) {
  if (!cand.length) {
    await blurAndSettle(input);
    return { ok: true, popup: false };
  }
  noteListed(input);
  // A list that fills in as it comes: its last items have their time.
  await settleUntil(null, WAIT.quiet, WAIT.suggestSecond);
  cand = options();
  var texts = cand.map(ownText);
  var want = matchSuggest(texts, value);
  if (!want) {
    setText(input, '');
    await blurAndSettle(input);
    await closeList(input, cand);
    return { ok: false, cleared: true, popup: true, reason: '候选里没有和档案对应的项（已清空）' };
  }
  var hit = cand.filter(function (e, i) { return texts[i] === want; }).pop() || cand[0];
  var before = { value: valueOf(input), companions: companionsOf(input) };
  synthClick(hit);
  await settleUntil(null, WAIT.quiet, WAIT.suggestClick);
  // The page shows the row as its choice, or the typed text is all the box holds: a row the page
  // did not take (it listens for a person's click alone) leaves the value untaken. A list that
  // closes once its box loses the focus (as a person's press on a row takes it away) is seen
  // closed after the blur.
  // A number or an e-mail address is whole as typed, whatever hints the page lists under it.
  var took = function () { return notePick(input, cand, hit, before) || WHOLE_VALUE_RE.test(String(value).trim()); };
  if (!took()) await blurAndSettle(input);
  if (!took()) await waitUntil(took, WAIT.listClose, WAIT.suggestPoll);
  if (!took()) {
    setText(input, '');
    await blurAndSettle(input);
    await closeList(input, cand);
    return { ok: false, cleared: true, popup: true, reason: COMMIT_TEXT.pickRequired + COMMIT_TEXT.cleared };
  }
  await blurAndSettle(input);
  var shownText = normText(valueOf(input) + ' ' + ownDisplay(input));
  // A select one types into to filter its list may empty the box once an option is picked and
  // show the choice in an element of its own beside it: then the control's display tells.
  if (shownText.indexOf(normText(value)) < 0 && !valueOf(input).trim()) shownText = normText(displayOf(input));
  if (shownText.indexOf(normText(value)) < 0) {
    setText(input, '');
    await blurAndSettle(input);
    await closeList(input, cand);
    return { ok: false, cleared: true, popup: true, reason: '点选候选后回读里没有档案值（已清空）' };
  }
  await closeList(input, cand);
  return { ok: true, popup: true, picked: want };
}

// A list the typing opened that is still shown once the box is done with it is closed as a person
// closes it (Escape where that loses nothing, a press beside it): the next field would take its
// rows for its own candidates and the field under it for covered.
async function closeList(input, cand) {
  var open = function () { return cand.some(function (o) { return o.isConnected && vis(o); }); };
  if (!open()) return;
  escapeSafe(input);
  pressOutside();
  await waitUntil(function () { return !open(); }, WAIT.listClose, WAIT.suggestPoll);
}
