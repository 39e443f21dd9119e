"""Text pictures: the localised title of the title screen and the language buttons.

Text is laid out by FreeType through libraqm, so Arabic joins right to left, Devanagari forms
its conjuncts and CJK and Hangul come from WenQuanYi."""
import random
from PIL import ImageFont

from canvas import Canvas, Gradient, rgba, shade
import common as C

# (picture, line 1, line 2, language tag for shaping)
TITLES = [
    ('Main_English.png', 'Velmora', 'Beauty Salon', 'en'),
    ('Arabic.png', 'فيلمورا', 'صالون التجميل', 'ar'),
    ('German.png', 'Velmora', 'Schönheitssalon', 'de'),
    ('Spanish.png', 'Velmora', 'Salón de belleza', 'es'),
    ('French.png', 'Velmora', 'Salon de beauté', 'fr'),
    ('Hindi.png', 'वेल्मोरा', 'ब्यूटी सैलून', 'hi'),
    ('Japanese.png', 'ヴェルモラ', 'ビューティーサロン', 'ja'),
    ('Korean.png', '벨모라', '뷰티 살롱', 'ko'),
    ('Dutch.png', 'Velmora', 'Schoonheidssalon', 'nl'),
    ('Russian.png', 'Вельмора', 'Салон красоты', 'ru'),
    ('Chinese(Simplified).png', '维尔莫拉', '美容沙龙', 'zh'),
]

# Language buttons by tag: each language's own name.
LANGUAGES = [('中文', 'zh', (240, 80, 80)), ('Français', 'fr', (80, 120, 230)), ('Deutsch', 'de', (250, 180, 50)),
             ('Español', 'es', (240, 120, 60)), ('Русский', 'ru', (90, 140, 230)), ('한국어', 'ko', (90, 180, 220)),
             ('日本語', 'ja', (240, 100, 140)), ('Nederlands', 'nl', (250, 140, 50)),
             ('العربية', 'ar', (60, 170, 110)), ('हिन्दी', 'hi', (250, 150, 60)), ('English', 'en', (170, 100, 230))]

W, H = 580, 170


def jobs():
    j = [('title', (i,), [TITLES[i][0]], 1) for i in range(len(TITLES))]
    j.append(('title_frames', (), ['Main_English1.png', 'Main_English2.png', 'Main_English3.png'], 2))
    j.append(('language_buttons', (), [f'Language_{i}.png' for i in range(11)], 2))
    return j


def fitted(text, font, max_w, max_h, size, lang):
    f = ImageFont.truetype(font, size, layout_engine=ImageFont.Layout.RAQM)
    while size > 10:
        f = ImageFont.truetype(font, size, layout_engine=ImageFont.Layout.RAQM)
        x0, y0, x1, y1 = f.getbbox(text, anchor='mm', language=lang)
        if x1 - x0 <= max_w and y1 - y0 <= max_h:
            break
        size -= 2
    return size


def lettering(l1, l2, lang):
    """Both lines' font, size, stroke and the lettering's left and right edge (model units,
    stroke included)."""
    f1, f2 = C.font_for(l1), C.font_for(l2)
    s1 = fitted(l1, f1, 500 * 2, 64 * 2, 150, lang) / 2
    s2 = fitted(l2, f2, 420 * 2, 34 * 2, 80, lang) / 2
    left, right = W / 2, W / 2
    for text, font, size, stroke in ((l1, f1, s1, 5), (l2, f2, s2, 4)):
        f = ImageFont.truetype(font, int(size * 2), layout_engine=ImageFont.Layout.RAQM)
        x0, _, x1, _ = f.getbbox(text, anchor='mm', language=lang, stroke_width=stroke * 2)
        left, right = min(left, W / 2 + x0 / 2), max(right, W / 2 + x1 / 2)
    return (f1, s1), (f2, s2), (left, right)


# The shine band: a slanted stripe whose centre line runs from x - 10 at the top to x + 40 at
# the bottom, SHINE_REACH model units either side of x + 15 at its widest.
SHINE_REACH = 45


def banner(l1, l2, lang, shine=None):
    """The title banner; `shine` is the x of the light band sweeping across it, or None."""
    cv = Canvas(W, H, ss=1)
    cv.im = cv.im.resize((W, H))
    d = Canvas(W, H)
    d.rect(10, 6, W - 4, H - 20, rgba((90, 30, 110), 80), r=50)
    d.rect(4, 14, W - 10, H - 4, (255, 255, 255), r=50)
    d.rect(14, 24, W - 20, H - 14, Gradient((255, 140, 200), (190, 90, 230), (0, H), (0, 20)), r=42)
    rng = random.Random(9)
    C.sparkles(d, rng, 9, 30, 30, W - 40, H - 20, 4, 9, (255, 255, 255), 170)
    (f1, s1), (f2, s2), _ = lettering(l1, l2, lang)
    d.text(W / 2, 110, l1, f1, s1, (255, 255, 255), stroke=5, stroke_fill=(200, 40, 140), language=lang)
    d.text(W / 2, 50, l2, f2, s2, (255, 245, 160), stroke=4, stroke_fill=(130, 50, 170), language=lang)
    if shine is not None:
        x = shine
        cl = d.clip([[(24, 24), (W - 30, 24), (W - 30, H - 14), (24, H - 14)]])
        cl.poly([(x - 30, 20), (x + 10, 20), (x + 60, H), (x + 20, H)], rgba((255, 255, 255), 110))
    return d.final()


def title(i):
    name, l1, l2, lang = TITLES[i]
    return {name: banner(l1, l2, lang)}


def title_frames():
    """The shimmer frames. The game plays 1, 2, 3, 3, 2, 1 and then rests on frame 1 until
    the next sweep, so frame 1 keeps the band just left of the lettering (the title reads
    clean) and frames 2 and 3 carry it across the words."""
    l1, l2 = TITLES[0][1], TITLES[0][2]
    _, _, (left, right) = lettering(l1, l2, 'en')
    centres = {1: left - SHINE_REACH - 12, 2: left + 0.4 * (right - left), 3: left + 0.8 * (right - left)}
    return {f'Main_English{k}.png': banner(l1, l2, 'en', shine=c - 15) for k, c in centres.items()}


def language_buttons():
    out = {}
    bw, bh = 300, 200
    for i, (text, lang, col) in enumerate(LANGUAGES):
        cv = Canvas(bw, bh)
        C.pill(cv, 8, 30, bw - 8, bh - 22, col, rimw=8)
        f = C.font_for(text)
        size = fitted(text, f, 250 * 2, 90 * 2, 130, lang) / 2
        cv.text(bw / 2, bh / 2 + 4, text, f, size, (255, 255, 255), stroke=3, stroke_fill=shade(col, -0.4),
                language=lang)
        out[f'Language_{i}.png'] = cv.final()
    return out
