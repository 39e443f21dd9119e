"""The in-level setting panel: gear, menu, music, voice, share and next buttons (the
previous button is the menu screens' back arrow). 88 px buttons shown at 0.9 make 79 px,
which leaves 3 px between the gear (x 55) and the menu button's open place (x 137).

The gear's hub and the house's door are painted in the button's face colour rather than cut
out, so the buttons are solid discs: nothing of the level shows through them."""
import math

from canvas import Canvas, ellipse_pts, shade
import common as C

S = 88


def jobs():
    return [('buttons', (), ['setting_button.png', 'menu_button.png', 'next_button.png', 'vocal_on_button.png',
                             'vocal_off_button.png', 'sound_on_button.png', 'sound_off_button.png',
                             'share_button.png'], 1)]


def face(col):
    """The face colour at the button's centre (the middle of its top-to-bottom gradient)."""
    return shade(col, 0.1)


def gear(col):
    def draw(cv, cx, cy, s):
        pts = []
        for i in range(32):
            a = math.radians(i * 360 / 32)
            r = s * (0.92 if (i // 2) % 2 == 0 else 0.68)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        cv.poly(pts, C.WHITE)
        cv.poly(ellipse_pts(cx, cy, s * 0.3, s * 0.3, 0, 24), face(col))
    return draw


def home(col):
    def draw(cv, cx, cy, s):
        cv.poly([(cx - s * 0.9, cy + s * 0.05), (cx, cy + s * 0.85), (cx + s * 0.9, cy + s * 0.05)], C.WHITE)
        cv.rect(cx - s * 0.6, cy - s * 0.75, cx + s * 0.6, cy + s * 0.1, C.WHITE)
        cv.rect(cx - s * 0.18, cy - s * 0.75, cx + s * 0.18, cy - s * 0.2, shade(col, -0.05))
    return draw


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
        'setting_button.png': btn((150, 100, 230), gear((150, 100, 230))),
        'menu_button.png': btn((250, 150, 60), home((250, 150, 60))),
        'next_button.png': btn((80, 190, 110), lambda c, x, y, s: C.icon_arrow(c, x, y, s, 1)),
        'vocal_on_button.png': btn((160, 100, 230), C.icon_mic),
        'vocal_off_button.png': btn((170, 150, 180), C.icon_mic, slash=True),
        'sound_on_button.png': btn((240, 110, 170), C.icon_note),
        'sound_off_button.png': btn((170, 150, 180), C.icon_note, slash=True),
        'share_button.png': btn((60, 160, 230), C.icon_share),
    }
