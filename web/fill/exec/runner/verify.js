// ---- Verification pass --------------------------------------------------------------------------

function shownOf(e) {
  if (e.tagName === 'SELECT') {
    var o = e.options[e.selectedIndex];
    return o ? o.text : '';
  }
  return displayOf(e);
}

async function verifyPass(plan, results, fillOne) {
  var actions = (plan && plan.actions) || [];
  for (var i = 0; i < results.length; i++) {
    var r = results[i];
    if (!r || !r.ok || !r.fieldId) continue;
    var a = actions.filter(function (x) { return x.fieldId === r.fieldId && (x.op === 'fill' || x.op === 'select'); })[0];
    if (!a) continue;
    var kind = txt(a.kind) + ' ' + txt(a.field && a.field.kind);
    if (/radio|checkbox/.test(kind)) continue;
    var e = find({ wid: a.fieldId });
    if (!e || !e.isConnected || !vis(e)) continue;
    if (shownOf(e).replace(PLACEHOLDER_WORDS_RE, '').trim()) continue;
    var again = await fillOne(a);
    again = again || { ok: false, reason: '' };
    if (!again.ok) again = Object.assign({}, again, { reason: '填完后值被页面清掉了，重试也没成：' + txt(again.reason) });
    else again = Object.assign({}, again, { reason: '' });
    results[i] = again;
  }
  return results;
}
