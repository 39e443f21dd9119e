// SDL2's audio device on SDL's dummy driver (which pulls on its own thread like a sound card),
// and the engine falling back to the null device when SDL has no output. Run under TSan too.

#include "engine/desktop/sdl_audio_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "engine/audio/audio_engine.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "tests/services/test_files.h"
#include "tests/support/harness.h"

namespace vexel {
namespace {

class CountingSource : public AudioSource {
 public:
  void pull(int16_t* out, std::size_t frames) noexcept override {
    for (std::size_t i = 0; i < frames * 2; ++i) out[i] = 0;
    frames_.fetch_add(frames);
    pulls_.fetch_add(1);
  }
  std::atomic<uint64_t> frames_{0};
  std::atomic<uint64_t> pulls_{0};
};

TEST(SdlAudioDevice, DummyDriverPullsUntilStopped) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto device = createSdlAudioDevice();
  CountingSource source;
  std::string why;
  ASSERT_TRUE(device->start(AudioFormat{44100, 2}, &source, &why)) << why;
  EXPECT_EQ(device->name(), "sdl:dummy");
  EXPECT_TRUE(device->pulls());
  while (source.pulls_.load() < 2) {
  }  // SDL's thread pulls whenever it is scheduled
  device->stop();
  const uint64_t after = source.pulls_.load();
  device->stop();  // twice is harmless
  EXPECT_EQ(source.pulls_.load(), after) << "no pull after stop() returned";
  EXPECT_GT(source.frames_.load(), 0u);
}

TEST(SdlAudioDevice, EnginePlaysWhileSdlPullsAndFallsBackWithoutOutput) {
  test::TempDir dir;
  test::writeToneWav(dir.file("tone.wav"), 0.5);
  test::Harness h;
  FileUtils::instance().setAssetRoot(dir.path());
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioEngine::useDevice(&createSdlAudioDevice);
  AudioEngine* audio = AudioEngine::getInstance();
  EXPECT_EQ(audio->deviceName(), "sdl:dummy");
  const unsigned id = audio->playEffect("tone.wav", true);
  // The game runs on its clock while SDL's thread takes the mix, until SDL has pulled a few times.
  for (int i = 0; i < 1000000 && audio->devicePulledFrames() < 4096; ++i) h.frames(1);
  EXPECT_GE(audio->devicePulledFrames(), 4096u);
  EXPECT_TRUE(audio->isEffectPlaying(id));

  // A driver that does not exist: one warning, and the books carry on with the null device.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Trace::instance().setCapture(true);
  Trace::instance().clearCaptured();
  AudioEngine::useDevice(&createSdlAudioDevice);
  audio = AudioEngine::getInstance();
  EXPECT_EQ(audio->deviceName(), "null");
  const auto warnings = Trace::instance().capturedWarnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("the game runs without sound"), std::string::npos) << warnings[0];
  const unsigned again = audio->playEffect("tone.wav");
  EXPECT_TRUE(audio->isEffectPlaying(again));
  h.advance(0.5);
  EXPECT_FALSE(audio->isEffectPlaying(again));
  AudioEngine::useDevice(nullptr);
  Trace::instance().setCapture(false);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace vexel
