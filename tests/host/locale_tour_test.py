#!/usr/bin/python3
"""The tour plays the same under a decimal-comma locale as in the "C" locale.

  locale_tour_test.py RUNNER OUT_DIR [--java-host]

Plays the built-in tour headless (seed 7, language en, a 384x512 surface) with LC_ALL=C, then with
LC_ALL=de_DE.UTF-8 (and --verbose) on the runner's own path and, given --java-host, under
--java-host (whose JVM sets the C library's locale from the environment). Each trace must equal
the C run's line for line (Java call outcomes and resident memory aside) and every picture must
be byte-identical. The --verbose echo of the de_DE tour, and of a short script with numbers of
more than six digits, is then played back as a script: it must give the same trace and pictures
again, so echoed numbers replay exactly; the --java-host echo must be the runner's.
Exit 0 when all holds, 77 (skipped) when the de_DE.UTF-8 locale is not installed.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'game', 'scripts'))
import scriptcheck  # noqa: E402

LOCALE = "de_DE.UTF-8"
JAVA_OUTCOME = re.compile(r"^(\S+ java .*) -> (ok|missing)$")
RSS = re.compile(r"rss-kb=\d+")
ECHO = re.compile(r"^velmora: \d+\.\d{3} (.+)$")
# A cross build's tests run the runner through an emulator (ctest sets VELMORA_EMULATOR).
EMULATOR = shlex.split(os.environ.get("VELMORA_EMULATOR", ""))


def locale_installed():
    r = subprocess.run(["locale", "-a"], capture_output=True, text=True)
    names = {n.strip().lower().replace("utf-8", "utf8") for n in r.stdout.split()}
    return "de_de.utf8" in names


def play(runner, out, locale, extra):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    env = dict(os.environ, LC_ALL=locale, LANG=locale)
    env.pop("LANGUAGE", None)
    # A quarter of the default surface: the same game, a quarter of the pixels to draw.
    args = [*EMULATOR, runner, "--headless", "--seed", "7", "--language", "en", "--surface", "384x512",
            "--trace", os.path.join(out, "trace.txt"),
            "--shots", out, "--writable", os.path.join(out, "data")] + extra
    r = subprocess.run(args, capture_output=True, text=True, env=env)
    if r.returncode != 0:
        print("FAILED: LC_ALL=%s %s exited %d\n%s" % (locale, " ".join(args), r.returncode, r.stderr))
        return None, None
    with open(os.path.join(out, "trace.txt"), encoding="utf-8") as f:
        return [RSS.sub("rss-kb=*", JAVA_OUTCOME.sub(r"\1 -> *", l)) for l in f.read().splitlines()], r.stderr


def replay_echo(runner, out_dir, name, stderr, ref_dir, ref):
    """Plays what --verbose echoed as a script; it must give `ref` again."""
    echoed = [m.group(1) for m in map(ECHO.match, stderr.splitlines()) if m]
    if not echoed:
        return ["%s: --verbose echoed no commands" % name]
    script = os.path.join(out_dir, name + "-echoed.vscript")
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(echoed) + "\n")
    d = os.path.join(out_dir, name + "-echo-replay")
    lines, _ = play(runner, d, LOCALE, ["--script", script])
    if lines is None:
        return ["%s: the echoed script did not play" % name]
    return scriptcheck.compare_runs("%s: the echo of %d commands, replayed" % (name, len(echoed)), ref, ref_dir, lines, d)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    runner, out_dir, java_host = argv[1], argv[2], "--java-host" in argv[3:]
    if not locale_installed():
        print("SKIPPED: the %s locale is not installed (scripts/setup makes it: localedef -i de_DE -f UTF-8 %s)"
              % (LOCALE, LOCALE))
        return 77
    c_dir = os.path.join(out_dir, "C")
    ref, _ = play(runner, c_dir, "C", [])
    if not ref or not any(f.endswith(".png") for f in os.listdir(c_dir)):
        print("FAILED: the C-locale tour gave no trace or no pictures")
        return 1
    failures = []
    runs = [("runner", ["--verbose"])] + ([("java-host", ["--java-host", "--verbose"])] if java_host else [])
    echoes = {}
    for name, extra in runs:
        d = os.path.join(out_dir, name)
        lines, err = play(runner, d, LOCALE, extra)
        if lines is None:
            failures.append("%s: the run failed" % name)
            continue
        failures += scriptcheck.compare_runs("%s under %s" % (name, LOCALE), ref, c_dir, lines, d)
        # The commands only: under --java-host the game's clock runs inside the library.
        echoes[name] = [m.group(1) for m in map(ECHO.match, err.splitlines()) if m]
        if name != "runner" and echoes[name] != echoes["runner"]:
            failures.append("%s: the --verbose echo differs from the runner's (%d and %d commands)"
                            % (name, len(echoes[name]), len(echoes["runner"])))
        if name == "runner":
            failures += replay_echo(runner, out_dir, "tour", err, c_dir, ref)
    # Numbers that six significant digits would change: a wait of 15.5000004 frames (16, where
    # "0.258333" gives 15), 60,000.49998 frames (60,000, where "1000.01" gives 60,001).
    script = os.path.join(out_dir, "long-numbers.vscript")
    with open(script, "w", encoding="utf-8") as f:
        f.write("wait 0.25833334\nstats\ntap 383.33334 500.5\nwait 1000.008333\nstats\n")
    d = os.path.join(out_dir, "long-numbers")
    lines, err = play(runner, d, LOCALE, ["--verbose", "--script", script])
    if lines is None:
        failures.append("long-numbers: the run failed")
    else:
        stats = [l.split(" ")[0] for l in lines if " stats " in l]
        if stats != ["0.267", "1000.283"]:
            failures.append("long-numbers: stats at %s, not at 0.267 and 1000.283" % stats)
        failures += replay_echo(runner, out_dir, "long-numbers", err, d, lines)
    return scriptcheck.verdict(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
