import { waitUntil } from '../../shared/dom.js';
import { WAIT } from '../tables/runner.js';
import { setText } from '../runner/input.js';
import { nativeType } from '../runner/native.js';
import { suggestWait } from '../runner/options.js';

// ---- Typed filters ------------------------------------------------------------------------------

// The adapter of a popup whose control filters its list by what is typed into its own box: where
// the level's option does not show, the part is typed into the box and the option waited for as
// long as the box's suggestions take (suggestWait). {ok, opt}: opt null when none showed.
export const TYPED_FILTER = {
  pick: async function (lv, part, look, ed) {
    var opt = null;
    setText(ed, part);
    lv.typed = true;
    await waitUntil(function () { return !!(opt = look(true)); }, suggestWait(ed, lv.action), WAIT.filterPoll);
    return { ok: true, opt: opt };
  },
};

// After a trusted click brought no option: the part typed into the box by trusted keys, and the
// option waited for. The option, or null.
export async function typeTrusted(ed, part, look) {
  var opt = null;
  var nt = await nativeType(ed, part);
  if (nt.ok) await waitUntil(function () { return !!(opt = look(true)); }, WAIT.nativeFilter, WAIT.popupPoll);
  return opt;
}
