#pragma once
// Sound decoding for the mixer. Internal to engine/audio.
//
// MP3 goes through libmpg123 with gapless decoding on: the encoder delay and padding that a
// LAME/Info tag announces are dropped, so a clip is as long as the sound that was encoded.
// PCM WAV (8/16/24/32-bit integer, 32-bit float; any channel count, the first two kept) is
// read here. Files are recognised by their bytes, not their names. Everything is converted to
// the mix format: kMixRate Hz, signed 16-bit, mono or stereo as the source (a voice plays mono
// on both sides). Rates are converted by linear interpolation in integer arithmetic.
//
// A sound is decoded whole (decodeSound) or streamed (openSoundStream): a streamed MP3 decodes
// only what is asked for, so starting a long music decodes its first read (under a second of
// sound), and the rest is decoded as the mix reaches it. Both give the same samples.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vexel::detail {

constexpr int kMixRate = 44100;

class Mp3Stream;

struct Pcm {
  Pcm();
  ~Pcm();
  Pcm(Pcm&&) noexcept;
  Pcm& operator=(Pcm&&) noexcept;

  int channels = 1;              // 1 or 2
  std::vector<int16_t> samples;  // interleaved, at kMixRate; decoded so far when streamed
  // Seconds: decoded source frames / source rate. While a stream is not complete, the length
  // the file announces (frame count and gapless tag); exact once complete.
  double length = 0;
  int sourceRate = 0;
  std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }

  // Whether every frame is decoded (always, for a sound decoded whole).
  bool complete() const { return !stream_; }
  // Decodes until at least `frames` frames are there or the sound has ended. A no-op once
  // complete; what decodes does not depend on how the calls are split.
  void fill(std::size_t frames);
  void fillAll() { fill(SIZE_MAX); }

 private:
  friend bool openSoundStream(std::vector<unsigned char> bytes, const std::string& name, Pcm& out, std::string* error);
  std::unique_ptr<Mp3Stream> stream_;
};

// Decodes an MP3 or a WAV held in memory. False, with a one-line reason in *error, when the
// bytes hold no playable audio; a file cut short or damaged part-way gives what decodes (and a
// note in *error).
bool decodeSound(const std::vector<unsigned char>& bytes, Pcm& out, std::string* error);

// Like decodeSound, but an MP3 is decoded only up to its first audio and the rest on demand
// through Pcm::fill (the stream keeps the bytes). A WAV is read whole. Damage found later is
// logged as a warning naming `name`.
bool openSoundStream(std::vector<unsigned char> bytes, const std::string& name, Pcm& out, std::string* error);

// Linear-interpolation resampling of interleaved s16 frames; the result has
// round(frames * to / from) frames. Output frame i lies at source position i * from / to; its
// value is the exact interpolation rounded half away from zero.
std::vector<int16_t> resample(const std::vector<int16_t>& in, int channels, int from, int to);

}  // namespace vexel::detail
