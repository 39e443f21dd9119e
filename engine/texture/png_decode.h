#pragma once
// PNG decoding back-ends. The fast path reads the common case directly (8-bit RGBA or RGB,
// not interlaced: every picture of the asset kit) with libdeflate's one-shot inflate; every
// other kind of PNG, and anything the fast path rejects, goes through libpng's simplified
// API. Both give straight RGBA8, rows top first.
//
// A picture may be stored trimmed to what shows: a private chunk `trIm` before the first IDAT
// (16 bytes: frame width, frame height, x, y, each a big-endian uint32) says that the stored
// pixels are the part at (x, y) of a larger frame whose every other pixel is (0, 0, 0, 0). Both
// back-ends then give the whole frame, the stored rows written straight into their place, with
// Image::content set to the stored rectangle. A damaged chunk (wrong length or checksum, a
// second one, one after the picture data, a rectangle outside the frame, a frame beyond the
// size limits) makes the file fail to decode.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexel {

struct Image;

namespace png_detail {

// Nothing the game loads comes near these: a header claiming more only allocates.
constexpr uint32_t kMaxSide = 8192;
constexpr uint64_t kMaxPixels = uint64_t(1) << 25;

// Where the stored pixels of a trimmed picture sit in the whole frame.
struct Trim {
  uint32_t frameWidth = 0, frameHeight = 0, x = 0, y = 0;
};
enum class TrimStatus { Absent, Present, Damaged };
// Reads and checks the trIm chunk of a PNG file whose stored pixels are width x height.
// Damaged sets *error. Chunks cut short end the search (the decoders report them).
TrimStatus findTrim(const uint8_t* data, size_t size, uint32_t width, uint32_t height, Trim& out, std::string* error);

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
