async function fillPage(profile) {
  var C = core();
  clearAbort();
  var raw = C.deriveProfile(profile || {});
  setRawProfile(raw);
  var prof = planProfileOf(profile || {});

  var AI = window.__zorvelAI || null;
  var agent = window.__zorvelAgent || null;
  var aiOn = !!AI && (window.__zorvelAiOn === true || typeof window.__zorvelAiStub === 'function');
  var askPlan = typeof requestPlan === 'function' ? requestPlan : null;
  var ai = { state: 'off', calls: 0, 'in': 0, out: 0, hit: 0, cost: 0, cached: false, model: '', reason: '' };

  function addCounts(info) {
    if (!info) return;
    ['calls', 'in', 'out', 'hit', 'cost'].forEach(function (k) { ai[k] = (ai[k] || 0) + (Number(info[k]) || 0); });
    if (info.model && !ai.model) ai.model = info.model;
  }
  async function ask(fields, page) {
    if (!askPlan) return { plan: null, info: null };
    try {
      var got = await askPlan(fields, page, prof);
      return { plan: got && got.plan ? got.plan : null, refMap: got && got.refMap ? got.refMap : {}, info: got ? got.info || got.ai || null : null };
    } catch (e) {
      return { plan: null, info: { state: 'failed', reason: errMsg(e) } };
    }
  }

  var s = scan();
  var plan0 = null, items = null, refs = null;
  if (aiOn && askPlan) {
    var first = await ask(s.fields, s.page);
    if (first.info) Object.assign(ai, first.info);
    plan0 = first.plan;
    if (plan0 && memberFn('itemsById', AI)) {
      try { refs = first.refMap || {}; items = AI.itemsById(plan0, refs); } catch (e) { items = null; }
    }
    if (plan0 && !items) plan0 = null;
  } else if (aiOn) {
    ai.state = 'failed';
    ai.reason = FILL_TEXT.aiUnavailable;
  }

  function merge(fields, page, noAdds) {
    if (plan0 && memberFn('mergePlan', AI)) {
      return AI.mergePlan(fields, prof, plan0, items, refs, { noAdds: noAdds, pageEntries: page.entries });
    }
    return C.buildPlan(fields, prof, noAdds ? {} : page);
  }
  function extend(fields) { if (plan0 && memberFn('extendItems', AI)) items = AI.extendItems(items, fields) || items; }

  async function runAction(a) {
    try {
      var r = await run(a, prof);
      return r || { ok: false, fieldId: a.fieldId, op: a.op, reason: FILL_TEXT.threw + 'no result' };
    } catch (e) {
      return { ok: false, fieldId: a.fieldId, op: a.op, reason: FILL_TEXT.threw + errMsg(e) };
    }
  }

  var plan = merge(s.fields, s.page, false);

  // Folded sections first: the AI plan's expand buttons.
  var clicks = plan.actions.filter(function (a) { return a.op === 'click'; });
  for (var ci = 0; ci < clicks.length; ci++) {
    await runAction(clicks[ci]);
    await sleep(FILL_WAIT.expand);
  }
  if (clicks.length) {
    s = scan();
    extend(s.fields);
    plan = merge(s.fields, s.page, false);
  }

  // The per-field agent: its model only while the AI is on and the plan said nothing fatal.
  var stats = { calls: 0, ms: 0, errors: 0, disabled: '', tokensIn: 0, tokensOut: 0, cost: 0 };
  if (ai.state !== 'ok' && ai.state !== 'off') {
    var why = ai.reason || ai.state || '';
    if (DEAD_MODEL_RE.test(why)) stats.disabled = ai.reason || FILL_TEXT.aiUnavailable;
  }
  var decide = null;
  var aiStep = typeof aiCall === 'function' ? aiCall : null;
  if (aiOn && agent && memberFn('makeHybridDecide', agent) && aiStep) {
    decide = agent.makeHybridDecide(function (req) { return aiStep(Object.assign({ op: 'step' }, req)); },
      { budget: { left: STEP_BUDGET }, timeoutMs: AGENT_STEP_MS, stats: stats });
  }
  var counts = { fields: 0, ok: 0, steps: 0 };
  var failRun = 0;
  var lowIds = new Set();
  var notes = {};

  function trace(rec) {
    if (window.__zorvelAgentDebug !== true) return;
    var t = window.__zorvelAgentTrace;
    if (!Array.isArray(t)) t = window.__zorvelAgentTrace = [];
    if (t.length < AGENT_TRACE_MAX) t.push(rec);
  }
  function shownOf(input) {
    try { return typeof ownDisplay === 'function' ? String(ownDisplay(input) || '') : String(input.value || ''); } catch (e) { return ''; }
  }

  async function runAgent(taskInfo, action) {
    var task = taskInfo.task;
    counts.fields++;
    var root = task && task.root;
    var input = root && root.tagName !== 'SELECT' ? inputOf(root) : root;
    var before = input ? shownOf(input) : '';
    var callsBefore = stats.calls;
    var r;
    try {
      r = await agent.runField(task, {
        decide: stats.disabled ? null : decide,
        env: typeof agentEnv === 'function' ? agentEnv() : undefined,
        onStep: function (st) { trace(Object.assign({ fieldId: action.fieldId, kind: task && task.kind }, st)); },
      });
    } catch (e) {
      r = { ok: false, reason: FILL_TEXT.threw + errMsg(e) };
    }
    r = r || { ok: false };
    if (stats.calls > callsBefore) {
      failRun = r.ok ? 0 : failRun + 1;
      if (failRun >= AGENT_FAIL_LIMIT && !stats.disabled) stats.disabled = FILL_TEXT.noProgress;
    }
    var reason = r.ok ? '' : (r.reason || FILL_TEXT.agentFailed);
    if (!r.ok && input && input.isConnected) {
      var now = shownOf(input);
      if (now && now !== before) {
        var ok = false;
        try { ok = typeof clearPick === 'function' ? !!(await clearPick(input)) : false; } catch (e) { ok = false; }
        var left = shownOf(input);
        reason += ok && (!left || left === before) ? FILL_TEXT.cleared : FILL_TEXT.leftValue;
      }
    }
    counts.steps += Number(r.steps) || 0;
    if (r.ok) counts.ok++;
    if (r.ok && r.low) lowIds.add(action.fieldId);
    if (r.overflow && r.overflow.items && r.overflow.items.length) {
      notes[action.fieldId] = '档案还有 ' + r.overflow.items.length + ' 个未填（页面最多 ' +
        (r.overflow.max != null ? r.overflow.max : '?') + ' 个）';
    }
    return {
      fieldId: action.fieldId, op: action.op, ok: !!r.ok, method: 'agent', reason: reason,
      via: r.via, low: !!r.low, steps: r.steps, overflow: r.overflow,
    };
  }

  function loginBoxed(el) { return !!el && inLoginBox(el); }

  async function fillOne(action) {
    var el = elOfField(action.fieldId);
    if (loginBoxed(el)) return { fieldId: action.fieldId, op: action.op, ok: false, reason: FILL_TEXT.login };
    var taskInfo = null;
    if (agent && memberFn('runField', agent) && typeof agentTaskFor === 'function') {
      try { taskInfo = agentTaskFor(action, raw); } catch (e) { taskInfo = null; }
    }
    var r;
    if (taskInfo && taskInfo.direct) r = await runAgent(taskInfo, action);
    else {
      r = await runAction(action);
      if (!r.ok && taskInfo && !r.rejected && !isBlocked(r.reason) && !abortLatched()) {
        await cleanupField();
        var rule = r.reason;
        r = await runAgent(taskInfo, action);
        r.rule = rule;
      }
    }
    if (!r.ok) await cleanupField();
    return r;
  }

  var results = [];
  var doneInDialog = new Set();
  var dialogStatus = [];
  var skipped = [];

  // ---- Adds, and the dialogs they open.
  var adds = plan.actions.filter(function (a) { return a.op === 'add_entry'; });
  var failedLists = new Set();
  var dialogOpen = '';
  var before = new Set(s.fields.map(function (f) { return f.id; }));

  function shownEntries(list, btn) {
    var sc = scan();
    var n = (sc.page.entries && sc.page.entries[list]) || 0;
    var b = btn && btn.wid ? find({ wid: btn.wid }) : null;
    var icon = b ? iconAddCount(b) : null;
    return Math.max(n, typeof icon === 'number' ? icon : 0);
  }

  function dialogClosed(dlg) {
    if (!dlg.isConnected || !vis(dlg)) return true;
    return !Array.prototype.some.call(dlg.querySelectorAll('input,textarea'), function (e) {
      return vis(e) && !isHiddenInput(e);
    });
  }

  // countBefore: the entries the list showed before the add button was pressed (the open dialog's
  // own fields would count as one more).
  async function fillDialog(add, dlg, countBefore, added) {
    var list = listOfRef(add.source_ref);
    var k = Number(dlg.getAttribute(MARK.entry));
    if (!isFinite(k)) k = 0;
    var sc = scan();
    var dlgFields = sc.fields.filter(function (f) { return inside(elOfField(f.id), dlg); });
    // A dialog that fades in is still (nearly) transparent for a while, and the scan takes the
    // inputs of a transparent box for honeypots: scan again until it sees as many fields as the
    // add brought inputs, within the Part's wait for new inputs.
    for (var t0 = Date.now(); dlgFields.length < (added || 1) && dlg.isConnected && Date.now() - t0 < ADD_WAIT_MS;) {
      await sleep(WAIT.addPoll);
      sc = scan();
      dlgFields = sc.fields.filter(function (f) { return inside(elOfField(f.id), dlg); });
    }
    var ids = new Set(dlgFields.map(function (f) { return f.id; }));
    var note = '';
    if (plan0) {
      dlgFields.forEach(function (f) { if (items) delete items[f.id]; });
      extend(sc.fields);
      var missing = dlgFields.filter(function (f) { return !(items && items[f.id]) && !f.hidden; });
      if (missing.length) {
        var sup = await ask(missing, { buttons: [], entries: {} });
        addCounts(sup.info);
        if (sup.plan && memberFn('itemsById', AI)) {
          var more = AI.itemsById(sup.plan, sup.refMap) || {};
          Object.keys(more).forEach(function (id) { if (more[id] && more[id].src && !items[id]) items[id] = more[id]; });
        } else {
          note = supplementNote(sup.info && sup.info.reason);
        }
      }
      dlgFields.forEach(function (f) {
        var it = items && items[f.id];
        if (it && it.src && listOfRef(it.src) === list) items[f.id] = Object.assign({}, it, { src: it.src.replace(/\[\d+\]/, '[' + k + ']') });
      });
    }
    var dplan = merge(sc.fields, sc.page, true);
    var acts = dplan.actions.filter(function (a) { return (a.op === 'fill' || a.op === 'select') && ids.has(a.fieldId); });
    var own = [];
    for (var i = 0; i < acts.length; i++) {
      if (abortLatched()) break;
      var fr = await fillOne(acts[i]);
      results.push(fr);
      own.push(fr);
      doneInDialog.add(acts[i].fieldId);
    }
    var present = await tickPresent(dlg, list, k);
    var t = add.target || {};
    var secName = t.sec || t.text || list;
    // A site that reuses one dialog for every entry gives the next entry's fields the same wids:
    // each entry's rows are settled here, from this entry's own results, so that a later entry's
    // result never speaks for this one.
    var settled = C.reviewSummary(dplan.status.filter(function (st) { return ids.has(st.id); }), own).items;
    var entries = settled.map(function (st) {
      var e = { id: st.id, label: st.label, section: secName + ' 第' + (k + 1) + '条', state: st.state, reason: st.reason };
      if (st.confidence) e.confidence = st.confidence;
      if (note) e.reason = noteReason(note, st.reason);
      return e;
    });
    if (present) entries.push(present);

    // The dialog's own save; it counts only when the list shows one entry more than before.
    var reason = '';
    var unsaved = '';
    if (!modalSaveButton(dlg)) reason = FILL_TEXT.noSave;
    else {
      var saved = await saveDialogEntry(dlg, function () { return shownEntries(list, add.target); }, countBefore);
      if (!saved.ok && !dialogClosed(dlg)) reason = FILL_TEXT.notClosed;
      else if (!saved.ok) unsaved = FILL_TEXT.unconfirmed;
    }
    unsaved = reason || unsaved;
    if (unsaved) {
      entries = entries.map(function (e) {
        if (e.state === '未填' || e.state === '需补充') return e;
        return Object.assign({}, e, { state: '不确定', reason: unsaved + (e.reason ? '；' + e.reason : '') });
      });
    }
    dialogStatus.push.apply(dialogStatus, entries);
    return reason;
  }

  for (var ai2 = 0; ai2 < adds.length; ai2++) {
    var add = adds[ai2];
    var list = listOfRef(add.source_ref);
    if (failedLists.has(list) || dialogOpen) { skipped.push({ add: add, dialog: dialogOpen }); continue; }
    if (plan0 && add.target && add.target.wid && !add.target.sec && refs && refs[add.target.wid] && refs[add.target.wid].section) {
      add = Object.assign({}, add, { target: Object.assign({}, add.target, { sec: refs[add.target.wid].section }) });
    }
    var shownBefore = shownEntries(list, add.target);
    var r = await runAction(add);
    var dlg = r.dlg;
    var stored = Object.assign({}, r);
    delete stored.dlg;
    results.push(stored);
    if (!r.ok) { failedLists.add(list); await cleanupField(); }
    else if (r.modal && dlg) dialogOpen = await fillDialog(add, dlg, shownBefore, r.added);
    if (abortLatched()) break;
    await sleep(FILL_WAIT.betweenAdds);
  }

  if (adds.length) {
    s = scan();
    var supNote = '';
    var fresh = [];
    if (plan0) {
      extend(s.fields);
      fresh = s.fields.filter(function (f) {
        return !before.has(f.id) && !f.hidden && !(items && items[f.id]) && !doneInDialog.has(f.id);
      });
      if (fresh.length) {
        var sup2 = await ask(fresh, { buttons: [], entries: s.page.entries });
        addCounts(sup2.info);
        if (sup2.plan && memberFn('itemsById', AI)) {
          var more2 = AI.itemsById(sup2.plan, sup2.refMap) || {};
          Object.keys(more2).forEach(function (id) {
            var it = more2[id];
            if (!it || !it.src || items[id]) return;
            var el = elOfField(id);
            var host = el && el.closest('[' + MARK.entry + ']');
            var f = s.fields.find(function (x) { return x.id === id; });
            if (/\[\d+\]\./.test(it.src)) {
              var k2 = null;
              if (host) { k2 = Number(host.getAttribute(MARK.entry)); if (!isFinite(k2)) k2 = 0; }
              else if (f && !before.has(id) && reliableSection(s.fields, f.section)) k2 = f.entryIndex;
              if (k2 != null) it = Object.assign({}, it, { src: it.src.replace(/\[\d+\]/, '[' + k2 + ']') });
            }
            items[id] = it;
          });
        } else supNote = supplementNote(sup2.info && sup2.info.reason);
      }
    }
    plan = merge(s.fields, s.page, true);
    if (supNote) {
      var freshIds = new Set(fresh.map(function (f) { return f.id; }));
      plan.status = plan.status.map(function (st) {
        return freshIds.has(st.id) ? Object.assign({}, st, { reason: noteReason(supNote, st.reason) }) : st;
      });
    }
  }

  // ---- Main pass.
  var status = plan.status.slice();
  var loginIds = new Set();
  plan.actions.forEach(function (a) {
    if ((a.op === 'fill' || a.op === 'select') && loginBoxed(elOfField(a.fieldId))) loginIds.add(a.fieldId);
  });
  status = status.map(function (st) {
    return loginIds.has(st.id) ? Object.assign({}, st, { state: '未填', reason: FILL_TEXT.login }) : st;
  });
  for (var mi = 0; mi < plan.actions.length; mi++) {
    var a = plan.actions[mi];
    if (a.op === 'add_entry' || a.op === 'click' || loginIds.has(a.fieldId) || doneInDialog.has(a.fieldId)) continue;
    if (abortLatched()) break;
    results.push(await fillOne(a));
    if (abortLatched()) break;
  }
  if (!abortLatched()) {
    var inline = await tickPresentInline();
    if (inline && inline.length) status = status.concat(inline);
    await verifyPass(plan, results, fillOne);
  }
  status = status.map(function (st) {
    var e = st;
    if (lowIds.has(st.id)) e = Object.assign({}, e, { confidence: 'low', reason: (e.reason ? e.reason + '；' : '') + FILL_TEXT.lowCheck });
    if (notes[st.id]) e = Object.assign({}, e, { reason: (e.reason ? e.reason + '；' : '') + notes[st.id] });
    return e;
  });
  if (dialogStatus.length) {
    var dIds = new Set(dialogStatus.map(function (d) { return d.id; }));
    status = status.filter(function (st) { return !dIds.has(st.id) && !doneInDialog.has(st.id); }).concat(dialogStatus);
  }
  skipped.forEach(function (sk) {
    var t = sk.add.target || {};
    status.push({
      id: 'add:' + sk.add.source_ref, label: (t.sec || '') + ' 第' + (itemOfRef(sk.add.source_ref) + 1) + '条',
      section: '', state: '需补充',
      reason: sk.dialog ? sk.dialog + '；' + FILL_TEXT.dialogSkip : FILL_TEXT.noInputs,
    });
  });

  // ---- Summary and panel.
  // Dialog rows were settled per entry; the results of dialog fields must not settle them again.
  var summary = C.reviewSummary(status, results.filter(function (r) { return !(r && doneInDialog.has(r.fieldId)); }));
  var lines = [aiLine(ai, plan.stats)];
  if (stats.calls > 0) lines.push('逐栏 AI：' + stats.calls + ' 步，约 ¥' + Number(stats.cost || 0).toFixed(3) + '。');
  if (decide && stats.disabled) lines.push('逐栏 AI 已停用（' + String(stats.disabled).slice(0, 30) + '），其余按规则。');
  var head = lines.join('') + summary.headline;
  if (abortLatched()) head = pauseLine(abortLatched()) + head;
  summary.headline = head;
  summary.ai = ai;
  summary.agent = Object.assign({}, counts, stats);
  renderReview(summary);
  return {
    summary: summary, results: results, adds: adds.length, expands: clicks.length, ai: ai,
    stats: plan.stats || null,
    agent: { steps: stats.calls, calls: stats.calls, cost: stats.cost, disabled: stats.disabled, fields: counts.fields, ok: counts.ok },
  };
}
