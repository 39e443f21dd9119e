#!/usr/bin/python3
"""The window's frame times per level: p50/p99 wall milliseconds of every frame.

usage: window_frames.py VELMORA SOURCE_TREE [--cores 0-3] [--work DIR] [--scripts a,b] [--assets DIR]

Plays each game script (SOURCE_TREE/tests/game/scripts/*.vscript; menus, panel, spa, makeup,
dressup) in a real window under a virtual X server (`xvfb-run -a -s "-screen 0 1024x768x24"`),
the runner and the X server both pinned with taskset to --cores (llvmpipe with as many threads:
a machine of that many cores, display server included, so that load on the other cores of a
shared machine does not hold up the server's side of each swap), with --frame-times, and reports
per script: frames, p50, p99 and the largest frame time, and the share of frames over 16.7 ms
(the window's 60 frames a second). A frame's time is what the runner measures: its events, the
engine's frame (scripts, actions, drawing) and the swap, without the wait for the next 1/60 s.
The first frame (start-up: the first screen's pictures) is reported apart.

Also usable as a module: measure(velmora, scripts, cores, work) -> {name: summary dict}.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

BUDGET_MS = 1000.0 / 60.0


def percentile(values, p):
    """Nearest-rank percentile of a non-empty list."""
    v = sorted(values)
    k = max(0, min(len(v) - 1, int(-(-p * len(v) // 100)) - 1))
    return v[k]


def cpu_count(cores):
    n = 0
    for part in cores.split(","):
        a, _, b = part.partition("-")
        n += int(b) - int(a) + 1 if b else 1
    return n


def measure(velmora, scripts, cores, work, assets=None):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", LP_NUM_THREADS=str(cpu_count(cores)))
    env.pop("SDL_VIDEODRIVER", None)
    out = {}
    for name, path in scripts.items():
        d = os.path.join(work, "window-" + name)
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(os.path.join(d, "shots"))
        times = os.path.join(d, "frame-times.txt")
        cmd = ["taskset", "-c", cores, "xvfb-run", "-a", "-s", "-screen 0 1024x768x24", velmora, "--script", path,
               "--frame-times", times, "--shots", os.path.join(d, "shots"), "--writable", os.path.join(d, "data"),
               "--seed", "1", "--language", "en"] + (["--assets", assets] if assets else [])
        r = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            sys.exit(f"{' '.join(cmd)} exits {r.returncode}:\n{r.stderr[-2000:]}")
        with open(times) as f:
            ms = [float(line.split()[1]) for line in f if line.strip()]
        rest = ms[1:] or ms
        out[name] = {
            "frames": len(ms),
            "first": ms[0],
            "p50": percentile(rest, 50),
            "p99": percentile(rest, 99),
            "max": max(rest),
            "over": sum(1 for v in rest if v > BUDGET_MS) / len(rest),
        }
    return out


def game_scripts(source, only=None):
    found = {}
    for path in sorted(glob.glob(os.path.join(source, "tests/game/scripts/*.vscript"))):
        name = os.path.splitext(os.path.basename(path))[0]
        if not only or name in only:
            found[name] = path
    return found


def print_table(results, cores):
    print(f"window frames: 768x1024 surface in a window under Xvfb (1024x768x24), runner and server on taskset -c {cores}, "
          f"LP_NUM_THREADS={cpu_count(cores)}")
    print(f"{'script':10} {'frames':>7} {'first ms':>9} {'p50 ms':>7} {'p99 ms':>7} {'max ms':>7} {'> 16.7 ms':>10}")
    for name, s in results.items():
        mark = "" if s["p99"] <= BUDGET_MS else "  (p99 over 16.7)"
        print(f"{name:10} {s['frames']:7d} {s['first']:9.1f} {s['p50']:7.1f} {s['p99']:7.1f} {s['max']:7.1f} "
              f"{100 * s['over']:9.1f}%{mark}")


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("velmora")
    ap.add_argument("source")
    ap.add_argument("--cores", default="0-3")
    ap.add_argument("--work")
    ap.add_argument("--scripts", help="comma-separated script names (default: all)")
    ap.add_argument("--assets")
    args = ap.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="velmora-window-")
    os.makedirs(work, exist_ok=True)
    only = set(args.scripts.split(",")) if args.scripts else None
    res = measure(os.path.abspath(args.velmora), game_scripts(args.source, only), args.cores, work, args.assets)
    print_table(res, args.cores)
    print(f"(runs kept in {work}; load average before/after: see uptime)")
