import { txt } from '../shared/text.js';
import { ERROR_TEXT_MAX, KIND_NAMES, TEXT } from './tables.js';
import { classifySlot, fitCheck } from './fit.js';
import { scanSlots } from './slots.js';
import { fetchFile, listLibrary } from './bridge.js';
import { errMsg, inject, waitFeedback, watchSlot } from './place.js';
import { confirmUI } from './card.js';

// ---- Run --------------------------------------------------------------------------------------

function item(slot, state, reason) {
  return { label: slot.label || TEXT.noLabel, state: state, reason: reason || '', needCheck: true };
}

async function placeOne(slot, lib, blocked) {
  if (slot.existing > 0) return { item: item(slot, '已填', TEXT.hasFile) };
  var kind = classifySlot(slot.label, slot.accept);
  if (!kind) return { item: item(slot, '需补充', TEXT.manual) };
  var ofKind = lib.filter(function (x) { return x && x.kind === kind; });
  if (!ofKind.length) return { item: item(slot, '需补充', blocked ? TEXT.metaBlocked : TEXT.noneOfKind + KIND_NAMES[kind]) };
  var candidates = [];
  var rejected = [];
  ofKind.forEach(function (x) {
    var fit = fitCheck(x, slot);
    if (fit.ok) candidates.push(x);
    else rejected.push({ id: x.id, name: x.name, size: x.size, note: x.note, why: fit.reason });
  });
  if (!candidates.length) {
    return { item: item(slot, '需补充', TEXT.unusable + KIND_NAMES[kind] + TEXT.unusableTail +
      rejected.map(function (r) { return txt(r.name) + ' ' + r.why; }).join('；')) };
  }
  var id = await confirmUI(slot, candidates, rejected);
  if (id == null) return { item: item(slot, '未填', TEXT.skipped) };
  var file;
  try {
    file = await fetchFile(id);
  } catch (e) {
    return { item: item(slot, '不确定', TEXT.readFailed + errMsg(e)) };
  }
  // The user may have picked a file by hand while the card waited: that one stays.
  if (slot.el.files && slot.el.files.length) return { item: item(slot, '已填', TEXT.hasFile) };
  if (!slot.el.isConnected) return { item: item(slot, '不确定', TEXT.notTaken + '（' + TEXT.gone + '）') };
  var watch = watchSlot(slot.el);
  var put = inject(slot.el, file);
  if (!put.ok) {
    if (watch.observer) watch.observer.disconnect();
    return { item: item(slot, '不确定', TEXT.notTaken + (put.reason ? '（' + put.reason + '）' : '')) };
  }
  var seen = await waitFeedback(file.name, watch);
  return { item: seen ? item(slot, '已填', TEXT.placed) : item(slot, '不确定', TEXT.noFeedback), uploaded: 1 };
}

export async function run() {
  var slots = scanSlots();
  var wanted = slots.some(function (s) { return s.existing === 0 && classifySlot(s.label, s.accept); });
  if (!wanted) {
    return {
      items: slots.map(function (s) {
        return s.existing > 0 ? item(s, '已填', TEXT.hasFile) : item(s, '需补充', TEXT.manual);
      }),
      uploaded: 0,
    };
  }
  var lib = { list: [], blocked: false };
  try { lib = await listLibrary(); } catch (e) { lib = { list: [], blocked: false }; }
  var items = [];
  var uploaded = 0;
  for (var i = 0; i < slots.length; i++) {
    try {
      var r = await placeOne(slots[i], lib.list, lib.blocked);
      items.push(r.item);
      uploaded += r.uploaded || 0;
    } catch (e) {
      items.push(item(slots[i], '不确定', TEXT.error + errMsg(e).slice(0, ERROR_TEXT_MAX)));
    }
  }
  return { items: items, uploaded: uploaded };
}
