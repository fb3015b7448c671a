// fill-exec: the executor module of the fill bundle. The page scan (scan/) reads the current page
// into field descriptors and page information (list items shown, add and expand buttons) for the
// planners and marks every field, radio group and listed button with a stable wid in
// `data-zorvel-id`; the action runner's ops (ops/) perform one planned action and read it back, with
// its primitives (runner/: one click, one key, one read-back) and the date controls (dates/); the
// AI bridge and the agent glue (glue/) connect the plan and the per-field agent; the whole-page fill
// (fill-page/) runs the one-click fill and draws the review panel. Their tables are in tables/.
//
// The module runs once per document: it does nothing when `__zorvelExec` already exists (an earlier
// run published it) or when fill-core (`__zorvelCore`) is missing. fill-core is read at call time.
'use strict';
// Own properties only: a page element named after a module shows on window too (shared/globals.js).
export function skipModule() {
  return Object.prototype.hasOwnProperty.call(window, '__zorvelExec') || !Object.prototype.hasOwnProperty.call(window, '__zorvelCore');
}
