// Test double of fill-core for the page-scan tests, loaded only while the bundle has no fill-core
// of its own. It answers just what the scan asks: the scope of classifyField (which list a section
// heading names), isDropdownLike, uninformative and countSegments, after the same word tables as
// fill-core. It plans nothing (no buildPlan).
(function () {
  if (window.__zorvelCore) return;
  var SECTIONS = [
    ['family', ['家庭', '亲属', '家属', 'family']],
    ['emergency', ['紧急联系人', 'emergency']],
    ['education', ['教育', '学历信息', 'education']],
    ['internships', ['实习', '工作经历', '工作经验', 'internship', 'work']],
    ['projects', ['项目']],
    ['awards', ['获奖', '奖项', '荣誉', 'award']],
    ['competitions', ['竞赛', '比赛', '大赛', 'competition']],
    ['certificates', ['证书', '资格', '资质', 'certificate']],
    ['references', ['证明人', '推荐人', '介绍人', 'reference']],
  ];
  var LABEL_SCOPE = [
    ['emergency', /紧急|emergency/i], ['references', /证明人|推荐人|介绍人|reference|referee/i],
    ['family', /父亲|母亲|父母|配偶|子女|家庭成员|亲属|家属/],
  ];
  var OTHER_PERSON_RE = /联系人|紧急|证明人|推荐人|介绍人|担保人|内推人|父亲|母亲|父母|配偶|丈夫|妻子|子女|兄弟|姐妹|亲属|家属|家庭成员|成员|导师|老师|reference|referee|referrer|emergency|contact person|spouse|father|mother/i;
  var FREE_TEXT_RE = /为什么|为何|原因|动机|谈谈|请描述|请简述|简要描述|请说明|如何看待|你认为|你觉得|职业规划|你的优势|最大的|why|describe|tell us|explain|motivation|what makes you|对.{0,6}的?(?:理解|看法|认识)/i;
  var SEG_KEYS = {
    education: ['学校', '学校名称', '院校', '院校名称', '毕业院校', '就读院校', 'school', '专业', '专业名称', '所学专业', 'major', '学历', '学位', '最高学历', 'degree', '学院', '院系', '所在院系', 'college'],
    internships: ['公司', '公司名称', '单位', '单位名称', '实习单位', '实习公司', '工作单位', 'company', '职位', '职位名称', '岗位', '岗位名称', '职务', '实习岗位', 'title'],
    projects: ['项目', '项目名称', '项目角色', '角色', '担任角色', '项目职务'],
    awards: ['奖项', '奖项名称', '获奖名称', '荣誉名称'],
    competitions: ['竞赛', '竞赛名称', '比赛名称'],
    certificates: ['证书', '证书名称'],
    family: ['姓名', '成员姓名', '家庭成员姓名', '与本人关系', '关系', '称谓'],
  };
  function norm(s) { return String(s || '').replace(/[\s:：*＊]/g, '').toLowerCase(); }
  function classifyField(f) {
    var label = String(f.label || '');
    if (FREE_TEXT_RE.test(label) || (/[?？]\s*$/.test(label) && label.length > 8 && /^(text|textarea)$/.test(f.kind || 'text'))) return { scope: 'question' };
    if (f.hidden) return { scope: 'hidden' };
    var sec = String(f.section || '').toLowerCase();
    for (var i = 0; i < SECTIONS.length; i++) {
      if (SECTIONS[i][1].some(function (w) { return sec.indexOf(w) >= 0; })) return { scope: SECTIONS[i][0] };
    }
    var text = label || String(f.placeholder || '');
    if (OTHER_PERSON_RE.test(text)) {
      for (var j = 0; j < LABEL_SCOPE.length; j++) if (LABEL_SCOPE[j][1].test(text)) return { scope: LABEL_SCOPE[j][0] };
      return { scope: 'other-person' };
    }
    return { scope: 'self' };
  }
  function isDropdownLike(f) {
    if (/^(select_popup|cascader|native_select)$/.test(f.kind || '')) return true;
    var t = [f.cls, f.role, f.ariaAutocomplete].join(' ');
    if (/date|picker|calendar/i.test(t)) return false;
    return /select|combobox|dropdown|autocomplete|listbox|(?:^|[\s-])(?:list|both)(?:$|[\s-])/i.test(t);
  }
  function uninformative(f) {
    var strip = function (s) {
      return String(s || '').replace(/请选择|请输入|请填写|请选|选择|输入|please\s*select|select|<val>|‹[^›]*›/gi, '').replace(/[-—_*:：.。…\s]/g, '');
    };
    return !strip(f.label) && !strip(f.placeholder);
  }
  function countSegments(fields, btn, addButtons, list) {
    var region = btn.sec ? fields.filter(function (f) { return f.section === btn.sec; }) : null;
    if (!region) return null;
    if (!region.length) return 0;
    var keys = SEG_KEYS[list];
    if (!keys) return null;
    var best = 0;
    keys.forEach(function (k) {
      var n = region.filter(function (f) { return norm(f.label) === norm(k); }).length;
      if (n > best) best = n;
    });
    return best || null;
  }
  window.__zorvelCore = { classifyField: classifyField, isDropdownLike: isDropdownLike, uninformative: uninformative, countSegments: countSegments, __standin: true };
})();
