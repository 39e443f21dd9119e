#!/usr/bin/python3
"""The game played through libvelmora.so in an embedded JVM (--java-host) gives the same trace
and the same pictures as the runner's own engine.

  check_java_host.py RUNNER OUT_DIR [SCRIPT ...]

Plays the built-in tour and each SCRIPT twice, headless with seed 1: once as usual, once with
--java-host. The traces must be equal line for line except for two things that differ by
design: the outcome of Java calls (`-> missing` without a JVM, `-> ok` with the host classes;
under --java-host every one must be `-> ok`) and the resident memory of the stats line. Every
picture must be byte-identical. --java-host without --headless must be refused (exit 2).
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

JAVA_OUTCOME = re.compile(r"^(\S+ java .*) -> (ok|missing)$")
RSS = re.compile(r"rss-kb=\d+")
# A cross build's tests run the runner through an emulator (ctest sets VELMORA_EMULATOR).
EMULATOR = shlex.split(os.environ.get("VELMORA_EMULATOR", ""))


def play(runner, out, script, java_host):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    args = [*EMULATOR, runner, "--headless", "--seed", "1", "--trace", os.path.join(out, "trace.txt"), "--shots", out,
            "--writable", os.path.join(out, "data"), "--language", "en"]
    if script:
        args += ["--script", script]
    if java_host:
        args.append("--java-host")
    r = subprocess.run(args, capture_output=True, text=True)
    if r.returncode != 0:
        print("FAILED: %s exited %d\n%s" % (" ".join(args), r.returncode, r.stderr))
        return None
    with open(os.path.join(out, "trace.txt"), encoding="utf-8") as f:
        return f.read().splitlines()


def normalise(lines, failures, label, java_host):
    out = []
    for i, line in enumerate(lines, 1):
        m = JAVA_OUTCOME.match(line)
        if m:
            if java_host and m.group(2) != "ok":
                failures.append("%s: line %d: a Java call did not reach the host classes: %s" % (label, i, line))
            line = m.group(1) + " -> *"
        out.append(RSS.sub("rss-kb=*", line))
    return out


def compare(runner, out_dir, script):
    name = os.path.splitext(os.path.basename(script))[0] if script else "tour"
    own_dir, java_dir = os.path.join(out_dir, name, "own"), os.path.join(out_dir, name, "java")
    own = play(runner, own_dir, script, False)
    java = play(runner, java_dir, script, True)
    if own is None or java is None:
        return ["%s: a run failed" % name]
    failures = []
    a = normalise(own, failures, name + " (own)", False)
    b = normalise(java, failures, name + " (java host)", True)
    if not a:
        failures.append("%s: empty trace" % name)
    failures += scriptcheck.compare_runs(name, a, own_dir, b, java_dir, names=("own", "java"), need_pictures=True)
    return failures


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    runner, out_dir, scripts = argv[1], argv[2], argv[3:]
    failures = []
    # In a window the runner's own loop would play: refused before anything starts.
    r = subprocess.run([*EMULATOR, runner, "--java-host", "--script", scripts[0] if scripts else "/dev/null"],
                       capture_output=True, text=True)
    if r.returncode != 2 or "--java-host needs --headless" not in r.stderr:
        failures.append("--java-host in a window: exit %d, %r" % (r.returncode, r.stderr))
    for script in [None] + scripts:
        failures += compare(runner, out_dir, script)
    return scriptcheck.verdict(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
