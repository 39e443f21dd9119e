"""Menu screens: splash, title screen, language popup frame, character and level selection,
and the screen transition."""
import math
import random
from PIL import Image

from canvas import Canvas, Gradient, ellipse_pts, mix, rgba, shade, smooth
import common as C
import girl as G
import items as I


def jobs():
    j = [('splash', (), ['Default.png'], 2), ('transition', (), ['RoundFadeTransition.png'], 2),
         ('main_bg', (), ['Main_bg.png'], 2), ('level_bg', (), ['Level_BG_Ipad.png'], 2),
         ('main_buttons', (), ['Main_Play-back.png', 'Main_play.png', 'Main_multi.png', 'Main_soudnon.png',
                               'Main_soudnof.png', 'Main_micon.png', 'Main_micof.png', 'previous_button.png',
                               'PopUp_Close.png'], 1),
         ('popup', (), ['Complete_PopupBg.png', 'PopUp_Box.png'], 1)]
    for gi in range(1, 5):
        n = G.GIRLS[gi]['name']
        j.append(('portrait', (gi,), [f'{n}_CH1.png', f'{n}_CH2.png'], 6))
        j.append(('level_cards', (gi,), [f'LevelScreenChr_{gi}_{l}.png' for l in (1, 2, 3)], 3))
    return j


def splash():
    cv = C.background(768, 1024, (255, 170, 210), (170, 120, 240))
    cv.ss = 1
    rng = random.Random(11)
    C.bokeh(cv, rng, 30, 0, 0, 768, 1024, [(255, 255, 255), (255, 220, 240), (220, 200, 255)])
    big = Canvas(768, 1024)
    big.circle(384, 560, 250, rgba((255, 255, 255), 70))
    big.circle(384, 560, 200, rgba((255, 255, 255), 80))
    big.poly(C.heart_pts(384, 640, 90), (255, 90, 160))
    big.poly(C.heart_pts(372, 652, 30), rgba((255, 255, 255), 120))
    big.text(384, 470, 'Velmora', C.FONT_COMIC, 120, (255, 255, 255), stroke=8, stroke_fill=(200, 60, 150))
    big.text(384, 370, 'Beauty Salon', C.FONT_COMIC, 56, (255, 240, 250), stroke=5, stroke_fill=(150, 80, 200))
    C.sparkles(big, rng, 24, 40, 80, 728, 980, 8, 22)
    cv.im.alpha_composite(big.final())
    return {'Default.png': cv.im}


def transition():
    # Iris: at scale 1 the picture covers the whole screen but a small hole; at scale 17 the
    # hole's clear part (radius 39 -> 663) is wider than the screen's half diagonal (640). A soft
    # edge instead of a drawn ring, because the edge is seen magnified up to 17 times.
    S = 1040
    cv = Canvas(S, S, ss=1)
    cv.im = Image.new('RGBA', (S, S), (0, 0, 0, 0))
    cv.poly([(0, 0), (S, 0), (S, S), (0, S)], Gradient((120, 50, 170), (250, 120, 190), (S / 2, S / 2), r=S * 0.7))
    rng = random.Random(5)
    for _ in range(40):
        a = rng.uniform(0, 2 * math.pi)
        r = rng.uniform(90, 500)
        C.sparkle(cv, S / 2 + r * math.cos(a), S / 2 + r * math.sin(a), rng.uniform(4, 12), (255, 230, 250), 180)
    hole = Canvas(S, S, ss=1)
    hole.im = Image.new('RGBA', (S, S), (0, 0, 0, 0))
    cv.erase(ellipse_pts(S / 2, S / 2, 48, 48, 0, 96), blur=3)
    return {'RoundFadeTransition.png': cv.im}


def main_bg():
    cv = C.background(768, 1024, (255, 196, 224), (206, 160, 250))
    rng = random.Random(21)
    d = Canvas(768, 1024)
    # arched window with curtains behind the title and the girls
    d.rect(104, 300, 664, 1000, rgba((255, 255, 255), 90), r=200)
    d.rect(134, 330, 634, 980, Gradient((190, 230, 255), (255, 230, 245), (384, 980), (384, 330)), r=180)
    for s in (-1, 1):
        cur = smooth([(384 + s * 384, 1024), (384 + s * 230, 1024), (384 + s * 250, 800), (384 + s * 310, 560),
                      (384 + s * 300, 420), (384 + s * 384, 380)], True, 8)
        d.poly(cur, (230, 90, 160))
        ins = d.clip([cur])
        for k in range(5):
            x = 384 + s * (250 + k * 28)
            ins.line([(x, 1024), (x + s * 10, 380)], 6, rgba((255, 255, 255), 40))
        d.ellipse(384 + s * 300, 560, 30, 14, (250, 200, 80))
    d.rect(0, 1000, 768, 1024, (200, 70, 140))
    # floor
    d.poly([(0, 0), (768, 0), (768, 250), (0, 250)], Gradient((250, 210, 230), (220, 150, 200), (0, 250), (0, 0)))
    for i in range(9):
        d.line([(i * 96, 250), (i * 140 - 200, 0)], 3, rgba((255, 255, 255), 80))
    C.bokeh(d, rng, 18, 150, 350, 620, 960, [(255, 255, 255), (255, 240, 200)], 10, 40, 70)
    C.sparkles(d, rng, 22, 20, 260, 748, 1000, 6, 16)
    cv.im.alpha_composite(d.final())
    return {'Main_bg.png': cv.im}


def level_bg():
    cv = C.background(768, 1024, (120, 90, 210), (250, 170, 220))
    rng = random.Random(31)
    d = Canvas(768, 1024)
    for x, a in ((130, -12), (384, 0), (640, 12)):
        pts = [(x - 30, 1024), (x + 30, 1024), (x + 190 + a * 8, 0), (x - 190 + a * 8, 0)]
        d.poly(pts, rgba((255, 255, 255), 40), blur=6)
    d.poly([(0, 0), (768, 0), (768, 300), (0, 300)], Gradient((255, 200, 230, 200), (190, 110, 200, 230),
                                                             (0, 300), (0, 0)))
    d.ellipse(384, 300, 420, 40, rgba((255, 255, 255), 90))
    C.bokeh(d, rng, 30, 0, 250, 768, 1024, [(255, 255, 255), (255, 210, 240), (200, 220, 255)], 12, 50, 50)
    C.sparkles(d, rng, 30, 0, 0, 768, 1024, 5, 15)
    cv.im.alpha_composite(d.final())
    return {'Level_BG_Ipad.png': cv.im}


def _btn(size, col, icon, slash=False):
    cv = Canvas(size, size)
    r = size / 2 - 2

    def ic(c, x, y, s):
        icon(c, x, y, s)
        if slash:
            C.icon_slash(c, x, y, s)
    C.round_button(cv, size / 2, size / 2, r, col, ic)
    return cv.final()


def main_buttons():
    out = {}
    # the plate behind play: a soft star burst
    cv = Canvas(260, 260)
    cv.poly(C.star_pts(130, 130, 126, 0.72, 12), rgba((255, 255, 255), 150))
    cv.poly(C.star_pts(130, 130, 112, 0.75, 12, 105), rgba((255, 200, 90), 200))
    out['Main_Play-back.png'] = cv.final()
    out['Main_play.png'] = _btn(190, (80, 200, 110), C.icon_play)
    out['Main_multi.png'] = _btn(86, (70, 150, 240), C.icon_globe)
    out['Main_soudnon.png'] = _btn(100, (240, 110, 170), C.icon_note)
    out['Main_soudnof.png'] = _btn(100, (170, 150, 180), C.icon_note, slash=True)
    out['Main_micon.png'] = _btn(86, (160, 100, 230), C.icon_mic)
    out['Main_micof.png'] = _btn(86, (170, 150, 180), C.icon_mic, slash=True)
    out['previous_button.png'] = _btn(86, (250, 160, 60), lambda c, x, y, s: C.icon_arrow(c, x, y, s, -1))
    out['PopUp_Close.png'] = _btn(80, (235, 60, 80), C.icon_close)
    return out


def popup():
    bg = Image.new('RGBA', (768, 1024), (60, 20, 90, 150))
    cv = Canvas(640, 770)
    cv.rect(6, 0, 640, 756, rgba((60, 20, 90), 90), r=50)
    cv.rect(0, 12, 634, 770, (255, 255, 255), r=50)
    cv.rect(14, 26, 620, 756, Gradient((255, 236, 248), (236, 220, 255), (0, 756), (0, 26)), r=40)
    cv.rect(120, 690, 514, 748, (250, 130, 190), r=29)
    C.icon_globe(cv, 317, 719, 24, (255, 255, 255))
    for dx in (-120, 120):
        C.sparkle(cv, 317 + dx, 719, 14, (255, 255, 255), 220)
    rng = random.Random(41)
    C.sparkles(cv, rng, 12, 30, 40, 610, 680, 5, 10, (255, 190, 230), 160)
    return {'Complete_PopupBg.png': bg, 'PopUp_Box.png': cv.final()}


# Character selection: each girl stands full length; the picture is sized so that her head and
# body fill the tap area the screen tests (the picture itself is not hit-tested).
PORTRAIT = {  # girl: (picture centre on screen, head-top y on screen, girl's x, scale, gown, width)
    1: ((421, 337), 1000, 391, 1.7, 1, 540),
    2: ((110, 180), 838, 100, 1.6, 2, 520),
    3: ((668, 98), 772, 652, 1.7, 4, 540),
    4: ((474, -110), 556, 405, 2.0, 7, 680),
}
SQUASH = 0.85
TOP_BODY = 946.0  # body-space y of the top of the hair


def portrait(gi):
    g = G.GIRLS[gi]
    (px, py), top, gx, s, gown, W = PORTRAIT[gi]
    H = int(math.ceil(2 * (top + 20 - py) / SQUASH))
    out = {}
    for frame, closed in (('CH1', False), ('CH2', True)):
        cv = Canvas(W, H, a=s, b=W / 2 + (gx - px) - s * G.FIG_CX, c=s,
                    d=(top - py) / SQUASH + H / 2 - s * TOP_BODY)
        G.draw_figure(cv, g, clothes=True, holes=False)
        I.draw_item(cv, 3, gown)
        I.draw_item(cv, 9, gown)
        fv = G.face_view(cv)
        G.draw_portrait_eyes(fv, g, closed=closed)
        G.draw_lips(fv, G.LIPS[0 if gi == 1 else 1])
        G.draw_fringe(fv, g)
        out[f"{g['name']}_{frame}.png"] = cv.final()
    return out


LEVEL_THEME = {1: ((120, 210, 200), (200, 250, 240)), 2: ((250, 130, 180), (255, 220, 235)),
               3: ((160, 120, 230), (235, 220, 255))}


def bust(cv, g, level):
    """The close-up model as a bust, dressed for the level."""
    G.draw_back_hair(cv, g)
    G.draw_neck_shoulders(cv, g)
    G.draw_ears(cv, g)
    G.draw_face(cv, g, holes=False)
    cl = cv.clip(G.eyes())
    G.draw_eye_whites(cl)
    G.draw_irises(cl, g['iris'])
    if level == 1:
        G.draw_closed(cv, g)
        G.draw_lips(cv, G.LIPS[0 if g['name'] == 'Rachel' else 1])
        import spa
        spa.draw_head_towel(cv)
        spa.draw_cloth(cv)
        for (x, y) in (G.EYE_L, G.EYE_R):
            spa.draw_cucumber(cv, x, y + 4, 62)
    elif level == 2:
        G.draw_eyeshadow(cv, G.SHADOWS[0])
        G.draw_lids(cv, 7)
        G.draw_blush(cv, G.BLUSH[1])
        G.draw_lips(cv, G.LIPS[2])
        G.draw_fringe(cv, g)
        G.draw_earrings(cv, 3)
    else:
        G.draw_lids(cv, 2)
        G.draw_lips(cv, G.LIPS[4])
        G.draw_hair_style(cv, 1 + {'Rachel': 0, 'Kaylee': 2, 'Kara': 5, 'Sarah': 3}[g['name']])
        G.draw_earrings(cv, 6)
        neck = smooth([(60, 0), (90, 260), (250, 300), (384, 230), (518, 300), (678, 260), (708, 0)], True, 8)
        cv.poly(neck, (170, 100, 230))
        cv.poly(C.star_pts(384, 230, 30, 0.45), (255, 220, 90))


def level_cards(gi):
    g = G.GIRLS[gi]
    out = {}
    W, H = 372, 360
    for level in (1, 2, 3):
        dark, light = LEVEL_THEME[level]
        cv = Canvas(W, H)
        cv.rect(6, 0, W, H - 6, rgba((60, 30, 80), 80), r=40)
        cv.rect(0, 6, W - 6, H, (255, 255, 255), r=40)
        cv.rect(12, 18, W - 18, H - 12, Gradient(light, dark, (0, H), (0, 0)), r=30)
        rng = random.Random(100 * gi + level)
        C.sparkles(cv, rng, 10, 30, 120, W - 40, H - 30, 5, 12)
        inner = cv.clip([[(12, 18), (W - 18, 18), (W - 18, H - 12), (12, H - 12)]])
        k = 0.34
        face = inner.sub(k, W / 2 - 3 - 384 * k, 62 - 150 * k)
        bust(face, g, level)
        # ribbon for the level name (the label sits at y 74 or 113 on it)
        ry = 74 if level == 1 else 113
        cv.poly([(0, ry - 36), (W - 6, ry - 36), (W - 30, ry), (W - 6, ry + 36), (0, ry + 36), (24, ry)],
                shade(dark, -0.2))
        cv.rect(30, ry - 32, W - 36, ry + 32, Gradient(shade(dark, 0.25), shade(dark, -0.1), (0, ry + 32),
                                                       (0, ry - 32)), r=14)
        out[f'LevelScreenChr_{gi}_{level}.png'] = cv.final()
    return out
