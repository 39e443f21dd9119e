#pragma once
// Backends behind AudioEngine. Internal to engine/audio.

#include <memory>
#include <string>
#include <vector>

namespace vexel::detail {

// A sound decoded (or measured) by a backend.
struct DecodedSound {
  virtual ~DecodedSound() = default;
  double length = 0;  // seconds
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string name() const = 0;

  virtual std::unique_ptr<DecodedSound> decode(const std::string& path, std::string* error) = 0;
  // Starts a voice; returns its channel, or -1 when the device could not start it.
  virtual int start(DecodedSound& sound, bool loop, float volume) = 0;
  virtual void halt(int channel) = 0;
  virtual void pause(int channel) = 0;
  virtual void resume(int channel) = 0;
  virtual void setVolume(int channel, float volume) = 0;

  // Loads the music to play next; *length is 0 when the backend cannot tell.
  virtual bool loadMusic(const std::string& path, double* length, std::string* error) = 0;
  virtual void playMusic(bool loop, float volume) = 0;
  virtual void stopMusic() = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual void setMusicVolume(float volume) = 0;
};

// SDL2_mixer. Returns null (and sets *error) when no device can be opened.
std::unique_ptr<AudioBackend> createMixerBackend(bool headless, std::string* error);
// No device: lengths come from the files' own headers (MP3 frames, WAV chunks).
std::unique_ptr<AudioBackend> createQuietBackend();

// Length in seconds of an MP3 (frames counted, an Xing/Info frame excluded) or a WAV file held
// in memory; false when the bytes are neither.
bool measureSoundLength(const std::vector<unsigned char>& bytes, double& seconds);

}  // namespace vexel::detail
