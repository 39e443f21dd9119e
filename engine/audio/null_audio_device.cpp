// The null device: nothing is opened and nothing is pulled. Headless runs and tests play
// through it; the engine's books and any recording of the mix work as with a real device.

#include "engine/platform/audio_device.h"

namespace vexel {

namespace {

class NullAudioDevice : public AudioDevice {
 public:
  std::string name() const override { return "null"; }
  bool start(const AudioFormat&, AudioSource*, std::string*) override { return true; }
  void stop() override {}
  bool pulls() const override { return false; }
};

}  // namespace

std::unique_ptr<AudioDevice> createNullAudioDevice() { return std::make_unique<NullAudioDevice>(); }

}  // namespace vexel
