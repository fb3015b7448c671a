// ---- What the module publishes ----------------------------------------------------------------

window.__zorvelAttachFill = {
  run: run,
  scanSlots: scanSlots,
  classifySlot: classifySlot,
  fitCheck: fitCheck,
  parseSizeHint: parseSizeHint,
  acceptFits: acceptFits,
  acceptIsImage: acceptIsImage,
  pickDefault: pickDefault,
  fmtSize: fmtSize,
  fetchFile: fetchFile,
  inject: inject,
  confirmUI: confirmUI,
  appendReview: appendReview,
};
