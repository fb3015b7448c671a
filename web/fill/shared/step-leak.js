// ---- The leak check of a step request ------------------------------------------------------

// The profile values the leak check of a step request looks for: all but those of the request's
// own goal (its value, items and the items done), which the step carries by design.
function stepLeakValues(values, payload) {
  var g = payload && payload.goal;
  if (!g) return values;
  var own = [g.value].concat(g.items || [], g.done || []).filter(function (v) { return typeof v === 'string'; }).map(normText).filter(Boolean);
  return (values || []).filter(function (v) {
    var n = normText(v).replace(/[\-._\/()（）+·—–]+/g, '');
    return !own.some(function (o) { return o.replace(/[\-._\/()（）+·—–]+/g, '').indexOf(n) >= 0; });
  });
}
