// Keys the rules own: an AI plan never overrides a confident rule for them.
export var FIXED_KEYS = ['name', 'english_name', 'gender', 'birth', 'nation', 'political', 'marital', 'idcard',
  'native_place', 'hukou', 'nationality', 'address', 'postcode', 'phone', 'email', 'wechat', 'qq'];

// Box format per date-group role.
export var GROUP_FMT = { startY: 'YYYY', endY: 'YYYY', year: 'YYYY', startM: 'MM', endM: 'MM', month: 'MM',
  startD: 'D', endD: 'D', day: 'D', start: 'YYYY-MM', end: 'YYYY-MM' };
// Lists whose dates are ranges (start/end), and the roles of N boxes per entry.
export var RANGE_LISTS = ['education', 'internships', 'projects', 'work'];
export var RANGE_ROLES = { 6: ['startY', 'startM', 'startD', 'endY', 'endM', 'endD'], 4: ['startY', 'startM', 'endY', 'endM'], 2: ['start', 'end'] };
export var SINGLE_ROLES = { 3: ['year', 'month', 'day'], 2: ['year', 'month'] };
// Boxes of one side of a range (毕业时间 as a year and a month select inside an entry).
export var ONE_SIDE_ROLES = {
  start: { 3: ['startY', 'startM', 'startD'], 2: ['startY', 'startM'] },
  end: { 3: ['endY', 'endM', 'endD'], 2: ['endY', 'endM'] }
};
// Labels that name one side of a range; a label naming both or a span (起止, 就读时间 stays a
// range: it names neither side) names none.
export var DATE_SIDE = {
  start: /入学|入校|开始|起始|入职/,
  end: /毕业|离校|结束|截止|终止|离职/,
  range: /起止|起讫|至|到|~|～|期间|时间段/
};
// A label numbered for its entry (学校1, 起止时间 2, 公司(2)): stem and number.
export var LABEL_NUM_RE = /^(.*?[^\d\s#＃(（_-])[-_#＃]?(?:[(（](\d{1,2})[)）]|(\d{1,2}))$/;
// Box formats that hold one date segment, with the segment (dateNumEquiv's part): such a box's
// options are matched by number (3月, 3 and 03 are all month 3), never by text.
export var SEGMENT_FMT = { 'YYYY': 'y', 'MM': 'm', 'M': 'm', 'M月': 'm', 'MM月': 'm', 'Mon': 'm', 'DD': 'd', 'D': 'd' };
export var SEGMENT_NUM_FMT = { y: 'YYYY', m: 'M', d: 'D' };
// The placeholder of one box of a date split in boxes (年, 月 or 日) outside a date group.
export var DATE_PART_PLACEHOLDER_RE = /^[年月日]$/;

// Labels that occur once per item of a list: counting them counts the items the page shows.
// Dates are no markers (one item has several date boxes).
export var SEG_KEYS = {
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

// Hard rules: label words that keep a field away from a reference.
export var RULE = {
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
  degreeBound: ['school', 'major', 'graduation', 'gpa', 'college']
};

// A label naming a degree level (本科毕业院校, 硕士专业) asks for the education item of that
// level: the single keys of one degree and the item fields they stand for.
export var LEVEL_FIELDS = { school: 'school', major: 'major', graduation: 'end', gpa: 'gpa',
  college: 'college', start: 'start', end: 'end', rank_pct: 'rank_pct' };

// Date-like fields: label words, or option lists of years / months.
export var DATEISH_RE = /时间|日期|年|月|起|止|至今|开始|结束|入学|毕业|出生|生日|date|year|month|from|start|end|to\b/i;
// Year and month options (2019, 2019年; 3, 03, 3月), the number caught: the same words tell a date
// segment's option by its number.
export var YEAR_OPTION_RE = /^((?:19|20)\d{2})年?$/;
export var MONTH_OPTION_RE = /^(\d{1,2})月?$/;
// A date-like field's option list has at least this many year or month options (two could be any
// pair of numbers).
export var DATE_OPTIONS_MIN = 3;

// Add buttons that never serve a list.
export var ADD_SKIP = {
  work: /工作|work/i, intern: /实习|intern/i,
  language: /语言|外语|英语|language/i, certificate: /证书|资格|certificate/i
};

// Numbered id/code fields beside a name field (专业名称 beside 专业代码).
export var LINKED_SUFFIXES = ['id', '代码', '编码', '编号'];

// Profile references: one step of a path (education[0] in education[0].school), a custom entry's
// value, a list item's field (list, index, field), the list and the index of any item reference.
export var PART_RE = /^([A-Za-z0-9_-]+)(?:\[(\d+)\])?$/;
export var CUSTOM_REF_RE = /^custom\[(\d+)\]\.value$/;
export var ITEM_REF_RE = /^([A-Za-z0-9_-]+)\[(\d+)\]\.([A-Za-z0-9_-]+)$/;
export var REF_LIST_RE = /^([A-Za-z0-9_-]+)\[/;
export var REF_INDEX_RE = /\[(\d+)\]/;
// The keys of the first education entry that the profile keeps flat as well (education[0].school
// is school): a plan falls back to the flat key, and the segment count takes the two as one.
export var FIRST_EDU_FLAT_RE = /^education\[0\]\.(school|major|degree|gpa)$/;
// An entry's date key (work[1].date), whose entry may hold a year only.
export var ENTRY_DATE_RE = /^([A-Za-z0-9_-]+\[\d+\])\.date$/;

// The roles of a date box in a group: one end of a start/end pair, one part of a date split in
// three boxes; and the item fields that a number-like label may stand for.
export var RANGE_ROLE_RE = /^(?:start|end)/;
export var SPLIT_DATE_ROLE_RE = /^(?:year|month|day)$/;
export var NUMBER_FIELD_RE = /(?:number|no|phone|code)$/;

// The review's reason for a cell of a grid whose columns the scan could not line up with its
// header (the scan marks it gridUnread): left empty, a wrong column being worse than none.
export var GRID_UNREAD_REASON = '表格的列与表头对不上，未填';

// The kinds of control a plan picks an option in (the rest of the plan types its value or leaves the
// field to the person).
export var CHOICE_KINDS = ['native_select', 'radio', 'select_popup', 'date', 'cascader'];
// Keys whose format the read-back checks (an email address, a phone number, an id card number): a field matched
// to one by its placeholder or attributes alone is filled and marked for checking, any other is left.
export var READ_BACK_FORMAT_LEAVES = ['email', 'phone', 'idcard'];
