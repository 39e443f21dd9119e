#!/usr/bin/python3
"""The runner's --java-host as a program: what it costs, what it reports, what it needs.

  check_java_host_run.py memory RUNNER OUT_DIR
      An idle main screen under --java-host --draw-every-frame (600 frames drawn on a 384x512
      surface): resident memory between the stats line at 2 s and the one at 12 s grows by less
      than 32 MiB. Frames the renderer drew but nobody finished pile up in the driver
      (about 140 MiB over these frames).
  check_java_host_run.py summary RUNNER OUT_DIR
      The summary line counts the game seconds of the library's engine, and a run that draws
      only the frames a shot reads gives the pictures of one that draws every frame.
  check_java_host_run.py without-jdk RUNNER OUT_DIR
      The runner neither links libjvm nor carries a run path into a JDK; with every JDK hidden
      from its lookup (JAVA_HOME and VELMORA_JVM_DIRS pointing nowhere) a headless run plays
      and --java-host exits 2 naming what it looked for.
Exit code 0 when all holds.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "game", "scripts"))
import scriptcheck  # noqa: E402

STATS_RSS = re.compile(r"^(\d+\.\d+) stats .* rss-kb=(\d+)$")
SUMMARY = re.compile(r"velmora: played (\d+\.\d+) game s in [\d.]+ wall s: (\d+) frames?, (\d+) pictures?")


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def run(args, env=None):
    full = dict(os.environ)
    full.update(env or {})
    return subprocess.run(args, capture_output=True, text=True, env=full)


# A cross build's tests run the runner through an emulator (ctest sets VELMORA_EMULATOR).
EMULATOR = shlex.split(os.environ.get("VELMORA_EMULATOR", ""))


def base_args(runner, out, script):
    return [*EMULATOR, runner, "--headless", "--seed", "1", "--language", "en", "--writable", fresh(os.path.join(out, "data")),
            "--script", script]


def check_memory(runner, out, failures):
    script = write(os.path.join(out, "idle.vscript"), "wait 2\nstats\nwait 10\nstats\n")
    trace = os.path.join(out, "trace.txt")
    # Under AddressSanitizer freed memory waits in a quarantine of up to 256 MiB, which would
    # read as growth here.
    asan = os.environ.get("ASAN_OPTIONS", "")
    r = run(base_args(runner, out, script) + ["--java-host", "--draw-every-frame", "--surface", "384x512",
                                              "--trace", trace],
            {"ASAN_OPTIONS": (asan + ":" if asan else "") + "quarantine_size_mb=0"})
    if r.returncode != 0:
        failures.append("the run exited %d:\n%s" % (r.returncode, r.stderr))
        return
    with open(trace, encoding="utf-8") as f:
        rss = [(float(m.group(1)), int(m.group(2))) for m in map(STATS_RSS.match, f.read().splitlines()) if m]
    if [t for t, _ in rss] != [2.0, 12.0]:
        failures.append("expected stats lines at 2 s and 12 s, got %s" % rss)
        return
    growth_kb = rss[1][1] - rss[0][1]
    print("resident memory %d KiB at 2 s, %d KiB at 12 s (600 frames drawn): %+d KiB" %
          (rss[0][1], rss[1][1], growth_kb))
    if growth_kb >= 32 * 1024:
        failures.append("resident memory grew by %d KiB over 600 drawn frames" % growth_kb)


def check_summary(runner, out, failures):
    script = write(os.path.join(out, "short.vscript"),
                   "wait 1.5\nshot a.png\ntap 385 195\nwait 0.5\nbackground\nwait 1\nforeground\nwait 0.25\n"
                   "shot b.png\n")
    pictures = {}
    for mode, extra in (("switch", []), ("every", ["--draw-every-frame"])):
        shots = fresh(os.path.join(out, mode))
        r = run(base_args(runner, out, script) + ["--java-host", "--shots", shots] + extra)
        m = SUMMARY.search(r.stderr)
        if r.returncode != 0 or not m:
            failures.append("%s: exit %d, no summary:\n%s" % (mode, r.returncode, r.stderr))
            continue
        # 1.5 + one tap frame + 0.5 + 1 (frames in the background move no game time) + 0.25.
        if m.group(1) != "2.267" or m.group(2) != "196" or m.group(3) != "2":
            failures.append("%s: summary %r, expected 2.267 game s, 196 frames, 2 pictures" % (mode, m.group(0)))
        print("%s: %s" % (mode, m.group(0)))
        pictures[mode] = {}
        for name in ("a.png", "b.png"):
            path = os.path.join(shots, name)
            pictures[mode][name] = open(path, "rb").read() if os.path.exists(path) else None
    if len(pictures) == 2:
        for name in ("a.png", "b.png"):
            if pictures["switch"][name] is None or pictures["switch"][name] != pictures["every"][name]:
                failures.append("picture %s differs between drawing only read frames and every frame" % name)


def check_without_jdk(runner, out, failures):
    dynamic = run(["readelf", "-d", runner])
    if dynamic.returncode != 0:
        failures.append("readelf failed: " + dynamic.stderr)
    for line in dynamic.stdout.splitlines():
        if "NEEDED" in line and "libjvm" in line:
            failures.append("the runner links libjvm: " + line.strip())
        if ("RUNPATH" in line or "RPATH" in line) and ("jvm" in line or "jdk" in line):
            failures.append("the runner's run path points into a JDK: " + line.strip())
    nowhere = os.path.join(out, "no-jdk-here")
    hidden = {"JAVA_HOME": nowhere, "VELMORA_JVM_DIRS": nowhere}
    script = write(os.path.join(out, "tiny.vscript"), "wait 0.5\nstats\n")
    r = run(base_args(runner, out, script), hidden)
    if r.returncode != 0:
        failures.append("headless without a JDK: exit %d\n%s" % (r.returncode, r.stderr))
    r = run(base_args(runner, out, script) + ["--java-host"], hidden)
    if r.returncode != 2 or "no Java VM found" not in r.stderr or nowhere not in r.stderr:
        failures.append("--java-host without a JDK: exit %d, %r" % (r.returncode, r.stderr))
    else:
        print("--java-host without a JDK: " + r.stderr.strip().splitlines()[-1])


def main(argv):
    checks = {"memory": check_memory, "summary": check_summary, "without-jdk": check_without_jdk}
    if len(argv) != 4 or argv[1] not in checks:
        sys.stderr.write(__doc__)
        return 2
    out = fresh(argv[3])
    failures = []
    checks[argv[1]](argv[2], out, failures)
    return scriptcheck.verdict(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
