#pragma once
// Background music and sound effects, decoded and mixed by the engine on the game clock.
//
// One AudioEngine per process. Sounds (MP3 through libmpg123, PCM WAV) are decoded once into
// PCM at 44100 Hz and cached per file (preloadEffect() fills the cache ahead). A music is
// streamed: starting it decodes its first part, and the mix decodes the rest as it reaches it,
// on the drawing thread, so what is decoded when follows the game clock alone. Voices, their
// volumes, loops and pauses are mixed here into 44100 Hz stereo s16, through a mix bus with 6 dB
// of headroom and a soft-knee peak limiter, so sounds that overlap never clip (one sound alone
// is heard at half its level, untouched otherwise; engine/audio/mixer.h); the mix advances with the
// director's clock (each frame, and at every call), never with the device's time, so a run
// under the fixed 1/60 s clock mixes the same samples on any machine. What was mixed goes to a
// platform AudioDevice (engine/platform/audio_device.h) that only pulls PCM on its own thread,
// to a WAV file (recordTo()), and to an optional listener.
//
// The engine's own bookkeeping is the source of truth for every query. An effect starts at
// the game time of playEffect() (Director total time) and, unless looped, ends when the game
// time spent playing (pauses excluded) reaches its decoded length (gapless: the encoder's delay
// and padding are not counted). The device is never asked whether a voice is still sounding.
//
// Effect ids start at 1, are unique for the whole run and are never reused; 0 means "no
// effect" (missing or undecodable file). Every call made by the game is traced (kinds in
// engine/base/log.h): `music play "F" loop|once`, `music volume V`, `music pause`,
// `music resume`, `music stop`, `effect play "F" id=N [loop]`, `effect stop id=N`,
// `effect volume id=N V`, `effects stop all`, `effects pause`, `effects resume`,
// `effects volume V`; a missing file is a `missing "F"` event.
//
// Drawing thread only (the device's thread only reads the hand-off ring inside the engine).
//
//   AudioEngine::useDevice([] { return makeMyPlatformDevice(); });  // before the first use
//   auto* audio = AudioEngine::getInstance();
//   audio->playBackgroundMusic("main screen.mp3", true);
//   unsigned id = audio->playEffect("PARTICLE.mp3");
//   ...
//   audio->stopEffect(id);

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/audio_device.h"

namespace vexel {

// A playing (or paused) effect as the books see it.
struct EffectInfo {
  unsigned id = 0;
  std::string file;
  bool loop = false;
  bool paused = false;
  float volume = 1;     // the effects volume applied to this voice
  float ownVolume = 1;  // this voice's own volume (setEffectVolume), multiplied by `volume`
  double length = 0;    // decoded length in seconds
  double position = 0;  // seconds played so far (pauses excluded)
};

struct MusicInfo {
  std::string file;      // "" when no music was started or it was stopped
  bool playing = false;  // started, not stopped, not ended (a paused music counts as playing)
  bool paused = false;
  bool loop = false;
  double length = 0;  // decoded length in seconds
  double position = 0;
};

class AudioEngine {
 public:
  static AudioEngine* getInstance();
  // Closes the device and frees every decoded sound. Effect ids keep counting up afterwards.
  static void destroyInstance();
  // The device the next getInstance() plays through (destroys the current instance). Empty
  // (the default): the null device, which pulls nothing. When the device cannot start, the
  // engine logs one line and carries on with the null device; the books work the same.
  using DeviceFactory = std::function<std::unique_ptr<AudioDevice>()>;
  static void useDevice(DeviceFactory factory);
  // Game time in seconds; by default the director's total time. Tests may substitute a clock.
  // The engine reads it at each call; when it goes back (a new director counting from 0),
  // the time played up to the last call stays played and the sounds carry on.
  static void setTimeSource(std::function<double()> now);

  // --- music ---
  void playBackgroundMusic(const char* file, bool loop = false);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void setBackgroundMusicVolume(float volume);  // clamped to 0..1
  float getBackgroundMusicVolume() const;
  bool isBackgroundMusicPlaying();
  MusicInfo getMusicInfo();

  // --- effects ---
  unsigned playEffect(const char* file, bool loop = false);
  void stopEffect(unsigned id);
  void pauseAllEffects();
  void resumeAllEffects();
  void stopAllEffects();
  void setEffectsVolume(float volume);  // clamped to 0..1; applies to playing effects too
  // One effect's own volume, clamped to 0..1, multiplied by the effects volume.
  void setEffectVolume(unsigned id, float volume);
  float getEffectsVolume() const;
  // Decodes a sound into the cache without playing it.
  void preloadEffect(const char* file);
  void unloadEffect(const char* file);

  // --- queries (bookkeeping, at the current game time) ---
  bool isEffectPlaying(unsigned id);
  std::vector<EffectInfo> getPlayingEffects();
  std::size_t getPlayingEffectCount();
  // Decoded length of a sound in seconds (decodes it if needed); negative when missing.
  double getSoundLength(const char* file);
  // Name of the device in use ("null", "sdl:pulseaudio", ...).
  std::string deviceName() const;

  // --- the mix ---
  // Writes everything mixed from now on to a 44100 Hz stereo 16-bit WAV file, which appears
  // complete when the recording finishes (finishRecording(), or when the engine is destroyed);
  // see engine/base/atomic_file.h for how it is written. False, with the reason, when the file
  // cannot be created.
  bool recordTo(const std::string& wavPath, std::string* error);
  // Ends the recording: the mix up to now is in the file. False, with the reason, when a write
  // failed (a full disk) or the file could not be put in place; no file is left then. True
  // when nothing was recorded.
  bool finishRecording(std::string* error);
  // Called on the drawing thread with each block of frames mixed (interleaved stereo s16).
  using MixListener = std::function<void(const int16_t* frames, std::size_t count)>;
  void setMixListener(MixListener listener);
  // Frames mixed since the engine started (game time * 44100, rounded).
  uint64_t mixedFrames() const;
  // Hand-off to the device: frames the device pulled, frames it found missing (played as
  // silence) and frames mixed while the device had not taken the previous ones (dropped).
  uint64_t devicePulledFrames() const;
  uint64_t deviceUnderrunFrames() const;
  uint64_t deviceDroppedFrames() const;
  static constexpr int kMixRate = 44100;

  // Largest number of effects sounding at once; a further one replaces the oldest non-looped
  // effect (or, when all are looped, the oldest).
  static constexpr std::size_t kMaxVoices = 32;

  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

 private:
  AudioEngine();
  ~AudioEngine();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vexel
