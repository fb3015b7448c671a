import { settleUntil, waitUntil } from '../../shared/dom.js';
import { REASON } from '../tables/reasons.js';
import { WAIT } from '../tables/runner.js';
import { setText } from '../runner/input.js';
import { layerBusy, layerOptions, layerSearch } from '../runner/layers.js';

// ---- Option layers of the page's own ------------------------------------------------------------

// The adapter of a popup whose open brought up a layer of the page's own (no popup of a known kind)
// that searches its list as its own search box is typed into (on the server): the part is typed
// there and the wait ends with its answer, the option or a list without it. {ok, opt}, or the
// failure once none came.
export const OPTION_LAYER = {
  pick: async function (lv, part, look) {
    var roots = lv.watch.roots;
    var opt = null;
    setText(layerSearch(roots()), part);
    await waitUntil(function () { return !!(opt = look(true)); }, WAIT.filterPoll, WAIT.filterPoll);
    if (!opt) {
      await waitUntil(function () { return !!(opt = look(true)) || (!layerBusy(roots()) && layerList(lv).length > 0); }, WAIT.suggestLong, WAIT.filterPoll);
      if (!opt) await settleUntil(function () { return !!(opt = look(true)); }, WAIT.quiet, WAIT.suggestSecond);
    }
    if (!opt) { await lv.shut(); return { ok: false, method: lv.method, reason: REASON.OPTION_NOT_FOUND }; }
    return { ok: true, opt: opt };
  },
};

// The rows of a layer the open brought up: they count as options only where no popup of the
// known kinds shows any.
export function layerList(lv) { return layerOptions(lv.watch.roots(), lv.before); }

// A layer that opened and never showed a list: no trusted click brings one, and the field's agent
// would wait for it again.
export function listless(lv) { return lv.watch.roots().length > 0 && !layerList(lv).length; }
