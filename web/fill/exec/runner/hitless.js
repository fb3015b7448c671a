import { COVER_HITLESS_SEL_RE, COVER_HITLESS_SUBTREE } from '../tables/scan.js';
import { viewRect } from '../../shared/seen.js';

// ---- Elements the hit test does not see ---------------------------------------------------------
//
// A plain hit test passes through an element that lets the pointer through (pointer-events: none,
// or an SVG value of its kind, its own or inherited), though a person sees what it draws. Making
// every element take the pointer costs the page two style passes over all its elements; on a long
// form that is most of the fill. Whether such an element can be drawn at a point is answered from
// the page's own styles instead: the rules and style attributes that give a pointer-events value
// name the elements that may carry one; each of them that does, and everything drawn inside it,
// must lie away from the point. What cannot be answered so (a rule this cannot match, a sheet of
// another origin, a pseudo-element that draws) answers "maybe".

// Whether an element that lets the pointer through could be drawn at (x, y) in the document or in
// one of `roots` (its open shadow roots).
export function hitlessMaybeAt(x, y, roots) {
  var all = [document].concat(roots || []);
  for (var i = 0; i < all.length; i++) {
    var sels = pointerSelectors(all[i]);
    if (sels === null) return true;
    sels.push('[style*="pointer-events" i]', '[pointer-events]');
    var found;
    try { found = all[i].querySelectorAll(sels.join(',')); } catch (e) { return true; }
    for (var k = 0; k < found.length; k++) if (drawsAt(found[k], x, y)) return true;
  }
  return false;
}

// The selectors of the root's rules that give a pointer-events value, or null when one cannot be
// matched as it stands or a sheet cannot be read.
function pointerSelectors(root) {
  var sheets = Array.prototype.slice.call(root.styleSheets || []).concat(Array.prototype.slice.call(root.adoptedStyleSheets || []));
  var out = [];
  for (var i = 0; i < sheets.length; i++) if (!rulesSelectors(sheets[i], out, 0)) return null;
  return out;
}

function rulesSelectors(sheet, out, depth) {
  var rules;
  try { rules = sheet.cssRules; } catch (e) { return false; }
  if (!rules || depth > 8) return !rules;
  for (var i = 0; i < rules.length; i++) {
    var r = rules[i];
    if (r.styleSheet && !rulesSelectors(r.styleSheet, out, depth + 1)) return false;
    var says = r.style && r.style.getPropertyValue('pointer-events');
    if (r.selectorText !== undefined && says) {
      if (COVER_HITLESS_SEL_RE.test(r.selectorText)) return false;
      out.push(r.selectorText);
    } else if (says) return false; // a keyframe or another rule that is not a plain selector's
    // Grouping rules (media, supports, layers, containers) and nested rules: every rule inside
    // counts, whether or not it applies now. A nested rule's selector is relative and stops above.
    if (r.cssRules && r.cssRules.length && !rulesSelectors(r, out, depth + 1)) return false;
  }
  return true;
}

// Whether el lets the pointer through and it, or anything inside it, draws at (x, y).
function drawsAt(el, x, y) {
  if (getComputedStyle(el).pointerEvents === 'auto') return false;
  var inside = el.getElementsByTagName('*');
  if (inside.length > COVER_HITLESS_SUBTREE) return true;
  for (var i = -1; i < inside.length; i++) {
    var d = i < 0 ? el : inside[i];
    if (d.shadowRoot || pseudoShown(d)) return true;
    var b = viewRect(d);
    if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return true;
  }
  return false;
}

function pseudoShown(el) {
  return ['::before', '::after'].some(function (p) {
    var c = getComputedStyle(el, p).content;
    return c && c !== 'none' && c !== 'normal';
  });
}
