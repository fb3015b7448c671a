import { arr, txt } from '../shared/text.js';
import {
  ENGLISH_NOTE_RE, HINT_RE, IMAGE_EXTS, KB, KIND_RULES, MB, RESUME_WORD_RE, SIZE_DECIMAL_BELOW, TEXT,
} from './tables.js';

// ---- Accept, size, kind -----------------------------------------------------------------------

function acceptTokens(accept) {
  return txt(accept).split(',').map(function (t) { return t.trim().toLowerCase(); })
    .filter(function (t) { return t !== ''; });
}

export function acceptIsImage(accept) {
  return acceptTokens(accept).some(function (t) { return t.indexOf('image/') === 0 || IMAGE_EXTS.indexOf(t) >= 0; });
}

export function acceptFits(item, accept) {
  var tokens = acceptTokens(accept);
  if (!tokens.length) return true;
  var name = txt(item && item.name).toLowerCase();
  var mime = txt(item && item.mime).toLowerCase();
  function ends(s, tail) { return s.length >= tail.length && s.slice(s.length - tail.length) === tail; }
  return tokens.some(function (t) {
    if (t.charAt(0) === '.') return ends(name, t);
    if (t.slice(-2) === '/*') return mime.indexOf(t.slice(0, -1)) === 0;
    if (t.indexOf('/') >= 0) return mime === t;
    return ends(name, '.' + t);
  });
}

export function parseSizeHint(text) {
  var m = HINT_RE.exec(txt(text));
  if (!m) return null;
  var n = Number(m[1]);
  var kilo = m[2].toUpperCase().charAt(0) === 'K';
  return { bytes: Math.round(n * (kilo ? KB : MB)), text: String(n) + (kilo ? 'KB' : 'MB') };
}

export function fitCheck(item, slot) {
  var accept = txt(slot && slot.accept).trim();
  if (accept && !acceptFits(item, accept)) return { ok: false, reason: TEXT.badFormat };
  var limit = slot && slot.limit;
  if (limit && Number(item && item.size) > limit.bytes) return { ok: false, reason: TEXT.tooBig + limit.text };
  return { ok: true, reason: '' };
}

export function classifySlot(label, accept) {
  var l = txt(label);
  if (!l) return null;
  for (var i = 0; i < KIND_RULES.length; i++) {
    if (KIND_RULES[i][1].some(function (w) { return l.indexOf(w) >= 0; })) return KIND_RULES[i][0];
  }
  if (l.indexOf('简历') >= 0 || RESUME_WORD_RE.test(l)) return 'resume';
  if (l.indexOf('照片') >= 0 && acceptIsImage(accept)) return 'photo';
  return null;
}

// On an English page (`lang` "en") the first item whose note says English; otherwise the first
// whose note says Chinese; else the newest (the library lists in the order of adding).
export function pickDefault(candidates, lang) {
  var en = lang === 'en';
  var list = arr(candidates);
  if (!list.length) return null;
  var hit = list.filter(function (c) {
    var note = txt(c && c.note);
    return en ? (note.indexOf('英文') >= 0 || ENGLISH_NOTE_RE.test(note)) : note.indexOf('中文') >= 0;
  })[0];
  return hit || list[list.length - 1];
}

function oneDecimal(v) { return (Math.round(v * 10) / 10).toFixed(1); }

export function fmtSize(bytes) {
  var b = Number(bytes) || 0;
  if (b < KB) return b + 'B';
  if (b < MB) return (b < SIZE_DECIMAL_BELOW ? oneDecimal(b / KB) : String(Math.round(b / KB))) + 'KB';
  return oneDecimal(b / MB) + 'MB';
}
