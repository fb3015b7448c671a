import { txt } from '../shared/text.js';
import {
  CHOICE_KINDS, DATE_PART_PLACEHOLDER_RE, ENTRY_DATE_RE, FIRST_EDU_FLAT_RE, GRID_UNREAD_REASON, READ_BACK_FORMAT_LEAVES, SEGMENT_FMT, SEGMENT_NUM_FMT,
} from './tables/plan-tables.js';
import { own, required } from './basics.js';
import { classifyField, isFreeTextQuestion, leafKey, present } from './classify.js';
import { deriveProfile, derivedLow, resolveRef } from './profile.js';
import { canon, synSameGroup } from './synonyms.js';
import { dateNumEquiv, formatDate, isDateValue, mappedValue, matchDateOption } from './values.js';
import { gradeOptionEx, mapEntryFits, matchOptionEx } from './options.js';
import { OPTION_ONLY_KEYS } from './tables/vocabulary-tables.js';
import { DATE_TRANSFORM } from './tables/value-tables.js';
import { attachModuleLoaded, hardRuleHit } from './hard-rules.js';
import { levelRef } from './plan-levels.js';

// Why a derived key's value is marked for checking, per key (deriveProfile).
var DERIVED_WHY = { nationality: '由身份证推断为「中国」', graduation: '取最高学历段的毕业时间', college: '取毕业院校那段教育经历的学院',
  grade: '按最近一段教育经历（入学年份与学历）选年级' };

function placeholderFormat(f) {
  var ph = txt(f.placeholder).trim();
  if (f.splitDate === false && !DATE_PART_PLACEHOLDER_RE.test(ph)) return null;
  var y = ph.indexOf('年') >= 0, m = ph.indexOf('月') >= 0, d = ph.indexOf('日') >= 0;
  if (m && !y && !d) return 'MM';
  if (y && !m && !d) return 'YYYY';
  return null;
}

// The date segment a transform asks for ("y", "m", "d"), or null.
export function segmentOf(transform) {
  var tr = txt(transform);
  var fmt = tr.slice(DATE_TRANSFORM.length);
  return tr.indexOf(DATE_TRANSFORM) === 0 && own(SEGMENT_FMT, fmt) ? SEGMENT_FMT[fmt] : null;
}

// The first option naming the value's year, month or day in any spelling (dateNumEquiv), or null.
export function segmentOption(value, part, options) {
  var n = formatDate(value, SEGMENT_NUM_FMT[part]);
  if (n === null) return null;
  for (var i = 0; i < options.length; i++) if (dateNumEquiv(Number(n), part, options[i])) return options[i];
  return null;
}

function appendReason(st, text) {
  if (text) st.reason = st.reason ? st.reason + '；' + text : text;
}

// A field left to the person: empty (its review state says whether the page requires it) or unsure,
// each with the reason the review shows.
function leftEmpty(st, f, reason) {
  st.state = required(f);
  st.reason = reason;
  return { action: null, st: st };
}

function leftUnsure(st, reason) {
  st.state = '不确定';
  st.reason = reason;
  return { action: null, st: st };
}

// A field no profile key is planned for: a grid cell whose column is unread, a question for the person
// to answer, a field with no key. Null when the field has a key.
function unkeyed(f, c, st) {
  if (f.gridUnread) { st.ref = null; return leftEmpty(st, f, GRID_UNREAD_REASON); }
  if (c.freeText || isFreeTextQuestion(f)) { st.ref = null; return leftEmpty(st, f, '待用户填写'); }
  if (!c.ref) return leftEmpty(st, f, c.reason || '档案里没有对应项');
  return null;
}

// The key the value is read from: the flat key of the first education entry, or an entry's year when
// the profile holds no date for it, stands in for the classified key; a label naming a degree level
// takes that level's entry (why, when it cannot tell which).
function plannedRef(f, ref, dp) {
  var flat = FIRST_EDU_FLAT_RE.exec(ref);
  if (flat && !present(resolveRef(dp, ref)) && present(resolveRef(dp, flat[1]))) ref = flat[1];
  var dated = ENTRY_DATE_RE.exec(ref);
  if (dated && !present(resolveRef(dp, ref)) && present(resolveRef(dp, dated[1] + '.year'))) ref = dated[1] + '.year';
  var level = levelRef(f, ref, dp);
  if (level && level.ref) ref = level.ref;
  return { ref: ref, why: level && level.why };
}

// The date format the box takes and where it comes from: the date group, the AI plan, the box's
// placeholder, the page's own date box; none otherwise.
function dateFormatOf(p) {
  var f = p.f;
  if (f.dateFmt) return { fmt: f.dateFmt, from: 'group' };
  if (p.opt.fmt) return { fmt: p.opt.fmt, from: 'ai' };
  // A placeholder's 年/月 names a date box only when the value is a date (期望月薪
  // "8000-10000/月" keeps its value).
  var fmt = isDateValue(p.v) ? placeholderFormat(f) : null;
  if (fmt) return { fmt: fmt, from: 'placeholder' };
  if (p.kind === 'date' && f.dateFormat) return { fmt: f.dateFormat, from: 'page' };
  return { fmt: null, from: '' };
}

// What every action of the field carries: its key, field and confidence, and the date transform.
function baseAction(p) {
  var f = p.f, c = p.c, kind = p.kind, opt = p.opt;
  var date = dateFormatOf(p);
  var base = { source_ref: p.ref, field: f, fieldId: f.id, confidence: c.confidence };
  if (date.fmt && (kind === 'date' || date.from !== 'page')) base.transform = DATE_TRANSFORM + date.fmt;
  if (c.via) base.via = c.via;
  if (date.from === 'ai' && kind === 'date' && f.dateFormat && f.dateFormat !== opt.fmt && formatDate(p.v, opt.fmt) === null) {
    base.transform = DATE_TRANSFORM + f.dateFormat;
    appendReason(p.st, 'AI 要的日期格式档案给不出，按页面格式 ' + f.dateFormat);
  }
  return base;
}

// A box typed into: the value mapped to the box's format.
function textAction(p) {
  if (OPTION_ONLY_KEYS.indexOf(p.ref) >= 0 && derivedLow(p.ref, p.dp)) {
    return { stop: leftEmpty(p.st, p.f, '这一栏要按档案推断，只在有选项可核对时填写，请本人填写') };
  }
  var value = mappedValue(p.base, p.v);
  if (value === null) return { stop: leftUnsure(p.st, '日期格式无法映射') };
  return { action: Object.assign({ op: 'fill', value: value }, p.base) };
}

// The option a choice takes, in order: the AI plan's option map, a date's option (or a date popup
// driven to the date when no option names it), a select of dates at its own precision, the value
// itself when the scan read no options, a date segment's option, the best matching option.
function chooseOption(p, want, wanted, options) {
  var kind = p.kind, ref = p.ref, opt = p.opt;
  var hasOptions = options.length > 0;
  var entry = opt.map && own(opt.map, canon(ref, want)) ? txt(opt.map[canon(ref, want)]) : null;
  if (entry !== null && want !== null &&
      (!hasOptions || options.some(function (o) { return txt(o).trim() === entry.trim(); })) &&
      mapEntryFits(ref, want, entry)) {
    return { chosen: entry, map: opt.map };
  }
  if (isDateValue(wanted) && kind !== 'radio' && kind !== 'native_select') {
    var dated = hasOptions ? matchDateOption(wanted, options) : null;
    return dated === null ? { adaptive: true } : { chosen: dated };
  }
  if (kind === 'native_select' && isDateValue(wanted) && hasOptions && matchDateOption(wanted, options) !== null) {
    // A select of whole dates, or of years alone (2019年, 2019届), takes the date at its own precision.
    return { chosen: matchDateOption(wanted, options) };
  }
  if (want === null) return { unmapped: true };
  if (!hasOptions) return { chosen: want };
  if (segmentOf(p.base.transform)) return { chosen: segmentOption(p.v, segmentOf(p.base.transform), options) };
  var m = ref === 'grade' && derivedLow(ref, p.dp) ? gradeOptionEx(p.dp.gradeOf, options) : matchOptionEx(ref, want, options);
  return { chosen: m.opt, synonym: m.low, why: m.why || '' };
}

// A control picked from: the option chosen, or a date popup driven to the date.
function choiceAction(p) {
  var want = mappedValue(p.base, p.v);
  var wanted = want === null ? txt(p.v) : want;
  var options = Array.isArray(p.f.options) ? p.f.options : [];
  var pick = chooseOption(p, want, wanted, options);
  if (pick.adaptive) return { action: Object.assign({ op: 'select', value: wanted, kind: p.kind, dateAdaptive: true }, p.base) };
  if (pick.unmapped) return { stop: leftUnsure(p.st, '日期格式无法映射') };
  if (pick.chosen === null) return { stop: leftUnsure(p.st, '选项里找不到「' + wanted + '」的对应项') };
  var synonym = pick.synonym;
  if (pick.chosen !== want && synSameGroup(p.ref, want, pick.chosen)) synonym = true;
  var action = Object.assign({ op: 'select', value: pick.chosen, kind: p.kind }, p.base);
  if (pick.map) action.optionMap = pick.map;
  return { action: action, synonym: synonym, optionWhy: pick.why || '' };
}

// The action for the field's kind of control, or the state it is left in (stop).
function kindAction(p) {
  var kind = p.kind, st = p.st;
  if (kind === 'text' || kind === 'textarea' || (kind === 'date' && p.f.typeable)) return textAction(p);
  if (CHOICE_KINDS.indexOf(kind) >= 0) return choiceAction(p);
  if (kind === 'file' || kind === 'checkbox') return { stop: leftEmpty(st, p.f, kind === 'file' ? '附件请手动上传' : '勾选项请本人确认') };
  st.state = '未填';
  st.reason = '控件类型未支持：' + kind;
  return { stop: { action: null, st: st } };
}

// Why the planned value is marked for checking, or '' when it is not.
function lowWhyOf(p, made) {
  var c = p.c;
  if (c.regionCity) return '地址一栏是地点选择，按现居城市选';
  if (c.placeholderRead) return '标签与前一栏重复，按输入框提示「' + txt(p.f.placeholder).trim() + '」填写';
  if (c.customSyn) return '按自定义条目「' + txt(c.customName) + '」同义匹配';
  if (derivedLow(p.ref, p.dp)) return DERIVED_WHY[leafKey(p.ref)] || DERIVED_WHY.graduation;
  if (made.synonym) return made.optionWhy || '按同义说法匹配选项';
  return '';
}

// The review state of a planned action: a key matched by placeholder or attribute alone is filled
// only where its format is read back; a value matched loosely is marked for checking.
function settled(p, made) {
  var c = p.c, st = p.st, action = made.action;
  if (c.confidence === 'low' && !c.customSyn) {
    if (READ_BACK_FORMAT_LEAVES.indexOf(leafKey(p.ref)) < 0) return leftUnsure(st, '拿不准：只靠 placeholder/属性匹配，未填');
    st.state = '不确定';
    appendReason(st, '只靠 placeholder/属性匹配（格式会回读核对），请核对');
  } else {
    st.state = '待执行';
  }
  appendReason(st, c.note);
  var lowWhy = lowWhyOf(p, made);
  if (lowWhy) {
    st.confidence = 'low';
    action.confidence = 'low';
    appendReason(st, lowWhy + '，请核对');
  }
  return { action: action, st: st };
}

export function planField(f, c, profile, opt) {
  f = f || {};
  c = c || classifyField(f);
  opt = opt || {};
  if (f.kind === 'file' && attachModuleLoaded()) return null;
  var dp = deriveProfile(profile);
  var st = { id: f.id, label: txt(f.label), section: txt(f.section), ref: c.ref, state: '', reason: '' };
  if (c.scope === 'hidden' || f.hidden) return null;
  var left = unkeyed(f, c, st);
  if (left) return left;

  var planned = plannedRef(f, c.ref, dp);
  var ref = planned.ref;
  st.ref = ref;
  if (planned.why) return leftUnsure(st, '拿不准：' + planned.why + '，未填');
  var v = resolveRef(dp, ref);
  if (!present(v)) return leftEmpty(st, f, f.entryNote || '档案缺：' + ref);
  var hit = hardRuleHit(f, ref, dp);
  if (hit) {
    st.hardRule = hit.id;
    return leftUnsure(st, (c.via === 'ai' ? '与规则冲突：' : '拿不准：') + hit.text + '，未填');
  }

  // The plan's steps share the field, its classification and key, the profile and the AI's options.
  var p = { f: f, c: c, ref: ref, v: v, dp: dp, opt: opt, st: st, kind: f.kind || 'text' };
  p.base = baseAction(p);
  var made = kindAction(p);
  return made.stop || settled(p, made);
}
