#!/usr/bin/python3
"""Plays makeup.vscript with the runner, headless, and checks the trace and the pictures.

Usage: check_makeup.py VELMORA SCRIPT WORKDIR

The trace must hold the key events of the make-up visits in order (each expected event is
searched from the place the previous one was found): the level built from the level
selection, its opening line 1.1 s after it was built, each category's item touched with its
tag, the sounds of odd and even items, the category lines and the voice lock, the celebration
once per visit, and the hair taken off at the end with the tap sound. Every `shot` must be a
768 x 1024 PNG that is not blank, and the pictures of the girl must change where the script
changes her: made up against her entry, one hair style against another.
"""
import os
import re
import sys

import scriptcheck

LINE = r'effect play "%s" id=\d+'

# Items touched per visit, in the script's order: (category tag log, tag).
VISITS = [
    ('rachel', [('hairTag', 6002), ('eyeBallTag', 2002), ('lipsTag', 7003), ('eyeLashTag', 5001),
                ('eyeShadowTag', 3004), ('eyeBrowTag', 4002), ('blushTag', 1001)]),
    ('kaylee', [('hairTag', 6005), ('eyeBallTag', 2006), ('lipsTag', 7009), ('eyeLashTag', 5007),
                ('eyeShadowTag', 3010), ('eyeBrowTag', 4009), ('blushTag', 1008)]),
    ('kara', [('hairTag', 6009), ('eyeBallTag', 2004), ('lipsTag', 7002), ('eyeLashTag', 5003),
              ('eyeShadowTag', 3006), ('eyeBrowTag', 4005), ('blushTag', 1003)]),
    ('sarah', [('hairTag', 6007), ('eyeBallTag', 2009), ('lipsTag', 7006), ('eyeLashTag', 5010),
               ('eyeShadowTag', 3002), ('eyeBrowTag', 4010), ('blushTag', 1005)]),
]
ODD_SOUND = {'hairTag': 'SPARKLE 3.mp3', 'eyeBallTag': 'SPARKLE 2.mp3', 'lipsTag': 'SPARKLE 1.mp3',
             'eyeLashTag': 'SPARKLE 3.mp3', 'eyeShadowTag': 'SPARKLE 4.mp3', 'eyeBrowTag': 'SPARKLE 5.mp3',
             'blushTag': 'SPARKLE 2.mp3'}


def ordered():
    out = []
    for _name, items in VISITS:
        out.append((None, r'log "analytics hit not sent: .*&cd=velmora_P3_MakeUp_View&.*"', 'built'))
        out.append((1.1, LINE % re.escape('NEED TO DO SOME MAKE UP AND HAIR STYLE .mp3'), None))
        out.append((None, r'scene P3_MakeUp_View', None))
        for log, tag in items:
            out.append((None, r'log "%s =%d"' % (log, tag), 'touch'))
            if tag % 2:
                out.append((0.0, LINE % re.escape(ODD_SOUND[log]), None))
            else:
                out.append((0.1, r'effects stop all', None))
                out.append((0.1, LINE % re.escape('SPARKLE 1.mp3'), None))
        out.append((0.5, LINE % re.escape('PARTICLE.mp3'), None))
    # Kaylee's visit: the first category line plays, the next ones within 3 s do not.
    return out


ORDERED = ordered()

# Sarah's hair styles and the last one taken off again.
TAIL = [
    (None, r'log "hairTag =6001"', None),
    (None, r'log "hairTag =6003"', None),
    (None, r'log "Tag 601 "', None),
    (None, r'log "hairTag =6004"', None),
    (None, r'log "hairTag =6006"', None),
    (None, r'log "hairTag =6008"', 'touch'),
    (None, r'log "hairTag =6008"', 'touch'),
    (0.0, LINE % re.escape('Tap button.mp3'), None),
    (None, r'save "Image_Save\.png" 768x1024 ok', None),
    (None, r'log "Image Captured Successfully"', None),
    (None, r'scene LevelSelection', None),
    (None, r'stats nodes=\d+ .*', None),
]

COUNTS = {
    r'scene P3_MakeUp_View': 4,
    LINE % re.escape('PARTICLE.mp3'): 4,
    LINE % re.escape('WISH TO CHANGE THE COLOR LENCE .mp3'): 4,
    r'missing ".*"': 0,
    r'log "make-up: .*"': 0,
    r'save ".*': 1,
}

# Pairs of shots that must differ inside the face box (x0, y0, x1, y1, rows from the top).
FACE = (250, 280, 520, 620)
DIFFERENT = [
    ('1-rachel-entry.png', '1-rachel-made-up.png'),
    ('1-rachel-made-up.png', '2-kaylee-made-up.png'),
    ('5-sarah-hair1.png', '5-sarah-hair4.png'),
    ('5-sarah-hair8.png', '5-sarah-hair-off.png'),
]


def read_png(path):
    """(width, height, rows, channels) of a shot, or None."""
    img = scriptcheck.read_rgba(path)
    return None if img is None else (img[0], img[1], img[2], 4)


def colours(img, step=7):
    w, h, rows, ch = img
    seen = set()
    for y in range(0, h, step):
        r = rows[y]
        for x in range(0, w, step):
            seen.add(r[x * ch:x * ch + 3])
    return len(seen)


def face_difference(a, b):
    x0, y0, x1, y1 = FACE
    total, n = 0, 0
    for y in range(y0, y1, 3):
        ra, rb = a[2][y], b[2][y]
        for x in range(x0, x1, 3):
            for k in range(3):
                total += abs(ra[x * a[3] + k] - rb[x * b[3] + k])
            n += 1
    return total / max(n, 1)


def check_ordered(lines, expected, pos, failures):
    anchor = {}
    for when, pattern, role in expected:
        rx = re.compile(pattern + r'\Z')
        at = next((i for i in range(pos, len(lines)) if rx.match(lines[i][1])), None)
        if at is None:
            failures.append('missing (in order after line %d): %s' % (pos + 1, pattern))
            continue
        if role:
            anchor['last'] = lines[at][0]
        elif when is not None and 'last' in anchor and abs(lines[at][0] - anchor['last'] - when) > 0.02:
            failures.append('%s at %.3f, expected %.3f after line %d' % (pattern, lines[at][0], when, pos + 1))
        pos = at + 1
    return pos


def main():
    velmora, script, work = sys.argv[1:4]
    lines, failures = scriptcheck.play(velmora, script, work)

    pos = check_ordered(lines, ORDERED, 0, failures)
    check_ordered(lines, TAIL, pos, failures)

    # The voice lock: in every visit the lipstick opens within 3 s of the lens line, so its
    # line never plays; the lens line does, once a visit.
    lipstick = sum(1 for _, e in lines if re.match(LINE % re.escape('SELECT THE NICE SHADE OF LIPSSTICK.mp3') + r'\Z', e))
    if lipstick != 0:
        failures.append('the lipstick line played %d times inside the voice lock' % lipstick)

    scriptcheck.check_counts(lines, COUNTS, failures)

    shots = scriptcheck.shot_names(script)
    pictures = {}
    for name in shots:
        path = os.path.join(work, 'shots', name)
        img = read_png(path) if os.path.exists(path) else None
        if img is None:
            failures.append('shot %s: missing or not a PNG' % name)
            continue
        if (img[0], img[1]) != (768, 1024):
            failures.append('shot %s: %dx%d' % (name, img[0], img[1]))
        n = colours(img)
        if n < 200:
            failures.append('shot %s looks blank: %d colours' % (name, n))
        pictures[name] = img
    for a, b in DIFFERENT:
        if a in pictures and b in pictures:
            d = face_difference(pictures[a], pictures[b])
            if d < 4:
                failures.append('shots %s and %s show the same face (mean difference %.1f)' % (a, b, d))

    return scriptcheck.report(failures, len(lines), len(shots))


if __name__ == '__main__':
    sys.exit(main())
