"""Reads assets/manifest.txt: groups of names, `%d` patterns expanded over their ranges."""
import re


def parse(path):
    """Returns [(group, name)] in file order, patterns expanded."""
    out = []
    group = None
    with open(path, encoding='utf-8') as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.rstrip('\n')
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            m = re.fullmatch(r'\[([a-z_]+)\]', line.strip())
            if m:
                group = m.group(1)
                continue
            if group is None:
                raise ValueError(f'{path}:{lineno}: name before any [group]')
            n = line.count('%d')
            if n == 0:
                out.append((group, line.strip()))
                continue
            parts = line.rsplit(' ', n)
            name, ranges = parts[0], parts[1:]
            if len(ranges) != n or not all(re.fullmatch(r'-?\d+\.\.-?\d+', r) for r in ranges):
                raise ValueError(f'{path}:{lineno}: "{name}" needs {n} range(s) like 1..4')
            spans = [tuple(int(v) for v in r.split('..')) for r in ranges]
            for values in _product(spans):
                s = name
                for v in values:
                    s = s.replace('%d', str(v), 1)
                out.append((group, s))
    seen = set()
    for g, nm in out:
        if nm in seen:
            raise ValueError(f'{path}: "{nm}" listed twice')
        seen.add(nm)
    return out


def _product(spans):
    if not spans:
        yield ()
        return
    a, b = spans[0]
    for v in range(a, b + 1):
        for rest in _product(spans[1:]):
            yield (v,) + rest
