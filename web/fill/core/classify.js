import { norm, txt } from '../shared/text.js';
import { SECTION_NUM } from '../shared/section-number.js';
import {
  EXACT_BONUS, EXCLUDE, FREE_TEXT_RE, HEAD_BONUS, HEAD_FAMILIES, ID_LABEL_RE, LABEL_SCOPE, LIST_TITLE_LABELS, NUMBER_KEYS,
  NUMBER_LABEL_RE, OTHER_PERSON_RE, QUESTION_END_RE, QUESTION_LABEL_MIN_CHARS, SECTIONS, SELF_KEYS, TOPIC_JOIN_RE,
  TOPIC_KEYS,
} from './tables/vocabulary-tables.js';
import { ITEM_REF_RE } from './tables/plan-tables.js';

// ---------------------------------------------------------------------------------------
// Vocabulary and classification
// ---------------------------------------------------------------------------------------

export function present(v) {
  if (v == null || typeof v === 'object') return false;
  return typeof v !== 'string' || v.trim() !== '';
}

export function leafKey(ref) { return txt(ref).split('.').pop().replace(/\[.*$/, ''); }

export function isFreeTextQuestion(f) {
  if (!f) return false;
  var label = txt(f.label);
  if (FREE_TEXT_RE.test(label)) return true;
  var kind = f.kind || 'text';
  return (kind === 'text' || kind === 'textarea') && QUESTION_END_RE.test(label) && Array.from(label.trim()).length > QUESTION_LABEL_MIN_CHARS;
}

export function excluded(key, label) {
  var raw = txt(label);
  if (NUMBER_LABEL_RE.test(raw) && NUMBER_KEYS.indexOf(key) < 0 && !ID_LABEL_RE.test(raw)) return true;
  return (EXCLUDE[key] || []).some(function (re) { return re.test(raw); });
}

export function bestKey(label, table, checkExclude) {
  var L = norm(label);
  if (!L) return null;
  var best = null;
  table.forEach(function (entry) {
    if (checkExclude && excluded(entry.key, label)) return;
    entry.words.forEach(function (word) {
      var W = norm(word);
      if (!W || L.indexOf(W) < 0) return;
      var exact = L === W;
      var head = !exact && L.slice(-W.length) === W;
      var score = (exact ? EXACT_BONUS : head ? HEAD_BONUS : 0) + Array.from(W).length;
      if (!best || score > best.score) best = { key: entry.key, score: score, exact: exact };
    });
  });
  return best;
}

// Words that qualify the key word after them: a 辅修专业 or 第二专业 is not the profile's major, a
// 高中毕业时间 not its graduation. A label qualified so names no key.
var QUALIFIER_RE = /辅修|第二|双学位|高中|初中|中专/;

// The qualifier standing before the end of the first of `words` in the label ('' when none);
// a label holding a qualifier and none of the words is qualified too.
export function keyQualifier(label, words) {
  var L = norm(label);
  var q = QUALIFIER_RE.exec(L);
  if (!q) return '';
  var end = -1;
  (words || []).forEach(function (w) {
    var W = norm(w);
    var at = W ? L.indexOf(W) : -1;
    if (at >= 0 && (end < 0 || at + W.length < end)) end = at + W.length;
  });
  return end < 0 || q.index < end ? q[0] : '';
}
export function qualifiedText(q) { return '标签限定「' + q + '」，档案里没有这一项'; }

// The label words of a reference's key: of its list's item field, or of the single key.
export function refWords(ref) {
  var m = ITEM_REF_RE.exec(txt(ref));
  var table = m ? (sectionByList(m[1]) || { fields: [] }).fields : SELF_KEYS;
  var key = m ? m[3] : txt(ref);
  var entry = table.filter(function (e) { return e.key === key; })[0];
  return entry ? entry.words : [];
}

// A section heading that is nothing but an entry's number (第一段, 第二段（硕士）): one entry of
// a list the page names elsewhere. Its fields are no single keys: the 学校 of the first entry is
// not the school of the highest degree.
var BARE_ENTRY_RE = new RegExp('^第\\s*' + SECTION_NUM + '\\s*[段条项个]\\s*(?:[（(][^（()）]*[）)])?$');

export function sectionEntry(section) {
  var s = txt(section).toLowerCase();
  if (!s) return null;
  for (var i = 0; i < SECTIONS.length; i++) {
    if (SECTIONS[i].heads.some(function (h) { return s.indexOf(h.toLowerCase()) >= 0; })) return SECTIONS[i];
  }
  return null;
}
export function sectionByList(list) {
  for (var i = 0; i < SECTIONS.length; i++) if (SECTIONS[i].list === list) return SECTIONS[i];
  return null;
}

function classification(ref, confidence, scope, freeText) {
  return { ref: ref, confidence: confidence, freeText: !!freeText, scope: scope };
}

export function classifyField(f) {
  f = f || {};
  if (isFreeTextQuestion(f)) return classification(null, 'high', 'question', true);
  if (f.hidden) return classification(null, 'high', 'hidden');
  var sec = sectionEntry(f.section);
  var label = txt(f.label), placeholder = txt(f.placeholder);
  var text = label.trim() ? label : placeholder;
  if (!sec && BARE_ENTRY_RE.test(txt(f.section).trim())) {
    return Object.assign(classification(null, 'low', 'self'), { reason: '分区「' + txt(f.section).trim() + '」是某个列表的一条，看不出是哪个列表，未填' });
  }
  var whole = (f.kind || 'text') === 'text' || f.kind === 'textarea' ? listTitle(text) : null;
  if (whole && (!sec || sec.list === whole.list)) {
    return Object.assign(classification(whole.list + '[0].' + whole.key, 'medium', whole.list), { wholeList: true });
  }
  if (!sec && OTHER_PERSON_RE.test(text)) {
    var scoped = LABEL_SCOPE.filter(function (e) { return e.re.test(text); })[0];
    if (!scoped) return classification(null, 'low', 'other-person');
    sec = sectionByList(scoped.list);
  }
  if (sec) {
    var hit = bestKey(text, sec.fields, false) || bestKey(text.replace(OTHER_PERSON_RE, ''), sec.fields, false);
    if (!hit || headMismatch(hit.key, hit.exact, text, true)) {
      // A heading of several topics (语言能力与获奖情况): a label its list does not take belongs to
      // the other topics.
      var rest = text.trim() ? otherTopics(f.section, sec) : '';
      if (rest) return classifyField(Object.assign({}, f, { section: rest }));
      return classification(null, 'low', sec.list);
    }
    var secQual = keyQualifier(text, refWords(sec.list + '[0].' + hit.key));
    if (secQual) return Object.assign(classification(null, 'low', sec.list), { reason: qualifiedText(secQual) });
    var key = hit.key;
    var role = txt(f.dateGroup && f.dateGroup.role);
    if (role.indexOf('start') === 0) key = 'start';
    else if (role.indexOf('end') === 0) key = 'end';
    var idx = Number.isInteger(f.entryIndex) && f.entryIndex >= 0 ? f.entryIndex : 0;
    return classification(sec.list + '[' + idx + '].' + key, hit.exact ? 'high' : 'medium', sec.list);
  }
  return selfKey(f, label, placeholder, SELF_KEYS);
}

// A single key for the field from `table` (SELF_KEYS, or SELF_KEYS without some keys).
function selfKey(f, label, placeholder, table) {
  var viaPlaceholder = false;
  var best = bestKey(label, table, true);
  if (!best) {
    var topical = topicKey(f.section, label, f.languageChoice);
    if (topical === TOPIC_UNSURE) return Object.assign(classification(null, 'low', 'self'), { reason: TOPIC_UNSURE_TEXT });
    if (topical) return classification(topical, 'medium', 'self');
  }
  if (!best && placeholder.trim()) {
    best = bestKey(placeholder, table, true);
    viaPlaceholder = !!best;
  }
  if (!best || (label.trim() && excluded(best.key, label)) || headMismatch(best.key, best.exact, viaPlaceholder ? placeholder : label)) {
    return classification(null, 'low', 'self');
  }
  var qual = keyQualifier(viaPlaceholder ? placeholder : label, refWords(best.key));
  if (qual) return Object.assign(classification(null, 'low', 'self'), { reason: qualifiedText(qual) });
  return classification(best.key, viaPlaceholder ? 'low' : best.exact ? 'high' : 'medium', 'self');
}

// A label that two single keys name equally well (特长: strengths, and the skills line that
// answers it) is the first such key's; when the profile lacks that key's value, the next key of
// the same score that `has` a value answers it. c: the field's classification. Returns the
// classification of the key that answers, or c.
export function answeringKey(f, c, has) {
  if (!c || c.scope !== 'self' || !c.ref || has(c.ref)) return c;
  var label = txt(f.label), placeholder = txt(f.placeholder);
  var text = bestKey(label, SELF_KEYS, true) ? label : placeholder;
  var top = bestKey(text, SELF_KEYS, true);
  if (!top || top.key !== c.ref) return c;
  for (var skip = [c.ref]; ;) {
    var table = SELF_KEYS.filter(function (e) { return skip.indexOf(e.key) < 0; });
    var next = bestKey(text, table, true);
    if (!next || next.score !== top.score) return c;
    var alt = selfKey(f, label, placeholder, table);
    if (alt.ref === next.key && has(next.key)) return alt;
    skip.push(next.key);
  }
}

// The LIST_TITLE_LABELS entry whose word the whole label is, or null.
function listTitle(label) {
  var L = norm(label);
  return L ? LIST_TITLE_LABELS.filter(function (t) { return t.words.some(function (w) { return norm(w) === L; }); })[0] || null : null;
}

// The parts of a several-topic heading that are not the list `sec`'s, joined; '' when the heading
// names one topic only.
function otherTopics(section, sec) {
  var parts = txt(section).split(TOPIC_JOIN_RE).filter(function (p) { return p.trim(); });
  if (parts.length < 2) return '';
  var rest = parts.filter(function (p) { return sectionEntry(p) !== sec; });
  return rest.length && rest.length < parts.length ? rest.join(' ') : '';
}

// The key a bare label names under a section of its topic (TOPIC_KEYS): the whole label must be
// one of the key's words (日语等级 under 语言能力 names no English level). In a section that also
// asks which language (languageChoice, set by annotateFields) only a heading naming English
// itself counts; under another heading the label is TOPIC_UNSURE.
var TOPIC_UNSURE = { unsure: true };
var TOPIC_UNSURE_TEXT = '这一栏所在分区要选语种，看不出是哪种语言的成绩或等级，未填';
function topicKey(section, label, languageChoice) {
  var s = txt(section).toLowerCase(), L = norm(label);
  if (!s || !L) return null;
  var has = function (h) { return s.indexOf(h.toLowerCase()) >= 0; };
  for (var i = 0; i < TOPIC_KEYS.length; i++) {
    var t = TOPIC_KEYS[i];
    if (!t.heads.some(has)) continue;
    for (var j = 0; j < t.keys.length; j++) {
      if (!t.keys[j].words.some(function (w) { return norm(w) === L; })) continue;
      return languageChoice && !(t.named || []).some(has) ? TOPIC_UNSURE : t.keys[j].key;
    }
  }
  return null;
}

// Whether the label's head word names another family than `key` (HEAD_FAMILIES): of single
// keys, or of list item fields when `item` is set.
function headMismatch(key, exact, label, item) {
  if (exact) return false;
  var L = norm(label);
  var fam = HEAD_FAMILIES.filter(function (h) { return h.re.test(L); })[0];
  return !!fam && (item ? fam.items : fam.keys).indexOf(key) < 0;
}
