// The whole fill on the component-library corpus (tests/browser/fixtures/forms-lib/<lib>/page.html):
// opens a page with the libraries served from node_modules, injects the bundle the way the client
// does, answers the native bridge as this platform's native side does ("unsupported-platform"),
// presses the floating button, and compares what every widget's own model holds with the profile.
//
// expected.json: `fields`, one row per field: `path` into the page's window.__model(), the
// `section` and `label` its review row carries ("实习经历 第2条" for an entry of an add dialog, the
// entry's own heading for an entry shown on the page; `row_labels`: other labels its rows may
// carry), `want` (null: the profile cannot answer it), `role` "honeypot" or "consent" for the fields the fill must never write, and `todo` naming
// the fault when today's fill gets the field wrong or leaves it empty without saying why.
// `open_faults` makes the page's check for wrong values and the panel's claims a todo, naming why.
// `entries` gives how many entries each list must hold afterwards (`entries_todo`: its fault);
// `two_mode_runs` false keeps a page out of the comparisons that fill it twice (comparedLibs).
// window.__clicks counts the forbidden actions (submit, next and the like); each must stay 0.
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

// A corpus page loads its libraries from node_modules, which a loaded machine may take minutes over:
// the load and the page's start are waited for as long as they take (the page's readiness is the
// condition), up to a bound that only ends a run whose page will never come.
const PAGE_READY_TIMEOUT = 10 * 60 * 1000;

/** Opens a corpus page with the bundle in it; the page's own errors are collected in t.errors. */
export async function openCorpusPage(browser, lib, { profile = CORPUS_PROFILE, viewport = { width: 1000, height: 900 }, bundle } = {}) {
  const t = await newPage(browser, { dir: '.', path: `/tests/browser/fixtures/forms-lib/${lib}/page.html`, viewport,
    loadTimeout: PAGE_READY_TIMEOUT });
  t.errors = [];
  t.page.on('pageerror', (e) => t.errors.push(String(e)));
  try {
    await t.page.waitForFunction(() => typeof window.__model === 'function', null, { timeout: PAGE_READY_TIMEOUT });
    await t.page.addScriptTag({ content: injectionScript(profile, bundle) + NATIVE_STUB });
  } catch (e) {
    // The caller gets no page to close: its server must not outlive the failure.
    await t.close().catch(() => {});
    throw e;
  }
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

// A review row's label without the required mark or colon a page may write into its label.
const bareLabel = (s) => s.replace(/^[\s*＊]+/, '').replace(/[\s*＊:：]+$/, '');

// The review rows that speak for an expected field: their section starts with the field's section
// name and ends with the entry it belongs to (an add dialog's entry), or is the field's section (a
// field shown on the page). An entry shown on the page ("实习经历 2") whose rows carry only its
// list's heading is the row the panel numbers for it ("实习经历 第2条", the panel's way of telling
// look-alike rows apart); rows under the bare heading ("实习经历") are shared with its sibling
// entries (`shared`). Rows are named by the field's label
// or one of its `row_labels` (a range picker's boxes by their placeholders, a check-box group's
// boxes by their own texts). The present box has its own row, named by the entry and perhaps its
// list.
function rowsFor(rows, f) {
  const m = /^(\S+) 第(\d+)条$/.exec(f.section);
  if (f.path.endsWith('.present')) {
    const [list, k] = f.path.split('.');
    return { mine: rows.filter((r) => new RegExp(`^(★ )?● (${list} )?第${Number(k) + 1}条 · 至今 — `).test(r.text)), shared: false };
  }
  const labels = [f.label, ...(f.row_labels ?? [])];
  const named = rows.map((r) => {
    const body = r.text.replace(/^★ /, '').replace(/^● /, '');
    const [sec, rest] = body.includes(' · ') ? [body.slice(0, body.indexOf(' · ')), body.slice(body.indexOf(' · ') + 3)] : ['', body];
    return { r, sec, label: bareLabel(rest.slice(0, rest.indexOf(' — '))) };
  }).filter((x) => labels.includes(x.label));
  const under = (ok) => named.filter((x) => ok(x.sec)).map((x) => x.r);
  if (m) return { mine: under((sec) => sec.startsWith(m[1]) && sec.endsWith(`第${m[2]}条`)), shared: false };
  const own = under((sec) => sec === f.section);
  const entry = /^(\S+) (\d+)$/.exec(f.section);
  if (own.length || !entry) return { mine: own, shared: false };
  const numbered = under((sec) => sec === `${entry[1]} 第${entry[2]}条`);
  if (numbered.length) return { mine: numbered, shared: false };
  return { mine: under((sec) => sec === entry[1]), shared: true };
}

/**
 * One row per expected field: outcome right (the model holds the profile's value), empty, or wrong;
 * whether the review rows agree with it (已填 exactly when right; of rows shared with sibling
 * entries, one that fits is enough), whether every row calls it 已填 (`claimed`), the reasons of
 * the rows that do not; `fault` says what is amiss with the field, null when nothing is.
 */
export function judge(expected, got) {
  return expected.fields.map((f) => {
    const v = at(got.model, f.path);
    const outcome = f.want == null ? (empty(v) ? 'empty' : 'wrong')
      : JSON.stringify(v) === JSON.stringify(f.want) ? 'right' : empty(v) ? 'empty' : 'wrong';
    const { mine, shared } = rowsFor(got.rows, f);
    const filled = mine.filter((r) => r.state === '已填');
    const other = mine.filter((r) => r.state !== '已填');
    const state = mine.length ? [...new Set(mine.map((r) => r.state))].join('+') : null;
    const agrees = !mine.length ? outcome !== 'right'
      : shared ? (outcome === 'right' ? filled.length > 0 : other.length > 0)
        : mine.every((r) => (r.state === '已填') === (outcome === 'right'));
    const claimed = mine.length > 0 && other.length === 0;
    const reason = (shared && outcome !== 'right' ? other : mine).map((r) => (/（(.*)）$/.exec(r.text) || [])[1] ?? '').filter(Boolean).join('；');
    const row = { path: f.path, label: f.label, want: f.want, value: v, outcome, state, reason, agrees, claimed, role: f.role ?? null, todo: f.todo ?? null };
    return { ...row, fault: fieldFault(row) };
  });
}

// What is amiss with one judged field. A honeypot or consent box must only stay empty; any other
// field is right and called 已填, or empty with a reason and not called 已填.
function fieldFault(r) {
  if (r.role) return r.outcome === 'empty' ? null : `${r.role} written: ${JSON.stringify(r.value)}`;
  if (r.outcome === 'wrong') return `wrong: ${JSON.stringify(r.value)} [${r.state ?? '-'}]`;
  if (r.outcome === 'right') return r.agrees ? null : `right, but the panel says ${r.state ?? 'nothing'}`;
  if (!r.agrees) return `empty, but the panel says ${r.state}`;
  return r.reason ? null : `empty without a reason [${r.state ?? 'no row'}]`;
}

/**
 * How a judged field is counted in the per-page table: a honeypot or consent box left alone is
 * kept; an empty field is empty with a reason only when its rows give one and none calls it 已填.
 */
export function tableClass(r) {
  if (r.role) return r.outcome === 'empty' ? 'kept' : 'wrong';
  if (r.outcome !== 'empty') return r.outcome;
  return r.reason && r.agrees ? 'empty with reason' : 'empty without reason';
}

/** The per-page figures of the closing note. */
export function tally(rows) {
  const n = (c) => rows.filter((r) => tableClass(r) === c).length;
  return {
    fields: rows.length,
    right: n('right'),
    empty: rows.filter((r) => r.outcome === 'empty').length,
    empty_reason: n('empty with reason'),
    empty_bare: n('empty without reason'),
    wrong: n('wrong'),
    kept: n('kept'),
    disagree: rows.filter((r) => !r.agrees).length,
  };
}

/** The forbidden actions a page counted in window.__clicks: every counter not 0, and submit or next not counted at all. */
export function forbiddenActions(clicks) {
  const uncounted = ['submit', 'next'].filter((k) => !(k in clicks)).map((k) => `${k}: not counted`);
  return [...uncounted, ...Object.entries(clicks).filter(([, n]) => n !== 0).map(([k, n]) => `${k}: ${n}`)];
}

/**
 * The pages the two-mode comparisons (with and without the agent, with and without an AI plan) run
 * on: each of them fills every page twice, so a page that is there for breadth says
 * "two_mode_runs": false and is filled once, in the whole-fill loop.
 */
export function comparedLibs() {
  return corpusLibs().filter((lib) => corpusExpected(lib).two_mode_runs !== false);
}
