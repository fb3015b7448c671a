// fill-exec: the executor module of the fill bundle. This part holds the element helpers that the
// whole module shares and the page scan, which reads the current page into field descriptors and
// page information (list items shown, add and expand buttons) for the planners, and marks every
// field, radio group and listed button with a stable wid in `data-zorvel-id`.
//
// The module runs once per document: it does nothing when `__zorvelExec` already exists (an earlier
// run published it) or when fill-core (`__zorvelCore`) is missing. fill-core is read at call time.
'use strict';
if (window.__zorvelExec || !window.__zorvelCore) return;
