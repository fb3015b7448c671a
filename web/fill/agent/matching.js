import { normText, txt } from '../shared/text.js';
import { ADMIN_SUFFIXES, BRACKETED_RE, CAMPUS_RE, LATIN_RE } from './tables.js';
import { dateNumOf, splitMulti } from './values.js';

// ---- Option matching --------------------------------------------------------------------------

function allowSuffix(rest) {
  if (!rest) return false;
  if (BRACKETED_RE.test(rest)) return true;
  if (LATIN_RE.test(rest)) return true;
  if (ADMIN_SUFFIXES.indexOf(rest) >= 0) return true;
  return CAMPUS_RE.test(rest);
}

export function optionMatches(kind, wanted, option) {
  if (kind === 'y' || kind === 'm' || kind === 'd') {
    var n = dateNumOf(option, kind);
    return n != null && wanted != null && txt(wanted) !== '' && n === Number(wanted);
  }
  var a = normText(wanted), b = normText(option);
  if (!a || !b) return false;
  if (a === b) return true;
  return b.indexOf(a) === 0 && allowSuffix(b.slice(a.length));
}

// The options matching a wanted text; exact equality wins over suffix matches. Two suffix matches
// that differ (示例大学（北京） and 示例大学（华东）) name different places: ambiguous, pick none.
export function textMatchesIn(wanted, texts) {
  var a = normText(wanted);
  var exact = [], suffix = [];
  texts.forEach(function (t, i) {
    if (!optionMatches('text', wanted, t)) return;
    (normText(t) === a ? exact : suffix).push(i);
  });
  if (exact.length) return { index: exact[0], exact: true, ambiguous: false };
  var kinds = {};
  suffix.forEach(function (i) { kinds[normText(texts[i])] = true; });
  if (Object.keys(kinds).length > 1) return { index: -1, exact: false, ambiguous: true };
  return suffix.length ? { index: suffix[0], exact: false, ambiguous: false } : { index: -1, exact: false, ambiguous: false };
}

function valueItems(task) {
  var out = splitMulti(task && task.value);
  var whole = Array.isArray(task && task.value) ? '' : txt(task && task.value).trim();
  if (whole && out.indexOf(whole) < 0) out.push(whole);
  return out;
}

export function prefixOther(task, option) {
  var o = normText(option);
  if (!o) return false;
  return valueItems(task).some(function (item) {
    var w = normText(item);
    if (!w || w === o) return false;
    if (o.indexOf(w) === 0 && !allowSuffix(o.slice(w.length))) return true;
    return w.indexOf(o) === 0 && ADMIN_SUFFIXES.indexOf(w.slice(o.length)) < 0;
  });
}
