// The PNG writer's bytes depend on the picture and the options only: not on how many threads
// compress the strips, nor on the CPUs the process may use. Photos and script shots must come
// out byte for byte the same on every machine.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <vector>

#include "engine/base/cpu.h"
#include "engine/render/image_io.h"
#include "tests/render/render_fixture.h"

namespace vexel::test {
namespace {

// Gradients with noise: compresses to something between flat and random, like real art.
Image busyPicture(int w, int h) {
  uint32_t state = 12345;
  return makeImage(w, h, [&](int x, int y) {
    state = state * 1664525u + 1013904223u;
    const uint8_t noise = uint8_t(state >> 28);
    return Color4B{uint8_t(x / 3 + noise), uint8_t(y / 4), uint8_t((x ^ y) & 0xf0), uint8_t(200 + (noise & 7))};
  });
}

std::vector<uint8_t> encode(const Image& img, PNGWriteOptions options) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(encodePNG(img, bytes, options));
  return bytes;
}

// Restricts the calling thread (and the threads it starts) to the first `count` CPUs of its
// current mask; the old mask comes back when the guard goes.
class PinnedToCpus {
 public:
  explicit PinnedToCpus(int count) {
    CPU_ZERO(&old_);
    pinned_ = pthread_getaffinity_np(pthread_self(), sizeof old_, &old_) == 0;
    if (!pinned_) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
      if (CPU_ISSET(cpu, &old_)) {
        CPU_SET(cpu, &set);
        ++taken;
      }
    pinned_ = pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
  }
  ~PinnedToCpus() {
    if (pinned_) pthread_setaffinity_np(pthread_self(), sizeof old_, &old_);
  }
  bool pinned() const { return pinned_; }

 private:
  cpu_set_t old_;
  bool pinned_ = false;
};

TEST(PNGStripLayout, BytesAreTheSameForEveryThreadCountAndAffinity) {
  struct Case {
    int w, h;
    bool alpha;
    int strips;
  };
  // The photo / shot size in both colour types, an uneven size, and explicit layouts.
  const Case cases[] = {{768, 1024, true, 0}, {768, 1024, false, 0}, {700, 600, true, 0},
                        {700, 600, true, 3},  {333, 997, true, 5},   {768, 1024, true, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " alpha " << c.alpha << " strips " << c.strips);
    const Image img = busyPicture(c.w, c.h);
    const std::vector<uint8_t> reference = encode(img, {4, PNGFilter::Up, c.alpha, c.strips, 1});
    for (int threads : {2, 3, 4, 8, 15, 0})
      EXPECT_EQ(encode(img, {4, PNGFilter::Up, c.alpha, c.strips, threads}), reference) << threads << " threads";
    for (int cpus : {1, 2, 4}) {
      PinnedToCpus pin(cpus);
      ASSERT_TRUE(pin.pinned());
      EXPECT_EQ(encode(img, {4, PNGFilter::Up, c.alpha, c.strips, 0}), reference) << "pinned to " << cpus << " CPUs";
    }
    Image back;
    std::string error;
    ASSERT_TRUE(decodePNGStraight(reference.data(), reference.size(), back, &error)) << error;
    Image expected = img;
    if (!c.alpha)
      for (size_t i = 3; i < expected.rgba.size(); i += 4) expected.rgba[i] = 255;
    EXPECT_EQ(compareImages(expected, back).maxDiff, 0);
  }
}

TEST(PNGStripLayout, DefaultLayoutIsEightStripsAndSmallPicturesGoInOnePiece) {
  // A 768x1024 picture in eight strips: the layout every saved shot and photo has used.
  const Image big = busyPicture(768, 1024);
  const std::vector<uint8_t> byDefault = encode(big, {});
  EXPECT_EQ(byDefault, encode(big, {4, PNGFilter::Up, true, 8, 2}));
  EXPECT_NE(byDefault, encode(big, {4, PNGFilter::Up, true, 7, 2}));
  EXPECT_NE(byDefault, encode(big, {4, PNGFilter::Up, true, 1, 2}));
  // Under 256 KB of rows there is no second strip: one piece, whatever was asked.
  const Image small = busyPicture(200, 300);
  const std::vector<uint8_t> onePiece = encode(small, {4, PNGFilter::Up, true, 1, 1});
  EXPECT_EQ(encode(small, {}), onePiece);
  EXPECT_EQ(encode(small, {4, PNGFilter::Up, true, 8, 8}), onePiece);
}

TEST(UsableCpuCount, FollowsTheAffinityMask) {
  const int all = usableCpuCount();
  EXPECT_GE(all, 1);
  for (int cpus : {1, 2}) {
    if (cpus > all) continue;
    PinnedToCpus pin(cpus);
    ASSERT_TRUE(pin.pinned());
    EXPECT_EQ(usableCpuCount(), cpus);
  }
  EXPECT_EQ(usableCpuCount(), all);
}

}  // namespace
}  // namespace vexel::test
