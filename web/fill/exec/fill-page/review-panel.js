import { COLORS } from '../../shared/review-states.js';
import { REVIEW_ID, inReviewOrder, reviewPanel } from '../../shared/review-panel.js';
import { withoutInstructions } from '../../shared/instructions.js';
import { MARK } from '../tables/scan.js';
import { FILL_TEXT } from '../tables/texts.js';
import { find, inPass } from '../dom.js';
import { REVIEW_HOST_SEL } from '../tables/fill-page.js';
import { pressVerdict } from '../../shared/press.js';

// The section each item's row shows: its heading without the instructions the fill read into it
// (an order phrase from a hint line, （选填）). Rows that would read alike, the same section and
// label, and that stand for different entries (entries under one heading, every card titled
// 教育经历#1) are told apart by the entry's number, counted in the items' order, which is the
// page's: 教育经历#1 第2条. A row's entry is the list item its reference names: rows are numbered
// once they name two items at least (the boxes of one entry's range share theirs and stay
// unnumbered), and a row without an item among them is an entry of its own.
var ITEM_OF_REF_RE = /^[a-z][a-z0-9_]*\[(\d+)\]/;
function rowSections(items) {
  var shown = items.map(function (it) { return withoutInstructions(it.section || ''); });
  var groups = {};
  items.forEach(function (it, i) {
    var k = shown[i] + '\u0000' + (it.label || ''), m = ITEM_OF_REF_RE.exec(String(it.ref || ''));
    var g = groups[k] = groups[k] || { entries: [], of: {}, items: 0 };
    var entry = m ? 'item' + m[1] : 'row' + i;
    if (g.entries.indexOf(entry) < 0) { g.entries.push(entry); if (m) g.items++; }
    g.of[i] = g.entries.indexOf(entry) + 1;
  });
  return shown.map(function (sec, i) {
    var g = groups[sec + '\u0000' + (items[i].label || '')];
    return g.items < 2 ? sec : (sec ? sec + ' ' : '') + '第' + g.of[i] + '条';
  });
}

// The review panel: every row is text; the page's own markup never enters it. Every row looks up
// its field, so the panel is drawn in one pass.
export function renderReview(summary) {
  return inPass(function () { return drawReview(summary); });
}

function drawReview(summary) {
  var colors = (summary && summary.colors) || COLORS;
  var old = reviewPanel();
  if (old) old.remove();
  var panel = document.createElement('div');
  panel.id = REVIEW_ID;
  panel.setAttribute(MARK.ui, '1');
  panel.style.cssText = 'position:fixed;right:20px;top:70px;z-index:2147483646;width:340px;max-height:72vh;' +
    'overflow:auto;background:#fff;color:#202124;border-radius:12px;box-shadow:0 8px 28px rgba(0,0,0,.28);' +
    'font:13px/1.5 -apple-system,"PingFang SC",sans-serif;padding:12px 14px;';
  var head = document.createElement('div');
  head.style.cssText = 'font-weight:600;margin-bottom:8px;padding-right:18px;';
  head.textContent = String(summary.headline || '');
  head.setAttribute('data-zorvel-headline', '1');
  panel.appendChild(head);

  var legend = document.createElement('div');
  legend.style.marginBottom = '8px';
  Object.keys(COLORS).forEach(function (state) {
    var sp = document.createElement('span');
    sp.style.marginRight = '10px';
    sp.setAttribute('data-zorvel-count', state);
    var dot = document.createElement('b');
    dot.style.color = colors[state];
    dot.textContent = '●';
    sp.appendChild(dot);
    sp.appendChild(document.createTextNode(' ' + state + ' ' + ((summary.counts && summary.counts[state]) || 0)));
    legend.appendChild(sp);
  });
  panel.appendChild(legend);

  var rows = inReviewOrder(summary.items || []);
  var sections = rowSections(summary.items || []);
  rows.forEach(function (row) {
    var it = row.it, section = sections[row.i];
    var color = colors[it.state] || '#5f6368';
    var div = document.createElement('div');
    div.style.cssText = 'padding:3px 0;border-top:1px solid #f1f3f4;cursor:pointer;';
    div.setAttribute('data-zorvel-row', it.state);
    if (it.needCheck) {
      var star = document.createElement('b');
      star.style.cssText = 'color:' + colors['不确定'] + ';font-weight:700;';
      star.textContent = '★ ';
      div.appendChild(star);
    }
    var dot = document.createElement('b');
    dot.style.color = color;
    dot.textContent = '● ';
    div.appendChild(dot);
    div.appendChild(document.createTextNode((section ? section + ' · ' : '') + (it.label || FILL_TEXT.noLabel) +
      ' — ' + it.state + (it.reason ? '（' + it.reason + '）' : '')));
    var el = it.id != null ? find({ wid: String(it.id) }) : null;
    if (el) {
      var host = el.closest(REVIEW_HOST_SEL) || el;
      host.style.outline = '2px solid ' + color;
      host.style.outlineOffset = '2px';
      // Only a person's press on the row as drawn moves the page: a page script's click, or a real
      // click on a panel the page hid or covered, does nothing.
      div.addEventListener('click', function (ev) {
        if (!pressVerdict(ev, div, { host: panel }).ok) return;
        try { el.scrollIntoView({ block: 'center', inline: 'center' }); } catch (e) { /* detached */ }
        try { el.focus(); } catch (e) { /* not focusable */ }
      });
    }
    panel.appendChild(div);
  });

  var close = document.createElement('span');
  close.style.cssText = 'position:absolute;top:8px;right:12px;cursor:pointer;color:#5f6368;';
  close.textContent = '✕';
  close.setAttribute('data-zorvel-close', '1');
  close.addEventListener('click', function () { panel.remove(); });
  panel.appendChild(close);
  (document.documentElement || document.body).appendChild(panel);
  return panel;
}
