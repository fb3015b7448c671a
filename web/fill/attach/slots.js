import { arr, collapse, txt } from '../shared/text.js';
import { inUi, ownText } from '../shared/dom.js';
import {
  CJK_SHARE_ZH, FIELD_SEL, HAN_CHAR_RE, LABEL_MARK_RES, LABELISH_SEL, LANG_SAMPLE_CHARS, LATIN_CHAR_RE,
  SIZE_HINT_TEXT_MAX, SLOT_LABEL_MAX, UNINFORMATIVE_RE, WALK_UP,
} from './tables.js';
import { parseSizeHint } from './fit.js';

// ---- Slots ------------------------------------------------------------------------------------

function cleanLabel(s) {
  var t = collapse(s);
  for (var i = 0; i < 2; i++) {
    t = LABEL_MARK_RES.reduce(function (s2, re) { return s2.replace(re, ''); }, t).trim();
  }
  return t;
}

function informative(s) {
  var t = cleanLabel(s);
  return t.length >= 2 && !UNINFORMATIVE_RE.test(t) ? t : '';
}

function labelFor(input) {
  if (!input.id) return null;
  return arr(document.querySelectorAll('label')).filter(function (l) { return l.getAttribute('for') === input.id; })[0] || null;
}

export function slotLabel(input) {
  var t = informative(input.getAttribute('aria-label'));
  if (t) return t;
  var byFor = labelFor(input);
  if (byFor && (t = informative(ownText(byFor)))) return t;
  var wrap = input.closest('label');
  if (wrap && (t = informative(ownText(wrap)))) return t;
  var anc = input.parentElement;
  for (var i = 0; anc && i < WALK_UP; i++, anc = anc.parentElement) {
    var cands = arr(anc.querySelectorAll(LABELISH_SEL));
    for (var j = 0; j < cands.length; j++) {
      var c = cands[j];
      if (c.contains(input) || holdsField(c) || inUi(c)) continue;
      var ct = ownText(c);
      if (ct.length <= SLOT_LABEL_MAX && (t = informative(ct))) return t;
    }
    var prev = anc.previousElementSibling;
    if (prev && !holdsField(prev)) {
      var pt = ownText(prev);
      if (pt.length <= SLOT_LABEL_MAX && (t = informative(pt))) return t;
    }
  }
  var btn = input.closest('button,a,[role="button"]');
  if (btn && (t = informative(ownText(btn)))) return t;
  return '';
}

export function fileInputCount(el) { return el.querySelectorAll('input[type=file]').length; }

function sizeLimitNear(input) {
  var anc = input.parentElement;
  for (var i = 0; anc && i < WALK_UP && anc !== document.body; i++, anc = anc.parentElement) {
    if (fileInputCount(anc) > 1) return null;
    var t = ownText(anc);
    if (t.length > SIZE_HINT_TEXT_MAX) continue;
    var hint = parseSizeHint(t);
    if (hint) return hint;
  }
  return null;
}

export function scanSlots() {
  return arr(document.querySelectorAll('input[type=file]')).filter(function (el) {
    return !el.disabled && !inUi(el);
  }).map(function (el) {
    return {
      el: el,
      label: slotLabel(el),
      accept: el.getAttribute('accept') || '',
      multiple: !!el.multiple,
      limit: sizeLimitNear(el),
      existing: el.files ? el.files.length : 0,
    };
  });
}

export function pageLang() {
  var lang = txt(document.documentElement && document.documentElement.getAttribute('lang')).toLowerCase();
  if (lang.indexOf('en') === 0) return 'en';
  if (lang.indexOf('zh') === 0) return 'zh';
  var body = txt(document.body && (document.body.innerText || document.body.textContent)).slice(0, LANG_SAMPLE_CHARS);
  var cjk = (body.match(HAN_CHAR_RE) || []).length;
  var latin = (body.match(LATIN_CHAR_RE) || []).length;
  if (!cjk && !latin) return 'zh';
  return cjk >= CJK_SHARE_ZH * latin ? 'zh' : 'en';
}

function holdsField(el) { return !!(el.querySelector && el.querySelector(FIELD_SEL)); }
