"""The in-level setting panel: gear, menu, music, voice, share and next buttons (the
previous button is the menu screens' back arrow). 88 px buttons shown at 0.9 make 79 px,
which leaves 3 px between the gear (x 55) and the menu button's open place (x 137)."""
from canvas import Canvas
import common as C

S = 88


def jobs():
    return [('buttons', (), ['setting_button.png', 'menu_button.png', 'next_button.png', 'vocal_on_button.png',
                             'vocal_off_button.png', 'sound_on_button.png', 'sound_off_button.png',
                             'share_button.png'], 1)]


def btn(col, icon, slash=False):
    cv = Canvas(S, S)

    def ic(c, x, y, s):
        icon(c, x, y, s)
        if slash:
            C.icon_slash(c, x, y, s)
    C.round_button(cv, S / 2, S / 2, S / 2 - 2, col, ic)
    return cv.final()


def buttons():
    return {
        'setting_button.png': btn((150, 100, 230), C.icon_gear),
        'menu_button.png': btn((250, 150, 60), C.icon_home),
        'next_button.png': btn((80, 190, 110), lambda c, x, y, s: C.icon_arrow(c, x, y, s, 1)),
        'vocal_on_button.png': btn((160, 100, 230), C.icon_mic),
        'vocal_off_button.png': btn((170, 150, 180), C.icon_mic, slash=True),
        'sound_on_button.png': btn((240, 110, 170), C.icon_note),
        'sound_off_button.png': btn((170, 150, 180), C.icon_note, slash=True),
        'share_button.png': btn((60, 160, 230), C.icon_share),
    }
