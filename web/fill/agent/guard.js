import { normText, txt } from '../shared/text.js';
import {
  ACTIONS, ID_KEY, ID_KEY_PREFIX, ID_KEY_WORD_RE, ID_LABEL, SEMANTIC_KINDS, SUBMIT_LIKE, YEAR_ONLY_RE,
} from './tables.js';
import { AGENT_REASON } from './reasons.js';
import {
  dateExact, dateNumOf, dateParts, isMulti, isText, monthView, pickBucket, splitMulti,
} from './values.js';
import { optionMatches, prefixOther, textMatchesIn } from './matching.js';
import { allowedTypeTexts, singleValue } from './plans.js';

// ---- The guard ----------------------------------------------------------------------------------

function approveOptionClick(action, task, obs) {
  var t = txt(action.text);
  var v = singleValue(task);
  var texts = (obs.options || []).map(function (o) { return o.text; });
  var kind = task.kind;
  var eq = normText(t) === normText(v);
  if (kind === 'range_select') {
    var pick = pickBucket(v, texts);
    if (pick.text != null && pick.text === t) return { ok: true, low: !pick.exact || pick.ambiguous };
    if (eq) return { ok: true, low: false };
    return { ok: false, reason: AGENT_REASON.PICK_MISMATCH };
  }
  if (kind === 'select') {
    if (eq) return { ok: true, low: false };
    if (optionMatches('text', v, t)) {
      if (textMatchesIn(v, texts).ambiguous) return { ok: false, reason: AGENT_REASON.AMBIGUOUS_CANDIDATES };
      return { ok: true, low: true };
    }
    return { ok: false, reason: AGENT_REASON.PICK_MISMATCH };
  }
  if (kind === 'date_part') {
    var part = task.part || action.part || 'y';
    if (optionMatches(part, v, t)) return { ok: true, low: !dateExact(t, v) };
    return { ok: false, reason: AGENT_REASON.DATE_MISMATCH };
  }
  if (kind === 'date_panel') {
    var dp = dateParts(v);
    if (action.part === 'y' || YEAR_ONLY_RE.test(t)) {
      return dp && optionMatches('y', dp.y, t) ? { ok: true, low: false } : { ok: false, reason: AGENT_REASON.DATE_MISMATCH };
    }
    // A month cell only in a month view: in a day grid the same number is a day.
    if (!dp || !optionMatches('m', dp.m, t) || !monthView(obs.options)) return { ok: false, reason: AGENT_REASON.DATE_MISMATCH };
    return { ok: true, low: !dateExact(t, dp.m) };
  }
  if (kind === 'suggest' || isMulti(kind)) {
    var items = splitMulti(task.value);
    for (var i = 0; i < items.length; i++) {
      if (!optionMatches('text', items[i], t)) continue;
      var exact = normText(items[i]) === normText(t);
      if (!exact && textMatchesIn(items[i], texts).ambiguous) return { ok: false, reason: AGENT_REASON.AMBIGUOUS_CANDIDATES };
      return { ok: true, low: !exact };
    }
    return { ok: false, reason: AGENT_REASON.SUGGEST_MISMATCH };
  }
  return { ok: false, reason: AGENT_REASON.PICK_MISMATCH };
}

export function guardAction(action, ctx) {
  var task = (ctx && ctx.task) || {};
  var obs = (ctx && ctx.obs) || {};
  if (!action || typeof action !== 'object' || !isText(action.op)) return { ok: false, reason: AGENT_REASON.BAD_ACTION };
  var op = action.op;
  if (op !== 'give_up' && SUBMIT_LIKE.test([txt(action.text), txt(action.label), txt(action.target)].join(' '))) {
    return { ok: false, reason: AGENT_REASON.BLOCKED_SUBMIT_LIKE };
  }
  if (ACTIONS.indexOf(op) < 0) return { ok: false, reason: AGENT_REASON.UNKNOWN_OP + ':' + op };
  if (op === 'type') {
    var want = normText(action.text);
    var allowed = false;
    allowedTypeTexts(task).forEach(function (t) { if (normText(t) === want && want) allowed = true; });
    return allowed ? { ok: true } : { ok: false, reason: AGENT_REASON.TYPE_TEXT_NOT_ALLOWED };
  }
  if (op === 'click_option') {
    var opt = (obs.options || []).filter(function (o) { return o.text === action.text; })[0];
    if (!opt) return { ok: false, reason: AGENT_REASON.NOT_A_CANDIDATE };
    if (action.nav && task.kind === 'date_panel' && YEAR_ONLY_RE.test(txt(action.text)) &&
      obs.panelYear !== '' && obs.panelYear != null && dateNumOf(action.text, 'y') === Number(obs.panelYear)) {
      return { ok: true };
    }
    var verdict = approveOptionClick(action, task, obs);
    if (verdict.ok) return { ok: true, low: !!verdict.low };
    // The model's "same meaning": only for an option of the popup the agent opened (never a
    // button or link), never for another thing, never past an ambiguity.
    if (action.semantic === true && SEMANTIC_KINDS.indexOf(task.kind) >= 0 && !isIdentityTask(task) &&
      opt.popup === true && !opt.btn && verdict.reason !== AGENT_REASON.AMBIGUOUS_CANDIDATES && !prefixOther(task, action.text) &&
      !(task.kind === 'range_select' && bucketSettles(task, obs))) {
      return { ok: true, low: true, semantic: true };
    }
    return { ok: false, reason: verdict.reason };
  }
  if (op === 'click_pager') {
    return action.dir === 'prev' || action.dir === 'next' ? { ok: true } : { ok: false, reason: AGENT_REASON.BAD_PAGER_DIR };
  }
  return { ok: true };
}

// Whether the bucket choice settles a range select without the model: it found a bucket, or the
// value is a range that no bucket, or more than one, holds whole (then no option may stand for it).
function bucketSettles(task, obs) {
  var pick = pickBucket(singleValue(task), (obs.options || []).map(function (o) { return o.text; }));
  return pick.text != null || pick.reason === AGENT_REASON.RANGE_NOT_COVERED || pick.reason === AGENT_REASON.RANGE_AMBIGUOUS;
}

export function isIdentityTask(task) {
  if (!task) return true;
  var key = txt(task.key).trim().replace(/\[\d+\]/g, '');
  var last = key.split('.').pop().toLowerCase();
  if (ID_KEY.indexOf(last) >= 0 || ID_KEY_WORD_RE.test(last) || ID_KEY_PREFIX.test(key)) return true;
  return ID_LABEL.test(txt(task.label));
}
