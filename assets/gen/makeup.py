"""Make-up level: the girl's make-up layers (cut from the close-up model at the make-up
level's places: a sprite at (x, y) in the character layer shows model point (x + 4, y + 3)),
the category buttons and the item panels, each item's thumbnail showing the colour or shape
it puts on."""
import math
import random

from canvas import Canvas, Gradient, ellipse_pts, mix, rgba, shade, smooth
import common as C
import girl as G


def mk(x, y):
    return (x + 4, y + 3)


HAIR_AT = {0: (386, 430), 1: (386, 430), 2: (386, 430), 3: (386, 430), 4: (385, 426.5), 5: (385, 430),
           6: (386, 427.5), 7: (387, 429), 8: (385, 428), 9: (385, 428)}


def jobs():
    j = [('background', (), ['P3_background.png'], 2), ('side_panel', (), ['side-panel.png'], 0.5),
         ('category_buttons', (), ['makeup_1-Comb.png', 'makeup_2-Eye.png', 'makeup_3-lips.png', 'makeup_4-eyelash.png',
                                   'makeup_5-eyeshadow.png', 'makeup_6-ear-rings.png', 'makeup_7-blusher.png'], 1),
         ('eyes', (), [f'makeup_eyeball_{n}.png' for n in range(10)] + ['makeUp_eyelash_Default.png'] +
          [f'makeup_eyelash_{n}.png' for n in range(1, 11)], 2),
         ('colours', (), [f'makeup_eyeshadow_{n}.png' for n in range(1, 11)] + [f'makeup_lips_{n}.png' for n in range(10)] +
          [f'makeup_blush_{n}.png' for n in range(1, 11)] + [f'makeup_earing_{n}.png' for n in range(1, 11)], 2),
         ('panel_items', (), [f'penalmakeup_blush_{n}.png' for n in range(1, 11)] +
          [f'makeup_eyeBall_penal{n}.png' for n in range(1, 10)] + [f'makeup_EyeShadow_penal{n}.png' for n in range(1, 11)] +
          [f'makeup_Earing_penal{n}.png' for n in range(1, 11)] + [f'makeup_EyeLash_penal{n}.png' for n in range(1, 11)] +
          [f'makeup_lips_penal{n}.png' for n in range(1, 10)], 2)]
    for n in range(0, 10, 2):
        j.append(('hair', (n, n + 1), [f'makeup_Hair{n}.png', f'makeup_Hair{n + 1}.png'], 3))
    j.append(('hair_panel', (), [f'makeup_hair_penal{n}.png' for n in range(1, 10)], 2))
    return j


def background():
    cv = C.background(768, 1024, (255, 200, 225), (255, 236, 244))
    d = Canvas(768, 1024)
    for x in range(0, 768, 48):
        d.rect(x, 260, x + 24, 1024, rgba((255, 255, 255), 50))
    # vanity mirror with bulbs behind the girl
    d.rect(84, 240, 684, 1000, (240, 190, 120), r=60)
    d.rect(104, 260, 664, 980, Gradient((220, 240, 255), (250, 240, 255), (384, 980), (384, 260)), r=48)
    for i in range(9):
        for x in (94, 674):
            d.circle(x, 300 + i * 82, 14, (255, 250, 210))
            d.circle(x, 300 + i * 82, 22, rgba((255, 240, 160), 70), blur=4)
    d.rect(0, 0, 768, 250, Gradient((250, 220, 235), (210, 150, 190), (0, 250), (0, 0)))
    for i, c in enumerate(((250, 90, 140), (150, 100, 220), (250, 200, 90), (90, 180, 220))):
        x = 60 + i * 40
        d.rect(x - 12, 250, x + 12, 320, c, r=5)
    rng = random.Random(55)
    C.sparkles(d, rng, 14, 120, 280, 650, 970, 5, 12, (255, 255, 255), 160)
    cv.im.alpha_composite(d.final())
    return {'P3_background.png': cv.im}


def side_panel():
    cv = Canvas(160, 660)
    cv.rect(4, 0, 160, 654, rgba((90, 30, 90), 80), r=30)
    cv.rect(0, 6, 156, 660, (255, 255, 255), r=30)
    cv.rect(8, 14, 148, 652, Gradient((255, 225, 240), (240, 200, 245), (0, 652), (0, 14)), r=24)
    for y in (193, 323, 453, 583):
        cv.line([(24, y), (132, y)], 2, rgba((230, 150, 200), 140))
    return {'side-panel.png': cv.final()}


def category_buttons():
    out = {}
    specs = [('makeup_1-Comb.png', (250, 150, 60), icon_comb), ('makeup_2-Eye.png', (70, 160, 230), icon_eye),
             ('makeup_3-lips.png', (240, 70, 110), icon_lips), ('makeup_4-eyelash.png', (130, 90, 200), icon_lash),
             ('makeup_5-eyeshadow.png', (160, 110, 220), icon_palette),
             ('makeup_6-ear-rings.png', (240, 180, 60), icon_earring), ('makeup_7-blusher.png', (250, 120, 150), icon_blush)]
    for name, col, icon in specs:
        cv = Canvas(120, 100)
        C.pill(cv, 6, 8, 114, 96, col, rimw=5)
        icon(cv, 60, 53, 34)
        out[name] = cv.final()
    return out


def icon_comb(cv, x, y, s):
    cv.rect(x - s, y + s * 0.1, x + s, y + s * 0.5, (255, 255, 255), r=6)
    for i in range(11):
        xx = x - s * 0.9 + i * s * 0.18
        cv.line([(xx, y + s * 0.15), (xx, y - s * 0.55)], 3.5, (255, 255, 255))


def icon_eye(cv, x, y, s):
    cv.poly(smooth([(x - s, y), (x, y + s * 0.6), (x + s, y), (x, y - s * 0.6)], True, 8), (255, 255, 255))
    cv.circle(x, y, s * 0.38, (60, 120, 210))
    cv.circle(x, y, s * 0.16, (20, 20, 30))


def icon_lips(cv, x, y, s):
    k = s / 52
    v = cv.sub(k, x - G.MOUTH[0] * k, y - G.MOUTH[1] * k)
    G.draw_lips(v, (255, 255, 255))


def icon_lash(cv, x, y, s):
    k = s / 50
    v = cv.sub(k, x - G.EYE_R[0] * k, y - 8 - G.EYE_R[1] * k)
    for (ex, ey), side in ((G.EYE_R, 1),):
        lid = G.upper_lid(ex, ey, side)
        v.tapered(lid, 4, 9, (255, 255, 255))
        for i in range(6):
            px, py = lid[int((0.2 + 0.13 * i) * (len(lid) - 1))]
            v.tapered([(px, py), (px + (i - 2.5) * 5, py + 26)], 5, 1, (255, 255, 255))


def icon_palette(cv, x, y, s):
    cv.rect(x - s, y - s * 0.6, x + s, y + s * 0.6, (255, 255, 255), r=8)
    for i, c in enumerate(G.SHADOWS[:6]):
        cv.circle(x - s * 0.62 + (i % 3) * s * 0.62, y + s * 0.25 - (i // 3) * s * 0.5, s * 0.22, c)


def icon_earring(cv, x, y, s):
    cv.circle(x, y + s * 0.55, s * 0.16, (255, 255, 255))
    cv.line([(x, y + s * 0.5), (x, y - s * 0.05)], 3, (255, 255, 255))
    cv.poly(smooth([(x, y), (x + s * 0.35, y - s * 0.45), (x, y - s * 0.85), (x - s * 0.35, y - s * 0.45)], True, 6),
            (255, 255, 255))


def icon_blush(cv, x, y, s):
    cv.circle(x, y, s * 0.8, (255, 255, 255))
    cv.circle(x, y, s * 0.62, (250, 150, 170))
    cv.ellipse(x - s * 0.2, y + s * 0.2, s * 0.2, s * 0.1, rgba((255, 255, 255), 150))


# --- face layers ------------------------------------------------------------------------------
def eyes():
    out = {}
    cx, cy = mk(380, 631)
    for n in range(10):
        out[f'makeup_eyeball_{n}.png'] = C.cut(lambda c, n=n: G.draw_irises(c, G.LENSES[n]), cx, cy, 300, 80)
    lx, ly = mk(378, 649)
    out['makeUp_eyelash_Default.png'] = C.cut(lambda c: G.draw_lids(c, 0), lx, ly, 400, 140)
    for n in range(1, 11):
        out[f'makeup_eyelash_{n}.png'] = C.cut(lambda c, n=n: G.draw_lids(c, n), lx, ly, 400, 140)
    return out


def colours():
    out = {}
    sx, sy = mk(377, 651)
    for n in range(1, 11):
        out[f'makeup_eyeshadow_{n}.png'] = C.cut(lambda c, n=n: G.draw_eyeshadow(c, G.SHADOWS[n - 1]), sx, sy, 320, 110)
    px, py = mk(382, 477)
    for n in range(10):
        out[f'makeup_lips_{n}.png'] = C.cut(lambda c, n=n: G.draw_lips(c, G.LIPS[n]), px, py, 120, 60)
    bx, by = mk(386, 517)
    for n in range(1, 11):
        out[f'makeup_blush_{n}.png'] = C.cut(lambda c, n=n: G.draw_blush(c, G.BLUSH[n - 1]), bx, by, 330, 130)
    ex, ey = mk(381, 506)
    for n in range(1, 11):
        out[f'makeup_earing_{n}.png'] = C.cut(lambda c, n=n: G.draw_earrings(c, n), ex, ey, 440, 156)
    return out


HAIR_W, HAIR_H = 660, 1290


def hair(*ns):
    out = {}
    for n in ns:
        x, y = mk(*HAIR_AT[n])
        out[f'makeup_Hair{n}.png'] = C.cut(lambda c, n=n: G.draw_hair_style(c, n), x, y, HAIR_W, HAIR_H)
    return out


# --- item panels ------------------------------------------------------------------------------
def card(cv, w, h, col=(255, 255, 255)):
    cv.rect(3, 0, w, h - 3, rgba((90, 30, 90), 60), r=16)
    cv.rect(0, 3, w - 3, h, col, r=16)


def lipstick(cv, x, y, s, col):
    cv.rect(x - s * 0.3, y - s, x + s * 0.3, y - s * 0.1, (240, 200, 90), r=4)
    cv.rect(x - s * 0.24, y - s * 0.1, x + s * 0.24, y + s * 0.35, (250, 230, 170), r=3)
    cv.poly([(x - s * 0.2, y + s * 0.35), (x + s * 0.2, y + s * 0.35), (x + s * 0.2, y + s * 0.75),
             (x - s * 0.2, y + s * 0.95)], col)


def panel_items():
    out = {}
    S = 110
    for n in range(1, 11):
        cv = Canvas(S, S)
        card(cv, S, S)
        col = G.BLUSH[n - 1]
        cv.circle(55, 55, 44, (240, 200, 90))
        cv.circle(55, 55, 38, col)
        cv.ellipse(44, 66, 12, 6, rgba((255, 255, 255), 140))
        out[f'penalmakeup_blush_{n}.png'] = cv.final()
    for n in range(1, 10):
        cv = Canvas(S, S)
        card(cv, S, S)
        k = 1.3
        v = cv.sub(k, 55 - G.EYE_R[0] * k, 55 - G.EYE_R[1] * k)
        v.poly(G.eye_outline(G.EYE_R[0], G.EYE_R[1], 1, grow=3), (250, 250, 252))
        G.draw_iris(v.clip([G.eye_outline(G.EYE_R[0], G.EYE_R[1], 1, grow=3)]), G.EYE_R[0], G.EYE_R[1], G.LENSES[n])
        v.line(G.upper_lid(G.EYE_R[0], G.EYE_R[1], 1), 5, (40, 24, 28))
        out[f'makeup_eyeBall_penal{n}.png'] = cv.final()
    for n in range(1, 11):
        cv = Canvas(S, S)
        card(cv, S, S)
        col = G.SHADOWS[n - 1]
        cv.rect(15, 15, 95, 95, (70, 60, 80), r=12)
        cv.circle(55, 55, 32, shade(col, -0.2))
        cv.circle(55, 55, 28, col)
        cv.ellipse(45, 65, 10, 5, rgba((255, 255, 255), 120))
        out[f'makeup_EyeShadow_penal{n}.png'] = cv.final()
    for n in range(1, 11):
        cv = Canvas(S, S)
        card(cv, S, S)
        k = 1.0
        v = cv.sub(k, 55 - G.LOBE_R[0] * k, 55 - 528 * k)
        G.draw_earrings(_one(v, G.LOBE_R), n)
        out[f'makeup_Earing_penal{n}.png'] = cv.final()
    for n in range(1, 11):
        cv = Canvas(S, S)
        card(cv, S, S)
        k = 0.9
        v = cv.sub(k, 55 - G.EYE_R[0] * k, 40 - G.EYE_R[1] * k)
        v.poly(G.eye_outline(G.EYE_R[0], G.EYE_R[1], 1, grow=2), (250, 236, 226))
        v.clip([G.eye_outline(G.EYE_R[0], G.EYE_R[1], 1, grow=2)]).circle(G.EYE_R[0], G.EYE_R[1], 26, (110, 80, 60))
        G.draw_lids(_only_right(v), n)
        out[f'makeup_EyeLash_penal{n}.png'] = cv.final()
    for n in range(1, 10):
        cv = Canvas(S, S)
        card(cv, S, S)
        lipstick(cv, 36, 52, 42, G.LIPS[n])
        k = 0.45
        v = cv.sub(k, 76 - G.MOUTH[0] * k, 34 - G.MOUTH[1] * k)
        G.draw_lips(v, G.LIPS[n])
        out[f'makeup_lips_penal{n}.png'] = cv.final()
    return out


class _Only:
    """Draws only what falls near one point: used to show one earring or one eye of a pair."""

    def __init__(self, cv, keep):
        self._cv = cv.clip([keep])

    def __getattr__(self, k):
        return getattr(self._cv, k)


def _one(cv, at):
    x, y = at
    return _Only(cv, [(x - 90, y - 120), (x + 90, y - 120), (x + 90, y + 60), (x - 90, y + 60)])


def _only_right(cv):
    return _Only(cv, [(400, 500), (700, 500), (700, 800), (400, 800)])


def hair_panel():
    out = {}
    # 120 x 120: rows are 189 apart, and the panel's down arrow ends 30 below the third row's box
    W, H = 120, 120
    skin = (250, 218, 196)
    for n in range(1, 10):
        cv = Canvas(W, H)
        card(cv, W, H)
        k = 0.15
        v = cv.clip([[(3, 3), (W - 3, 3), (W - 3, H), (3, H)]]).sub(k, W / 2 - 384 * k, 14 - 360 * k)
        G.draw_hair_style(v, n, front=False)
        v.poly(G.face_outline(), skin)
        for (ex, ey) in (G.EYE_L, G.EYE_R):
            v.circle(ex, ey, 24, (70, 50, 40))
        G.draw_lips(v, G.LIPS[0])
        G.draw_hair_style(v, n, back=False)
        out[f'makeup_hair_penal{n}.png'] = cv.final()
    return out
