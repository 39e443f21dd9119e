#!/usr/bin/python3
"""Checks of the generated asset folder (VELMORA_ASSET_DIR): every manifest entry exists and
decodes, the property lists, dictionary, skeletons and fonts are well formed, sounds have
sensible lengths and are gapless, and the sizes that the game's hit tests depend on keep buttons
apart and layers aligned."""
import json
import math
import os
import plistlib
import subprocess
import sys
import tempfile
import unittest
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'assets', 'gen'))
sys.dont_write_bytecode = True
import manifest  # noqa: E402
from pngtrim import frame_size, load_frame  # noqa: E402  (kit pictures are stored trimmed)

ASSETS = os.environ.get('VELMORA_ASSET_DIR', os.path.join(ROOT, 'build', 'assets'))
ENTRIES = manifest.parse(os.path.join(ROOT, 'assets', 'manifest.txt'))
NAMES = [n for _, n in ENTRIES]


def path(n):
    return os.path.join(ASSETS, n)


def png_size(n):
    """The picture's size as the game sees it (its whole frame)."""
    return frame_size(path(n))


def box(n, x, y, sx=1.0, sy=None, anchor=(0.5, 0.5)):
    """Bounding box of a sprite showing picture n at (x, y) with scale (sx, sy)."""
    sy = sx if sy is None else sy
    w, h = png_size(n)
    return (x - w * sx * anchor[0], y - h * sy * anchor[1], x + w * sx * (1 - anchor[0]), y + h * sy * (1 - anchor[1]))


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def contains(b, p):
    return b[0] <= p[0] <= b[2] and b[1] <= p[1] <= b[3]


def mp3_seconds(n):
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, 'x.wav')
        subprocess.run(['lame', '--quiet', '--decode', path(n), out], check=True)
        with wave.open(out) as w:
            return w.getnframes() / w.getframerate()


class Files(unittest.TestCase):
    def test_every_manifest_entry_exists_and_the_list_matches(self):
        missing = [n for n in NAMES if not os.path.isfile(path(n))]
        self.assertEqual(missing, [], 'manifest entries missing from the asset folder')
        with open(path('manifest.txt'), encoding='utf-8') as f:
            listed = [l.rstrip('\n') for l in f if l.strip()]
        self.assertEqual(listed, NAMES, 'manifest.txt does not match assets/manifest.txt')

    def test_manifest_expands_the_ranges_the_game_builds(self):
        s = set(NAMES)
        for want in ['Language_0.png', 'Language_10.png', 'LevelScreenChr_4_3.png', 'CharDressup_Use_3_0.png',
                     'CharDressup_Use_3_9.png', 'CharDressup_Use_1_10.png', 'P4_CharDressup_Panel_9_9.png',
                     'makeup_Hair0.png', 'makeup_eyeball_9.png', 'Eye_ball_10.png', 'Eye_Lash_0.png', 'Blush_0.png',
                     'Spa_View_Eye_Blink_4.png', 'DressUpVocal_9.mp3', 'SPARKLE 5.mp3', 'RoundFadeTransition.png']:
            self.assertIn(want, s)
        for absent in ['CharDressup_Use_3_10.png', 'Language_11.png', 'makeup_eyeball_10.png', 'Eye_ball_0.png']:
            self.assertNotIn(absent, s)

    def test_every_png_decodes_as_rgba(self):
        bad = []
        for n in NAMES:
            if not n.endswith('.png'):
                continue
            try:
                with load_frame(path(n)) as im:
                    im.load()
                    if im.mode != 'RGBA' or min(im.size) < 1:
                        bad.append(f'{n}: {im.mode} {im.size}')
            except Exception as e:  # noqa: BLE001
                bad.append(f'{n}: {e}')
        self.assertEqual(bad, [])

    def test_pictures_have_content_except_the_nothing_worn_ones(self):
        empty = []
        for n in NAMES:
            if n.endswith('.png'):
                with load_frame(path(n)) as im:
                    if im.getchannel('A').getbbox() is None:
                        empty.append(n)
        allowed = {n for n in NAMES if n.startswith('CharDressup_Use_') and n.endswith('_0.png')}
        allowed |= {'makeup_Hair0.png', 'Eye_shadow_0.png', 'Blush_0.png'}
        self.assertEqual(sorted(set(empty) - allowed), [])
        self.assertTrue(allowed <= set(empty), 'the "nothing worn" pictures must be transparent')

    def test_contact_sheets_exist_per_group(self):
        groups = {g for g, n in ENTRIES}
        for g in groups:
            self.assertTrue(os.path.isfile(os.path.join(ASSETS, 'contact', g + '.png')), g)


class Layers(unittest.TestCase):
    """Pictures that replace each other on one sprite keep one size, so switching the
    texture never moves the layer."""

    def families(self):
        fam = {}
        for n in NAMES:
            for prefix in ('CharDressup_Use_%d_' % c for c in range(1, 10)):
                if n.startswith(prefix):
                    fam.setdefault(prefix, []).append(n)
            for prefix in ('makeup_eyeball_', 'makeup_eyeshadow_', 'makeup_lips_', 'makeup_earing_', 'makeup_Hair',
                           'makeup_blush_', 'Eye_ball_', 'Eye_shadow_', 'Eye_Lips_', 'Blush_', 'Spa_View_Eye_Blink_',
                           'P3_character', 'DressUpp_Body_', 'LevelScreenChr_'):
                if n.startswith(prefix) and 'penal' not in n:
                    fam.setdefault(prefix, []).append(n)
        fam['lashes'] = ['makeUp_eyelash_Default.png'] + [n for n in NAMES if n.startswith('makeup_eyelash_')]
        return fam

    def test_families_share_one_size(self):
        for prefix, names in self.families().items():
            sizes = {png_size(n) for n in names}
            self.assertEqual(len(sizes), 1, f'{prefix}: {sizes}')

    def test_close_up_body_is_the_design_space(self):
        for g in range(1, 5):
            self.assertEqual(png_size(f'P3_character{g}.png'), (768, 1024))
            self.assertEqual(png_size(f'DressUpp_Body_{g}.png'), (768, 1024))

    def test_body_has_eye_holes_over_the_eye_whites(self):
        # Spa: eye whites at (384, 611) screen; body at (384, 510) scale-y 0.85: the eye centres
        # (280 and 488, model y 634) must be transparent in the body and opaque in the whites.
        for g in range(1, 5):
            with load_frame(path(f'P3_character{g}.png')) as im:
                for x in (280, 488):
                    self.assertEqual(im.getpixel((x, 1024 - 634))[3], 0, f'girl {g} eye hole at {x}')
                self.assertEqual(im.getpixel((384, 1024 - 600))[3], 255, 'face between the eyes is opaque')
        with load_frame(path('P3_eye-WhitePart.png')) as im:
            w, h = im.size
            for x in (280, 488):
                self.assertGreater(im.getpixel((int(x - 384 + w / 2), int(h / 2 - (634 - 631)))) [3], 200)


def alpha_at(name, pos, point, scale=(1.0, 1.0), layer_sy=None, parent=None):
    """Alpha of picture `name` at screen point `point`, for a sprite at `pos` with `scale`,
    inside a layer squeezed to `layer_sy` about the screen centre, or inside a parent sprite
    `parent` = (position, scale, picture size) whose own coordinates `pos` is given in."""
    with load_frame(path(name)) as im:
        w, h = im.size
        x, y = point
        if parent is not None:
            (px, py), (psx, psy), (pw, ph) = parent
            x = (x - px) / psx + pw / 2
            y = (y - py) / psy + ph / 2
        if layer_sy is not None:
            y = 512 + (y - 512) / layer_sy
        u = (x - pos[0]) / scale[0] + w / 2
        v = (y - pos[1]) / scale[1] + h / 2
        X, Y = int(round(u)), int(round(h - v))
        if not (0 <= X < w and 0 <= Y < h):
            return 0
        return im.getchannel('A').getpixel((X, Y))


class Alignment(unittest.TestCase):
    """Placed where the levels place them, the layers cut from the one model line up: the
    eyes show through the body's holes, lids close over them, lips sit on the mouth."""

    EYES_MODEL = [(280, 634), (488, 634)]

    def test_spa(self):
        e = 19
        for g in range(1, 5):
            for mx, my in self.EYES_MODEL:
                p = (mx, 510 + (my - 512) * 0.85)
                self.assertEqual(alpha_at(f'P3_character{g}.png', (384, 510), p, (1, 0.85)), 0, f'hole {g} {mx}')
                self.assertGreater(alpha_at('P3_eye-WhitePart.png', (384, 630 - e), p, (1, 0.85)), 200)
                self.assertGreater(alpha_at('makeup_eyeball_0.png', (384, 633 - e), p, (1, 0.85)), 200)
                self.assertGreater(alpha_at(f'Spa_View_Eye_Blink_{g}.png', (382, 635 - e), p, (1, 0.85)), 200)
                # the open lids ring the eye but leave its middle free
                self.assertEqual(alpha_at('eye-change.png', (384, 645 - e), p, (1, 0.85)), 0)
            mouth = (386, 510 + (480 - 512) * 0.85)
            self.assertGreater(alpha_at('makeup_lips_0.png', (384, 480), mouth), 200)
        for n in ('Spa_View_Bubble_Mask.png', 'Spa_View_Purple_Mask.png', 'Spa_View_Yellow_Mask.png'):
            x = 392 if 'Bubble' in n else 384
            cheek = (292, 510 + (560 - 512) * 0.85)
            self.assertGreater(alpha_at(n, (x, 585), cheek, (1, 0.85)), 200, f'{n} covers the cheek')
            for mx, my in self.EYES_MODEL:
                self.assertEqual(alpha_at(n, (x, 585), (mx, 510 + (my - 512) * 0.85), (1, 0.85)), 0, f'{n} eye hole')

    def test_make_up(self):
        sy = 0.85
        for g in range(1, 5):
            for mx, my in self.EYES_MODEL:
                p = (mx - 4, 512 + (509 + (my - 512) - 512) * sy)
                self.assertEqual(alpha_at(f'P3_character{g}.png', (380, 509), p, layer_sy=sy), 0)
                self.assertGreater(alpha_at('P3_eye-WhitePart.png', (380, 629), p, layer_sy=sy), 200)
                for n in range(10):
                    self.assertGreater(alpha_at(f'makeup_eyeball_{n}.png', (380, 631), p, layer_sy=sy), 200)
        mouth = (386 - 4, 512 + (509 + (480 - 512) - 512) * sy)
        for n in range(10):
            self.assertGreater(alpha_at(f'makeup_lips_{n}.png', (382, 477), mouth, layer_sy=sy), 200)

    def test_dress_up(self):
        body = ((383, 517), (1, 0.85), (768, 1024))
        for g in range(1, 5):
            for mx, my in self.EYES_MODEL:
                bx, by = 367 + (mx - 384) * 0.25, 858 + (my - 631) * 0.25
                p = (383 + (bx - 384), 517 + (by - 512) * 0.85)
                self.assertEqual(alpha_at(f'DressUpp_Body_{g}.png', (384, 512), p, parent=body), 0)
                self.assertGreater(alpha_at('DressUpp_Eye_White_Part.png', (367, 858), p, parent=body), 200)
                self.assertGreater(alpha_at('Eye_ball_1.png', (367, 857), p, parent=body), 150)
        # the worn hair style and earrings match the make-up ones: hair covers the head top
        top = (383 + (367 - 384), 517 + (858 + (900 - 631) * 0.25 - 512) * 0.85)
        for n in range(1, 10):
            self.assertGreater(alpha_at(f'CharDressup_Use_6_{n}.png', (367.5, 808.5), top, parent=body), 200, n)

    def test_every_gown_hides_the_base_outfit(self):
        """No pixel of the figure's top or shorts shows beside a gown worn at its place: where the
        body picture has the outfit's colour, the gown's picture covers it at least as much."""
        outfit = [(160, 210, 240), (250, 170, 200)]  # top, shorts
        cx, cy = 404, 414  # the gowns' place in the body picture (the level's table)
        for g in range(1, 5):
            with load_frame(path(f'DressUpp_Body_{g}.png')) as im:
                body = im.convert('RGBA')
            bp = body.load()
            spots = [(x, y) for y in range(1024) for x in range(768) if bp[x, y][3] >= 128 and
                     any(max(abs(bp[x, y][k] - c[k]) for k in range(3)) <= 12 for c in outfit)]
            self.assertGreater(len(spots), 1000, f'girl {g}: the base outfit is in the body picture')
            for n in range(1, 10):
                with load_frame(path(f'CharDressup_Use_3_{n}.png')) as im:
                    gown = im.convert('RGBA')
                w, h = gown.size
                x0, y0 = int(cx - w / 2), int(1024 - cy - h / 2)
                gp = gown.load()
                shows = [(x, 1023 - y) for x, y in spots
                         if not (0 <= x - x0 < w and 0 <= y - y0 < h) or gp[x - x0, y - y0][3] < bp[x, y][3] - 32]
                self.assertEqual(shows, [], f'girl {g}, gown {n}: outfit pixels (x, y up) show')


class HitGeometry(unittest.TestCase):
    """Boxes that the screens hit-test, at the places and scales the screens use."""

    def test_language_buttons_do_not_overlap(self):
        places = [(180, 740), (380, 740), (580, 740), (180, 570), (380, 570), (580, 570), (180, 400), (380, 400),
                  (580, 400), (180, 240), (380, 240)]
        boxes = [box(f'Language_{i}.png', x, y, 0.6) for i, (x, y) in enumerate(places)]
        boxes.append(box('PopUp_Close.png', 675, 850))
        for i in range(len(boxes)):
            for j in range(i + 1, len(boxes)):
                self.assertFalse(overlap(boxes[i], boxes[j]), f'{i} and {j}')
        popup = box('PopUp_Box.png', 384, 512)
        for b in boxes[:-1]:
            self.assertTrue(popup[0] <= b[0] and b[2] <= popup[2] and popup[1] <= b[1] and b[3] <= popup[3])

    def test_main_screen_buttons_do_not_overlap(self):
        b = {'play': box('Main_play.png', 385, 195), 'lang': box('Main_multi.png', 45, 860),
             'music': box('Main_soudnon.png', 129, 200), 'voice': box('Main_micon.png', 45, 961),
             'title': box('Main_English.png', 383, 923)}
        names = list(b)
        for i in range(len(names)):
            for j in range(i + 1, len(names)):
                self.assertFalse(overlap(b[names[i]], b[names[j]]), f'{names[i]} / {names[j]}')
        self.assertEqual(png_size('Main_soudnon.png'), png_size('Main_soudnof.png'))
        self.assertEqual(png_size('Main_micon.png'), png_size('Main_micof.png'))

    def test_level_pictures_are_apart(self):
        for g in range(1, 5):
            bs = [box(f'LevelScreenChr_{g}_{i}.png', x, y) for i, (x, y) in ((1, (385, 735)), (2, (193, 306)),
                                                                             (3, (573, 306)))]
            self.assertFalse(overlap(bs[0], bs[1]) or overlap(bs[0], bs[2]) or overlap(bs[1], bs[2]))
            self.assertFalse(overlap(bs[0], box('Main_multi.png', 180, 960)))
            w, h = png_size(f'LevelScreenChr_{g}_1.png')
            self.assertTrue(186 <= w and 113 < h, 'labels at x 186, y 113 lie inside the picture')

    def test_setting_panel_row_has_room_for_each_button(self):
        s = 0.9
        row = [box(n, x, 969, s) for n, x in (('setting_button.png', 55), ('menu_button.png', 137),
                                              ('sound_on_button.png', 224), ('vocal_on_button.png', 311),
                                              ('share_button.png', 400))]
        for a, b in zip(row, row[1:]):
            self.assertFalse(overlap(a, b))
        self.assertFalse(overlap(box('setting_button.png', 55, 969, s), box('previous_button.png', 55, 869, s)))
        self.assertFalse(overlap(box('next_button.png', 713, 969, s), box('done_button.png', 711, 860)))

    def test_spa_panel_icons_keep_clear_of_the_arrows(self):
        def rbox(n, x, y, deg):
            w, h = png_size(n)
            a = math.radians(deg)
            W = abs(w * math.cos(a)) + abs(h * math.sin(a))
            H = abs(w * math.sin(a)) + abs(h * math.cos(a))
            return (x - W / 2, y - H / 2, x + W / 2, y + H / 2)
        arrows = [box('prev_dummy.png', 48, 180), box('prev_dummy.png', 720, 180)]
        pages = {
            1: [('Spa_View_Panel_Cream.png', 144, 140, 0), ('Spa_View_Panel_Shower.png', 384, 65, 20),
                ('Spa_View_Panel_Towel.png', 620, 85, 0)],
            2: [('Spa_View_Panel_Purple_Mask_Cream.png', 130, 93, 0), ('Spa_View_Panel_Shower.png', 384, 65, 20),
                ('Spa_View_Panel_Towel.png', 620, 85, 0)],
            3: [('Spa_View_Panel_Pimple_Remover.png', 217, 120, -20),
                ('Spa_View_Panel_Pimple_Dots_Remover_Liquid.png', 500, 125, 0)],
            4: [('Spa_View_Panel_Yellow_Cream.png', 140, 83, 0), ('Spa_View_Panel_Shower.png', 384, 65, 20),
                ('Spa_View_Panel_Towel.png', 620, 85, 0)],
            5: [('Spa_View_Panel_Plate.png', 175, 68, 0), ('Spa_View_Panel_Shower.png', 384, 65, 20),
                ('Spa_View_Panel_Towel.png', 620, 85, 0)],
            6: [('Spa_View_Panel_Tweezer.png', 140, 140, 35), ('Spa_View_Panel_Nose_Stickers.png', 384, 68, 0),
                ('Spa_View_Panel_Laser_Frackle.png', 605, 120, 35)],
        }
        for p, icons in pages.items():
            bs = [rbox(*i) for i in icons]
            for i, b in enumerate(bs):
                for a in arrows:
                    self.assertFalse(overlap(a, b), f'page {p} icon {icons[i][0]} under an arrow')
                for j in range(i + 1, len(bs)):
                    self.assertFalse(overlap(b, bs[j]), f'page {p}: {icons[i][0]} / {icons[j][0]}')

    def test_spa_spots_are_separate_and_the_probe_reaches_them(self):
        pimples = [(308, 461), (447, 446), (523, 563), (392, 667), (314, 731), (425, 522), (244, 585)]
        bs = [box('Spa_View_Pimple.png', x, y) for x, y in pimples]
        for i in range(len(bs)):
            for j in range(i + 1, len(bs)):
                self.assertFalse(overlap(bs[i], bs[j]), f'pimples {i} and {j}')
        # the remover's probe (pimple picture at 0.2) must fit well inside a pimple's box
        pw, ph = png_size('Spa_View_Pimple.png')
        self.assertGreaterEqual(pw * 0.2, 8)
        self.assertLessEqual(pw, 70)
        face = box('Spa_View_Dirty_Mask.png', 388, 578, 1, 0.85)
        for p in pimples:
            self.assertTrue(contains(face, p), f'pimple {p} outside the face region')

    def test_brow_hairs_are_separate_targets(self):
        b = 19 + 19 / 1.6
        left = [box(f'Spa_View_Left_Eye_Bro_{i + 1}.png', x, y - b, 1, 0.85)
                for i, (x, y) in enumerate([(265, 714), (300, 716), (329, 702)])]
        right = [box(f'Spa_View_Right_Eye_Bro_{i + 1}.png', x, y - b, 1, 0.85)
                 for i, (x, y) in enumerate([(448, 705), (475, 720), (517, 720)])]
        for side in (left, right):
            for i in range(3):
                for j in range(i + 1, 3):
                    self.assertFalse(overlap(side[i], side[j]))

    def test_nose_strip_and_cucumber_reach_their_targets(self):
        # the placed strip covers the nose point the level tests
        self.assertTrue(contains(box('Spa_View_Nose_Sticker_1.png', 396, 555), (396, 551)))
        # a slice held over one eye point cannot also contain the other
        w, h = png_size('Spa_View_Use_Cucumber.png')
        self.assertLess(w, 487 - 279)
        self.assertGreater(w, 60)

    def test_laser_dot_lands_on_the_probe(self):
        w, h = png_size('Spa_View_Use_Frackle_Laser.png')
        # dot child at (w/4 - 55, h/1.2 + 23) in the laser's space, laser at finger + (-50, 70),
        # probe at finger + (-140, 150)
        dot = (-50 - w / 2 + (w / 4 - 55), 70 - h / 2 + (h / 1.2 + 23))
        self.assertAlmostEqual(dot[0], -140, delta=3)
        self.assertAlmostEqual(dot[1], 150, delta=3)

    def test_character_tap_areas_show_their_girl(self):
        # each tap area's centre column must show her picture somewhere (opaque pixels)
        areas = {'Rachel': ((421, 337), (281, 562, 220, 460)), 'Kaylee': ((110, 180), (0, 0, 190, 850)),
                 'Kara': ((668, 98), (537, 324, 230, 460)), 'Sarah': ((474, -110), (260, 0, 290, 564))}
        for name, ((px, py), (ax, ay, aw, ah)) in areas.items():
            with load_frame(path(f'{name}_CH1.png')) as im:
                w, h = im.size
                a = im.getchannel('A')
                cx = ax + aw / 2
                hits = 0
                for k in range(10):
                    sy = ay + ah * (k + 0.5) / 10
                    X = int(cx - px + w / 2)
                    Y = int(h / 2 - (sy - py) / 0.85)
                    if 0 <= X < w and 0 <= Y < h and a.getpixel((X, Y)) > 128:
                        hits += 1
                self.assertGreaterEqual(hits, 6, f'{name} covers too little of her tap area')

    def test_make_up_panels_and_category_buttons(self):
        # item panels sit in a layer at (10, 1); arrows are menus, so they must not cover items
        rows4 = [746, 622, 492, 362]
        items = [box('makeup_lips_penal1.png', 710, y + 1) for y in rows4]
        up = box('next_dummy.png', 725, 840, 0.9)
        down = box('prev_dummy.png', 725, 263, 0.9)
        for i in items:
            self.assertFalse(overlap(i, up) or overlap(i, down))
        for a, b in zip(items, items[1:]):
            self.assertFalse(overlap(a, b))
        hair = [box('makeup_hair_penal1.png', 706, y + 1) for y in (708, 519, 335)]
        hup, hdown = box('next_dummy.png', 725, 840), box('prev_dummy.png', 715, 246)
        for i in hair:
            self.assertFalse(overlap(i, hup) or overlap(i, hdown))
        for a, b in zip(hair, hair[1:]):
            self.assertFalse(overlap(a, b))
        side = box('side-panel.png', 695, 554)
        self.assertGreater(side[1], box('Down_Panel.png', 384, 61)[3], 'side panel clear of the bottom panel')
        pages = [[('makeup_1-Comb.png', 185, 84), ('makeup_2-Eye.png', 410, 70), ('makeup_3-lips.png', 616, 130)],
                 [('makeup_4-eyelash.png', 150, 124), ('makeup_5-eyeshadow.png', 365, 90),
                  ('makeup_6-ear-rings.png', 596, 134)], [('makeup_7-blusher.png', 415, 75)]]
        arrows = [box('next_dummy.png', 733, 83), box('prev_dummy.png', 37, 83)]
        for page in pages:
            bs = [box(*b) for b in page]
            for i, b in enumerate(bs):
                for a in arrows:
                    self.assertFalse(overlap(a, b), page[i][0])
                for j in range(i + 1, len(bs)):
                    self.assertFalse(overlap(b, bs[j]))

    def test_dress_up_controls_do_not_overlap(self):
        thumbs = [box(f'P4_Thumb_{c}.png', 58, y) for c, y in ((1, 600), (2, 430), (3, 250))]
        up = box('Dress_Up_Button_Up.png', 59, 740)
        down = box('Dress_Up_Button_Down.png', 59, 110)
        for t in thumbs:
            self.assertFalse(overlap(t, up) or overlap(t, down))
        for a, b in zip(thumbs, thumbs[1:]):
            self.assertFalse(overlap(a, b))
        panel = box('dressup_Side_Panel.png', 695, 512)
        pw, ph = png_size('dressup_Side_Panel.png')
        slots = [(97, 450), (97, 300), (97, 150)]
        items = [box('P4_CharDressup_Panel_1_1.png', panel[0] + x, panel[1] + y) for x, y in slots]
        arrows = [box('Panel_Up.png', panel[0] + 105, panel[1] + 565), box('Panel_Down.png', panel[0] + 105, panel[1] + 40)]
        for i in items:
            for a in arrows:
                self.assertFalse(overlap(i, a))
        for a, b in zip(items, items[1:]):
            self.assertFalse(overlap(a, b))
        self.assertFalse(overlap(box('done_button.png', 711, 860), panel))


class Data(unittest.TestCase):
    def plist(self, n):
        with open(path(n), 'rb') as f:
            return plistlib.load(f)

    def test_particle_definitions(self):
        required = ['maxParticles', 'duration', 'emitterType', 'angle', 'angleVariance', 'speed', 'gravityx',
                    'gravityy', 'particleLifespan', 'startParticleSize', 'finishParticleSize', 'startColorRed',
                    'startColorAlpha', 'finishColorAlpha', 'blendFuncSource', 'blendFuncDestination',
                    'textureFileName', 'sourcePositionVariancex', 'rotationStart', 'rotatePerSecond']
        bursts = ['ToolCompleteParticle.plist', 'PhaseCompleteParticle.plist', 'Pimple.plist',
                  'Tap_on_number_particale.plist']
        for n in [n for n in NAMES if n.endswith('.plist') and n != 'MultiLanguage.plist']:
            d = self.plist(n)
            for k in required:
                self.assertIn(k, d, f'{n} lacks {k}')
            self.assertIsInstance(d['maxParticles'], int)
            self.assertGreater(d['particleLifespan'], 0)
            self.assertTrue(os.path.isfile(path(d['textureFileName'])), f'{n}: texture {d["textureFileName"]}')
            if n in bursts:
                self.assertGreater(d['duration'], 0, f'{n} must end')
                emitted = d['duration'] * d['maxParticles'] / d['particleLifespan']
                self.assertGreaterEqual(emitted, 5, f'{n} emits almost nothing')
        for n in ('shower_view1_particle.plist', 'Eye_Bro_Fall.plist'):
            self.assertEqual(self.plist(n)['duration'], -1)

    def test_dictionary(self):
        d = self.plist('MultiLanguage.plist')
        for k in ('Rachel', 'Kaylee', 'Kara', 'Sarah', 'Spa', 'Make Up', 'Dress Up'):
            self.assertIn(k, d)
            self.assertEqual(len(d[k]), 55, k)
            self.assertTrue(all(isinstance(s, str) and s.strip() for s in d[k]), k)
            self.assertEqual(d[k][13], k, 'id 13 is English')
        for lid in (54, 19, 10, 15, 41, 29, 26, 34, 2, 21):
            self.assertNotEqual(d['Dress Up'][lid], 'Dress Up', f'language {lid} is not translated')
            self.assertNotEqual(d['Make Up'][lid], 'Make Up', f'language {lid} is not translated')
        scripts = {54: (0x4E00, 0x9FFF), 41: (0x0400, 0x04FF), 29: (0xAC00, 0xD7AF), 26: (0x3040, 0x30FF),
                   2: (0x0600, 0x06FF), 21: (0x0900, 0x097F)}
        for lid, (lo, hi) in scripts.items():
            for k in ('Rachel', 'Spa'):
                self.assertTrue(any(lo <= ord(c) <= hi for c in d[k][lid]), f'{k}[{lid}] = {d[k][lid]}')

    def test_skeletons(self):
        for k in (1, 2):
            with open(path(f'Main_girl{k}.json'), encoding='utf-8') as f:
                s = json.load(f)
            with open(path(f'Main_girl{k}.atlas'), encoding='utf-8') as f:
                a = json.load(f)
            self.assertEqual((s['format'], s['version']), ('vexel-skeleton', 1))
            self.assertEqual((a['format'], a['version']), ('vexel-atlas', 1))
            seen = set()
            for b in s['bones']:
                self.assertTrue(b['parent'] is None or b['parent'] in seen, f'{b["name"]} before its parent')
                seen.add(b['name'])
            with load_frame(path(a['image'])) as im:
                W, H = im.size
            for r in a['regions'].values():
                self.assertTrue(r['x'] >= 0 and r['y'] >= 0 and r['x'] + r['w'] <= W and r['y'] + r['h'] <= H)
            for sl in s['slots']:
                self.assertIn(sl['bone'], seen)
                self.assertIn(sl['region'], a['regions'])
            anim = s['animations']['Idle_EB']
            self.assertGreater(anim['duration'], 0)
            for bone, tl in anim['bones'].items():
                self.assertIn(bone, seen)
                for keys in tl.values():
                    times = [key['time'] for key in keys]
                    self.assertEqual(times, sorted(times))
                    self.assertLessEqual(times[-1], anim['duration'])
            regions = [key['name'] for key in anim['slots']['eyes']['region']]
            self.assertIn('eyes_closed', regions, 'the idle animation blinks')
            for r in regions:
                self.assertIn(r, a['regions'])
            self.assertEqual((a['regions']['eyes_open']['w'], a['regions']['eyes_open']['h']),
                             (a['regions']['eyes_closed']['w'], a['regions']['eyes_closed']['h']))

    def test_fonts_render_their_scripts(self):
        from PIL import ImageFont
        cases = [('Indians Lives.ttf', 'Rachel'), ('GROBOLD.ttf', 'Make Up'), ('fallback-latin.ttf', 'Рейчел العربية'),
                 ('fallback-deva.ttf', 'हिन्दी'), ('fallback-cjk.ttc', '中文 한국어 日本語'),
                 ('fallback-arabic.ttf', 'سارہ')]
        for n, text in cases:
            f = ImageFont.truetype(path(n), 40)
            x0, y0, x1, y1 = f.getbbox(text)
            self.assertGreater(x1 - x0, 40, n)
        with open(path('fonts.txt'), encoding='utf-8') as f:
            for line in f:
                if line.strip():
                    self.assertTrue(os.path.isfile(path(line.strip())), line)


class TitleFrames(unittest.TestCase):
    """The English title's shimmer plays frames 1, 2, 3, 3, 2, 1 and then rests on frame 1 for
    seconds, so frame 1 must read as the clean title; 2 and 3 carry the band across the words."""

    @staticmethod
    def pixels(n):
        with load_frame(path(n)) as im:
            im = im.convert('RGBA')
            return im.size, list(im.getdata())

    def test_rest_frame_shows_the_lettering_clean_and_the_band_sweeps_across(self):
        (w, h), clean = self.pixels('Main_English.png')
        # The lettering: opaque pixels in the two lines' outline colours, and a margin round them.
        outlines = ((200, 40, 140), (130, 50, 170))
        xs, ys = [], []
        for i, p in enumerate(clean):
            if p[3] == 255 and any(max(abs(p[c] - o[c]) for c in range(3)) <= 24 for o in outlines):
                xs.append(i % w)
                ys.append(i // w)
        self.assertGreater(len(xs), 2000, 'no lettering found in the title')
        box = (min(xs) - 3, min(ys) - 3, max(xs) + 3, max(ys) + 3)
        self.assertTrue(box[2] - box[0] > w / 3 and box[3] - box[1] > h / 3, box)
        centres = []
        for k in (1, 2, 3):
            size, frame = self.pixels(f'Main_English{k}.png')
            self.assertEqual(size, (w, h))
            inside, sx = 0, []
            for i, (a, b) in enumerate(zip(frame, clean)):
                if max(abs(a[c] - b[c]) for c in range(4)) > 8:
                    x, y = i % w, i // w
                    sx.append(x)
                    inside += box[0] <= x <= box[2] and box[1] <= y <= box[3]
            if k == 1:
                self.assertEqual(inside, 0, 'the frame the title rests on has the band over the lettering')
            else:
                self.assertGreater(inside, 1000, f'frame {k} shows no shine over the lettering')
            centres.append(sum(sx) / len(sx) if sx else -1)
        self.assertEqual(centres, sorted(centres), 'the band does not sweep one way through frames 1, 2, 3')
        self.assertEqual(len(set(centres)), 3, centres)


class Sounds(unittest.TestCase):
    def test_lengths(self):
        timed = {"IT'S TIME TO TAKE A SPA TREATMENT.mp3": 3.0, 'I FEEL SO GOOD AFTER THE TREATMENT.mp3': 5.0,
                 'I AM SO GRATEFUL FOR THE WONDERFUL TREATMENT YOU GAVE.mp3': 7.0}
        # the Spa's gated lines clear their busy flag after 2 s: a longer line would overlap the next
        gated = ['REMOVE THE PIMPLES PLEASE .mp3', 'TIME TO SHAVE THE EYE BROWS .mp3', "IT'S SHOWER TIME .mp3",
                 'TIME TO WIPE THE FACE.mp3', 'GREAT FACE WASH .mp3', 'LOVE THE MASK.mp3', 'AHA NATURAL EYE MASK.mp3']
        for n in gated:
            timed[n] = 2.0
        problems = []
        for g, n in ENTRIES:
            if not n.endswith('.mp3'):
                continue
            t = mp3_seconds(n)
            if g == 'music':
                ok = t >= 20
            elif g == 'voice':
                ok = 0.3 <= t <= timed.get(n, 3.0)
            else:
                ok = 0.04 <= t <= 2.5
            if not ok:
                problems.append(f'{n}: {t:.2f} s')
        self.assertEqual(problems, [])

    def test_mp3_files_carry_no_tags(self):
        for n in NAMES:
            if n.endswith('.mp3'):
                with open(path(n), 'rb') as f:
                    head = f.read(3)
                self.assertNotEqual(head, b'ID3', n)
                self.assertEqual(head[0], 0xFF, f'{n} does not start with an MPEG frame')

    def test_mp3_files_are_gapless_and_start_at_once(self):
        """Each MP3's first frame is an Info/Xing tag whose LAME part gives the encoder delay and
        padding (so a gapless decoder drops them), and the decoded sound is audible within its
        first millisecond (no silence of its own in front: it would start late on its cue)."""
        problems = []
        for n in NAMES:
            if not n.endswith('.mp3'):
                continue
            with open(path(n), 'rb') as f:
                data = f.read()
            tag = max(data.find(b'Info', 0, 64), data.find(b'Xing', 0, 64))
            lame = data.find(b'LAME', tag, tag + 200) if tag >= 0 else -1
            if lame < 0:
                problems.append(f'{n}: no Info tag with encoder delay')
                continue
            d = data[lame + 21:lame + 24]
            delay, padding = (d[0] << 4) | (d[1] >> 4), ((d[1] & 0x0F) << 8) | d[2]
            if not 500 <= delay <= 2000 or padding > 2304:
                problems.append(f'{n}: encoder delay {delay}, padding {padding}')
            with tempfile.TemporaryDirectory() as tmp:
                out = os.path.join(tmp, 'x.wav')
                subprocess.run(['lame', '--quiet', '--decode', path(n), out], check=True)
                with wave.open(out) as w:
                    rate, frames = w.getframerate(), w.readframes(w.getnframes())
            first_ms = [int.from_bytes(frames[i:i + 2], 'little', signed=True)
                        for i in range(0, 2 * (rate // 1000), 2)]
            if max((abs(v) for v in first_ms), default=0) < 100:
                problems.append(f'{n}: silent in its first millisecond')
        self.assertEqual(problems, [])


if __name__ == '__main__':
    unittest.main()
