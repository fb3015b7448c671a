// Harness for the fill-bundle tests in Chromium: opens a fixture form, puts the joined bundle into
// it the way the client does, and runs the dry run (scan, then the rule plan) while recording
// everything that would show that a control was touched.
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, newPage, REPO_ROOT } from '../../support/chromium.mjs';
import { joinBundle, pageWorldScript } from '../../../web/fill/join.mjs';

export { launchBrowser };
export const FORMS_DIR = path.join(REPO_ROOT, 'tests/browser/fixtures/forms');
export const PROFILE = JSON.parse(fs.readFileSync(path.join(REPO_ROOT, 'tests/browser/fixtures/profile.json'), 'utf8'));

/** The injection script's run-once guard, as the client writes it (src/fill/fill_injection.h). */
export const GUARD_PREFIX = 'if(window.__ZORVEL_FILL__!==true){';

/**
 * The injection script as the client builds it: guard, bundle, AI flag, profile hand-over; preceded
 * by the fill's page-world script, which the client gives every employer tab in the page's own world
 * (here bundle and page share one world). The bundle is the test build unless one is given: the
 * shipped one with the reach-ins the tests read.
 */
export function injectionScript(profile = {}, bundle = joinBundle({ test: true })) {
  return pageWorldScript() + ';' + GUARD_PREFIX + bundle + '}window.__zorvelAiOn=false;' +
    'window.__zorvelSetProfile&&window.__zorvelSetProfile(' + JSON.stringify(profile) + ');';
}

/** Fixture slugs: every folder under fixtures/forms with a page.html. */
export function fixtureSlugs() {
  return fs.readdirSync(FORMS_DIR).filter((d) => fs.existsSync(path.join(FORMS_DIR, d, 'page.html'))).sort();
}

// The browser builds of the component libraries, served under /lib/ to every fixture page, so that
// a fixture can render its form with the library itself (the markup is then the library's own).
const LIB_FILES = {
  '/lib/vue2.js': 'vue2/dist/vue.min.js',
  '/lib/element-ui.js': 'element-ui/lib/index.js',
  '/lib/element-ui.css': 'element-ui/lib/theme-chalk/index.css',
  '/lib/vue.js': 'vue/dist/vue.global.prod.js',
  '/lib/element-plus.js': 'element-plus/dist/index.full.min.js',
  '/lib/element-plus.css': 'element-plus/dist/index.css',
  '/lib/dayjs.js': 'dayjs/dayjs.min.js',
  '/lib/antd.js': 'ant-design-vue/dist/antd.min.js',
  '/lib/antd-reset.css': 'ant-design-vue/dist/reset.css',
  '/lib/view-design.js': 'view-design/dist/iview.min.js',
  '/lib/view-design.css': 'view-design/dist/styles/iview.css',
  '/lib/vant.js': 'vant/lib/vant.min.js',
  '/lib/vant.css': 'vant/lib/index.css',
};
// ant-design-vue's build reads these dayjs plugins as globals.
for (const name of ['advancedFormat', 'customParseFormat', 'localeData', 'quarterOfYear', 'weekOfYear', 'weekYear', 'weekday']) {
  LIB_FILES[`/lib/dayjs-${name}.js`] = `dayjs/plugin/${name}.js`;
}
let libPages = null;
function libraryPages() {
  if (!libPages) {
    libPages = {};
    for (const [url, file] of Object.entries(LIB_FILES)) {
      const full = path.join(REPO_ROOT, 'node_modules', file);
      if (fs.existsSync(full)) libPages[url] = { body: fs.readFileSync(full) };
    }
  }
  return libPages;
}

export function readExpected(slug, name) {
  const file = path.join(FORMS_DIR, slug, name);
  return fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, 'utf8')) : null;
}

// Runs in the page before the bundle: snapshots every control and listens, in the capture phase,
// for every event a fill would cause.
function armRecorder() {
  const types = ['input', 'change', 'click', 'focus', 'focusin', 'blur', 'focusout', 'keydown', 'keyup',
    'keypress', 'mousedown', 'mouseup', 'pointerdown', 'pointerup', 'beforeinput', 'submit'];
  const rec = { events: [], mutations: [] };
  for (const t of types) window.addEventListener(t, (e) => rec.events.push(t + ':' + (e.target && e.target.tagName)), true);
  const snap = () => Array.from(document.querySelectorAll('input,textarea,select')).map((e) => [
    e.value, e.checked, e.tagName === 'SELECT' ? e.selectedIndex : -1, e === document.activeElement,
  ]);
  rec.before = snap();
  rec.snap = snap;
  rec.observer = new MutationObserver((list) => {
    for (const m of list) {
      if (m.type === 'attributes' && /^data-zorvel-(id|region)$/.test(m.attributeName)) continue;
      rec.mutations.push(m.type + ':' + (m.attributeName || '') + ':' + (m.target.tagName || '#text'));
    }
  });
  rec.observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
  window.__fillRecorder = rec;
}

/** Opens /<slug>/page.html of the corpus (or inline pages) with the bundle injected. */
export async function openForm(browser, { slug = null, pages = undefined, path: p = undefined, inject = true } = {}) {
  const t = await newPage(browser, {
    dir: 'tests/browser/fixtures/forms',
    pages: { ...libraryPages(), ...pages },
    path: p ?? (slug ? `/${slug}/page.html` : '/index.html'),
  });
  if (inject) await injectBundle(t.page);
  return t;
}

export async function injectBundle(page) {
  await page.evaluate(armRecorder);
  await page.addScriptTag({ content: injectionScript({}) });
}

/**
 * The dry run: scan, then the rule plan. Also reports what the recorder saw.
 * Returns { scan, plan, touched: { events, mutations, changed } }.
 */
export async function dryRun(page, profile = PROFILE) {
  return page.evaluate(async (prof) => {
    const exec = window.__zorvelExec;
    const core = window.__zorvelCore;
    const scan = exec.scan();
    const plan = core.buildPlan(scan.fields, prof, scan.page);
    // What the dry run set going in the page (a framework's queued update, an observer's callback
    // after layout) has had its turn, and the mutation records are delivered, once a frame is
    // drawn and a task queued behind it runs.
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const rec = window.__fillRecorder;
    rec.observer.disconnect();
    const after = rec.snap();
    const changed = after.map((a, i) => (JSON.stringify(a) === JSON.stringify(rec.before[i]) ? null : i)).filter((i) => i !== null);
    // Every element an action names, described for the submit guard: the control a click on it
    // lands in, and the descriptor the plan hands to the guard. A button-type input (submit,
    // image, reset, button) is a button whatever text lies near it.
    const targets = plan.actions.map((a) => {
      const wid = a.target && a.target.wid ? a.target.wid : a.fieldId;
      const el = wid ? exec.find({ wid }) : null;
      const buttonInput = !!el && el.tagName === 'INPUT' && /^(submit|image|reset|button)$/i.test(el.type);
      return {
        op: a.op, wid,
        submitLike: el ? core.isSubmitLike(exec.describe(el)) || buttonInput : null,
        planned: a.target ? core.isSubmitLike(a.target) : false,
      };
    });
    // The control each add button lies in, as the submit guard describes it.
    const addControls = Object.fromEntries(Object.entries(scan.page.addButtons)
      .map(([list, b]) => [list, exec.describe(exec.find({ wid: b.wid }))]));
    const kinds = { dateFormats: core.DATE_FORMATS };
    return { scan, plan, targets, addControls, kinds, touched: { events: rec.events, mutations: rec.mutations, changed } };
  }, profile);
}

/**
 * The scan in the comparable form of expected-scan.json: the fields' label, kind, section,
 * entryIndex and required (plus regionEntry, options and dateFormat where set), page entries, add
 * buttons with the field index they follow, and the listed buttons. Wids are left out.
 */
export function projectScan(scan) {
  const index = new Map(scan.fields.map((f, i) => [f.id, i]));
  const after = (id) => (id == null ? null : index.get(id) ?? 'unknown');
  const fields = scan.fields.map((f) => {
    const o = { label: f.label, kind: f.kind, section: f.section, entryIndex: f.entryIndex, required: f.required };
    if (f.regionEntry !== undefined) o.regionEntry = f.regionEntry;
    if (f.options) o.options = f.options;
    if (f.dateFormat) o.dateFormat = f.dateFormat;
    return o;
  });
  const addButtons = {};
  for (const [list, b] of Object.entries(scan.page.addButtons)) {
    addButtons[list] = { text: b.text, sec: b.sec, after: after(b.afterId), ...(b.icon ? { icon: true } : {}) };
  }
  const buttons = scan.page.buttons.map((b) => ({ kind: b.kind, text: b.text, sec: b.sec, after: after(b.afterId), ...(b.icon ? { icon: true } : {}) }));
  return { fields, entries: scan.page.entries, addButtons, buttons };
}

// What fill-core reads from the scan (classification, rule plan, date groups, dropdown and submit
// checks), member by member. A field the scan describes with another member, another type or
// another shape would be read as empty there and planned as if the page had said nothing.
const FIELD_KINDS = ['text', 'textarea', 'date', 'native_select', 'select_popup', 'cascader', 'checkbox', 'file'];
const isText = (v) => typeof v === 'string';
const isIndex = (v) => Number.isInteger(v) && v >= 0;
const isOptions = (v) => Array.isArray(v) && v.every((o) => isText(o) && o !== '' && o === o.trim());

/** Every way the scan's descriptors depart from what fill-core reads: [] when none. */
export function descriptorProblems(r) {
  const out = [];
  const check = (where, ok, what) => { if (!ok) out.push(`${where}: ${what}`); };
  const fields = r.scan.fields;
  fields.forEach((f, i) => {
    const at = `field ${i} (${f.label})`;
    const radio = f.kind === 'radio';
    const must = radio
      ? ['id', 'required', 'label', 'section', 'kind', 'options', 'entryIndex']
      : ['cls', 'role', 'ariaAutocomplete', 'id', 'label', 'placeholder', 'section', 'kind', 'entryIndex', 'required', 'typeable'];
    const may = ['regionEntry', 'regionByHeading', ...(radio ? [] : ['options', 'splitDate', 'dateFormat'])];
    for (const k of must) check(at, k in f, `lacks ${k}`);
    for (const k of Object.keys(f)) check(at, must.includes(k) || may.includes(k), `unknown member ${k}`);
    for (const k of ['id', 'label', 'section', 'placeholder', 'cls', 'role', 'ariaAutocomplete']) {
      if (k in f) check(at, isText(f[k]), `${k} is no text`);
    }
    check(at, radio || FIELD_KINDS.includes(f.kind), `kind ${f.kind}`);
    check(at, isIndex(f.entryIndex), `entryIndex ${f.entryIndex}`);
    check(at, !('regionEntry' in f) || isIndex(f.regionEntry), `regionEntry ${f.regionEntry}`);
    check(at, !('regionByHeading' in f) || (f.regionByHeading === true && 'regionEntry' in f), 'regionByHeading without regionEntry');
    check(at, typeof f.required === 'boolean', 'required is no boolean');
    check(at, !('options' in f) || isOptions(f.options), 'options are not trimmed non-empty texts');
    check(at, !('options' in f) || radio || f.kind === 'native_select', 'options on a control without option elements');
    check(at, radio || f.typeable === (f.kind === 'date' && f.typeable), 'typeable outside a date box');
    check(at, ('splitDate' in f) === (f.kind === 'date' || f.kind === 'select_popup'), 'splitDate');
    check(at, !('splitDate' in f) || typeof f.splitDate === 'boolean', 'splitDate is no boolean');
    check(at, ('dateFormat' in f) === (f.kind === 'date'), 'dateFormat');
    check(at, !('dateFormat' in f) || r.kinds.dateFormats.includes(f.dateFormat), `dateFormat ${f.dateFormat}`);
  });
  const ids = fields.map((f) => f.id);
  check('fields', new Set(ids).size === ids.length, 'wids repeat');
  for (const [list, b] of Object.entries(r.scan.page.addButtons)) {
    const at = `add button ${list}`;
    for (const k of ['wid', 'text', 'sec', 'type', 'ariaLabel', 'value', 'id', 'name', 'cls']) check(at, isText(b[k]), `${k} is no text`);
    check(at, b.afterId === null || ids.includes(b.afterId), `afterId ${b.afterId}`);
    // The guard sees the control the click lands in: its type, id, name and classes.
    const c = r.addControls[list];
    for (const k of ['type', 'ariaLabel', 'value', 'id', 'name', 'cls']) check(at, b[k] === c[k], `${k} ${b[k]} is not the control's ${c[k]}`);
  }
  return out;
}
