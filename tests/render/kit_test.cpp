// The asset kit's own particle definitions, skeletons and fonts load without problems and
// draw, and the skeletons' parts join in every pose. Skipped when the kit has not been generated (VELMORA_ASSET_DIR is
// empty).

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/label/label.h"
#include "engine/particles/particle_system.h"
#include "engine/plist/plist.h"
#include "engine/render/image_io.h"
#include "engine/render/render_texture.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/texture/texture.h"
#include "tests/render/render_fixture.h"

namespace vexel::test {
namespace {

class KitTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    kit_ = VELMORA_ASSET_DIR;
    if (!std::filesystem::exists(kit_ + "/Main_girl1.json"))
      GTEST_SKIP() << "asset kit not generated in " << kit_ << " (build the `assets` target)";
    FileUtils::instance().setAssetRoot(kit_);
    Trace::instance().clearCaptured();
  }
  std::vector<std::string> warnings() const { return Trace::instance().capturedWarnings(); }
  std::string kit_;
};

TEST_F(KitTest, ParticleDefinitionsLoadCleanAndEmit) {
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(kit_)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".plist" || name == "MultiLanguage.plist") continue;
    ++files;
    Trace::instance().clearCaptured();
    Layer* layer = Layer::create();
    ParticleSystemQuad* ps = ParticleSystemQuad::create(name);
    ps->setPosition(384, 512);
    layer->addChild(ps);
    harness_->run(layer);
    harness_->advance(0.2);
    EXPECT_GT(ps->getParticleCount(), 0u) << name;
    EXPECT_TRUE(warnings().empty()) << name << ": " << (warnings().empty() ? "" : warnings().front());
    EXPECT_NE(ps->getDef().textureFileName, "") << name;
  }
  EXPECT_GE(files, 3);
}

TEST_F(KitTest, SkeletonsLoadPlayIdleAndDraw) {
  for (const char* girl : {"Main_girl1", "Main_girl2"}) {
    Trace::instance().clearCaptured();
    SkeletonAnimation* s =
        SkeletonAnimation::createWithFile(std::string(girl) + ".json", std::string(girl) + ".atlas", 1.0f);
    EXPECT_TRUE(warnings().empty()) << girl << ": " << (warnings().empty() ? "" : warnings().front());
    s->setAnimation(1, "Idle_EB", true);
    EXPECT_EQ(s->getAnimationName(1), "Idle_EB") << girl;
    Layer* layer = Layer::create();
    s->setPosition(384, 20);
    layer->addChild(s);
    harness_->run(layer);
    harness_->advance(0.5);
    RenderTexture* rt = RenderTexture::create(768, 1024);
    rt->beginWithClear(0, 0, 0, 0);
    renderer_->resetStats();
    s->visit();
    rt->end();
    EXPECT_EQ(renderer_->stats().drawCalls, 1u) << girl;
    EXPECT_EQ(renderer_->stats().quads, s->data().slots.size()) << girl;
    const Image img = rt->newImage();
    int opaque = 0;
    for (size_t i = 3; i < img.rgba.size(); i += 4) opaque += img.rgba[i] > 200;
    EXPECT_GT(opaque, 20000) << girl;
  }
}

// Where the head joins the body, the two parts overlap in every pose of the dance: in each
// frame of one loop of "Idle_EB" (the fixed 1/60 s step), three vertical lines across the neck,
// from inside the neck (8 units under the head bone's pivot, in the body's frame) to inside the
// face (24 units above the pivot, in the head's frame), are opaque all the way. The hair behind
// the head is not drawn, so it cannot hide a gap that the background would show elsewhere.
TEST_F(KitTest, SkeletonHeadAndNeckOverlapInEveryFrameOfTheDance) {
  for (const char* girl : {"Main_girl1", "Main_girl2"}) {
    std::vector<uint8_t> json, atlas;
    ASSERT_TRUE(FileUtils::instance().readAsset(std::string(girl) + ".json", json, nullptr));
    ASSERT_TRUE(FileUtils::instance().readAsset(std::string(girl) + ".atlas", atlas, nullptr));
    SkeletonData data;
    ASSERT_TRUE(
        parseSkeleton(std::string(json.begin(), json.end()), std::string(atlas.begin(), atlas.end()), data, nullptr));
    const int hair = data.findSlot("hair_back");
    ASSERT_GE(hair, 0) << girl;
    // Shrunk to nothing rather than removed: timelines refer to slots by index.
    data.slots[size_t(hair)].scaleX = data.slots[size_t(hair)].scaleY = 0;
    const int head = data.findBone("head");
    ASSERT_GE(head, 0) << girl;
    const Vec2 pivot(data.bones[size_t(head)].x, data.bones[size_t(head)].y);  // in the body bone's frame
    SkeletonAnimation* s = SkeletonAnimation::createWithData(data, TextureCache::instance().addImage(data.image));
    s->setAnimation(1, "Idle_EB", true);
    // The neck at the middle of a small render texture.
    const AffineTransform headSetup = s->boneTransform("head");
    s->setPosition(64 - headSetup.tx, 64 - headSetup.ty);
    Layer* layer = Layer::create();
    layer->addChild(s);
    harness_->run(layer);
    const RefPtr<RenderTexture> rt = RenderTexture::create(128, 128);  // lives across frames
    const float duration = data.animations[size_t(data.findAnimation("Idle_EB"))].duration;
    const int frames = int(duration * 60 + 0.5f);
    int gaps = 0;
    std::string first;
    for (int f = 0; f <= frames; ++f) {
      rt->beginWithClear(0, 0, 0, 0);
      s->visit();
      rt->end();
      const Image img = rt->newImage();
      const Vec2 origin = s->getPosition();
      for (float dx : {-10.f, 0.f, 10.f}) {
        const Vec2 neck = origin + s->boneTransform("body").apply(Vec2(pivot.x + dx, pivot.y - 8));
        const Vec2 chin = origin + s->boneTransform("head").apply(Vec2(dx, 24));
        for (float t = 0; t <= 1.0f; t += 1.0f / 64) {
          const Vec2 p = neck + (chin - neck) * t;
          if (pixelAtDesign(img, p.x, p.y).a >= 250) continue;
          if (gaps++ == 0)
            first = "frame " + std::to_string(f) + " (track time " + std::to_string(s->getTrackTime(1)) + "), line " +
                    std::to_string(int(dx)) + ", at " + std::to_string(p.x) + ", " + std::to_string(p.y);
        }
      }
      harness_->frames(1);
    }
    EXPECT_EQ(gaps, 0) << girl << ": background between head and neck, first in " << first;
  }
}

TEST_F(KitTest, GameFontsAndKitFallbacksLoad) {
  for (const char* font : {"Indians Lives.ttf", "GROBOLD.ttf"}) {
    Trace::instance().clearCaptured();
    Label* l = Label::createWithTTF("Rachel", font, 90);
    EXPECT_TRUE(warnings().empty()) << font;
    EXPECT_GT(l->getContentSize().width, 100) << font;
  }
  // Text outside the game font's scripts uses the kit's fallback copies.
  Label* hindi = Label::createWithTTF("नमस्ते", "Indians Lives.ttf", 60);
  bool fromKit = false;
  for (const auto& f : hindi->usedFonts()) fromKit = fromKit || f.find("fallback-deva.ttf") != std::string::npos;
  EXPECT_TRUE(fromKit);
  // Every dictionary string, in each game font, draws every character with a font of the
  // kit: no empty glyph, and no platform font stepping in for a letter the kit lacks.
  Value dictionary;
  std::string error;
  ASSERT_TRUE(loadPlistFile("MultiLanguage.plist", dictionary, &error)) << error;
  ASSERT_FALSE(dictionary.asValueMap().empty());
  const std::string kitRoot = FileUtils::instance().assetRoot() + "/";
  for (const auto& [key, strings] : dictionary.asValueMap()) {
    EXPECT_EQ(strings.asValueVector().size(), 55u) << key;
    for (size_t id = 0; id < strings.asValueVector().size(); ++id) {
      const std::string text = strings.asValueVector()[id].asString();
      for (const char* font : {"Indians Lives.ttf", "GROBOLD.ttf"}) {
        Label* l = Label::createWithTTF(text, font, 24);
        for (unsigned g : l->shapedGlyphs()) EXPECT_NE(g, 0u) << key << "[" << id << "] \"" << text << "\" in " << font;
        for (const std::string& used : l->usedFonts())
          EXPECT_EQ(used.rfind(kitRoot, 0), 0u) << key << "[" << id << "] \"" << text << "\" uses " << used;
      }
    }
  }
  // A main-screen-like frame for eyeballing: written next to the test binary's temp files.
  Scene* scene = Scene::create();
  if (Sprite* bg = Sprite::create("Main_bg.png")) {
    bg->setPosition(384, 512);
    scene->addChild(bg);
  }
  SkeletonAnimation* girl = SkeletonAnimation::createWithFile("Main_girl1.json", "Main_girl1.atlas");
  girl->setPosition(556, 11);
  girl->setScale(1, 0.85f);
  scene->addChild(girl, 5);
  Label* name = Label::createWithTTF("Rachel", "Indians Lives.ttf", 90);
  name->enableStroke(Color3B{255, 255, 255}, 2.5f);
  name->setColor(Color3B{2, 0, 254});
  name->setPosition(399, 662);
  scene->addChild(name, 10);
  harness_->run(scene);
  Image shot;
  ASSERT_TRUE(sharedContext(nullptr)->readPixels(shot));
  // Kept for a look by hand, inside the build folder so parallel builds never share it.
  std::filesystem::create_directories(VELMORA_TEST_OUTPUT_DIR);
  savePNG(std::string(VELMORA_TEST_OUTPUT_DIR) + "/kit-frame.png", shot);
  EXPECT_TRUE(colorNear(pixel(shot, 399, 1023 - 662), {2, 0, 254, 255}, 60) ||
              colorNear(pixel(shot, 399, 1023 - 662), {255, 255, 255, 255}, 60));
}

}  // namespace
}  // namespace vexel::test
