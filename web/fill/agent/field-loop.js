import { normText, txt } from '../shared/text.js';
import { DEFAULTS, FULL_BEFORE_REASON, MAX_RE, WAIT } from './tables.js';
import { AGENT_REASON } from './reasons.js';
import { isMulti, splitMulti } from './values.js';
import { optionMatches } from './matching.js';
import { guardAction, isIdentityTask } from './guard.js';
import { inputIn, snapshotVisible, watchAdded } from './page.js';
import { observe, tagsOf } from './observe.js';
import { makeRuleDecide } from './rule-decide.js';
import { defaultEnv, execAction, progDone, settled } from './actions.js';
import { nativeSelectFill, nativeSelectOf } from './native-select.js';
import { cleanupField, shownHay } from './cleanup.js';

// ---- Field loop ---------------------------------------------------------------------------------

export async function runField(task, options) {
  options = options || {};
  var env = Object.assign(defaultEnv(), options.env || {});
  var maxSteps = options.maxSteps != null ? options.maxSteps : DEFAULTS.maxSteps;
  var onStep = typeof options.onStep === 'function' ? options.onStep : function () {};
  var root = task && task.root;
  var key = task && task.key;
  if (!root || !root.isConnected) return { key: key, ok: false, low: false, reason: AGENT_REASON.ROOT_NOT_FOUND, steps: 0, via: 'rule' };
  var decide = isIdentityTask(task) || typeof options.decide !== 'function' ? null : options.decide;
  var hybrid = !!(decide && decide.hybrid);

  var extra = {};
  if (isMulti(task.kind)) {
    var all = splitMulti(task.value);
    var max = task.max != null ? Number(task.max) : null;
    if (max == null) { var mm = MAX_RE.exec(txt(task.label) + ' ' + txt(task.ph)); if (mm) max = Number(mm[1]); }
    if (max != null && isFinite(max) && max > 0) {
      extra.max = max;
      if (all.length > max) {
        extra.overflow = all.slice(max);
        task = Object.assign({}, task, { value: all.slice(0, max) });
      }
    }
  }
  function result(r) {
    var out = Object.assign({ key: key, low: false, reason: '' }, r);
    if (extra.max != null) out.max = extra.max;
    if (extra.overflow && extra.overflow.length) out.overflow = { items: extra.overflow, max: extra.max };
    return out;
  }
  if (['range_select', 'select', 'date_part'].indexOf(task.kind) >= 0) {
    var sel = nativeSelectOf(root);
    if (sel) {
      var nr = nativeSelectFill(task, sel);
      return result({ ok: nr.ok, low: nr.low, reason: nr.reason, steps: 1, via: 'rule', method: 'native-select' });
    }
  }

  var history = [];
  var prog = { parts: {}, items: [], picked: '' };
  var fctx = { before: null, added: new Set(), candMap: {}, watch: null, popup: null };
  var retries = options.retries != null ? options.retries : DEFAULTS.retries;
  var ruleOnly = !decide;
  var refusals = 0, low = false, lastReason = AGENT_REASON.MAX_STEPS;
  var usedAi = false, usedRule = false;
  var rule = makeRuleDecide();

  function stopWatch() {
    if (fctx.watch) { fctx.watch.stop().forEach(function (e) { fctx.added.add(e); }); fctx.watch = null; }
  }
  function record(action, ok, reason, guardReject) {
    var h = { action: action, ok: ok, reason: reason || '' };
    if (guardReject) h.guardReject = true;
    history.push(h);
  }
  function via() {
    if (!hybrid) return 'rule';
    return usedAi && !usedRule ? 'ai' : usedAi ? 'mixed' : 'rule';
  }
  var input = inputIn(root, task);
  var tagsBefore = tagsOf(root);
  var shownBefore = isMulti(task.kind) ? shownHay(root, task) : null;
  var chosenBefore = [];

  for (var step = 0; step < maxSteps; step++) {
    stopWatch();
    var obs = observe(root, task, fctx);
    var action = null;
    if (decide && !ruleOnly) {
      try { action = await decide(obs, task, history, { rule: rule, prog: prog }); } catch (e) { action = null; }
      if (!action) { action = rule(obs, task, history); if (action) action._via = 'rule'; }
      if (action && action._via === 'ai') usedAi = true; else usedRule = true;
    } else {
      action = rule(obs, task, history);
      if (decide) usedRule = true;
    }
    if (!action) action = { op: 'give_up', reason: AGENT_REASON.NO_ACTION };
    if (action.op === 'click_option' && !action.text) {
      var why = action.reason || AGENT_REASON.NO_MATCH;
      record(action, false, why);
      onStep({ obs: obs, action: action, result: { ok: false, reason: why }, task: task });
      lastReason = why;
      if (retries > 0) { retries--; continue; }
      break;
    }
    var verdict = guardAction(action, { task: task, obs: obs });
    if (!verdict.ok) {
      var gr = 'guard:' + verdict.reason;
      record(action, false, gr, true);
      onStep({ obs: obs, action: action, result: { ok: false, reason: gr }, task: task });
      if (action._via === 'ai') refusals++;
      if (action._via !== 'ai' || refusals >= 2) ruleOnly = true;
      lastReason = gr;
      continue;
    }
    if (verdict.low) low = true;
    if (action.op === 'give_up') {
      lastReason = action.reason || 'give_up';
      record(action, false, lastReason);
      onStep({ obs: obs, action: action, result: { ok: false, reason: lastReason }, task: task });
      break;
    }
    if (action.op === 'open' || action.op === 'type' || action.op === 'clear') {
      fctx.before = snapshotVisible();
      fctx.added = new Set();
      fctx.watch = watchAdded();
    }
    var res = await execAction(action, { root: root, obs: obs, task: task, prog: prog, candMap: fctx.candMap, fctx: fctx, env: env });
    onStep({ obs: obs, action: action, result: res, task: task });
    if (res.ok && action.op === 'click_option') {
      prog.picked = action.text;
      prog.parts[task.kind === 'date_part' ? task.part || 'y' : action.part || ''] = true;
      if (action.part) prog.parts[action.part] = true;
      if (res.already && prog.items.indexOf(action.text) < 0) chosenBefore.push(action.text);
      if (isMulti(task.kind) || task.kind === 'suggest') prog.items.push(action.text);
      if (isMulti(task.kind) && obs.tags.length && !res.already) {
        var after = observe(root, task);
        var grew = after.tags.length > obs.tags.length ||
          after.tags.some(function (t) { return normText(t) === normText(action.text); });
        if (!grew) {
          var shows = tagMatcher(after.tags);
          var wasShown = tagMatcher(tagsBefore);
          var left = splitMulti(task.value).filter(function (it) { return !shows(it); });
          extra.overflow = left.concat(extra.overflow || []);
          extra.max = after.tags.length;
          stopWatch();
          await env.blur(input);
          record(action, true, '');
          // Only the tags this run added count: a control that was full before the run took
          // none of the profile's items, whatever it holds.
          var placed = splitMulti(task.value).filter(function (it) { return shows(it) && !wasShown(it); });
          if (!placed.length) {
            return result({ ok: false, low: low, steps: history.length, via: via(), reason: FULL_BEFORE_REASON + after.tags.length + ' 个）' });
          }
          return result({ ok: true, low: low, steps: history.length, via: via(), placed: placed });
        }
      }
    }
    if (res.ok) {
      record(action, true, '');
      if ((action.op === 'readback' || action.op === 'done') && progDone(task, prog)) {
        stopWatch();
        if (['date_panel', 'date_part', 'range_select', 'select', 'multi_select'].indexOf(task.kind) >= 0) {
          await env.blur(input);
          await settled(WAIT.afterField);
        }
        var done = { ok: true, low: low, steps: history.length, via: via() };
        if (isMulti(task.kind)) done.placed = prog.items.filter(function (it) { return chosenBefore.indexOf(it) < 0; });
        return result(done);
      }
      continue;
    }
    lastReason = res.reason || 'failed';
    record(action, false, lastReason);
    if (retries > 0) { retries--; continue; }
    break;
  }
  stopWatch();
  await cleanupField(root, task, { env: env, added: prog.items, tagsBefore: tagsBefore.concat(chosenBefore), shownBefore: shownBefore, popup: fctx.opened || fctx.popup });
  return result({ ok: false, low: low, reason: lastReason, steps: history.length, via: via() });
}

// Whether an item shows among these tags (as text, or normalised equal).
function tagMatcher(tags) {
  var norm = tags.map(normText);
  return function (it) {
    return norm.indexOf(normText(it)) >= 0 || tags.some(function (t) { return optionMatches('text', it, t); });
  };
}
