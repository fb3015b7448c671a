import { norm, txt } from '../shared/text.js';
import { C } from './head.js';
import { isObj, own } from './profile-values.js';
import { listButtonConflict } from './plan-check.js';
import { ITEM_INDEX_RE } from './items.js';
import { DEGREE_TITLE_RE, EXPAND_WAIT_MS, ITEM_SRC_RE, SCHOOLING_RE } from './tables.js';

// ---------------------------------------------------------------------------------------
// Merge
// ---------------------------------------------------------------------------------------

export function markEntryReliability(fields) {
  var bySec = {};
  fields.forEach(function (f) {
    var sec = txt(f.section);
    var lab = norm(f.label);
    bySec[sec] = bySec[sec] || {};
    bySec[sec][lab] = (bySec[sec][lab] || 0) + 1;
  });
  var reliable = {};
  Object.keys(bySec).forEach(function (sec) {
    var counts = Object.keys(bySec[sec]).map(function (l) { return bySec[sec][l]; });
    reliable[sec] = !!sec.trim() && counts.every(function (n) { return n === counts[0]; });
  });
  return fields.map(function (f) { return Object.assign({}, f, { entryIndexReliable: reliable[txt(f.section)] }); });
}

function ruleClass(f, dp) {
  var c = C.classifyField(f);
  if (!c.freeText && c.scope !== 'hidden' && (!c.ref || !C.present(C.resolveRef(dp, c.ref)))) {
    var m = C.customMatch(f, dp);
    if (m) c = { ref: m.ref, confidence: m.confidence, freeText: false, scope: 'custom', customName: m.name, customSyn: m.confidence === 'low' };
  }
  return c;
}

function itemIndex(ref) {
  var m = ITEM_INDEX_RE.exec(txt(ref));
  return m ? Number(m[1]) : null;
}

var CUSTOM_SRC_RE = /^custom\[(\d+)\]\.value$/;

export function mergePlan(fields, profile, plan, items, refMap, opts) {
  opts = opts || {};
  items = items || {};
  refMap = refMap || {};
  var dp = C.deriveProfile(isObj(profile) ? profile : {});
  var all = markEntryReliability(C.annotateFields(Array.isArray(fields) ? fields : [], dp));
  var stats = { ai: 0, rule: 0, conflicts: 0, ask: 0, skip: 0 };
  var actions = [], status = [];
  var usedKeys = {};
  var custom = C.customEntries(dp);
  all.forEach(function (f) {
    var it = own(items, f.id) ? items[f.id] : null;
    var rc = ruleClass(f, dp);
    var fixedKey = !!rc.ref && rc.scope === 'self' && C.FIXED_KEYS.indexOf(rc.ref) >= 0 && rc.confidence !== 'low';
    var plans = it && (it.op === 'fill' || it.op === 'select');
    var st;
    function unsure(ref, reason) {
      stats.conflicts++;
      status.push({ id: f.id, label: txt(f.label), section: txt(f.section), ref: ref, state: '不确定', reason: reason });
    }
    if (rc.freeText || rc.scope === 'hidden' || f.hidden) {
      var q = C.planField(f, rc, dp);
      if (q) { if (q.action) { actions.push(q.action); stats.rule++; } status.push(q.st); }
      return;
    }
    if (fixedKey && plans && C.canonRef(it.src) !== C.canonRef(rc.ref)) {
      unsure(rc.ref, '规则（' + rc.ref + '）与 AI（' + it.src + '）不一致，未填');
      return;
    }
    if (fixedKey || !it) {
      var r = C.planField(f, rc, dp);
      if (!r) return;
      st = r.st;
      if (r.action && !fixedKey && rc.confidence !== 'high') {
        r.action = null;
        st.state = '不确定';
        st.reason = '只有规则模糊匹配（' + rc.ref + '），AI 没给映射，未填';
      }
      if (r.action) { actions.push(r.action); stats.rule++; }
      status.push(st);
      return;
    }
    if (it.op === 'ask_user' || it.op === 'skip') {
      var would = rc.ref && !C.hardRuleConflict(f, rc.ref, dp) ? C.planField(f, rc, dp) : null;
      if (would && would.action) {
        unsure(rc.ref, '规则建议 ' + rc.ref + '，AI 认为不该填，未填');
        return;
      }
      var s2 = { id: f.id, label: txt(f.label), section: txt(f.section), ref: null };
      if (it.op === 'skip' && C.uninformative(f) && !(Array.isArray(f.options) && f.options.length)) {
        s2.state = '不确定';
        s2.reason = '标签只有「请选择」之类，看不出是什么字段，请自己选';
      } else {
        s2.state = f.required ? '需补充' : '未填';
        s2.reason = it.op === 'ask_user' ? '待用户填写' : '档案里没有对应项';
      }
      if (it.op === 'ask_user') stats.ask++; else stats.skip++;
      status.push(s2);
      return;
    }
    var src = it.src;
    // A 学位 and a 学历 field are two questions about one degree: each may take it.
    var question = C.leafKey(src) === 'degree' && DEGREE_TITLE_RE.test(txt(f.label)) && !SCHOOLING_RE.test(txt(f.label)) ? '|学位' : '';
    var dupKey = itemIndex(src) != null ? src + '|' + txt(it.fmt) + question : null;
    var why = C.hardRuleConflict(f, src, dp);
    if (!why && rc.confidence === 'high' && rc.ref && C.canonRef(rc.ref) !== C.canonRef(src)) why = '规则认为是 ' + rc.ref;
    if (!why && dupKey && own(usedKeys, dupKey)) why = '同一档案项已映射到另一个字段';
    if (!why && dupKey) usedKeys[dupKey] = true;
    if (why) { unsure(src, '与规则冲突：' + why + '，未填'); return; }
    var c = { ref: src, confidence: 'medium', scope: 'ai', via: 'ai', freeText: false };
    var cm = CUSTOM_SRC_RE.exec(src);
    if (cm && custom[Number(cm[1])]) {
      var name = txt(custom[Number(cm[1])].name);
      var mine = C.customNorm(txt(f.label).trim() ? f.label : f.placeholder);
      if (C.customNorm(name) !== mine) { c.confidence = 'low'; c.customSyn = true; c.customName = name; }
    }
    var p = C.planField(f, c, dp, { fmt: it.fmt, map: it.map });
    if (!p) return;
    if (p.action) { actions.push(p.action); stats.ai++; }
    status.push(p.st);
  });

  var adds = [];
  if (!opts.noAdds && plan) {
    var raw = {};
    (plan.fields || []).forEach(function (e) {
      var m = ITEM_SRC_RE.exec(txt(e.src));
      if (m) raw[m[1]] = Math.max(raw[m[1]] || 0, Number(m[2]) + 1);
    });
    var keptItems = {};
    actions.forEach(function (a) {
      var m = ITEM_SRC_RE.exec(txt(a.source_ref));
      if (m) (keptItems[m[1]] = keptItems[m[1]] || {})[m[2]] = true;
    });
    var addButtons = {};
    Object.keys(refMap).forEach(function (r) {
      var b = refMap[r];
      if (b && b.kind === 'add') addButtons[r] = { sec: b.sec, afterId: b.afterId, text: b.target && b.target.text };
    });
    (plan.lists || []).forEach(function (pair) {
      if (pair.list === 'custom' || !pair.add) return;
      var b = refMap[pair.add];
      if (!b || !b.target) return;
      if (listButtonConflict(pair.list, { sec: b.sec, text: b.target.text })) return;
      var itemsOf = Array.isArray(dp[pair.list]) ? dp[pair.list].length : 0;
      // The entries the filled items stand in: under a section that orders its entries the k-th
      // entry holds the k-th item in that order (orderedItem; k itself elsewhere), and the k-th
      // added entry takes it too.
      var have = 0;
      for (var e = 0; e < itemsOf; e++) {
        var at = C.orderedItem(dp, pair.list, b.sec, e);
        if (at !== null && own(keptItems[pair.list] || {}, String(at))) have = e + 1;
      }
      var shown;
      if (b.icon) {
        shown = Math.max(Number(opts.pageEntries && opts.pageEntries[pair.list]) || 0, have);
      } else if (b.sec || b.afterId) {
        var n = C.countSegments(all, addButtons[pair.add], addButtons, pair.list);
        shown = typeof n === 'number' ? Math.max(n, have) : (have || raw[pair.list] || 0);
        // Items not counted and none mapped: better one item too few than one too many.
        if (typeof n !== 'number' && !shown) return;
      } else {
        // Nothing says how many items the page shows: better one item too few than an empty one
        // too many.
        shown = have || raw[pair.list] || 0;
        if (!shown) return;
      }
      for (var k = shown; k < itemsOf; k++) {
        var i = C.orderedItem(dp, pair.list, b.sec, k);
        if (i === null) break;
        adds.push({ op: 'add_entry', source_ref: pair.list + '[' + i + ']', target: b.target, list: pair.list });
      }
    });
  }
  var clicks = [];
  ((plan && plan.expand) || []).forEach(function (r) {
    if (refMap[r] && refMap[r].target) clicks.push({ op: 'click', target: refMap[r].target, after: EXPAND_WAIT_MS });
  });
  // The same mends as the rule plan: one fill per item and section, one place per one-person key.
  var deduped = C.onePersonPerKey(C.dedupeSameSection({ actions: actions, status: status }));
  return { actions: clicks.concat(adds, deduped.actions), status: deduped.status, stats: stats };
}
