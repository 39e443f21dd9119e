"""Kit pictures stored trimmed to what shows.

Most kit pictures have wide fully transparent margins (the dress-up body pictures are 90 %
empty). The kit stores only the box of pixels with alpha > 0 and, in a private ancillary
chunk `trIm` before the pixel data, where that box sits in the whole frame:

    frame width, frame height, x, y        four big-endian uint32 (16 bytes)

Every pixel of the frame outside the stored box is (0, 0, 0, 0). A picture whose box is the
whole frame is stored as it is (no chunk); a blank one as one transparent pixel at (0, 0).
The engine's decoder rebuilds the whole frame, so the game sees the same pictures; anything
else reading kit pictures uses `load_frame()`.
"""
import struct
import zlib

from PIL import Image, PngImagePlugin

CHUNK = b'trIm'
SIGNATURE = b'\x89PNG\r\n\x1a\n'


def save_png(img, path, trim=True):
    """Writes an RGBA picture trimmed to what shows (whole with trim=False), without metadata
    (two runs give the same bytes). Returns the stored box (x, y, w, h) in the frame."""
    if img.mode != 'RGBA':
        img = img.convert('RGBA')
    w, h = img.size
    box = img.getchannel('A').getbbox()
    if box == (0, 0, w, h) or not trim:
        img.save(path, 'PNG', compress_level=6)
        return (0, 0, w, h)
    if box is None:
        part, x, y = Image.new('RGBA', (1, 1), (0, 0, 0, 0)), 0, 0
    else:
        part, x, y = img.crop(box), box[0], box[1]
    info = PngImagePlugin.PngInfo()
    info.add(CHUNK, struct.pack('>4I', w, h, x, y))
    part.save(path, 'PNG', compress_level=6, pnginfo=info)
    return (x, y) + part.size


def trim_of(data):
    """(frame width, frame height, x, y) from a PNG file's bytes, or None when it has no trIm
    chunk. Raises ValueError for a damaged chunk (as the engine refuses to decode it)."""
    if data[:8] != SIGNATURE:
        raise ValueError('not a PNG file')
    pos = 8
    while pos + 12 <= len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == CHUNK:
            crc = data[pos + 8 + length:pos + 12 + length]
            if length != 16 or len(crc) != 4 or zlib.crc32(kind + body) != struct.unpack('>I', crc)[0]:
                raise ValueError('damaged trIm chunk')
            return struct.unpack('>4I', body)
        if kind in (b'IDAT', b'IEND'):
            return None
        pos += 12 + length
    return None


def load_frame(path):
    """The whole frame of a kit picture as an RGBA image: the stored pixels in their place,
    (0, 0, 0, 0) around them."""
    with open(path, 'rb') as f:
        data = f.read()
    trim = trim_of(data)
    with Image.open(path) as im:
        im.load()
        part = im.convert('RGBA')
    if trim is None:
        return part
    fw, fh, x, y = trim
    if x + part.width > fw or y + part.height > fh:
        raise ValueError(f'{path}: stored {part.width}x{part.height} at ({x}, {y}) lies outside the {fw}x{fh} frame')
    frame = Image.new('RGBA', (fw, fh), (0, 0, 0, 0))
    frame.paste(part, (x, y))
    return frame


def frame_size(path):
    """The size the game sees: the frame's, not the stored part's."""
    with open(path, 'rb') as f:
        trim = trim_of(f.read())
    if trim is not None:
        return trim[0], trim[1]
    with Image.open(path) as im:
        return im.size
