// The engine context: every service made during a run is destroyed by stop(), in an order in
// which a scene leaving the stage can still use the sound and the store, and the process-wide
// registries are put back. Two runs in one process (the ASan build checks that nothing leaks).

#include "engine/director/engine_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/director/application.h"
#include "engine/director/clock.h"
#include "engine/director/director.h"
#include "engine/network/http_client.h"
#include "engine/platform/message_box.h"
#include "engine/platform/platform.h"
#include "engine/scene/layer.h"
#include "engine/scene/node.h"
#include "engine/store/user_default.h"
#include "engine/texture/texture.h"
#include "tests/services/test_files.h"
#include "tests/support/log_sink.h"

namespace vexel {
namespace {

// A layer that, as the game's screens do, stops its sounds and saves a setting when it leaves.
class LeavingLayer : public Layer {
 public:
  static LeavingLayer* create() {
    auto* l = new LeavingLayer();
    l->init();
    l->autorelease();
    return l;
  }
  void onExit() override {
    sawAudioPlaying = AudioEngine::getInstance()->getPlayingEffectCount();
    UserDefault::getInstance()->setIntegerForKey("exits", UserDefault::getInstance()->getIntegerForKey("exits") + 1);
    Layer::onExit();
  }
  static inline std::size_t sawAudioPlaying = 0;
};

TEST(EngineContextTest, TwoRunsInOneProcessEachStartFreshAndLeaveNothingBehind) {
  test::TempDir dir;
  test::writeToneWav(dir.file("loop.wav"), 0.25);
  const std::size_t nodesBefore = Node::liveNodes();
  const std::size_t texturesBefore = Texture2D::liveCount();
  const platform::Backends backendsBefore = platform::backends();
  const std::string languageBefore = Application::getCurrentLanguageCode();
  int listenerCalls = 0;
  int boxes = 0;

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    EngineContext engine;
    ASSERT_TRUE(engine.running());
    FileUtils::instance().setAssetRoot(dir.path());
    FileUtils::instance().setWritablePath(dir.path());
    Director* d = Director::getInstance();
    d->setClock(std::make_unique<FixedClock>(1.0 / 60.0));
    // What the previous run left playing or queued is gone.
    EXPECT_EQ(AudioEngine::getInstance()->getPlayingEffectCount(), 0u);
    EXPECT_EQ(HttpClient::requestsInFlight(), 0u);
    EXPECT_EQ(d->getRunningScene(), nullptr);
    // The store was written when the last run stopped: each run's scene left once.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("exits"), run - 1);

    Scene* scene = Scene::create();
    scene->addChild(LeavingLayer::create());
    d->runWithScene(scene);
    d->drawFrame(1.0 / 60.0);
    ASSERT_NE(AudioEngine::getInstance()->playEffect("loop.wav", true), 0u);
    HttpClient::getInstance();
    Director::addFrameListener([&listenerCalls] { ++listenerCalls; });
    setMessageBoxHandler([&boxes](const std::string&, const std::string&) { ++boxes; });
    platform::Backends b = platform::backends();
    b.log = std::make_shared<test::CapturingLogSink>();
    platform::setBackends(b);
    Application::setCurrentLanguageCode("de");
    d->drawFrame(1.0 / 60.0);
    EXPECT_EQ(listenerCalls, 1);
    LeavingLayer::sawAudioPlaying = 0;

    engine.stop();
    EXPECT_FALSE(engine.running());
    // The scene left while the audio engine (with its looping effect) and the store existed.
    EXPECT_EQ(LeavingLayer::sawAudioPlaying, 1u);
    EXPECT_EQ(Node::liveNodes(), nodesBefore);
    EXPECT_EQ(Texture2D::liveCount(), texturesBefore);
    EXPECT_EQ(platform::logSink(), backendsBefore.log);
    EXPECT_EQ(platform::backends().fonts, backendsBefore.fonts);
    EXPECT_EQ(Application::getCurrentLanguageCode(), languageBefore);
    listenerCalls = 0;
    boxes = 0;
    {
      // A new director runs no listener of the stopped run, and no handler shows a box.
      EngineContext next;
      test::CapturingLogSink::Scope quiet;
      Director::getInstance()->drawFrame(1.0 / 60.0);
      messageBox("text", "title");
    }
    EXPECT_EQ(listenerCalls, 0);
    EXPECT_EQ(boxes, 0);
    engine.stop();  // a second stop does nothing
  }
  // A context that is started again in place begins from a fresh engine as well.
  EngineContext engine;
  FileUtils::instance().setWritablePath(dir.path());
  EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("exits"), 2);
  engine.start();
  EXPECT_TRUE(engine.running());
  EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
}

}  // namespace
}  // namespace vexel
