// fill-entry: the page entry of the fill bundle, its last module. It takes the applicant profile the
// native side pushes into the page (flattening the profile editor's blocks), shows the texts of page
// dialogs that its page-world part (fill-page-world.js) reports, shows the floating 一键填写 button on pages
// that look like application forms, runs the whole-page fill and the attachment placement when a
// person presses it (never for a page script's click, nor for a real click on a button the page hid
// or covered), reports in a toast, and offers a diagnostics panel of an older keyword matcher.
//
// It runs once per document and sets `__ZORVEL_FILL__` as its very last statement: a guard set
// earlier would make every retry after a failed run (the native side's later evaluation) skip the
// whole bundle.
'use strict';
// The true the bundle set: a page element with the id __ZORVEL_FILL__ shows on window too.
export function skipModule() { return window.__ZORVEL_FILL__ === true; }
