#!/usr/bin/python3
"""The built-in tour on the runner's own path against --java-host, side by side.

usage: java_host_report.py VELMORA [--runs N] [--every-frame] [--work DIR]

Plays the tour headless at 768x1024 with seed 7, N times each way (default 5), the two ways
alternating so that both see the same load: the runner's own engine, then the game library
inside an embedded JVM (--java-host). Reports the median wall time and the largest resident
set of each way, their ratio (budget: --java-host within 2x of the runner's path), and whether
every picture is byte-identical between the two. --every-frame adds a --java-host
--draw-every-frame run for comparison. Pin it to the cores to measure on, e.g.
`taskset -c 0-3 /usr/bin/python3 bench/java_host_report.py build/host/velmora`; the report says how many
cores the process may use and the load when it started.
"""
import argparse
import filecmp
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RATIO_BUDGET = 2.0

ap = argparse.ArgumentParser()
ap.add_argument("velmora")
ap.add_argument("--runs", type=int, default=5)
ap.add_argument("--every-frame", action="store_true")
ap.add_argument("--work", default=None)
args = ap.parse_args()
work = args.work or tempfile.mkdtemp(prefix="velmora-java-host-")


def play(name, extra):
    out = os.path.join(work, name)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(os.path.join(out, "data"))
    cmd = [args.velmora, "--headless", "--seed", "7", "--writable", os.path.join(out, "data"), "--shots", out,
           "--trace", os.path.join(out, "trace.txt")] + extra
    # The child's own resident peak: a fresh process per run, read with wait4.
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    stderr = proc.stderr.read()
    proc.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit("%s exited %d:\n%s" % (" ".join(cmd), code, stderr))
    summary = [l for l in stderr.splitlines() if l.startswith("velmora: played")]
    return wall, usage.ru_maxrss, out, summary[-1] if summary else "(no summary)"


ways = [("runner", []), ("java-host", ["--java-host"])]
if args.every_frame:
    ways.append(("java-host every frame", ["--java-host", "--draw-every-frame"]))
results = {name: [] for name, _ in ways}
folders, summaries = {}, {}
for i in range(args.runs):
    for name, extra in ways:
        wall, rss, out, summary = play(name.replace(" ", "-"), extra)
        results[name].append((wall, rss))
        folders[name], summaries[name] = out, summary

print("cores usable: %d, load at start: %.1f, runs per way: %d" %
      (len(os.sched_getaffinity(0)), os.getloadavg()[0], args.runs))
base = statistics.median(w for w, _ in results["runner"])
for name, _ in ways:
    walls = [w for w, _ in results[name]]
    med = statistics.median(walls)
    peak = max(r for _, r in results[name]) / 1024.0
    mark = ""
    if name == "java-host" and med > RATIO_BUDGET * base:
        mark = "  OVER BUDGET (%.1fx)" % RATIO_BUDGET
    print("%-22s median %6.2f s (min %.2f, max %.2f), %.2fx the runner's, peak RSS %.0f MiB%s" %
          (name, med, min(walls), max(walls), med / base, peak, mark))
    print("%-22s %s" % ("", summaries[name]))

pictures = sorted(f for f in os.listdir(folders["runner"]) if f.endswith(".png"))
different = [p for p in pictures
             if not os.path.exists(os.path.join(folders["java-host"], p))
             or not filecmp.cmp(os.path.join(folders["runner"], p), os.path.join(folders["java-host"], p), False)]
print("pictures: %d, byte-identical between the runner and --java-host: %s" %
      (len(pictures), "all" if not different else "NOT " + ", ".join(different)))
