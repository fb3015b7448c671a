import { HINT_PREFIX } from '../shared/profile-marks.js';
import { DEGREE_RANK, EDU_KEYS } from './tables.js';

// ---- Profile intake ---------------------------------------------------------------------------

// Drops every object member whose value is a hint text, at any depth (inside arrays too).
function dropHints(v) {
  if (Array.isArray(v)) return v.map(dropHints);
  if (!isObject(v)) return v;
  var out = {};
  Object.keys(v).forEach(function (k) {
    var x = v[k];
    if (typeof x === 'string' && x.indexOf(HINT_PREFIX) === 0) return;
    out[k] = dropHints(x);
  });
  return out;
}

function degreeRank(d) {
  var t = typeof d === 'string' ? d.trim() : '';
  return Object.prototype.hasOwnProperty.call(DEGREE_RANK, t) ? DEGREE_RANK[t] : 0;
}

/** Flat keys from the profile editor's blocks; explicit flat values always win. */
function deriveFromBlocks(raw) {
  var clean = dropHints(raw);
  var p = Object.assign({}, clean);
  if (Array.isArray(p.education)) {
    var best = null, bestRank = -1;
    p.education.forEach(function (e) {
      if (!isObject(e) || Array.isArray(e)) return;
      var r = degreeRank(e.degree);
      if (r > bestRank) { best = e; bestRank = r; }
    });
    if (best) EDU_KEYS.forEach(function (k) { if (isEmpty(p[k]) && !isEmpty(best[k])) p[k] = best[k]; });
  }
  if (Array.isArray(p.english)) {
    var en = p.english.find(function (e) { return isObject(e) && !isEmpty(e.type); });
    if (en) {
      if (isEmpty(p.english_level)) p.english_level = en.type;
      if (isEmpty(p.english_score) && !isEmpty(en.score)) p.english_score = en.score;
    }
  }
  if (isEmpty(p.internship) && Array.isArray(p.internships)) {
    var text = p.internships.map(function (it) {
      if (!isObject(it)) return '';
      return [it.company, it.role].filter(function (x) { return !isEmpty(x); }).join(' · ');
    }).filter(Boolean).join('；');
    if (text) p.internship = text;
  }
  return p;
}

// The profile of the latest hand-over, kept here: the page global __zorvelProfile is published for
// readers outside the bundle, but read back it could be a page element named after it.
var handedOver;
export function setProfile(arg) {
  handedOver = isObject(arg) ? deriveFromBlocks(arg) : {};
  window.__zorvelProfile = handedOver;
}
export function currentProfile() { return handedOver; }

export function isObject(v) { return v !== null && typeof v === 'object'; }

export function isEmpty(v) { return v == null || (typeof v === 'string' && v.trim() === ''); }
