#include "engine/audio/decoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/base/log.h"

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

// Round-half-away-from-zero of w / d for d > 0, as std::lround does on the exact quotient.
inline int16_t roundedQuotient(int64_t w, int64_t d) {
  return int16_t(w >= 0 ? (2 * w + d) / (2 * d) : -((-2 * w + d) / (2 * d)));
}

// Linear interpolation from one rate to another, fed as the source is decoded: an output frame
// comes out as soon as both source frames it lies between are known, the last ones at finish()
// (they hold the final source frame). Output frame i lies at source position i * from / to,
// kept exact as an integer part and a remainder; its value is the exact interpolation rounded
// half away from zero, all in integers. For a rate that is a whole multiple of the source's
// (22,050 -> 44,100) each source frame gives that many output frames with fixed weights.
class Resampler {
 public:
  Resampler(int channels, int from, int to)
      : ch_(std::size_t(channels)), from_(uint64_t(from)), to_(uint64_t(to)), factor_(to % from == 0 ? to / from : 0) {}

  void push(const int16_t* src, std::size_t frames, std::vector<int16_t>& out) {
    if (frames == 0) return;
    if (from_ == to_) {
      out.insert(out.end(), src, src + frames * ch_);
      received_ += frames;
      return;
    }
    if (factor_ == 2) {
      doubleRate(src, frames, out);
      return;
    }
    src_.insert(src_.end(), src, src + frames * ch_);
    received_ += frames;
    produce(out, false);
  }

  // The source has ended: the output is round(frames * to / from) frames in all.
  void finish(std::vector<int16_t>& out) {
    if (from_ == to_ || received_ == 0) return;
    if (factor_ == 2) {
      // The last source frame, and the same again in place of the mean with its missing neighbour.
      out.insert(out.end(), last_, last_ + ch_);
      out.insert(out.end(), last_, last_ + ch_);
      return;
    }
    produce(out, true);
    src_.clear();
    src_.shrink_to_fit();
  }

  uint64_t received() const { return received_; }

 private:
  // Twice the rate: each source frame, then the rounded mean of it and the next one. The newest
  // frame waits in last_ for its neighbour.
  void doubleRate(const int16_t* src, std::size_t frames, std::vector<int16_t>& out) {
    std::size_t k = 0;
    if (received_ == 0) {
      std::copy(src, src + ch_, last_);
      k = 1;
    }
    received_ += frames;
    const std::size_t count = frames - k;
    if (count == 0) return;
    const std::size_t at = out.size();
    out.resize(at + count * 2 * ch_);
    int16_t* o = out.data() + at;
    const int16_t* b = src + k * ch_;
    for (std::size_t c = 0; c < ch_; ++c) {
      *o++ = last_[c];
      const int w = int(last_[c]) + int(b[c]);
      o[ch_ - 1] = int16_t(w >= 0 ? (w + 1) >> 1 : -((1 - w) >> 1));
    }
    o += ch_;
    for (std::size_t i = 1; i < count; ++i, b += ch_) {
      for (std::size_t c = 0; c < ch_; ++c) *o++ = b[c];
      for (std::size_t c = 0; c < ch_; ++c) {
        const int w = int(b[c]) + int(b[c + ch_]);
        *o++ = int16_t(w >= 0 ? (w + 1) >> 1 : -((1 - w) >> 1));
      }
    }
    std::copy(b, b + ch_, last_);
  }

  const int16_t* frame(uint64_t j) const { return &src_[std::size_t(j - base_) * ch_]; }

  void produce(std::vector<int16_t>& out, bool atEnd) {
    const uint64_t n = received_;
    // Before the end, an output frame can be made once the source frame after it exists; at the
    // end, the rest up to the total (the last source frame standing in for its missing neighbour).
    const uint64_t total = atEnd ? (n * to_ + from_ / 2) / from_ : 0;
    if (factor_ > 0) {
      const uint64_t f = uint64_t(factor_);
      while (atEnd ? next_ < total : j_ + 1 < n) {
        const int16_t* a = frame(j_);
        const int16_t* b = j_ + 1 < n ? frame(j_ + 1) : a;
        const int64_t m = int64_t(phase_), fi = int64_t(f);
        for (std::size_t c = 0; c < ch_; ++c) out.push_back(roundedQuotient(a[c] * (fi - m) + b[c] * m, fi));
        ++next_;
        if (++phase_ == f) {
          phase_ = 0;
          ++j_;
        }
      }
    } else {
      for (; !atEnd || next_ < total; ++next_) {
        const uint64_t num = next_ * from_;
        const uint64_t j = num / to_;
        if (!atEnd && j + 1 >= n) break;
        const int64_t r = int64_t(num % to_), d = int64_t(to_);
        const int16_t* a = frame(j);
        const int16_t* b = j + 1 < n ? frame(j + 1) : a;
        for (std::size_t c = 0; c < ch_; ++c) out.push_back(roundedQuotient(a[c] * (d - r) + b[c] * r, d));
        j_ = j;
      }
    }
    // Source frames before the one the next output starts from are not needed again.
    if (!atEnd && j_ > base_ + 4096) {
      src_.erase(src_.begin(), src_.begin() + std::ptrdiff_t((j_ - base_) * ch_));
      base_ = j_;
    }
  }

  std::size_t ch_;
  uint64_t from_, to_;
  int factor_;
  std::vector<int16_t> src_;  // source frames from base_ on
  uint64_t base_ = 0;
  uint64_t received_ = 0;  // source frames pushed
  uint64_t next_ = 0;      // next output frame
  uint64_t j_ = 0;         // source frame the next output frame starts from
  uint64_t phase_ = 0;
  int16_t last_[2] = {0, 0};  // twice the rate: the newest source frame     // whole-multiple rates: next output
                              // frame's place between j_ and j_ + 1
};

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

}  // namespace

// An MP3 being decoded: the bytes, the libmpg123 handle reading them and the resampler.
class Mp3Stream {
 public:
  ~Mp3Stream() {
    if (mh_) {
      mpg123_close(mh_);
      mpg123_delete(mh_);
    }
  }

  // Opens the bytes; false with *error when libmpg123 refuses them outright.
  bool open(std::vector<unsigned char> bytes, std::string* error) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });  // a no-op for libmpg123 >= 1.27, required before
    bytes_ = std::move(bytes);
    int err = MPG123_OK;
    mh_ = mpg123_new(nullptr, &err);
    if (!mh_) {
      *error = std::string("mpg123: ") + mpg123_plain_strerror(err);
      return false;
    }
    // Quiet: a damaged file is reported once by the caller, not by the library on stderr.
    mpg123_param(mh_, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    mpg123_format_none(mh_);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
      mpg123_format(mh_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    reader_ = MemoryReader{bytes_.data(), bytes_.size(), 0};
    if (mpg123_replace_reader_handle(mh_, memoryRead, memorySeek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh_, &reader_) != MPG123_OK) {
      *error = std::string("mpg123: ") + mpg123_strerror(mh_);
      return false;
    }
    return true;
  }

  // The length in source frames the file announces, or -1. Its frame headers are scanned on a
  // handle of their own: a scan changes how libmpg123 trims a file cut short, and the decode
  // must come out as a whole decode does.
  long long announcedFrames() {
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    if (!mh) return -1;
    mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    MemoryReader reader{bytes_.data(), bytes_.size(), 0};
    long long n = -1;
    if (mpg123_replace_reader_handle(mh, memoryRead, memorySeek, nullptr) == MPG123_OK &&
        mpg123_open_handle(mh, &reader) == MPG123_OK && mpg123_scan(mh) == MPG123_OK) {
      const off_t length = mpg123_length(mh);
      if (length > 0) n = (long long)length;
    }
    mpg123_close(mh);
    mpg123_delete(mh);
    return n;
  }

  // Decodes one buffer's worth into out. False once the stream has ended (then out is final).
  bool step(Pcm& out, std::size_t bufferBytes) {
    if (ended_) return false;
    if (buffer_.size() != bufferBytes) buffer_.resize(bufferBytes);
    std::size_t done = 0;
    const int rc = mpg123_read(mh_, buffer_.data(), buffer_.size(), &done);
    if (rc == MPG123_NEW_FORMAT) {
      long r = 0;
      int c = 0, e = 0;
      mpg123_getformat(mh_, &r, &c, &e);
      if (rate_ != 0 && (r != rate_ || c != channels_)) {
        problem_ = "the format changes part-way; the rest is left out";
        return end(out);
      }
      rate_ = r;
      channels_ = c;
      encoding_ = e;
      if (!resampler_ && rate_ > 0 && (channels_ == 1 || channels_ == 2)) {
        resampler_ = std::make_unique<Resampler>(channels_, int(rate_), kMixRate);
        out.channels = channels_;
        out.sourceRate = int(rate_);
        // Room for the length the file announces, so that the samples are not moved as they grow.
        const off_t announced = mpg123_length(mh_);
        if (announced > 0 && announced < off_t(1) << 31)
          out.samples.reserve(
              std::size_t((uint64_t(announced) * kMixRate + uint64_t(rate_) / 2) / uint64_t(rate_) + 2) *
              std::size_t(channels_));
      }
      return true;
    }
    if (done > 0 && resampler_ && encoding_ == MPG123_ENC_SIGNED_16) {
      // Whole frames go on; a sample left over waits for the next read.
      const std::size_t n = done / sizeof(int16_t);
      const auto* samples = reinterpret_cast<const int16_t*>(buffer_.data());
      if (carry_.empty() && n % std::size_t(channels_) == 0) {
        resampler_->push(samples, n / std::size_t(channels_), out.samples);
      } else {
        carry_.insert(carry_.end(), samples, samples + n);
        const std::size_t frames = carry_.size() / std::size_t(channels_);
        resampler_->push(carry_.data(), frames, out.samples);
        carry_.erase(carry_.begin(), carry_.begin() + std::ptrdiff_t(frames * std::size_t(channels_)));
      }
    }
    if (rc == MPG123_OK) return true;
    if (rc != MPG123_DONE) problem_ = mpg123_strerror(mh_);
    return end(out);
  }

  bool ended() const { return ended_; }
  // Whether any audio came out.
  bool hasAudio() const { return resampler_ && resampler_->received() > 0; }
  const std::string& problem() const { return problem_; }
  std::string name;  // for the warning about damage found while streaming

 private:
  bool end(Pcm& out) {
    ended_ = true;
    if (resampler_) {
      resampler_->finish(out.samples);
      out.length = double(resampler_->received()) / double(rate_);
    }
    mpg123_close(mh_);
    mpg123_delete(mh_);
    mh_ = nullptr;
    bytes_.clear();
    bytes_.shrink_to_fit();
    return false;
  }

  std::vector<unsigned char> bytes_;
  MemoryReader reader_{};
  mpg123_handle* mh_ = nullptr;
  std::vector<unsigned char> buffer_;  // int16_t-aligned: vector storage comes from operator new
  std::vector<int16_t> carry_;
  std::unique_ptr<Resampler> resampler_;
  long rate_ = 0;
  int channels_ = 0, encoding_ = 0;
  bool ended_ = false;
  std::string problem_;
};

namespace {

// Bytes of samples per read, whole or streamed (a quarter of a millisecond of decoding for the
// kit's 22.05 kHz mono: 0.74 s of sound). The same for both, since libmpg123 drops the samples
// of a read that meets a change of format: a damaged file then decodes the same either way.
constexpr std::size_t kReadBuffer = 32768;
constexpr std::size_t kStreamAhead = 1024;

std::string noAudio(const std::string& problem) {
  return problem.empty() ? "no MPEG audio frames" : "no audio decoded (" + problem + ")";
}

bool decodeMp3(const std::vector<unsigned char>& b, Pcm& out, std::string* error) {
  Mp3Stream s;
  if (!s.open(b, error)) return false;
  while (s.step(out, kReadBuffer)) {
  }
  if (!s.hasAudio() || out.frames() == 0) {
    *error = noAudio(s.problem());
    out = Pcm{};
    return false;
  }
  if (!s.problem().empty()) *error = s.problem();  // decoded up to the damage: a note for the caller's log
  return true;
}

}  // namespace

std::vector<int16_t> resample(const std::vector<int16_t>& in, int channels, int from, int to) {
  if (from == to || in.empty()) return in;
  std::vector<int16_t> out;
  const uint64_t n = in.size() / std::size_t(channels);
  out.reserve(std::size_t((n * uint64_t(to) + uint64_t(from) / 2) / uint64_t(from)) * std::size_t(channels));
  Resampler r(channels, from, to);
  r.push(in.data(), std::size_t(n), out);
  r.finish(out);
  return out;
}

Pcm::Pcm() = default;
Pcm::~Pcm() = default;
Pcm::Pcm(Pcm&&) noexcept = default;
Pcm& Pcm::operator=(Pcm&&) noexcept = default;

void Pcm::fill(std::size_t wanted) {
  if (!stream_) return;
  // A little beyond what is asked for, so that the end of the sound is known by the time the
  // mix has played up to it (whatever the rounding of its cursor).
  const std::size_t target = wanted > SIZE_MAX - kStreamAhead ? SIZE_MAX : wanted + kStreamAhead;
  while (frames() < target && stream_->step(*this, kReadBuffer)) {
  }
  if (!stream_->ended()) return;
  if (!stream_->problem().empty())
    warn("audio: %s is damaged: %s; playing the %.3f s that decode", stream_->name.c_str(), stream_->problem().c_str(),
         length);
  stream_.reset();
}

bool openSoundStream(std::vector<unsigned char> bytes, const std::string& name, Pcm& out, std::string* error) {
  if (isWav(bytes)) return decodeSound(bytes, out, error);
  std::string why;
  out = Pcm{};
  auto s = std::make_unique<Mp3Stream>();
  if (!s->open(std::move(bytes), &why)) {
    if (error) *error = why;
    return false;
  }
  s->name = name;
  const long long announced = s->announcedFrames();
  // Up to the first audio: whether there is any, its rate and channels.
  while (!s->hasAudio() && s->step(out, kReadBuffer)) {
  }
  if (!s->hasAudio()) {
    if (error) *error = noAudio(s->problem());
    out = Pcm{};
    return false;
  }
  if (!s->ended()) {
    out.length = announced > 0 ? double(announced) / double(out.sourceRate) : 0;
    out.stream_ = std::move(s);
  }
  // A file that ended while opening is complete: its damage is a note for the caller's log.
  if (error) *error = out.stream_ ? std::string() : s->problem();
  return true;
}

bool decodeSound(const std::vector<unsigned char>& bytes, Pcm& out, std::string* error) {
  std::string why;
  out = Pcm{};
  const bool ok = isWav(bytes) ? decodeWav(bytes, out, &why) : decodeMp3(bytes, out, &why);
  if (error) *error = why;
  return ok;
}

}  // namespace vexel::detail
