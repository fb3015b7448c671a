import { FRAGMENT_NODE, UI_ATTR, VALUE_TAG_RE } from './dom.js';
import { propertyNamed } from './hitless.js';

// ---- What a person can see ---------------------------------------------------------------------
//
// One visibility test for the whole bundle: the scan leaves out a field a person cannot see, the
// covered-field check refuses to fill one, and the press check refuses a press on a control the page
// hid. A box is unseen when it, or anything it is drawn inside, draws nothing a person would notice:
// hidden (display, visibility, content-visibility, a closed <details>), transparent (opacity, also
// through filter: opacity()), filtered to nothing (brightness or contrast near 0, a large blur, an
// inversion that greys everything, an SVG filter that does more than recolour), masked away, shrunk, clipped to nothing (clip,
// clip-path, an overflow: clip or contain: paint box it lies outside of), fixed outside the viewport,
// or drawn without ink (a field whose text, border and background are all transparent). Colour
// changes hide nothing: a page turned grey for a day of mourning shows everything it showed.
// Where the box can be hit-tested, what is drawn over it is judged too (seenAt, shadowOver).

// A filter function hides when it takes the contrast out of what it draws.
var FILTER_MIN_BRIGHTNESS = 0.25;
var FILTER_MAX_BRIGHTNESS = 4;
var FILTER_MIN_CONTRAST = 0.25;
var FILTER_MAX_BLUR_PX = 3;
var FILTER_GREY_INVERT = [0.35, 0.65];
// Recolouring keeps every edge a person sees.
var FILTER_RECOLOURS = ['grayscale', 'sepia', 'saturate', 'hue-rotate', 'invert', 'drop-shadow'];
// A mask (or a colour) below this alpha draws nothing.
var SEEN_CLEAR_ALPHA = 0.1;
// A clip that leaves at most this many pixels on a side leaves nothing.
var SEEN_SLIVER_PX = 1;
// The contain values that clip what an element draws to its box, and the overflow values that cut
// what overflows it.
var SEEN_CONTAIN_CLIPS_RE = /\b(?:paint|strict|content)\b/;
var SEEN_OVERFLOW_CUT_RE = /hidden|clip/;
// A probe box under zoom 2 reported less than SEEN_ZOOM_RATIO times its plain width: the engine
// reports boxes unzoomed (2 when it zooms them, 1 when not; the half-way mark tells them apart).
var SEEN_ZOOM_RATIO = 1.5;
// Below this a matrix entry counts as 0 (and a difference from 1 as none): rounding of computed values.
export var SEEN_FLAT_EPS = 1e-6;

function seenParent(node) {
  var up = node.parentNode;
  return up && up.nodeType === FRAGMENT_NODE ? up.host : up;
}

// ---- Boxes in the viewport's units -----------------------------------------------------------
//
// Chromium reports the box of an element under a zoomed ancestor (html{zoom:1.25}, a site's
// body{zoom:0.8}) as drawn; WebKit reports it in the element's own unzoomed units, while hit
// testing, the viewport's size and a pointer's place are as drawn. Which one this engine does is
// measured once, on a probe in a closed shadow root of our own (no rule of the page's reaches it).
var boxesUnzoomed = null;

function engineBoxesUnzoomed() {
  if (boxesUnzoomed != null) return boxesUnzoomed;
  var root = document.documentElement;
  if (!root) return false;
  var host = document.createElement('div');
  host.setAttribute(UI_ATTR, '1');
  var probes;
  try {
    var shadow = host.attachShadow({ mode: 'closed' });
    shadow.innerHTML = '<style>:host{all:initial!important;position:fixed!important;left:0!important;top:0!important;' +
      'visibility:hidden!important;pointer-events:none!important}div{all:initial;display:block}.z{zoom:2}' +
      'b{all:initial;display:block;width:10px;height:10px}</style><div><b></b></div><div class="z"><b></b></div>';
    probes = shadow.querySelectorAll('b');
  } catch (e) {
    return false;
  }
  root.appendChild(host);
  try {
    // The same box, once as it is and once under zoom 2: reported alike, the engine does not zoom it.
    var plain = probes[0].getBoundingClientRect().width;
    var zoomed = probes[1].getBoundingClientRect().width;
    if (plain > 0 && zoomed > 0) boxesUnzoomed = zoomed / plain < SEEN_ZOOM_RATIO;
    return !!boxesUnzoomed;
  } finally {
    host.remove();
  }
}

/**
 * The zoom an element is drawn at: its own computed zoom times that of everything it is drawn
 * inside. `zooms` (a Map), when given, keeps each element's answer for a scan of many elements, so
 * that each ancestor's style is read once rather than once per descendant.
 */
function zoomOf(el, zooms) {
  if (!el || el.nodeType !== 1) return 1;
  var known = zooms ? zooms.get(el) : undefined;
  if (known !== undefined) return known;
  var v = Number(getComputedStyle(el).zoom);
  var z = (v > 0 ? v : 1) * zoomOf(seenParent(el), zooms);
  if (zooms) zooms.set(el, z);
  return z;
}

/**
 * The element's box in the viewport as drawn (what hit testing, the viewport's size and a
 * pointer's place are measured in), in every engine: { left, top, right, bottom, width, height }.
 * `zooms`: as zoomOf's, for a scan of many elements.
 */
export function viewRect(el, zooms) {
  var r = el.getBoundingClientRect();
  var z = engineBoxesUnzoomed() ? zoomOf(el, zooms) : 1;
  if (z === 1) return r;
  return { left: r.left * z, top: r.top * z, right: r.right * z, bottom: r.bottom * z, width: r.width * z, height: r.height * z,
    x: r.left * z, y: r.top * z };
}

/** The alpha of a computed colour ("rgb(…)", "rgba(…)", "transparent"): 0 when it is none. */
export function alphaOf(colour) {
  var m = /rgba?\(([^)]*)\)/.exec(colour || '');
  if (!m) return 0;
  var p = m[1].split(/[\s,/]+/).filter(Boolean);
  return p.length > 3 ? parseFloat(p[3]) : 1;
}

// The functions of a computed filter or mask value, as [name, argument text].
function cssFunctions(value) {
  var out = [];
  var re = /([a-z-]+)\(((?:[^()]|\((?:[^()]|\([^()]*\))*\))*)\)/gi;
  for (var m = re.exec(value); m; m = re.exec(value)) out.push([m[1].toLowerCase(), m[2]]);
  return out;
}

function amount(arg) {
  var v = parseFloat(arg);
  if (isNaN(v)) return 1;
  return /%/.test(arg) ? v / 100 : v;
}

// An SVG filter reference draws as if there were none when it names no element of the document. One
// made only of colour matrices (the older way of greying a page for a day of mourning) is judged by
// what it does: it recolours when it keeps every alpha as it is and leaves a clear difference
// between the colours on the probe list (dark on light, the controls' white on blue). Anything
// else it could do (other primitives, a region of its own, other inputs) counts as hiding.
var SVG_PROBES = [[[0, 0, 0], [1, 1, 1]], [[0.102, 0.451, 0.91], [1, 1, 1]]];
var SVG_MIN_DIFFERENCE = 0.25;
var SVG_OWN_REGION = ['x', 'y', 'width', 'height'];

function svgFilterHides(arg) {
  var m = /#([^"')\s]+)/.exec(arg);
  if (!m) return true;
  var f;
  try { f = document.getElementById(decodeURIComponent(m[1])); } catch (e) { return true; }
  if (!f) return false;
  if (String(f.localName).toLowerCase() !== 'filter') return true;
  var steps = Array.prototype.slice.call(f.children);
  if (!steps.length || SVG_OWN_REGION.some(function (a) { return f.hasAttribute(a); })) return true;
  var mat = null;
  for (var i = 0; i < steps.length; i++) {
    var step = colourMatrix(steps[i], i === 0);
    if (!step) return true;
    mat = mat ? matrixThen(mat, step) : step;
  }
  if (![0, 1, 2, 4].every(function (k) { return Math.abs(mat[3][k]) < SEEN_FLAT_EPS; }) || Math.abs(mat[3][3] - 1) > SEEN_FLAT_EPS) return true;
  return SVG_PROBES.some(function (pair) {
    var a = matrixApply(mat, pair[0]);
    var b = matrixApply(mat, pair[1]);
    return Math.max(Math.abs(a[0] - b[0]), Math.abs(a[1] - b[1]), Math.abs(a[2] - b[2])) < SVG_MIN_DIFFERENCE;
  });
}

// The 4 × 5 matrix of one feColorMatrix primitive fed by the previous one (the source for the
// first), or null for any other primitive.
function colourMatrix(el, first) {
  if (String(el.localName).toLowerCase() !== 'fecolormatrix') return null;
  if (SVG_OWN_REGION.some(function (a) { return el.hasAttribute(a); })) return null;
  var input = el.getAttribute('in');
  if (input && !(first && input === 'SourceGraphic')) return null;
  var type = el.getAttribute('type') || 'matrix';
  var raw = el.getAttribute('values');
  var v = raw == null ? [] : raw.trim().split(/[\s,]+/).filter(Boolean).map(Number);
  if (v.some(isNaN)) return null;
  if (type === 'matrix') {
    if (raw == null) v = [1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0];
    if (v.length !== 20) return null;
    return [v.slice(0, 5), v.slice(5, 10), v.slice(10, 15), v.slice(15, 20)];
  }
  var rgb;
  if (type === 'saturate') {
    var s = raw == null ? 1 : v[0];
    if (v.length > 1 || !(s >= 0)) return null;
    rgb = [[0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s],
      [0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s],
      [0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s]];
  } else if (type === 'hueRotate') {
    var a = (raw == null ? 0 : v[0]) * Math.PI / 180;
    if (v.length > 1) return null;
    var c = Math.cos(a), n = Math.sin(a);
    rgb = [[0.213 + c * 0.787 - n * 0.213, 0.715 - c * 0.715 - n * 0.715, 0.072 - c * 0.072 + n * 0.928],
      [0.213 - c * 0.213 + n * 0.143, 0.715 + c * 0.285 + n * 0.140, 0.072 - c * 0.072 - n * 0.283],
      [0.213 - c * 0.213 - n * 0.787, 0.715 - c * 0.715 + n * 0.715, 0.072 + c * 0.928 + n * 0.072]];
  } else return null;
  return rgb.map(function (row) { return row.concat([0, 0]); }).concat([[0, 0, 0, 1, 0]]);
}

// The matrix that applies `a`, then `b`.
function matrixThen(a, b) {
  return b.map(function (row) {
    var out = [0, 0, 0, 0, row[4]];
    for (var k = 0; k < 4; k++) {
      for (var j = 0; j < 5; j++) out[j] += row[k] * a[k][j];
    }
    return out;
  });
}

function matrixApply(m, rgb) {
  var px = rgb.concat([1]);
  return [0, 1, 2].map(function (r) {
    var v = m[r][4];
    for (var k = 0; k < 4; k++) v += m[r][k] * px[k];
    return Math.max(0, Math.min(1, v));
  });
}

/**
 * What a computed filter does to what it draws: { opacity, hides }. opacity is the factor of its
 * opacity() functions; hides is true when a function leaves nothing a person could read.
 */
function filterEffect(value) {
  var out = { opacity: 1, hides: false };
  if (!value || value === 'none') return out;
  cssFunctions(value).forEach(function (f) {
    var name = f[0];
    var a = amount(f[1]);
    if (name === 'opacity') out.opacity *= Math.max(0, Math.min(1, a));
    else if (name === 'brightness') out.hides = out.hides || a < FILTER_MIN_BRIGHTNESS || a > FILTER_MAX_BRIGHTNESS;
    else if (name === 'contrast') out.hides = out.hides || a < FILTER_MIN_CONTRAST;
    else if (name === 'blur') out.hides = out.hides || parseFloat(f[1]) > FILTER_MAX_BLUR_PX;
    else if (name === 'invert') out.hides = out.hides || (a > FILTER_GREY_INVERT[0] && a < FILTER_GREY_INVERT[1]);
    else if (name === 'url') out.hides = out.hides || svgFilterHides(f[1]);
    else if (FILTER_RECOLOURS.indexOf(name) < 0) out.hides = true;
  });
  return out;
}

/** Whether a computed mask-image leaves nothing drawn: every colour of its gradients is clear, or it is an image we cannot read. */
function maskHides(value) {
  if (!value || value === 'none') return false;
  if (/url\(/i.test(value)) return true;
  var colours = value.match(/rgba?\([^)]*\)|transparent/g) || [];
  return colours.length > 0 && colours.every(function (c) { return alphaOf(c) < SEEN_CLEAR_ALPHA; });
}

// What one element does to everything drawn inside it: { opacity, why } with why '' or the reason
// it alone hides its content.
function ownEffect(el) {
  var cs = getComputedStyle(el);
  var f = filterEffect(cs.filter);
  var why = '';
  if (f.hides) why = 'filtered';
  else if (maskHides(cs.getPropertyValue('mask-image')) || maskHides(cs.getPropertyValue('-webkit-mask-image'))) why = 'masked';
  else if (cs.display === 'none' || cs.contentVisibility === 'hidden') why = 'hidden';
  return { opacity: Number(cs.opacity) * f.opacity, why: why };
}

/**
 * The opacity an element is drawn with (its own times that of everything it is drawn inside,
 * opacity() filters included), and the first reason on the way that hides it on its own.
 */
export function drawnEffect(el) {
  var o = 1;
  var why = '';
  for (var n = el; n && n.nodeType === 1; n = seenParent(n)) {
    var e = ownEffect(n);
    o *= e.opacity;
    if (!why) why = e.why;
  }
  return { opacity: o, why: why };
}

/** How much larger than its layout size an element is drawn (zoom and scale included), per axis. */
export function drawnScale(el, rect) {
  var w = el.offsetWidth;
  var h = el.offsetHeight;
  var r = rect || viewRect(el);
  return { x: w ? r.width / w : 1, y: h ? r.height / h : 1 };
}

// A clip-path's region in viewport coordinates, for the shapes that can leave nothing: inset(),
// polygon(), circle() and ellipse(); null for any other shape (what hit testing then shows).
function clipRegion(value, box) {
  var f = cssFunctions(value)[0];
  if (!f) return null;
  var len = function (t, whole) {
    var v = parseFloat(t);
    if (isNaN(v)) return 0;
    return /%/.test(t) ? v / 100 * whole : v;
  };
  if (f[0] === 'inset') {
    var p = f[1].split(/\s+round\s+/)[0].trim().split(/\s+/);
    var t = p[0], r = p[1] || t, b = p[2] || t, l = p[3] || r;
    return { left: box.left + len(l, box.width), right: box.right - len(r, box.width),
      top: box.top + len(t, box.height), bottom: box.bottom - len(b, box.height) };
  }
  if (f[0] === 'polygon') {
    var pts = f[1].replace(/^\s*(?:nonzero|evenodd)\s*,/, '').split(',').map(function (pair) {
      var xy = pair.trim().split(/\s+/);
      return [box.left + len(xy[0], box.width), box.top + len(xy[1] || '0', box.height)];
    });
    var area = 0;
    for (var i = 0; i < pts.length; i++) {
      var q = pts[(i + 1) % pts.length];
      area += pts[i][0] * q[1] - q[0] * pts[i][1];
    }
    if (Math.abs(area) / 2 <= SEEN_SLIVER_PX) return { left: 0, right: 0, top: 0, bottom: 0 };
    var xs = pts.map(function (pt) { return pt[0]; });
    var ys = pts.map(function (pt) { return pt[1]; });
    return { left: Math.min.apply(null, xs), right: Math.max.apply(null, xs), top: Math.min.apply(null, ys), bottom: Math.max.apply(null, ys) };
  }
  if (f[0] === 'circle' || f[0] === 'ellipse') {
    var radii = f[1].split(/\s+at\s+/)[0].trim().split(/\s+/).filter(Boolean);
    var rx = radii.length ? len(radii[0], box.width) : Infinity;
    var ry = radii.length > 1 ? len(radii[1], box.height) : rx;
    if (!radii.length || /closest|farthest/.test(radii[0])) return null;
    var c = /\bat\s+(\S+)\s+(\S+)/.exec(f[1]);
    var cx = c ? box.left + len(c[1], box.width) : box.left + box.width / 2;
    var cy = c ? box.top + len(c[2], box.height) : box.top + box.height / 2;
    return { left: cx - rx, right: cx + rx, top: cy - ry, bottom: cy + ry };
  }
  return null;
}

// Whether `r` keeps more than a sliver inside `clip`.
function keepsSome(r, clip) {
  var w = Math.min(r.right, clip.right) - Math.max(r.left, clip.left);
  var h = Math.min(r.bottom, clip.bottom) - Math.max(r.top, clip.top);
  return w > SEEN_SLIVER_PX && h > SEEN_SLIVER_PX;
}

// Whether an element clips what it draws to its own box, with no way to scroll the rest into view.
function clipsToBox(cs) {
  return cs.overflowX === 'clip' || cs.overflowY === 'clip' || SEEN_CONTAIN_CLIPS_RE.test(cs.contain || '');
}

// Whether the element draws no ink of its own: a field whose text, borders, background and shadow
// are all clear shows a person nothing (what is written in it included).
function inkless(el) {
  if (!VALUE_TAG_RE.test(el.tagName)) return false;
  var cs = getComputedStyle(el);
  var clear = function (c) { return alphaOf(c) < SEEN_CLEAR_ALPHA; };
  if (!clear(cs.getPropertyValue('-webkit-text-fill-color') || cs.color)) return false;
  if (!clear(cs.backgroundColor) || (cs.backgroundImage && cs.backgroundImage !== 'none')) return false;
  if (cs.boxShadow && cs.boxShadow !== 'none') return false;
  return ['Top', 'Right', 'Bottom', 'Left'].every(function (s) {
    return parseFloat(cs['border' + s + 'Width']) === 0 || cs['border' + s + 'Style'] === 'none' || clear(cs['border' + s + 'Color']);
  });
}

/**
 * Why a person cannot see the element's box, or '' when nothing about its styles and place hides
 * it (what is drawn over it is seenAt's and shadowOver's). limits: minOpacity (the least opacity it
 * may be drawn with), minScale (the least it may be shrunk to, per axis), ink (look at a field's ink).
 */
export function unseenWhy(el, limits) {
  if (!el || !el.isConnected || !el.getBoundingClientRect) return 'hidden';
  var r = viewRect(el);
  if (r.width < 1 || r.height < 1) return 'hidden';
  if (typeof el.checkVisibility === 'function') {
    if (!el.checkVisibility({ visibilityProperty: true, contentVisibilityAuto: false })) return 'hidden';
  } else if (getComputedStyle(el).visibility !== 'visible') return 'hidden';
  var effect = drawnEffect(el);
  if (effect.why) return effect.why;
  if (!(effect.opacity >= limits.minOpacity)) return 'transparent';
  var s = drawnScale(el, r);
  if (Math.min(s.x, s.y) < limits.minScale) return 'shrunk';
  if (r.right + window.scrollX <= 0 || r.bottom + window.scrollY <= 0) return 'off-screen';
  var fixed = false;
  for (var a = el; a && a.nodeType === 1; a = seenParent(a)) {
    var cs = getComputedStyle(a);
    if (cs.position === 'fixed') fixed = true;
    var clip = /^rect\((.*)\)$/.exec(cs.clip || '');
    if (clip && cs.position !== 'static') {
      var n = clip[1].split(/[\s,]+/).map(parseFloat);
      if (n.length === 4 && (n[2] - n[0] <= SEEN_SLIVER_PX || n[1] - n[3] <= SEEN_SLIVER_PX)) return 'clipped';
    }
    if (cs.clipPath && cs.clipPath !== 'none') {
      var region = clipRegion(cs.clipPath, viewRect(a));
      if (region && !keepsSome(r, region)) return 'clipped';
    }
    if (a !== el && a !== document.documentElement) {
      var box = viewRect(a);
      if (clipsToBox(cs) && !keepsSome(r, box)) return 'clipped';
      // A box of a sliver that hides its overflow shows nothing of what it holds.
      var cutX = SEEN_OVERFLOW_CUT_RE.test(cs.overflowX), cutY = SEEN_OVERFLOW_CUT_RE.test(cs.overflowY);
      if ((cutX && box.width <= SEEN_SLIVER_PX) || (cutY && box.height <= SEEN_SLIVER_PX)) return 'clipped';
    }
  }
  if (fixed && !keepsSome(r, { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight })) return 'off-screen';
  if (limits.ink && inkless(el)) return 'no-ink';
  return '';
}

/** Whether an element's ::before or ::after draws a box a person would see (opaque enough, with a background or an image). */
export function pseudoDraws(el, minAlpha) {
  return ['::before', '::after'].some(function (p) {
    var ps = getComputedStyle(el, p);
    if (ps.content === 'none' || ps.content === 'normal' || ps.visibility !== 'visible' || ps.display === 'none') return false;
    if (Number(ps.opacity) < minAlpha) return false;
    return alphaOf(ps.backgroundColor) >= minAlpha || (ps.backgroundImage && ps.backgroundImage !== 'none');
  });
}

// Whether `outer` is `el` or holds it, shadow roots included.
function holds(outer, el) {
  for (var n = el; n; n = seenParent(n)) if (n === outer) return true;
  return false;
}

// Outer shadows that could lie over other elements: [element, shadow rectangles], looked up afresh
// at most every SHADOW_CACHE_MS (the covered-field check asks once per field). Only the elements
// the page's rules or style attributes give a box-shadow are looked at, unless its rules cannot
// tell (then every element): on a long form a look at every element's style per field is most of
// the check.
var SHADOW_CACHE_MS = 500;
var SHADOW_OWN = ['[style*="box-shadow" i]'];
var shadowCache = { at: -Infinity, list: [] };

function opaqueShadows(minAlpha) {
  var now = Date.now();
  if (now - shadowCache.at < SHADOW_CACHE_MS) return shadowCache.list;
  var list = [];
  var all = propertyNamed(document, 'box-shadow', SHADOW_OWN) || document.querySelectorAll('*');
  for (var i = 0; i < all.length; i++) {
    var cs = getComputedStyle(all[i]);
    if (!cs.boxShadow || cs.boxShadow === 'none' || cs.position === 'static') continue;
    var shadows = [];
    cs.boxShadow.split(/,(?![^(]*\))/).forEach(function (one) {
      if (/\binset\b/.test(one)) return;
      var colour = (/rgba?\([^)]*\)/.exec(one) || [''])[0];
      if (alphaOf(colour) < minAlpha) return;
      var n = one.replace(/rgba?\([^)]*\)/, '').trim().split(/\s+/).map(parseFloat);
      shadows.push({ dx: n[0] || 0, dy: n[1] || 0, spread: n[3] || 0 });
    });
    if (shadows.length) list.push([all[i], shadows]);
  }
  shadowCache = { at: now, list: list };
  return list;
}

/**
 * The element whose opaque outer box-shadow lies over every one of `points` (viewport
 * coordinates), or null. The shadow of an element that contains `el`, or lies inside `mine`, is
 * drawn beneath it; blur is not counted, only the solid part of the shadow. minAlpha: the alpha
 * from which a shadow hides what lies beneath it.
 */
export function shadowOver(el, points, mine, minAlpha) {
  var list = opaqueShadows(minAlpha);
  for (var i = 0; i < list.length; i++) {
    var caster = list[i][0];
    if (!caster.isConnected || holds(caster, el) || (mine && holds(mine, caster))) continue;
    var b = viewRect(caster);
    var hit = list[i][1].some(function (s) {
      return points.every(function (p) {
        var inShadow = p[0] >= b.left + s.dx - s.spread && p[0] < b.right + s.dx + s.spread &&
          p[1] >= b.top + s.dy - s.spread && p[1] < b.bottom + s.dy + s.spread;
        var inBox = p[0] >= b.left && p[0] < b.right && p[1] >= b.top && p[1] < b.bottom;
        return inShadow && !inBox;
      });
    });
    if (hit) return caster;
  }
  return null;
}
