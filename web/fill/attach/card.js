import { arr, txt } from '../shared/text.js';
import { UI_ATTR, rootNode } from '../shared/dom.js';
import { PRESS_WORDS, pressVerdict, watchPressKeys, watchPressStill } from '../shared/press.js';
import { CARD_CHECK_MS, CARD_CSS, CARD_HOST_INLINE, CARD_HOST_SHEET, TEXT, VARS_DARK, VARS_LIGHT } from './tables.js';
import { fmtSize, pickDefault } from './fit.js';
import { pageLang } from './slots.js';
import { TEST_HOOKS } from '../shared/globals.js';

// ---- The card ---------------------------------------------------------------------------------

function varsText(vars) {
  return Object.keys(vars).map(function (k) { return k + ':' + vars[k]; }).join(';');
}

function autoConfirm(hook, slot, candidates, rejected) {
  var choice;
  try {
    choice = hook({ label: slot.label, accept: slot.accept, candidates: candidates, rejected: rejected });
  } catch (e) {
    return Promise.resolve(null);
  }
  return Promise.resolve(choice).then(function (id) {
    return candidates.some(function (c) { return c.id === id; }) ? id : null;
  }, function () { return null; });
}

function subText(item) {
  return fmtSize(item.size) + (txt(item.note) ? ' · ' + txt(item.note) : '');
}

// Shows the card for one slot and resolves with the chosen item's id, or null for none.
export function confirmUI(slot, candidates, rejected) {
  candidates = arr(candidates);
  rejected = arr(rejected);
  if (TEST_HOOKS.attachAutoConfirm) return autoConfirm(TEST_HOOKS.attachAutoConfirm, slot, candidates, rejected);
  return new Promise(function (resolve) {
    var host = document.createElement('div');
    host.setAttribute(UI_ATTR, '1');
    host.setAttribute('role', 'dialog');
    host.setAttribute('aria-label', TEXT.cardLabel);
    host.style.cssText = CARD_HOST_INLINE;
    var root = null;
    try { root = host.attachShadow({ mode: 'closed' }); } catch (e) { root = null; }
    var inline = !root;
    var dark = false;
    if (inline) {
      try { dark = !!(window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches); } catch (e) { dark = false; }
    } else {
      var sheet = document.createElement('style');
      sheet.textContent = CARD_HOST_SHEET +
        '.zv-att-card{' + varsText(VARS_LIGHT) + ';' + CARD_CSS.card + '}' +
        '@media (prefers-color-scheme: dark){.zv-att-card{' + varsText(VARS_DARK) + '}}' +
        '.zv-att-row:hover{background:var(--zv-hov)}';
      root.appendChild(sheet);
    }
    function el(tag, cls, css, text) {
      var e = document.createElement(tag);
      if (cls) e.className = cls;
      var style = inline ? 'all:revert;' + css : (cls === 'zv-att-card' ? '' : css);
      if (style) e.setAttribute('style', style);
      if (text != null) e.textContent = text;
      return e;
    }
    var card = el('div', 'zv-att-card', (inline ? varsText(dark ? VARS_DARK : VARS_LIGHT) + ';' : '') + CARD_CSS.card);
    var title = el('div', 'zv-att-title', CARD_CSS.title, TEXT.titleHead + (slot.label || TEXT.titleDefault) + TEXT.titleTail);
    card.appendChild(title);

    var group = 'zorvel-att-' + (++cardCounter);
    var first = pickDefault(candidates, pageLang()) || candidates[0];
    var radios = [];
    candidates.forEach(function (item) {
      var row = el('label', 'zv-att-row', CARD_CSS.row);
      var radio = el('input', 'zv-att-radio', CARD_CSS.radio);
      radio.type = 'radio';
      radio.name = group;
      radio.value = txt(item.id);
      radio.checked = item === first;
      radios.push({ radio: radio, item: item, row: row });
      var name = el('span', 'zv-att-name', CARD_CSS.name, txt(item.name));
      name.title = txt(item.name);
      row.appendChild(radio);
      row.appendChild(name);
      row.appendChild(el('span', 'zv-att-sub', CARD_CSS.sub, subText(item)));
      card.appendChild(row);
    });
    rejected.forEach(function (item) {
      var off = el('div', 'zv-att-off', CARD_CSS.off);
      var name = el('div', 'zv-att-name', CARD_CSS.offName, txt(item.name));
      name.title = txt(item.name);
      off.appendChild(name);
      off.appendChild(el('div', 'zv-att-sub', 'font-size:12px', subText(item)));
      off.appendChild(el('div', 'zv-att-why', CARD_CSS.why, txt(item.why)));
      card.appendChild(off);
    });

    var finished = false;
    function finish(id) {
      if (finished) return;
      finished = true;
      if (host.parentNode) host.parentNode.removeChild(host);
      resolve(id);
    }
    // 跳过 and ✕ place nothing: a trusted click is enough for them (a page script's click() or
    // synthetic event is untrusted).
    function onTrusted(fn) {
      return function (ev) {
        ev.stopPropagation();
        if (!ev.isTrusted) { ev.preventDefault(); return; }
        fn();
      };
    }
    var bar = el('div', 'zv-att-bar', CARD_CSS.bar);
    var skip = el('button', 'zv-att-skip', CARD_CSS.skip, TEXT.skip);
    skip.type = 'button';
    skip.addEventListener('click', onTrusted(function () { finish(null); }));
    var ok = el('button', 'zv-att-ok', CARD_CSS.ok, TEXT.ok);
    ok.type = 'button';
    // 用这个上传 places a file: only a person's press on it as drawn counts, not a real click on a
    // card the page made transparent, shrank, moved or laid a bait over. What the press answers
    // must be in sight with it: the card's question and the file it places (the checked row); and
    // the card must have stood where it is for a while (a card moved under the pointer places
    // nothing).
    function chosenRow() {
      var hit = radios.filter(function (r) { return r.radio.checked; })[0] || radios.filter(function (r) { return r.item === first; })[0];
      return hit ? hit.row : null;
    }
    var pressOptions = {
      host: host, via: [bar, card],
      parts: function () { return [title, chosenRow()].filter(Boolean); },
      // Where the card stands: choosing another file moves nothing.
      standing: function () { return [title].concat(radios.map(function (r) { return r.row; })); },
    };
    watchPressKeys(ok);
    watchPressStill(ok, pressOptions);
    ok.addEventListener('click', function (ev) {
      ev.stopPropagation();
      var verdict = pressVerdict(ev, ok, pressOptions);
      if (!verdict.ok) {
        ev.preventDefault();
        // A person who pressed is told why and what to do; a script's press gets no answer.
        if (PRESS_WORDS[verdict.why]) {
          note.textContent = PRESS_WORDS[verdict.why];
          note.hidden = false;
        }
        return;
      }
      var hit = radios.filter(function (r) { return r.radio.checked; })[0];
      var item = hit ? hit.item : first;
      finish(item ? item.id : null);
    });
    bar.appendChild(skip);
    bar.appendChild(ok);
    card.appendChild(bar);
    // Why a press on 用这个上传 placed nothing, under the buttons (shown once one was refused).
    var note = el('div', 'zv-att-note', CARD_CSS.note);
    note.setAttribute('role', 'alert');
    note.hidden = true;
    card.appendChild(note);
    var close = el('button', 'zv-att-close', CARD_CSS.close, TEXT.close);
    close.type = 'button';
    close.title = TEXT.skip;
    close.addEventListener('click', onTrusted(function () { finish(null); }));
    card.appendChild(close);

    (root || host).appendChild(card);
    var mount = rootNode();
    if (!mount) { finish(null); return; }
    mount.appendChild(host);
    // A card the page took away can no longer be answered: that counts as skipped, so that the
    // run goes on instead of waiting for ever.
    var check = setInterval(function () {
      if (finished) { clearInterval(check); return; }
      if (!host.isConnected) { clearInterval(check); finish(null); }
    }, CARD_CHECK_MS);
  });
}

var cardCounter = 0;
