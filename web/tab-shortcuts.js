// Tab navigation shortcuts of an employer tab: Command+[ / Command+] go back and forward, Command+R
// reloads, the mouse's side buttons go back and forward. Runs at document start in every page of the
// tab; the listeners are in the capture phase so that they run before the page's own handlers, and
// they never stop propagation.
(function () {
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
