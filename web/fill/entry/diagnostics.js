import { UI_ATTR, cls, ownText, rootNode } from '../shared/dom.js';
import { ADAPTERS, DIAG_CLIP, DIAG_ID, DIAG_MS, DIAG_SKIP_CLASS_RE, FILLABLE_SEL, KEYWORD_MAP } from './tables.js';
import { make } from './elements.js';
import { currentProfile, isEmpty, isObject } from './profile-intake.js';

// ---- Diagnostics ------------------------------------------------------------------------------

function usable(e) { return !e.disabled && !e.readOnly; }

function labelTextOf(e) {
  var id = e.id;
  if (id) {
    var byFor = Array.prototype.find.call(document.querySelectorAll('label[for]'), function (l) { return l.getAttribute('for') === id; });
    if (byFor) return ownText(byFor);
  }
  var parent = e.parentElement;
  if (parent) {
    if (parent.tagName === 'LABEL') return ownText(parent);
    var direct = Array.prototype.find.call(parent.children, function (c) { return c.tagName === 'LABEL'; });
    if (direct) return ownText(direct);
    var any = parent.querySelector('label');
    if (any) return ownText(any);
  }
  var item = e.closest('[class*="form-item"],[class*="formItem"],[class*="form_item"]');
  if (item) {
    var l = item.querySelector('label,[class*="label"]');
    if (l && !l.contains(e)) return ownText(l);
  }
  var box = e.parentElement && e.parentElement.closest('.form-item,.form-group,.el-form-item,.ant-form-item,[class*="form"],td,li,div');
  if (box) {
    var t = box.querySelector('label,.label,[class*="label"],[class*="title"]');
    if (t && !t.contains(e)) return ownText(t);
  }
  var ctl = e.closest('[class*="form-item"],[class*="formItem"],[class*="form_item"],[class*="control"]');
  var prev = ctl && ctl.previousElementSibling;
  var pt = ownText(prev);
  return pt.length >= 2 && pt.length <= DIAG_CLIP.label ? pt : '';
}

function clueOf(e) {
  var parts = ['name', 'id', 'placeholder', 'aria-label', 'autocomplete', 'data-label']
    .map(function (a) { return e.getAttribute(a) || ''; });
  parts.push(labelTextOf(e));
  return parts.filter(Boolean).join(' ').toLowerCase();
}

function scoreOf(clue, words) {
  return words.reduce(function (s, w) { return s + (clue.indexOf(w) >= 0 ? (w.length === 1 ? 1 : 2) : 0); }, 0);
}

function diagMatch(profile) {
  var host = location.hostname;
  var adapter = ADAPTERS.find(function (a) { return a.domains.some(function (d) { return host.indexOf(d) >= 0; }); }) || null;
  var fillable = Array.prototype.filter.call(document.querySelectorAll(FILLABLE_SEL), function (e) {
    return usable(e) && !e.closest('[' + UI_ATTR + ']');
  });
  var taken = new Set();
  var matched = [];
  var keys = Object.keys(profile).filter(function (k) { return !isEmpty(profile[k]) && !isObject(profile[k]); });
  if (adapter) {
    keys.forEach(function (k) {
      var sels = adapter.keys[k];
      if (!sels || matched.indexOf(k) >= 0) return;
      for (var i = 0; i < sels.length; i++) {
        var el = document.querySelector(sels[i]);
        if (el && !taken.has(el) && usable(el)) { taken.add(el); matched.push(k); return; }
      }
    });
  }
  var unmatched = [];
  keys.forEach(function (k) {
    var words = KEYWORD_MAP[k];
    if (!words || matched.indexOf(k) >= 0) return;
    var best = null, bestScore = 0, any = null, anyScore = 0;
    fillable.forEach(function (e) {
      var clue = clueOf(e);
      var s = scoreOf(clue, words);
      if (s > anyScore) { any = clue; anyScore = s; }
      if (taken.has(e) || DIAG_SKIP_CLASS_RE.test(cls(e))) return;
      if (s > bestScore) { best = e; bestScore = s; }
    });
    if (best) { taken.add(best); matched.push(k); } else unmatched.push({ key: k, score: anyScore, clue: any });
  });
  return { adapter: adapter, fillable: fillable, matched: matched, unmatched: unmatched, keys: keys };
}

function sampleLine(e) {
  var chain = [];
  var a = e.parentElement;
  while (a && chain.length < DIAG_CLIP.chain && a !== document.body && a !== document.documentElement) {
    var first = cls(a).trim().split(/\s+/)[0] || '';
    var piece = a.tagName.toLowerCase() + (first ? '.' + first.slice(0, DIAG_CLIP.className) : '');
    var prev = a.previousElementSibling;
    var pt = ownText(prev);
    if (pt) piece += '(前兄:' + pt.slice(0, DIAG_CLIP.sibling) + ')';
    chain.push(piece);
    a = a.parentElement;
  }
  return e.tagName.toLowerCase() + '[' + (e.getAttribute('type') || '') + '] < ' + chain.join(' < ');
}

export function diag() {
  var profile = isObject(currentProfile()) ? currentProfile() : {};
  var m = diagMatch(profile);
  var lines = [];
  lines.push('适配器: ' + (m.adapter ? m.adapter.name : '无（纯通用匹配）'));
  lines.push('已配字段: ' + m.matched.length + ' / 档案 ' + Object.keys(profile).length + ' 键');
  lines.push('可填元素: ' + m.fillable.length + ' 个（input/textarea/select，非禁用只读）');
  var frames = document.querySelectorAll('iframe');
  var own = Array.prototype.filter.call(frames, function (f) { return !f.closest('[' + UI_ATTR + ']'); });
  if (!own.length) lines.push('iframe: 0 个');
  else {
    lines.push('iframe: ');
    own.forEach(function (f) {
      var src = f.getAttribute('src');
      lines.push('  ' + (src ? src.replace(/^https?:\/\//, '').slice(0, DIAG_CLIP.src) : '(无src)'));
    });
  }
  if (!m.unmatched.length) lines.push('档案字段全部匹配 ✓');
  else {
    lines.push('未匹配字段：');
    m.unmatched.forEach(function (u) {
      lines.push('  ' + u.key + (u.clue == null ? '（无候选）' : '：最高 ' + u.score + ' 分（' + u.clue.slice(0, DIAG_CLIP.clue) + '）'));
    });
  }
  var sample = m.fillable.slice(0, DIAG_CLIP.samples);
  lines.push('元素样本（前 ' + sample.length + ' 个，报给我）：');
  sample.forEach(function (e) { lines.push('  ' + sampleLine(e)); });

  var old = document.getElementById(DIAG_ID);
  if (old) old.remove();
  var panel = make('div', {
    position: 'fixed', right: '24px', top: '84px', zIndex: '2147483647', maxWidth: '420px', maxHeight: '70vh',
    overflow: 'auto', padding: '12px 14px', borderRadius: '12px', background: '#202124', color: '#e8eaed',
    font: '11px/1.6 monospace', whiteSpace: 'pre-wrap', wordBreak: 'break-all', boxShadow: '0 8px 24px rgba(0,0,0,.4)',
  });
  panel.id = DIAG_ID;
  panel.setAttribute(UI_ATTR, '1');
  var close = make('span', { position: 'absolute', top: '6px', right: '10px', color: '#9aa0a6', fontSize: '14px', cursor: 'pointer' }, '✕');
  close.title = '关闭';
  close.addEventListener('click', function () { panel.remove(); });
  panel.appendChild(close);
  panel.appendChild(make('div', null, lines.join('\n')));
  var root = rootNode();
  if (root) root.appendChild(panel);
  setTimeout(function () { panel.remove(); }, DIAG_MS);
  return lines;
}
