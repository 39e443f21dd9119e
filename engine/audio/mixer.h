#pragma once
// The mixer and the hand-off to the device thread. Internal to engine/audio.
//
// Mixer: voices (decoded PCM, a cursor, loop, pause, a per-voice gain and a group whose volume
// multiplies it) summed, passed through the mix bus (Limiter: headroom and a soft-knee limiter)
// and rounded into stereo s16 frames at kMixRate. It is advanced only by render(),
// which the audio engine calls on the drawing thread with the number of frames the game clock
// moved on; nothing here knows about wall time. Drawing thread only.
//
// PcmRing: a single-producer single-consumer ring of stereo frames. The drawing thread writes
// what it mixed, the device thread reads it; two atomic counters and no lock. When the reader
// falls behind the writer drops the frames that do not fit, when the writer falls behind the
// reader pads with silence: either way the game clock, not the device, decides what is heard.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/decoder.h"

namespace vexel::detail {

enum class Group { Music = 0, Effects = 1 };

// The mix bus after the voices are summed: a fixed headroom gain, then a peak limiter with a
// soft knee, so that voices that overlap never clip.
//
// Headroom: the sum is scaled by kHeadroom (-6 dB). One sound at full scale then sits at -6 dBFS
// and two or three that overlap mostly still fit; the kit's voice lines come out at about -20 to
// -23 dBFS RMS.
//
// Limiter: a stereo-linked peak envelope follows |sample| at once when it rises (no look-ahead,
// so nothing is delayed and every sound starts on its game frame) and falls back with a 200 ms
// time constant, slow enough not to pump with the beat. Below kKnee the gain is exactly 1 (the
// mix is untouched); above it the envelope is mapped through a smooth curve that has slope 1 at
// the knee and approaches kCeiling, and every sample of the frame is scaled by curve/envelope.
// As |sample| <= envelope, no output sample exceeds kCeiling (-0.5 dBFS): nothing clips.
//
// Only +, -, *, / and comparisons on floats (no exp or pow per sample, no contraction), in a
// fixed order: the same input gives the same samples on every machine. The state carries over
// between render() calls, so how the mix is split into blocks does not change what comes out.
class Limiter {
 public:
  static constexpr float kHeadroom = 0.5f;
  static constexpr float kKnee = 16384.0f;     // -6 dBFS, in sample units
  static constexpr float kCeiling = 30934.0f;  // -0.5 dBFS
  // exp(-1 / (0.2 s * 44100 Hz)): the envelope's fall per frame.
  static constexpr float kRelease = 0.99988662f;

  // The gain curve's output for an envelope value (identity up to the knee).
  static float curve(float envelope);
  // Writes `frames` stereo frames of the summed mix `in` (floats, interleaved) to `out` as s16:
  // scaled by the headroom and the limiter's gain, rounded half away from zero.
  void process(const float* in, int16_t* out, std::size_t frames);
  // Forgets the envelope (nothing was heard since).
  void reset() { envelope_ = 0; }
  float envelope() const { return envelope_; }

 private:
  float envelope_ = 0;
};

class Mixer {
 public:
  struct Voice {
    unsigned id = 0;
    std::shared_ptr<Pcm> pcm;  // a streamed one is decoded as the cursor reaches it
    std::size_t cursor = 0;    // next frame of pcm to play
    bool loop = false;
    bool paused = false;
    bool finished = false;  // a non-looped voice that played to its end (silent until removed)
    float gain = 1;
    Group group = Group::Effects;
  };

  void add(unsigned id, std::shared_ptr<Pcm> pcm, bool loop, float gain, Group group);
  void remove(unsigned id);
  void clear();
  void setPaused(unsigned id, bool paused);
  void setGain(unsigned id, float gain);
  void setGroupVolume(Group group, float volume) { groupVolume_[int(group)] = volume; }
  const Voice* find(unsigned id) const;
  std::size_t voiceCount() const { return voices_.size(); }

  // Mixes the next `frames` frames into out (frames * 2 samples), advancing every playing voice.
  // With out == nullptr the voices only advance (nobody listens); a streamed sound is decoded
  // up to its cursor either way, so what is decoded when depends on the game clock alone.
  void render(int16_t* out, std::size_t frames);

 private:
  Voice* findMutable(unsigned id);
  std::vector<Voice> voices_;
  float groupVolume_[2] = {1, 1};
  std::vector<float> accumulator_;
  Limiter limiter_;
};

class PcmRing {
 public:
  explicit PcmRing(std::size_t capacityFrames);
  // Producer side. Returns the frames stored; the rest did not fit and were dropped.
  std::size_t write(const int16_t* frames, std::size_t count);
  // Consumer side. Returns the frames copied into out (up to count).
  std::size_t read(int16_t* out, std::size_t count);
  // Either side: frames written and not yet read.
  std::size_t buffered() const;
  // Consumer side: frames the reader asked for and found missing (padded with silence).
  uint64_t underrunFrames() const { return underrun_.load(std::memory_order_relaxed); }
  void addUnderrun(std::size_t frames) { underrun_.fetch_add(frames, std::memory_order_relaxed); }
  // Consumer side: frames handed to the device, silence included.
  uint64_t pulledFrames() const { return pulled_.load(std::memory_order_relaxed); }
  void addPulled(std::size_t frames) { pulled_.fetch_add(frames, std::memory_order_relaxed); }
  std::size_t capacity() const { return capacity_; }

 private:
  std::size_t capacity_;
  std::vector<int16_t> data_;  // capacity_ stereo frames
  std::atomic<uint64_t> written_{0};
  std::atomic<uint64_t> read_{0};
  std::atomic<uint64_t> underrun_{0};
  std::atomic<uint64_t> pulled_{0};
};

}  // namespace vexel::detail
