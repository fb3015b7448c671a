window.__zorvelExec = {
  scan: scan,
  find: find,
  describe: describe,
  _date: { isSplitDate: isSplitDate },
  _modal: { iconAddCount: iconAddCount },
  // The element helpers and the scan's pieces, for the rest of the module and for tests.
  _dom: {
    vis: vis, isHiddenInput: isHiddenInput, domDesc: domDesc, ownText: ownText, cls: cls,
    inputOf: inputOf, headingOf: headingOf, labelOf: labelOf, kindOf: kindOf,
    collectHeadings: collectHeadings,
  },
  _rules: {
    SAVE_LIKE_RE: SAVE_LIKE_RE, ITEM_BOUND_RE: ITEM_BOUND_RE, ICON_ADD_RE: ICON_ADD_RE,
    TEXT_ADD_RE: TEXT_ADD_RE, SEARCH_RE: SEARCH_RE, HEADING_CLASS_RE: HEADING_CLASS_RE,
    STRUCT_HEADING_RE: STRUCT_HEADING_RE, classKind: classKind, cleanLabel: cleanLabel,
    parseSection: parseSection, placeholderDateFormat: placeholderDateFormat,
  },
};
