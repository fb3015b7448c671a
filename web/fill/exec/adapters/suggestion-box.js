import { inputOf } from '../dom.js';
import { WAIT } from '../tables/runner.js';
import { isDateLike } from '../runner/shown-date.js';
import { suggestWait } from '../runner/options.js';
import { PLAIN_BOX } from './fill.js';

// ---- Suggestion boxes ---------------------------------------------------------------------------

// A text box whose typing brings up a list of the page's own to pick from: told before the fill by
// its signs of one (an autocomplete or search class, aria-autocomplete or aria-expanded, a
// datalist) or by a value the page plausibly completes from such a list, both of which give it
// more than the short wait for a list (suggestWait). It is typed like a plain box; the list that
// shows against it is picked from by the commit of typed text (runner/commit-text.js), which also
// picks a list that shows up late against it once the fill went on, and so stays below the
// adapters. A plain box whose list shows without any sign takes the same path there.
export const SUGGESTION_BOX = { pick: PLAIN_BOX.pick };

export function isSuggestionBox(action, e) {
  return !isDateLike(action) && suggestWait(inputOf(e), action) > WAIT.suggestShort;
}
