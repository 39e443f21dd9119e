#pragma once
// The geometry of a window that shows a fixed-size surface: the size it opens at, and the
// letterboxed area the picture is scaled into (aspect kept, bars on two sides), with the
// mapping of window points back into surface view coordinates. Pure arithmetic, no SDL.

namespace vexel::desktop {

struct IntRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const IntRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// The largest rectangle of the aspect aspectW:aspectH (positive) inside `area`, centred in it.
// A degenerate area gives a rectangle of at least 1x1 at the area's origin.
IntRect fitAspect(int aspectW, int aspectH, const IntRect& area);

// Where a surface of surfaceW x surfaceH is drawn in an output of outW x outH (window points or
// drawable pixels, origin top left): the largest centred rectangle of the surface's aspect.
IntRect letterbox(int surfaceW, int surfaceH, int outW, int outH);

// A point in an output of outW x outH mapped into surface view coordinates (origin top left).
// False (and *sx, *sy untouched) when the point lies in a bar, outside the picture.
bool outputToSurface(int surfaceW, int surfaceH, int outW, int outH, float x, float y, float* sx, float* sy);

}  // namespace vexel::desktop
