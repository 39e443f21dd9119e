#pragma once
// Sound files for tests that need a sound of a known length but not of any content.

#include <cstdint>
#include <string>

namespace vexel::test {

// A mono 8-bit PCM WAV of `seconds` of silence at 8 kHz (the audio engine reads content, not
// names, so it may be stored under an .mp3 name).
inline std::string wavBytes(double seconds) {
  const uint32_t rate = 8000, samples = uint32_t(seconds * rate);
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string s = "RIFF" + le32(36 + samples) + "WAVE";
  s += "fmt " + le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate) + le16(1) + le16(8);
  s += "data" + le32(samples) + std::string(samples, char(0x80));
  return s;
}

}  // namespace vexel::test
