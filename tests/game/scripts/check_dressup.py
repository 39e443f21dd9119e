#!/usr/bin/python3
"""Plays dressup.vscript with the runner, headless, and checks the trace and the pictures.

Usage: check_dressup.py VELMORA SCRIPT WORKDIR

The trace must hold the key events of the four visits in order (each expected event is
searched from the place the previous one was found) and the counts that show nothing
happened twice or went missing. Every `shot` must be a 768 x 1024 PNG that is not blank;
the four dressed girls must differ where they stand; the last photo ("Image_Save.png" in the
writable folder) must be the screen of the shot taken just before it, except where the
level's menu and share buttons are: those it leaves out.
"""
import os
import re
import sys

import scriptcheck

try:
    from PIL import Image, ImageChops, ImageStat
except ImportError:  # the asset kit needs PIL too; without it only sizes are checked
    Image = None

SHARE_SHEET = 'java com/tallowmere/vexel/jni/AndroidJNI.SaveImageAndroidJNI (Ljava/lang/String;)V "Image_Save.png" -> missing'
COMPLIMENTS = ['SUPERB.mp3', 'GREAT CHOICE.mp3', "IT'S BEAUTIFUL .mp3", "THAT'S AWESOME .mp3", 'BEAUTIFUL .mp3',
               'VERY STYLISH .mp3']


def effect(name):
    return r'effect play "%s" id=\d+' % re.escape(name)


def log(text):
    return r'log "%s"' % re.escape(text)


def visit_start():
    return [(r'log "analytics hit not sent: .*&cd=velmora_P4_DressUp&.*"'), effect("IT'S TIME TO DRESS UP.mp3"),
            r'scene P4_DressUp']


def category(c, first_visit=True):
    return [effect('Tap button.mp3'), effect('DressUpVocal_%d.mp3' % c)] + ([log('Come ')] if first_visit else [])


def put_on(count=None):
    out = [log('tap %d===' % count)] if count else []
    return out + [effect('SPARKLE 1.mp3')]


ORDERED = (
    # Rachel: one item in each category, done, photo, menu button
    visit_start() + put_on(1) + [log('Selected Hair 0 ==')] + category(2) + put_on(2) + category(3) +
    [log('Value increase :: 1'), log('Value increase :: 2'), log('Value increase :: 1'), log('Value increase :: 0')] +
    put_on(3) + [log('1 cound')] + category(4) + put_on(4) + category(5) + put_on(5) + category(6) + put_on(6) +
    [log('Selected Hair 1 =='), log('2 cound')] + category(7) + put_on(7) + category(8) + put_on(8) + category(9) +
    put_on(9) +
    # the shoes off (a tap sound only) and another pair on
    [effect('Tap button.mp3')] + put_on() +
    # done: click and the phase celebration; the photo; the menu button
    [effect('Other button.mp3'), effect('PARTICLE.mp3'), effect('Other button.mp3'),
     r'save "Image_Save.png" 768x1024 ok', log('Image Captured Successfully'), re.escape(SHARE_SHEET),
     r'effects stop all', effect('Other button.mp3'), r'scene LevelSelection'] +
    # Kaylee: hair style 8, a gown, the panel's photo, back key
    [r'scene Character_Selection'] + visit_start() + category(6) + put_on(1) + [log('Selected Hair 8 ==')] +
    category(3) + put_on(2) + [log('Image Captured Successfully'), re.escape(SHARE_SHEET), r'scene LevelSelection'] +
    # Kara: the make-up level first, its next button into the dress-up
    [r'scene Character_Selection', r'scene P3_MakeUp_View', r'effect play "Other button\.mp3" id=\d+'] +
    visit_start() + category(2) + put_on(1) + category(5) + put_on(2) +
    category(8) + put_on(3) + [r'scene LevelSelection'] +
    # Sarah: three items, done, photo
    [r'scene Character_Selection'] + visit_start() + category(3) + put_on(1) + category(7) + put_on(2) +
    category(1, first_visit=False) + put_on(3) + [effect('PARTICLE.mp3'), log('Image Captured Successfully'), re.escape(SHARE_SHEET),
                               r'stats nodes=\d+ .*'])

COUNTS = {
    r'scene P4_DressUp': 4,
    r'scene P3_MakeUp_View': 1,
    r'scene LevelSelection': 7,
    r'log "Image Captured Successfully"': 3,
    r'save "Image_Save.png" 768x1024 ok': 3,
    log('tap 9==='): 1,
    r'missing ".*"': 0,
}

# Counted only while the dress-up level runs (the make-up level has sparkles and compliments
# of its own).
DRESSUP_COUNTS = {
    effect('PARTICLE.mp3'): 2,
    effect('SPARKLE 1.mp3'): 18,
    # every second item put on in a visit is complimented: 10, 2, 3 and 3 items
    '|'.join(effect(c) for c in COMPLIMENTS): 5 + 1 + 1 + 1,
}

# Places (design units) of the level's own menu and share buttons after "done".
OWN_BUTTONS = [(55, 969), (140, 969)]
DRESSED = ['04-rachel-dressed.png', '09-kaylee-dressed.png', '11c-kara-dressed.png', '12-sarah-dressed.png']


png_size = scriptcheck.png_size


def blank(img):
    small = img.convert('RGB').resize((96, 128))
    colours = small.getcolors(96 * 128)
    return colours is not None and len(colours) < 40


def girl_box(img):
    # Where the girl stands (the body picture's opaque part, at its place on the screen).
    return img.convert('RGB').crop((230, 80, 540, 960))


def mean_diff(a, b):
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3


def check_pictures(work, shots, failures):
    for name in shots:
        path = os.path.join(work, 'shots', name)
        size = png_size(path)
        if size != (768, 1024):
            failures.append('shot %s: %s' % (name, 'not a PNG' if size is None else '%dx%d' % size))
            continue
        if Image and blank(Image.open(path)):
            failures.append('shot %s is blank' % name)

    photo_path = os.path.join(work, 'data', 'Image_Save.png')
    if png_size(photo_path) != (768, 1024):
        failures.append('no 768x1024 photo "Image_Save.png" in the writable folder')
        return
    if not Image:
        return

    girls = [girl_box(Image.open(os.path.join(work, 'shots', n))) for n in DRESSED]
    for i in range(len(girls)):
        for j in range(i + 1, len(girls)):
            if mean_diff(girls[i], girls[j]) < 2.0:
                failures.append('%s and %s look the same where the girl stands' % (DRESSED[i], DRESSED[j]))

    photo = Image.open(photo_path).convert('RGB')
    if blank(photo):
        failures.append('the photo is blank')
    before = Image.open(os.path.join(work, 'shots', '13-sarah-done.png')).convert('RGB')
    for (x, y) in OWN_BUTTONS:
        box = (x - 20, 1024 - y - 20, x + 20, 1024 - y + 20)
        if mean_diff(photo.crop(box), before.crop(box)) < 20:
            failures.append('the photo shows the button at (%d, %d)' % (x, y))
    # Everywhere else the photo is the screen as it was.
    rest = (200, 0, 768, 1024)
    d = mean_diff(photo.crop(rest), before.crop(rest))
    if d > 1.0:
        failures.append('the photo differs from the screen away from the buttons (mean %.2f)' % d)


def main():
    velmora, script, work = sys.argv[1:4]
    lines, failures = scriptcheck.play(velmora, script, work)
    scriptcheck.find_in_order(lines, ORDERED, failures)
    scriptcheck.check_counts(lines, COUNTS, failures)

    inside, dressup = False, []
    for t, e in lines:
        if e.startswith('scene '):
            inside = e == 'scene P4_DressUp'
        elif inside:
            dressup.append((t, e))
    scriptcheck.check_counts(dressup, DRESSUP_COUNTS, failures, 'in the dress-up: ')

    shots = scriptcheck.shot_names(script)
    check_pictures(work, shots, failures)

    return scriptcheck.report(failures, len(lines), len(shots))


if __name__ == '__main__':
    sys.exit(main())
