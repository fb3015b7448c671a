// ---- Page scan: the element behind each wid ------------------------------------------------------
//
// The field descriptors hold no elements; the fill still needs to know whether the element a wid
// names now is the one the scan read (a page may render another control in its place) and whether
// its tag and type are the ones it had (a box turned into a password box).

var scannedEls = new Map();

function scannedType(e) {
  return e.tagName === 'INPUT' ? (e.getAttribute('type') || 'text').toLowerCase() : '';
}

/** The scan's note of a field's element: the element, its tag and its type. */
export function noteScanned(wid, e) {
  scannedEls.set(wid, { el: e, tag: e.tagName, type: scannedType(e) });
}

/** What the latest scan that saw the wid noted, or null. */
export function scannedOf(wid) { return scannedEls.get(wid) || null; }

/** An element's type as the note keeps it: an input's type attribute (text when none), else ''. */
export function controlType(e) { return scannedType(e); }
