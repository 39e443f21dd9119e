// The SDL2_mixer backend. Effects are Mix_Chunks (decoded once, to the device format); music
// streams through Mix_Music. Voices are channels; the engine's bookkeeping decides when they
// end, so the device's own end-of-voice is never consulted.

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/audio_backend.h"
#include "engine/base/log.h"

namespace vexel::detail {

namespace {

constexpr int kChannels = 32;

// Owns its chunk, which is freed with the sound.
struct MixerSound : DecodedSound {
  Mix_Chunk* chunk = nullptr;
  ~MixerSound() override {
    if (chunk) Mix_FreeChunk(chunk);
  }
};

// Maps 0..1 onto SDL_mixer's integer scale, where MIX_MAX_VOLUME is 128: 0.5 becomes 64.
int toMixVolume(float v) { return int(std::lround(double(v) * MIX_MAX_VOLUME)); }

// Usable once open() has succeeded. Channel numbers returned by start() are what the other channel
// calls take, and a single music is held at a time.
class MixerBackend : public AudioBackend {
 public:
  ~MixerBackend() override {
    // A failed open() has already undone its own steps, so there is nothing to shut down here.
    if (!opened_) return;
    // Playback stops before the music is freed and the device closed, and the SDL subsystem goes
    // last because the mixer runs on top of it.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Each failure path takes back what was initialised, so the same object can be opened again, as
  // createMixerBackend does with the dummy driver. The error pointer must not be null here.
  bool open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      *error = std::string("SDL audio: ") + SDL_GetError();
      return false;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      *error = std::string("Mix_OpenAudio: ") + Mix_GetError();
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    Uint16 format = 0;
    // The device may run at another rate or channel count than requested. Chunks are converted to
    // the actual format, so lengths must be computed from it; 16-bit stereo gives 4 bytes per
    // frame.
    Mix_QuerySpec(&frequency_, &format, &channels_);
    bytesPerFrame_ = (SDL_AUDIO_BITSIZE(format) / 8) * channels_;
    Mix_AllocateChannels(kChannels);
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver ? driver : "?";
    opened_ = true;
    return true;
  }

  std::string name() const override { return "mixer:" + driver_; }

  std::unique_ptr<DecodedSound> decode(const std::string& path, std::string* error) override {
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
      if (error) *error = Mix_GetError();
      return nullptr;
    }
    auto sound = std::make_unique<MixerSound>();
    sound->chunk = chunk;
    // Whole frames over the device rate: 176400 bytes at 4 bytes per frame and 44100 Hz are 44100
    // frames, or 1 second.
    sound->length =
        frequency_ > 0 && bytesPerFrame_ > 0 ? double(chunk->alen / Uint32(bytesPerFrame_)) / frequency_ : 0;
    return sound;
  }

  // The sound must come from this backend's decode(), since the cast is unchecked. When no channel
  // is free the result is -1, which the channel methods below ignore.
  int start(DecodedSound& sound, bool loop, float volume) override {
    auto& s = static_cast<MixerSound&>(sound);
    const int channel = Mix_PlayChannel(-1, s.chunk, loop ? -1 : 0);
    if (channel >= 0) Mix_Volume(channel, toMixVolume(volume));
    return channel;
  }
  void halt(int channel) override {
    if (channel >= 0) Mix_HaltChannel(channel);
  }
  void pause(int channel) override {
    if (channel >= 0) Mix_Pause(channel);
  }
  void resume(int channel) override {
    if (channel >= 0) Mix_Resume(channel);
  }
  void setVolume(int channel, float volume) override {
    if (channel >= 0) Mix_Volume(channel, toMixVolume(volume));
  }

  // The new file is loaded before the old music is touched, so a failed load leaves the current
  // music playing. A duration the library cannot tell comes back negative and is reported as 0.
  bool loadMusic(const std::string& path, double* length, std::string* error) override {
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
      if (error) *error = Mix_GetError();
      return false;
    }
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = music;
    const double d = Mix_MusicDuration(music_);
    *length = d > 0 ? d : 0;
    return true;
  }
  void playMusic(bool loop, float volume) override {
    if (!music_) return;
    Mix_VolumeMusic(toMixVolume(volume));
    // The count differs from Mix_PlayChannel's: here 1 plays once, while there 0 does. In both, -1
    // repeats without end.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) warn("audio: cannot play music: %s", Mix_GetError());
  }
  void stopMusic() override { Mix_HaltMusic(); }
  void pauseMusic() override { Mix_PauseMusic(); }
  void resumeMusic() override { Mix_ResumeMusic(); }
  void setMusicVolume(float volume) override { Mix_VolumeMusic(toMixVolume(volume)); }

 private:
  int frequency_ = 0;
  int channels_ = 0;
  int bytesPerFrame_ = 0;
  std::string driver_;
  Mix_Music* music_ = nullptr;
  bool opened_ = false;
};

}  // namespace

// A driver already set in the environment is kept and gets no fallback. Otherwise a headless run
// goes straight to the dummy driver, and a normal run tries the real device first.
std::unique_ptr<AudioBackend> createMixerBackend(bool headless, std::string* error) {
  const char* env = std::getenv("SDL_AUDIODRIVER");
  const bool driverChosen = env && *env;
  if (headless && !driverChosen) setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto backend = std::make_unique<MixerBackend>();
  std::string why;
  if (backend->open(&why)) return backend;
  if (!driverChosen && !headless) {
    // No sound device: the dummy driver still decodes and plays (silently, in wall time).
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string again;
    if (backend->open(&again)) {
      warn("audio: no sound device (%s); using SDL's dummy driver", why.c_str());
      return backend;
    }
    // Both reasons are kept, so the caller sees why the real device failed as well as the dummy.
    why += "; with the dummy driver: " + again;
  }
  if (error) *error = why;
  return nullptr;
}

}  // namespace vexel::detail
