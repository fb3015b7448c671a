import { txt } from '../shared/text.js';
import { ENTRY_DATE_RE, FIRST_EDU_FLAT_RE, GRID_UNREAD_REASON, SEGMENT_FMT, SEGMENT_NUM_FMT } from './tables/plan-tables.js';
import { own, required } from './basics.js';
import { classifyField, isFreeTextQuestion, leafKey, present } from './classify.js';
import { deriveProfile, derivedLow, resolveRef } from './profile.js';
import { canon, synSameGroup } from './synonyms.js';
import { dateNumEquiv, formatDate, isDateValue, mappedValue, matchDateOption } from './values.js';
import { gradeOptionEx, mapEntryFits, matchOptionEx } from './options.js';
import { OPTION_ONLY_KEYS } from './tables/vocabulary-tables.js';
import { attachModuleLoaded, hardRuleHit } from './hard-rules.js';
import { levelRef } from './plan-levels.js';

// Why a derived key's value is marked for checking, per key (deriveProfile).
var DERIVED_WHY = { nationality: '由身份证推断为「中国」', graduation: '取最高学历段的毕业时间', college: '取毕业院校那段教育经历的学院',
  grade: '按最近一段教育经历（入学年份与学历）选年级' };

function placeholderFormat(f) {
  var ph = txt(f.placeholder).trim();
  if (f.splitDate === false && !/^[年月日]$/.test(ph)) return null;
  var y = ph.indexOf('年') >= 0, m = ph.indexOf('月') >= 0, d = ph.indexOf('日') >= 0;
  if (m && !y && !d) return 'MM';
  if (y && !m && !d) return 'YYYY';
  return null;
}

// The date segment a transform asks for ("y", "m", "d"), or null.
export function segmentOf(transform) {
  var tr = txt(transform);
  return tr.indexOf('date:') === 0 && own(SEGMENT_FMT, tr.slice(5)) ? SEGMENT_FMT[tr.slice(5)] : null;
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

export function planField(f, c, profile, opt) {
  f = f || {};
  c = c || classifyField(f);
  opt = opt || {};
  if (f.kind === 'file' && attachModuleLoaded()) return null;
  var dp = deriveProfile(profile);
  var st = { id: f.id, label: txt(f.label), section: txt(f.section), ref: c.ref, state: '', reason: '' };
  if (c.scope === 'hidden' || f.hidden) return null;
  var empty = function (reason) { st.state = required(f); st.reason = reason; return { action: null, st: st }; };
  var unsure = function (reason) { st.state = '不确定'; st.reason = reason; return { action: null, st: st }; };
  if (f.gridUnread) { st.ref = null; return empty(GRID_UNREAD_REASON); }
  if (c.freeText || isFreeTextQuestion(f)) { st.ref = null; return empty('待用户填写'); }
  if (!c.ref) return empty(c.reason || '档案里没有对应项');

  var ref = c.ref;
  var flat = FIRST_EDU_FLAT_RE.exec(ref);
  if (flat && !present(resolveRef(dp, ref)) && present(resolveRef(dp, flat[1]))) ref = flat[1];
  var dated = ENTRY_DATE_RE.exec(ref);
  if (dated && !present(resolveRef(dp, ref)) && present(resolveRef(dp, dated[1] + '.year'))) ref = dated[1] + '.year';
  var level = levelRef(f, ref, dp);
  if (level && level.ref) ref = level.ref;
  st.ref = ref;
  if (level && level.why) return unsure('拿不准：' + level.why + '，未填');

  var v = resolveRef(dp, ref);
  if (!present(v)) return empty(f.entryNote || '档案缺：' + ref);
  var hit = hardRuleHit(f, ref, dp);
  if (hit) {
    st.hardRule = hit.id;
    return unsure((c.via === 'ai' ? '与规则冲突：' : '拿不准：') + hit.text + '，未填');
  }

  var kind = f.kind || 'text';
  var fmt = null, from = '';
  if (f.dateFmt) { fmt = f.dateFmt; from = 'group'; }
  else if (opt.fmt) { fmt = opt.fmt; from = 'ai'; }
  else {
    // A placeholder's 年/月 names a date box only when the value is a date (期望月薪
    // "8000-10000/月" keeps its value).
    fmt = isDateValue(v) ? placeholderFormat(f) : null;
    if (fmt) from = 'placeholder';
    else if (kind === 'date' && f.dateFormat) { fmt = f.dateFormat; from = 'page'; }
  }
  var base = { source_ref: ref, field: f, fieldId: f.id, confidence: c.confidence };
  if (fmt && (kind === 'date' || from !== 'page')) base.transform = 'date:' + fmt;
  if (c.via) base.via = c.via;
  if (from === 'ai' && kind === 'date' && f.dateFormat && f.dateFormat !== opt.fmt && formatDate(v, opt.fmt) === null) {
    base.transform = 'date:' + f.dateFormat;
    appendReason(st, 'AI 要的日期格式档案给不出，按页面格式 ' + f.dateFormat);
  }

  var action = null, synonym = false, optionWhy = '';
  if (kind === 'text' || kind === 'textarea' || (kind === 'date' && f.typeable)) {
    if (OPTION_ONLY_KEYS.indexOf(ref) >= 0 && derivedLow(ref, dp)) return empty('这一栏要按档案推断，只在有选项可核对时填写，请本人填写');
    var value = mappedValue(base, v);
    if (value === null) return unsure('日期格式无法映射');
    action = Object.assign({ op: 'fill', value: value }, base);
  } else if (['native_select', 'radio', 'select_popup', 'date', 'cascader'].indexOf(kind) >= 0) {
    var want = mappedValue(base, v);
    var wanted = want === null ? txt(v) : want;
    var options = Array.isArray(f.options) ? f.options : [];
    var hasOptions = options.length > 0;
    var chosen = null, map = null;
    var entry = opt.map && own(opt.map, canon(ref, want)) ? txt(opt.map[canon(ref, want)]) : null;
    if (entry !== null && want !== null &&
        (!hasOptions || options.some(function (o) { return txt(o).trim() === entry.trim(); })) &&
        mapEntryFits(ref, want, entry)) {
      chosen = entry;
      map = opt.map;
    } else if (isDateValue(wanted) && kind !== 'radio' && kind !== 'native_select') {
      chosen = hasOptions ? matchDateOption(wanted, options) : null;
      if (chosen === null) {
        action = Object.assign({ op: 'select', value: wanted, kind: kind, dateAdaptive: true }, base);
      }
    } else if (kind === 'native_select' && isDateValue(wanted) && hasOptions && matchDateOption(wanted, options) !== null) {
      // A select of whole dates, or of years alone (2019年, 2019届), takes the date at its own precision.
      chosen = matchDateOption(wanted, options);
    } else if (want === null) {
      return unsure('日期格式无法映射');
    } else if (!hasOptions) {
      chosen = want;
    } else if (segmentOf(base.transform)) {
      chosen = segmentOption(v, segmentOf(base.transform), options);
    } else {
      var m = ref === 'grade' && derivedLow(ref, dp) ? gradeOptionEx(dp.gradeOf, options) : matchOptionEx(ref, want, options);
      chosen = m.opt;
      synonym = m.low;
      optionWhy = m.why || '';
    }
    if (!action) {
      if (chosen === null) return unsure('选项里找不到「' + wanted + '」的对应项');
      if (chosen !== want && synSameGroup(ref, want, chosen)) synonym = true;
      action = Object.assign({ op: 'select', value: chosen, kind: kind }, base);
      if (map) action.optionMap = map;
    }
  } else if (kind === 'file' || kind === 'checkbox') {
    return empty(kind === 'file' ? '附件请手动上传' : '勾选项请本人确认');
  } else {
    st.state = '未填';
    st.reason = '控件类型未支持：' + kind;
    return { action: null, st: st };
  }

  if (c.confidence === 'low' && !c.customSyn) {
    if (['email', 'phone', 'idcard'].indexOf(leafKey(ref)) < 0) return unsure('拿不准：只靠 placeholder/属性匹配，未填');
    st.state = '不确定';
    appendReason(st, '只靠 placeholder/属性匹配（格式会回读核对），请核对');
  } else {
    st.state = '待执行';
  }
  appendReason(st, c.note);

  var lowWhy = '';
  if (c.regionCity) lowWhy = '地址一栏是地点选择，按现居城市选';
  else if (c.placeholderRead) lowWhy = '标签与前一栏重复，按输入框提示「' + txt(f.placeholder).trim() + '」填写';
  else if (c.customSyn) lowWhy = '按自定义条目「' + txt(c.customName) + '」同义匹配';
  else if (derivedLow(ref, dp)) lowWhy = DERIVED_WHY[leafKey(ref)] || DERIVED_WHY.graduation;
  else if (synonym) lowWhy = optionWhy || '按同义说法匹配选项';
  if (lowWhy) {
    st.confidence = 'low';
    action.confidence = 'low';
    appendReason(st, lowWhy + '，请核对');
  }
  return { action: action, st: st };
}
