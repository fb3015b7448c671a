// fill-agent: the per-field agent of the fill bundle, for controls that one write or one click does
// not settle: inputs with a suggestion list, popup selects, tag multi-selects, value buckets
// (salary, rank) and date controls driven part by part.
//
// For one field it loops: observe the control, decide the next action (by rules, or by asking the
// model step by step), pass the action through the guard, perform it, read back. Every typed text
// and every clicked option derives from the field's profile value; identity, contact, address and
// family fields never reach the model; submit-like targets are refused; every click goes through
// the environment the executor hands in (its click guard included).
//
// The module depends on no other module of the bundle. Its pure part (quantities, buckets, dates,
// matching, plans, the guard, masking, the step request and its reply, the hybrid decision) uses no
// page objects; the rest observes the page and acts on it. Publishes `window.__zorvelAgent`.
(function () {
  'use strict';
  if (window.__zorvelAgent) return;

  // ---- Tables -----------------------------------------------------------------------------------

  var ACTIONS = ['open', 'type', 'clear', 'wait_candidates', 'read_options', 'read_panel', 'click_option',
    'click_pager', 'blur', 'readback', 'done', 'give_up'];
  var STEP_OPS = ACTIONS.filter(function (op) { return op !== 'read_panel'; });
  var SUBMIT_LIKE = /提交|投递|申请|下一步|保存|确定|confirm|submit|save|next|apply/i;
  var ID_KEY = ['name', 'fullname', 'full_name', 'english_name', 'phone', 'mobile', 'tel', 'telephone', 'email',
    'e_mail', 'idcard', 'id_card', 'idno', 'id_no', 'passport', 'address', 'addr', 'wechat', 'weixin', 'qq'];
  // Key families beyond the exact list: a segment word that names a person's identity, contact or
  // address (mobile_phone, home_address, contact_email, id_number, wechat_id), and the key prefixes
  // of the applicant's family and contacts.
  var ID_KEY_WORD_RE = /(?:^|_)(?:phone|mobile|tel|telephone|cellphone|email|mail|idcard|idno|passport|address|addr|wechat|weixin|qq|postcode|zipcode)(?:_|\d|$)|^id_(?:card|no|number)|(?:^|_)(?:full|english|real|chinese|first|last|given|family)_?name$|^name\d*$/;
  var ID_KEY_PREFIX = /^(?:family|emergency|references?|contacts?|parents?|father|mother|guardian|spouse|relatives?|kin)/i;
  var ID_LABEL = /姓名|名字|手机|电话|身份证|证件|护照|邮箱|邮件|地址|住址|微信|qq|家庭|亲属|紧急联系人|联系人|联系方式|父亲|母亲|配偶|监护人|户籍|户口|e-?mail/i;
  var SEMANTIC_KINDS = ['select', 'range_select', 'multi_select', 'suggest', 'multi_suggest'];
  var RULE_SURE = ['open', 'type', 'clear', 'wait_candidates', 'read_options', 'read_panel', 'blur', 'readback', 'done', 'click_pager'];
  var AI_OFF_RE = /quota|429|503|\boff\b|unavailable|not-configured|余额|额度|次数用完|未配置|太频繁|step-rate/i;
  var MONEY_UNIT = { k: 1000, '千': 1000, '万': 10000 };
  var MULTI_KINDS = ['multi_suggest', 'multi_select'];
  var PROTOCOL_KIND = {
    suggest: 'suggest', multi_suggest: 'multi_suggest', select: 'select', range_select: 'range_select',
    multi_select: 'multi_select', date_part: 'date_part', date_panel: 'date',
  };
  var ADMIN_SUFFIXES = ['省', '市', '区', '县', '特别行政区', '自治区'];
  var SHORT_SUFFIXES = ['有限公司', '公司', '大学', '学院', '学校', '省', '市', '区', '县'];
  var YEAR_ONLY_RE = /^\s*(?:19|20)\d{2}\s*年?\s*$/;
  var MAX_RE = /(?:最多选择|最多选|最多|至多|限选|不超过)\s*(\d+)\s*(?:个|项|城市|地点|处)?/;
  var EN_MONTHS = ['jan', 'feb', 'mar', 'apr', 'may', 'jun', 'jul', 'aug', 'sep', 'oct', 'nov', 'dec'];
  var HIDE = '‹隐›';

  var LIMIT = {
    label: 60, sec: 40, ph: 60, key: 60, value: 80, item: 40, items: 20, input: 80, shown: 80, tags: 20,
    options: 50, optText: 40, id: 8, history: 8, histOp: 20, histText: 40, reason: 40, replyReason: 80,
  };
  var CAND = { text: 40, leaves: 800, widen: 200, out: 50, snapshot: 5000 };
  var WAIT = {
    open: 300, type: 150, clear: 100, candPoll: 100, candMax: 2500, candAfter: 120, read: 120, click: 250,
    pager: 250, blur: 250, beforeReadback: 250, afterField: 150, cleanup: 200,
  };
  var DEFAULTS = { maxSteps: 24, retries: 2, budget: 150, timeoutMs: 15000, perField: 4, flipLimit: 15 };

  var UI_SEL = '[data-zorvel-ui]';
  var LOGIN_BOX_SEL = '[role=dialog],[aria-modal=true],[class*="modal"],[class*="Modal"],[class*="dialog"],' +
    '[class*="Dialog"],[class*="login"],[class*="Login"]';
  var LOGIN_WORDS_RE = /登录|注册|验证码|log\s*in|sign\s*in/i;
  var BUTTON_LIKE_SEL = 'button,a,[role=button],input[type=submit],input[type=button]';
  var ROLE_OPTION_SEL = '[role=option],[role=menuitem],[role=treeitem],[role=gridcell]';
  var ROLE_CONTAINER_SEL = '[role=listbox],[role=menu],[role=grid],[role=tree],[role=dialog]';
  var TAG_CLASS_RE = /tag|Tag|selection-item-content/;
  var SELECTED_ITEM_RE = /tag|Tag|selection-item|selected-item|chip|Chip|overflow-item/;
  var POPUP_LIKE_RE = /ropdown|menu|Menu|option|Option|popup|Popup/;
  var PANEL_CLASS_RE = /popper|panel|dropdown|popup/i;
  var CLASS_SOURCE_RE = /popper|dropdown|popup|panel|select-menu|suggest|autocomplete/i;
  var NO_RESULT_RE = /暂无|无匹配|无数据|没有数据|no\s*data|no\s*match/i;

  // ---- Text helpers -----------------------------------------------------------------------------

  function txt(v) { return v == null ? '' : String(v); }
  function normText(s) { return txt(s).normalize('NFKC').replace(/\s+/g, '').toLowerCase(); }
  function arr(list) { return Array.prototype.slice.call(list || []); }
  function isText(v) { return typeof v === 'string'; }
  function sleep(ms) { return new Promise(function (r) { setTimeout(r, ms); }); }
  function isMulti(kind) { return MULTI_KINDS.indexOf(kind) >= 0; }

  // ---- Quantities and buckets -------------------------------------------------------------------

  function round2(x) { return Math.round((x + (x >= 0 ? 1 : -1) * 1e-9) * 100) / 100; }
  function near(a, b) { return Math.abs(a - b) < 1e-9; }
  function unitOf(u) { return u ? MONEY_UNIT[u.toLowerCase()] || 1 : 1; }

  function parseQuantity(v) {
    var s = txt(v).trim().normalize('NFKC').replace(/,/g, '');
    if (!s) return null;
    var f = /(\d+(?:\.\d+)?)\s*\/\s*(\d+(?:\.\d+)?)/.exec(s);
    if (f) {
      var total = Number(f[2]);
      if (!total) return null;
      return { num: round2(Number(f[1]) / total * 100), pct: true };
    }
    var m = /(\d+(?:\.\d+)?)\s*(万|千|k)?/i.exec(s);
    if (!m) return null;
    var pct = /[%％]/.test(s) || /前\s*\d/.test(s) || /top\s*\d/i.test(s);
    return { num: Number(m[1]) * unitOf(m[2]), pct: pct };
  }

  var N = '(\\d+(?:\\.\\d+)?)';
  var U = '(万|千|k)?';
  var D = '[-–—~～至到]+';
  var BUCKET_FORMS = [
    [new RegExp('前' + N + '%'), function (m) { return { lo: 0, hi: +m[1], pct: true }; }],
    [new RegExp(N + '%' + D + N + '%'), function (m) { return { lo: +m[1], hi: +m[2], pct: true }; }],
    [new RegExp(N + '%以后|后' + N + '%'), function (m) { return { lo: +(m[1] || m[2]), hi: 100, pct: true }; }],
    [new RegExp(N + '%以下排名'), function (m) { return { lo: +m[1], hi: 100, pct: true }; }],
    [new RegExp(N + U + D + N + U), function (m) {
      var u = m[2] ? unitOf(m[2]) : unitOf(m[4]);
      return { lo: +m[1] * u, hi: +m[3] * u };
    }],
    // 元 may stand between the number and the open end (3000元以下).
    [new RegExp(N + U + '元?(?:及以上|以上|\\+)'), function (m) { return { lo: +m[1] * unitOf(m[2]), hi: Infinity, open: true }; }],
    [new RegExp(N + U + '元?(?:及以下|以下)'), function (m) { return { lo: 0, hi: +m[1] * unitOf(m[2]), open: true }; }],
    [new RegExp(N + '%'), function (m) { return { lo: +m[1], hi: +m[1], pct: true, point: true }; }],
    [new RegExp(N + '(万|千|k)'), function (m) { var n = +m[1] * unitOf(m[2]); return { lo: n, hi: n, point: true }; }],
    [new RegExp(N), function (m) { return { lo: +m[1], hi: +m[1], point: true }; }],
  ];

  function parseBucket(text) {
    var s = normText(text).replace(/,/g, '');
    if (!s || /面议|不限|其他|none|n\/a/.test(s)) return null;
    for (var i = 0; i < BUCKET_FORMS.length; i++) {
      var m = BUCKET_FORMS[i][0].exec(s);
      if (m) {
        var b = BUCKET_FORMS[i][1](m);
        return { lo: b.lo, hi: b.hi, pct: !!b.pct, point: !!b.point, open: !!b.open };
      }
    }
    return null;
  }

  function pickBucket(value, options) {
    var none = function (reason) { return { text: null, index: -1, exact: false, ambiguous: false, reason: reason }; };
    var q = parseQuantity(value);
    if (!q) return none('value-unparsed');
    var money = /k|千|万|元|￥|¥|\$/i.test(txt(value));
    var exact = null, hits = [];
    (options || []).forEach(function (t, i) {
      var b = parseBucket(t);
      if (!b || (money && b.pct) || (q.pct && !b.pct)) return;
      if (b.point) { if (near(b.lo, q.num) && !exact) exact = { text: txt(t), index: i }; return; }
      if (q.num >= b.lo - 1e-9 && q.num <= b.hi + 1e-9) hits.push({ text: txt(t), index: i, hi: b.hi });
    });
    if (exact) return { text: exact.text, index: exact.index, exact: true, ambiguous: false, reason: 'exact' };
    if (!hits.length) return none('no-bucket');
    if (hits.length === 1) return { text: hits[0].text, index: hits[0].index, exact: false, ambiguous: false, reason: 'contained' };
    var upper = hits.filter(function (h) { return near(h.hi, q.num); });
    var pick = upper.length ? upper[0] : hits.slice().sort(function (a, b) { return a.index - b.index; })[0];
    return { text: pick.text, index: pick.index, exact: false, ambiguous: true, reason: 'boundary' };
  }

  // ---- Multi-values and dates -------------------------------------------------------------------

  // 和 separates only with blanks around it: 和平区 stays one place.
  function splitMulti(v) {
    if (Array.isArray(v)) {
      return v.map(function (x) { return txt(x).trim(); }).filter(Boolean);
    }
    var seen = {};
    return txt(v).split(/\s+和\s+|[、,，;；\/|\s]+/).map(function (x) { return x.trim(); }).filter(function (x) {
      if (!x || seen[x]) return false;
      seen[x] = true;
      return true;
    });
  }

  function dateParts(text) {
    var s = txt(text).normalize('NFKC');
    var m = /(^|\D)(\d{4})\s*年\s*(\d{1,2})\s*月(?:\s*(\d{1,2})(?!\d)\s*日?)?/.exec(s) ||
      /(^|\D)(\d{4})\s*[-\/.]\s*(\d{1,2})(?!\d)(?:\s*[-\/.]\s*(\d{1,2})(?!\d))?/.exec(s);
    if (!m) return null;
    var out = { y: Number(m[2]), m: Number(m[3]) };
    if (m[4] != null) out.d = Number(m[4]);
    return out;
  }

  var CN_MONTHS = [['十一', 11], ['十二', 12], ['十', 10], ['一', 1], ['二', 2], ['三', 3], ['四', 4], ['五', 5],
    ['六', 6], ['七', 7], ['八', 8], ['九', 9]];
  function dateNumOf(text, part) {
    var s = txt(text).normalize('NFKC');
    var m;
    if (part === 'y') { m = /(?:19|20)\d{2}/.exec(s); return m ? Number(m[0]) : null; }
    if (part === 'd') { m = /(^|\D)(\d{1,2})(?!\d)/.exec(s); return m ? Number(m[2]) : null; }
    var n = normText(s);
    m = /^(\d{1,2})(?!\d)/.exec(n);
    if (m) return Number(m[1]);
    for (var i = 0; i < CN_MONTHS.length; i++) if (n.indexOf(CN_MONTHS[i][0]) === 0) return CN_MONTHS[i][1];
    for (var j = 0; j < EN_MONTHS.length; j++) if (n.indexOf(EN_MONTHS[j]) === 0) return j + 1;
    return null;
  }

  function dateExact(text, want) {
    var s = txt(text).normalize('NFKC').replace(/\s+/g, '').replace(/[年月日]/g, '');
    return /^\d+$/.test(s) && Number(s) === Number(want);
  }

  // A month view: ten or more options that read as months by a month word (3月, 三月, Mar), not as
  // bare numbers (a day grid's 3 is no month).
  function monthView(options) {
    var n = 0;
    (options || []).forEach(function (o) {
      var t = normText(o.text);
      if (/^(?:\d{1,2}|十一|十二|十|[一二三四五六七八九])月$/.test(t) || EN_MONTHS.some(function (m) { return t.indexOf(m) === 0; })) n++;
    });
    return n >= 10;
  }

  // ---- Option matching --------------------------------------------------------------------------

  function allowSuffix(rest) {
    if (!rest) return false;
    if (/^[([【].*[)\]】]$/.test(rest)) return true;
    if (/^[\x21-\x7e]+$/.test(rest)) return true;
    if (ADMIN_SUFFIXES.indexOf(rest) >= 0) return true;
    return /校区|campus/i.test(rest);
  }

  function optionMatches(kind, wanted, option) {
    if (kind === 'y' || kind === 'm' || kind === 'd') {
      var n = dateNumOf(option, kind);
      return n != null && wanted != null && txt(wanted) !== '' && n === Number(wanted);
    }
    var a = normText(wanted), b = normText(option);
    if (!a || !b) return false;
    if (a === b) return true;
    return b.indexOf(a) === 0 && allowSuffix(b.slice(a.length));
  }

  // The options matching a wanted text; exact equality wins over suffix matches. Two suffix matches
  // that differ (示例大学（北京） and 示例大学（华东）) name different places: ambiguous, pick none.
  function textMatchesIn(wanted, texts) {
    var a = normText(wanted);
    var exact = [], suffix = [];
    texts.forEach(function (t, i) {
      if (!optionMatches('text', wanted, t)) return;
      (normText(t) === a ? exact : suffix).push(i);
    });
    if (exact.length) return { index: exact[0], exact: true, ambiguous: false };
    var kinds = {};
    suffix.forEach(function (i) { kinds[normText(texts[i])] = true; });
    if (Object.keys(kinds).length > 1) return { index: -1, exact: false, ambiguous: true };
    return suffix.length ? { index: suffix[0], exact: false, ambiguous: false } : { index: -1, exact: false, ambiguous: false };
  }

  function valueItems(task) {
    var out = splitMulti(task && task.value);
    var whole = Array.isArray(task && task.value) ? '' : txt(task && task.value).trim();
    if (whole && out.indexOf(whole) < 0) out.push(whole);
    return out;
  }

  function prefixOther(task, option) {
    var o = normText(option);
    if (!o) return false;
    return valueItems(task).some(function (item) {
      var w = normText(item);
      if (!w || w === o) return false;
      if (o.indexOf(w) === 0 && !allowSuffix(o.slice(w.length))) return true;
      return w.indexOf(o) === 0 && ADMIN_SUFFIXES.indexOf(w.slice(o.length)) < 0;
    });
  }

  // ---- Plans --------------------------------------------------------------------------------------

  function itemsOf(task) { return splitMulti(task.value); }
  function singleValue(task) { return Array.isArray(task.value) ? task.value.join('、') : txt(task.value); }

  function planField(task) {
    var steps = [];
    var kind = task && task.kind;
    var v = singleValue(task || {});
    if (kind === 'date_panel') {
      var dp = dateParts(v);
      return [{ op: 'open' }, { op: 'read_panel' }, { op: 'click_option', part: 'm', want: dp ? dp.m : null }, { op: 'readback' }];
    }
    if (kind === 'suggest') {
      return [{ op: 'type', text: v }, { op: 'wait_candidates' }, { op: 'click_option', text: v }, { op: 'blur' }, { op: 'readback' }];
    }
    if (kind === 'multi_suggest') {
      itemsOf(task).forEach(function (it) {
        steps.push({ op: 'type', text: it }, { op: 'wait_candidates' }, { op: 'click_option', text: it }, { op: 'readback', tag: it });
      });
      return steps;
    }
    if (kind === 'select' || kind === 'range_select') {
      return [{ op: 'open' }, { op: 'read_options' }, { op: 'click_option', text: v }, { op: 'readback' }];
    }
    if (kind === 'date_part') {
      var want = /^\d+$/.test(v.trim()) ? Number(v.trim()) : null;
      return [{ op: 'open' }, { op: 'read_options' }, { op: 'click_option', part: task.part || 'y', want: want }, { op: 'readback' }];
    }
    if (kind === 'multi_select') {
      steps.push({ op: 'open' });
      if (!task.typeable) steps.push({ op: 'read_options' });
      itemsOf(task).forEach(function (it) {
        if (task.typeable) steps.push({ op: 'type', text: it }, { op: 'wait_candidates' });
        steps.push({ op: 'click_option', text: it, item: it });
      });
      steps.push({ op: 'readback' });
      return steps;
    }
    return steps;
  }

  function shortForm(t) {
    for (var i = 0; i < SHORT_SUFFIXES.length; i++) {
      var s = SHORT_SUFFIXES[i];
      if (t.length - s.length >= 2 && t.slice(-s.length) === s) return t.slice(0, -s.length);
    }
    return '';
  }

  function allowedTypeTexts(task) {
    var out = new Set();
    var base = splitMulti(task && task.value);
    if (task && task.kind !== 'multi_suggest') base.push(singleValue(task).trim());
    var dp = dateParts(singleValue(task || {}));
    if (dp) ['y', 'm', 'd'].forEach(function (p) { if (dp[p] != null) base.push(String(dp[p])); });
    base.forEach(function (t) {
      if (!t) return;
      out.add(t);
      var s = shortForm(t);
      if (s) out.add(s);
    });
    return out;
  }

  // ---- The guard ----------------------------------------------------------------------------------

  function approveOptionClick(action, task, obs) {
    var t = txt(action.text);
    var v = singleValue(task);
    var texts = (obs.options || []).map(function (o) { return o.text; });
    var kind = task.kind;
    var eq = normText(t) === normText(v);
    if (kind === 'range_select') {
      var pick = pickBucket(v, texts);
      if (pick.text != null && pick.text === t) return { ok: true, low: !pick.exact || pick.ambiguous };
      if (eq) return { ok: true, low: false };
      return { ok: false, reason: 'pick-mismatch' };
    }
    if (kind === 'select') {
      if (eq) return { ok: true, low: false };
      if (optionMatches('text', v, t)) {
        if (textMatchesIn(v, texts).ambiguous) return { ok: false, reason: 'ambiguous-candidates' };
        return { ok: true, low: true };
      }
      return { ok: false, reason: 'pick-mismatch' };
    }
    if (kind === 'date_part') {
      var part = task.part || action.part || 'y';
      if (optionMatches(part, v, t)) return { ok: true, low: !dateExact(t, v) };
      return { ok: false, reason: 'date-mismatch' };
    }
    if (kind === 'date_panel') {
      var dp = dateParts(v);
      if (action.part === 'y' || YEAR_ONLY_RE.test(t)) {
        return dp && optionMatches('y', dp.y, t) ? { ok: true, low: false } : { ok: false, reason: 'date-mismatch' };
      }
      // A month cell only in a month view: in a day grid the same number is a day.
      if (!dp || !optionMatches('m', dp.m, t) || !monthView(obs.options)) return { ok: false, reason: 'date-mismatch' };
      return { ok: true, low: !dateExact(t, dp.m) };
    }
    if (kind === 'suggest' || isMulti(kind)) {
      var items = splitMulti(task.value);
      for (var i = 0; i < items.length; i++) {
        if (!optionMatches('text', items[i], t)) continue;
        var exact = normText(items[i]) === normText(t);
        if (!exact && textMatchesIn(items[i], texts).ambiguous) return { ok: false, reason: 'ambiguous-candidates' };
        return { ok: true, low: !exact };
      }
      return { ok: false, reason: 'suggest-mismatch' };
    }
    return { ok: false, reason: 'pick-mismatch' };
  }

  function guardAction(action, ctx) {
    var task = (ctx && ctx.task) || {};
    var obs = (ctx && ctx.obs) || {};
    if (!action || typeof action !== 'object' || !isText(action.op)) return { ok: false, reason: 'bad-action' };
    var op = action.op;
    if (op !== 'give_up' && SUBMIT_LIKE.test([txt(action.text), txt(action.label), txt(action.target)].join(' '))) {
      return { ok: false, reason: 'blocked-submit-like' };
    }
    if (ACTIONS.indexOf(op) < 0) return { ok: false, reason: 'unknown-op:' + op };
    if (op === 'type') {
      var want = normText(action.text);
      var allowed = false;
      allowedTypeTexts(task).forEach(function (t) { if (normText(t) === want && want) allowed = true; });
      return allowed ? { ok: true } : { ok: false, reason: 'type-text-not-allowed' };
    }
    if (op === 'click_option') {
      var opt = (obs.options || []).filter(function (o) { return o.text === action.text; })[0];
      if (!opt) return { ok: false, reason: 'not-a-candidate' };
      if (action.nav && task.kind === 'date_panel' && YEAR_ONLY_RE.test(txt(action.text)) &&
        obs.panelYear !== '' && obs.panelYear != null && dateNumOf(action.text, 'y') === Number(obs.panelYear)) {
        return { ok: true };
      }
      var verdict = approveOptionClick(action, task, obs);
      if (verdict.ok) return { ok: true, low: !!verdict.low };
      // The model's "same meaning": only for an option of the popup the agent opened (never a
      // button or link), never for another thing, never past an ambiguity.
      if (action.semantic === true && SEMANTIC_KINDS.indexOf(task.kind) >= 0 && !isIdentityTask(task) &&
        opt.popup === true && !opt.btn && verdict.reason !== 'ambiguous-candidates' && !prefixOther(task, action.text) &&
        !(task.kind === 'range_select' && pickBucket(singleValue(task), (obs.options || []).map(function (o) { return o.text; })).text != null)) {
        return { ok: true, low: true, semantic: true };
      }
      return { ok: false, reason: verdict.reason };
    }
    if (op === 'click_pager') {
      return action.dir === 'prev' || action.dir === 'next' ? { ok: true } : { ok: false, reason: 'bad-pager-dir' };
    }
    return { ok: true };
  }

  function isIdentityTask(task) {
    if (!task) return true;
    var key = txt(task.key).trim().replace(/\[\d+\]/g, '');
    var last = key.split('.').pop().toLowerCase();
    if (ID_KEY.indexOf(last) >= 0 || ID_KEY_WORD_RE.test(last) || ID_KEY_PREFIX.test(key)) return true;
    return ID_LABEL.test(txt(task.label));
  }

  // ---- Masking and the step request ---------------------------------------------------------------

  // Personal-data patterns, in order: a mainland mobile in every common spelling (spaces, dashes,
  // points, +86 or 0086 in front), ID numbers of 18 and 15 digits (also split in groups), e-mail
  // addresses (also with a full-width at sign), then any digits joined by single separators holding
  // seven or more digits in all (a number spelled in groups).
  var PII_PATTERNS = [
    /(?:(?:\+|＋|00)\s*86[\s-]*)?(?:\(\s*\+?86\s*\)\s*)?(?<!\d)1[3-9]\d[\s.-]?\d{4}[\s.-]?\d{4}(?!\d)/g,
    /(?<![A-Za-z0-9])\d{6}[\s-]?\d{8}[\s-]?\d{3}[\dXx](?![A-Za-z0-9])/g,
    /(?<![A-Za-z0-9])\d{15}(?![A-Za-z0-9])/g,
    /[A-Za-z0-9_.+-]+\s*[@＠]\s*[A-Za-z0-9_-]+(?:\s*\.\s*[A-Za-z0-9_-]+)+/g,
    /\+?\d(?:[\s().\-\/+]?\d)+/g,
  ];
  function maskPII(text) {
    var s = txt(text).replace(/[０-９Ａ-Ｚａ-ｚ＠．－＋（）]/g, function (c) { return c.normalize('NFKC'); });
    PII_PATTERNS.forEach(function (re, i) {
      s = s.replace(re, function (m) {
        if (i === PII_PATTERNS.length - 1) return m.replace(/\D/g, '').length >= 7 ? HIDE : m;
        return HIDE;
      });
    });
    return s;
  }
  function cut(s, n) { return Array.from(maskPII(s)).slice(0, n).join(''); }

  function buildStepRequest(task, obs, history, prog) {
    if (!task || isIdentityTask(task)) return null;
    obs = obs || {};
    prog = prog || {};
    var multi = isMulti(task.kind);
    var items = multi ? splitMulti(task.value) : null;
    var options = (obs.options || []).slice(0, LIMIT.options).map(function (o) {
      return { id: txt(o.id).slice(0, LIMIT.id), text: cut(o.text, LIMIT.optText) };
    });
    var py = obs.panelYear === '' || obs.panelYear == null ? null : Number(obs.panelYear);
    return {
      field: {
        label: cut(task.label, LIMIT.label), sec: cut(task.sec, LIMIT.sec),
        kind: PROTOCOL_KIND[task.kind] || 'select', ph: cut(task.ph, LIMIT.ph),
      },
      goal: {
        key: cut(task.key, LIMIT.key),
        value: multi ? null : cut(singleValue(task), LIMIT.value),
        items: multi ? items.slice(0, LIMIT.items).map(function (t) { return cut(t, LIMIT.item); }) : null,
        part: task.kind === 'date_part' ? task.part || 'y' : null,
        max: task.max != null ? task.max : null,
        done: (prog.items || []).slice(0, LIMIT.items).map(function (t) { return cut(t, LIMIT.item); }),
      },
      obs: {
        input: cut(obs.inputValue, LIMIT.input), shown: cut(obs.shown, LIMIT.shown),
        tags: (obs.tags || []).slice(0, LIMIT.tags).map(function (t) { return cut(t, LIMIT.item); }),
        options: options,
        panel_year: isFinite(py) ? py : null,
        changed: options.length ? '出现 ' + (obs.options || []).length + ' 个候选' : '',
      },
      history: (history || []).slice(-LIMIT.history).map(function (h) {
        var a = h.action || {};
        var e = { op: txt(a.op).slice(0, LIMIT.histOp), ok: !!h.ok };
        if (a.text != null && a.text !== '') e.text = cut(a.text, LIMIT.histText);
        if (a.id != null && a.id !== '') e.id = txt(a.id).slice(0, LIMIT.id);
        if (h.reason) e.reason = cut(h.reason, LIMIT.reason);
        return e;
      }),
    };
  }

  // The profile values a step request carries by design (its goal) and every value that lies inside
  // one of them: the final leak check of a step looks for all the others.
  function stepLeakValues(values, payload) {
    var g = payload && payload.goal;
    if (!g) return values;
    var own = [g.value].concat(g.items || [], g.done || []).filter(isText).map(normText).filter(Boolean);
    return (values || []).filter(function (v) {
      var n = normText(v).replace(/[\-._\/()（）+·—–]+/g, '');
      return !own.some(function (o) { return o.replace(/[\-._\/()（）+·—–]+/g, '').indexOf(n) >= 0; });
    });
  }

  function parseStepResponse(reply, obs) {
    if (!reply || typeof reply !== 'object') return null;
    var a = null;
    if (reply.action && typeof reply.action === 'object') a = reply.action;
    else if (!isText(reply.op) && isText(reply.text)) {
      var s = reply.text.replace(/```(?:json)?/gi, '');
      var i = s.indexOf('{'), j = s.lastIndexOf('}');
      if (i < 0 || j < i) return null;
      try { a = JSON.parse(s.slice(i, j + 1)); } catch (e) { return null; }
    } else a = reply;
    if (!a || typeof a !== 'object' || !isText(a.op)) return null;
    var op = a.op.trim();
    if (STEP_OPS.indexOf(op) < 0) return null;
    var out = { op: op, semantic: a.semantic === true, reason: txt(a.reason).slice(0, LIMIT.replyReason) };
    if (op === 'click_option') {
      var opt = ((obs && obs.options) || []).filter(function (o) { return o.id === txt(a.id); })[0];
      if (!opt) return null;
      out.id = opt.id;
      out.text = opt.text;
    } else if (op === 'type') {
      if (!isText(a.text) || !a.text) return null;
      out.text = a.text;
    } else if (op === 'click_pager') {
      if (a.dir !== 'prev' && a.dir !== 'next') return null;
      out.dir = a.dir;
    }
    return out;
  }

  // ---- Hybrid decision ----------------------------------------------------------------------------

  function withTimeout(p, ms) {
    return new Promise(function (resolve) {
      var timer = setTimeout(function () { resolve({ ok: false, msg: 'timeout' }); }, ms);
      Promise.resolve(p).then(function (r) { clearTimeout(timer); resolve(r); },
        function (e) { clearTimeout(timer); resolve({ ok: false, msg: txt(e && e.message != null ? e.message : e) }); });
    });
  }

  function makeHybridDecide(aiStep, options) {
    options = options || {};
    var budget = options.budget || { left: DEFAULTS.budget };
    var timeoutMs = options.timeoutMs != null ? options.timeoutMs : DEFAULTS.timeoutMs;
    var perField = options.perField != null ? options.perField : DEFAULTS.perField;
    var stats = options.stats || {};
    ['calls', 'ms', 'errors', 'tokensIn', 'tokensOut', 'cost'].forEach(function (k) { if (typeof stats[k] !== 'number') stats[k] = 0; });
    if (!isText(stats.disabled)) stats.disabled = '';
    var asked = new WeakMap();

    async function askModel(obs, task, history, prog) {
      if (stats.disabled) return null;
      if (!(budget.left > 0)) { stats.disabled = 'budget'; return null; }
      var n = asked.get(task) || 0;
      if (n >= perField) return null;
      asked.set(task, n + 1);
      var req = buildStepRequest(task, obs, history, prog);
      if (!req) return null;
      budget.left--;
      stats.calls++;
      var t0 = Date.now();
      var reply;
      try { reply = await withTimeout(aiStep(req), timeoutMs); } catch (e) { reply = { ok: false, msg: txt(e && e.message) }; }
      stats.ms += Date.now() - t0;
      if (reply && reply.usage) {
        stats.tokensIn += Number(reply.usage['in']) || 0;
        stats.tokensOut += Number(reply.usage.out) || 0;
      }
      if (reply) stats.cost += Number(reply.cost_cny) || 0;
      if (!reply || !reply.ok) {
        stats.errors++;
        var msg = txt(reply && (reply.msg || reply.error || reply.code));
        if (AI_OFF_RE.test(msg)) stats.disabled = msg.slice(0, 60);
        return null;
      }
      var a = parseStepResponse(reply, obs);
      if (!a) stats.errors++;
      return a;
    }

    async function decide(obs, task, history, ctx) {
      ctx = ctx || {};
      var rule = ctx.rule;
      var ra = rule ? rule(obs, task, history) : null;
      if (ra) ra._via = 'rule';
      if (isIdentityTask(task)) return ra;
      var sure = !!ra && (RULE_SURE.indexOf(ra.op) >= 0 || (ra.op === 'click_option' && !!ra.text));
      var last = history && history.length ? history[history.length - 1] : null;
      if (sure && !(last && !last.ok)) return ra;
      var ai = await askModel(obs, task, history, ctx.prog);
      if (ai && ai.op === 'give_up' && ra) return ra;
      if (ai) { ai._via = 'ai'; return ai; }
      return ra;
    }
    decide.hybrid = true;
    decide.stats = stats;
    decide.budget = budget;
    return decide;
  }

  // ---- Page helpers -------------------------------------------------------------------------------

  function cls(e) {
    var c = e && e.getAttribute ? e.getAttribute('class') : '';
    return typeof c === 'string' ? c : '';
  }
  function textOf(e) {
    if (!e) return '';
    var t = e.innerText;
    if (t == null || t === '') t = e.textContent || '';
    return String(t).replace(/\s+/g, ' ').trim();
  }
  function visible(e) {
    if (!e || !e.getBoundingClientRect) return false;
    var r = e.getBoundingClientRect();
    if (r.width < 1 || r.height < 1) return false;
    var s = getComputedStyle(e);
    return s.visibility !== 'hidden' && s.display !== 'none';
  }
  function inUi(e) { return !!(e && e.closest && e.closest(UI_SEL)); }
  function hiddenInput(e) {
    if ((e.getAttribute('type') || '').toLowerCase() === 'hidden' || e.hidden) return true;
    var s = getComputedStyle(e);
    return s.display === 'none' || s.visibility === 'hidden';
  }
  function inputIn(root, task) {
    if (task && task.input && task.input.isConnected && root.contains(task.input)) return task.input;
    if (/^(INPUT|TEXTAREA)$/.test(root.tagName)) return root;
    var list = arr(root.querySelectorAll('input,textarea'));
    for (var i = 0; i < list.length; i++) if (!hiddenInput(list[i])) return list[i];
    return root;
  }
  function isButtonish(e) { return !!(e && e.closest && e.closest(BUTTON_LIKE_SEL)); }
  function formIn(e) { return !!e.querySelector('input,textarea,select'); }
  function isLeaf(e) {
    if (/^(INPUT|TEXTAREA|SELECT|SCRIPT|STYLE)$/.test(e.tagName) || formIn(e)) return false;
    var n = (e.textContent || '').trim().length;
    if (n < 1 || n > 400) return false;
    var t = textOf(e);
    return t.length >= 1 && t.length <= CAND.text;
  }
  function innermost(list) {
    var set = new Set(list);
    return list.filter(function (e) {
      var desc = e.querySelectorAll('*');
      for (var i = 0; i < desc.length; i++) if (set.has(desc[i])) return false;
      return true;
    });
  }
  function docOrder(list) {
    return list.sort(function (a, b) {
      if (a === b) return 0;
      return a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1;
    });
  }

  function snapshotVisible() {
    var out = new Set();
    var all = document.body ? document.body.querySelectorAll('*') : [];
    for (var i = 0; i < all.length && out.size < CAND.snapshot; i++) {
      var e = all[i];
      var n = (e.textContent || '').trim().length;
      if (n < 1 || n > 400) continue;
      var t = textOf(e);
      if (t.length >= 1 && t.length <= CAND.text && visible(e)) out.add(e);
    }
    return out;
  }

  function watchAdded() {
    var roots = [];
    var mo = new MutationObserver(function (list) {
      list.forEach(function (m) { arr(m.addedNodes).forEach(function (n) { if (n.nodeType === 1) roots.push(n); }); });
    });
    mo.observe(document.documentElement, { childList: true, subtree: true });
    return {
      stop: function () {
        arr(mo.takeRecords()).forEach(function (m) { arr(m.addedNodes).forEach(function (n) { if (n.nodeType === 1) roots.push(n); }); });
        mo.disconnect();
        return roots.slice();
      },
    };
  }

  // ---- Candidate discovery ------------------------------------------------------------------------

  function candidateText(e) {
    var t = textOf(e);
    if (!t && e.tagName === 'OPTION') t = txt(e.getAttribute('value')).trim();
    return t;
  }

  function optionsOfContainer(c) {
    var roles = arr(c.querySelectorAll(ROLE_OPTION_SEL)).filter(function (e) {
      var t = textOf(e);
      return !inUi(e) && t.length >= 1 && t.length <= CAND.text && visible(e);
    });
    roles = innermost(roles);
    if (roles.length) return roles;
    return innermost(arr(c.querySelectorAll('*')).filter(function (e) { return !inUi(e) && isLeaf(e) && visible(e); }));
  }

  function referencedContainers(root) {
    var input = inputIn(root);
    var from = [root, input];
    for (var a = root.parentElement, i = 0; a && a !== document.body && i < 3; i++, a = a.parentElement) from.push(a);
    var ids = [];
    from.forEach(function (e) {
      if (!e || !e.getAttribute) return;
      ['aria-controls', 'aria-owns'].concat(e.tagName === 'INPUT' ? ['list'] : []).forEach(function (attr) {
        txt(e.getAttribute(attr)).split(/\s+/).filter(Boolean).forEach(function (id) { if (ids.indexOf(id) < 0) ids.push(id); });
      });
    });
    return ids.map(function (id) { return document.getElementById(id); }).filter(Boolean);
  }

  function insideAdded(e, added) {
    if (!added || !added.size) return false;
    for (var a = e; a; a = a.parentElement) if (added.has(a)) return true;
    return false;
  }

  function anchorOf(e, cache) {
    for (var a = e.parentElement; a && a !== document.body; a = a.parentElement) {
      if (cache.has(a)) { if (cache.get(a)) return a; continue; }
      var s = getComputedStyle(a);
      var z = parseInt(s.zIndex, 10);
      var is = a.parentElement === document.body || s.position === 'fixed' || s.position === 'absolute' || (z > 0);
      cache.set(a, is);
      if (is) return a;
    }
    return document.body;
  }

  function vDistance(a, b) {
    var r1 = a.getBoundingClientRect(), r2 = b.getBoundingClientRect();
    if (r1.bottom >= r2.top && r2.bottom >= r1.top) return 0;
    return Math.min(Math.abs(r1.top - r2.bottom), Math.abs(r2.top - r1.bottom));
  }

  function newLeaves(root, before, added) {
    var input = inputIn(root);
    var box = (input.closest && input.closest('label')) || input.parentElement || input;
    var leaves = [];
    var all = document.body.querySelectorAll('*');
    for (var i = 0; i < all.length && leaves.length < CAND.leaves; i++) {
      var e = all[i];
      if (before.has(e) && !insideAdded(e, added)) continue;
      if (!isLeaf(e) || inUi(e) || !visible(e)) continue;
      if (root.contains(e)) {
        var pop = e.closest('[class*="ropdown"],[class*="menu"],[class*="Menu"],[class*="option"],[class*="Option"],[class*="popup"],[class*="Popup"],[role=listbox],[role=option]');
        if (box.contains(e) && !(pop && box.contains(pop))) continue;
        if (selectedItem(e)) continue;
      }
      leaves.push(e);
    }
    leaves = innermost(leaves);
    if (!leaves.length) return [];
    var cache = new Map();
    var groups = new Map();
    leaves.forEach(function (e) {
      var a = anchorOf(e, cache);
      if (!groups.has(a)) groups.set(a, []);
      groups.get(a).push(e);
    });
    var best = null, bestD = Infinity, bestN = 0;
    groups.forEach(function (list, a) {
      var d = a === document.body ? vDistance(list[0], input) : vDistance(a, input);
      if (d < bestD || (d === bestD && list.length > bestN)) { best = a; bestD = d; bestN = list.length; }
    });
    var group = groups.get(best);
    if (best !== document.body && !best.contains(input) && !inUi(best)) {
      var wide = innermost(arr(best.querySelectorAll('*')).filter(function (e) { return isLeaf(e) && visible(e); }));
      if (wide.length > group.length && wide.length <= CAND.widen) group = wide;
    }
    return group;
  }

  function selectedItem(e) {
    for (var a = e; a; a = a.parentElement) if (SELECTED_ITEM_RE.test(cls(a))) return true;
    return arr(e.querySelectorAll('*')).some(function (x) { return SELECTED_ITEM_RE.test(cls(x)); });
  }

  function classCandidates(root) {
    var seen = {};
    var out = [];
    var all = document.querySelectorAll('li,td,label,span,div,a');
    var list = [];
    for (var i = 0; i < all.length; i++) {
      var e = all[i];
      if (root.contains(e) || inUi(e) || !isLeaf(e)) continue;
      var c = e.closest('[class*="popper"],[class*="Popper"],[class*="dropdown"],[class*="Dropdown"],[class*="popup"],[class*="Popup"],[class*="panel"],[class*="Panel"],[role=listbox]');
      if (!c || c.contains(root)) continue;
      if (!CLASS_SOURCE_RE.test(cls(e) + ' ' + cls(e.parentElement) + ' ' + cls(c))) continue;
      if (!visible(e)) continue;
      list.push(e);
    }
    innermost(list).forEach(function (e) {
      var t = candidateText(e);
      if (out.length >= CAND.out || seen[t]) return;
      seen[t] = true;
      out.push({ el: e, text: t, source: 4 });
    });
    return out;
  }

  function findCandidates(root, before, added) {
    var addedSet = added instanceof Set ? added : new Set(added || []);
    function finish(els, source) {
      var uniq = docOrder(Array.from(new Set(els)));
      return uniq.slice(0, CAND.out).map(function (e) { return { el: e, text: candidateText(e), source: source }; })
        .filter(function (c) { return c.text; });
    }
    var refs = referencedContainers(root);
    var got = [];
    refs.forEach(function (c) { got = got.concat(optionsOfContainer(c)); });
    if (got.length) return finish(got, 1);
    if (before) {
      var conts = arr(document.querySelectorAll(ROLE_CONTAINER_SEL)).filter(function (c) {
        if (before.has(c) || inUi(c) || !visible(c)) return false;
        var inner = c.querySelectorAll('*');
        for (var i = 0; i < inner.length; i++) if (before.has(inner[i]) && !insideAdded(inner[i], addedSet)) return false;
        return true;
      });
      conts.forEach(function (c) { got = got.concat(optionsOfContainer(c)); });
      if (got.length) return finish(got, 2);
      got = newLeaves(root, before, addedSet);
      if (got.length) return finish(got, 3);
    }
    // With a field context, the class-name source counts only what appeared after this field's own
    // open, type or clear: a popup another control left open is not this control's.
    if (!before) return arguments.length > 1 ? [] : classCandidates(root);  // findCandidates(root): read-back use
    return classCandidates(root).filter(function (c) { return !before.has(c.el) || insideAdded(c.el, addedSet); });
  }

  // ---- Observation --------------------------------------------------------------------------------

  // The selected-item tags of a control, each read by its own direct text (a close mark inside a
  // tag is not read).
  function tagEls(root) {
    var out = [];
    arr(root.querySelectorAll('*')).forEach(function (e) {
      if (!TAG_CLASS_RE.test(cls(e)) || !visible(e)) return;
      var own = arr(e.childNodes).filter(function (n) { return n.nodeType === 3; }).map(function (n) { return n.nodeValue; }).join('');
      own = own.replace(/\s+/g, ' ').trim();
      if (own) out.push({ el: e, text: own });
    });
    return out;
  }
  function tagsOf(root) { return tagEls(root).map(function (t) { return t.text; }); }

  function panelYearOf(root, options) {
    var all = document.querySelectorAll('[class*="popper"],[class*="panel"],[class*="dropdown"],[class*="popup"],[class*="Popper"],[class*="Panel"],[class*="Dropdown"],[class*="Popup"]');
    for (var i = 0; i < all.length; i++) {
      var e = all[i];
      if (root.contains(e) || e.contains(root) || inUi(e) || !visible(e)) continue;
      var m = /(?:19|20)\d{2}/.exec(textOf(e));
      if (m) return { year: Number(m[0]), el: e };
    }
    var years = options.filter(function (o) { return YEAR_ONLY_RE.test(o.text); });
    var months = options.filter(function (o) { var n = dateNumOf(o.text, 'm'); return !YEAR_ONLY_RE.test(o.text) && n != null && n <= 12; });
    if (years.length === 1 && months.length >= 10) return { year: dateNumOf(years[0].text, 'y'), el: null };
    return null;
  }

  // The popup the observed options live in: pagers are looked for there and nowhere else.
  function popupOf(root, cands) {
    var first = cands[0] && cands[0].el;
    if (!first) return null;
    for (var a = first.parentElement; a && a !== document.body; a = a.parentElement) {
      if (a.contains(root)) return null;
      if (PANEL_CLASS_RE.test(cls(a)) || /picker|calendar|Calendar|listbox|menu/.test(cls(a)) ||
        /listbox|menu|grid|dialog/.test(a.getAttribute('role') || '')) {
        var up = a;
        while (up.parentElement && up.parentElement !== document.body && !up.parentElement.contains(root) &&
          PANEL_CLASS_RE.test(cls(up.parentElement))) up = up.parentElement;
        return up;
      }
    }
    return null;
  }

  function observe(root, task, fctx) {
    task = task || {};
    var input = inputIn(root, task);
    var isField = /^(INPUT|TEXTAREA)$/.test(input.tagName);
    var shown = arr(root.querySelectorAll('input,textarea')).concat(/^(INPUT|TEXTAREA)$/.test(root.tagName) ? [root] : [])
      .filter(function (e) { return !hiddenInput(e); }).map(function (e) { return txt(e.value).trim(); });
    if (!/^(INPUT|TEXTAREA)$/.test(root.tagName)) shown.push(textOf(root));
    var cands = fctx ? findCandidates(root, fctx.before || null, fctx.added || null) : classCandidates(root);
    var map = {};
    var options = cands.map(function (c, i) {
      var id = 'o' + (i + 1);
      map[id] = c;
      var popup = c.source !== 4;
      return { id: id, text: c.text, popup: popup && !!fctx, btn: isButtonish(c.el) };
    });
    if (fctx) {
      fctx.candMap = map;
      fctx.popup = popupOf(root, cands);
    }
    var py = panelYearOf(root, options);
    if (fctx && py && py.el) fctx.popup = fctx.popup || py.el;
    if (fctx && fctx.popup) fctx.opened = fctx.popup;
    return {
      label: txt(task.label), kind: task.kind,
      inputValue: isField ? txt(input.value) : '',
      shown: shown.filter(Boolean).join(' '),
      tags: tagsOf(root),
      options: options,
      panelYear: py ? py.year : '',
    };
  }

  // ---- Rule decision ------------------------------------------------------------------------------

  function makeRuleDecide() {
    var st = { index: 0, producer: null, phase: 0, turns: 0, gaveUp: '', consumed: -1, navTried: false };
    return function rule(obs, task, history) {
      history = history || [];
      if (st.gaveUp) return { op: 'give_up', reason: st.gaveUp };
      var li = -1;
      for (var i = history.length - 1; i >= 0; i--) if (!history[i].guardReject) { li = i; break; }
      if (li >= 0 && !history[li].ok && li > st.consumed) {
        st.consumed = li;
        if (st.producer != null) st.index = st.producer;
        else { st.gaveUp = history[li].reason || 'failed'; return { op: 'give_up', reason: st.gaveUp }; }
      }
      var options = obs.options || [];
      var texts = options.map(function (o) { return o.text; });
      var tags = (obs.tags || []).map(normText);
      var popupOpen = (obs.panelYear !== '' && obs.panelYear != null) || options.length > 0;
      var plan = planField(task);
      for (;;) {
        var step = st.index < plan.length ? plan[st.index] : { op: 'readback' };
        if (step.op === 'open' && popupOpen && st.index < plan.length) { st.index++; continue; }
        if (step.op === 'click_option' && step.item && tags.indexOf(normText(step.item)) >= 0) { st.index++; continue; }
        break;
      }
      if (step.op === 'open' || step.op === 'type') st.producer = st.index;
      if (step.op === 'read_panel') { st.phase = 1; st.index++; return Object.assign({}, step); }
      if (step.op === 'click_option' && task.kind === 'date_panel' && st.phase === 1) {
        var dp = dateParts(singleValue(task));
        var wantY = dp ? dp.y : null;
        var yearOpts = options.filter(function (o) { return YEAR_ONLY_RE.test(o.text); });
        var here = st.index;
        var last = history.length ? history[history.length - 1] : null;
        if (wantY != null && yearOpts.length >= 3) {
          st.producer = here;
          var hit = yearOpts.filter(function (o) { return dateNumOf(o.text, 'y') === wantY; })[0];
          if (hit) return { op: 'click_option', id: hit.id, text: hit.text, part: 'y' };
          if (st.turns >= DEFAULTS.flipLimit) { st.gaveUp = 'pager-flip-limit'; return { op: 'give_up', reason: st.gaveUp }; }
          st.turns++;
          var minY = Math.min.apply(null, yearOpts.map(function (o) { return dateNumOf(o.text, 'y'); }));
          return { op: 'click_pager', dir: wantY < minY ? 'prev' : 'next' };
        }
        if (wantY != null && obs.panelYear !== '' && obs.panelYear != null && Number(obs.panelYear) !== wantY) {
          st.producer = here;
          var failedTurn = last && !last.ok && last.action && last.action.op === 'click_pager';
          if (!st.navTried && (failedTurn || Math.abs(Number(obs.panelYear) - wantY) > 3)) {
            var self = options.filter(function (o) { return dateNumOf(o.text, 'y') === Number(obs.panelYear) && YEAR_ONLY_RE.test(o.text); })[0];
            st.navTried = true;
            if (self) return { op: 'click_option', id: self.id, text: self.text, part: 'y', nav: true };
          }
          if (st.turns >= DEFAULTS.flipLimit) { st.gaveUp = 'pager-flip-limit'; return { op: 'give_up', reason: st.gaveUp }; }
          st.turns++;
          return { op: 'click_pager', dir: wantY < Number(obs.panelYear) ? 'prev' : 'next' };
        }
        st.phase = 2;
      }
      st.index++;
      if (step.op !== 'click_option') return Object.assign({}, step);
      var act = Object.assign({}, step);
      var choose = function (i) { act.id = options[i].id; act.text = options[i].text; return act; };
      if (task.kind === 'range_select') {
        var pick = pickBucket(singleValue(task), texts);
        if (pick.text == null) { act.text = ''; act.reason = pick.reason; return act; }
        return choose(pick.index);
      }
      if (step.part) {
        for (var k = 0; k < options.length; k++) {
          if (!optionMatches(step.part, step.want, options[k].text) || YEAR_ONLY_RE.test(options[k].text) && step.part !== 'y') continue;
          // A month cell only in a month view (a day grid's numbers are days).
          if (task.kind === 'date_panel' && step.part === 'm' && !monthView(options)) break;
          return choose(k);
        }
        act.text = '';
        act.reason = 'no-matching-candidate';
        return act;
      }
      var wanted = step.item ? [step.item] : task.kind === 'multi_suggest' ? [step.text] : splitMulti(task.value);
      if (!step.item && task.kind !== 'multi_suggest' && wanted.indexOf(singleValue(task)) < 0) wanted.unshift(singleValue(task));
      var ambiguous = false;
      for (var w = 0; w < wanted.length; w++) {
        var m = textMatchesIn(wanted[w], texts);
        if (m.index >= 0) return choose(m.index);
        if (m.ambiguous) ambiguous = true;
      }
      act.text = '';
      act.reason = ambiguous ? 'ambiguous-candidates' : 'no-matching-candidate';
      return act;
    };
  }

  // ---- Actions and read-back ----------------------------------------------------------------------

  function nativeSetter(el) {
    var proto = el.tagName === 'TEXTAREA' ? HTMLTextAreaElement.prototype
      : el.tagName === 'SELECT' ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    var d = Object.getOwnPropertyDescriptor(proto, 'value');
    return d && d.set;
  }
  function emptyInput(el) {
    if (!/^(INPUT|TEXTAREA)$/.test(el.tagName)) return;
    try { el.focus({ preventScroll: true }); } catch (e) { /* not focusable */ }
    var set = nativeSetter(el);
    if (set) set.call(el, ''); else el.value = '';
    var ev;
    try { ev = new InputEvent('input', { bubbles: true, data: '', inputType: 'insertText' }); } catch (e) { ev = new Event('input', { bubbles: true }); }
    el.dispatchEvent(ev);
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }
  function submitLikeEl(e) {
    if (!e) return false;
    if ((e.getAttribute('type') || '').toLowerCase() === 'submit') return true;
    var b = e.closest && e.closest('button');
    return !!b && SUBMIT_LIKE.test(textOf(b).replace(/\s+/g, ''));
  }
  function defaultEnv() {
    return {
      click: function (e) { try { e.click(); } catch (err) { /* the page's handler threw */ } return Promise.resolve(); },
      type: function (e, t) {
        var set = nativeSetter(e);
        if (set) set.call(e, t); else e.value = t;
        e.dispatchEvent(new Event('input', { bubbles: true }));
        return Promise.resolve();
      },
      blur: function (e) { try { e.blur(); } catch (err) { /* ignore */ } return Promise.resolve(); },
    };
  }

  // The pager of the popup the options came from; nothing outside it counts.
  function findPager(root, dir, scope) {
    if (!scope || !scope.isConnected) return null;
    var input = inputIn(root);
    var own = input.parentElement || input;
    var ok = function (e) { return !inUi(e) && visible(e) && !own.contains(e) && !e.querySelector('button,input'); };
    var texts = dir === 'prev' ? ['‹', '«', '<'] : ['›', '»', '>'];
    var list = arr(scope.querySelectorAll('button,span,i,a')).filter(ok);
    for (var i = 0; i < list.length; i++) if (texts.indexOf(textOf(list[i])) >= 0) return list[i];
    var word = dir === 'prev' ? /prev|previous/i : /next/i;
    for (var j = 0; j < list.length; j++) if (word.test(cls(list[j])) && textOf(list[j]).length <= 4) return list[j];
    var icon = dir === 'prev' ? /prev|left|arrow-l|arrowl|double-left|doubleleft/i : /next|right|arrow-r|arrowr|double-right|doubleright/i;
    var rt = root.getBoundingClientRect();
    var best = null, bestD = Infinity;
    arr(scope.querySelectorAll('span,i,button,a,div,svg')).forEach(function (e) {
      var c = cls(e);
      if (!icon.test(c) || /align|padding|margin|text-left|text-right|float/i.test(c)) return;
      if (e.querySelector('input') || textOf(e).length > 2 || !ok(e)) return;
      var r = e.getBoundingClientRect();
      if (r.width > 48 || r.height > 48 || Math.abs(r.top - rt.top) >= 400) return;
      var d = Math.abs(r.top - rt.top);
      if (d < bestD) { best = e; bestD = d; }
    });
    return best;
  }

  function numsIn(s) { return (txt(s).match(/\d+/g) || []).map(Number); }

  function checkReadback(root, task, prog) {
    var o = observe(root, task);
    var v = singleValue(task);
    prog = prog || {};
    var items = prog.items || [];
    var parts = prog.parts || {};
    if (task.kind === 'date_panel') {
      var dp = dateParts(v);
      if (!dp || !parts.m) return false;
      var nums = numsIn(o.shown);
      if (nums.indexOf(dp.y) < 0 || nums.indexOf(dp.m) < 0) return false;
      // At the profile's precision: a day the profile does not have is an invented one.
      var seen = dateParts(o.shown);
      if (seen && seen.y === dp.y && seen.m === dp.m) {
        if (dp.d == null && seen.d != null) return false;
        if (dp.d != null && seen.d !== dp.d) return false;
      }
      return true;
    }
    if (task.kind === 'multi_suggest') {
      if (!items.length) return false;
      var all = itemsOf(task);
      var done = items.length >= all.length;
      var tags = o.tags.map(normText);
      var want = done ? all : items;
      if (!want.every(function (w) { return tags.indexOf(normText(w)) >= 0; })) return false;
      return !done || tags.length === all.length;
    }
    if (task.kind === 'date_part') {
      if (!prog.picked) return false;
      var n = Number(v);
      return numsIn(o.inputValue + ' ' + o.shown).indexOf(n) >= 0;
    }
    if (task.kind === 'multi_select') {
      if (!items.length) return false;
      var hay = normText(o.tags.join('|') + '|' + o.shown + '|' + o.inputValue);
      return items.every(function (it) { return hay.indexOf(normText(it)) >= 0; });
    }
    if (task.kind === 'suggest') {
      if (!prog.picked) return false;
      var iv = normText(o.inputValue);
      return iv === normText(prog.picked) || iv === normText(v) || optionMatches('text', v, o.inputValue);
    }
    if (task.kind === 'select' || task.kind === 'range_select') {
      if (!prog.picked) return false;
      return normText(o.inputValue + ' ' + o.shown).indexOf(normText(prog.picked)) >= 0 ||
        optionMatches('text', prog.picked, o.inputValue);
    }
    return false;
  }

  function progDone(task, prog) {
    if (task.kind === 'date_panel') return !!(prog.parts && prog.parts.m);
    if (isMulti(task.kind)) return (prog.items || []).length >= itemsOf(task).length;
    return true;
  }

  async function waitCandidates(root, task, fctx) {
    var t0 = Date.now();
    for (;;) {
      var o = observe(root, task, fctx);
      if (o.options.length) { await sleep(WAIT.candAfter); return true; }
      if (Date.now() - t0 >= WAIT.candMax) return false;
      await sleep(WAIT.candPoll);
    }
  }

  // A click through the environment; a click its guard refused is a failed action.
  async function clickVia(env, el) {
    var r = await env.click(el);
    return r && r.ok === false && /^blocked/.test(txt(r.reason)) ? { ok: false, reason: txt(r.reason) } : null;
  }

  async function execAction(action, c) {
    var root = c.root, task = c.task, env = c.env, fctx = c.fctx || {};
    var input = inputIn(root, task);
    var op = action.op;
    if (op === 'open') {
      if (submitLikeEl(input) || (input.tagName === 'BUTTON' && SUBMIT_LIKE.test(textOf(input)))) return { ok: false, reason: 'blocked-submit-like' };
      var refusedOpen = await clickVia(env, input);
      if (refusedOpen) return refusedOpen;
      await sleep(WAIT.open);
      return { ok: true };
    }
    if (op === 'type') {
      // The typed text goes into this control's own input, never into an input found elsewhere.
      if (!/^(INPUT|TEXTAREA)$/.test(input.tagName)) return { ok: false, reason: 'no-input' };
      if (isMulti(task.kind) && txt(input.value) && txt(input.value) !== txt(action.text)) emptyInput(input);
      await env.type(input, txt(action.text));
      await sleep(WAIT.type);
      return { ok: true };
    }
    if (op === 'clear') {
      emptyInput(input);
      await sleep(WAIT.clear);
      return { ok: true };
    }
    if (op === 'wait_candidates') {
      return (await waitCandidates(root, task, fctx)) ? { ok: true } : { ok: false, reason: 'no-candidates' };
    }
    if (op === 'read_options' || op === 'read_panel') { await sleep(WAIT.read); return { ok: true }; }
    if (op === 'click_option') {
      if (!action.text) return { ok: false, reason: action.reason || 'no-match' };
      var hit = action.id && c.candMap && c.candMap[action.id];
      var el = hit && hit.el && hit.el.isConnected && candidateText(hit.el) === action.text ? hit.el : null;
      if (!el) {
        var now = findCandidates(root, fctx.before || null, fctx.added || null).filter(function (x) { return x.text === action.text; });
        el = now.length ? now[now.length - 1].el : null;
      }
      if (!el) return { ok: false, reason: 'option-not-found' };
      if (submitLikeEl(el) || (isButtonish(el) && SUBMIT_LIKE.test(textOf(el.closest(BUTTON_LIKE_SEL)).replace(/\s+/g, '')))) {
        return { ok: false, reason: 'blocked-submit-like' };
      }
      // A multi-select toggles: a click on an option already chosen (a retry going over the items
      // again) would take it back.
      if (task.kind === 'multi_select' && optionChosen(el)) return { ok: true, already: true };
      var refusedPick = await clickVia(env, el);
      if (refusedPick) return refusedPick;
      await sleep(WAIT.click);
      return { ok: true };
    }
    if (op === 'click_pager') {
      var p = findPager(root, action.dir, fctx.popup);
      if (!p) return { ok: false, reason: 'pager-not-found' };
      var refusedPager = await clickVia(env, p);
      if (refusedPager) return refusedPager;
      await sleep(WAIT.pager);
      return { ok: true };
    }
    if (op === 'blur') { await env.blur(input); await sleep(WAIT.blur); return { ok: true }; }
    if (op === 'readback' || op === 'done') {
      if (['select', 'range_select', 'date_part', 'multi_select'].indexOf(task.kind) >= 0) {
        await env.blur(input);
        await sleep(WAIT.beforeReadback);
      }
      return checkReadback(root, task, c.prog) ? { ok: true } : { ok: false, reason: 'readback-mismatch' };
    }
    if (op === 'give_up') return { ok: false, reason: action.reason || 'give_up' };
    return { ok: false, reason: 'unknown-op' };
  }

  function nativeSelectOf(root) {
    var s = root.tagName === 'SELECT' ? root : root.querySelector('select');
    return s && !s.multiple && visible(s) ? s : null;
  }

  function nativeSelectFill(task, sel) {
    var opts = arr(sel.options).filter(function (o) { return !o.disabled && o.value !== ''; });
    var texts = opts.map(function (o) { return o.text.trim(); });
    var v = singleValue(task);
    var pick = -1, low = false;
    if (task.kind === 'range_select') {
      var b = pickBucket(v, texts);
      if (b.text != null) { pick = b.index; low = !b.exact || b.ambiguous; }
      else pick = texts.map(normText).indexOf(normText(v));
    } else if (task.kind === 'date_part') {
      var part = task.part || 'y';
      for (var i = 0; i < texts.length; i++) if (optionMatches(part, v, texts[i])) { pick = i; low = !dateExact(texts[i], v); break; }
    } else {
      pick = texts.map(normText).indexOf(normText(v));
      if (pick < 0) {
        var m = textMatchesIn(v, texts);
        pick = m.index;
        low = true;
      }
    }
    if (pick < 0) return { ok: false, low: false, reason: 'no-matching-option' };
    var want = opts[pick].value;
    var set = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
    set.call(sel, want);
    sel.dispatchEvent(new Event('input', { bubbles: true }));
    sel.dispatchEvent(new Event('change', { bubbles: true }));
    return sel.value === want ? { ok: true, low: low, reason: '' } : { ok: false, low: low, reason: 'readback-mismatch' };
  }

  var CLOSE_MARK_SEL = '[class*="close"],[class*="Close"],[class*="remove"],[class*="Remove"],[class*="delete"],' +
    '[aria-label*="删除"],[aria-label*="移除"],[aria-label*="remove"],[aria-label*="close"]';
  var CHOSEN_CLASS_RE = /(?:^|[\s_-])(?:selected|is-selected|checked|is-checked)(?:$|\s)|-selected(?:$|\s)/;

  // An option the control marks as chosen: its own class or aria state, or its two nearest parents'.
  function optionChosen(o) {
    for (var a = o, i = 0; a && i < 3; i++, a = a.parentElement) {
      if (CHOSEN_CLASS_RE.test(cls(a)) || a.getAttribute('aria-selected') === 'true' || a.getAttribute('aria-checked') === 'true') return true;
    }
    return false;
  }

  // What a closed control shows: its tags, its own text and its input's value, normalised.
  function shownHay(root, task) {
    var o = observe(root, task);
    return normText(o.tags.join('|') + '|' + o.shown + '|' + o.inputValue);
  }

  function pressPage() {
    if (!document.body) return;
    ['pointerdown', 'mousedown', 'pointerup', 'mouseup', 'click'].forEach(function (type) {
      var E = /^pointer/.test(type) && typeof PointerEvent === 'function' ? PointerEvent : MouseEvent;
      document.body.dispatchEvent(new E(type, { bubbles: true, cancelable: true, composed: true, clientX: 1, clientY: 1 }));
    });
  }

  // Tags the run added, taken off by their close marks one at a time, looked up anew after each
  // removal (a control re-renders its tags). Returns the texts still to take back.
  async function dropTags(root, env, drop) {
    for (var i = 0; i < drop.length + 2; i++) {
      var tag = tagEls(root).filter(function (t) { return drop.indexOf(normText(t.text)) >= 0; })[0];
      if (!tag) break;
      var host = tag.el.parentElement && TAG_CLASS_RE.test(cls(tag.el.parentElement)) ? tag.el.parentElement : tag.el;
      var next = host.nextElementSibling;
      var mark = arr(host.querySelectorAll(CLOSE_MARK_SEL)).filter(visible)[0] ||
        (next && next.matches(CLOSE_MARK_SEL) && visible(next) ? next : null);
      if (!mark) break;
      await env.click(mark);
      await sleep(WAIT.click);
    }
  }

  // Picks of a control that shows them as plain text, or whose tags have no close mark: the control
  // is opened again and each option the run chose is clicked once more (a multi-select toggles), when
  // the option is marked chosen, or, where the list marks none, when the closed control shows its
  // text now and did not before the run.
  async function unpickOptions(root, task, env, drop, hayBefore) {
    var input = inputIn(root, task);
    var hay = shownHay(root, task);
    var shownNow = drop.filter(function (d) { return hay.indexOf(d) >= 0 && hayBefore.indexOf(d) < 0; });
    if (submitLikeEl(input) || (input.tagName === 'BUTTON' && SUBMIT_LIKE.test(textOf(input)))) return;
    var ctx = { before: snapshotVisible(), added: new Set(), watch: watchAdded() };
    await env.click(input);
    await sleep(WAIT.open);
    ctx.watch.stop().forEach(function (e) { ctx.added.add(e); });
    var cands = findCandidates(root, ctx.before, ctx.added);
    var marks = cands.some(function (c) { return optionChosen(c.el); });
    for (var i = 0; i < drop.length; i++) {
      var c = cands.filter(function (x) { return normText(x.text) === drop[i]; })[0];
      if (!c || !c.el.isConnected || submitLikeEl(c.el)) continue;
      if (marks ? !optionChosen(c.el) : shownNow.indexOf(drop[i]) < 0) continue;
      await env.click(c.el);
      await sleep(WAIT.click);
    }
    pressPage();
    await sleep(WAIT.click);
  }

  // After a failed field: the picks this run added are taken back (tags by their close marks, else
  // the chosen options clicked again), the input is emptied and blurred, and a popup the run opened
  // is closed by a press on the page itself (outside every control). No Escape key, no click of any
  // save or submit button.
  async function cleanupField(root, task, left) {
    left = left || {};
    try {
      var input = inputIn(root, task);
      var keep = (left.tagsBefore || []).map(normText);
      var hayBefore = left.shownBefore != null ? normText(left.shownBefore) : null;
      var drop = [];
      (left.added || []).map(normText).forEach(function (n) {
        if (n && drop.indexOf(n) < 0 && keep.indexOf(n) < 0 && (hayBefore == null || hayBefore.indexOf(n) < 0)) drop.push(n);
      });
      if (isMulti(task.kind) && left.env && drop.length) {
        await dropTags(root, left.env, drop);
        if (task.kind === 'multi_select' && hayBefore != null) {
          // Close the list first: what the control shows is read with it closed, and the fresh open
          // must not toggle a list left open shut.
          if (left.popup && left.popup.isConnected && visible(left.popup)) { pressPage(); await sleep(WAIT.click); }
          if (input.blur) input.blur();
          var hay = shownHay(root, task);
          var stay = drop.filter(function (d) { return hay.indexOf(d) >= 0; });
          if (stay.length) await unpickOptions(root, task, left.env, drop, hayBefore);
        }
      }
      if (/^(INPUT|TEXTAREA)$/.test(input.tagName) && input.value) emptyInput(input);
      if (input.blur) input.blur();
      var f = document.activeElement;
      if (f && f !== document.body && f.blur) f.blur();
      if (left.popup && left.popup.isConnected && visible(left.popup)) pressPage();
    } catch (e) { /* the page's handlers may throw */ }
    await sleep(WAIT.cleanup);
  }

  // ---- Field loop ---------------------------------------------------------------------------------

  async function runField(task, options) {
    options = options || {};
    var env = Object.assign(defaultEnv(), options.env || {});
    var maxSteps = options.maxSteps != null ? options.maxSteps : DEFAULTS.maxSteps;
    var onStep = typeof options.onStep === 'function' ? options.onStep : function () {};
    var root = task && task.root;
    var key = task && task.key;
    if (!root || !root.isConnected) return { key: key, ok: false, low: false, reason: 'root-not-found', steps: 0, via: 'rule' };
    var decide = isIdentityTask(task) || typeof options.decide !== 'function' ? null : options.decide;
    var hybrid = !!(decide && decide.hybrid);

    var extra = {};
    if (isMulti(task.kind)) {
      var all = splitMulti(task.value);
      var max = task.max != null ? Number(task.max) : null;
      if (max == null) { var mm = MAX_RE.exec(txt(task.label) + ' ' + txt(task.ph)); if (mm) max = Number(mm[1]); }
      if (max != null && isFinite(max) && max > 0) {
        extra.max = max;
        if (all.length > max) {
          extra.overflow = all.slice(max);
          task = Object.assign({}, task, { value: all.slice(0, max) });
        }
      }
    }
    function result(r) {
      var out = Object.assign({ key: key, low: false, reason: '' }, r);
      if (extra.max != null) out.max = extra.max;
      if (extra.overflow && extra.overflow.length) out.overflow = { items: extra.overflow, max: extra.max };
      return out;
    }
    if (['range_select', 'select', 'date_part'].indexOf(task.kind) >= 0) {
      var sel = nativeSelectOf(root);
      if (sel) {
        var nr = nativeSelectFill(task, sel);
        return result({ ok: nr.ok, low: nr.low, reason: nr.reason, steps: 1, via: 'rule', method: 'native-select' });
      }
    }

    var history = [];
    var prog = { parts: {}, items: [], picked: '' };
    var fctx = { before: null, added: new Set(), candMap: {}, watch: null, popup: null };
    var retries = options.retries != null ? options.retries : DEFAULTS.retries;
    var ruleOnly = !decide;
    var refusals = 0, low = false, lastReason = 'max-steps';
    var usedAi = false, usedRule = false;
    var rule = makeRuleDecide();

    function stopWatch() {
      if (fctx.watch) { fctx.watch.stop().forEach(function (e) { fctx.added.add(e); }); fctx.watch = null; }
    }
    function record(action, ok, reason, guardReject) {
      var h = { action: action, ok: ok, reason: reason || '' };
      if (guardReject) h.guardReject = true;
      history.push(h);
    }
    function via() {
      if (!hybrid) return 'rule';
      return usedAi && !usedRule ? 'ai' : usedAi ? 'mixed' : 'rule';
    }
    var input = inputIn(root, task);
    var tagsBefore = tagsOf(root);
    var shownBefore = isMulti(task.kind) ? shownHay(root, task) : null;
    var chosenBefore = [];

    for (var step = 0; step < maxSteps; step++) {
      stopWatch();
      var obs = observe(root, task, fctx);
      var action = null;
      if (decide && !ruleOnly) {
        try { action = await decide(obs, task, history, { rule: rule, prog: prog }); } catch (e) { action = null; }
        if (!action) { action = rule(obs, task, history); if (action) action._via = 'rule'; }
        if (action && action._via === 'ai') usedAi = true; else usedRule = true;
      } else {
        action = rule(obs, task, history);
        if (decide) usedRule = true;
      }
      if (!action) action = { op: 'give_up', reason: 'no-action' };
      if (action.op === 'click_option' && !action.text) {
        var why = action.reason || 'no-match';
        record(action, false, why);
        onStep({ obs: obs, action: action, result: { ok: false, reason: why }, task: task });
        lastReason = why;
        if (retries > 0) { retries--; continue; }
        break;
      }
      var verdict = guardAction(action, { task: task, obs: obs });
      if (!verdict.ok) {
        var gr = 'guard:' + verdict.reason;
        record(action, false, gr, true);
        onStep({ obs: obs, action: action, result: { ok: false, reason: gr }, task: task });
        if (action._via === 'ai') refusals++;
        if (action._via !== 'ai' || refusals >= 2) ruleOnly = true;
        lastReason = gr;
        continue;
      }
      if (verdict.low) low = true;
      if (action.op === 'give_up') {
        lastReason = action.reason || 'give_up';
        record(action, false, lastReason);
        onStep({ obs: obs, action: action, result: { ok: false, reason: lastReason }, task: task });
        break;
      }
      if (action.op === 'open' || action.op === 'type' || action.op === 'clear') {
        fctx.before = snapshotVisible();
        fctx.added = new Set();
        fctx.watch = watchAdded();
      }
      var res = await execAction(action, { root: root, obs: obs, task: task, prog: prog, candMap: fctx.candMap, fctx: fctx, env: env });
      onStep({ obs: obs, action: action, result: res, task: task });
      if (res.ok && action.op === 'click_option') {
        prog.picked = action.text;
        prog.parts[task.kind === 'date_part' ? task.part || 'y' : action.part || ''] = true;
        if (action.part) prog.parts[action.part] = true;
        if (res.already && prog.items.indexOf(action.text) < 0) chosenBefore.push(action.text);
        if (isMulti(task.kind) || task.kind === 'suggest') prog.items.push(action.text);
        if (isMulti(task.kind) && obs.tags.length && !res.already) {
          var after = observe(root, task);
          var grew = after.tags.length > obs.tags.length ||
            after.tags.some(function (t) { return normText(t) === normText(action.text); });
          if (!grew) {
            var tagN = after.tags.map(normText);
            var left = splitMulti(task.value).filter(function (it) {
              return !after.tags.some(function (t) { return optionMatches('text', it, t); }) && tagN.indexOf(normText(it)) < 0;
            });
            extra.overflow = left.concat(extra.overflow || []);
            extra.max = after.tags.length;
            stopWatch();
            await env.blur(input);
            record(action, true, '');
            return result({ ok: true, low: low, steps: history.length, via: via() });
          }
        }
      }
      if (res.ok) {
        record(action, true, '');
        if ((action.op === 'readback' || action.op === 'done') && progDone(task, prog)) {
          stopWatch();
          if (['date_panel', 'date_part', 'range_select', 'select', 'multi_select'].indexOf(task.kind) >= 0) {
            await env.blur(input);
            await sleep(WAIT.afterField);
          }
          return result({ ok: true, low: low, steps: history.length, via: via() });
        }
        continue;
      }
      lastReason = res.reason || 'failed';
      record(action, false, lastReason);
      if (retries > 0) { retries--; continue; }
      break;
    }
    stopWatch();
    await cleanupField(root, task, { env: env, added: prog.items, tagsBefore: tagsBefore.concat(chosenBefore), shownBefore: shownBefore, popup: fctx.opened || fctx.popup });
    return result({ ok: false, low: low, reason: lastReason, steps: history.length, via: via() });
  }

  // ---- Login boxes --------------------------------------------------------------------------------

  function inLoginBox(el) {
    for (var a = el && el.closest ? el.closest(LOGIN_BOX_SEL) : null; a; a = a.parentElement && a.parentElement.closest(LOGIN_BOX_SEL)) {
      if (a.querySelector('input[type=password]')) return true;
      if (LOGIN_WORDS_RE.test(textOf(a) || a.textContent || '')) return true;
    }
    return false;
  }

  window.__zorvelAgent = {
    ACTIONS: ACTIONS, STEP_OPS: STEP_OPS, SUBMIT_LIKE: SUBMIT_LIKE, MAX_RE: MAX_RE, YEAR_ONLY_RE: YEAR_ONLY_RE, NO_RESULT_RE: NO_RESULT_RE,
    normText: normText, parseQuantity: parseQuantity, parseBucket: parseBucket, pickBucket: pickBucket,
    splitMulti: splitMulti, dateParts: dateParts, dateNumOf: dateNumOf, dateExact: dateExact, monthView: monthView,
    optionMatches: optionMatches, textMatchesIn: textMatchesIn, planField: planField, allowedTypeTexts: allowedTypeTexts,
    guardAction: guardAction, isIdentityTask: isIdentityTask, maskPII: maskPII, prefixOther: prefixOther,
    buildStepRequest: buildStepRequest, stepLeakValues: stepLeakValues, parseStepResponse: parseStepResponse,
    makeHybridDecide: makeHybridDecide, snapshotVisible: snapshotVisible, watchAdded: watchAdded,
    findCandidates: findCandidates, observe: observe, makeRuleDecide: makeRuleDecide,
    runField: runField, execAction: execAction, checkReadback: checkReadback, findPager: findPager,
    nativeSelectFill: nativeSelectFill, cleanupField: cleanupField, inLoginBox: inLoginBox,
  };
})();
