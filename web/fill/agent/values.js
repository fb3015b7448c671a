import { normText, txt } from '../shared/text.js';
import { cnNumber } from '../shared/cn-numerals.js';
import {
  CN_MONTH_START_RE, EN_MONTHS, MONEY_UNIT, MONEY_WORD_RE, MONTH_VIEW_MIN, MONTH_WORD_RE, MULTI_KINDS, NO_BUCKET_RE,
  SHARE_RE,
} from './tables.js';
import { AGENT_REASON } from './reasons.js';

// ---- Text helpers -----------------------------------------------------------------------------

export function isText(v) { return typeof v === 'string'; }
export function isMulti(kind) { return MULTI_KINDS.indexOf(kind) >= 0; }

// ---- Quantities and buckets -------------------------------------------------------------------

function round2(x) { return Math.round((x + (x >= 0 ? 1 : -1) * 1e-9) * 100) / 100; }
function near(a, b) { return Math.abs(a - b) < 1e-9; }
function unitOf(u) { return u ? MONEY_UNIT[u.toLowerCase()] || 1 : 1; }

export function parseQuantity(v) {
  var s = txt(v).trim().normalize('NFKC').replace(/,/g, '');
  if (!s) return null;
  var f = /(\d+(?:\.\d+)?)\s*\/\s*(\d+(?:\.\d+)?)/.exec(s);
  if (f) {
    var total = Number(f[2]);
    if (!total) return null;
    return { num: round2(Number(f[1]) / total * 100), pct: true };
  }
  var m = /(\d+(?:\.\d+)?)\s*(万|千|k)?/i.exec(s);
  if (!m) return null;
  var pct = SHARE_RE.test(s);
  return { num: Number(m[1]) * unitOf(m[2]), pct: pct };
}

var N = '(\\d+(?:\\.\\d+)?)';
var U = '(万|千|k)?';
var D = '[-–—~～至到]+';
var BUCKET_FORMS = [
  [new RegExp('前' + N + '%'), function (m) { return { lo: 0, hi: +m[1], pct: true }; }],
  [new RegExp(N + '%' + D + N + '%'), function (m) { return { lo: +m[1], hi: +m[2], pct: true }; }],
  [new RegExp(N + '%以后|后' + N + '%'), function (m) { return { lo: +(m[1] || m[2]), hi: 100, pct: true }; }],
  [new RegExp(N + '%以下排名'), function (m) { return { lo: +m[1], hi: 100, pct: true }; }],
  [new RegExp(N + U + D + N + U), function (m) {
    var u = m[2] ? unitOf(m[2]) : unitOf(m[4]);
    return { lo: +m[1] * u, hi: +m[3] * u };
  }],
  // 元 may stand between the number and the open end (3000元以下).
  [new RegExp(N + U + '元?(?:及以上|以上|\\+)'), function (m) { return { lo: +m[1] * unitOf(m[2]), hi: Infinity, open: true }; }],
  [new RegExp(N + U + '元?(?:及以下|以下)'), function (m) { return { lo: 0, hi: +m[1] * unitOf(m[2]), open: true }; }],
  [new RegExp(N + '%'), function (m) { return { lo: +m[1], hi: +m[1], pct: true, point: true }; }],
  [new RegExp(N + '(万|千|k)'), function (m) { var n = +m[1] * unitOf(m[2]); return { lo: n, hi: n, point: true }; }],
  [new RegExp(N), function (m) { return { lo: +m[1], hi: +m[1], point: true }; }],
];

export function parseBucket(text) {
  var s = normText(text).replace(/,/g, '');
  if (!s || NO_BUCKET_RE.test(s)) return null;
  for (var i = 0; i < BUCKET_FORMS.length; i++) {
    var m = BUCKET_FORMS[i][0].exec(s);
    if (m) {
      var b = BUCKET_FORMS[i][1](m);
      return { lo: b.lo, hi: b.hi, pct: !!b.pct, point: !!b.point, open: !!b.open };
    }
  }
  return null;
}

// A value that is itself a range (8k-12k, 1-3万, 10%-20%, 前10%, 5万以上), or null for a single
// quantity. A range is never read by its first number: 8k-12k is no 8k.
function rangeValue(value) {
  var b = parseBucket(value);
  return b && !b.point ? b : null;
}

function bucketFits(b, money, pct) {
  return !!b && !(money && b.pct) && !(pct && !b.pct);
}

export function pickBucket(value, options) {
  var none = function (reason) { return { text: null, index: -1, exact: false, ambiguous: false, reason: reason }; };
  var opts = options || [];
  // An option that is the value itself beats every bucket.
  var nv = normText(value);
  for (var e = 0; nv && e < opts.length; e++) {
    if (normText(opts[e]) === nv) return { text: txt(opts[e]), index: e, exact: true, ambiguous: false, reason: 'exact' };
  }
  var money = MONEY_WORD_RE.test(txt(value));
  var range = rangeValue(value);
  if (range) return pickRangeBucket(range, money, opts, none);
  var q = parseQuantity(value);
  if (!q) return none(AGENT_REASON.VALUE_UNPARSED);
  var exact = null, hits = [];
  opts.forEach(function (t, i) {
    var b = parseBucket(t);
    if (!bucketFits(b, money, q.pct)) return;
    if (b.point) { if (near(b.lo, q.num) && !exact) exact = { text: txt(t), index: i }; return; }
    if (q.num >= b.lo - 1e-9 && q.num <= b.hi + 1e-9) hits.push({ text: txt(t), index: i, hi: b.hi });
  });
  if (exact) return { text: exact.text, index: exact.index, exact: true, ambiguous: false, reason: 'exact' };
  if (!hits.length) return none(AGENT_REASON.NO_BUCKET);
  if (hits.length === 1) return { text: hits[0].text, index: hits[0].index, exact: false, ambiguous: false, reason: 'contained' };
  var upper = hits.filter(function (h) { return near(h.hi, q.num); });
  var pick = upper.length ? upper[0] : hits.slice().sort(function (a, b) { return a.index - b.index; })[0];
  return { text: pick.text, index: pick.index, exact: false, ambiguous: true, reason: 'boundary' };
}

// A range value takes only a bucket that holds the whole range: the same bounds are exact, one
// wider bucket is contained. A bucket that holds only part of it (5k-8k for 8k-12k) is never
// taken, nor one of several that hold it (前20% and 前50% for 前15%: which one is the applicant's
// call).
function pickRangeBucket(range, money, opts, none) {
  var fitting = 0, same = null, holding = [];
  opts.forEach(function (t, i) {
    var b = parseBucket(t);
    if (!bucketFits(b, money, range.pct) || b.point) return;
    fitting++;
    if (b.lo > range.lo + 1e-9 || b.hi < range.hi - 1e-9) return;
    var hit = { text: txt(t), index: i };
    if (near(b.lo, range.lo) && (b.hi === range.hi || near(b.hi, range.hi))) same = same || hit;
    holding.push(hit);
  });
  if (same) return { text: same.text, index: same.index, exact: true, ambiguous: false, reason: 'exact' };
  if (holding.length > 1) return none(AGENT_REASON.RANGE_AMBIGUOUS);
  if (!holding.length) return none(fitting ? AGENT_REASON.RANGE_NOT_COVERED : AGENT_REASON.NO_BUCKET);
  return { text: holding[0].text, index: holding[0].index, exact: false, ambiguous: false, reason: 'contained' };
}

// ---- Multi-values and dates -------------------------------------------------------------------

// 和 separates only with blanks around it: 和平区 stays one place.
export function splitMulti(v) {
  if (Array.isArray(v)) {
    return v.map(function (x) { return txt(x).trim(); }).filter(Boolean);
  }
  var seen = {};
  return txt(v).split(/\s+和\s+|[、,，;；\/|\s]+/).map(function (x) { return x.trim(); }).filter(function (x) {
    if (!x || seen[x]) return false;
    seen[x] = true;
    return true;
  });
}

export function dateParts(text) {
  var s = txt(text).normalize('NFKC');
  var m = /(^|\D)(\d{4})\s*年\s*(\d{1,2})\s*月(?:\s*(\d{1,2})(?!\d)\s*日?)?/.exec(s) ||
    /(^|\D)(\d{4})\s*[-\/.]\s*(\d{1,2})(?!\d)(?:\s*[-\/.]\s*(\d{1,2})(?!\d))?/.exec(s);
  if (!m) return null;
  var out = { y: Number(m[2]), m: Number(m[3]) };
  if (m[4] != null) out.d = Number(m[4]);
  return out;
}

export function dateNumOf(text, part) {
  var s = txt(text).normalize('NFKC');
  var m;
  if (part === 'y') { m = /(?:19|20)\d{2}/.exec(s); return m ? Number(m[0]) : null; }
  if (part === 'd') { m = /(^|\D)(\d{1,2})(?!\d)/.exec(s); return m ? Number(m[2]) : null; }
  var n = normText(s);
  m = /^(\d{1,2})(?!\d)/.exec(n);
  if (m) return Number(m[1]);
  if ((m = CN_MONTH_START_RE.exec(n))) return cnNumber(m[1]);
  for (var j = 0; j < EN_MONTHS.length; j++) if (n.indexOf(EN_MONTHS[j]) === 0) return j + 1;
  return null;
}

export function dateExact(text, want) {
  var s = txt(text).normalize('NFKC').replace(/\s+/g, '').replace(/[年月日]/g, '');
  return /^\d+$/.test(s) && Number(s) === Number(want);
}

// A month view: ten or more options that read as months by a month word (3月, 三月, Mar), not as
// bare numbers (a day grid's 3 is no month).
export function monthView(options) {
  var n = 0;
  (options || []).forEach(function (o) {
    var t = normText(o.text);
    if (MONTH_WORD_RE.test(t) || EN_MONTHS.some(function (m) { return t.indexOf(m) === 0; })) n++;
  });
  return n >= MONTH_VIEW_MIN;
}
