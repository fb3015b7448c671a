// fill-core: the pure decision logic of one-click filling.
//
// Reads no page element and keeps no state. Publishes `window.__zorvelCore` every time it
// runs: the profile vocabulary, field classification, value formatting, option matching,
// action validation, the rule plan and the review summary. Rule tables come first, as data;
// the functions below only walk them.
'use strict';
