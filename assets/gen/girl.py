"""The girl: one model shared by every picture of her.

Close-up model space is the body picture of the Spa and make-up levels: 768 x 1024 units,
origin bottom left, y up, meant to be seen squashed to 85 % height as the levels show it.
Each layer (body with eye holes, eye whites, irises, lids, lips, make-up, hair, earrings,
the Spa's dirt, pimples and masks) is a function that draws its part of that one model, so
a picture cut from it around the sprite's position lines up with every other layer.

The full-body figure of the dress-up level, the character-selection portraits, the level
cards and the title-screen skeletons draw the same face through `Canvas.sub` at a smaller
scale, so the make-up chosen in one level is the make-up seen in the next.
"""
import math
from canvas import Gradient, ellipse_pts, mix, rgba, shade, smooth

CX = 384.0
EYE_L = (280.0, 634.0)
EYE_R = (488.0, 634.0)
EYE_RX, EYE_RY = 50.0, 36.0
MOUTH = (386.0, 480.0)
NOSE = (384.0, 552.0)
CHEEK_L, CHEEK_R = (292.0, 530.0), (482.0, 530.0)
LOBE_L, LOBE_R = (206.0, 566.0), (562.0, 566.0)

# Per girl: skin, skin shadow, hair, hair shadow, iris colour (portraits), lip tint.
GIRLS = {
    1: dict(name='Rachel', skin=(255, 226, 210), hair=(242, 196, 98), iris=(70, 130, 200),
            style='long'),
    2: dict(name='Kaylee', skin=(246, 204, 172), hair=(122, 74, 42), iris=(70, 150, 90),
            style='bob'),
    3: dict(name='Kara', skin=(176, 118, 82), hair=(44, 34, 36), iris=(96, 60, 34),
            style='curly'),
    4: dict(name='Sarah', skin=(226, 178, 138), hair=(178, 72, 40), iris=(130, 110, 60),
            style='wavy'),
}
for _g in GIRLS.values():
    _g['shadow'] = shade(_g['skin'], -0.16)
    _g['line'] = shade(_g['skin'], -0.45)
    _g['hairdark'] = shade(_g['hair'], -0.35)
    _g['hairlight'] = shade(_g['hair'], 0.35)
    _g['brow'] = shade(_g['hair'], -0.3) if sum(_g['hair']) > 300 else shade(_g['hair'], -0.1)

LINE = (70, 40, 40)
WHITE = (255, 255, 255)


def mirror(pts):
    return [(2 * CX - x, y) for x, y in pts]


# ---------------------------------------------------------------------------------------------
# Outlines
FACE_HALF = [(384, 872), (300, 862), (230, 806), (206, 704), (208, 604), (224, 514),
             (264, 446), (318, 408)]


def face_outline():
    half = FACE_HALF
    pts = half + [(384, 392)] + mirror(half[1:])[::-1]
    return smooth(pts, True, 8)


def eye_outline(cx, cy, side, grow=0.0):
    """Round, friendly eye; side -1 = viewer's left eye, +1 = right (outer corner outwards)."""
    rx, ry = EYE_RX + grow, EYE_RY + grow
    o = side  # outer direction
    pts = [(cx - o * rx, cy - 2), (cx - o * rx * 0.6, cy + ry * 0.86), (cx, cy + ry),
           (cx + o * rx * 0.62, cy + ry * 0.84), (cx + o * rx, cy + 6),
           (cx + o * rx * 0.6, cy - ry * 0.78), (cx, cy - ry * 0.9), (cx - o * rx * 0.62, cy - ry * 0.72)]
    return smooth(pts, True, 8)


def eyes(grow=0.0):
    return [eye_outline(EYE_L[0], EYE_L[1], -1, grow), eye_outline(EYE_R[0], EYE_R[1], 1, grow)]


def upper_lid(cx, cy, side, lift=0.0):
    o = side
    rx, ry = EYE_RX, EYE_RY
    pts = [(cx - o * (rx + 2), cy - 3), (cx - o * rx * 0.6, cy + ry * 0.86 + lift),
           (cx, cy + ry + 1 + lift), (cx + o * rx * 0.62, cy + ry * 0.84 + lift),
           (cx + o * (rx + 4), cy + 7)]
    return smooth(pts, False, 8)


def lower_lid(cx, cy, side):
    o = side
    rx, ry = EYE_RX, EYE_RY
    pts = [(cx + o * (rx - 2), cy + 2), (cx + o * rx * 0.6, cy - ry * 0.78), (cx, cy - ry * 0.9),
           (cx - o * rx * 0.62, cy - ry * 0.72), (cx - o * (rx - 4), cy - 3)]
    return smooth(pts, False, 8)


# ---------------------------------------------------------------------------------------------
# Hair silhouettes. Every hair style covers NATURAL_MAX so the girl's own hair never peeks out.
def natural_back(style):
    if style == 'long':
        half = [(384, 944), (290, 930), (196, 860), (156, 740), (150, 600), (150, 460), (160, 350),
                (230, 330), (300, 360)]
    elif style == 'bob':
        half = [(384, 946), (286, 934), (196, 866), (158, 750), (154, 620), (162, 520), (186, 452),
                (240, 440), (290, 470)]
    elif style == 'curly':
        half = [(384, 950), (300, 948), (220, 910), (168, 840), (146, 740), (140, 640), (146, 540),
                (160, 450), (206, 400), (262, 410), (300, 440)]
    else:  # wavy
        half = [(384, 946), (288, 934), (200, 870), (160, 760), (156, 640), (150, 520), (170, 410),
                (226, 360), (290, 380)]
    return smooth(half + mirror(half)[::-1], True, 8)


NATURAL_MAX_HALF = [(384, 962), (288, 956), (196, 906), (142, 800), (124, 680), (120, 540),
                    (128, 420), (150, 320), (232, 308), (306, 340)]


def fringe_edge():
    """Lower edge of a fringe, viewer's left to right: scalloped bangs that stay above the
    forehead pimple (model y 772 at x 314)."""
    pts = [(204, 730), (222, 778), (262, 800), (290, 792), (322, 812), (356, 804), (384, 818),
           (414, 804), (446, 812), (478, 792), (506, 800), (546, 778), (564, 730)]
    return smooth(pts, False, 6)


def dome(rx=222, ry=262, cy=694, a0=8, a1=172, n=24):
    """Head top as an arc from the viewer's right temple over to the left one."""
    return [(CX + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


# ---------------------------------------------------------------------------------------------
# Layers of the close-up model
def draw_back_hair(cv, g):
    st = g['style']
    pts = natural_back(st)
    cv.poly(pts, shade(g['hair'], -0.18))
    inside = cv.clip([pts])
    for x0 in range(180, 600, 36):
        inside.line([(x0, 880), (x0 + (x0 - 384) * 0.12, 420)], 3, rgba(g['hairdark'], 120))
    if st == 'curly':
        for i in range(16):
            a = math.radians(-200 + i * 14.5)
            x = CX + 218 * math.cos(a) * (1 if i % 2 else 0.97)
            y = 660 + 268 * math.sin(a)
            if y < 400:
                continue
            cv.circle(x, y, 30, shade(g['hair'], -0.18))


def draw_fringe(cv, g):
    st = g['style']
    edge = fringe_edge()
    shape = edge + dome()
    cv.poly(shape, g['hair'])
    cv.poly(shape, Gradient(rgba(g['hairlight'], 90), rgba(g['hair'], 0), (384, 940), (384, 820)))
    # strands and shine
    hl = g['hairlight']
    for x0 in (250, 300, 350, 420, 470, 520):
        cv.line(smooth([(x0, 900), (x0 + (384 - x0) * 0.1, 860), (x0 - (384 - x0) * 0.15, 815)], False, 6),
                3, shade(g['hair'], -0.2))
    cv.line(smooth([(270, 880), (330, 915), (420, 918)], False, 8), 10, rgba(hl, 140))
    if st == 'bob':
        # side part: a sweep to the viewer's right
        cv.poly(smooth([(300, 808), (420, 870), (548, 800), (520, 900), (384, 940)], True, 8), g['hair'])
    if st == 'curly':
        for i, x in enumerate(range(230, 560, 40)):
            cv.circle(x, 812 + (6 if i % 2 else 0), 22, g['hair'])
    # side locks in front of the ears, short enough to leave the lobes free
    for s in (-1, 1):
        lock = [(CX + s * 176, 800), (CX + s * 196, 720), (CX + s * 200, 640), (CX + s * 186, 600),
                (CX + s * 170, 660), (CX + s * 166, 760)]
        cv.poly(smooth(lock, True, 6), g['hair'])


def draw_ears(cv, g):
    for s, (x, y) in ((-1, (204, 616)), (1, (564, 616))):
        cv.ellipse(x, y, 26, 44, g['skin'])
        cv.ellipse(x + s * 4, y, 13, 28, g['shadow'])
        cv.ellipse(x + s * 1, y - 46, 12, 12, g['skin'])  # lobe


NECK_ZONE = [(330, 440), (326, 360), (300, 318), (468, 318), (442, 360), (438, 440)]


def draw_neck_shoulders(cv, g):
    half = [(334, 440), (330, 360), (300, 326), (200, 304), (120, 274), (72, 210), (54, 80), (50, -40)]
    pts = smooth(half + mirror(half)[::-1], True, 8)
    cv.poly(pts, g['skin'])
    # shadow under the chin and collarbones
    cv.poly(smooth([(334, 440), (384, 400), (434, 440), (436, 396), (384, 372), (332, 396)], True, 6),
            g['shadow'])
    for s in (-1, 1):
        cv.line(smooth([(CX + s * 30, 318), (CX + s * 90, 312), (CX + s * 150, 300)], False, 6), 3,
                rgba(g['shadow'], 200))


def draw_face(cv, g, holes=True, brows=True):
    cv.poly(face_outline(), g['skin'])
    # soft jaw shading and natural cheeks
    cv.poly(face_outline(), Gradient(rgba(g['shadow'], 0), rgba(g['shadow'], 90), (384, 520), r=230))
    for c in (CHEEK_L, CHEEK_R):
        cv.ellipse(c[0], c[1], 46, 26, mix(g['skin'], (255, 120, 120), 0.25), blur=10)
    # nose
    nx, ny = NOSE
    cv.line(smooth([(nx - 16, ny + 6), (nx - 8, ny - 4), (nx + 8, ny - 4), (nx + 16, ny + 6)], False, 6),
            3.5, g['line'])
    cv.ellipse(nx - 9, ny + 1, 4, 3, rgba(g['line'], 170))
    cv.ellipse(nx + 9, ny + 1, 4, 3, rgba(g['line'], 170))
    cv.line([(nx + 6, ny + 58), (nx + 10, ny + 22)], 3, rgba(g['shadow'], 160))
    # mouth line under the lips picture
    mx, my = MOUTH
    cv.line(smooth([(mx - 38, my + 2), (mx, my - 4), (mx + 38, my + 2)], False, 6), 3, g['line'])
    # eyelid crease
    for (ex, ey), s in ((EYE_L, -1), (EYE_R, 1)):
        cv.line(upper_lid(ex, ey, s, lift=14)[2:-1], 2.5, rgba(g['line'], 110))
    if brows:
        draw_brows(cv, g)
    if holes:
        for e in eyes():
            cv.erase(e)


def brow_line(side):
    pts = [(238, 702), (268, 716), (304, 721), (340, 710)]
    return pts if side < 0 else mirror(pts)[::-1]


def draw_brows(cv, g):
    for s in (-1, 1):
        cv.tapered(smooth(brow_line(s), False, 8), 9 if s < 0 else 6, 6 if s < 0 else 9, g['brow'])


def draw_body(cv, g, holes=True):
    """P3_character: back hair, shoulders, ears, face (with eye holes), fringe."""
    draw_back_hair(cv, g)
    draw_neck_shoulders(cv, g)
    draw_ears(cv, g)
    draw_face(cv, g, holes=holes)
    draw_fringe(cv, g)


def draw_eye_whites(cv):
    for e in eyes(grow=5):
        cv.poly(e, (250, 250, 252))
    for (ex, ey) in (EYE_L, EYE_R):
        cv.ellipse(ex, ey + 26, 52, 16, rgba((190, 190, 210), 120), blur=6)


LENSES = [  # colour of the irises: 0 is the everyday brown, 1..9 the make-up lenses
    (122, 78, 44), (60, 120, 210), (60, 170, 90), (150, 90, 200), (100, 190, 200),
    (150, 150, 160), (210, 150, 60), (230, 90, 150), (30, 60, 150), (200, 60, 60)]


def draw_iris(cv, ex, ey, col, r=30):
    cv.circle(ex, ey, r, shade(col, -0.35))
    cv.circle(ex, ey, r - 3, Gradient(shade(col, 0.25), col, (ex, ey - r * 0.6), (ex, ey + r * 0.6)))
    for i in range(12):
        a = math.radians(i * 30)
        cv.line([(ex + 14 * math.cos(a), ey + 14 * math.sin(a)),
                 (ex + (r - 5) * math.cos(a), ey + (r - 5) * math.sin(a))], 2, rgba(shade(col, 0.4), 120))
    cv.circle(ex, ey, r * 0.43, (25, 18, 20))
    cv.circle(ex - r * 0.32, ey + r * 0.32, r * 0.2, WHITE)
    cv.circle(ex + r * 0.3, ey - r * 0.3, r * 0.1, rgba(WHITE, 220))


def draw_irises(cv, col):
    for (ex, ey) in (EYE_L, EYE_R):
        draw_iris(cv, ex, ey, col)


LASH_STYLES = [  # (number of lashes, length, curl, colour, liner width)
    (3, 16, 0.5, (40, 24, 28), 6), (5, 22, 0.6, (30, 20, 24), 7), (7, 26, 0.7, (20, 14, 18), 7),
    (4, 30, 0.9, (30, 20, 24), 8), (9, 20, 0.4, (40, 24, 28), 6), (6, 28, 0.6, (90, 40, 140), 7),
    (6, 26, 0.6, (30, 70, 160), 7), (8, 34, 0.8, (15, 10, 12), 9), (5, 24, 1.0, (150, 40, 90), 7),
    (10, 30, 0.7, (20, 14, 18), 8), (7, 36, 0.9, (60, 30, 20), 9)]


def draw_lids(cv, style=0, lower=True):
    """Open eyes: liner along the upper lid, lashes at the outer half, a light lower line."""
    n, length, curl, col, lw = LASH_STYLES[style]
    for (ex, ey), s in ((EYE_L, -1), (EYE_R, 1)):
        lid = upper_lid(ex, ey, s)
        cv.tapered(lid, lw * 0.5, lw * 1.3, col)
        for i in range(n):
            t = 0.35 + 0.62 * (i + 0.5) / n
            k = int(t * (len(lid) - 1))
            x, y = lid[k]
            ang = math.radians(90 - s * (25 + 55 * t))
            L = length * (0.6 + 0.5 * t)
            p1 = (x + L * 0.5 * math.cos(ang), y + L * 0.5 * math.sin(ang))
            ang2 = ang - s * curl * 0.8
            p2 = (p1[0] + L * 0.5 * math.cos(ang2), p1[1] + L * 0.5 * math.sin(ang2))
            cv.tapered(smooth([(x, y), p1, p2], False, 5), 4, 1, col)
        if lower:
            cv.line(lower_lid(ex, ey, s)[1:-1], 2, rgba(col, 110))


def draw_closed(cv, g):
    """Closed eyes: lids of skin colour over the eye holes and a curved lash line."""
    for (ex, ey), s in ((EYE_L, -1), (EYE_R, 1)):
        cv.poly(eye_outline(ex, ey, s, grow=6), g['skin'])
        cv.poly(eye_outline(ex, ey, s, grow=6), Gradient(rgba(g['shadow'], 140), rgba(g['skin'], 0),
                                                       (ex, ey + 40), (ex, ey - 10)))
        arc = smooth([(ex - s * 48, ey + 2), (ex - s * 20, ey - 14), (ex + s * 20, ey - 14),
                      (ex + s * 52, ey + 4)], False, 8)
        cv.tapered(arc, 4, 8, (40, 24, 28))
        for i in range(4):
            x, y = arc[int((0.45 + 0.15 * i) * (len(arc) - 1))]
            cv.tapered([(x, y), (x + s * 6, y - 12), (x + s * 12, y - 18)], 3.5, 1, (40, 24, 28))


LIPS = [  # 0 soft pink, 1 natural rose (also the everyday colour of the other girls), 2..9 shades
    (236, 128, 140), (200, 106, 104), (224, 30, 60), (250, 90, 150), (170, 40, 90), (255, 120, 90),
    (150, 60, 160), (200, 60, 40), (255, 160, 180), (120, 30, 40)]


def lip_shapes():
    mx, my = MOUTH
    upper = smooth([(mx - 48, my + 1), (mx - 26, my + 16), (mx - 8, my + 18), (mx, my + 13),
                    (mx + 8, my + 18), (mx + 26, my + 16), (mx + 48, my + 1), (mx, my - 1)], True, 6)
    lower = smooth([(mx - 48, my + 1), (mx, my - 1), (mx + 48, my + 1), (mx + 28, my - 17),
                    (mx, my - 23), (mx - 28, my - 17)], True, 6)
    return upper, lower


def draw_lips(cv, col):
    up, lo = lip_shapes()
    mx, my = MOUTH
    cv.poly(up, shade(col, -0.12))
    cv.poly(lo, col)
    cv.line(smooth([(mx - 48, my + 1), (mx, my - 2), (mx + 48, my + 1)], False, 6), 2.5, shade(col, -0.45))
    cv.ellipse(mx - 4, my - 11, 14, 5, rgba(WHITE, 130), blur=2)


BLUSH = [(255, 120, 140), (255, 90, 110), (250, 140, 110), (240, 100, 160), (255, 160, 170),
         (230, 90, 90), (250, 120, 200), (255, 150, 120), (200, 90, 140), (255, 110, 70)]


def draw_blush(cv, col):
    for (x, y) in (CHEEK_L, CHEEK_R):
        cv.ellipse(x, y, 50, 30, rgba(col, 150), blur=9)
        cv.ellipse(x, y, 30, 17, rgba(col, 90), blur=5)


SHADOWS = [(150, 100, 200), (80, 150, 220), (60, 170, 120), (230, 120, 170), (210, 160, 80),
           (120, 80, 60), (100, 200, 210), (240, 90, 90), (170, 170, 190), (110, 60, 150)]


def draw_eyeshadow(cv, col):
    for (ex, ey), s in ((EYE_L, -1), (EYE_R, 1)):
        lid = upper_lid(ex, ey, s)
        top = upper_lid(ex, ey, s, lift=24)
        cv.poly(lid + top[::-1], rgba(col, 200), blur=2)
        cv.poly(lid[2:-2] + upper_lid(ex, ey, s, lift=10)[2:-2][::-1], rgba(shade(col, -0.2), 150))
        x, y = top[len(top) // 2]
        cv.ellipse(x + s * 10, y - 8, 14, 6, rgba(WHITE, 110), blur=3)


EARRINGS = [  # (kind, metal, gem)
    ('stud', (240, 200, 80), (255, 80, 140)), ('hoop', (240, 200, 80), None),
    ('drop', (220, 220, 230), (80, 160, 255)), ('star', (250, 210, 70), (250, 230, 120)),
    ('heart', (240, 200, 80), (240, 60, 100)), ('pearl', (230, 230, 230), (250, 248, 240)),
    ('flower', (240, 200, 80), (200, 110, 230)), ('long', (220, 220, 230), (60, 200, 160)),
    ('hoop', (220, 220, 230), (250, 120, 200)), ('drop', (240, 200, 80), (230, 40, 60))]


def draw_earrings(cv, n):
    kind, metal, gem = EARRINGS[(n - 1) % len(EARRINGS)]
    dark = shade(metal, -0.35)
    for (x, y) in (LOBE_L, LOBE_R):
        if kind == 'stud':
            cv.circle(x, y, 11, dark)
            cv.circle(x, y, 9, gem)
            cv.circle(x - 3, y + 3, 3, WHITE)
        elif kind == 'hoop':
            for r, c in ((30, dark), (27, metal)):
                pts_o = ellipse_pts(x, y - 28, r, r, 0, 40)
                pts_i = ellipse_pts(x, y - 28, r - 6, r - 6, 0, 40)
                cv.poly(pts_o, c)
                cv.erase(pts_i)
            if gem:
                cv.circle(x, y - 58, 7, gem)
        elif kind in ('drop', 'long'):
            L = 70 if kind == 'long' else 44
            cv.line([(x, y), (x, y - L + 16)], 4, metal)
            cv.circle(x, y, 6, metal)
            cv.poly(smooth([(x, y - L + 30), (x + 13, y - L + 8), (x, y - L - 6), (x - 13, y - L + 8)],
                           True, 6), gem)
            cv.circle(x - 4, y - L + 10, 3, WHITE)
        elif kind == 'star':
            cv.line([(x, y), (x, y - 20)], 3, metal)
            pts = []
            for i in range(10):
                a = math.radians(90 + i * 36)
                r = 18 if i % 2 == 0 else 8
                pts.append((x + r * math.cos(a), y - 36 + r * math.sin(a)))
            cv.poly(pts, dark)
            cv.poly([(px_ + (x - px_) * 0.15, py_ + (y - 36 - py_) * 0.15) for px_, py_ in pts], gem)
        elif kind == 'heart':
            cv.line([(x, y), (x, y - 16)], 3, metal)
            hx, hy = x, y - 36
            pts = smooth([(hx, hy - 16), (hx - 16, hy + 2), (hx - 9, hy + 13), (hx, hy + 6),
                          (hx + 9, hy + 13), (hx + 16, hy + 2)], True, 6)
            cv.poly(pts, gem)
            cv.circle(hx - 6, hy + 5, 3, WHITE)
        elif kind == 'pearl':
            cv.circle(x, y - 14, 14, shade(gem, -0.15))
            cv.circle(x, y - 14, 12, gem)
            cv.circle(x - 4, y - 10, 4, WHITE)
        elif kind == 'flower':
            for i in range(5):
                a = math.radians(90 + i * 72)
                cv.circle(x + 10 * math.cos(a), y - 12 + 10 * math.sin(a), 8, gem)
            cv.circle(x, y - 12, 6, metal)


HAIR_STYLES = [  # (name, colour)
    ('Natural', None), ('Long straight', (250, 210, 110)), ('Wavy', (140, 84, 48)),
    ('Pigtails', (250, 140, 190)), ('Top bun', (50, 40, 44)), ('Side braid', (160, 110, 210)),
    ('Curls', (200, 96, 50)), ('Bob', (236, 230, 220)), ('Ponytail', (110, 66, 40)),
    ('Space buns', (90, 170, 230))]


def draw_hair_style(cv, n, back=True, front=True):
    """Hair style n (1..9) over the girl's own hair; n = 0 draws nothing."""
    if n <= 0:
        return
    name, col = HAIR_STYLES[n]
    dark, light = shade(col, -0.3), shade(col, 0.35)
    base = smooth(NATURAL_MAX_HALF + mirror(NATURAL_MAX_HALF)[::-1], True, 8)
    front_cv = cv
    # The back of the hair lies behind the face and the neck: a layer drawn above the body
    # must leave them free.
    cv = cv.clip_out([face_outline(), NECK_ZONE])
    if back:
        if name == 'Long straight':
            cv.poly(smooth([(384, 962), (220, 920), (140, 780), (126, 500), (120, 120), (160, -40),
                            (260, -40), (290, 300), (384, 330), (478, 300), (508, -40), (608, -40),
                            (648, 120), (642, 500), (628, 780), (548, 920)], True, 8), dark)
        elif name == 'Wavy':
            pts = [(384, 962)]
            for i in range(9):
                y = 900 - i * 100
                pts.append((140 - (18 if i % 2 else 0) - i * 4, y))
            pts += [(230, 40), (300, 280), (384, 320), (468, 280), (538, 40)]
            for i in range(8, -1, -1):
                y = 900 - i * 100
                pts.append((628 + (18 if i % 2 else 0) + i * 4, y))
            cv.poly(smooth(pts, True, 8), dark)
        elif name == 'Curls':
            cv.poly(base, dark)
            for i in range(26):
                a = math.radians(-210 + i * 9.6)
                x = CX + 250 * math.cos(a)
                y = 620 + 330 * math.sin(a)
                if y < 240:
                    continue
                cv.circle(x, y, 44, dark if i % 2 else col)
            for x in (150, 200, 568, 618):
                for y in (420, 340, 260):
                    cv.circle(x, y, 38, col)
        elif name == 'Ponytail':
            cv.poly(base, dark)
            cv.poly(smooth([(560, 880), (660, 900), (700, 760), (680, 560), (640, 380), (600, 420),
                            (620, 600), (600, 760)], True, 8), col)
        elif name == 'Side braid':
            cv.poly(base, dark)
            for i in range(7):
                y = 470 - i * 62
                x = 220 + i * 12
                cv.ellipse(x, y, 44, 36, col, rot=20)
                cv.line([(x - 34, y + 10), (x + 30, y - 14)], 4, dark)
            cv.circle(304, 40, 16, (250, 120, 170))
        elif name == 'Bob':
            # shoulder length: its ends reach below the longest natural hair (NATURAL_MAX_HALF)
            cv.poly(smooth([(384, 966), (230, 940), (126, 820), (112, 600), (116, 400), (136, 290),
                            (250, 280), (384, 300), (518, 280), (632, 290), (652, 400), (656, 600),
                            (642, 820), (538, 940)], True, 8), dark)
        else:
            cv.poly(base, dark)
    if not front:
        return
    cv = front_cv
    # crown and fringe over the forehead, shared shape for all styles; its edge lies a little
    # lower than the girl's own fringe so that none of hers shows below it
    edge = [(x, y - 7) for x, y in fringe_edge()]
    cv.poly(edge + dome(rx=230, ry=272), col)
    cv.poly(edge + dome(rx=230, ry=272), Gradient(rgba(light, 110), rgba(col, 0), (384, 950), (384, 820)))
    for s in (-1, 1):
        lock = [(CX + s * 176, 810), (CX + s * 204, 720), (CX + s * 206, 620), (CX + s * 194, 560),
                (CX + s * 166, 640), (CX + s * 160, 770)]
        cv.poly(smooth(lock, True, 6), col)
    for x0 in (240, 290, 340, 430, 480, 530):
        cv.line(smooth([(x0, 920), (x0 + (384 - x0) * 0.12, 870), (x0 - (384 - x0) * 0.12, 820)], False, 6),
                3.5, dark)
    cv.line(smooth([(262, 890), (330, 930), (430, 932)], False, 8), 12, rgba(light, 150))
    # the natural curly fringe's curls hang below the scallops' high points: round locks over them
    for i, x in enumerate(range(230, 560, 40)):
        cv.circle(x, 812 + (6 if i % 2 else 0), 25, col)
    if name == 'Pigtails':
        for s in (-1, 1):
            cv.poly(smooth([(CX + s * 200, 820), (CX + s * 300, 800), (CX + s * 330, 620),
                            (CX + s * 300, 440), (CX + s * 250, 520), (CX + s * 236, 700)], True, 8), col)
            cv.circle(CX + s * 214, 812, 20, (250, 80, 140))
    elif name == 'Top bun':
        cv.circle(384, 1000, 72, col)
        cv.line(smooth([(330, 990), (384, 1030), (440, 1000)], False, 6), 4, dark)
        cv.ellipse(384, 948, 70, 14, (240, 80, 120))
    elif name == 'Space buns':
        for s in (-1, 1):
            cv.circle(CX + s * 170, 940, 62, col)
            cv.line(smooth([(CX + s * 130, 950), (CX + s * 170, 985), (CX + s * 210, 950)], False, 6), 4, dark)
    elif name == 'Ponytail':
        cv.ellipse(560, 880, 22, 16, (80, 200, 230))
    elif name == 'Bob':
        cv.poly(smooth([(220, 820), (384, 870), (548, 820), (560, 900), (384, 950), (208, 900)], True, 8), col)


# ---------------------------------------------------------------------------------------------
# Full-body figure (dress-up body space, 768 x 1024). The face is the close-up model scaled.
FACE_K = 0.25
FACE_DX = 367 - CX * FACE_K
FACE_DY = 858 - 631 * FACE_K


def face_view(cv):
    return cv.sub(FACE_K, FACE_DX, FACE_DY)


def body_to_face(x, y):
    return ((x - FACE_DX) / FACE_K, (y - FACE_DY) / FACE_K)


FIG_CX = 367.0
NECK_X = (352.0, 382.0)  # the figure's neck, left and right edge in body space


def figure_parts():
    """Outlines of the full figure in body space."""
    m = lambda pts: [(2 * FIG_CX - x, y) for x, y in pts]
    torso_half = [(367, 794), (357, 794), (353, 782), (316, 774), (305, 752), (318, 700), (332, 640),
                  (334, 610), (322, 570), (318, 530)]
    torso = smooth(torso_half + m(torso_half)[::-1], True, 6)
    leg_l = smooth([(322, 560), (364, 560), (362, 340), (358, 150), (344, 132), (340, 150), (336, 340)],
                   True, 6)
    leg_r = [(2 * FIG_CX - x, y) for x, y in leg_l]
    arm_l = [(312, 764), (284, 660), (252, 572), (244, 548)]
    arm_r = [(422, 764), (452, 660), (484, 574), (490, 548)]
    return torso, leg_l, leg_r, arm_l, arm_r


TOP_COLOUR = (160, 210, 240)
SHORTS_COLOUR = (250, 170, 200)


def outfit_parts():
    """Outlines of the base outfit (top and shorts) in body space: what every gown covers."""
    top = smooth([(326, 768), (350, 756), (367, 750), (384, 756), (408, 768), (416, 700), (402, 640),
                  (404, 600), (330, 600), (332, 640), (318, 700)], True, 6)
    shorts = smooth([(330, 604), (404, 604), (410, 540), (372, 536), (367, 556), (362, 536),
                     (324, 540)], True, 6)
    return top, shorts


def draw_figure(cv, g, clothes=True, hair=True, holes=True):
    """The girl standing, full body, in body space."""
    torso, leg_l, leg_r, arm_l, arm_r = figure_parts()
    fv = face_view(cv)
    if hair:
        draw_back_hair(fv, g)
    skin, sh = g['skin'], g['shadow']
    for leg in (leg_l, leg_r):
        cv.poly(leg, skin)
    for x in (350, 384):  # feet
        cv.ellipse(x, 122, 14, 9, skin)
    for arm in (arm_l, arm_r):
        cv.line(smooth(arm, False, 6), 17, skin)
        cv.circle(arm[-1][0], arm[-1][1] - 2, 10, skin)
    cv.poly(torso, skin)
    cv.poly([(NECK_X[0], 800), (NECK_X[1], 800), (NECK_X[1], 776), (NECK_X[0], 776)], skin)
    if clothes:
        top, shorts = outfit_parts()
        cv.poly(top, TOP_COLOUR)
        cv.poly(shorts, SHORTS_COLOUR)
    draw_ears(fv, g)
    draw_face(fv, g, holes=holes)
    if hair:
        draw_fringe(fv, g)
    return fv


def draw_portrait_eyes(fv, g, closed=False, iris_col=None):
    """Eyes drawn in one piece for pictures that are not layered (portraits, skeletons)."""
    if closed:
        draw_closed(fv, g)
        return
    cl = fv.clip(eyes())
    draw_eye_whites(cl)
    draw_irises(cl, iris_col or g['iris'])
    draw_lids(fv, 2)
