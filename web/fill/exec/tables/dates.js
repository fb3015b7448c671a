import { txt } from '../../shared/text.js';

// ==== Date controls =============================================================================
// Whether an action is a date action, the year / month / day it wants, and the pick in whatever
// the runner's open click brought up: a known library's date panel, a year or month list, or a
// picker's columns. The control is read back by its numbers; a wrong date is cleared, and a day is
// never made up for a value that has only a year and a month.

// ---- Date tables --------------------------------------------------------------------------------

// Open date panels, per library.
export var DPANEL_SEL = [
  '.el-picker-panel', '.el-date-picker', '.el-date-range-picker',                  // Element UI / Plus
  '.ant-picker-dropdown', '.ant-calendar-picker-container',                         // Ant Design 4-5 / 3
  '.ivu-picker-panel-body', '.ivu-date-picker-transfer', '.ivu-select-dropdown .ivu-picker-panel-body', // iView
  '.van-calendar', '.van-picker',                                                   // Vant
  '[class*="picker-panel"]', '[class*="datepicker-dropdown"]', '[class*="date-picker-popup"]',
  '[class*="calendar-panel"]', '[class*="DatePicker-popup"]', '[class*="datePicker-popup"]',
].join(',');
// One calendar of a two-calendar range panel.
export var DUNIT_SEL = '.el-date-range-picker__content,.ant-picker-panel,.ant-calendar-range-part,' +
  '.ivu-picker-panel-content,[class*="range-picker__content"],[class*="panel-content"]';
export var DCELL_SEL = 'td,[class*="cell"],[role=gridcell],[class*="year-item"],[class*="month-item"],' +
  '[class*="day-item"],.van-calendar__day';
export var D_OUT_RE = /prev-month|next-month|last-month|other-month|outside|disabled|cell-prev|cell-next|not-current|is-disabled|ant-picker-cell-disabled/i;
export var RANGE_SEL = '[class*="range-editor"],[class*="range-picker"],[class*="RangePicker"],.ant-picker-range,' +
  '[class*="date-range"],[class*="daterange"]';
export var HEAD_SEL = 'span,button,a,div,label,strong,b';
export var HEAD_OUT_SEL = 'td,[class*="cell"],[role=gridcell]';
export var PAGER_SEL = 'button,[role=button],a,span,i';
export var GENERIC_PAGER_SEL = 'button,[role=button],a,span,i,td,div,li';
export var CLEAR_SEL = '[class*="clear"],[class*="Clear"],[class*="close-circle"],[aria-label*="clear" i],[aria-label*="清"]';
// Layout helpers named "clearfix" and the like are no clear buttons.
export var NOT_CLEAR_RE = /^(?:clear-?fix|clear-?float|clear-?both|clearer|cf)$/i;

export var MONTH_FMT_RE = /M{1,2}月?|Mon/;
export var YEAR_FMT_RE = /Y{2,4}/;
export var DAY_FMT_RE = /D{1,2}/;
export var PAGER_TEXT_RE = /^(?:«|»|‹|›|‹‹|»»|<|>|上一页|下一页|prev|next|previous)$/i;
// A pager's words in its class or aria-label (lower-cased), for a pager that shows no text of its own.
export var PAGER_CLUE_RE = /prev|next|previous/;
export var YEAR_TEXT_RE = /^((?:19|20)\d{2})\s*年?$/;
export var YEAR_MONTH_HEAD_RE = /^((?:19|20)\d{2})(?:年(\d{1,2})月|[-/.](\d{1,2}))$/;
export var YEAR_STEP_RE = /super|d-arrow|double|fast|«|»|上一年|下一年|前一年|后一年|prev-year|next-year|decade/;
export var BACK_RE = /prev|left|«|‹|上一|前一/;
export var FWD_RE = /next|right|»|›|下一|后一/;
export var PANEL_CLASS_RE = /panel|Panel|popup|Popup|dropdown|Dropdown|picker|Picker/;
export var DATE_REF_SEGS = ['start', 'end', 'date', 'birth', 'graduation', 'grad_date'];
export var SHOWN_DATE_RE = /\d{4}\s*[-/.年]\s*\d{1,2}(?:\s*[-/.月]\s*\d{1,2}日?|月)?/;
// The first date a control shows, by its parts: year and month, and a day only when one follows
// the month (the 20 of a range's second year, 2019-09 - 2023-06, is no day).
export var FIRST_DATE_RE = /(\d{4})\s*[-/.年]\s*(\d{1,2})(?!\d)(?:\s*[-/.月]\s*(\d{1,2})(?!\d))?/;
export var WHOLE_DATE_WORD_RE = /日期|生日/g;
export var SINGLE_PART_PH_RE = /^\s*[年月日]\s*$/;

export var DWAIT = { panel: 260, pager: 250, typed: 300, part: 150, clearBtn: 200, clearSet: 100, cellAfter: 300, settleMax: 1000, settlePoll: 60 };
// One box for both ends of a range: a placeholder naming both ends, or a picker holding a range panel.
export var RANGE_PH_RE = /(?:开始|起始).*(?:结束|截止)|起止|start.*end/i;
export var RANGE_SEP_RE = /[^-~～至]+?(\s*[-~～至]\s*)\S/;
export var PICKER_BOX_SEL = '[class*="picker"],[class*="Picker"],[class*="date-editor"],[class*="dateEditor"]';
export var DATE_ROOT_SEL = '[class*="date-picker"],[class*="datepicker"],[class*="DatePicker"]';
export var ONE_BOX_RANGE_SEL = '[class*="with-range"],[class*="range-picker"],[class*="daterange"]';
export var RANGE_ONE_END = '日期范围框只填一端会被丢掉（档案没有起止两个日期），请手动选';
// A picker's column: a class word ending in column (van-picker-column), not its items
// (van-picker-column__item) nor the row of columns (van-picker__columns).
export var COLUMN_WORD_RE = /(?:^|[-_])column$/i;
export var PANEL_CANCEL_RE = /^(?:取消|cancel)$/i;
export var NO_DAY_REASON = '面板要选到日，档案只有年月（不编造日）';
export var NO_MONTH_REASON = '面板要选到月，档案只有年份（不编造月）';
export var PANEL_MAX_CLICKS = 40;
// A picker panel known by what it shows holds at least a month table's cells.
export var CALENDAR_MIN_CELLS = 10;
export var PANEL_STUCK = 3;
export var GENERIC_TRIES = 20;
export var GENERIC_PAGES = 15;

// ---- Date bounds and words in a panel -------------------------------------------------------------
// The start of a range in a profile entry; its end is the same reference with .end.
export var RANGE_START_REF_RE = /\.start$/;
// A year a panel shows in its head or body.
export var PANEL_YEAR_RE = /(?:19|20)\d{2}/;
// A pager found by its look alone goes back when its text, class or label says so.
export var GENERIC_BACK_RE = /‹|«|上一页|prev|previous/i;
// A pager found by its look alone shows a sign or a short word at most this long.
export var GENERIC_PAGER_TEXT_MAX = 6;
// An option's picker column is at most COLUMN_CLIMB levels above it (item, its wrappers, column).
export var COLUMN_CLIMB = 6;
// A panel's state is told apart by its view, heads and its first SIG_CELLS cells.
export var SIG_CELLS = 3;
// A panel's cells show short texts (1, 2024, 十二月, 2024年); its heads are a little longer
// (2024年 12月); its pagers a sign or two.
export var CELL_TEXT_MAX = 8;
export var HEAD_TEXT_MAX = 12;
export var PAGER_TEXT_MAX = 4;
// A panel's view by its cells: a year list shows at least YEAR_VIEW_MIN years, a month list at
// least MONTH_VIEW_MIN of the 12 months, a calendar at least MONTH_DAYS_MIN day numbers from 1 to
// DAY_MAX (a month's run of days is as long as the shortest month or it is not one).
export var YEAR_VIEW_MIN = 6;
export var MONTH_VIEW_MIN = 10;
export var MONTHS_IN_YEAR = 12;
export var MONTH_DAYS_MIN = 28;
export var DAY_MAX = 31;
export var DAY_NUM_RE = /^\d{1,2}$/;
// Ant Design marks its cells, and those of the month shown; a cell of its outside that mark is out.
export var ANT_CELL_RE = /ant-picker-cell/;
export var ANT_IN_VIEW_RE = /ant-picker-cell-in-view/;
export var ANT_IN_VIEW_SEL = '.ant-picker-cell-in-view';
// A lone number from this year on is a year, below it a month.
export var BARE_YEAR_MIN = 1900;
// A clear button told by a class word with clear in it, or, when every such word is a layout
// helper's, by its label or its icon's class.
export var CLEAR_WORD_RE = /clear/i;
export var CLEAR_LABEL_RE = /clear|清/i;
export var CLEAR_ICON_RE = /close-circle/;
// The control's own block, where its clear button lies, reaches CLEAR_BLOCK_CLIMB levels at most.
export var CLEAR_BLOCK_CLIMB = 6;

export function numsOf(s) { return (txt(s).match(/\d+/g) || []).map(Number); }
