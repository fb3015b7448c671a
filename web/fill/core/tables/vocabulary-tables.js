// ---------------------------------------------------------------------------------------
// Rule tables
// ---------------------------------------------------------------------------------------

// Native typing rhythm (ms): wait after focus, interval between keys (25 ms dropped
// characters, 70 ms is stable), key down to key up.
export var NATIVE = { FOCUS_WAIT_MS: 250, KEY_INTERVAL_MS: 70, KEY_DOWN_UP_MS: 15 };

// Single-value profile keys and the label words that name them. Order matters: on equal
// scores the earlier key (then its earlier word) wins.
export var SELF_KEYS = [
  { key: 'name', words: ['姓名', '真实姓名', 'name', 'full name'] },
  { key: 'english_name', words: ['英文名', '英文姓名', '英文名字', 'english name'] },
  { key: 'gender', words: ['性别', '性別', 'gender', 'sex'] },
  { key: 'birth', words: ['出生日期', '出生年月', '生日', 'birth', 'date of birth'] },
  { key: 'nation', words: ['民族', 'ethnicity'] },
  { key: 'political', words: ['政治面貌', '政治面目', '政治身份', 'political status'] },
  { key: 'marital', words: ['婚姻状况', '婚姻状态', '婚姻情况', '婚姻', '婚否', 'marital'] },
  { key: 'idcard', words: ['身份证号', '身份证号码', '证件号码', '证件号', '身份证', 'id number'] },
  { key: 'native_place', words: ['籍贯'] },
  { key: 'hukou', words: ['户籍', '户口所在地', '户口'] },
  { key: 'nationality', words: ['国籍', 'nationality'] },
  { key: 'city', words: ['现居城市', '现居住城市', '现居住地', '居住城市', '当前城市', '居住地', '现居地', '常住地', 'current city'] },
  // 地址 alone: the head word of 现居住地址 and 居住地址 (see HEAD_FAMILIES).
  { key: 'address', words: ['通讯地址', '通信地址', '联系地址', '详细地址', '家庭住址', '现住址', '居住地址', '现居住地址', '住址', '地址', 'address'] },
  { key: 'postcode', words: ['邮编', '邮政编码', 'zip'] },
  // 电话 alone: a form asks the applicant's number so (a landline, an office's number is excluded).
  { key: 'phone', words: ['手机号码', '手机号', '手机', '联系电话', '移动电话', '联系手机', '电话号码', '联系方式', '电话', 'mobile', 'phone'] },
  { key: 'email', words: ['电子邮箱', '邮箱', '电子邮件', '邮件地址', 'email', 'e-mail'] },
  { key: 'wechat', words: ['微信号', '微信', 'wechat'] },
  { key: 'qq', words: ['qq号', 'qq'] },
  { key: 'degree', words: ['最高学历', '学历', '学位', '培养层次', '学习阶段', '教育阶段', 'degree'] },
  { key: 'school', words: ['毕业院校', '最高学历毕业院校', '学校', '院校', 'school', 'university'] },
  { key: 'graduation', words: ['预计毕业时间', '预计毕业日期', '预计毕业年份', '毕业时间', '毕业日期', '毕业年份', '毕业年月', 'graduation', 'expected graduation'] },
  { key: 'major', words: ['专业', 'major'] },
  // The college of the education entry the single school names (deriveProfile).
  { key: 'college', words: ['学院', '院系', '所在学院', '所在院系', '学院名称', '院系名称', '系别', '所在系'] },
  { key: 'gpa', words: ['绩点', 'gpa'] },
  // The year group of the current education entry (deriveProfile), answered from a list of
  // options only (OPTION_ONLY_KEYS).
  { key: 'grade', words: ['年级', '所在年级', '当前年级', '就读年级'] },
  // 工作地点 alone: on an application the place the applicant wants to work (an internship's place
  // is read inside its section, by the list's own words).
  { key: 'expected_city', words: ['意向工作城市', '期望工作城市', '意向城市', '期望城市', '期望工作地点', '意向工作地点', '期望地点', '意向地点',
    '工作地点', '工作城市', '期望工作地', '意向工作地', '期望工作地区', '意向工作地区', 'preferred location'] },
  { key: 'expected_salary', words: ['期望月薪', '期望薪资', 'expected salary'] },
  { key: 'expected_position', words: ['意向岗位', '期望职位', '应聘职位'] },
  { key: 'availability', words: ['到岗时间', '可入职时间'] },
  { key: 'hobby', words: ['兴趣爱好', '爱好', 'hobby'] },
  { key: 'specialty', words: ['特长', '擅长'] },
  { key: 'evaluation', words: ['自我评价', '个人评价', '自我介绍', '自我描述', '个人介绍', '个人简介', '简介', '个人优势', 'self evaluation'] },
  // 特长 as skills too: strengths that the skills line answers when the profile holds no 特长 of its own.
  { key: 'skills', words: ['专业技能', '职业技能', '技能', '特长', 'skills'] },
  { key: 'english_level', words: ['英语等级', '英语水平', '英语等级证书', '英语证书', '英语级别', '外语等级'] },
  // The score of the first English block; level-bound labels (六级成绩) name no key: the
  // block's score need not be of that level.
  { key: 'english_score', words: ['英语成绩', '英语分数', '英语等级成绩', '英语考试成绩', '外语成绩'] }
];

// Single keys that a bare label names only under a section of their topic: 分数 under 语言能力 or
// 英语能力 is the English score, 证书级别 there the English level. heads: words of the section
// text (any case); keys: the keys with their label words, compared as SELF_KEYS' words are.
// named: the heads that name English itself; under the others (语言能力, 外语水平) a section that
// also asks which language (LANGUAGE_CHOICE_RE) may be about any language, so its bare labels
// name no English key.
export var TOPIC_KEYS = [
  { heads: ['英语', '外语', '语言', 'english', 'language'], named: ['英语', 'english'], keys: [
    { key: 'english_level', words: ['等级', '级别', '证书级别', '证书等级', '等级证书', '考试等级', 'level'] },
    { key: 'english_score', words: ['分数', '成绩', '具体成绩', '考试成绩', '得分', '总分', 'score'] }] }
];

// A label that asks which language a block is about (语种, 外语种类): see TOPIC_KEYS' named.
export var LANGUAGE_CHOICE_RE = /语种|语言种类|语言类别|外语种类|外语类别|语言名称/;

// A heading that names several topics (语言能力与获奖情况): its parts, each classified on its own.
export var TOPIC_JOIN_RE = /\s*(?:与|及|和|以及|、|&|＆|\/|\band\b)\s*/i;

// List keys: the first list whose heading words occur in a field's section text wins;
// each item field with its label words.
export var SECTIONS = [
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
    { key: 'degree', words: ['学历', '学位', '培养层次', '学习阶段', '教育阶段', '就读阶段', '阶段', 'degree'] },
    { key: 'college', words: ['学院', '院系', '所在学院', '所在院系', '学院名称', '院系名称', '系别', '所在系', 'college', 'department'] },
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

// Labels that name a whole list (获奖经历 as one text box): the box takes the list's one item under
// this item field; a profile with several items leaves it empty (one item would pass for all).
export var LIST_TITLE_LABELS = [
  { list: 'awards', key: 'name', words: ['获奖经历', '获奖荣誉', '获奖情况', '获奖记录', '所获奖项', '所获荣誉', '荣誉奖项', '荣誉奖励', '奖励情况'] }
];

// Lists whose items describe somebody other than the applicant.
export var PERSON_LISTS = ['family', 'emergency', 'references'];

// Keys that one person has once. A page with two fields of such a key shows a second person
// (an emergency contact, a family member, a referee) whose block the scan may not have told
// apart: the applicant's value goes only into the field of a section that names the
// applicant, and into none when no such section holds one.
export var ONE_PERSON_KEYS = ['name', 'phone', 'idcard', 'email', 'gender', 'birth'];
export var APPLICANT_SECTION_RE = /基本信息|个人信息|个人资料|个人基本|本人|申请人|应聘人|应聘者|求职者|考生|学生信息|联系方式|basic|personal|applicant/i;

// Free-text questions (why, motivation, describe yourself): never filled.
// A label that ends in a question mark asks for an answer in words when it is longer than this many
// characters (是否党员? is a yes-or-no choice; 你如何看待加班? is a question).
export var QUESTION_LABEL_MIN_CHARS = 8;
export var QUESTION_END_RE = /[?？]\s*$/;
export var FREE_TEXT_RE = /为什么|为何|原因|动机|谈谈|请描述|请简述|简要描述|请说明|如何看待|你认为|你觉得|职业规划|你的优势|最大的|why|describe|tell us|explain|motivation|what makes you|对.{0,6}的?(?:理解|看法|认识)/i;

// Number words: a single key other than NUMBER_KEYS never takes such a label (a
// 学历证书编号 is no degree).
export var NUMBER_LABEL_RE = /编号|证书号|号码|序号|编码|代码|number|\bno\b\.?|\bid\b/i;
export var NUMBER_KEYS = ['idcard', 'phone', 'postcode', 'qq', 'wechat'];
export var ID_LABEL_RE = /证件号码|身份证/;

// Words naming somebody other than the applicant.
export var OTHER_PERSON_RE = /联系人|紧急|证明人|推荐人|介绍人|担保人|内推人|父亲|母亲|父母|配偶|丈夫|妻子|子女|兄弟|姐妹|亲属|家属|家庭成员|成员|导师|老师|reference|referee|referrer|emergency|contact person|spouse|father|mother/i;

// Words of a thing's name: a 项目名称 or a Project name is no person's name.
export var THING_NAME_RE = /项目|竞赛|比赛|大赛|证书|奖项|荣誉|单位|公司|学校|院校|学院|院系|课程|论文|专利|作品|社团|组织|活动|职位|岗位|机构|名称|project|competition|certificate|award|company|school|course/i;

// Names that are not the applicant's Chinese name: 英文姓名, 姓名拼音, 曾用名. Such a label takes
// english_name through its own words, or nothing (a pinyin spelling is not asked of the profile).
var OTHER_NAME_RE = /英文|拼音|english|pinyin|曾用名|别名|昵称/i;

// Per-key exclusions: the key never takes a label matching any of these.
export var EXCLUDE = {
  name: [OTHER_PERSON_RE, THING_NAME_RE, OTHER_NAME_RE],
  english_name: [OTHER_PERSON_RE, THING_NAME_RE],
  // 备用手机, 其他联系方式, 家庭联系方式: another number than the applicant's own.
  // 办公电话, 座机, 固定电话, 单位电话: a line that is not the applicant's own mobile.
  phone: [OTHER_PERSON_RE, THING_NAME_RE, /备用|其他|其它|家庭|家长|办公|座机|固定|固话|传真/],
  // 备用邮箱, 其他邮箱: a second address, not the one the applicant is reached at.
  email: [OTHER_PERSON_RE, /备用|其他|其它/],
  gender: [OTHER_PERSON_RE],
  birth: [OTHER_PERSON_RE],
  political: [OTHER_PERSON_RE],
  idcard: [OTHER_PERSON_RE],
  // A mail or web address is no postal address; nor is a company's, a school's or another person's.
  address: [/邮箱|邮件|email|e-mail|网址|主页|url/i, THING_NAME_RE, OTHER_PERSON_RE],
  // 项目简介, 公司简介: a thing's description, not the applicant's.
  evaluation: [OTHER_PERSON_RE, THING_NAME_RE],
  degree: [/证书|认证|验证/],
  school: [/代码/]
};

// Head words. A Chinese label names what it holds at its end (最高学历专业 is a major, 现居住地址 an
// address): bestKey scores a word at the end of the label above any word inside it. A label
// ending in one of these heads takes only a key of the head's family; a key found by a modifier
// before the head is dropped (毕业院校所在地 is no school, 学校所在城市 no school of an education
// item). keys: the single keys of the family; items: the list item fields of it. An e-mail
// address is an address too.
export var HEAD_BONUS = 50;
// A word that is the whole label scores above any head (then the longer word wins).
export var EXACT_BONUS = 100;
export var HEAD_FAMILIES = [
  { re: /(?:所在地|所在城市|所在省市|地址|住址|城市|地点|省份|地区)$/, keys: ['city', 'address', 'native_place', 'hukou', 'expected_city', 'email'], items: [] },
  { re: /(?:电话|手机|手机号|手机号码|电话号码)$/, keys: ['phone'], items: ['phone'] },
  { re: /(?:时间|日期|年月|年份)$/, keys: ['birth', 'graduation', 'availability'], items: ['start', 'end', 'date', 'birth'] },
  { re: /(?:姓名|名字)$/, keys: ['name', 'english_name'], items: ['name'] }
];

// Without a section, a label naming another person borrows that person's list (first
// entry that matches wins).
export var LABEL_SCOPE = [
  { re: /紧急|emergency/i, list: 'emergency' },
  { re: /证明人|推荐人|介绍人|reference|referee/i, list: 'references' },
  { re: /父亲|母亲|父母|配偶|子女|家庭成员|亲属|家属/, list: 'family' }
];

// An 18-character mainland ID (a leading 9 is a foreigner's residence card).
export var MAINLAND_ID_RE = /^[1-8]\d{16}[\dXx]$/;

// Custom entries: prompt words and filler taken out of names before comparing.
export var CUSTOM_STRIP = [/\(\s*必填\s*\)/g, /请填写|请输入|请选择|请选|请填|请补充|请提供/g, /您的|你的/g, /的/g, /[\s:：*＊]/g];
// Custom entry names that mean the same question (only names of one group match).
export var CUSTOM_SYN = [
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

// Labels of a place the applicant lives at, asked as a choice among places (a select of cities
// labelled 地址 or 所在地): such a control takes the profile's city when the page asks no street
// address in a box of its own. Whole labels, compared normalised; a home (家庭住址), registered
// (户籍) or mailing address is another place.
export var REGION_LABELS = ['地址', '住址', '现住址', '居住地址', '现居住地址', '现居地址', '现地址', '所在地', '现所在地', '所在地区',
  '地区', '所在城市', '所在省市', '省市', '现居住地', '居住地'];
// The control kinds that ask a place as a choice.
export var REGION_KINDS = ['native_select', 'select_popup'];

// Keys a text box never takes: their value is a reading of the profile that only an option list
// can confirm (a 年级 box may want 研二, 2023, 2023级 or 大三).
export var OPTION_ONLY_KEYS = ['grade'];

// Options that name a range of degrees (本科及以上, 硕士以下): the degree word and the direction.
// 以上 includes the degree itself, as the word does on an application (本科以上学历 admits 本科).
export var DEGREE_RANGE_RE = /^(.+?)(?:及|或)?(以上|以下)(?:学历|学位)?$/;
// Degrees by rank: for the ranges, and for the order of education entries.
export var DEGREE_RANK = { '大专': 1, '本科': 2, '硕士': 3, '博士': 4 };

// A grade option: an intake year (2023级, 23级; 2023届 is a graduation year and no grade).
export var GRADE_YEAR_RE = /^(?:(\d{4})|(\d{2}))\s*级$/;

// Canonical values of the enumerated keys with their hint words (in order: the first
// canonical value whose hint a text holds is its canonical value). nationality has none on
// purpose: a one-value enumeration would tell the model the applicant's nationality.
export var VALUE_HINTS = {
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
export var SYN_GROUPS = {
  english_level: { mode: 'longest', groups: VALUE_HINTS.english_level },
  degree: { mode: 'priority', groups: [
    { value: '博士', words: ['博士', '博士研究生', '研究生博士', 'doctor', 'phd', 'doctorate'] },
    { value: '硕士', words: ['硕士', '硕士研究生', '研究生', 'master'] },
    { value: '本科', words: ['本科', '大学本科', '学士', 'bachelor', 'undergraduate'] },
    { value: '大专', words: ['大专', '大学专科', '专科', 'associate', 'diploma'] }] },
  nationality: { mode: 'exact', groups: [
    { value: '中国', words: ['中国', '中华人民共和国', 'china', 'chinese', 'prc', 'cn', '中国大陆', '内地', '大陆'] }] }
};
