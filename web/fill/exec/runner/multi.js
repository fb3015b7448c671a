// ---- Multi-selects and cascaders -----------------------------------------------------------------

async function optionsShown(before, e) {
  await waitUntil(function () { return popupOptions(before, e).length > 0; }, WAIT.popupGrace, WAIT.popupPoll);
}

// A select that keeps several values: its own classes, or the list it opened, say so.
function isMultiSelect(e, before) {
  for (var a = e, i = 0; a && a !== document.body && i < 7; i++, a = a.parentElement) {
    if (MULTI_CLASS_RE.test(cls(a)) || a.getAttribute('aria-multiselectable') === 'true') return true;
  }
  return popupOptions(before, e).some(function (o) { return !!o.closest(MULTI_LIST_SEL); });
}

function optionSelected(o) {
  for (var a = o, i = 0; a && i < 3; i++, a = a.parentElement) {
    if (SELECTED_CLASS_RE.test(cls(a)) || a.getAttribute('aria-selected') === 'true') return true;
  }
  return false;
}

// Closes a select's list: Escape where that is safe, then a press on the page's empty body.
async function closePopup(e) {
  pressOutside();
  await settleUntil(null, WAIT.quiet, WAIT.afterSelect);
}

// Every value of a multi-value profile item (上海、杭州) in a multi-select: each must have its
// option (matched as a single select's would be, strictly), or nothing is picked at all; the
// control then shows every picked text, else the picks are taken back.
async function pickMany(action, e, before) {
  var wants = txt(action.value).split(MULTI_SEP_RE).map(function (x) { return x.trim(); }).filter(Boolean);
  var picks = [];
  for (var i = 0; i < wants.length; i++) {
    var o = findOption(wants[i], e, action.source_ref, { exclude: before, strict: true });
    if (!o) { escapeSafe(e); await closePopup(e); return { ok: false, method: 'js', reason: REASON.OPTION_NOT_FOUND }; }
    var t = ownText(o);
    if (t !== wants[i]) {
      var again = core().validateAction(Object.assign({}, action, { value: t, transform: undefined, field: undefined }), currentProfile);
      if (!again.ok) { escapeSafe(e); await closePopup(e); return { ok: false, method: 'js', reason: 'option-' + again.reason }; }
    }
    picks.push(t);
  }
  var clicked = [];
  for (var j = 0; j < picks.length; j++) {
    var opt = findOption(picks[j], e, action.source_ref, { exclude: before, strict: true });
    if (!opt) break;
    if (optionSelected(opt)) continue;
    var r = await clickStep(opt, { expr: '1' }, action.after);
    if (!r.ok) break;
    clicked.push(picks[j]);
  }
  escapeSafe(e);
  await closePopup(e);
  await blurAndSettle(inputOf(currentInput(action, e)));
  var shown = normText(displayOf(currentInput(action, e)));
  var ok = picks.every(function (p) { return shown.indexOf(normText(p)) >= 0; });
  if (ok) {
    var complaint = core().formatCheck(action.field || {}, action.source_ref, picks.join('、'));
    return complaint ? { ok: false, method: 'js', reason: 'format:' + complaint + '（请手动改）' } : { ok: true, method: 'js', reason: '', items: picks };
  }
  // Take back what was picked: a click on a chosen option of a multi-select unpicks it.
  if (clicked.length) {
    await clickStep(e, { expr: '1' }, WAIT.open);
    for (var k = 0; k < clicked.length; k++) {
      var back = findOption(clicked[k], e, action.source_ref, { exclude: before, strict: true });
      if (back && optionSelected(back)) await clickStep(back, { expr: '1' }, action.after);
    }
    escapeSafe(e);
    await closePopup(e);
  }
  return { ok: false, method: 'js', reason: REASON.READBACK_MISMATCH };
}

// The path to a cascader leaf named alone by the profile: a first-level option that matches is
// the path; else every first-level option is opened once and its children are matched. Exactly
// one branch may hold a match: two (北京(华北) and 北京(华东) in two provinces) are ambiguous and
// pick nothing.
async function cascadePath(action, e, before) {
  var value = txt(action.value).trim();
  var level = function (exclude) { return popupOptions(exclude, e); };
  var first = level(before);
  var texts = first.map(ownText);
  var m = core().matchOption(action.source_ref, value, texts);
  if (m != null) return { ok: true, parts: [m.trim()] };
  var seen = new Set(before);
  first.forEach(function (o) { seen.add(o); });
  var found = [];
  var names = texts.slice(0, CASCADE_MAX_BRANCHES);
  for (var i = 0; i < names.length; i++) {
    var o = findOption(names[i], e, null, { exclude: before });
    if (!o) continue;
    await clickStep(o, { expr: '1' }, WAIT.click);
    var kids = level(seen).filter(function (k) { return texts.indexOf(ownText(k)) < 0; });
    var km = kids.length ? core().matchOption(action.source_ref, value, kids.map(ownText)) : null;
    if (km != null) found.push([names[i], km.trim()]);
  }
  if (found.length === 1) return { ok: true, parts: found[0] };
  return { ok: false, reason: found.length ? '级联里有多个分支都对得上「' + value + '」，未选' : REASON.OPTION_NOT_FOUND };
}
