#pragma once
// Background music and sound effects.
//
// One AudioEngine per process. It plays through a backend: SDL2_mixer (MP3 decoding, SDL's
// dummy driver where there is no sound device) or a quiet backend that opens no device at all
// and only keeps the books, for logic tests.
//
// The engine's own bookkeeping is the source of truth for every query. An effect starts at
// the game time of playEffect() (Director total time) and, unless looped, ends when the game
// time spent playing (pauses excluded) reaches its decoded length. The device is never asked
// whether a voice is still sounding: under the fixed clock the dummy driver plays in wall time,
// so asking it would make a script's trace depend on the machine's speed. A voice that the
// books say has ended is halted on the device as well.
//
// Effect ids start at 1, are unique for the whole run and are never reused; 0 means "no
// effect" (missing or undecodable file). Every call made by the game is traced (see
// docs/architecture.md): `music play "F" loop|once`, `music volume V`, `music pause`,
// `music resume`, `music stop`, `effect play "F" id=N [loop]`, `effect stop id=N`,
// `effects stop all`, `effects pause`, `effects resume`, `effects volume V`; a missing file
// is a `missing "F"` event.
//
// Drawing thread only.
//
//   auto* audio = AudioEngine::getInstance();
//   audio->playBackgroundMusic("main screen.mp3", true);
//   unsigned id = audio->playEffect("PARTICLE.mp3");
//   ...
//   audio->stopEffect(id);

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexel {

enum class AudioBackendKind {
  Mixer,  // SDL2_mixer; falls back to Quiet (with a warning) when no device can be opened
  Quiet,  // no SDL at all: decoding lengths from the files' headers, bookkeeping only
};

// A playing (or paused) effect as the books see it.
struct EffectInfo {
  unsigned id = 0;
  std::string file;
  bool loop = false;
  bool paused = false;
  float volume = 1;     // the effects volume applied to this voice
  double length = 0;    // decoded length in seconds
  double position = 0;  // seconds played so far (pauses excluded)
};

struct MusicInfo {
  std::string file;      // "" when no music was started or it was stopped
  bool playing = false;  // started, not stopped, not ended (a paused music counts as playing)
  bool paused = false;
  bool loop = false;
  double length = 0;  // 0 when the backend cannot tell
  double position = 0;
};

class AudioEngine {
 public:
  static AudioEngine* getInstance();
  // Closes the device and frees every decoded sound. Effect ids keep counting up afterwards.
  static void destroyInstance();
  // Chooses the backend used by the next getInstance() (destroys the current instance).
  // headless: no sound device is expected; with the mixer backend SDL_AUDIODRIVER is set to
  // "dummy" unless the environment already names a driver. The environment variable
  // VELMORA_AUDIO=quiet selects the quiet backend when nothing was chosen here.
  static void selectBackend(AudioBackendKind kind, bool headless = false);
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
  AudioBackendKind backendKind() const;
  // Name of the backend in use ("mixer:<SDL driver>" or "quiet").
  std::string backendName() const;
  // Largest number of effects sounding at once; a further one replaces the oldest non-looped
  // effect (or, when all are looped, the oldest).
  static constexpr std::size_t kMaxVoices = 32;

  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

 private:
  AudioEngine(AudioBackendKind kind, bool headless);
  ~AudioEngine();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vexel
