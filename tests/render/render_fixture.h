#pragma once
// Shared pieces of the drawing tests: a headless GL context (one per test program), a
// renderer attached to a fresh director, pictures drawn from code, and image comparison
// with a per-channel and a mean tolerance.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/gles2_renderer.h"
#include "engine/texture/texture.h"
#include "tests/support/gl_context.h"
#include "tests/support/harness.h"

namespace vexel::test {

class GLTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<GLES2Renderer> renderer_;
  std::unique_ptr<Harness> harness_;
  std::string fixtureDir_;
};

// A picture whose pixels are f(x, y) (straight RGBA).
Image makeImage(int w, int h, const std::function<Color4B(int x, int y)>& f);
// Four coloured quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
Image quadrantImage(int w, int h);
// Writes `img` as a PNG into `dir` under `name` (fixture pictures go through the real decoder).
void writeFixture(const std::string& dir, const std::string& name, const Image& img);

// The chunks of a PNG file, rebuilt: `type` with `body` inserted after the first chunk of type
// `after` ("IHDR" for before the picture data, "IDAT" for after it), its checksum computed
// (`badChecksum` spoils it).
std::vector<uint8_t> withChunk(const std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body,
                               const char* after = "IHDR", bool badChecksum = false);
// The body of a trIm chunk: frame width, frame height, x, y (big-endian uint32 each).
std::vector<uint8_t> trimBody(uint32_t frameWidth, uint32_t frameHeight, uint32_t x, uint32_t y);
// `frame` stored as the asset kit stores pictures trimmed to what shows: the pixels of `part`
// (RGB when `alpha` is false), with the trIm chunk placing them in the frame.
std::vector<uint8_t> trimmedPNG(const Image& frame, PixelRect part, bool alpha = true);

struct ImageDiff {
  int maxDiff = 0;
  double meanDiff = 0;
  bool sizeMatches = false;
};
ImageDiff compareImages(const Image& a, const Image& b);

// Compares `actual` with tests/render/golden/<name>.png: every channel within `maxTolerance`
// (but for 0.1 % of the pixels) and the mean difference within `meanTolerance`. With
// VELMORA_UPDATE_GOLDEN=1 in the environment it writes the golden file instead. A missing
// golden file fails.
::testing::AssertionResult matchesGolden(const Image& actual, const std::string& name, int maxTolerance = 3,
                                         double meanTolerance = 0.5);

inline Color4B pixel(const Image& img, int x, int y) {
  const uint8_t* p = img.rgba.data() + (size_t(y) * size_t(img.width) + size_t(x)) * 4;
  return Color4B{p[0], p[1], p[2], p[3]};
}
// Pixel at a design point of a render texture read top-down (origin bottom left).
inline Color4B pixelAtDesign(const Image& img, float x, float y) { return pixel(img, int(x), img.height - 1 - int(y)); }
::testing::AssertionResult colorNear(Color4B actual, Color4B expected, int tolerance = 2);

}  // namespace vexel::test
