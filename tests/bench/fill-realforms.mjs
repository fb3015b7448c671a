// Benchmark (not a test): the whole one-click fill beside the ui oracle on the realforms corpus
// pages, page by page in one run, so that both see the same machine load. Each page runs the
// corpus's own run.mjs twice from a work copy of the corpus (as its run-all.sh does): the oracle
// (--mode oracle, every expected value put in through the page's widgets with playwright clicks and
// typing) and the fill (--mode fill: the test build of the bundle injected as the client injects
// it, the floating button clicked). Its score.py scores both. Printed: per page the fill's seconds
// (click to review panel), the oracle's, their ratio and the fill's right / wrong / empty counts;
// then where the fill's time went, from the test build's timing book (web/fill/test-reach/timing.js):
// scans, plans, the fill's steps, each action by op and field kind, the agent, every fixed sleep
// and every condition wait by the function that asked for it, with the waits that ran to their
// limit. Spans nest (an action holds its sleeps), so the shares do not add up to 100 %.
//
//   node tests/bench/fill-realforms.mjs [PAGE ...]     (default: every corpus page)
//
// REALFORMS: the corpus folder (default ../shared/corpus/realforms beside the checkout);
// REALFORMS_WORK: the work copy (default ${TMPDIR:-/tmp}/realforms-bench; its node_modules are
// installed from the corpus's package-lock.json when missing); results in REALFORMS_WORK/out-bench.
// TOP: rows per page in the breakdown (default 12). CHROMIUM as for run.mjs.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn, spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { REPO_ROOT, startServer } from '../support/chromium.mjs';
import { joinBundle } from '../../web/fill/join.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const CORPUS = path.resolve(process.env.REALFORMS || path.join(REPO_ROOT, '..', 'shared', 'corpus', 'realforms'));
const WORK = path.resolve(process.env.REALFORMS_WORK || path.join(process.env.TMPDIR || os.tmpdir(), 'realforms-bench'));
const OUT = path.join(WORK, 'out-bench');
const PROBE = path.join(HERE, 'support', 'realforms-timing.mjs');
const TOP = Number(process.env.TOP) || 12;
const ALL_PAGES = ['el-ui', 'el-plus', 'antdv', 'vant', 'iview', 'plain'];
const PAGES = process.argv.slice(2).length ? process.argv.slice(2) : ALL_PAGES;

function sh(cmd, args, opts = {}) {
  const r = spawnSync(cmd, args, { stdio: ['ignore', 'pipe', 'inherit'], encoding: 'utf8', ...opts });
  if (r.status !== 0) throw new Error(`${cmd} ${args.join(' ')} failed (${r.status})`);
  return r.stdout;
}

// The work copy: the corpus's files without its node_modules and results, writable.
function workCopy() {
  fs.mkdirSync(WORK, { recursive: true });
  sh('sh', ['-c', 'tar cf - --exclude=node_modules --exclude="./out*" . | (cd "$0" && tar xf -) && chmod -R u+w "$0"', WORK], { cwd: CORPUS });
  if (!fs.existsSync(path.join(WORK, 'node_modules', 'playwright-core'))) {
    sh('npm', ['ci', '--no-audit', '--no-fund', '--legacy-peer-deps'], { cwd: WORK, stdio: ['ignore', 'inherit', 'inherit'] });
  }
  for (const d of ['oracle', 'fill']) {
    fs.rmSync(path.join(OUT, d), { recursive: true, force: true });
    fs.mkdirSync(path.join(OUT, d), { recursive: true });
  }
}

// One run.mjs, its JSON written to out; resolves with its exit code.
function runMjs(args, out, env = {}) {
  return new Promise((resolve) => {
    const fd = fs.openSync(out, 'w');
    const p = spawn(process.execPath, args, { cwd: WORK, stdio: ['ignore', fd, 'inherit'], env: { ...process.env, ...env } });
    p.on('close', (code) => { fs.closeSync(fd); resolve(code); });
  });
}

// The rows of score.py's read-back table (the one with the empty and kept columns): page -> { column: text }.
function scoreRows(dir) {
  const text = sh('python3', ['score.py', dir, ...PAGES], { cwd: WORK });
  fs.writeFileSync(path.join(dir, 'score.txt'), text);
  const lines = text.split('\n');
  const at = lines.findIndex((l) => /^page\s+fields\s+right\s+wrong\s+empty\s+kept/.test(l));
  if (at < 0) return {};
  const cols = lines[at].trim().split(/\s+/);
  const rows = {};
  for (const l of lines.slice(at + 1)) {
    const t = l.trim().split(/\s+/);
    if (t[0] === 'total') break;
    if (!PAGES.includes(t[0]) || t.length < cols.length - 1) continue;
    const row = {};
    cols.forEach((c, i) => { row[c] = t[i]; });
    rows[t[0]] = row;
  }
  return rows;
}

// One page in one mode: its run.mjs result. A page that did not load in time on a loaded machine
// (run.mjs's 30 s page load) is run once more.
async function runPage(p, mode, args, env) {
  const out = path.join(OUT, mode, p + '.json');
  for (let i = 0; i < 2; i++) {
    process.stderr.write(`[${p}] ${mode} ...\n`);
    await runMjs(args, out, env);
    const r = readJson(out) || {};
    if (!/page\.goto/.test(r.error || '')) return r;
    process.stderr.write(`[${p}] ${mode}: ${String(r.error).split('\n')[0]}\n`);
  }
  return readJson(out) || {};
}

const readJson = (f) => { try { return JSON.parse(fs.readFileSync(f, 'utf8')); } catch { return null; } };
const secs = (ms) => (ms == null ? '-' : (ms / 1000).toFixed(1));
const pad = (s, n) => String(s).padStart(n);

function merge(into, table) {
  for (const [k, v] of Object.entries(table || {})) {
    const r = into[k] || (into[k] = { n: 0, ms: 0, limit: 0, limitMs: 0 });
    r.n += v.n; r.ms += v.ms; r.limit += v.limit; r.limitMs += v.limitMs;
  }
  return into;
}

// The breakdown of one timing book (or of several merged) against the fill's wall time.
function breakdown(title, book, wallMs) {
  console.log(`\n${title}: fill ${secs(wallMs)} s, in the bundle ${secs(book.ms)} s`);
  const share = (ms) => (wallMs ? pad((100 * ms / wallMs).toFixed(0) + '%', 5) : '');
  const rows = (label, table, waits) => {
    const list = Object.entries(table || {}).sort((a, b) => b[1].ms - a[1].ms).slice(0, TOP);
    if (!list.length) return;
    console.log('  ' + label);
    for (const [k, v] of list) {
      const lim = waits ? `  ran to limit ${pad(v.limit, 4)} (${pad(secs(v.limitMs), 6)} s)` : '';
      console.log(`    ${k.padEnd(44)}${pad(v.n, 5)} ×${pad(Math.round(v.ms / v.n), 6)} ms =${pad(secs(v.ms), 7)} s${share(v.ms)}${lim}`);
    }
  };
  rows('steps, scans, plans, actions (inclusive)', book.spans);
  rows('fixed sleeps, by the function that slept', book.sleeps);
  rows('condition waits, by the function that waited', book.waits, true);
  const sum = (t) => Object.values(t || {}).reduce((a, v) => a + v.ms, 0);
  const atLimit = Object.values(book.waits || {}).reduce((a, v) => a + v.limitMs, 0);
  console.log(`  all fixed sleeps ${secs(sum(book.sleeps))} s${share(sum(book.sleeps))}, all condition waits ${secs(sum(book.waits))} s${share(sum(book.waits))}, of which ran to their limit ${secs(atLimit)} s${share(atLimit)}`);
}

workCopy();
const bundle = path.join(OUT, 'bundle.js');
fs.writeFileSync(bundle, joinBundle({ test: true }));
const server = await startServer({ dir: WORK });
const results = {};
try {
  for (const p of PAGES) {
    const url = `${server.origin}/pages/${p}/index.html`;
    const oracle = await runPage(p, 'oracle', ['run.mjs', '--mode', 'oracle', '--oracle', 'ui', url]);
    const timing = path.join(OUT, 'fill', p + '.timing.json');
    const fill = await runPage(p, 'fill', ['--import', PROBE, 'run.mjs', '--mode', 'fill', url, bundle, 'profile.json'], { ZORVEL_TIMING_OUT: timing });
    results[p] = {
      fillMs: fill.fill ? fill.fill.clickToPanelMs : null,
      oracleMs: oracle.oracle ? oracle.oracle.ms : null,
      status: fill.fill ? fill.fill.status : fill.error ? 'run error' : '?',
      timing: readJson(timing) || {},
    };
  }
} finally {
  await server.close();
}

const fillScore = scoreRows(path.join(OUT, 'fill'));
const oracleScore = scoreRows(path.join(OUT, 'oracle'));
console.log(`realforms: the whole fill beside the ui oracle, one run (scores: ${OUT}/{fill,oracle}/score.txt)\n`);
console.log('page'.padEnd(9) + pad('fill s', 8) + pad('oracle s', 10) + pad('ratio', 7) + pad('right', 7) + pad('wrong', 7) + pad('empty', 7) + pad('oracle right', 14) + '  fill status');
let fSum = 0, oSum = 0, right = 0, wrong = 0, empty = 0, oRight = 0;
for (const p of PAGES) {
  const r = results[p];
  const s = fillScore[p] || {};
  const o = oracleScore[p] || {};
  fSum += r.fillMs || 0; oSum += r.oracleMs || 0;
  right += Number(s.right) || 0; wrong += Number(s.wrong) || 0; empty += Number(s.empty) || 0; oRight += Number(o.right) || 0;
  const ratio = r.fillMs != null && r.oracleMs ? (r.fillMs / r.oracleMs).toFixed(2) : '-';
  console.log(p.padEnd(9) + pad(secs(r.fillMs), 8) + pad(secs(r.oracleMs), 10) + pad(ratio, 7) + pad(s.right ?? '-', 7) + pad(s.wrong ?? '-', 7) + pad(s.empty ?? '-', 7) + pad(o.right ?? '-', 14) + '  ' + r.status);
}
console.log('total'.padEnd(9) + pad(secs(fSum), 8) + pad(secs(oSum), 10) + pad(oSum ? (fSum / oSum).toFixed(2) : '-', 7) + pad(right, 7) + pad(wrong, 7) + pad(empty, 7) + pad(oRight, 14));

const all = { ms: 0, spans: {}, sleeps: {}, waits: {} };
for (const p of PAGES) {
  const t = results[p].timing;
  if (t.error) { console.log(`\n${p}: no timing book (${t.error})`); continue; }
  breakdown(p, t, results[p].fillMs);
  all.ms += t.ms || 0;
  merge(all.spans, t.spans); merge(all.sleeps, t.sleeps); merge(all.waits, t.waits);
}
if (PAGES.length > 1) breakdown('all pages', all, fSum);
