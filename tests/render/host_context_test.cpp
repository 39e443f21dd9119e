// A context the host owns (adopted with GLContext::adoptCurrent): the engine draws into the
// framebuffer bound at adoption, and a host-reported loss and new context go through the
// renderer's restore like any other surface loss. The test's own headless context stands in
// for the host's.

#include <EGL/egl.h>

#include "engine/director/director.h"
#include "engine/scene/layer.h"
#include "tests/render/render_fixture.h"

namespace vexel::test {
namespace {

TEST(HostGLContext, RefusesWithoutACurrentContextOrWithABadSize) {
  std::string error;
  GLContext* shared = sharedContext(&error);
  ASSERT_NE(shared, nullptr) << error;
  ASSERT_TRUE(shared->makeCurrent());
  struct Case {
    int w, h;
    const char* error;
  } cases[] = {{0, 1024, "out of range"}, {768, -1, "out of range"}, {9000, 10, "out of range"}};
  for (const Case& c : cases) {
    error.clear();
    EXPECT_EQ(GLContext::adoptCurrent(c.w, c.h, &error), nullptr) << c.w << "x" << c.h;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  const EGLDisplay display = eglGetCurrentDisplay();
  ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
  error.clear();
  EXPECT_EQ(GLContext::adoptCurrent(768, 1024, &error), nullptr);
  EXPECT_EQ(error, "no GL context is current on this thread");
  ASSERT_TRUE(shared->makeCurrent());
}

TEST(HostGLContext, DrawsIntoTheBoundFramebufferAndSurvivesAHostLoss) {
  std::string error;
  GLContext* shared = sharedContext(&error);
  ASSERT_NE(shared, nullptr) << error;
  ASSERT_TRUE(shared->makeCurrent());  // binds the shared context's framebuffer: the "screen"
  Harness h;
  auto host = GLContext::adoptCurrent(768, 1024, &error);
  ASSERT_NE(host, nullptr) << error;
  EXPECT_EQ(host->surfaceFramebuffer(), shared->surfaceFramebuffer());
  EXPECT_FALSE(shared->hostWillLoseSurface()) << "only adopted contexts take host reports";
  {
    GLES2Renderer renderer(host.get());
    h.director()->setRenderer(&renderer);
    Scene* scene = Scene::create();
    LayerColor* top = LayerColor::create(Color4B{0, 255, 0, 255}, 768, 512);
    top->setPosition(0, 512);
    scene->addChild(top);
    h.run(scene);
    const uint64_t before = host->generation();
    for (int round = 0; round < 2; ++round) {
      Image shot;
      ASSERT_TRUE(host->readPixels(shot));
      ASSERT_EQ(shot.width, 768);
      EXPECT_TRUE(colorNear(pixel(shot, 10, 10), {0, 255, 0, 255})) << "round " << round;
      EXPECT_TRUE(colorNear(pixel(shot, 10, 1000), {0, 0, 0, 255})) << "round " << round;
      if (round == 0) {
        ASSERT_TRUE(host->hostWillLoseSurface());
        ASSERT_TRUE(host->hostRecreatedSurface(768, 1024));
        EXPECT_NE(host->generation(), before) << "textures must be uploaded again";
        h.frames(1);
      }
    }
    Director::destroyInstance();  // textures go while the renderer is alive
  }
}

}  // namespace
}  // namespace vexel::test
