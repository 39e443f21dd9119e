"""The title screen's two girls as skeletons ("vexel-skeleton" JSON + "vexel-atlas" JSON +
one atlas picture each), with the looping "Idle_EB" animation: breathing, a slow head tilt
and a blink.

Regions are cut from the full-body figure drawn in skeleton units (design units at scale 1,
origin between the feet), so the parts join exactly in the setup pose."""
import io
import json

from PIL import Image

from canvas import Canvas
import girl as G
import items as I

S = 1.07                 # skeleton units per body-space unit
FEET = (G.FIG_CX, 100.0)  # body-space point that becomes the skeleton origin
NECK_Y = 790.0
HIP_Y = 560.0

GIRL_SETUP = {1: dict(girl=1, gown=6, shoes=2, hair=0, head=1, necklace=1),
              2: dict(girl=3, gown=2, shoes=7, hair=6, head=4, necklace=3)}


def jobs():
    return [('skeleton', (k,), [f'Main_girl{k}.json', f'Main_girl{k}.atlas', f'Main_girl{k}.png'], 3) for k in (1, 2)]


def unit(x, y):
    return (S * (x - FEET[0]), S * (y - FEET[1]))


W, H = 520, 960  # drawing area in skeleton units, origin at (W/2, 40)


def region_canvas():
    # picture x = u + W/2, y = v + 40 ; u = S * (x - FEET.x) => a = S, b = W/2 - S*FEET.x
    return Canvas(W, H, a=S, b=W / 2 - S * FEET[0], c=S, d=40 - S * FEET[1])


def crop(cv):
    im = cv.final()
    box = im.getchannel('A').getbbox()
    x0, y0, x1, y1 = box
    x0, y0 = max(0, x0 - 2), max(0, y0 - 2)
    x1, y1 = min(im.size[0], x1 + 2), min(im.size[1], y1 + 2)
    pic = im.crop((x0, y0, x1, y1))
    # centre in skeleton units (y up)
    cx = (x0 + x1) / 2 - W / 2
    cy = (H - (y0 + y1) / 2) - 40
    return pic, (cx, cy)


def draw_regions(k):
    st = GIRL_SETUP[k]
    g = G.GIRLS[st['girl']]
    regions = {}
    # hair behind the body
    cv = region_canvas()
    fv = G.face_view(cv)
    G.draw_back_hair(fv, g)
    if st['hair']:
        G.draw_hair_style(fv, st['hair'], front=False)
    regions['hair_back'] = crop(cv)
    # body: neck down, dressed
    cv = region_canvas()
    G.draw_figure(cv, g, clothes=True, hair=False, holes=False)
    I.draw_item(cv, 3, st['gown'], over_outfit=True)
    I.draw_item(cv, 9, st['shoes'])
    I.draw_item(cv, 8, st['necklace'])
    body_only = cv.clip([[(0, -50), (768, -50), (768, 796), (0, 796)]])
    regions['body'] = crop(_only(cv, body_only, lambda c: (G.draw_figure(c, g, clothes=True, hair=False, holes=False),
                                                          I.draw_item(c, 3, st['gown'], over_outfit=True), I.draw_item(c, 9, st['shoes']),
                                                          I.draw_item(c, 8, st['necklace']))))
    # head: face, fringe, hair style front, accessories; the eyes are separate regions
    cv = region_canvas()
    draw_neck_stub(cv, g)
    fv = G.face_view(cv)
    G.draw_ears(fv, g)
    G.draw_face(fv, g, holes=False)
    G.draw_lips(fv, G.LIPS[0 if st['girl'] == 1 else 1])
    G.draw_fringe(fv, g)
    if st['hair']:
        G.draw_hair_style(fv, st['hair'], back=False)
    I.draw_item(cv, 7, st['head'])
    G.draw_earrings(fv, 3)
    regions['head'] = crop(cv)
    # open and closed eyes share one slot: cut both to the same box so they swap in place
    ims = []
    for closed in (False, True):
        cv = region_canvas()
        G.draw_portrait_eyes(G.face_view(cv), g, closed=closed)
        ims.append(cv.final())
    boxes = [im.getchannel('A').getbbox() for im in ims]
    box = (min(b[0] for b in boxes) - 2, min(b[1] for b in boxes) - 2, max(b[2] for b in boxes) + 2,
           max(b[3] for b in boxes) + 2)
    centre = ((box[0] + box[2]) / 2 - W / 2, (H - (box[1] + box[3]) / 2) - 40)
    regions['eyes_open'] = (ims[0].crop(box), centre)
    regions['eyes_closed'] = (ims[1].crop(box), centre)
    return regions


def _only(cv, clipped, draw):
    fresh = region_canvas()
    view = fresh.clip([[(0, -50), (768, -50), (768, 796), (0, 796)]])
    draw(view)
    return fresh


# The head carries the top of the neck, from under the chin down past the body region's top
# edge (796), so head and body overlap in every pose of the dance: the head bone lifts the
# head by up to 3 units and tilts it while the body breathes. Without it the background
# showed between chin and neck. It lies in the head's part of the atlas, which is shorter than
# the body's, so the atlas keeps its size.
NECK_STUB = (786.0, 812.0)


def draw_neck_stub(cv, g):
    x0, x1 = G.NECK_X
    y0, y1 = NECK_STUB
    cv.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], g['skin'])


def pack(regions):
    order = ['body', 'hair_back', 'head', 'eyes_open', 'eyes_closed']
    x, y, row_h, width = 0, 0, 0, 1024
    places = {}
    for name in order:
        pic = regions[name][0]
        w, h = pic.size
        if x + w > width:
            x, y, row_h = 0, y + row_h + 2, 0
        places[name] = (x, y, w, h)
        x += w + 2
        row_h = max(row_h, h)
    sheet = Image.new('RGBA', (width, y + row_h), (0, 0, 0, 0))
    for name, (px, py, w, h) in places.items():
        sheet.paste(regions[name][0], (px, py))
    return sheet, places


def skeleton(k):
    regions = draw_regions(k)
    sheet, places = pack(regions)
    neck = unit(G.FIG_CX, NECK_Y)
    hip = unit(G.FIG_CX, HIP_Y)
    bones = [
        {'name': 'root', 'parent': None, 'x': 0, 'y': 0, 'rotation': 0, 'scaleX': 1, 'scaleY': 1},
        {'name': 'body', 'parent': 'root', 'x': 0, 'y': round(hip[1], 2), 'rotation': 0, 'scaleX': 1, 'scaleY': 1},
        {'name': 'head', 'parent': 'body', 'x': 0, 'y': round(neck[1] - hip[1], 2), 'rotation': 0, 'scaleX': 1,
         'scaleY': 1},
    ]
    world = {'root': (0, 0), 'body': (0, hip[1]), 'head': (0, neck[1])}
    slot_bone = {'hair_back': 'head', 'body': 'body', 'head': 'head', 'eyes': 'head'}
    slots = []
    for name in ('hair_back', 'body', 'head', 'eyes'):
        region = 'eyes_open' if name == 'eyes' else name
        cx, cy = regions[region][1]
        bx, by = world[slot_bone[name]]
        slots.append({'name': name, 'bone': slot_bone[name], 'region': region, 'x': round(cx - bx, 2),
                      'y': round(cy - by, 2), 'rotation': 0, 'scaleX': 1, 'scaleY': 1})
    dur = 3.0 if k == 1 else 3.5
    tilt = 3.0 if k == 1 else -3.0
    anim = {
        'duration': dur,
        'bones': {
            'body': {'scale': [{'time': 0, 'x': 1, 'y': 1}, {'time': dur / 2, 'x': 1.01, 'y': 1.018},
                               {'time': dur, 'x': 1, 'y': 1}]},
            'head': {'rotate': [{'time': 0, 'angle': 0}, {'time': round(dur * 0.3, 3), 'angle': tilt},
                                {'time': round(dur * 0.6, 3), 'angle': 0}, {'time': round(dur * 0.8, 3), 'angle': -tilt / 2},
                                {'time': dur, 'angle': 0}],
                     'translate': [{'time': 0, 'x': 0, 'y': 0}, {'time': dur / 2, 'x': 0, 'y': 3},
                                   {'time': dur, 'x': 0, 'y': 0}]},
        },
        'slots': {'eyes': {'region': [{'time': 0, 'name': 'eyes_open'}, {'time': round(dur * 0.7, 3), 'name': 'eyes_closed'},
                                      {'time': round(dur * 0.7 + 0.15, 3), 'name': 'eyes_open'}]}},
    }
    skel = {'format': 'vexel-skeleton', 'version': 1, 'size': [round(W, 1), round(H - 40, 1)], 'bones': bones,
            'slots': slots, 'animations': {'Idle_EB': anim}}
    atlas = {'format': 'vexel-atlas', 'version': 1, 'image': f'Main_girl{k}.png',
             'regions': {n: {'x': p[0], 'y': p[1], 'w': p[2], 'h': p[3]} for n, p in places.items()}}
    return {f'Main_girl{k}.json': json.dumps(skel, indent=1, sort_keys=False) + '\n',
            f'Main_girl{k}.atlas': json.dumps(atlas, indent=1) + '\n',
            f'Main_girl{k}.png': sheet}
