import { norm, txt } from '../shared/text.js';
import { isSubmitLike } from '../shared/submit-like.js';
import { APPLICANT_SECTION_RE, ONE_PERSON_KEYS, OTHER_PERSON_RE, REGION_KINDS, REGION_LABELS } from './tables/vocabulary-tables.js';
import { ADD_SKIP, ITEM_REF_RE } from './tables/plan-tables.js';
import { own } from './basics.js';
import { answeringKey, classifyField, leafKey, present } from './classify.js';
import { customMatch, deriveProfile, resolveRef } from './profile.js';
import { attachModuleLoaded } from './hard-rules.js';
import { annotateFields, orderedItem } from './annotate.js';
import { canonRef, countSegments } from './counting.js';
import { planField } from './plan-field.js';
import { matchOption } from './options.js';

export function buildPlan(fields, profile, page) {
  fields = Array.isArray(fields) ? fields : [];
  page = page || {};
  var dp = deriveProfile(profile);
  var entries = page.entries || {};
  var addButtons = page.addButtons || {};
  var adds = [];
  Object.keys(entries).forEach(function (list) {
    var items = dp && Array.isArray(dp[list]) ? dp[list] : [];
    var btn = addButtons[list];
    var have = Number(entries[list]) || 0;
    // The fill never plans a click on a submit-like control, add button or not.
    if (btn && isSubmitLike(btn)) return;
    if (btn && !btn.icon && (btn.sec || btn.afterId)) {
      var words = txt(btn.sec) + ' ' + txt(btn.text);
      if (list === 'internships' && ADD_SKIP.work.test(words) && !ADD_SKIP.intern.test(words)) return;
      if (list !== 'languages' && ADD_SKIP.language.test(words) && !ADD_SKIP.certificate.test(words)) return;
      have = countSegments(fields, btn, addButtons, list);
      if (have === null) return;
    }
    if (!btn) return;
    // Under a heading that orders the entries the k-th entry takes the k-th item in that order.
    for (var k = have; k < items.length; k++) {
      var i = orderedItem(dp, list, btn.sec, k);
      if (i === null) return;
      adds.push({ op: 'add_entry', source_ref: list + '[' + i + ']', target: btn });
    }
  });
  var actions = [], status = [];
  var attachOn = attachModuleLoaded();
  var annotated = annotateFields(fields, dp);
  var street = streetAsked(annotated);
  var repeated = repeatedLabels(annotated);
  annotated.forEach(function (f) {
    if (f.kind === 'file' && attachOn) return;
    var c = answeringKey(f, placeholderSays(f, classifyField(f), repeated), function (ref) { return present(resolveRef(dp, ref)); });
    if (!street) c = regionCity(f, c, dp);
    if (c.wholeList) c = wholeListItem(c, dp);
    if (!c.freeText && c.scope !== 'hidden' && (!c.ref || !present(resolveRef(dp, c.ref)))) {
      var m = customMatch(f, dp);
      if (m) {
        c = { ref: m.ref, confidence: m.confidence, freeText: false, scope: 'custom', customName: m.name, customSyn: m.confidence === 'low' };
      }
    }
    var r = planField(f, c, dp);
    if (!r) return;
    if (r.action) actions.push(r.action);
    status.push(r.st);
  });
  return onePersonPerKey(dedupeSameSection({ actions: adds.concat(actions), status: status }));
}

// The labels that occur more than once in one section: section + NUL + normalised label -> true.
function repeatedLabels(fields) {
  var seen = {}, twice = {};
  fields.forEach(function (f) {
    var k = txt(f && f.section) + '\u0000' + norm(f && f.label);
    if (!norm(f && f.label)) return;
    if (own(seen, k)) twice[k] = true;
    seen[k] = true;
  });
  return twice;
}

// A label repeated in its section (a second 姓名 under 基本信息) whose box's placeholder names
// another single key (请输入您的电话号码) is read by the placeholder: the label was copied from the
// box before it, the placeholder says what this box takes. Marked for checking. c otherwise.
function placeholderSays(f, c, repeated) {
  if (!c || c.scope !== 'self' || !own(repeated, txt(f.section) + '\u0000' + norm(f.label)) || !txt(f.placeholder).trim()) return c;
  var byPh = classifyField(Object.assign({}, f, { label: f.placeholder }));
  if (!byPh.ref || byPh.ref === c.ref || byPh.scope !== 'self' || byPh.confidence === 'low') return c;
  return Object.assign({}, byPh, { placeholderRead: true });
}

// Whether the page asks a street address in a box (详细地址, 通讯地址 as text).
function streetAsked(fields) {
  return fields.some(function (f) {
    return f && !f.hidden && (f.kind === 'text' || f.kind === 'textarea') && classifyField(f).ref === 'address';
  });
}

// A choice among places under an address label (REGION_LABELS) is answered by the profile's city
// when the profile holds no address of its own (regionCity marks it for checking: the page asks
// where the applicant lives, the profile says the city). Only a list the scan has read, with an
// option for the city: a picker whose levels are unknown (a province / city / district area
// picker) would have to invent the district. c otherwise.
function regionCity(f, c, dp) {
  if (REGION_KINDS.indexOf(f.kind) < 0 || REGION_LABELS.indexOf(norm(f.label)) < 0) return c;
  // The applicant's own place only: a family member's 地址 is theirs, a hidden or free-text field nobody's.
  if (c.scope !== 'self' || c.freeText || (c.ref && c.ref !== 'address' && c.ref !== 'city')) return c;
  if (c.ref === 'address' && present(resolveRef(dp, 'address'))) return c;
  var city = resolveRef(dp, 'city');
  if (!present(city) || !Array.isArray(f.options) || matchOption('city', city, f.options) === null) return c;
  return Object.assign({}, c, { ref: 'city', confidence: 'medium', scope: 'self', regionCity: c.ref !== 'city' });
}

// A text box that stands for a whole list (获奖经历) takes the list's item only when the profile has
// exactly one: one of several would pass for all of them.
function wholeListItem(c, dp) {
  var n = dp && Array.isArray(dp[c.scope]) ? dp[c.scope].length : 0;
  if (n <= 1) return c;
  return Object.assign({}, c, { ref: null, reason: '这一栏要写下全部条目，档案里有 ' + n + ' 条，未填' });
}

// A section that names the applicant and nobody else.
function applicantSection(section) {
  var s = txt(section);
  return APPLICANT_SECTION_RE.test(s) && !OTHER_PERSON_RE.test(s);
}

// ONE_PERSON_KEYS planned into several places of one page (the boxes of one split date are
// one place): the first place in an applicant section keeps its actions, every other place is
// dropped and marked uncertain.
export function onePersonPerKey(plan) {
  var byKey = {};
  (plan.actions || []).forEach(function (a) {
    if ((a.op !== 'fill' && a.op !== 'select') || ONE_PERSON_KEYS.indexOf(txt(a.source_ref)) < 0) return;
    var f = a.field || {};
    var place = f.dateGroup ? txt(f.section) + '\u0000' + f.dateGroup.idx : 'id\u0000' + a.fieldId;
    var places = byKey[a.source_ref] = byKey[a.source_ref] || {};
    (places[place] = places[place] || []).push(a);
  });
  var dropped = {};
  Object.keys(byKey).forEach(function (key) {
    var places = Object.keys(byKey[key]).map(function (k) { return byKey[key][k]; });
    if (places.length < 2) return;
    var keep = places.filter(function (g) { return applicantSection(g[0].field && g[0].field.section); })[0];
    places.forEach(function (g) {
      if (g !== keep) g.forEach(function (a) { dropped[a.fieldId] = key; });
    });
  });
  if (!Object.keys(dropped).length) return plan;
  var actions = plan.actions.filter(function (a) { return !(a.op !== 'add_entry' && own(dropped, a.fieldId)); });
  var status = plan.status.map(function (st) {
    if (!own(dropped, st.id)) return st;
    return Object.assign({}, st, { state: '不确定', reason: '页面上有多个「' + dropped[st.id] + '」字段，分不清哪个是本人的，未填' });
  });
  return Object.assign({}, plan, { actions: actions, status: status });
}

// 学位 (学士, 硕士) and 学历 (本科, 硕士研究生) are two questions about one degree: a field of each
// may take it. '' for every other key.
function degreeQuestion(a) {
  if (leafKey(a.source_ref) !== 'degree') return '';
  var L = norm(a.field && a.field.label);
  return L.indexOf('学位') >= 0 && L.indexOf('学历') < 0 ? '学位' : '学历';
}

// One fill per item and section; and one block per list item: an item's field planned in two
// sections (two entry blocks read as the same entry) keeps its first block only.
export function dedupeSameSection(plan) {
  var seen = {}, items = {}, dropped = {};
  var actions = (plan.actions || []).filter(function (a) {
    if ((a.op !== 'fill' && a.op !== 'select') || !a.source_ref) return true;
    var sec = txt(a.field && a.field.section);
    var key = [sec, canonRef(a.source_ref), txt(a.transform), degreeQuestion(a)].join('\u0001');
    if (own(seen, key)) { dropped[a.fieldId] = '同一档案项已填到同分区的另一个字段，未填'; return false; }
    if (ITEM_REF_RE.test(txt(a.source_ref))) {
      var item = [txt(a.source_ref), txt(a.transform), degreeQuestion(a)].join('\u0001');
      if (own(items, item) && items[item] !== sec) { dropped[a.fieldId] = '同一条目已填到另一个分区（' + items[item] + '），未填'; return false; }
      items[item] = sec;
    }
    seen[key] = true;
    return true;
  });
  var status = (plan.status || []).map(function (st) {
    if (!own(dropped, st.id)) return st;
    return Object.assign({}, st, { state: '不确定', reason: dropped[st.id] });
  });
  return Object.assign({}, plan, { actions: actions, status: status });
}
