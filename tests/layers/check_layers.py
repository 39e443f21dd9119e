#!/usr/bin/python3
"""Checks the layering of the sources: host -> game -> engine, one way.

  engine/ (the portable engine) includes nothing from game/, host/ or engine/desktop/;
  engine/desktop/ includes nothing from game/ or host/;
  game/ includes nothing from host/ or engine/desktop/;
  no engine source names the game: its class names and globals (read from game/), its level
  folders, its Java package, its library name, the file names of its asset kit
  (assets/manifest.txt).

The build's include roots (cmake/include_roots.cmake) make the compiler refuse the same
includes; this check also catches relative includes ("../../game/...") and names in comments.

Usage: check_layers.py [ROOT]   (ROOT: the repository, default two folders up). Prints one line
per violation and exits 1 when there is one, 0 otherwise.
"""
import os
import re
import sys

SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)
# Names of the game that are not spelled in its code: the product and library name.
FIXED_GAME_NAMES = ["velmora", "libvelmora"]


def sources(root, top):
    base = os.path.join(root, top)
    for folder, dirs, files in os.walk(base):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_EXT):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root).replace(os.sep, "/"), path


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def layer_of(rel):
    """The layer a repository-relative path belongs to."""
    if rel.startswith("engine/desktop/"):
        return "desktop"
    for top in ("engine", "game", "host", "tests", "bench", "fuzz", "assets"):
        if rel.startswith(top + "/"):
            return top
    return "other"


# What each layer may not include.
FORBIDDEN = {
    "engine": {"desktop", "game", "host", "tests", "bench", "fuzz", "assets"},
    "desktop": {"game", "host", "tests", "bench", "fuzz", "assets"},
    "game": {"desktop", "host", "tests", "bench", "fuzz", "assets"},
}


def included_layer(root, rel, target):
    """The layer an include names: relative to the including file when it exists there (that is
    what the compiler tries first), else from the repository root."""
    here = os.path.dirname(os.path.join(root, rel))
    beside = os.path.normpath(os.path.join(here, target))
    if os.path.exists(beside):
        return layer_of(os.path.relpath(beside, root).replace(os.sep, "/"))
    if target.startswith("../"):
        # A relative include that leaves its folder, to a file that does not exist (yet):
        # judge it by where it points.
        return layer_of(os.path.relpath(beside, root).replace(os.sep, "/"))
    return layer_of(target)


def include_violations(root):
    out = []
    for top in ("engine", "game"):
        for rel, path in sources(root, top):
            layer = layer_of(rel)
            text = read(path)
            for m in INCLUDE.finditer(text):
                target = m.group(1)
                to = included_layer(root, rel, target)
                if to in FORBIDDEN.get(layer, ()):
                    line = text.count("\n", 0, m.start()) + 1
                    out.append(f"{rel}:{line}: {layer} includes {to}: {target}")
    return out


def distinctive(name):
    """A name that can only mean the game's own thing: with an underscore, a digit or two
    capitalised words (GameApplication, Spa_View, P3_MakeUp_View), not a plain word."""
    if len(name) < 4:
        return False
    return "_" in name.strip("_") or any(c.isdigit() for c in name) or len(re.findall(r"[A-Z][a-z]+", name)) >= 2


def game_names(root):
    """Names of the game, read from game/: declared classes and globals, level folders, Java
    packages, plus the fixed product names."""
    declared = set()
    globals_ = set()
    packages = set()
    for rel, path in sources(root, "game"):
        text = read(path)
        declared.update(re.findall(r"^\s*(?:class|struct)\s+([A-Za-z_]\w*)\s*(?:final\s*)?[:{]", text, re.M))
        if rel.endswith(".h"):
            for decl in re.findall(r"^\s*extern\s+([^;(]+);", text, re.M):
                m = re.search(r"([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*$", decl)
                if m:
                    globals_.add(m.group(1))
        for pkg in re.findall(r'"((?:com|org|net)/\w+/\w+)', text):
            if "vexel" not in pkg.split("/"):  # org/vexel/...: the engine's own Java classes
                packages.add(pkg)
    engine_declared = set()
    for rel, path in sources(root, "engine"):
        engine_declared.update(re.findall(r"^\s*(?:class|struct)\s+([A-Za-z_]\w*)", read(path), re.M))
    words = sorted(n for n in declared | globals_ if distinctive(n) and n not in engine_declared)
    levels_dir = os.path.join(root, "game", "levels")
    levels = sorted(d for d in os.listdir(levels_dir) if os.path.isdir(os.path.join(levels_dir, d))) \
        if os.path.isdir(levels_dir) else []
    return words, levels, sorted(packages), kit_names(root)


def kit_names(root):
    """The asset kit's file names with a distinctive stem (Main_girl1.json, not Default.png), as
    patterns: a %d placeholder stands for any number."""
    path = os.path.join(root, "assets", "manifest.txt")
    if not os.path.exists(path):
        return []
    names = set()
    for line in read(path).splitlines():
        line = line.strip()
        if not line or line.startswith(("#", "[")):
            continue
        name = line.split()[0]
        if distinctive(os.path.splitext(name)[0].replace("%d", "0")):
            names.add(re.escape(name).replace("%d", r"\d+"))
    return sorted(names)


def name_violations(root):
    words, levels, packages, kit = game_names(root)
    patterns = []
    if words:
        patterns.append(re.compile(r"\b(" + "|".join(map(re.escape, words)) + r")\b"))
    insensitive = levels + FIXED_GAME_NAMES
    if insensitive:
        patterns.append(re.compile(r"\b(" + "|".join(map(re.escape, insensitive)) + r")\b", re.I))
    if packages:
        patterns.append(re.compile("(" + "|".join(re.escape(p) for p in packages) + ")"))
    if kit:
        patterns.append(re.compile(r"\b(" + "|".join(kit) + r")\b"))
    out = []
    for rel, path in sources(root, "engine"):
        for n, line in enumerate(read(path).splitlines(), 1):
            if INCLUDE.match(line):
                continue  # includes are judged by include_violations()
            for p in patterns:
                m = p.search(line)
                if m:
                    out.append(f"{rel}:{n}: engine names the game: {m.group(1)}")
                    break
    return out


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    if not os.path.isdir(os.path.join(root, "engine")):
        print(f"check_layers: no engine/ folder in {root}", file=sys.stderr)
        return 2
    problems = include_violations(root) + name_violations(root)
    for p in problems:
        print(p)
    if problems:
        print(f"check_layers: {len(problems)} layering violation(s) in {root}", file=sys.stderr)
        return 1
    print(f"check_layers: {root}: layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
