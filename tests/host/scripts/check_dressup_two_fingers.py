#!/usr/bin/python3
"""Plays dressup_two_fingers.vscript with the runner, headless, and checks that two fingers on
the dress-up level's share button take one photo per press.

Usage: check_dressup_two_fingers.py VELMORA SCRIPT WORKDIR

The share button is a menu item: it fires when the first finger on it lifts, and the photo
switches the level's menu and share buttons off for 1.5 s, so the other finger's lift takes no
second photo. Three presses (two with two fingers, one with one) give three photos, each saved
and handed to the share sheet once, at the lift of the first finger.
"""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'game', 'scripts'))
import scriptcheck  # noqa: E402

SAVE = r'save "Image_Save.png" 768x1024 ok'
SHARE_SHEET = (r'java com/tallowmere/vexel/jni/AndroidJNI.SaveImageAndroidJNI \(Ljava/lang/String;\)V '
               r'"Image_Save.png" -> \w+')
CLICK = r'effect play "Other button.mp3" id=\d+'

# The script's times: finger 0 lifts at 13.067 (finger 1 at 13.267); finger 1 lifts at 15.067
# (finger 0 at 15.167); the one-finger tap lifts at 16.783.
PHOTOS = [13.067, 15.067, 16.783]

ORDERED = [r'scene P4_DressUp', CLICK]  # the "done" button
for t in PHOTOS:
    ORDERED += [(t, CLICK), (t, SAVE), (t, r'log "Image Captured Successfully"'), (t, SHARE_SHEET)]

COUNTS = {SAVE: len(PHOTOS), SHARE_SHEET: len(PHOTOS), r'log "Image Captured Successfully"': len(PHOTOS)}
DRESSUP_COUNTS = {CLICK: 1 + len(PHOTOS)}


def main():
    velmora, script, work = sys.argv[1:4]
    # The writable folder, prepared with a symlink at the photo's old fixed temporary name: the
    # photo must not be written through it.
    data = os.path.abspath(work) + '-data'
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    victim = os.path.join(data, 'victim.txt')
    with open(victim, 'w') as f:
        f.write('precious')
    os.symlink(victim, os.path.join(data, 'Image_Save.png.tmp'))
    lines, failures = scriptcheck.play(velmora, script, work, extra=('--writable', data))
    scriptcheck.find_in_order(lines, ORDERED, failures)
    scriptcheck.check_counts(lines, COUNTS, failures)
    start = next((t for t, e in lines if e == 'scene P4_DressUp'), None)
    if start is None:
        failures.append('the dress-up level was not reached')
    else:
        scriptcheck.check_counts([(t, e) for t, e in lines if t >= start], DRESSUP_COUNTS, failures,
                                 'in the dress-up: ')
    if scriptcheck.png_size(os.path.join(data, 'Image_Save.png')) != (768, 1024):
        failures.append('no 768x1024 photo in the writable folder')
    with open(victim) as f:
        if f.read() != 'precious':
            failures.append('the photo was written through the planted link')
    shots = scriptcheck.shot_names(script)
    scriptcheck.check_shot_sizes(work, shots, failures)
    return scriptcheck.report(failures, len(lines), len(shots))


if __name__ == '__main__':
    sys.exit(main())
