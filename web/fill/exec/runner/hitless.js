import { COVER_HITLESS_SUBTREE } from '../tables/scan.js';
import { hitlessNamed } from '../../shared/hitless.js';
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
    var found = hitlessNamed(all[i]);
    if (found === null) return true;
    for (var k = 0; k < found.length; k++) if (drawsAt(found[k], x, y)) return true;
  }
  return false;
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
