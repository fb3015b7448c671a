import { REVIEW_ORDER } from './review-states.js';

// ---- The review panel -----------------------------------------------------------------------
// The whole-page fill draws the panel; the attachment placement and the page entry append their
// own rows to it.

export var REVIEW_ID = 'zorvel-review';

export function reviewPanel() { return document.getElementById(REVIEW_ID); }

// The items paired with their place ({it, i}), stable-sorted into the panel's order (REVIEW_ORDER);
// a state outside the four comes last.
export function inReviewOrder(items) {
  function rank(s) { var i = REVIEW_ORDER.indexOf(s); return i < 0 ? REVIEW_ORDER.length : i; }
  return items.map(function (it, i) { return { it: it, i: i }; }).sort(function (a, b) {
    return rank(a.it.state) - rank(b.it.state) || a.i - b.i;
  });
}
