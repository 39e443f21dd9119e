"""Contact sheets: one PNG per asset group with every picture and its name, on a checker
background so transparency shows. Written to <asset folder>/contact/<group>.png."""
import os
from concurrent.futures import ProcessPoolExecutor
from PIL import Image, ImageDraw, ImageFont

import common as C
from pngtrim import load_frame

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


BITRATES_V2 = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]
RATES_V2 = [22050, 24000, 16000]


def mp3_seconds(path):
    """Length of an MPEG-2 layer III file from its frame headers (576 samples a frame)."""
    with open(path, 'rb') as f:
        data = f.read()
    i, frames, rate = 0, 0, 22050
    while i + 4 <= len(data):
        b1, b2 = data[i + 1], data[i + 2]
        if data[i] != 0xFF or (b1 & 0xE0) != 0xE0:
            i += 1
            continue
        br = BITRATES_V2[(b2 >> 4) & 0xF] if (b2 >> 4) & 0xF < 15 else 0
        rate = RATES_V2[(b2 >> 2) & 3] if (b2 >> 2) & 3 < 3 else 22050
        if br == 0:
            i += 1
            continue
        length = 72000 * br // rate + ((b2 >> 1) & 1)
        frames += 1
        i += length
    return frames * 576 / rate


def list_sheet(folder, group, names):
    """Groups without pictures: one line per file, with the length of each sound and a
    sample of each font."""
    W, row = 1000, 34
    im = Image.new('RGB', (W, 50 + row * len(names)), (255, 255, 255))
    d = ImageDraw.Draw(im)
    font = ImageFont.truetype(C.FONT_SANS, 15)
    head = ImageFont.truetype(C.FONT_SANS_BOLD, 20)
    d.text((10, 10), f'{group}: {len(names)} files', font=head, fill=(60, 30, 90))
    for i, n in enumerate(names):
        y = 46 + i * row
        p = os.path.join(folder, n)
        d.text((10, y + 6), n, font=font, fill=(40, 40, 40))
        if n.endswith('.mp3'):
            d.text((640, y + 6), f'{mp3_seconds(p):5.2f} s   {os.path.getsize(p) // 1024} KB', font=font,
                   fill=(90, 40, 120))
        elif n.endswith(('.ttf', '.ttc')):
            sample = {'fallback-deva.ttf': 'हिन्दी मेकअप', 'fallback-cjk.ttc': '中文 한국어 日本語',
                      'fallback-arabic.ttf': 'سارہ کیلی'}.get(
                n, 'Rachel Kaylee Kara Sarah')
            try:
                f = ImageFont.truetype(p, 22, layout_engine=ImageFont.Layout.RAQM)
                d.text((520, y + 2), sample, font=f, fill=(150, 50, 130))
            except OSError:
                d.text((520, y + 6), '(not a font)', font=font, fill=(200, 0, 0))
        else:
            d.text((640, y + 6), f'{os.path.getsize(p)} bytes', font=font, fill=(90, 40, 120))
    out = os.path.join(folder, 'contact', f'{group}.png')
    im.save(out, 'PNG', compress_level=6)
    return out


def sheet(args):
    folder, group, names = args
    pics = [n for n in names if n.lower().endswith('.png')]
    if not pics:
        return list_sheet(folder, group, names)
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
        pic = load_frame(os.path.join(folder, n))  # the whole frame, as the game sees it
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
