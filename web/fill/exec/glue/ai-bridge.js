import { txt } from '../../shared/text.js';
import { leakCheck, stepLeakValues } from '../../shared/leak-check.js';
import { bridgeIframe } from '../../shared/hook-frame.js';
import { pendingRequests } from '../../shared/pending.js';
import { TEST_HOOKS, ownGlobal, ownModule } from '../../shared/globals.js';
import { FILL_TEXT, errMsg } from '../tables/texts.js';
import { REASON } from '../tables/reasons.js';
import { rawProfileRef } from '../runner/state.js';

// ---- AI bridge: plan requests ----------------------------------------------------------------------
// Requests go to the native side as the hook action "ai-plan", the payload in the URL fragment, so
// a request that escaped the bridge would carry nothing to the site's server. The iframe sits in a
// closed shadow root: the page's own scripts cannot find it, nor read the hook token of this world.

var AI_LIMIT_MS = 90000;
var AI_PREV_MAX = 20000;
var AI_ERRORS_MAX = 30;
// AI calls waiting for their answer, by id (from 1 for the life of the page).
var AI_REQUESTS = pendingRequests('');

function aiModule() { return ownModule('__zorvelAI'); }
// The AI path is on when the injection set the flag (an element named after it is no true), or when
// the test build put in its stand-in for the bridge.
export function aiSwitchedOn() {
  return !!aiModule() && (ownGlobal('__zorvelAiOn') === true || !!TEST_HOOKS.aiStub);
}

window.__zorvelAiDone = function (id, answer) {
  AI_REQUESTS.end(id, answer && typeof answer === 'object' ? answer : { ok: false, msg: REASON.EMPTY_ANSWER });
};

// One request through the bridge; the promise always resolves, with the answer or a failure.
// Before anything leaves the page its texts are checked once more for every profile value: a hit
// refuses the request ("redaction-leak").
export function aiCall(payload) {
  var AI = aiModule();
  var values = AI ? aiValuesOf(rawProfileRef, currentAiProfile) : [];
  if (!AI) return Promise.resolve({ ok: false, msg: FILL_TEXT.aiUnavailable });
  // A step request carries its own goal by design; the check looks for every other value.
  if (payload && payload.op === 'step') values = stepLeakValues(values, payload);
  if (leakCheck(payload, values)) return Promise.resolve({ ok: false, msg: REASON.REDACTION_LEAK });
  if (TEST_HOOKS.aiStub) {
    var stub = TEST_HOOKS.aiStub;
    return Promise.resolve().then(function () { return stub(payload); })
      .then(function (a) { return a && typeof a === 'object' ? a : { ok: false, msg: REASON.EMPTY_ANSWER }; },
        function (e) { return { ok: false, msg: errMsg(e) }; });
  }
  var id = AI_REQUESTS.nextId();
  var req = AI_REQUESTS.wait(id, AI_LIMIT_MS, function () { return { ok: false, msg: REASON.AI_TIMEOUT }; });
  bridgeIframe('action=ai-plan&id=' + id, encodeURIComponent(JSON.stringify(payload)));
  return req.promise;
}

// The profile values the leak check looks for: those of the profile as handed over (list items
// one by one) and of the plan profile.
var currentAiProfile = null;
function aiValuesOf(raw, plan) {
  var AI = aiModule();
  var seen = {};
  var out = [];
  [raw, plan].forEach(function (p) {
    if (!p || typeof p !== 'object') return;
    AI.profileValues(p).forEach(function (v) { if (!seen[v]) { seen[v] = true; out.push(v); } });
  });
  return out;
}

export async function requestPlan(fields, page, profile) {
  var info = { state: 'off', calls: 0, 'in': 0, out: 0, hit: 0, cost: 0, cached: false, model: '', reason: '' };
  var AI = aiModule();
  if (!AI || !aiSwitchedOn()) return { plan: null, refMap: {}, outline: null, info: info };
  if (typeof AI.buildOutline !== 'function') {
    return { plan: null, refMap: {}, outline: null, info: Object.assign(info, { state: 'failed', reason: FILL_TEXT.aiUnavailable }) };
  }
  currentAiProfile = profile || {};
  // Redaction works on the profile as handed over too, so that list items count one by one.
  var both = Object.assign({}, rawProfileRef, { __planProfile: [profile || {}] });
  var built = AI.buildOutline(fields, page, both);
  var schema = AI.profileSchema(profile || {});
  var request = {
    op: 'plan', host: location.host, fp: AI.outlineFingerprint(built.outline), outline: built.outline, schema: schema,
  };
  function count(a) {
    if (!a) return;
    if (a.usage) {
      info.calls++;
      info['in'] += Number(a.usage['in']) || 0;
      info.out += Number(a.usage.out) || 0;
      info.hit += Number(a.usage.hit) || 0;
    }
    info.cost += Number(a.cost_cny) || 0;
    if (a.model) info.model = txt(a.model);
  }
  function done(state, plan, extra) {
    info.state = state;
    return Object.assign({ plan: plan, refMap: built.refMap, outline: built.outline, info: Object.assign(info, extra || {}) });
  }
  var answer = await aiCall(request);
  count(answer);
  if (!answer || !answer.ok) return done('failed', null, { reason: txt(answer && answer.msg) || REASON.EMPTY_ANSWER });
  var check = AI.validatePlan(txt(answer.text), built.outline, schema);
  var cached = !!answer.cached;
  if (!check.ok && cached) {
    var fresh = await aiCall(Object.assign({}, request, { nocache: true }));
    count(fresh);
    if (fresh && fresh.ok) {
      check = AI.validatePlan(txt(fresh.text), built.outline, schema);
      cached = !!fresh.cached;
    }
  } else if (!check.ok) {
    var repair = await aiCall(Object.assign({}, request, {
      repair: { prev: txt(answer.text).slice(0, AI_PREV_MAX), errors: check.errors.slice(0, AI_ERRORS_MAX) },
    }));
    count(repair);
    if (repair && repair.ok) {
      var second = AI.validatePlan(txt(repair.text), built.outline, schema);
      if (second.ok || !second.fatal) check = second;
    }
  }
  info.cached = cached;
  var plan = AI.acceptPlan(check);
  if (!plan) return done('invalid', null, { reason: (check.errors || []).slice(0, 3).join('；') });
  if (!cached) {
    aiCall({ op: 'cache-put', host: request.host, fp: request.fp, outline: request.outline, schema: schema, plan: plan, model: info.model || '' });
  }
  return done('ok', plan, { dropped: check.invalid || 0 });
}
