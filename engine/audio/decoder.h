#pragma once
// Sound decoding for the mixer. Internal to engine/audio.
//
// MP3 goes through libmpg123 with gapless decoding on: the encoder delay and padding that a
// LAME/Info tag announces are dropped, so a clip is as long as the sound that was encoded.
// PCM WAV (8/16/24/32-bit integer, 32-bit float; any channel count, the first two kept) is
// read here. Files are recognised by their bytes, not their names. Everything is converted
// once to the mix format: kMixRate Hz, signed 16-bit, mono or stereo as the source (a voice
// plays mono on both sides).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vexel::detail {

constexpr int kMixRate = 44100;

struct Pcm {
  int channels = 1;              // 1 or 2
  std::vector<int16_t> samples;  // interleaved, at kMixRate
  double length = 0;             // seconds: decoded source frames / source rate
  int sourceRate = 0;
  std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
};

// Decodes an MP3 or a WAV held in memory. False, with a one-line reason in *error, when the
// bytes hold no playable audio; a file cut short or damaged part-way gives what decodes.
bool decodeSound(const std::vector<unsigned char>& bytes, Pcm& out, std::string* error);

// Linear-interpolation resampling of interleaved s16 frames; the result has
// round(frames * to / from) frames.
std::vector<int16_t> resample(const std::vector<int16_t>& in, int channels, int from, int to);

}  // namespace vexel::detail
