#!/usr/bin/python3
"""Drawing only the frames a `shot` reads gives the same run as drawing every frame.

usage: draw_modes_test.py VELMORA SCRIPTS_DIR OUT_DIR

Plays every SCRIPTS_DIR/*.vscript headless twice, by default (the scene drawn only for the
frames a shot reads) and with --draw-every-frame, and requires byte-identical traces (the
resident-memory figure aside) and byte-identical pictures, with at least one picture each.
The surface is small (192x256): the comparison holds on any surface and the software
rasteriser, which draws every frame in the second run, takes a sixteenth of the time.
"""
import concurrent.futures
import filecmp
import glob
import os
import re
import shlex
import shutil
import subprocess
import sys

velmora, scripts_dir, out = sys.argv[1], sys.argv[2], sys.argv[3]
shutil.rmtree(out, ignore_errors=True)
os.makedirs(out)
env = dict(os.environ, SDL_AUDIODRIVER="dummy")
# A cross build's tests run the runner through an emulator (ctest sets VELMORA_EMULATOR).
emulator = shlex.split(os.environ.get("VELMORA_EMULATOR", ""))


def play(script, mode):
    name = os.path.splitext(os.path.basename(script))[0]
    d = os.path.join(out, name, mode)
    os.makedirs(os.path.join(d, "shots"))
    args = [*emulator, velmora, "--headless", "--script", script, "--trace", os.path.join(d, "trace.txt"),
            "--shots", os.path.join(d, "shots"), "--seed", "1", "--writable", os.path.join(d, "data"),
            "--language", "en", "--surface", "192x256"]
    if mode == "every-frame":
        args.append("--draw-every-frame")
    r = subprocess.run(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return name, mode, d, r.returncode, r.stderr


def trace(d):
    with open(os.path.join(d, "trace.txt")) as f:
        return [re.sub(r" rss-kb=[0-9]+", "", line) for line in f]


scripts = sorted(glob.glob(os.path.join(scripts_dir, "*.vscript")))
if not scripts:
    sys.exit("no scripts in " + scripts_dir)
with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
    runs = list(pool.map(lambda a: play(*a), [(s, m) for s in scripts for m in ("only-read", "every-frame")]))

failed = []
dirs = {}
for name, mode, d, rc, err in runs:
    if rc != 0:
        failed.append(f"{name} ({mode}) exits {rc}: {err.strip()[-300:]}")
    dirs.setdefault(name, {})[mode] = d
for name, modes in sorted(dirs.items()):
    a, b = modes["only-read"], modes["every-frame"]
    if trace(a) != trace(b):
        failed.append(f"{name}: the traces differ ({a}/trace.txt vs {b}/trace.txt)")
    shots_a = sorted(os.listdir(os.path.join(a, "shots")))
    shots_b = sorted(os.listdir(os.path.join(b, "shots")))
    if not shots_a:
        failed.append(f"{name}: no pictures written")
    if shots_a != shots_b:
        failed.append(f"{name}: different pictures written: {shots_a} vs {shots_b}")
    for f in shots_a:
        if f in shots_b and not filecmp.cmp(os.path.join(a, "shots", f), os.path.join(b, "shots", f), shallow=False):
            failed.append(f"{name}: {f} differs")
    print(f"{name}: {len(shots_a)} pictures, {len(trace(a))} trace lines compared")
for f in failed:
    print("FAIL", f)
sys.exit(1 if failed else 0)
