import { txt } from '../shared/text.js';
import { C } from './head.js';
import { CERT_RE, DROPDOWN, ENUMS, FORMATS, INTERN_RE, LANGUAGE_RE, OPS, PLAN_INVALID_SHARE, WORK_RE } from './tables.js';
import { isObj, own } from './profile-values.js';

// ---------------------------------------------------------------------------------------
// Plan check and acceptance
// ---------------------------------------------------------------------------------------

function listOfWords(text) {
  var s = txt(text).toLowerCase();
  if (!s.trim()) return null;
  for (var i = 0; i < C.SECTIONS.length; i++) {
    var sec = C.SECTIONS[i];
    if (sec.heads.some(function (h) { return s.indexOf(h.toLowerCase()) >= 0; })) return sec.list;
  }
  return null;
}

export function listButtonConflict(list, button) {
  var sec = txt(button && button.sec), text = txt(button && button.text);
  var place = sec.trim() ? sec : text;
  var named = listOfWords(place);
  if (named && named !== list) return '按钮在「' + place + '」，是 ' + named;
  var both = sec + ' ' + text;
  if (list === 'internships' && WORK_RE.test(both) && !INTERN_RE.test(both)) return '工作经历≠实习经历';
  if (list !== 'languages' && LANGUAGE_RE.test(both) && !CERT_RE.test(both)) return '语言分区≠' + list;
  return '';
}

var SRC_RE = /^([a-z][a-z0-9_]*)(?:\[(\d+)\]\.([a-z][a-z0-9_]*))?$/;
function srcOk(src, schema) {
  var m = SRC_RE.exec(txt(src));
  if (!m || !schema) return false;
  if (m[2] == null) return own(schema.fields, m[1]);
  var list = schema.lists && own(schema.lists, m[1]) ? schema.lists[m[1]] : null;
  return !!list && Number(m[2]) < list.count && own(list.keys, m[3]);
}

function stripFence(s) {
  return txt(s).replace(/^\s*```(?:json)?\s*/, '').replace(/\s*```\s*$/, '');
}

export function validatePlan(raw, outline, schema) {
  var v = raw;
  if (typeof raw === 'string') {
    try { v = JSON.parse(stripFence(raw)); } catch (e) { return { ok: false, fatal: true, errors: ['不是合法 JSON'] }; }
  }
  if (!isObj(v)) return { ok: false, fatal: true, errors: ['顶层必须是对象'] };
  outline = outline || { fields: [], buttons: [] };
  schema = schema || { fields: {}, lists: {} };
  var errors = [], fixed = [], dropped = [];
  var plan = { lists: [], expand: [], fields: [] };
  Object.keys(v).forEach(function (k) { if (k !== 'lists' && k !== 'expand' && k !== 'fields') errors.push('未知键 ' + k); });
  var fieldByRef = {}, buttonByRef = {};
  (outline.fields || []).forEach(function (f) { fieldByRef[f.ref] = f; });
  (outline.buttons || []).forEach(function (b) { buttonByRef[b.ref] = b; });
  var lists = schema.lists || {};
  var pairedList = {}, pairedButton = {};

  if (Array.isArray(v.lists)) {
    v.lists.forEach(function (e) {
      if (!isObj(e)) { errors.push('lists 项不是对象'); return; }
      var list = txt(e.list), add = e.add == null ? null : txt(e.add);
      if (!own(lists, list)) { errors.push('lists: 档案里没有列表 ' + list); return; }
      if (own(pairedList, list)) { errors.push('lists: 列表重复 ' + list); return; }
      if (add !== null) {
        var b = buttonByRef[add];
        if (!b || b.kind !== 'add') { errors.push('lists: ' + list + ' 的 add 不是大纲里的添加按钮 ' + add); return; }
        if (own(pairedButton, add)) { errors.push('lists: 按钮 ' + add + ' 配了两个列表'); return; }
        var why = listButtonConflict(list, b);
        if (why) { dropped.push('lists: ' + list + ' ↔ ' + add + '：' + why); return; }
        pairedButton[add] = true;
      }
      pairedList[list] = true;
      plan.lists.push({ list: list, add: add });
    });
  }
  (outline.buttons || []).forEach(function (b) {
    if (b.kind !== 'add' || own(pairedButton, b.ref) || !txt(b.sec)) return;
    if ((outline.fields || []).some(function (f) { return f.sec === b.sec; })) return;
    var list = listOfWords(b.sec + ' ' + b.text);
    if (!list || own(pairedList, list) || !own(lists, list) || !(lists[list].count > 0)) return;
    if (listButtonConflict(list, b)) return;
    pairedList[list] = true;
    pairedButton[b.ref] = true;
    plan.lists.push({ list: list, add: b.ref, inferred: true });
    fixed.push('lists: 补 ' + list + ' ↔ ' + b.ref + '（分区里还没有字段）');
  });

  if (Array.isArray(v.expand)) {
    v.expand.forEach(function (ref) {
      var b = buttonByRef[txt(ref)];
      if (b && b.kind === 'expand') plan.expand.push(b.ref);
      else errors.push('expand: 不是大纲里的展开按钮 ' + txt(ref));
    });
  }

  var total = 0, accepted = {};
  if (Array.isArray(v.fields)) {
    v.fields.forEach(function (e) {
      total++;
      if (!isObj(e)) { errors.push('fields 项不是对象'); return; }
      var ref = txt(e.ref), f = fieldByRef[ref];
      if (!f) { errors.push('未知字段 ' + ref); return; }
      if (own(accepted, ref)) { errors.push('字段重复 ' + ref); return; }
      var given = txt(e.op), op = given;
      if (OPS.indexOf(op) < 0) { errors.push(ref + ': 未知动作 ' + given); return; }
      var kind = f.kind || 'text';
      if (op === 'fill' && (DROPDOWN.indexOf(kind) >= 0 || (kind === 'date' && !f.typeable))) {
        op = 'select';
        fixed.push(ref + ': fill→select');
      } else if (op === 'select' && (kind === 'text' || kind === 'textarea' || (kind === 'date' && f.typeable))) {
        op = 'fill';
        fixed.push(ref + ': select→fill');
      }
      var out = { ref: ref, op: op };
      if (op === 'fill' || op === 'select') {
        var src = txt(e.src);
        if (!srcOk(src, schema)) { errors.push(ref + ': src 不在档案结构里 ' + src); return; }
        if (kind === 'file' || kind === 'checkbox') { errors.push(ref + ': ' + kind + ' 不能 ' + given); return; }
        if (f.q) { errors.push(ref + ': 开放题只能 ask_user'); return; }
        if (e.fmt != null && FORMATS.indexOf(e.fmt) < 0) { errors.push(ref + ': 未知日期格式 ' + txt(e.fmt)); return; }
        if (e.map != null) {
          var leaf = C.leafKey(src);
          var canon = ENUMS[leaf];
          var opts = Array.isArray(f.opts) ? f.opts : null;
          var good = isObj(e.map) && !!canon && Object.keys(e.map).every(function (k) {
            var val = e.map[k];
            return canon.indexOf(k) >= 0 && typeof val === 'string' && (!opts || opts.indexOf(val) >= 0);
          });
          if (!good) { errors.push(ref + ': map 的键要是 ' + leaf + ' 的规范值、值要是本字段 opts 里的选项'); return; }
        }
        out.src = src;
        if (e.fmt != null) out.fmt = e.fmt;
        if (e.map != null) out.map = Object.assign({}, e.map);
      }
      accepted[ref] = true;
      plan.fields.push(out);
    });
  }
  return {
    ok: errors.length === 0, fatal: false, errors: errors, plan: plan, total: total,
    invalid: total - plan.fields.length, fixed: fixed, dropped: dropped
  };
}

export function acceptPlan(check) {
  if (!check || check.fatal || !check.plan) return null;
  if (check.ok) return check.plan;
  return check.invalid <= Math.max(1, Math.floor(check.total * PLAN_INVALID_SHARE)) ? check.plan : null;
}
