import {
  acceptFits, acceptIsImage, classifySlot, fitCheck, fmtSize, parseSizeHint, pickDefault,
} from './fit.js';
import { scanSlots } from './slots.js';
import { fetchFile } from './bridge.js';
import { inject } from './place.js';
import { confirmUI } from './card.js';
import { run } from './run.js';
import { appendReview } from './review-rows.js';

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
