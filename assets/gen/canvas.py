"""Drawing surface for the asset generator.

Pictures are drawn in *model coordinates* (y up, like the game's design space) and mapped
onto a supersampled RGBA image. Every shape is composited with proper alpha blending, so
layers can be built up the way a painter would. A canvas can be narrowed with `sub()` to
draw a model at another scale and place (the full-body figure reuses the close-up face that
way), and `clip()` limits drawing to a mask (irises inside the eye, shadows on the lid).
"""
import math
from PIL import Image, ImageDraw, ImageFilter, ImageChops

SS = 2  # supersampling factor


def rgba(c, a=None):
    if len(c) == 3:
        c = (c[0], c[1], c[2], 255)
    if a is not None:
        c = (c[0], c[1], c[2], int(a))
    return tuple(int(round(v)) for v in c)


def mix(c1, c2, t):
    c1 = rgba(c1)
    c2 = rgba(c2)
    return tuple(int(round(c1[i] + (c2[i] - c1[i]) * t)) for i in range(4))


def shade(c, f):
    """f < 0 darkens towards black, f > 0 lightens towards white."""
    c = rgba(c)
    if f < 0:
        return (int(c[0] * (1 + f)), int(c[1] * (1 + f)), int(c[2] * (1 + f)), c[3])
    return (int(c[0] + (255 - c[0]) * f), int(c[1] + (255 - c[1]) * f),
            int(c[2] + (255 - c[2]) * f), c[3])


def bezier(p0, p1, p2, p3, n=16):
    pts = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        x = u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0]
        y = u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]
        pts.append((x, y))
    return pts


def smooth(points, closed=True, n=10, tension=0.5):
    """Catmull-Rom spline through the points: organic outlines from a few control points."""
    pts = list(points)
    m = len(pts)
    out = []
    rng = range(m) if closed else range(m - 1)
    for i in rng:
        p0 = pts[(i - 1) % m] if closed or i > 0 else pts[0]
        p1 = pts[i]
        p2 = pts[(i + 1) % m]
        p3 = pts[(i + 2) % m] if closed or i + 2 < m else pts[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3, p1[1] + (p2[1] - p0[1]) * tension / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3, p2[1] - (p3[1] - p1[1]) * tension / 3)
        seg = bezier(p1, c1, c2, p2, n)
        out.extend(seg[:-1] if (closed or i < m - 2) else seg)
    return out


def ellipse_pts(cx, cy, rx, ry, rot=0.0, n=48, a0=0.0, a1=360.0):
    pts = []
    cr = math.cos(math.radians(rot))
    sr = math.sin(math.radians(rot))
    for i in range(n + 1 if a1 - a0 < 360 else n):
        a = math.radians(a0 + (a1 - a0) * i / n)
        x = rx * math.cos(a)
        y = ry * math.sin(a)
        pts.append((cx + x * cr - y * sr, cy + x * sr + y * cr))
    return pts


def rotate_pts(pts, cx, cy, deg):
    """Counter-clockwise rotation (mathematical) about (cx, cy), y up."""
    c = math.cos(math.radians(deg))
    s = math.sin(math.radians(deg))
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in pts]


class Canvas:
    """An RGBA picture of w x h pixels. Model point (mx, my) maps to picture pixel
    (a*mx + b, c*my + d) with y measured up from the bottom edge."""

    def __init__(self, w, h, a=1.0, b=0.0, c=None, d=0.0, ss=SS, image=None, clipmask=None):
        self.w, self.h, self.ss = w, h, ss
        self.a, self.b = a, b
        self.c = a if c is None else c
        self.d = d
        self.im = image if image is not None else Image.new('RGBA', (w * ss, h * ss), (0, 0, 0, 0))
        self.clipmask = clipmask

    # --- construction helpers -------------------------------------------------------------
    @classmethod
    def around(cls, cx, cy, w, h, k=1.0, ky=None, ss=SS):
        """A w x h picture whose centre shows model point (cx, cy), at k pixels per unit."""
        ky = k if ky is None else ky
        return cls(w, h, a=k, b=w / 2 - k * cx, c=ky, d=h / 2 - ky * cy, ss=ss)

    def sub(self, k, dx, dy, ky=None):
        """A view drawing model' coordinates, with parent = (k*x + dx, ky*y + dy)."""
        ky = k if ky is None else ky
        v = Canvas(self.w, self.h, a=self.a * k, b=self.a * dx + self.b, c=self.c * ky,
                   d=self.c * dy + self.d, ss=self.ss, image=self.im, clipmask=self.clipmask)
        return v

    def scale(self):
        return abs(self.a) * self.ss

    def px(self, x, y):
        return ((self.a * x + self.b) * self.ss, (self.h - (self.c * y + self.d)) * self.ss)

    def unpx(self, X, Y):
        return ((X / self.ss - self.b) / self.a, ((self.h - Y / self.ss) - self.d) / self.c)

    # --- compositing -------------------------------------------------------------------------
    def _composite(self, mask, box, fill):
        x0, y0, x1, y1 = box
        W, H = self.im.size
        cx0, cy0, cx1, cy1 = max(x0, 0), max(y0, 0), min(x1, W), min(y1, H)
        if cx1 <= cx0 or cy1 <= cy0:
            return
        if (cx0, cy0, cx1, cy1) != (x0, y0, x1, y1):
            mask = mask.crop((cx0 - x0, cy0 - y0, cx1 - x0, cy1 - y0))
            if isinstance(fill, Image.Image):
                fill = fill.crop((cx0 - x0, cy0 - y0, cx1 - x0, cy1 - y0))
        size = (cx1 - cx0, cy1 - cy0)
        if self.clipmask is not None:
            mask = ImageChops.multiply(mask, self.clipmask.crop((cx0, cy0, cx1, cy1)))
        if isinstance(fill, Image.Image):
            layer = fill.copy()
            a = layer.getchannel('A')
            layer.putalpha(ImageChops.multiply(a, mask))
        else:
            col = rgba(fill)
            layer = Image.new('RGBA', size, col[:3] + (0,))
            if col[3] == 255:
                layer.putalpha(mask)
            else:
                layer.putalpha(mask.point(lambda v, k=col[3]: v * k // 255))
        self.im.alpha_composite(layer, (cx0, cy0))

    def _mask_for(self, pts, blur=0.0):
        P = [self.px(x, y) for x, y in pts]
        xs = [p[0] for p in P]
        ys = [p[1] for p in P]
        pad = int(blur * 3 * self.scale()) + 2
        x0, y0 = int(math.floor(min(xs))) - pad, int(math.floor(min(ys))) - pad
        x1, y1 = int(math.ceil(max(xs))) + pad, int(math.ceil(max(ys))) + pad
        m = Image.new('L', (max(x1 - x0, 1), max(y1 - y0, 1)), 0)
        ImageDraw.Draw(m).polygon([(x - x0, y - y0) for x, y in P], fill=255)
        if blur > 0:
            m = m.filter(ImageFilter.GaussianBlur(blur * self.scale()))
        return m, (x0, y0, x1, y1)

    def poly(self, pts, fill, blur=0.0):
        if len(pts) < 3:
            return
        m, box = self._mask_for(pts, blur)
        if isinstance(fill, Gradient):
            fill = fill.render(self, box)
        self._composite(m, box, fill)

    def ellipse(self, cx, cy, rx, ry, fill, rot=0.0, blur=0.0, n=None):
        if n is None:
            n = max(24, min(160, int((rx + ry) * self.scale() / 3)))
        self.poly(ellipse_pts(cx, cy, rx, ry, rot, n), fill, blur)

    def circle(self, cx, cy, r, fill, blur=0.0):
        self.ellipse(cx, cy, r, r, fill, blur=blur)

    def rect(self, x0, y0, x1, y1, fill, r=0.0):
        if r <= 0:
            self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], fill)
            return
        r = min(r, abs(x1 - x0) / 2, abs(y1 - y0) / 2)
        pts = []
        for (cx, cy, a0) in ((x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180),
                             (x1 - r, y0 + r, 270)):
            pts.extend(ellipse_pts(cx, cy, r, r, 0, 8, a0, a0 + 90))
        self.poly(pts, fill)

    def line(self, pts, width, fill, cap=True, blur=0.0):
        """A stroked polyline; width in model units."""
        P = [self.px(x, y) for x, y in pts]
        wpx = max(1, int(round(width * self.scale())))
        xs = [p[0] for p in P]
        ys = [p[1] for p in P]
        pad = wpx + int(blur * 3 * self.scale()) + 2
        x0, y0 = int(min(xs)) - pad, int(min(ys)) - pad
        x1, y1 = int(max(xs)) + pad, int(max(ys)) + pad
        m = Image.new('L', (x1 - x0, y1 - y0), 0)
        dr = ImageDraw.Draw(m)
        Q = [(x - x0, y - y0) for x, y in P]
        dr.line(Q, fill=255, width=wpx, joint='curve')
        if cap:
            r = wpx / 2
            for qx, qy in (Q[0], Q[-1]):
                dr.ellipse([qx - r, qy - r, qx + r, qy + r], fill=255)
        if blur > 0:
            m = m.filter(ImageFilter.GaussianBlur(blur * self.scale()))
        self._composite(m, (x0, y0, x1, y1), fill)

    def tapered(self, pts, w0, w1, fill):
        """A stroke whose width goes from w0 to w1 along the points (hair strands, lashes)."""
        n = len(pts)
        left, right = [], []
        for i, (x, y) in enumerate(pts):
            xa, ya = pts[max(i - 1, 0)]
            xb, yb = pts[min(i + 1, n - 1)]
            dx, dy = xb - xa, yb - ya
            L = math.hypot(dx, dy) or 1.0
            nx, ny = -dy / L, dx / L
            w = (w0 + (w1 - w0) * i / max(n - 1, 1)) / 2
            left.append((x + nx * w, y + ny * w))
            right.append((x - nx * w, y - ny * w))
        self.poly(left + right[::-1], fill)

    # --- clipping ---------------------------------------------------------------------------
    def clip(self, shapes):
        """A view that draws only inside the union of the given polygons (model coords)."""
        m = Image.new('L', self.im.size, 0)
        dr = ImageDraw.Draw(m)
        for pts in shapes:
            dr.polygon([self.px(x, y) for x, y in pts], fill=255)
        if self.clipmask is not None:
            m = ImageChops.multiply(m, self.clipmask)
        return Canvas(self.w, self.h, self.a, self.b, self.c, self.d, self.ss, self.im, m)

    def clip_out(self, shapes):
        """A view that draws everywhere except inside the given polygons."""
        m = Image.new('L', self.im.size, 255)
        dr = ImageDraw.Draw(m)
        for pts in shapes:
            dr.polygon([self.px(x, y) for x, y in pts], fill=0)
        if self.clipmask is not None:
            m = ImageChops.multiply(m, self.clipmask)
        return Canvas(self.w, self.h, self.a, self.b, self.c, self.d, self.ss, self.im, m)

    def unclipped(self):
        return Canvas(self.w, self.h, self.a, self.b, self.c, self.d, self.ss, self.im, None)

    def erase(self, pts, blur=0.0):
        """Cut a hole: alpha goes to 0 inside the polygon."""
        m, box = self._mask_for(pts, blur)
        x0, y0, x1, y1 = box
        W, H = self.im.size
        cx0, cy0, cx1, cy1 = max(x0, 0), max(y0, 0), min(x1, W), min(y1, H)
        if cx1 <= cx0 or cy1 <= cy0:
            return
        m = m.crop((cx0 - x0, cy0 - y0, cx1 - x0, cy1 - y0))
        region = self.im.crop((cx0, cy0, cx1, cy1))
        a = region.getchannel('A')
        a = ImageChops.multiply(a, ImageChops.invert(m))
        region.putalpha(a)
        self.im.paste(region, (cx0, cy0))

    def paste_image(self, img, cx, cy, k=1.0):
        """Composite a finished RGBA picture (final pixel size) centred at model (cx, cy)."""
        w = max(1, int(round(img.size[0] * k * self.ss)))
        h = max(1, int(round(img.size[1] * k * self.ss)))
        im = img.resize((w, h), Image.LANCZOS) if (w, h) != img.size else img
        X, Y = self.px(cx, cy)
        self.im.alpha_composite(im, (int(round(X - w / 2)), int(round(Y - h / 2))))

    # --- text --------------------------------------------------------------------------------
    def text(self, x, y, s, font_path, size, fill, stroke=0, stroke_fill=None, anchor='mm',
             language=None, direction=None):
        from PIL import ImageFont
        f = ImageFont.truetype(font_path, int(size * self.scale()),
                               layout_engine=ImageFont.Layout.RAQM)
        X, Y = self.px(x, y)
        layer = Image.new('RGBA', self.im.size, (0, 0, 0, 0))
        ImageDraw.Draw(layer).text((X, Y), s, font=f, fill=rgba(fill), anchor=anchor,
                                   stroke_width=int(stroke * self.scale()),
                                   stroke_fill=rgba(stroke_fill) if stroke_fill else None,
                                   language=language, direction=direction)
        if self.clipmask is not None:
            layer.putalpha(ImageChops.multiply(layer.getchannel('A'), self.clipmask))
        self.im.alpha_composite(layer)

    # --- output -------------------------------------------------------------------------------
    def final(self):
        if self.ss == 1:
            return self.im
        pm = self.im.convert('RGBa')
        pm = pm.resize((self.w, self.h), Image.LANCZOS)
        return pm.convert('RGBA')


class Gradient:
    """Linear gradient between two model points, or radial when r is given."""

    def __init__(self, c0, c1, p0, p1=None, r=None):
        self.c0, self.c1, self.p0, self.p1, self.r = rgba(c0), rgba(c1), p0, p1, r

    def render(self, cv, box):
        x0, y0, x1, y1 = box
        w, h = x1 - x0, y1 - y0
        # Work on a small grid and scale up: gradients are smooth.
        gw, gh = max(2, w // 8 + 2), max(2, h // 8 + 2)
        g = Image.new('L', (gw, gh))
        P0 = cv.px(*self.p0)
        data = []
        if self.r is not None:
            R = self.r * cv.scale()
            for j in range(gh):
                for i in range(gw):
                    X = x0 + i * w / (gw - 1)
                    Y = y0 + j * h / (gh - 1)
                    t = min(1.0, math.hypot(X - P0[0], Y - P0[1]) / R)
                    data.append(int(t * 255))
        else:
            P1 = cv.px(*self.p1)
            dx, dy = P1[0] - P0[0], P1[1] - P0[1]
            L2 = dx * dx + dy * dy or 1.0
            for j in range(gh):
                for i in range(gw):
                    X = x0 + i * w / (gw - 1)
                    Y = y0 + j * h / (gh - 1)
                    t = ((X - P0[0]) * dx + (Y - P0[1]) * dy) / L2
                    data.append(int(max(0.0, min(1.0, t)) * 255))
        g.putdata(data)
        g = g.resize((w, h), Image.BILINEAR)
        a = Image.new('RGBA', (w, h), self.c0)
        b = Image.new('RGBA', (w, h), self.c1)
        return Image.composite(b, a, g)
