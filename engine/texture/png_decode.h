#pragma once
// PNG decoding back-ends. The fast path reads the common case directly (8-bit RGBA or RGB,
// not interlaced: every picture of the asset kit) with libdeflate's one-shot inflate; every
// other kind of PNG, and anything the fast path rejects, goes through libpng's simplified
// API. Both give straight RGBA8, rows top first.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexel {

struct Image;

namespace png_detail {

// Failed: let libpng try (and word the error); Rejected: certainly broken, libpng is not asked
// (a header promising far more pixels than the data can hold, which would only allocate).
enum class FastResult { Decoded, NotHandled, Failed, Rejected };

// round(c * a / 255), exact for every c, a in 0..255 (the same as (c * a + 127) / 255).
inline uint8_t mulAlpha(unsigned c, unsigned a) {
  const unsigned t = c * a + 128;
  return uint8_t((t + (t >> 8)) >> 8);
}
// Premultiplies `pixels` RGBA pixels in place.
void premultiplyRow(uint8_t* rgba, size_t pixels);

// 8-bit RGBA / RGB without interlace (RGB with a tRNS chunk is left to libpng). With
// `premultiply` the colours come out multiplied by alpha, each row as soon as the row below no
// longer needs it as its predictor. Inflate buffers are kept per thread between calls.
FastResult decodeFast(const uint8_t* data, size_t size, Image& out, std::string* error, bool premultiply = false);
bool decodeLibpng(const uint8_t* data, size_t size, Image& out, std::string* error);

}  // namespace png_detail
}  // namespace vexel
