#!/usr/bin/python3
"""The layering checker on small planted trees: each case adds one file to a tree that holds,
and the checker must flag exactly the files that break the layering."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "check_layers.py")

# A tree that holds: an engine, a desktop backend, a game with a level, a host.
BASE = {
    "engine/base/geometry.h": '#pragma once\n#include <cmath>\nstruct Vec2 {};\n',
    "engine/scene/node.h": '#pragma once\n#include "engine/base/geometry.h"\nclass Node {};\n',
    "engine/desktop/window.h": '#pragma once\n#include "engine/scene/node.h"\n',
    "game/app/globals.h": '#pragma once\n#include "engine/base/geometry.h"\nextern Vec2 My_ScreenSize;\n'
                          'extern const int kPanelSlots[4];\n',
    "game/levels/spa/Spa_View.h": '#pragma once\n#include "engine/scene/node.h"\n'
                                  'class Spa_View : public Node {};\nclass Girl {};\n',
    "game/bridge/Bridge.cpp": 'const char* k = "com/example/beauty/Bridge";\n'
                              'const char* e = "org/vexel/lib/VexelRenderer";\n',
    "host/velmora/main.cpp": '#include "game/app/globals.h"\n#include "engine/desktop/window.h"\n',
    "assets/manifest.txt": '# kit\n[menu]\nMain_girl1.json\nDefault.png\nBlush_%d.png 1..3\n',
}

# (name, file added, content, violations expected)
CASES = [
    ("engine includes engine", "engine/scene/sprite.h", '#include "engine/scene/node.h"\n', 0),
    ("engine includes game", "engine/scene/sprite.h", '#include "game/app/globals.h"\n', 1),
    ("engine includes host", "engine/base/log.cpp", '#include "host/velmora/main.cpp"\n', 1),
    ("engine includes desktop", "engine/scene/sprite.cpp", '#include "engine/desktop/window.h"\n', 1),
    ("engine reaches game by a relative path", "engine/scene/sprite.cpp",
     '#include "../../game/app/globals.h"\n', 1),
    ("engine includes game with spaces and brackets", "engine/scene/sprite.cpp",
     '  #  include <game/app/globals.h>\n', 1),
    ("desktop includes engine", "engine/desktop/egl.cpp", '#include "engine/scene/node.h"\n', 0),
    ("desktop includes game", "engine/desktop/egl.cpp", '#include "game/app/globals.h"\n', 1),
    ("game includes engine and game", "game/app/app.cpp",
     '#include "engine/scene/node.h"\n#include "game/app/globals.h"\n', 0),
    ("game includes host", "game/app/app.cpp", '#include "host/velmora/main.cpp"\n', 1),
    ("game includes desktop", "game/app/app.cpp", '#include "engine/desktop/window.h"\n', 1),
    ("game includes tests", "game/app/app.cpp", '#include "tests/support/harness.h"\n', 1),
    ("host includes everything", "host/velmora/window.cpp",
     '#include "engine/desktop/window.h"\n#include "game/levels/spa/Spa_View.h"\n', 0),
    ("engine comment names a game class", "engine/scene/sprite.h", '// as Spa_View does\n', 1),
    ("engine names a game global", "engine/scene/sprite.cpp", 'float w = My_ScreenSize.x;\n', 1),
    ("engine names a game table", "engine/scene/sprite.cpp", 'int n = sizeof kPanelSlots;\n', 1),
    ("engine names a level", "engine/render/renderer.h", '// the SPA eraser\n', 1),
    ("engine names the product", "engine/jni/host.cpp", '// loaded from libvelmora.so\n', 1),
    ("engine names the game's Java package", "engine/jni/helper.h",
     '//   callStaticVoid("com/example/beauty/Bridge", "x", "()V");\n', 1),
    ("engine names a kit file", "engine/skeleton/skeleton.h", '// load("Main_girl1.json")\n', 1),
    ("engine names a numbered kit file", "engine/texture/t.h", '// "Blush_12.png"\n', 1),
    ("plain words and the engine's own names pass", "engine/scene/sprite.h",
     '// A Girl, a Node, Default.png, org/vexel/lib/VexelRenderer, VELMORA_ASAN, spatial\n', 0),
]


def make_tree(root, extra=None):
    files = dict(BASE)
    if extra:
        files[extra[0]] = extra[1]
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


def run(root):
    p = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
    violations = [l for l in p.stdout.splitlines() if not l.startswith("check_layers:")]
    return p.returncode, violations


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for name, rel, text, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                make_tree(root, (rel, text))
                rc, violations = run(root)
                self.assertEqual(len(violations), expected, "\n".join(violations))
                self.assertEqual(rc, 1 if expected else 0)
                for v in violations:
                    self.assertTrue(v.startswith(rel + ":"), v)

    def test_not_a_repository(self):
        with tempfile.TemporaryDirectory() as root:
            rc, _ = run(root)
            self.assertEqual(rc, 2)


if __name__ == "__main__":
    unittest.main()
