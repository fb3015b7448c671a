// The whole fill on the component-library corpus (tests/browser/fixtures/forms-lib/<lib>/page.html):
// opens a page with the libraries served from node_modules, injects the bundle the way the client
// does, answers the native bridge as this platform's native side does ("unsupported-platform"),
// presses the floating button, and compares what every widget's own model holds with the profile.
import fs from 'node:fs';
import path from 'node:path';
import { newPage, REPO_ROOT } from '../../support/chromium.mjs';
import { injectionScript } from './fill-page.mjs';

export const CORPUS_DIR = path.join(REPO_ROOT, 'tests/browser/fixtures/forms-lib');
export const CORPUS_PROFILE = JSON.parse(fs.readFileSync(path.join(CORPUS_DIR, 'profile.json'), 'utf8'));

export function corpusLibs() {
  return fs.readdirSync(CORPUS_DIR).filter((d) => fs.existsSync(path.join(CORPUS_DIR, d, 'page.html'))).sort();
}

export function corpusExpected(lib) {
  return JSON.parse(fs.readFileSync(path.join(CORPUS_DIR, lib, 'expected.json'), 'utf8'));
}

/** The native side of this platform: every admissible request is answered "unsupported-platform". */
export const NATIVE_STUB = "window.__zorvelNativeStub = function () { return { ok: false, msg: 'unsupported-platform' }; };";

/** Opens a corpus page with the bundle in it; the page's own errors are collected in t.errors. */
export async function openCorpusPage(browser, lib, { profile = CORPUS_PROFILE, viewport = { width: 1000, height: 900 }, bundle } = {}) {
  const t = await newPage(browser, { dir: '.', path: `/tests/browser/fixtures/forms-lib/${lib}/page.html`, viewport });
  t.errors = [];
  t.page.on('pageerror', (e) => t.errors.push(String(e)));
  await t.page.waitForFunction(() => typeof window.__model === 'function');
  await t.page.addScriptTag({ content: injectionScript(profile, bundle) + NATIVE_STUB });
  return t;
}

/** Presses the button and waits for the fill to end; answers the panel, toast and page state. */
export async function pressAndWait(page, timeout = 180000) {
  await page.click('#zorvel-fill-btn');
  // The page may take the button away meanwhile; the watchdog puts it back.
  await page.waitForFunction(() => {
    const b = document.getElementById('zorvel-fill-btn');
    return b && b.textContent === '一键填写' && document.getElementById('zorvel-review') && document.getElementById('zorvel-toast');
  }, null, { timeout });
  return page.evaluate(() => {
    const panel = document.getElementById('zorvel-review');
    const counts = {};
    panel.querySelectorAll('[data-zorvel-count]').forEach((s) => {
      counts[s.getAttribute('data-zorvel-count')] = Number(s.textContent.trim().split(' ').pop());
    });
    const rows = Array.from(panel.querySelectorAll('[data-zorvel-row]')).map((r) => ({ state: r.getAttribute('data-zorvel-row'), text: r.textContent }));
    return {
      headline: panel.querySelector('[data-zorvel-headline]').textContent,
      counts, rows,
      toast: document.getElementById('zorvel-toast').textContent,
      model: window.__model(),
      clicks: JSON.parse(JSON.stringify(window.__clicks)),
    };
  });
}

const empty = (v) => v == null || v === '' || v === false || (Array.isArray(v) && v.length === 0);
const at = (obj, p) => p.split('.').reduce((o, k) => (o == null ? undefined : o[k]), obj);

// The review rows that speak for an expected field: their section starts with the field's section
// name and ends with the entry it belongs to; the present box has its own row. A range picker has
// one row per box, under one label.
function rowsFor(rows, f) {
  const m = /^(\S+) 第(\d+)条$/.exec(f.section);
  if (f.path.endsWith('.present')) return rows.filter((r) => new RegExp(`^(★ )?● 第${m[2]}条 · 至今 — `).test(r.text));
  return rows.filter((r) => {
    const body = r.text.replace(/^★ /, '').replace(/^● /, '');
    const [sec, rest] = body.includes(' · ') ? [body.slice(0, body.indexOf(' · ')), body.slice(body.indexOf(' · ') + 3)] : ['', body];
    const okSec = m ? sec.startsWith(m[1]) && sec.endsWith(`第${m[2]}条`) : sec === f.section;
    return okSec && rest.startsWith(f.label + ' — ');
  });
}

/**
 * One row per expected field: outcome right (the model holds the profile's value), empty, or wrong;
 * and whether the review row's state agrees with it (已填 exactly when right).
 */
export function judge(expected, got) {
  return expected.fields.map((f) => {
    const v = at(got.model, f.path);
    const outcome = f.want == null ? (empty(v) ? 'empty' : 'wrong')
      : JSON.stringify(v) === JSON.stringify(f.want) ? 'right' : empty(v) ? 'empty' : 'wrong';
    const mine = rowsFor(got.rows, f);
    const state = mine.length ? [...new Set(mine.map((r) => r.state))].join('+') : null;
    const agrees = mine.length ? mine.every((r) => (r.state === '已填') === (outcome === 'right')) : outcome !== 'right';
    const reason = mine.map((r) => (/（(.*)）$/.exec(r.text) || [])[1] ?? '').filter(Boolean).join('；');
    return { path: f.path, label: f.label, want: f.want, value: v, outcome, state, reason, agrees };
  });
}

/** The per-page figures of the closing note. */
export function tally(rows) {
  return {
    fields: rows.length,
    right: rows.filter((r) => r.outcome === 'right').length,
    empty: rows.filter((r) => r.outcome === 'empty').length,
    wrong: rows.filter((r) => r.outcome === 'wrong').length,
    disagree: rows.filter((r) => !r.agrees).length,
  };
}
