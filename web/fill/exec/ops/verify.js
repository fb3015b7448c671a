import { normText, txt } from '../../shared/text.js';
import { visAnyOpacity } from '../../shared/dom.js';
import { core, find, inputOf, markWid } from '../dom.js';
import { scan } from '../scan/scan.js';
import { CHOICE_KIND_RE, MEANING_TEXT, PATH_STEP_RE, PLACEHOLDER_WORDS_RE, VERIFY_TEXT } from '../tables/runner.js';
import { choiceOf, radioChecked } from '../runner/readback.js';
import { dateShownOk, isDateLike } from '../runner/shown-date.js';
import { numsOf } from '../tables/dates.js';
import { clearPick } from '../dates/shown.js';
import { setText, valueOf } from '../runner/input.js';
import { blurAndSettle } from '../runner/options.js';
import { meaningDrift } from './meaning.js';
import { noteSuccessor, scannedOf } from '../scan/scanned.js';
import { uncommitted } from '../runner/committed.js';

// ---- Verification pass --------------------------------------------------------------------------
//
// The one judge of 已填. When the fill ends, every field a run reported filled is read back: its
// meaning first (the field still is the one the plan was made for: same element, tag and type,
// seen, its label and section naming the same key, the same entry of its list), then what it holds
// by its kind (a select's chosen option, a radio group's checked choice, a box's own value, a
// picker's shown choice), then whether the page took it (uncommitted, committed.js). A field that lost its
// value is filled once more; one whose meaning changed is emptied of what the fill wrote and
// reported with what changed. A result that no read-back confirmed is no fill: a control of a kind
// without a reader here never reaches 已填 (judgedOnly).

// The reader of what a control holds now, by its kind, or null when there is none: a select's
// chosen option; a radio group's checked choice; a box the run typed one value into, its own value
// (the text around it holds its label and hints, never its value), or, when the page emptied the
// box after the pick and shows the choice beside it, that choice; else the control's shown choice
// without its labels (a tag input shows its items beside its box); a cascader the run picked level
// by level, the path it shows (some libraries hide its input once a path is chosen and show the
// path in a span beside it).
var READERS = [
  { test: function (a, e) { return e.tagName === 'SELECT'; }, read: function (a, r, e) {
    var o = e.options[e.selectedIndex];
    return o ? o.text : '';
  } },
  { test: function (a) { return /radio/.test(actionKinds(a)); }, read: function (a, r, e) { return radioChecked(e); } },
  { test: function (a) { return /checkbox|file/.test(actionKinds(a)); }, read: null },
  { test: function (a) { return pickedPath(a.r).length > 0; }, read: function (a, r, e) { return choiceOf(e); } },
  { test: function (a, e) {
    var box = inputOf(e);
    return a.op === 'fill' && !(a.r && a.r.items && a.r.items.length) && !!box && /^(INPUT|TEXTAREA)$/.test(box.tagName);
  }, read: function (a, r, e) {
    var own = valueOf(inputOf(e));
    return !own.trim() && r && r.picked ? choiceOf(e) : own;
  } },
  { test: function () { return true; }, read: function (a, r, e) { return choiceOf(e); } },
];

function actionKinds(a) { return txt(a.kind) + ' ' + txt(a.field && a.field.kind); }

function readerOf(a, r, e) {
  var probe = Object.assign({}, a, { r: r });
  for (var i = 0; i < READERS.length; i++) if (READERS[i].test(probe, e)) return READERS[i].read;
  return null;
}

// The kind a typed value is compared by: a phone number whatever blanks and dashes the page set
// into it.
var PHONE_LEAF_RE = /phone|mobile|tel/i;
function typedKind(a) {
  var leaf = txt(a.source_ref).replace(/\[\d+\]/g, '').split('.').pop();
  return a.op === 'fill' && PHONE_LEAF_RE.test(leaf) ? 'phone' : a.kind;
}

function withoutPlaceholder(s) { return txt(s).replace(PLACEHOLDER_WORDS_RE, '').trim(); }

// Whether `now` holds the action's value as the runner's own read-back takes it: a date at the
// value's precision (a day the profile does not have is another date), the items the run itself
// placed into a multi-value control, the option the run picked, else the value as text of the
// field's kind.
function holdsPlanned(a, r, now) {
  var value = txt(a.value);
  if (isDateLike(a)) return dateShownOk(value, now) || (numsOf(value).length === 3 && dateShownOk(value.slice(0, 7), now));
  var hay = normText(now);
  var placed = r && r.items && r.items.length ? r.items : null;
  if (placed) return placed.every(function (it) { return hay.indexOf(normText(it)) >= 0; });
  if (r && r.picked && hay.indexOf(normText(r.picked)) >= 0) return true;
  var kind = CHOICE_KIND_RE.test(actionKinds(a)) || a.op === 'select' ? 'select' : a.kind;
  return core().readBackMatches(value, now, kind === a.kind ? typedKind(a) : kind) || (!!value && hay === normText(value));
}

// The options a run took level by level in a cascader, in order ([] for any other control).
function pickedPath(r) { return r && Array.isArray(r.path) ? r.path.map(txt).filter(Boolean) : []; }

// Whether a cascader shows the path the run took and that path holds the planned place: the levels
// it shows (all of them, or the last ones: a cascader may show its leaf alone) are the run's, step
// by step, and the path's leaf is the value (杭州 in 浙江省 / 杭州市), or its levels are those of a
// value given whole (浙江省/杭州市). What the cascader showed when the run ended is no evidence
// here: only the path is.
function pathHolds(a, r, now) {
  var path = pickedPath(r);
  var shown = txt(now).split(PATH_STEP_RE).map(function (s) { return s.trim(); }).filter(Boolean);
  if (!shown.length || shown.length > path.length) return false;
  var tail = path.slice(path.length - shown.length);
  if (!tail.every(function (p, i) { return normText(p) === normText(shown[i]); })) return false;
  var levels = txt(a.value).split('/').map(function (s) { return s.trim(); }).filter(Boolean);
  var held = function (want, step) { return normText(want) === normText(step) || core().matchOption(a.source_ref, want, [step]) != null; };
  if (levels.length > 1) return levels.length === path.length && levels.every(function (l, i) { return held(l, path[i]); });
  return levels.length === 1 && held(levels[0], path[path.length - 1]);
}

// What the run confirmed, noted on its result: the same reading at the end means it still holds.
export function noteSeen(a, r) {
  var e = r && r.ok ? find({ wid: a.fieldId }) : null;
  var read = e && e.isConnected && visAnyOpacity(e) ? readerOf(a, r, e) : null;
  if (read) r.seen = read(a, r, e);
  return r;
}

// The verdict on one filled field now: {drift} when it no longer means what it meant, else {holds,
// reason, shown}. fresh: the scan's reading of it now (null when the scan did not take it).
function judgeField(a, r, fresh, many) {
  var drift = meaningDrift(a, { fresh: fresh });
  if (drift === MEANING_TEXT.gone && many && many.has(a.fieldId)) drift += MEANING_TEXT.redrawnMany;
  if (drift) return { drift: drift };
  var e = find({ wid: a.fieldId });
  var read = readerOf(a, r, e);
  if (!read) return { holds: false, reason: VERIFY_TEXT.unread, final: true };
  var now = read(a, r, e);
  var bare = withoutPlaceholder(now);
  var holds = !!bare && (pickedPath(r).length ? pathHolds(a, r, bare)
    : (r.seen != null && now === r.seen) || holdsPlanned(a, r, now));
  return holds ? { holds: true } : { holds: false, shown: bare, reason: lostWhy(a, bare) };
}

// Why a field does not hold its value: changed (with what it shows) or emptied by the page; for a
// year-month value, that the control wants a day the profile does not have.
function lostWhy(a, shown) {
  var what = shown ? VERIFY_TEXT.changed + '（显示「' + shown.slice(0, 30) + '」）' : VERIFY_TEXT.emptied;
  var dayless = isDateLike(a) && numsOf(txt(a.value)).length === 2 && (!shown || numsOf(shown).length >= 3);
  return dayless ? what + '；' + VERIFY_TEXT.noDay : what;
}

// Empties what the fill wrote into a field that no longer means what it meant: true when nothing
// of it is left.
async function unwriteField(a) {
  var e = find({ wid: a.fieldId });
  if (!e || !e.isConnected) return false;
  try {
    if (e.tagName === 'SELECT') {
      e.selectedIndex = -1;
      e.dispatchEvent(new Event('change', { bubbles: true }));
      return e.selectedIndex < 0 || !txt(e.value);
    }
    if (/radio/.test(actionKinds(a))) return false;
    var box = inputOf(e);
    if (box && /^(INPUT|TEXTAREA)$/.test(box.tagName) && box.type !== 'password' && !box.readOnly) {
      setText(box, '');
      await blurAndSettle(box);
      return valueOf(box) === '';
    }
    return await clearPick(e);
  } catch (err) { return false; }
}

async function driftResult(a, r, drift, readOnly) {
  var gone = drift.indexOf(MEANING_TEXT.gone) === 0;
  var cleared = readOnly || gone ? false : await unwriteField(a);
  // Emptied means the control shows nothing of it now, whatever the clearing answered.
  var e = cleared ? find({ wid: a.fieldId }) : null;
  var read = e ? readerOf(a, r, e) : null;
  if (read && withoutPlaceholder(read(a, r, e))) cleared = false;
  return Object.assign({}, r, {
    ok: false, drift: true, plain: true, verified: false,
    reason: MEANING_TEXT.lead + drift + (gone ? '' : cleared ? MEANING_TEXT.emptied : MEANING_TEXT.left),
  });
}

function fieldsNow(profile) {
  var byId = new Map();
  // Annotated as the plan's fields were, with the plan's profile (split date boxes count their
  // entries by group; a section that orders its entries gives each the item it holds).
  try { core().annotateFields(scan({ judging: true }).fields, profile).forEach(function (f) { byId.set(f.id, f); }); } catch (e) { /* judged without it */ }
  return byId;
}

function isFillAction(x) { return x.op === 'fill' || x.op === 'select'; }

// The first of the actions for each field id (looked up once per result).
function firstActionOf(actions) {
  var by = new Map();
  actions.forEach(function (x) { if (!by.has(x.fieldId)) by.set(x.fieldId, x); });
  return by;
}

// A field whose element the page rendered anew (the old one gone, the new one unmarked) is found
// again by what made it the field: the same kind, label, section and entry, among the fields no
// scan the plan was made from saw. Exactly one such field takes over the wid and is judged as the
// field; several leave it gone, with that said (which one it became cannot be told).
function findSuccessors(checked, fresh) {
  var many = new Set();
  checked.forEach(function (c) {
    var f = c.a.field;
    var e = find({ wid: c.a.fieldId });
    if (!f || (e && e.isConnected)) return;
    var hits = [];
    fresh.forEach(function (g) {
      if (!scannedOf(g.id) && g.kind === f.kind && normText(g.label) === normText(f.label) &&
          normText(g.section) === normText(f.section) && (g.entryIndex || 0) === (f.entryIndex || 0)) hits.push(g);
    });
    if (hits.length > 1) many.add(c.a.fieldId);
    var next = hits.length === 1 ? find({ wid: hits[0].id }) : null;
    if (!next) return;
    markWid(next, c.a.fieldId);
    noteSuccessor(c.a.fieldId, next);
    fresh.delete(hits[0].id);
    fresh.set(c.a.fieldId, Object.assign({}, hits[0], { id: c.a.fieldId }));
  });
  return many;
}

/**
 * The verification pass over the results of a plan's fill and select actions: each ok result is
 * judged; a field that lost its value is filled once more with fillOne; every result left ok has
 * verified true, every other one ok false with its reason. opts.skip(id): fields judged elsewhere
 * (an add dialog's, judged before its save); opts.profile: the plan's profile, which gave each
 * entry of an ordered section its item; opts.readOnly: judge only (no second fill, nothing
 * emptied), for a fill that was stopped.
 */
export async function verifyPass(plan, results, fillOne, opts) {
  opts = opts || {};
  var actions = ((plan && plan.actions) || []).filter(isFillAction);
  var checked = [];
  var actionOf = firstActionOf(actions);
  for (var i = 0; i < results.length; i++) {
    var r = results[i];
    if (!r || !r.ok || !r.fieldId || (opts.skip && opts.skip(r.fieldId))) continue;
    var a = actionOf.get(r.fieldId);
    if (a) checked.push({ i: i, a: a });
  }
  // Once: a field that lost its meaning is emptied, one that lost its value is filled again.
  var fresh = fieldsNow(opts.profile);
  var many = findSuccessors(checked, fresh);
  for (var k = 0; k < checked.length; k++) {
    var c = checked[k];
    var v = judgeField(c.a, results[c.i], fresh.get(c.a.fieldId) || null, many);
    if (v.drift) { results[c.i] = await driftResult(c.a, results[c.i], v.drift, opts.readOnly); continue; }
    if (v.holds) continue;
    if (v.final || opts.readOnly) { results[c.i] = Object.assign({}, results[c.i], { ok: false, reason: v.reason }); continue; }
    var again = (await fillOne(c.a)) || { ok: false, reason: '' };
    results[c.i] = Object.assign({}, again, {
      reason: again.ok || again.plain ? txt(again.reason) : v.reason + VERIFY_TEXT.retried + txt(again.reason), refilled: true,
    });
  }
  // Then every field still reported as filled must hold its value; a second fill may have
  // disturbed an earlier one, which is not filled a third time.
  fresh = fieldsNow(opts.profile);
  many = findSuccessors(checked, fresh);
  for (var m = 0; m < checked.length; m++) {
    var d = checked[m];
    var rr = results[d.i];
    if (!rr || !rr.ok) continue;
    var w = judgeField(d.a, rr, fresh.get(d.a.fieldId) || null, many);
    if (w.drift) results[d.i] = await driftResult(d.a, rr, w.drift, opts.readOnly);
    else if (!w.holds) results[d.i] = Object.assign({}, rr, { ok: false, reason: w.reason });
    else {
      // A value the page had to take from its own list counts only once it was taken.
      var why = await uncommitted(d.a, rr, find({ wid: d.a.fieldId }), opts.readOnly);
      results[d.i] = why ? Object.assign({}, rr, { ok: false, reason: why }) : Object.assign({}, rr, { verified: true });
    }
  }
  daylessReasons(actions, results, opts.skip);
  return judgedOnly(results, opts.skip);
}

// A date field given a year-month value that did not take it and ends empty or showing a day: the
// control wants a day the profile does not have, and the person is told so (no day is invented).
function daylessReasons(actions, results, skip) {
  var actionOf = firstActionOf(actions);
  results.forEach(function (r, i) {
    if (!r || r.ok || !r.fieldId || r.drift || (skip && skip(r.fieldId))) return;
    var a = actionOf.get(r.fieldId);
    if (!a || !isDateLike(a) || numsOf(txt(a.value)).length !== 2 || txt(r.reason).indexOf(VERIFY_TEXT.noDay) >= 0) return;
    var e = find({ wid: a.fieldId });
    var read = e && e.isConnected ? readerOf(a, r, e) : null;
    var shown = read ? withoutPlaceholder(read(a, r, e)) : '';
    if (!shown || numsOf(shown).length >= 3) results[i] = Object.assign({}, r, { reason: txt(r.reason) + '；' + VERIFY_TEXT.noDay });
  });
}

/**
 * Results as the review may count them: a fill or select result that reports ok without a
 * read-back of the verification confirming it is not filled.
 */
export function judgedOnly(results, skip) {
  for (var i = 0; i < results.length; i++) {
    var r = results[i];
    if (!r || !r.ok || !r.fieldId || r.verified || !isFillAction(r) || (skip && skip(r.fieldId))) continue;
    results[i] = Object.assign({}, r, { ok: false, reason: VERIFY_TEXT.unread });
  }
  return results;
}

// The test build's seam: it wraps verifyPass to count its time (test-reach/timing-exec.js); the
// part's own callers then call the wrapper. Nothing else writes the name.
export function wrapVerifyPass(wrap) { verifyPass = wrap(verifyPass); }
