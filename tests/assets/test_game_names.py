#!/usr/bin/python3
"""Every asset name the game's sources spell out (string literals ending in an asset file
type, `%d` patterns included) is one the kit makes."""
import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, 'assets', 'gen'))
import manifest  # noqa: E402

# Files the game writes rather than loads.
WRITTEN = {'Image_Save.png'}
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)+\.(?:png|mp3|plist|json|atlas|ttf|ttc))"')


def strip_comments(src):
    src = re.sub(r'/\*.*?\*/', ' ', src, flags=re.S)
    return re.sub(r'//[^\n]*', ' ', src)


def game_names():
    found = {}
    base = os.path.join(ROOT, 'game')
    for dirpath, _, files in os.walk(base):
        for fn in files:
            if fn.endswith(('.cpp', '.h', '.hpp', '.cc')):
                p = os.path.join(dirpath, fn)
                with open(p, encoding='utf-8', errors='replace') as f:
                    for m in LITERAL.finditer(strip_comments(f.read())):
                        found.setdefault(m.group(1), os.path.relpath(p, ROOT))
    return found


class GameNames(unittest.TestCase):
    def test_names_in_the_game_exist_in_the_kit(self):
        names = game_names()
        if not names:
            self.skipTest('no game sources yet')
        kit = {n for _, n in manifest.parse(os.path.join(ROOT, 'assets', 'manifest.txt'))}
        problems = []
        for n, where in sorted(names.items()):
            if n in WRITTEN:
                continue
            if re.search(r'%[0-9]*[di]', n):
                rx = re.compile('^' + re.sub(r'\\?%[0-9]*[di]', '-?[0-9]+', re.escape(n)) + '$')
                if not any(rx.match(k) for k in kit):
                    problems.append(f'{where}: pattern "{n}" matches no asset')
            elif n not in kit:
                problems.append(f'{where}: "{n}" is not in assets/manifest.txt')
        self.assertEqual(problems, [])


if __name__ == '__main__':
    unittest.main()
