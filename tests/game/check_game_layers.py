#!/usr/bin/python3
"""Checks the direction of the includes inside game/.

    check_game_layers.py GAME_DIR     every #include "game/..." of every file under GAME_DIR
                                      obeys the rules below; prints each one that does not
    check_game_layers.py selftest     the check itself, on small made-up trees

app/ is the base every other folder may use and that uses nothing of the game above it;
start/ is the top that starts the game and that nothing else includes; bridge/ (the Java side
and analytics) sits on app/ only. The folders in between (flow, screens, panel, levels) may use
each other, the base and the bridge.
"""
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"game/([^/"]+)/')

# Folder -> the game folders its files may include (None: any).
ALLOWED = {
    "app": {"app"},
    "bridge": {"app", "bridge"},
    "start": None,
}
MIDDLE = {"app", "bridge", "flow", "screens", "panel", "levels"}


def violations(game_dir):
    out = []
    for root, _, files in os.walk(game_dir):
        rel = os.path.relpath(root, game_dir)
        if rel == ".":
            continue
        folder = rel.split(os.sep)[0]
        allowed = ALLOWED.get(folder, MIDDLE)
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m and allowed is not None and m.group(1) not in allowed:
                        out.append(f"{os.path.join(rel, name)}:{number}: {folder}/ must not include game/{m.group(1)}/")
    return out


def selftest():
    cases = [
        # (files {path: text}, number of violations expected)
        ({"app/a.cpp": '#include "game/app/b.h"\n'}, 0),
        ({"app/a.cpp": '#include "game/screens/S.h"\n'}, 1),
        ({"app/a.cpp": '#include "game/start/GameApplication.h"\n'}, 1),
        ({"bridge/j.cpp": '#include "game/app/globals.h"\n#include "game/flow/Flow.h"\n'}, 1),
        ({"screens/s.cpp": '#include "game/flow/Flow.h"\n#include "game/levels/spa/S.h"\n'}, 0),
        ({"levels/spa/s.cpp": '  #  include "game/start/GameApplication.h"\n'}, 1),
        ({"start/g.cpp": '#include "game/flow/Flow.h"\n#include "game/bridge/demoClass.h"\n'}, 0),
        ({"panel/p.txt": '#include "game/start/x.h"\n'}, 0),
    ]
    failed = 0
    for files, expected in cases:
        with tempfile.TemporaryDirectory() as d:
            for path, text in files.items():
                full = os.path.join(d, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as f:
                    f.write(text)
            got = violations(d)
            if len(got) != expected:
                failed += 1
                print(f"selftest: {files} gave {got}, expected {expected} violation(s)")
    return 1 if failed else 0


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    if argv[1] == "selftest":
        return selftest()
    found = violations(argv[1])
    for v in found:
        print(v)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
