import { normText } from '../shared/text.js';
import { cls, isHiddenInput, ownText, vis } from '../shared/dom.js';
import { inLoginBox } from '../shared/login-box.js';
import {
  HEADING_CLASS_RE, ICON_ADD_RE, ITEM_BOUND_RE, SAVE_LIKE_RE, SEARCH_RE, STRUCT_HEADING_RE, TEXT_ADD_RE,
} from '../exec/tables/scan.js';
import { domDesc, find, inputOf } from '../exec/dom.js';
import { isSplitDate } from '../exec/scan/split-dates.js';
import { collectHeadings, headingOf } from '../exec/scan/headings.js';
import { labelOf } from '../exec/scan/labels.js';
import { cleanLabel } from '../exec/scan/kinds.js';
import { classKind, kindOf, placeholderDateFormat } from '../exec/scan/kinds.js';
import { parseSection } from '../exec/scan/entries.js';
import { REASON, isBlocked } from '../exec/tables/reasons.js';
import { STEP_BUDGET, WAIT } from '../exec/tables/runner.js';
import { abortLatched, clearAbort, nativeOffReason, setRawProfile } from '../exec/runner/state.js';
import { clickRefusal } from '../exec/runner/click-guard.js';
import { editableInput, enterSafe, escapeSafe, keyJS, setText, synthClick } from '../exec/runner/input.js';
import { cleanupField, nativeCall, nativeClickClean } from '../exec/runner/native.js';
import { changeProbe, checkVerify, displayOf, radioChecked } from '../exec/runner/readback.js';
import { dateShownOk, isDateLike, ownDisplay } from '../exec/runner/shown-date.js';
import { listOptions, matchSuggest, pickOption, popupOptions, suggestWait, visibleSet } from '../exec/runner/options.js';
import { commitText } from '../exec/runner/commit-text.js';
import { addStep, clickStep, saveDialogEntry } from '../exec/runner/steps.js';
import { isPresentText, tickPresent, tickPresentInline } from '../exec/runner/present.js';
import { verifyPass } from '../exec/ops/verify.js';
import { nativeDateFill } from '../exec/adapters/native-date.js';
import { SELECT_KINDS, TEXT_KINDS, controlKind } from '../exec/adapters/kinds.js';
import { OPENED_KINDS, openedKind } from '../exec/adapters/select.js';
import { closePopup, optionsShown } from '../exec/adapters/multi.js';
import { FILTER_KINDS, filterKind, popupLevels } from '../exec/adapters/level.js';
import { layerWatch } from '../exec/runner/layers.js';
import { clearPick } from '../exec/dates/shown.js';
import { panelPager } from '../exec/dates/panels.js';
import { dateAdaptivePick } from '../exec/dates/adaptive-pick.js';
import { aiCall } from '../exec/glue/ai-bridge.js';
import { agentEnv, agentRoot, agentTaskFor } from '../exec/glue/agent-glue.js';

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
    listOptions: listOptions, popupOptions: popupOptions, visibleSet: visibleSet, pickOption: pickOption, suggestWait: suggestWait,
    normText: normText, matchSuggest: matchSuggest, commitText: commitText, clickStep: clickStep,
    addStep: addStep, saveDialogEntry: saveDialogEntry, isPresentText: isPresentText, tickPresent: tickPresent,
    tickPresentInline: tickPresentInline, verifyPass: verifyPass, nativeDateFill: nativeDateFill,
    setRawProfile: setRawProfile, clearAbort: clearAbort, abortLatched: abortLatched,
    nativeUnavailable: function () { return nativeOffReason(); },
    // The kinds of control the adapters' tables name, and the one that takes an action.
    controlKinds: function () {
      var names = function (rows) { return rows.map(function (r) { return r[0]; }); };
      return { select: names(SELECT_KINDS), opened: names(OPENED_KINDS), filter: names(FILTER_KINDS), text: names(TEXT_KINDS) };
    },
    controlKind: function (action) { return controlKind(action, find(action.target)); },
    // The kind a popup select's open shows (opened, read, closed again), or null.
    openedKind: async function (action) {
      var e = find(action.target);
      var before = visibleSet(e);
      await clickStep(e, { expr: '1' }, WAIT.open);
      await optionsShown(before, e, null);
      var row = openedKind(action, e, before);
      escapeSafe(e);
      await closePopup(e);
      return row ? row[0] : null;
    },
    // The kind that looks for a popup's option its open did not show (opened, read, left again),
    // or null.
    filterKind: async function (action) {
      var e = find(action.target);
      var watch = layerWatch(e);
      var before = visibleSet(e);
      try {
        await clickStep(e, { expr: '1' }, WAIT.open);
        await optionsShown(before, e, watch);
        var lv = popupLevels(action, e, watch, before);
        var row = filterKind(lv, editableInput(e));
        await lv.shut();
        await closePopup(e);
        return row ? row[0] : null;
      } finally { watch.stop(); }
    },
  },
  // The AI bridge and the agent glue.
  aiCall: aiCall, agentTaskFor: agentTaskFor, agentRoot: agentRoot, agentEnv: agentEnv, inLoginBox: inLoginBox,
});
Object.assign(window.__zorvelExec._date, {
  isSplitDate: isSplitDate, isDateLike: isDateLike, ownDisplay: ownDisplay, dateShownOk: dateShownOk,
  clearPick: clearPick, panelPager: panelPager, dateAdaptivePick: dateAdaptivePick,
});
