// The engine's mix, sample by sample, on the fixed game clock: volumes, two voices, the limiter,
// looping, pause, stop, the end of a clip, resampling; and the decoder on damaged files.
// Sounds are constant-valued WAVs (every sample the same), so each mixed sample is known exactly:
// the mix bus halves the sum (6 dB of headroom) and leaves anything under -6 dBFS untouched, so a
// constant v alone is heard as v / 2.

#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/decoder.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "tests/services/pulling_device.h"
#include "tests/services/test_files.h"
#include "tests/support/harness.h"

namespace vexel {
namespace {

std::string le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string le16(uint16_t v) { return std::string{char(v), char(v >> 8)}; }

// A 16-bit WAV of `frames` frames; channel c of every frame holds values[c].
void writeConstantWav(const std::string& path, int rate, const std::vector<int16_t>& values, uint32_t frames) {
  const uint16_t ch = uint16_t(values.size());
  std::string data;
  for (uint32_t f = 0; f < frames; ++f)
    for (int16_t v : values) data += le16(uint16_t(v));
  std::string s = "RIFF" + le32(uint32_t(36 + data.size())) + "WAVE";
  s += "fmt " + le32(16) + le16(1) + le16(ch) + le32(uint32_t(rate)) + le32(uint32_t(rate) * ch * 2) + le16(ch * 2) +
       le16(16);
  s += "data" + le32(uint32_t(data.size())) + data;
  test::writeText(path, s);
}

constexpr int kRate = AudioEngine::kMixRate;

class MixTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir();
    writeConstantWav(dir_->file("dc10k.wav"), kRate, {10000}, kRate / 2);         // 0.5 s
    writeConstantWav(dir_->file("dc4k.wav"), kRate, {4000}, kRate * 2);           // 2 s
    writeConstantWav(dir_->file("short.wav"), kRate, {10000}, kRate / 10);        // 0.1 s
    writeConstantWav(dir_->file("dc22k.wav"), 22050, {6000}, 22050 / 5);          // 0.2 s at 22.05 kHz
    writeConstantWav(dir_->file("stereo.wav"), kRate, {3000, -7000}, kRate / 4);  // 0.25 s
    writeConstantWav(dir_->file("loud.wav"), kRate, {20000}, kRate);              // 1 s
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    h_ = std::make_unique<test::Harness>();
    FileUtils::instance().setAssetRoot(dir_->path());
    AudioEngine::useDevice(nullptr);
    audio_ = AudioEngine::getInstance();
    audio_->setMixListener([this](const int16_t* f, std::size_t n) { mix_.insert(mix_.end(), f, f + 2 * n); });
  }
  void TearDown() override {
    AudioEngine::destroyInstance();
    h_.reset();
  }
  std::size_t frames() const { return mix_.size() / 2; }
  int16_t left(std::size_t frame) const { return mix_.at(frame * 2); }
  int16_t right(std::size_t frame) const { return mix_.at(frame * 2 + 1); }
  // The mix frame at game time t (seconds since the engine started).
  static std::size_t at(double t) { return std::size_t(std::llround(t * kRate)); }
  // Frames in [from, to) whose left sample is not `value`.
  int mismatches(std::size_t from, std::size_t to, int16_t value) const {
    int n = 0;
    for (std::size_t f = from; f < to; ++f) n += left(f) != value;
    return n;
  }

  static test::TempDir* dir_;
  std::unique_ptr<test::Harness> h_;
  AudioEngine* audio_ = nullptr;
  std::vector<int16_t> mix_;
};
test::TempDir* MixTest::dir_ = nullptr;

// The mix advances one frame of the game clock at a time: 1/60 s is exactly 735 frames.
TEST_F(MixTest, MixFollowsTheGameClockFrameByFrame) {
  h_->frames(60);
  EXPECT_EQ(frames(), std::size_t(kRate));
  EXPECT_EQ(mismatches(0, frames(), 0), 0) << "silence while nothing plays";
  h_->frames(1);
  EXPECT_EQ(frames(), std::size_t(kRate + 735));
}

struct VolumeCase {
  const char* name;
  float effects, own, music;
  bool withMusic;
  int16_t expected;
};

TEST_F(MixTest, GroupAndVoiceVolumesScaleTheMix) {
  const VolumeCase cases[] = {
      {"full", 1, 1, 1, false, 5000},
      {"effects at half", 0.5f, 1, 1, false, 2500},
      {"own and effects at half", 0.5f, 0.5f, 1, false, 1250},
      {"muted effects", 0, 1, 1, false, 0},
      {"with music at half", 1, 1, 0.5f, true, 6000},
      {"music only", 0, 1, 1, true, 2000},
  };
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(c.name);
    audio_->setEffectsVolume(c.effects);
    audio_->setBackgroundMusicVolume(c.music);
    if (c.withMusic) audio_->playBackgroundMusic("dc4k.wav", true);
    const unsigned id = audio_->playEffect("dc10k.wav");
    audio_->setEffectVolume(id, c.own);
    const std::size_t from = frames();
    h_->frames(6);
    EXPECT_EQ(mismatches(from, frames(), c.expected), 0);
    audio_->stopAllEffects();
    audio_->stopBackgroundMusic();
  }
}

// Voices add up; where the sum passes -6 dBFS the limiter bends it under the ceiling instead of
// clipping it, louder sums still coming out louder.
TEST_F(MixTest, VoicesAddUpAndOverlapsAreLimitedNotClipped) {
  audio_->playEffect("dc10k.wav");
  audio_->playEffect("dc10k.wav");
  std::size_t from = frames();
  h_->frames(3);
  EXPECT_EQ(mismatches(from, frames(), 10000), 0) << "two voices at 10000: half of 20000, under the knee";
  audio_->stopAllEffects();
  int previous = 0;
  for (int voices = 1; voices <= 6; ++voices) {
    SCOPED_TRACE(voices);
    for (int i = 0; i < voices; ++i) audio_->playEffect("loud.wav");
    h_->frames(1);  // the envelope has settled on the constant sum
    from = frames();
    h_->frames(2);
    const int heard = left(from);
    EXPECT_EQ(mismatches(from, frames(), int16_t(heard)), 0) << "a constant sum stays constant";
    if (voices == 1) {
      EXPECT_EQ(heard, 10000);
    }
    EXPECT_GT(heard, previous);
    EXPECT_LE(heard, int(detail::Limiter::kCeiling));
    EXPECT_EQ(heard, int(std::lround(detail::Limiter::curve(20000.0f * float(voices) * 0.5f))));
    previous = heard;
    audio_->stopAllEffects();
  }
}

// A clip is heard from the game time it was started for exactly its length, then silence; the
// books end it on the frame where its length has been played.
TEST_F(MixTest, ClipEndsOnTheGameClock) {
  h_->frames(7);
  const double start = 7.0 / 60;
  const unsigned id = audio_->playEffect("dc10k.wav");
  h_->frames(29);
  EXPECT_TRUE(audio_->isEffectPlaying(id));
  h_->frames(1);  // 30 frames = 0.5 s
  EXPECT_FALSE(audio_->isEffectPlaying(id));
  h_->frames(5);
  EXPECT_EQ(mismatches(0, at(start), 0), 0);
  EXPECT_EQ(mismatches(at(start), at(start) + kRate / 2, 5000), 0);
  EXPECT_EQ(mismatches(at(start) + kRate / 2, frames(), 0), 0);
}

TEST_F(MixTest, LoopedClipRepeatsWithoutGapsUntilStopped) {
  const unsigned id = audio_->playEffect("short.wav", true);
  h_->frames(21);  // 0.35 s: three and a half times round
  audio_->stopEffect(id);
  const std::size_t stopped = frames();
  h_->frames(3);
  EXPECT_EQ(mismatches(0, stopped, 5000), 0);
  EXPECT_EQ(mismatches(stopped, frames(), 0), 0);
}

TEST_F(MixTest, PausedVoicesAreSilentAndGoOnWhereTheyStopped) {
  audio_->playBackgroundMusic("dc4k.wav", true);
  const unsigned id = audio_->playEffect("dc10k.wav");
  h_->frames(12);  // 0.2 s of the effect
  audio_->pauseAllEffects();
  const std::size_t paused = frames();
  h_->frames(30);
  audio_->resumeAllEffects();
  const std::size_t resumed = frames();
  h_->frames(17);
  EXPECT_TRUE(audio_->isEffectPlaying(id));
  h_->frames(1);  // 12 + 18 frames played = 0.5 s
  EXPECT_FALSE(audio_->isEffectPlaying(id));
  h_->frames(3);
  EXPECT_EQ(mismatches(0, paused, 7000), 0);
  EXPECT_EQ(mismatches(paused, resumed, 2000), 0) << "the music plays on while effects pause";
  EXPECT_EQ(mismatches(resumed, resumed + (kRate / 2 - paused), 7000), 0);
  EXPECT_EQ(mismatches(resumed + (kRate / 2 - paused), frames(), 2000), 0);

  audio_->pauseBackgroundMusic();
  std::size_t from = frames();
  h_->frames(3);
  EXPECT_EQ(mismatches(from, frames(), 0), 0);
  audio_->resumeBackgroundMusic();
  audio_->stopAllEffects();  // effects only
  from = frames();
  h_->frames(3);
  EXPECT_EQ(mismatches(from, frames(), 2000), 0);
  audio_->stopBackgroundMusic();
  from = frames();
  h_->frames(3);
  EXPECT_EQ(mismatches(from, frames(), 0), 0);
}

TEST_F(MixTest, OtherRatesAndStereoAreConverted) {
  EXPECT_DOUBLE_EQ(audio_->getSoundLength("dc22k.wav"), 0.2);
  audio_->playEffect("dc22k.wav");
  h_->frames(15);
  EXPECT_EQ(mismatches(0, kRate / 5, 3000), 0) << "22.05 kHz resampled to 44.1 kHz";
  EXPECT_EQ(mismatches(kRate / 5, frames(), 0), 0);
  EXPECT_EQ(left(100), right(100)) << "mono on both sides";

  const std::size_t from = frames();
  audio_->playEffect("stereo.wav");
  h_->frames(3);
  for (std::size_t f = from; f < frames(); f += 97) {
    EXPECT_EQ(left(f), 1500);
    EXPECT_EQ(right(f), -3500);
  }
}

// What the game would have heard goes to a WAV file: the header tells the format and the frames.
TEST_F(MixTest, RecordingWritesTheMixAsWav) {
  const std::string path = dir_->file("out.wav");
  std::string error;
  ASSERT_TRUE(audio_->recordTo(path, &error)) << error;
  audio_->playEffect("dc10k.wav");
  h_->frames(60);
  AudioEngine::destroyInstance();  // finishes the file
  const std::string wav = test::readText(path);
  ASSERT_EQ(wav.size(), 44u + std::size_t(kRate) * 4);
  std::vector<unsigned char> bytes(wav.begin(), wav.end());
  detail::Pcm pcm;
  ASSERT_TRUE(detail::decodeSound(bytes, pcm, &error)) << error;
  EXPECT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.frames(), std::size_t(kRate));
  EXPECT_EQ(pcm.samples[2 * 1000], 5000);
  EXPECT_EQ(pcm.samples[2 * (kRate / 2 + 10)], 0);
  EXPECT_FALSE(audio_->getInstance()->recordTo(dir_->file("no/such/folder/x.wav"), &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

// The hand-off: a device thread pulls while the drawing thread mixes. The device gets the mix
// (a mono sound on both sides, at its level), never torn or out of thin air. Run under TSan.
TEST_F(MixTest, DeviceThreadReceivesTheMixWhileTheGamePlays) {
  auto pulled = std::make_shared<test::PulledAudio>();
  AudioEngine::useDevice([pulled] { return std::make_unique<test::PullingDevice>(pulled); });
  audio_ = AudioEngine::getInstance();
  audio_->playBackgroundMusic("dc4k.wav", true);
  audio_->playEffect("short.wav", true);
  // However slowly the device thread is scheduled, the game goes on until it has heard 0.25 s.
  int played = 0;
  while (pulled->soundFrames.load() < uint64_t(kRate / 4) && played < 1000000) {
    h_->frames(1);
    ++played;
  }
  EXPECT_GE(pulled->soundFrames.load(), uint64_t(kRate / 4));
  audio_->stopAllEffects();
  AudioEngine::useDevice(nullptr);  // stops the thread
  EXPECT_EQ(pulled->unevenFrames.load(), 0u);
  EXPECT_EQ(pulled->peak.load(), 7000) << "music and the effect, nothing louder";
}

// ---------------------------------------------------------------- decoding

struct BadFile {
  const char* name;
  std::string bytes;  // written as the file (unless missing)
  bool missing;
};

TEST_F(MixTest, MissingCorruptOrEmptySoundsGiveALogLineAndSilence) {
  const BadFile cases[] = {
      {"text.mp3", "this is not a sound file\n", false},
      {"empty.mp3", "", false},
      {"zeros.mp3", std::string(4096, '\0'), false},
      {"header-only.wav",
       "RIFF" + le32(36) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16) +
           "data" + le32(0),
       false},
      {"alaw.wav",
       "RIFF" + le32(40) + "WAVEfmt " + le32(16) + le16(6) + le16(1) + le32(8000) + le32(8000) + le16(1) + le16(8) +
           "data" + le32(4) + "abcd",
       false},
      {"absent.mp3", "", true},
  };
  Trace::instance().setCapture(true);
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.missing) test::writeText(dir_->file(c.name), c.bytes);
    Trace::instance().clearCaptured();
    EXPECT_EQ(audio_->playEffect(c.name), 0u);
    audio_->playBackgroundMusic(c.name, true);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    if (c.missing) {
      EXPECT_TRUE(h_->traced(std::string("missing \"") + c.name + "\""));
    } else {
      const auto warnings = Trace::instance().capturedWarnings();
      ASSERT_FALSE(warnings.empty());
      EXPECT_NE(warnings.front().find(std::string("cannot decode ") + c.name), std::string::npos) << warnings.front();
    }
  }
  const std::size_t from = frames();
  h_->frames(3);
  EXPECT_EQ(mismatches(from, frames(), 0), 0);
}

// An MP3 cut short plays what was received; one damaged part-way plays around the damage.
// Neither reads past its bytes (run under ASan) nor comes out longer than the whole file.
TEST(Mp3Decoding, CutOffAndDamagedFilesDecodeSafely) {
  test::TempDir dir;
  ASSERT_TRUE(test::writeToneMp3(dir.file("a.mp3"), 1.0));
  const std::string text = test::readText(dir.file("a.mp3"));
  const std::vector<unsigned char> whole(text.begin(), text.end());
  detail::Pcm full;
  std::string why;
  ASSERT_TRUE(detail::decodeSound(whole, full, &why)) << why;
  EXPECT_NEAR(full.length, 1.0, 0.002) << "gapless: the encoder's delay and padding are dropped";
  EXPECT_EQ(full.frames(), std::size_t(std::llround(full.length * kRate)));
  double previous = 0;
  for (std::size_t cut = 0; cut <= whole.size(); cut += 97) {
    std::vector<unsigned char> part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
    detail::Pcm pcm;
    if (detail::decodeSound(part, pcm, &why)) {
      EXPECT_LE(pcm.length, full.length + 1e-9) << "cut at " << cut;
      EXPECT_GE(pcm.length + 0.06, previous) << "a longer part never decodes much shorter";
      previous = pcm.length;
    }
  }
  EXPECT_GT(previous, 0.9);
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<unsigned char> damaged = whole;
    for (int k = 0; k < 8; ++k) damaged[rng() % damaged.size()] = static_cast<unsigned char>(rng());
    detail::Pcm pcm;
    if (detail::decodeSound(damaged, pcm, &why)) {
      EXPECT_TRUE(std::isfinite(pcm.length) && pcm.length >= 0 && pcm.length <= full.length + 0.1);
      EXPECT_EQ(pcm.samples.size() % std::size_t(pcm.channels), 0u);
    }
  }
}

// Lengths of lame's MP3s at the game's rates and bit rates (the asset kit's voice lines are
// 22.05 kHz mono). At MPEG-1 rates the length is the encoded sound to the sample: the delay and
// padding lame announces are dropped. At MPEG-2 rates lame's tag leaves about 70-90 ms of its
// padding in (the header-counting measure used before this decoder saw the same lengths).
TEST(Mp3Decoding, GaplessLengthsMatchTheEncodedSound) {
  struct Case {
    double seconds;
    int rate, kbps;
    double below, above;  // allowed difference
  };
  const Case cases[] = {{0.5, 44100, 64, 1.5 / 44100, 1.5 / 44100},
                        {0.73, 48000, 96, 1.5 / 48000, 1.5 / 48000},
                        {1.337, 22050, 32, 0, 0.1},
                        {2.0, 16000, 24, 0, 0.1}};
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s at " + std::to_string(c.rate));
    ASSERT_TRUE(test::writeToneMp3(dir.file("t.mp3"), c.seconds, c.rate, c.kbps));
    const std::string text = test::readText(dir.file("t.mp3"));
    detail::Pcm pcm;
    std::string why;
    ASSERT_TRUE(detail::decodeSound(std::vector<unsigned char>(text.begin(), text.end()), pcm, &why)) << why;
    std::printf("[ length   ] %.3f s at %d Hz decodes to %.4f s\n", c.seconds, c.rate, pcm.length);
    EXPECT_GE(pcm.length, c.seconds - c.below - 1e-9);
    EXPECT_LE(pcm.length, c.seconds + c.above + 1e-9);
    EXPECT_EQ(pcm.sourceRate, c.rate);
    EXPECT_EQ(pcm.channels, 1);
  }
}

TEST(Resample, LengthsAndEndpoints) {
  struct Case {
    int from, to;
    std::size_t in, out;
  };
  const Case cases[] = {{22050, 44100, 100, 200},
                        {8000, 44100, 8000, 44100},
                        {48000, 44100, 480, 441},
                        {44100, 44100, 5, 5},
                        {11025, 44100, 1, 4}};
  for (const Case& c : cases) {
    std::vector<int16_t> ramp(c.in);
    for (std::size_t i = 0; i < c.in; ++i) ramp[i] = int16_t(i * 10);
    const auto out = detail::resample(ramp, 1, c.from, c.to);
    EXPECT_EQ(out.size(), c.out) << c.from << " -> " << c.to;
    EXPECT_EQ(out.front(), 0);
    EXPECT_LE(out.back(), ramp.back());
  }
}

// The interpolation as it was first written (double arithmetic, std::lround): the integer
// version must give the same samples wherever the source rate divides the mix rate by a power
// of two (the kit's 22,050 and 11,025 Hz), since those weights are exact in a double.
std::vector<int16_t> referenceResample(const std::vector<int16_t>& in, int channels, int from, int to) {
  if (from == to || in.empty()) return in;
  const std::size_t ch = std::size_t(channels);
  const uint64_t n = in.size() / ch;
  const uint64_t m = (n * uint64_t(to) + uint64_t(from) / 2) / uint64_t(from);
  std::vector<int16_t> out(std::size_t(m) * ch);
  for (uint64_t i = 0; i < m; ++i) {
    const uint64_t num = i * uint64_t(from);
    const uint64_t j = num / uint64_t(to);
    const double frac = double(num % uint64_t(to)) / double(to);
    const uint64_t k = j + 1 < n ? j + 1 : n - 1;
    for (std::size_t c = 0; c < ch; ++c) {
      const double a = in[std::size_t(j) * ch + c], b = in[std::size_t(k) * ch + c];
      out[std::size_t(i) * ch + c] = int16_t(std::lround(a + (b - a) * frac));
    }
  }
  return out;
}

// Full-scale noise (odd sums, negative values, the extremes) at every rate the engine may meet,
// mono and stereo, against the reference. At other rates an exact half may fall either side of
// a double's rounding: the integer version rounds the exact value, so at most those differ, by 1.
TEST(Resample, IntegerInterpolationMatchesTheReference) {
  struct Case {
    int from, channels;
    bool exact;  // the reference's weights are exact doubles
  };
  const Case cases[] = {{22050, 1, true},  {22050, 2, true},  {11025, 1, true}, {44100, 2, true},
                        {48000, 1, false}, {32000, 2, false}, {8000, 1, false}, {14700, 1, false}};
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " Hz, " + std::to_string(c.channels) + " channels");
    for (std::size_t frames : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(5000)}) {
      std::vector<int16_t> in(frames * std::size_t(c.channels));
      for (int16_t& v : in) v = int16_t(rng());
      in[0] = -32768;
      in.back() = 32767;
      const auto want = referenceResample(in, c.channels, c.from, kRate);
      const auto got = detail::resample(in, c.channels, c.from, kRate);
      ASSERT_EQ(got.size(), want.size()) << frames << " frames";
      int differ = 0;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_LE(std::abs(got[i] - want[i]), 1) << "sample " << i;
        differ += got[i] != want[i];
      }
      if (c.exact) {
        EXPECT_EQ(differ, 0) << frames << " frames";
      }
    }
  }
}

// A streamed MP3 decodes, however the requests are split, to the same samples and length as the
// whole decode, and knows its length from the start; a file cut short streams what it holds.
TEST(Mp3Decoding, StreamingGivesTheWholeDecodeInAnySteps) {
  struct Case {
    double seconds;
    int rate, kbps;
  };
  const Case cases[] = {{3.3, 22050, 32}, {2.1, 44100, 64}, {2.0, 48000, 96}};
  test::TempDir dir;
  std::mt19937 rng(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz");
    ASSERT_TRUE(test::writeToneMp3(dir.file("s.mp3"), c.seconds, c.rate, c.kbps));
    const std::string text = test::readText(dir.file("s.mp3"));
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    detail::Pcm whole;
    std::string why;
    ASSERT_TRUE(detail::decodeSound(bytes, whole, &why)) << why;
    for (const std::vector<unsigned char>& b :
         {bytes, std::vector<unsigned char>(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2))}) {
      const bool cut = b.size() < bytes.size();
      detail::Pcm reference;
      ASSERT_TRUE(detail::decodeSound(b, reference, &why)) << why;
      detail::Pcm streamed;
      ASSERT_TRUE(detail::openSoundStream(b, "s.mp3", streamed, &why)) << why;
      EXPECT_FALSE(streamed.complete()) << "opening decodes only the start";
      EXPECT_LT(streamed.frames(), whole.frames() / 3);
      if (!cut) {
        EXPECT_DOUBLE_EQ(streamed.length, whole.length) << "announced up front";
      }
      std::size_t wanted = 0;
      while (!streamed.complete()) {
        wanted += 1 + rng() % 3000;
        streamed.fill(wanted);
        EXPECT_TRUE(streamed.complete() || streamed.frames() >= wanted);
      }
      EXPECT_DOUBLE_EQ(streamed.length, reference.length);
      EXPECT_EQ(streamed.channels, reference.channels);
      EXPECT_TRUE(streamed.samples == reference.samples) << (cut ? "cut in half" : "whole file");
    }
  }
}

// The music is streamed: it starts without being decoded whole, the mix carries exactly the
// samples of the whole decode, looping back to the start, and a music played once ends on the
// frame of its decoded length.
TEST(MusicStreaming, MixEqualsTheWholeDecodeAndEndsOnTime) {
  test::TempDir dir;
  ASSERT_TRUE(test::writeToneMp3(dir.file("m.mp3"), 1.5, 22050, 32));
  const std::string text = test::readText(dir.file("m.mp3"));
  detail::Pcm whole;
  std::string why;
  ASSERT_TRUE(detail::decodeSound(std::vector<unsigned char>(text.begin(), text.end()), whole, &why)) << why;
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "looped" : "once");
    test::Harness h;
    FileUtils::instance().setAssetRoot(dir.path());
    AudioEngine::useDevice(nullptr);
    AudioEngine* audio = AudioEngine::getInstance();
    std::vector<int16_t> mix;
    audio->setMixListener([&](const int16_t* f, std::size_t n) { mix.insert(mix.end(), f, f + 2 * n); });
    audio->playBackgroundMusic("m.mp3", loop);
    EXPECT_NEAR(audio->getMusicInfo().length, whole.length, 1e-9);
    const std::size_t start = mix.size() / 2;
    const std::size_t n = whole.frames();
    int framesPlaying = 0;
    for (int f = 0; f < 240; ++f) {
      h.frames(1);
      framesPlaying += audio->isBackgroundMusicPlaying();
    }
    ASSERT_GE(mix.size() / 2, start + 2 * n);
    int wrong = 0;
    for (std::size_t i = 0; i < 2 * n; ++i) {
      // At the mix bus's headroom: half the decoded sample, rounded half away from zero.
      const int16_t want = loop || i < n ? int16_t(std::lround(float(whole.samples[i % n]) * 0.5f)) : 0;
      wrong += mix[2 * (start + i)] != want || mix[2 * (start + i) + 1] != want;
    }
    EXPECT_EQ(wrong, 0);
    // Once: playing for the frames that start before its end (1/60 s each), looped: all of them.
    EXPECT_EQ(framesPlaying, loop ? 240 : int(std::ceil(whole.length * 60 - 1e-6)) - 1);
    AudioEngine::destroyInstance();
  }
}

// ---------------------------------------------------------------- the mix bus

// A summed mix (interleaved stereo floats) from a fixed seed: a tone whose level follows
// `level(frame)`, plus a little noise on the right, so the two sides differ.
std::vector<float> testSum(std::size_t frames, float (*level)(std::size_t)) {
  std::vector<float> sum(frames * 2);
  uint32_t x = 12345;
  for (std::size_t f = 0; f < frames; ++f) {
    x = x * 1664525u + 1013904223u;
    const float noise = float(int32_t(x >> 16) - 32768) / 32768.0f;
    const float tone = float((f * 37) % 200) / 100.0f - 1.0f;  // a 220.5 Hz sawtooth
    sum[2 * f] = level(f) * tone;
    sum[2 * f + 1] = level(f) * (0.9f * tone + 0.1f * noise);
  }
  return sum;
}

std::vector<int16_t> limited(const std::vector<float>& sum, std::size_t block = 0) {
  std::vector<int16_t> out(sum.size());
  detail::Limiter limiter;
  const std::size_t frames = sum.size() / 2;
  for (std::size_t f = 0; f < frames;) {
    const std::size_t n = block ? std::min(block, frames - f) : frames;
    limiter.process(sum.data() + 2 * f, out.data() + 2 * f, n);
    f += n;
  }
  return out;
}

// Under the knee the bus only halves the sum; over it, no sample passes the ceiling, however many
// full-scale voices pile up.
TEST(MixBus, QuietMixesAreUntouchedAndLoudOnesStayUnderTheCeiling) {
  struct Case {
    const char* name;
    float (*level)(std::size_t);
    bool underKnee;
  };
  const Case cases[] = {
      {"one voice at full scale", [](std::size_t) { return 32767.0f; }, true},
      {"a fade in", [](std::size_t f) { return float(f % 44100) * 0.74f; }, true},
      {"two voices", [](std::size_t) { return 65534.0f; }, false},
      {"eight voices", [](std::size_t) { return 8 * 32767.0f; }, false},
      {"bursts", [](std::size_t f) { return (f / 2000) % 3 == 0 ? 120000.0f : 9000.0f; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> sum = testSum(44100, c.level);
    const std::vector<int16_t> out = limited(sum);
    int changed = 0, overCeiling = 0, atFullScale = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      changed += out[i] != int16_t(std::lround(sum[i] * 0.5f));
      overCeiling += std::abs(int(out[i])) > int(detail::Limiter::kCeiling);
      atFullScale += out[i] == 32767 || out[i] == -32768;
    }
    EXPECT_EQ(overCeiling, 0);
    EXPECT_EQ(atFullScale, 0);
    if (c.underKnee)
      EXPECT_EQ(changed, 0);
    else
      EXPECT_GT(changed, 0);
  }
}

// After a loud burst the gain comes back smoothly (no step a listener would hear as pumping) and
// in a fifth of a second or so, to exactly 1.
TEST(MixBus, GainRecoversSmoothlyAfterABurst) {
  constexpr std::size_t kBurst = 4410;  // 0.1 s of five voices at full scale
  const std::vector<float> sum = testSum(44100, [](std::size_t f) { return f < kBurst ? 5 * 32767.0f : 20000.0f; });
  detail::Limiter limiter;
  std::vector<int16_t> out(sum.size());
  float previousGain = 0;
  float largestStep = 0;
  std::size_t recoveredAt = 0;
  for (std::size_t f = 0; f < sum.size() / 2; ++f) {
    limiter.process(&sum[2 * f], &out[2 * f], 1);
    const float env = limiter.envelope();
    const float gain = env > detail::Limiter::kKnee ? detail::Limiter::curve(env) / env : 1.0f;
    if (f > kBurst) {
      EXPECT_GE(gain, previousGain) << "frame " << f << ": the gain only rises once the burst is over";
      largestStep = std::max(largestStep, gain - previousGain);
      if (gain == 1.0f && !recoveredAt) recoveredAt = f;
    }
    previousGain = gain;
  }
  EXPECT_LT(largestStep, 0.0005f) << "the gain rises by less than 0.005 dB a frame";
  ASSERT_GT(recoveredAt, 0u);
  const double seconds = double(recoveredAt - kBurst) / kRate;
  EXPECT_GT(seconds, 0.05);
  EXPECT_LT(seconds, 0.4);
  for (std::size_t f = recoveredAt; f < sum.size() / 2; ++f)
    ASSERT_EQ(out[2 * f], int16_t(std::lround(sum[2 * f] * 0.5f))) << "frame " << f;
}

// The bus keeps its state between blocks: the mix split into any blocks is the same. Its samples
// are the same on every machine: only correctly rounded float operations, no libm call per
// sample, no fused multiply-add (-ffp-contract=off). The hash was taken on x86-64; aarch64 gives
// the same one, and a different one when the compiler is allowed to contract into FMA.
TEST(MixBus, SameSamplesInAnyBlocksOnAnyMachine) {
  const std::vector<float> sum =
      testSum(3 * 44100, [](std::size_t f) { return float((f * 7) % 150000) + float(f % 997) * 30.0f; });
  const std::vector<int16_t> whole = limited(sum);
  for (std::size_t block : {1u, 735u, 1024u, 4099u}) EXPECT_EQ(limited(sum, block), whole) << "blocks of " << block;
  uint64_t hash = 1469598103934665603ull;  // FNV-1a over the samples' bytes
  for (int16_t v : whole) {
    for (int b = 0; b < 2; ++b) {
      hash ^= uint8_t(uint16_t(v) >> (8 * b));
      hash *= 1099511628211ull;
    }
  }
  EXPECT_EQ(hash, 833424768799462740ull) << "the limiter's samples changed";
}

}  // namespace
}  // namespace vexel
