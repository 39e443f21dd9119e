// The texture cache after a scene switch: pictures still held (by the new scene, a node kept
// outside the tree, an animation) stay cached and shared, the rest go to the reserve, which
// gives them back without decoding and stays within the budget; render textures count in the
// live texture bytes; a sprite whose picture survived a switch is still drawn after a surface
// loss, and a picture that cannot be decoded again then shows nothing.

#include <filesystem>

#include "engine/desktop/desktop.h"
#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "engine/render/image_io.h"
#include "engine/render/render_texture.h"
#include "engine/scene/animation.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/texture/texture.h"
#include "tests/render/render_fixture.h"

namespace vexel::test {
namespace {

class TextureReleaseTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    TextureCache::instance().removeAllTextures();
    const Color4B colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    const char* names[] = {"old.png", "shared.png", "kept.png", "frame.png"};
    for (int i = 0; i < 4; ++i) {
      const Color4B c = colours[i];
      writeFixture(fixtureDir_, names[i], makeImage(16, 8, [c](int, int) { return c; }));
    }
  }
  void TearDown() override {
    TextureCache::instance().setBudget(TextureCache::kDefaultBudget);
    GLTest::TearDown();
  }
  static Scene* sceneWith(std::initializer_list<const char*> pictures) {
    Scene* scene = Scene::create();
    for (const char* p : pictures) scene->addChild(Sprite::create(p));
    return scene;
  }
  static size_t decodes() { return TextureCache::instance().decodeStats().decodes; }
  static constexpr size_t kPictureBytes = 16 * 8 * 4;
};

TEST_F(TextureReleaseTest, SceneSwitchDropsOnlyWhatNothingHolds) {
  // First screen: four pictures, one of them on a node the game keeps outside the tree, one
  // only in an animation's frames.
  Scene* first = Scene::create();
  first->addChild(Sprite::create("old.png"));
  first->addChild(Sprite::create("shared.png"));
  RefPtr<Sprite> keptOutside = Sprite::create("kept.png");
  first->addChild(keptOutside.get());
  RefPtr<Animation> animation = Animation::create();
  animation->addSpriteFrameWithFileName("frame.png");
  harness_->run(first);
  ASSERT_EQ(TextureCache::instance().count(), 4u);
  Texture2D* sharedBefore = TextureCache::instance().getTextureForKey("shared.png");

  // Second screen: the shared picture again.
  Scene* second = Scene::create();
  second->addChild(Sprite::create("shared.png"));
  keptOutside->removeFromParent();
  const size_t bytesBefore = Texture2D::liveBytes();
  harness_->run(second);

  struct Case {
    const char* name;
    bool cached;
  };
  const Case cases[] = {{"old.png", false}, {"shared.png", true}, {"kept.png", true}, {"frame.png", true}};
  for (const Case& c : cases)
    EXPECT_EQ(TextureCache::instance().getTextureForKey(c.name) != nullptr, c.cached) << c.name;
  // One copy of the shared picture, the one the first screen loaded.
  EXPECT_EQ(TextureCache::instance().getTextureForKey("shared.png"), sharedBefore);
  EXPECT_EQ(Texture2D::liveBytes(), bytesBefore - 16 * 8 * 4);

  // Once the last holders let go, the next switch drops those too.
  keptOutside = RefPtr<Sprite>();
  animation = RefPtr<Animation>();
  harness_->run(Scene::create());
  EXPECT_EQ(TextureCache::instance().count(), 0u);
}

TEST_F(TextureReleaseTest, RenderTexturesCountInLiveBytes) {
  std::string error;
  auto ctx = desktop::createHeadlessContext(16, 16, &error);
  ASSERT_NE(ctx, nullptr) << error;
  GLES2Renderer r(ctx.get());
  Director::getInstance()->setRenderer(&r);
  const size_t before = Texture2D::liveBytes();
  const size_t count = Texture2D::liveCount();
  {
    RefPtr<RenderTexture> rt = RenderTexture::create(64, 32);
    ASSERT_TRUE(rt);
    rt->beginWithClear(1, 0, 0, 1);
    rt->end();
    EXPECT_EQ(Texture2D::liveBytes(), before + 64 * 32 * 4);
    EXPECT_EQ(Texture2D::liveCount(), count + 1);
    // Keeping a copy for a surface loss does not count the picture twice.
    ASSERT_TRUE(ctx->recreateSurface());
    EXPECT_EQ(Texture2D::liveBytes(), before + 64 * 32 * 4);
  }
  harness_->frames(1);  // the autorelease pool lets go of the render texture
  EXPECT_EQ(Texture2D::liveBytes(), before);
  Director::getInstance()->setRenderer(renderer_.get());
  harness_.reset();
  sharedContext(nullptr)->makeCurrent();
}

TEST_F(TextureReleaseTest, SpriteKeptAcrossSwitchIsDrawnAfterSurfaceLoss) {
  std::string error;
  auto ctx = desktop::createHeadlessContext(64, 64, &error);
  ASSERT_NE(ctx, nullptr) << error;
  GLES2Renderer r(ctx.get());
  Director::getInstance()->setRenderer(&r);
  Director::getInstance()->getOpenGLView()->setDesignResolutionSize(64, 64, ResolutionPolicy::EXACT_FIT);

  Scene* first = Scene::create();
  Sprite* old = Sprite::create("old.png");
  old->setPosition(32, 50);
  first->addChild(old);
  RefPtr<Sprite> moving = Sprite::create("shared.png");
  moving->setPosition(32, 16);
  first->addChild(moving.get());
  harness_->run(first);
  // The sprite moves on to the next screen; the picture of the old screen is dropped.
  moving->removeFromParent();
  Scene* second = Scene::create();
  second->addChild(moving.get());
  harness_->run(second);
  ASSERT_EQ(TextureCache::instance().getTextureForKey("old.png"), nullptr);
  Image before;
  ASSERT_TRUE(ctx->readPixels(before));
  EXPECT_TRUE(colorNear(pixel(before, 32, 64 - 16), {0, 255, 0, 255}));
  EXPECT_TRUE(colorNear(pixel(before, 32, 64 - 50), {0, 0, 0, 255}));

  ASSERT_TRUE(ctx->recreateSurface());
  harness_->frames(1);
  Image after;
  ASSERT_TRUE(ctx->readPixels(after));
  EXPECT_EQ(compareImages(before, after).maxDiff, 0);
  EXPECT_TRUE(colorNear(pixel(after, 32, 64 - 16), {0, 255, 0, 255}));

  moving = RefPtr<Sprite>();
  Director::getInstance()->setRenderer(renderer_.get());
  harness_.reset();
  sharedContext(nullptr)->makeCurrent();
}

TEST_F(TextureReleaseTest, ReleasedPicturesComeBackFromTheReserveWithoutDecoding) {
  TextureCache& cache = TextureCache::instance();
  harness_->run(sceneWith({"old.png", "shared.png"}));
  Texture2D* old = cache.getTextureForKey("old.png");
  ASSERT_NE(old, nullptr);
  const size_t liveBefore = Texture2D::liveBytes();
  const size_t decoded = decodes();

  harness_->run(sceneWith({"shared.png"}));
  // Out of use: not in the cache's figures nor in the live ones, but kept.
  EXPECT_EQ(cache.getTextureForKey("old.png"), nullptr);
  EXPECT_EQ(cache.count(), 1u);
  EXPECT_EQ(cache.reserveCount(), 1u);
  EXPECT_EQ(cache.reserveBytes(), kPictureBytes);
  EXPECT_EQ(Texture2D::liveBytes(), liveBefore - kPictureBytes);

  const size_t hits = cache.decodeStats().reserveHits;
  harness_->run(sceneWith({"old.png"}));
  EXPECT_EQ(cache.getTextureForKey("old.png"), old);
  EXPECT_EQ(decodes(), decoded);
  EXPECT_EQ(cache.decodeStats().reserveHits, hits + 1);
  // shared.png went into the reserve in its place.
  EXPECT_EQ(cache.reserveCount(), 1u);
  EXPECT_EQ(Texture2D::liveBytes() + cache.reserveBytes(), liveBefore);
}

TEST_F(TextureReleaseTest, ReserveGivesWayOldestFirstWithinTheBudget) {
  TextureCache& cache = TextureCache::instance();
  harness_->run(Scene::create());
  // Room for three of the pictures besides whatever else lives now.
  const size_t budget = Texture2D::liveBytes() + 3 * kPictureBytes;
  cache.setBudget(budget);
  auto withinBudget = [&] { return Texture2D::liveBytes() + cache.reserveBytes() <= budget; };

  harness_->run(sceneWith({"old.png"}));
  harness_->run(sceneWith({"shared.png"}));  // old released first
  harness_->run(sceneWith({"kept.png"}));    // then shared
  EXPECT_EQ(cache.reserveCount(), 2u);
  EXPECT_TRUE(withinBudget());
  // A fourth picture loaded while kept.png is in use: the oldest released one gives way.
  harness_->run(sceneWith({"frame.png"}));
  EXPECT_TRUE(withinBudget());
  EXPECT_EQ(cache.reserveCount(), 2u);  // shared and kept

  const size_t decoded = decodes();
  cache.addImage("shared.png");
  cache.addImage("kept.png");
  EXPECT_EQ(decodes(), decoded);
  cache.addImage("old.png");
  EXPECT_EQ(decodes(), decoded + 1);
  // Pictures in use are never dropped for the budget; only the reserve gives way.
  EXPECT_EQ(cache.count(), 4u);
  EXPECT_GT(Texture2D::liveBytes(), budget);
  EXPECT_EQ(cache.reserveCount(), 0u);

  // No budget, no reserve: released pictures are freed at once.
  cache.setBudget(0);
  harness_->run(Scene::create());
  EXPECT_EQ(cache.reserveCount(), 0u);
  EXPECT_EQ(Texture2D::reserveCount(), 0u);
  EXPECT_EQ(cache.count(), 0u);
}

TEST_F(TextureReleaseTest, RemovingAllForgetsEverythingTheReserveIncluded) {
  TextureCache& cache = TextureCache::instance();
  harness_->run(sceneWith({"old.png"}));
  harness_->run(sceneWith({"shared.png"}));
  Texture2D* shown = cache.getTextureForKey("shared.png");
  ASSERT_EQ(cache.reserveCount(), 1u);
  const size_t decoded = decodes();

  cache.removeAllTextures();
  EXPECT_EQ(cache.count(), 0u);
  EXPECT_EQ(cache.reserveCount(), 0u);
  EXPECT_EQ(Texture2D::reserveCount(), 0u);
  // Both come from the file again; the sprite on screen keeps its own copy meanwhile.
  EXPECT_NE(cache.addImage("shared.png"), shown);
  cache.addImage("old.png");
  EXPECT_EQ(decodes(), decoded + 2);
}

TEST_F(TextureReleaseTest, PictureThatCannotBeDecodedAgainShowsNothingAfterSurfaceLoss) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> change;
  } cases[] = {
      {"file gone", [](const std::string& path) { std::filesystem::remove(path); }},
      {"file now another size",
       [](const std::string& path) {
         ASSERT_TRUE(savePNG(path, makeImage(8, 8, [](int, int) { return Color4B{0, 255, 0, 255}; })));
       }},
      {"file now garbage",
       [](const std::string& path) {
         FILE* f = std::fopen(path.c_str(), "wb");
         ASSERT_NE(f, nullptr);
         std::fputs("not a picture", f);
         std::fclose(f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto ctx = desktop::createHeadlessContext(64, 64, &error);
    ASSERT_NE(ctx, nullptr) << error;
    GLES2Renderer r(ctx.get());
    Director::getInstance()->setRenderer(&r);
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(64, 64, ResolutionPolicy::EXACT_FIT);
    writeFixture(fixtureDir_, "red.png", makeImage(16, 16, [](int, int) { return Color4B{255, 0, 0, 255}; }));
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::create("red.png");
    sprite->setPosition(32, 32);
    scene->addChild(sprite);
    harness_->run(scene);
    Image before;
    ASSERT_TRUE(ctx->readPixels(before));
    ASSERT_TRUE(colorNear(pixel(before, 32, 32), {255, 0, 0, 255}));

    c.change(fixtureDir_ + "/red.png");
    ASSERT_TRUE(ctx->recreateSurface());
    harness_->frames(1);
    Image after;
    ASSERT_TRUE(ctx->readPixels(after));
    // Drawn as a blank picture of its own size; the sprite and the byte counts keep that size.
    EXPECT_TRUE(colorNear(pixel(after, 32, 32), pixel(before, 2, 2)));
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 16);
    EXPECT_EQ(sprite->getTexture()->byteSize(), 16u * 16u * 4u);

    harness_->run(Scene::create());
    TextureCache::instance().removeAllTextures();
    Director::getInstance()->setRenderer(renderer_.get());
  }
  harness_.reset();
  sharedContext(nullptr)->makeCurrent();
}

}  // namespace
}  // namespace vexel::test
