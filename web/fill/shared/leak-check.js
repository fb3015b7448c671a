import { normText, txt } from './text.js';

// ---- Leak checks ------------------------------------------------------------------------------
// The last look at what an AI request is about to carry out of the page: no profile value may be
// in it, but for the goal a step request carries by design.

// Text as the leak checks compare it: compatibility forms folded (full-width digits and letters),
// case folded, every blank and joining sign removed (310-012 and 310 012 are the same number).
export var FOLD_RE = /[\s\-._\/()（）+·—–]+/g;
export function foldText(s) { return txt(s).normalize('NFKC').toLowerCase().replace(FOLD_RE, ''); }

// Members whose texts the bundle makes itself (refs, keys, kinds, formats, the fingerprint, the
// host): they are not page or profile text and would only give false alarms on short values.
var STRUCT_MEMBERS = { op: 1, host: 1, fp: 1, ref: 1, kind: 1, after: 1, add: 1, src: 1, fmt: 1, list: 1, model: 1 };
var TYPE_TEXT_RE = /^(?:text|date|longtext|enum:[a-z][a-z0-9_]*)$/;

// The first profile value found (normalised) in the texts of a payload about to leave the page,
// or '' when there is none. Every text is checked on its own; the schema's vocabularies are public.
export function leakCheck(payload, values) {
  var norms = (values || []).map(foldText).filter(function (n) { return n.length >= 2; });
  if (!norms.length) return '';
  var texts = [];
  function walk(v, member, inSchema, depth) {
    if (depth > 12 || v == null) return;
    if (typeof v === 'string') {
      if (Object.prototype.hasOwnProperty.call(STRUCT_MEMBERS, member)) return;
      if (inSchema && TYPE_TEXT_RE.test(v)) return;
      texts.push(foldText(v));
      return;
    }
    if (typeof v !== 'object') return;
    if (Array.isArray(v)) { v.forEach(function (x) { walk(x, member, inSchema, depth + 1); }); return; }
    Object.keys(v).forEach(function (k) {
      if (inSchema && member === 'schema' && k === 'enums') return;
      texts.push(foldText(k));
      walk(v[k], k, inSchema || k === 'schema', depth + 1);
    });
  }
  walk(payload, '', false, 0);
  var repr = '';
  for (var i = 0; i < norms.length; i++) {
    for (var j = 0; j < texts.length; j++) {
      if (texts[j].indexOf(norms[i]) >= 0) { repr = norms[i]; break; }
    }
    if (repr) break;
  }
  return repr;
}

// The profile values the leak check of a step request looks for: all but those of the request's
// own goal (its value, items and the items done), which the step carries by design.
export function stepLeakValues(values, payload) {
  var g = payload && payload.goal;
  if (!g) return values;
  var own = [g.value].concat(g.items || [], g.done || []).filter(function (v) { return typeof v === 'string'; }).map(normText).filter(Boolean);
  return (values || []).filter(function (v) {
    var n = normText(v).replace(/[\-._\/()（）+·—–]+/g, '');
    return !own.some(function (o) { return o.replace(/[\-._\/()（）+·—–]+/g, '').indexOf(n) >= 0; });
  });
}
