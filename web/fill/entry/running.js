// ---- The fill in hand -------------------------------------------------------------------------

// One fill runs at a time per document. While it runs, the page's dialogs are kept for the review
// panel's rows: all of them counted, the first DIALOG_ROWS_MAX listed. This part alone writes that
// state; the button starts and ends a fill, the dialog listener adds to it.
var DIALOG_ROWS_MAX = 20;

var running = false;
var dialogLog = [];
var dialogCount = 0;

export function fillRunning() { return running; }

/** Starts a fill with an empty dialog list; false when one is running already. */
export function startFill() {
  if (running) return false;
  running = true;
  dialogLog = [];
  dialogCount = 0;
  return true;
}

export function endFill() { running = false; }

/** A page dialog shown during the fill: counted, and listed while the list has room. */
export function logDialog(kind, message) {
  if (!running) return;
  dialogCount++;
  if (dialogLog.length < DIALOG_ROWS_MAX) dialogLog.push({ kind: kind, text: message });
}

/** A failure of the fill's own that the rows must list, whatever the list holds already. */
export function logFailure(message) {
  dialogCount++;
  dialogLog.push({ kind: 'alert', text: message });
}

export function dialogRows() { return { log: dialogLog, count: dialogCount }; }
