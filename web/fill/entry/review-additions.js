import { reviewPanel } from '../shared/review-panel.js';
import { TEXT } from './tables.js';
import { make } from './elements.js';

// ---- Review panel additions -------------------------------------------------------------------

// Appends the page's dialog texts of the last fill to the review panel, one row each.
export function appendDialogRows(list, count) {
  var panel = reviewPanel();
  if (!panel || !list.length) return;
  var box = make('div', { marginTop: '8px', paddingTop: '6px', borderTop: '1px solid #dadce0' });
  box.setAttribute('data-zorvel-dialogs', String(count));
  box.appendChild(make('div', { fontWeight: '600', marginBottom: '4px' }, TEXT.dialogsHead + '（' + count + '）'));
  list.forEach(function (d) {
    var head = d.kind === 'confirm' ? TEXT.confirmRow : d.kind === 'prompt' ? TEXT.promptRow : TEXT.alertRow;
    box.appendChild(make('div', { padding: '3px 0', borderTop: '1px solid #f1f3f4', color: '#d93025' }, head + d.text));
  });
  panel.appendChild(box);
}
