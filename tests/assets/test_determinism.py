#!/usr/bin/python3
"""Two runs of the generator give byte-identical files."""
import hashlib
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
GEN = os.path.join(ROOT, 'assets', 'gen', 'generate.py')


def digests(folder):
    out = {}
    for name in sorted(os.listdir(folder)):
        p = os.path.join(folder, name)
        if os.path.isfile(p):
            with open(p, 'rb') as f:
                out[name] = hashlib.sha256(f.read()).hexdigest()
    return out


class Determinism(unittest.TestCase):
    def test_two_runs_are_identical_and_stale_files_go(self):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            for d in (a, b):
                subprocess.run([sys.executable, GEN, '--out', d, '--no-contact'], check=True,
                               stdout=subprocess.DEVNULL)
            da, db = digests(a), digests(b)
            self.assertEqual(sorted(da), sorted(db))
            differ = [n for n in da if da[n] != db[n]]
            self.assertEqual(differ, [], 'files differ between two runs')
            self.assertGreater(len(da), 600)

            # a file the manifest does not list disappears at the next run in the kit's folder;
            # the build system's files that share the build's kit folder stay
            stale = os.path.join(a, 'Renamed_Long_Ago.png')
            with open(stale, 'wb') as f:
                f.write(b'old')
            build_files = [os.path.join(a, n) for n in ('Makefile', 'cmake_install.cmake', 'assets.stamp')]
            for p in build_files:
                with open(p, 'w') as f:
                    f.write('# build system\n')
            subprocess.run([sys.executable, GEN, '--out', a, '--only', 'data', '--no-contact'], check=True,
                           stdout=subprocess.DEVNULL)
            self.assertFalse(os.path.exists(stale))
            for p in build_files:
                self.assertTrue(os.path.exists(p), p)
            self.assertTrue(os.path.exists(os.path.join(a, 'MultiLanguage.plist')))

    def test_a_foreign_folder_keeps_its_files(self):
        # A build folder, say, that also holds the build system's files: they survive every
        # run, not only the first; only an asset a former manifest listed goes.
        with tempfile.TemporaryDirectory() as d:
            mine = os.path.join(d, 'notes.txt')
            with open(mine, 'w') as f:
                f.write('not an asset')
            for run in (1, 2):
                subprocess.run([sys.executable, GEN, '--out', d, '--only', 'data', '--no-contact'], check=True,
                               stdout=subprocess.DEVNULL)
                self.assertTrue(os.path.exists(mine), f'run {run}')
                self.assertTrue(os.path.exists(os.path.join(d, 'MultiLanguage.plist')), f'run {run}')
            renamed = os.path.join(d, 'Renamed_Long_Ago.png')
            with open(renamed, 'wb') as f:
                f.write(b'old')
            with open(os.path.join(d, 'manifest.txt'), 'a', encoding='utf-8') as f:
                f.write('Renamed_Long_Ago.png\n')
            subprocess.run([sys.executable, GEN, '--out', d, '--only', 'data', '--no-contact'], check=True,
                           stdout=subprocess.DEVNULL)
            self.assertFalse(os.path.exists(renamed))
            self.assertTrue(os.path.exists(mine))


if __name__ == '__main__':
    unittest.main()
