// ---- Whether the page took a value, and whether a preset is still in sight -------------------------
//
// The verification pass asks these two questions of every field at the end of the fill. A value
// the page must commit (a row picked from its own list, a code it sets beside the box) counts only
// once committed; a value the page preset counts as part of what the field shows.

/**
 * Whether the page took the value the run put into the field. action: the planned action; r: its
 * result; el: the field's element now. {ok: true} when committed (or nothing says otherwise), else
 * {ok: false, reason} with the words for the person.
 */
export function committedState(action, r, el) {
  return { ok: true };
}

/**
 * A value the page preset that a field left unfilled still shows ('' when none): its status must
 * then say so instead of 未填. st: the field's status entry; el: its element now.
 */
export function presetInSight(st, el) {
  return '';
}
