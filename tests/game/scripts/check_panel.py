#!/usr/bin/python3
"""Plays panel.vscript with the runner, headless, and checks the trace, the pictures and the photo.

Usage: check_panel.py VELMORA SCRIPT WORKDIR

The trace must hold the panel's key events in order (each expected event is searched from the
place the previous one was found), with the fade times the panel promises and counts that show
the dimmed buttons did nothing. Every `shot` must be a 768 x 1024 PNG that is not blank; the
open panel must show its row where the closed one does not; the photo "Image_Save.png" must be
a 768 x 1024 picture of the level without the panel.
"""
import os
import re
import sys

import scriptcheck

CLICK = r'effect play "Other button\.mp3" id=\d+'
SHARE = 'java com/tallowmere/vexel/jni/AndroidJNI.SaveImageAndroidJNI (Ljava/lang/String;)V "Image_Save.png" -> '

# (event regex, name of a mark to remember its time, or None), in the order they must appear.
ORDERED = [
    (r'scene Spa_View', None),
    # the gear
    (CLICK, None),
    # voice off: the click, then the effects volume
    (CLICK, None),
    (r'effects volume 0', None),
    # music off: the click, then the music volume
    (CLICK, None),
    (r'music volume 0', None),
    # the photo
    (CLICK, None),
    (r'save "Image_Save\.png" 768x1024 ok', None),
    (r'log "Image Captured Successfully"', None),
    (re.escape(SHARE) + r'(ok|missing)', None),
    # next: the make-up level after the 1.5 s fade
    (r'effects stop all', 'next1'),
    (CLICK, None),
    (r'scene P3_MakeUp_View', 'makeup1'),
    # voice on
    (CLICK, None),
    (r'effects volume 1', None),
    # previous: the Spa after the 3.0 s fade
    (r'music resume', 'prev'),
    (r'scene Spa_View', 'spa2'),
    # next, next: the dress-up level
    (r'scene P3_MakeUp_View', None),
    (r'scene P4_DressUp', None),
    # menu: level selection
    (r'effects stop all', 'menu'),
    (r'scene LevelSelection', 'levels'),
    (r'stats nodes=\d+ .*', None),
]

FADES = [('next1', 'makeup1', 1.5), ('prev', 'spa2', 3.0), ('menu', 'levels', 1.5)]

COUNTS = {
    r'scene Spa_View': 2,
    r'scene P3_MakeUp_View': 2,
    r'scene P4_DressUp': 1,
    r'save "Image_Save\.png" .*': 1,
    r'log "Image Captured Successfully"': 1,
    re.escape(SHARE) + r'.*': 1,
    r'music resume': 1,
}


read_png = scriptcheck.read_rgba


def pixel(img, x, y):
    """RGBA at a design point (origin bottom left)."""
    w, h, rows = img
    row = rows[h - 1 - int(y)]
    return tuple(row[int(x) * 4:int(x) * 4 + 4])


def white(p):
    return p[0] > 235 and p[1] > 235 and p[2] > 235 and p[3] > 235


def colours(img):
    w, h, rows = img
    seen = set()
    for y in range(0, h, 16):
        for x in range(0, w, 16):
            seen.add(bytes(rows[y][x * 4:x * 4 + 4]))
    return len(seen)


def main():
    velmora, script, work = sys.argv[1:4]
    lines, failures = scriptcheck.play(velmora, script, work)

    marks = {}
    pos = 0
    for pattern, mark in ORDERED:
        rx = re.compile(pattern + r'\Z')
        at = next((i for i in range(pos, len(lines)) if rx.match(lines[i][1])), None)
        if at is None:
            failures.append('missing (in order after line %d): %s' % (pos + 1, pattern))
            continue
        if mark:
            marks[mark] = lines[at][0]
        pos = at + 1
    for start, end, want in FADES:
        if start in marks and end in marks and abs(marks[end] - marks[start] - want) > 0.05:
            failures.append('fade %s -> %s took %.3f s, expected %.1f' % (start, end, marks[end] - marks[start], want))

    scriptcheck.check_counts(lines, COUNTS, failures)

    shots = {}
    for name in scriptcheck.shot_names(script):
        path = os.path.join(work, 'shots', name)
        img = read_png(path) if os.path.exists(path) else None
        if img is None or img[:2] != (768, 1024):
            failures.append('shot %s: %s' % (name, 'missing or not a PNG' if img is None else '%dx%d' % img[:2]))
            continue
        if colours(img) < 8:
            failures.append('shot %s is blank (%d colours)' % (name, colours(img)))
        shots[name] = img

    # The open row shows where the closed panel shows the background: the left rim of each
    # row button (white) at its open place.
    rims = [(x - 35, 969) for x in (137, 224, 311, 400)]
    closed, opened = shots.get('00-spa-closed.png'), shots.get('02-panel-open.png')
    if closed and opened:
        for x, y in rims:
            if not white(pixel(opened, x, y)):
                failures.append('open panel: no button rim at (%d, %d): %s' % (x, y, pixel(opened, x, y)))
            if white(pixel(closed, x, y)):
                failures.append('closed panel: a button rim at (%d, %d)' % (x, y))

    # The photo: the level without the panel (where the open panel shows its rims, the photo
    # does not), of the window size, opaque.
    photo_path = os.path.join(work, 'data', 'Image_Save.png')
    photo = read_png(photo_path) if os.path.exists(photo_path) else None
    if photo is None or photo[:2] != (768, 1024):
        failures.append('photo: %s' % ('missing or not a PNG' if photo is None else '%dx%d' % photo[:2]))
    else:
        if colours(photo) < 8:
            failures.append('photo is blank')
        # gear and next rims (white), the Spa's dimmed previous button (not white, but not the
        # background either)
        for x, y in rims + [(20, 969), (678, 969), (20, 869)]:
            if white(pixel(photo, x, y)):
                failures.append('photo shows a panel button at (%d, %d)' % (x, y))
            if opened and pixel(opened, x, y) == pixel(photo, x, y):
                failures.append('photo and open panel alike at (%d, %d): %s' % (x, y, pixel(photo, x, y)))

    return scriptcheck.report(failures, len(lines), len(shots))


if __name__ == '__main__':
    sys.exit(main())
