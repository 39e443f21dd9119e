// Small core services: the seeded random source, notifications, the drawing-thread queue.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/base/random.h"
#include "engine/base/thread_queue.h"
#include "engine/director/director.h"
#include "tests/support/harness.h"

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
  for (int i = 0; i < 1000; ++i) EXPECT_GE(random31(), 0);
}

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
