import { UI_ATTR, rootNode } from '../shared/dom.js';
import { ownModule } from '../shared/globals.js';
import { PRESS_REFUSED, pressVerdict, watchPressStill } from '../shared/press.js';
import { BTN_ID, BUTTON_LOOK, BUTTON_TEXT_COLOR, COLOR_OK, FONT, MOUNT_RETRY_MS, TEXT } from './tables.js';
import { make } from './elements.js';
import { currentProfile, isObject } from './profile-intake.js';
import { toast } from './toast.js';
import { dialogCount, dialogLog, markFilling, running } from './page-dialogs.js';
import { looksLikeForm } from './form-page.js';
import { appendDialogRows } from './review-additions.js';

// ---- The button -------------------------------------------------------------------------------

function buttonEl() { return document.getElementById(BTN_ID); }

function makeButton() {
  var b = make('div', {
    position: 'fixed', left: '24px', bottom: '64px', zIndex: '2147483647', padding: '10px 18px',
    borderRadius: '999px', background: COLOR_OK, color: BUTTON_TEXT_COLOR, fontWeight: '600', fontSize: '14px',
    lineHeight: '1', fontFamily: FONT, cursor: 'pointer', userSelect: 'none',
    boxShadow: '0 4px 16px rgba(26,115,232,.4)',
  }, running ? TEXT.running : TEXT.button);
  b.id = BTN_ID;
  b.setAttribute(UI_ATTR, '1');
  b.setAttribute('role', 'button');
  // What a press on it must find: the look, the words it says now, and its own inline style as we
  // set it (to measure an untouched copy against).
  var drawn = {
    look: BUTTON_LOOK, twin: b.style.cssText,
    words: function () { return running ? TEXT.running : TEXT.button; },
    // While a fill runs a press starts nothing, and looking at the button would only slow the fill.
    paused: function () { return running; },
  };
  // A page that moves the button onto the spot where a person is about to click gains nothing.
  watchPressStill(b, drawn);
  b.addEventListener('click', function (ev) {
    ev.preventDefault();
    ev.stopPropagation();
    var verdict = pressVerdict(ev, b, drawn);
    if (verdict.ok) {
      press();
      return;
    }
    // A person pressed a button the page hid or covered (a bait drew the click): tell them why
    // nothing happens. A script's press gets no answer.
    if (verdict.why !== PRESS_REFUSED.untrusted) toast(TEXT.pressRefused, 'error');
  });
  return b;
}

function setVisibility(b) {
  var show = false;
  try { show = looksLikeForm(); } catch (e) { show = false; }
  b.style.display = show ? '' : 'none';
}

export function mount() {
  var root = rootNode();
  if (!root) { setTimeout(mount, MOUNT_RETRY_MS); return; }
  if (buttonEl()) return;
  var b = makeButton();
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
  if (b) b.textContent = text;
}

function errorText(e) { return String(e && e.message != null ? e.message : e).slice(0, 60); }

async function press() {
  var profile = currentProfile();
  if (!isObject(profile) || !Object.keys(profile).length) { toast(TEXT.noProfile, 'error'); return; }
  if (running) return;
  var exec = ownModule('__zorvelExec');
  if (!exec || typeof exec.fillPage !== 'function') { toast(TEXT.noExec, 'error'); return; }
  running = true;
  dialogLog = [];
  dialogCount = 0;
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
        dialogCount++;
        dialogLog.push({ kind: 'alert', text: TEXT.attachFailed + errorText(e) });
      }
    }
    appendDialogRows(dialogLog, dialogCount);
    var filled = counts['已填'] || 0;
    var msg = '已填 ' + filled + ' 项，需补充 ' + (counts['需补充'] || 0) + '，不确定 ' + (counts['不确定'] || 0) +
      (attached != null ? '；附件 ' + attached + ' 个已放入' + (unsure ? '，' + unsure + ' 个待确认' : '') + '，请检查' : '') +
      TEXT.tail;
    toast(msg, filled > 0 || attached > 0 ? 'ok' : 'error');
  } catch (e) {
    toast(TEXT.failed + errorText(e), 'error');
  } finally {
    running = false;
    markFilling(false);
    setLabel(TEXT.button);
  }
}
