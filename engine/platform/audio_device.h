#pragma once
// The sound output a platform provides: a device that only pulls PCM.
//
// The engine decodes and mixes every sound itself (engine/audio) on the game clock; a device
// does nothing but ask, on its own thread, for the next frames of the mix and play them. A
// desktop host registers SDL2's device (engine/desktop/sdl_audio_device.h), an Android host
// its own, headless runs and tests the null device, which never pulls.
//
// Threads: start() and stop() are called on the drawing thread. AudioSource::pull() is called
// on the device's thread between start() and the return of stop(), never after; it must not
// block (the engine's source copies out of a lock-free ring and pads with silence).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vexel {

// The one PCM format between the engine and a device: interleaved signed 16-bit samples.
struct AudioFormat {
  int rate = 44100;  // frames per second
  int channels = 2;  // 1 or 2
};

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Fills `frames` frames (frames * channels samples) of the format given to start().
  virtual void pull(int16_t* out, std::size_t frames) noexcept = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // For log lines and `stats`: "null", "sdl:pulseaudio", ...
  virtual std::string name() const = 0;
  // Opens the output and starts pulling from `source` in `format` (the device converts if its
  // hardware wants another). False, with a one-line reason in *error, when no output can be
  // opened; the caller then carries on with the null device.
  virtual bool start(const AudioFormat& format, AudioSource* source, std::string* error) = 0;
  // Stops pulling and closes the output. Safe to call when not started, and more than once.
  virtual void stop() = 0;
  // False for a device that never pulls (nothing needs to be mixed for it).
  virtual bool pulls() const { return true; }
};

// A device that opens nothing and never pulls: headless runs, tests, a machine without sound.
std::unique_ptr<AudioDevice> createNullAudioDevice();

}  // namespace vexel
