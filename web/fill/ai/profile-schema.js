import { C } from './head.js';
import { CUSTOM_NAME_MAX, ENUMS, KEY_RE } from './tables.js';
import { isObj, leafPresent, own, profileKeys, typeOf, validCustom } from './profile-values.js';
import { redactor } from './redaction.js';

// ---------------------------------------------------------------------------------------
// Profile schema and values
// ---------------------------------------------------------------------------------------

export function profileSchema(profile) {
  var dp = C.deriveProfile(isObj(profile) ? profile : {});
  var fields = {}, lists = {}, used = {};
  profileKeys(dp).forEach(function (key) {
    if (key === 'custom' || !KEY_RE.test(key)) return;
    var v = dp[key];
    if (Array.isArray(v)) {
      var items = v.filter(isObj);
      if (!items.length) return;
      var keys = {};
      items.forEach(function (item) {
        Object.keys(item).forEach(function (k) {
          if (!KEY_RE.test(k) || own(keys, k) || !leafPresent(item[k])) return;
          keys[k] = typeOf(k, item[k]);
          if (own(ENUMS, k)) used[k] = true;
        });
      });
      lists[key] = { count: items.length, keys: keys };
    } else if (leafPresent(v)) {
      fields[key] = typeOf(key, v);
      if (own(ENUMS, key)) used[key] = true;
    }
  });
  var enums = {};
  Object.keys(ENUMS).forEach(function (k) { if (used[k]) enums[k] = ENUMS[k].slice(); });
  var out = { fields: fields, lists: lists, enums: enums };
  var custom = validCustom(dp);
  if (custom.length) {
    lists.custom = { count: custom.length, keys: { value: 'text' } };
    var red = redactor(profile);
    out.custom = custom.map(function (e) { return red(e.name, CUSTOM_NAME_MAX); });
  }
  return out;
}
