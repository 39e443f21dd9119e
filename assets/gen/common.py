"""Shared pieces of the picture producers: cutting layers out of a model, backgrounds,
buttons and small decorations."""
import math
import os
import random
from PIL import Image, ImageDraw, ImageFilter

from canvas import Canvas, Gradient, ellipse_pts, mix, rgba, shade, smooth

FONT_DIR = '/usr/share/fonts'
FONT_COMIC = os.path.join(FONT_DIR, 'opentype/comic-neue/ComicNeue-Bold.otf')
FONT_SANS_BOLD = os.path.join(FONT_DIR, 'truetype/dejavu/DejaVuSans-Bold.ttf')
FONT_SANS = os.path.join(FONT_DIR, 'truetype/dejavu/DejaVuSans.ttf')
FONT_DEVA = os.path.join(FONT_DIR, 'truetype/lohit-devanagari/Lohit-Devanagari.ttf')
FONT_CJK = os.path.join(FONT_DIR, 'truetype/wqy/wqy-microhei.ttc')

WHITE = (255, 255, 255)
PINK = (255, 120, 180)
PURPLE = (150, 90, 220)


def cut(draw, cx, cy, w, h, k=1.0, ky=None, ss=2):
    """The w x h picture showing model point (cx, cy) at its centre."""
    cv = Canvas.around(cx, cy, w, h, k, ky, ss)
    draw(cv)
    return cv.final()


def blank(w, h):
    return Image.new('RGBA', (w, h), (0, 0, 0, 0))


def vgradient(w, h, top, bottom):
    g = Image.linear_gradient('L').resize((w, h))
    a = Image.new('RGBA', (w, h), rgba(top))
    b = Image.new('RGBA', (w, h), rgba(bottom))
    return Image.composite(b, a, g)


def star_pts(cx, cy, r, inner=0.45, n=5, rot=90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180 / n)
        rr = r if i % 2 == 0 else r * inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def heart_pts(cx, cy, r):
    pts = []
    for i in range(40):
        t = 2 * math.pi * i / 40
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * r / 16, cy + y * r / 16))
    return pts


def sparkle(cv, x, y, r, col=WHITE, a=255):
    cv.poly(star_pts(x, y, r, 0.18, 4, 90), rgba(col, a))
    cv.circle(x, y, r * 0.25, rgba(WHITE, a))


def sparkles(cv, rng, n, x0, y0, x1, y1, rmin=6, rmax=16, col=WHITE, a=200):
    for _ in range(n):
        sparkle(cv, rng.uniform(x0, x1), rng.uniform(y0, y1), rng.uniform(rmin, rmax), col, a)


def bokeh(cv, rng, n, x0, y0, x1, y1, cols, rmin=20, rmax=70, a=60):
    for _ in range(n):
        c = cols[rng.randrange(len(cols))]
        cv.circle(rng.uniform(x0, x1), rng.uniform(y0, y1), rng.uniform(rmin, rmax), rgba(c, a))


def background(w, h, top, bottom):
    cv = Canvas(w, h, ss=1)
    cv.im = vgradient(w, h, top, bottom)
    return cv


def soft_shadow(cv, pts, off=(0, -6), blur=5, a=90):
    cv.poly([(x + off[0], y + off[1]) for x, y in pts], rgba((40, 20, 60), a), blur=blur)


def round_button(cv, cx, cy, r, col, icon=None, rim=WHITE):
    """A glossy round button: shadow, white rim, gradient face, shine, icon on top."""
    cv.circle(cx, cy - r * 0.06, r, rgba((60, 30, 80), 90), blur=r * 0.05)
    cv.circle(cx, cy, r * 0.97, rim)
    cv.circle(cx, cy, r * 0.86, Gradient(shade(col, 0.35), shade(col, -0.15), (cx, cy + r), (cx, cy - r)))
    cv.ellipse(cx, cy + r * 0.42, r * 0.58, r * 0.3, rgba(WHITE, 90))
    if icon:
        icon(cv, cx, cy, r * 0.55)


def pill(cv, x0, y0, x1, y1, col, rim=WHITE, rimw=6):
    r = (y1 - y0) / 2
    cv.rect(x0 + 2, y0 - 5, x1 + 2, y1 - 5, rgba((60, 30, 80), 80), r=r)
    cv.rect(x0, y0, x1, y1, rim, r=r)
    cv.rect(x0 + rimw, y0 + rimw, x1 - rimw, y1 - rimw,
            Gradient(shade(col, 0.3), shade(col, -0.12), (0, y1), (0, y0)), r=r - rimw)
    cv.rect(x0 + r * 0.6, (y0 + y1) / 2 + 2, x1 - r * 0.6, y1 - rimw - 4, rgba(WHITE, 70), r=r * 0.4)


# --- icons (drawn white into a circle of radius s around cx, cy) ----------------------------
def icon_play(cv, cx, cy, s, col=WHITE):
    cv.poly(smooth([(cx - s * 0.45, cy + s * 0.75), (cx + s * 0.85, cy), (cx - s * 0.45, cy - s * 0.75)],
                   True, 4, tension=0.15), col)


def icon_arrow(cv, cx, cy, s, direction=1, col=WHITE):
    d = direction
    pts = [(cx - d * s * 0.8, cy + s * 0.25), (cx + d * s * 0.05, cy + s * 0.25),
           (cx + d * s * 0.05, cy + s * 0.7), (cx + d * s * 0.85, cy), (cx + d * s * 0.05, cy - s * 0.7),
           (cx + d * s * 0.05, cy - s * 0.25), (cx - d * s * 0.8, cy - s * 0.25)]
    cv.poly(pts, col)


def icon_note(cv, cx, cy, s, col=WHITE):
    cv.ellipse(cx - s * 0.42, cy - s * 0.5, s * 0.28, s * 0.22, col, rot=20)
    cv.ellipse(cx + s * 0.45, cy - s * 0.35, s * 0.28, s * 0.22, col, rot=20)
    cv.line([(cx - s * 0.18, cy - s * 0.45), (cx - s * 0.18, cy + s * 0.7)], s * 0.14, col)
    cv.line([(cx + s * 0.7, cy - s * 0.3), (cx + s * 0.7, cy + s * 0.85)], s * 0.14, col)
    cv.poly([(cx - s * 0.25, cy + s * 0.55), (cx + s * 0.77, cy + s * 0.72), (cx + s * 0.77, cy + s * 0.95),
             (cx - s * 0.25, cy + s * 0.8)], col)


def icon_mic(cv, cx, cy, s, col=WHITE):
    cv.rect(cx - s * 0.28, cy - s * 0.1, cx + s * 0.28, cy + s * 0.85, col, r=s * 0.28)
    pts = ellipse_pts(cx, cy + s * 0.1, s * 0.5, s * 0.5, 0, 20, 200, 340)
    cv.line(pts, s * 0.12, col, cap=True)
    cv.line([(cx, cy - s * 0.4), (cx, cy - s * 0.7)], s * 0.12, col)
    cv.line([(cx - s * 0.3, cy - s * 0.72), (cx + s * 0.3, cy - s * 0.72)], s * 0.12, col)


def icon_slash(cv, cx, cy, s, col=(230, 40, 60)):
    cv.line([(cx - s * 0.85, cy + s * 0.85), (cx + s * 0.85, cy - s * 0.85)], s * 0.26, WHITE)
    cv.line([(cx - s * 0.85, cy + s * 0.85), (cx + s * 0.85, cy - s * 0.85)], s * 0.16, col)


def icon_globe(cv, cx, cy, s, col=WHITE):
    ring = lambda r: ellipse_pts(cx, cy, r, r, 0, 40)
    cv.line(ring(s * 0.85) + [ring(s * 0.85)[0]], s * 0.12, col)
    cv.line(ellipse_pts(cx, cy, s * 0.38, s * 0.85, 0, 40) + [ellipse_pts(cx, cy, s * 0.38, s * 0.85, 0, 40)[0]],
            s * 0.1, col)
    cv.line([(cx, cy - s * 0.85), (cx, cy + s * 0.85)], s * 0.1, col)
    cv.line([(cx - s * 0.85, cy), (cx + s * 0.85, cy)], s * 0.1, col)
    cv.line([(cx - s * 0.72, cy + s * 0.42), (cx + s * 0.72, cy + s * 0.42)], s * 0.08, col)
    cv.line([(cx - s * 0.72, cy - s * 0.42), (cx + s * 0.72, cy - s * 0.42)], s * 0.08, col)


def icon_gear(cv, cx, cy, s, col=WHITE):
    pts = []
    for i in range(32):
        a = math.radians(i * 360 / 32)
        r = s * (0.92 if (i // 2) % 2 == 0 else 0.68)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    cv.poly(pts, col)
    cv.erase(ellipse_pts(cx, cy, s * 0.3, s * 0.3, 0, 24))


def icon_home(cv, cx, cy, s, col=WHITE):
    cv.poly([(cx - s * 0.9, cy + s * 0.05), (cx, cy + s * 0.85), (cx + s * 0.9, cy + s * 0.05)], col)
    cv.rect(cx - s * 0.6, cy - s * 0.75, cx + s * 0.6, cy + s * 0.1, col)
    cv.erase([(cx - s * 0.18, cy - s * 0.75), (cx + s * 0.18, cy - s * 0.75), (cx + s * 0.18, cy - s * 0.2),
              (cx - s * 0.18, cy - s * 0.2)])


def icon_share(cv, cx, cy, s, col=WHITE):
    pts = [(cx + s * 0.55, cy + s * 0.6), (cx - s * 0.55, cy), (cx + s * 0.55, cy - s * 0.6)]
    cv.line(pts, s * 0.14, col)
    for x, y in pts:
        cv.circle(x, y, s * 0.26, col)


def icon_close(cv, cx, cy, s, col=WHITE):
    cv.line([(cx - s * 0.6, cy + s * 0.6), (cx + s * 0.6, cy - s * 0.6)], s * 0.28, col)
    cv.line([(cx - s * 0.6, cy - s * 0.6), (cx + s * 0.6, cy + s * 0.6)], s * 0.28, col)


def icon_check(cv, cx, cy, s, col=WHITE):
    cv.line([(cx - s * 0.65, cy), (cx - s * 0.15, cy - s * 0.5), (cx + s * 0.7, cy + s * 0.55)], s * 0.26, col)


def icon_camera(cv, cx, cy, s, col=WHITE):
    cv.rect(cx - s * 0.85, cy - s * 0.55, cx + s * 0.85, cy + s * 0.45, col, r=s * 0.18)
    cv.rect(cx - s * 0.35, cy + s * 0.35, cx + s * 0.2, cy + s * 0.62, col, r=s * 0.08)
    cv.erase(ellipse_pts(cx, cy - s * 0.05, s * 0.35, s * 0.35, 0, 24))
    cv.circle(cx, cy - s * 0.05, s * 0.2, col)


def font_for(text):
    """A font that covers the text's script."""
    for ch in text:
        o = ord(ch)
        if 0x0900 <= o <= 0x097F:
            return FONT_DEVA
        if 0x3000 <= o <= 0x9FFF or 0xAC00 <= o <= 0xD7AF or 0xFF00 <= o <= 0xFFEF:
            return FONT_CJK
        if 0x0400 <= o <= 0x06FF or 0x0370 <= o <= 0x03FF or 0x10A0 <= o <= 0x10FF:
            return FONT_SANS_BOLD
    return FONT_COMIC


def fit_text_size(text, font_path, max_w, max_h, size):
    from PIL import ImageFont
    while size > 8:
        f = ImageFont.truetype(font_path, size, layout_engine=ImageFont.Layout.RAQM)
        x0, y0, x1, y1 = f.getbbox(text, anchor='mm')
        if x1 - x0 <= max_w and y1 - y0 <= max_h:
            return size
        size -= 2
    return size
