"""Contact sheets: one PNG per asset group with every picture and its name, on a checker
background so transparency shows. Written to <asset folder>/contact/<group>.png."""
import os
from concurrent.futures import ProcessPoolExecutor
from PIL import Image, ImageDraw, ImageFont

import common as C

CELL = 168
THUMB = 140
COLS = 8


def checker(w, h, s=10):
    im = Image.new('RGB', (w, h), (235, 235, 240))
    d = ImageDraw.Draw(im)
    for y in range(0, h, s):
        for x in range((y // s) % 2 * s, w, 2 * s):
            d.rectangle([x, y, x + s - 1, y + s - 1], fill=(210, 210, 218))
    return im


def sheet(args):
    folder, group, names = args
    pics = [n for n in names if n.lower().endswith('.png')]
    if not pics:
        return None
    rows = (len(pics) + COLS - 1) // COLS
    W, H = COLS * CELL, rows * CELL + 40
    im = Image.new('RGB', (W, H), (255, 255, 255))
    d = ImageDraw.Draw(im)
    font = ImageFont.truetype(C.FONT_SANS, 10)
    head = ImageFont.truetype(C.FONT_SANS_BOLD, 20)
    d.text((10, 8), f'{group}: {len(pics)} pictures', font=head, fill=(60, 30, 90))
    bg = checker(THUMB, THUMB)
    for i, n in enumerate(pics):
        x = (i % COLS) * CELL + (CELL - THUMB) // 2
        y = 40 + (i // COLS) * CELL + 4
        pic = Image.open(os.path.join(folder, n)).convert('RGBA')
        w, h = pic.size
        k = min(THUMB / w, THUMB / h, 1.0)
        t = pic.resize((max(1, int(w * k)), max(1, int(h * k))), Image.LANCZOS)
        cell = bg.copy().convert('RGBA')
        cell.alpha_composite(t, ((THUMB - t.size[0]) // 2, (THUMB - t.size[1]) // 2))
        im.paste(cell.convert('RGB'), (x, y))
        label = n if len(n) <= 30 else n[:14] + '…' + n[-14:]
        tw = d.textlength(label, font=font)
        d.text((x + (THUMB - tw) / 2, y + THUMB + 3), label, font=font, fill=(40, 40, 40))
        d.text((x + 2, y + 2), f'{w}x{h}', font=font, fill=(90, 40, 120))
    out = os.path.join(folder, 'contact', f'{group}.png')
    im.save(out, 'PNG', compress_level=6)
    return out


def write_sheets(folder, entries, workers=2):
    os.makedirs(os.path.join(folder, 'contact'), exist_ok=True)
    groups = {}
    for g, n in entries:
        groups.setdefault(g, []).append(n)
    tasks = [(folder, g, ns) for g, ns in groups.items()]
    with ProcessPoolExecutor(max_workers=max(1, workers)) as ex:
        list(ex.map(sheet, tasks))
