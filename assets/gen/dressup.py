"""Dress-up level: the full-body girl (with eye holes for the lens layer below her), her
make-up at the figure's scale, the category thumbnails, the side panel and, per category,
the worn pictures and the panel thumbnails drawn from the same item function."""
import math
import random

from canvas import Canvas, Gradient, ellipse_pts, rgba, shade, smooth
import common as C
import girl as G
import items as I


def jobs():
    j = [('background', (), ['dresss_up_I_Pad.png'], 2),
         ('controls', (), ['done_button.png', 'dressup_Side_Panel.png', 'Panel_Up.png', 'Panel_Down.png',
                           'Dress_Up_Button_Up.png', 'Dress_Up_Button_Down.png'] + [f'P4_Thumb_{c}.png' for c in range(1, 10)], 1),
         ('face', (), ['DressUpp_Eye_White_Part.png'] + [f'Eye_ball_{n}.png' for n in range(1, 11)] +
          [f'Eye_shadow_{n}.png' for n in range(11)] + [f'Eye_Lash_{n}.png' for n in range(11)] +
          [f'Eye_Lips_{n}.png' for n in range(10)] + [f'Blush_{n}.png' for n in range(11)], 2)]
    for gi in range(1, 5):
        j.append(('body', (gi,), [f'DressUpp_Body_{gi}.png'], 2))
    for c in range(1, 10):
        j.append(('worn', (c,), [f'CharDressup_Use_{c}_{n}.png' for n in range(I.COUNTS[c] + 1)],
                  3 if c in (3, 6) else 1.5))
        j.append(('thumbs', (c,), [f'P4_CharDressup_Panel_{c}_{n}.png' for n in range(1, I.COUNTS[c] + 1)], 1))
    return j


def background():
    cv = C.background(768, 1024, (220, 200, 255), (255, 230, 245))
    d = Canvas(768, 1024)
    for s in (-1, 1):
        cur = smooth([(384 + s * 384, 1024), (384 + s * 250, 1024), (384 + s * 280, 700), (384 + s * 330, 400),
                      (384 + s * 384, 380)], True, 8)
        d.poly(cur, (170, 110, 220))
        d.ellipse(384 + s * 330, 560, 26, 12, (250, 210, 90))
    d.rect(0, 990, 768, 1024, (140, 80, 190))
    d.poly([(0, 0), (768, 0), (768, 200), (0, 200)], Gradient((250, 220, 240), (220, 180, 230), (0, 200), (0, 0)))
    d.ellipse(384, 150, 260, 40, rgba((255, 255, 255), 120))
    d.ellipse(384, 150, 200, 26, rgba((255, 200, 230), 160))
    rng = random.Random(66)
    C.bokeh(d, rng, 20, 100, 250, 668, 980, [(255, 255, 255), (255, 220, 250)], 10, 40, 60)
    C.sparkles(d, rng, 18, 60, 220, 708, 980, 5, 12)
    cv.im.alpha_composite(d.final())
    return {'dresss_up_I_Pad.png': cv.im}


def arrow_btn(w, h, direction, col):
    cv = Canvas(w, h)
    C.pill(cv, 3, 3, w - 3, h - 3, col, rimw=4)
    cx, cy = w / 2, h / 2
    s = min(w, h) * 0.3
    cv.poly([(cx - s, cy - direction * s * 0.5), (cx + s, cy - direction * s * 0.5), (cx, cy + direction * s * 0.7)],
            (255, 255, 255))
    return cv.final()


def controls():
    out = {}
    # language-neutral: a big tick, no word
    cv = Canvas(120, 70)
    C.pill(cv, 4, 4, 116, 66, (80, 190, 110), rimw=5)
    C.icon_check(cv, 60, 36, 26)
    out['done_button.png'] = cv.final()
    cv = Canvas(180, 620)
    cv.rect(4, 0, 180, 614, rgba((90, 30, 90), 80), r=32)
    cv.rect(0, 6, 176, 620, (255, 255, 255), r=32)
    cv.rect(8, 14, 168, 612, Gradient((245, 230, 255), (230, 205, 250), (0, 612), (0, 14)), r=26)
    for y in (375, 225):
        cv.line([(24, y), (152, y)], 2, rgba((200, 160, 230), 160))
    out['dressup_Side_Panel.png'] = cv.final()
    out['Panel_Up.png'] = arrow_btn(80, 50, 1, (160, 110, 230))
    out['Panel_Down.png'] = arrow_btn(80, 50, -1, (160, 110, 230))
    out['Dress_Up_Button_Up.png'] = arrow_btn(90, 60, 1, (250, 120, 180))
    out['Dress_Up_Button_Down.png'] = arrow_btn(90, 60, -1, (250, 120, 180))
    for c in range(1, 10):
        W, H = 110, 140
        cv = Canvas(W, H)
        cv.rect(3, 0, W, H - 3, rgba((90, 30, 90), 70), r=20)
        cv.rect(0, 3, W - 3, H, (255, 255, 255), r=20)
        cv.rect(6, 9, W - 9, H - 6, Gradient((255, 230, 245), (250, 190, 225), (0, H), (0, 0)), r=16)
        item_view(cv, c, 1 + (c % 3), 12, 16, W - 15, H - 12)
        out[f'P4_Thumb_{c}.png'] = cv.final()
    return out


def item_view(cv, c, j, x0, y0, x1, y1):
    """Draw item j of category c as large as it fits into the box (x0, y0)-(x1, y1) of cv:
    drawn big first, trimmed to what it covers, then scaled into the box."""
    rx0, ry0, rx1, ry1 = I.REGIONS[c]
    K = {2: 8.0, 3: 3.0, 4: 12.0, 6: 3.0, 8: 5.0}.get(c, 4.0)  # earrings and bracelets are tiny
    tmp = Canvas(int((rx1 - rx0) * K), int((ry1 - ry0) * K), a=K, b=-rx0 * K, c=K, d=-ry0 * K,
                 ss=2 if c in (2, 4) else 1)
    if c == 6:
        fv = G.face_view(tmp)
        G.draw_hair_style(fv, j, front=False)
        fv.poly(G.face_outline(), (250, 218, 196))
        for (ex, ey) in (G.EYE_L, G.EYE_R):
            fv.circle(ex, ey, 24, (70, 50, 40))
        G.draw_hair_style(fv, j, back=False)
    elif c == 4:
        # one earring of the pair, so it shows large
        fv = G.face_view(tmp)
        G.draw_earrings(fv.clip([[(G.LOBE_R[0] - 80, 420), (G.LOBE_R[0] + 80, 420), (G.LOBE_R[0] + 80, 620),
                                  (G.LOBE_R[0] - 80, 620)]]), j)
    else:
        I.draw_item(tmp, c, j)
    box = tmp.im.getchannel('A').getbbox()
    if box is None:
        return
    pic = tmp.im.crop(box)
    k = min((x1 - x0) / pic.size[0], (y1 - y0) / pic.size[1])
    cv.paste_image(pic, (x0 + x1) / 2, (y0 + y1) / 2, k)


def body(gi):
    cv = Canvas(768, 1024)
    G.draw_figure(cv, G.GIRLS[gi], clothes=True, holes=True)
    return {f'DressUpp_Body_{gi}.png': cv.final()}


def fcut(draw, x, y, w, h):
    """Cut a face layer drawn in close-up model units at body point (x, y)."""
    return C.cut(lambda c: draw(G.face_view(c)), x, y, w, h)


def face():
    out = {'DressUpp_Eye_White_Part.png': fcut(G.draw_eye_whites, 367, 858, 96, 36)}
    for n in range(1, 11):
        out[f'Eye_ball_{n}.png'] = fcut(lambda c, n=n: G.draw_irises(c, G.LENSES[n - 1]), 367, 857, 80, 24)
    for n in range(11):
        out[f'Eye_shadow_{n}.png'] = fcut(lambda c, n=n: n and G.draw_eyeshadow(c, G.SHADOWS[n - 1]), 367, 862, 90, 34)
    for n in range(11):
        out[f'Eye_Lash_{n}.png'] = fcut(lambda c, n=n: G.draw_lids(c, n), 366, 859 if n == 0 else 860, 110, 44)
    for n in range(10):
        out[f'Eye_Lips_{n}.png'] = fcut(lambda c, n=n: G.draw_lips(c, G.LIPS[n]), 367, 821, 36, 20)
    for n in range(11):
        out[f'Blush_{n}.png'] = fcut(lambda c, n=n: n and G.draw_blush(c, G.BLUSH[n - 1]), 366, 833, 92, 40)
    return out


def worn_size(c):
    cx, cy = I.WORN_AT[c]
    x0, y0, x1, y1 = I.REGIONS[c]
    w = 2 * max(cx - x0, x1 - cx)
    h = 2 * max(cy - y0, y1 - cy)
    return int(math.ceil(w)), int(math.ceil(h))


def worn(c):
    cx, cy = I.WORN_AT[c]
    w, h = worn_size(c)
    return {f'CharDressup_Use_{c}_{n}.png': C.cut(lambda cv, n=n: I.draw_item(cv, c, n, over_outfit=True), cx, cy, w, h)
            for n in range(I.COUNTS[c] + 1)}


def thumbs(c):
    out = {}
    S = 130
    for n in range(1, I.COUNTS[c] + 1):
        cv = Canvas(S, S)
        cv.rect(3, 0, S, S - 3, rgba((90, 30, 90), 60), r=18)
        cv.rect(0, 3, S - 3, S, (255, 255, 255), r=18)
        item_view(cv, c, n, 12, 14, S - 15, S - 10)
        out[f'P4_CharDressup_Panel_{c}_{n}.png'] = cv.final()
    return out
