import { txt } from '../shared/text.js';
import { C } from './head.js';
import { MAX, OUTLINE_BUTTONS_MAX } from './tables.js';
import { own } from './profile-values.js';
import { redactor } from './redaction.js';

// ---------------------------------------------------------------------------------------
// Outline and fingerprint
// ---------------------------------------------------------------------------------------

export function buildOutline(fields, page, profile) {
  var red = redactor(profile);
  var outline = { fields: [], buttons: [] };
  var refMap = {};
  var refOfId = {};
  (Array.isArray(fields) ? fields : []).forEach(function (f) {
    if (!f || f.hidden) return;
    var ref = 'f' + (outline.fields.length + 1);
    var label = red(f.label, MAX.label);
    var o = { ref: ref, sec: red(f.section, MAX.sec), label: label, kind: txt(f.kind) || 'text' };
    var ph = red(f.placeholder, MAX.ph);
    if (ph && ph !== label) o.ph = ph;
    if (f.required) o.req = 1;
    if (Number.isInteger(f.entryIndex) && f.entryIndex !== 0) o.entry = f.entryIndex;
    if (f.kind === 'date' && f.typeable) o.typeable = 1;
    var opts = Array.isArray(f.options) ? f.options : [];
    if (opts.length) {
      var sent = opts.length <= MAX.opts ? red.options(opts) : null;
      if (sent) o.opts = sent;
      else o.opts_n = opts.length;
    }
    if (C.isFreeTextQuestion(f)) o.q = 1;
    outline.fields.push(o);
    refMap[ref] = { fieldId: f.id };
    refOfId[f.id] = ref;
  });
  var buttons = page && Array.isArray(page.buttons) ? page.buttons.slice(0, OUTLINE_BUTTONS_MAX) : [];
  buttons.forEach(function (b) {
    if (!b || (b.kind !== 'add' && b.kind !== 'expand') || C.isSubmitLike(b)) return;
    var ref = 'b' + (outline.buttons.length + 1);
    var o = { ref: ref, kind: b.kind, text: red(b.text, MAX.btn), sec: red(b.sec, MAX.sec) };
    if (b.afterId != null && own(refOfId, b.afterId)) o.after = refOfId[b.afterId];
    outline.buttons.push(o);
    var target = Object.assign({}, b);
    delete target.kind;
    refMap[ref] = {
      target: target, kind: b.kind, sec: txt(b.sec), afterId: b.afterId == null ? null : b.afterId,
      icon: !!b.icon || !txt(b.text).trim()
    };
  });
  return { outline: outline, refMap: refMap };
}

function fnv(text, seed) {
  var h = seed >>> 0;
  for (var i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return ('0000000' + h.toString(16)).slice(-8);
}
export function fingerprint(value) {
  var text = JSON.stringify(value);
  if (text === undefined) text = '';
  return fnv(text, 2166136261) + fnv(text, 33554467);
}
export function outlineFingerprint(outline) {
  outline = outline || {};
  var fields = (outline.fields || []).map(function (f) {
    return [txt(f.sec), txt(f.label), txt(f.kind), f.entry || 0, Array.isArray(f.opts) ? f.opts.length : 0];
  });
  var buttons = (outline.buttons || []).map(function (b) { return [txt(b.kind), txt(b.text), txt(b.sec)]; });
  return fingerprint([fields, buttons]);
}
