import { txt } from '../shared/text.js';
import { own } from './profile-values.js';

// ---------------------------------------------------------------------------------------
// Items by field
// ---------------------------------------------------------------------------------------

export function itemsById(plan, refMap) {
  var items = {};
  ((plan && plan.fields) || []).forEach(function (e) {
    var m = refMap && refMap[e.ref];
    if (m && m.fieldId != null) items[m.fieldId] = e;
  });
  return items;
}

export var ITEM_INDEX_RE = /\[(\d+)\]/;
export function extendItems(items, fields) {
  items = Object.assign({}, items || {});
  var list = Array.isArray(fields) ? fields : [];
  var shape = function (f) { return [txt(f.section), txt(f.label), txt(f.kind)].join('\u0001'); };
  var byShape = {};
  list.forEach(function (f) {
    if (!own(items, f.id)) return;
    var e = items[f.id];
    if (e && e.src && ITEM_INDEX_RE.test(e.src) && !own(byShape, shape(f))) byShape[shape(f)] = e;
  });
  list.forEach(function (f) {
    if (own(items, f.id) || !own(byShape, shape(f))) return;
    var e = byShape[shape(f)];
    var idx = Number.isInteger(f.entryIndex) ? f.entryIndex : 0;
    items[f.id] = Object.assign({}, e, { src: e.src.replace(ITEM_INDEX_RE, '[' + idx + ']'), templated: true });
  });
  return items;
}
