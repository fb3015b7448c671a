import { txt } from '../shared/text.js';
import { AI_OFF_RE, DEFAULTS, RULE_SURE } from './tables.js';
import { isText } from './values.js';
import { isIdentityTask } from './guard.js';
import { buildStepRequest, parseStepResponse } from './step-request.js';

// ---- Hybrid decision ----------------------------------------------------------------------------

function withTimeout(p, ms) {
  return new Promise(function (resolve) {
    var timer = setTimeout(function () { resolve({ ok: false, msg: 'timeout' }); }, ms);
    Promise.resolve(p).then(function (r) { clearTimeout(timer); resolve(r); },
      function (e) { clearTimeout(timer); resolve({ ok: false, msg: txt(e && e.message != null ? e.message : e) }); });
  });
}

export function makeHybridDecide(aiStep, options) {
  options = options || {};
  var budget = options.budget || { left: DEFAULTS.budget };
  var timeoutMs = options.timeoutMs != null ? options.timeoutMs : DEFAULTS.timeoutMs;
  var perField = options.perField != null ? options.perField : DEFAULTS.perField;
  var stats = options.stats || {};
  ['calls', 'ms', 'errors', 'tokensIn', 'tokensOut', 'cost'].forEach(function (k) { if (typeof stats[k] !== 'number') stats[k] = 0; });
  if (!isText(stats.disabled)) stats.disabled = '';
  var asked = new WeakMap();

  async function askModel(obs, task, history, prog) {
    if (stats.disabled) return null;
    if (!(budget.left > 0)) { stats.disabled = 'budget'; return null; }
    var n = asked.get(task) || 0;
    if (n >= perField) return null;
    asked.set(task, n + 1);
    var req = buildStepRequest(task, obs, history, prog);
    if (!req) return null;
    budget.left--;
    stats.calls++;
    var t0 = Date.now();
    var reply;
    try { reply = await withTimeout(aiStep(req), timeoutMs); } catch (e) { reply = { ok: false, msg: txt(e && e.message) }; }
    stats.ms += Date.now() - t0;
    if (reply && reply.usage) {
      stats.tokensIn += Number(reply.usage['in']) || 0;
      stats.tokensOut += Number(reply.usage.out) || 0;
    }
    if (reply) stats.cost += Number(reply.cost_cny) || 0;
    if (!reply || !reply.ok) {
      stats.errors++;
      var msg = txt(reply && (reply.msg || reply.error || reply.code));
      if (AI_OFF_RE.test(msg)) stats.disabled = msg.slice(0, 60);
      return null;
    }
    var a = parseStepResponse(reply, obs);
    if (!a) stats.errors++;
    return a;
  }

  async function decide(obs, task, history, ctx) {
    ctx = ctx || {};
    var rule = ctx.rule;
    var ra = rule ? rule(obs, task, history) : null;
    if (ra) ra._via = 'rule';
    if (isIdentityTask(task)) return ra;
    var sure = !!ra && (RULE_SURE.indexOf(ra.op) >= 0 || (ra.op === 'click_option' && !!ra.text));
    var last = history && history.length ? history[history.length - 1] : null;
    if (sure && !(last && !last.ok)) return ra;
    var ai = await askModel(obs, task, history, ctx.prog);
    if (ai && ai.op === 'give_up' && ra) return ra;
    if (ai) { ai._via = 'ai'; return ai; }
    return ra;
  }
  decide.hybrid = true;
  decide.stats = stats;
  decide.budget = budget;
  return decide;
}
