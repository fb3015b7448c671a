import { isSubmitLike } from '../../shared/submit-like.js';
import { entryOrder, orderPhrase, withoutInstructions } from '../../shared/instructions.js';
import { TYPED_TAG_RE, VALUE_TAG_RE, cls, inUi, ownText, vis } from '../../shared/dom.js';
import {
  ACTING_SEL, ARIA_CHECKBOX_SEL, ARIA_RADIO_GROUP_SEL, CHECK_GROUP_SEL, ARIA_RADIO_SEL, BUTTON_SEL, DRAWN_SELECT_DEPTH, EXPAND_TEXTS, FOCUS_BOX_SEL, ICON_ADD_RE, INPUT_SEL,
  MAX_BUTTONS, RADIO_GROUP_SEL, SAVE_LIKE_RE, SEARCH_RE, SELECT_TRIGGER_SEL, TABLE_SEL, TEXT_ADD_MAX, TEXT_ADD_RE,
  TRIGGER_PLACEHOLDER_SEL, VALUE_BOX_SEL,
} from '../tables/scan.js';
import { core, describe, domDesc, inPass } from '../dom.js';
import { isSplitDate } from './split-dates.js';
import { collectHeadings, isListScope, sectionScope } from './headings.js';
import { choiceText, columnLabel, itemLabelOf, labelOf } from './labels.js';
import { dateFormatOf, isRequired, kindOf } from './kinds.js';
import { gridColumn } from './grids.js';
import { hiddenSelectDrawnBy, isCandidate, newSeen, regionOf, widOf } from './candidates.js';
import { renumberEntries, sectionOf } from './entries.js';
import { buttonText, iconAddCount } from './buttons.js';
import { noteHeadings, noteNamed, noteScanned } from './scanned.js';

// ---- Page scan --------------------------------------------------------------------------------

// The wid of the field that comes last in the document before e. Radio groups sit at the end of
// the field list, so the last one in list order would be a group from far above the button.
function afterIdOf(e, fields, els) {
  var best = -1;
  for (var i = 0; i < fields.length; i++) {
    if (!(els[i].compareDocumentPosition(e) & Node.DOCUMENT_POSITION_FOLLOWING)) continue;
    if (best < 0 || els[best].compareDocumentPosition(els[i]) & Node.DOCUMENT_POSITION_FOLLOWING) best = i;
  }
  return best < 0 ? null : fields[best].id;
}

// The placeholder attribute; for a control without an input, the text of its placeholder box.
function placeholderOf(e) {
  if (VALUE_TAG_RE.test(e.tagName)) return e.getAttribute('placeholder') || '';
  var p = e.querySelector(TRIGGER_PLACEHOLDER_SEL);
  return p && vis(p) ? ownText(p) : '';
}

// A library's drawing of a native select placed right before it (select2, chosen): a trigger
// without an input of its own, in a box whose previous sibling is a select the scan takes. The
// select is the field; the drawing follows its change event.
function drawsNativeSelect(e) {
  if (VALUE_TAG_RE.test(e.tagName)) return false;
  for (var a = e, i = 0; a && a !== document.body && i < DRAWN_SELECT_DEPTH; i++, a = a.parentElement) {
    var prev = a.previousElementSibling;
    if (prev && prev.tagName === 'SELECT' && isCandidate(prev)) return true;
  }
  return false;
}

// The option texts of a drawn select, when it holds options with a value at all (a list its
// script loads later, after another choice, holds only its prompt and gives none).
function drawnOptions(sel) {
  var opts = Array.prototype.filter.call(sel.options, function (o) { return o.value !== '' && o.text.trim(); });
  return opts.length ? Array.prototype.map.call(sel.options, function (o) { return o.text.trim(); }).filter(Boolean) : null;
}

// The container of a group of radio inputs: the nearest group-like ancestor that holds every one
// of them. A group's items may carry a group class themselves (iView's ivu-radio-group-item), and
// taken for the host such an item would hide the other options.
function radioGroupHost(radios) {
  var holdsAll = function (a) { return radios.every(function (r) { return a.contains(r); }); };
  for (var a = radios[0].closest(RADIO_GROUP_SEL); a; a = a.parentElement && a.parentElement.closest(RADIO_GROUP_SEL)) {
    if (holdsAll(a)) return a;
  }
  return radios[0].closest(RADIO_GROUP_SEL) || radios[0].parentElement;
}

// The element a group's options are looked for in: its host, or, when the host does not hold every
// radio of the name (each radio in a label of its own, the first label taken as host), the nearest
// ancestor that does. The label is still read from the host: the wider element may hold other
// fields' labels too.
function radioOptionsRoot(radios, host) {
  for (var b = host; b && b !== document.body; b = b.parentElement) {
    if (radios.every(function (r) { return b.contains(r); })) return b;
  }
  return host;
}

// Unnamed radios group by the nearest group-like ancestor holding more than one radio.
function unnamedRadioKey(e) {
  for (var a = e.closest(RADIO_GROUP_SEL); a; a = a.parentElement && a.parentElement.closest(RADIO_GROUP_SEL)) {
    if (a.querySelectorAll('input[type=radio]').length > 1) return a;
  }
  return e.closest(RADIO_GROUP_SEL) || e.parentElement;
}

// The group a native check box belongs to, when it is one of several answers to one question:
// the boxes of one name, or unnamed boxes in one group-like container. A lone box (a consent box)
// stays a field of its own.
function checkGroupKey(e) {
  if (e.tagName !== 'INPUT' || (e.getAttribute('type') || '').toLowerCase() !== 'checkbox') return null;
  var name = e.getAttribute('name');
  if (name) {
    var same = document.querySelectorAll('input[type=checkbox][name="' + CSS.escape(name) + '"]');
    return same.length > 1 ? 'checkbox\u0000' + name : null;
  }
  var host = e.closest(CHECK_GROUP_SEL);
  return host && host.querySelectorAll('input[type=checkbox]').length > 1 ? host : null;
}

// ARIA radio groups without radio inputs, as the radio groups of the scan: {radios, host}.
function ariaRadioGroups(seen) {
  var out = [];
  document.querySelectorAll(ARIA_RADIO_GROUP_SEL).forEach(function (g) {
    if (inUi(g) || !vis(g) || g.querySelector('input[type=radio]')) return;
    var radios = Array.prototype.filter.call(g.querySelectorAll(ARIA_RADIO_SEL), function (r) {
      return r.closest(ARIA_RADIO_GROUP_SEL) === g && vis(r) && r.getAttribute('aria-disabled') !== 'true';
    });
    if (!radios.length) return;
    radios.forEach(function (r) { widOf(r, seen); });
    out.push({ radios: radios, host: g });
  });
  return out;
}

function describeField(e, wid, label, section, region, entryIndex) {
  var d = domDesc(e) || { cls: '', role: '', ariaAutocomplete: '' };
  var kind = kindOf(e);
  var f = {
    cls: d.cls, role: d.role, ariaAutocomplete: d.ariaAutocomplete,
    id: wid,
    label: label,
    placeholder: placeholderOf(e),
    section: section,
    kind: kind,
    entryIndex: entryIndex,
  };
  if (region) f.regionEntry = region.entry;
  f.required = isRequired(e, label);
  if (e.tagName === 'SELECT') {
    f.options = Array.prototype.map.call(e.options, function (o) { return o.text.trim(); }).filter(Boolean);
  }
  f.typeable = kind === 'date' && !e.readOnly && TYPED_TAG_RE.test(e.tagName);
  if (kind === 'date' || kind === 'select_popup') f.splitDate = isSplitDate(e);
  if (kind === 'date') f.dateFormat = dateFormatOf(e);
  return f;
}

// A listed button as the planners and the submit guard read it: the target descriptor of the
// control it lies in (type, ariaLabel, value, id, name, cls), with its own text, wid, section and
// the field it follows.
function buttonEntry(d, wid, text, sec, afterId) {
  return { wid: wid, text: text, type: d.type, ariaLabel: d.ariaLabel, value: d.value, id: d.id, name: d.name, cls: d.cls, sec: sec, afterId: afterId };
}

// An element that acts by no control of its own but holds exactly one control that does, with
// all of its words (a block with a text of its own beside a 删除 button is no wrapper of that).
function wrapsOneControl(e) {
  if (e.matches(ACTING_SEL)) return false;
  var inner = e.querySelectorAll(ACTING_SEL);
  return inner.length === 1 && vis(inner[0]) && ownText(inner[0]) === ownText(e);
}

// A button inside a form item named by a list whose fields (a table's or a grid's cells) take
// that name as their section belongs to that list: the grid's own add button.
function buttonSection(e, sec, fields) {
  var title = itemLabelOf(e);
  if (!title || title === sec || !isListScope(sectionScope(title))) return sec;
  return fields.some(function (f) { return f.section === title; }) ? title : sec;
}

function scanButtons(fields, els, headings, entries, seen) {
  var addButtons = {};
  var buttons = [];
  var textAdds = [];
  function listed(b, kind) { if (buttons.length < MAX_BUTTONS) buttons.push(Object.assign({}, b, { kind: kind })); }
  document.querySelectorAll(BUTTON_SEL).forEach(function (e) {
    var text = buttonText(e);
    var kind;
    if (EXPAND_TEXTS.indexOf(text) >= 0) kind = 'expand';
    else if (!text) {
      var clues = [cls(e), e.getAttribute('aria-label') || '', e.getAttribute('title') || ''].join(' ');
      if (!ICON_ADD_RE.test(clues)) return;
      kind = 'icon';
    } else if (TEXT_ADD_RE.test(text) && withoutInstructions(text).length <= TEXT_ADD_MAX && !SAVE_LIKE_RE.test(text)) kind = 'add';
    else return;
    if (inUi(e) || !vis(e)) return;
    // The control the click lands on decides: an add text inside a submit button (type submit,
    // or a whole text such as 添加并提交) is never listed, so no plan can click it.
    var desc = describe(e);
    if (isSubmitLike(desc)) return;
    var sec = buttonSection(e, sectionOf(e, headings), fields);
    if (kind === 'expand') {
      if (buttons.length < MAX_BUTTONS) listed(buttonEntry(desc, widOf(e, seen), text, sec, afterIdOf(e, fields, els)), 'expand');
      return;
    }
    if (kind === 'icon') {
      if (!sec) return;
      var ilist = sectionScope(sec);
      if (!isListScope(ilist) || addButtons[ilist]) return;
      var count = iconAddCount(e);
      if (count == null) return;
      var icon = buttonEntry(desc, widOf(e, seen), '', sec, afterIdOf(e, fields, els));
      icon.icon = true;
      addButtons[ilist] = icon;
      listed(icon, 'add');
      if (entries[ilist] == null) entries[ilist] = count;
      return;
    }
    // A block around the real button (vant's add button in a div of its own) is no button: its
    // one control inside is listed, where a press reaches the page's handler.
    if (wrapsOneControl(e)) return;
    if (textAdds.some(function (o) { return o === e || o.contains(e) || e.contains(o); })) return;
    textAdds.push(e);
    var list = sectionScope(sec + ' ' + text);
    var forList = isListScope(list) && !addButtons[list];
    if (!forList && buttons.length >= MAX_BUTTONS) return;
    var add = buttonEntry(desc, widOf(e, seen), text, sec, afterIdOf(e, fields, els));
    listed(add, 'add');
    if (forList) {
      addButtons[list] = add;
      if (entries[list] == null) entries[list] = 0;
    }
  });
  return { addButtons: addButtons, buttons: buttons };
}

// An add button whose text orders the entries (添加（由近及远）) orders its list: every section of the
// list that states no order of its own, the button's among them, takes the button's order phrase,
// as a hint line under the heading would give it.
function orderByAddButtons(fields, b) {
  Object.keys(b.addButtons).forEach(function (list) {
    var btn = b.addButtons[list], p = orderPhrase(btn.text);
    if (!p || !btn.sec || entryOrder(btn.sec) || sectionScope(btn.sec) !== list) return;
    var renamed = {};
    renamed[btn.sec] = true;
    fields.forEach(function (f) {
      if (f.section && !entryOrder(f.section) && sectionScope(f.section) === list) renamed[f.section] = true;
    });
    var to = function (sec) { return Object.prototype.hasOwnProperty.call(renamed, sec) ? sec + ' ' + p.phrase : sec; };
    fields.forEach(function (f) { f.section = to(f.section); });
    b.buttons.forEach(function (x) { x.sec = to(x.sec); });
    Object.keys(b.addButtons).forEach(function (l) { b.addButtons[l].sec = to(b.addButtons[l].sec); });
  });
}

// A subform table inside a form item labelled with a list's name (教育经历 over a table of its
// entries): that label is the section of the table's cells, nearer than any heading above.
// So is one of a grid's cells, by the form item around the grid.
function tableSection(e, section) {
  var grid = columnLabel(e) ? null : gridColumn(e);
  var box = grid ? grid.box : e.closest(TABLE_SEL);
  if (!grid && !columnLabel(e)) return section;
  var title = box ? itemLabelOf(box) : '';
  return title && isListScope(sectionScope(title)) ? title : section;
}

// A field with neither label nor placeholder that is the only field under its heading (a text
// area under 自我评价) is named by that heading.
function nameByHeading(fields) {
  var perSection = {};
  fields.forEach(function (f) { perSection[f.section] = (perSection[f.section] || 0) + 1; });
  fields.forEach(function (f) {
    if (f.kind !== 'radio' && !f.label && !f.placeholder && f.section && perSection[f.section] === 1) f.label = f.section;
  });
}

/**
 * A field's section as the scan reads it: its heading, or for a table cell the list the table is
 * labelled with; a radio group's by its heading alone.
 */
export function fieldSection(e, headings, group) {
  var sec = sectionOf(e, headings);
  return group ? sec : tableSection(e, sec);
}

/**
 * The page's fields. opts.judging: a scan that judges the fill (the verification's, the panel's
 * last look) and leaves the notes of the scan the plan was made from as they are.
 */
export function scan(opts) {
  return inPass(function () { return scanPage(!!(opts && opts.judging)); });
}

// A radio or a check box of a group joins its group (radios by name, else by their place; check
// boxes by checkGroupKey): true when it did.
function joinGroup(st, e) {
  var radio = e.tagName === 'INPUT' && (e.getAttribute('type') || '').toLowerCase() === 'radio';
  var key = radio ? e.getAttribute('name') || unnamedRadioKey(e) : checkGroupKey(e);
  if (!radio && !key) return false;
  var g = st.groupOf.get(key);
  if (!g) {
    g = radio ? { radios: [] } : { radios: [], kind: 'checkbox' };
    st.groupOf.set(key, g);
    st.groups.push(g);
  }
  g.radios.push(e);
  return true;
}

// The field of one control: its label, section, entry and kind; a box that draws a select over a
// hidden native one is that select. A search box is no field.
function controlField(st, e, wid) {
  var label = labelOf(e);
  var placeholder = placeholderOf(e);
  // The box of a select drawn over a hidden native one is that select, whatever its placeholder
  // says (a select one may type into to narrow its options says 搜索).
  var drawn = hiddenSelectDrawnBy(e);
  var from = e;
  if (drawn && !label) { label = labelOf(drawn); from = drawn; }
  if (!drawn && SEARCH_RE.test(label + ' ' + placeholder)) return;
  var section = fieldSection(e, st.headings, false);
  var region = regionOf(e);
  var entryIndex;
  if (region) entryIndex = region.entry;
  else {
    var k = section + '\u0000' + label;
    entryIndex = st.labelCount[k] || 0;
    st.labelCount[k] = entryIndex + 1;
  }
  var f = describeField(e, wid, label, section, region, entryIndex);
  // A cell of a grid whose columns do not line up with its header: no name read, none guessed.
  if (!label && gridColumn(e)) f.gridUnread = true;
  if (drawn) {
    // It is a select whatever its box's classes say: what it holds is picked from the list.
    if (f.kind === 'text') { f.kind = 'select_popup'; f.splitDate = isSplitDate(e); }
    if (drawnOptions(drawn)) f.options = drawnOptions(drawn);
  }
  st.fields.push(f);
  st.els.push(e);
  if (!st.judging) noteScanned(wid, e, { from: from, group: false, label: label, section: section });
}

// The field of a radio or check-box group: one question, its options the texts of its choices.
function groupField(st, g) {
  // A group of check boxes is one question: its label and options are read from the nearest
  // element holding every box (each box may sit in a label of its own).
  var labelHost = g.host || (g.kind === 'checkbox' ? radioOptionsRoot(g.radios, g.radios[0].parentElement) : radioGroupHost(g.radios));
  var label = labelOf(labelHost);
  var host = radioOptionsRoot(g.radios, labelHost);
  var region = regionOf(host);
  var section = fieldSection(host, st.headings, true);
  var f = {
    id: widOf(host, st.seen),
    required: g.radios.some(function (r) { return r.required || r.getAttribute('aria-required') === 'true'; }) || isRequired(labelHost, label),
    label: label,
    section: section,
    kind: g.kind || 'radio',
    // An input radio's text is its label's (else its parent's); an ARIA radio holds its own.
    options: g.radios.map(function (r) {
      return r.tagName === 'INPUT' ? choiceText(r) || ownText(r.parentElement) : ownText(r);
    }).filter(Boolean),
    // A group inside a dialog belongs to the item the dialog edits, like every other field there.
    entryIndex: region ? region.entry : 0,
  };
  if (region) f.regionEntry = region.entry;
  st.fields.push(f);
  st.els.push(host);
  if (!st.judging) noteScanned(f.id, host, { from: labelHost, group: true, label: label, section: section });
}

// How many entries of each list the page shows: one past the highest entry index of its fields.
function listEntries(fields) {
  var entries = {};
  fields.forEach(function (f) {
    var scope = core().classifyField(f).scope;
    if (!isListScope(scope)) return;
    entries[scope] = Math.max(entries[scope] || 0, f.entryIndex + 1);
  });
  return entries;
}

function scanPage(judging) {
  // The scan's state: the page's headings, the wids seen, the fields and their elements so far, how
  // often each label came in its section, the groups of radios and check boxes by their key.
  var st = { judging: judging, headings: collectHeadings(), seen: newSeen(), fields: [], els: [], labelCount: {},
    groups: [], groupOf: new Map() };
  document.querySelectorAll([INPUT_SEL, SELECT_TRIGGER_SEL, FOCUS_BOX_SEL, ARIA_CHECKBOX_SEL, VALUE_BOX_SEL].join(',')).forEach(function (e) {
    if (!isCandidate(e) || drawsNativeSelect(e)) return;
    var wid = widOf(e, st.seen);
    if (!joinGroup(st, e)) controlField(st, e, wid);
  });
  st.groups.concat(ariaRadioGroups(st.seen)).forEach(function (g) { groupField(st, g); });

  var fields = st.fields;
  nameByHeading(fields);
  renumberEntries(fields);
  if (!judging) { fields.forEach(noteNamed); noteHeadings(st.headings); }
  var entries = listEntries(fields);
  var b = scanButtons(fields, st.els, st.headings, entries, st.seen);
  orderByAddButtons(fields, b);
  return { fields: fields, page: { entries: entries, addButtons: b.addButtons, buttons: b.buttons } };
}

// The test build's seam: it wraps scan to count its time (test-reach/timing-exec.js); the
// part's own callers then call the wrapper. Nothing else writes the name.
export function wrapScan(wrap) { scan = wrap(scan); }
