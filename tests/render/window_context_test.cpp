// The SDL2 window context (with SDL's offscreen video driver, so no display is needed): it
// draws into a framebuffer of the surface size whatever the window's size, reads back
// top-down, and survives surface recreation.

#include <cstdlib>

#include "engine/desktop/sdl_window.h"
#include "engine/director/director.h"
#include "engine/scene/layer.h"
#include "tests/render/render_fixture.h"

namespace vexel::test {
namespace {

TEST(WindowContext, DrawsReadsBackAndRecreates) {
  Harness h;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string error;
  auto ctx = desktop::WindowContext::create("velmora test", 96, 128, &error);
  ASSERT_NE(ctx, nullptr) << "SDL2 GLES2 window (offscreen driver): " << error;
  EXPECT_FALSE(ctx->isHeadless());
  EXPECT_NE(ctx->surfaceFramebuffer(), 0u);
  int ww = 0, wh = 0;
  ctx->windowSize(&ww, &wh);
  // The window has the surface's aspect (3:4) at the size that fits the display.
  EXPECT_NEAR(double(ww) / double(wh), 0.75, 0.01) << ww << "x" << wh;
  {
    GLES2Renderer renderer(ctx.get());
    h.director()->setRenderer(&renderer);
    Scene* scene = Scene::create();
    LayerColor* top = LayerColor::create(Color4B{255, 0, 0, 255}, 768, 512);
    top->setPosition(0, 512);
    scene->addChild(top);
    h.run(scene);
    for (int round = 0; round < 2; ++round) {
      Image shot;
      ASSERT_TRUE(ctx->readPixels(shot));
      ASSERT_EQ(shot.width, 96);
      ASSERT_EQ(shot.height, 128);
      EXPECT_TRUE(colorNear(pixel(shot, 10, 10), {255, 0, 0, 255})) << "round " << round;
      EXPECT_TRUE(colorNear(pixel(shot, 10, shot.height - 10), {0, 0, 0, 255})) << "round " << round;
      ctx->swap();
      if (round == 0) {
        ASSERT_TRUE(ctx->recreateSurface());
        h.frames(1);
      }
    }
    Director::destroyInstance();  // textures go while the renderer is alive
  }
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace vexel::test
