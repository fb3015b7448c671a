// The client's processes for benchmarks: the client and every process below it (WebKit's web and
// network processes), read from /proc, and a sampler of their summed resident memory.
import fs from 'node:fs';

// `pid` and its descendants.
export function processTree(pid) {
  const parent = new Map();
  for (const p of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(p)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
      parent.set(Number(p), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone */ }
  }
  const out = [pid];
  for (let i = 0; i < out.length; i++) {
    for (const [p, pp] of parent) if (pp === out[i]) out.push(p);
  }
  return out;
}

// One field of /proc/<pid>/status in KiB (VmRSS, VmHWM), or 0 for a process that is gone.
export function statusKiB(pid, key) {
  try {
    const m = fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm'));
    return m ? Number(m[1]) : 0;
  } catch { return 0; }
}

// Samples the summed VmRSS of `pid`'s tree every `everyMs` (the tree itself once a second), keeping
// [time, KiB, {process name: KiB}] with Date.now() times.
export function startRssSampler(pid, everyMs = 20) {
  const samples = [];
  let tree = [];
  let treeAt = 0;
  const names = new Map();
  const timer = setInterval(() => {
    const now = Date.now();
    if (now - treeAt > 1000) {
      tree = processTree(pid);
      treeAt = now;
      for (const p of tree) if (!names.has(p)) names.set(p, statusName(p));
    }
    const each = {};
    let sum = 0;
    for (const p of tree) {
      const k = statusKiB(p, 'VmRSS');
      sum += k;
      const name = names.get(p);
      each[name] = (each[name] || 0) + k;
    }
    samples.push([now, sum, each]);
  }, everyMs);
  return {
    samples,
    stop() { clearInterval(timer); },
    // The largest sum between two times and the median sum of the second before `from`; per process
    // name, the largest value inside less the median before.
    window(from, to) {
      const inside = samples.filter(([t]) => t >= from && t <= to);
      const before = samples.filter(([t]) => t >= from - 1000 && t < from);
      const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
      const byName = {};
      for (const name of new Set(inside.flatMap(([, , e]) => Object.keys(e)))) {
        byName[name] = Math.max(...inside.map(([, , e]) => e[name] || 0)) - median(before.map(([, , e]) => e[name] || 0));
      }
      return { peak: Math.max(...inside.map(([, k]) => k)), base: median(before.map(([, k]) => k)), byName };
    },
  };
}

function statusName(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/^Name:\s+(.*)$/m)[1];
  } catch { return String(pid); }
}
