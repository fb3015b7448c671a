import { arr, txt } from '../../shared/text.js';
import { cls, inUi, isHiddenInput, ownText, settleUntil } from '../../shared/dom.js';
import { NO_RESULT_RE } from '../../shared/suggest-words.js';
import { ITEM_BOUND_RE, LIVE_INPUT_SEL } from '../tables/scan.js';
import { core, elOfField, inputOf } from '../dom.js';
import { WAIT } from '../tables/runner.js';
import { rawProfileRef } from '../runner/state.js';
import { setText, valueOf } from '../runner/input.js';
import { nativeType } from '../runner/native.js';
import { blurAndSettle } from '../runner/options.js';
import { clickStep } from '../runner/steps.js';
import { ownModule } from '../../shared/globals.js';

// ---- Per-field agent glue -----------------------------------------------------------------------
// Which planned fills and selects go to the per-field agent (fill-agent), with which root and
// through which environment. The agent clicks and types through the runner: every click passes
// `clickRefusal`, and the native fallback is the runner's own.

// Profile key leaves that hold several values.
var MULTI_KEYS = ['expected_city', 'expected_position', 'expected_cities', 'target_city'];
var MULTI_LIMIT_RE = /最多|至多|限选|不超过/;
var SUGGEST_LABEL_RE = /学校|院校|专业|公司|城市|单位/;
var RANGE_LABEL_RE = /薪|排名|名次|百分比|%|％/;
var RANGE_LEAVES = ['rank_pct', 'rank', 'expected_salary', 'salary'];
var RANGE_OPTION_RE = /[-~～至到以上下%]/;
var RANGE_CONTROL_SEL = '[class*="range-editor"],[class*="range-picker"],[class*="RangePicker"],.ant-picker-range,' +
  '[class*="date-range"],[class*="daterange"]';
var PICK_HOST_RE = /select|Select|picker|Picker|cascader|Cascader/;
var AUTO_HINT_RE = /autocomplete|auto-complete|suggest|Suggest|typeahead|combobox/;
var AGENT_DATE_RE = /^\d{4}\s*[-\/.年]\s*\d{1,2}/;
var AGENT_DROPDOWNS = ['select_popup', 'native_select'];
var DATE_PART_OF = { YYYY: 'y', MM: 'm', D: 'd' };
var AGENT_TYPE_MS = 400;
var AGENT_CLICK_MS = 200;

function liveControlsIn(e) {
  return arr(e.querySelectorAll(LIVE_INPUT_SEL)).filter(function (c) { return !inUi(c) && !isHiddenInput(c); });
}

// A picker host too big to be one control: it holds a label, another form item, or controls
// beyond the two inputs a tag select carries. Such a class merely contains "select".
function oversizedHost(host, input) {
  var controls = liveControlsIn(host).filter(function (c) { return c !== input; });
  if (controls.length > 1) return true;
  if (host.querySelector('label,[class*="label"],[class*="Label"]')) return true;
  return arr(host.querySelectorAll('*')).some(function (x) { return ITEM_BOUND_RE.test(cls(x)); });
}

export function agentRoot(input) {
  if (!input) return input;
  var hosts = [];
  for (var a = input, i = 0; a && a !== document.body && i < 10; i++, a = a.parentElement) {
    if (a !== input && ITEM_BOUND_RE.test(cls(a))) break;
    if (PICK_HOST_RE.test(cls(a))) hosts.push(a);
  }
  if (hosts.length && !oversizedHost(hosts[0], input)) {
    var root = hosts[0];
    var mine = new Set([input].concat(liveControlsIn(root)));
    for (var k = 1; k < hosts.length; k++) {
      // Higher up only while nothing but this control's own inputs comes in.
      if (liveControlsIn(hosts[k]).some(function (c) { return !mine.has(c); }) || oversizedHost(hosts[k], input)) break;
      root = hosts[k];
    }
    return root;
  }
  var r = input.parentElement || input;
  for (var n = 0; n < 4 && r.parentElement && r.parentElement !== document.body; n++) {
    var up = r.parentElement;
    if (ITEM_BOUND_RE.test(cls(up)) || liveControlsIn(up).length > 1) break;
    r = up;
  }
  return r;
}

// Whether a text box shows the signs of a suggestion list: its role, its aria or list attribute, or
// the class of the box or its parent.
function listSigns(input) {
  return /combobox/.test(input.getAttribute('role') || '') || !!input.getAttribute('aria-autocomplete') ||
    !!input.getAttribute('list') || AUTO_HINT_RE.test(cls(input) + ' ' + cls(input.parentElement));
}

export function agentTaskFor(action, raw) {
  var A = ownModule('__zorvelAgent');
  if (!A || !action || (action.op !== 'fill' && action.op !== 'select') || !action.source_ref) return null;
  var el = elOfField(action.fieldId);
  if (!el) return null;
  var f = action.field || {};
  var task = { key: action.source_ref, label: txt(f.label), sec: txt(f.section), ph: txt(f.placeholder), fieldId: action.fieldId };
  if (A.isIdentityTask(task)) return null;
  var v = core().resolveRef(raw || rawProfileRef, action.source_ref);
  if (v == null || v === '' || (typeof v === 'object' && !Array.isArray(v))) return null;
  var kind = f.kind || 'text';
  var dropdown = AGENT_DROPDOWNS.indexOf(kind) >= 0;
  var input = el.tagName === 'SELECT' ? el : inputOf(el);
  if (input.closest && input.closest(RANGE_CONTROL_SEL)) return null;
  task.root = el.tagName === 'SELECT' ? el : agentRoot(input);
  // The control itself: what the agent opens and types into (a library select without a text
  // input opens on its own selection box, not on the root around it).
  if (input.tagName !== 'SELECT') task.input = input;
  var leaf = String(action.source_ref).split('.').pop().replace(/\[\d+\]/g, '');
  function made(k, value, direct, more) { return { task: Object.assign(task, { kind: k, value: value }, more || {}), direct: direct }; }

  var items = A.splitMulti(v);
  if ((Array.isArray(v) || MULTI_KEYS.indexOf(leaf) >= 0) && items.length >= 2) {
    // A plain box takes the joined value by the rules; only one that shows a list is the agent's
    // at once.
    // A tag input (its wrapper says so, as a multi-select's does) keeps only the items picked from
    // its list: typed text is no value there.
    if (kind === 'text') return made('multi_suggest', items, listSigns(input) || /multiple|tag/i.test(cls(task.root) + ' ' + cls(input.parentElement)));
    if (kind === 'textarea') return null;
    // The runner picks every value of a multi-select first, the agent when that failed; a label
    // that limits the choice (最多选2个) goes to the agent at once, which keeps to the limit.
    if (dropdown || /multiple|tag/i.test(cls(task.root)) || input.getAttribute('aria-multiselectable') === 'true') {
      return made('multi_select', items, MULTI_LIMIT_RE.test(task.label + ' ' + task.ph), { typeable: input.tagName === 'INPUT' && !input.readOnly && !input.disabled });
    }
    return null;
  }
  var sv = Array.isArray(v) ? v.join('、') : String(v);
  if (AGENT_DATE_RE.test(sv.trim()) && (kind === 'date' || dropdown)) {
    var part = DATE_PART_OF[f.dateFmt];
    if (part && dropdown) {
      var dp = A.dateParts(sv);
      return made('date_part', dp && dp[part] != null ? String(dp[part]) : '', false, { part: part });
    }
    if (dropdown || (kind === 'date' && !f.typeable)) return made('date_panel', sv, false);
    return null;
  }
  if (dropdown) {
    var opts = Array.isArray(f.options) ? f.options : [];
    var ranged = opts.filter(function (o) { return A.parseQuantity(o) && RANGE_OPTION_RE.test(o); }).length >= 2;
    if ((A.parseQuantity(sv) && RANGE_LABEL_RE.test(task.label)) || RANGE_LEAVES.indexOf(leaf) >= 0 || ranged) {
      return made('range_select', sv, true);
    }
    return made('select', action.value != null && action.value !== '' ? txt(action.value) : sv, false);
  }
  if (kind === 'text') {
    if (SUGGEST_LABEL_RE.test(task.label) || listSigns(input)) {
      return made('suggest', action.value != null && action.value !== '' ? txt(action.value) : sv, false);
    }
  }
  return null;
}

// The agent's hands: the runner's click (its guard, then a trusted click only when the page did
// not change), typing with the native fallback for inputs that listen to real keys only, and the
// runner's blur. A click the guard refused answers { ok: false, reason }.
export function agentEnv() {
  return {
    click: function (e) { return clickStep(e, null, AGENT_CLICK_MS); },
    type: async function (e, text) {
      setText(e, text);
      await settleUntil(null, WAIT.quiet, AGENT_TYPE_MS);
      var root = agentRoot(e);
      if (valueOf(e) !== text || NO_RESULT_RE.test(ownText(root))) await nativeType(e, text);
    },
    blur: function (e) { return blurAndSettle(e); },
  };
}

