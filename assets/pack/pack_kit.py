#!/usr/bin/python3
"""Packs a generated asset folder into a zip archive the runner reads with --assets kit.zip.

    pack_kit.py --assets DIR --out kit.zip [--deflate-all]

The archive holds the names of DIR/manifest.txt and manifest.txt itself, flat at its top
level, in sorted order with a fixed date, so the same folder always gives the same bytes.
Pictures and sounds are already compressed and are stored as they are (as app packagers do:
a stored entry reads without inflating); everything else is deflated.
"""
import argparse
import os
import sys
import zipfile

STORED = ('.png', '.mp3')
FIXED_DATE = (1980, 1, 1, 0, 0, 0)


def names_of(folder):
    with open(os.path.join(folder, 'manifest.txt'), encoding='utf-8') as f:
        names = [line.rstrip('\r\n') for line in f]
    names = [n for n in names if n and not n.startswith('#')]
    return sorted(set(names + ['manifest.txt']))


def pack(folder, out, deflate_all=False):
    names = names_of(folder)
    tmp = out + '.part'
    with zipfile.ZipFile(tmp, 'w') as z:
        for name in names:
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                raise SystemExit('pack_kit: %s is in the manifest but not in %s' % (name, folder))
            info = zipfile.ZipInfo(name, FIXED_DATE)
            info.external_attr = 0o644 << 16
            stored = not deflate_all and name.lower().endswith(STORED)
            info.compress_type = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
            with open(path, 'rb') as f:
                z.writestr(info, f.read(), compresslevel=None if stored else 9)
    os.replace(tmp, out)
    return len(names)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--assets', required=True, help='the generated asset folder')
    ap.add_argument('--out', required=True, help='the zip archive to write')
    ap.add_argument('--deflate-all', action='store_true', help='deflate pictures and sounds too')
    a = ap.parse_args()
    n = pack(a.assets, a.out, a.deflate_all)
    print('pack_kit: %d entries in %s' % (n, a.out))


if __name__ == '__main__':
    sys.exit(main())
