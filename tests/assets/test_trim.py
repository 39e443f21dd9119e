#!/usr/bin/python3
"""Kit pictures are stored trimmed to what shows. The generator draws every picture again,
stored whole (--untrimmed), and each kit picture is checked against it: one with fully
transparent margins is stored as exactly the box of its pixels with alpha > 0 (a blank one as
one transparent pixel), with the trIm chunk placing it in the whole frame; one without margins
is stored as it is; and the frame rebuilt from the kit file (load_frame) is the drawn picture,
pixel for pixel inside the box and fully transparent outside it."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
GEN = os.path.join(ROOT, 'assets', 'gen', 'generate.py')
sys.path.insert(0, os.path.join(ROOT, 'assets', 'gen'))
sys.dont_write_bytecode = True
import manifest  # noqa: E402
import pngtrim  # noqa: E402

ASSETS = os.environ.get('VELMORA_ASSET_DIR', os.path.join(ROOT, 'build', 'assets'))
ENTRIES = manifest.parse(os.path.join(ROOT, 'assets', 'manifest.txt'))
PICTURES = [n for _, n in ENTRIES if n.endswith('.png')]


class Trimmed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        groups = sorted({g for g, n in ENTRIES if n.endswith('.png')})
        subprocess.run([sys.executable, GEN, '--out', cls.tmp.name, '--only', ','.join(groups), '--no-contact',
                        '--untrimmed'], check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_every_picture_is_stored_trimmed_and_rebuilds_to_what_was_drawn(self):
        from PIL import Image
        problems = []
        trimmed = blank = 0
        stored_bytes = whole_bytes = 0
        for n in PICTURES:
            with open(os.path.join(ASSETS, n), 'rb') as f:
                data = f.read()
            with open(os.path.join(self.tmp.name, n), 'rb') as f:
                whole_file = f.read()
            stored_bytes += len(data)
            whole_bytes += len(whole_file)
            with Image.open(os.path.join(self.tmp.name, n)) as im:
                drawn = im.convert('RGBA')
            w, h = drawn.size
            box = drawn.getchannel('A').getbbox()
            trim = pngtrim.trim_of(data)
            with Image.open(os.path.join(ASSETS, n)) as im:
                stored_size = im.size
            if box == (0, 0, w, h):
                if trim is not None or data != whole_file:
                    problems.append(f'{n}: nothing to trim, yet not stored as drawn')
                continue
            trimmed += 1
            if box is None:
                blank += 1
                want_trim, want_size = (w, h, 0, 0), (1, 1)
            else:
                want_trim, want_size = (w, h, box[0], box[1]), (box[2] - box[0], box[3] - box[1])
            if trim != want_trim or stored_size != want_size:
                problems.append(f'{n}: stored {stored_size} with trIm {trim}; expected {want_size} with {want_trim}')
                continue
            frame = pngtrim.load_frame(os.path.join(ASSETS, n))
            expected = Image.new('RGBA', (w, h), (0, 0, 0, 0))
            if box is not None:
                expected.paste(drawn.crop(box), box[:2])
            if frame.size != (w, h) or frame.tobytes() != expected.tobytes():
                problems.append(f'{n}: the rebuilt frame is not the drawn picture')
        self.assertEqual(problems, [])
        # The kit has both kinds (the dress-up body pictures are 90 % margin; the blank
        # "nothing worn" items are among the 12 blank ones).
        self.assertGreater(trimmed, 300)
        self.assertGreaterEqual(blank, 12)
        self.assertLess(stored_bytes, whole_bytes)
        print(f'{trimmed} of {len(PICTURES)} pictures trimmed ({blank} blank); '
              f'{stored_bytes} bytes stored, {whole_bytes} whole', file=sys.stderr)

    def test_damaged_chunks_are_refused(self):
        good = os.path.join(ASSETS, 'DressUpp_Body_1.png')
        with open(good, 'rb') as f:
            data = f.read()
        self.assertIsNotNone(pngtrim.trim_of(data), 'the body picture has margins')
        at = data.index(pngtrim.CHUNK)
        spoilt = data[:at + 6] + bytes([data[at + 6] ^ 1]) + data[at + 7:]
        with self.assertRaises(ValueError):
            pngtrim.trim_of(spoilt)


if __name__ == '__main__':
    unittest.main()
