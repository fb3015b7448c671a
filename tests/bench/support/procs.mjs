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
// [time, KiB] pairs with Date.now() times.
export function startRssSampler(pid, everyMs = 20) {
  const samples = [];
  let tree = processTree(pid);
  let treeAt = Date.now();
  const timer = setInterval(() => {
    const now = Date.now();
    if (now - treeAt > 1000) { tree = processTree(pid); treeAt = now; }
    samples.push([now, tree.reduce((n, p) => n + statusKiB(p, 'VmRSS'), 0)]);
  }, everyMs);
  return {
    samples,
    stop() { clearInterval(timer); },
    // The largest sum between two times, and the median of the second before `from`.
    window(from, to) {
      const inside = samples.filter(([t]) => t >= from && t <= to).map(([, k]) => k);
      const before = samples.filter(([t]) => t >= from - 1000 && t < from).map(([, k]) => k).sort((a, b) => a - b);
      return { peak: Math.max(...inside), base: before.length ? before[Math.floor(before.length / 2)] : NaN };
    },
  };
}
