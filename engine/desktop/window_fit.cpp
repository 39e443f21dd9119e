/*
 * Fits an aspect into an integer rectangle and maps points back through the same box, which
 * outputToSurface() recomputes on each call, so no state is kept.
 */
#include "engine/desktop/window_fit.h"

#include <algorithm>
#include <cstdint>

namespace vexel::desktop {

IntRect fitAspect(int aspectW, int aspectH, const IntRect& area) {
  IntRect r{area.x, area.y, 1, 1};
  if (aspectW <= 0 || aspectH <= 0 || area.w <= 0 || area.h <= 0) return r;
  // Full width if that is not too tall, else full height; 64-bit products for large values.
  if (int64_t(area.w) * aspectH <= int64_t(area.h) * aspectW) {
    r.w = area.w;
    r.h = int(int64_t(area.w) * aspectH / aspectW);
  } else {
    // For 960x640 in 1920x1080, full width would be too tall, so h = 1080, w = 1620 and x = 150.
    r.h = area.h;
    r.w = int(int64_t(area.h) * aspectW / aspectH);
  }
  // Extreme aspects truncate to 0 (1000:1 in 10x10 gives h = 0); outputToSurface() divides by
  // these sizes.
  r.w = std::max(1, r.w);
  r.h = std::max(1, r.h);
  r.x = area.x + (area.w - r.w) / 2;
  r.y = area.y + (area.h - r.h) / 2;
  return r;
}

IntRect letterbox(int surfaceW, int surfaceH, int outW, int outH) {
  return fitAspect(surfaceW, surfaceH, IntRect{0, 0, outW, outH});
}

bool outputToSurface(int surfaceW, int surfaceH, int outW, int outH, float x, float y, float* sx, float* sy) {
  if (surfaceW <= 0 || surfaceH <= 0 || outW <= 0 || outH <= 0) return false;
  const IntRect box = letterbox(surfaceW, surfaceH, outW, outH);
  // Right and bottom edges are exclusive: a box spanning 150 to 1770 takes x = 150, not 1770.
  if (x < float(box.x) || y < float(box.y) || x >= float(box.x + box.w) || y >= float(box.y + box.h)) return false;
  *sx = (x - float(box.x)) * float(surfaceW) / float(box.w);
  *sy = (y - float(box.y)) * float(surfaceH) / float(box.h);
  return true;
}

}  // namespace vexel::desktop
