#pragma once
// A test device that pulls the engine's mix on its own thread as fast as it can, like a sound
// card's callback but unpaced: the hand-off between the drawing thread and a device thread is
// exercised (run the audio tests under TSan), and what arrived is counted for the test to check.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/platform/audio_device.h"

namespace vexel::test {

struct PulledAudio {
  std::atomic<uint64_t> pulls{0};
  std::atomic<uint64_t> soundFrames{0};   // frames that were not silence
  std::atomic<uint64_t> unevenFrames{0};  // left != right (every test sound is mono)
  std::atomic<int> peak{0};
};

class PullingDevice : public AudioDevice {
 public:
  explicit PullingDevice(std::shared_ptr<PulledAudio> out) : out_(std::move(out)) {}
  ~PullingDevice() override { stop(); }
  std::string name() const override { return "test:pulling"; }
  bool start(const AudioFormat& format, AudioSource* source, std::string*) override {
    running_ = true;
    thread_ = std::thread([this, source, channels = format.channels] {
      std::vector<int16_t> buffer(std::size_t(256 * channels));
      while (running_.load()) {
        source->pull(buffer.data(), 256);
        for (std::size_t f = 0; f < 256; ++f) {
          const int16_t l = buffer[f * 2], r = buffer[f * 2 + 1];
          if (l != 0 || r != 0) out_->soundFrames.fetch_add(1);
          if (l != r) out_->unevenFrames.fetch_add(1);
          const int a = l < 0 ? -l : l;
          if (a > out_->peak.load()) out_->peak.store(a);
        }
        out_->pulls.fetch_add(1);
        std::this_thread::yield();
      }
    });
    return true;
  }
  void stop() override {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::shared_ptr<PulledAudio> out_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace vexel::test
