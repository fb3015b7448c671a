import { normText } from '../shared/text.js';
import { DEFAULTS, PANEL_YEAR_REACH, YEAR_LIST_MIN, YEAR_ONLY_RE } from './tables.js';
import { AGENT_REASON } from './reasons.js';
import { dateNumOf, dateParts, monthView, pickBucket, splitMulti } from './values.js';
import { optionMatches, textMatchesIn } from './matching.js';
import { planField, singleValue } from './plans.js';

// ---- Rule decision ------------------------------------------------------------------------------

export function makeRuleDecide() {
  var st = { index: 0, producer: null, phase: 0, turns: 0, gaveUp: '', consumed: -1, navTried: false };
  return function rule(obs, task, history) {
    history = history || [];
    if (st.gaveUp) return { op: 'give_up', reason: st.gaveUp };
    var li = -1;
    for (var i = history.length - 1; i >= 0; i--) if (!history[i].guardReject) { li = i; break; }
    if (li >= 0 && !history[li].ok && li > st.consumed) {
      st.consumed = li;
      if (st.producer != null) st.index = st.producer;
      else { st.gaveUp = history[li].reason || 'failed'; return { op: 'give_up', reason: st.gaveUp }; }
    }
    var options = obs.options || [];
    var texts = options.map(function (o) { return o.text; });
    var tags = (obs.tags || []).map(normText);
    var popupOpen = (obs.panelYear !== '' && obs.panelYear != null) || options.length > 0;
    var plan = planField(task);
    for (;;) {
      var step = st.index < plan.length ? plan[st.index] : { op: 'readback' };
      if (step.op === 'open' && popupOpen && st.index < plan.length) { st.index++; continue; }
      if (step.op === 'click_option' && step.item && tags.indexOf(normText(step.item)) >= 0) { st.index++; continue; }
      break;
    }
    if (step.op === 'open' || step.op === 'type') st.producer = st.index;
    if (step.op === 'read_panel') { st.phase = 1; st.index++; return Object.assign({}, step); }
    if (step.op === 'click_option' && task.kind === 'date_panel' && st.phase === 1) {
      var dp = dateParts(singleValue(task));
      var wantY = dp ? dp.y : null;
      var yearOpts = options.filter(function (o) { return YEAR_ONLY_RE.test(o.text); });
      var here = st.index;
      var last = history.length ? history[history.length - 1] : null;
      if (wantY != null && yearOpts.length >= YEAR_LIST_MIN) {
        st.producer = here;
        var hit = yearOpts.filter(function (o) { return dateNumOf(o.text, 'y') === wantY; })[0];
        if (hit) return { op: 'click_option', id: hit.id, text: hit.text, part: 'y' };
        if (st.turns >= DEFAULTS.flipLimit) { st.gaveUp = AGENT_REASON.PAGER_FLIP_LIMIT; return { op: 'give_up', reason: st.gaveUp }; }
        st.turns++;
        var minY = Math.min.apply(null, yearOpts.map(function (o) { return dateNumOf(o.text, 'y'); }));
        return { op: 'click_pager', dir: wantY < minY ? 'prev' : 'next' };
      }
      if (wantY != null && obs.panelYear !== '' && obs.panelYear != null && Number(obs.panelYear) !== wantY) {
        st.producer = here;
        var failedTurn = last && !last.ok && last.action && last.action.op === 'click_pager';
        if (!st.navTried && (failedTurn || Math.abs(Number(obs.panelYear) - wantY) > PANEL_YEAR_REACH)) {
          var self = options.filter(function (o) { return dateNumOf(o.text, 'y') === Number(obs.panelYear) && YEAR_ONLY_RE.test(o.text); })[0];
          st.navTried = true;
          if (self) return { op: 'click_option', id: self.id, text: self.text, part: 'y', nav: true };
        }
        if (st.turns >= DEFAULTS.flipLimit) { st.gaveUp = AGENT_REASON.PAGER_FLIP_LIMIT; return { op: 'give_up', reason: st.gaveUp }; }
        st.turns++;
        return { op: 'click_pager', dir: wantY < Number(obs.panelYear) ? 'prev' : 'next' };
      }
      st.phase = 2;
    }
    st.index++;
    if (step.op !== 'click_option') return Object.assign({}, step);
    var act = Object.assign({}, step);
    var choose = function (i) { act.id = options[i].id; act.text = options[i].text; return act; };
    if (task.kind === 'range_select') {
      var pick = pickBucket(singleValue(task), texts);
      if (pick.text == null) { act.text = ''; act.reason = pick.reason; return act; }
      return choose(pick.index);
    }
    if (step.part) {
      for (var k = 0; k < options.length; k++) {
        if (!optionMatches(step.part, step.want, options[k].text) || YEAR_ONLY_RE.test(options[k].text) && step.part !== 'y') continue;
        // A month cell only in a month view (a day grid's numbers are days).
        if (task.kind === 'date_panel' && step.part === 'm' && !monthView(options)) break;
        return choose(k);
      }
      act.text = '';
      act.reason = AGENT_REASON.NO_MATCHING_CANDIDATE;
      return act;
    }
    var wanted = step.item ? [step.item] : task.kind === 'multi_suggest' ? [step.text] : splitMulti(task.value);
    if (!step.item && task.kind !== 'multi_suggest' && wanted.indexOf(singleValue(task)) < 0) wanted.unshift(singleValue(task));
    var ambiguous = false;
    for (var w = 0; w < wanted.length; w++) {
      var m = textMatchesIn(wanted[w], texts);
      if (m.index >= 0) return choose(m.index);
      if (m.ambiguous) ambiguous = true;
    }
    act.text = '';
    act.reason = ambiguous ? AGENT_REASON.AMBIGUOUS_CANDIDATES : AGENT_REASON.NO_MATCHING_CANDIDATE;
    return act;
  };
}
