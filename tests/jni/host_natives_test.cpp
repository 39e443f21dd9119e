// The cross-thread path of a Java host without a JVM (so ThreadSanitizer sees all of it): host
// threads queue input for the drawing thread and post work to it, the drawing thread runs the
// queued input through the engine's exported host natives and renders frames with
// nativeRender. Everything arrives exactly once, in order per thread, on the drawing thread.

#include <gtest/gtest.h>
#include <jni.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/thread_queue.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/scene/layer.h"
#include "tests/support/harness.h"

extern "C" {
void Java_org_vexel_lib_VexelRenderer_nativeRender(JNIEnv*, jclass);
void Java_org_vexel_lib_VexelRenderer_nativeTouchesBegin(JNIEnv*, jclass, jint, jfloat, jfloat);
void Java_org_vexel_lib_VexelRenderer_nativeTouchesEnd(JNIEnv*, jclass, jint, jfloat, jfloat);
void Java_org_vexel_lib_VexelRenderer_nativeTouchesMove(JNIEnv*, jclass, jintArray, jfloatArray, jfloatArray);
jboolean Java_org_vexel_lib_VexelRenderer_nativeKeyBack(JNIEnv*, jclass);
void Java_org_vexel_lib_VexelRenderer_nativeOnPause(JNIEnv*, jclass);
void Java_org_vexel_lib_VexelRenderer_nativeOnResume(JNIEnv*, jclass);
}

namespace {

// Only touched on the drawing thread: no synchronisation, so TSan reports any other access.
struct DrawThreadState {
  int began = 0, ended = 0, back = 0, pauses = 0, resumes = 0;
  std::vector<int> next;
  int outOfOrder = 0;
  long long delivered = 0;
} g_state;

class CountingLayer : public vexel::Layer {
 public:
  static CountingLayer* create() {
    auto* l = new CountingLayer();
    l->init();
    l->setTouchEnabled(true);
    l->setKeypadEnabled(true);
    l->autorelease();
    return l;
  }
  void onTouchesBegan(const vexel::TouchList& t, vexel::Event*) override { g_state.began += int(t.size()); }
  void onTouchesEnded(const vexel::TouchList& t, vexel::Event*) override { g_state.ended += int(t.size()); }
  void keyBackClicked() override { ++g_state.back; }
};

class CountingApp : public vexel::Application {
 public:
  bool applicationDidFinishLaunching() override { return true; }
  void applicationDidEnterBackground() override {
    ++g_state.pauses;
    vexel::Director::getInstance()->stopAnimation();
  }
  void applicationWillEnterForeground() override {
    ++g_state.resumes;
    vexel::Director::getInstance()->startAnimation();
  }
};

// What the Java renderer does with its event queue.
class EventQueue {
 public:
  void push(std::function<void()> f) {
    std::lock_guard<std::mutex> lock(m_);
    q_.push_back(std::move(f));
  }
  void runAll() {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard<std::mutex> lock(m_);
      batch.swap(q_);
    }
    for (auto& f : batch) f();
  }

 private:
  std::mutex m_;
  std::deque<std::function<void()>> q_;
};

TEST(HostNatives, HostThreadsFeedTheDrawingThread) {
  vexel::test::Harness harness;
  CountingApp app;
  auto* scene = vexel::Scene::create();
  scene->addChild(CountingLayer::create());
  harness.run(scene);

  constexpr int kThreads = 8;
  constexpr int kPosts = 5000;
  g_state = DrawThreadState{};
  g_state.next.assign(kThreads, 0);
  EventQueue events;
  std::atomic<int> workersLeft{kThreads};
  const std::thread::id* drawId = nullptr;
  std::thread::id drawThreadId;

  std::thread draw([&] {
    drawThreadId = std::this_thread::get_id();
    drawId = &drawThreadId;
    while (workersLeft.load() > 0 || vexel::DrawThreadQueue::instance().pending() > 0) {
      events.runAll();
      Java_org_vexel_lib_VexelRenderer_nativeRender(nullptr, nullptr);
    }
    events.runAll();
    Java_org_vexel_lib_VexelRenderer_nativeRender(nullptr, nullptr);
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) {
        vexel::DrawThreadQueue::instance().post([t, i] {
          if (g_state.next[size_t(t)] != i) ++g_state.outOfOrder;
          g_state.next[size_t(t)] = i + 1;
          ++g_state.delivered;
        });
        if (i % 100 == 0) {
          events.push([t] { Java_org_vexel_lib_VexelRenderer_nativeTouchesBegin(nullptr, nullptr, t, 5.f * t, 9.f); });
          events.push([t] { Java_org_vexel_lib_VexelRenderer_nativeTouchesEnd(nullptr, nullptr, t, 5.f * t, 9.f); });
        }
        if (i % 1000 == 0) events.push([] { Java_org_vexel_lib_VexelRenderer_nativeKeyBack(nullptr, nullptr); });
        if (i % 2500 == 0) {
          events.push([] { Java_org_vexel_lib_VexelRenderer_nativeOnPause(nullptr, nullptr); });
          events.push([] { Java_org_vexel_lib_VexelRenderer_nativeOnResume(nullptr, nullptr); });
        }
      }
      --workersLeft;
    });
  }
  for (auto& w : workers) w.join();
  draw.join();
  ASSERT_NE(drawId, nullptr);

  EXPECT_EQ(g_state.delivered, (long long)kThreads * kPosts);
  EXPECT_EQ(g_state.outOfOrder, 0);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(g_state.next[size_t(t)], kPosts);
  EXPECT_EQ(g_state.began, kThreads * kPosts / 100);
  EXPECT_EQ(g_state.ended, kThreads * kPosts / 100);
  EXPECT_EQ(g_state.back, kThreads * kPosts / 1000);
  EXPECT_EQ(g_state.pauses, kThreads * 2);
  EXPECT_EQ(g_state.resumes, kThreads * 2);
  EXPECT_TRUE(vexel::Director::getInstance()->isAnimating());
}

TEST(HostNatives, GarbageFromTheHostIsIgnored) {
  vexel::test::Harness harness;
  // No arrays (and no VM to read them with): nothing is dispatched, nothing crashes.
  Java_org_vexel_lib_VexelRenderer_nativeTouchesMove(nullptr, nullptr, nullptr, nullptr, nullptr);
  // Lifecycle before any application exists: a warning, no crash.
  ASSERT_EQ(vexel::Application::getInstance(), nullptr);
  Java_org_vexel_lib_VexelRenderer_nativeOnPause(nullptr, nullptr);
  Java_org_vexel_lib_VexelRenderer_nativeOnResume(nullptr, nullptr);
  EXPECT_TRUE(vexel::Director::getInstance()->isAnimating());
}

}  // namespace
