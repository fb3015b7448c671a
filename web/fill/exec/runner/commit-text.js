import { normText } from '../../shared/text.js';
import { ownText, settleUntil, vis, waitUntil } from '../../shared/dom.js';
import { WAIT } from './tables.js';
import { escapeSafe, pressOutside, setText, synthClick, valueOf } from './input.js';
import { ownDisplay } from './shown-date.js';
import { blurAndSettle, listAgainst, matchSuggest, popupHost, popupOptions } from './options.js';
import { DPANEL_SEL } from '../dates/tables.js';

// ---- Committing typed text ----------------------------------------------------------------------

// The boxes the fill typed into before this one, latest last. A list the page draws for one of them
// late, once the fill went on, lies against that box: it is that box's list, never this one's.
var typedBoxes = [];
var TYPED_KEPT = 4;

// dateBox: the input is a date box, whose own date panel (opened by focusing it) offers calendar
// cells, never suggestions for the typed text (what its aria-expanded speaks of is that panel). A
// date box, and a box that shows no sign of a suggestion list and whose value is whole as typed
// (suggestWait gave it the short wait), are done waiting as soon as the page settled showing none.
// Every other box gets its whole wait unless candidates show first: a page's own list comes up on
// its debounce timer, and a remote search once its answer arrives, and neither changes anything
// before.
export async function commitText(input, value, before, wait, dateBox) {
  var earlier = typedBoxes.filter(function (b) { return b !== input; });
  var theirs = function (o) {
    var host = popupHost(o);
    return !!host && !listAgainst(host, input) && earlier.some(function (b) { return listAgainst(host, b); });
  };
  // Such a list shown already before this box's typing, and one that shows up while it is worked.
  var late = Array.from(before || []).filter(function (o) { return o.isConnected && vis(o) && theirs(o); });
  var options = function () {
    var list = popupOptions(before, input).filter(function (o) {
      if (!theirs(o)) return true;
      if (late.indexOf(o) < 0) late.push(o);
      return false;
    });
    return dateBox ? list.filter(function (o) { return !o.closest(DPANEL_SEL); }) : list;
  };
  typedBoxes = earlier.concat([input]).slice(-TYPED_KEPT);
  var cand = [];
  var shown = function () { return (cand = options()).length > 0; };
  if (dateBox || wait <= WAIT.suggestShort) await settleUntil(shown, WAIT.quiet, Math.min(wait, WAIT.suggestShort));
  else await waitUntil(shown, wait, WAIT.suggestPoll);
  var c = await commitShown(input, value, cand, options);
  options();
  // Another box's late list, shown while this one was worked, is closed now that this one is done.
  await closeList(input, late);
  return c;
}

async function commitShown(input, value, cand, options) {
  if (!cand.length) {
    await blurAndSettle(input);
    return { ok: true, popup: false };
  }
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
  synthClick(hit);
  await settleUntil(null, WAIT.quiet, WAIT.suggestClick);
  await blurAndSettle(input);
  var shownText = normText(valueOf(input) + ' ' + ownDisplay(input));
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
