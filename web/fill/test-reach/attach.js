import { pageLang, slotLabel } from '../attach/slots.js';
import { listLibrary } from '../attach/bridge.js';
import { waitFeedback, watchSlot } from '../attach/place.js';

// ---- Reach-ins for the bundle's tests -----------------------------------------------------------
// Joined after the module's publication in the test build only (join.mjs --test); the shipped
// bundle never carries them.

Object.assign(window.__zorvelAttachFill, {
  getMeta: function () { return listLibrary().then(function (r) { return r.list; }); }, waitFeedback: waitFeedback, watchSlot: watchSlot, slotLabel: slotLabel, pageLang: pageLang,
});
