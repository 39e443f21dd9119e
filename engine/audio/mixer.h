#pragma once
// The mixer and the hand-off to the device thread. Internal to engine/audio.
//
// Mixer: voices (decoded PCM, a cursor, loop, pause, a per-voice gain and a group whose volume
// multiplies it) summed into stereo s16 frames at kMixRate. It is advanced only by render(),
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
