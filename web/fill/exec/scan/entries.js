// ---- Page scan: entry renumbering -----------------------------------------------------------

// Numbered entry headings (实习经历-1, 实习经历 #2, 教育经历第1段) are read as fill-core reads them
// (sectionNumber), whose item count for an add button groups the same headings.
function parseSection(sec) { return sectionNumber(sec); }

// Sites that give every entry its own heading (实习经历-1, 实习经历-2) would otherwise have every
// entry counted as item 0. Fields of a dialog keep the item their dialog edits.
function renumberEntries(fields) {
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
      var first = off == null ? UNCOUNTED_ENTRY : off + (s.num != null ? s.num - 1 : 0);
      fields.forEach(function (f) {
        if (f.section !== s.sec || f.regionEntry != null) return;
        f.entryIndex = off == null ? UNCOUNTED_ENTRY : first + f.entryIndex;
        f.regionEntry = first;
      });
    });
  });
}
