// fill-core: the pure decision logic of one-click filling.
//
// Reads no page element and keeps no state. Publishes `window.__zorvelCore` every time it
// runs: the profile vocabulary, field classification, value formatting, option matching,
// action validation, the rule plan and the review summary. Rule tables come first, as data;
// the functions below only walk them.
(function () {
  'use strict';

  // ---------------------------------------------------------------------------------------
  // Rule tables
  // ---------------------------------------------------------------------------------------

  // A profile text starting with this is a fill-in hint left by the profile editor; it is
  // never a value.
  var HINT_PREFIX = '【填';

  // Non-enumerable property of a derived profile copy naming the keys that were derived.
  var DERIVED_MARK = '__zorvelDerived';

  // Native typing rhythm (ms): wait after focus, interval between keys (25 ms dropped
  // characters, 70 ms is stable), key down to key up.
  var NATIVE = { FOCUS_WAIT_MS: 250, KEY_INTERVAL_MS: 70, KEY_DOWN_UP_MS: 15 };

  // Single-value profile keys and the label words that name them. Order matters: on equal
  // scores the earlier key (then its earlier word) wins.
  var SELF_KEYS = [
    { key: 'name', words: ['姓名', '真实姓名', 'name', 'full name'] },
    { key: 'english_name', words: ['英文名', '英文姓名', '英文名字', 'english name'] },
    { key: 'gender', words: ['性别', 'gender', 'sex'] },
    { key: 'birth', words: ['出生日期', '出生年月', '生日', 'birth', 'date of birth'] },
    { key: 'nation', words: ['民族', 'ethnicity'] },
    { key: 'political', words: ['政治面貌'] },
    { key: 'marital', words: ['婚姻状况', '婚否', 'marital'] },
    { key: 'idcard', words: ['身份证号', '身份证号码', '证件号码', '证件号', '身份证', 'id number'] },
    { key: 'native_place', words: ['籍贯'] },
    { key: 'hukou', words: ['户籍', '户口所在地', '户口'] },
    { key: 'nationality', words: ['国籍', 'nationality'] },
    { key: 'city', words: ['现居城市', '现居住城市', '现居住地', '居住城市', '当前城市', 'current city'] },
    // 地址 alone: the head word of 现居住地址 and 居住地址 (see HEAD_FAMILIES).
    { key: 'address', words: ['通讯地址', '联系地址', '详细地址', '家庭住址', '地址', 'address'] },
    { key: 'postcode', words: ['邮编', '邮政编码', 'zip'] },
    { key: 'phone', words: ['手机号码', '手机号', '手机', '联系电话', '移动电话', '联系手机', '电话号码', 'mobile', 'phone'] },
    { key: 'email', words: ['电子邮箱', '邮箱', '电子邮件', '邮件地址', 'email', 'e-mail'] },
    { key: 'wechat', words: ['微信号', '微信', 'wechat'] },
    { key: 'qq', words: ['qq号', 'qq'] },
    { key: 'degree', words: ['最高学历', '学历', '学位', '培养层次', '学习阶段', '教育阶段', 'degree'] },
    { key: 'school', words: ['毕业院校', '最高学历毕业院校', '学校', '院校', 'school', 'university'] },
    { key: 'graduation', words: ['预计毕业时间', '预计毕业日期', '预计毕业年份', '毕业时间', '毕业日期', '毕业年份', '毕业年月', 'graduation', 'expected graduation'] },
    { key: 'major', words: ['专业', 'major'] },
    { key: 'gpa', words: ['绩点', 'gpa'] },
    { key: 'expected_city', words: ['意向工作城市', '期望工作城市', '意向城市', '期望城市', '期望工作地点', '意向工作地点', 'preferred location'] },
    { key: 'expected_salary', words: ['期望月薪', '期望薪资', 'expected salary'] },
    { key: 'expected_position', words: ['意向岗位', '期望职位', '应聘职位'] },
    { key: 'availability', words: ['到岗时间', '可入职时间'] },
    { key: 'hobby', words: ['兴趣爱好', '爱好', 'hobby'] },
    { key: 'specialty', words: ['特长', '擅长'] },
    { key: 'evaluation', words: ['自我评价', '个人评价', 'self evaluation'] },
    { key: 'skills', words: ['专业技能', '职业技能', '技能', 'skills'] },
    { key: 'english_level', words: ['英语等级', '英语水平', '英语等级证书', '英语证书', '英语级别', '外语等级'] },
    // The score of the first English block; level-bound labels (六级成绩) name no key: the
    // block's score need not be of that level.
    { key: 'english_score', words: ['英语成绩', '英语分数', '英语等级成绩', '英语考试成绩', '外语成绩'] }
  ];

  // List keys: the first list whose heading words occur in a field's section text wins;
  // each item field with its label words.
  var SECTIONS = [
    { list: 'family', heads: ['家庭', '亲属', '家属', 'family'], fields: [
      { key: 'relation', words: ['与本人关系', '关系', 'relation'] },
      { key: 'name', words: ['姓名', 'name'] },
      { key: 'gender', words: ['性别'] },
      { key: 'birth', words: ['出生年月', '出生日期', '出生'] },
      { key: 'employer', words: ['工作单位及职务', '工作单位', '单位'] },
      { key: 'political', words: ['政治面貌'] },
      { key: 'phone', words: ['联系电话', '电话', '手机'] },
      { key: 'note', words: ['备注'] }] },
    { list: 'emergency', heads: ['紧急联系人', 'emergency'], fields: [
      { key: 'name', words: ['姓名', '联系人姓名'] },
      { key: 'relation', words: ['关系'] },
      { key: 'phone', words: ['联系人电话', '联系电话', '电话', '手机'] }] },
    { list: 'education', heads: ['教育', '学历信息', 'education'], fields: [
      { key: 'school', words: ['学校名称', '学校', '院校', 'school'] },
      { key: 'major', words: ['专业名称', '专业', 'major'] },
      { key: 'degree', words: ['学历', '学位', '培养层次', '学习阶段', '教育阶段', '就读阶段', 'degree'] },
      { key: 'college', words: ['学院'] },
      { key: 'start', words: ['开始时间', '入学时间', '入学年月', '入学日期', '入学年份', '开始日期', '开始年月', '起始时间', '起始日期', '就读时间', '在校时间', '起止时间', 'start'] },
      { key: 'end', words: ['结束时间', '毕业时间', '毕业年月', '毕业日期', '毕业年份', '结束日期', '结束年月', '截止时间', '离校时间', 'end'] },
      { key: 'rank_pct', words: ['专业排名', '成绩排名', '绩点排名', '排名', '名次'] },
      { key: 'gpa', words: ['绩点', 'gpa'] }] },
    { list: 'internships', heads: ['实习', '工作经历', '工作经验', 'internship', 'work'], fields: [
      { key: 'company', words: ['公司名称', '单位名称', '公司', '单位', 'company'] },
      { key: 'role', words: ['职位名称', '职位', '岗位', '职务', 'title'] },
      { key: 'start', words: ['开始时间', '开始日期', '开始年月', '起始时间', '起始日期', '入职时间', '实习时间', '工作时间', '起止时间', 'start'] },
      { key: 'end', words: ['结束时间', '结束日期', '结束年月', '截止时间', '离职时间', 'end'] },
      { key: 'desc', words: ['工作职责', '实习内容', '工作内容', '内容', '描述'] }] },
    { list: 'projects', heads: ['项目'], fields: [
      { key: 'name', words: ['项目名称', '名称'] },
      { key: 'role', words: ['项目中职责', '职务', '职责', '角色'] },
      { key: 'start', words: ['开始时间', '开始日期', '开始年月', '起始时间', '项目时间', '起止时间'] },
      { key: 'end', words: ['结束时间', '结束日期', '结束年月', '截止时间'] },
      { key: 'desc', words: ['项目描述', '描述', '内容'] }] },
    { list: 'awards', heads: ['获奖', '奖项', '荣誉', 'award'], fields: [
      { key: 'name', words: ['奖项名称', '名称'] },
      { key: 'date', words: ['获奖时间', '获奖日期', '时间', '日期'] }] },
    { list: 'competitions', heads: ['竞赛', '比赛', '大赛', 'competition'], fields: [
      { key: 'name', words: ['竞赛名称', '比赛名称', '名称'] },
      { key: 'award', words: ['获奖等级', '奖项', '名次'] },
      { key: 'date', words: ['获奖时间', '时间'] }] },
    { list: 'certificates', heads: ['证书', '资格', '资质', 'certificate'], fields: [
      { key: 'name', words: ['证书名称', '名称'] },
      { key: 'number', words: ['证书编号', '编号'] },
      { key: 'date', words: ['获得时间', '发证时间', '时间'] }] },
    { list: 'references', heads: ['证明人', '推荐人', '介绍人', 'reference'], fields: [
      { key: 'name', words: ['姓名', 'name'] },
      { key: 'relation', words: ['关系'] },
      { key: 'phone', words: ['电话', '手机'] },
      { key: 'employer', words: ['工作单位', '单位'] }] }
  ];

  // Lists whose items describe somebody other than the applicant.
  var PERSON_LISTS = ['family', 'emergency', 'references'];

  // Keys that one person has once. A page with two fields of such a key shows a second person
  // (an emergency contact, a family member, a referee) whose block the scan may not have told
  // apart: the applicant's value goes only into the field of a section that names the
  // applicant, and into none when no such section holds one.
  var ONE_PERSON_KEYS = ['name', 'phone', 'idcard', 'email', 'gender', 'birth'];
  var APPLICANT_SECTION_RE = /基本信息|个人信息|个人资料|个人基本|本人|申请人|应聘人|应聘者|求职者|考生|学生信息|联系方式|basic|personal|applicant/i;

  // Submit guard. Allowed: the add, save-entry, cancel and delete buttons of multi-entry
  // lists (anchored at the start, case-sensitive).
  var SUBMIT_ALLOW_RE = /^\+?\s*(?:添加|新增|增加|继续添加|保存本条|保存此条|取消|删除)/;
  // ...unless what follows the allowed word chains a submit onto it (添加并提交, 保存本条后下一步).
  var SUBMIT_CHAINED_RE = /(?:并|后|再|然后|&|\+|\band\b|\bthen\b)\s*(?:提交|投递|申请|报名|下一步|完成|发送|submit|apply|send|next)/i;
  // Words that make a button submit-like anywhere in its text.
  var SUBMIT_RE = /提交|投递|申请职位|立即申请|确认申请|我要申请|报名|下一步|完成并|发送|submit|apply|send|next\s*step|confirm\s*(?:and|&)?\s*send/i;
  // Texts that are submit-like only as the whole text.
  var SUBMIT_EXACT_RE = /^(?:申请|next)$/i;
  // submit/apply as a token of text, aria-label, value, id, name or class (btn-submit, not submitted).
  var SUBMIT_TOKEN_RE = /(?:^|[\s_-])(?:submit|apply)(?=$|[\s_-])/i;
  // Ant-style buttons put a blank between two CJK characters ("提 交"); word tests run on the
  // text with such blanks taken out.
  var CJK_GAP_RE = /([\u3400-\u9fff\uf900-\ufaff])\s+(?=[\u3400-\u9fff\uf900-\ufaff])/g;

  // Free-text questions (why, motivation, describe yourself): never filled.
  var FREE_TEXT_RE = /为什么|为何|原因|动机|谈谈|请描述|请简述|简要描述|请说明|如何看待|你认为|你觉得|职业规划|你的优势|最大的|why|describe|tell us|explain|motivation|what makes you|对.{0,6}的?(?:理解|看法|认识)/i;

  // Number words: a single key other than NUMBER_KEYS never takes such a label (a
  // 学历证书编号 is no degree).
  var NUMBER_LABEL_RE = /编号|证书号|号码|序号|编码|代码|number|\bno\b\.?|\bid\b/i;
  var NUMBER_KEYS = ['idcard', 'phone', 'postcode', 'qq', 'wechat'];
  var ID_LABEL_RE = /证件号码|身份证/;

  // Words naming somebody other than the applicant.
  var OTHER_PERSON_RE = /联系人|紧急|证明人|推荐人|介绍人|担保人|内推人|父亲|母亲|父母|配偶|丈夫|妻子|子女|兄弟|姐妹|亲属|家属|家庭成员|成员|导师|老师|reference|referee|referrer|emergency|contact person|spouse|father|mother/i;

  // Words of a thing's name: a 项目名称 or a Project name is no person's name.
  var THING_NAME_RE = /项目|竞赛|比赛|大赛|证书|奖项|荣誉|单位|公司|学校|院校|课程|论文|专利|作品|社团|组织|活动|职位|岗位|机构|名称|project|competition|certificate|award|company|school|course/i;

  // Names that are not the applicant's Chinese name: 英文姓名, 姓名拼音, 曾用名. Such a label takes
  // english_name through its own words, or nothing (a pinyin spelling is not asked of the profile).
  var OTHER_NAME_RE = /英文|拼音|english|pinyin|曾用名|别名|昵称/i;

  // Per-key exclusions: the key never takes a label matching any of these.
  var EXCLUDE = {
    name: [OTHER_PERSON_RE, THING_NAME_RE, OTHER_NAME_RE],
    english_name: [OTHER_PERSON_RE, THING_NAME_RE],
    phone: [OTHER_PERSON_RE],
    email: [OTHER_PERSON_RE],
    gender: [OTHER_PERSON_RE],
    birth: [OTHER_PERSON_RE],
    political: [OTHER_PERSON_RE],
    idcard: [OTHER_PERSON_RE],
    // A mail or web address is no postal address; nor is a company's, a school's or another person's.
    address: [/邮箱|邮件|email|e-mail|网址|主页|url/i, THING_NAME_RE, OTHER_PERSON_RE],
    degree: [/证书|认证|验证/],
    school: [/代码/]
  };

  // Head words. A Chinese label names what it holds at its end (最高学历专业 is a major, 现居住地址 an
  // address): bestKey scores a word at the end of the label above any word inside it. A label
  // ending in one of these heads takes only a key of the head's family; a key found by a modifier
  // before the head is dropped (毕业院校所在地 is no school, 学校所在城市 no school of an education
  // item). keys: the single keys of the family; items: the list item fields of it. An e-mail
  // address is an address too.
  var HEAD_BONUS = 50;
  var HEAD_FAMILIES = [
    { re: /(?:所在地|所在城市|所在省市|地址|住址|城市|地点|省份|地区)$/, keys: ['city', 'address', 'native_place', 'hukou', 'expected_city', 'email'], items: [] },
    { re: /(?:电话|手机|手机号|手机号码|电话号码)$/, keys: ['phone'], items: ['phone'] },
    { re: /(?:时间|日期|年月|年份)$/, keys: ['birth', 'graduation', 'availability'], items: ['start', 'end', 'date', 'birth'] },
    { re: /(?:姓名|名字)$/, keys: ['name', 'english_name'], items: ['name'] }
  ];

  // Without a section, a label naming another person borrows that person's list (first
  // entry that matches wins).
  var LABEL_SCOPE = [
    { re: /紧急|emergency/i, list: 'emergency' },
    { re: /证明人|推荐人|介绍人|reference|referee/i, list: 'references' },
    { re: /父亲|母亲|父母|配偶|子女|家庭成员|亲属|家属/, list: 'family' }
  ];

  // An 18-character mainland ID (a leading 9 is a foreigner's residence card).
  var MAINLAND_ID_RE = /^[1-8]\d{16}[\dXx]$/;

  // Custom entries: prompt words and filler taken out of names before comparing.
  var CUSTOM_STRIP = [/\(\s*必填\s*\)/g, /请填写|请输入|请选择|请选|请填|请补充|请提供/g, /您的|你的/g, /的/g, /[\s:：*＊]/g];
  // Custom entry names that mean the same question (only names of one group match).
  var CUSTOM_SYN = [
    ['驾照', '驾驶证', '驾驶执照'],
    ['身高', '身高cm'],
    ['视力', '裸眼视力'],
    ['户口', '户籍', '户口所在地'],
    ['毕业论文', '论文题目'],
    ['个人网站', '个人主页', '博客'],
    ['github', '代码仓库'],
    ['作品集', '作品链接', 'portfolio'],
    ['可实习时长', '实习时长', '每周实习天数'],
    ['期望薪资', '薪资要求', '期望薪酬']
  ];

  // Canonical values of the enumerated keys with their hint words (in order: the first
  // canonical value whose hint a text holds is its canonical value). nationality has none on
  // purpose: a one-value enumeration would tell the model the applicant's nationality.
  var VALUE_HINTS = {
    degree: [
      { value: '博士', words: ['博士', 'doctor', 'phd'] },
      { value: '硕士', words: ['硕士', '研究生', 'master'] },
      { value: '本科', words: ['本科', '学士', 'bachelor', 'undergraduate'] },
      { value: '大专', words: ['大专', '专科', 'associate'] }],
    gender: [
      { value: '男', words: ['男', 'male'] },
      { value: '女', words: ['女', 'female'] }],
    political: [
      { value: '中共党员', words: ['中共党员', '党员'] },
      { value: '中共预备党员', words: ['预备党员'] },
      { value: '共青团员', words: ['共青团员', '团员'] },
      { value: '群众', words: ['群众'] }],
    marital: [
      { value: '未婚', words: ['未婚', 'single'] },
      { value: '已婚', words: ['已婚', 'married'] }],
    english_level: [
      // Each level also in its digit spelling (大学英语6级, 专业4级, 专8).
      { value: 'CET4', words: ['cet4', '大学英语四级', '英语四级', '大学四级', '四级', '大学英语4级', '英语4级', '大学4级', '4级'] },
      { value: 'CET6', words: ['cet6', '大学英语六级', '英语六级', '大学六级', '六级', '大学英语6级', '英语6级', '大学6级', '6级'] },
      { value: 'TEM4', words: ['tem4', '英语专业四级', '专业英语四级', '专业四级', '专四', '英语专业4级', '专业英语4级', '专业4级', '专4'] },
      { value: 'TEM8', words: ['tem8', '英语专业八级', '专业英语八级', '专业八级', '专八', '英语专业8级', '专业英语8级', '专业8级', '专8'] },
      { value: 'IELTS', words: ['ielts', '雅思'] },
      { value: 'TOEFL', words: ['toefl', '托福'] }]
  };

  // Synonym groups: texts of one meaning. Modes: longest (the longest hitting word decides,
  // a tie between groups is ambiguous), priority (first group in order), exact (whole text).
  var SYN_GROUPS = {
    english_level: { mode: 'longest', groups: VALUE_HINTS.english_level },
    degree: { mode: 'priority', groups: [
      { value: '博士', words: ['博士', '博士研究生', '研究生博士', 'doctor', 'phd', 'doctorate'] },
      { value: '硕士', words: ['硕士', '硕士研究生', '研究生', 'master'] },
      { value: '本科', words: ['本科', '大学本科', '学士', 'bachelor', 'undergraduate'] },
      { value: '大专', words: ['大专', '大学专科', '专科', 'associate', 'diploma'] }] },
    nationality: { mode: 'exact', groups: [
      { value: '中国', words: ['中国', '中华人民共和国', 'china', 'chinese', 'prc', 'cn', '中国大陆', '内地', '大陆'] }] }
  };

  // Negations in an option (四六级均未通过, 非团员, 无, 不限, 没有): such an option never stands for a
  // value that holds none of them itself, whatever words of the value it also holds.
  var NEGATION_RE = /未|无|没有|非|不|(?:^|[^a-z])(?:none|not|no|never|without)(?![a-z])/i;

  // Characters synonym comparison ignores (CET-6, ＣＥＴ６ and CET6 are one text).
  var SYN_STRIP_RE = /[\s\-－—–_·．.()（）]/g;

  // Date formats a field can ask for; tokens YYYY, MM, M, DD, D and Mon, the rest literal.
  var DATE_FORMATS = ['YYYY', 'MM', 'M', 'M月', 'MM月', 'Mon', 'DD', 'D', 'YYYY-MM', 'YYYY/M', 'YYYY/M月',
    'YYYY/MM', 'YYYY.MM', 'YYYY年M月', 'YYYY年MM月', 'YYYY-MM-DD', 'YYYY/MM/DD', 'YYYY/M/D', 'YYYY.MM.DD',
    'YYYY年M月D日', 'YYYY年MM月DD日'];
  var DATE_TOKEN_RE = /YYYY|Mon|MM|M|DD|D/g;
  // Year, month and optional day of a stored date. Month and day must be whole numbers (the
  // 10 of 8000-10000 is no month).
  var DATE_PARSE_RE = /(\d{4})\D+(\d{1,2})(?!\d)(?:\D+(\d{1,2})(?!\d))?/;
  var MONTH_ABBR = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
  // A text that starts like a date: a 19xx/20xx year, a separator and a month 1-12 (a salary
  // range 8000-10000 is none).
  var DATE_VALUE_RE = /^\s*(?:19|20)\d{2}\s*[-/.年]\s*(?:0?[1-9]|1[0-2])(?!\d)/;

  // Month and day names accepted for one date segment.
  var CN_DIGIT = { '一': 1, '二': 2, '三': 3, '四': 4, '五': 5, '六': 6, '七': 7, '八': 8, '九': 9 };
  var EN_MONTHS = { jan: 1, january: 1, feb: 2, february: 2, mar: 3, march: 3, apr: 4, april: 4, may: 5,
    jun: 6, june: 6, jul: 7, july: 7, aug: 8, august: 8, sep: 9, sept: 9, september: 9, oct: 10,
    october: 10, nov: 11, november: 11, dec: 12, december: 12 };

  // Labels that name an area / country calling code.
  var AREA_CODE_RE = /区号|国家.?地区|国际.?代码|国家代码|country\s*code|calling\s*code/i;

  // Control families named by class words. Class, role and aria-autocomplete texts are read as
  // words (classWords: camelCase humps split, lower-cased), and a family matches whole words or
  // the compounds listed here, never a substring: "candidate", "validate" and "update" hold no
  // date, "is-selected" and "vs__selected-options" no select. The page scan's control kinds and
  // the dropdown check below both read these families.
  var CLASS_WORDS = {
    cascader: 'cascader|area-?selector',
    // Wdate (My97), laydate and jedate: the date boxes of pickers common on state-employer sites,
    // each one word of its own.
    date: 'date(?:-?(?:range|time))?(?:-?(?:picker|editor|input|panel))?|(?:date|time|month|year|range)?-?picker|calendar|wdate|laydate|jedate',
    select: '(?:multi-?|tree-?)?select(?:or|box|menu|ize)?|drop-?down|combo-?box',
    // The dropdown check's words: the select family, autocomplete and list boxes, and the
    // aria-autocomplete values list and both.
    dropdown: '(?:multi-?|tree-?)?select(?:or|box|menu|ize)?|drop-?down|combo-?box|auto-?complete|list-?box|list|both'
  };

  // Dropdown clues in class names, role and aria-autocomplete; date pickers are never
  // dropdowns (their Enter confirms the typed date).
  var DROPDOWN_KINDS = ['select_popup', 'cascader', 'native_select'];

  // Read-back shapes that formatCheck accepts.
  var CHECK = {
    areaCode: [/^\+?\d{1,4}$/, /^.{0,12}[+＋]\d{1,4}.{0,6}$/, /^\D{1,12}$/],
    phoneStrip: /[\s\-()（）]/g,
    phone: /^(?:\+?\d{1,4})?\d{7,15}$/,
    email: /^[^\s@]+@[^\s@]+\.[^\s@]+$/,
    idcard: /^(?:\d{15}|\d{17}[\dXx]|[A-Za-z0-9]{6,20})$/,
    date: [/^\s*\d{4}\s*年?\s*(?:[-/.]?\s*\d{1,2}\s*月?\s*(?:[-/.]?\s*\d{1,2}\s*日?\s*)?)?$/,
      /^\s*\d{1,2}\s*月?\s*$/, /^[A-Z][a-z]{2}$/],
    dateLeaves: ['start', 'end', 'date', 'birth']
  };

  // Review states and their colours.
  var COLORS = { '已填': '#1e8e3e', '未填': '#9aa0a6', '需补充': '#d93025', '不确定': '#f29900' };

  // Keys the rules own: an AI plan never overrides a confident rule for them.
  var FIXED_KEYS = ['name', 'english_name', 'gender', 'birth', 'nation', 'political', 'marital', 'idcard',
    'native_place', 'hukou', 'nationality', 'address', 'postcode', 'phone', 'email', 'wechat', 'qq'];

  // Box format per date-group role.
  var GROUP_FMT = { startY: 'YYYY', endY: 'YYYY', year: 'YYYY', startM: 'MM', endM: 'MM', month: 'MM',
    startD: 'D', endD: 'D', day: 'D', start: 'YYYY-MM', end: 'YYYY-MM' };
  // Lists whose dates are ranges (start/end), and the roles of N boxes per entry.
  var RANGE_LISTS = ['education', 'internships', 'projects', 'work'];
  var RANGE_ROLES = { 6: ['startY', 'startM', 'startD', 'endY', 'endM', 'endD'], 4: ['startY', 'startM', 'endY', 'endM'], 2: ['start', 'end'] };
  var SINGLE_ROLES = { 3: ['year', 'month', 'day'], 2: ['year', 'month'] };
  // Boxes of one side of a range (毕业时间 as a year and a month select inside an entry).
  var ONE_SIDE_ROLES = {
    start: { 3: ['startY', 'startM', 'startD'], 2: ['startY', 'startM'] },
    end: { 3: ['endY', 'endM', 'endD'], 2: ['endY', 'endM'] }
  };
  // Labels that name one side of a range; a label naming both or a span (起止, 就读时间 stays a
  // range: it names neither side) names none.
  var DATE_SIDE = {
    start: /入学|入校|开始|起始|入职/,
    end: /毕业|离校|结束|截止|终止|离职/,
    range: /起止|起讫|至|到|~|～|期间|时间段/
  };
  // A label numbered for its entry (学校1, 起止时间 2, 公司(2)): stem and number.
  var LABEL_NUM_RE = /^(.*?[^\d\s#＃(（_-])[-_#＃]?(?:[(（](\d{1,2})[)）]|(\d{1,2}))$/;
  // Box formats that hold one date segment, with the segment (dateNumEquiv's part): such a box's
  // options are matched by number (3月, 3 and 03 are all month 3), never by text.
  var SEGMENT_FMT = { 'YYYY': 'y', 'MM': 'm', 'M': 'm', 'M月': 'm', 'MM月': 'm', 'Mon': 'm', 'DD': 'd', 'D': 'd' };
  var SEGMENT_NUM_FMT = { y: 'YYYY', m: 'M', d: 'D' };

  // Labels that occur once per item of a list: counting them counts the items the page shows.
  // Dates are no markers (one item has several date boxes).
  var SEG_KEYS = {
    education: ['学校', '学校名称', '院校', '院校名称', '毕业院校', '就读院校', 'school', '专业', '专业名称', '所学专业', 'major',
      '学历', '学位', '最高学历', 'degree', '学院', '院系', '所在院系', 'college'],
    internships: ['公司', '公司名称', '单位', '单位名称', '实习单位', '实习公司', '工作单位', 'company',
      '职位', '职位名称', '岗位', '岗位名称', '职务', '实习岗位', 'title'],
    projects: ['项目', '项目名称', '项目角色', '角色', '担任角色', '项目职务'],
    awards: ['奖项', '奖项名称', '获奖名称', '荣誉名称'],
    competitions: ['竞赛', '竞赛名称', '比赛名称'],
    certificates: ['证书', '证书名称'],
    languages: ['语种', '语言', '外语语种', '语言类型', '英语等级证书', '外语等级', '语言等级', '掌握程度', '熟练程度'],
    papers: ['论文名称', '论文题目', '著作名称', '题目'],
    family: ['姓名', '成员姓名', '家庭成员姓名', '与本人关系', '关系', '称谓']
  };
  // Numbered entry headings: the heading's base and the entry's number. Sites that give every
  // entry its own heading show one list across several sections of one base. First match wins;
  // a number is one or two digits or a Chinese numeral up to 二十.
  //   实习经历-1, 项目经历 #2, 教育经历（2）, 教育经历第1段, 教育经历 第一条   (number after the base)
  //   教育经历 1, 实习经历2                                              (a bare number at the end)
  //   第一段教育经历, 第2条 实习经历                                      (number before the base)
  var SECTION_NUM = '(\\d{1,2}|[一二三四五六七八九十]{1,3})';
  var SECTION_NUM_RES = [
    new RegExp('^(.*?)\\s*(?:[-－—#＃]\\s*' + SECTION_NUM + '|[(（]\\s*' + SECTION_NUM + '\\s*[)）]|第\\s*' + SECTION_NUM + '\\s*[段条项个])(?=\\s|$)'),
    /^(.*?\S)\s+(\d{1,2})(?=\s|$)/,
    /^(.*?[\u3400-\u9fff])(\d{1,2})$/,
    new RegExp('^第\\s*' + SECTION_NUM + '\\s*[段条项个]\\s*(\\S.*)$')
  ];

  // Hard rules: label words that keep a field away from a reference.
  var RULE = {
    dropdownKinds: ['select_popup', 'native_select', 'cascader', 'radio'],
    textOnlyLeaves: ['phone', 'email', 'idcard', 'name', 'english_name', 'qq', 'wechat', 'postcode', 'address'],
    uninformative: /请选择|请输入|请填写|请选|选择|输入|please\s*select|select|<val>|‹[^›]*›|[-—_*:：.。…\s]/gi,
    yesNo: /是否|有无|是不是|有没有/,
    rank: /排名|排序|满绩|满分|总人数|位次|base(?![a-z])/i,
    rankLeaf: /rank|base/,
    descLabel: /描述|内容|介绍|简介|说明/,
    descLeaf: /desc|content|intro|evaluation|duty|note|summary/,
    noteLabel: /情况说明|补充说明|其他说明|其它说明|附加说明|备注/,
    noteExperience: /工作内容|实习内容|项目内容|经历描述|职责|描述|主要工作|工作业绩/,
    noteLeaves: ['desc', 'duty', 'content'],
    singleDateLeaves: ['date', 'year', 'birth', 'graduation', 'grad_date'],
    graduationLabel: /毕业(?:时间|日期|年份|年月|年|月)|预计毕业/,
    graduationLeaves: ['end', 'graduation', 'grad_date'],
    entranceLabel: /入学(?:时间|日期|年份|年月|年|月)/,
    title: /职称|专业技术(?:职务|资格|等级)|技术职务|职业资格等级|技术等级/,
    titleLeaves: ['title_name', 'professional_title', 'pro_title'],
    intern: /实习|intern/i,
    workSection: /工作|work|职业/i,
    typeLabel: /(?:类型|形式|方式|性质|类别)$/,
    typeLeaf: /(?:type|kind|form|mode|category)$/,
    ai: /(?<![a-z])ai(?![a-z])|人工智能|大模型|aigc/i,
    aiLeaves: ['skills', 'specialty', 'hobby', 'evaluation', 'english_level'],
    wantCity: /意向|期望|目标|希望/,
    nowCity: /现居|当前|居住|现住|所在/,
    // Single keys that belong to one degree: a label naming a degree level (本科院校) is
    // about that degree, which need not be the highest one.
    degreeBound: ['school', 'major', 'graduation', 'gpa']
  };

  // A label naming a degree level (本科毕业院校, 硕士专业) asks for the education item of that
  // level: the single keys of one degree and the item fields they stand for.
  var LEVEL_FIELDS = { school: 'school', major: 'major', graduation: 'end', gpa: 'gpa',
    college: 'college', start: 'start', end: 'end', rank_pct: 'rank_pct' };

  // Date-like fields: label words, or option lists of years / months.
  var DATEISH_RE = /时间|日期|年|月|起|止|至今|开始|结束|入学|毕业|出生|生日|date|year|month|from|start|end|to\b/i;
  var YEAR_OPTION_RE = /^(?:19|20)\d{2}年?$/;
  var MONTH_OPTION_RE = /^\d{1,2}月?$/;

  // Add buttons that never serve a list.
  var ADD_SKIP = {
    work: /工作|work/i, intern: /实习|intern/i,
    language: /语言|外语|英语|language/i, certificate: /证书|资格|certificate/i
  };

  // Numbered id/code fields beside a name field (专业名称 beside 专业代码).
  var LINKED_SUFFIXES = ['id', '代码', '编码', '编号'];

  // ---------------------------------------------------------------------------------------
  // Small helpers
  // ---------------------------------------------------------------------------------------

  function txt(v) { return v == null ? '' : String(v); }
  function own(obj, key) { return obj != null && typeof obj === 'object' && Object.prototype.hasOwnProperty.call(obj, key); }
  function isPlainObject(v) { return v != null && typeof v === 'object' && !Array.isArray(v); }
  function pad2(n) { return (n < 10 ? '0' : '') + n; }
  function required(f) { return f && f.required ? '需补充' : '未填'; }
  function labelOrPlaceholder(f) { return txt(f && f.label).trim() ? txt(f.label) : txt(f && f.placeholder); }

  // ---------------------------------------------------------------------------------------
  // Vocabulary and classification
  // ---------------------------------------------------------------------------------------

  function present(v) {
    if (v == null || typeof v === 'object') return false;
    return typeof v !== 'string' || v.trim() !== '';
  }

  function isHint(v) { return typeof v === 'string' && v.trimStart().startsWith(HINT_PREFIX); }

  function norm(s) { return txt(s).replace(/[\s:：*＊]/g, '').toLowerCase(); }

  function leafKey(ref) { return txt(ref).split('.').pop().replace(/\[.*$/, ''); }

  function isSubmitLike(t) {
    if (!t) return false;
    var text = txt(t.text).replace(/\s+/g, ' ').trim();
    if (txt(t.type).trim().toLowerCase() === 'submit') return true;
    var tight = text.replace(CJK_GAP_RE, '$1');
    var allow = SUBMIT_ALLOW_RE.exec(tight);
    if (allow) return SUBMIT_CHAINED_RE.test(tight.slice(allow[0].length));
    if (SUBMIT_RE.test(text) || SUBMIT_RE.test(tight) || SUBMIT_EXACT_RE.test(tight)) return true;
    var all = [t.text, t.ariaLabel, t.value, t.id, t.name, t.cls].map(txt).filter(Boolean).join(' ');
    return SUBMIT_TOKEN_RE.test(all);
  }

  function isFreeTextQuestion(f) {
    if (!f) return false;
    var label = txt(f.label);
    if (FREE_TEXT_RE.test(label)) return true;
    var kind = f.kind || 'text';
    return (kind === 'text' || kind === 'textarea') && /[?？]\s*$/.test(label) && Array.from(label.trim()).length > 8;
  }

  function excluded(key, label) {
    var raw = txt(label);
    if (NUMBER_LABEL_RE.test(raw) && NUMBER_KEYS.indexOf(key) < 0 && !ID_LABEL_RE.test(raw)) return true;
    return (EXCLUDE[key] || []).some(function (re) { return re.test(raw); });
  }

  function bestKey(label, table, checkExclude) {
    var L = norm(label);
    if (!L) return null;
    var best = null;
    table.forEach(function (entry) {
      if (checkExclude && excluded(entry.key, label)) return;
      entry.words.forEach(function (word) {
        var W = norm(word);
        if (!W || L.indexOf(W) < 0) return;
        var exact = L === W;
        var head = !exact && L.slice(-W.length) === W;
        var score = (exact ? 100 : head ? HEAD_BONUS : 0) + Array.from(W).length;
        if (!best || score > best.score) best = { key: entry.key, score: score, exact: exact };
      });
    });
    return best;
  }

  function sectionEntry(section) {
    var s = txt(section).toLowerCase();
    if (!s) return null;
    for (var i = 0; i < SECTIONS.length; i++) {
      if (SECTIONS[i].heads.some(function (h) { return s.indexOf(h.toLowerCase()) >= 0; })) return SECTIONS[i];
    }
    return null;
  }
  function sectionByList(list) {
    for (var i = 0; i < SECTIONS.length; i++) if (SECTIONS[i].list === list) return SECTIONS[i];
    return null;
  }

  function classification(ref, confidence, scope, freeText) {
    return { ref: ref, confidence: confidence, freeText: !!freeText, scope: scope };
  }

  function classifyField(f) {
    f = f || {};
    if (isFreeTextQuestion(f)) return classification(null, 'high', 'question', true);
    if (f.hidden) return classification(null, 'high', 'hidden');
    var sec = sectionEntry(f.section);
    var label = txt(f.label), placeholder = txt(f.placeholder);
    var text = label.trim() ? label : placeholder;
    if (!sec && OTHER_PERSON_RE.test(text)) {
      var scoped = LABEL_SCOPE.filter(function (e) { return e.re.test(text); })[0];
      if (!scoped) return classification(null, 'low', 'other-person');
      sec = sectionByList(scoped.list);
    }
    if (sec) {
      var hit = bestKey(text, sec.fields, false) || bestKey(text.replace(OTHER_PERSON_RE, ''), sec.fields, false);
      if (!hit || headMismatch(hit.key, hit.exact, text, true)) return classification(null, 'low', sec.list);
      var key = hit.key;
      var role = txt(f.dateGroup && f.dateGroup.role);
      if (role.indexOf('start') === 0) key = 'start';
      else if (role.indexOf('end') === 0) key = 'end';
      var idx = Number.isInteger(f.entryIndex) && f.entryIndex >= 0 ? f.entryIndex : 0;
      return classification(sec.list + '[' + idx + '].' + key, hit.exact ? 'high' : 'medium', sec.list);
    }
    var viaPlaceholder = false;
    var best = bestKey(label, SELF_KEYS, true);
    if (!best && placeholder.trim()) {
      best = bestKey(placeholder, SELF_KEYS, true);
      viaPlaceholder = !!best;
    }
    if (!best || (label.trim() && excluded(best.key, label)) || headMismatch(best.key, best.exact, viaPlaceholder ? placeholder : label)) {
      return classification(null, 'low', 'self');
    }
    return classification(best.key, viaPlaceholder ? 'low' : best.exact ? 'high' : 'medium', 'self');
  }

  // Whether the label's head word names another family than `key` (HEAD_FAMILIES): of single
  // keys, or of list item fields when `item` is set.
  function headMismatch(key, exact, label, item) {
    if (exact) return false;
    var L = norm(label);
    var fam = HEAD_FAMILIES.filter(function (h) { return h.re.test(L); })[0];
    return !!fam && (item ? fam.items : fam.keys).indexOf(key) < 0;
  }

  var PART_RE = /^([A-Za-z0-9_-]+)(?:\[(\d+)\])?$/;
  var CUSTOM_REF_RE = /^custom\[(\d+)\]\.value$/;
  var ITEM_REF_RE = /^([A-Za-z0-9_-]+)\[(\d+)\]\.([A-Za-z0-9_-]+)$/;

  function resolveRef(profile, ref) {
    if (profile == null || typeof ref !== 'string' || !ref) return undefined;
    var cm = CUSTOM_REF_RE.exec(ref);
    if (cm) {
      var entry = customEntries(profile)[Number(cm[1])];
      return !entry || isHint(entry.value) ? undefined : entry.value;
    }
    var cur = profile;
    var parts = ref.split('.');
    for (var i = 0; i < parts.length; i++) {
      var pm = PART_RE.exec(parts[i]);
      if (!pm) return undefined;
      // Own members of objects only: a reference never reaches prototype members.
      if (!own(cur, pm[1])) return undefined;
      cur = cur[pm[1]];
      if (pm[2] !== undefined) {
        if (!Array.isArray(cur)) return undefined;
        cur = cur[Number(pm[2])];
      }
    }
    return isHint(cur) ? undefined : cur;
  }

  function customEntries(profile) {
    if (!profile || !Array.isArray(profile.custom)) return [];
    return profile.custom.filter(function (e) { return isPlainObject(e) && present(e.name) && present(e.value); });
  }

  function customNorm(s) {
    var out = txt(s).normalize('NFKC');
    CUSTOM_STRIP.forEach(function (re) { out = out.replace(re, ''); });
    return out.toLowerCase();
  }
  var CUSTOM_SYN_NORM = CUSTOM_SYN.map(function (g) { return g.map(customNorm); });

  function customMatch(f, profile) {
    if (!f || isFreeTextQuestion(f)) return null;
    var label = customNorm(labelOrPlaceholder(f));
    if (!label) return null;
    var entries = customEntries(profile);
    var names = entries.map(function (e) { return customNorm(e.name); });
    var i = names.indexOf(label);
    if (i >= 0) return { ref: 'custom[' + i + '].value', confidence: 'high', name: txt(entries[i].name) };
    for (i = 0; i < names.length; i++) {
      var n = names[i];
      if (n && CUSTOM_SYN_NORM.some(function (g) { return g.indexOf(n) >= 0 && g.indexOf(label) >= 0; })) {
        return { ref: 'custom[' + i + '].value', confidence: 'low', name: txt(entries[i].name) };
      }
    }
    return null;
  }

  // The end of the education item that finishes last, as stored; nothing while the latest
  // started item has no end date of its own (blank, 至今, 在读: still in progress).
  function latestEduEnd(education) {
    if (!Array.isArray(education)) return null;
    var best = null, bestSort = '', latest = null, latestSort = '';
    education.forEach(function (item, i) {
      var end = isPlainObject(item) ? txt(item.end).trim() : '';
      var m = /(\d{4})\D(\d{1,2})(?:\D(\d{1,2}))?/.exec(end);
      if (m) {
        var sort = m[1] + pad2(Number(m[2])) + (m[3] ? pad2(Number(m[3])) : '00') + pad2(i);
        if (sort > bestSort) { bestSort = sort; best = end; }
      }
      var s = /(\d{4})\D(\d{1,2})/.exec(isPlainObject(item) ? txt(item.start).trim() : '');
      if (s) {
        var skey = s[1] + pad2(Number(s[2]));
        if (skey >= latestSort) { latestSort = skey; latest = { end: end, dated: !!m }; }
      }
    });
    if (latest && !latest.dated) return null;
    return best;
  }

  function deriveProfile(profile) {
    if (!isPlainObject(profile)) return profile;
    var copy = Object.assign({}, profile);
    var earlier = isPlainObject(profile[DERIVED_MARK]) ? profile[DERIVED_MARK] : null;
    var mark = {};
    if (!present(copy.graduation)) {
      var end = latestEduEnd(copy.education);
      if (end != null) { copy.graduation = end; mark.graduation = true; }
    }
    if (!present(copy.nationality) && MAINLAND_ID_RE.test(txt(copy.idcard).trim())) {
      copy.nationality = '中国';
      mark.nationality = true;
    }
    if (!Object.keys(mark).length && !earlier) return profile;
    Object.defineProperty(copy, DERIVED_MARK, {
      value: Object.assign({}, earlier, mark), enumerable: false, writable: true, configurable: true
    });
    return copy;
  }

  function derivedLow(ref, profile) {
    var mark = profile && profile[DERIVED_MARK];
    return !!(mark && own(mark, leafKey(ref)) && mark[leafKey(ref)]);
  }

  function synNorm(s) { return txt(s).normalize('NFKC').toLowerCase().replace(SYN_STRIP_RE, ''); }

  // Normalised words of every synonym table, built once.
  Object.keys(SYN_GROUPS).forEach(function (k) {
    SYN_GROUPS[k].norms = SYN_GROUPS[k].groups.map(function (g) { return g.words.map(synNorm); });
  });

  function synGroupOf(table, text) {
    var n = synNorm(text);
    if (!n || !table) return null;
    var norms = table.norms || table.groups.map(function (g) { return g.words.map(synNorm); });
    if (table.mode === 'priority') {
      for (var i = 0; i < norms.length; i++) {
        if (norms[i].some(function (w) { return w && n.indexOf(w) >= 0; })) return table.groups[i];
      }
      return null;
    }
    var best = null, bestLen = 0, ambiguous = false;
    norms.forEach(function (words, gi) {
      words.forEach(function (w) {
        if (!w || (table.mode === 'exact' ? n !== w : n.indexOf(w) < 0)) return;
        var len = Array.from(w).length;
        if (len > bestLen) { bestLen = len; best = gi; ambiguous = false; }
        else if (len === bestLen && gi !== best) ambiguous = true;
      });
    });
    return best === null || ambiguous ? null : table.groups[best];
  }

  function synSameGroup(ref, value, option) {
    var table = SYN_GROUPS[leafKey(ref)];
    if (!table) return false;
    var g = synGroupOf(table, value);
    return !!g && synGroupOf(table, option) === g;
  }

  // Whether text holds a hint word of the canonical value `value` of `key`: a hint inside a
  // longer hint of another canonical value that the text also holds does not count
  // (预备党员 does not hold the 党员 of 中共党员; Female does not hold male).
  function holdsHint(key, value, text) {
    var hints = VALUE_HINTS[key];
    if (!hints) return false;
    var n = synNorm(text);
    var entry = hints.filter(function (h) { return h.value === value; })[0];
    if (!entry || !n) return false;
    return entry.words.some(function (word) {
      var w = synNorm(word);
      if (!w || n.indexOf(w) < 0) return false;
      return !hints.some(function (other) {
        return other !== entry && other.words.some(function (ow) {
          var o = synNorm(ow);
          return o.length > w.length && o.indexOf(w) >= 0 && n.indexOf(o) >= 0;
        });
      });
    });
  }

  function canon(ref, value) {
    var key = leafKey(ref);
    var hints = VALUE_HINTS[key];
    var v = txt(value);
    if (!hints) return v;
    var t = v.trim();
    if (hints.some(function (h) { return h.value === t; })) return t;
    for (var i = 0; i < hints.length; i++) if (holdsHint(key, hints[i].value, v)) return hints[i].value;
    return v;
  }

  function hintMatch(ref, value, option) {
    if (negatedFor(value, option)) return false;
    return holdsHint(leafKey(ref), canon(ref, value), option) || synSameGroup(ref, value, option);
  }

  // ---------------------------------------------------------------------------------------
  // Values, option matching, validation
  // ---------------------------------------------------------------------------------------

  function isDateValue(v) { return DATE_VALUE_RE.test(txt(v)); }

  function formatDate(value, fmt) {
    if (DATE_FORMATS.indexOf(fmt) < 0) return null;
    var m = DATE_PARSE_RE.exec(txt(value));
    if (!m) return null;
    var y = m[1], mo = Number(m[2]), d = m[3] === undefined ? null : Number(m[3]);
    if (mo < 1 || mo > 12 || (d !== null && (d < 1 || d > 31))) return null;
    if (fmt.indexOf('D') >= 0 && d === null) return null;
    return fmt.replace(DATE_TOKEN_RE, function (tok) {
      switch (tok) {
        case 'YYYY': return y;
        case 'Mon': return MONTH_ABBR[mo - 1];
        case 'MM': return pad2(mo);
        case 'M': return String(mo);
        case 'DD': return pad2(d);
        default: return String(d);
      }
    });
  }

  function mappedValue(action, resolved) {
    var tr = txt(action && action.transform);
    if (tr.indexOf('date:') === 0) return formatDate(resolved, tr.slice(5));
    return txt(resolved);
  }

  function dateNumEquiv(num, part, text) {
    var t = txt(text).trim().toLowerCase().replace(/\s+/g, '');
    if (!t || num === null || num === '' || typeof num === 'boolean') return false;
    var n = Number(num);
    if (!Number.isFinite(n) || n < 0) return false;
    var m, got = null;
    if (part === 'y') {
      if ((m = /^((?:19|20)\d{2})年?$/.exec(t))) got = Number(m[1]);
    } else if (part === 'm') {
      if ((m = /^(\d{1,2})月?$/.exec(t))) got = Number(m[1]);
      else if ((m = /^([一二三四五六七八九])月$/.exec(t))) got = CN_DIGIT[m[1]];
      else if ((m = /^十([一二])?月$/.exec(t))) got = 10 + (m[1] ? CN_DIGIT[m[1]] : 0);
      else if (/^[a-z]+$/.test(t) && own(EN_MONTHS, t)) got = EN_MONTHS[t];
    } else if (part === 'd') {
      if ((m = /^(\d{1,2})[日号]?$/.exec(t))) got = Number(m[1]);
      else if ((m = /^([一二三四五六七八九])[日号]$/.exec(t))) got = CN_DIGIT[m[1]];
      else if ((m = /^(十|二十)([一二三四五六七八九])?[日号]$/.exec(t))) got = (m[1] === '十' ? 10 : 20) + (m[2] ? CN_DIGIT[m[2]] : 0);
      else if ((m = /^三十(一)?[日号]$/.exec(t))) got = m[1] ? 31 : 30;
    }
    return got !== null && got === n;
  }

  function numbersOf(s) { return (txt(s).match(/\d+/g) || []).map(Number); }

  function matchDateOption(value, options) {
    var nums = numbersOf(value);
    if (!nums.length || !Array.isArray(options) || !options.length) return null;
    for (var i = 0; i < options.length; i++) {
      var on = numbersOf(options[i]);
      if (!on.length) continue;
      if (on.length === nums.length && on.every(function (x, k) { return x === nums[k]; })) return options[i];
      if (on.length === 1 && nums.length > 1 && on[0] === nums[0] && nums[0] >= 1900) return options[i];
    }
    return null;
  }

  // The synonym step of option matching: null when the value has no synonym group, else the
  // match (strict when no option shares the group).
  function synMatchEx(ref, value, options) {
    var table = SYN_GROUPS[leafKey(ref)];
    var g = table && synGroupOf(table, value);
    if (!g) return null;
    var opts = (options || []).map(txt);
    var cands = opts.filter(function (o) { return synGroupOf(table, o.trim()) === g; });
    if (!cands.length) return { opt: null, low: false, strict: true };
    var nv = synNorm(value);
    var same = cands.filter(function (o) { return synNorm(o) === nv; })[0];
    if (same === undefined) {
      // The candidate whose text is most made of the group's own words wins (大学英语六级 over
      // 六级（425分以上）); on equal shares the earlier one.
      var best = -1;
      cands.forEach(function (o) {
        var share = groupShare(g, synNorm(o));
        if (share > best) { best = share; same = o; }
      });
    }
    return { opt: same, low: true, strict: false };
  }

  // The share of the normalised text n covered by occurrences of the group's words.
  function groupShare(group, n) {
    if (!n) return 0;
    var covered = new Array(n.length).fill(false);
    group.words.forEach(function (word) {
      var w = synNorm(word);
      if (!w) return;
      for (var at = n.indexOf(w); at >= 0; at = n.indexOf(w, at + 1)) {
        for (var k = at; k < at + w.length; k++) covered[k] = true;
      }
    });
    return covered.filter(Boolean).length / n.length;
  }

  // Whether the option holds a negation that the value does not (the value 未婚 may take 未婚).
  function negatedFor(value, option) {
    return NEGATION_RE.test(txt(option)) && !NEGATION_RE.test(txt(value));
  }

  // The options that may stand for the value (negatedFor).
  function affirmativeOptions(value, options) {
    return options.filter(function (o) { return !negatedFor(value, o); });
  }

  function matchOptionEx(ref, value, options) {
    var none = { opt: null, low: false, strict: false };
    if (!Array.isArray(options) || !options.length) return none;
    var v = txt(value).trim();
    if (!v) return none;
    var opts = options.map(txt);
    var trimmed = opts.map(function (o) { return o.trim(); });
    var i = trimmed.indexOf(v);
    if (i >= 0) return { opt: opts[i], low: false, strict: false };
    opts = affirmativeOptions(v, opts);
    trimmed = opts.map(function (o) { return o.trim(); });
    var syn = synMatchEx(ref, v, opts);
    if (syn) return syn;
    var key = leafKey(ref);
    if (VALUE_HINTS[key]) {
      var c = canon(ref, v);
      for (i = 0; i < opts.length; i++) if (holdsHint(key, c, opts[i])) return { opt: opts[i], low: false, strict: false };
    }
    var hits = [];
    trimmed.forEach(function (o, k) {
      if (o.indexOf(v) >= 0 || (Array.from(o).length >= 2 && v.indexOf(o) >= 0)) hits.push(opts[k]);
    });
    return hits.length === 1 ? { opt: hits[0], low: false, strict: false } : none;
  }

  function matchOption(ref, value, options) { return matchOptionEx(ref, value, options).opt; }

  // Whether an AI option-map entry may stand for `want`: the entry is refused when it names
  // another value of the key's vocabulary: another synonym group (硕士 → 博士研究生), a
  // qualified form of the value's own words (中国 → 中国香港), or a hint word of another
  // canonical value only (男 → 女). Entries the vocabulary knows nothing of (男 → M) stand.
  function mapEntryFits(ref, want, entry) {
    var key = leafKey(ref);
    var e = txt(entry).trim(), w = txt(want).trim();
    if (e === w) return true;
    if (negatedFor(w, e)) return false;
    var table = SYN_GROUPS[key];
    var g = table && synGroupOf(table, w);
    if (g) {
      var ge = synGroupOf(table, e);
      if (ge) return ge === g;
      var ne = synNorm(e);
      return !g.words.some(function (word) { var n = synNorm(word); return n && ne.indexOf(n) >= 0; });
    }
    var hints = VALUE_HINTS[key];
    if (!hints) return true;
    var c = canon(ref, w);
    if (holdsHint(key, c, e)) return true;
    return !hints.some(function (h) { return h.value !== c && holdsHint(key, h.value, e); });
  }

  // Class text as lower-case words: camelCase humps become hyphen-separated words (isSelected
  // is is-selected, DatePicker is date-picker).
  function classWords(text) { return txt(text).replace(/([a-z0-9])([A-Z])/g, '$1-$2').toLowerCase(); }

  // A family's words, bounded on each side by the start or end or a character that is no letter.
  var CLASS_WORD_RE = {};
  Object.keys(CLASS_WORDS).forEach(function (k) {
    CLASS_WORD_RE[k] = new RegExp('(?:^|[^a-z])(?:' + CLASS_WORDS[k] + ')(?![a-z])');
  });

  // Whether class (or role, aria-autocomplete) text holds a word of the family (CLASS_WORDS).
  function classHas(text, family) {
    var re = CLASS_WORD_RE[family];
    return !!re && re.test(classWords(text));
  }

  function isDropdownLike(f) {
    if (!f) return false;
    if (DROPDOWN_KINDS.indexOf(f.kind) >= 0) return true;
    var s = [f.cls, f.role, f.ariaAutocomplete].map(txt).join(' ');
    if (classHas(s, 'date')) return false;
    return classHas(s, 'dropdown');
  }

  function refuse(reason) { return { ok: false, reason: reason }; }

  function validateAction(action, profile) {
    if (!action || !action.op) return refuse('bad-action');
    var op = action.op, field = action.field;
    if (action.target && isSubmitLike(action.target)) return refuse('blocked-submit');
    if (field && op !== 'open' && isFreeTextQuestion(field)) return refuse('free-text-never-filled');
    if (op === 'key' && action.key === 'Enter' && isDropdownLike(field)) return refuse('enter-on-dropdown-forbidden');
    if (op === 'fill' && isDropdownLike(field)) return refuse('fill-on-dropdown-forbidden');
    if (op !== 'fill' && op !== 'select' && op !== 'add_entry') return { ok: true };
    var ref = action.source_ref;
    if (!ref) return refuse('missing-source_ref');
    var v = resolveRef(deriveProfile(profile), ref);
    if (op === 'add_entry') return v != null && typeof v === 'object' ? { ok: true } : refuse('source_ref-not-found');
    if (!present(v)) return refuse('source_ref-not-found');
    var want = mappedValue(action, v);
    if (want == null) return refuse('transform-failed');
    var value = txt(action.value);
    if (op === 'fill') return value === want ? { ok: true } : refuse('value-not-from-source');
    var c = canon(ref, want);
    var fromMap = own(action.optionMap, c) && value === txt(action.optionMap[c]) && mapEntryFits(ref, want, value);
    if (fromMap || value === want || matchOption(ref, want, [value]) === value) return { ok: true };
    // A one-segment box takes the option naming the same number (3月 for the month 03).
    var part = segmentOf(action.transform);
    if (part && segmentOption(v, part, [value]) === value) return { ok: true };
    return refuse('value-not-from-source');
  }

  // Whether `needle` occurs in `hay` as a whole piece: not run together with further letters
  // or digits (本科 in 本科（学士）, 深圳市 in 广东省 / 深圳市, but not 中国 in 中国香港).
  function containsWhole(hay, needle) {
    var WORD = /[\p{L}\p{N}]/u;
    for (var at = hay.indexOf(needle); at >= 0; at = hay.indexOf(needle, at + 1)) {
      var before = at > 0 ? hay[at - 1] : '';
      var after = hay.charAt(at + needle.length);
      if (!(before && WORD.test(before)) && !(after && WORD.test(after))) return true;
    }
    return false;
  }

  function readBackMatches(expected, actual, kind) {
    var e = txt(expected).trim(), a = txt(actual).trim();
    if (e === a) return true;
    if (kind === 'date' || (kind !== 'phone' && /^\d{4}\D\d{1,2}(?:\D\d{1,2})?\D?$/.test(e))) {
      var fe = formatDate(e, 'YYYY-MM');
      if (fe !== null) return fe === formatDate(a, 'YYYY-MM');
    }
    if (kind === 'phone' || /^\+?[\d\s\-()]{7,}$/.test(e)) {
      return e.replace(CHECK.phoneStrip, '') === a.replace(CHECK.phoneStrip, '');
    }
    if ((kind === 'select' || kind === 'display') && e) return containsWhole(a, e);
    return e.replace(/\s+/g, '') === a.replace(/\s+/g, '');
  }

  function formatCheck(f, ref, actual, opts) {
    var a = txt(actual).trim();
    if (!a) return '';
    var leaf = leafKey(ref);
    var LP = txt(f && f.label) + ' ' + txt(f && f.placeholder);
    if (AREA_CODE_RE.test(LP) && !CHECK.areaCode.some(function (re) { return re.test(a); })) return '区号格式不对';
    var stripped = a.replace(CHECK.phoneStrip, '');
    if (leaf === 'phone' && !CHECK.phone.test(stripped)) return '手机号格式不对';
    if (leaf === 'email' && !CHECK.email.test(a)) return '邮箱格式不对';
    if (leaf === 'idcard' && !CHECK.idcard.test(stripped)) return '证件号格式不对';
    if (leaf === 'degree') {
      var low = a.toLowerCase();
      var known = VALUE_HINTS.degree.some(function (h) { return h.words.some(function (w) { return low.indexOf(w) >= 0; }); });
      if (!known) return '学历不是学历词表里的值';
    }
    if (f && (f.kind === 'date' || isDateValue(a) || CHECK.dateLeaves.indexOf(leaf) >= 0) &&
        !CHECK.date.some(function (re) { return re.test(a); })) return '日期格式不对';
    if (Array.isArray(opts) && opts.length) {
      var list = opts.map(function (o) { return txt(o).trim(); }).filter(Boolean);
      if (list.length && !list.some(function (o) { return a === o || a.indexOf(o) >= 0; })) return '回读值不在选项里';
    }
    return '';
  }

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

  // The degree level a label names (本科毕业院校: 本科), or ''.
  function levelNamed(label) {
    var g = synGroupOf(SYN_GROUPS.degree, label);
    return g ? g.value : '';
  }

  // The canonical degree of the i-th education item, or ''.
  function itemLevel(profile, i) {
    var d = resolveRef(profile, 'education[' + i + '].degree');
    return present(d) ? canon('degree', d) : '';
  }

  // For a label naming a degree level: null when ref already reads that level's value (the
  // highest degree for a single key, the item of that level for an item field), else {ref} of
  // the one education item of that level, else {why} (no such item, or several).
  function levelRef(f, ref, profile) {
    var level = levelNamed(labelOrPlaceholder(f));
    var item = ITEM_REF_RE.exec(ref);
    var field = item ? (item[1] === 'education' ? item[3] : '') : ref;
    if (!level || !own(LEVEL_FIELDS, field) || (!item && RULE.degreeBound.indexOf(field) < 0)) return null;
    if (item ? itemLevel(profile, Number(item[2])) === level
      : present(profile && profile.degree) && canon('degree', profile.degree) === level) return null;
    var edu = profile && Array.isArray(profile.education) ? profile.education : [];
    var hits = [];
    edu.forEach(function (e, j) { if (itemLevel(profile, j) === level) hits.push(j); });
    if (hits.length === 1) return { ref: 'education[' + hits[0] + '].' + LEVEL_FIELDS[field] };
    return { why: '标签限定「' + level + '」，档案里' + (hits.length ? '有多段' : '没有') + '这一学历的教育经历' };
  }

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
  function labelNumbers(fields) {
    var found = {}, bySec = {};
    fields.forEach(function (f, k) {
      var sec = sectionEntry(f && f.section);
      var m = sec && LABEL_NUM_RE.exec(norm(f.label));
      if (!m || !bestKey(m[1], sec.fields, false)) return;
      var num = parseInt(m[2] || m[3], 10);
      if (!(num >= 1)) return;
      found[k] = { stem: m[1], num: num };
      var nums = bySec[txt(f.section)] = bySec[txt(f.section)] || {};
      nums[num] = true;
    });
    Object.keys(found).forEach(function (k) {
      var nums = bySec[txt(fields[k].section)];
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

  function annotateFields(fields) {
    fields = Array.isArray(fields) ? fields : [];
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
    var labelsBySection = {};
    fields.forEach(function (f) {
      var sec = txt(f && f.section);
      (labelsBySection[sec] = labelsBySection[sec] || {})[norm(f && f.label)] = true;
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
      if (!marks[k] && !linked) return f;
      return Object.assign({}, f, marks[k] || {}, { linkedName: linked });
    });
  }

  function canonRef(ref) {
    var m = /^education\[0\]\.(school|major|degree|gpa)$/.exec(txt(ref));
    return m ? m[1] : txt(ref);
  }

  // A section heading as {base, num}: 教育经历 #2 gives 教育经历 and 2; a heading without an entry
  // number is its own base, num null.
  function sectionNumber(sec) {
    var t = txt(sec);
    for (var i = 0; i < SECTION_NUM_RES.length; i++) {
      var m = SECTION_NUM_RES[i].exec(t);
      if (!m) continue;
      var prefix = i === SECTION_NUM_RES.length - 1;
      var base = (prefix ? m[2] : m[1]).trim();
      var num = numberOf(prefix ? m[1] : m.slice(2).filter(Boolean)[0]);
      if (base && num) return { base: base, num: num };
    }
    return { base: t, num: null };
  }

  // A decimal or Chinese number (三, 十二, 二十) up to 99, or null.
  function numberOf(s) {
    s = txt(s);
    if (/^\d+$/.test(s)) return parseInt(s, 10);
    var m = /^([二三四五六七八九]?)(十?)([一二三四五六七八九]?)$/.exec(s);
    if (!m || !s) return null;
    if (!m[2]) return m[1] && m[3] ? null : CN_DIGIT[m[1] || m[3]] || null;
    return (m[1] ? CN_DIGIT[m[1]] : 1) * 10 + (m[3] ? CN_DIGIT[m[3]] : 0);
  }

  function countSegments(fields, btn, addButtons, list) {
    fields = Array.isArray(fields) ? fields : [];
    if (!btn) return null;
    var region;
    if (btn.sec) {
      // An add button under a numbered heading (教育经历 #2) stands after every entry of that
      // base: the entries above it under 教育经历 #1 are shown too, and counting its own section
      // alone would add one entry too many.
      // So does one in the list's title row (教育经历 above 教育经历 1 and 教育经历 2): every
      // section of the same base counts.
      var own = sectionNumber(btn.sec);
      region = fields.filter(function (f) {
        var sec = txt(f.section);
        return sec === btn.sec || sectionNumber(sec).base === own.base;
      });
    } else if (btn.afterId) {
      var ids = fields.map(function (f) { return f.id; });
      var end = ids.indexOf(btn.afterId);
      if (end < 0) return null;
      var start = 0;
      Object.keys(addButtons || {}).forEach(function (k) {
        var b = addButtons[k];
        if (!b || b === btn || !b.afterId) return;
        var p = ids.indexOf(b.afterId);
        if (p >= 0 && p < end && p + 1 > start) start = p + 1;
      });
      region = fields.slice(start, end + 1);
    } else {
      return null;
    }
    if (!region.length) return 0;
    var markers = SEG_KEYS[list];
    if (!markers) return null;
    // A marker numbered for its entry (学校1, 学校2) counts once per number.
    var numbered = labelNumbers(region);
    var best = 0;
    markers.forEach(function (m) {
      var W = norm(m), nums = {};
      var n = region.filter(function (f, k) {
        if (numbered[k] && numbered[k].stem === W) { nums[numbered[k].num] = true; return false; }
        return norm(f.label) === W;
      }).length + Object.keys(nums).length;
      if (n > best) best = n;
    });
    return best || null;
  }

  function placeholderFormat(f) {
    var ph = txt(f.placeholder).trim();
    if (f.splitDate === false && !/^[年月日]$/.test(ph)) return null;
    var y = ph.indexOf('年') >= 0, m = ph.indexOf('月') >= 0, d = ph.indexOf('日') >= 0;
    if (m && !y && !d) return 'MM';
    if (y && !m && !d) return 'YYYY';
    return null;
  }

  // The date segment a transform asks for ("y", "m", "d"), or null.
  function segmentOf(transform) {
    var tr = txt(transform);
    return tr.indexOf('date:') === 0 && own(SEGMENT_FMT, tr.slice(5)) ? SEGMENT_FMT[tr.slice(5)] : null;
  }

  // The first option naming the value's year, month or day in any spelling (dateNumEquiv), or null.
  function segmentOption(value, part, options) {
    var n = formatDate(value, SEGMENT_NUM_FMT[part]);
    if (n === null) return null;
    for (var i = 0; i < options.length; i++) if (dateNumEquiv(Number(n), part, options[i])) return options[i];
    return null;
  }

  function appendReason(st, text) {
    if (text) st.reason = st.reason ? st.reason + '；' + text : text;
  }

  function planField(f, c, profile, opt) {
    f = f || {};
    c = c || classifyField(f);
    opt = opt || {};
    if (f.kind === 'file' && attachModuleLoaded()) return null;
    var dp = deriveProfile(profile);
    var st = { id: f.id, label: txt(f.label), section: txt(f.section), ref: c.ref, state: '', reason: '' };
    if (c.scope === 'hidden' || f.hidden) return null;
    var empty = function (reason) { st.state = required(f); st.reason = reason; return { action: null, st: st }; };
    var unsure = function (reason) { st.state = '不确定'; st.reason = reason; return { action: null, st: st }; };
    if (c.freeText || isFreeTextQuestion(f)) { st.ref = null; return empty('待用户填写'); }
    if (!c.ref) return empty(c.reason || '档案里没有对应项');

    var ref = c.ref;
    var flat = /^education\[0\]\.(school|major|degree|gpa)$/.exec(ref);
    if (flat && !present(resolveRef(dp, ref)) && present(resolveRef(dp, flat[1]))) ref = flat[1];
    var dated = /^([A-Za-z0-9_-]+\[\d+\])\.date$/.exec(ref);
    if (dated && !present(resolveRef(dp, ref)) && present(resolveRef(dp, dated[1] + '.year'))) ref = dated[1] + '.year';
    var level = levelRef(f, ref, dp);
    if (level && level.ref) ref = level.ref;
    st.ref = ref;
    if (level && level.why) return unsure('拿不准：' + level.why + '，未填');

    var v = resolveRef(dp, ref);
    if (!present(v)) return empty('档案缺：' + ref);
    var why = hardRuleConflict(f, ref, dp);
    if (why) return unsure((c.via === 'ai' ? '与规则冲突：' : '拿不准：') + why + '，未填');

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

    var action = null, synonym = false;
    if (kind === 'text' || kind === 'textarea' || (kind === 'date' && f.typeable)) {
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
      } else if (want === null) {
        return unsure('日期格式无法映射');
      } else if (!hasOptions) {
        chosen = want;
      } else if (segmentOf(base.transform)) {
        chosen = segmentOption(v, segmentOf(base.transform), options);
      } else {
        var m = matchOptionEx(ref, want, options);
        chosen = m.opt;
        synonym = m.low;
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
    if (c.customSyn) lowWhy = '按自定义条目「' + txt(c.customName) + '」同义匹配';
    else if (derivedLow(ref, dp)) lowWhy = leafKey(ref) === 'nationality' ? '由身份证推断为「中国」' : '取最高学历段的毕业时间';
    else if (synonym) lowWhy = '按同义说法匹配选项';
    if (lowWhy) {
      st.confidence = 'low';
      action.confidence = 'low';
      appendReason(st, lowWhy + '，请核对');
    }
    return { action: action, st: st };
  }

  function buildPlan(fields, profile, page) {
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
      for (var i = have; i < items.length; i++) adds.push({ op: 'add_entry', source_ref: list + '[' + i + ']', target: btn });
    });
    var actions = [], status = [];
    var attachOn = attachModuleLoaded();
    annotateFields(fields).forEach(function (f) {
      if (f.kind === 'file' && attachOn) return;
      var c = classifyField(f);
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

  // A section that names the applicant and nobody else.
  function applicantSection(section) {
    var s = txt(section);
    return APPLICANT_SECTION_RE.test(s) && !OTHER_PERSON_RE.test(s);
  }

  // ONE_PERSON_KEYS planned into several places of one page (the boxes of one split date are
  // one place): the first place in an applicant section keeps its actions, every other place is
  // dropped and marked uncertain.
  function onePersonPerKey(plan) {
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

  function dedupeSameSection(plan) {
    var seen = {}, dropped = {};
    var actions = (plan.actions || []).filter(function (a) {
      if ((a.op !== 'fill' && a.op !== 'select') || !a.source_ref) return true;
      var key = [txt(a.field && a.field.section), canonRef(a.source_ref), txt(a.transform)].join('\u0001');
      if (own(seen, key)) { dropped[a.fieldId] = true; return false; }
      seen[key] = true;
      return true;
    });
    var status = (plan.status || []).map(function (st) {
      if (!own(dropped, st.id)) return st;
      return Object.assign({}, st, { state: '不确定', reason: '同一档案项已填到同分区的另一个字段，未填' });
    });
    return Object.assign({}, plan, { actions: actions, status: status });
  }

  function reviewSummary(status, results) {
    var byId = new Map();
    (results || []).forEach(function (r) { if (r && r.fieldId != null) byId.set(r.fieldId, r); });
    var counts = { '已填': 0, '未填': 0, '需补充': 0, '不确定': 0 };
    var items = (status || []).map(function (st) {
      var state = st.state, reason = txt(st.reason);
      var r = byId.get(st.id);
      if (state === '待执行' || (state === '不确定' && r)) {
        if (!r) {
          state = '不确定';
          reason = reason || '未执行';
        } else if (r.ok) {
          if (state !== '不确定') state = '已填';
          if (r.method === 'native') reason = '原生输入';
          if (st.confidence === 'low' && reason.indexOf('请核对') < 0) reason += (reason ? '；' : '') + '低把握，请核对';
        } else {
          state = '不确定';
          reason = '填写后回读不一致（' + txt(r.reason) + '）';
        }
      }
      counts[state] = (counts[state] || 0) + 1;
      return Object.assign({}, st, {
        state: state, reason: reason, color: COLORS[state], needCheck: st.confidence === 'low' && state === '已填'
      });
    });
    var low = items.filter(function (i) { return i.needCheck; }).length;
    var headline = '已填 ' + counts['已填'] + ' · 需补充 ' + counts['需补充'] + ' · 不确定 ' + counts['不确定'] +
      ' · 未填 ' + counts['未填'] + '。已自动填写，请逐项检查后再提交；标★（橙色）的是把握较低的' +
      (low ? '，共 ' + low + ' 项' : '') + '。提交请您自己点。';
    return { items: items, counts: counts, colors: Object.assign({}, COLORS), submitManual: true, headline: headline };
  }

  window.__zorvelCore = {
    // vocabulary and classification
    SELF_KEYS: SELF_KEYS, SECTIONS: SECTIONS, VALUE_HINTS: VALUE_HINTS, SYN_GROUPS: SYN_GROUPS,
    CUSTOM_SYN: CUSTOM_SYN, NATIVE: NATIVE, DERIVED_MARK: DERIVED_MARK, LABEL_SCOPE: LABEL_SCOPE,
    SUBMIT_RE: SUBMIT_RE, SUBMIT_ALLOW_RE: SUBMIT_ALLOW_RE, FREE_TEXT_RE: FREE_TEXT_RE,
    NUMBER_LABEL_RE: NUMBER_LABEL_RE, NUMBER_KEYS: NUMBER_KEYS, EXCLUDE: EXCLUDE,
    OTHER_PERSON_RE: OTHER_PERSON_RE, THING_NAME_RE: THING_NAME_RE, MAINLAND_ID_RE: MAINLAND_ID_RE,
    isSubmitLike: isSubmitLike, isFreeTextQuestion: isFreeTextQuestion, classifyField: classifyField,
    resolveRef: resolveRef, present: present, leafKey: leafKey, customEntries: customEntries,
    customNorm: customNorm, customMatch: customMatch, deriveProfile: deriveProfile, synNorm: synNorm,
    synSameGroup: synSameGroup, canon: canon, hintMatch: hintMatch, norm: norm, bestKey: bestKey,
    excluded: excluded, latestEduEnd: latestEduEnd, derivedLow: derivedLow, synGroupOf: synGroupOf,
    // values, option matching, validation
    DATE_FORMATS: DATE_FORMATS, AREA_CODE_RE: AREA_CODE_RE,
    CLASS_WORDS: CLASS_WORDS, classWords: classWords, classHas: classHas,
    isDropdownLike: isDropdownLike, matchOption: matchOption, matchOptionEx: matchOptionEx,
    synMatchEx: synMatchEx, formatDate: formatDate, dateNumEquiv: dateNumEquiv,
    matchDateOption: matchDateOption, isDateValue: isDateValue, validateAction: validateAction,
    mappedValue: mappedValue, readBackMatches: readBackMatches, formatCheck: formatCheck,
    // rule plan and review summary
    COLORS: COLORS, FIXED_KEYS: FIXED_KEYS, GROUP_FMT: GROUP_FMT, SEG_KEYS: SEG_KEYS,
    buildPlan: buildPlan, planField: planField, hardRuleConflict: hardRuleConflict,
    uninformative: uninformative, annotateFields: annotateFields, canonRef: canonRef,
    countSegments: countSegments, sectionNumber: sectionNumber, dedupeSameSection: dedupeSameSection,
    onePersonPerKey: onePersonPerKey, reviewSummary: reviewSummary
  };
})();
