import { arr, normText } from '../shared/text.js';
import { visAnyOpacity } from '../shared/dom.js';
import { AGENT_REASON } from './reasons.js';
import { dateExact, pickBucket } from './values.js';
import { optionMatches, textMatchesIn } from './matching.js';
import { singleValue } from './plans.js';

export function nativeSelectOf(root) {
  var s = root.tagName === 'SELECT' ? root : root.querySelector('select');
  return s && !s.multiple && visAnyOpacity(s) ? s : null;
}

export function nativeSelectFill(task, sel) {
  var opts = arr(sel.options).filter(function (o) { return !o.disabled && o.value !== ''; });
  var texts = opts.map(function (o) { return o.text.trim(); });
  var v = singleValue(task);
  var pick = -1, low = false;
  if (task.kind === 'range_select') {
    var b = pickBucket(v, texts);
    if (b.text != null) { pick = b.index; low = !b.exact || b.ambiguous; }
    else pick = texts.map(normText).indexOf(normText(v));
  } else if (task.kind === 'date_part') {
    var part = task.part || 'y';
    for (var i = 0; i < texts.length; i++) if (optionMatches(part, v, texts[i])) { pick = i; low = !dateExact(texts[i], v); break; }
  } else {
    pick = texts.map(normText).indexOf(normText(v));
    if (pick < 0) {
      var m = textMatchesIn(v, texts);
      pick = m.index;
      low = true;
    }
  }
  if (pick < 0) return { ok: false, low: false, reason: AGENT_REASON.NO_MATCHING_OPTION };
  var want = opts[pick].value;
  var set = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
  set.call(sel, want);
  sel.dispatchEvent(new Event('input', { bubbles: true }));
  sel.dispatchEvent(new Event('change', { bubbles: true }));
  return sel.value === want ? { ok: true, low: low, reason: '' } : { ok: false, low: low, reason: AGENT_REASON.READBACK_MISMATCH };
}
