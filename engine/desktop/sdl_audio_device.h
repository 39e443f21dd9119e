#pragma once
// SDL2's audio output behind the engine's AudioDevice: the desktop device.
//
// start() opens SDL's default output at the engine's format (SDL converts if the hardware wants
// another) and SDL's audio thread pulls the mix from the engine. On a machine without a sound
// card the ALSA library would print several "ALSA lib ..." lines while SDL probes; the device
// installs a silent ALSA error handler first (libasound is looked up at run time, so nothing
// links it), and the failure comes back as SDL's one-line reason for the engine's log line:
//   vexel: audio: no sound device (ALSA: Couldn't open audio device: ...); the game runs without sound

#include <memory>

#include "engine/platform/audio_device.h"

namespace vexel {

std::unique_ptr<AudioDevice> createSdlAudioDevice();

}  // namespace vexel
