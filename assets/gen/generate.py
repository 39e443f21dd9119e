#!/usr/bin/python3
"""Generates the game's asset folder from assets/manifest.txt.

    generate.py --out DIR [--jobs N] [--only GROUP,...] [--no-contact] [--untrimmed] [--stamp FILE]

Every manifest name has exactly one producer (a job in one of the group modules); a job
draws or synthesises its files and writes them into DIR. The run fails when a name has no
producer, a producer writes a name that is not in the manifest, or a job fails. Output is
deterministic: fixed seeds, no timestamps in PNG or MP3 files. Pictures are stored trimmed to
what shows (pngtrim.py); --untrimmed writes them whole, as drawn, for checks that compare.
"""
import argparse
import sys
sys.dont_write_bytecode = True  # keep the source tree free of caches
import importlib
import os
import sys
import time
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import manifest  # noqa: E402

MODULES = ['menus', 'texts', 'panel', 'spa', 'makeup', 'dressup', 'particles', 'skeletons',
           'fonts', 'dictionary', 'sounds']


def collect_jobs(modules):
    jobs = []
    for m in modules:
        mod = importlib.import_module(m)
        for job in mod.jobs():
            func, args, names = job[0], job[1], job[2]
            cost = job[3] if len(job) > 3 else 1.0
            jobs.append((m, func, args, tuple(names), cost))
    return jobs


MARKER = '.velmora-assets'


def listed_before(out):
    """The names the folder's manifest.txt lists: what an earlier run wrote there."""
    try:
        with open(os.path.join(out, 'manifest.txt'), encoding='utf-8') as f:
            return {l.rstrip('\n') for l in f if l.strip()}
    except OSError:
        return set()


def remove_stale(out, names, former, owned):
    """Drop files a former manifest listed and this one does not, so the game cannot find an
    asset the kit no longer makes. In a folder this generator owns, other files not in the
    manifest go too (left-over temporary files, older kits), but only files of the kinds a kit
    holds: the build's asset folder is also CMake's binary folder for assets/, whose Makefile
    and cmake_install.cmake must survive a regeneration. In any other folder nothing goes that
    this generator did not write."""
    keep = names | {'manifest.txt', MARKER}
    kinds = {os.path.splitext(n)[1].lower() for n in names} | {'.tmp'}
    for n in sorted(os.listdir(out) if owned else former - names):
        p = os.path.join(out, n)
        if n in keep or os.path.basename(n) != n or not os.path.isfile(p):
            continue
        if n in former or os.path.splitext(n)[1].lower() in kinds:
            os.remove(p)


def run_job(spec):
    m, func, args, names, _cost, out, trim = spec
    sys.path.insert(0, HERE)
    mod = importlib.import_module(m)
    t0 = time.perf_counter()
    result = getattr(mod, func)(*args)
    from pngtrim import save_png
    written = []
    for name, obj in result.items():
        path = os.path.join(out, name)
        tmp = path + '.tmp'
        if hasattr(obj, 'save'):
            save_png(obj, tmp, trim)
        else:
            data = obj.encode('utf-8') if isinstance(obj, str) else obj
            with open(tmp, 'wb') as f:
                f.write(data)
        os.replace(tmp, path)
        written.append(name)
    return m, func, written, time.perf_counter() - t0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--out', required=True)
    ap.add_argument('--manifest', default=os.path.join(HERE, '..', 'manifest.txt'))
    ap.add_argument('--jobs', type=int, default=0, help='worker processes (default: cores, at most 4)')
    ap.add_argument('--only', default='', help='comma-separated groups to generate')
    ap.add_argument('--no-contact', action='store_true')
    ap.add_argument('--untrimmed', action='store_true', help='store pictures whole, not trimmed to what shows')
    ap.add_argument('--stamp', default='')
    ap.add_argument('--verbose', action='store_true')
    a = ap.parse_args()

    t_start = time.perf_counter()
    import shutil
    missing_tools = [t for t in ('espeak-ng', 'lame') if shutil.which(t) is None]
    if missing_tools:
        sys.exit(f'generate: {", ".join(missing_tools)} not found; install the packages of scripts/setup')
    try:
        from PIL import features
    except ImportError:
        sys.exit('generate: PIL is missing; run with /usr/bin/python3 and install python3-pil (scripts/setup)')
    if not features.check('raqm'):
        print('generate: warning: PIL has no libraqm; Arabic and Devanagari text will not be shaped '
              '(install libraqm0)', file=sys.stderr)
    entries = manifest.parse(a.manifest)
    wanted_groups = set(g for g in a.only.split(',') if g)
    names = {n: g for g, n in entries}
    os.makedirs(a.out, exist_ok=True)
    # A folder is the generator's own when it made it (empty, or marked by an earlier run);
    # only such a folder is marked, so a folder holding other files never becomes its own.
    owned = os.path.exists(os.path.join(a.out, MARKER)) or not os.listdir(a.out)
    if owned:
        with open(os.path.join(a.out, MARKER), 'w') as f:
            f.write('generated by assets/gen/generate.py; files not in manifest.txt are removed\n')
    former = listed_before(a.out)

    jobs = collect_jobs(MODULES)
    produced = {}
    for m, func, args, outs, cost in jobs:
        for n in outs:
            if n in produced:
                sys.exit(f'generate: "{n}" has two producers ({produced[n]} and {m}.{func})')
            produced[n] = f'{m}.{func}'
    missing = [n for n in names if n not in produced]
    extra = [n for n in produced if n not in names]
    if missing or extra:
        for n in missing:
            print(f'generate: no producer for manifest entry "{n}"', file=sys.stderr)
        for n in extra:
            print(f'generate: producer {produced[n]} makes "{n}", which the manifest does not list',
                  file=sys.stderr)
        sys.exit(1)

    if wanted_groups:
        jobs = [j for j in jobs if any(names[n] in wanted_groups for n in j[3])]
    jobs.sort(key=lambda j: -j[4])
    cores = len(os.sched_getaffinity(0)) if hasattr(os, 'sched_getaffinity') else (os.cpu_count() or 1)
    workers = a.jobs or max(1, min(4, cores))
    specs = [j + (a.out, not a.untrimmed) for j in jobs]
    timings = []
    if workers <= 1:
        results = map(run_job, specs)
        for r in results:
            timings.append(r)
    else:
        try:
            ex = ProcessPoolExecutor(max_workers=workers)
        except (OSError, NotImplementedError) as e:
            # no process pool here (no shared-memory semaphores): the same jobs one after another
            print(f'generate: no process pool ({e}); running the jobs in one process', file=sys.stderr)
            ex = None
        if ex is None:
            timings.extend(map(run_job, specs))
        else:
            with ex:
                for r in ex.map(run_job, specs):
                    timings.append(r)
    for (m, func, written, dt), spec in zip(timings, specs):
        if sorted(written) != sorted(spec[3]):
            sys.exit(f'generate: {m}.{func} wrote {sorted(written)}, expected {sorted(spec[3])}')
    if a.verbose:
        for m, func, written, dt in sorted(timings, key=lambda t: -t[3])[:15]:
            print(f'  {dt:6.2f} s  {m}.{func} ({len(written)} files)')

    with open(os.path.join(a.out, 'manifest.txt'), 'w', encoding='utf-8') as f:
        for g, n in entries:
            f.write(n + '\n')
    remove_stale(a.out, set(names), former, owned)

    if not a.no_contact and not wanted_groups:
        import contact
        contact.write_sheets(a.out, entries, workers)

    if a.stamp:
        with open(a.stamp, 'w') as f:
            f.write(f'{len(entries)} assets\n')
    print(f'generate: {len(entries) if not wanted_groups else sum(len(j[3]) for j in jobs)} assets '
          f'in {time.perf_counter() - t_start:.1f} s with {workers} workers')


if __name__ == '__main__':
    main()
