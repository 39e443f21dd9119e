// Render textures: drawing nodes into them, the alpha-only erase of the Spa's reveal
// textures, nesting, read-back and PNG saving.

#include "engine/render/render_texture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/render/image_io.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "tests/render/render_fixture.h"
#include "tests/support/log_sink.h"

namespace vexel::test {
namespace {

class RenderTextureTest : public GLTest {};

// A "face": left half orange, right half purple, opaque.
Image facePicture() {
  return makeImage(96, 96, [](int x, int) { return x < 48 ? Color4B{255, 128, 0, 255} : Color4B{128, 0, 255, 255}; });
}

// Stamps `brush` along the segment (one stamp per unit of length) as the Spa's rubbing does,
// with only the alpha channel writable.
void stampStroke(RenderTexture* rt, Sprite* brush, Vec2 from, Vec2 to, bool alphaOnly) {
  rt->begin();
  const float d = from.distance(to);
  for (int i = 0; i < int(d); ++i) {
    brush->setPosition(from + (to - from) * (float(i) / d));
    brush->setRotation(float((i * 37) % 360));
    if (alphaOnly) Director::getInstance()->getRenderer()->setColorMask(ColorMask::alphaOnly());
    brush->visit();
    if (alphaOnly) Director::getInstance()->getRenderer()->setColorMask(ColorMask{});
  }
  rt->end();
}

TEST_F(RenderTextureTest, AlphaOnlyEraseAlongStrokeRevealsWhatIsBelow) {
  writeFixture(fixtureDir_, "face.png", facePicture());
  writeFixture(fixtureDir_, "brush.png", makeImage(8, 8, [](int, int) { return Color4B{255, 255, 255, 255}; }));
  writeFixture(fixtureDir_, "mask.png", makeImage(96, 96, [](int, int) { return Color4B{0, 200, 255, 255}; }));

  Sprite* face = Sprite::create("face.png");
  face->setPosition(48, 48);
  RenderTexture* reveal = RenderTexture::create(96, 96);
  reveal->beginWithClear(0, 0, 0, 1);
  face->visit();
  reveal->end();

  Sprite* brush = Sprite::create("brush.png");
  brush->setBlendFunc(BlendFunc{blend::ZERO, blend::ZERO});
  renderer_->resetStats();
  stampStroke(reveal, brush, Vec2(10, 48), Vec2(86, 48), /*alphaOnly=*/true);
  // 76 stamps, one texture and blend: one draw call, drawn with the mask that was set.
  EXPECT_EQ(renderer_->stats().drawCalls, 1u);

  // Raw (premultiplied) content: along the stroke alpha is 0 and the colour is kept.
  Image raw;
  ASSERT_TRUE(renderer_->readTarget(reveal->getTexture(), raw));
  EXPECT_TRUE(colorNear(pixelAtDesign(raw, 20, 48), {255, 128, 0, 0}));
  EXPECT_TRUE(colorNear(pixelAtDesign(raw, 70, 48), {128, 0, 255, 0}));
  EXPECT_TRUE(colorNear(pixelAtDesign(raw, 20, 80), {255, 128, 0, 255}));  // off the stroke
  EXPECT_TRUE(colorNear(pixelAtDesign(raw, 70, 10), {128, 0, 255, 255}));
  // The mask is back to full after the stroke.
  EXPECT_TRUE(renderer_->colorMask() == ColorMask{});

  // Shown as in the Spa: mask overlay below, the reveal texture's sprite above with
  // {source alpha, one minus source alpha}: the stroke shows the overlay.
  Node* scene = Node::create();
  Sprite* overlay = Sprite::create("mask.png");
  overlay->setPosition(48, 48);
  scene->addChild(overlay, 5);
  reveal->setPosition(48, 48);
  reveal->getSprite()->setBlendFunc(BlendFunc{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA});
  scene->addChild(reveal, 5);
  RenderTexture* canvas = RenderTexture::create(96, 96);
  canvas->beginWithClear(0, 0, 0, 1);
  scene->visit();
  canvas->end();
  const Image shown = canvas->newImage();
  EXPECT_TRUE(colorNear(pixelAtDesign(shown, 30, 48), {0, 200, 255, 255}));
  EXPECT_TRUE(colorNear(pixelAtDesign(shown, 30, 80), {255, 128, 0, 255}));
  EXPECT_TRUE(matchesGolden(shown, "erased_reveal_texture"));

  // Without the mask the same brush wipes colour too (the mask is what keeps the picture).
  RenderTexture* plain = RenderTexture::create(96, 96);
  plain->beginWithClear(0, 0, 0, 1);
  face->visit();
  plain->end();
  stampStroke(plain, brush, Vec2(10, 48), Vec2(86, 48), /*alphaOnly=*/false);
  ASSERT_TRUE(renderer_->readTarget(plain->getTexture(), raw));
  EXPECT_TRUE(colorNear(pixelAtDesign(raw, 20, 48), {0, 0, 0, 0}));
}

TEST_F(RenderTextureTest, MaskChangedBetweenQueuedQuadsAppliesToEachRun) {
  // Quads queued under the alpha-only mask must not be drawn with the full mask restored
  // later (nor the other way round), even though nothing is flushed in between.
  writeFixture(fixtureDir_, "brush.png", makeImage(10, 10, [](int, int) { return Color4B{255, 255, 255, 255}; }));
  RenderTexture* rt = RenderTexture::create(40, 20);
  rt->beginWithClear(1, 0, 0, 1);
  Sprite* a = Sprite::create("brush.png");
  a->setBlendFunc(BlendFunc{blend::ZERO, blend::ZERO});
  a->setPosition(10, 10);
  Sprite* b = Sprite::create("brush.png");
  b->setBlendFunc(BlendFunc{blend::ZERO, blend::ZERO});
  b->setPosition(30, 10);
  Director::getInstance()->getRenderer()->setColorMask(ColorMask::alphaOnly());
  a->visit();
  Director::getInstance()->getRenderer()->setColorMask(ColorMask{});
  b->visit();
  rt->end();
  Image raw;
  ASSERT_TRUE(renderer_->readTarget(rt->getTexture(), raw));
  EXPECT_TRUE(colorNear(pixelAtDesign(raw, 10, 10), {255, 0, 0, 0}));
  EXPECT_TRUE(colorNear(pixelAtDesign(raw, 30, 10), {0, 0, 0, 0}));
}

TEST_F(RenderTextureTest, BeginEndNestAndReturnToOuterTarget) {
  RenderTexture* outer = RenderTexture::create(32, 32);
  RenderTexture* inner = RenderTexture::create(16, 16);
  LayerColor* red = LayerColor::create(Color4B{255, 0, 0, 255}, 8, 8);
  LayerColor* green = LayerColor::create(Color4B{0, 255, 0, 255}, 8, 8);
  outer->beginWithClear(0, 0, 1, 1);
  inner->beginWithClear(0, 0, 0, 0);
  inner->begin();  // same texture again: only counted
  green->visit();
  inner->end();
  inner->end();
  red->visit();  // back in the outer texture
  outer->end();
  outer->end();  // unbalanced end: logged, ignored
  const Image o = outer->newImage();
  const Image i = inner->newImage();
  EXPECT_TRUE(colorNear(pixelAtDesign(o, 4, 4), {255, 0, 0, 255}));
  EXPECT_TRUE(colorNear(pixelAtDesign(o, 20, 20), {0, 0, 255, 255}));
  EXPECT_TRUE(colorNear(pixelAtDesign(i, 4, 4), {0, 255, 0, 255}));
  EXPECT_TRUE(colorNear(pixelAtDesign(i, 12, 12), {0, 0, 0, 0}));
  // clear() outside begin/end.
  inner->clear(1, 1, 1, 1);
  EXPECT_TRUE(colorNear(pixelAtDesign(inner->newImage(), 4, 4), {255, 255, 255, 255}));
}

TEST_F(RenderTextureTest, BeginLeftOpenAcrossFramesRecovers) {
  // Game code that forgets end(): the frame still reaches the screen, the texture is still
  // shown, and the next begin() draws into it again.
  Scene* scene = Scene::create();
  RenderTexture* rt = RenderTexture::create(64, 64);
  rt->setPosition(32, 32);
  scene->addChild(rt);
  harness_->run(scene);
  rt->beginWithClear(0, 1, 0, 1);  // no end()
  harness_->frames(1);
  Image shot;
  ASSERT_TRUE(sharedContext(nullptr)->readPixels(shot));
  EXPECT_TRUE(colorNear(pixel(shot, 32, 1023 - 32), {0, 255, 0, 255})) << "texture still shown";
  rt->beginWithClear(0, 0, 1, 1);
  rt->end();
  EXPECT_TRUE(colorNear(pixelAtDesign(rt->newImage(), 10, 10), {0, 0, 255, 255}));
}

TEST_F(RenderTextureTest, SavedPNGKeepsAlphaAndReadsBackIdentical) {
  // A node tree with translucent parts, drawn into a texture, saved and decoded again.
  writeFixture(fixtureDir_, "quad.png", quadrantImage(40, 40));
  Node* tree = Node::create();
  Sprite* s = Sprite::create("quad.png");
  s->setPosition(50, 60);
  s->setRotation(-20);
  s->setOpacity(180);
  tree->addChild(s);
  LayerColor* veil = LayerColor::create(Color4B{0, 255, 0, 64}, 30, 100);
  veil->setPosition(70, 0);
  tree->addChild(veil);
  RenderTexture* rt = RenderTexture::create(100, 120);
  rt->beginWithClear(0, 0, 0, 0);
  tree->visit();
  rt->end();
  const Image img = rt->newImage();
  Trace::instance().clearCaptured();
  ASSERT_TRUE(rt->saveToFile("Image_Save.png"));
  EXPECT_TRUE(harness_->traced("save \"Image_Save.png\" 100x120 ok"));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(FileUtils::readFile(FileUtils::instance().getWritablePath() + "Image_Save.png", bytes));
  Image back;
  std::string error;
  ASSERT_TRUE(decodePNGStraight(bytes.data(), bytes.size(), back, &error)) << error;
  const ImageDiff d = compareImages(img, back);
  EXPECT_EQ(d.maxDiff, 0) << "mean " << d.meanDiff;
  // Alpha was kept: transparent corner, translucent veil, opaque nowhere but under the sprite.
  EXPECT_EQ(pixelAtDesign(back, 99, 119).a, 0);
  EXPECT_NEAR(pixelAtDesign(back, 95, 5).a, 64, 2);
  EXPECT_TRUE(matchesGolden(back, "saved_png_readback"));
  // Saving to a folder that does not exist fails and says so.
  EXPECT_FALSE(rt->saveToFile(fixtureDir_ + "/no/such/dir/x.png"));
  EXPECT_TRUE(harness_->traced("save \"" + fixtureDir_ + "/no/such/dir/x.png\" 100x120 failed"));
}

TEST(PNGWriter, EveryFilterAndLevelRoundTripsExactly) {
  Image img = makeImage(61, 37, [](int x, int y) {
    return Color4B{uint8_t(x * 4), uint8_t(y * 7), uint8_t((x * y) & 255), uint8_t((x + y) * 3)};
  });
  for (PNGFilter f : {PNGFilter::None, PNGFilter::Sub, PNGFilter::Up, PNGFilter::Paeth})
    for (int level : {1, 3, 9}) {
      for (bool alpha : {true, false}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(encodePNG(img, bytes, PNGWriteOptions{level, f, alpha}));
        Image back;
        std::string error;
        ASSERT_TRUE(decodePNGStraight(bytes.data(), bytes.size(), back, &error)) << error;
        Image expected = img;
        if (!alpha)
          for (size_t i = 3; i < expected.rgba.size(); i += 4) expected.rgba[i] = 255;
        EXPECT_EQ(compareImages(expected, back).maxDiff, 0) << "filter " << int(f) << " level " << level;
      }
    }
  // Big pictures go out in strips compressed on several threads: still one valid stream.
  Image big = makeImage(700, 600, [](int x, int y) {
    return Color4B{uint8_t(x ^ y), uint8_t(x * 3 + y), uint8_t(y / 3), uint8_t(255 - (x & 63))};
  });
  for (int strips : {1, 2, 3, 8}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(encodePNG(big, bytes, PNGWriteOptions{1, PNGFilter::Up, true, strips}));
    Image back;
    std::string error;
    ASSERT_TRUE(decodePNGStraight(bytes.data(), bytes.size(), back, &error)) << error;
    EXPECT_EQ(compareImages(big, back).maxDiff, 0) << strips << " strips";
  }
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(encodePNG(Image(), bytes));
}

TEST(RenderTextureWithoutGL, WorksAsAnEmptyPicture) {
  Harness h;
  RenderTexture* rt = RenderTexture::create(20, 10);
  ASSERT_NE(rt, nullptr);
  rt->beginWithClear(1, 0, 0, 1);
  rt->end();
  const Image img = rt->newImage();
  EXPECT_EQ(img.width, 20);
  EXPECT_EQ(img.height, 10);
  EXPECT_EQ(pixel(img, 3, 3).a, 0);
  EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
  EXPECT_EQ(RenderTexture::create(-5, 10), nullptr);
  EXPECT_EQ(RenderTexture::create(100000, 10), nullptr);
}

// A renderer without GL that writes down the target calls a render texture makes.
class TargetRecorder : public Renderer {
 public:
  explicit TargetRecorder(bool targets) : targets_(targets) {}
  void drawQuad(Texture2D*, const BlendFunc&, const Quad&) override { calls.push_back("quad"); }
  bool supportsTargets() const override { return targets_; }
  void beginTarget(Texture2D* t) override {
    calls.push_back("begin");
    stack.push_back(t);
  }
  void endTarget() override {
    calls.push_back("end");
    if (!stack.empty()) stack.pop_back();
  }
  void clearTarget(Texture2D*, const Color4F& c) override { calls.push_back(c.r == 1 ? "clear red" : "clear"); }
  bool readTarget(Texture2D* t, Image& out) override {
    calls.push_back("read");
    out.width = t->getPixelsWide();
    out.height = t->getPixelsHigh();
    out.rgba.assign(size_t(out.width * out.height) * 4, 255);
    return true;
  }
  bool isTarget(const Texture2D* t) const override { return std::find(stack.begin(), stack.end(), t) != stack.end(); }
  std::vector<std::string> calls;
  std::vector<Texture2D*> stack;

 private:
  bool targets_;
};

TEST(RenderTextureTargets, GoThroughTheSceneRendererWhenItDrawsTargets) {
  struct Case {
    bool targets;
    std::vector<std::string> calls;  // for: beginWithClear(red), begin, visit, end, end, newImage
    uint8_t alpha;                   // of the picture newImage() returns
  };
  const Case cases[] = {
      {true, {"begin", "clear red", "quad", "end", "read"}, 255},
      {false, {"quad"}, 0},  // a renderer without targets: nothing reaches it but the scene
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targets ? "with targets" : "without targets");
    Harness h;
    TargetRecorder r(c.targets);
    h.director()->setRenderer(&r);
    RenderTexture* rt = RenderTexture::create(8, 4);
    ASSERT_NE(rt, nullptr);
    LayerColor* dot = LayerColor::create(Color4B{0, 255, 0, 255}, 2, 2);
    CapturingLogSink::Scope capture;
    rt->beginWithClear(1, 0, 0, 1);
    rt->begin();  // nested: no second target
    dot->visit();
    rt->end();
    rt->end();
    const Image img = rt->newImage();
    EXPECT_EQ(r.calls, c.calls);
    EXPECT_TRUE(r.stack.empty());
    EXPECT_EQ(img.width, 8);
    EXPECT_EQ(pixel(img, 1, 1).a, c.alpha);
    EXPECT_TRUE(capture.sink->lines().empty()) << "balanced begin/end warns about nothing";
    h.director()->setRenderer(nullptr);
  }
}

}  // namespace
}  // namespace vexel::test
