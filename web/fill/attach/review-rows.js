import { arr, txt } from '../shared/text.js';
import { COLORS } from '../shared/review-states.js';
import { inReviewOrder, reviewPanel } from '../shared/review-panel.js';
import { TEXT } from './tables.js';

// ---- Review rows ------------------------------------------------------------------------------

export function appendReview(items) {
  var panel = reviewPanel();
  var list = arr(items);
  if (!panel || !list.length) return 0;
  var sorted = inReviewOrder(list);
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
      star.style.color = COLORS['不确定'];
      star.textContent = '★ ';
      row.appendChild(star);
    }
    var dot = document.createElement('span');
    dot.style.color = COLORS[it.state] || COLORS['未填'];
    dot.textContent = '● ';
    row.appendChild(dot);
    var body = document.createElement('span');
    body.textContent = (txt(it.label) || TEXT.noLabel) + ' — ' + txt(it.state) + (it.reason ? '（' + it.reason + '）' : '');
    row.appendChild(body);
    panel.appendChild(row);
  });
  return sorted.length;
}
