#!/usr/bin/python3
"""Plays spa.vscript with the runner, headless, and checks the trace and the pictures.

Usage: check_spa.py VELMORA SCRIPT WORKDIR

The trace must hold the key events of the Spa walk in order (each expected event is searched
from the place the previous one was found) and the counts that show nothing happened twice or
was skipped. Every `shot` must be a 768 x 1024 PNG that is not blank, and a few shots must
show what the step put on the face (foam, the purple mask, the cucumber slices) at the places
where the level draws them.
"""
import os
import re
import sys

import scriptcheck

SPA_HIT = r'log "analytics hit not sent: .*&cd=velmora_Spa_View&qt=2500&z=185"'


def play(name, loop=False):
    return r'effect play "%s" id=\d+%s' % (re.escape(name), ' loop' if loop else '')


CLOSING = (r'effect play "(I FEEL SO GOOD AFTER THE TREATMENT|'
           r'I AM SO GRATEFUL FOR THE WONDERFUL TREATMENT YOU GAVE)\.mp3" id=\d+')

# Event regexes in the order they must appear.
ORDERED = [
    r'scene SplashActivity',
    r'scene Main_Screen',
    r'scene Character_Selection',
    r'scene LevelSelection',
    SPA_HIT,
    play("IT'S TIME TO TAKE A SPA TREATMENT.mp3"),
    r'scene Spa_View',
    # page 1: foam (seven spots), the shower washes it, the towel wipes nine drops
    play('soap rub.mp3'),
    play('GREAT FACE WASH .mp3'),
    r'log "Check"',
    play('PARTICLE 1.mp3'),
    r'log "Count  7"',
    play('Shower.mp3', loop=True),
    r'log "check"',
    play('COOL SHOWER.mp3'),
    play('PARTICLE 1.mp3'),
    play('TIME TO WIPE THE FACE.mp3'),
    play('towel RUB.mp3'),
    play('GOOD JOB .mp3'),
    play('PARTICLE 1.mp3'),
    # page 2: the purple mask (fourteen spots), its shower and towel
    play('All mask use.mp3'),
    play('LOVE THE MASK.mp3'),
    r'log "Count  14"',
    play('COOL SHOWER.mp3'),
    play('LOVELY .mp3'),
    # page 3: pimples, then buds
    play('REMOVE THE PIMPLES PLEASE .mp3'),
    play('pimple remove.mp3'),
    play('O NO MORE PIMPLES .mp3'),
    play('pimple bud remove.mp3'),
    play('GOOD JOB .mp3'),
    # page 4: the yellow mask (its line is not gated), its shower and towel
    play('GREAT MASK .mp3'),
    play('COOL SHOWER.mp3'),
    play('LOVELY .mp3'),
    # page 5: both slices on the eyes, then washed off by the shower, then the towel
    play('Cucumber put.mp3'),
    play('Cucumber put.mp3'),
    play('AHA NATURAL EYE MASK.mp3'),
    play('PARTICLE 1.mp3'),
    play('VERY NATURAL .mp3'),
    play('Cucumber pick out.mp3'),
    play('Cucumber pick out.mp3'),
    play('GOOD JOB .mp3'),
    play('towel RUB.mp3'),
    play('GOOD JOB .mp3'),
    # page 6: six hairs, the nose strip, both blackhead patches; then the celebration
    play('TIME TO SHAVE THE EYE BROWS .mp3'),
    r'log "LEFT"',
    r'log "Right"',
    play('OH NO MORE UNWANTED HAIR .mp3'),
    play('tape apply.mp3'),
    play('laser.mp3', loop=True),
    play('OH NO NO MORE BLACK HEADS.mp3'),
    play('PARTICLE 1.mp3'),
    play('PARTICLE.mp3'),
    CLOSING,
    r'stats nodes=\d+ .*',
]

COUNTS = {
    r'scene Spa_View': 1,
    play('COOL SHOWER.mp3'): 3,
    play('LOVELY .mp3'): 2,
    play('GREAT MASK .mp3'): 1,
    play('pimple remove.mp3'): 7,
    play('pimple bud remove.mp3'): 7,
    play('eyebrow hair pick.mp3'): 6,
    play('Cucumber put.mp3'): 2,
    play('Cucumber pick out.mp3'): 2,
    play('GREAT FACE WASH .mp3'): 1,
    play('LOVE THE MASK.mp3'): 1,
    # every step done: one celebration, one closing line
    play('PARTICLE.mp3'): 1,
    CLOSING: 1,
    r'missing ".*"': 0,
}
# Sparkles in the Spa: one per step (the three showers and towels included).
SPARKLES_IN_SPA = 17


def read_png(path):
    """(width, height, channels, rows) of a shot, or None."""
    img = scriptcheck.read_rgba(path)
    return None if img is None else (img[0], img[1], 4, img[2])


def mean_colour(png, x0, y0, x1, y1):
    """Mean RGB over the design-unit box (origin bottom left) of a 768 x 1024 shot."""
    w, h, ch, rows = png
    tot, n = [0, 0, 0], 0
    for y in range(h - y1, h - y0):
        row = rows[y]
        for x in range(x0, x1):
            for k in range(3):
                tot[k] += row[x * ch + k]
            n += 1
    return [t / n for t in tot]


def distinct_colours(png, step=7):
    w, h, ch, rows = png
    seen = set()
    for y in range(0, h, step):
        row = rows[y]
        for x in range(0, w, step):
            seen.add(bytes(row[x * ch:x * ch + 3]))
    return len(seen)


# (shot, design box, test, what it shows)
LOOKS = [
    ('03-foam-applied.png', (300, 640, 340, 680), lambda r, g, b: min(r, g, b) > 200, 'white foam on the forehead'),
    ('01-spa-start.png', (300, 640, 340, 680), lambda r, g, b: not min(r, g, b) > 200, 'no foam before rubbing'),
    ('10-mask-applied.png', (300, 640, 340, 680), lambda r, g, b: b > g + 40 and r > g + 20, 'the purple mask'),
    ('13-yellow-mask.png', (300, 640, 340, 680), lambda r, g, b: r > 200 and g > 150 and b < 150, 'the yellow mask'),
    ('14-cucumbers.png', (260, 600, 300, 640), lambda r, g, b: g > r + 25 and g > b + 25, 'a slice on the left eye'),
    ('14-cucumbers.png', (468, 600, 508, 640), lambda r, g, b: g > r + 25 and g > b + 25, 'a slice on the right eye'),
    ('16-cucumbers-off.png', (260, 600, 300, 640), lambda r, g, b: not (g > r + 25 and g > b + 25),
     'the left slice washed off'),
]

# (shot before, shot after, design box, what): the box is clearly lighter afterwards.
CLEANER = [
    ('01-spa-start.png', '21-celebration.png', (271, 530, 311, 570), 'the blackheads burnt away'),
    ('01-spa-start.png', '21-celebration.png', (364, 525, 404, 565), 'the nose dots and dirt gone'),
]


def main():
    velmora, script, work = sys.argv[1:4]
    lines, failures = scriptcheck.play(velmora, script, work)
    scriptcheck.find_in_order(lines, ORDERED, failures)
    scriptcheck.check_counts(lines, COUNTS, failures)

    # Sparkles after the Spa started (the menus burst too when tapped).
    start = next((i for i, (_, e) in enumerate(lines) if e == 'scene Spa_View'), len(lines))
    sparkles = sum(1 for _, e in lines[start:] if re.match(play('PARTICLE 1.mp3') + r'\Z', e))
    if sparkles != SPARKLES_IN_SPA:
        failures.append('%d sparkles in the Spa, expected %d' % (sparkles, SPARKLES_IN_SPA))

    # The laser's loop ends when the finger lifts.
    laser = [re.match(r'effect play "laser\.mp3" id=(\d+) loop\Z', e) for _, e in lines]
    ids = [m.group(1) for m in laser if m]
    if len(ids) != 1 or ('effect stop id=%s' % ids[0]) not in [e for _, e in lines]:
        failures.append('the laser loop was not started once and stopped: %s' % ids)

    shots = scriptcheck.shot_names(script)
    decoded = {}
    for name in shots:
        path = os.path.join(work, 'shots', name)
        size = scriptcheck.png_size(path)
        if size != (768, 1024):
            failures.append('shot %s: %s' % (name, 'not a PNG' if size is None else '%dx%d' % size))
            continue
        decoded[name] = read_png(path)
        if decoded[name] is None:
            failures.append('shot %s does not decode' % name)
            del decoded[name]
            continue
        if distinct_colours(decoded[name]) < 200:
            failures.append('shot %s looks blank' % name)

    for name, box, test, what in LOOKS:
        if name not in decoded:
            failures.append('shot %s missing for the check "%s"' % (name, what))
            continue
        r, g, b = mean_colour(decoded[name], *box)
        if not test(r, g, b):
            failures.append('shot %s does not show %s (mean colour %.0f, %.0f, %.0f)' % (name, what, r, g, b))

    for before, after, box, what in CLEANER:
        if before not in decoded or after not in decoded:
            failures.append('shots %s / %s missing for "%s"' % (before, after, what))
            continue
        a, b = sum(mean_colour(decoded[before], *box)), sum(mean_colour(decoded[after], *box))
        if b < a + 45:
            failures.append('%s: %s not lighter than %s (%.0f vs %.0f)' % (what, after, before, b, a))

    # The closing line comes 2.3 s after the celebration's sound.
    rx_c = re.compile(CLOSING + r'\Z')
    t_party = next((t for t, e in lines if e.startswith('effect play "PARTICLE.mp3"')), None)
    t_close = next((t for t, e in lines if rx_c.match(e)), None)
    if t_party is None or t_close is None or abs(t_close - t_party - 2.3) > 0.02:
        failures.append('closing line at %s, celebration at %s: not 2.3 s apart' % (t_close, t_party))

    return scriptcheck.report(failures, len(lines), len(shots))


if __name__ == '__main__':
    sys.exit(main())
