#!/usr/bin/python3
"""The performance report, side by side in one run on the cores it is pinned to.

usage: perf_report.py VELMORA SOURCE_TREE [--cores 0-3] [--render-bench PATH] [--no-window] [--work DIR]
                      [--repeat N]

Everything runs pinned with taskset to --cores (llvmpipe with as many threads), seed 1, 768x1024:
  * the tour (the built-in demo, headless): wall time, real-time factor (game s / wall s) and
    peak resident memory (the child's ru_maxrss);
  * the tour split into parts, each measured by a run of its own: start-up and shut-down (a
    script of one frame; wall and CPU time of all its threads), the game without pictures (the
    tour with its `shot` lines left out: game logic, sound, decoding pictures; no frame is
    drawn), and the shots (the difference: drawing the frames the shots read, reading them back,
    encoding the PNGs); with --render-bench also the PNG encode of one 768x1024 picture
    (BM_PhotoEncodeOnly/writer:1/threads:0, the runner's writer on the CPUs it may use) times the
    tour's shots. The floor is the sum of the parts a run cannot do without, each measured:
    start-up, the game without pictures, drawing the frames the shots read (those frames'
    --frame-times in the tour minus the same frames in the run without shots: rasterising, first
    uploads of pictures, shader variants) and the encodes, one after another; the tour's wall
    time is shown against it (the runner encodes and writes shots on a thread of its own while
    the game goes on, so the tour can come in under it); then the tour's CPU bound: its CPU
    seconds (all threads: the child's ru_utime + ru_stime, median of the runs) over the cores,
    the least wall time any run of that work on these cores can take, and the most x real time
    that allows;
  * each game script's real-time factor (tests/game/scripts/*.vscript, headless), and for the
    tour and each script the pictures from one more run with --verbose: decodes, distinct
    pictures, decode seconds (summed over the threads that decoded), of them decoded ahead of
    use, the drawing thread's wait for them and its whole share of picture time (its own decodes
    and the waits), and whether the textures in use and the reserve stayed within the cache's budget
    (64,000,000 bytes; none given up). Within the budget decodes equal distinct pictures;
  * after that table, each script against its floor and its CPU bound, one line a script, the
    same parts as the tour's: shots (its `shot` lines), start (the one-frame run above), no pics
    (the script without its `shot` lines, less start-up: logic, sound, decoding; no frame drawn,
    but a photo the game takes and saves still encodes), draw (the frames the shots read: their
    --frame-times minus the same frames in the run without shots), encode (shots x
    BM_PhotoEncodeOnly; `-` without --render-bench, and so are the next three), floor (start +
    no pics + draw + encode), x floor (game s / floor), run/floor (its wall s / floor); CPU s
    (median of its runs, all threads), bound s (CPU s / cores), x bound (game s / bound s), and
    in plain words whether 150x real time is within that bound on these cores (if not, no
    scheduling of the same work on these cores reaches it: the work itself must shrink) and the
    CPU seconds 150x allows the script on them (game s / 150 x cores);
  * the window's p50/p99 frame times per script (bench/window_frames.py: a real window under
    Xvfb), unless --no-window.
Each headless figure is the median of 3 runs (--repeat), the encode the median of as many
repetitions. The machine may be shared: note its load average (printed before and after) with the
figures.
"""
import argparse
import json
import math
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_frames  # noqa: E402

SCRIPT_GOAL = 150.0  # x real time, every game script's goal
COMMAND_LINE = re.compile(r"^velmora: ([0-9]+\.[0-9]{3}) (.*)$")
PICTURES_LINE = re.compile(r"^velmora: pictures: (\d+) decoded \((\d+) distinct\) in ([0-9.]+) ms, (\d+) of them ahead "
                           r"of use \(([0-9.]+) ms waited for(?:; ([0-9.]+) ms on the drawing thread)?\).*; "
                           r"(\d+) given up for the budget of (\d+) bytes, peak (\d+) bytes$")


# The floor and the CPU bound, from figures already measured (tests/bench/perf_report_test.py).

def is_shot(line):
    return line.split()[:1] == ["shot"]


def without_shots(lines):
    """A script's lines without its `shot` commands; everything else, comments included, kept."""
    return [line for line in lines if not is_shot(line)]


def shot_times(echoed):
    """The game times of the frames the shots read, from the runner's --verbose echo ((time, command)
    pairs): a shot reads the frame that ended at its game time."""
    return sorted({t for t, c in echoed if is_shot(c)})


def read_frame_times(path):
    """A --frame-times file: {game time as written: wall ms of the frame that ended then}."""
    with open(path) as f:
        return {t: float(ms) for t, ms in (line.split() for line in f if line.strip())}


def draw_seconds(with_shots, without, times):
    """Wall seconds of drawing the frames the shots read: for each pair of runs (--frame-times dicts
    of a run with its shots and one without), those frames' times in the first minus the same frames
    in the second, never below 0; the median over the pairs."""
    diffs = [max(0.0, sum(a.get(t, 0.0) for t in times) - sum(b.get(t, 0.0) for t in times)) / 1000.0
             for a, b in zip(with_shots, without)]
    return statistics.median(diffs) if diffs else 0.0


@dataclass
class Floor:
    """The least wall time of a run, as parts measured apart and added one after another: start-up
    (a run of one frame), the game without pictures (the run without its `shot` lines, less
    start-up), drawing the frames the shots read, the PNG encodes (None: not measured). Seconds."""
    start: float
    no_shots: float  # the whole run without its shots: start-up and the game without pictures
    draw: float
    encodes: float | None

    @property
    def game(self):
        return self.no_shots - self.start

    @property
    def without_encodes(self):
        return self.no_shots + self.draw

    @property
    def total(self):
        return None if self.encodes is None else self.without_encodes + self.encodes


@dataclass
class CpuBound:
    """A run's CPU seconds (all its threads) spread over the cores it may use: no run doing the same
    work on those cores takes less wall time."""
    cpu: float
    cores: int

    @property
    def wall(self):
        return self.cpu / self.cores

    def factor(self, game_s):
        """The most x real time the bound allows a run of game_s game seconds."""
        return game_s / self.wall if self.wall > 0 else math.inf

    def allows(self, game_s, goal):
        return self.factor(game_s) >= goal

    def budget(self, game_s, goal):
        """The most CPU seconds a run of game_s game seconds may take on these cores to reach goal."""
        return game_s / goal * self.cores


FLOOR_HEADER = (f"{'script':10} {'shots':>5} {'start':>6} {'no pics':>7} {'draw':>6} {'encode':>6} {'floor':>6} "
                f"{'x floor':>7} {'run/floor':>9} {'CPU s':>6} {'bound s':>7} {'x bound':>7}  goal")


def floor_row(name, game_s, wall_s, shots, floor, bound, goal=SCRIPT_GOAL):
    """One script's line under FLOOR_HEADER: its parts, floor and CPU bound, and whether the goal
    is within the bound."""
    total = floor.total
    if total is not None and total > 0:
        measured = f"{floor.encodes:6.2f} {total:6.2f} {game_s / total:7.1f} {wall_s / total:9.2f}"
    else:
        measured = f"{'-':>6} {'-':>6} {'-':>7} {'-':>9}"
    verdict = (f"{goal:.0f}x is within the CPU bound" if bound.allows(game_s, goal)
               else f"{goal:.0f}x is beyond the CPU bound on {bound.cores} cores")
    verdict += f" (it allows {bound.budget(game_s, goal):.2f} CPU s)"
    return (f"{name:10} {shots:5d} {floor.start:6.2f} {floor.game:7.2f} {floor.draw:6.2f} {measured} "
            f"{bound.cpu:6.2f} {bound.wall:7.2f} {bound.factor(game_s):7.1f}  {verdict}")


# Running the runner.

@dataclass
class Runs:
    """Runs of one script, each in a folder of its own: medians, and each run's frame times."""
    wall: float
    game: float
    cpu: float
    frames: list


class Runner:
    def __init__(self, velmora, cores, repeat):
        self.velmora = velmora
        self.cores = cores
        self.repeat = repeat
        self.env = dict(os.environ, SDL_AUDIODRIVER="dummy", LP_NUM_THREADS=str(window_frames.cpu_count(cores)))

    def run(self, extra, d):
        """One headless run: wall seconds, game seconds (from --frame-times), CPU seconds of all its
        threads (the child's ru_utime + ru_stime), stderr."""
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(os.path.join(d, "shots"))
        ft = os.path.join(d, "frame-times.txt")
        cmd = ["taskset", "-c", self.cores, self.velmora, "--headless", "--seed", "1", "--language", "en",
               "--writable", os.path.join(d, "data"), "--shots", os.path.join(d, "shots"), "--frame-times", ft] + extra
        t0 = time.monotonic()
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        p = subprocess.Popen(cmd, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        _, err = p.communicate()
        wall = time.monotonic() - t0
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
        if p.returncode != 0:
            sys.exit(f"{' '.join(cmd)} exits {p.returncode}:\n{err[-2000:]}")
        with open(ft) as f:
            lines = f.read().splitlines()
        game = float(lines[-1].split()[0]) if lines else 0.0
        return wall, game, cpu, err

    def median(self, extra, d):
        """--repeat runs in folders d-0, d-1, ...: median wall and CPU seconds."""
        walls, cpus, frames, game = [], [], [], 0.0
        for i in range(self.repeat):
            wall, game, cpu, _ = self.run(extra, f"{d}-{i}")
            walls.append(wall)
            cpus.append(cpu)
            frames.append(read_frame_times(os.path.join(f"{d}-{i}", "frame-times.txt")))
        return Runs(statistics.median(walls), game, statistics.median(cpus), frames)

    def floor(self, lines, runs, d, start_s, shot_frames, encode_one):
        """The floor of the script `lines`, whose runs with its shots are `runs` (folders d-0, ...):
        the script without its shot lines played in d-no-shots-0, ..., the frames the shots read
        (shot_frames) compared, and the encodes at encode_one seconds a shot (None: not measured)."""
        bare = write(f"{d}-no-shots.vscript", without_shots(lines))
        bare_runs = self.median(["--script", bare], f"{d}-no-shots")
        shots = sum(1 for line in lines if is_shot(line))
        return Floor(start_s, bare_runs.wall, draw_seconds(runs.frames, bare_runs.frames, shot_frames),
                     None if encode_one is None else encode_one * shots)

    def pictures(self, extra, d):
        """One run with --verbose: its picture figures (a dict, or None when the runner prints none)
        and the commands it echoed, as (game time, command) pairs."""
        _, _, _, err = self.run(extra + ["--verbose"], d)
        lines = err.splitlines()
        echoed = [m.groups() for m in map(COMMAND_LINE.match, lines) if m]
        for line in lines:
            m = PICTURES_LINE.match(line)
            if m:
                v = m.groups()
                return {"decodes": int(v[0]), "distinct": int(v[1]), "seconds": float(v[2]) / 1000,
                        "ahead": int(v[3]), "waited": float(v[4]) / 1000,
                        "main": float(v[5]) / 1000 if v[5] else float(v[2]) / 1000, "dropped": int(v[6]),
                        "budget": int(v[7]), "peak": int(v[8])}, echoed
        return None, echoed


PICTURE_HEADER = (f"{'decodes':>7} {'distinct':>8} {'decode s':>8} {'ahead':>5} {'wait s':>6} {'main s':>6} "
                  f"{'in budget':>9}")


def picture_columns(p):
    if not p:
        return "(no picture figures)"
    within = "yes" if p["dropped"] == 0 else f"no ({p['dropped']} given up)"
    return (f"{p['decodes']:7} {p['distinct']:8} {p['seconds']:8.3f} {p['ahead']:5} {p['waited']:6.3f} "
            f"{p['main']:6.3f} {within:>9}")


def write(path, lines):
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


def encode_seconds(render_bench, cores, env, work, repeat):
    """Wall seconds of one 768x1024 PNG encode by the runner's writer on the CPUs it may use
    (BM_PhotoEncodeOnly/writer:1/threads:0, median of `repeat` repetitions), or None when the
    benchmark gives none."""
    out = os.path.join(work, "encode.json")
    subprocess.run(["taskset", "-c", cores, render_bench, "--benchmark_filter=BM_PhotoEncodeOnly/writer:1/threads:0/",
                    f"--benchmark_repetitions={repeat}", f"--benchmark_out={out}", "--benchmark_out_format=json"],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    with open(out) as f:
        rows = [b for b in json.load(f)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    if not rows:
        return None
    units = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return statistics.median(b["real_time"] * units[b["time_unit"]] for b in rows)


def main():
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
    runner = Runner(velmora, args.cores, args.repeat)

    print(f"velmora performance report: taskset -c {args.cores} ({ncores} cores), LP_NUM_THREADS={ncores}")
    print(f"load average before: {' '.join(f'{v:.1f}' for v in os.getloadavg())}")
    print()

    # The tour's commands, as the runner echoes them with --verbose.
    _, _, _, err = runner.run(["--verbose"], os.path.join(work, "tour-echo"))
    echoed = [m.groups() for m in map(COMMAND_LINE.match, err.splitlines()) if m]
    tour = [c for _, c in echoed]
    tour_script = write(os.path.join(work, "tour.vscript"), tour)
    shots = sum(1 for c in tour if is_shot(c))
    shot_frames = shot_times(echoed)
    one_frame = write(os.path.join(work, "one-frame.vscript"), ["wait 0.016667"])

    # Peak RSS of the tour alone: a fresh child process tree measured with wait4.
    p = subprocess.Popen(["taskset", "-c", args.cores, velmora, "--headless", "--seed", "1", "--language", "en",
                          "--writable", os.path.join(work, "rss-data"), "--shots", os.path.join(work, "rss-shots"),
                          "--script", tour_script], env=runner.env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    tour_rss_kb = usage.ru_maxrss

    tour_runs = runner.median(["--script", tour_script], os.path.join(work, "tour"))
    start_runs = runner.median(["--script", one_frame], os.path.join(work, "start"))
    encode_one = None
    if args.render_bench:
        encode_one = encode_seconds(args.render_bench, args.cores, runner.env, work, args.repeat)
    tour_floor = runner.floor(tour, tour_runs, os.path.join(work, "tour"), start_runs.wall, shot_frames, encode_one)
    tour_wall, tour_game = tour_runs.wall, tour_runs.game

    tour_pictures, _ = runner.pictures(["--script", tour_script], os.path.join(work, "tour-pictures"))
    print(f"tour: {tour_game:.2f} game s in {tour_wall:.2f} wall s = {tour_game / tour_wall:.1f}x real time; "
          f"peak RSS {tour_rss_kb / 1024:.1f} MiB; {shots} shots")
    print(f"tour pictures: {PICTURE_HEADER}")
    print(f"               {picture_columns(tour_pictures)}")
    print("tour in parts (wall s, median of runs of their own):")
    print(f"  start-up and shut-down (one frame)          {tour_floor.start:6.2f}   (CPU {start_runs.cpu:.2f} s)")
    print(f"  game without pictures (tour, no shots)      {tour_floor.game:6.2f}   "
          f"(logic, sound, decoding pictures)")
    print(f"  shots (rasterise, read back, encode)        {tour_wall - tour_floor.no_shots:6.2f}")
    print(f"    of which drawing the {len(shot_frames)} frames they read {tour_floor.draw:6.2f}   "
          f"(their frame times, tour - no shots)")
    if tour_floor.total is not None:
        print(f"    PNG encodes ({shots} x BM_PhotoEncodeOnly)      {tour_floor.encodes:6.2f}   "
              f"(off the main thread where the runner can)")
        print(f"  floor = start-up + game without pictures + drawing the shot frames + encodes = "
              f"{tour_floor.total:.2f} s = {tour_game / tour_floor.total:.1f}x real time; the tour takes "
              f"{tour_wall / tour_floor.total:.2f}x its floor")
        print(f"    (the parts one after another; the runner encodes and writes shots while the game goes on,"
              f" so a tour can beat it: without the encodes {tour_floor.without_encodes:.2f} s)")
    tour_bound = CpuBound(tour_runs.cpu, ncores)
    print(f"  CPU bound = the tour's {tour_bound.cpu:.2f} CPU s (all threads) / {ncores} cores = "
          f"{tour_bound.wall:.2f} s = {tour_bound.factor(tour_game):.1f}x real time at most")
    print()

    print(f"{'script':10} {'game s':>7} {'wall s':>7} {'x real':>7}  {PICTURE_HEADER}")
    floors = []
    for name, path in window_frames.game_scripts(args.source).items():
        script = ["--script", path]
        runs = runner.median(script, os.path.join(work, name))
        figures, echoed = runner.pictures(script, os.path.join(work, name + "-pictures"))
        print(f"{name:10} {runs.game:7.2f} {runs.wall:7.2f} {runs.game / runs.wall:7.1f}  {picture_columns(figures)}",
              flush=True)
        with open(path) as f:
            lines = f.read().splitlines()
        floor = runner.floor(lines, runs, os.path.join(work, name), start_runs.wall, shot_times(echoed), encode_one)
        floors.append(floor_row(name, runs.game, runs.wall, sum(1 for line in lines if is_shot(line)), floor,
                                CpuBound(runs.cpu, ncores)))
    print()
    print(f"scripts against their floor and CPU bound (wall s, medians; the goal {SCRIPT_GOAL:.0f}x real time):")
    print("  floor = start + no pics (the script without its shot lines, less start-up; a photo the game saves still")
    print("          encodes) + draw (the frames the shots read) + encode (shots x BM_PhotoEncodeOnly, --render-bench)")
    print(f"  bound = CPU s (all threads) / {ncores} cores: no run of that work on these cores takes less wall time;"
          f" x bound = game s / bound s")
    print(FLOOR_HEADER)
    for row in floors:
        print(row)
    print()

    if not args.no_window:
        res = window_frames.measure(velmora, window_frames.game_scripts(args.source), args.cores, work)
        window_frames.print_table(res, args.cores)
        print()
    print(f"load average after: {' '.join(f'{v:.1f}' for v in os.getloadavg())}")
    print(f"(runs kept in {work})")


if __name__ == "__main__":
    main()
