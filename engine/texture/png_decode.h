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

// 8-bit RGBA / RGB without interlace (RGB with a tRNS chunk is left to libpng).
FastResult decodeFast(const uint8_t* data, size_t size, Image& out, std::string* error);
bool decodeLibpng(const uint8_t* data, size_t size, Image& out, std::string* error);

}  // namespace png_detail
}  // namespace vexel
