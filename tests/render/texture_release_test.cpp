// The texture cache after a scene switch: pictures still held (by the new scene, a node kept
// outside the tree, an animation) stay cached and shared, the rest go to the reserve, which
// gives them back without decoding and stays within the budget; render textures count in the
// live texture bytes; a sprite whose picture survived a switch is still drawn after a surface
// loss, and a picture that cannot be decoded again then shows nothing; a picture stored trimmed
// keeps its content rectangle through all of it.

#include <cstdio>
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

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

// A picture stored trimmed is drawn exactly as the same picture stored whole, and keeps its
// content rectangle once its CPU copy is dropped and after a surface loss made it again.
TEST_F(TextureReleaseTest, TrimmedPictureKeepsItsContentThroughReleaseAndSurfaceLoss) {
  std::string error;
  auto ctx = desktop::createHeadlessContext(64, 64, &error);
  ASSERT_NE(ctx, nullptr) << error;
  GLES2Renderer r(ctx.get());
  Director::getInstance()->setRenderer(&r);
  Director::getInstance()->getOpenGLView()->setDesignResolutionSize(64, 64, ResolutionPolicy::EXACT_FIT);
  const PixelRect part{10, 6, 20, 12};
  const Image frame = makeImage(40, 30, [&](int x, int y) {
    const bool in = x >= part.x && y >= part.y && x < part.x + part.width && y < part.y + part.height;
    return in ? Color4B{uint8_t(x * 9), uint8_t(y * 13), 90, uint8_t(x % 3 ? 255 : 128)} : Color4B{0, 0, 0, 0};
  });
  writeFixture(fixtureDir_, "whole.png", frame);
  writeBytes(fixtureDir_ + "/trimmed.png", trimmedPNG(frame, part));
  auto drawn = [&](const char* file) {
    Scene* scene = Scene::create();
    Sprite* s = Sprite::create(file);
    s->setPosition(32, 32);
    s->setRotation(10);
    scene->addChild(s);
    harness_->run(scene);
    Image img;
    EXPECT_TRUE(ctx->readPixels(img));
    return img;
  };
  const Image whole = drawn("whole.png");
  const Image trimmed = drawn("trimmed.png");
  EXPECT_EQ(compareImages(whole, trimmed).maxDiff, 0);
  Texture2D* t = TextureCache::instance().getTextureForKey("trimmed.png");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getPixelsWide(), 40);
  EXPECT_EQ(t->getPixelsHigh(), 30);
  EXPECT_EQ(t->byteSize(), 40u * 30u * 4u);
  EXPECT_FALSE(t->hasPixels()) << "uploaded, the CPU copy goes";
  EXPECT_EQ(t->contentRect(), part);

  const size_t restores = TextureCache::instance().decodeStats().restores;
  ASSERT_TRUE(ctx->recreateSurface());
  harness_->frames(1);
  Image after;
  ASSERT_TRUE(ctx->readPixels(after));
  EXPECT_EQ(compareImages(trimmed, after).maxDiff, 0);
  EXPECT_EQ(TextureCache::instance().decodeStats().restores, restores + 1);
  EXPECT_EQ(t->contentRect(), part);
  EXPECT_FALSE(t->isBlank());
  EXPECT_FALSE(t->isOpaque());

  harness_->run(Scene::create());
  Director::getInstance()->setRenderer(renderer_.get());
  harness_.reset();
  sharedContext(nullptr)->makeCurrent();
}

// Blank and opaque are known from the content rectangle: a blank picture stored as one
// transparent pixel is blank at its frame's size; an opaque part with margins is not opaque.
TEST_F(TextureReleaseTest, TrimmedPicturesAreBlankOrOpaqueByTheirContent) {
  const Image clear = makeImage(30, 20, [](int, int) { return Color4B{0, 0, 0, 0}; });
  const Image solid = makeImage(30, 20, [](int, int) { return Color4B{40, 80, 120, 255}; });
  const Image boxed = makeImage(30, 20, [](int x, int y) {
    return x >= 4 && x < 14 && y >= 2 && y < 9 ? Color4B{40, 80, 120, 255} : Color4B{0, 0, 0, 0};
  });
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    PixelRect content;
    bool blank, opaque;
  } cases[] = {
      {"blank.png", trimmedPNG(clear, {0, 0, 1, 1}), {0, 0, 1, 1}, true, false},
      {"boxed.png", trimmedPNG(boxed, {4, 2, 10, 7}), {4, 2, 10, 7}, false, false},
      {"solid-with-chunk.png", trimmedPNG(solid, {0, 0, 30, 20}), {0, 0, 30, 20}, false, true},
  };
  for (const Case& c : cases) {
    writeBytes(fixtureDir_ + "/" + c.name, c.file);
    Texture2D* t = TextureCache::instance().addImage(c.name);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(t->getContentSize(), Size(30, 20)) << c.name;
    EXPECT_EQ(t->contentRect(), c.content) << c.name;
    EXPECT_EQ(t->isBlank(), c.blank) << c.name;
    EXPECT_EQ(t->isOpaque(), c.opaque) << c.name;
  }
}

}  // namespace
}  // namespace vexel::test
