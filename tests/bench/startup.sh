#!/usr/bin/env bash
# Start-up and drawing benchmark: the client next to WebKitGTK's own MiniBrowser on the same local pages.
#
#   tests/bench/startup.sh [RUNS]          (RUNS defaults to 5; build first: scripts/run or cmake --build build)
#
# For each program, RUNS times (the two take turns, so a busy machine weighs on both alike): start it
# on a private Xvfb screen with a page served by python3 on 127.0.0.1, and measure
#   - first paint: from exec until a screen pixel inside the web view turns the page's colour;
#   - peak memory: the largest sum of PSS (and of RSS) over the process tree (the UI process and
#     WebKit's web, network and GPU processes), sampled from /proc every 50 ms until 2 s after the paint;
#   - frame rate: started again on a page that moves boxes by their position (so every frame is laid
#     out and painted anew) inside a stage of a fixed size, the animation frames (requestAnimationFrame
#     callbacks) the page ran per second over 5 s after a 1 s warm-up, which it posts to its server.
# Prints each run, then the medians side by side and the ratio client / MiniBrowser.
# A benchmark, not a test: it asserts nothing about speed. Without build/zorvel-desktop it measures
# MiniBrowser alone and says so.
#
# Environment: ZORVEL_BENCH_CLIENT (client binary, default build/zorvel-desktop),
# ZORVEL_BENCH_MINIBROWSER (default: the one libwebkit2gtk-4.1-0 ships).
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${1:-5}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS]" >&2; exit 2; }
client=${ZORVEL_BENCH_CLIENT:-build/zorvel-desktop}
minibrowser=${ZORVEL_BENCH_MINIBROWSER:-/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser}
[[ -x $minibrowser ]] || { echo "startup: MiniBrowser not found at $minibrowser (package libwebkit2gtk-4.1-0)" >&2; exit 1; }
for tool in Xvfb /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "startup: $tool missing (run scripts/setup)" >&2; exit 1; }
done
if [[ -x $client ]]; then client=$(realpath "$client"); else
  echo "startup: no client binary at $client; measuring MiniBrowser only" >&2; client=""
fi

work=$(mktemp -d /tmp/zorvel-bench.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The page: one block of a colour that nothing else on the screen has, filling the view.
mkdir "$work/site"
cat > "$work/site/index.html" <<'EOF'
<!doctype html>
<html><head><meta charset="utf-8"><title>bench</title>
<style>html,body{margin:0;height:100%;background:#1d8f5a}
#block{position:fixed;inset:0;background:#1d8f5a}</style></head>
<body><div id="block"></div></body></html>
EOF
# The animation: boxes with rounded corners, gradients, shadows and text, moved by left/top each
# frame in an 800x560 stage (the same area in both windows). The page counts its frames and posts
# {frames, ms} to /fps.
cat > "$work/site/frames.html" <<'EOF'
<!doctype html>
<html><head><meta charset="utf-8"><title>frames</title>
<style>html,body{margin:0;background:#fff}
#stage{position:absolute;left:0;top:0;width:800px;height:560px;overflow:hidden;background:#eef1f6}
.box{position:absolute;width:120px;height:72px;border-radius:12px;color:#fff;font:14px/72px sans-serif;
text-align:center;background:linear-gradient(135deg,#2f6df6,#1d8f5a);box-shadow:0 4px 14px rgba(0,0,0,.35)}</style>
</head><body><div id="stage"></div><script>
const WARM_MS = 1000, SPAN_MS = 5000, stage = document.getElementById('stage'), boxes = [];
for (let i = 0; i < 48; i++) {
  const b = document.createElement('div');
  b.className = 'box';
  b.textContent = 'box ' + i;
  stage.appendChild(b);
  boxes.push(b);
}
let first = null, from = null, counted = 0;
function frame(t) {
  if (first === null) first = t;
  boxes.forEach((b, i) => {
    const a = t / 700 + i * 0.37;
    b.style.left = (340 + 320 * Math.sin(a)) + 'px';
    b.style.top = (244 + 230 * Math.cos(a * 1.3)) + 'px';
  });
  if (t - first >= WARM_MS) {
    if (from === null) from = t; else counted++;
    if (t - from >= SPAN_MS) {
      fetch('/fps', { method: 'POST', body: JSON.stringify({ frames: counted, ms: t - from }) });
      return;
    }
  }
  requestAnimationFrame(frame);
}
addEventListener('load', () => requestAnimationFrame(frame));
</script></body></html>
EOF

# Xvfb on a free display number, which it writes to the fd given.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "startup: Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$work/display")"

# The page server on a free port: python picks it (port 0) and prints it.
(cd "$work/site" && exec /usr/bin/python3 -u -c '
import http.server, os, socketserver, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if self.path == "/fps":
            with open("../fps.tmp", "wb") as f:
                f.write(body)
            os.replace("../fps.tmp", "../fps.json")
        self.send_response(204)
        self.end_headers()
with socketserver.TCPServer(("127.0.0.1", 0), Quiet) as s:
    print(s.server_address[1], flush=True)
    s.serve_forever()' >"$work/port") &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/port ]] && break; sleep 0.05; done
[[ -s $work/port ]] || { echo "startup: page server did not start" >&2; exit 1; }
url="http://127.0.0.1:$(head -n1 "$work/port")/"

/usr/bin/python3 - "$runs" "$display" "$url" "$work" "$minibrowser" "$client" <<'PY'
import ctypes, json, os, signal, statistics, subprocess, sys, tempfile, time

runs, display, url, work, minibrowser, client = sys.argv[1:7]
runs = int(runs)
COLOUR = (0x1D, 0x8F, 0x5A)
# A point inside both windows: MiniBrowser opens 1024x768 at the top left of a screen without a
# window manager, the client 1280x840 centred on the 1920x1080 screen, its tab strip at the top.
PROBE = (700, 500)
AFTER_PAINT = 2.0
MEMORY_EVERY = 0.05
TIMEOUT = 90.0
FRAMES_TIMEOUT = 60.0

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]
dpy = x11.XOpenDisplay(display.encode())
if not dpy:
    sys.exit(f"startup: cannot open display {display}")
root = x11.XDefaultRootWindow(dpy)

def pixel():
    """The probe pixel as (r, g, b), read straight from the X server (a 24-bit TrueColor screen)."""
    img = x11.XGetImage(dpy, root, PROBE[0], PROBE[1], 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
    if not img:
        return None
    v = x11.XGetPixel(img, 0, 0)
    x11.XDestroyImage(img)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255)

def is_page(rgb):
    return rgb is not None and all(abs(a - b) <= 2 for a, b in zip(rgb, COLOUR))

def tree(top):
    """The process and all its descendants (by parent links in /proc)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [top]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found

def memory(pids):
    """Summed (PSS, RSS) in kB over the given processes, from smaps_rollup."""
    pss = rss = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        pss += int(line.split()[1])
                    elif line.startswith("Rss:"):
                        rss += int(line.split()[1])
        except OSError:
            pass
    return pss, rss

def start(name, argv, extra_env):
    """The program started on the bench's screen with a fresh home, in a session of its own."""
    home = tempfile.mkdtemp(prefix=f"{name}-", dir=work)
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": home, "DISPLAY": display, "NO_AT_BRIDGE": "1",
        "XDG_DATA_HOME": f"{home}/data", "XDG_CACHE_HOME": f"{home}/cache",
        "XDG_CONFIG_HOME": f"{home}/config", "XDG_RUNTIME_DIR": home,
        **extra_env,
    }
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=open(f"{home}/stderr.log", "w"), start_new_session=True)
    return proc, home

def check_alive(name, proc, home):
    if proc.poll() is not None:
        sys.exit(f"startup: {name} exited with {proc.returncode} (see its stderr below)\n"
                 + open(f"{home}/stderr.log").read()[-2000:])

def stop(proc):
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            break
        try:
            proc.wait(timeout=3)
            break
        except subprocess.TimeoutExpired:
            pass
    # Let the web processes go before the next run reads the screen.
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline and is_page(pixel()):
        time.sleep(0.02)

def startup_run(name, argv, extra_env):
    if is_page(pixel()):
        sys.exit("startup: the probe pixel shows the page colour before start; is another window open?")
    t0 = time.monotonic()
    proc, home = start(name, argv, extra_env)
    painted = None
    peak_pss = peak_rss = 0
    procs = 0
    next_sample = t0
    try:
        while True:
            now = time.monotonic()
            if painted is None and is_page(pixel()):
                painted = now - t0
            if now >= next_sample:
                pids = tree(proc.pid)
                pss, rss = memory(pids)
                if pss > peak_pss:
                    peak_pss, procs = pss, len(pids)
                peak_rss = max(peak_rss, rss)
                next_sample = now + MEMORY_EVERY
            if painted is not None and now - t0 >= painted + AFTER_PAINT:
                break
            check_alive(name, proc, home)
            if now - t0 > TIMEOUT:
                sys.exit(f"startup: {name} showed no page within {TIMEOUT:.0f} s")
            time.sleep(0.005)
    finally:
        stop(proc)
    return painted, peak_pss, peak_rss, procs

def frames_run(name, argv, extra_env):
    """Animation frames per second that the animation page reports."""
    report = os.path.join(work, "fps.json")
    if os.path.exists(report):
        os.remove(report)
    t0 = time.monotonic()
    proc, home = start(name, argv, extra_env)
    try:
        while not os.path.exists(report):
            check_alive(name, proc, home)
            if time.monotonic() - t0 > FRAMES_TIMEOUT:
                sys.exit(f"startup: {name} posted no frame count within {FRAMES_TIMEOUT:.0f} s")
            time.sleep(0.05)
        with open(report) as f:
            counted = json.load(f)
    finally:
        stop(proc)
    return counted["frames"] / (counted["ms"] / 1000)

def program(name, page):
    if name == "client":
        return [client], {"ZORVEL_MAIN_URL": url + page}
    return [minibrowser, url + page], {}

names = (["client"] if client else []) + ["MiniBrowser"]
results = {name: [] for name in names}
print(f"page {url} on display {display}, probe pixel {PROBE}, {runs} runs each")
for i in range(runs):
    for name in names:
        r = startup_run(name, *program(name, ""))
        fps = frames_run(name, *program(name, "frames.html"))
        results[name].append((*r, fps))
        print(f"  run {i + 1} {name:<11}  first paint {r[0] * 1000:7.0f} ms   peak PSS {r[1] / 1024:6.0f} MB"
              f"   peak RSS {r[2] / 1024:6.0f} MB   ({r[3]} processes)   {fps:5.1f} frames/s", flush=True)

def medians(name):
    rows = results[name]
    return (statistics.median(r[0] * 1000 for r in rows),
            statistics.median(r[1] / 1024 for r in rows),
            statistics.median(r[2] / 1024 for r in rows),
            statistics.median(r[4] for r in rows))

print()
print(f"medians of {runs} runs        " + "".join(f"{n:>14}" for n in names)
      + ("   client/MiniBrowser" if client else ""))
labels = ["exec -> first paint (ms)", "peak PSS of tree (MB)", "peak RSS of tree (MB)", "animation frames/s"]
table = {n: medians(n) for n in names}
for k, label in enumerate(labels):
    row = f"{label:<27}" + "".join(f"{table[n][k]:14.{1 if k == 3 else 0}f}" for n in names)
    if client:
        row += f"{table['client'][k] / table['MiniBrowser'][k]:21.2f}"
    print(row)
if not client:
    print("(no client binary: build it with cmake --build build --target zorvel-desktop)")
print(f"machine load (1, 5, 15 min) at the end: {' '.join(open('/proc/loadavg').read().split()[:3])}"
      f" on {os.cpu_count()} cores")
PY
