#!/usr/bin/python3
"""Plays menus.vscript with the runner, headless, and checks the trace and the pictures.

Usage: check_menus.py VELMORA SCRIPT WORKDIR

The trace must hold the key events of the walk in order (each expected event is searched
from the place the previous one was found), with the timings the screens promise, and the
counts that show nothing happened twice. Every `shot` must be a 768 x 1024 PNG.
"""
import re
import sys

import scriptcheck

PROMO = 'java com/norvane/velmora/velmora.%s ()Lcom/norvane/velmora/velmora; - -> missing'
AD = 'java org/vexel/lib/VexelActivity.showInterstitialAd ()V - -> missing'
LANG = 'java com/norvane/velmora/velmora.call_multilang (Ljava/lang/String;)V "%s" -> missing'

# (time or None, event regex), in the order they must appear.
ORDERED = [
    (0.000, r'scene SplashActivity'),
    (0.017, r'scene Main_Screen'),
    (0.517, r'effect play "velmora\.mp3" id=\d+'),
    (0.517, re.escape(PROMO % 'mainScreenTrue')),
    (1.517, re.escape(PROMO % 'showMore')),
    # music off, music on
    (None, r'music volume 0'),
    (None, r'effect play "Other button\.mp3" id=\d+'),
    (None, r'music volume 1'),
    # voice off: click, mute, click; voice on: the muted click is stopped, one click heard
    (None, r'effect play "Other button\.mp3" id=\d+'),
    (None, r'effects volume 0'),
    (None, r'effect play "Other button\.mp3" id=\d+'),
    (None, r'effect play "Other button\.mp3" id=\d+'),
    (None, r'effect stop id=\d+'),
    (None, r'effects volume 1'),
    (None, r'effect play "Other button\.mp3" id=\d+'),
    # the title tap (after 4.0 s)
    (None, r'effect play "velmora\.mp3" id=\d+'),
    # the popup, closed by the back key
    (None, re.escape(PROMO % 'mainScreenFalse')),
    (None, r'effects stop all'),
    (None, re.escape(PROMO % 'mainScreenTrue')),
    (None, re.escape(PROMO % 'showMore')),
    (None, r'log "Back Key Click"'),
    # opened again, French picked: stored, told, new main screen 0.2 s later
    (None, r'store bool IsLocalAppLanguage=true'),
    (None, r'store flush'),
    (None, r'store int MyMultiLanguageID=19'),
    (None, r'store flush'),
    (None, re.escape(LANG % '19')),
    (None, r'log "analytics hit not sent: .*&cd=velmora_Main_Screen&qt=2500&z=185"'),
    (None, r'scene Main_Screen'),
    # play -> character selection
    (None, r'effect play "PARTICLE 1\.mp3" id=\d+'),
    (None, r'log "analytics hit not sent: .*&cd=velmora_Character_Selection&qt=2500&z=185"'),
    (None, r'scene Character_Selection'),
    # Rachel -> level selection (ad at 1.8 s) -> back key
    (None, r'effects stop all'),
    (None, r'effect play "PARTICLE 1\.mp3" id=\d+'),
    (None, r'log "analytics hit not sent: .*&cd=velmora_LevelSelection&qt=2500&z=185"'),
    (None, r'scene LevelSelection'),
    (None, re.escape(AD)),
    (None, r'scene Character_Selection'),
    # Kaylee, back button; Kara, back key
    (None, r'scene LevelSelection'),
    (None, r'effect play "Other button\.mp3" id=\d+'),
    (None, r'scene Character_Selection'),
    (None, r'scene LevelSelection'),
    (None, r'scene Character_Selection'),
    # the back arrow, play again
    (None, r'scene Main_Screen'),
    (None, r'scene Character_Selection'),
    # Sarah, the ad, then the make-up level and back
    (None, r'scene LevelSelection'),
    (None, re.escape(AD)),
    (None, r'effect play "PARTICLE 1\.mp3" id=\d+'),
    (None, r'log "analytics hit not sent: .*&cd=velmora_P3_MakeUp_View&qt=2500&z=185"'),
    (None, r'scene P3_MakeUp_View'),
    (None, r'scene LevelSelection'),
    (None, r'stats nodes=\d+ .*'),
]

COUNTS = {
    r'scene SplashActivity': 1,
    r'scene Main_Screen': 3,
    r'scene Character_Selection': 5,
    r'scene LevelSelection': 5,
    r'scene P3_MakeUp_View': 1,
    re.escape(AD): 5,
    r'store int MyMultiLanguageID=\d+': 1,
    r'effect stop id=\d+': 1,
    r'missing ".*"': 0,
}


def main():
    velmora, script, work = sys.argv[1:4]
    lines, failures = scriptcheck.play(velmora, script, work)
    scriptcheck.find_in_order(lines, ORDERED, failures)
    scriptcheck.check_counts(lines, COUNTS, failures)
    shots = scriptcheck.shot_names(script)
    scriptcheck.check_shot_sizes(work, shots, failures)
    return scriptcheck.report(failures, len(lines), len(shots))


if __name__ == '__main__':
    sys.exit(main())
