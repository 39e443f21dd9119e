// Decoding ahead of use: pictures prefetched and then loaded give the same textures, figures and
// decode counts as loading them alone, whatever the number of worker threads; a prefetch
// changes no texture figure until addImage() takes a picture; missing and corrupt names are
// reported by addImage() exactly as without a prefetch; what a scene switch finds untaken is
// dropped; names in use or in the reserve are not decoded again; the bound on waiting pixels
// holds the workers back without blocking addImage(); a kit that wants one thread is read on
// the drawing thread only.

#include <sched.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "engine/base/cpu.h"
#include "engine/base/file_utils.h"
#include "engine/platform/asset_source.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/texture/texture.h"
#include "tests/render/render_fixture.h"
#include "tests/support/log_sink.h"

namespace vexel::test {
namespace {

class TexturePrefetchTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    TextureCache::instance().removeAllTextures();
    // Two sets of the same pictures under different names, so each run decodes every name for
    // the first time (`distinct` counts names once per process).
    for (const char* set : {"a", "b"})
      for (int i = 0; i < kCount; ++i) writeFixture(fixtureDir_, name(set, i), picture(i));
    std::ofstream(fixtureDir_ + "/corrupt.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
  }
  void TearDown() override {
    TextureCache& cache = TextureCache::instance();
    cache.stopPrefetching();
    cache.setPrefetchThreads(0);
    cache.setPrefetchBound(TextureCache::kPrefetchBytes);
    GLTest::TearDown();
  }
  static constexpr int kCount = 12;
  static std::string name(const char* set, int i) { return std::string(set) + "_" + std::to_string(i) + ".png"; }
  static std::vector<std::string> names(const char* set) {
    std::vector<std::string> out;
    for (int i = 0; i < kCount; ++i) out.push_back(name(set, i));
    return out;
  }
  // Pictures of different sizes and alphas (some half transparent, one fully).
  static Image picture(int i) {
    return makeImage(8 + 5 * i, 40 - 2 * i, [i](int x, int y) {
      const uint8_t a = i == 3 ? 0 : uint8_t(i % 2 ? 255 : 40 + 17 * i);
      return Color4B{uint8_t(x * 7 + i), uint8_t(y * 11), uint8_t(200 - i), a};
    });
  }

  struct Loaded {
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<std::pair<int, int>> sizes;
    std::vector<bool> opaque, blank;
  };
  // Loads every name, keeping the textures alive in `held`.
  static Loaded load(const std::vector<std::string>& list, std::vector<RefPtr<Texture2D>>& held) {
    Loaded l;
    for (const std::string& n : list) {
      Texture2D* t = TextureCache::instance().addImage(n);
      EXPECT_NE(t, nullptr) << n;
      if (!t) continue;
      held.emplace_back(t);
      l.pixels.push_back(t->image().rgba);
      l.sizes.emplace_back(t->getPixelsWide(), t->getPixelsHigh());
      l.opaque.push_back(t->isOpaque());
      l.blank.push_back(t->isBlank());
    }
    return l;
  }
};

TEST_F(TexturePrefetchTest, PrefetchedPicturesEqualPicturesDecodedOnUse) {
  TextureCache& cache = TextureCache::instance();
  std::vector<RefPtr<Texture2D>> held;
  const TextureCache::DecodeStats before = cache.decodeStats();
  const size_t liveBefore = Texture2D::liveBytes();
  const Loaded alone = load(names("a"), held);
  const size_t aloneBytes = Texture2D::liveBytes() - liveBefore;
  EXPECT_EQ(cache.decodeStats().decodes - before.decodes, size_t(kCount));
  EXPECT_EQ(cache.decodeStats().distinct - before.distinct, size_t(kCount));
  held.clear();
  cache.removeAllTextures();

  // Several thread counts, taken at once (the main thread decodes what no worker has started)
  // and after the workers are done.
  struct Case {
    int threads;
    bool waitFirst;
  };
  const char* sets[] = {"b", "a", "b", "a"};
  const Case cases[] = {{1, false}, {3, true}, {8, false}, {2, true}};
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE("threads " + std::to_string(cases[c].threads) + (cases[c].waitFirst ? ", after waiting" : ""));
    cache.stopPrefetching();
    cache.setPrefetchThreads(cases[c].threads);
    const std::vector<std::string> list = names(sets[c]);
    const TextureCache::DecodeStats s0 = cache.decodeStats();
    const size_t live0 = Texture2D::liveBytes(), count0 = Texture2D::liveCount(), cached0 = cache.count();
    cache.prefetch(list);
    if (cases[c].waitFirst) {
      cache.waitForPrefetchWorkers();
      EXPECT_EQ(cache.prefetchWaitingBytes(), aloneBytes);
    }
    // Nothing the trace or the budget sees has moved.
    EXPECT_EQ(Texture2D::liveBytes(), live0);
    EXPECT_EQ(Texture2D::liveCount(), count0);
    EXPECT_EQ(cache.count(), cached0);
    EXPECT_EQ(cache.reserveBytes(), 0u);
    EXPECT_EQ(cache.decodeStats().decodes, s0.decodes);
    const Loaded got = load(list, held);
    EXPECT_EQ(got.pixels, alone.pixels);
    EXPECT_EQ(got.sizes, alone.sizes);
    EXPECT_EQ(got.opaque, alone.opaque);
    EXPECT_EQ(got.blank, alone.blank);
    EXPECT_EQ(Texture2D::liveBytes() - live0, aloneBytes);
    EXPECT_EQ(cache.decodeStats().decodes - s0.decodes, size_t(kCount));
    if (cases[c].waitFirst) {
      EXPECT_EQ(cache.decodeStats().prefetched - s0.prefetched, size_t(kCount));
    }
    EXPECT_EQ(cache.prefetchPending(), 0u);
    EXPECT_EQ(cache.prefetchWaitingBytes(), 0u);
    held.clear();
    cache.removeAllTextures();
  }
}

TEST_F(TexturePrefetchTest, MissingAndCorruptNamesAreReportedByAddImageAsWithoutPrefetch) {
  TextureCache& cache = TextureCache::instance();
  const std::vector<std::string> list = {"a_0.png", "missing.png", "corrupt.png", "../outside.png", "a_1.png"};
  auto play = [&](bool prefetchFirst) {
    cache.removeAllTextures();
    harness_->clearTrace();
    CapturingLogSink::Scope capture;
    std::vector<std::string> before;
    if (prefetchFirst) {
      cache.prefetch(list);
      cache.waitForPrefetchWorkers();
      // The prefetch itself says nothing.
      EXPECT_TRUE(harness_->events().empty());
      EXPECT_TRUE(capture.sink->texts(platform::LogLevel::Warning).empty());
    }
    std::vector<bool> found;
    for (const std::string& n : list) found.push_back(cache.addImage(n) != nullptr);
    EXPECT_EQ(cache.prefetchPending(), 0u);
    return std::make_tuple(found, harness_->events(), capture.sink->texts(platform::LogLevel::Warning));
  };
  const auto without = play(false);
  const auto with = play(true);
  EXPECT_EQ(std::get<0>(with), (std::vector<bool>{true, false, false, false, true}));
  EXPECT_EQ(std::get<0>(with), std::get<0>(without));
  EXPECT_EQ(std::get<1>(with), std::get<1>(without));
  EXPECT_EQ(std::get<2>(with), std::get<2>(without));
  EXPECT_TRUE(harness_->traced("missing \"missing.png\""));
  EXPECT_EQ(std::get<2>(with).size(), 3u);  // missing, corrupt, refused name
}

TEST_F(TexturePrefetchTest, UntakenPicturesAreDroppedAtTheNextSceneSwitch) {
  TextureCache& cache = TextureCache::instance();
  harness_->run(Layer::create());
  cache.prefetch({"a_0.png", "a_1.png", "a_2.png"});
  Layer* next = Layer::create();
  next->addChild(Sprite::create("a_0.png"));
  cache.waitForPrefetchWorkers();
  EXPECT_EQ(cache.prefetchPending(), 2u);
  EXPECT_GT(cache.prefetchWaitingBytes(), 0u);
  const size_t prefetched = cache.decodeStats().prefetched;
  harness_->run(next);
  harness_->frames(1);
  EXPECT_EQ(cache.prefetchPending(), 0u);
  EXPECT_EQ(cache.prefetchWaitingBytes(), 0u);
  // Loaded later, it is decoded on use and counted once.
  const size_t decodes = cache.decodeStats().decodes;
  ASSERT_NE(cache.addImage("a_1.png"), nullptr);
  EXPECT_EQ(cache.decodeStats().decodes, decodes + 1);
  EXPECT_EQ(cache.decodeStats().prefetched, prefetched);
}

TEST_F(TexturePrefetchTest, NamesInUseOrInTheReserveAreNotPrefetched) {
  TextureCache& cache = TextureCache::instance();
  Layer* first = Layer::create();
  first->addChild(Sprite::create("a_0.png"));
  harness_->run(first);
  Layer* second = Layer::create();
  second->addChild(Sprite::create("a_1.png"));
  harness_->run(second);
  harness_->frames(1);
  ASSERT_EQ(cache.reserveCount(), 1u);  // a_0 was released into the reserve
  ASSERT_NE(cache.getTextureForKey("a_1.png"), nullptr);
  cache.prefetch({"a_0.png", "a_1.png", "a_1.png"});
  EXPECT_EQ(cache.prefetchPending(), 0u);
  const TextureCache::DecodeStats s = cache.decodeStats();
  ASSERT_NE(cache.addImage("a_0.png"), nullptr);
  EXPECT_EQ(cache.decodeStats().reserveHits, s.reserveHits + 1);
  EXPECT_EQ(cache.decodeStats().decodes, s.decodes);
  // A name listed twice is queued once.
  cache.prefetch({"a_2.png", "a_2.png"});
  EXPECT_EQ(cache.prefetchPending(), 1u);
}

TEST_F(TexturePrefetchTest, TheBoundHoldsWorkersBackAndAddImageStillGetsEveryPicture) {
  TextureCache& cache = TextureCache::instance();
  cache.setPrefetchThreads(2);
  cache.setPrefetchBound(1);  // one finished picture is enough to stop them
  const std::vector<std::string> list = names("a");
  cache.prefetch(list);
  cache.waitForPrefetchWorkers();
  // At most one picture per worker beyond the bound.
  const size_t largest = size_t(8 + 5 * (kCount - 1)) * size_t(40) * 4;
  EXPECT_LE(cache.prefetchWaitingBytes(), 2 * largest);
  EXPECT_GT(cache.prefetchWaitingBytes(), 0u);
  std::vector<RefPtr<Texture2D>> held;
  const size_t decodes = cache.decodeStats().decodes;
  load(list, held);
  EXPECT_EQ(held.size(), list.size());
  EXPECT_EQ(cache.decodeStats().decodes, decodes + list.size());
  EXPECT_EQ(cache.prefetchWaitingBytes(), 0u);
}

TEST_F(TexturePrefetchTest, APoolSizedByOneUsableCpuWorks) {
  cpu_set_t saved, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &saved)) ++first;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(usableCpuCount(), 1);
  TextureCache& cache = TextureCache::instance();
  cache.stopPrefetching();
  const std::vector<std::string> list = names("b");
  cache.prefetch(list);  // the pool is made now, on one CPU
  std::vector<RefPtr<Texture2D>> held;
  const size_t decodes = cache.decodeStats().decodes;
  load(list, held);
  EXPECT_EQ(cache.decodeStats().decodes, decodes + list.size());
  cache.stopPrefetching();
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

// A kit that wants every read on one thread: it records the threads that read it.
class OneThreadSource : public platform::AssetSource {
 public:
  explicit OneThreadSource(std::shared_ptr<platform::AssetSource> inner) : inner_(std::move(inner)) {}
  std::string describe() const override { return "one thread " + inner_->describe(); }
  bool exists(const std::string& name) const override {
    note();
    return inner_->exists(name);
  }
  bool read(const std::string& name, std::vector<uint8_t>& out, std::string* error) const override {
    note();
    return inner_->read(name, out, error);
  }
  std::unique_ptr<platform::AssetStream> open(const std::string& name, std::string* error) const override {
    note();
    return inner_->open(name, error);
  }
  std::set<std::thread::id> readers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return readers_;
  }

 private:
  void note() const {
    std::lock_guard<std::mutex> lock(mutex_);
    readers_.insert(std::this_thread::get_id());
  }
  std::shared_ptr<platform::AssetSource> inner_;
  mutable std::mutex mutex_;
  mutable std::set<std::thread::id> readers_;
};

TEST_F(TexturePrefetchTest, ASourceThatWantsOneThreadIsReadOnTheDrawingThreadOnly) {
  TextureCache& cache = TextureCache::instance();
  auto source = std::make_shared<OneThreadSource>(platform::openFolderAssets(fixtureDir_));
  FileUtils::instance().setAssetSource(source, fixtureDir_);
  cache.setPrefetchThreads(3);
  const std::vector<std::string> list = names("a");
  cache.prefetch(list);
  cache.waitForPrefetchWorkers();
  EXPECT_GT(cache.prefetchWaitingBytes(), 0u);  // decoded on the workers all the same
  std::vector<RefPtr<Texture2D>> held;
  const size_t prefetched = cache.decodeStats().prefetched;
  load(list, held);
  EXPECT_EQ(cache.decodeStats().prefetched, prefetched + list.size());
  EXPECT_EQ(source->readers(), std::set<std::thread::id>{std::this_thread::get_id()});
  FileUtils::instance().setAssetRoot(fixtureDir_);
}

TEST_F(TexturePrefetchTest, TheAuditNamesPicturesPrefetchedButUnusedAndLoadedButNotPrefetched) {
  TextureCache& cache = TextureCache::instance();
  cache.startPrefetchAudit();
  cache.prefetch({"a_0.png", "a_1.png", "missing.png", "a_2.png"});
  cache.addImage("a_1.png");
  cache.addImage("a_3.png");
  cache.addImage("missing.png");
  cache.addImage("a_0.png");
  cache.addImage("a_3.png");
  const TextureCache::PrefetchAudit audit = cache.finishPrefetchAudit();
  EXPECT_EQ(audit.unused, (std::vector<std::string>{"a_2.png"}));
  EXPECT_EQ(audit.notPrefetched, (std::vector<std::string>{"a_3.png"}));
}

}  // namespace
}  // namespace vexel::test
