// Benchmark of the whole product (needs the end-to-end build: scripts/build-e2e), with the demo
// stand-ins on 127.0.0.1. Prints figures and asserts nothing.
//
//   node tests/bench/journey.mjs [RUNS]        (RUNS defaults to 3)
//
// Per run, side by side on one Xvfb screen:
//   - memory of the client showing its three views (the service page, the profile tab and one
//     employer tab with the element-ui application form), beside WebKitGTK's MiniBrowser showing the
//     same three pages as three tabs (the profile page from web/profile.html): the summed PSS (and
//     RSS) of each program's process tree (UI, web, network and GPU processes), the median of 20
//     samples over 2 s once the pages have settled;
//   - the applicant's journey (tests/e2e/support/journey.mjs, real X input) from a fresh data folder:
//     its wall time from start to exit, beside the waits the client's own timers impose on it: the
//     first talks pull 30 s after start, which the journey's talks step waits for, and the held-back
//     close's 1.5 s (the other fixed delays, such as the 0.7 s injection delay, fall inside the 30 s).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { SERVICE_PORT, CAREER_PORT } from '../support/ports.mjs';
import { startDisplay, startFixedStandin, until, ROOT } from '../e2e/support/client.mjs';
import {
  startJourneyStandins, startJourneyClient, runJourney, journeyFiles, WIN,
} from '../e2e/support/journey.mjs';

const RUNS = Number(process.argv[2] || 3);
const MINIBROWSER = process.env.ZORVEL_BENCH_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const MANDATED_S = 30 + 1.5;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The process and every descendant, by the parent links in /proc.
function tree(top) {
  const children = new Map();
  for (const e of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(e)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${e}/stat`, 'utf8'); } catch { continue; }
    const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(e));
  }
  const out = [];
  const todo = [top];
  while (todo.length) {
    const p = todo.pop();
    out.push(p);
    todo.push(...(children.get(p) ?? []));
  }
  return out;
}

function memory(pids) {
  let pss = 0;
  let rss = 0;
  for (const p of pids) {
    let text;
    try { text = fs.readFileSync(`/proc/${p}/smaps_rollup`, 'utf8'); } catch { continue; }
    pss += Number(/^Pss:\s+(\d+)/m.exec(text)?.[1] ?? 0);
    rss += Number(/^Rss:\s+(\d+)/m.exec(text)?.[1] ?? 0);
  }
  return { pss, rss, procs: pids.length };
}

// The median of 20 samples over 2 s of the tree under `pid`, in MiB.
async function settledMemory(pid) {
  const samples = [];
  for (let i = 0; i < 20; i++) {
    samples.push(memory(tree(pid)));
    await sleep(100);
  }
  const mid = (k) => samples.map((s) => s[k]).sort((a, b) => a - b)[10];
  return { pss: mid('pss') / 1024, rss: mid('rss') / 1024, procs: mid('procs') };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const latest = (standin) => {
  const r = standin.requests.filter((x) => x.path === '/report' && x.method === 'POST').at(-1);
  return r ? JSON.parse(r.body) : null;
};

async function clientThreeViews(display, demo, home) {
  const client = startJourneyClient({ display, dataHome: path.join(home, 'data') });
  try {
    const start = demo.service.requests.length;
    const page = await until(() => {
      const p = latest(demo.service);
      return demo.service.requests.length > start && p?.at.profile && p.at.job ? p : null;
    }, { what: 'the service page', timeoutMs: 120000 });
    await display.click(WIN.x + page.at.profile.x, WIN.y + page.at.profile.y);
    await client.waitForLine('[desktop] open_profile_tab');
    await sleep(1500);
    const main = latest(demo.service).tabs.find((t) => t.label === 'main');
    await display.click(WIN.x + main.at.x, WIN.y + main.at.y);
    await sleep(800);
    const before = demo.employer.requests.length;
    await display.click(WIN.x + page.at.job.x, WIN.y + page.at.job.y);
    await until(() => demo.employer.requests.length > before && latest(demo.employer)?.button, { what: 'the employer tab', timeoutMs: 120000 });
    await sleep(3000);
    return await settledMemory(client.child.pid);
  } finally {
    await client.stop();
  }
}

async function miniBrowserThreeViews(display, demo, home) {
  const env = {
    PATH: process.env.PATH, HOME: home, DISPLAY: display.display, NO_AT_BRIDGE: '1', GSETTINGS_BACKEND: 'memory',
    XDG_DATA_HOME: path.join(home, 'mb-data'), XDG_CACHE_HOME: path.join(home, 'mb-cache'),
    XDG_CONFIG_HOME: path.join(home, 'mb-config'), XDG_RUNTIME_DIR: home,
  };
  const job = `${demo.employerOrigin}/jobs/qh-backend`;
  const before = demo.employer.requests.length;
  const mb = spawn(MINIBROWSER, [demo.service.origin + '/', 'file://' + path.join(ROOT, 'web/profile.html'), job],
    { env, stdio: 'ignore', detached: true });
  try {
    await until(() => demo.employer.requests.slice(before).some((r) => r.path === '/jobs/qh-backend') &&
      demo.employer.requests.slice(before).some((r) => r.path.endsWith('element-ui/lib/index.js')),
    { what: 'MiniBrowser loading the three pages', timeoutMs: 120000 });
    await sleep(5000);
    return await settledMemory(mb.pid);
  } finally {
    try { process.kill(-mb.pid, 'SIGTERM'); } catch { /* gone */ }
    await sleep(1000);
    try { process.kill(-mb.pid, 'SIGKILL'); } catch { /* gone */ }
  }
}

async function journeyTime(display, demo, home) {
  const client = startJourneyClient({ display, dataHome: path.join(home, 'journey-data') });
  const t0 = Date.now();
  const steps = [];
  try {
    await runJourney({
      display, demo, client, files: journeyFiles(path.join(home, 'files')),
      step: async (name) => { steps.push(`${name} ${((Date.now() - t0) / 1000).toFixed(1)}`); },
    });
    return { wall: (Date.now() - t0) / 1000, steps };
  } finally {
    await client.stop();
  }
}

const haveMini = fs.existsSync(MINIBROWSER);
if (!haveMini) process.stderr.write(`journey bench: no MiniBrowser at ${MINIBROWSER}; measuring the client alone\n`);
const demo = await startJourneyStandins({ servicePort: SERVICE_PORT, careerPort: CAREER_PORT, start: startFixedStandin });
const display = await startDisplay({ windowManager: true });
const rows = [];
try {
  for (let i = 0; i < RUNS; i++) {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-bench-journey-'));
    try {
      const client = await clientThreeViews(display, demo, home);
      const mini = haveMini ? await miniBrowserThreeViews(display, demo, home) : null;
      // The memory is printed before the journey runs, so that a journey that fails leaves it said.
      console.log(`run ${i + 1}: client ${client.pss.toFixed(0)} MiB PSS (${client.rss.toFixed(0)} RSS, ${client.procs} processes)` +
        (mini ? `, MiniBrowser ${mini.pss.toFixed(0)} MiB PSS (${mini.rss.toFixed(0)} RSS, ${mini.procs} processes)` : ''));
      const journey = await journeyTime(display, demo, home);
      rows.push({ client, mini, journey });
      console.log(`run ${i + 1}: journey ${journey.wall.toFixed(1)} s [${journey.steps.join(', ')}]`);
    } finally {
      fs.rmSync(home, { recursive: true, force: true });
    }
  }
} finally {
  await display.stop();
  await demo.close();
}
const c = median(rows.map((r) => r.client.pss));
console.log(`\nmemory, three views (median of ${RUNS}): client ${c.toFixed(0)} MiB PSS` + (haveMini
  ? `, MiniBrowser ${median(rows.map((r) => r.mini.pss)).toFixed(0)} MiB PSS, ratio ${(c / median(rows.map((r) => r.mini.pss))).toFixed(2)}`
  : ''));
const wall = median(rows.map((r) => r.journey.wall));
console.log(`journey wall time (median of ${RUNS}): ${wall.toFixed(1)} s, beside ${MANDATED_S} s of waits the client's timers impose; ratio ${(wall / MANDATED_S).toFixed(2)}`);
