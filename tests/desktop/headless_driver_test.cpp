// The headless GL driver loaded ahead of use, and read-backs in either row order: a context made
// after the load (or while it still runs) is a normal one, and a read-back of the right size
// reuses its buffer.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "engine/desktop/desktop.h"

namespace vexel::desktop {
namespace {

TEST(HeadlessDriver, AContextMadeAfterTheLoadAheadDrawsAndReadsBackInEitherRowOrder) {
  startLoadingHeadlessDriver();
  startLoadingHeadlessDriver();  // a second call does nothing
  std::string error;
  auto ctx = createHeadlessContext(4, 3, &error);
  ASSERT_TRUE(ctx) << error;
  finishLoadingHeadlessDriver();  // already finished: returns at once
  // Green everywhere, red on GL's first (bottom) row.
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 4, 1);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  auto rowIsRed = [](const Image& img, int y) {
    const uint8_t* p = &img.rgba[size_t(y) * size_t(img.width) * 4];
    return p[0] == 255 && p[1] == 0;
  };
  Image top;
  ASSERT_TRUE(ctx->readPixels(top));
  ASSERT_EQ(top.width, 4);
  ASSERT_EQ(top.height, 3);
  EXPECT_FALSE(rowIsRed(top, 0));
  EXPECT_TRUE(rowIsRed(top, 2)) << "rows top first: GL's bottom row comes last";

  Image raw = top;
  raw.content = PixelRect{0, 0, 1, 1};
  const uint8_t* buffer = raw.rgba.data();
  ASSERT_TRUE(ctx->readPixels(raw, false));
  EXPECT_TRUE(rowIsRed(raw, 0)) << "GL's order: its bottom row first";
  EXPECT_FALSE(rowIsRed(raw, 2));
  EXPECT_EQ(raw.rgba.data(), buffer) << "a buffer of the right size is reused";
  EXPECT_FALSE(raw.content) << "a read-back may show any pixel";
}

}  // namespace
}  // namespace vexel::desktop
