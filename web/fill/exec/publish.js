// ---- What the module publishes ----------------------------------------------------------------

window.__zorvelExec = {
  scan: scan,
  run: run,
  fillPage: fillPage,
  requestPlan: requestPlan,
  selftest: selftest,
  find: find,
  describe: describe,
  renderReview: renderReview,
  // The notice switch.
  _notice: notice,
  _date: {
    datePartsOf: datePartsOf, datePanels: datePanels, panelCells: panelCells, panelView: panelView,
    panelHeads: panelHeads, pickUnit: pickUnit, panelPick: panelPick, findDatePager: findDatePager,
    dateNumEquiv: function (n, part, t) { return core().dateNumEquiv(n, part, t); },
  },
  _modal: { dialogRoot: dialogRoot, modalSaveButton: modalSaveButton, presentBoxes: presentBoxes, iconAddCount: iconAddCount },
};
