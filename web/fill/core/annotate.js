import { norm, txt } from '../shared/text.js';
import { sectionNumber } from '../shared/section-number.js';
import { LANGUAGE_CHOICE_RE } from './tables/vocabulary-tables.js';
import {
  DATE_SIDE, GROUP_FMT, LABEL_NUM_RE, LINKED_SUFFIXES, ONE_SIDE_ROLES, RANGE_LISTS, RANGE_ROLES, SEG_KEYS,
  SINGLE_ROLES,
} from './tables/plan-tables.js';
import { own } from './basics.js';
import { bestKey, classifyField, sectionEntry } from './classify.js';
import { dateish } from './hard-rules.js';
import { itemLevel, itemOrder, sectionLevel } from './plan-levels.js';
import { entryOrder } from '../shared/instructions.js';

// Where a field's boxes are counted: its section, and apart from the page's own fields of that
// section the dialog (or numbered heading) whose item it edits, named by its regionEntry. A
// dialog for one entry carries the section of the list it adds to; counted together with the
// page's entries its date boxes would be numbered as boxes of one entry with theirs.
function boxRegion(f) {
  var sec = txt(f && f.section);
  return Number.isInteger(f && f.regionEntry) ? sec + '\u0000' + f.regionEntry : sec;
}

// Numbered labels of a list section (学校1, 起止时间1, 学校2): position -> {stem, num}. A label
// counts when its stem names an item field of the section's list and the section numbers its
// labels from 1 or with two numbers at least, so that a lone 电话2 is left as it is.
// With byBase, the sections of one numbered heading (教育经历 1, 教育经历 2) number their labels
// together, as an add button counting all of them sees them.
export function labelNumbers(fields, byBase) {
  var secKey = function (f) { return byBase ? sectionNumber(f.section).base : txt(f.section); };
  var found = {}, bySec = {};
  fields.forEach(function (f, k) {
    var sec = sectionEntry(f && f.section);
    var m = sec && LABEL_NUM_RE.exec(norm(f.label));
    if (!m || !bestKey(m[1], sec.fields, false)) return;
    var num = parseInt(m[2] || m[3], 10);
    if (!(num >= 1)) return;
    found[k] = { stem: m[1], num: num };
    var nums = bySec[secKey(f)] = bySec[secKey(f)] || {};
    nums[num] = true;
  });
  Object.keys(found).forEach(function (k) {
    var nums = bySec[secKey(fields[k])];
    if (!nums[1] && Object.keys(nums).length < 2) delete found[k];
  });
  return found;
}

// The side of a range that a label names alone (毕业时间: end, 入学年月: start), or ''.
function dateSide(label) {
  if (DATE_SIDE.range.test(label)) return '';
  var start = DATE_SIDE.start.test(label), end = DATE_SIDE.end.test(label);
  return start === end ? '' : start ? 'start' : 'end';
}

// An entry block marked with its degree (本科教育, 硕士研究生阶段) is the profile's item of that
// degree, whatever the page's order (many forms put the highest degree first); a block of a
// degree the profile holds not exactly once is no item at all. Only a block that shows one
// entry (each marker label at most once) is read so.
var NO_ITEM = 99;
function levelMarkedEntries(fields, profile) {
  var bySec = {};
  fields.forEach(function (f) {
    var sec = txt(f && f.section);
    if (sec) (bySec[sec] = bySec[sec] || []).push(norm(f.label));
  });
  var markers = (SEG_KEYS.education || []).map(norm);
  var edu = profile && Array.isArray(profile.education) ? profile.education : [];
  var itemOf = {};
  Object.keys(bySec).forEach(function (sec) {
    var level = sectionEntry(sec) && sectionEntry(sec).list === 'education' ? sectionLevel(sec) : '';
    if (!level) return;
    var labels = bySec[sec];
    if (markers.some(function (m) { return labels.filter(function (l) { return l === m; }).length > 1; })) return;
    var hits = [];
    edu.forEach(function (e, j) { if (itemLevel(profile, j) === level) hits.push(j); });
    itemOf[sec] = hits.length === 1 ? { i: hits[0] }
      : { i: NO_ITEM, note: '分区限定「' + level + '」，档案里' + (hits.length ? '有多段' : '没有') + '这一学历的教育经历' };
  });
  if (!Object.keys(itemOf).length) return fields;
  return fields.map(function (f) {
    var sec = txt(f && f.section);
    var it = own(itemOf, sec) ? itemOf[sec] : null;
    if (!it) return f;
    var marked = Object.assign({}, f, { entryIndex: it.i, regionEntry: it.i, regionByHeading: false });
    if (it.note) marked.entryNote = it.note;
    return marked;
  });
}

// A section whose heading orders its entries (从最高学历开始填写, 由专科起填, 由近及远): its k-th entry
// takes the k-th profile item in that order. Fields already given their item (a dialog's, a block
// marked with its degree) keep it; an entry counted by its numbered heading (regionByHeading) is
// the k-th of the page, not an item. When the profile's items cannot be put in that order (an item
// without a date or degree), no entry of the section is any item.
function orderedEntries(fields, profile) {
  var orders = {};
  return fields.map(function (f) {
    var sec = txt(f && f.section);
    if (!sec || (Number.isInteger(f.regionEntry) && !f.regionByHeading)) return f;
    if (!own(orders, sec)) {
      var entry = sectionEntry(sec), dir = entryOrder(sec);
      orders[sec] = entry && dir ? { list: entry.list, order: itemOrder(profile, entry.list, dir) } : null;
    }
    var o = orders[sec];
    if (!o) return f;
    var k = Number.isInteger(f.entryIndex) ? f.entryIndex : 0;
    var i = o.order && k < o.order.length ? o.order[k] : NO_ITEM;
    var out = Object.assign({}, f, { entryIndex: i });
    if (f.dateGroup) out.dateGroup = Object.assign({}, f.dateGroup, { idx: i });
    if (!o.order) out.entryNote = '分区要求按顺序填写，档案里的' + o.list + '条目排不出先后，未填';
    return out;
  });
}

// The profile item that entry k of a list goes into, for an add button under a heading that
// orders its entries; k itself under any other heading; null when the order cannot be made.
export function orderedItem(profile, list, section, k) {
  var dir = entryOrder(section);
  if (!dir) return k;
  var order = itemOrder(profile, list, dir);
  return order && k < order.length ? order[k] : null;
}

// With the profile, entry blocks marked with a degree are first given their item, and entries of
// a section that orders them are given theirs last, once the date boxes are grouped by entry.
export function annotateFields(fields, profile) {
  fields = Array.isArray(fields) ? fields : [];
  if (!profile) return markFields(fields);
  return orderedEntries(markFields(levelMarkedEntries(fields, profile)), profile);
}

function markFields(fields) {
  var counts = {};   // region -> normalised label -> count
  var groups = {};   // region + label -> field positions
  var order = [];
  var numbered = labelNumbers(fields);
  fields.forEach(function (f, k) {
    var sec = txt(f && f.section), reg = boxRegion(f), lab = norm(f && f.label);
    // A numbered label belongs to the entry its number names: its boxes are counted apart
    // from the other entries', under the label's stem.
    if (numbered[k]) { reg += '\u0000#' + numbered[k].num; lab = numbered[k].stem; }
    counts[reg] = counts[reg] || {};
    counts[reg][lab] = (counts[reg][lab] || 0) + 1;
    if (sec && dateish(f)) {
      var key = reg + '\u0000' + lab;
      if (!groups[key]) { groups[key] = { sec: sec, reg: reg, lab: lab, num: numbered[k] ? numbered[k].num : 0, at: [] }; order.push(key); }
      groups[key].at.push(k);
    }
  });
  var marks = {};    // position -> {dateGroup, dateFmt, entryIndex}
  order.forEach(function (key) {
    var grp = groups[key];
    var others = Object.keys(counts[grp.reg]).filter(function (l) { return l !== grp.lab; });
    var entries = others.length ? Math.max.apply(null, others.map(function (l) { return counts[grp.reg][l]; })) : 1;
    var list = classifyField({ section: grp.sec, label: '' }).scope;
    var table = RANGE_LISTS.indexOf(list) >= 0 ? RANGE_ROLES : SINGLE_ROLES;
    // In a range list, boxes under a label that names one side (毕业时间 as year and month) are
    // the year, month (and day) of that side, not a range of their own.
    var side = table === RANGE_ROLES ? dateSide(grp.lab) : '';
    if (side) table = ONE_SIDE_ROLES[side];
    var roles = null;
    Object.keys(table).map(Number).sort(function (a, b) { return b - a; }).some(function (per) {
      if (grp.at.length === per * entries) { roles = table[per]; return true; }
      return false;
    });
    if (!roles) return;
    var first = fields[grp.at[0]];
    var base = (Number.isInteger(first.regionEntry) ? first.regionEntry : 0) + (grp.num ? grp.num - 1 : 0);
    grp.at.forEach(function (pos, k) {
      var idx = base + Math.floor(k / roles.length), role = roles[k % roles.length];
      marks[pos] = { dateGroup: { idx: idx, role: role }, dateFmt: GROUP_FMT[role], entryIndex: idx };
    });
  });
  var labelsBySection = {}, languageChoice = {};
  fields.forEach(function (f) {
    var sec = txt(f && f.section);
    (labelsBySection[sec] = labelsBySection[sec] || {})[norm(f && f.label)] = true;
    if (sec && LANGUAGE_CHOICE_RE.test(norm(f && f.label))) languageChoice[sec] = true;
  });
  return fields.map(function (f, k) {
    var lab = norm(f && f.label);
    var linked = false;
    if (lab.length > 2 && lab.slice(-2) === '名称') {
      var stem = lab.slice(0, -2), same = labelsBySection[txt(f.section)];
      linked = LINKED_SUFFIXES.some(function (s) { return same[stem + s]; });
    }
    if (numbered[k] && !marks[k]) {
      marks[k] = { entryIndex: (Number.isInteger(f.regionEntry) ? f.regionEntry : 0) + numbered[k].num - 1 };
    }
    var choice = own(languageChoice, txt(f && f.section));
    if (!marks[k] && !linked && !choice) return f;
    var out = Object.assign({}, f, marks[k] || {}, { linkedName: linked });
    if (choice) out.languageChoice = true;
    return out;
  });
}
