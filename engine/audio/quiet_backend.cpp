// The quiet backend: no device, no SDL. It measures lengths from the files so that the
// engine's bookkeeping (which decides when effects end) works as with the mixer.

#include <cstdint>
#include <cstring>

#include "engine/audio/audio_backend.h"
#include "engine/base/file_utils.h"

namespace vexel::detail {

namespace {

// Big-endian, as MPEG frame headers and the Xing flags are stored; the RIFF fields below are
// little-endian.
uint32_t be32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t le32(const unsigned char* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[1] << 8 | p[0]); }

// Walks the RIFF chunks up to "data" and divides its whole frames by the sample rate. The "fmt "
// chunk has to come first, because rate and frame size are taken from it.
bool wavLength(const std::vector<unsigned char>& b, double& seconds) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return false;
  uint32_t rate = 0, blockAlign = 0;
  std::size_t p = 12;
  while (p + 8 <= b.size()) {
    const uint32_t size = le32(&b[p + 4]);
    const unsigned char* body = &b[p + 8];
    // All 16 bytes of the basic format must lie in the buffer before the rate at offset 4 and the
    // block align at offset 12 are read.
    if (std::memcmp(&b[p], "fmt ", 4) == 0 && size >= 16 && p + 8 + 16 <= b.size()) {
      rate = le32(body + 4);
      blockAlign = le16(body + 12);
    } else if (std::memcmp(&b[p], "data", 4) == 0) {
      if (!rate || !blockAlign) return false;
      const std::size_t available = b.size() - (p + 8);
      // A file cut short declares more data than it holds, so only the bytes present count. At
      // 44100 Hz with 4-byte frames, 88200 bytes are 22050 frames, or 0.5 seconds.
      const std::size_t bytes = size < available ? size : available;
      seconds = double(bytes / blockAlign) / rate;
      return true;
    }
    p += 8 + size + (size & 1);
  }
  return false;
}

// Finds the length without decoding: it hops from frame header to frame header, adds up the
// samples each frame stands for, and takes off the announced trim at the end.
bool mp3Length(const std::vector<unsigned char>& b, double& seconds) {
  static const int kBitrates[2][3][16] = {{// MPEG 1: layer I, II, III
                                           {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, -1},
                                           {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -1},
                                           {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1}},
                                          {// MPEG 2 and 2.5
                                           {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, -1},
                                           {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1},
                                           {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1}}};
  static const int kRates[3] = {44100, 48000, 32000};
  const std::size_t n = b.size();
  std::size_t p = 0;
  while (p + 10 <= n && std::memcmp(&b[p], "ID3", 3) == 0) {
    // ID3v2 sizes carry 7 bits per byte: 00 00 02 01 is 2 * 128 + 1 = 257. The 10-byte header is
    // not included in that, nor is the optional 10-byte footer flagged by 0x10.
    const std::size_t size = (std::size_t(b[p + 6] & 0x7F) << 21) | (std::size_t(b[p + 7] & 0x7F) << 14) |
                             (std::size_t(b[p + 8] & 0x7F) << 7) | std::size_t(b[p + 9] & 0x7F);
    p += 10 + size + ((b[p + 5] & 0x10) ? 10 : 0);
  }
  uint64_t samples = 0;
  uint64_t trim = 0;  // encoder delay + padding announced by a LAME tag (gapless decoders drop them)
  int rate = 0;
  int frames = 0;
  while (p + 4 <= n) {
    const uint32_t h = be32(&b[p]);
    const int version = (h >> 19) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = (h >> 17) & 3;    // 1: III, 2: II, 3: I
    const int bri = (h >> 12) & 15;
    const int sri = (h >> 10) & 3;
    // Needs the 11 sync bits and no reserved version, layer or rate. Bitrate index 0 (free format)
    // is refused too, as it gives no frame length to hop by. A miss moves on by one byte, which
    // finds the next frame after junk.
    if ((h & 0xFFE00000u) != 0xFFE00000u || version == 1 || layer == 0 || bri == 0 || bri == 15 || sri == 3) {
      if (frames > 0 && p + 3 <= n && std::memcmp(&b[p], "TAG", 3) == 0) break;  // ID3v1 at the end
      ++p;
      continue;
    }
    const bool mpeg1 = version == 3;
    const int layerIndex = 3 - layer;  // 0: I, 1: II, 2: III
    const int kbps = kBitrates[mpeg1 ? 0 : 1][layerIndex][bri];
    // MPEG 2 halves the MPEG 1 rate and 2.5 quarters it: 44100, 22050, 11025.
    const int sr = kRates[sri] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
    const int spf = layerIndex == 0 ? 384 : (layerIndex == 1 || mpeg1 ? 1152 : 576);
    const int pad = (h >> 9) & 1;
    std::size_t len = layerIndex == 0 ? std::size_t((12 * kbps * 1000 / sr + pad) * 4)
                                      : std::size_t(spf / 8 * kbps * 1000 / sr + pad);
    if (len < 4) {
      ++p;
      continue;
    }
    if (p + len > n) break;  // a cut-off last frame is not played
    bool audio = true;
    // Only the first layer III frame can be an information frame. Its tag follows the 4-byte
    // header, an optional 2-byte CRC and the side info, so it sits at p + 36 for MPEG 1 stereo
    // without CRC. Such a frame adds no samples.
    if (frames == 0 && layerIndex == 2) {
      const bool mono = ((h >> 6) & 3) == 3;
      const std::size_t side = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
      const std::size_t tag = p + 4 + side + (((h >> 16) & 1) ? 0 : 2);
      if (tag + 8 <= n && (std::memcmp(&b[tag], "Xing", 4) == 0 || std::memcmp(&b[tag], "Info", 4) == 0)) {
        audio = false;
        const uint32_t flags = be32(&b[tag + 4]);
        // Each low flag bit announces an optional field before the LAME part. With all four set
        // they take 4 + 4 + 100 + 4 = 112 bytes, which puts it at tag + 120.
        std::size_t lame =
            tag + 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
        if (lame + 24 <= p + len && std::memcmp(&b[lame], "LAME", 4) == 0) {
          const unsigned char* d = &b[lame + 21];
          // Two 12-bit numbers share three bytes: 24 04 B0 in hex gives a delay of 0x240 = 576 and
          // a padding of 0x4B0 = 1200, so 1776 samples are trimmed.
          const uint32_t delay = (uint32_t(d[0]) << 4) | (d[1] >> 4);
          const uint32_t padding = (uint32_t(d[1] & 0x0F) << 8) | d[2];
          trim = delay + padding;
        }
      }
    }
    if (audio) {
      samples += uint64_t(spf);
      rate = sr;
    }
    ++frames;
    p += len;
  }
  // The rate is set by audio frames alone, so zero means that none was found.
  if (!rate) return false;
  // A trim as long as the sound or longer is ignored; subtracting it would leave nothing or wrap
  // the unsigned count.
  if (trim < samples) samples -= trim;
  seconds = double(samples) / rate;
  return true;
}

// Measures sounds and plays none. Every start() reports channel 0, so the number does not identify
// a voice, and the playback controls do nothing.
class QuietBackend : public AudioBackend {
 public:
  std::string name() const override { return "quiet"; }

  // The file's bytes are dropped on return; only the length stays in the sound.
  std::unique_ptr<DecodedSound> decode(const std::string& path, std::string* error) override {
    std::vector<unsigned char> bytes;
    if (!FileUtils::readFile(path, bytes)) {
      if (error) *error = "cannot be read";
      return nullptr;
    }
    double seconds = 0;
    if (!measureSoundLength(bytes, seconds)) {
      if (error) *error = "not an MP3 or WAV sound";
      return nullptr;
    }
    auto sound = std::make_unique<DecodedSound>();
    sound->length = seconds;
    return sound;
  }
  int start(DecodedSound&, bool, float) override { return 0; }
  void halt(int) override {}
  void pause(int) override {}
  void resume(int) override {}
  void setVolume(int, float) override {}

  // On failure *length is left as it was and the error is the one decode() set.
  bool loadMusic(const std::string& path, double* length, std::string* error) override {
    auto sound = decode(path, error);
    if (!sound) return false;
    *length = sound->length;
    return true;
  }
  void playMusic(bool, float) override {}
  void stopMusic() override {}
  void pauseMusic() override {}
  void resumeMusic() override {}
  void setMusicVolume(float) override {}
};

}  // namespace

// WAV is tried first because it is recognised by its header, while the MP3 scan searches the whole
// buffer and could take PCM bytes for frames. Seconds is written only on success.
bool measureSoundLength(const std::vector<unsigned char>& bytes, double& seconds) {
  return wavLength(bytes, seconds) || mp3Length(bytes, seconds);
}

std::unique_ptr<AudioBackend> createQuietBackend() { return std::make_unique<QuietBackend>(); }

}  // namespace vexel::detail
