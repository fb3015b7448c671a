import { arr, txt } from '../../shared/text.js';
import { cls, inUi, ownText, vis } from '../../shared/dom.js';
import { INPUT_SEL } from '../tables/scan.js';
import { core } from '../dom.js';
import { headingOf } from '../scan/headings.js';
import { CHECKED_MARK_RE, INLINE_HEADING_MAX, INLINE_HEADING_SEL, PRESENT_BOX_SEL, PRESENT_TEXTS, WAIT } from '../tables/runner.js';
import { allVisible, rawProfileRef } from './state.js';
import { clickStep, dialogRoot } from './steps.js';

// ---- "Present" check boxes ----------------------------------------------------------------------

export function isPresentText(s) {
  var t = txt(s).trim().toLowerCase();
  return PRESENT_TEXTS.indexOf(t) >= 0;
}

export function presentBoxes(scope) {
  var hosts = [];
  var out = [];
  arr((scope || document).querySelectorAll(PRESENT_BOX_SEL)).forEach(function (b) {
    if (inUi(b)) return;
    var host = b.closest('label') || (b.parentElement && b.parentElement.closest('[class*="checkbox"]')) ||
      (b.matches('[class*="checkbox"]') && b.tagName !== 'INPUT' ? b : null) || b.parentElement;
    if (!host || !isPresentText(ownText(host))) return;
    if (hosts.some(function (h) { return h === host || h.contains(host) || host.contains(h); })) return;
    hosts.push(host);
    var input = host.querySelector('input[type=checkbox]') || (b.tagName === 'INPUT' ? b : host.querySelector('[role=checkbox]') || b);
    out.push({ host: host, input: input, checked: boxChecked(host, input) });
  });
  return out;
}

function boxChecked(host, input) {
  if (input && input.checked) return true;
  var inner = host.querySelector('[class*="checkbox"]');
  if (CHECKED_MARK_RE.test(cls(host)) || (inner && CHECKED_MARK_RE.test(cls(inner)))) return true;
  return host.getAttribute('aria-checked') === 'true' || !!(input && input.getAttribute && input.getAttribute('aria-checked') === 'true');
}

async function tickBox(box) {
  if (boxChecked(box.host, box.input)) return true;
  var target = box.input && vis(box.input) ? box.input : box.host;
  await clickStep(target, { fn: function () { return boxChecked(box.host, box.input); } }, WAIT.tick);
  return boxChecked(box.host, box.input);
}

function itemEnd(list, k) {
  return core().resolveRef(rawProfileRef, list + '[' + k + '].end');
}

export async function tickPresent(dialog, list, k) {
  if (!isPresentText(itemEnd(list, k))) return null;
  var boxes = presentBoxes(dialog);
  if (!boxes.length) return null;
  var entry = { id: 'present:' + list + k, label: '第' + (k + 1) + '条 · 至今', section: '' };
  if (boxes.length > 1) return Object.assign(entry, { state: '不确定', reason: '有多个「至今」勾选框，请手动勾' });
  var ok = await tickBox(boxes[0]);
  return Object.assign(entry, ok ? { state: '已填', reason: '结束时间：至今（勾选）' } : { state: '不确定', reason: '「至今」没勾上，请手动勾' });
}

export async function tickPresentInline() {
  var headings = allVisible(INLINE_HEADING_SEL).filter(function (h) {
    return !h.querySelector(INPUT_SEL) && ownText(h).length <= INLINE_HEADING_MAX;
  }).map(function (h) { return { el: h, text: ownText(h) }; });
  var boxes = presentBoxes(document).filter(function (b) { return !dialogRoot(b.host); });
  var counts = {};
  var jobs = [];
  boxes.forEach(function (b) {
    var sec = headingOf(b.host, headings);
    var scope = core().classifyField({ section: sec, label: '' }).scope;
    if (!scope || scope === 'self' || scope === 'question' || scope === 'none') return;
    var k = counts[scope] || 0;
    counts[scope] = k + 1;
    if (!isPresentText(itemEnd(scope, k))) return;
    var entry = { id: 'present:' + scope + k, label: scope + ' 第' + (k + 1) + '条 · 至今', section: '' };
    jobs.push(tickBox(b).then(function (ok) {
      return Object.assign(entry, ok ? { state: '已填', reason: '结束时间：至今（勾选）' } : { state: '不确定', reason: '「至今」没勾上，请手动勾' });
    }));
  });
  return Promise.all(jobs);
}

// The test build's seam: it wraps tickPresentInline to count its time (test-reach/timing-exec.js); the
// part's own callers then call the wrapper. Nothing else writes the name.
export function wrapTickPresentInline(wrap) { tickPresentInline = wrap(tickPresentInline); }
