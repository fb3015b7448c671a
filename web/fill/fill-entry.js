// fill-entry: the page entry of the fill bundle, its last module. It takes the applicant profile the
// native side pushes into the page (flattening the profile editor's blocks), shows the texts of page
// dialogs that its page-world part (fill-page-world.js) reports, shows the floating 一键填写 button on pages
// that look like application forms, runs the whole-page fill and the attachment placement when it is
// pressed, reports in a toast, and offers a diagnostics panel of an older keyword matcher.
//
// It runs once per document and sets `__ZORVEL_FILL__` as its very last statement: a guard set
// earlier would make every retry after a failed run (the native side's later evaluation) skip the
// whole bundle.
(function () {
  'use strict';
  if (window.__ZORVEL_FILL__) return;

  // ---- Rule tables ------------------------------------------------------------------------------

  var UI_ATTR = 'data-zorvel-ui';
  var BTN_ID = 'zorvel-fill-btn';
  var TOAST_ID = 'zorvel-toast';
  var DIAG_ID = 'zorvel-diag';
  var REVIEW_ID = 'zorvel-review';

  var TEXT = {
    button: '一键填写',
    running: '填写中…',
    noProfile: '本地还没有档案：回主标签点标签条右侧「档案」填写',
    noExec: '填写组件没加载上，请刷新页面再试',
    failed: '填写出错：',
    attachFailed: '附件放置出错：',
    tail: '——请在右侧核对，提交请自己点',
    dialogsHead: '页面在填写中弹出的提示',
    alertRow: '提示：',
    confirmRow: '确认框（已答「否」，未确认）：',
    promptRow: '输入框（已答默认值）：',
  };

  // Fillable elements: the inputs a person types or picks into.
  var FILLABLE_SEL = 'input:not([type=hidden]):not([type=submit]):not([type=button]):not([type=checkbox])' +
    ':not([type=radio]):not([type=file]):not([type=password]),textarea,select';

  // Paths of application pages: the button shows there even before any field exists.
  var FORM_PATH_WORDS = ['apply', 'application', 'resume', '/cv', '投递', '申请', '简历', '信息填写', '完善'];
  // Inputs that are search boxes, not form fields, by their id, name and placeholder.
  var SEARCH_WORDS = ['search', '搜索', 'keyword'];
  var MIN_FORM_FIELDS = 3;

  // Degree ranks used to pick the education item whose values fill the flat keys.
  var DEGREE_RANK = { '博士后': 6, '博士': 5, '硕士': 4, '研究生': 4, '本科': 3, '学士': 3, '大专': 2, '专科': 2, '高中': 1 };
  var EDU_KEYS = ['degree', 'school', 'major', 'gpa'];
  var HINT_PREFIX = '【填';

  var MOUNT_RETRY_MS = 50;
  var WATCHDOG_MS = 2000;
  var TOAST_MS = 2600;
  var DIAG_MS = 30000;

  var FONT = '-apple-system, BlinkMacSystemFont, "Segoe UI", "PingFang SC", sans-serif';
  var COLOR_OK = '#1a73e8';
  var COLOR_ERR = '#c5221f';

  // Keyword groups of the diagnostics matcher, per profile key, in the matcher's order.
  var KEYWORDS = [
    ['name', ['姓名', 'name', 'fullname', 'realname', '真实姓名']],
    ['former_name', ['曾用名']],
    ['english_name', ['英文名', 'english name', 'englishname']],
    ['gender', ['性别', 'gender', 'sex']],
    ['birth', ['出生日期', '出生', 'birth', 'birthday', 'date of birth']],
    ['nation', ['民族', 'nation', 'ethnic', 'ethnicity']],
    ['political', ['政治面貌', '政治', 'political']],
    ['marital', ['婚姻状况', '婚姻', '婚否', 'marital']],
    ['idcard', ['身份证号', '身份证号码', '身份证', '证件号码', '证件号', 'idcard', 'id card', 'identity']],
    ['height', ['身高', 'height']],
    ['weight', ['体重', 'weight']],
    ['native_place', ['籍贯', 'native']],
    ['hukou', ['户籍', '户口', 'hukou', 'household']],
    ['city', ['现居城市', '现居住地', '城市', '居住地', 'city', 'residence']],
    ['address', ['通讯地址', '联系地址', '居住地址', '详细地址', '地址', 'address']],
    ['postcode', ['邮编', '邮政编码', 'postal', 'zip']],
    ['phone', ['手机号', '手机号码', '手机', '电话', 'phone', 'mobile', 'tel', 'contactno']],
    ['alt_phone', ['备用手机', '备用电话', '其他手机', '其他电话', 'alternate']],
    ['email', ['邮箱', 'email', 'e-mail', 'mail']],
    ['alt_email', ['备用邮箱']],
    ['wechat', ['微信号', '微信', 'wechat', 'weixin']],
    ['qq', ['qq号', 'qq']],
    ['school', ['学校', '院校', 'university', 'college', 'school', '毕业院校']],
    ['major', ['专业', 'major', 'specialty', 'discipline']],
    ['degree', ['学历', '学位', 'degree', 'education']],
    ['emergency_name', ['紧急联系人姓名', '紧急联系人', '联系人姓名', 'emergency contact']],
    ['emergency_relation', ['与本人关系', '联系人关系', '关系']],
    ['emergency_phone', ['紧急联系人电话', '紧急联系人手机', '紧急联系电话', '联系人电话', '联系人手机']],
    ['gpa', ['gpa', '绩点']],
    ['specialty', ['特长', '擅长', 'specialty', 'strengths', 'skills']],
    ['hobby', ['兴趣爱好', '爱好', 'hobby', 'hobbies']],
    ['evaluation', ['自我评价', '自我描述', '个人评价', '自我介绍', 'self-evaluation']],
    ['expected_position', ['期望职位', '意向岗位', '应聘职位', 'expected position']],
    ['expected_city', ['期望城市', '意向城市', '期望工作地点']],
    ['expected_salary', ['期望薪资', '期望月薪', 'expected salary']],
    ['availability', ['到岗时间', '可入职时间', '入职时间']],
    ['skills', ['专业技能', '技能', 'skills']],
    ['internship', ['实习经历', 'internship']],
  ];
  var KEYWORD_MAP = {};
  KEYWORDS.forEach(function (k) { KEYWORD_MAP[k[0]] = k[1]; });

  // Site adapters of the diagnostics matcher: selectors per key, tried in order.
  var ADAPTERS = [
    {
      name: 'mokahr', domains: ['mokahr.com'], keys: {
        name: ['input[name="name"]', 'input[placeholder*="姓名"]'],
        phone: ['input[name="mobile"]', 'input[name="phone"]', 'input[placeholder*="手机"]'],
        email: ['input[name="email"]', 'input[type="email"]', 'input[placeholder*="邮箱"]'],
        school: ['input[placeholder*="学校"]', 'input[placeholder*="院校"]'],
        major: ['input[placeholder*="专业"]'],
        degree: ['select', 'input[placeholder*="学历"]'],
      },
    },
    {
      name: 'beisen', domains: ['beisen.com', 'italent.cn', 'tms.beisen.com'], keys: {
        name: ['input[id*="Name"]', 'input[placeholder*="姓名"]'],
        phone: ['input[id*="Mobile"]', 'input[id*="Phone"]', 'input[placeholder*="手机"]'],
        email: ['input[id*="Email"]', 'input[type="email"]', 'input[placeholder*="邮箱"]'],
        school: ['input[placeholder*="学校"]', 'input[placeholder*="院校"]'],
        major: ['input[placeholder*="专业"]'],
        degree: ['select'],
      },
    },
    {
      name: 'nowcoder', domains: ['nowcoder.com'], keys: {
        name: ['input[placeholder*="姓名"]', 'input[name*="name" i]'],
        phone: ['input[placeholder*="手机"]', 'input[name*="phone" i]', 'input[name*="mobile" i]'],
        email: ['input[type="email"]', 'input[placeholder*="邮箱"]'],
        school: ['input[placeholder*="学校"]'],
        major: ['input[placeholder*="专业"]'],
        degree: ['select'],
      },
    },
  ];

  // ---- Small helpers ----------------------------------------------------------------------------

  function isObject(v) { return v !== null && typeof v === 'object'; }
  function isEmpty(v) { return v == null || (typeof v === 'string' && v.trim() === ''); }
  function rootNode() { return document.documentElement || document.body; }
  function styleOf(el, css) { Object.keys(css).forEach(function (k) { el.style[k] = css[k]; }); return el; }
  function make(tag, css, text) {
    var el = document.createElement(tag);
    if (css) styleOf(el, css);
    if (text != null) el.textContent = String(text);
    return el;
  }

  // ---- Profile intake ---------------------------------------------------------------------------

  // Drops every object member whose value is a hint text, at any depth (inside arrays too).
  function dropHints(v) {
    if (Array.isArray(v)) return v.map(dropHints);
    if (!isObject(v)) return v;
    var out = {};
    Object.keys(v).forEach(function (k) {
      var x = v[k];
      if (typeof x === 'string' && x.indexOf(HINT_PREFIX) === 0) return;
      out[k] = dropHints(x);
    });
    return out;
  }

  function degreeRank(d) {
    var t = typeof d === 'string' ? d.trim() : '';
    return Object.prototype.hasOwnProperty.call(DEGREE_RANK, t) ? DEGREE_RANK[t] : 0;
  }

  /** Flat keys from the profile editor's blocks; explicit flat values always win. */
  function deriveFromBlocks(raw) {
    var clean = dropHints(raw);
    var p = Object.assign({}, clean);
    if (Array.isArray(p.education)) {
      var best = null, bestRank = -1;
      p.education.forEach(function (e) {
        if (!isObject(e) || Array.isArray(e)) return;
        var r = degreeRank(e.degree);
        if (r > bestRank) { best = e; bestRank = r; }
      });
      if (best) EDU_KEYS.forEach(function (k) { if (isEmpty(p[k]) && !isEmpty(best[k])) p[k] = best[k]; });
    }
    if (Array.isArray(p.english)) {
      var en = p.english.find(function (e) { return isObject(e) && !isEmpty(e.type); });
      if (en) {
        if (isEmpty(p.english_level)) p.english_level = en.type;
        if (isEmpty(p.english_score) && !isEmpty(en.score)) p.english_score = en.score;
      }
    }
    if (isEmpty(p.internship) && Array.isArray(p.internships)) {
      var text = p.internships.map(function (it) {
        if (!isObject(it)) return '';
        return [it.company, it.role].filter(function (x) { return !isEmpty(x); }).join(' · ');
      }).filter(Boolean).join('；');
      if (text) p.internship = text;
    }
    return p;
  }

  function setProfile(arg) {
    window.__zorvelProfile = isObject(arg) ? deriveFromBlocks(arg) : {};
  }

  // ---- Toasts -----------------------------------------------------------------------------------

  var toastTimer = null;
  function toast(message, kind) {
    var root = rootNode();
    if (!root) return;
    var el = document.getElementById(TOAST_ID);
    if (!el) {
      el = make('div', {
        position: 'fixed', left: '50%', bottom: '90px', transform: 'translateX(-50%)', zIndex: '2147483647',
        padding: '10px 18px', borderRadius: '10px', color: '#fff', fontSize: '14px', lineHeight: '1.4',
        fontFamily: FONT, boxShadow: '0 4px 16px rgba(0,0,0,.25)', transition: 'opacity .3s',
        maxWidth: '80vw', pointerEvents: 'none',
      });
      el.id = TOAST_ID;
      el.setAttribute(UI_ATTR, '1');
      root.appendChild(el);
    }
    el.textContent = String(message);
    el.setAttribute('data-kind', kind === 'error' ? 'error' : 'ok');
    el.style.background = kind === 'error' ? COLOR_ERR : COLOR_OK;
    el.style.opacity = '1';
    clearTimeout(toastTimer);
    toastTimer = setTimeout(function () { el.style.opacity = '0'; }, TOAST_MS);
  }

  // ---- Page dialogs -----------------------------------------------------------------------------

  // The page's alert, confirm, prompt and window.open are replaced in the page's own script world
  // (fill-page-world.js), which tells this module about each dialog with a DOM event. The page can
  // send that event too, so it only ever yields a text to show: a toast, and during a fill a row
  // under the review panel (a site's validation alert would otherwise vanish under the summary
  // toast). Nothing else is read from it and nothing is answered; the event is cancelled to say
  // that the text was shown.
  var DIALOG_EVENT = 'zorvel-page-dialog';
  var DIALOG_KINDS = { alert: true, confirm: true, prompt: true };
  // What one event may show, and how many rows one fill lists (the head still counts them all).
  var DIALOG_TEXT_MAX = 300;
  var DIALOG_ROWS_MAX = 20;
  // Set on the document element while a fill runs: the page world's confirm then answers false.
  var FILLING_ATTR = 'data-zorvel-filling';

  var running = false;
  var dialogLog = [];
  var dialogCount = 0;

  function showDialog(message) {
    try {
      toast(message, 'ok');
    } catch (e) {
      try { console.log(message); } catch (e2) { /* nothing left to show it with */ }
    }
  }
  function logDialog(kind, message) {
    if (!running) return;
    dialogCount++;
    if (dialogLog.length < DIALOG_ROWS_MAX) dialogLog.push({ kind: kind, text: message });
  }

  function pageDialog(ev) {
    try {
      var d = ev.detail;
      if (typeof d !== 'string') return;
      var cut = d.indexOf('\n');
      var kind = cut > 0 ? d.slice(0, cut) : '';
      if (!DIALOG_KINDS.hasOwnProperty(kind)) return;
      ev.preventDefault();
      var message = d.slice(cut + 1, cut + 1 + DIALOG_TEXT_MAX);
      logDialog(kind, message);
      showDialog(message);
    } catch (e) { /* a page's event never throws into the page's error handlers */ }
  }
  document.addEventListener(DIALOG_EVENT, pageDialog, true);

  function markFilling(on) {
    var root = rootNode();
    if (!root) return;
    if (on) root.setAttribute(FILLING_ATTR, '1'); else root.removeAttribute(FILLING_ATTR);
  }

  // ---- Form-page check --------------------------------------------------------------------------

  function decodedPath() {
    try { return decodeURIComponent(location.pathname); } catch (e) { return location.pathname; }
  }

  function looksLikeForm() {
    var p = decodedPath().toLowerCase();
    if (FORM_PATH_WORDS.some(function (w) { return p.indexOf(w) >= 0; })) return true;
    var n = 0;
    var els = document.querySelectorAll(FILLABLE_SEL);
    for (var i = 0; i < els.length && n < MIN_FORM_FIELDS; i++) {
      var e = els[i];
      if (e.disabled || e.readOnly || (e.closest && e.closest('[' + UI_ATTR + ']'))) continue;
      var clue = [e.id, e.getAttribute('name'), e.getAttribute('placeholder')].join(' ').toLowerCase();
      if (SEARCH_WORDS.some(function (w) { return clue.indexOf(w) >= 0; })) continue;
      n++;
    }
    return n >= MIN_FORM_FIELDS;
  }

  // ---- Review panel additions -------------------------------------------------------------------

  // Appends the page's dialog texts of the last fill to the review panel, one row each.
  function appendDialogRows(list, count) {
    var panel = document.getElementById(REVIEW_ID);
    if (!panel || !list.length) return;
    var box = make('div', { marginTop: '8px', paddingTop: '6px', borderTop: '1px solid #dadce0' });
    box.setAttribute('data-zorvel-dialogs', String(count));
    box.appendChild(make('div', { fontWeight: '600', marginBottom: '4px' }, TEXT.dialogsHead + '（' + count + '）'));
    list.forEach(function (d) {
      var head = d.kind === 'confirm' ? TEXT.confirmRow : d.kind === 'prompt' ? TEXT.promptRow : TEXT.alertRow;
      box.appendChild(make('div', { padding: '3px 0', borderTop: '1px solid #f1f3f4', color: '#d93025' }, head + d.text));
    });
    panel.appendChild(box);
  }

  // ---- The button -------------------------------------------------------------------------------

  function buttonEl() { return document.getElementById(BTN_ID); }

  function makeButton() {
    var b = make('div', {
      position: 'fixed', left: '24px', bottom: '64px', zIndex: '2147483647', padding: '10px 18px',
      borderRadius: '999px', background: COLOR_OK, color: '#fff', fontWeight: '600', fontSize: '14px',
      lineHeight: '1', fontFamily: FONT, cursor: 'pointer', userSelect: 'none',
      boxShadow: '0 4px 16px rgba(26,115,232,.4)',
    }, running ? TEXT.running : TEXT.button);
    b.id = BTN_ID;
    b.setAttribute(UI_ATTR, '1');
    b.setAttribute('role', 'button');
    b.addEventListener('click', function (ev) {
      ev.preventDefault();
      ev.stopPropagation();
      press();
    });
    return b;
  }

  function setVisibility(b) {
    var show = false;
    try { show = looksLikeForm(); } catch (e) { show = false; }
    b.style.display = show ? '' : 'none';
  }

  function mount() {
    var root = rootNode();
    if (!root) { setTimeout(mount, MOUNT_RETRY_MS); return; }
    if (buttonEl()) return;
    var b = makeButton();
    root.appendChild(b);
    setVisibility(b);
  }

  function watchdog() {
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
    var profile = window.__zorvelProfile;
    if (!isObject(profile) || !Object.keys(profile).length) { toast(TEXT.noProfile, 'error'); return; }
    if (running) return;
    var exec = window.__zorvelExec;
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
      var attach = window.__zorvelAttachFill;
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

  // ---- Diagnostics ------------------------------------------------------------------------------

  function usable(e) { return !e.disabled && !e.readOnly; }
  function clsOf(e) { var c = e && e.getAttribute ? e.getAttribute('class') : ''; return typeof c === 'string' ? c : ''; }
  function textOf(e) { return e ? (e.innerText || e.textContent || '').replace(/\s+/g, ' ').trim() : ''; }

  function labelTextOf(e) {
    var id = e.id;
    if (id) {
      var byFor = Array.prototype.find.call(document.querySelectorAll('label[for]'), function (l) { return l.getAttribute('for') === id; });
      if (byFor) return textOf(byFor);
    }
    var parent = e.parentElement;
    if (parent) {
      if (parent.tagName === 'LABEL') return textOf(parent);
      var direct = Array.prototype.find.call(parent.children, function (c) { return c.tagName === 'LABEL'; });
      if (direct) return textOf(direct);
      var any = parent.querySelector('label');
      if (any) return textOf(any);
    }
    var item = e.closest('[class*="form-item"],[class*="formItem"],[class*="form_item"]');
    if (item) {
      var l = item.querySelector('label,[class*="label"]');
      if (l && !l.contains(e)) return textOf(l);
    }
    var box = e.parentElement && e.parentElement.closest('.form-item,.form-group,.el-form-item,.ant-form-item,[class*="form"],td,li,div');
    if (box) {
      var t = box.querySelector('label,.label,[class*="label"],[class*="title"]');
      if (t && !t.contains(e)) return textOf(t);
    }
    var ctl = e.closest('[class*="form-item"],[class*="formItem"],[class*="form_item"],[class*="control"]');
    var prev = ctl && ctl.previousElementSibling;
    var pt = textOf(prev);
    return pt.length >= 2 && pt.length <= 24 ? pt : '';
  }

  function clueOf(e) {
    var parts = ['name', 'id', 'placeholder', 'aria-label', 'autocomplete', 'data-label']
      .map(function (a) { return e.getAttribute(a) || ''; });
    parts.push(labelTextOf(e));
    return parts.filter(Boolean).join(' ').toLowerCase();
  }

  function scoreOf(clue, words) {
    return words.reduce(function (s, w) { return s + (clue.indexOf(w) >= 0 ? (w.length === 1 ? 1 : 2) : 0); }, 0);
  }

  function diagMatch(profile) {
    var host = location.hostname;
    var adapter = ADAPTERS.find(function (a) { return a.domains.some(function (d) { return host.indexOf(d) >= 0; }); }) || null;
    var fillable = Array.prototype.filter.call(document.querySelectorAll(FILLABLE_SEL), function (e) {
      return usable(e) && !e.closest('[' + UI_ATTR + ']');
    });
    var taken = new Set();
    var matched = [];
    var keys = Object.keys(profile).filter(function (k) { return !isEmpty(profile[k]) && !isObject(profile[k]); });
    if (adapter) {
      keys.forEach(function (k) {
        var sels = adapter.keys[k];
        if (!sels || matched.indexOf(k) >= 0) return;
        for (var i = 0; i < sels.length; i++) {
          var el = document.querySelector(sels[i]);
          if (el && !taken.has(el) && usable(el)) { taken.add(el); matched.push(k); return; }
        }
      });
    }
    var unmatched = [];
    keys.forEach(function (k) {
      var words = KEYWORD_MAP[k];
      if (!words || matched.indexOf(k) >= 0) return;
      var best = null, bestScore = 0, any = null, anyScore = 0;
      fillable.forEach(function (e) {
        var clue = clueOf(e);
        var s = scoreOf(clue, words);
        if (s > anyScore) { any = clue; anyScore = s; }
        if (taken.has(e) || /phoenix-select__input/.test(clsOf(e))) return;
        if (s > bestScore) { best = e; bestScore = s; }
      });
      if (best) { taken.add(best); matched.push(k); } else unmatched.push({ key: k, score: anyScore, clue: any });
    });
    return { adapter: adapter, fillable: fillable, matched: matched, unmatched: unmatched, keys: keys };
  }

  function sampleLine(e) {
    var chain = [];
    var a = e.parentElement;
    while (a && chain.length < 3 && a !== document.body && a !== document.documentElement) {
      var first = clsOf(a).trim().split(/\s+/)[0] || '';
      var piece = a.tagName.toLowerCase() + (first ? '.' + first.slice(0, 18) : '');
      var prev = a.previousElementSibling;
      var pt = textOf(prev);
      if (pt) piece += '(前兄:' + pt.slice(0, 12) + ')';
      chain.push(piece);
      a = a.parentElement;
    }
    return e.tagName.toLowerCase() + '[' + (e.getAttribute('type') || '') + '] < ' + chain.join(' < ');
  }

  function diag() {
    var profile = isObject(window.__zorvelProfile) ? window.__zorvelProfile : {};
    var m = diagMatch(profile);
    var lines = [];
    lines.push('适配器: ' + (m.adapter ? m.adapter.name : '无（纯通用匹配）'));
    lines.push('已配字段: ' + m.matched.length + ' / 档案 ' + Object.keys(profile).length + ' 键');
    lines.push('可填元素: ' + m.fillable.length + ' 个（input/textarea/select，非禁用只读）');
    var frames = document.querySelectorAll('iframe');
    var own = Array.prototype.filter.call(frames, function (f) { return !f.closest('[' + UI_ATTR + ']'); });
    if (!own.length) lines.push('iframe: 0 个');
    else {
      lines.push('iframe: ');
      own.forEach(function (f) {
        var src = f.getAttribute('src');
        lines.push('  ' + (src ? src.replace(/^https?:\/\//, '').slice(0, 40) : '(无src)'));
      });
    }
    if (!m.unmatched.length) lines.push('档案字段全部匹配 ✓');
    else {
      lines.push('未匹配字段：');
      m.unmatched.forEach(function (u) {
        lines.push('  ' + u.key + (u.clue == null ? '（无候选）' : '：最高 ' + u.score + ' 分（' + u.clue.slice(0, 36) + '）'));
      });
    }
    var sample = m.fillable.slice(0, 8);
    lines.push('元素样本（前 ' + sample.length + ' 个，报给我）：');
    sample.forEach(function (e) { lines.push('  ' + sampleLine(e)); });

    var old = document.getElementById(DIAG_ID);
    if (old) old.remove();
    var panel = make('div', {
      position: 'fixed', right: '24px', top: '84px', zIndex: '2147483647', maxWidth: '420px', maxHeight: '70vh',
      overflow: 'auto', padding: '12px 14px', borderRadius: '12px', background: '#202124', color: '#e8eaed',
      font: '11px/1.6 monospace', whiteSpace: 'pre-wrap', wordBreak: 'break-all', boxShadow: '0 8px 24px rgba(0,0,0,.4)',
    });
    panel.id = DIAG_ID;
    panel.setAttribute(UI_ATTR, '1');
    var close = make('span', { position: 'absolute', top: '6px', right: '10px', color: '#9aa0a6', fontSize: '14px', cursor: 'pointer' }, '✕');
    close.title = '关闭';
    close.addEventListener('click', function () { panel.remove(); });
    panel.appendChild(close);
    panel.appendChild(make('div', null, lines.join('\n')));
    var root = rootNode();
    if (root) root.appendChild(panel);
    setTimeout(function () { panel.remove(); }, DIAG_MS);
    return lines;
  }

  // ---- Start ------------------------------------------------------------------------------------

  window.__zorvelSetProfile = setProfile;
  window.__zorvelDiag = diag;
  mount();
  setInterval(watchdog, WATCHDOG_MS);
  window.__ZORVEL_FILL__ = true;
})();
