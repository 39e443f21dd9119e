#!/usr/bin/python3
"""The performance report, side by side in one run on the cores it is pinned to.

usage: perf_report.py VELMORA SOURCE_TREE [--cores 0-3] [--render-bench PATH] [--no-window] [--work DIR]

Everything runs pinned with taskset to --cores (llvmpipe with as many threads), seed 1, 768x1024:
  * the tour (the built-in demo, headless): wall time, real-time factor (game s / wall s) and
    peak resident memory (the child's ru_maxrss);
  * the tour split into parts, each measured by a run of its own: start-up and shut-down (a
    script of one frame; wall and CPU time of all its threads), the game without pictures (the tour with its `shot` lines left out:
    game logic, sound, decoding pictures; no frame is drawn), and the shots (the difference:
    drawing the frames the shots read, reading them back, encoding the PNGs); with
    --render-bench also the PNG encode of one 768x1024 picture (BM_PhotoEncodeOnly/writer:1, the
    runner's writer) times the tour's shots. The floor is the sum of the parts a run cannot do
    without, each measured: start-up, the game without pictures, drawing the frames the shots
    read (those frames' --frame-times in the tour minus the same frames in the run without
    shots: rasterising, first uploads of pictures, shader variants) and the encodes, one after
    another; the tour's wall time is shown against it (the runner encodes and writes shots on a
    thread of its own while the game goes on, so the tour can come in under it);
  * each game script's real-time factor (tests/game/scripts/*.vscript, headless), and for the
    tour and each script the pictures from one more run with --verbose: decodes, distinct
    pictures, decode seconds (summed over the threads that decoded), of them decoded ahead of
    use, the drawing thread's wait for them and its whole share of picture time (its own decodes
    and the waits), and whether the textures in use and the reserve stayed within the cache's budget
    (64,000,000 bytes; none given up). Within the budget decodes equal distinct pictures;
  * the window's p50/p99 frame times per script (bench/window_frames.py: a real window under
    Xvfb), unless --no-window.
Each headless figure is the median of 3 runs. The machine may be shared: note its load average
(printed before and after) with the figures.
"""
import argparse
import json
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_frames  # noqa: E402

ap = argparse.ArgumentParser()
ap.add_argument("velmora")
ap.add_argument("source")
ap.add_argument("--cores", default="0-3")
ap.add_argument("--render-bench")
ap.add_argument("--no-window", action="store_true")
ap.add_argument("--work")
ap.add_argument("--repeat", type=int, default=3)
args = ap.parse_args()
velmora = os.path.abspath(args.velmora)
work = args.work or tempfile.mkdtemp(prefix="velmora-perf-")
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
ncores = window_frames.cpu_count(args.cores)
env = dict(os.environ, SDL_AUDIODRIVER="dummy", LP_NUM_THREADS=str(ncores))
COMMAND_LINE = re.compile(r"^velmora: ([0-9]+\.[0-9]{3}) (.*)$")
PICTURES_LINE = re.compile(r"^velmora: pictures: (\d+) decoded \((\d+) distinct\) in ([0-9.]+) ms, (\d+) of them ahead "
                           r"of use \(([0-9.]+) ms waited for(?:; ([0-9.]+) ms on the drawing thread)?\).*; "
                           r"(\d+) given up for the budget of (\d+) bytes, peak (\d+) bytes$")


cpu_s = {}  # run folder -> CPU seconds of that run (all its threads)


def run(extra, d):
    """One headless run: wall seconds, peak RSS in KiB, game seconds (from --frame-times)."""
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(os.path.join(d, "shots"))
    ft = os.path.join(d, "frame-times.txt")
    cmd = ["taskset", "-c", args.cores, velmora, "--headless", "--seed", "1", "--language", "en", "--writable",
           os.path.join(d, "data"), "--shots", os.path.join(d, "shots"), "--frame-times", ft] + extra
    t0 = time.monotonic()
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    _, err = p.communicate()
    wall = time.monotonic() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu_s[d] = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss  # high-water mark of all children so far
    if p.returncode != 0:
        sys.exit(f"{' '.join(cmd)} exits {p.returncode}:\n{err[-2000:]}")
    with open(ft) as f:
        lines = f.read().splitlines()
    game = float(lines[-1].split()[0]) if lines else 0.0
    return wall, rss, game, err


def median_run(extra, d):
    walls, game = [], 0.0
    for i in range(args.repeat):
        wall, _, game, _ = run(extra, f"{d}-{i}")
        walls.append(wall)
    return statistics.median(walls), game


def pictures(extra, d):
    """The --verbose picture figures of one run: a dict, or None when the runner prints none."""
    _, _, _, err = run(extra + ["--verbose"], d)
    for line in err.splitlines():
        m = PICTURES_LINE.match(line)
        if m:
            v = m.groups()
            return {"decodes": int(v[0]), "distinct": int(v[1]), "seconds": float(v[2]) / 1000,
                    "ahead": int(v[3]), "waited": float(v[4]) / 1000,
                    "main": float(v[5]) / 1000 if v[5] else float(v[2]) / 1000, "dropped": int(v[6]),
                    "budget": int(v[7]), "peak": int(v[8])}
    return None


PICTURE_HEADER = (f"{'decodes':>7} {'distinct':>8} {'decode s':>8} {'ahead':>5} {'wait s':>6} {'main s':>6} "
                  f"{'in budget':>9}")


def picture_columns(p):
    if not p:
        return "(no picture figures)"
    within = "yes" if p["dropped"] == 0 else f"no ({p['dropped']} given up)"
    return (f"{p['decodes']:7} {p['distinct']:8} {p['seconds']:8.3f} {p['ahead']:5} {p['waited']:6.3f} "
            f"{p['main']:6.3f} {within:>9}")


def frame_ms(d, times):
    """Wall ms of the frames of run folder d that end at the given game times."""
    with open(os.path.join(d, "frame-times.txt")) as f:
        ms = dict(line.split() for line in f if line.strip())
    return sum(float(ms.get(t, 0.0)) for t in times)


def write(path, lines):
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


print(f"velmora performance report: taskset -c {args.cores} ({ncores} cores), LP_NUM_THREADS={ncores}")
print(f"load average before: {' '.join(f'{v:.1f}' for v in os.getloadavg())}")
print()

# The tour's commands, as the runner echoes them with --verbose.
_, _, _, err = run(["--verbose"], os.path.join(work, "tour-echo"))
echoed = [m.groups() for m in map(COMMAND_LINE.match, err.splitlines()) if m]
tour = [c for _, c in echoed]
tour_script = write(os.path.join(work, "tour.vscript"), tour)
shots = sum(1 for c in tour if c.startswith("shot "))
# A shot reads the frame that ended at its game time.
shot_frames = sorted({t for t, c in echoed if c.startswith("shot ")})
no_shots = write(os.path.join(work, "tour-no-shots.vscript"), [c for c in tour if not c.startswith("shot ")])
one_frame = write(os.path.join(work, "one-frame.vscript"), ["wait 0.016667"])

# Peak RSS of the tour alone: a fresh child process tree measured with wait4.
p = subprocess.Popen(["taskset", "-c", args.cores, velmora, "--headless", "--seed", "1", "--language", "en",
                      "--writable", os.path.join(work, "rss-data"), "--shots", os.path.join(work, "rss-shots"),
                      "--script", tour_script], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, status, usage = os.wait4(p.pid, 0)
tour_rss_kb = usage.ru_maxrss

tour_wall, tour_game = median_run(["--script", tour_script], os.path.join(work, "tour"))
start_wall, _ = median_run(["--script", one_frame], os.path.join(work, "start"))
logic_wall, _ = median_run(["--script", no_shots], os.path.join(work, "no-shots"))
draw_s = statistics.median(
    max(0.0, frame_ms(os.path.join(work, f"tour-{i}"), shot_frames) -
        frame_ms(os.path.join(work, f"no-shots-{i}"), shot_frames)) / 1000.0 for i in range(args.repeat))

encode_s = None
if args.render_bench:
    out = os.path.join(work, "encode.json")
    subprocess.run(["taskset", "-c", args.cores, args.render_bench, "--benchmark_filter=BM_PhotoEncodeOnly/writer:1/",
                    "--benchmark_repetitions=3", f"--benchmark_out={out}", "--benchmark_out_format=json"], env=env,
                   check=True, stdout=subprocess.DEVNULL)
    with open(out) as f:
        rows = [b for b in json.load(f)["benchmarks"] if b.get("aggregate_name") == "median"]
    if rows:
        unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[rows[0]["time_unit"]]
        encode_s = rows[0]["real_time"] * unit * shots

tour_pictures = pictures(["--script", tour_script], os.path.join(work, "tour-pictures"))
print(f"tour: {tour_game:.2f} game s in {tour_wall:.2f} wall s = {tour_game / tour_wall:.1f}x real time; "
      f"peak RSS {tour_rss_kb / 1024:.1f} MiB; {shots} shots")
print(f"tour pictures: {PICTURE_HEADER}")
print(f"               {picture_columns(tour_pictures)}")
print("tour in parts (wall s, median of runs of their own):")
start_cpu = statistics.median(cpu_s[os.path.join(work, f"start-{i}")] for i in range(args.repeat))
print(f"  start-up and shut-down (one frame)          {start_wall:6.2f}   (CPU {start_cpu:.2f} s)")
print(f"  game without pictures (tour, no shots)      {logic_wall - start_wall:6.2f}   "
      f"(logic, sound, decoding pictures)")
print(f"  shots (rasterise, read back, encode)        {tour_wall - logic_wall:6.2f}")
print(f"    of which drawing the {len(shot_frames)} frames they read {draw_s:6.2f}   (their frame times, tour - no shots)")
if encode_s is not None:
    print(f"    PNG encodes ({shots} x BM_PhotoEncodeOnly)      {encode_s:6.2f}   (off the main thread where the runner can)")
    floor = logic_wall + draw_s + encode_s
    print(f"  floor = start-up + game without pictures + drawing the shot frames + encodes = {floor:.2f} s = "
          f"{tour_game / floor:.1f}x real time; the tour takes {tour_wall / floor:.2f}x its floor")
    print(f"    (the parts one after another; the runner encodes and writes shots while the game goes on,"
          f" so a tour can beat it: without the encodes {floor - encode_s:.2f} s)")
print()

print(f"{'script':10} {'game s':>7} {'wall s':>7} {'x real':>7}  {PICTURE_HEADER}")
for path in sorted(os.listdir(os.path.join(args.source, "tests/game/scripts"))):
    if not path.endswith(".vscript"):
        continue
    name = path[:-len(".vscript")]
    script = ["--script", os.path.join(args.source, "tests/game/scripts", path)]
    wall, game = median_run(script, os.path.join(work, name))
    figures = pictures(script, os.path.join(work, name + "-pictures"))
    print(f"{name:10} {game:7.2f} {wall:7.2f} {game / wall:7.1f}  {picture_columns(figures)}")
print()

if not args.no_window:
    res = window_frames.measure(velmora, window_frames.game_scripts(args.source), args.cores, work)
    window_frames.print_table(res, args.cores)
    print()
print(f"load average after: {' '.join(f'{v:.1f}' for v in os.getloadavg())}")
print(f"(runs kept in {work})")
