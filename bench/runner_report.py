#!/usr/bin/python3
"""The runner's speed and memory report, side by side in one run.

usage: runner_report.py VELMORA SOURCE_TREE [--render-bench PATH] [--monkey N] [--work DIR]

For the built-in tour and every SOURCE_TREE/tests/game/scripts/*.vscript, played headless at
768x1024 with seed 1:
  * speed: game seconds per wall second, drawing only the frames a `shot` reads (the default),
    each run alone; for comparison with --draw-every-frame, those runs side by side afterwards;
  * identity: the two runs' traces (resident-memory figure aside) and pictures byte for byte;
  * textures: each screen's heaviest moment in texture bytes (render textures included), from a
    copy of the script with `stats` after every command and waits cut into 0.1 s pieces (a
    screen is the one the trace's last `scene` line names);
then a `--monkey N` run from the start (default 4,000 events) in wall seconds, and, with
--render-bench, the renderer's main-thread CPU per sprite against a hand-written GLES2 loop and
their ratio in each of 6 repetitions (bench/render's BM_SpriteSubmit on an 8x8 surface).

Run it pinned to the cores to measure on, e.g. `taskset -c 0-3 /usr/bin/python3 bench/runner_report.py ...`;
the report says how many cores the process may use. Budgets: >= 30x real time, <= 64,000,000
texture bytes, < 60 s for the monkey run; a figure over budget is marked.
"""
import argparse
import concurrent.futures
import filecmp
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TEXTURE_BUDGET = 64_000_000
SPEED_TARGET = 30.0
MONKEY_TARGET_S = 60.0

ap = argparse.ArgumentParser()
ap.add_argument("velmora")
ap.add_argument("source")
ap.add_argument("--render-bench")
ap.add_argument("--monkey", type=int, default=4000)
ap.add_argument("--work")
args = ap.parse_args()

work = args.work or tempfile.mkdtemp(prefix="velmora-report-")
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
env = dict(os.environ, SDL_AUDIODRIVER="dummy")
COMMAND_LINE = re.compile(r"^velmora: [0-9]+\.[0-9]{3} (.*)$")


def run(extra, d):
    os.makedirs(os.path.join(d, "shots"), exist_ok=True)
    cmd = [args.velmora, "--headless", "--trace", os.path.join(d, "trace.txt"), "--shots",
           os.path.join(d, "shots"), "--seed", "1", "--writable", os.path.join(d, "data"), "--language", "en"] + extra
    t0 = time.monotonic()
    r = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.monotonic() - t0
    if r.returncode != 0:
        sys.exit(f"{' '.join(cmd)} exits {r.returncode}:\n{r.stderr[-2000:]}")
    return wall, r.stderr


def frames_for(seconds):
    return int(round(float(seconds) * 60.0))


def game_seconds(lines):
    frames = 0
    for line in lines:
        w = line.split()
        if not w or w[0].startswith("#"):
            continue
        if w[0] == "wait":
            frames += frames_for(w[1])
        elif w[0] == "tap":
            frames += 1
        elif w[0] == "drag":
            frames += frames_for(w[5])
    return frames / 60.0


def probe_script(lines):
    """The script with `stats` after every command and waits cut into pieces of 6 frames."""
    out = []
    for line in lines:
        w = line.split()
        if not w or w[0].startswith("#"):
            continue
        if w[0] == "wait":
            n = frames_for(w[1])
            while n > 0:
                k = min(6, n)
                out += [f"wait {k / 60.0:.6f}", "stats"]
                n -= k
        else:
            out += [line, "stats"]
    return out


def masked_trace(path):
    with open(path) as f:
        return [re.sub(r" rss-kb=[0-9]+", "", line) for line in f]


def heaviest_by_screen(trace_path):
    screen, peaks = "(start)", {}
    with open(trace_path) as f:
        for line in f:
            m = re.match(r"^[0-9.]+ scene (\S+)", line)
            if m:
                screen = m.group(1)
                continue
            m = re.search(r" stats .*texture-bytes=([0-9]+)", line)
            if m:
                peaks[screen] = max(peaks.get(screen, 0), int(m.group(1)))
    return peaks


# The tour's commands, as the runner echoes them with --verbose.
wall, err = run(["--verbose"], os.path.join(work, "tour-echo"))
tour = [m.group(1) for m in map(COMMAND_LINE.match, err.splitlines()) if m]
scripts = {"tour": tour}
for path in sorted(glob.glob(os.path.join(args.source, "tests/game/scripts/*.vscript"))):
    with open(path) as f:
        scripts[os.path.splitext(os.path.basename(path))[0]] = f.read().splitlines()

cores = len(os.sched_getaffinity(0))
print(f"velmora runner report: {cores} cores available to this process (os.sched_getaffinity), 768x1024 headless")
print()
print(f"{'script':10} {'game s':>7} {'wall s':>7} {'x real':>7} {'every-frame wall s':>19} {'x real':>7} identical")
# The timed runs one after another, alone; then the every-frame references and the texture
# probes side by side (their wall times are for comparison only: they share the cores).
timed = {}
for name, lines in scripts.items():
    d = os.path.join(work, name)
    os.makedirs(d)
    script = os.path.join(d, "script.vscript")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(d, "probe.vscript"), "w") as f:
        f.write("\n".join(probe_script(lines)) + "\n")
    timed[name] = run(["--script", script], os.path.join(d, "only-read"))[0]


def reference(name):
    d = os.path.join(work, name)
    wall = run(["--script", os.path.join(d, "script.vscript"), "--draw-every-frame"], os.path.join(d, "every-frame"))[0]
    run(["--script", os.path.join(d, "probe.vscript")], os.path.join(d, "probe"))
    return name, wall


with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, min(len(scripts), cores // 2))) as pool:
    every = dict(pool.map(reference, scripts))

all_peaks = {}
ok = True
for name, lines in scripts.items():
    d = os.path.join(work, name)
    gs = game_seconds(lines)
    a, b = os.path.join(d, "only-read"), os.path.join(d, "every-frame")
    same = masked_trace(os.path.join(a, "trace.txt")) == masked_trace(os.path.join(b, "trace.txt"))
    shots = sorted(os.listdir(os.path.join(a, "shots")))
    same = same and shots == sorted(os.listdir(os.path.join(b, "shots"))) and all(
        filecmp.cmp(os.path.join(a, "shots", s), os.path.join(b, "shots", s), shallow=False) for s in shots)
    speed = gs / timed[name]
    mark = "" if speed >= SPEED_TARGET else "  (under 30x)"
    ok = ok and same and speed >= SPEED_TARGET
    print(f"{name:10} {gs:7.2f} {timed[name]:7.2f} {speed:7.1f} {every[name]:19.2f} {gs / every[name]:7.1f} "
          f"{'yes' if same else 'NO'} ({len(shots)} pictures){mark}")
    for screen, peak in heaviest_by_screen(os.path.join(d, "probe", "trace.txt")).items():
        all_peaks[screen] = max(all_peaks.get(screen, 0), peak)

print()
print("heaviest moment per screen (texture bytes, render textures included; budget 64,000,000):")
for screen, peak in sorted(all_peaks.items(), key=lambda kv: -kv[1]):
    over = peak > TEXTURE_BUDGET
    ok = ok and not over
    print(f"  {screen:22} {peak:12,d}  {peak / 2**20:6.1f} MiB{'  OVER BUDGET' if over else ''}")

if args.monkey > 0:
    wall, _ = run(["--monkey", str(args.monkey)], os.path.join(work, "monkey"))
    ok = ok and wall < MONKEY_TARGET_S
    print()
    print(f"--monkey {args.monkey} from the start (seed 1): {wall:.1f} s wall"
          f"{'' if wall < MONKEY_TARGET_S else '  (over 60 s)'}")

if args.render_bench:
    out = os.path.join(work, "render.json")
    # The two paths run frame by frame in turns inside each repetition, so every repetition
    # gives its own ratio; the goal holds for the worst of them.
    subprocess.run([args.render_bench, "--benchmark_filter=BM_SpriteSubmit", "--benchmark_repetitions=6",
                    f"--benchmark_out={out}", "--benchmark_out_format=json"], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    with open(out) as f:
        rows = [b for b in json.load(f)["benchmarks"] if b.get("run_type") == "aggregate"]

    def aggregate(batched, name):
        for b in rows:
            if f"batched:{batched}" in b["run_name"] and b.get("aggregate_name") == name:
                return b
        return None

    print()
    print("renderer, 5,000 sprites on an 8x8 surface, main-thread CPU per sprite (ns, median of 6")
    print("repetitions) and the ratio engine / hand loop of each repetition (min, median, max):")
    for batched, goal in ((1, 1.1), (0, 1.5)):
        med, lo, hi = aggregate(batched, "median"), aggregate(batched, "min"), aggregate(batched, "max")
        if med is None or lo is None or hi is None:
            print("  missing benchmark rows")
            ok = False
            continue
        ok = ok and hi["ratio"] < goal
        print(f"  {'batched' if batched else 'one draw per sprite':20} engine {med['engine_ns_sprite']:.0f}  "
              f"hand loop {med['hand_ns_sprite']:.0f}  ratio {lo['ratio']:.3f} / {med['ratio']:.3f} / "
              f"{hi['ratio']:.3f} (goal < {goal} in every run){'' if hi['ratio'] < goal else '  OVER'}")

print()
print("all within budget" if ok else "SOMETHING IS OVER BUDGET OR DIFFERS")
print(f"(runs kept in {work})")
sys.exit(0 if ok else 1)
