import { core, describe, find } from './dom.js';
import { iconAddCount } from './scan/buttons.js';
import { scan } from './scan/scan.js';
import { notice } from './runner/native.js';
import { dialogRoot } from './runner/steps.js';
import { modalSaveButton } from './runner/click-guard.js';
import { presentBoxes } from './runner/present.js';
import { run } from './ops/run.js';
import { datePartsOf } from './dates/parts.js';
import { datePanels, panelCells, panelHeads, panelView, pickUnit } from './dates/panels.js';
import { panelPick } from './dates/panel-pick.js';
import { findDatePager } from './dates/generic-pick.js';
import { requestPlan } from './glue/ai-bridge.js';
import { fillPage } from './fill-page/fill-page.js';
import { renderReview } from './fill-page/review-panel.js';
import { selftest } from './fill-page/selftest.js';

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
