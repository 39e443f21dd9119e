"""Spa level: the girl's layers (cut from the close-up model), the treatment overlays, the
tool panel and the tools in hand.

Sprites the Spa shows with scale-y 0.85 have model centre (x, 512 + (y - 510) / 0.85) for
their screen position (x, y); sprites shown at scale 1 (pimples, drops) are drawn round on
screen. A tool in hand is drawn so that its working tip sits exactly where the level puts
its hit probe (the probe offsets from the finger, minus the tool's own offset, rotated back
by the tool's rotation).
"""
import math
import random
from PIL import Image

from canvas import Canvas, Gradient, ellipse_pts, mix, rgba, shade, smooth, rotate_pts
import common as C
import girl as G


def spa_model_y(y):
    return 512 + (y - 510) / 0.85


def jobs():
    j = [('background', (), ['Spa_View_I_Pad.png'], 2)]
    for gi in range(1, 5):
        j.append(('body', (gi,), [f'P3_character{gi}.png', f'Spa_View_Eye_Blink_{gi}.png'], 3))
    j += [('face_layers', (), ['Spa_View_Towel.png', 'P3_eye-WhitePart.png', 'eye-change.png', 'char_Cloth.png'], 2),
          ('blemishes', (), ['Spa_View_Left_Eye_Bro_1.png', 'Spa_View_Left_Eye_Bro_2.png', 'Spa_View_Left_Eye_Bro_3.png',
                             'Spa_View_Right_Eye_Bro_1.png', 'Spa_View_Right_Eye_Bro_2.png',
                             'Spa_View_Right_Eye_Bro_3.png', 'Spa_View_Nose_Dots.png', 'Spa_View_Left_BlackDot.png',
                             'Spa_View_Right_BlackDot.png', 'Spa_View_Pimple.png', 'round-indication.png',
                             'Spa_water-drops.png'], 1),
          ('dirt', (), ['Spa_View_Dirty_Mask.png', 'Spa_View_Dirty_Mask_1.png', 'Spa_View_Dirty_Mask_3.png'], 2),
          ('masks', (), ['Spa_View_Bubble_Mask.png', 'Spa_View_Purple_Mask.png', 'Spa_View_Yellow_Mask.png'], 3),
          ('panel', (), ['Down_Panel.png', 'prev_dummy.png', 'next_dummy.png'], 1),
          ('panel_icons', (), [n for n, _ in PANEL_ICONS], 2),
          ('tools', (), TOOL_NAMES, 3)]
    return j


# --- background ---------------------------------------------------------------------------
def background():
    cv = C.background(768, 1024, (170, 225, 225), (235, 250, 245))
    d = Canvas(768, 1024)
    for y in range(300, 1024, 64):
        d.line([(0, y), (768, y)], 2, rgba((255, 255, 255), 120))
    for i, y in enumerate(range(300, 1024, 64)):
        for x in range(-32 + (i % 2) * 32, 800, 64):
            d.line([(x, y), (x, y + 64)], 2, rgba((255, 255, 255), 90))
    d.rect(0, 0, 768, 300, Gradient((250, 236, 220), (220, 196, 170), (0, 300), (0, 0)))
    d.rect(0, 290, 768, 310, (200, 170, 140))
    # shelf with towels and bottles
    d.rect(30, 840, 250, 856, (200, 160, 120), r=4)
    for i, c in enumerate(((255, 180, 200), (180, 220, 250), (255, 240, 200))):
        d.rect(40 + i * 70, 856, 100 + i * 70, 900, c, r=10)
        d.line([(44 + i * 70, 878), (96 + i * 70, 878)], 3, rgba((255, 255, 255), 160))
    d.rect(540, 840, 740, 856, (200, 160, 120), r=4)
    for i, c in enumerate(((140, 200, 160), (240, 160, 200), (150, 170, 240))):
        x = 570 + i * 60
        d.rect(x - 16, 856, x + 16, 930, c, r=8)
        d.rect(x - 6, 930, x + 6, 950, shade(c, -0.3), r=3)
    # plant and candles
    for k in range(7):
        a = math.radians(60 + k * 10)
        d.ellipse(80 + 60 * math.cos(a), 380 + 110 * math.sin(a), 16, 60, (90, 170, 110), rot=k * 12 - 36)
    d.rect(50, 300, 110, 380, (230, 180, 140), r=8)
    for x in (640, 690):
        d.rect(x - 14, 300, x + 14, 350, (255, 250, 240), r=4)
        d.ellipse(x, 362, 6, 10, (255, 200, 80))
    rng = random.Random(3)
    C.bokeh(d, rng, 14, 0, 320, 768, 1024, [(255, 255, 255)], 10, 40, 70)
    cv.im.alpha_composite(d.final())
    return {'Spa_View_I_Pad.png': cv.im}


# --- the girl -----------------------------------------------------------------------------
def body(gi):
    g = G.GIRLS[gi]
    cv = Canvas(768, 1024)
    G.draw_body(cv, g)
    closed = C.cut(lambda c: G.draw_closed(c, g), 382, spa_model_y(616), 380, 110)
    return {f'P3_character{gi}.png': cv.final(), f'Spa_View_Eye_Blink_{gi}.png': closed}


def draw_head_towel(cv):
    col, dark = (255, 236, 244), (236, 190, 212)
    top = smooth([(150, 660), (140, 800), (200, 930), (300, 990), (384, 1000), (470, 990), (568, 930),
                  (628, 800), (618, 660), (560, 700), (540, 790), (468, 808), (384, 812), (300, 808),
                  (228, 790), (208, 700)], True, 8)
    cv.poly(top, col)
    inside = cv.clip([top])
    for k in range(5):
        inside.line(smooth([(170, 760 + k * 40), (300, 860 + k * 30), (470, 900 + k * 20), (600, 830 + k * 30)],
                           False, 8), 6, dark)
    inside.line(smooth([(216, 790), (300, 822), (384, 826), (468, 822), (552, 790)], False, 8), 14, dark)
    cv.poly(smooth([(420, 930), (520, 1010), (600, 980), (560, 900)], True, 8), col)
    cv.line(smooth([(430, 935), (520, 990), (580, 970)], False, 8), 5, dark)


def draw_cloth(cv):
    col = (255, 250, 252)
    pts = smooth([(0, 300), (120, 296), (250, 286), (384, 280), (518, 286), (648, 296), (768, 300), (768, -10),
                  (0, -10)], True, 8)
    cv.poly(pts, col)
    inside = cv.clip([pts])
    inside.line(smooth([(0, 250), (384, 236), (768, 250)], False, 8), 14, (250, 170, 200))
    inside.line(smooth([(0, 222), (384, 208), (768, 222)], False, 8), 6, (250, 170, 200))
    inside.line(smooth([(200, 280), (230, 150), (210, 0)], False, 8), 4, (236, 226, 232))
    inside.line(smooth([(560, 280), (530, 150), (560, 0)], False, 8), 4, (236, 226, 232))
    cv.line(smooth([(0, 300), (250, 286), (384, 280), (518, 286), (768, 300)], False, 8), 5, (236, 226, 232))


def face_layers():
    out = {}
    out['Spa_View_Towel.png'] = C.cut(draw_head_towel, 379, spa_model_y(753), 500, 404)
    out['P3_eye-WhitePart.png'] = C.cut(G.draw_eye_whites, 384, spa_model_y(611), 340, 110)
    out['eye-change.png'] = C.cut(lambda c: G.draw_lids(c, 0), 384, spa_model_y(626), 400, 130)
    # cloth: drawn for the make-up level's place (model centre (382, 150), scale-y 0.85); its top
    # edge meets the Spa's (unsquashed, centre y 180) within a pixel.
    out['char_Cloth.png'] = C.cut(draw_cloth, 382, 150, 768, 300)
    return out


BROW_L = [(265, 714), (300, 716), (329, 702)]
BROW_R = [(448, 705), (475, 720), (517, 720)]
B_OFF = 19 + 19 / 1.6


def draw_stray_hair(cv, x, y, ang, col=(70, 44, 34)):
    a = math.radians(ang)
    L = 15
    p0 = (x - L * math.cos(a), y - L * math.sin(a))
    p1 = (x + L * 0.2 * math.cos(a + 0.6), y + L * 0.2 * math.sin(a + 0.6))
    p2 = (x + L * math.cos(a + 0.25), y + L * math.sin(a + 0.25))
    cv.tapered(smooth([p0, p1, p2], False, 6), 4.5, 1.2, col)


def pimple(cv, x, y, r=9):
    cv.circle(x, y, r * 1.9, rgba((230, 90, 90), 90), blur=3)
    cv.circle(x, y, r, (226, 96, 96))
    cv.circle(x - r * 0.2, y + r * 0.2, r * 0.5, (255, 236, 200))
    cv.circle(x - r * 0.35, y + r * 0.35, r * 0.18, (255, 255, 255))


def blemishes():
    out = {}
    angs_l = [100, 80, 130]
    angs_r = [60, 95, 75]
    for i, (x, y) in enumerate(BROW_L):
        cy = spa_model_y(y - B_OFF)
        out[f'Spa_View_Left_Eye_Bro_{i + 1}.png'] = C.cut(
            lambda c, x=x, cy=cy, a=angs_l[i]: draw_stray_hair(c, x, cy, a), x, cy, 24, 40)
    for i, (x, y) in enumerate(BROW_R):
        cy = spa_model_y(y - B_OFF)
        out[f'Spa_View_Right_Eye_Bro_{i + 1}.png'] = C.cut(
            lambda c, x=x, cy=cy, a=angs_r[i]: draw_stray_hair(c, x, cy, a), x, cy, 24, 40)

    def dots(cv, cx, cy, spread, n, seed, r=(2.2, 3.6)):
        rng = random.Random(seed)
        for _ in range(n):
            cv.circle(cx + rng.uniform(-spread[0], spread[0]), cy + rng.uniform(-spread[1], spread[1]),
                      rng.uniform(*r), rgba((60, 40, 30), 210))
    ny = spa_model_y(545)
    out['Spa_View_Nose_Dots.png'] = C.cut(lambda c: dots(c, 384, ny, (26, 14), 14, 7), 384, ny, 76, 50)
    by = spa_model_y(550)
    out['Spa_View_Left_BlackDot.png'] = C.cut(lambda c: dots(c, 477, by, (28, 18), 16, 8), 477, by, 76, 56)
    out['Spa_View_Right_BlackDot.png'] = C.cut(lambda c: dots(c, 291, by, (28, 18), 16, 9), 291, by, 76, 56)
    cv = Canvas(56, 56)
    pimple(cv, 28, 28)
    out['Spa_View_Pimple.png'] = cv.final()
    cv = Canvas(150, 150)
    for r, w, a in ((66, 10, 255), (56, 4, 200)):
        ring = ellipse_pts(75, 75, r, r, 0, 64)
        cv.line(ring + [ring[0]], w, rgba((255, 255, 255), a))
    for i in range(12):
        pts = ellipse_pts(75, 75, 66, 66, 0, 6, i * 30 + 4, i * 30 + 18)
        cv.line(pts, 10, (255, 110, 170))
    cv.circle(75, 75, 50, rgba((255, 255, 255), 40))
    out['round-indication.png'] = cv.final()
    cv = Canvas(32, 42)
    drop = smooth([(16, 40), (28, 16), (22, 4), (10, 4), (4, 16)], True, 8)
    cv.poly(drop, rgba((170, 220, 255), 210))
    cv.ellipse(11, 16, 3, 6, rgba((255, 255, 255), 230))
    cv.line(smooth([(16, 40), (28, 16), (22, 4)], False, 6), 1.5, rgba((90, 160, 220), 200))
    out['Spa_water-drops.png'] = cv.final()
    return out


# Dirt of the foam, purple-mask and yellow-mask cycles: mud brown, grey dust, olive grime. Dark
# and dense enough that clearing a layer visibly changes the face of the deepest skin as much
# as the lightest (faint blotches close to the deepest skin's own colour hardly showed there).
DIRT_COLOURS = [(96, 70, 48), (92, 100, 96), (104, 94, 46)]
DIRT_ALPHA = 110


def face_clip():
    return [G.face_outline()]


def dirt():
    """The three dirt layers, one for each cleansing cycle's shower to clear. Their colours are
    dark enough to stand out on every girl's skin, the lightest and the deepest alike, so each
    cycle's result is plain to see; the eyes stay clear because the eye whites and irises lie
    under the body picture."""
    def mud(cv, seed, col, spots, r):
        rng = random.Random(seed)
        cl = cv.clip(face_clip())
        for (x, y) in spots:
            for _ in range(5):
                cl.ellipse(x + rng.uniform(-20, 20), y + rng.uniform(-16, 16), rng.uniform(r * 0.5, r),
                           rng.uniform(r * 0.35, r * 0.7), rgba(col, DIRT_ALPHA), rot=rng.uniform(0, 180), blur=7)
            for _ in range(6):
                cl.circle(x + rng.uniform(-30, 30), y + rng.uniform(-24, 24), rng.uniform(1.8, 3.4), rgba(shade(col, -0.2), 150))
        for e in G.eyes(grow=6):
            cv.erase(e)
    out = {}
    out['Spa_View_Dirty_Mask.png'] = C.cut(
        lambda c: mud(c, 1, DIRT_COLOURS[0], [(300, 560), (470, 560), (384, 440), (250, 650), (520, 650)], 48),
        388, spa_model_y(578), 380, 440)
    out['Spa_View_Dirty_Mask_1.png'] = C.cut(
        lambda c: mud(c, 2, DIRT_COLOURS[1], [(320, 780), (450, 780), (384, 740), (384, 640), (260, 730), (510, 730)], 34),
        400, spa_model_y(630), 400, 420)
    out['Spa_View_Dirty_Mask_3.png'] = C.cut(
        lambda c: mud(c, 3, DIRT_COLOURS[2], [(270, 540), (500, 540), (340, 440), (430, 440), (384, 600)], 36),
        384, spa_model_y(595), 380, 420)
    return out


def mask_shape(grow=0):
    pts = G.face_outline()
    cx, cy = 384, 620
    return [(cx + (x - cx) * (1 + grow), cy + (y - cy) * (1 + grow)) for x, y in pts]


def masks():
    out = {}

    def paint(cv, col, texture):
        sh = mask_shape(-0.02)
        cv.poly(sh, col)
        cl = cv.clip([sh])
        texture(cl)
        for e in G.eyes(grow=12):
            cv.erase(e)
        up, lo = G.lip_shapes()
        cv.erase(smooth(ellipse_pts(G.MOUTH[0], G.MOUTH[1], 58, 32, 0, 24), True, 2))
        for e in G.eyes(grow=12):
            cv.line(e + [e[0]], 4, shade(col, -0.12))

    def foam_tex(cl):
        rng = random.Random(12)
        for _ in range(110):
            x, y, r = rng.uniform(200, 570), rng.uniform(380, 880), rng.uniform(10, 30)
            cl.circle(x, y, r, rgba((255, 255, 255), 230))
            cl.line(ellipse_pts(x, y, r, r, 0, 20, 200, 330), 2, rgba((190, 215, 240), 220))
            cl.circle(x - r * 0.35, y + r * 0.35, r * 0.18, (255, 255, 255))

    def clay_tex(col):
        def t(cl):
            rng = random.Random(13)
            for _ in range(40):
                x, y = rng.uniform(200, 570), rng.uniform(380, 880)
                cl.ellipse(x, y, rng.uniform(20, 50), rng.uniform(8, 16), rgba(shade(col, 0.25), 120),
                           rot=rng.uniform(-20, 20), blur=3)
            for _ in range(30):
                cl.circle(rng.uniform(200, 570), rng.uniform(380, 880), rng.uniform(2, 4), rgba(shade(col, -0.2), 150))
        return t
    y0 = spa_model_y(585)
    out['Spa_View_Bubble_Mask.png'] = C.cut(lambda c: paint(c, (240, 246, 255), foam_tex), 392, y0, 420, 520)
    out['Spa_View_Purple_Mask.png'] = C.cut(lambda c: paint(c, (176, 120, 210), clay_tex((176, 120, 210))), 384, y0, 420, 520)
    out['Spa_View_Yellow_Mask.png'] = C.cut(lambda c: paint(c, (246, 206, 90), clay_tex((246, 206, 90))), 384, y0, 420, 520)
    return out


# --- panel ------------------------------------------------------------------------------------
def panel():
    out = {}
    cv = Canvas(768, 124)
    cv.rect(0, 0, 768, 118, Gradient((255, 190, 220), (230, 120, 180), (0, 118), (0, 0)), r=0)
    cv.rect(0, 108, 768, 124, (255, 255, 255), r=0)
    cv.rect(0, 100, 768, 110, (200, 90, 150))
    rng = random.Random(4)
    for _ in range(26):
        C.sparkle(cv, rng.uniform(10, 758), rng.uniform(12, 92), rng.uniform(3, 7), (255, 255, 255), 140)
    out['Down_Panel.png'] = cv.final()
    for name, d in (('prev_dummy.png', -1), ('next_dummy.png', 1)):
        # 58 px: the hair panel's down arrow (705, 245) must clear its third row (336)
        cv = Canvas(58, 58)
        C.round_button(cv, 29, 29, 27, (250, 120, 180), lambda c, x, y, s, d=d: C.icon_arrow(c, x, y, s, d))
        out[name] = cv.final()
    return out


def jar(cv, cx, cy, w, h, col, lid=(255, 255, 255)):
    cv.rect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h * 0.2, Gradient(shade(col, 0.3), shade(col, -0.15),
                                                                     (cx - w / 2, 0), (cx + w / 2, 0)), r=w * 0.12)
    cv.ellipse(cx, cy + h * 0.2, w / 2, h * 0.1, shade(col, 0.2))
    cv.ellipse(cx, cy + h * 0.22, w * 0.42, h * 0.08, shade(col, 0.45))
    # a dollop of the cream on the open jar
    cream = shade(col, 0.6)
    cv.ellipse(cx, cy + h * 0.27, w * 0.3, h * 0.09, cream)
    cv.ellipse(cx + w * 0.02, cy + h * 0.35, w * 0.17, h * 0.07, cream)
    cv.poly([(cx - w * 0.06, cy + h * 0.38), (cx + w * 0.1, cy + h * 0.38), (cx + w * 0.06, cy + h * 0.46)], cream)
    cv.ellipse(cx - w * 0.08, cy + h * 0.3, w * 0.06, h * 0.03, rgba((255, 255, 255), 200))
    cv.rect(cx - w * 0.38, cy - h * 0.2, cx + w * 0.38, cy + h * 0.05, rgba(lid, 220), r=8)
    cv.poly(C.heart_pts(cx, cy - h * 0.08, h * 0.1), col)


def sponge(cv, cx, cy, w, h, col=(255, 220, 120)):
    pts = smooth([(cx - w / 2, cy), (cx - w * 0.4, cy + h / 2), (cx, cy + h * 0.42), (cx + w * 0.42, cy + h / 2),
                  (cx + w / 2, cy), (cx + w * 0.42, cy - h / 2), (cx, cy - h * 0.42), (cx - w * 0.4, cy - h / 2)],
                 True, 6)
    cv.poly(pts, col)
    rng = random.Random(int(cx * 7 + cy))
    cl = cv.clip([pts])
    for _ in range(int(w * h / 90)):
        cl.circle(cx + rng.uniform(-w / 2, w / 2), cy + rng.uniform(-h / 2, h / 2), rng.uniform(2, 5),
                  rgba(shade(col, -0.25), 160))
    cv.line(pts + [pts[0]], 3, shade(col, -0.3))


def shower_head(cv, nx, ny, r, hose_to=None, handle_to=None):
    """Round shower head with its face at (nx, ny) facing down, handle towards handle_to."""
    metal, dark = (214, 222, 236), (140, 150, 170)
    if hose_to:
        cv.line(smooth([handle_to, ((handle_to[0] + hose_to[0]) / 2 + 60, (handle_to[1] + hose_to[1]) / 2 + 40),
                        hose_to], False, 16), r * 0.28, (170, 180, 200))
    if handle_to:
        cv.line([(nx + r * 0.5, ny + r * 0.5), handle_to], r * 0.45, metal)
        cv.line([(nx + r * 0.5, ny + r * 0.5), handle_to], r * 0.2, rgba((255, 255, 255), 150))
    cv.ellipse(nx, ny + r * 0.3, r, r * 0.55, metal)
    cv.ellipse(nx, ny, r, r * 0.42, dark)
    cv.ellipse(nx, ny + r * 0.04, r * 0.9, r * 0.34, (190, 200, 220))
    for i in range(9):
        a = math.radians(i * 40)
        cv.circle(nx + r * 0.55 * math.cos(a), ny + r * 0.2 * math.sin(a), r * 0.06, (80, 110, 160))
    cv.circle(nx, ny, r * 0.06, (80, 110, 160))


def towel(cv, cx, cy, w, h, col=(120, 200, 240)):
    cv.rect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, col, r=h * 0.18)
    cv.rect(cx - w / 2, cy + h * 0.05, cx + w / 2, cy + h / 2, shade(col, 0.25), r=h * 0.18)
    for k in range(3):
        cv.line([(cx - w / 2 + 6, cy - h * 0.3 + k * 8), (cx + w / 2 - 6, cy - h * 0.3 + k * 8)], 3,
                rgba((255, 255, 255), 200))


def brush(cv, tip, tail, col, head_col):
    tx, ty = tip
    ex, ey = tail
    L = math.hypot(ex - tx, ey - ty)
    ux, uy = (ex - tx) / L, (ey - ty) / L
    nx, ny = -uy, ux
    hx, hy = tx + ux * 34, ty + uy * 34
    cv.line([(hx, hy), (ex, ey)], 12, col)
    cv.line([(hx + ux * 6, hy + uy * 6), (ex, ey)], 4, rgba((255, 255, 255), 120))
    cv.poly([(tx + nx * 4, ty + ny * 4), (hx + nx * 12, hy + ny * 12), (hx - nx * 12, hy - ny * 12),
             (tx - nx * 4, ty - ny * 4)], head_col)
    cv.poly([(hx + nx * 12, hy + ny * 12), (hx + ux * 10 + nx * 10, hy + uy * 10 + ny * 10),
             (hx + ux * 10 - nx * 10, hy + uy * 10 - ny * 10), (hx - nx * 12, hy - ny * 12)], (210, 210, 220))


def remover(cv, tip, tail):
    tx, ty = tip
    ex, ey = tail
    cv.line([tip, tail], 9, (200, 206, 220))
    cv.line([tip, tail], 3, rgba((255, 255, 255), 180))
    ring = ellipse_pts(tx, ty, 11, 11, 0, 24)
    cv.line(ring + [ring[0]], 4, (150, 160, 180))
    mx, my = (tx + ex) / 2, (ty + ey) / 2
    cv.line([((mx + ex) / 2, (my + ey) / 2), tail], 16, (240, 110, 170))


def swab(cv, tip, tail):
    cv.line([tip, tail], 6, (250, 250, 255))
    for p in (tip, tail):
        cv.ellipse(p[0], p[1], 10, 10, (255, 255, 255))
    cv.circle(tip[0], tip[1], 10, (200, 240, 210))
    cv.line([tip, tail], 1.5, rgba((200, 200, 220), 200))


def tweezer_pts(tip, tail, opened):
    tx, ty = tip
    ex, ey = tail
    L = math.hypot(ex - tx, ey - ty)
    ux, uy = (ex - tx) / L, (ey - ty) / L
    nx, ny = -uy, ux
    spread = 9 if opened else 1.5
    arms = []
    for s in (-1, 1):
        arms.append([(tx + nx * s * 1.5, ty + ny * s * 1.5),
                     (tx + ux * L * 0.45 + nx * s * spread, ty + uy * L * 0.45 + ny * s * spread),
                     (ex + nx * s * 3, ey + ny * s * 3)])
    return arms


def tweezer(cv, tip, tail, opened=True):
    for arm in tweezer_pts(tip, tail, opened):
        cv.line(arm, 7, (190, 196, 214))
        cv.line(arm, 2.5, rgba((255, 255, 255), 170))
    cv.circle(tail[0], tail[1], 6, (150, 156, 180))


def laser(cv, nozzle, tail):
    nx_, ny_ = nozzle
    ex, ey = tail
    cv.line([nozzle, tail], 26, (110, 100, 160))
    cv.line([nozzle, tail], 12, (160, 150, 220))
    L = math.hypot(ex - nx_, ey - ny_)
    ux, uy = (ex - nx_) / L, (ey - ny_) / L
    cv.line([(nx_ + ux * 2, ny_ + uy * 2), (nx_ + ux * 22, ny_ + uy * 22)], 30, (200, 206, 220))
    cv.circle(nx_, ny_, 9, (250, 60, 80))
    cv.circle(nx_ + ux * 60, ny_ + uy * 60, 7, (80, 230, 130))


def cucumber(cv, cx, cy, r):
    cv.circle(cx, cy, r, (70, 150, 60))
    cv.circle(cx, cy, r * 0.88, (190, 230, 150))
    cv.circle(cx, cy, r * 0.6, (215, 245, 180))
    for i in range(8):
        a = math.radians(i * 45)
        cv.ellipse(cx + r * 0.38 * math.cos(a), cy + r * 0.38 * math.sin(a), r * 0.09, r * 0.05,
                   (240, 250, 220), rot=i * 45)


draw_cucumber = cucumber


def nose_strip(cv, cx, cy, w, h):
    pts = smooth([(cx - w / 2, cy + h * 0.3), (cx - w * 0.25, cy + h * 0.1), (cx, cy + h / 2),
                  (cx + w * 0.25, cy + h * 0.1), (cx + w / 2, cy + h * 0.3), (cx + w / 2, cy - h * 0.3),
                  (cx + w * 0.25, cy - h * 0.1), (cx, cy - h / 2), (cx - w * 0.25, cy - h * 0.1),
                  (cx - w / 2, cy - h * 0.3)], True, 6)
    cv.poly(pts, (255, 240, 220))
    cv.line(pts + [pts[0]], 2.5, (230, 190, 160))
    for i in range(5):
        cv.circle(cx - w * 0.3 + i * w * 0.15, cy, 2.5, (240, 200, 170))


PANEL_ICONS = [
    ('Spa_View_Panel_Cream.png', (110, 100)), ('Spa_View_Panel_Soap_Applier.png', (100, 70)),
    ('Spa_View_Panel_Shower.png', (150, 100)), ('Spa_View_Panel_Towel.png', (130, 100)),
    ('Spa_View_Panel_Purple_Mask_Cream.png', (110, 100)), ('Spa_View_Panel_Purple_Mask_Applier.png', (60, 130)),
    ('Spa_View_Panel_Pimple_Remover.png', (160, 60)), ('Spa_View_Panel_Pimple_Dots_Remover_Liquid.png', (80, 120)),
    ('Spa_View_Panel_Pimple_Dots_Remover.png', (40, 120)), ('Spa_View_Panel_Yellow_Cream.png', (110, 100)),
    ('Spa_View_Panel_Yellow_Cream_applier.png', (60, 130)), ('Spa_View_Panel_Plate.png', (170, 70)),
    ('Spa_View_Panel_Cucumber.png', (70, 70)), ('Spa_View_Panel_Tweezer.png', (44, 130)),
    ('Spa_View_Panel_Nose_Stickers.png', (140, 80)), ('Spa_View_Panel_Laser_Frackle.png', (60, 140))]


def panel_icons():
    out = {}
    for name, (w, h) in PANEL_ICONS:
        cv = Canvas(w, h)
        cx, cy = w / 2, h / 2
        if 'Cream.png' in name or 'Yellow_Cream.png' in name:
            col = {'Spa_View_Panel_Cream.png': (120, 200, 240), 'Spa_View_Panel_Purple_Mask_Cream.png': (176, 120, 210),
                   'Spa_View_Panel_Yellow_Cream.png': (246, 196, 70)}[name]
            jar(cv, cx, cy, w * 0.9, h * 0.9, col)
        elif 'Soap_Applier' in name:
            sponge(cv, cx, cy, w * 0.92, h * 0.86)
        elif 'Shower' in name:
            shower_head(cv, w * 0.28, h * 0.42, 30, handle_to=(w * 0.9, h * 0.7))
        elif 'Towel' in name:
            towel(cv, cx, cy, w * 0.9, h * 0.8)
        elif 'Mask_Applier' in name or 'Cream_applier' in name:
            col = (176, 120, 210) if 'Purple' in name else (246, 196, 70)
            brush(cv, (cx, h - 6), (cx, 8), (250, 160, 200), col)
        elif 'Pimple_Remover' in name:
            remover(cv, (w - 14, cy), (10, cy))
        elif 'Liquid' in name:
            cv.rect(cx - 30, 6, cx + 30, h * 0.72, Gradient((200, 250, 220), (110, 200, 160), (0, h), (0, 0)), r=14)
            cv.rect(cx - 14, h * 0.72, cx + 14, h - 6, (240, 120, 170), r=5)
            cv.rect(cx - 22, h * 0.25, cx + 22, h * 0.5, rgba((255, 255, 255), 200), r=5)
            cv.poly(C.heart_pts(cx, h * 0.37, 9), (240, 120, 170))
        elif 'Dots_Remover' in name:
            swab(cv, (cx, h - 12), (cx, 12))
        elif 'Plate' in name:
            cv.ellipse(cx, cy, w / 2 - 2, h / 2 - 4, (255, 255, 255))
            cv.ellipse(cx, cy + 2, w / 2 - 16, h / 2 - 14, (236, 240, 250))
        elif 'Cucumber' in name:
            cucumber(cv, cx, cy, w / 2 - 3)
        elif 'Tweezer' in name:
            tweezer(cv, (cx, h - 6), (cx, 8))
        elif 'Nose_Stickers' in name:
            cv.rect(4, 4, w - 4, h - 4, (150, 200, 250), r=12)
            for k in range(2):
                nose_strip(cv, cx, h * 0.36 + k * h * 0.3, w * 0.7, h * 0.26)
        elif 'Laser' in name:
            laser(cv, (cx, h - 10), (cx, 14))
        out[name] = cv.final()
    return out


def rot_cw(v, deg):
    """Undo a clockwise sprite rotation: the picture-space vector that shows as v."""
    a = math.radians(deg)
    x, y = v
    return (x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a))


def tip_offset(sprite_off, probe_off, rotation=0):
    v = (probe_off[0] - sprite_off[0], probe_off[1] - sprite_off[1])
    return rot_cw(v, rotation)


TOOL_NAMES = ['Spa_View_Use_Spunch.png', 'Spa_View_Use_Shower.png', 'Spa_View_Use_Towel.png',
              'Spa_View_Use_Purple_Mask_Applier.png', 'Spa_View_Use_Yellow_Mask_Applier.png',
              'Spa_View_Use_Pimple_Remover.png', 'Spa_View_Use_Pimple_Bud_Remover.png', 'Spa_View_Nose_Sticker_1.png',
              'Spa_View_Use_Open_Tweezer.png', 'Spa_View_Use_Close_Tweezer.png', 'Spa_View_Use_Frackle_Laser.png',
              'Spa_View_Laser.png', 'Spa_View_Laser_Dot.png', 'Spa_View_Use_Cucumber.png']


def tools():
    out = {}
    cv = Canvas(150, 110)
    sponge(cv, 75, 55, 144, 104)
    out['Spa_View_Use_Spunch.png'] = cv.final()
    # shower: the head's face sits just above the spray (finger + (-40, 140)); the sprite is at
    # finger + (290, -500), so the face is at (-330, 650) from the picture centre.
    W, H = 800, 1420
    cv = Canvas(W, H)
    nx, ny = W / 2 - 330, H / 2 + 650
    shower_head(cv, nx, ny, 52, hose_to=(W - 30, 20), handle_to=(nx + 150, ny - 170))
    out['Spa_View_Use_Shower.png'] = cv.final()
    cv = Canvas(170, 130)
    towel(cv, 85, 65, 164, 120)
    out['Spa_View_Use_Towel.png'] = cv.final()
    for name, col, sp, pr in (('Spa_View_Use_Purple_Mask_Applier.png', (176, 120, 210), (-40, 80), (-70, 140)),
                              ('Spa_View_Use_Yellow_Mask_Applier.png', (246, 196, 70), (-60, 80), (-90, 140))):
        W, H = 130, 180
        tx, ty = tip_offset(sp, pr)
        cv = Canvas(W, H)
        brush(cv, (W / 2 + tx, H / 2 + ty), (W / 2 + 50, H / 2 - 80), (250, 160, 200), col)
        out[name] = cv.final()
    W, H = 220, 150
    tx, ty = tip_offset((55, 100), (110, 190), -25)
    cv = Canvas(W, H)
    remover(cv, (W / 2 + tx, H / 2 + ty), (W / 2 - 95, H / 2 - 62))
    out['Spa_View_Use_Pimple_Remover.png'] = cv.final()
    W, H = 164, 124
    tx, ty = tip_offset((-40, 60), (-70, 97), 15)
    cv = Canvas(W, H)
    swab(cv, (W / 2 + tx, H / 2 + ty), (W / 2 + 68, H / 2 - 48))
    out['Spa_View_Use_Pimple_Bud_Remover.png'] = cv.final()
    # the placed strip sits at x 396 while the nose is at 384: draw it 12 units left of centre
    W, H = 150, 64
    cv = Canvas(W, H)
    nose_strip(cv, W / 2 - 12, H / 2, 118, 54)
    out['Spa_View_Nose_Sticker_1.png'] = cv.final()
    W, H = 220, 150
    tx, ty = tip_offset((-50, 120), (-90, 220), 35)
    for name, opened in (('Spa_View_Use_Open_Tweezer.png', True), ('Spa_View_Use_Close_Tweezer.png', False)):
        cv = Canvas(W, H)
        tweezer(cv, (W / 2 + tx, H / 2 + ty), (W / 2 + 96, H / 2 - 62), opened)
        out[name] = cv.final()
    # laser 140 x 171: its red dot child lands on the probe; the beam runs from the nozzle
    # (picture point (63, 140)) to the dot.
    W, H = 140, 171
    cv = Canvas(W, H)
    laser(cv, (63, 140), (124, 14))
    out['Spa_View_Use_Frackle_Laser.png'] = cv.final()
    cv = Canvas(600, 40)
    cv.rect(0, 8, 600, 32, rgba((255, 60, 80), 120), r=12)
    cv.rect(0, 14, 600, 26, (255, 120, 130), r=6)
    cv.rect(0, 18, 600, 22, (255, 240, 240), r=2)
    out['Spa_View_Laser.png'] = cv.final()
    cv = Canvas(40, 40)
    cv.circle(20, 20, 19, rgba((255, 40, 60), 90), blur=2)
    cv.circle(20, 20, 10, (255, 60, 80))
    cv.circle(20, 20, 4, (255, 230, 230))
    out['Spa_View_Laser_Dot.png'] = cv.final()
    cv = Canvas(116, 116)
    cucumber(cv, 58, 58, 56)
    out['Spa_View_Use_Cucumber.png'] = cv.final()
    return out
