// SoundAction inside sequences: when the sound starts and stops, early stops, copies.

#include <gtest/gtest.h>

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "game/app/SoundAction.h"
#include "tests/game/app_support.h"

using gametest::AppTest;
using vexel::DelayTime;
using vexel::Sequence;

namespace {

class SoundActionTest : public AppTest {
 protected:
  // The action lasts 3 s, so one file is longer and one shorter: the first has to be cut off, the
  // second ends by itself.
  void SetUp() override {
    AppTest::SetUp();
    assets.write("voice.mp3", gametest::wavBytes(5.0));
    assets.write("short.mp3", gametest::wavBytes(1.0));
    layer = vexel::Layer::create();
    h().run(layer);
    h().clearTrace();
    // Read after the layer is running, so the times in the tests count from the moment the
    // sequence is started.
    start = h().director()->getTotalTime();
  }
  // Runs sequence(delay 0.3 s, SoundAction(file, 3 s)) on the layer and returns the sound action.
  // The caller keeps a reference: a finished action is freed by the engine.
  vexel::RefPtr<SoundAction> runVoice(const char* file) {
    SoundAction* sound = SoundAction::create(file, 3.0f);
    layer->runAction(Sequence::create(DelayTime::create(0.3f), sound));
    return sound;
  }
  // Turns a time since the start into absolute clock time with three decimals, for comparison with
  // trace times.
  std::string at(double t) const { return vexel::Trace::format("%.3f", start + t); }

  vexel::Layer* layer = nullptr;
  double start = 0;
};

TEST_F(SoundActionTest, StartsWhenReachedAndStopsAtItsDuration) {
  vexel::RefPtr<SoundAction> sound = runVoice("voice.mp3");
  // Id 0 means that no sound has been started; a real id appears only when the sequence reaches
  // the action.
  EXPECT_EQ(sound->getID(), 0u);
  h().advance(0.3 - 1.0 / 60);
  EXPECT_TRUE(eventsOf("effect").empty()) << "no sound before the delay is over";
  h().frames(1);
  const unsigned id = sound->getID();
  ASSERT_NE(id, 0u);
  EXPECT_EQ(timeOf("effect play \"voice.mp3\" id=" + std::to_string(id)), std::stod(at(0.3)));
  EXPECT_TRUE(vexel::AudioEngine::getInstance()->isEffectPlaying(id));

  // 0.3 + 3.0 - 1/60 = 3.283 s, the last frame before the stop is due at 3.3 s.
  h().advance(3.0 - 1.0 / 60);
  EXPECT_TRUE(vexel::AudioEngine::getInstance()->isEffectPlaying(id)) << "a 5 s sound still plays at 3.283 s";
  EXPECT_EQ(countOf("effect stop id=" + std::to_string(id)), 0);
  h().frames(1);
  EXPECT_EQ(timeOf("effect stop id=" + std::to_string(id)), std::stod(at(3.3)));
  EXPECT_FALSE(vexel::AudioEngine::getInstance()->isEffectPlaying(id)) << "cut at the duration";
  // Runs on past the end, so that a second stop on clean-up would be counted.
  h().advance(1.0);
  EXPECT_EQ(countOf("effect stop id=" + std::to_string(id)), 1) << "stopped exactly once";
  EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
}

TEST_F(SoundActionTest, ShortSoundEndsSilentBeforeTheDuration) {
  vexel::RefPtr<SoundAction> sound = runVoice("short.mp3");
  h().advance(0.3);
  const unsigned id = sound->getID();
  ASSERT_NE(id, 0u);
  // The 1 s sound began at 0.3 s and ended at 1.3 s. At 1.4 s it is silent, but the action keeps
  // its place in the sequence until 3.3 s, so later steps would not move forward.
  h().advance(1.1);
  EXPECT_FALSE(vexel::AudioEngine::getInstance()->isEffectPlaying(id));
  EXPECT_EQ(layer->getNumberOfRunningActions(), 1u) << "the action still runs its full duration";
  h().advance(2.0);
  EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(vexel::AudioEngine::getInstance()->getPlayingEffectCount(), 0u);
}

TEST_F(SoundActionTest, StoppedDuringTheDelayNeverStarts) {
  runVoice("voice.mp3");
  h().advance(0.2);
  // Stopped at 0.2 s, before the sequence has reached the sound. The wait that follows goes past
  // 3.3 s, so neither a late play nor a stop for a sound that never began can hide.
  layer->stopAllActions();
  h().advance(4.0);
  EXPECT_TRUE(eventsOf("effect").empty());
}

TEST_F(SoundActionTest, NodeLeavingTheSceneStopsTheSound) {
  vexel::RefPtr<SoundAction> sound = runVoice("voice.mp3");
  h().advance(1.0);
  const unsigned id = sound->getID();
  ASSERT_TRUE(vexel::AudioEngine::getInstance()->isEffectPlaying(id));
  // No frame runs between this and the checks: the sound has to stop within the call. The layer
  // may be freed here, so it is not used again.
  layer->removeFromParent();
  EXPECT_FALSE(vexel::AudioEngine::getInstance()->isEffectPlaying(id));
  EXPECT_EQ(countOf("effect stop id=" + std::to_string(id)), 1);
}

TEST_F(SoundActionTest, MissingFileRunsItsTimeAndStopsNothing) {
  vexel::RefPtr<SoundAction> sound = runVoice("absent.mp3");
  h().advance(4.0);
  // The failed play leaves the id at 0, and the action must not ask for a stop with it.
  EXPECT_EQ(sound->getID(), 0u);
  EXPECT_TRUE(h().traced("missing \"absent.mp3\""));
  EXPECT_TRUE(eventsOf("effect").empty()) << "no stop of effect 0";
}

TEST_F(SoundActionTest, CopiesAreFreshActionsWithTheSameFileAndDuration) {
  vexel::RefPtr<SoundAction> sound = runVoice("voice.mp3");
  h().advance(0.5);
  ASSERT_NE(sound->getID(), 0u);
  // Copied while the original is playing. A copy that took over its id could stop a sound it never
  // started.
  for (SoundAction* copy : {sound->clone(), sound->reverse()}) {
    EXPECT_NE(copy, sound);
    EXPECT_EQ(copy->getFileName(), "voice.mp3");
    EXPECT_FLOAT_EQ(copy->getDuration(), 3.0f);
    EXPECT_EQ(copy->getID(), 0u);
  }
  // A repeated sound action plays once per repetition, each stopped at its end.
  h().advance(3.0);
  h().clearTrace();
  // Two rounds of 0.5 s end at 1.0 s, within the 1.1 s below. The file lasts 1 s, so each round
  // has to cut it off.
  layer->runAction(vexel::Repeat::create(SoundAction::create("short.mp3", 0.5f), 2));
  h().advance(1.1);
  EXPECT_EQ(eventsOf("effect").size(), 4u);  // play, stop, play, stop
}

}  // namespace
