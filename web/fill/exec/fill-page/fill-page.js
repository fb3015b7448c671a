import { settleUntil } from '../../shared/dom.js';
import { MARK } from '../tables/scan.js';
import { FILL_TEXT, errMsg } from '../tables/texts.js';
import { core, elOfField, find, inPass, inputOf } from '../dom.js';
import { scan } from '../scan/scan.js';
import { isBlocked } from '../tables/reasons.js';
import { STEP_BUDGET, WAIT } from '../tables/runner.js';
import { abortLatched, clearAbort, setRawProfile } from '../runner/state.js';
import { cleanupField } from '../runner/native.js';
import { tickPresent, tickPresentInline } from '../runner/present.js';
import { judgedOnly, noteSeen, verifyPass } from '../ops/verify.js';
import { labelShownNow, meaningDrift } from '../ops/meaning.js';
import { MEANING_TEXT } from '../tables/runner.js';
import { coveringElement, describeCover, openedWatch } from '../runner/covers.js';
import { run } from '../ops/run.js';
import { yieldToPage } from '../runner/pace.js';
import { takeLateLists } from '../runner/commit-text.js';
import { readPresets, withPresets } from '../runner/committed.js';
import { aiCall, aiSwitchedOn, requestPlan } from '../glue/ai-bridge.js';
import { agentEnv, agentTaskFor } from '../glue/agent-glue.js';
import { AGENT_FAIL_LIMIT, AGENT_STEP_MS, DEAD_MODEL_RE, FILL_WAIT } from '../tables/fill-page.js';
import {
  aiLine, itemOfRef, listOfRef, memberFn, noteReason, pauseLine, planProfileOf, reliableSection,
  supplementNote,
} from './plan-notes.js';
import { agentShown, agentTrace, loginBoxed, undoAgentValue } from './agent-side.js';
import { dialogEntries, dialogScan, openEntryDialog, saveDialog, shownEntries } from './dialogs.js';
import { renderReview } from './review-panel.js';
import { ownModule } from '../../shared/globals.js';

// ---- The one-click fill -----------------------------------------------------------------------
//
// fillPage(profile) runs one PageFill: the steps of the fill as methods, each headed by its step
// and called in order by fillPage; what the steps share lives in the fields of the fill, each with
// a comment. Steps 3, 6 and 7 (run an action, run the agent on a field, fill one field) and step 9
// (fill an add dialog) are called by the steps around them.

export async function fillPage(profile) {
  var fill = new PageFill(profile);
  fill.start();
  await fill.planPage();
  await fill.expand();
  fill.setUpAgent();
  await fill.addEntries();
  await fill.afterAdds();
  await fill.mainPass();
  return fill.finish(fill.summarize());
}

export function PageFill(profile) {
  // The profile as the page entry handed it over.
  this.given = profile || {};
  // The working profiles (step 1): raw (derived, lists kept) and the plan profile.
  this.raw = null;
  this.prof = null;
  // The AI plan module and the per-field agent when they are loaded, and whether the AI path is on.
  this.AI = ownModule('__zorvelAI');
  this.agent = ownModule('__zorvelAgent');
  this.aiOn = aiSwitchedOn();
  this.askPlan = requestPlan;
  // The AI info: the plan request's, with the counts of the supplementary requests added.
  this.ai = { state: 'off', calls: 0, 'in': 0, out: 0, hit: 0, cost: 0, cached: false, model: '', reason: '' };
  // The latest scan of the page, and the plan of its fields.
  this.page = null;
  this.plan = null;
  // The AI plan (null: the rules plan alone), its items by field id and its reference map.
  this.plan0 = null;
  this.items = null;
  this.refs = null;
  // The expand clicks of the plan (step 4) and its add actions (step 8).
  this.clicks = [];
  this.adds = [];
  // The agent (step 5): its decision (null: its rules alone), its statistics and counts, the run of
  // fields on which its model calls led to nothing, the fields it filled with low confidence, and
  // the notes per field (profile items left over).
  this.decide = null;
  this.stats = { calls: 0, ms: 0, errors: 0, disabled: '', tokensIn: 0, tokensOut: 0, cost: 0 };
  this.counts = { fields: 0, ok: 0, steps: 0 };
  this.failRun = 0;
  this.lowIds = new Set();
  this.notes = {};
  // Every run's result, in order.
  this.results = [];
  // Adds (steps 8 to 10): the fields filled in add dialogs (never filled again), the dialogs' status
  // entries, the add actions skipped, the lists whose add failed, the reason of a dialog that stayed
  // open, and the field ids the page had before the adds.
  this.doneInDialog = new Set();
  this.dialogStatus = [];
  this.skipped = [];
  this.failedLists = new Set();
  this.dialogOpen = '';
  this.before = null;
  // The status entries of the main pass (step 11).
  this.status = [];
  // The fields left out because another page element covers them.
  this.covered = new Set();
  // What the page added or showed since the latest field began: a list or hint box that field's
  // typing opened is closed before the next field is judged covered.
  this.opened = null;
  // The choices the page showed before the fill touched them (field id → text), and the scanned
  // descriptors by id: a preset still in sight at the end is named in its field's entry.
  this.presets = {};
  this.fieldsById = {};
}

// The presets of fields scanned for the first time, read before the fill works them.
PageFill.prototype.notePresets = function (fields) {
  var fill = this;
  var fresh = (fields || []).filter(function (f) { return f && !fill.fieldsById[f.id]; });
  fresh.forEach(function (f) { fill.fieldsById[f.id] = f; });
  Object.assign(this.presets, inPass(function () { return readPresets(fresh); }));
};

// 1. Clear the abort latch; build the raw and the plan profile and keep the raw one for the runner.
PageFill.prototype.start = function () {
  clearAbort();
  this.raw = core().deriveProfile(this.given);
  setRawProfile(this.raw);
  this.prof = planProfileOf(this.given);
};

// 2. Scan the page, ask for the AI plan (none when the AI is off) and its items, and merge.
PageFill.prototype.planPage = async function () {
  var s = scan();
  if (this.aiOn && this.askPlan) {
    var first = await this.ask(s.fields, s.page);
    if (first.info) Object.assign(this.ai, first.info);
    this.plan0 = first.plan;
    if (this.plan0 && memberFn('itemsById', this.AI)) {
      try { this.refs = first.refMap || {}; this.items = this.AI.itemsById(this.plan0, this.refs); } catch (e) { this.items = null; }
    }
    if (this.plan0 && !this.items) this.plan0 = null;
  } else if (this.aiOn) {
    this.ai.state = 'failed';
    this.ai.reason = FILL_TEXT.aiUnavailable;
  }
  this.page = s;
  this.notePresets(s.fields);
  this.plan = this.merge(s.fields, s.page, false);
};

// 2. A plan request for these fields: {plan, refMap, info}; a throw is a failed request.
PageFill.prototype.ask = async function (fields, page) {
  if (!this.askPlan) return { plan: null, info: null };
  try {
    var got = await this.askPlan(fields, page, this.prof);
    return { plan: got && got.plan ? got.plan : null, refMap: got && got.refMap ? got.refMap : {}, info: got ? got.info || got.ai || null : null };
  } catch (e) {
    return { plan: null, info: { state: 'failed', reason: errMsg(e) } };
  }
};

// 2. The counts of a supplementary plan request, added to the AI info.
PageFill.prototype.addCounts = function (info) {
  if (!info) return;
  var ai = this.ai;
  ['calls', 'in', 'out', 'hit', 'cost'].forEach(function (k) { ai[k] = (ai[k] || 0) + (Number(info[k]) || 0); });
  if (info.model && !ai.model) ai.model = info.model;
};

// 2. A merge of a field list: with an AI plan its merge with the rules, else the rules plan.
PageFill.prototype.merge = function (fields, page, noAdds) {
  if (this.plan0 && memberFn('mergePlan', this.AI)) {
    return this.AI.mergePlan(fields, this.prof, this.plan0, this.items, this.refs, { noAdds: noAdds, pageEntries: page.entries });
  }
  return core().buildPlan(fields, this.prof, noAdds ? {} : page);
};

// 2. The plan items extended to fields that appeared since.
PageFill.prototype.extend = function (fields) {
  if (this.plan0 && memberFn('extendItems', this.AI)) this.items = this.AI.extendItems(this.items, fields) || this.items;
};

// 3. One run of an action, with the plan profile; an exception becomes a failed result.
PageFill.prototype.runAction = async function (a) {
  try {
    var r = await run(a, this.prof);
    return r || { ok: false, fieldId: a.fieldId, op: a.op, reason: FILL_TEXT.threw + 'no result' };
  } catch (e) {
    return { ok: false, fieldId: a.fieldId, op: a.op, reason: FILL_TEXT.threw + errMsg(e) };
  }
};

// 4. Expand: the plan's click actions (the AI plan's expand buttons), then scan and merge again.
PageFill.prototype.expand = async function () {
  this.clicks = this.plan.actions.filter(function (a) { return a.op === 'click'; });
  for (var ci = 0; ci < this.clicks.length; ci++) {
    await this.runAction(this.clicks[ci]);
    await settleUntil(null, WAIT.quiet, FILL_WAIT.expand);
  }
  if (this.clicks.length) {
    this.page = scan();
    this.notePresets(this.page.fields);
    this.extend(this.page.fields);
    this.plan = this.merge(this.page.fields, this.page.page, false);
  }
};

// 5. Agent set-up: its model only while the AI is on and the plan request said nothing fatal.
PageFill.prototype.setUpAgent = function () {
  var ai = this.ai;
  if (ai.state !== 'ok' && ai.state !== 'off') {
    var why = ai.reason || ai.state || '';
    if (DEAD_MODEL_RE.test(why)) this.stats.disabled = ai.reason || FILL_TEXT.aiUnavailable;
  }
  if (this.aiOn && this.agent && memberFn('makeHybridDecide', this.agent)) {
    this.decide = this.agent.makeHybridDecide(function (req) { return aiCall(Object.assign({ op: 'step' }, req)); },
      { budget: { left: STEP_BUDGET }, timeoutMs: AGENT_STEP_MS, stats: this.stats });
  }
};

// 6. The agent on one task (agentTaskFor's {task, direct}): its field result.
PageFill.prototype.runAgent = async function (taskInfo, action) {
  var task = taskInfo.task;
  var stats = this.stats;
  this.counts.fields++;
  var root = task && task.root;
  var input = root && root.tagName !== 'SELECT' ? inputOf(root) : root;
  var before = input ? agentShown(input) : '';
  var callsBefore = stats.calls;
  var r;
  try {
    r = await this.agent.runField(task, {
      decide: stats.disabled ? null : this.decide,
      env: agentEnv(),
      onStep: function (st) { agentTrace(Object.assign({ fieldId: action.fieldId, kind: task && task.kind }, st)); },
    });
  } catch (e) {
    r = { ok: false, reason: FILL_TEXT.threw + errMsg(e) };
  }
  r = r || { ok: false };
  if (stats.calls > callsBefore) {
    this.failRun = r.ok ? 0 : this.failRun + 1;
    if (this.failRun >= AGENT_FAIL_LIMIT && !stats.disabled) stats.disabled = FILL_TEXT.noProgress;
  }
  var reason = r.ok ? '' : (r.reason || FILL_TEXT.agentFailed);
  if (!r.ok && input && input.isConnected) reason += await undoAgentValue(input, before);
  this.counts.steps += Number(r.steps) || 0;
  if (r.ok) this.counts.ok++;
  if (r.ok && r.low) this.lowIds.add(action.fieldId);
  if (r.overflow && r.overflow.items && r.overflow.items.length) {
    this.notes[action.fieldId] = '档案还有 ' + r.overflow.items.length + ' 个未填（页面最多 ' +
      (r.overflow.max != null ? r.overflow.max : '?') + ' 个）';
  }
  return {
    fieldId: action.fieldId, op: action.op, ok: !!r.ok, method: 'agent', reason: reason,
    via: r.via, low: !!r.low, steps: r.steps, overflow: r.overflow, items: r.placed,
  };
};

// 7. One field: never inside a login box; the agent at once for a direct task, else the rules
// first and the agent after a rule failure that it may take over; a failure is cleaned up.
PageFill.prototype.fillOne = async function (action) {
  var el = elOfField(action.fieldId);
  if (loginBoxed(el)) return { fieldId: action.fieldId, op: action.op, ok: false, reason: FILL_TEXT.login };
  // A field that no longer means what the plan read it as (relabelled, hidden, of another type,
  // moved to another entry) gets nothing.
  var drift = meaningDrift(action);
  if (drift) return { fieldId: action.fieldId, op: action.op, ok: false, drift: true, plain: true, reason: MEANING_TEXT.lead + drift + MEANING_TEXT.unwritten };
  // A field a person cannot see is left out, as a honeypot is.
  var cover = await coveringElement(el, this.opened);
  if (this.opened) this.opened.stop();
  this.opened = openedWatch();
  if (cover) {
    this.covered.add(action.fieldId);
    return { fieldId: action.fieldId, op: action.op, ok: false, covered: true, coveredBy: describeCover(cover), reason: FILL_TEXT.covered };
  }
  var taskInfo = null;
  if (this.agent && memberFn('runField', this.agent)) {
    try { taskInfo = agentTaskFor(action, this.raw); } catch (e) { taskInfo = null; }
  }
  var r;
  if (taskInfo && taskInfo.direct) r = await this.runAgent(taskInfo, action);
  else {
    r = await this.runAction(action);
    // A layer that never listed its options gives the agent nothing to work on either.
    if (!r.ok && taskInfo && !r.rejected && !r.noList && !isBlocked(r.reason) && !abortLatched()) {
      await cleanupField();
      var rule = r.reason;
      r = await this.runAgent(taskInfo, action);
      r.rule = rule;
    }
  }
  if (!r.ok) await cleanupField();
  return noteSeen(action, r);
};

// 8. Add entries: the plan's add actions in order. A list whose add failed is not tried again and,
// once a dialog stayed open, no add runs; both are remembered for the review.
PageFill.prototype.addEntries = async function () {
  this.adds = this.plan.actions.filter(function (a) { return a.op === 'add_entry'; });
  this.before = new Set(this.page.fields.map(function (f) { return f.id; }));
  for (var i = 0; i < this.adds.length; i++) {
    var add = this.adds[i];
    var list = listOfRef(add.source_ref);
    if (this.failedLists.has(list) || this.dialogOpen) { this.skipped.push({ add: add, dialog: this.dialogOpen }); continue; }
    var refs = this.refs;
    if (this.plan0 && add.target && add.target.wid && !add.target.sec && refs && refs[add.target.wid] && refs[add.target.wid].section) {
      add = Object.assign({}, add, { target: Object.assign({}, add.target, { sec: refs[add.target.wid].section }) });
    }
    // An entry dialog open with values is finished with its own save first; one that stays open
    // stops the adds like a dialog the fill opened.
    var btn = add.target && add.target.wid ? find({ wid: add.target.wid }) : null;
    var open = openEntryDialog(btn);
    if (open) {
      var kept = await saveDialog(open, function () { return shownEntries(list, add.target); });
      if (kept.reason) { this.dialogOpen = kept.reason; this.skipped.push({ add: add, dialog: this.dialogOpen }); continue; }
    }
    var shownBefore = shownEntries(list, add.target);
    var r = await this.runAction(add);
    var dlg = r.dlg;
    var stored = Object.assign({}, r);
    delete stored.dlg;
    this.results.push(stored);
    // An entry the add did not bring is no silent loss: the review lists it with the reason.
    if (!r.ok) { this.failedLists.add(list); this.skipped.push({ add: add, failed: r.reason || '' }); await cleanupField(); }
    else if (r.modal && dlg) this.dialogOpen = await this.fillDialog(add, dlg, shownBefore, r.added);
    if (abortLatched()) break;
    await settleUntil(null, WAIT.quiet, FILL_WAIT.betweenAdds);
  }
};

// 9. An add dialog, entry k of its list: its fields (9.1), their plan items (9.2), filled (9.3),
// its present box (9.4), its status entries (9.5) and its save (9.6, 9.7). The reason it stayed
// open, else ''. countBefore: the entries the list showed before the add was pressed.
PageFill.prototype.fillDialog = async function (add, dlg, countBefore, added) {
  var list = listOfRef(add.source_ref);
  var k = Number(dlg.getAttribute(MARK.entry));
  if (!isFinite(k)) k = 0;
  var sc = await dialogScan(dlg, added);
  var ids = new Set(sc.dialog.map(function (f) { return f.id; }));
  var note = this.plan0 ? await this.dialogItems(sc, list, k) : '';
  var dplan = this.merge(sc.fields, sc.page, true);
  var own = await this.fillDialogFields(dplan, ids);
  // The dialog's fields are judged before its save takes them away.
  var fill = this;
  await verifyPass(dplan, own, function (action) { return fill.fillOne(action); }, { readOnly: !!abortLatched(), profile: this.prof });
  var present = await tickPresent(dlg, list, k);
  var t = add.target || {};
  var entries = dialogEntries(dplan, ids, own, t.sec || t.text || list, k, note);
  if (present) entries.push(present);
  var saved = await saveDialog(dlg, function () { return shownEntries(list, add.target); }, countBefore);
  if (saved.unsaved) {
    entries = entries.map(function (e) {
      if (e.state === '未填' || e.state === '需补充') return e;
      return Object.assign({}, e, { state: '不确定', reason: saved.unsaved + (e.reason ? '；' + e.reason : '') });
    });
  }
  this.dialogStatus.push.apply(this.dialogStatus, entries);
  return saved.reason;
};

// 9.2 With an AI plan: the dialog fields forget their items (a dialog the site reuses must not keep
// the last entry's mapping); those still without one are asked for; every item of this list is
// pointed at entry k. The note for the dialog's rows ('' when the supplement did not fail).
PageFill.prototype.dialogItems = async function (sc, list, k) {
  var fill = this;
  var note = '';
  sc.dialog.forEach(function (f) { if (fill.items) delete fill.items[f.id]; });
  this.extend(sc.fields);
  var missing = sc.dialog.filter(function (f) { return !(fill.items && fill.items[f.id]) && !f.hidden; });
  if (missing.length) {
    var sup = await this.ask(missing, { buttons: [], entries: {} });
    this.addCounts(sup.info);
    if (sup.plan && memberFn('itemsById', this.AI)) {
      var more = this.AI.itemsById(sup.plan, sup.refMap) || {};
      Object.keys(more).forEach(function (id) { if (more[id] && more[id].src && !fill.items[id]) fill.items[id] = more[id]; });
    } else {
      note = supplementNote(sup.info && sup.info.reason);
    }
  }
  sc.dialog.forEach(function (f) {
    var it = fill.items && fill.items[f.id];
    if (it && it.src && listOfRef(it.src) === list) fill.items[f.id] = Object.assign({}, it, { src: it.src.replace(/\[\d+\]/, '[' + k + ']') });
  });
  return note;
};

// 9.3 The dialog's fill and select actions, each with fillOne, its field remembered as done; the
// results of this entry.
PageFill.prototype.fillDialogFields = async function (dplan, ids) {
  var acts = dplan.actions.filter(function (a) { return (a.op === 'fill' || a.op === 'select') && ids.has(a.fieldId); });
  var own = [];
  for (var i = 0; i < acts.length; i++) {
    if (abortLatched()) break;
    var fr = await this.fillOne(acts[i]);
    this.results.push(fr);
    own.push(fr);
    this.doneInDialog.add(acts[i].fieldId);
  }
  return own;
};

// 10. After the adds: scan again; with an AI plan, ask for the new fields' items; merge without adds.
PageFill.prototype.afterAdds = async function () {
  if (!this.adds.length) return;
  var s = this.page = scan();
  this.notePresets(s.fields);
  var fill = this;
  var supNote = '';
  var fresh = [];
  if (this.plan0) {
    this.extend(s.fields);
    fresh = s.fields.filter(function (f) {
      return !fill.before.has(f.id) && !f.hidden && !(fill.items && fill.items[f.id]) && !fill.doneInDialog.has(f.id);
    });
    if (fresh.length) supNote = await this.freshItems(s, fresh);
  }
  this.plan = this.merge(s.fields, s.page, true);
  if (supNote) {
    var freshIds = new Set(fresh.map(function (f) { return f.id; }));
    this.plan.status = this.plan.status.map(function (st) {
      return freshIds.has(st.id) ? Object.assign({}, st, { reason: noteReason(supNote, st.reason) }) : st;
    });
  }
};

// 10. The supplementary plan for the fields that appeared with the adds: its items, each list item
// pointed at the entry of its dialog, else at its scanned entry in a reliable section. The note
// for those fields when the request gave no plan, else ''.
PageFill.prototype.freshItems = async function (s, fresh) {
  var fill = this;
  var sup = await this.ask(fresh, { buttons: [], entries: s.page.entries });
  this.addCounts(sup.info);
  if (!(sup.plan && memberFn('itemsById', this.AI))) return supplementNote(sup.info && sup.info.reason);
  var more = this.AI.itemsById(sup.plan, sup.refMap) || {};
  Object.keys(more).forEach(function (id) {
    var it = more[id];
    if (!it || !it.src || fill.items[id]) return;
    var el = elOfField(id);
    var host = el && el.closest('[' + MARK.entry + ']');
    var f = s.fields.find(function (x) { return x.id === id; });
    if (/\[\d+\]\./.test(it.src)) {
      var k = null;
      if (host) { k = Number(host.getAttribute(MARK.entry)); if (!isFinite(k)) k = 0; }
      else if (f && !fill.before.has(id) && reliableSection(s.fields, f.section)) k = f.entryIndex;
      if (k != null) it = Object.assign({}, it, { src: it.src.replace(/\[\d+\]/, '[' + k + ']') });
    }
    fill.items[id] = it;
  });
  return '';
};

// 11. The main pass: every fill and select in plan order (login-box fields and fields done in a
// dialog aside), the page given a turn after each so it draws, then, unless the latch is set, the inline present boxes and the verification.
PageFill.prototype.mainPass = async function () {
  var fill = this;
  var plan = this.plan;
  var loginIds = new Set();
  plan.actions.forEach(function (a) {
    if ((a.op === 'fill' || a.op === 'select') && loginBoxed(elOfField(a.fieldId))) loginIds.add(a.fieldId);
  });
  this.status = plan.status.map(function (st) {
    return loginIds.has(st.id) ? Object.assign({}, st, { state: '未填', reason: FILL_TEXT.login }) : st;
  });
  for (var i = 0; i < plan.actions.length; i++) {
    var a = plan.actions[i];
    if (a.op === 'add_entry' || a.op === 'click' || loginIds.has(a.fieldId) || this.doneInDialog.has(a.fieldId)) continue;
    if (abortLatched()) break;
    this.results.push(await this.fillOne(a));
    if (abortLatched()) break;
    await yieldToPage();
  }
  if (!abortLatched()) {
    // A box still waiting for the list its page draws late picks from it before the verification.
    await takeLateLists();
    var inline = await tickPresentInline();
    if (inline && inline.length) this.status = this.status.concat(inline);
    await verifyPass(plan, this.results, function (action) { return fill.fillOne(action); }, { profile: this.prof, skip: function (id) { return fill.doneInDialog.has(id); } });
    await takeLateLists();
  } else {
    await verifyPass(plan, this.results, null, { readOnly: true, profile: this.prof, skip: function (id) { return fill.doneInDialog.has(id); } });
  }
  this.settleStatus();
};

// 11.4 to 11.6 The status entries: low-confidence agent fields and notes marked, dialog fields'
// entries replaced by the dialogs' own, one entry per skipped add. Every field of the page is looked
// up on the way, so it runs as one pass.
PageFill.prototype.settleStatus = function () {
  var fill = this;
  inPass(function () { fill.settleEntries(); });
};

PageFill.prototype.settleEntries = function () {
  var fill = this;
  var status = this.status.map(function (st) {
    var e = st;
    if (fill.covered.has(st.id)) return Object.assign({}, e, { state: '未填', reason: FILL_TEXT.covered });
    if (fill.lowIds.has(st.id)) e = Object.assign({}, e, { confidence: 'low', reason: (e.reason ? e.reason + '；' : '') + FILL_TEXT.lowCheck });
    if (fill.notes[st.id]) e = Object.assign({}, e, { reason: (e.reason ? e.reason + '；' : '') + fill.notes[st.id] });
    return e;
  });
  if (this.dialogStatus.length) {
    var dIds = new Set(this.dialogStatus.map(function (d) { return d.id; }));
    status = status.filter(function (st) { return !dIds.has(st.id) && !fill.doneInDialog.has(st.id); }).concat(this.dialogStatus);
  }
  this.skipped.forEach(function (sk) {
    var t = sk.add.target || {};
    status.push({
      id: 'add:' + sk.add.source_ref, label: (t.sec || '') + ' 第' + (itemOfRef(sk.add.source_ref) + 1) + '条',
      section: '', state: '需补充',
      reason: sk.dialog ? sk.dialog + '；' + FILL_TEXT.dialogSkip : addFailure(sk.failed),
    });
  });
  var shut = function (st) { return fill.covered.has(st.id) || st.reason === FILL_TEXT.login || fill.doneInDialog.has(st.id); };
  this.status = withPresets(shownAtEnd(status), this.results, this.fieldsById, this.presets, shut);
};

// Why an entry was not added: a press the guard refused says so with its code; any other failed
// add (or a list whose earlier add failed) brought no new boxes.
function addFailure(code) { return isBlocked(code) ? FILL_TEXT.addFailed + '（' + code + '）' : FILL_TEXT.noInputs; }

// The status entries as the page shows their fields at the end: each named by the label the page
// shows now (not by a choice a select shows where its label stood).
function shownAtEnd(status) {
  var now = new Map();
  try { scan({ judging: true }).fields.forEach(function (f) { now.set(f.id, f); }); } catch (e) { return status; }
  return status.map(function (st) {
    var el = elOfField(st.id);
    var label = labelShownNow(st.label, now.get(st.id), el);
    return label === st.label ? st : Object.assign({}, st, { label: label });
  });
}

// 12. The review summary, its headline preceded by the AI line, the agent's lines and, when the
// latch is set, the pause line. Dialog rows were settled per entry: the results of dialog fields
// do not settle them again.
PageFill.prototype.summarize = function () {
  var fill = this;
  var stats = this.stats;
  var own = judgedOnly(this.results.filter(function (r) { return !(r && fill.doneInDialog.has(r.fieldId)); }));
  var summary = core().reviewSummary(this.status, own);
  var lines = [aiLine(this.ai, this.plan.stats)];
  if (stats.calls > 0) lines.push('逐栏 AI：' + stats.calls + ' 步，约 ¥' + Number(stats.cost || 0).toFixed(3) + '。');
  if (this.decide && stats.disabled) lines.push('逐栏 AI 已停用（' + String(stats.disabled).slice(0, 30) + '），其余按规则。');
  var head = lines.join('') + summary.headline;
  if (abortLatched()) head = pauseLine(abortLatched()) + head;
  summary.headline = head;
  summary.ai = this.ai;
  summary.agent = Object.assign({}, this.counts, stats);
  return summary;
};

// 13. The review panel, and the result of the fill.
PageFill.prototype.finish = function (summary) {
  var stats = this.stats;
  if (this.opened) this.opened.stop();
  this.opened = null;
  renderReview(summary);
  return {
    summary: summary, results: this.results, adds: this.adds.length, expands: this.clicks.length, ai: this.ai,
    stats: this.plan.stats || null,
    agent: { steps: stats.calls, calls: stats.calls, cost: stats.cost, disabled: stats.disabled, fields: this.counts.fields, ok: this.counts.ok },
  };
};

// The test build's seam: it wraps fillPage to count its time (test-reach/timing-exec.js); the
// part's own callers then call the wrapper. Nothing else writes the name.
export function wrapFillPage(wrap) { fillPage = wrap(fillPage); }
