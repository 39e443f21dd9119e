#!/usr/bin/python3
"""Plays spa_two_fingers.vscript with the runner, headless, and checks that a second finger
neither picks up a second tool nor puts the held one back.

Usage: check_spa_two_fingers.py VELMORA SCRIPT WORKDIR

The Spa works with one finger at a time: while finger 0 holds the sponge, finger 1 pressing
the shower icon picks nothing up (no tap sound, no shower voice or loop, the shower icon stays
on the panel), and its lift releases nothing (no touch-point log line, the sponge stays in
hand and goes on rubbing). Once finger 0 has lifted, a new touch takes the shower as usual.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'game', 'scripts'))
import scriptcheck  # noqa: E402


def play(name, loop=False):
    return r'effect play "%s" id=\d+%s' % (re.escape(name), ' loop' if loop else '')


TAP = play('Other button.mp3')
SHOWER_VOICE = play("IT'S SHOWER TIME .mp3")
SHOWER_LOOP = play('Shower.mp3', loop=True)
RELEASE = r'log "ccp\(POSX\*\d+,POSY\*\d+\)"'

# The script's times: level shown at 12.55 s; finger 0 down on the sponge at 16.55, finger 1
# down on the shower icon at 17.15 and up at 17.75, finger 0 up at 19.95, finger 1 alone on the
# shower at 20.45.
SPONGE_DOWN, SECOND_DOWN, SECOND_UP, SPONGE_UP, SHOWER_DOWN = 16.55, 17.15, 17.75, 19.95, 20.45

ORDERED = [
    r'scene Spa_View',
    (SPONGE_DOWN, TAP),
    play('soap rub.mp3'),
    r'log "Count  1"',
    # after the second finger lifted, the sponge still rubs and covers the second spot
    r'log "Count  2"',
    (SPONGE_UP, r'log "ccp\(POSX\*451,POSY\*386\)"'),
    (SHOWER_DOWN, TAP),
    (SHOWER_DOWN, SHOWER_VOICE),
    (SHOWER_DOWN, SHOWER_LOOP),
]

# Counts while finger 0 holds the sponge, from its press to its lift.
HELD_COUNTS = {TAP: 1, SHOWER_VOICE: 0, SHOWER_LOOP: 0, RELEASE: 1}
# Counts over the whole run: one pick-up and one release of each tool.
COUNTS = {TAP: 2, SHOWER_LOOP: 1, RELEASE: 2}

# (shot, design point, whether it must look as in the first shot): the shower icon stays on the
# panel while finger 1 is on it; the sponge's slot is empty while it is held and filled after.
ICON_CHECKS = [
    ('01-second-finger-on-face.png', (384, 65), True),
    ('02-sponge-still-held.png', (384, 65), True),
    ('01-second-finger-on-face.png', (215, 75), False),
    ('02-sponge-still-held.png', (215, 75), False),
    ('03-sponge-back.png', (215, 75), True),
]


def check_pictures(work, failures):
    try:
        from PIL import Image, ImageChops, ImageStat
    except ImportError:
        print('note: no PIL, picture contents not checked')
        return

    def crop(name, x, y):
        with Image.open(os.path.join(work, 'shots', name)) as im:
            return im.convert('RGB').crop((x - 25, 1024 - y - 25, x + 25, 1024 - y + 25))

    for name, (x, y), same in ICON_CHECKS:
        diff = max(ImageStat.Stat(ImageChops.difference(crop('00-spa-start.png', x, y), crop(name, x, y))).mean)
        if same and diff > 1.0:
            failures.append('%s: the panel at (%d, %d) changed (mean %.2f), expected it unchanged' % (name, x, y, diff))
        if not same and diff < 5.0:
            failures.append('%s: the panel at (%d, %d) is unchanged, expected the icon gone' % (name, x, y))


def main():
    velmora, script, work = sys.argv[1:4]
    lines, failures = scriptcheck.play(velmora, script, work)
    scriptcheck.find_in_order(lines, ORDERED, failures)
    spa = [(t, e) for t, e in lines if t >= 12.5]
    scriptcheck.check_counts(spa, COUNTS, failures, 'in the Spa: ')
    held = [(t, e) for t, e in lines if SPONGE_DOWN - 0.0005 <= t <= SPONGE_UP + 0.0005]
    scriptcheck.check_counts(held, HELD_COUNTS, failures, 'while the sponge is held: ')
    if not any(SECOND_UP < t < SPONGE_UP and re.fullmatch(play('soap rub.mp3'), e) for t, e in lines):
        failures.append('the sponge made no rub sound after the second finger lifted')
    if any(SECOND_DOWN <= t <= SECOND_UP + 0.0005 and re.fullmatch(RELEASE, e) for t, e in lines):
        failures.append('the second finger released a tool')
    shots = scriptcheck.shot_names(script)
    scriptcheck.check_shot_sizes(work, shots, failures)
    check_pictures(work, failures)
    return scriptcheck.report(failures, len(lines), len(shots))


if __name__ == '__main__':
    sys.exit(main())
