// ---- Publication of the runner and the date controls ----------------------------------------------

Object.assign(window.__zorvelExec, {
  run: run,
  _notice: notice,
  _modal: { dialogRoot: dialogRoot, modalSaveButton: modalSaveButton, presentBoxes: presentBoxes, iconAddCount: iconAddCount },
});
Object.assign(window.__zorvelExec._date, {
  isDateLike: isDateLike, datePartsOf: datePartsOf, ownDisplay: ownDisplay, dateShownOk: dateShownOk,
  clearPick: clearPick, datePanels: datePanels, panelCells: panelCells, panelView: panelView,
  panelHeads: panelHeads, panelPager: panelPager, pickUnit: pickUnit, panelPick: panelPick,
  findDatePager: findDatePager, dateAdaptivePick: dateAdaptivePick,
  dateNumEquiv: function (n, part, t) { return core().dateNumEquiv(n, part, t); },
});
// The runner's pieces for the rest of the bundle's tests. The self-test switch for js actions is
// not among them: only the bundle's own self-test turns it on.
window.__zorvelExec._runner = {
  STEP_BUDGET: STEP_BUDGET, clickRefusal: clickRefusal, synthClick: synthClick, setText: setText,
  keyJS: keyJS, escapeSafe: escapeSafe, enterSafe: enterSafe, nativeCall: nativeCall,
  nativeClickClean: nativeClickClean, cleanupField: cleanupField, checkVerify: checkVerify,
  changeProbe: changeProbe, displayOf: displayOf, radioChecked: radioChecked, listOptions: listOptions,
  popupOptions: popupOptions, pickOption: pickOption, suggestWait: suggestWait, normText: normText,
  matchSuggest: matchSuggest, commitText: commitText, clickStep: clickStep, addStep: addStep,
  saveDialogEntry: saveDialogEntry, isPresentText: isPresentText, tickPresent: tickPresent, tickPresentInline: tickPresentInline,
  verifyPass: verifyPass, nativeDateFill: nativeDateFill, setRawProfile: setRawProfile,
  clearAbort: clearAbort, abortLatched: abortLatched, nativeUnavailable: nativeUnavailable,
};
