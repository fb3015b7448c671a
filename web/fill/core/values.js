import { txt } from '../shared/text.js';
import { cnNumber } from '../shared/cn-numerals.js';
import {
  CN_DAY_TEXT_RE, CN_MONTH_TEXT_RE, DATE_FORMATS, DATE_PARSE_RE, DATE_TOKEN_RE, DATE_VALUE_RE, EN_MONTHS, MONTH_ABBR,
  DATE_TRANSFORM, LAST_DAY, LAST_MONTH, YEAR_OPTION_FLOOR,
} from './tables/value-tables.js';
import { MONTH_OPTION_RE, YEAR_OPTION_RE } from './tables/plan-tables.js';
import { own, pad2 } from './basics.js';

// ---------------------------------------------------------------------------------------
// Values, option matching, validation
// ---------------------------------------------------------------------------------------

export function isDateValue(v) { return DATE_VALUE_RE.test(txt(v)); }

export function formatDate(value, fmt) {
  if (DATE_FORMATS.indexOf(fmt) < 0) return null;
  var m = DATE_PARSE_RE.exec(txt(value));
  if (!m) return null;
  var y = m[1], mo = Number(m[2]), d = m[3] === undefined ? null : Number(m[3]);
  if (mo < 1 || mo > LAST_MONTH || (d !== null && (d < 1 || d > LAST_DAY))) return null;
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

export function mappedValue(action, resolved) {
  var tr = txt(action && action.transform);
  if (tr.indexOf(DATE_TRANSFORM) === 0) return formatDate(resolved, tr.slice(DATE_TRANSFORM.length));
  return txt(resolved);
}

export function dateNumEquiv(num, part, text) {
  var t = txt(text).trim().toLowerCase().replace(/\s+/g, '');
  if (!t || num === null || num === '' || typeof num === 'boolean') return false;
  var n = Number(num);
  if (!Number.isFinite(n) || n < 0) return false;
  var m, got = null;
  if (part === 'y') {
    if ((m = YEAR_OPTION_RE.exec(t))) got = Number(m[1]);
  } else if (part === 'm') {
    if ((m = MONTH_OPTION_RE.exec(t))) got = Number(m[1]);
    else if ((m = CN_MONTH_TEXT_RE.exec(t))) got = cnNumber(m[1]);
    else if (/^[a-z]+$/.test(t) && own(EN_MONTHS, t)) got = EN_MONTHS[t];
  } else if (part === 'd') {
    if ((m = /^(\d{1,2})[日号]?$/.exec(t))) got = Number(m[1]);
    else if ((m = CN_DAY_TEXT_RE.exec(t))) got = cnNumber(m[1]);
  }
  return got !== null && got === n;
}

function numbersOf(s) { return (txt(s).match(/\d+/g) || []).map(Number); }

export function matchDateOption(value, options) {
  var nums = numbersOf(value);
  if (!nums.length || !Array.isArray(options) || !options.length) return null;
  for (var i = 0; i < options.length; i++) {
    var on = numbersOf(options[i]);
    if (!on.length) continue;
    if (on.length === nums.length && on.every(function (x, k) { return x === nums[k]; })) return options[i];
    if (on.length === 1 && nums.length > 1 && on[0] === nums[0] && nums[0] >= YEAR_OPTION_FLOOR) return options[i];
  }
  return null;
}
