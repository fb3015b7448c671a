import { norm, txt } from '../shared/text.js';
import { sectionNumber } from '../shared/section-number.js';
import { withoutInstructions } from '../shared/instructions.js';
import { FIRST_EDU_FLAT_RE, SEG_KEYS } from './tables/plan-tables.js';
import { sectionEntry } from './classify.js';
import { sectionLevel } from './plan-levels.js';
import { labelNumbers } from './annotate.js';

export function canonRef(ref) {
  var m = FIRST_EDU_FLAT_RE.exec(txt(ref));
  return m ? m[1] : txt(ref);
}

export function countSegments(fields, btn, addButtons, list) {
  fields = Array.isArray(fields) ? fields : [];
  if (!btn) return null;
  var region;
  if (btn.sec) {
    // An add button under a numbered heading (教育经历 #2) stands after every entry of that
    // base: the entries above it under 教育经历 #1 are shown too, and counting its own section
    // alone would add one entry too many.
    // So does one in the list's title row (教育经历 above 教育经历 1 and 教育经历 2): every
    // section of the same base counts.
    // So, too, does one under the last of education entries headed by their degree (硕士研究生
    // 教育经历 above 本科教育经历): every such section of the list counts.
    // Headings are compared without their instructions (教育经历 请从本科开始填写 over 教育经历 1).
    var own = sectionNumber(withoutInstructions(btn.sec));
    var byLevel = list === 'education' && !!sectionLevel(btn.sec);
    region = fields.filter(function (f) {
      var sec = txt(f.section);
      if (sec === btn.sec || sectionNumber(withoutInstructions(sec)).base === own.base) return true;
      var e = byLevel && sectionLevel(sec) ? sectionEntry(sec) : null;
      return !!e && e.list === list;
    });
  } else if (btn.afterId) {
    var ids = fields.map(function (f) { return f.id; });
    var end = ids.indexOf(btn.afterId);
    if (end < 0) return null;
    var start = 0;
    Object.keys(addButtons || {}).forEach(function (k) {
      var b = addButtons[k];
      if (!b || b === btn || !b.afterId) return;
      var p = ids.indexOf(b.afterId);
      if (p >= 0 && p < end && p + 1 > start) start = p + 1;
    });
    region = fields.slice(start, end + 1);
  } else {
    return null;
  }
  if (!region.length) return 0;
  var markers = SEG_KEYS[list];
  if (!markers) return null;
  // A marker numbered for its entry (学校1, 学校2) counts once per number.
  var numbered = labelNumbers(region, true);
  var best = 0;
  markers.forEach(function (m) {
    var W = norm(m), nums = {};
    var n = region.filter(function (f, k) {
      if (numbered[k] && numbered[k].stem === W) { nums[numbered[k].num] = true; return false; }
      return norm(f.label) === W;
    }).length + Object.keys(nums).length;
    if (n > best) best = n;
  });
  return best || null;
}
