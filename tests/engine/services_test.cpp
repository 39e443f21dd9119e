// Small core services: the seeded random source, notifications, the drawing-thread queue, the
// trace file's flushing per frame.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/thread_queue.h"
#include "engine/director/notification_center.h"
#include "engine/scene/layer.h"
#include "tests/support/harness.h"
#include "tests/support/temp_dir.h"

using namespace vexel;

TEST(RandomSource, TheSameSeedGivesTheSameNumbers) {
  seedRandom(42);
  std::vector<uint32_t> a, b;
  for (int i = 0; i < 8; ++i) a.push_back(random32());
  seedRandom(42);
  for (int i = 0; i < 8; ++i) b.push_back(random32());
  EXPECT_EQ(a, b);
  seedRandom(43);
  EXPECT_NE(random32(), a[0]);
}

TEST(RandomSource, Random31IsTheTop31BitsOfRandom32) {
  seedRandom(7);
  std::vector<uint32_t> raw;
  for (int i = 0; i < 1000; ++i) raw.push_back(random32());
  seedRandom(7);
  bool low = false, high = false;
  for (uint32_t r : raw) {
    const long v = random31();
    ASSERT_EQ(v, long(r >> 1));
    ASSERT_LT(v, 1L << 31);
    (v < (1L << 30) ? low : high) = true;
  }
  EXPECT_TRUE(low && high) << "both halves of 0 .. 2^31 - 1 occur";
}

// Raw numbers onto floats: exact values at the edges, including the rounding of the conversion
// (ties to even) and the clamp below 1.
TEST(RandomSource, RawNumbersMapOntoFloatsExactly) {
  struct Case {
    uint32_t raw;
    float unit, signedUnit;
  };
  const float belowOne = 0x1.fffffep-1f;
  const Case cases[] = {
      {0u, 0.0f, -1.0f},
      {1u, 0x1p-32f, -1.0f + 0x1p-31f},
      {0x40000000u, 0.25f, -0.5f},
      {0x80000000u, 0.5f, 0.0f},
      {0x00FFFFFFu, 16777215.0f * 0x1p-32f, 16777215.0f * 0x1p-31f - 1.0f},
      {0x01000001u, 0x1p-8f, 0x1p-7f - 1.0f},    // 2^24 + 1 rounds to 2^24
      {0xFFFFFF00u, belowOne, 1.0f - 0x1p-23f},  // exactly representable
      {0xFFFFFF7Fu, belowOne, 1.0f - 0x1p-23f},  // rounds down
      {0xFFFFFF80u, belowOne, 1.0f - 0x1p-23f},  // a tie rounds up to 1: clamped
      {0xFFFFFFFFu, belowOne, 1.0f - 0x1p-23f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unitFloat(c.raw), c.unit) << std::hex << c.raw;
    EXPECT_EQ(signedUnitFloat(c.raw), c.signedUnit) << std::hex << c.raw;
  }
}

#if defined(__GLIBCXX__)
// With libstdc++ the mapping gives exactly what uniform_real_distribution<float> gave before
// (so seeded particle pictures did not change); other standard libraries may differ there.
TEST(RandomSource, SignedUnitFloatMatchesLibstdcxxUniformReal) {
  std::mt19937 a(12345), b(12345);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(signedUnitFloat(uint32_t(a())), dist(b)) << "draw " << i;
}
#endif

TEST(Notifications, PostReachesObserversUntilRemoved) {
  vexel::test::Harness h;
  int seen = 0;
  int owner;
  NotificationCenter::getInstance().addObserver(&owner, "event_come_to_foreground", [&](Ref*) { ++seen; });
  NotificationCenter::getInstance().postNotification("event_come_to_foreground");
  NotificationCenter::getInstance().postNotification("something_else");
  NotificationCenter::getInstance().removeAllObservers(&owner);
  NotificationCenter::getInstance().postNotification("event_come_to_foreground");
  EXPECT_EQ(seen, 1);
}

TEST(DrawThreadQueue, WorkFromOtherThreadsRunsOnTheNextFrameInOrder) {
  vexel::test::Harness h;
  h.run(Scene::create());
  std::vector<int> order;
  std::thread t([&] {
    for (int i = 0; i < 100; ++i) DrawThreadQueue::instance().post([&order, i] { order.push_back(i); });
  });
  t.join();
  EXPECT_TRUE(order.empty());
  h.frames(1);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[size_t(i)], i);
}

namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<no file>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(TraceFile, ALiveTraceHoldsEveryFinishedFrameAndOthersWaitForTheClose) {
  // A window session's trace (live) has each frame's lines at the end of that frame, written
  // once; a script run's (not live) appears only when closed. The content is the same.
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live ? "live" : "not live");
    test::TempDir dir;
    const std::string path = dir.file("trace.txt");
    {
      test::Harness h;
      std::string why;
      ASSERT_TRUE(Trace::instance().open(path, &why, live)) << why;
      h.frames(1);  // 0.017: nothing written
      EXPECT_EQ(fileText(path), "<no file>");
      Trace::instance().event("log", "\"between frames\"");  // a touch handler, before frame 2
      EXPECT_EQ(fileText(path), "<no file>") << "not per line";
      h.frames(1);
      const std::string first = "0.017 log \"between frames\"\n";
      EXPECT_EQ(fileText(path), live ? first : "<no file>");
      Trace::instance().event("log", "\"second\"");
      h.frames(2);
      const std::string both = first + "0.033 log \"second\"\n";
      EXPECT_EQ(fileText(path), live ? both : "<no file>");
      ASSERT_TRUE(Trace::instance().close(&why)) << why;
      EXPECT_EQ(fileText(path), both);
    }
  }
}
