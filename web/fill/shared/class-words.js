import { txt } from './text.js';

// ---- Class words ----------------------------------------------------------------------------

// Control families named by class words. Class, role and aria-autocomplete texts are read as
// words (classWords: camelCase humps split, lower-cased), and a family matches whole words or
// the compounds listed here, never a substring: "candidate", "validate" and "update" hold no
// date, "is-selected" and "vs__selected-options" no select. The page scan's control kinds and
// the dropdown check (isDropdownLike) both read these families.
export var CLASS_WORDS = {
  cascader: 'cascader|area-?selector',
  // Wdate (My97), laydate and jedate: the date boxes of pickers common on state-employer sites,
  // each one word of its own.
  date: 'date(?:-?(?:range|time))?(?:-?(?:picker|editor|input|panel))?|(?:date|time|month|year|range)?-?picker|calendar|wdate|laydate|jedate',
  select: '(?:multi-?|tree-?)?select(?:or|box|menu|ize)?|drop-?down|combo-?box',
  // The dropdown check's words: the select family, autocomplete and list boxes, and the
  // aria-autocomplete values list and both.
  dropdown: '(?:multi-?|tree-?)?select(?:or|box|menu|ize)?|drop-?down|combo-?box|auto-?complete|list-?box|list|both'
};

// Class text as lower-case words: camelCase humps become hyphen-separated words (isSelected
// is is-selected, DatePicker is date-picker).
export function classWords(text) { return txt(text).replace(/([a-z0-9])([A-Z])/g, '$1-$2').toLowerCase(); }

// A family's words, bounded on each side by the start or end or a character that is no letter.
var CLASS_WORD_RE = {};
Object.keys(CLASS_WORDS).forEach(function (k) {
  CLASS_WORD_RE[k] = new RegExp('(?:^|[^a-z])(?:' + CLASS_WORDS[k] + ')(?![a-z])');
});

// Whether class (or role, aria-autocomplete) text holds a word of the family (CLASS_WORDS).
export function classHas(text, family) {
  var re = CLASS_WORD_RE[family];
  return !!re && re.test(classWords(text));
}
