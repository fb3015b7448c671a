// fill-agent: the per-field agent of the fill bundle, for controls that one write or one click does
// not settle: inputs with a suggestion list, popup selects, tag multi-selects, value buckets
// (salary, rank) and date controls driven part by part.
//
// For one field it loops: observe the control, decide the next action (by rules, or by asking the
// model step by step), pass the action through the guard, perform it, read back. Every typed text
// and every clicked option derives from the field's profile value; identity, contact, address and
// family fields never reach the model; submit-like targets are refused; every click goes through
// the environment the executor hands in (its click guard included).
//
// The module depends on no other module of the bundle. Its pure part (quantities, buckets, dates,
// matching, plans, the guard, masking, the step request and its reply, the hybrid decision) uses no
// page objects; the rest observes the page and acts on it. Publishes `window.__zorvelAgent`.
'use strict';
// An own property only: a page element named after it shows on window too (shared/globals.js).
export function skipModule() { return Object.prototype.hasOwnProperty.call(window, '__zorvelAgent'); }
