import { tight } from '../../shared/text.js';
import { isSubmitLike } from '../../shared/submit-like.js';
import { ownText, settleUntil } from '../../shared/dom.js';
import { describe } from '../dom.js';
import { BUTTON_LIKE_SEL, PANEL_CONFIRM_RE, WAIT } from '../tables/runner.js';
import { allVisible } from '../runner/state.js';
import { panelClick } from '../runner/input.js';
import { nativeClickClean } from '../runner/native.js';
import { changeProbe } from '../runner/readback.js';
import { untilStill } from '../runner/pace.js';
import {
  DWAIT, MONTH_VIEW_MIN, NO_DAY_REASON, PANEL_MAX_CLICKS, PANEL_STUCK, SIG_CELLS, YEAR_TEXT_RE,
} from '../tables/dates.js';
import {
  cellFor, cellOut, datePanels, monthOf, monthRun, panelCells, panelHeads, panelPager, panelView, pickUnit,
} from './panels.js';

// ---- Panel pick ---------------------------------------------------------------------------------

// What the loop reads of a panel to tell one state from the next: its view, the year and month
// its heads show and its first cells. '' when no panel is open.
function unitSig(view, heads, cells) {
  return [view, heads.year, heads.month].concat(cells.slice(0, SIG_CELLS).map(ownText)).join('|');
}

function panelSig(el, want) {
  var panel = datePanels(el)[0];
  if (!panel) return '';
  var unit = pickUnit(panel, want.y);
  return unitSig(panelView(unit), panelHeads(unit), panelCells(unit));
}

// A click's answer seen: the panel now reads otherwise than before (another view, year, month or
// page of cells) or has closed.
function turned(el, want, before) {
  return function () { return panelSig(el, want) !== before; };
}

// The wait after a click: until the panel reads otherwise (or has closed), and then until its
// redraw has come to an end, as a picker may draw its heads first and its cells a frame or two
// later, or empty its table before it fills it again: a panel read halfway offers the cells of
// the month before. A click the panel does not answer ends at DWAIT.panel.
async function panelAnswer(el, answered) {
  var t0 = Date.now();
  var r = await settleUntil(answered, WAIT.quiet, DWAIT.panel, true);
  var panel = r.how === 'met' && datePanels(el)[0];
  if (panel) await untilStill(function () { return [panel]; }, Math.max(WAIT.quiet, DWAIT.panel - (Date.now() - t0)));
}

export function panelPick(el, nums, parts) {
  var want = { y: null, m: null, d: null };
  parts.forEach(function (p, i) { want[p] = nums[i]; });
  if (want.y == null) return Promise.resolve(null);
  var first = datePanels(el)[0];
  if (!first || !panelView(pickUnit(first, want.y))) return Promise.resolve(null);
  return panelLoop(el, want);
}

async function panelLoop(el, want) {
  var st = { method: 'js', clicks: 0, year: false, month: want.m == null, noYearView: false, stuck: 0, sig: '' };
  var done = function (ok, reason, extra) {
    return Object.assign({ ok: ok, method: st.method, reason: ok ? '' : reason, cleared: false, steps: st.clicks, closed: false }, extra || {});
  };
  // probe: a click that only tests whether the element reacts (a year head that may be plain
  // text); when nothing changed, no trusted click follows, the next pass pages instead.
  var click = async function (e, probe) {
    st.clicks++;
    var stop = changeProbe();
    var sent = false;
    var allow = { panel: datePanels(el)[0] || true };
    // The settle watches from before the click: a picker that redraws inside its click handler
    // has answered by the time the click returns. A panel that shows another view, year or page
    // of cells, or has closed, gave its answer: the loop reads it once that redraw is drawn to
    // its end rather than after a quiet window of the whole page (the stuck count still guards).
    var answered = turned(el, want, panelSig(el, want));
    var settled = panelAnswer(el, answered);
    try { sent = panelClick(e, allow); } catch (err) { sent = true; }
    await settled;
    if (stop() || !sent || probe) return;
    settled = panelAnswer(el, answered);
    var n = await nativeClickClean(e, allow);
    if (n.ok) st.method = 'native';
    await settled;
  };
  // A picker that keeps a pick only once its own 确定 is pressed (date-time pickers, pickers of
  // application systems): pressed when the panel is still open after the last pick.
  var confirmPick = async function () {
    var still = datePanels(el)[0];
    var ok = still && allVisible(BUTTON_LIKE_SEL + ',span,div', still).filter(function (b) {
      return !b.children.length && PANEL_CONFIRM_RE.test(tight(ownText(b))) && !isSubmitLike(describe(b));
    })[0];
    if (ok) await click(ok);
  };
  var pageBy = async function (unit, panel, dir, order) {
    for (var i = 0; i < order.length; i++) {
      var p = panelPager(order[i][0] === 'u' ? unit : panel, dir, order[i][1] === 'y');
      if (p) { await click(p); return true; }
    }
    return false;
  };
  // Clicks the wanted month: the result to answer, or null when a day is still to pick.
  var pickMonth = async function (monthCells) {
    var c = cellFor(monthCells, 'm', want.m);
    if (!c) return done(false, '月表里找不到 ' + want.m + ' 月');
    await click(c);
    st.month = true;
    if (want.d != null) return null;
    // A month table that was only the way to a calendar (iView's date panels): the control
    // wants a day, and none is made up.
    var after = datePanels(el)[0];
    if (after && panelView(pickUnit(after, want.y)) === 'day') return done(false, NO_DAY_REASON);
    await confirmPick();
    return done(true);
  };
  while (st.clicks < PANEL_MAX_CLICKS) {
    var panel = datePanels(el)[0];
    if (!panel) return done(st.year && st.month, '日期面板没选完就关上了', { closed: true });
    var unit = pickUnit(panel, want.y);
    var view = panelView(unit);
    var heads = panelHeads(unit);
    var cells = panelCells(unit);
    var sig = unitSig(view, heads, cells);
    st.stuck = sig === st.sig ? st.stuck + 1 : 0;
    st.sig = sig;
    if (st.stuck >= PANEL_STUCK) return done(false, '日期面板点了没反应');
    var live = cells.filter(function (c) { return !cellOut(c, unit); });
    if (view === 'day') live = monthRun(live);
    var monthCells = live.filter(function (c) { return monthOf(tight(ownText(c))) != null; });
    var cell;
    var res;
    if (view === 'year' && st.year && want.m != null && monthCells.length >= MONTH_VIEW_MIN) {
      if ((res = await pickMonth(monthCells))) return res;
      continue;
    }
    if (view === 'year') {
      cell = cellFor(live, 'y', want.y);
      if (cell) {
        await click(cell);
        st.year = true;
        if (want.m == null) { await confirmPick(); return done(true); }
        continue;
      }
      var years = live.map(function (c) { var m = YEAR_TEXT_RE.exec(tight(ownText(c))); return m ? +m[1] : null; })
        .filter(function (y) { return y != null; });
      if (!years.length) return done(false, '年表读不出年份');
      var dir = want.y < Math.min.apply(null, years) ? -1 : 1;
      if (!(await pageBy(unit, panel, dir, ['uy', 'um', 'py', 'pm']))) return done(false, '年表翻页按钮没找到');
      continue;
    }
    if ((view === 'month' || view === 'day') && !st.year) {
      if (heads.year === want.y) st.year = true;
      else if (heads.yearEl && !st.noYearView) {
        await click(heads.yearEl, true);
        var p2 = datePanels(el)[0];
        var v2 = p2 ? panelView(pickUnit(p2, want.y)) : '';
        // A head that led from the calendar to the month table leads on to the years next pass.
        if (v2 !== 'year' && !(view === 'day' && v2 === 'month')) st.noYearView = true;
        continue;
      } else if (heads.year != null) {
        var d2 = want.y < heads.year ? -1 : 1;
        var order = view === 'month' ? ['uy', 'py', 'um', 'pm'] : ['uy', 'py'];
        if (!(await pageBy(unit, panel, d2, order))) return done(false, '找不到切年的入口');
        continue;
      } else return done(false, '面板表头读不出年份');
    }
    if ((view === 'month' || view === 'day') && heads.year != null && heads.year !== want.y) {
      st.year = false;
      continue;
    }
    if (view === 'month') {
      // A year-only value on a control that wants a month: no month is made up.
      if (want.m == null) return done(false, '面板要选到月，档案只有年份（不编造月）');
      if ((res = await pickMonth(monthCells))) return res;
      continue;
    }
    if (view === 'day') {
      if (want.m != null && heads.month !== want.m) {
        if (heads.monthEl && heads.monthEl !== heads.yearEl) { await click(heads.monthEl); continue; }
        if (heads.month == null) return done(false, '日历表头读不出月份');
        if (!(await pageBy(unit, panel, want.m < heads.month ? -1 : 1, ['um', 'pm']))) return done(false, '找不到翻月按钮');
        continue;
      }
      st.month = true;
      if (want.d == null) return done(false, NO_DAY_REASON);
      cell = cellFor(live, 'd', want.d);
      if (!cell) return done(false, '日历里找不到 ' + want.d + ' 日');
      await click(cell);
      await confirmPick();
      return done(true);
    }
    return done(false, '认不出日期面板当前视图');
  }
  return done(false, '日期面板步数用完');
}
