import { txt } from '../shared/text.js';
import { COLORS } from '../shared/review-states.js';

export function reviewSummary(status, results) {
  var byId = new Map();
  (results || []).forEach(function (r) { if (r && r.fieldId != null) byId.set(r.fieldId, r); });
  var counts = { '已填': 0, '未填': 0, '需补充': 0, '不确定': 0 };
  var items = (status || []).map(function (st) {
    var state = st.state, reason = txt(st.reason);
    var r = byId.get(st.id);
    if (state === '待执行' || (state === '不确定' && r)) {
      if (!r) {
        state = '不确定';
        reason = reason || '未执行';
      } else if (r.ok) {
        if (state !== '不确定') state = '已填';
        if (r.method === 'native') reason = '原生输入';
        if (st.confidence === 'low' && reason.indexOf('请核对') < 0) reason += (reason ? '；' : '') + '低把握，请核对';
      } else {
        state = '不确定';
        // A result whose reason is written for the person (what changed about the field) is shown
        // as it is.
        reason = r.plain ? txt(r.reason) : '填写后回读不一致（' + txt(r.reason) + '）';
      }
    }
    counts[state] = (counts[state] || 0) + 1;
    return Object.assign({}, st, {
      state: state, reason: reason, color: COLORS[state], needCheck: st.confidence === 'low' && state === '已填'
    });
  });
  var low = items.filter(function (i) { return i.needCheck; }).length;
  var headline = '已填 ' + counts['已填'] + ' · 需补充 ' + counts['需补充'] + ' · 不确定 ' + counts['不确定'] +
    ' · 未填 ' + counts['未填'] + '。已自动填写，请逐项检查后再提交；标★（橙色）的是把握较低的' +
    (low ? '，共 ' + low + ' 项' : '') + '。提交请您自己点。';
  return { items: items, counts: counts, colors: Object.assign({}, COLORS), submitManual: true, headline: headline };
}
