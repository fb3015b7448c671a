import { UI_ATTR, rootNode } from '../shared/dom.js';
import { ownModule } from '../shared/globals.js';
import { PRESS_WORDS, pressVerdict, watchPressKeys, watchPressStill } from '../shared/press.js';
import {
  BTN_ID, BUTTON_HOST_LOOK, BUTTON_INLINE, BUTTON_LOOK, BUTTON_SHEET, ERROR_TEXT_MAX, MOUNT_RETRY_MS, TEXT,
} from './tables.js';
import { styleOf } from './elements.js';
import { currentProfile, isObject } from './profile-intake.js';
import { toast } from './toast.js';
import { markFilling } from './page-dialogs.js';
import { dialogRows, endFill, fillRunning, logFailure, startFill } from './running.js';
import { looksLikeForm } from './form-page.js';
import { appendDialogRows } from './review-additions.js';

// ---- The button -------------------------------------------------------------------------------

function buttonEl() { return document.getElementById(BTN_ID); }

// The element of ours that holds the button's words: the host, whose text the shadow root's button
// shows through its slot; the button itself when there is no shadow root.
var labels = new WeakMap();
// How many buttons were mounted in this document: one put back after the page took the last away
// is shown at a moment the page chose, and counts as shown anew.
var mounts = 0;

function makeButton() {
  var host = document.createElement('div');
  host.id = BTN_ID;
  host.setAttribute(UI_ATTR, '1');
  var root = null;
  try { root = host.attachShadow({ mode: 'closed' }); } catch (e) { root = null; }
  var b = document.createElement('button');
  b.type = 'button';
  var label = root ? host : b;
  label.textContent = fillRunning() ? TEXT.running : TEXT.button;
  labels.set(host, label);
  if (root) {
    var sheet = document.createElement('style');
    sheet.textContent = BUTTON_SHEET;
    b.appendChild(document.createElement('slot'));
    root.appendChild(sheet);
    root.appendChild(b);
  } else {
    styleOf(b, BUTTON_INLINE);
    host.style.cssText = 'all:revert;position:fixed;left:24px;bottom:64px;z-index:2147483647;display:block';
    host.appendChild(b);
  }
  // What a press on it must find: the look, the words it says now and, in the page's DOM, its own
  // inline style as we set it (to measure an untouched copy against).
  var drawn = {
    host: host, look: BUTTON_LOOK, hostLook: BUTTON_HOST_LOOK, label: label, twin: root ? null : b.style.cssText,
    words: function () { return fillRunning() ? TEXT.running : TEXT.button; },
    // While a fill runs a press starts nothing, and looking at the button would only slow the fill.
    paused: function () { return fillRunning(); },
    anew: mounts > 0,
  };
  // A page that moves the button onto the spot where a person is about to click, or shows it there
  // only once the pointer rests on it, gains nothing; a key counts only when it went down on it.
  watchPressStill(b, drawn);
  watchPressKeys(b);
  // Listened for on the host, where the page's own listeners on the button run after ours.
  host.addEventListener('click', function (ev) {
    ev.preventDefault();
    ev.stopPropagation();
    // A press while a fill runs is ignored, as is the second click of the double click that started it.
    if (fillRunning()) return;
    var verdict = pressVerdict(ev, b, drawn);
    if (verdict.ok) {
      press();
      return;
    }
    // A person pressed a button the page hid, covered or changed: tell them why nothing happens and
    // what to do. A script's press gets no answer.
    if (PRESS_WORDS[verdict.why]) toast(PRESS_WORDS[verdict.why], 'error');
  });
  return host;
}

// Hidden by its attribute (our sheet's rule, which the page's cannot undo); the inline display is
// kept beside it, as the page's scripts read it.
function setVisibility(b) {
  var show = false;
  try { show = looksLikeForm(); } catch (e) { show = false; }
  b.hidden = !show;
  b.style.display = show ? '' : 'none';
}

export function mount() {
  var root = rootNode();
  if (!root) { setTimeout(mount, MOUNT_RETRY_MS); return; }
  if (buttonEl()) return;
  var b = makeButton();
  mounts++;
  root.appendChild(b);
  setVisibility(b);
}

export function watchdog() {
  var b = buttonEl();
  if (!b || !b.isConnected) { mount(); return; }
  setVisibility(b);
}

function setLabel(text) {
  var b = buttonEl();
  var label = b && labels.get(b);
  if (label) label.textContent = text;
}

function errorText(e) { return String(e && e.message != null ? e.message : e).slice(0, ERROR_TEXT_MAX); }

async function press() {
  var profile = currentProfile();
  if (!isObject(profile) || !Object.keys(profile).length) { toast(TEXT.noProfile, 'error'); return; }
  if (fillRunning()) return;
  var exec = ownModule('__zorvelExec');
  if (!exec || typeof exec.fillPage !== 'function') { toast(TEXT.noExec, 'error'); return; }
  startFill();
  markFilling(true);
  setLabel(TEXT.running);
  try {
    var r = await exec.fillPage(profile);
    var counts = (r && r.summary && r.summary.counts) || {};
    var attached = null;
    var unsure = 0;
    var attach = ownModule('__zorvelAttachFill');
    if (attach && typeof attach.run === 'function') {
      try {
        var a = await attach.run();
        if (a && a.items && a.items.length) {
          if (typeof attach.appendReview === 'function') attach.appendReview(a.items);
          attached = Number(a.uploaded) || 0;
          unsure = a.items.filter(function (it) { return it && it.state === '不确定'; }).length;
        }
      } catch (e) {
        toast(TEXT.attachFailed + errorText(e), 'error');
        logFailure(TEXT.attachFailed + errorText(e));
      }
    }
    var rows = dialogRows();
    appendDialogRows(rows.log, rows.count);
    var filled = counts['已填'] || 0;
    var msg = '已填 ' + filled + ' 项，需补充 ' + (counts['需补充'] || 0) + '，不确定 ' + (counts['不确定'] || 0) +
      (attached != null ? '；附件 ' + attached + ' 个已放入' + (unsure ? '，' + unsure + ' 个待确认' : '') + '，请检查' : '') +
      TEXT.tail;
    toast(msg, filled > 0 || attached > 0 ? 'ok' : 'error');
  } catch (e) {
    toast(TEXT.failed + errorText(e), 'error');
  } finally {
    endFill();
    markFilling(false);
    setLabel(TEXT.button);
  }
}
