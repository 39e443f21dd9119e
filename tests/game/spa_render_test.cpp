// The Spa's reveal drawn for real: a headless GL context and the engine's renderer, the
// generated kit, and the foam rubbed on with the finger. The reveal texture must hold the
// face (opaque) after the pick-up, turn transparent exactly along the stroke (the brush
// writes only alpha), and the screen must show the foam there and nowhere else.

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/render/gles2_renderer.h"
#include "engine/render/render_texture.h"
#include "tests/game/spa_support.h"
#include "tests/support/gl_context.h"

namespace spatest {
namespace {

using vexel::Image;

using vexel::test::sharedContext;

struct RGBA {
  int r, g, b, a;
};
RGBA at(const Image& img, float x, float y) {  // design point, origin bottom left
  const int px = int(x), py = img.height - 1 - int(y);
  const uint8_t* p = img.rgba.data() + (size_t(py) * size_t(img.width) + size_t(px)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

class SpaRenderTest : public SpaTest {
 protected:
  void SetUp() override {
    screentest::ScreenTest::SetUp();
    ASSERT_TRUE(screentest::realAssetsPresent());
    std::string error;
    ctx = sharedContext(&error);
    ASSERT_NE(ctx, nullptr) << "headless EGL/GLES2 context could not be created: " << error;
    ctx->makeCurrent();
    renderer = std::make_unique<vexel::GLES2Renderer>(ctx);
    vexel::Director::getInstance()->setRenderer(renderer.get());
    WhichCharacter = girl();
    vexel::seedRandom(1);
    spa = start<Spa_View>();
    ASSERT_NE(spa, nullptr);
  }
  void TearDown() override {
    screentest::ScreenTest::TearDown();  // textures go while the renderer can free them
    renderer.reset();
  }
  virtual int girl() const { return 1; }
  Image screen() {
    Image img;
    ctx->readPixels(img);
    return img;
  }

  vexel::GLContext* ctx = nullptr;
  std::unique_ptr<vexel::GLES2Renderer> renderer;
};

TEST_F(SpaRenderTest, RubbedFoamShowsAlongTheStrokeOnly) {
  ready();
  const Image before = screen();
  down(kSpongeApplier);
  // The capture: the whole texture opaque, showing the face as it is.
  Image tex = spa->foamTexture->newImage();
  ASSERT_EQ(tex.width, 768);
  ASSERT_EQ(tex.height, 1024);
  EXPECT_EQ(at(tex, 384, 600).a, 255);
  EXPECT_EQ(at(tex, 100, 900).a, 255);

  // A stroke from the left cheek to the right cheek (brush targets at finger + (2, 50),
  // stamped 15 left of the target).
  const Vec2 from(300, 520), to(470, 520);
  move(from);
  for (int i = 1; i <= 17; ++i) move(Vec2(from.x + (to.x - from.x) * i / 17.f, from.y));
  tex = spa->foamTexture->newImage();
  for (float x = 300; x <= 450; x += 25) EXPECT_EQ(at(tex, x, 570).a, 0) << "on the stroke at x " << x;
  EXPECT_EQ(at(tex, 384, 700).a, 255) << "above the stroke";
  EXPECT_EQ(at(tex, 384, 450).a, 255) << "below the stroke";
  // The first stroke of the touch starts under the finger: nothing is erased on the way from
  // the layer's origin (the line from (0, 0) to the first target crosses the chin here).
  EXPECT_EQ(at(tex, 200, 380).a, 255);
  EXPECT_EQ(at(tex, 250, 475).a, 255);
  // The colour write mask is full again after the stamps.
  EXPECT_TRUE(vexel::Director::getInstance()->getRenderer()->colorMask() == vexel::ColorMask{});

  // On screen: foam (near white) where rubbed, the face unchanged elsewhere. The sponge
  // itself covers the end of the stroke.
  move(Vec2(600, 900));  // the sponge out of the way
  const Image after = screen();
  const RGBA foam = at(after, 330, 570), face = at(before, 330, 570);
  EXPECT_GT(foam.r + foam.g + foam.b, face.r + face.g + face.b + 60) << "foam is lighter than the face";
  EXPECT_GT(foam.b, 220);
  const RGBA still = at(after, 384, 700), was = at(before, 384, 700);
  EXPECT_NEAR(still.r, was.r, 3);
  EXPECT_NEAR(still.g, was.g, 3);
  EXPECT_NEAR(still.b, was.b, 3);
  up(Vec2(600, 900));
}

TEST_F(SpaRenderTest, CompletedFoamCoversTheFaceAndTheWashBringsTheCleanFaceBack) {
  ready();
  const Image before = screen();
  applyReveal(0);
  ASSERT_EQ(spa->stepDone[0], 1);
  EXPECT_FALSE(spa->foamTexture->isVisible()) << "cleared: the whole overlay shows";
  wait(0.2);
  const Image foamed = screen();
  const RGBA f = at(foamed, 300, 660);
  EXPECT_GT(std::min({f.r, f.g, f.b}), 200) << "foam on the forehead";
  wait(0.3);
  shower(4.6);
  ASSERT_EQ(spa->stepDone[1], 1);
  wait(0.2);
  const Image washed = screen();
  // The dirt of layer 1 is gone: the cheek under it is lighter than at the start.
  const RGBA dirty = at(before, 290, 560), clean = at(washed, 290, 560);
  EXPECT_GE(clean.r + clean.g + clean.b, dirty.r + dirty.g + dirty.b);
  const RGBA w = at(washed, 300, 660);
  EXPECT_LT(w.r + w.g + w.b + 30, f.r + f.g + f.b) << "no foam left";
  const RGBA start = at(before, 300, 660);
  EXPECT_NEAR(w.b, start.b, 40) << "the forehead looks as before the foam (minus dirt)";
}

// Each cleansing cycle's shower clears one dirt layer (foam: the face dirt, then the purple and
// the yellow mask's): the layer's opacity goes to 0. On every girl, the lightest skin and the
// deepest alike, that must change a plainly visible share of the face. "Changed" is a pixel of
// the face region (the face dirt's box, about 380 x 374 on screen) whose colour moves by 20 or
// more in some channel; each step must change at least 9 % of the region. Measured on the kit:
// with the faint dirt the deepest skin showed 4.2 % (foam), 4.0 % and 0.4 % (yellow), the light
// ones 4.7 % to 9.1 %; with the dirt that is dark enough for every skin, 10.3 % to 14.4 %.
class SpaDirtTest : public SpaRenderTest, public ::testing::WithParamInterface<int> {
 protected:
  int girl() const override { return GetParam(); }
  // The frame as it stands, drawn into a render texture without advancing the clock, so that
  // nothing but the change under test (no blink, no falling drop) differs between two calls.
  static Image drawn() {
    vexel::RenderTexture* rt = vexel::RenderTexture::create(768, 1024);
    rt->beginWithClear(0, 0, 0, 1);
    vexel::Director::getInstance()->getRunningScene()->visit();
    rt->end();
    return rt->newImage();
  }
};

TEST_P(SpaDirtTest, EveryShowerVisiblyCleansTheFace) {
  ready();
  const vexel::Rect face = spa->faceDirtSprite->getBoundingBox();
  struct Step {
    const char* cycle;
    vexel::Sprite* Spa_View::*dirt;
  };
  const Step steps[] = {{"foam", &Spa_View::faceDirtSprite},
                        {"purple_mask", &Spa_View::purpleDirtSprite},
                        {"yellow_mask", &Spa_View::yellowDirtSprite}};
  Image before = drawn();
  for (const Step& step : steps) {
    vexel::Sprite* dirt = spa->*step.dirt;
    ASSERT_EQ(dirt->getOpacity(), 255) << step.cycle;
    dirt->setOpacity(0);  // what the cycle's shower does to its dirt layer
    const Image after = drawn();
    int changed = 0, all = 0;
    for (int y = int(face.getMinY()); y < int(face.getMaxY()); ++y)
      for (int x = int(face.getMinX()); x < int(face.getMaxX()); ++x) {
        const RGBA a = at(before, float(x), float(y)), b = at(after, float(x), float(y));
        ++all;
        changed += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) >= 20;
      }
    const double share = 100.0 * changed / all;
    RecordProperty(std::string("changed_percent_") + step.cycle, std::to_string(share));
    EXPECT_GE(share, 9.0) << "girl " << GetParam() << ", " << step.cycle << " cycle: " << share
                          << " % of the face changes";
    before = after;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryGirl, SpaDirtTest, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& i) { return "Girl" + std::to_string(i.param); });

}  // namespace
}  // namespace spatest
