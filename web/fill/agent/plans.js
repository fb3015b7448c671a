import { txt } from '../shared/text.js';
import { SHORT_SUFFIXES } from './tables.js';
import { dateParts, splitMulti } from './values.js';

// ---- Plans --------------------------------------------------------------------------------------

export function itemsOf(task) { return splitMulti(task.value); }
export function singleValue(task) { return Array.isArray(task.value) ? task.value.join('、') : txt(task.value); }

export function planField(task) {
  var steps = [];
  var kind = task && task.kind;
  var v = singleValue(task || {});
  if (kind === 'date_panel') {
    var dp = dateParts(v);
    return [{ op: 'open' }, { op: 'read_panel' }, { op: 'click_option', part: 'm', want: dp ? dp.m : null }, { op: 'readback' }];
  }
  if (kind === 'suggest') {
    return [{ op: 'type', text: v }, { op: 'wait_candidates' }, { op: 'click_option', text: v }, { op: 'blur' }, { op: 'readback' }];
  }
  if (kind === 'multi_suggest') {
    itemsOf(task).forEach(function (it) {
      steps.push({ op: 'type', text: it }, { op: 'wait_candidates' }, { op: 'click_option', text: it }, { op: 'readback', tag: it });
    });
    return steps;
  }
  if (kind === 'select' || kind === 'range_select') {
    return [{ op: 'open' }, { op: 'read_options' }, { op: 'click_option', text: v }, { op: 'readback' }];
  }
  if (kind === 'date_part') {
    var want = /^\d+$/.test(v.trim()) ? Number(v.trim()) : null;
    return [{ op: 'open' }, { op: 'read_options' }, { op: 'click_option', part: task.part || 'y', want: want }, { op: 'readback' }];
  }
  if (kind === 'multi_select') {
    steps.push({ op: 'open' });
    if (!task.typeable) steps.push({ op: 'read_options' });
    itemsOf(task).forEach(function (it) {
      if (task.typeable) steps.push({ op: 'type', text: it }, { op: 'wait_candidates' });
      steps.push({ op: 'click_option', text: it, item: it });
    });
    steps.push({ op: 'readback' });
    return steps;
  }
  return steps;
}

function shortForm(t) {
  for (var i = 0; i < SHORT_SUFFIXES.length; i++) {
    var s = SHORT_SUFFIXES[i];
    if (t.length - s.length >= 2 && t.slice(-s.length) === s) return t.slice(0, -s.length);
  }
  return '';
}

export function allowedTypeTexts(task) {
  var out = new Set();
  var base = splitMulti(task && task.value);
  if (task && task.kind !== 'multi_suggest') base.push(singleValue(task).trim());
  var dp = dateParts(singleValue(task || {}));
  if (dp) ['y', 'm', 'd'].forEach(function (p) { if (dp[p] != null) base.push(String(dp[p])); });
  base.forEach(function (t) {
    if (!t) return;
    out.add(t);
    var s = shortForm(t);
    if (s) out.add(s);
  });
  return out;
}
