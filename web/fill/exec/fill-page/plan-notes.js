import { FILL_TEXT } from '../tables/texts.js';
import { core } from '../dom.js';
import { PAUSE_WORDS } from '../tables/fill-page.js';

export function memberFn(name, holder) { return holder && typeof holder[name] === 'function' ? holder[name] : null; }

// The plan profile: top-level arrays of texts become one text joined with 、 (two expected cities
// reach one field as one value); the agent keeps the arrays in the raw profile.
export function planProfileOf(profile) {
  var copy = Object.assign({}, profile);
  Object.keys(copy).forEach(function (k) {
    var v = copy[k];
    if (Array.isArray(v) && v.length && v.every(function (x) { return typeof x === 'string'; })) copy[k] = v.join('、');
  });
  return core().deriveProfile(copy);
}

export function listOfRef(ref) { var m = /^([^[\]]+)\[/.exec(String(ref || '')); return m ? m[1] : ''; }
export function itemOfRef(ref) {
  var all = String(ref || '').match(/\[(\d+)\]/g);
  return all ? Number(all[all.length - 1].slice(1, -1)) : 0;
}
export function inside(el, root) { return !!el && !!root && (el === root || root.contains(el)); }

// A section is reliable when it is named and every label in it occurs equally often: the scan's
// entry index then says which item a field belongs to.
export function reliableSection(fields, section) {
  if (!section) return false;
  var n = {};
  fields.forEach(function (f) { if (f.section === section) n[f.label] = (n[f.label] || 0) + 1; });
  var counts = Object.keys(n).map(function (k) { return n[k]; });
  return counts.length > 0 && counts.every(function (c) { return c === counts[0]; });
}

export function noteReason(note, old) {
  var rest = String(old || '');
  if (rest.indexOf(FILL_TEXT.noAiMap) === 0) rest = rest.slice(FILL_TEXT.noAiMap.length);
  else rest = rest.replace(FILL_TEXT.noAiMap, '');
  return note + (rest ? '：' + rest : '');
}
export function supplementNote(reason) {
  return FILL_TEXT.supplementFailed + (reason ? '（' + String(reason).slice(0, 60) + '）' : '') + FILL_TEXT.byRules;
}

// The AI line of the headline.
export function aiLine(ai, stats) {
  if (ai.state === 'ok') {
    return 'AI 计划' + (ai.cached ? '（缓存命中）' : '') + '：' + ai.calls + ' 次调用，' + ai['in'] + '+' + ai.out +
      ' token，约 ¥' + Number(ai.cost || 0).toFixed(3) +
      (stats && stats.conflicts ? '；' + stats.conflicts + ' 项与规则冲突已标「不确定」' : '') + '。';
  }
  if (ai.state === 'off') return FILL_TEXT.aiOff;
  return 'AI 计划不可用（' + (ai.reason || ai.state) + '），已按规则填写。';
}

export function pauseLine(reason) {
  return '已暂停：' + (PAUSE_WORDS[reason] || reason) + '。请保持本窗口在最前后再点一次。';
}
