// Window geometry: the size a window opens at, the letterbox of the picture, and mouse points
// mapped back into the surface.

#include "engine/desktop/window_fit.h"

#include <gtest/gtest.h>

namespace vexel::desktop {
namespace {

TEST(WindowFit, LargestRectangleOfTheAspectInsideTheArea) {
  struct Case {
    int aw, ah;
    IntRect area, expected;
  } cases[] = {
      // 3:4 on a 1366x768 screen: full height, centred horizontally, nothing off screen.
      {768, 1024, {0, 0, 1366, 768}, {395, 0, 576, 768}},
      // the same with a 27 px panel at the top
      {768, 1024, {0, 27, 1366, 741}, {405, 27, 555, 741}},
      // a tall screen: full width
      {768, 1024, {0, 0, 1024, 1600}, {0, 117, 1024, 1365}},
      // exactly the aspect
      {600, 800, {10, 20, 600, 800}, {10, 20, 600, 800}},
      // a second display to the right
      {4, 3, {1920, 0, 1280, 1024}, {1920, 32, 1280, 960}},
      // degenerate inputs give 1x1 at the origin
      {768, 1024, {5, 6, 0, 768}, {5, 6, 1, 1}},
      {0, 1024, {0, 0, 800, 600}, {0, 0, 1, 1}},
      // very large values do not overflow
      {100000, 1, {0, 0, 2000000000, 2000000000}, {0, 999990000, 2000000000, 20000}},
  };
  for (const Case& c : cases) {
    const IntRect r = fitAspect(c.aw, c.ah, c.area);
    EXPECT_EQ(r, c.expected) << c.aw << ":" << c.ah << " in " << c.area.w << "x" << c.area.h << " -> " << r.x << ","
                             << r.y << " " << r.w << "x" << r.h;
  }
}

TEST(WindowFit, LetterboxKeepsTheAspectWithBarsOnTwoSides) {
  struct Case {
    int ow, oh;
    IntRect expected;
  } cases[] = {
      {600, 800, {0, 0, 600, 800}},      // same aspect: no bars
      {1000, 800, {200, 0, 600, 800}},   // wide: bars left and right
      {600, 1000, {0, 100, 600, 800}},   // tall: bars top and bottom
      {1152, 1536, {0, 0, 1152, 1536}},  // high-DPI drawable of a 576x768 window
  };
  for (const Case& c : cases) EXPECT_EQ(letterbox(768, 1024, c.ow, c.oh), c.expected) << c.ow << "x" << c.oh;
}

TEST(WindowFit, PointsMapIntoTheSurfaceAndTheBarsGoNowhere) {
  struct Case {
    int ow, oh;
    float x, y;
    bool inside;
    float sx, sy;
  } cases[] = {
      {768, 1024, 385, 829, true, 385, 829},               // 1:1
      {600, 800, 300.78125f, 647.65625f, true, 385, 829},  // scaled down
      {1000, 800, 200, 0, true, 0, 0},                     // the picture's first point
      {1000, 800, 199, 400, false, 0, 0},                  // left bar
      {1000, 800, 800, 400, false, 0, 0},                  // right bar (first point past the picture)
      {600, 1000, 300, 99, false, 0, 0},                   // top bar
      {600, 1000, 300, 100, true, 384, 0},
      {600, 1000, 300, 900, false, 0, 0},  // bottom bar
      {0, 0, 1, 1, false, 0, 0},           // a window of no size
  };
  for (const Case& c : cases) {
    float sx = -1, sy = -1;
    const bool inside = outputToSurface(768, 1024, c.ow, c.oh, c.x, c.y, &sx, &sy);
    EXPECT_EQ(inside, c.inside) << c.ow << "x" << c.oh << " at " << c.x << "," << c.y;
    if (inside && c.inside) {
      EXPECT_NEAR(sx, c.sx, 0.01) << c.ow << "x" << c.oh << " at " << c.x << "," << c.y;
      EXPECT_NEAR(sy, c.sy, 0.01) << c.ow << "x" << c.oh << " at " << c.x << "," << c.y;
    } else {
      EXPECT_EQ(sx, -1);  // untouched
    }
  }
}

}  // namespace
}  // namespace vexel::desktop
