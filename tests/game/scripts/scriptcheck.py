"""What every script checker does: play a script headless with the runner, read its trace,
find events in order and count them, and read the pictures it wrote."""
import os
import re
import shlex
import shutil
import struct
import subprocess

# A cross build's tests run the runner through an emulator (ctest sets VELMORA_EMULATOR).
EMULATOR = shlex.split(os.environ.get('VELMORA_EMULATOR', ''))

# Every frame is drawn on the software renderer: a long script takes minutes on a small
# machine. The ctest timeout of these tests is a little longer (both ten times as long under an
# emulator).
RUN_TIMEOUT = 1100 * (10 if EMULATOR else 1)


def play(velmora, script, work, extra=()):
    """Plays `script` in a fresh `work` folder (trace.txt, shots/, data/) with seed 1 and the
    English language. Returns (lines, failures): lines are (time, event) pairs of the trace."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ, SDL_AUDIODRIVER='dummy')
    run = subprocess.run([*EMULATOR, os.path.abspath(velmora), '--headless', '--script', os.path.abspath(script),
                          '--trace', 'trace.txt', '--shots', 'shots', '--seed', '1', '--writable', 'data',
                          '--language', 'en', *extra],
                         cwd=work, env=env, capture_output=True, text=True, timeout=RUN_TIMEOUT)
    failures = []
    if run.returncode != 0:
        failures.append('the runner exited %d: %s' % (run.returncode, run.stderr.strip()[-500:]))
    lines = []
    trace = os.path.join(work, 'trace.txt')
    if os.path.exists(trace):
        with open(trace, encoding='utf-8') as f:
            for raw in f:
                t, _, event = raw.rstrip('\n').partition(' ')
                lines.append((float(t), event))
    else:
        failures.append('no trace written')
    return lines, failures


def find_in_order(lines, patterns, failures, pos=0):
    """Finds each pattern (a whole-event regex, or a (time or None, regex) pair) after the one
    before it; a given time must match to the millisecond. Returns the position after the last
    one found, so a checker can go on from there."""
    for item in patterns:
        when, pattern = item if isinstance(item, tuple) else (None, item)
        rx = re.compile('(?:' + pattern + r')\Z')
        at = next((i for i in range(pos, len(lines)) if rx.match(lines[i][1])), None)
        if at is None:
            failures.append('missing (in order after line %d): %s' % (pos + 1, pattern))
            continue
        if when is not None and abs(lines[at][0] - when) > 0.0005:
            failures.append('%s at %.3f, expected %.3f' % (pattern, lines[at][0], when))
        pos = at + 1
    return pos


def check_counts(lines, counts, failures, where=''):
    """Each whole-event regex of `counts` matches exactly its number of events."""
    for pattern, want in counts.items():
        rx = re.compile('(?:' + pattern + r')\Z')
        got = sum(1 for _, e in lines if rx.match(e))
        if got != want:
            failures.append('%s%s: %d times, expected %d' % (where, pattern, got, want))


def shot_names(script):
    with open(script, encoding='utf-8') as f:
        return re.findall(r'^shot (\S+)', f.read(), re.M)


def png_size(path):
    """(width, height) from a PNG's header, or None when the file is not a PNG."""
    try:
        with open(path, 'rb') as f:
            head = f.read(24)
    except OSError:
        return None
    if len(head) < 24 or head[:8] != b'\x89PNG\r\n\x1a\n':
        return None
    return struct.unpack('>II', head[16:24])


def check_shot_sizes(work, names, failures, size=(768, 1024)):
    for name in names:
        got = png_size(os.path.join(work, 'shots', name))
        if got != size:
            failures.append('shot %s: %s' % (name, 'not a PNG' if got is None else '%dx%d' % got))


def read_rgba(path):
    """(width, height, rows of RGBA bytes, top row first) of a picture, or None."""
    from PIL import Image
    try:
        with Image.open(path) as im:
            rgba = im.convert('RGBA')
            w, h = rgba.size
            data = rgba.tobytes()
    except OSError:
        return None
    return w, h, [data[y * w * 4:(y + 1) * w * 4] for y in range(h)]


def compare_runs(label, ref_lines, ref_dir, lines, out_dir, names=('want', 'got'), need_pictures=False):
    """Two runs of the same script: `lines` must equal `ref_lines` line for line (the first
    difference is reported) and every picture of `out_dir` must be byte-identical to the one of
    the same name in `ref_dir`. Returns the failures."""
    failures = []
    for i in range(max(len(ref_lines), len(lines))):
        a = ref_lines[i] if i < len(ref_lines) else '<end>'
        b = lines[i] if i < len(lines) else '<end>'
        if a != b:
            failures.append('%s: trace line %d differs:\n  %-5s %s\n  %-5s %s' %
                            (label, i + 1, names[0] + ':', a, names[1] + ':', b))
            break
    pictures = sorted(f for f in os.listdir(ref_dir) if f.endswith('.png'))
    here = sorted(f for f in os.listdir(out_dir) if f.endswith('.png'))
    if pictures != here:
        failures.append('%s: pictures differ in name: %s vs %s' % (label, pictures, here))
    if need_pictures and not pictures:
        failures.append('%s: no pictures written' % label)
    for p in pictures:
        if p in here:
            with open(os.path.join(ref_dir, p), 'rb') as f1, open(os.path.join(out_dir, p), 'rb') as f2:
                if f1.read() != f2.read():
                    failures.append('%s: picture %s differs' % (label, p))
    print('%s: %d trace lines, %d pictures compared' % (label, len(ref_lines), len(pictures)))
    return failures


def report(failures, events, shots):
    for f in failures:
        print('FAILED:', f)
    print('%d events, %d shots, %d failures' % (events, shots, len(failures)))
    return 1 if failures else 0


def verdict(failures):
    """Prints each failure and a closing PASS / FAIL (n) line; the exit status for it."""
    for f in failures:
        print("FAILED: " + f)
    print("PASS" if not failures else "FAIL (%d)" % len(failures))
    return 0 if not failures else 1
