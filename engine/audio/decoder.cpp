#include "engine/audio/decoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace vexel::detail {

namespace {

uint32_t le32(const unsigned char* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[1] << 8 | p[0]); }

constexpr int kMaxSourceRate = 384000;

bool isWav(const std::vector<unsigned char>& b) {
  return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0;
}

// One sample of a WAV's data chunk as s16.
int16_t wavSample(const unsigned char* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    std::memcpy(&f, p, 4);
    if (!std::isfinite(f)) return 0;
    const float c = f < -1 ? -1 : (f > 1 ? 1 : f);
    return int16_t(std::lround(c * 32767.0f));
  }
  switch (bits) {
    case 8:
      return int16_t((int(p[0]) - 128) << 8);
    case 16:
      return int16_t(le16(p));
    case 24:
      return int16_t(le16(p + 1));
    default:
      return int16_t(le16(p + 2));  // 32
  }
}

bool decodeWav(const std::vector<unsigned char>& b, Pcm& out, std::string* error) {
  uint32_t rate = 0;
  int channels = 0, bits = 0;
  bool isFloat = false, haveFormat = false;
  std::size_t p = 12;
  while (p + 8 <= b.size()) {
    const uint32_t size = le32(&b[p + 4]);
    const std::size_t body = p + 8;
    if (std::memcmp(&b[p], "fmt ", 4) == 0) {
      if (size < 16 || body + 16 > b.size()) break;
      uint16_t tag = le16(&b[body]);
      channels = le16(&b[body + 2]);
      rate = le32(&b[body + 4]);
      bits = le16(&b[body + 14]);
      // WAVE_FORMAT_EXTENSIBLE names the real format in the first two bytes of its sub-format.
      if (tag == 0xFFFE && size >= 40 && body + 26 <= b.size()) tag = le16(&b[body + 24]);
      isFloat = tag == 3;
      if ((tag != 1 && tag != 3) || (isFloat && bits != 32)) {
        *error = "WAV in a format other than PCM (format " + std::to_string(tag) + ")";
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(&b[p], "data", 4) == 0) {
      if (!haveFormat) break;
      if (channels < 1 || rate < 1000 || rate > uint32_t(kMaxSourceRate) ||
          (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        *error = "WAV with " + std::to_string(channels) + " channels, " + std::to_string(rate) + " Hz, " +
                 std::to_string(bits) + " bits";
        return false;
      }
      const std::size_t frameBytes = std::size_t(channels) * std::size_t(bits / 8);
      const std::size_t available = b.size() - body;  // a file cut short plays what it holds
      const std::size_t frames = (size < available ? size : available) / frameBytes;
      if (frames == 0) {
        *error = "WAV without samples";
        return false;
      }
      const int keep = channels >= 2 ? 2 : 1;
      std::vector<int16_t> pcm(frames * std::size_t(keep));
      for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < keep; ++c)
          pcm[f * std::size_t(keep) + std::size_t(c)] =
              wavSample(&b[body + f * frameBytes + std::size_t(c) * std::size_t(bits / 8)], bits, isFloat);
      out.channels = keep;
      out.sourceRate = int(rate);
      out.length = double(frames) / rate;
      out.samples = resample(pcm, keep, int(rate), kMixRate);
      return true;
    }
    const std::size_t next = body + std::size_t(size) + (size & 1);
    if (next <= p) break;
    p = next;
  }
  *error = haveFormat ? "WAV without a data chunk" : "WAV without a format chunk";
  return false;
}

// libmpg123 reads the file from memory through these.
struct MemoryReader {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

ssize_t memoryRead(void* handle, void* buffer, size_t count) {
  auto* r = static_cast<MemoryReader*>(handle);
  const std::size_t n = count < r->size - r->pos ? count : r->size - r->pos;
  if (n == 0) return 0;  // also for an empty file, whose data pointer may be null
  std::memcpy(buffer, r->data + r->pos, n);
  r->pos += n;
  return ssize_t(n);
}

off_t memorySeek(void* handle, off_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(handle);
  long long base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? (long long)r->pos : (long long)r->size);
  const long long to = base + (long long)offset;
  if (to < 0 || to > (long long)r->size) return off_t(-1);
  r->pos = std::size_t(to);
  return off_t(to);
}

bool decodeMp3(const std::vector<unsigned char>& b, Pcm& out, std::string* error) {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });  // a no-op for libmpg123 >= 1.27, required before
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) {
    *error = std::string("mpg123: ") + mpg123_plain_strerror(err);
    return false;
  }
  struct Closer {
    mpg123_handle* h;
    ~Closer() {
      mpg123_close(h);
      mpg123_delete(h);
    }
  } closer{mh};
  // Quiet: a damaged file is reported once by the caller, not by the library on stderr.
  mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  mpg123_format_none(mh);
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (std::size_t i = 0; i < rateCount; ++i)
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  MemoryReader reader{b.data(), b.size(), 0};
  if (mpg123_replace_reader_handle(mh, memoryRead, memorySeek, nullptr) != MPG123_OK ||
      mpg123_open_handle(mh, &reader) != MPG123_OK) {
    *error = std::string("mpg123: ") + mpg123_strerror(mh);
    return false;
  }
  long rate = 0;
  int channels = 0, encoding = 0;
  std::vector<int16_t> pcm;
  std::vector<unsigned char> buffer(32768);
  std::string problem;
  for (;;) {
    std::size_t done = 0;
    const int rc = mpg123_read(mh, buffer.data(), buffer.size(), &done);
    if (rc == MPG123_NEW_FORMAT) {
      long r = 0;
      int c = 0, e = 0;
      mpg123_getformat(mh, &r, &c, &e);
      if (rate != 0 && (r != rate || c != channels)) {
        problem = "the format changes part-way; the rest is left out";
        break;
      }
      rate = r;
      channels = c;
      encoding = e;
      continue;
    }
    if (done > 0 && rate > 0 && encoding == MPG123_ENC_SIGNED_16) {
      const std::size_t n = done / sizeof(int16_t);
      const std::size_t at = pcm.size();
      pcm.resize(at + n);
      std::memcpy(pcm.data() + at, buffer.data(), n * sizeof(int16_t));
    }
    if (rc == MPG123_OK) continue;
    if (rc != MPG123_DONE) problem = mpg123_strerror(mh);
    break;
  }
  if (rate <= 0 || (channels != 1 && channels != 2) || pcm.size() < std::size_t(channels)) {
    *error = problem.empty() ? "no MPEG audio frames" : "no audio decoded (" + problem + ")";
    return false;
  }
  pcm.resize(pcm.size() - pcm.size() % std::size_t(channels));
  out.channels = channels;
  out.sourceRate = int(rate);
  out.length = double(pcm.size() / std::size_t(channels)) / double(rate);
  out.samples = resample(pcm, channels, int(rate), kMixRate);
  if (!problem.empty()) *error = problem;  // decoded up to the damage: a note for the caller's log
  return true;
}

}  // namespace

std::vector<int16_t> resample(const std::vector<int16_t>& in, int channels, int from, int to) {
  if (from == to || in.empty()) return in;
  const std::size_t ch = std::size_t(channels);
  const uint64_t n = in.size() / ch;
  const uint64_t m = (n * uint64_t(to) + uint64_t(from) / 2) / uint64_t(from);
  std::vector<int16_t> out(std::size_t(m) * ch);
  for (uint64_t i = 0; i < m; ++i) {
    // Source position i * from / to, kept exact as an integer part and a remainder.
    const uint64_t num = i * uint64_t(from);
    const uint64_t j = num / uint64_t(to);
    const double frac = double(num % uint64_t(to)) / double(to);
    const uint64_t k = j + 1 < n ? j + 1 : n - 1;
    for (std::size_t c = 0; c < ch; ++c) {
      const double a = in[std::size_t(j) * ch + c], b = in[std::size_t(k) * ch + c];
      out[std::size_t(i) * ch + c] = int16_t(std::lround(a + (b - a) * frac));
    }
  }
  return out;
}

bool decodeSound(const std::vector<unsigned char>& bytes, Pcm& out, std::string* error) {
  std::string why;
  out = Pcm{};
  const bool ok = isWav(bytes) ? decodeWav(bytes, out, &why) : decodeMp3(bytes, out, &why);
  if (error) *error = why;
  return ok;
}

}  // namespace vexel::detail
