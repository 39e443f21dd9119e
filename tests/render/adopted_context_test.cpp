// A context adopted from its host (what a library loaded by a Java host does with the host's
// GL surface): it draws into the framebuffer bound when it was adopted, leaves creation and
// swapping to the host, and restores its GL objects when the host hands a new context.

#include "engine/desktop/desktop.h"
#include "engine/scene/layer.h"
#include "tests/render/render_fixture.h"

namespace vexel::test {
namespace {

Scene* redTopHalf() {
  Scene* scene = Scene::create();
  LayerColor* top = LayerColor::create(Color4B{255, 0, 0, 255}, 768, 512);
  top->setPosition(0, 512);
  scene->addChild(top);
  return scene;
}

void expectRedTopHalf(GLContext& owner, const char* when) {
  Image shot;
  ASSERT_TRUE(owner.readPixels(shot)) << when;
  EXPECT_TRUE(colorNear(pixel(shot, 10, 10), {255, 0, 0, 255})) << when;
  EXPECT_TRUE(colorNear(pixel(shot, 10, shot.height - 10), {0, 0, 0, 255})) << when;
}

TEST(AdoptedContext, DrawsIntoTheHostsSurfaceAndSurvivesItsRecreation) {
  Harness h;
  std::string error;
  auto owner = desktop::createHeadlessContext(96, 128, &error);
  ASSERT_NE(owner, nullptr) << error;
  auto adopted = GLContext::adoptCurrent(96, 128, &error);
  ASSERT_NE(adopted, nullptr) << error;
  EXPECT_TRUE(adopted->isAdopted());
  EXPECT_FALSE(owner->isAdopted());
  EXPECT_EQ(adopted->surfaceFramebuffer(), owner->surfaceFramebuffer());
  EXPECT_TRUE(adopted->isCurrent());
  {
    GLES2Renderer renderer(adopted.get());
    h.director()->setRenderer(&renderer);
    h.run(redTopHalf());
    expectRedTopHalf(*owner, "first frame");

    const uint64_t before = adopted->generation();
    EXPECT_TRUE(adopted->hostWillLoseSurface());
    ASSERT_TRUE(owner->recreateSurface());
    EXPECT_TRUE(adopted->hostRecreatedSurface(96, 128));
    EXPECT_NE(adopted->generation(), before) << "textures upload again into the new context";
    EXPECT_EQ(adopted->surfaceFramebuffer(), owner->surfaceFramebuffer());
    h.frames(1);
    expectRedTopHalf(*owner, "after the host recreated its context");
    h.director()->setRenderer(nullptr);
  }
  // With the host's context gone nothing can be adopted, and the adopted one refuses a new size.
  owner.reset();
  EXPECT_EQ(GLContext::adoptCurrent(96, 128, &error), nullptr);
  EXPECT_NE(error.find("no GL context"), std::string::npos) << error;
  EXPECT_FALSE(adopted->hostRecreatedSurface(96, 128));
}

TEST(AdoptedContext, RefusesBadSizesAndContextsItDoesNotOwn) {
  std::string error;
  auto owner = desktop::createHeadlessContext(32, 32, &error);
  ASSERT_NE(owner, nullptr) << error;
  const int sizes[][2] = {{0, 32}, {32, 0}, {-1, 32}, {8193, 32}};
  for (const auto& s : sizes) {
    error.clear();
    EXPECT_EQ(GLContext::adoptCurrent(s[0], s[1], &error), nullptr) << s[0] << "x" << s[1];
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
  }
  EXPECT_FALSE(owner->hostWillLoseSurface()) << "only adopted contexts hear from the host";
  EXPECT_FALSE(owner->hostRecreatedSurface(32, 32));
}

}  // namespace
}  // namespace vexel::test
