// The host's callbacks: the banner text rule, the advertisement callbacks (message box and
// store write on the drawing thread), the share callback, and all of them called from other
// threads while frames run.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/base/thread_queue.h"
#include "engine/store/user_default.h"
#include "game/app/SceneLayer.h"
#include "game/bridge/AndroidJNI.h"
#include "game/bridge/AndroidJNI_exports.h"
#include "game/bridge/demoClass.h"
#include "tests/game/app_support.h"

using gametest::AppTest;

namespace {

// Each row holds the text, the number expected and whether a limit changed it. Leading white space
// is skipped, one sign may follow, and reading stops at the first character that is not a digit,
// so "-3.9" gives -3 and "1e5" gives 1. Results stay within -101..99, which keeps the scale n + 1
// within -100..100.
TEST(BannerText, ParsesLikeADecimalIntegerSaturatedAndClamped) {
  const struct {
    const char* text;
    int n;
    bool clamped;
  } cases[] = {
      {"89", 89, false},
      {"-91", -91, false},
      {"99", 99, false},
      {"0", 0, false},
      {"", 0, false},
      {"abc", 0, false},
      {"  42xyz", 42, false},
      {"\t\n+5", 5, false},
      {"-3.9", -3, false},
      {"- 5", 0, false},
      {"0x10", 0, false},
      {"1e5", 1, false},
      {"100", 99, true},
      {"150", 99, true},
      {"-101", -101, false},
      {"-102", -101, true},
      {"-1", 0, true},  // would be a scale of 0: the screen would vanish
      {"99999999999999999999999999999999", 99, true},
      {"-99999999999999999999999999999999", -101, true},
      {"2147483648", 99, true},
      {"-2147483649", -101, true},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so a call that never writes the flag fails the
    // check.
    bool clamped = !c.clamped;
    EXPECT_EQ(parseBannerValue(c.text, &clamped), c.n) << "\"" << c.text << "\"";
    EXPECT_EQ(clamped, c.clamped) << "\"" << c.text << "\"";
  }
  // Null reads as 0, and the flag pointer may be left out.
  EXPECT_EQ(parseBannerValue(nullptr), 0);
}

class CallbackTest : public AppTest {};

// The scale is the parsed number plus one, while the log shows the number before the addition:
// "-500" is limited to -101, logged as -101 and published as -100.
TEST_F(CallbackTest, BannerTextPublishesScaleThenFlagAndLogs) {
  const struct {
    const char* text;
    float scale;
    const char* logLine;
  } cases[] = {
      {"89", 90, "log \"89 View Scale\""},       {"-91", -90, "log \"-91 View Scale\""},
      {"99", 100, "log \"99 View Scale\""},      {"", 1, "log \"0 View Scale\""},
      {"x", 1, "log \"0 View Scale\""},          {"12345678901234567890", 100, "log \"99 View Scale\""},
      {"-500", -100, "log \"-101 View Scale\""},
  };
  for (const auto& c : cases) {
    // Flag and trace are cleared for each row, since the rows for "" and "x" expect the same scale
    // and log line and could otherwise pass on what an earlier row left behind.
    IsScaleWithAnimation = false;
    h().clearTrace();
    velmora_banner_text(c.text);
    EXPECT_FLOAT_EQ(ScalePixels.load(), c.scale) << c.text;
    EXPECT_TRUE(IsScaleWithAnimation.load()) << c.text;
    EXPECT_TRUE(h().traced(c.logLine)) << c.text;
  }
}

TEST_F(CallbackTest, AdCallbacksShowTheBoxEveryTimeAndStoreOnTheDrawingThread) {
  h().run(vexel::Layer::create());
  velmora_ad_ready();
  EXPECT_FALSE(vexel::UserDefault::getInstance()->hasKey("isAdColonyAdAvailable")) << "not before the next frame";
  h().frames(1);
  EXPECT_TRUE(demoClass::isAdcolonyAdAvailable());
  velmora_ad_ready();  // same value again: the box shows again
  // Both calls wait for the same frame, which handles them in call order, so the flag ends as
  // false.
  velmora_ad_shown();
  h().frames(1);
  EXPECT_FALSE(demoClass::isAdcolonyAdAvailable());
  std::vector<std::string> expected = {
      "msgbox \"AdColony ad Available\" \"AdColony ad Available\"",
      "store bool isAdColonyAdAvailable=true",
      "store flush",
      "msgbox \"AdColony ad Available\" \"AdColony ad Available\"",
      "store bool isAdColonyAdAvailable=true",
      "store flush",
      "msgbox \"AdColony Video Compelte\" \"AdColony Video Compelte\"",
      "store bool isAdColonyAdAvailable=false",
      "store flush",
  };
  // Only message box and store entries are kept, because the exact comparison below would fail on
  // any other trace line.
  std::vector<std::string> got;
  for (const auto& e : h().events())
    if (e.rfind("msgbox", 0) == 0 || e.rfind("store", 0) == 0) got.push_back(e);
  EXPECT_EQ(got, expected);

  // The flag survives a restart: it is in the store file.
  vexel::UserDefault::destroyInstance();
  // The last value stored was false, so the true read at the end has to come from this write,
  // reloaded after the instance is destroyed again.
  velmora_ad_ready();
  h().frames(1);
  vexel::UserDefault::destroyInstance();
  EXPECT_TRUE(demoClass::isAdcolonyAdAvailable());
}

TEST_F(CallbackTest, ShareCallbackOnlyLogs) {
  velmora_share_done();
  // Compares the whole trace with no frame run, so the log must be written inside the call and
  // nothing else may happen.
  EXPECT_EQ(h().events(), std::vector<std::string>{"log \"Sharing Done\""});
}

TEST_F(CallbackTest, LibraryLoadReportsJni14) {
  // 0x10004 is JNI version 1.4, with major 1 in the upper 16 bits and minor 4 in the lower.
  EXPECT_EQ(JNI_OnLoad(nullptr, nullptr), 0x10004);
  EXPECT_EQ(vexel::JniHelper::getJavaVM(), nullptr);
}

TEST_F(CallbackTest, JniWrappersForwardWithoutAJavaVM) {
  // No VM: the wrappers must not need one (a null string is read as an empty text).
  Java_com_tallowmere_vexel_jni_AndroidJNI_ScaleMyView(nullptr, nullptr, nullptr);
  EXPECT_FLOAT_EQ(ScalePixels.load(), 1.0f);
  Java_com_tallowmere_vexel_jni_AndroidJNI_saveShareCallback(nullptr, nullptr);
  EXPECT_TRUE(h().traced("log \"Sharing Done\""));
  Java_com_tallowmere_vexel_jni_AndroidJNI_isAdColonyAdAvailable(nullptr, nullptr);
  Java_com_tallowmere_vexel_jni_AndroidJNI_AdColonyVideoShown(nullptr, nullptr);
  // No frame has run, so just the two ad calls are queued; the banner and share wrappers finish
  // their work at once.
  EXPECT_EQ(vexel::DrawThreadQueue::instance().pending(), 2u);
}

// A layer that checks, every frame, that a taken banner value is one some writer published.
class BannerWatcher : public SceneLayer<BannerWatcher> {
 public:
  bool init() override {
    if (!GameLayer::init()) return false;
    // Without this update() would not run each frame, and taken would stay 0.
    scheduleUpdate();
    return true;
  }
  void update(float) override {
    float v = 0;
    if (takeBannerScale(&v)) {
      ++taken;
      // The writers of the test publish values whose magnitude is 11..60.
      const float m = v < 0 ? -v : v;
      // The range test is negated so that a NaN, which fails both comparisons, also counts as bad.
      if (!(m >= 11 && m <= 60)) ++bad;
    }
  }
  int taken = 0;
  int bad = 0;

 protected:
  friend class SceneLayer<BannerWatcher>;
  BannerWatcher() = default;
};

TEST_F(CallbackTest, CallbacksFromOtherThreadsWhileFramesRun) {
  BannerWatcher* watcher = BannerWatcher::create();
  h().run(watcher);
  // Holds the threads in a spin until all are created, so that their calls overlap.
  std::atomic<bool> go{false};
  std::atomic<int> done{0};
  constexpr int kThreads = 4, kCalls = 500, kAdCalls = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kCalls; ++i) {
        // n runs over 10..59. Even threads send n and odd ones -(n + 2), so adding one gives a
        // magnitude of n + 1 either way: t = 1, i = 0 makes n = 11, text "-13" and scale -12.
        const int n = 10 + (i + t) % 50;
        const std::string text = (t % 2 ? "-" : "") + std::to_string(t % 2 ? n + 2 : n);
        velmora_banner_text(text.c_str());  // |n + 1| in 11..60
        // Even i reports an ad ready and odd i an ad shown, 25 of each per thread.
        if (i < kAdCalls) (i % 2 ? velmora_ad_shown : velmora_ad_ready)();
        if (i % 100 == 0) velmora_share_done();
      }
      ++done;
    });
  }
  go = true;
  int frames = 0;
  while (done < kThreads) {
    h().frames(1);
    ++frames;
  }
  for (auto& th : threads) th.join();
  // Handles whatever arrived after the loop's last frame; the threads are joined, so nothing new
  // can come in.
  h().frames(2);
  // The exact number is unpredictable, because a new banner value overwrites one that no frame has
  // taken yet.
  EXPECT_GT(watcher->taken, 0);
  EXPECT_EQ(watcher->bad, 0);
  EXPECT_FALSE(IsScaleWithAnimation.load()) << "the last value was taken";
  // Ad calls are queued and not merged, so every one must show its box: 4 * 50 / 2 = 100 of each
  // kind.
  EXPECT_EQ(countOf("msgbox \"AdColony ad Available\" \"AdColony ad Available\""), kThreads * kAdCalls / 2);
  EXPECT_EQ(countOf("msgbox \"AdColony Video Compelte\" \"AdColony Video Compelte\""), kThreads * kAdCalls / 2);
  EXPECT_EQ(countOf("log \"Sharing Done\""), kThreads * (kCalls / 100));
  EXPECT_EQ(vexel::DrawThreadQueue::instance().pending(), 0u);
  (void)frames;
}

}  // namespace
