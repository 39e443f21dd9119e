"""Dress-up items, drawn on the full-body figure (dress-up body space, 768 x 1024, y up).

Category numbers are the dress-up level's: 1 handbags, 2 bracelets, 3 gowns, 4 earrings,
5 belts, 6 hair styles, 7 head accessories, 8 necklaces, 9 shoes. Categories 4 and 6 are
the make-up level's earrings and hair styles drawn at the figure's scale, so the item a girl
chose in one level is the item she wears in the other.
"""
import math
from canvas import Gradient, ellipse_pts, mix, rgba, shade, smooth
import girl as G
from common import heart_pts, star_pts, WHITE

COUNTS = {1: 10, 2: 10, 3: 9, 4: 10, 5: 10, 6: 9, 7: 10, 8: 10, 9: 9}
NAMES = {1: 'Handbags', 2: 'Bracelets', 3: 'Gowns', 4: 'Earrings', 5: 'Belts', 6: 'Hair styles',
         7: 'Head pieces', 8: 'Necklaces', 9: 'Shoes'}
# Position of each category's worn picture inside the body picture (the level's table).
WORN_AT = {1: (513, 509), 2: (505, 574), 3: (404, 414), 4: (367, 817), 5: (385, 615),
           6: (367.5, 808.5), 7: (337, 902), 8: (364, 772), 9: (369, 109)}

PALETTE = [(240, 80, 150), (140, 90, 230), (70, 170, 230), (250, 170, 60), (80, 190, 130),
           (230, 60, 70), (250, 130, 190), (60, 80, 170), (200, 160, 230), (250, 220, 90)]
GOLD = (246, 200, 70)
SILVER = (214, 218, 228)
HAND_R = (490, 546)
WRIST_R = (484, 570)


def col(j, shift=0):
    return PALETTE[(j - 1 + shift) % len(PALETTE)]


def draw_bag(cv, j):
    c = col(j)
    hx, hy = HAND_R
    kind = (j - 1) % 5
    strap = shade(c, -0.3)
    cv.line(smooth([(hx - 12, hy - 4), (hx + 8, hy + 18), (hx + 34, hy - 4)], False, 8), 4, strap)
    bx, by = hx + 12, hy - 40
    # the handle's ends run down into the bag (drawn over them), so the bag hangs from it
    for ex in (hx - 12, hx + 34):
        cv.line([(ex, hy - 4), (ex, by + 12)], 4, strap)
    if kind == 0:
        body = [(bx - 30, by + 28), (bx + 30, by + 28), (bx + 36, by - 26), (bx - 36, by - 26)]
        cv.poly(body, c)
        cv.poly([(bx - 30, by + 28), (bx + 30, by + 28), (bx, by + 6)], shade(c, -0.15))
        cv.circle(bx, by + 8, 5, GOLD)
    elif kind == 1:
        cv.ellipse(bx, by, 34, 28, c)
        cv.ellipse(bx, by + 6, 24, 10, shade(c, 0.3))
    elif kind == 2:
        cv.poly(heart_pts(bx, by - 4, 34), c)
        cv.circle(bx - 10, by + 8, 6, rgba(WHITE, 150))
    elif kind == 3:
        cv.rect(bx - 40, by - 18, bx + 40, by + 18, c, r=8)
        cv.rect(bx - 40, by, bx + 40, by + 18, shade(c, -0.15), r=8)
        cv.circle(bx, by, 6, GOLD)
    else:
        cv.poly(star_pts(bx, by - 4, 38, 0.55), c)
        cv.circle(bx, by - 4, 8, WHITE)


def draw_bracelet(cv, j):
    c = col(j, 3)
    x, y = WRIST_R
    metal = GOLD if j % 2 else SILVER
    ring = ellipse_pts(x, y, 14, 7, -20, 30)
    cv.line(ring + [ring[0]], 5, metal)
    n = 3 + j % 4
    for i in range(n):
        a = math.radians(200 + i * 140 / max(n - 1, 1))
        px, py = x + 14 * math.cos(a), y + 7 * math.sin(a)
        if j % 3 == 0:
            cv.poly(star_pts(px, py, 6, 0.5), c)
        elif j % 3 == 1:
            cv.circle(px, py, 4.5, c)
        else:
            cv.poly(heart_pts(px, py, 5.5), c)


GOWN_STYLES = ['aline', 'ball', 'mermaid', 'tutu', 'layered', 'ball', 'aline', 'empire', 'ball']


def gown_outline(style):
    cx = G.FIG_CX
    bod = [(344, 780), (318, 772), (306, 752), (315, 700), (326, 640), (327, 612)]
    if style == 'ball':
        skirt = [(322, 590), (270, 420), (222, 220), (226, 160), (300, 142), (367, 136)]
    elif style == 'mermaid':
        # close-fitting, but wide enough at the hips to cover the shorts and the legs beneath
        skirt = [(318, 586), (313, 544), (324, 470), (330, 420), (336, 260), (300, 160), (290, 130), (367, 128)]
    elif style == 'tutu':
        skirt = [(320, 600), (250, 520), (240, 470), (300, 460), (367, 456)]
    elif style == 'layered':
        skirt = [(322, 592), (280, 430), (250, 260), (260, 180), (367, 170)]
    elif style == 'empire':
        bod = [(344, 780), (318, 772), (306, 752), (315, 700)]
        skirt = [(330, 680), (300, 460), (272, 200), (280, 150), (367, 142)]
    else:
        skirt = [(324, 592), (290, 420), (258, 200), (264, 156), (367, 148)]
    half = bod + skirt
    return smooth(half + [(2 * cx - x, y) for x, y in half[::-1]], True, 8)


def draw_gown(cv, j, cover_outfit=False):
    """Gown j. With cover_outfit, for pictures worn over the figure's base outfit, its lining
    also covers the whole top and shorts, so no sliver of them shows beside the bodice or
    the skirt where their edges run close."""
    style = GOWN_STYLES[(j - 1) % len(GOWN_STYLES)]
    c = col(j)
    out = gown_outline(style)
    # the bodice covers the whole torso below the neckline, so nothing of the top beneath shows
    torso = G.figure_parts()[0]
    cv.clip([[(200, 560), (540, 560), (540, 776), (200, 776)]]).poly(torso, shade(c, 0.22))
    if cover_outfit:
        for part in G.outfit_parts():
            cv.poly(part, shade(c, 0.22))
    cv.poly(out, Gradient(shade(c, 0.25), shade(c, -0.12), (367, 770), (367, 150)))
    inside = cv.clip([out])
    if style in ('ball', 'layered'):
        for y in (480, 360, 240):
            inside.line(smooth([(200, y), (300, y - 24), (367, y - 30), (434, y - 24), (534, y)], False, 8),
                        5, rgba(WHITE, 110))
    if style == 'tutu':
        for i in range(9):
            x = 258 + i * 27
            inside.line([(x, 580), (x + (x - 367) * 0.2, 460)], 2, rgba(WHITE, 140))
    if style == 'mermaid':
        cv.poly(smooth([(330, 300), (262, 150), (290, 122), (367, 118), (444, 122), (472, 150), (404, 300)],
                       True, 8), shade(c, 0.35))
    # waist sash and sparkles
    cv.poly([(334, 628), (400, 628), (398, 606), (336, 606)], shade(c, -0.25))
    for k in range(7):
        x = 290 + (k * 47) % 150
        y = 200 + (k * 83) % 320
        inside.poly(star_pts(x, y, 7, 0.4, 4), rgba(WHITE, 200))
    # straps / sleeves
    if style in ('ball', 'empire'):
        for s in (-1, 1):
            cv.ellipse(367 + s * 54, 764, 20, 15, shade(c, 0.2))


def draw_belt(cv, j):
    c = col(j, 5)
    y = 615
    band = [(330, y + 10), (404, y + 10), (405, y - 10), (329, y - 10)]
    cv.poly(band, c)
    cv.line([(330, y + 8), (404, y + 8)], 2, shade(c, 0.35))
    kind = (j - 1) % 5
    m = GOLD if j % 2 else SILVER
    if kind == 0:
        cv.rect(357, y - 12, 377, y + 12, m, r=3)
        cv.rect(362, y - 7, 372, y + 7, c)
    elif kind == 1:
        cv.poly(heart_pts(367, y - 1, 14), m)
    elif kind == 2:
        cv.poly(star_pts(367, y, 15, 0.5), m)
    elif kind == 3:
        for s in (-1, 1):
            cv.poly([(367, y), (367 + s * 26, y + 16), (367 + s * 26, y - 16)], shade(c, 0.2))
        cv.circle(367, y, 7, shade(c, -0.2))
    else:
        cv.circle(367, y, 12, m)
        cv.circle(367, y, 6, c)


def head_top():
    return G.FACE_DY + G.FACE_K * 956


def draw_headpiece(cv, j):
    c = col(j, 2)
    top = head_top()
    x = G.FIG_CX
    kind = (j - 1) % 10
    if kind == 0:  # tiara
        pts = [(x - 34, top - 8), (x - 24, top + 6), (x - 12, top + 2), (x, top + 22), (x + 12, top + 2),
               (x + 24, top + 6), (x + 34, top - 8), (x, top - 2)]
        cv.poly(pts, GOLD)
        cv.circle(x, top + 10, 5, c)
    elif kind == 1:  # crown
        pts = [(x - 30, top - 6), (x - 32, top + 24), (x - 15, top + 10), (x, top + 30), (x + 15, top + 10),
               (x + 32, top + 24), (x + 30, top - 6)]
        cv.poly(pts, GOLD)
        for dx in (-18, 0, 18):
            cv.circle(x + dx, top + 4, 4, c)
    elif kind == 2:  # bow on the side
        bx, by = x - 40, top - 12
        cv.poly([(bx, by), (bx - 26, by + 18), (bx - 26, by - 18)], c)
        cv.poly([(bx, by), (bx + 26, by + 18), (bx + 26, by - 18)], c)
        cv.circle(bx, by, 7, shade(c, -0.25))
    elif kind == 3:  # flower crown
        for i in range(9):
            a = math.radians(160 - i * 17.5)
            fx, fy = x + 58 * math.cos(a), top - 40 + 40 * math.sin(a)
            for p in range(5):
                b = math.radians(p * 72)
                cv.circle(fx + 5 * math.cos(b), fy + 5 * math.sin(b), 4.5, col(j + i, 1))
            cv.circle(fx, fy, 3, GOLD)
    elif kind == 4:  # sun hat
        cv.ellipse(x, top - 14, 92, 18, c)
        cv.poly(smooth([(x - 48, top - 10), (x - 44, top + 30), (x, top + 44), (x + 44, top + 30),
                        (x + 48, top - 10)], False, 8), c)
        cv.line([(x - 46, top - 2), (x + 46, top - 2)], 8, shade(c, -0.3))
    elif kind == 5:  # headband
        arc = [(x + 60 * math.cos(math.radians(a)), top - 46 + 48 * math.sin(math.radians(a)))
               for a in range(20, 161, 10)]
        cv.line(arc, 8, c)
        cv.circle(x + 36, top - 6, 10, shade(c, 0.3))
    elif kind == 6:  # beret
        cv.ellipse(x - 8, top + 2, 62, 26, c, rot=8)
        cv.circle(x - 8, top + 28, 5, shade(c, -0.3))
    elif kind == 7:  # cat ears
        for s in (-1, 1):
            cv.poly([(x + s * 22, top - 4), (x + s * 50, top - 14), (x + s * 46, top + 30)], c)
            cv.poly([(x + s * 28, top - 2), (x + s * 44, top - 8), (x + s * 42, top + 18)], (255, 190, 210))
    elif kind == 8:  # star clips
        for dx, dy in ((-44, -20), (-26, 4), (-4, 14)):
            cv.poly(star_pts(x + dx, top + dy, 11, 0.45), c)
    else:  # veil with a flower
        cv.poly(smooth([(x - 50, top - 10), (x - 80, top - 160), (x - 20, top - 190), (x + 20, top - 30)], True, 8),
                rgba(WHITE, 150))
        cv.circle(x - 30, top, 12, c)


def draw_necklace(cv, j):
    c = col(j, 4)
    m = GOLD if j % 2 else SILVER
    x, y = G.FIG_CX, 782
    chain = [(x + 30 * math.cos(math.radians(a)), y - 4 + 26 * math.sin(math.radians(a)) - 8)
             for a in range(190, 351, 10)]
    kind = (j - 1) % 5
    if kind == 4:
        for px, py in chain[::2]:
            # a soft grey rim keeps white pearls visible on white gowns and the white panel card
            cv.circle(px, py, 4.8, (190, 184, 178))
            cv.circle(px, py, 4, (250, 248, 240))
        return
    cv.line(chain, 2.5, m)
    px, py = x, y - 42
    if kind == 0:
        cv.poly(heart_pts(px, py, 10), c)
    elif kind == 1:
        cv.poly(star_pts(px, py, 11, 0.45), c)
    elif kind == 2:
        cv.poly([(px, py + 10), (px + 9, py), (px, py - 12), (px - 9, py)], c)
    else:
        cv.circle(px, py, 8, c)
        cv.circle(px - 2, py + 2, 2.5, WHITE)


SHOE_STYLES = ['flat', 'heel', 'boot', 'sneaker', 'sandal', 'heel', 'flat', 'boot', 'sneaker']


def draw_shoes(cv, j):
    style = SHOE_STYLES[(j - 1) % len(SHOE_STYLES)]
    c = col(j, 6)
    for fx in (350, 384):
        if style == 'boot':
            cv.rect(fx - 12, 116, fx + 12, 190, c, r=6)
            cv.ellipse(fx, 116, 17, 11, c)
        elif style == 'sneaker':
            cv.ellipse(fx, 118, 18, 12, c)
            cv.rect(fx - 18, 104, fx + 18, 112, WHITE, r=4)
            cv.line([(fx - 6, 126), (fx + 6, 122)], 2, WHITE)
        elif style == 'sandal':
            cv.ellipse(fx, 108, 17, 6, shade(c, -0.3))
            cv.line([(fx - 12, 118), (fx + 12, 118)], 4, c)
            cv.line([(fx - 10, 128), (fx + 10, 128)], 4, c)
        elif style == 'heel':
            cv.poly(smooth([(fx - 15, 130), (fx + 17, 118), (fx + 16, 106), (fx - 10, 112)], True, 6), c)
            cv.line([(fx - 12, 112), (fx - 13, 98)], 4, shade(c, -0.3))
        else:
            cv.ellipse(fx, 116, 17, 11, c)
            cv.circle(fx, 122, 4, shade(c, 0.4))


def draw_item(cv, c, j, over_outfit=False):
    """Item j of category c; over_outfit for pictures worn over the figure's base outfit."""
    if j <= 0:
        return
    if c == 1:
        draw_bag(cv, j)
    elif c == 2:
        draw_bracelet(cv, j)
    elif c == 3:
        draw_gown(cv, j, cover_outfit=over_outfit)
    elif c == 4:
        G.draw_earrings(G.face_view(cv), j)
    elif c == 5:
        draw_belt(cv, j)
    elif c == 6:
        G.draw_hair_style(G.face_view(cv), j)
    elif c == 7:
        draw_headpiece(cv, j)
    elif c == 8:
        draw_necklace(cv, j)
    elif c == 9:
        draw_shoes(cv, j)


# Region of body space that each category's pictures cover (x0, y0, x1, y1).
REGIONS = {1: (440, 440, 560, 590), 2: (460, 550, 510, 592), 3: (200, 110, 540, 800),
           4: (310, 800, 425, 850), 5: (320, 596, 414, 634), 6: (290, 685, 447, 975),
           7: (250, 740, 470, 990), 8: (325, 725, 410, 790), 9: (325, 90, 410, 200)}
