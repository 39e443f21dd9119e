"""Fonts: the two game fonts and the fallbacks for other scripts, copied from Debian's
freely licensed font packages (licences in assets/README.md)."""
import os

SOURCES = {
    'Indians Lives.ttf': '/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf',
    'GROBOLD.ttf': '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf',
    'fallback-latin.ttf': '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf',
    'fallback-deva.ttf': '/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf',
    'fallback-cjk.ttc': '/usr/share/fonts/truetype/wqy/wqy-microhei.ttc',
    'fallback-arabic.ttf': '/usr/share/fonts/truetype/noto/NotoSansArabicUI-Regular.ttf',
}


def jobs():
    return [('copy', (), list(SOURCES) + ['fonts.txt'], 0.5)]


def copy():
    out = {}
    for name, src in SOURCES.items():
        with open(src, 'rb') as f:
            out[name] = f.read()
    # Fallback order for text a game font cannot show: Latin, Greek, Cyrillic, Arabic,
    # Hebrew, Georgian; then Devanagari; then CJK and Hangul; last the extended Arabic letters
    # of Urdu, Sindhi and the like that DejaVu lacks (heh goal, ...). A word of a joining
    # script is drawn in one font, so an Urdu word with such a letter comes wholly from the
    # last font, and every other Arabic-script word keeps DejaVu.
    out['fonts.txt'] = 'fallback-latin.ttf\nfallback-deva.ttf\nfallback-cjk.ttc\nfallback-arabic.ttf\n'
    return out
