import { normText } from '../../shared/text.js';
import { ownText, settleUntil, waitUntil } from '../../shared/dom.js';
import { WAIT } from './tables.js';
import { setText, synthClick, valueOf } from './input.js';
import { ownDisplay } from './shown-date.js';
import { displayOf } from './readback.js';
import { blurAndSettle, matchSuggest, popupOptions } from './options.js';
import { DPANEL_SEL } from '../dates/tables.js';

// ---- Committing typed text ----------------------------------------------------------------------

// dateBox: the input is a date box, whose own date panel (opened by focusing it) offers calendar
// cells, never suggestions for the typed text (what its aria-expanded speaks of is that panel);
// a function gives the open panels, those that no library class names among them. A
// control that shows no sign of a suggestion list (suggestWait gave it the short wait) and a date
// box are done waiting as soon as the page settled showing none; a control with the signs gets the
// whole wait, since a remote search answers late and changes nothing before it does.
export async function commitText(input, value, before, wait, dateBox) {
  var options = function () {
    var list = popupOptions(before, input);
    if (!dateBox) return list;
    var panels = typeof dateBox === 'function' ? dateBox(input) : [];
    return list.filter(function (o) { return !o.closest(DPANEL_SEL) && !panels.some(function (p) { return p.contains(o); }); });
  };
  var cand = [];
  var shown = function () { return (cand = options()).length > 0; };
  if (dateBox || wait <= WAIT.suggestShort) await settleUntil(shown, WAIT.quiet, Math.min(wait, WAIT.suggestShort));
  else await waitUntil(shown, wait, WAIT.suggestPoll);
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
    return { ok: false, cleared: true, popup: true, reason: '候选里没有和档案对应的项（已清空）' };
  }
  var hit = cand.filter(function (e, i) { return texts[i] === want; }).pop() || cand[0];
  synthClick(hit);
  await settleUntil(null, WAIT.quiet, WAIT.suggestClick);
  await blurAndSettle(input);
  var shownText = normText(valueOf(input) + ' ' + ownDisplay(input));
  // A select one types into to filter its list may empty the box once an option is picked and
  // show the choice in an element of its own beside it: then the control's display tells.
  if (shownText.indexOf(normText(value)) < 0 && !valueOf(input).trim()) shownText = normText(displayOf(input));
  if (shownText.indexOf(normText(value)) < 0) {
    setText(input, '');
    await blurAndSettle(input);
    return { ok: false, cleared: true, popup: true, reason: '点选候选后回读里没有档案值（已清空）' };
  }
  return { ok: true, popup: true, picked: want };
}
