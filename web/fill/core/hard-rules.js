import { norm, txt } from '../shared/text.js';
import {
  ID_LABEL_RE, NUMBER_LABEL_RE, OTHER_PERSON_RE, PERSON_LISTS, SYN_GROUPS, VALUE_HINTS,
} from './tables/vocabulary-tables.js';
import { AREA_CODE_RE } from './tables/value-tables.js';
import {
  CUSTOM_REF_RE, DATE_OPTIONS_MIN, DATEISH_RE, ITEM_REF_RE, MONTH_OPTION_RE, NUMBER_FIELD_RE, RANGE_ROLE_RE, REF_INDEX_RE,
  REF_LIST_RE, RULE, SPLIT_DATE_ROLE_RE, YEAR_OPTION_RE,
} from './tables/plan-tables.js';
import { labelOrPlaceholder } from './basics.js';
import {
  excluded, isFreeTextQuestion, keyQualifier, leafKey, present, qualifiedText, refWords, sectionByList,
  sectionEntry,
} from './classify.js';
import { resolveRef } from './profile.js';
import { canon, synGroupOf } from './synonyms.js';
import { isDateValue } from './values.js';
import { itemLevel, levelNamed } from './plan-levels.js';
import { ownModule } from '../shared/globals.js';

// ---------------------------------------------------------------------------------------
// Rule plan and review summary
// ---------------------------------------------------------------------------------------

export function attachModuleLoaded() {
  return !!ownModule('__zorvelAttachFill');
}

export function uninformative(f) {
  var strip = function (s) { return txt(s).replace(RULE.uninformative, ''); };
  return !strip(f && f.label) && !strip(f && f.placeholder);
}

function optionsSpeakFor(leaf, options) {
  var hints = VALUE_HINTS[leaf];
  if (!hints || !Array.isArray(options)) return false;
  return options.some(function (o) {
    var low = txt(o).toLowerCase();
    return hints.some(function (h) { return h.words.some(function (w) { return low.indexOf(w) >= 0; }); });
  });
}

export function dateish(f) {
  if (!f) return false;
  if (f.kind === 'date') return true;
  if (DATEISH_RE.test(txt(f.label) + ' ' + txt(f.placeholder))) return true;
  var opts = (Array.isArray(f.options) ? f.options : []).map(function (o) { return txt(o).trim(); }).filter(Boolean);
  return opts.length >= DATE_OPTIONS_MIN && opts.every(function (o) { return YEAR_OPTION_RE.test(o) || MONTH_OPTION_RE.test(o); });
}

function otherPersonContext(L, section) {
  var sec = sectionEntry(section);
  return OTHER_PERSON_RE.test(L) || !!(sec && PERSON_LISTS.indexOf(sec.list) >= 0);
}

// ---- Hard rules -------------------------------------------------------------------------------
// The checks that keep a field away from a profile reference, one row each, in the order they
// apply: the first row whose check answers a text gives the conflict, and its id names it (planField
// records it on the field's status as hardRule). A check answers '' when it finds nothing (the
// next row is asked) and SETTLED when it finds nothing and no later row applies.

var SETTLED = false;

// What the rows read of one field and reference.
function ruleContext(f, ref, profile) {
  f = f || {};
  ref = txt(ref);
  var item = ITEM_REF_RE.exec(ref);
  var L = labelOrPlaceholder(f);
  return {
    f: f, ref: ref, profile: profile,
    L: L,                                             // the label, else the placeholder
    LP: txt(f.label) + ' ' + txt(f.placeholder),      // label and placeholder
    nL: norm(L),
    section: txt(f.section),
    leaf: leafKey(ref),
    item: item,                                       // a list item's reference: [, list, index, field]
    list: item ? item[1] : (REF_LIST_RE.exec(ref) || [])[1],
    index: (REF_INDEX_RE.exec(ref) || [])[1],
  };
}

export var HARD_RULES = [
  { id: 'hidden', check: function (c) { return c.f.hidden ? '隐藏字段' : ''; } },
  { id: 'free-text', check: function (c) { return isFreeTextQuestion(c.f) ? '开放题' : ''; } },
  // A custom entry's name matched the label already: only its value is checked.
  { id: 'custom-entry', check: function (c) {
    if (!CUSTOM_REF_RE.test(c.ref)) return '';
    var cv = resolveRef(c.profile, c.ref);
    return present(cv) && !isDateValue(cv) && c.f.kind === 'date' ? '非日期值不能填进日期框' : SETTLED;
  } },
  { id: 'uninformative', check: function (c) {
    return uninformative(c.f) && !optionsSpeakFor(c.leaf, c.f.options) ? '标签只有「请选择」之类，看不出是什么字段' : '';
  } },
  // Such a dropdown is mostly the area code or ID type beside the real box.
  { id: 'dropdown-text-leaf', check: function (c) {
    return RULE.dropdownKinds.indexOf(c.f.kind) >= 0 && RULE.textOnlyLeaves.indexOf(c.leaf) >= 0 &&
      (!c.list || PERSON_LISTS.indexOf(c.list) >= 0) ? '下拉框（多半是区号/类型）不能放' + c.leaf : '';
  } },
  { id: 'area-code', check: function (c) { return AREA_CODE_RE.test(c.LP) && c.leaf !== 'phone_cc' ? '区号字段' : ''; } },
  { id: 'qualified', check: function (c) { var q = keyQualifier(c.L, refWords(c.ref)); return q ? qualifiedText(q) : ''; } },
  { id: 'yes-no', check: function (c) { return RULE.yesNo.test(c.L) ? '是/否问题' : ''; } },
  { id: 'rank', check: function (c) { return RULE.rank.test(c.L) && !RULE.rankLeaf.test(c.leaf) ? '排名/满分类≠' + c.leaf : ''; } },
  { id: 'duty', check: function (c) { return c.L.indexOf('职责') >= 0 && c.leaf === 'role' ? '职责≠职务' : ''; } },
  { id: 'description', check: function (c) {
    return RULE.descLabel.test(c.L) && !RULE.descLeaf.test(c.leaf) ? '描述类字段≠' + c.leaf : '';
  } },
  { id: 'note', check: function (c) {
    return (RULE.noteLabel.test(c.nL) || c.nL === '说明') && !RULE.noteExperience.test(c.nL) && RULE.noteLeaves.indexOf(c.leaf) >= 0
      ? '说明/备注类标签不一定是经历描述' : '';
  } },
  // Date groups (annotateFields): a range box wants its side of its entry, a split single date a
  // date key of its item; outside a group a graduation label wants an end.
  { id: 'date-group', check: function (c) {
    var g = c.f.dateGroup;
    var role = txt(g && g.role);
    if (g && RANGE_ROLE_RE.test(role)) {
      var side = role.indexOf('start') === 0 ? 'start' : 'end';
      return c.leaf !== side || c.index === undefined || Number(c.index) !== g.idx
        ? '起止成对的日期框：这里应是第 ' + (g.idx + 1) + ' 段的 ' + side : '';
    }
    if (g && SPLIT_DATE_ROLE_RE.test(role)) {
      if (RULE.singleDateLeaves.indexOf(c.leaf) < 0) return '单日期拆框（年/月/日）：这里应填日期键，不是 ' + c.leaf;
      return c.index !== undefined && Number(c.index) !== g.idx ? '单日期拆框：这里应是第 ' + (g.idx + 1) + ' 条的日期' : '';
    }
    return !g && RULE.graduationLabel.test(c.L) && RULE.graduationLeaves.indexOf(c.leaf) < 0 ? '毕业时间≠' + c.leaf : '';
  } },
  { id: 'entrance', check: function (c) { return RULE.entranceLabel.test(c.L) && c.leaf !== 'start' ? '入学时间≠' + c.leaf : ''; } },
  { id: 'linked-name', check: function (c) { return c.f.linkedName ? '名称与 ID/代码联动（多半由下拉带出）' : ''; } },
  { id: 'date-value', check: function (c) {
    var v = c.profile ? resolveRef(c.profile, c.ref) : undefined;
    if (!present(v)) return '';
    if (isDateValue(v) && !dateish(c.f)) return '日期不能填进非日期字段';
    return !isDateValue(v) && c.f.kind === 'date' ? '非日期值不能填进日期框' : '';
  } },
  { id: 'category', check: function (c) {
    var L = c.L, leaf = c.leaf, list = c.list;
    if (RULE.title.test(L) && RULE.titleLeaves.indexOf(leaf) < 0) return '职称≠' + (list ? list + '.' + leaf : leaf);
    if (list === 'internships' && L.indexOf('工作') >= 0 && !RULE.intern.test(L) && !RULE.intern.test(c.section)) return '工作经历≠实习经历';
    if (L.indexOf('实习') >= 0 && L.indexOf('工作') < 0 && list && ['internships', 'work', 'projects'].indexOf(list) < 0) return '实习字段≠' + list;
    // A text box whose label is a word of the key itself (联系方式 of phone) asks for the value.
    var named = (c.f.kind === 'text' || c.f.kind === 'textarea') && refWords(c.ref).some(function (w) { return norm(w) === c.nL; });
    if (RULE.typeLabel.test(c.nL) && !RULE.typeLeaf.test(leaf) && !named) return '类型字段≠' + leaf;
    return (RULE.ai.test(L) || RULE.ai.test(c.section)) && RULE.aiLeaves.indexOf(leaf) >= 0 ? 'AI 工具/技能≠' + leaf : '';
  } },
  // A single key (a reference that is no list item); the list item rows below do not apply to it.
  { id: 'single-key', check: function (c) {
    if (c.item) return '';
    if (c.list) return SETTLED;
    if (otherPersonContext(c.L, c.section)) return '别人的信息≠本人';
    if (excluded(c.ref, c.L)) return '标签排除「' + c.ref + '」';
    if (c.ref === 'city' && RULE.wantCity.test(c.L)) return '意向城市≠现居城市';
    if (c.ref === 'expected_city' && RULE.nowCity.test(c.L)) return '现居城市≠意向城市';
    if (RULE.degreeBound.indexOf(c.ref) < 0) return SETTLED;
    var level = synGroupOf(SYN_GROUPS.degree, c.L);
    var highest = c.profile && present(c.profile.degree) ? canon('degree', c.profile.degree) : '';
    if (!level || level.value === highest) return SETTLED;
    return '标签限定「' + level.value + '」，' + (highest ? '最高学历是「' + highest + '」' : '档案没写最高学历');
  } },
  // A list item's reference list[i].field.
  { id: 'list-item', check: function (c) {
    var list = c.list, i = Number(c.item[2]), itemField = c.item[3];
    if (PERSON_LISTS.indexOf(list) >= 0 && !otherPersonContext(c.L, c.section)) return '本人字段≠' + list;
    if (list === 'internships' && c.section.trim() && !RULE.intern.test(c.section) && RULE.workSection.test(c.section)) return '工作经历≠实习经历';
    var secEntry = sectionEntry(c.section);
    if (secEntry && secEntry.list !== list && sectionByList(list)) return '分区是' + secEntry.list + '，不是' + list;
    var entryIndex = Number.isInteger(c.f.entryIndex) ? c.f.entryIndex : 0;
    if (secEntry && secEntry.list === list && c.f.entryIndexReliable !== false && i !== entryIndex &&
        !(list === 'education' && levelNamed(c.L) && levelNamed(c.L) === itemLevel(c.profile, i))) {
      return '条目序号不符（第 ' + (entryIndex + 1) + ' 段 ≠ ' + list + '[' + i + ']）';
    }
    if (NUMBER_LABEL_RE.test(c.L) && !ID_LABEL_RE.test(c.L) && !NUMBER_FIELD_RE.test(itemField)) return '编号类标签≠' + itemField;
    return '';
  } },
];

// The first row that finds a conflict for this field and reference: {id, text}, or null.
export function hardRuleHit(f, ref, profile) {
  var c = ruleContext(f, ref, profile);
  for (var i = 0; i < HARD_RULES.length; i++) {
    var text = HARD_RULES[i].check(c);
    if (text) return { id: HARD_RULES[i].id, text: text };
    if (text === SETTLED) return null;
  }
  return null;
}

export function hardRuleConflict(f, ref, profile) {
  var hit = hardRuleHit(f, ref, profile);
  return hit ? hit.text : '';
}
