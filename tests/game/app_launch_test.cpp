// Start-up through the start hook (both branches), the launch sequence in order, the stored
// language at launch, background and foreground.

#include <gtest/gtest.h>

#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "engine/director/notification_center.h"
#include "engine/scene/layer.h"
#include "engine/store/user_default.h"
#include "game/bridge/AndroidJNI_exports.h"
#include "game/start/GameApplication.h"
#include "tests/game/app_support.h"

using gametest::AppTest;

namespace {

// Calls the surface-created hook, directly or through its JNI export, and checks the outcome in
// the director, the global language and screen size, and the harness's recorded event lines. With
// no GL view in the director, the hook sets up the application and queues the splash. When a
// surface is created again, it keeps the application and running scene, posts the foreground event
// and calls the restore handler. The fixture brings back the first situation before each test by
// destroying the director.
int g_restores = 0;

class LaunchTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Has to exist before a launch, which starts this file as looping music.
    assets.write("main screen.mp3", gametest::wavBytes(2.0));
    // Zeroed so that the 768 x 1024 checked after a launch can only have been set by that launch.
    My_ScreenSize = vexel::Size(0, 0);  // process start
    // A host's first surface: the director has no GL view yet.
    vexel::Director::destroyInstance();
    // Cleared last, so that events from the set-up itself don't show up among the launch's.
    h().clearTrace();
    g_restores = 0;
  }
  void TearDown() override {
    // The application and the handler are global and would otherwise carry over into the next
    // test.
    destroyGameApplication();
    setSurfaceRestoreHandler(nullptr);
    AppTest::TearDown();
  }
  // Events up to the first scene switch: what the launch itself did.
  std::vector<std::string> launchEvents() const {
    std::vector<std::string> out;
    for (const auto& e : harness_->events()) {
      // rfind with position 0 can match only at the start, so this is a prefix test. With no scene
      // line recorded yet, the whole list is returned.
      if (e.rfind("scene ", 0) == 0) break;
      out.push_back(e);
    }
    return out;
  }
};

TEST_F(LaunchTest, FirstSurfaceRunsTheLaunchSequenceInOrder) {
  vexel::Application::setCurrentLanguageCode("fr");
  // Called as a plain function, with null where a Java VM would pass its environment and the
  // class. The size differs from the design size, so the frame size and window size checks below
  // can't be satisfied by the same value.
  Java_org_vexel_lib_VexelRenderer_nativeInit(nullptr, nullptr, 1080, 1920);

  ASSERT_NE(GameApplication::getInstance(), nullptr);
  vexel::Director* d = vexel::Director::getInstance();
  EXPECT_TRUE(d->hasOpenGLView());
  EXPECT_EQ(d->getOpenGLView()->getFrameSize(), vexel::Size(1080, 1920));
  EXPECT_EQ(d->getWinSize(), vexel::Size(768, 1024)) << "the design size whatever the surface";
  EXPECT_EQ(My_ScreenSize, vexel::Size(768, 1024));
  EXPECT_FLOAT_EQ(POSX(), 1.0f);
  EXPECT_FLOAT_EQ(POSY(), 1.0f);
  EXPECT_FALSE(d->isDisplayStats());
  EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60.0);
  EXPECT_EQ(LanguageID, 19);

  // The order matters as well as the content. The Java call carries the language id as text, the
  // same 19 that "fr" gave above, and the launch goes on although the call ends in "missing".
  const std::vector<std::string> expected = {
      "music play \"main screen.mp3\" loop",
      "music volume 0.5",
      "java com/norvane/velmora/velmora.call_multilang (Ljava/lang/String;)V \"19\" -> missing",
  };
  // Then the splash scene is built (its own requests follow), and nothing else.
  const std::vector<std::string> launched = launchEvents();
  // At least, not exactly, since the splash adds its own lines; the ASSERT also keeps the iterator
  // range below within the vector.
  ASSERT_GE(launched.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(launched.begin(), launched.begin() + long(expected.size())), expected);
  // The scene is only queued here. The switch, and its trace line, come with the first frame.
  ASSERT_NE(d->getNextScene(), nullptr) << "the splash is queued as the first scene";
  EXPECT_EQ(d->getNextScene()->contentName(), "SplashActivity");
  h().frames(1);
  EXPECT_TRUE(h().traced("scene SplashActivity"));
}

TEST_F(LaunchTest, StoredChoiceDecidesTheLanguageAtLaunch) {
  auto* store = vexel::UserDefault::getInstance();
  store->setBoolForKey("IsLocalAppLanguage", true);
  store->setIntegerForKey("MyMultiLanguageID", 54);
  // The choice must be in the file before the instance is destroyed. The device language is set to
  // a different one, so 54 can only come from the store.
  store->flush();
  vexel::UserDefault::destroyInstance();  // a new process reads the file
  vexel::Application::setCurrentLanguageCode("de");
  h().clearTrace();
  velmoraSurfaceCreated(768, 1024);
  EXPECT_EQ(LanguageID, 54);
  EXPECT_TRUE(h().traced("java com/norvane/velmora/velmora.call_multilang (Ljava/lang/String;)V \"54\" -> missing"));
}

TEST_F(LaunchTest, RecreatedSurfaceKeepsTheSceneAndRestoresGLState) {
  velmoraSurfaceCreated(768, 1024);
  // Lets the splash become the running scene, so that nothing is queued when the surface is
  // created again and a null next scene really means no new splash.
  h().frames(2);
  GameApplication* app = GameApplication::getInstance();
  vexel::Scene* running = vexel::Director::getInstance()->getRunningScene();
  int notified = 0;
  // The callback refers to the local counter, so it must be removed before the test returns;
  // `this` is the key for that. The checks in between are EXPECTs, which don't return early, so
  // the removal is reached.
  vexel::NotificationCenter::getInstance().addObserver(this, "event_come_to_foreground", [&](vexel::Ref* obj) {
    ++notified;
    EXPECT_EQ(obj, nullptr);
  });
  setSurfaceRestoreHandler([] { ++g_restores; });
  h().clearTrace();
  Java_org_vexel_lib_VexelRenderer_nativeInit(nullptr, nullptr, 768, 1024);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(g_restores, 1);
  EXPECT_EQ(GameApplication::getInstance(), app) << "no second application";
  EXPECT_EQ(vexel::Director::getInstance()->getRunningScene(), running);
  EXPECT_EQ(vexel::Director::getInstance()->getNextScene(), nullptr) << "no new splash";
  EXPECT_TRUE(eventsOf("music").empty()) << "the music is not started again";
  vexel::NotificationCenter::getInstance().removeAllObservers(this);
}

TEST_F(LaunchTest, GarbageSurfaceSizeKeepsAUsableView) {
  // Zero and negative sizes must both be survived. The frame only has to be positive, with no
  // particular size promised, while the design size stays as it is.
  velmoraSurfaceCreated(0, -5);
  const vexel::Size frame = vexel::Director::getInstance()->getOpenGLView()->getFrameSize();
  EXPECT_GT(frame.width, 0);
  EXPECT_GT(frame.height, 0);
  EXPECT_EQ(vexel::Director::getInstance()->getWinSize(), vexel::Size(768, 1024));
}

TEST_F(LaunchTest, BackgroundPausesAndForegroundResumesTheSameScreen) {
  velmoraSurfaceCreated(768, 1024);
  h().frames(3);
  GameApplication* app = GameApplication::getInstance();
  vexel::Director* d = vexel::Director::getInstance();
  vexel::Scene* running = d->getRunningScene();
  h().clearTrace();
  app->applicationDidEnterBackground();
  EXPECT_FALSE(d->isAnimating());
  // The main loop is called by hand while paused and must not count a frame. After the resume one
  // call adds exactly one, with no catching up.
  const auto frame = d->getFrameCount();
  d->mainLoop();
  EXPECT_EQ(d->getFrameCount(), frame) << "no frames in the background";
  app->applicationWillEnterForeground();
  EXPECT_TRUE(d->isAnimating());
  d->mainLoop();
  EXPECT_EQ(d->getFrameCount(), frame + 1);
  EXPECT_EQ(d->getRunningScene(), running);
  // Music comes before effects both ways. A restart would show as an extra "music play" line and
  // fail the comparison.
  const std::vector<std::string> expected = {"music pause", "effects pause", "music resume", "effects resume"};
  std::vector<std::string> audio;
  for (const auto& e : h().events())
    if (e.rfind("music", 0) == 0 || e.rfind("effects", 0) == 0) audio.push_back(e);
  EXPECT_EQ(audio, expected);
  EXPECT_TRUE(vexel::AudioEngine::getInstance()->getMusicInfo().playing) << "resumed, not restarted";
}

}  // namespace
