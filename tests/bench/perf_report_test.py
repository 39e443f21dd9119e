#!/usr/bin/python3
"""The performance report's floor and CPU bound.

usage: perf_report_test.py                      the parts, on figures made up here
       perf_report_test.py --run VELMORA WORK [--render-bench PATH]
                                                the report run whole (--repeat 1, no window) on two
                                                small scripts of its own: every line it must print,
                                                and its figures adding up
"""
import argparse
import importlib.util
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPORT = os.path.join(HERE, "..", "..", "bench", "perf_report.py")
spec = importlib.util.spec_from_file_location("perf_report", REPORT)
pr = importlib.util.module_from_spec(spec)
spec.loader.exec_module(pr)


class ShotLinesTest(unittest.TestCase):
    def test_which_lines_are_shots(self):
        cases = [  # (line, is a shot)
            ("shot 00-splash.png", True),
            ("  shot a.png", True),
            ("shot\ta.png", True),
            ("# shot a.png", False),
            ("wait 0.3", False),
            ("tap 45 880", False),
            ("shots a.png", False),
            ("", False),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(pr.is_shot(line), expected)

    def test_without_shots_keeps_everything_else_in_order(self):
        lines = ["# walk", "shot a.png", "wait 0.3", "", "  shot b.png", "tap 1 2", "# shot c.png"]
        self.assertEqual(pr.without_shots(lines), ["# walk", "wait 0.3", "", "tap 1 2", "# shot c.png"])

    def test_shot_times_are_the_frames_read_once_each(self):
        echoed = [("0.000", "shot a.png"), ("0.000", "wait 0.3"), ("0.300", "shot b.png"), ("0.300", "shot c.png"),
                  ("0.300", "tap 1 2"), ("0.317", "wait 1")]
        self.assertEqual(pr.shot_times(echoed), ["0.000", "0.300"])
        self.assertEqual(pr.shot_times([("0.000", "wait 1")]), [])


class DrawSecondsTest(unittest.TestCase):
    def test_frame_times_file(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "frame-times.txt")
            with open(path, "w") as f:
                f.write("0.017 12.777\n0.033 0.079\n\n0.050 0.002\n")
            self.assertEqual(pr.read_frame_times(path), {"0.017": 12.777, "0.033": 0.079, "0.050": 0.002})

    def test_shot_frames_with_against_without(self):
        shots = ["0.300", "1.000"]
        cases = [  # (name, runs with shots, runs without, seconds)
            ("one pair", [{"0.300": 20.0, "1.000": 30.0, "0.500": 99.0}], [{"0.300": 1.0, "1.000": 2.0}], 0.047),
            ("median of three pairs", [{"0.300": 10.0}, {"0.300": 50.0}, {"0.300": 30.0}],
             [{"0.300": 0.0}, {"0.300": 0.0}, {"0.300": 10.0}], 0.020),
            ("a frame missing counts nothing", [{"1.000": 8.0}], [{}], 0.008),
            ("never below nothing", [{"0.300": 1.0}], [{"0.300": 5.0}], 0.0),
            ("no pairs", [], [], 0.0),
        ]
        for name, with_shots, without, seconds in cases:
            with self.subTest(name):
                self.assertAlmostEqual(pr.draw_seconds(with_shots, without, shots), seconds)
        self.assertEqual(pr.draw_seconds([{"0.300": 9.0}], [{"0.300": 1.0}], []), 0.0)


class FloorTest(unittest.TestCase):
    def test_parts_one_after_another(self):
        f = pr.Floor(start=0.10, no_shots=0.24, draw=0.12, encodes=0.18)
        self.assertAlmostEqual(f.game, 0.14)
        self.assertAlmostEqual(f.without_encodes, 0.36)
        self.assertAlmostEqual(f.total, 0.54)
        unmeasured = pr.Floor(start=0.10, no_shots=0.24, draw=0.12, encodes=None)
        self.assertIsNone(unmeasured.total)
        self.assertAlmostEqual(unmeasured.without_encodes, 0.36)

    def test_cpu_bound(self):
        cases = [  # (CPU s, cores, game s, goal, bound wall s, x bound, goal allowed)
            (1.35, 4, 43.6, 150.0, 0.3375, 129.19, False),
            (0.30, 4, 43.6, 150.0, 0.075, 581.33, True),
            (1.0, 4, 37.5, 150.0, 0.25, 150.0, True),
            (1.35, 1, 43.6, 150.0, 1.35, 32.30, False),
        ]
        for cpu, cores, game, goal, wall, factor, allowed in cases:
            with self.subTest(cpu=cpu, cores=cores):
                b = pr.CpuBound(cpu, cores)
                self.assertAlmostEqual(b.wall, wall)
                self.assertAlmostEqual(b.factor(game), factor, places=2)
                self.assertEqual(b.allows(game, goal), allowed)
                # The CPU seconds the goal allows: exactly what reaches the goal and no more.
                self.assertAlmostEqual(pr.CpuBound(b.budget(game, goal), cores).factor(game), goal)
        self.assertEqual(pr.CpuBound(0.0, 4).factor(10.0), math.inf)

    def test_row(self):
        f = pr.Floor(start=0.10, no_shots=0.24, draw=0.12, encodes=0.18)
        row = pr.floor_row("menus", 43.6, 0.62, 20, f, pr.CpuBound(1.35, 4))
        self.assertEqual(row.split()[:12], ["menus", "20", "0.10", "0.14", "0.12", "0.18", "0.54", "80.7", "1.15",
                                            "1.35", "0.34", "129.2"])
        self.assertTrue(row.endswith("150x is beyond the CPU bound on 4 cores (it allows 1.16 CPU s)"), row)
        row = pr.floor_row("spa", 107.8, 0.66, 22, pr.Floor(0.10, 0.2, 0.3, None), pr.CpuBound(1.9, 4))
        self.assertEqual(row.split()[5:9], ["-", "-", "-", "-"])
        self.assertTrue(row.endswith("150x is within the CPU bound (it allows 2.87 CPU s)"), row)


SHOTS = """# two shots on the splash and the main screen
wait 0.3
shot a.png
wait 1.5
  shot b.png
tap 384 512
wait 0.2
"""
NO_SHOTS = """# no shot at all
wait 1.0
"""

NUMBER = r"([0-9.]+|inf|-)"
FLOOR_ROW = re.compile(rf"^(\w+) +(\d+) +{NUMBER} +(-?[0-9.]+) +{NUMBER} +{NUMBER} +{NUMBER} +{NUMBER} +{NUMBER} +"
                       rf"{NUMBER} +{NUMBER} +{NUMBER}  (150x is within the CPU bound|150x is beyond the CPU bound "
                       rf"on (\d+) cores) \(it allows ([0-9.]+) CPU s\)$")
SCRIPT_ROW = re.compile(r"^(\w+) +([0-9.]+) +([0-9.]+) +([0-9.]+)  +\d+ +\d+ ")


class ReportRunTest(unittest.TestCase):
    velmora = None
    work = None
    render_bench = None

    def test_report(self):
        shutil.rmtree(self.work, ignore_errors=True)
        scripts = os.path.join(self.work, "source", "tests", "game", "scripts")
        os.makedirs(scripts)
        for name, text in (("shots", SHOTS), ("still", NO_SHOTS)):
            with open(os.path.join(scripts, name + ".vscript"), "w") as f:
                f.write(text)
        cores = sorted(os.sched_getaffinity(0))[:4]
        cmd = [sys.executable, REPORT, self.velmora, os.path.join(self.work, "source"), "--cores",
               ",".join(map(str, cores)), "--repeat", "1", "--no-window", "--work", os.path.join(self.work, "runs")]
        if self.render_bench:
            cmd += ["--render-bench", self.render_bench]
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        out = r.stdout.splitlines()

        # The lines that were there before, in their format.
        self.assertTrue(any(re.match(r"^tour: [0-9.]+ game s in [0-9.]+ wall s = [0-9.]+x real time; peak RSS "
                                     r"[0-9.]+ MiB; \d+ shots$", line) for line in out), r.stdout)
        self.assertTrue(any(line.startswith("  start-up and shut-down (one frame)") for line in out), r.stdout)
        tour_floor = [line for line in out if line.startswith("  floor = start-up + game without pictures")]
        self.assertEqual(len(tour_floor), 1 if self.render_bench else 0, r.stdout)
        tour_bound = [line for line in out if line.startswith("  CPU bound = the tour's ")]
        self.assertEqual(len(tour_bound), 1, r.stdout)
        game = {m.group(1): (float(m.group(2)), float(m.group(3))) for m in map(SCRIPT_ROW.match, out) if m}
        self.assertEqual(set(game), {"shots", "still"}, r.stdout)
        self.assertAlmostEqual(game["shots"][0], 2.0, delta=0.05)
        self.assertAlmostEqual(game["still"][0], 1.0, delta=0.05)

        # The floor table comes after the scripts' table, one line a script.
        header = out.index(pr.FLOOR_HEADER)
        self.assertGreater(header, max(i for i, line in enumerate(out) if SCRIPT_ROW.match(line)))
        rows = {}
        for line in out[header + 1:header + 3]:
            m = FLOOR_ROW.match(line)
            self.assertIsNotNone(m, line)
            rows[m.group(1)] = m.groups()
        self.assertEqual(set(rows), {"shots", "still"})
        starts = {v[2] for v in rows.values()}
        self.assertEqual(len(starts), 1, "one start-up run for every script")
        for name, v in rows.items():
            with self.subTest(name):
                game_s, wall_s = game[name]
                shots, start, no_pics, draw, encode, total, x_floor, run_floor, cpu, bound, x_bound = (
                    int(v[1]), *v[2:12])
                self.assertEqual(shots, 2 if name == "shots" else 0)
                if name == "still":
                    self.assertEqual(float(draw), 0.0)
                if self.render_bench:
                    self.assertAlmostEqual(float(total), float(start) + float(no_pics) + float(draw) + float(encode),
                                           delta=0.03)
                    self.assertAlmostEqual(float(x_floor), game_s / float(total), delta=0.05 * float(x_floor) + 0.1)
                    if name == "still":
                        self.assertEqual(float(encode), 0.0)
                else:
                    self.assertEqual((encode, total, x_floor, run_floor), ("-", "-", "-", "-"))
                self.assertGreater(float(cpu), 0.0)
                self.assertAlmostEqual(float(bound), float(cpu) / len(cores), delta=0.01)
                allowed = float(x_bound) >= 150.0
                self.assertEqual(v[12] == "150x is within the CPU bound", allowed, v[12])
                if not allowed:
                    self.assertEqual(int(v[13]), len(cores))
                self.assertAlmostEqual(float(v[14]), game_s / 150.0 * len(cores), delta=0.01)

        # The run without shots played the script without its shot lines and drew no frame.
        with open(os.path.join(self.work, "runs", "shots-no-shots.vscript")) as f:
            self.assertEqual(f.read().splitlines(), pr.without_shots(SHOTS.splitlines()))
        self.assertEqual(os.listdir(os.path.join(self.work, "runs", "shots-no-shots-0", "shots")), [])
        self.assertEqual(sorted(os.listdir(os.path.join(self.work, "runs", "shots-0", "shots"))), ["a.png", "b.png"])


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--run", nargs=2, metavar=("VELMORA", "WORK"))
    ap.add_argument("--render-bench")
    args, rest = ap.parse_known_args()
    if args.run:
        ReportRunTest.velmora, ReportRunTest.work = os.path.abspath(args.run[0]), os.path.abspath(args.run[1])
        ReportRunTest.render_bench = args.render_bench
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(ReportRunTest)
    else:
        suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(c)
                                   for c in (ShotLinesTest, DrawSecondsTest, FloorTest))
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
