import { cls, ownText, vis } from '../../shared/dom.js';
import {
  CARD_SEL, EMPTY_SEL, EMPTY_TEXT_RE, LIST_ITEM_CLASS_RE, LIST_SEL, LIVE_INPUT_SEL, MODULE_CLIMB,
  TITLE_CLASS_RE,
} from '../tables/scan.js';

// ---- Page scan: buttons -----------------------------------------------------------------------

export function buttonText(e) {
  var t = '';
  for (var n = e.firstChild; n; n = n.nextSibling) if (n.nodeType === 3) t += n.data;
  t = t.replace(/\s+/g, ' ').trim();
  if (!t && e.children.length <= 1) t = ownText(e);
  return t;
}

// How many entries a list shows behind an icon-only add button: a number, or null when they
// cannot be told apart (the button is then not clicked).
export function iconAddCount(btn) {
  var title = btn;
  while (title && !TITLE_CLASS_RE.test(cls(title))) title = title.parentElement;
  if (!title || !title.parentElement) return null;
  var module = title.parentElement;
  for (var k = 0; module && !module.querySelector(LIST_SEL) && k < MODULE_CLIMB; k++) module = module.parentElement;
  if (module && !module.querySelector(LIST_SEL)) module = null;
  var body = title.parentElement;
  var rest = ownText(body);
  var titleText = ownText(title);
  if (titleText && rest.indexOf(titleText) === 0) rest = rest.slice(titleText.length);
  else if (titleText) rest = rest.replace(titleText, '');
  rest = rest.trim();
  var hasEmptyEl = !!body.querySelector(EMPTY_SEL);
  var emptyLooking = !body.querySelector(LIST_SEL) && !body.querySelector(LIVE_INPUT_SEL) &&
    (EMPTY_TEXT_RE.test(rest) || hasEmptyEl);
  if (!module || emptyLooking) {
    if (body.querySelector(LIVE_INPUT_SEL)) return null;
    // A card that holds only the empty state (an Ant card body reading 暂无数据) is no entry.
    var cards = Array.prototype.filter.call(body.querySelectorAll(CARD_SEL), function (c) {
      return vis(c) && !title.contains(c) && !c.contains(title) &&
        !EMPTY_TEXT_RE.test(ownText(c)) && !c.matches(EMPTY_SEL) && !c.querySelector(EMPTY_SEL);
    });
    cards = cards.filter(function (c) { return !cards.some(function (o) { return o !== c && o.contains(c); }); });
    if (cards.length) return cards.length;
    return !rest || EMPTY_TEXT_RE.test(rest) || hasEmptyEl ? 0 : null;
  }
  var list = module.querySelector(LIST_SEL);
  if (!list || title.contains(list)) return null;
  if (!/^(UL|OL)$/.test(list.tagName)) {
    var inner = Array.prototype.find.call(list.querySelectorAll('ul,ol'), function (x) { return !title.contains(x); });
    if (inner) list = inner;
  }
  if (list.querySelector(LIVE_INPUT_SEL) || module.querySelector(LIVE_INPUT_SEL)) return null;
  var kids = list.children;
  for (var i = 0; i < kids.length; i++) {
    if (kids[i].tagName !== 'LI' && !LIST_ITEM_CLASS_RE.test(cls(kids[i]))) return null;
  }
  return kids.length;
}
