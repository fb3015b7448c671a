// ---- Page scan: the element behind each wid, and what the scan read of it -------------------------
//
// The field descriptors hold no elements; the fill still needs to know whether the element a wid
// names now is the one the scan read (a page may render another control in its place), whether its
// tag and type are the ones it had (a box turned into a password box), and whether its label and
// section still read as they read. For the last, the note keeps where the scan read the label (a
// radio group's label stands beside the group, not beside its first option) and the texts as read,
// and the scan keeps the headings it collected, so that one field's meaning is read again without
// collecting the page's headings anew.

var scannedEls = new Map();
var lastHeadings = null;

function scannedType(e) {
  return e.tagName === 'INPUT' ? (e.getAttribute('type') || 'text').toLowerCase() : '';
}

/**
 * The scan's note of a field's element. e: the element behind the wid; read: how the scan read its
 * meaning ({from: the element whose label it took, group: a radio group (no table section), label,
 * section: the texts as read}). A judging scan (the verification's) notes nothing: the note is of
 * the scan the plan was made from.
 */
export function noteScanned(wid, e, read) {
  scannedEls.set(wid, Object.assign({ el: e, tag: e.tagName, type: scannedType(e) }, read));
}

/** The label and section the scan ended with for a field (after naming by heading, renumbering). */
export function noteNamed(f) {
  var n = scannedEls.get(f.id);
  if (n) { n.named = f.label; n.namedSection = f.section; }
}

/** The headings of the latest noting scan, in document order. */
export function noteHeadings(list) { lastHeadings = list; }
export function scannedHeadings() { return lastHeadings; }

/**
 * The element that took over a field the page rendered anew: the field's element now, its tag and
 * type still the ones the scan noted (a successor of another type is another control).
 */
export function noteSuccessor(wid, e) {
  var n = scannedEls.get(wid);
  if (n) n.el = e;
  else noteScanned(wid, e, {});
}

/** What the latest scan that saw the wid noted, or null. */
export function scannedOf(wid) { return scannedEls.get(wid) || null; }

/** An element's type as the note keeps it: an input's type attribute (text when none), else ''. */
export function controlType(e) { return scannedType(e); }
