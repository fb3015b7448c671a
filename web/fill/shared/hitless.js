// ---- Elements the page's rules let the pointer through ------------------------------------------
//
// A plain hit test passes through an element that lets the pointer through (pointer-events: none,
// or an SVG value of its kind, its own or inherited), though a person sees what it draws. Which
// elements can carry such a value of their own is told by the page's own styles: the rules and
// style attributes that give a pointer-events value name them, and everything inside one of them
// inherits it. What cannot be told so (a rule whose selector cannot be matched as it stands, a sheet
// of another origin, a keyframe that sets it) answers null, and the caller looks at every element.

// Selectors of a rule giving a pointer-events value that querySelectorAll cannot match as they stand:
// pseudo-elements, the shadow host, nesting.
var HITLESS_SEL_RE = /::|:(?:before|after|first-line|first-letter|host)\b|&/i;
// Sheets nested (imports, group rules) deeper than this are not read through: the answer is unsure.
var HITLESS_SHEET_DEPTH = 8;
// What gives an element a pointer-events value in its own markup: its style attribute, or the SVG
// presentation attribute.
var HITLESS_OWN = ['[style*="pointer-events" i]', '[pointer-events]'];

/**
 * The elements of `root` (the document or a shadow root) that a rule of its sheets or their own
 * markup may give a pointer-events value, or null when its rules cannot tell.
 */
export function hitlessNamed(root) { return propertyNamed(root, 'pointer-events', HITLESS_OWN); }

/**
 * The elements of `root` that a rule of its sheets, or their own markup as `own` (selectors) finds
 * it, may give a value of the CSS property `prop`, or null when its rules cannot tell.
 */
export function propertyNamed(root, prop, own) {
  var sheets = Array.prototype.slice.call(root.styleSheets || []).concat(Array.prototype.slice.call(root.adoptedStyleSheets || []));
  var sels = [];
  for (var i = 0; i < sheets.length; i++) if (!rulesSelectors(sheets[i], sels, 0, prop)) return null;
  try { return root.querySelectorAll(sels.concat(own).join(',')); } catch (e) { return null; }
}

function rulesSelectors(sheet, out, depth, prop) {
  var rules;
  try { rules = sheet.cssRules; } catch (e) { return false; }
  if (!rules || depth > HITLESS_SHEET_DEPTH) return !rules;
  for (var i = 0; i < rules.length; i++) {
    var r = rules[i];
    if (r.styleSheet && !rulesSelectors(r.styleSheet, out, depth + 1, prop)) return false;
    var says = r.style && r.style.getPropertyValue(prop);
    if (r.selectorText !== undefined && says) {
      if (HITLESS_SEL_RE.test(r.selectorText)) return false;
      out.push(r.selectorText);
    } else if (says) return false; // a keyframe or another rule that is not a plain selector's
    // Grouping rules (media, supports, layers, containers) and nested rules: every rule inside
    // counts, whether or not it applies now. A nested rule's selector is relative and stops above.
    if (r.cssRules && r.cssRules.length && !rulesSelectors(r, out, depth + 1, prop)) return false;
  }
  return true;
}
