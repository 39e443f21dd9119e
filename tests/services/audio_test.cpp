// Audio engine: ids, playing state and traces under the fixed clock, with the null device and
// with a device that pulls the mix on its own thread (the books must not depend on either).
// Sounds are made by the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "engine/audio/audio_engine.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/director/clock.h"
#include "tests/services/pulling_device.h"
#include "tests/services/test_files.h"
#include "tests/support/harness.h"

namespace vexel {
namespace {

using test::Harness;

// Runs the audio engine on a game clock stepped by the test, once per device kind, so each
// expectation has to hold whether or not another thread pulls the mix. The suite generates its
// sound files once and shares them, while each test gets a new harness and picks the device before
// it fetches the engine. Tests start sounds, step frames, then compare what the engine reports and
// what it traced. Durations are therefore counted in frames of 1/60 s and not in wall time.
enum class DeviceKind { Null, Pulling };

class AudioTest : public ::testing::TestWithParam<DeviceKind> {
 protected:
  // Runs once for both device kinds, because they are parameters of one suite instantiation. The
  // tests share these files, so a test must not change them.
  static void SetUpTestSuite() {
    dir_ = new test::TempDir();
    ASSERT_TRUE(test::writeToneMp3(dir_->file("half.mp3"), 0.5));
    ASSERT_TRUE(test::writeToneMp3(dir_->file("two.mp3"), 2.0));
    // Like a voice line of the game: 22.05 kHz, 32 kbps, resampled by the mixer.
    ASSERT_TRUE(test::writeToneMp3(dir_->file("voice.mp3"), 1.337, 22050, 32));
    test::writeToneWav(dir_->file("tone.wav"), 0.25);
    test::writeText(dir_->file("garbage.mp3"), "this is not a sound file\n");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // The device is chosen before getInstance() so that the engine comes up with it, and the name
  // check stops the test if it did not. The trace is cleared last, so events from the setup cannot
  // satisfy or upset a later check.
  void SetUp() override {
    h_ = std::make_unique<Harness>();
    FileUtils::instance().setAssetRoot(dir_->path());
    pulled_ = std::make_shared<test::PulledAudio>();
    if (GetParam() == DeviceKind::Pulling)
      AudioEngine::useDevice([p = pulled_] { return std::make_unique<test::PullingDevice>(p); });
    else
      AudioEngine::useDevice(nullptr);
    audio_ = AudioEngine::getInstance();
    ASSERT_EQ(audio_->deviceName(), GetParam() == DeviceKind::Pulling ? "test:pulling" : "null");
    h_->clearTrace();
  }
  void TearDown() override {
    // The device choice is static and would outlast the fixture, so it is put back to the null
    // device for whatever runs next.
    AudioEngine::useDevice(nullptr);
    h_.reset();
  }
  bool traced(const std::string& e) const { return h_->traced(e); }
  // Matches only at the start of an event: rfind with position 0 cannot find the text further in.
  // A prefix ending in an id also matches longer ids, as "id=1" does "id=12".
  int countEvents(const std::string& prefix) const {
    auto ev = h_->events();
    return int(std::count_if(ev.begin(), ev.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
  }
  // Frames until the effect stops playing (or `limit`).
  int framesUntilEnd(unsigned id, int limit = 2000) {
    int n = 0;
    // The limit, about 33 s of game time, turns an effect that never ends into a failed comparison
    // instead of a hang.
    while (audio_->isEffectPlaying(id) && n < limit) {
      h_->frames(1);
      ++n;
    }
    return n;
  }

  static test::TempDir* dir_;
  std::shared_ptr<test::PulledAudio> pulled_;
  std::unique_ptr<Harness> h_;
  // Not owned. It dangles after AudioEngine::destroyInstance(), so a test that calls that must
  // fetch the engine again.
  AudioEngine* audio_ = nullptr;
};
test::TempDir* AudioTest::dir_ = nullptr;

// The effect ends on the first frame at which the game time it played reaches its decoded
// length, however long the device (playing in wall time) still has to go.
TEST_P(AudioTest, EffectEndsByGameClockAtItsDecodedLength) {
  for (const char* file : {"half.mp3", "voice.mp3", "tone.wav"}) {
    SCOPED_TRACE(file);
    const double length = audio_->getSoundLength(file);
    ASSERT_GT(length, 0.2);
    const unsigned id = audio_->playEffect(file);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(audio_->isEffectPlaying(id));
    const int frames = framesUntilEnd(id);
    // Rounds up because the effect ends on the first frame at or past its length: 0.25 s is 15
    // frames, 0.255 s is 15.3 and so 16. Taking off 1e-4 keeps a product such as 15.00001 from
    // counting as a 16th frame.
    EXPECT_EQ(frames, int(std::ceil(length * 60 - 1e-4))) << "length " << length;
    EXPECT_EQ(audio_->getPlayingEffectCount(), 0u);
  }
  // MP3 stores sound in whole codec frames, so its decoded length gets a wider tolerance than the
  // WAV.
  EXPECT_NEAR(audio_->getSoundLength("half.mp3"), 0.5, 0.03);
  EXPECT_NEAR(audio_->getSoundLength("tone.wav"), 0.25, 1e-3);
}

TEST_P(AudioTest, IdsAreUniqueForTheWholeRun) {
  std::vector<unsigned> ids;
  ids.push_back(audio_->playEffect("half.mp3"));
  ids.push_back(audio_->playEffect("half.mp3", true));
  audio_->stopEffect(ids[0]);
  ids.push_back(audio_->playEffect("two.mp3"));
  audio_->stopAllEffects();
  h_->advance(1);
  ids.push_back(audio_->playEffect("half.mp3"));
  AudioEngine::destroyInstance();  // a new engine keeps counting
  audio_ = AudioEngine::getInstance();
  ids.push_back(audio_->playEffect("half.mp3"));
  // Strictly rising ids are also distinct, and with the first one not 0 none of them can be the
  // failure value.
  for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i], ids[i - 1]) << i;
  EXPECT_NE(ids[0], 0u);
  EXPECT_FALSE(audio_->isEffectPlaying(ids[0]));
  EXPECT_FALSE(audio_->isEffectPlaying(ids[1]));
  EXPECT_TRUE(audio_->isEffectPlaying(ids.back()));
}

TEST_P(AudioTest, LoopedEffectPlaysUntilStoppedAndIsTraced) {
  const unsigned id = audio_->playEffect("half.mp3", true);
  const unsigned once = audio_->playEffect("half.mp3");
  h_->advance(3);
  EXPECT_TRUE(audio_->isEffectPlaying(id));
  EXPECT_FALSE(audio_->isEffectPlaying(once));
  auto playing = audio_->getPlayingEffects();
  ASSERT_EQ(playing.size(), 1u);
  EXPECT_EQ(playing[0].id, id);
  EXPECT_EQ(playing[0].file, "half.mp3");
  EXPECT_TRUE(playing[0].loop);
  audio_->stopEffect(id);
  EXPECT_FALSE(audio_->isEffectPlaying(id));
  audio_->stopEffect(id);  // stopping again is harmless
  EXPECT_TRUE(traced("effect play \"half.mp3\" id=" + std::to_string(id) + " loop"));
  EXPECT_TRUE(traced("effect play \"half.mp3\" id=" + std::to_string(once)));
  // Both calls are traced, the second too, although the effect had already stopped.
  EXPECT_EQ(countEvents("effect stop id=" + std::to_string(id)), 2);
}

TEST_P(AudioTest, PausedEffectsHoldTheirPositionUntilResumed) {
  const unsigned id = audio_->playEffect("two.mp3");
  h_->advance(1);
  audio_->pauseAllEffects();
  const unsigned later = audio_->playEffect("half.mp3");  // started after the pause: plays on
  // Five seconds is longer than the whole sound, so the effect can only still be playing if the
  // pause held it.
  h_->advance(5);
  ASSERT_TRUE(audio_->isEffectPlaying(id));
  EXPECT_FALSE(audio_->isEffectPlaying(later));
  auto playing = audio_->getPlayingEffects();
  ASSERT_EQ(playing.size(), 1u);
  EXPECT_TRUE(playing[0].paused);
  EXPECT_NEAR(playing[0].position, 1.0, 1e-6);
  audio_->resumeAllEffects();
  const double left = audio_->getSoundLength("two.mp3") - 1.0;
  EXPECT_EQ(framesUntilEnd(id), int(std::ceil(left * 60 - 1e-4)));
  EXPECT_TRUE(traced("effects pause"));
  EXPECT_TRUE(traced("effects resume"));
}

TEST_P(AudioTest, MissingOrBrokenFilesGiveIdZero) {
  EXPECT_EQ(audio_->playEffect("nope.mp3"), 0u);
  EXPECT_TRUE(traced("missing \"nope.mp3\""));
  EXPECT_EQ(countEvents("effect play"), 0);
  EXPECT_EQ(audio_->playEffect("garbage.mp3"), 0u);
  EXPECT_EQ(countEvents("missing \"garbage.mp3\""), 0) << "it exists, it is just not a sound";
  EXPECT_FALSE(Trace::instance().capturedWarnings().empty());
  EXPECT_EQ(audio_->playEffect("../outside.mp3"), 0u);
  EXPECT_EQ(audio_->playEffect(nullptr), 0u);
  // 0 is what a failed play returns, so callers may pass it on: it must never count as playing,
  // and stopping it must do nothing.
  EXPECT_FALSE(audio_->isEffectPlaying(0));
  audio_->stopEffect(0);
  EXPECT_EQ(audio_->getPlayingEffectCount(), 0u);
  EXPECT_LT(audio_->getSoundLength("nope.mp3"), 0);
}

TEST_P(AudioTest, VolumesAreClampedAppliedAndTraced) {
  const unsigned before = audio_->playEffect("two.mp3", true);
  audio_->setEffectsVolume(0.5f);
  const unsigned after = audio_->playEffect("two.mp3");
  for (const auto& e : audio_->getPlayingEffects()) EXPECT_FLOAT_EQ(e.volume, 0.5f) << e.id;
  audio_->setEffectsVolume(2.0f);
  EXPECT_FLOAT_EQ(audio_->getEffectsVolume(), 1.0f);
  for (const auto& e : audio_->getPlayingEffects()) EXPECT_FLOAT_EQ(e.volume, 1.0f) << e.id;
  audio_->setBackgroundMusicVolume(0.5f);
  audio_->setBackgroundMusicVolume(-1.0f);
  EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), 0.0f);
  // Raised to 0.5 first, so that the 0 checked below comes from the NaN call and not from the
  // clamped -1 before it.
  audio_->setBackgroundMusicVolume(0.5f);
  audio_->setBackgroundMusicVolume(std::nanf(""));
  EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), 0.0f) << "NaN is silence, not a sample";
  audio_->setEffectVolume(after, std::nanf(""));
  for (const auto& e : audio_->getPlayingEffects())
    if (e.id == after) {
      EXPECT_FLOAT_EQ(e.ownVolume, 0.0f);
    }
  EXPECT_TRUE(traced("effects volume 0.5"));
  EXPECT_TRUE(traced("effects volume 1"));
  EXPECT_TRUE(traced("music volume 0.5"));
  EXPECT_TRUE(traced("music volume 0"));
  EXPECT_NE(before, after);
}

TEST_P(AudioTest, MusicOnceEndsLoopedPausesAndResumes) {
  audio_->playBackgroundMusic("half.mp3", false);
  EXPECT_TRUE(traced("music play \"half.mp3\" once"));
  EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
  // The two steps bracket the end of a sound of about 0.5 s: still playing at 0.45 s, over at 0.55
  // s.
  h_->advance(0.45);
  EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
  h_->advance(0.1);
  EXPECT_FALSE(audio_->isBackgroundMusicPlaying());

  audio_->playBackgroundMusic("half.mp3", true);
  EXPECT_TRUE(traced("music play \"half.mp3\" loop"));
  h_->advance(2.2);
  EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
  audio_->pauseBackgroundMusic();
  MusicInfo info = audio_->getMusicInfo();
  EXPECT_TRUE(info.paused);
  // 2.2 s is four passes of 0.5 s plus 0.2 s, so the position counts within the current pass and
  // not from the start of play.
  EXPECT_NEAR(info.position, 0.2, 1e-3);
  h_->advance(1);
  EXPECT_NEAR(audio_->getMusicInfo().position, 0.2, 1e-3);
  audio_->resumeBackgroundMusic();
  EXPECT_FALSE(audio_->getMusicInfo().paused);
  // A missing file leaves the current music alone.
  audio_->playBackgroundMusic("none.mp3", true);
  EXPECT_TRUE(traced("missing \"none.mp3\""));
  EXPECT_EQ(audio_->getMusicInfo().file, "half.mp3");
  audio_->stopBackgroundMusic();
  EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
  EXPECT_EQ(audio_->getMusicInfo().file, "");
  EXPECT_TRUE(traced("music pause"));
  EXPECT_TRUE(traced("music resume"));
  EXPECT_TRUE(traced("music stop"));
}

TEST_P(AudioTest, TooManyVoicesReplaceTheOldestNonLoopedEffect) {
  const unsigned looped = audio_->playEffect("two.mp3", true);
  std::vector<unsigned> ids;
  // With the looped effect this asks for one voice more than kMaxVoices. No frame runs in between,
  // so no effect can end by itself, and the one that goes is ids.front(), although the looped
  // effect is older.
  for (std::size_t i = 0; i < AudioEngine::kMaxVoices; ++i) ids.push_back(audio_->playEffect("two.mp3"));
  EXPECT_EQ(audio_->getPlayingEffectCount(), AudioEngine::kMaxVoices);
  EXPECT_TRUE(audio_->isEffectPlaying(looped));
  EXPECT_FALSE(audio_->isEffectPlaying(ids.front()));
  EXPECT_TRUE(audio_->isEffectPlaying(ids.back()));
}

TEST_P(AudioTest, RestartedGameClockKeepsEffectsContinuous) {
  const unsigned id = audio_->playEffect("two.mp3");
  h_->advance(1);
  ASSERT_TRUE(audio_->isEffectPlaying(id));  // the engine sees the game time at each call
  // A new director starts its clock at 0 again (as between the runner's script and a test).
  Director::destroyInstance();
  Director::getInstance()->setClock(std::make_unique<FixedClock>());
  // 54 frames add 0.9 s to the 1 s already played, 1.9 s of about 2, so the effect still runs. The
  // 12 after them bring it to 2.1 s, past the end. An engine that took the clock's return to 0 as
  // lost or extra play time would miss one of the two checks.
  for (int i = 0; i < 54; ++i) Director::getInstance()->drawFrame(1.0 / 60);
  EXPECT_TRUE(audio_->isEffectPlaying(id));
  for (int i = 0; i < 12; ++i) Director::getInstance()->drawFrame(1.0 / 60);
  EXPECT_FALSE(audio_->isEffectPlaying(id));
}

// The last argument names the variants in test output. GoogleTest needs these names to be unique,
// so another DeviceKind would need a name of its own here as well as a branch in SetUp.
INSTANTIATE_TEST_SUITE_P(Devices, AudioTest, ::testing::Values(DeviceKind::Null, DeviceKind::Pulling),
                         [](const auto& info) { return info.param == DeviceKind::Null ? "Null" : "Pulling"; });

}  // namespace
}  // namespace vexel
