#include "engine/desktop/sdl_audio_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include <mutex>
#include <string>

namespace vexel {

namespace {

// ALSA's messages while SDL probes for a card are noise to the user: SDL's own error, given
// once in the engine's log line, says what matters.
void alsaError(const char*, int, const char*, int, const char*, ...) {}

// Routes ALSA's error messages to alsaError when libasound is on the machine. SDL loads the same
// library (a second dlopen of a loaded library returns it), so the handler covers SDL's probing.
// The handle stays open for the handler to stay valid.
void quietAlsa() {
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&alsaError);
  });
}

class SdlAudioDevice : public AudioDevice {
 public:
  ~SdlAudioDevice() override { stop(); }

  std::string name() const override { return "sdl:" + driver_; }

  bool start(const AudioFormat& format, AudioSource* source, std::string* error) override {
    stop();
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (error) *error = reason("SDL audio");
      return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver ? driver : "?";
    source_ = source;
    channels_ = format.channels;
    SDL_AudioSpec want{};
    want.freq = format.rate;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(format.channels);
    want.samples = 1024;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // no changes allowed: SDL converts
    if (device_ == 0) {
      if (error) *error = reason("no sound device");
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void stop() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // returns after the last callback has finished
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  static void callback(void* self, Uint8* stream, int bytes) {
    auto* d = static_cast<SdlAudioDevice*>(self);
    const std::size_t frames = std::size_t(bytes) / (sizeof(int16_t) * std::size_t(d->channels_));
    d->source_->pull(reinterpret_cast<int16_t*>(stream), frames);
  }

  static std::string reason(const char* what) { return std::string(what) + " (" + SDL_GetError() + ")"; }

  SDL_AudioDeviceID device_ = 0;
  AudioSource* source_ = nullptr;
  int channels_ = 2;
  std::string driver_;
};

}  // namespace

std::unique_ptr<AudioDevice> createSdlAudioDevice() { return std::make_unique<SdlAudioDevice>(); }

}  // namespace vexel
