// ---------------------------------------------------------------------------------------
// Rule plan and review summary
// ---------------------------------------------------------------------------------------

function attachModuleLoaded() {
  return typeof window.__zorvelAttachFill === 'object' && window.__zorvelAttachFill !== null;
}

function uninformative(f) {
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

function dateish(f) {
  if (!f) return false;
  if (f.kind === 'date') return true;
  if (DATEISH_RE.test(txt(f.label) + ' ' + txt(f.placeholder))) return true;
  var opts = (Array.isArray(f.options) ? f.options : []).map(function (o) { return txt(o).trim(); }).filter(Boolean);
  return opts.length >= 3 && opts.every(function (o) { return YEAR_OPTION_RE.test(o) || MONTH_OPTION_RE.test(o); });
}

function otherPersonContext(L, section) {
  var sec = sectionEntry(section);
  return OTHER_PERSON_RE.test(L) || !!(sec && PERSON_LISTS.indexOf(sec.list) >= 0);
}

function hardRuleConflict(f, ref, profile) {
  f = f || {};
  ref = txt(ref);
  var L = labelOrPlaceholder(f);
  var LP = txt(f.label) + ' ' + txt(f.placeholder);
  var section = txt(f.section);
  var leaf = leafKey(ref);
  var item = ITEM_REF_RE.exec(ref);
  var list = item ? item[1] : (/^([A-Za-z0-9_-]+)\[/.exec(ref) || [])[1];
  var index = (/\[(\d+)\]/.exec(ref) || [])[1];
  if (f.hidden) return '隐藏字段';
  if (isFreeTextQuestion(f)) return '开放题';
  if (CUSTOM_REF_RE.test(ref)) {
    var cv = resolveRef(profile, ref);
    return present(cv) && !isDateValue(cv) && f.kind === 'date' ? '非日期值不能填进日期框' : '';
  }
  if (uninformative(f) && !optionsSpeakFor(leaf, f.options)) return '标签只有「请选择」之类，看不出是什么字段';
  if (RULE.dropdownKinds.indexOf(f.kind) >= 0 && RULE.textOnlyLeaves.indexOf(leaf) >= 0 &&
      (!list || PERSON_LISTS.indexOf(list) >= 0)) return '下拉框（多半是区号/类型）不能放' + leaf;
  if (AREA_CODE_RE.test(LP) && leaf !== 'phone_cc') return '区号字段';
  if (RULE.yesNo.test(L)) return '是/否问题';
  if (RULE.rank.test(L) && !RULE.rankLeaf.test(leaf)) return '排名/满分类≠' + leaf;
  if (L.indexOf('职责') >= 0 && leaf === 'role') return '职责≠职务';
  if (RULE.descLabel.test(L) && !RULE.descLeaf.test(leaf)) return '描述类字段≠' + leaf;
  var nL = norm(L);
  if ((RULE.noteLabel.test(nL) || nL === '说明') && !RULE.noteExperience.test(nL) && RULE.noteLeaves.indexOf(leaf) >= 0) {
    return '说明/备注类标签不一定是经历描述';
  }
  var g = f.dateGroup;
  var role = txt(g && g.role);
  if (g && /^(?:start|end)/.test(role)) {
    var side = role.indexOf('start') === 0 ? 'start' : 'end';
    if (leaf !== side || index === undefined || Number(index) !== g.idx) {
      return '起止成对的日期框：这里应是第 ' + (g.idx + 1) + ' 段的 ' + side;
    }
  } else if (g && /^(?:year|month|day)$/.test(role)) {
    if (RULE.singleDateLeaves.indexOf(leaf) < 0) return '单日期拆框（年/月/日）：这里应填日期键，不是 ' + leaf;
    if (index !== undefined && Number(index) !== g.idx) return '单日期拆框：这里应是第 ' + (g.idx + 1) + ' 条的日期';
  } else if (!g && RULE.graduationLabel.test(L) && RULE.graduationLeaves.indexOf(leaf) < 0) {
    return '毕业时间≠' + leaf;
  }
  if (RULE.entranceLabel.test(L) && leaf !== 'start') return '入学时间≠' + leaf;
  if (f.linkedName) return '名称与 ID/代码联动（多半由下拉带出）';
  if (profile) {
    var v = resolveRef(profile, ref);
    if (present(v)) {
      if (isDateValue(v) && !dateish(f)) return '日期不能填进非日期字段';
      if (!isDateValue(v) && f.kind === 'date') return '非日期值不能填进日期框';
    }
  }
  if (RULE.title.test(L) && RULE.titleLeaves.indexOf(leaf) < 0) return '职称≠' + (list ? list + '.' + leaf : leaf);
  if (list === 'internships' && L.indexOf('工作') >= 0 && !RULE.intern.test(L) && !RULE.intern.test(section)) return '工作经历≠实习经历';
  if (L.indexOf('实习') >= 0 && L.indexOf('工作') < 0 && list && ['internships', 'work', 'projects'].indexOf(list) < 0) return '实习字段≠' + list;
  if (RULE.typeLabel.test(nL) && !RULE.typeLeaf.test(leaf)) return '类型字段≠' + leaf;
  if ((RULE.ai.test(L) || RULE.ai.test(section)) && RULE.aiLeaves.indexOf(leaf) >= 0) return 'AI 工具/技能≠' + leaf;
  var otherCtx = otherPersonContext(L, section);
  if (!item) {
    if (list) return '';
    if (otherCtx) return '别人的信息≠本人';
    if (excluded(ref, L)) return '标签排除「' + ref + '」';
    if (ref === 'city' && RULE.wantCity.test(L)) return '意向城市≠现居城市';
    if (ref === 'expected_city' && RULE.nowCity.test(L)) return '现居城市≠意向城市';
    if (RULE.degreeBound.indexOf(ref) >= 0) {
      var level = synGroupOf(SYN_GROUPS.degree, L);
      var highest = profile && present(profile.degree) ? canon('degree', profile.degree) : '';
      if (level && level.value !== highest) {
        return '标签限定「' + level.value + '」，' + (highest ? '最高学历是「' + highest + '」' : '档案没写最高学历');
      }
    }
    return '';
  }
  var i = Number(item[2]), itemField = item[3];
  if (PERSON_LISTS.indexOf(list) >= 0 && !otherCtx) return '本人字段≠' + list;
  if (list === 'internships' && section.trim() && !RULE.intern.test(section) && RULE.workSection.test(section)) return '工作经历≠实习经历';
  var secEntry = sectionEntry(section);
  if (secEntry && secEntry.list !== list && sectionByList(list)) return '分区是' + secEntry.list + '，不是' + list;
  var entryIndex = Number.isInteger(f.entryIndex) ? f.entryIndex : 0;
  if (secEntry && secEntry.list === list && f.entryIndexReliable !== false && i !== entryIndex &&
      !(list === 'education' && levelNamed(L) && levelNamed(L) === itemLevel(profile, i))) {
    return '条目序号不符（第 ' + (entryIndex + 1) + ' 段 ≠ ' + list + '[' + i + ']）';
  }
  if (NUMBER_LABEL_RE.test(L) && !ID_LABEL_RE.test(L) && !/(?:number|no|phone|code)$/.test(itemField)) return '编号类标签≠' + itemField;
  return '';
}
