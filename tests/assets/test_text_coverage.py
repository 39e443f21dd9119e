#!/usr/bin/python3
"""Every character of every dictionary string (all 55 languages) has a glyph in a font of the
generated kit: in the game font the label is made with, or in one of the fallback fonts that
"fonts.txt" lists, which is where the engine's labels look next. The fonts' character maps are
read here directly (the 'cmap' table, formats 4 and 12, in single fonts and collections)."""
import os
import plistlib
import struct
import sys
import unicodedata
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
ASSETS = os.environ.get('VELMORA_ASSET_DIR', os.path.join(ROOT, 'build', 'assets'))
sys.dont_write_bytecode = True

# The fonts the game makes its dictionary labels with (girls' names, level names).
GAME_FONTS = ['Indians Lives.ttf', 'GROBOLD.ttf']
LANGUAGES = 55


def _u16(d, o):
    return struct.unpack_from('>H', d, o)[0]


def _u32(d, o):
    return struct.unpack_from('>I', d, o)[0]


def character_map(data):
    """The code points the first face of a font file maps to a glyph other than 0."""
    face = _u32(data, 12) if data[:4] == b'ttcf' else 0
    tables = {}
    for i in range(_u16(data, face + 4)):
        rec = face + 12 + 16 * i
        tables[data[rec:rec + 4]] = _u32(data, rec + 8)
    if b'cmap' not in tables:
        raise ValueError('no cmap table')
    cmap = tables[b'cmap']
    cps = set()
    for i in range(_u16(data, cmap + 2)):
        platform, encoding = _u16(data, cmap + 4 + 8 * i), _u16(data, cmap + 6 + 8 * i)
        if (platform, encoding) not in ((0, 3), (0, 4), (3, 1), (3, 10)):
            continue  # Unicode subtables only
        sub = cmap + _u32(data, cmap + 8 + 8 * i)
        fmt = _u16(data, sub)
        if fmt == 4:
            segs = _u16(data, sub + 6) // 2
            ends, starts = sub + 14, sub + 16 + 2 * segs
            deltas, offsets = starts + 2 * segs, starts + 4 * segs
            for k in range(segs):
                start, end = _u16(data, starts + 2 * k), _u16(data, ends + 2 * k)
                delta, ro = struct.unpack_from('>h', data, deltas + 2 * k)[0], _u16(data, offsets + 2 * k)
                for cp in range(start, min(end, 0xFFFE) + 1):
                    if ro == 0:
                        glyph = (cp + delta) & 0xFFFF
                    else:
                        glyph = _u16(data, offsets + 2 * k + ro + 2 * (cp - start))
                        glyph = (glyph + delta) & 0xFFFF if glyph else 0
                    if glyph:
                        cps.add(cp)
        elif fmt == 12:
            for k in range(_u32(data, sub + 12)):
                first, last, glyph = struct.unpack_from('>III', data, sub + 16 + 12 * k)
                cps.update(range(first if glyph else first + 1, last + 1))
    return cps


def load_map(name):
    with open(os.path.join(ASSETS, name), 'rb') as f:
        return character_map(f.read())


def fallback_names():
    with open(os.path.join(ASSETS, 'fonts.txt'), encoding='utf-8') as f:
        return [l.strip() for l in f if l.strip() and not l.startswith('#')]


def uncovered(strings, chain):
    """(key, language id, text, character) for every character no font of `chain` maps."""
    out = []
    for key, texts in strings.items():
        for lid, text in enumerate(texts):
            for ch in text:
                if not any(ord(ch) in cmap for _, cmap in chain):
                    out.append((key, lid, text, f'U+{ord(ch):04X} {unicodedata.name(ch, "?")}'))
    return out


@unittest.skipUnless(os.path.isfile(os.path.join(ASSETS, 'MultiLanguage.plist')), 'asset kit not generated')
class Coverage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(ASSETS, 'MultiLanguage.plist'), 'rb') as f:
            cls.dictionary = plistlib.load(f)
        cls.maps = {n: load_map(n) for n in GAME_FONTS + fallback_names()}

    def test_character_maps_are_read_right(self):
        # Known glyphs and known gaps of the kit's fonts: the reader neither drops nor invents.
        cases = [('Indians Lives.ttf', 'Rachel', 'Жب中'), ('GROBOLD.ttf', 'Рейчел ب', 'क中'),
                 ('fallback-latin.ttf', 'Ñ Ж ب ש ა', 'क中'), ('fallback-deva.ttf', 'कारा', '中'),
                 ('fallback-cjk.ttc', '中文 한국어 カ', 'ب'), ('fallback-arabic.ttf', 'سارہ', '中')]
        for name, present, absent in cases:
            cmap = self.maps[name]
            for ch in present:
                self.assertIn(ord(ch), cmap, f'{name} lacks {ch!r}')
            for ch in absent:
                self.assertNotIn(ord(ch), cmap, f'{name} is said to have {ch!r}')

    def test_uncovered_names_the_missing_character(self):
        chain = [('latin', {ord(c) for c in 'Sarh '})]
        self.assertEqual(uncovered({'Sarah': ['Sarah', 'Sara']}, chain), [])
        self.assertEqual(uncovered({'Sarah': ['Sarä']}, chain), [('Sarah', 0, 'Sarä', 'U+00E4 LATIN SMALL LETTER A WITH DIAERESIS')])

    def test_every_dictionary_string_has_a_font_in_the_kit(self):
        self.assertGreater(len(self.dictionary), 0)
        for key, texts in self.dictionary.items():
            self.assertEqual(len(texts), LANGUAGES, key)
        fallbacks = [(n, self.maps[n]) for n in fallback_names()]
        for game_font in GAME_FONTS:
            chain = [(game_font, self.maps[game_font])] + fallbacks
            missing = uncovered(self.dictionary, chain)
            self.assertEqual(missing, [], f'with {game_font} and the fallbacks {[n for n, _ in fallbacks]}')


if __name__ == '__main__':
    unittest.main()
