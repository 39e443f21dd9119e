// The platform backends registered in one place: the log sink and the sound device are members
// of platform::Backends like the transport, the folders and the fonts.

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/platform/platform.h"
#include "tests/services/pulling_device.h"
#include "tests/support/harness.h"
#include "tests/support/log_sink.h"

namespace vexel {
namespace {

// Puts back whatever backends the test program registered before.
class BackendsTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = platform::backends(); }
  void TearDown() override {
    AudioEngine::destroyInstance();
    platform::setBackends(saved_);
  }
  platform::Backends saved_;
};

TEST_F(BackendsTest, TheLogSinkIsRegisteredWithTheOtherBackends) {
  auto sink = std::make_shared<test::CapturingLogSink>();
  platform::Backends b = platform::backends();
  b.log = sink;
  platform::setBackends(b);
  EXPECT_EQ(platform::logSink(), sink);
  EXPECT_EQ(platform::backends().log, sink);
  warn("through the registered sink");
  ASSERT_EQ(sink->texts(platform::LogLevel::Warning).size(), 1u);
  EXPECT_EQ(sink->texts(platform::LogLevel::Warning)[0], "through the registered sink");

  // A sink installed on its own is what the registry reports, and a null one is stderr.
  auto other = std::make_shared<test::CapturingLogSink>();
  platform::setLogSink(other);
  EXPECT_EQ(platform::backends().log, other);
  b.log = nullptr;
  platform::setBackends(b);
  EXPECT_EQ(platform::backends().log, platform::stderrLogSink());
}

TEST_F(BackendsTest, TheAudioEngineStartsWithTheRegisteredDevice) {
  test::Harness h;
  auto pulled = std::make_shared<test::PulledAudio>();
  const auto fonts = platform::backends().fonts;
  AudioEngine::destroyInstance();
  platform::Backends b = platform::backends();
  b.audio = [pulled] { return std::make_unique<test::PullingDevice>(pulled); };
  platform::setBackends(b);
  EXPECT_EQ(AudioEngine::getInstance()->deviceName(), "test:pulling");

  // A running engine keeps its device; the next start uses the newly registered one.
  b.audio = nullptr;
  platform::setBackends(b);
  EXPECT_EQ(AudioEngine::getInstance()->deviceName(), "test:pulling");
  AudioEngine::destroyInstance();
  EXPECT_EQ(AudioEngine::getInstance()->deviceName(), "null");

  // useDevice() is the same registration, and leaves the other backends as they were.
  AudioEngine::useDevice([pulled] { return std::make_unique<test::PullingDevice>(pulled); });
  EXPECT_TRUE(static_cast<bool>(platform::backends().audio));
  EXPECT_EQ(platform::backends().fonts, fonts);
  EXPECT_EQ(AudioEngine::getInstance()->deviceName(), "test:pulling");
  AudioEngine::useDevice(nullptr);
  EXPECT_FALSE(static_cast<bool>(platform::backends().audio));
  EXPECT_EQ(AudioEngine::getInstance()->deviceName(), "null");
}

}  // namespace
}  // namespace vexel
