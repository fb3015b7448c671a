// fill-ai: what the AI fill plan may send, and what it does with the answer.
//
// Pure logic, no page access and no state. Publishes `window.__zorvelAI` when fill-core is there:
// the profile's structure (keys, item counts, value types, never a value), a redactor that masks
// every profile value and every personal-data pattern in the form's texts, the outline of the
// form sent to the model, its fingerprint (the plan cache's key), the check of the model's answer,
// the final leak check of a payload, and the merge of an accepted plan with the rules.
(function () {
  'use strict';
  var C = window.__zorvelCore;
  if (!C) return;

  // ---------------------------------------------------------------------------------------
  // Tables
  // ---------------------------------------------------------------------------------------

  // Public vocabularies of the enumerated keys, canonical values in table order.
  var ENUMS = {
    degree: ['博士', '硕士', '本科', '大专'],
    gender: ['男', '女'],
    political: ['中共党员', '中共预备党员', '共青团员', '群众'],
    marital: ['未婚', '已婚'],
    english_level: ['CET4', 'CET6', 'TEM4', 'TEM8', 'IELTS', 'TOEFL']
  };
  var FORMATS = ['YYYY-MM', 'YYYY-MM-DD', 'YYYY', 'MM', 'M', 'M月', 'MM月', 'Mon', 'DD', 'D', 'YYYY/MM',
    'YYYY/M', 'YYYY.MM', 'YYYY年M月', 'YYYY年MM月', 'YYYY/MM/DD', 'YYYY/M/D', 'YYYY.MM.DD',
    'YYYY年M月D日', 'YYYY年MM月DD日'];
  var OPS = ['fill', 'select', 'ask_user', 'skip'];
  var DROPDOWN = ['select_popup', 'cascader', 'native_select', 'radio'];
  var KEY_RE = /^[a-z][a-z0-9_]{0,31}$/;
  var DATE_TYPE_RE = /^\d{4}\D\d{1,2}(?:\D\d{1,2})?\D?$/;
  var HINT_PREFIX = '【填';

  var MARK = { value: '‹值›', email: '‹邮箱›', phone: '‹手机›', id: '‹证件›', date: '‹日期›', number: '‹数字›' };
  var MAX = { sec: 30, label: 40, ph: 40, opt: 24, opts: 40, btn: 16, prev: 20000, errors: 30 };
  // Custom entry names go to the model as labels: each is redacted and cut, and only so many.
  var CUSTOM_NAME_MAX = 20;
  var CUSTOM_MAX = 40;

  // Personal-data patterns, in the order they apply. Mobile numbers in every common spelling:
  // 138 0013 8000, 138-0013-8000, +86 138…, 0086-138…; ID numbers of 18 and 15 digits; then any
  // digits joined by single separators that hold seven or more digits in all.
  var FULLWIDTH_RE = /[０-９Ａ-Ｚａ-ｚ＠．－＋]/g;
  var EMAIL_RE = /[A-Za-z0-9_.+-]+@[A-Za-z0-9_-]+\.[A-Za-z0-9_.]+/g;
  var PHONE_SPACED_RE = /(^|[^\d])1[3-9]\d[\s.-]?\d{4}[\s.-]?\d{4}(?!\d)/g;
  var ID_SPACED_RE = /(^|[^\d])\d{6}[\s.-]?\d{8}[\s.-]?\d{3}[\dXx](?![\dXx])/g;
  var ID15_RE = /(^|[^\d])\d{15}(?![\dXx])/g;
  var ID17_RE = /\d{17}[\dXx]/g;
  var PHONE_RE = /1[3-9]\d{9}/g;
  var DATE_RE = /(?:19|20)\d{2}[-/.年]\d{1,2}(?:[-/.月]\d{1,2})?[月日]?/g;
  var DIGITS_RE = /\d{6,}/g;
  var SPACED_DIGITS_RE = /\d(?:[\s().\-\/+（）]?\d)+/g;
  var SPACED_DIGITS_MIN = 7;

  // Words that put a button in a list other than its own.
  var WORK_RE = /工作|work/i, INTERN_RE = /实习|intern/i;
  var LANGUAGE_RE = /语言|外语|英语|language/i, CERT_RE = /证书|资格|certificate/i;

  // ---------------------------------------------------------------------------------------
  // Helpers
  // ---------------------------------------------------------------------------------------

  function txt(v) { return v == null ? '' : String(v); }
  function own(o, k) { return o != null && typeof o === 'object' && Object.prototype.hasOwnProperty.call(o, k); }
  function isObj(v) { return v != null && typeof v === 'object' && !Array.isArray(v); }
  function collapse(s) { return txt(s).replace(/\s+/g, ' ').trim(); }
  function isHint(v) { return typeof v === 'string' && v.trimStart().indexOf(HINT_PREFIX) === 0; }
  function leafPresent(v) {
    if (typeof v === 'number') return isFinite(v);
    return typeof v === 'string' && v.trim() !== '' && !isHint(v);
  }

  // Text as the leak checks compare it: compatibility forms folded (full-width digits and letters),
  // case folded, every blank and joining sign removed (310-012 and 310 012 are the same number).
  var FOLD_RE = /[\s\-._\/()（）+·—–]+/g;
  function normText(s) { return txt(s).normalize('NFKC').toLowerCase().replace(FOLD_RE, ''); }

  // The normalised text with, for each of its characters, the index of the source character it came
  // from, so that a match on the normalised text masks the right stretch of the source.
  function normMap(s) {
    var out = '', at = [];
    var chars = Array.from(txt(s));
    var pos = 0;
    chars.forEach(function (ch) {
      var n = ch.normalize('NFKC').toLowerCase().replace(FOLD_RE, '');
      for (var k = 0; k < n.length; k++) { out += n[k]; at.push(pos); }
      pos += ch.length;
    });
    return { text: out, at: at };
  }

  function typeOf(key, v) {
    if (own(ENUMS, key)) return 'enum:' + key;
    var t = txt(v).trim();
    if (DATE_TYPE_RE.test(t)) return 'date';
    return t.length > 60 ? 'longtext' : 'text';
  }

  function validCustom(profile) {
    return C.customEntries(profile).slice(0, CUSTOM_MAX);
  }

  // ---------------------------------------------------------------------------------------
  // Profile schema and values
  // ---------------------------------------------------------------------------------------

  function profileKeys(dp) {
    var keys = Object.keys(dp || {});
    var mark = dp && dp[C.DERIVED_MARK];
    if (isObj(mark)) Object.keys(mark).forEach(function (k) { if (keys.indexOf(k) < 0) keys.push(k); });
    return keys;
  }

  function profileSchema(profile) {
    var dp = C.deriveProfile(isObj(profile) ? profile : {});
    var fields = {}, lists = {}, used = {};
    profileKeys(dp).forEach(function (key) {
      if (key === 'custom' || !KEY_RE.test(key)) return;
      var v = dp[key];
      if (Array.isArray(v)) {
        var items = v.filter(isObj);
        if (!items.length) return;
        var keys = {};
        items.forEach(function (item) {
          Object.keys(item).forEach(function (k) {
            if (!KEY_RE.test(k) || own(keys, k) || !leafPresent(item[k])) return;
            keys[k] = typeOf(k, item[k]);
            if (own(ENUMS, k)) used[k] = true;
          });
        });
        lists[key] = { count: items.length, keys: keys };
      } else if (leafPresent(v)) {
        fields[key] = typeOf(key, v);
        if (own(ENUMS, key)) used[key] = true;
      }
    });
    var enums = {};
    Object.keys(ENUMS).forEach(function (k) { if (used[k]) enums[k] = ENUMS[k].slice(); });
    var out = { fields: fields, lists: lists, enums: enums };
    var custom = validCustom(dp);
    if (custom.length) {
      lists.custom = { count: custom.length, keys: { value: 'text' } };
      var red = redactor(profile);
      out.custom = custom.map(function (e) { return red(e.name, CUSTOM_NAME_MAX); });
    }
    return out;
  }

  // Every value text of the profile, longest first: arrays item by item, numbers as text, derived
  // values too. Enumerated keys hold public vocabulary and custom names are labels: both stay out.
  function profileValues(profile) {
    var dp = C.deriveProfile(isObj(profile) ? profile : {});
    var seen = {}, out = [];
    function add(v) {
      var t = txt(v).trim();
      if (t.length < 2 || own(seen, t)) return;
      seen[t] = true;
      out.push(t);
    }
    function walk(v, key, depth) {
      if (depth > 8 || v == null) return;
      if (Array.isArray(v)) { v.forEach(function (x) { walk(x, key, depth + 1); }); return; }
      if (typeof v === 'object') {
        Object.keys(v).forEach(function (k) { walk(v[k], k, depth + 1); });
        return;
      }
      if (own(ENUMS, key)) return;
      if (typeof v === 'string' || typeof v === 'number') add(v);
    }
    profileKeys(dp).forEach(function (k) {
      if (k === 'custom') return;
      walk(dp[k], k, 0);
    });
    validCustom(dp).forEach(function (e) { walk(e.value, 'value', 1); });
    // A value's parts also name the applicant: the items of a value joined with 、 or commas, an ID
    // number's birth date, a phone without its country code, an e-mail's local part.
    out.slice().forEach(function (t) {
      var parts = t.split(/[、，,；;]/);
      if (parts.length > 1) parts.forEach(add);
      var id = /^\d{6}(\d{8})\d{3}[\dXx]$/.exec(t);
      if (id) add(id[1]);
      var mail = /^([^@\s]{3,})@/.exec(t);
      if (mail) add(mail[1]);
      var phone = /^(?:\+?86|0086)[\s-]*(1[3-9]\d{9})$/.exec(t.replace(/[\s-]/g, ''));
      if (phone) add(phone[1]);
    });
    var norms = {};
    return out.filter(function (t) {
      var n = normText(t);
      if (n.length < 2 || own(norms, n)) return false;
      norms[n] = true;
      return true;
    }).sort(function (a, b) { return normText(b).length - normText(a).length; });
  }

  // ---------------------------------------------------------------------------------------
  // Redaction
  // ---------------------------------------------------------------------------------------

  function patterns(s) {
    s = s.replace(FULLWIDTH_RE, function (ch) { return String.fromCharCode(ch.charCodeAt(0) - 0xfee0); });
    s = s.replace(EMAIL_RE, MARK.email);
    s = s.replace(PHONE_SPACED_RE, function (m, pre) { return pre + MARK.phone; });
    s = s.replace(ID_SPACED_RE, function (m, pre) { return pre + MARK.id; });
    s = s.replace(ID17_RE, MARK.id);
    s = s.replace(ID15_RE, function (m, pre) { return pre + MARK.id; });
    s = s.replace(PHONE_RE, MARK.phone);
    s = s.replace(DATE_RE, MARK.date);
    s = s.replace(DIGITS_RE, MARK.number);
    s = s.replace(SPACED_DIGITS_RE, function (m) {
      return (m.match(/\d/g) || []).length >= SPACED_DIGITS_MIN ? MARK.number : m;
    });
    return s;
  }

  // Masks every stretch of s whose normalised form holds a normalised profile value.
  function maskValues(s, norms) {
    if (!norms.length || !s) return s;
    var m = normMap(s);
    var hit = new Array(s.length);
    var any = false;
    norms.forEach(function (n) {
      var from = 0, i;
      while ((i = m.text.indexOf(n, from)) >= 0) {
        var a = m.at[i], b = m.at[i + n.length - 1];
        var end = b + (s.codePointAt(b) > 0xffff ? 2 : 1);
        for (var k = a; k < end; k++) hit[k] = true;
        any = true;
        from = i + 1;
      }
    });
    if (!any) return s;
    var out = '';
    for (var k = 0; k < s.length; k++) {
      if (!hit[k]) { out += s[k]; continue; }
      if (k === 0 || !hit[k - 1]) out += MARK.value;
    }
    return out;
  }

  function cut(s, max) { return max != null && Array.from(s).length > max ? Array.from(s).slice(0, max).join('') : s; }

  function redactor(profile) {
    var values = profileValues(profile);
    var norms = values.map(normText);
    function red(text, max) {
      var s = collapse(text);
      s = maskValues(s, norms);
      s = patterns(s);
      return cut(s, max);
    }
    red.values = values;
    red.options = function (options) {
      if (!Array.isArray(options)) return null;
      var texts = options.map(collapse);
      for (var i = 0; i < texts.length; i++) {
        if (maskValues(texts[i], norms) !== texts[i] || patterns(texts[i]) !== texts[i]) return null;
      }
      return texts.map(function (t) { return cut(t, MAX.opt); });
    };
    return red;
  }

  // ---------------------------------------------------------------------------------------
  // Outline and fingerprint
  // ---------------------------------------------------------------------------------------

  function buildOutline(fields, page, profile) {
    var red = redactor(profile);
    var outline = { fields: [], buttons: [] };
    var refMap = {};
    var refOfId = {};
    (Array.isArray(fields) ? fields : []).forEach(function (f) {
      if (!f || f.hidden) return;
      var ref = 'f' + (outline.fields.length + 1);
      var label = red(f.label, MAX.label);
      var o = { ref: ref, sec: red(f.section, MAX.sec), label: label, kind: txt(f.kind) || 'text' };
      var ph = red(f.placeholder, MAX.ph);
      if (ph && ph !== label) o.ph = ph;
      if (f.required) o.req = 1;
      if (Number.isInteger(f.entryIndex) && f.entryIndex !== 0) o.entry = f.entryIndex;
      if (f.kind === 'date' && f.typeable) o.typeable = 1;
      var opts = Array.isArray(f.options) ? f.options : [];
      if (opts.length) {
        var sent = opts.length <= MAX.opts ? red.options(opts) : null;
        if (sent) o.opts = sent;
        else o.opts_n = opts.length;
      }
      if (C.isFreeTextQuestion(f)) o.q = 1;
      outline.fields.push(o);
      refMap[ref] = { fieldId: f.id };
      refOfId[f.id] = ref;
    });
    var buttons = page && Array.isArray(page.buttons) ? page.buttons.slice(0, 80) : [];
    buttons.forEach(function (b) {
      if (!b || (b.kind !== 'add' && b.kind !== 'expand') || C.isSubmitLike(b)) return;
      var ref = 'b' + (outline.buttons.length + 1);
      var o = { ref: ref, kind: b.kind, text: red(b.text, MAX.btn), sec: red(b.sec, MAX.sec) };
      if (b.afterId != null && own(refOfId, b.afterId)) o.after = refOfId[b.afterId];
      outline.buttons.push(o);
      var target = Object.assign({}, b);
      delete target.kind;
      refMap[ref] = {
        target: target, kind: b.kind, sec: txt(b.sec), afterId: b.afterId == null ? null : b.afterId,
        icon: !!b.icon || !txt(b.text).trim()
      };
    });
    return { outline: outline, refMap: refMap };
  }

  function fnv(text, seed) {
    var h = seed >>> 0;
    for (var i = 0; i < text.length; i++) {
      h ^= text.charCodeAt(i);
      h = Math.imul(h, 16777619) >>> 0;
    }
    return ('0000000' + h.toString(16)).slice(-8);
  }
  function fingerprint(value) {
    var text = JSON.stringify(value);
    if (text === undefined) text = '';
    return fnv(text, 2166136261) + fnv(text, 33554467);
  }
  function outlineFingerprint(outline) {
    outline = outline || {};
    var fields = (outline.fields || []).map(function (f) {
      return [txt(f.sec), txt(f.label), txt(f.kind), f.entry || 0, Array.isArray(f.opts) ? f.opts.length : 0];
    });
    var buttons = (outline.buttons || []).map(function (b) { return [txt(b.kind), txt(b.text), txt(b.sec)]; });
    return fingerprint([fields, buttons]);
  }

  // ---------------------------------------------------------------------------------------
  // The final leak check
  // ---------------------------------------------------------------------------------------

  // Members whose texts the bundle makes itself (refs, keys, kinds, formats, the fingerprint, the
  // host): they are not page or profile text and would only give false alarms on short values.
  var STRUCT_MEMBERS = { op: 1, host: 1, fp: 1, ref: 1, kind: 1, after: 1, add: 1, src: 1, fmt: 1, list: 1, model: 1 };
  var TYPE_TEXT_RE = /^(?:text|date|longtext|enum:[a-z][a-z0-9_]*)$/;

  // The first profile value found (normalised) in the texts of a payload about to leave the page,
  // or '' when there is none. Every text is checked on its own; the schema's vocabularies are public.
  function leakCheck(payload, values) {
    var norms = (values || []).map(normText).filter(function (n) { return n.length >= 2; });
    if (!norms.length) return '';
    var texts = [];
    function walk(v, member, inSchema, depth) {
      if (depth > 12 || v == null) return;
      if (typeof v === 'string') {
        if (own(STRUCT_MEMBERS, member)) return;
        if (inSchema && TYPE_TEXT_RE.test(v)) return;
        texts.push(normText(v));
        return;
      }
      if (typeof v !== 'object') return;
      if (Array.isArray(v)) { v.forEach(function (x) { walk(x, member, inSchema, depth + 1); }); return; }
      Object.keys(v).forEach(function (k) {
        if (inSchema && member === 'schema' && k === 'enums') return;
        texts.push(normText(k));
        walk(v[k], k, inSchema || k === 'schema', depth + 1);
      });
    }
    walk(payload, '', false, 0);
    var repr = '';
    for (var i = 0; i < norms.length; i++) {
      for (var j = 0; j < texts.length; j++) {
        if (texts[j].indexOf(norms[i]) >= 0) { repr = norms[i]; break; }
      }
      if (repr) break;
    }
    return repr;
  }

  // ---------------------------------------------------------------------------------------
  // Plan check and acceptance
  // ---------------------------------------------------------------------------------------

  function listOfWords(text) {
    var s = txt(text).toLowerCase();
    if (!s.trim()) return null;
    for (var i = 0; i < C.SECTIONS.length; i++) {
      var sec = C.SECTIONS[i];
      if (sec.heads.some(function (h) { return s.indexOf(h.toLowerCase()) >= 0; })) return sec.list;
    }
    return null;
  }

  function listButtonConflict(list, button) {
    var sec = txt(button && button.sec), text = txt(button && button.text);
    var place = sec.trim() ? sec : text;
    var named = listOfWords(place);
    if (named && named !== list) return '按钮在「' + place + '」，是 ' + named;
    var both = sec + ' ' + text;
    if (list === 'internships' && WORK_RE.test(both) && !INTERN_RE.test(both)) return '工作经历≠实习经历';
    if (list !== 'languages' && LANGUAGE_RE.test(both) && !CERT_RE.test(both)) return '语言分区≠' + list;
    return '';
  }

  var SRC_RE = /^([a-z][a-z0-9_]*)(?:\[(\d+)\]\.([a-z][a-z0-9_]*))?$/;
  function srcOk(src, schema) {
    var m = SRC_RE.exec(txt(src));
    if (!m || !schema) return false;
    if (m[2] == null) return own(schema.fields, m[1]);
    var list = schema.lists && own(schema.lists, m[1]) ? schema.lists[m[1]] : null;
    return !!list && Number(m[2]) < list.count && own(list.keys, m[3]);
  }

  function stripFence(s) {
    return txt(s).replace(/^\s*```(?:json)?\s*/, '').replace(/\s*```\s*$/, '');
  }

  function validatePlan(raw, outline, schema) {
    var v = raw;
    if (typeof raw === 'string') {
      try { v = JSON.parse(stripFence(raw)); } catch (e) { return { ok: false, fatal: true, errors: ['不是合法 JSON'] }; }
    }
    if (!isObj(v)) return { ok: false, fatal: true, errors: ['顶层必须是对象'] };
    outline = outline || { fields: [], buttons: [] };
    schema = schema || { fields: {}, lists: {} };
    var errors = [], fixed = [], dropped = [];
    var plan = { lists: [], expand: [], fields: [] };
    Object.keys(v).forEach(function (k) { if (k !== 'lists' && k !== 'expand' && k !== 'fields') errors.push('未知键 ' + k); });
    var fieldByRef = {}, buttonByRef = {};
    (outline.fields || []).forEach(function (f) { fieldByRef[f.ref] = f; });
    (outline.buttons || []).forEach(function (b) { buttonByRef[b.ref] = b; });
    var lists = schema.lists || {};
    var pairedList = {}, pairedButton = {};

    if (Array.isArray(v.lists)) {
      v.lists.forEach(function (e) {
        if (!isObj(e)) { errors.push('lists 项不是对象'); return; }
        var list = txt(e.list), add = e.add == null ? null : txt(e.add);
        if (!own(lists, list)) { errors.push('lists: 档案里没有列表 ' + list); return; }
        if (own(pairedList, list)) { errors.push('lists: 列表重复 ' + list); return; }
        if (add !== null) {
          var b = buttonByRef[add];
          if (!b || b.kind !== 'add') { errors.push('lists: ' + list + ' 的 add 不是大纲里的添加按钮 ' + add); return; }
          if (own(pairedButton, add)) { errors.push('lists: 按钮 ' + add + ' 配了两个列表'); return; }
          var why = listButtonConflict(list, b);
          if (why) { dropped.push('lists: ' + list + ' ↔ ' + add + '：' + why); return; }
          pairedButton[add] = true;
        }
        pairedList[list] = true;
        plan.lists.push({ list: list, add: add });
      });
    }
    (outline.buttons || []).forEach(function (b) {
      if (b.kind !== 'add' || own(pairedButton, b.ref) || !txt(b.sec)) return;
      if ((outline.fields || []).some(function (f) { return f.sec === b.sec; })) return;
      var list = listOfWords(b.sec + ' ' + b.text);
      if (!list || own(pairedList, list) || !own(lists, list) || !(lists[list].count > 0)) return;
      if (listButtonConflict(list, b)) return;
      pairedList[list] = true;
      pairedButton[b.ref] = true;
      plan.lists.push({ list: list, add: b.ref, inferred: true });
      fixed.push('lists: 补 ' + list + ' ↔ ' + b.ref + '（分区里还没有字段）');
    });

    if (Array.isArray(v.expand)) {
      v.expand.forEach(function (ref) {
        var b = buttonByRef[txt(ref)];
        if (b && b.kind === 'expand') plan.expand.push(b.ref);
        else errors.push('expand: 不是大纲里的展开按钮 ' + txt(ref));
      });
    }

    var total = 0, accepted = {};
    if (Array.isArray(v.fields)) {
      v.fields.forEach(function (e) {
        total++;
        if (!isObj(e)) { errors.push('fields 项不是对象'); return; }
        var ref = txt(e.ref), f = fieldByRef[ref];
        if (!f) { errors.push('未知字段 ' + ref); return; }
        if (own(accepted, ref)) { errors.push('字段重复 ' + ref); return; }
        var given = txt(e.op), op = given;
        if (OPS.indexOf(op) < 0) { errors.push(ref + ': 未知动作 ' + given); return; }
        var kind = f.kind || 'text';
        if (op === 'fill' && (DROPDOWN.indexOf(kind) >= 0 || (kind === 'date' && !f.typeable))) {
          op = 'select';
          fixed.push(ref + ': fill→select');
        } else if (op === 'select' && (kind === 'text' || kind === 'textarea' || (kind === 'date' && f.typeable))) {
          op = 'fill';
          fixed.push(ref + ': select→fill');
        }
        var out = { ref: ref, op: op };
        if (op === 'fill' || op === 'select') {
          var src = txt(e.src);
          if (!srcOk(src, schema)) { errors.push(ref + ': src 不在档案结构里 ' + src); return; }
          if (kind === 'file' || kind === 'checkbox') { errors.push(ref + ': ' + kind + ' 不能 ' + given); return; }
          if (f.q) { errors.push(ref + ': 开放题只能 ask_user'); return; }
          if (e.fmt != null && FORMATS.indexOf(e.fmt) < 0) { errors.push(ref + ': 未知日期格式 ' + txt(e.fmt)); return; }
          if (e.map != null) {
            var leaf = C.leafKey(src);
            var canon = ENUMS[leaf];
            var opts = Array.isArray(f.opts) ? f.opts : null;
            var good = isObj(e.map) && !!canon && Object.keys(e.map).every(function (k) {
              var val = e.map[k];
              return canon.indexOf(k) >= 0 && typeof val === 'string' && (!opts || opts.indexOf(val) >= 0);
            });
            if (!good) { errors.push(ref + ': map 的键要是 ' + leaf + ' 的规范值、值要是本字段 opts 里的选项'); return; }
          }
          out.src = src;
          if (e.fmt != null) out.fmt = e.fmt;
          if (e.map != null) out.map = Object.assign({}, e.map);
        }
        accepted[ref] = true;
        plan.fields.push(out);
      });
    }
    return {
      ok: errors.length === 0, fatal: false, errors: errors, plan: plan, total: total,
      invalid: total - plan.fields.length, fixed: fixed, dropped: dropped
    };
  }

  function acceptPlan(check) {
    if (!check || check.fatal || !check.plan) return null;
    if (check.ok) return check.plan;
    return check.invalid <= Math.max(1, Math.floor(check.total * 0.1)) ? check.plan : null;
  }

  // ---------------------------------------------------------------------------------------
  // Items by field
  // ---------------------------------------------------------------------------------------

  function itemsById(plan, refMap) {
    var items = {};
    ((plan && plan.fields) || []).forEach(function (e) {
      var m = refMap && refMap[e.ref];
      if (m && m.fieldId != null) items[m.fieldId] = e;
    });
    return items;
  }

  var ITEM_INDEX_RE = /\[(\d+)\]/;
  function extendItems(items, fields) {
    items = Object.assign({}, items || {});
    var list = Array.isArray(fields) ? fields : [];
    var shape = function (f) { return [txt(f.section), txt(f.label), txt(f.kind)].join('\u0001'); };
    var byShape = {};
    list.forEach(function (f) {
      if (!own(items, f.id)) return;
      var e = items[f.id];
      if (e && e.src && ITEM_INDEX_RE.test(e.src) && !own(byShape, shape(f))) byShape[shape(f)] = e;
    });
    list.forEach(function (f) {
      if (own(items, f.id) || !own(byShape, shape(f))) return;
      var e = byShape[shape(f)];
      var idx = Number.isInteger(f.entryIndex) ? f.entryIndex : 0;
      items[f.id] = Object.assign({}, e, { src: e.src.replace(ITEM_INDEX_RE, '[' + idx + ']'), templated: true });
    });
    return items;
  }

  // ---------------------------------------------------------------------------------------
  // Merge
  // ---------------------------------------------------------------------------------------

  function markEntryReliability(fields) {
    var bySec = {};
    fields.forEach(function (f) {
      var sec = txt(f.section);
      var lab = C.norm(f.label);
      bySec[sec] = bySec[sec] || {};
      bySec[sec][lab] = (bySec[sec][lab] || 0) + 1;
    });
    var reliable = {};
    Object.keys(bySec).forEach(function (sec) {
      var counts = Object.keys(bySec[sec]).map(function (l) { return bySec[sec][l]; });
      reliable[sec] = !!sec.trim() && counts.every(function (n) { return n === counts[0]; });
    });
    return fields.map(function (f) { return Object.assign({}, f, { entryIndexReliable: reliable[txt(f.section)] }); });
  }

  function ruleClass(f, dp) {
    var c = C.classifyField(f);
    if (!c.freeText && c.scope !== 'hidden' && (!c.ref || !C.present(C.resolveRef(dp, c.ref)))) {
      var m = C.customMatch(f, dp);
      if (m) c = { ref: m.ref, confidence: m.confidence, freeText: false, scope: 'custom', customName: m.name, customSyn: m.confidence === 'low' };
    }
    return c;
  }

  function itemIndex(ref) {
    var m = ITEM_INDEX_RE.exec(txt(ref));
    return m ? Number(m[1]) : null;
  }

  var CUSTOM_SRC_RE = /^custom\[(\d+)\]\.value$/;

  function mergePlan(fields, profile, plan, items, refMap, opts) {
    opts = opts || {};
    items = items || {};
    refMap = refMap || {};
    var dp = C.deriveProfile(isObj(profile) ? profile : {});
    var all = markEntryReliability(C.annotateFields(Array.isArray(fields) ? fields : []));
    var stats = { ai: 0, rule: 0, conflicts: 0, ask: 0, skip: 0 };
    var actions = [], status = [];
    var usedKeys = {};
    var custom = C.customEntries(dp);
    all.forEach(function (f) {
      var it = own(items, f.id) ? items[f.id] : null;
      var rc = ruleClass(f, dp);
      var fixedKey = !!rc.ref && rc.scope === 'self' && C.FIXED_KEYS.indexOf(rc.ref) >= 0 && rc.confidence !== 'low';
      var plans = it && (it.op === 'fill' || it.op === 'select');
      var st;
      function unsure(ref, reason) {
        stats.conflicts++;
        status.push({ id: f.id, label: txt(f.label), section: txt(f.section), ref: ref, state: '不确定', reason: reason });
      }
      if (rc.freeText || rc.scope === 'hidden' || f.hidden) {
        var q = C.planField(f, rc, dp);
        if (q) { if (q.action) { actions.push(q.action); stats.rule++; } status.push(q.st); }
        return;
      }
      if (fixedKey && plans && C.canonRef(it.src) !== C.canonRef(rc.ref)) {
        unsure(rc.ref, '规则（' + rc.ref + '）与 AI（' + it.src + '）不一致，未填');
        return;
      }
      if (fixedKey || !it) {
        var r = C.planField(f, rc, dp);
        if (!r) return;
        st = r.st;
        if (r.action && !fixedKey && rc.confidence !== 'high') {
          r.action = null;
          st.state = '不确定';
          st.reason = '只有规则模糊匹配（' + rc.ref + '），AI 没给映射，未填';
        }
        if (r.action) { actions.push(r.action); stats.rule++; }
        status.push(st);
        return;
      }
      if (it.op === 'ask_user' || it.op === 'skip') {
        var would = rc.ref && !C.hardRuleConflict(f, rc.ref, dp) ? C.planField(f, rc, dp) : null;
        if (would && would.action) {
          unsure(rc.ref, '规则建议 ' + rc.ref + '，AI 认为不该填，未填');
          return;
        }
        var s2 = { id: f.id, label: txt(f.label), section: txt(f.section), ref: null };
        if (it.op === 'skip' && C.uninformative(f) && !(Array.isArray(f.options) && f.options.length)) {
          s2.state = '不确定';
          s2.reason = '标签只有「请选择」之类，看不出是什么字段，请自己选';
        } else {
          s2.state = f.required ? '需补充' : '未填';
          s2.reason = it.op === 'ask_user' ? '待用户填写' : '档案里没有对应项';
        }
        if (it.op === 'ask_user') stats.ask++; else stats.skip++;
        status.push(s2);
        return;
      }
      var src = it.src;
      var dupKey = itemIndex(src) != null ? src + '|' + txt(it.fmt) : null;
      var why = C.hardRuleConflict(f, src, dp);
      if (!why && rc.confidence === 'high' && rc.ref && C.canonRef(rc.ref) !== C.canonRef(src)) why = '规则认为是 ' + rc.ref;
      if (!why && dupKey && own(usedKeys, dupKey)) why = '同一档案项已映射到另一个字段';
      if (!why && dupKey) usedKeys[dupKey] = true;
      if (why) { unsure(src, '与规则冲突：' + why + '，未填'); return; }
      var c = { ref: src, confidence: 'medium', scope: 'ai', via: 'ai', freeText: false };
      var cm = CUSTOM_SRC_RE.exec(src);
      if (cm && custom[Number(cm[1])]) {
        var name = txt(custom[Number(cm[1])].name);
        var mine = C.customNorm(txt(f.label).trim() ? f.label : f.placeholder);
        if (C.customNorm(name) !== mine) { c.confidence = 'low'; c.customSyn = true; c.customName = name; }
      }
      var p = C.planField(f, c, dp, { fmt: it.fmt, map: it.map });
      if (!p) return;
      if (p.action) { actions.push(p.action); stats.ai++; }
      status.push(p.st);
    });

    var adds = [];
    if (!opts.noAdds && plan) {
      var raw = {}, kept = {};
      (plan.fields || []).forEach(function (e) {
        var m = /^([a-z][a-z0-9_]*)\[(\d+)\]/.exec(txt(e.src));
        if (m) raw[m[1]] = Math.max(raw[m[1]] || 0, Number(m[2]) + 1);
      });
      actions.forEach(function (a) {
        var m = /^([a-z][a-z0-9_]*)\[(\d+)\]/.exec(txt(a.source_ref));
        if (m) kept[m[1]] = Math.max(kept[m[1]] || 0, Number(m[2]) + 1);
      });
      var addButtons = {};
      Object.keys(refMap).forEach(function (r) {
        var b = refMap[r];
        if (b && b.kind === 'add') addButtons[r] = { sec: b.sec, afterId: b.afterId, text: b.target && b.target.text };
      });
      (plan.lists || []).forEach(function (pair) {
        if (pair.list === 'custom' || !pair.add) return;
        var b = refMap[pair.add];
        if (!b || !b.target) return;
        if (listButtonConflict(pair.list, { sec: b.sec, text: b.target.text })) return;
        var have = kept[pair.list] || 0;
        var shown;
        if (b.icon) {
          shown = Math.max(Number(opts.pageEntries && opts.pageEntries[pair.list]) || 0, have);
        } else if (b.sec || b.afterId) {
          var n = C.countSegments(all, addButtons[pair.add], addButtons, pair.list);
          shown = typeof n === 'number' ? Math.max(n, have) : (have || raw[pair.list] || 0);
        } else {
          // Nothing says how many items the page shows: better one item too few than an empty one
          // too many.
          shown = have || raw[pair.list] || 0;
          if (!shown) return;
        }
        var itemsOf = Array.isArray(dp[pair.list]) ? dp[pair.list].length : 0;
        for (var i = shown; i < itemsOf; i++) {
          adds.push({ op: 'add_entry', source_ref: pair.list + '[' + i + ']', target: b.target, list: pair.list });
        }
      });
    }
    var clicks = [];
    ((plan && plan.expand) || []).forEach(function (r) {
      if (refMap[r] && refMap[r].target) clicks.push({ op: 'click', target: refMap[r].target, after: 500 });
    });
    var deduped = C.dedupeSameSection({ actions: actions, status: status });
    return { actions: clicks.concat(adds, deduped.actions), status: deduped.status, stats: stats };
  }

  window.__zorvelAI = {
    ENUMS: ENUMS, FORMATS: FORMATS, MARK: MARK, KEY_RE: KEY_RE,
    profileSchema: profileSchema, profileValues: profileValues, redactor: redactor, normText: normText,
    buildOutline: buildOutline, outlineFingerprint: outlineFingerprint, fingerprint: fingerprint,
    leakCheck: leakCheck, listButtonConflict: listButtonConflict,
    validatePlan: validatePlan, acceptPlan: acceptPlan, itemsById: itemsById, extendItems: extendItems,
    markEntryReliability: markEntryReliability, mergePlan: mergePlan
  };
})();
