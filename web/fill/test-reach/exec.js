// ---- Reach-ins for the bundle's tests -----------------------------------------------------------
// Joined after the module's publication in the test build only (join.mjs --test); the shipped
// bundle never carries them. The self-test switch for js actions is not among them: only the
// bundle's own self-test turns it on.

Object.assign(window.__zorvelExec, {
  // The element helpers and the scan's pieces.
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
  // The runner's pieces.
  _runner: {
    STEP_BUDGET: STEP_BUDGET, REASON: REASON, isBlocked: isBlocked, clickRefusal: clickRefusal,
    synthClick: synthClick, setText: setText, keyJS: keyJS, escapeSafe: escapeSafe, enterSafe: enterSafe,
    nativeCall: nativeCall, nativeClickClean: nativeClickClean, cleanupField: cleanupField,
    checkVerify: checkVerify, changeProbe: changeProbe, displayOf: displayOf, radioChecked: radioChecked,
    listOptions: listOptions, popupOptions: popupOptions, pickOption: pickOption, suggestWait: suggestWait,
    normText: normText, matchSuggest: matchSuggest, commitText: commitText, clickStep: clickStep,
    addStep: addStep, saveDialogEntry: saveDialogEntry, isPresentText: isPresentText, tickPresent: tickPresent,
    tickPresentInline: tickPresentInline, verifyPass: verifyPass, nativeDateFill: nativeDateFill,
    setRawProfile: setRawProfile, clearAbort: clearAbort, abortLatched: abortLatched,
    nativeUnavailable: nativeUnavailable,
  },
  // The AI bridge and the agent glue.
  aiCall: aiCall, agentTaskFor: agentTaskFor, agentRoot: agentRoot, agentEnv: agentEnv, inLoginBox: inLoginBox,
});
Object.assign(window.__zorvelExec._date, {
  isSplitDate: isSplitDate, isDateLike: isDateLike, ownDisplay: ownDisplay, dateShownOk: dateShownOk,
  clearPick: clearPick, panelPager: panelPager, dateAdaptivePick: dateAdaptivePick,
});
