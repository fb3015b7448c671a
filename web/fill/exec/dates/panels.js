import { arr, tight } from '../../shared/text.js';
import { cls, inUi, ownText, vis } from '../../shared/dom.js';
import { core } from '../dom.js';
import { allVisible, innermost, outermost } from '../runner/state.js';
import {
  ANT_CELL_RE, ANT_IN_VIEW_RE, ANT_IN_VIEW_SEL, BACK_RE, CALENDAR_MIN_CELLS, CELL_TEXT_MAX, DAY_MAX, DAY_NUM_RE, DCELL_SEL,
  DPANEL_SEL, DUNIT_SEL, D_OUT_RE, FWD_RE, HEAD_OUT_SEL, HEAD_SEL, HEAD_TEXT_MAX, MONTH_DAYS_MIN, MONTH_VIEW_MIN,
  MONTHS_IN_YEAR, PAGER_SEL, PAGER_TEXT_MAX, YEAR_MONTH_HEAD_RE, YEAR_STEP_RE, YEAR_TEXT_RE, YEAR_VIEW_MIN,
} from '../tables/dates.js';

// ---- Panels -------------------------------------------------------------------------------------

// The open date panels: those of the known libraries by their classes, and any other picker's by
// what it shows: a child of the body (where picker scripts mount their panels) outside the
// control, whose cells make a calendar, a month table or a year table.
export function datePanels(near) {
  var list = outermost(allVisible(DPANEL_SEL).filter(function (p) { return !(near && near.contains(p)); }));
  list = list.concat(calendarRoots(near));
  if (list.length > 1 && near) {
    var r = near.getBoundingClientRect();
    var dist = function (p) { var b = p.getBoundingClientRect(); return Math.abs(b.top - r.bottom) + Math.abs(b.left - r.left); };
    list.sort(function (a, b) { return dist(a) - dist(b); });
  }
  return list;
}

function calendarRoots(near) {
  return arr(document.body ? document.body.children : []).filter(function (c) {
    if (inUi(c) || (near && c.contains(near)) || c.matches(DPANEL_SEL) || c.querySelector(DPANEL_SEL)) return false;
    return c.querySelectorAll(DCELL_SEL).length >= CALENDAR_MIN_CELLS && vis(c) && !!panelView(c);
  });
}

function leafOf(e) {
  var t = ownText(e);
  for (;;) {
    var next = arr(e.children).filter(function (c) { return vis(c) && ownText(c) === t; })[0];
    if (!next) return e;
    e = next;
  }
}

export function panelCells(unit) {
  var list = arr(unit.querySelectorAll(DCELL_SEL)).filter(function (c) {
    if (!vis(c)) return false;
    var n = ownText(c).length;
    return n >= 1 && n <= CELL_TEXT_MAX;
  });
  list = list.filter(function (c) {
    var t = ownText(c);
    return !list.some(function (o) { return o !== c && c.contains(o) && ownText(o) === t; });
  });
  return list.map(leafOf);
}

export function cellOut(cell, unit) {
  for (var a = cell; a && a !== unit.parentElement; a = a.parentElement) {
    if (D_OUT_RE.test(cls(a)) || (a.getAttribute && a.getAttribute('aria-disabled') === 'true')) return true;
    if (a === unit) break;
  }
  var ant = cell.closest('td,.ant-picker-cell');
  if (ant && ANT_CELL_RE.test(cls(ant)) && unit.querySelector(ANT_IN_VIEW_SEL) &&
    !ANT_IN_VIEW_RE.test(cls(ant))) return true;
  return false;
}

export function panelView(unit) {
  var texts = panelCells(unit).map(function (c) { return tight(ownText(c)); });
  if (texts.filter(function (t) { return YEAR_TEXT_RE.test(t); }).length >= YEAR_VIEW_MIN) return 'year';
  if (texts.filter(function (t) { return DAY_NUM_RE.test(t) && +t >= 1 && +t <= DAY_MAX; }).length >= MONTH_DAYS_MIN) return 'day';
  var months = texts.filter(function (t) {
    for (var m = 1; m <= MONTHS_IN_YEAR; m++) if (core().dateNumEquiv(m, 'm', t)) return true;
    return false;
  });
  return months.length >= MONTH_VIEW_MIN ? 'month' : '';
}

export function monthOf(t) {
  for (var m = 1; m <= MONTHS_IN_YEAR; m++) if (core().dateNumEquiv(m, 'm', t)) return m;
  return null;
}

export function panelHeads(unit) {
  var h = { yearEl: null, year: null, monthEl: null, month: null };
  arr(unit.querySelectorAll(HEAD_SEL)).forEach(function (e) {
    if (e.children.length || !vis(e) || e.closest(HEAD_OUT_SEL) || e.matches(DCELL_SEL)) return;
    var t = tight(ownText(e));
    if (t.length < 1 || t.length > HEAD_TEXT_MAX) return;
    var m;
    if (!h.yearEl && (m = YEAR_TEXT_RE.exec(t))) { h.yearEl = e; h.year = +m[1]; return; }
    if (!h.yearEl && (m = YEAR_MONTH_HEAD_RE.exec(t))) {
      h.yearEl = h.monthEl = e; h.year = +m[1]; h.month = +(m[2] || m[3]);
      return;
    }
    if (!h.monthEl) { var mo = monthOf(t); if (mo) { h.monthEl = e; h.month = mo; } }
  });
  return h;
}

export function panelPager(unit, dir, dbl) {
  var hits = arr(unit.querySelectorAll(PAGER_SEL)).filter(function (e) {
    if (!vis(e) || e.closest('td') || ownText(e).length > PAGER_TEXT_MAX) return false;
    var s = [cls(e), e.getAttribute('aria-label') || '', e.getAttribute('title') || '', ownText(e)].join(' ').toLowerCase();
    var yearStep = YEAR_STEP_RE.test(s);
    if (!(dir < 0 ? BACK_RE : FWD_RE).test(s)) return false;
    return dbl ? yearStep : !yearStep;
  });
  return innermost(hits)[0] || null;
}

export function unitsOf(panel) {
  return innermost(allVisible(DUNIT_SEL, panel).filter(function (u) { return panelCells(u).length > 0; }));
}

export function pickUnit(panel, year) {
  var units = unitsOf(panel);
  if (units.length < 2) return panel;
  return units.filter(function (u) { return panelHeads(u).year === year; })[0] || units[0];
}

// The cells of the shown month in a calendar: from its 1 to its last day. The days of the months
// before and after that some calendars fill their first and last rows with are left out even
// when no class marks them.
export function monthRun(cells) {
  var nums = cells.map(function (c) { var t = tight(ownText(c)); return DAY_NUM_RE.test(t) ? +t : null; });
  var from = nums.indexOf(1);
  if (from < 0) return cells;
  var to = from;
  while (to + 1 < nums.length && nums[to + 1] === nums[to] + 1) to++;
  return to - from + 1 >= MONTH_DAYS_MIN ? cells.slice(from, to + 1) : cells;
}

export function cellFor(cells, part, n) {
  return cells.filter(function (c) { return core().dateNumEquiv(n, part, tight(ownText(c))); })[0] || null;
}
