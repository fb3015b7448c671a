import { normText, txt } from '../../shared/text.js';
import { cls, ownText } from '../../shared/dom.js';
import { core } from '../dom.js';
import { REASON } from '../tables/reasons.js';
import { ACTIVE_BRANCH_RE, CASCADE_MAX_BRANCHES, CASCADE_MAX_LEVELS, REGION_SUFFIX_RE, WAIT } from '../tables/runner.js';
import { findOption, popupOptions } from '../runner/options.js';
import { clickStep } from '../runner/steps.js';
import { closePopup } from './multi.js';
import { pickLevel, popupAnswer } from './level.js';

// ---- Cascaders ----------------------------------------------------------------------------------

// How far up from the element a cascader's class is looked for: the libraries put it on the
// wrapper a few levels above the box (element-ui's el-cascader > el-input > input, vant's field
// around its own wrappers), never further than the form item.
const CASCADER_CLASS_DEPTH = 6;
// How far up from an option the mark of its open branch is looked for: the option itself, its
// label's box, or the node around both (el-cascader-node, ant's menu item).
const BRANCH_MARK_DEPTH = 3;

// A cascader: the action's kind or the field's names it, or a class of the element or one of its
// near ancestors does.
export function isCascader(action, e) {
  if (/cascader/i.test(txt(action.kind) + ' ' + txt(action.field && action.field.kind))) return true;
  for (var a = e, i = 0; a && a !== document.body && i < CASCADER_CLASS_DEPTH; i++, a = a.parentElement) {
    if (/cascader/i.test(cls(a))) return true;
  }
  return false;
}

export function branchOpen(opt, next, e, before) {
  var active = false;
  for (var a = opt, i = 0; a && i < BRANCH_MARK_DEPTH && !active; i++, a = a.parentElement) {
    active = ACTIVE_BRANCH_RE.test(cls(a)) || a.getAttribute('aria-expanded') === 'true';
  }
  return active && !!findOption(next, e, null, { exclude: before });
}

// Options that are no group of others: a column's box (a list item class on the wrapper of a
// virtual list) holds several options, and its text, all of theirs run together, is no option.
function ownOptions(list) {
  return list.filter(function (o) { return !list.some(function (k) { return k !== o && o.contains(k); }); });
}

// The path to a cascader leaf named alone by the profile: a first-level option that matches is
// the path; else every first-level option is opened once and its children are matched. Exactly
// one branch may hold a match: two (北京(华北) and 北京(华东) in two provinces) are ambiguous and
// pick nothing.
async function cascadePath(action, e, before) {
  var value = txt(action.value).trim();
  var level = function (exclude) { return ownOptions(popupOptions(exclude, e)); };
  var first = level(before);
  var texts = first.map(ownText);
  var spelled = await spelledPath(e, before, value, first);
  if (spelled) return { ok: true, parts: spelled };
  var m = core().matchOption(action.source_ref, value, texts);
  if (m != null) return { ok: true, parts: [m.trim()] };
  var seen = new Set(before);
  first.forEach(function (o) { seen.add(o); });
  var found = [];
  var names = texts.slice(0, CASCADE_MAX_BRANCHES);
  for (var i = 0; i < names.length; i++) {
    var o = findOption(names[i], e, null, { exclude: before });
    if (!o) continue;
    await clickStep(o, { expr: '1' }, WAIT.click);
    var kids = level(seen).filter(function (k) { return texts.indexOf(ownText(k)) < 0; });
    var km = kids.length ? core().matchOption(action.source_ref, value, kids.map(ownText)) : null;
    if (km != null) found.push([names[i], km.trim()]);
  }
  if (found.length === 1) return { ok: true, parts: found[0] };
  return { ok: false, reason: found.length ? '级联里有多个分支都对得上「' + value + '」，未选' : REASON.OPTION_NOT_FOUND };
}

// The option of a level that begins `rest` (itself, or without its administrative suffix), and
// what is left of `rest` after it: {text, rest}. Two options that begin it by the same length are
// ambiguous: none.
function leadingOption(texts, rest) {
  var r = normText(rest), best = null, tie = false;
  texts.forEach(function (t) {
    var n = normText(t);
    [n, n.replace(REGION_SUFFIX_RE, '')].forEach(function (head, k) {
      if (head.length < 2 || r.indexOf(head) !== 0 || (k && head === n)) return;
      if (!best || head.length > best.len) { best = { text: t, len: head.length }; tie = false; }
      else if (head.length === best.len && best.text !== t) tie = true;
    });
  });
  return best && !tie ? { text: best.text, rest: r.slice(best.len) } : null;
}

// A value that spells the whole path run together (浙江省杭州市): level by level the option that
// begins what is left, opened to show the next level, until nothing is left. null when some level
// has no such option.
async function spelledPath(e, before, value, first) {
  var parts = [], rest = value, opts = first, seen = new Set(before);
  for (var depth = 0; depth < CASCADE_MAX_LEVELS && opts.length; depth++) {
    var texts = opts.map(ownText);
    var hit = leadingOption(texts, rest);
    if (!hit) return null;
    parts.push(hit.text);
    if (!hit.rest) return parts.length > 1 ? parts : null;
    rest = hit.rest;
    var o = findOption(hit.text, e, null, { exclude: before });
    if (!o) return null;
    opts.forEach(function (x) { seen.add(x); });
    await clickStep(o, { expr: '1' }, WAIT.click);
    opts = ownOptions(popupOptions(seen, e)).filter(function (k) { return texts.indexOf(ownText(k)) < 0; });
  }
  return null;
}

// The adapter of a cascader, told apart once its popup is open: picked level by level, one level
// of the popup's list per part of the value's path (浙江省 / 杭州市); a value without one (its leaf
// alone, 杭州, or its path run together, 浙江省杭州市) is first given the path of the branch that
// holds it. The answer carries the path taken, which the verification finds shown.
export const CASCADER = { pick: function (action, e, lv) { return pickCascader(action, e, lv); } };

// The parts of a path written with "/" between its levels.
export function cascadeLevels(value) {
  return value.split('/').map(function (s) { return s.trim(); }).filter(Boolean);
}

async function pickCascader(action, e, lv) {
  var parts = cascadeLevels(txt(action.value));
  if (parts.length < 2) {
    var path = await cascadePath(action, e, lv.before);
    if (!path.ok) { await lv.shut(); await closePopup(e); return { ok: false, method: 'js', reason: path.reason }; }
    parts = path.parts;
  }
  // The option taken at each level, in order.
  var taken = [];
  for (var i = 0; i < parts.length; i++) {
    var next = parts[i + 1];
    // A level whose branch is open already (the path search left it so): the next level's option
    // shows under the option marked as the active one, and a click would change nothing.
    var passed = next === undefined ? null : function (opt) { return branchOpen(opt, next, e, lv.before); };
    var took = await pickLevel(lv, parts[i], next === undefined, passed);
    if (!took.ok) return took;
    taken.push(took.text);
  }
  var answer = await popupAnswer(lv, taken[taken.length - 1], parts[parts.length - 1]);
  return answer.ok && !action.verify ? Object.assign(answer, { path: taken }) : answer;
}
