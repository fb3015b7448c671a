// Tab navigation shortcuts of the employer tabs: Command+[ and Command+] go back and forward,
// Command+R reloads, the mouse's side buttons go back and forward.
//
// Runs at document start in every page of a tab. Both listeners sit on the document in the capture
// phase, so they run before the page's own handlers; they never stop propagation and touch no other
// key or button, so the page's typing and the form fill are unaffected.
(function () {
  'use strict';

  document.addEventListener('keydown', function (e) {
    if (!e.metaKey || e.ctrlKey || e.altKey) return;
    if (e.key === '[') {
      e.preventDefault();
      history.back();
    } else if (e.key === ']') {
      e.preventDefault();
      history.forward();
    } else if (e.key === 'r' || e.key === 'R') {
      e.preventDefault();
      location.reload();
    }
  }, true);

  document.addEventListener('mousedown', function (e) {
    if (e.button === 3) {
      e.preventDefault();
      history.back();
    } else if (e.button === 4) {
      e.preventDefault();
      history.forward();
    }
  }, true);
})();
