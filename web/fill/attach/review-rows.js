// ---- Review rows ------------------------------------------------------------------------------

function appendReview(items) {
  var panel = document.getElementById(REVIEW_ID);
  var list = arr(items);
  if (!panel || !list.length) return 0;
  var core = window.__zorvelCore;
  var colors = core && core.COLORS && typeof core.COLORS === 'object' ? core.COLORS : OWN_COLORS;
  function rank(s) { var i = STATE_ORDER.indexOf(s); return i < 0 ? STATE_ORDER.length : i; }
  var sorted = list.map(function (it, i) { return { it: it, i: i }; }).sort(function (a, b) {
    return rank(a.it.state) - rank(b.it.state) || a.i - b.i;
  });
  var title = document.createElement('div');
  title.style.cssText = 'font-weight:600;margin:10px 0 2px';
  title.textContent = TEXT.review;
  panel.appendChild(title);
  sorted.forEach(function (x) {
    var it = x.it || {};
    var row = document.createElement('div');
    row.className = 'zorvel-attach-row';
    row.style.cssText = 'padding:3px 0;border-top:1px solid #f1f3f4';
    if (it.needCheck) {
      var star = document.createElement('span');
      star.style.color = colors['不确定'] || OWN_COLORS['不确定'];
      star.textContent = '★ ';
      row.appendChild(star);
    }
    var dot = document.createElement('span');
    dot.style.color = colors[it.state] || colors['未填'] || OWN_COLORS['未填'];
    dot.textContent = '● ';
    row.appendChild(dot);
    var body = document.createElement('span');
    body.textContent = (txt(it.label) || TEXT.noLabel) + ' — ' + txt(it.state) + (it.reason ? '（' + it.reason + '）' : '');
    row.appendChild(body);
    panel.appendChild(row);
  });
  return sorted.length;
}
