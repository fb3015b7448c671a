import { SECTION_NUM, sectionNumber } from '../../shared/section-number.js';
import { MARK, UNCOUNTED_ENTRY } from '../tables/scan.js';
import { core } from '../dom.js';
import { collectHeadings, headingOf, isListScope, precedes, sectionScope } from './headings.js';

// ---- Page scan: entry renumbering -----------------------------------------------------------

// Numbered entry headings (实习经历-1, 实习经历 #2, 教育经历第1段) are read as fill-core reads them
// (sectionNumber), whose item count for an add button groups the same headings.
export function parseSection(sec) { return sectionNumber(sec); }

// An entry heading that names no list by itself (第一段, 第二段（硕士）): the entry of the list
// whose heading stands above it (教育背景), so that its fields are that list's item by the
// entry's own number, never a profile key of their own.
var ENTRY_HEAD_RE = new RegExp('^第\\s*' + SECTION_NUM + '\\s*[段条项个]');

// The field's section: its heading, or for an entry heading that names no list, the list's
// heading and the entry's number (教育背景 第一段), read by renumberEntries as a numbered entry.
export function sectionOf(e, headings) {
  headings = headings || collectHeadings();
  var sec = headingOf(e, headings);
  var m = ENTRY_HEAD_RE.exec(sec);
  if (!m || isListScope(sectionScope(sec)) || e.closest('[' + MARK.sec + ']')) return sec;
  var parent = '';
  for (var i = 0; i < headings.length && precedes(headings[i].el, e); i++) {
    var t = headings[i].text;
    if (ENTRY_HEAD_RE.test(t)) continue;
    parent = isListScope(sectionScope(t)) ? t : '';
  }
  return parent ? parent + ' ' + m[0].replace(/\s+/g, '') : sec;
}

// Sites that give every entry its own heading (实习经历-1, 实习经历-2) would otherwise have every
// entry counted as item 0. Fields of a dialog keep the item their dialog edits.
export function renumberEntries(fields) {
  var byList = {};
  var order = [];
  var seenSec = {};
  fields.forEach(function (f) {
    if (!f.section || seenSec[f.section]) return;
    seenSec[f.section] = true;
    var list = sectionScope(f.section);
    if (!isListScope(list)) return;
    if (!byList[list]) { byList[list] = []; order.push(list); }
    var p = parseSection(f.section);
    byList[list].push({ sec: f.section, base: p.base, num: p.num });
  });
  order.forEach(function (list) {
    var secs = byList[list];
    var bases = [];
    secs.forEach(function (s) { if (bases.indexOf(s.base) < 0) bases.push(s.base); });
    if (bases.length < 2 && !secs.some(function (s) { return s.num != null; })) return;
    var offsets = {};
    var running = 0;
    var counted = true;
    bases.forEach(function (base) {
      if (!counted) return;
      offsets[base] = running;
      var count = 0;
      secs.forEach(function (s) {
        if (s.base !== base || !counted) return;
        var n = s.num != null ? s.num : core().countSegments(fields, { sec: s.sec }, [], list);
        if (n == null) counted = false; else count = Math.max(count, n);
      });
      running += count;
    });
    secs.forEach(function (s) {
      var off = offsets[s.base];
      // The section's first item, given as the fields' regionEntry too: the rule plan numbers
      // grouped date boxes from it, so 实习经历-2's dates come from the second item, not the first.
      // It counts the page's entries (regionByHeading), so a heading that orders the list still
      // puts another item there; a dialog's regionEntry is the item it edits.
      var first = off == null ? UNCOUNTED_ENTRY : off + (s.num != null ? s.num - 1 : 0);
      fields.forEach(function (f) {
        if (f.section !== s.sec || f.regionEntry != null) return;
        f.entryIndex = off == null ? UNCOUNTED_ENTRY : first + f.entryIndex;
        f.regionEntry = first;
        f.regionByHeading = true;
      });
    });
  });
}
