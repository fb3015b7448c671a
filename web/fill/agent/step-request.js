import { txt } from '../shared/text.js';
import { HIDE, LIMIT, PROTOCOL_KIND, STEP_OPS } from './tables.js';
import { isMulti, isText, splitMulti } from './values.js';
import { singleValue } from './plans.js';
import { isIdentityTask } from './guard.js';

// ---- Masking and the step request ---------------------------------------------------------------

// Personal-data patterns, in order: a mainland mobile in every common spelling (spaces, dashes,
// points, +86 or 0086 in front), ID numbers of 18 and 15 digits (also split in groups), e-mail
// addresses (also with a full-width at sign), then any digits joined by single separators holding
// seven or more digits in all (a number spelled in groups).
var PII_PATTERNS = [
  /(?:(?:\+|＋|00)\s*86[\s-]*)?(?:\(\s*\+?86\s*\)\s*)?(?<!\d)1[3-9]\d[\s.-]?\d{4}[\s.-]?\d{4}(?!\d)/g,
  /(?<![A-Za-z0-9])\d{6}[\s-]?\d{8}[\s-]?\d{3}[\dXx](?![A-Za-z0-9])/g,
  /(?<![A-Za-z0-9])\d{15}(?![A-Za-z0-9])/g,
  /[A-Za-z0-9_.+-]+\s*[@＠]\s*[A-Za-z0-9_-]+(?:\s*\.\s*[A-Za-z0-9_-]+)+/g,
  /\+?\d(?:[\s().\-\/+]?\d)+/g,
];
export function maskPII(text) {
  var s = txt(text).replace(/[０-９Ａ-Ｚａ-ｚ＠．－＋（）]/g, function (c) { return c.normalize('NFKC'); });
  PII_PATTERNS.forEach(function (re, i) {
    s = s.replace(re, function (m) {
      if (i === PII_PATTERNS.length - 1) return m.replace(/\D/g, '').length >= 7 ? HIDE : m;
      return HIDE;
    });
  });
  return s;
}
function cut(s, n) { return Array.from(maskPII(s)).slice(0, n).join(''); }

export function buildStepRequest(task, obs, history, prog) {
  if (!task || isIdentityTask(task)) return null;
  obs = obs || {};
  prog = prog || {};
  var multi = isMulti(task.kind);
  var items = multi ? splitMulti(task.value) : null;
  var options = (obs.options || []).slice(0, LIMIT.options).map(function (o) {
    return { id: txt(o.id).slice(0, LIMIT.id), text: cut(o.text, LIMIT.optText) };
  });
  var py = obs.panelYear === '' || obs.panelYear == null ? null : Number(obs.panelYear);
  return {
    field: {
      label: cut(task.label, LIMIT.label), sec: cut(task.sec, LIMIT.sec),
      kind: PROTOCOL_KIND[task.kind] || 'select', ph: cut(task.ph, LIMIT.ph),
    },
    goal: {
      key: cut(task.key, LIMIT.key),
      value: multi ? null : cut(singleValue(task), LIMIT.value),
      items: multi ? items.slice(0, LIMIT.items).map(function (t) { return cut(t, LIMIT.item); }) : null,
      part: task.kind === 'date_part' ? task.part || 'y' : null,
      max: task.max != null ? task.max : null,
      done: (prog.items || []).slice(0, LIMIT.items).map(function (t) { return cut(t, LIMIT.item); }),
    },
    obs: {
      input: cut(obs.inputValue, LIMIT.input), shown: cut(obs.shown, LIMIT.shown),
      tags: (obs.tags || []).slice(0, LIMIT.tags).map(function (t) { return cut(t, LIMIT.item); }),
      options: options,
      panel_year: isFinite(py) ? py : null,
      changed: options.length ? '出现 ' + (obs.options || []).length + ' 个候选' : '',
    },
    history: (history || []).slice(-LIMIT.history).map(function (h) {
      var a = h.action || {};
      var e = { op: txt(a.op).slice(0, LIMIT.histOp), ok: !!h.ok };
      if (a.text != null && a.text !== '') e.text = cut(a.text, LIMIT.histText);
      if (a.id != null && a.id !== '') e.id = txt(a.id).slice(0, LIMIT.id);
      if (h.reason) e.reason = cut(h.reason, LIMIT.reason);
      return e;
    }),
  };
}

// The profile values a step request carries by design (its goal) and every value that lies inside
// one of them: the final leak check of a step looks for all the others.

export function parseStepResponse(reply, obs) {
  if (!reply || typeof reply !== 'object') return null;
  var a = null;
  if (reply.action && typeof reply.action === 'object') a = reply.action;
  else if (!isText(reply.op) && isText(reply.text)) {
    var s = reply.text.replace(/```(?:json)?/gi, '');
    var i = s.indexOf('{'), j = s.lastIndexOf('}');
    if (i < 0 || j < i) return null;
    try { a = JSON.parse(s.slice(i, j + 1)); } catch (e) { return null; }
  } else a = reply;
  if (!a || typeof a !== 'object' || !isText(a.op)) return null;
  var op = a.op.trim();
  if (STEP_OPS.indexOf(op) < 0) return null;
  var out = { op: op, semantic: a.semantic === true, reason: txt(a.reason).slice(0, LIMIT.replyReason) };
  if (op === 'click_option') {
    var opt = ((obs && obs.options) || []).filter(function (o) { return o.id === txt(a.id); })[0];
    if (!opt) return null;
    out.id = opt.id;
    out.text = opt.text;
  } else if (op === 'type') {
    if (!isText(a.text) || !a.text) return null;
    out.text = a.text;
  } else if (op === 'click_pager') {
    if (a.dir !== 'prev' && a.dir !== 'next') return null;
    out.dir = a.dir;
  }
  return out;
}
