import { txt } from '../shared/text.js';
import { DERIVED_MARK, isHint } from '../shared/profile-marks.js';
import { C } from './head.js';
import { foldText } from '../shared/leak-check.js';
import { CUSTOM_MAX, DATE_TYPE_RE, ENUMS, LONG_TEXT_MIN, PROFILE_DEPTH } from './tables.js';

// ---------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------

export function own(o, k) { return o != null && typeof o === 'object' && Object.prototype.hasOwnProperty.call(o, k); }
export function isObj(v) { return v != null && typeof v === 'object' && !Array.isArray(v); }
export function leafPresent(v) {
  if (typeof v === 'number') return isFinite(v);
  return typeof v === 'string' && v.trim() !== '' && !isHint(v);
}

export function typeOf(key, v) {
  if (own(ENUMS, key)) return 'enum:' + key;
  var t = txt(v).trim();
  if (DATE_TYPE_RE.test(t)) return 'date';
  return t.length > LONG_TEXT_MIN ? 'longtext' : 'text';
}

export function validCustom(profile) {
  return C.customEntries(profile).slice(0, CUSTOM_MAX);
}

export function profileKeys(dp) {
  var keys = Object.keys(dp || {});
  var mark = dp && dp[DERIVED_MARK];
  if (isObj(mark)) Object.keys(mark).forEach(function (k) { if (keys.indexOf(k) < 0) keys.push(k); });
  return keys;
}

// Every value text of the profile, longest first: arrays item by item, numbers as text, derived
// values too. Enumerated keys hold public vocabulary and custom names are labels: both stay out.
export function profileValues(profile) {
  var dp = C.deriveProfile(isObj(profile) ? profile : {});
  var seen = {}, out = [];
  function add(v) {
    var t = txt(v).trim();
    if (t.length < 2 || own(seen, t)) return;
    seen[t] = true;
    out.push(t);
  }
  function walk(v, key, depth) {
    if (depth > PROFILE_DEPTH || v == null) return;
    if (Array.isArray(v)) { v.forEach(function (x) { walk(x, key, depth + 1); }); return; }
    if (typeof v === 'object') {
      Object.keys(v).forEach(function (k) { walk(v[k], k, depth + 1); });
      return;
    }
    if (own(ENUMS, key)) return;
    if (typeof v === 'string' || typeof v === 'number') add(v);
  }
  profileKeys(dp).forEach(function (k) {
    if (k === 'custom') return;
    walk(dp[k], k, 0);
  });
  validCustom(dp).forEach(function (e) { walk(e.value, 'value', 1); });
  // A value's parts also name the applicant: the items of a value joined with 、 or commas, an ID
  // number's birth date, a phone without its country code, an e-mail's local part.
  out.slice().forEach(function (t) {
    var parts = t.split(/[、，,；;]/);
    if (parts.length > 1) parts.forEach(add);
    var id = /^\d{6}(\d{8})\d{3}[\dXx]$/.exec(t);
    if (id) add(id[1]);
    var mail = /^([^@\s]{3,})@/.exec(t);
    if (mail) add(mail[1]);
    var phone = /^(?:\+?86|0086)[\s-]*(1[3-9]\d{9})$/.exec(t.replace(/[\s-]/g, ''));
    if (phone) add(phone[1]);
  });
  var norms = {};
  return out.filter(function (t) {
    var n = foldText(t);
    if (n.length < 2 || own(norms, n)) return false;
    norms[n] = true;
    return true;
  }).sort(function (a, b) { return foldText(b).length - foldText(a).length; });
}
