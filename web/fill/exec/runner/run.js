// ---- Running one action -------------------------------------------------------------------------

function result(action, r) {
  return Object.assign({ fieldId: action.fieldId, op: action.op, ok: false, method: 'js', reason: '' }, r);
}

function verifySaysFalse(action) { return checkVerify(action.verify) === false; }

async function run(action, profile) {
  action = action || {};
  try { return await runAction(action, profile); }
  catch (err) { return result(action, { ok: false, reason: 'error: ' + txt(err && err.message).slice(0, 120) }); }
}

async function runAction(action, profile) {
  if (action.op === 'key' && !action.field) {
    var f = document.activeElement;
    action = Object.assign({}, action, { field: f && f !== document.body ? domDesc(f) : null });
  } else if (action.op === 'fill' && !action.field) {
    var fe = find(action.target || { wid: action.fieldId });
    if (fe) action = Object.assign({}, action, { field: domDesc(inputOf(fe)) });
  }
  currentProfile = profile;
  var v = core().validateAction(action, profile);
  if (!v.ok) return { fieldId: action.fieldId, ok: false, rejected: true, reason: v.reason };
  var op = action.op;
  if (op === 'wait') { await sleep(action.ms != null ? Number(action.ms) : WAIT.waitOp); return result(action, { ok: true }); }
  if (op === 'js') {
    if (!selftestDepth) return result(action, { reason: 'js-step-selftest-only' });
    try { (0, eval)(String(action.code || '')); } catch (err) { /* a self-test step's own error */ }
    return result(action, { ok: true });
  }
  if (op === 'key') return runKey(action);
  var e = find(action.target) || find({ wid: action.fieldId });
  if (!e) return result(action, { reason: 'not-found' });
  if (isSubmitLike(describe(e))) return result(action, { reason: 'blocked-submit' });
  if (op === 'add_entry') return result(action, await addStep(e, action));
  if (op === 'click' || op === 'open') {
    if (op === 'click' && SAVE_LIKE_RE.test(ownText(e))) return result(action, { reason: 'blocked-save' });
    return result(action, await clickStep(e, action.verify, action.after));
  }
  var input = inputOf(e);
  if ((op === 'fill' || op === 'select') && input.tagName === 'INPUT' && /^(date|month)$/i.test(input.type)) {
    return result(action, await nativeDateFill(input, action));
  }
  if (op === 'fill') return result(action, await runFill(action, e));
  if (op === 'select' && e.tagName === 'SELECT') return result(action, await runSelectNative(action, e));
  if (op === 'select') return result(action, await runSelectPopup(action, e));
  return result(action, { reason: 'unknown-op' });
}

async function runKey(action) {
  var after = action.after != null ? Number(action.after) : WAIT.key;
  keyJS(action.key);
  await sleep(after);
  if (checkVerify(action.verify) !== false) return result(action, { ok: true, method: 'js' });
  var n = await nativeKey(action.key);
  await sleep(after);
  var ok = n.ok && checkVerify(action.verify) !== false;
  return result(action, { ok: ok, method: 'native', reason: ok ? '' : n.msg || 'verify-failed' });
}
