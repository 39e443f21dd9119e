#include "engine/texture/png_decode.h"

#include <libdeflate.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/texture/texture.h"

namespace vexel::png_detail {

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// One per thread, freed when the thread ends (the texture cache's decoding threads come and go
// with the engine).
libdeflate_decompressor* decompressor() {
  struct Owned {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Owned() { libdeflate_free_decompressor(d); }
  };
  thread_local Owned owned;
  return owned.d;
}

// Branch-free Paeth predictor: pa = |b - c|, pb = |a - c|, pc = |a + b - 2c|.
inline uint8_t paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  const int ab = pb < pa ? b : a;
  const int pab = pb < pa ? pb : pa;
  return uint8_t(pc < pab ? c : ab);
}

// The Paeth filter of an RGBA row, one pixel at a time with its four channels in the lanes of
// one vector (each pixel depends on the one to its left, the channels do not depend on each
// other): the same choices as paeth(), with the comparisons turned into lane masks.
using Lanes = int32_t __attribute__((vector_size(16)));
using Bytes4 = uint8_t __attribute__((vector_size(4)));
inline Lanes widen(const uint8_t* p) {
  Bytes4 b;
  std::memcpy(&b, p, 4);
  return __builtin_convertvector(b, Lanes);
}
inline Lanes absLanes(Lanes v) {
  const Lanes sign = v >> 31;
  return (v ^ sign) - sign;
}
inline Lanes pick(Lanes mask, Lanes yes, Lanes no) { return (yes & mask) | (no & ~mask); }
void paethRow4(const uint8_t* __restrict src, uint8_t* __restrict dst, const uint8_t* __restrict prev, size_t stride) {
  Lanes a = {0, 0, 0, 0}, c = {0, 0, 0, 0};  // left and upper left: zero before the first pixel
  for (size_t i = 0; i < stride; i += 4) {
    const Lanes b = widen(prev + i);
    const Lanes pa = absLanes(b - c), pb = absLanes(a - c), pc = absLanes(a + b - c - c);
    const Lanes bWins = pb < pa;
    const Lanes ab = pick(bWins, b, a), pab = pick(bWins, pb, pa);
    const Lanes x = (widen(src + i) + pick(pc < pab, c, ab)) & 255;
    const Bytes4 out = __builtin_convertvector(x, Bytes4);
    std::memcpy(dst + i, &out, 4);
    a = x;
    c = b;
  }
}

// Reverses the filter of one row from `src` into `dst`; `prev` is the unfiltered row above
// (zeros for the first row). `dst` may equal `src`.
// Four byte-wise additions (mod 256) in one 32-bit word.
inline uint32_t addBytes(uint32_t a, uint32_t b) {
  return ((a & 0x7f7f7f7fu) + (b & 0x7f7f7f7fu)) ^ ((a ^ b) & 0x80808080u);
}

template <size_t BPP>
bool unfilterRow(uint8_t type, const uint8_t* __restrict src, uint8_t* __restrict dst, const uint8_t* __restrict prev,
                 size_t stride) {
  switch (type) {
    case 0:
      std::memcpy(dst, src, stride);
      return true;
    case 1:
      for (size_t i = 0; i < BPP; ++i) dst[i] = src[i];
      if constexpr (BPP == 4) {
        uint32_t left;
        std::memcpy(&left, dst, 4);
        for (size_t i = 4; i < stride; i += 4) {
          uint32_t v;
          std::memcpy(&v, src + i, 4);
          left = addBytes(v, left);
          std::memcpy(dst + i, &left, 4);
        }
      } else {
        for (size_t i = BPP; i < stride; ++i) dst[i] = uint8_t(src[i] + dst[i - BPP]);
      }
      return true;
    case 2: {
      size_t i = 0;
      for (; i + 8 <= stride; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, src + i, 8);
        std::memcpy(&b, prev + i, 8);
        const uint64_t sum =
            ((a & 0x7f7f7f7f7f7f7f7full) + (b & 0x7f7f7f7f7f7f7f7full)) ^ ((a ^ b) & 0x8080808080808080ull);
        std::memcpy(dst + i, &sum, 8);
      }
      for (; i < stride; ++i) dst[i] = uint8_t(src[i] + prev[i]);
      return true;
    }
    case 3:
      for (size_t i = 0; i < BPP; ++i) dst[i] = uint8_t(src[i] + (prev[i] >> 1));
      for (size_t i = BPP; i < stride; ++i) dst[i] = uint8_t(src[i] + ((unsigned(dst[i - BPP]) + prev[i]) >> 1));
      return true;
    case 4:
      if constexpr (BPP == 4) {
        paethRow4(src, dst, prev, stride);
        return true;
      }
      for (size_t i = 0; i < BPP; ++i) dst[i] = uint8_t(src[i] + prev[i]);
      // One pixel at a time, its channels side by side (they do not depend on each other).
      for (size_t i = BPP; i < stride; i += BPP)
        for (size_t k = 0; k < BPP; ++k)
          dst[i + k] = uint8_t(src[i + k] + paeth(dst[i + k - BPP], prev[i + k], prev[i + k - BPP]));
      return true;
    default:
      return false;
  }
}

}  // namespace

TrimStatus findTrim(const uint8_t* data, size_t size, uint32_t width, uint32_t height, Trim& out, std::string* error) {
  auto damaged = [error](const std::string& message) {
    if (error) *error = message;
    return TrimStatus::Damaged;
  };
  const auto text = [](uint32_t v) { return std::to_string(v); };
  bool found = false, sawData = false;
  for (size_t pos = 8; data && pos + 12 <= size;) {
    const uint32_t len = be32(data + pos);
    if (len > size - pos - 12) break;
    const uint8_t* type = data + pos + 4;
    const uint8_t* body = data + pos + 8;
    if (std::memcmp(type, "IDAT", 4) == 0) {
      sawData = true;
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    } else if (std::memcmp(type, "trIm", 4) == 0) {
      if (sawData) return damaged("trIm chunk after the picture data");
      if (found) return damaged("more than one trIm chunk");
      if (len != 16) return damaged("trIm chunk of " + text(len) + " bytes (16 expected)");
      if (libdeflate_crc32(0, type, size_t(len) + 4) != be32(body + len))
        return damaged("trIm chunk fails its checksum");
      out = Trim{be32(body), be32(body + 4), be32(body + 8), be32(body + 12)};
      found = true;
    }
    pos += size_t(len) + 12;
  }
  if (!found) return TrimStatus::Absent;
  if (out.frameWidth == 0 || out.frameHeight == 0 || out.frameWidth > kMaxSide || out.frameHeight > kMaxSide ||
      uint64_t(out.frameWidth) * out.frameHeight > kMaxPixels)
    return damaged("trIm chunk gives a frame of " + text(out.frameWidth) + "x" + text(out.frameHeight) +
                   ", out of range");
  if (uint64_t(out.x) + width > out.frameWidth || uint64_t(out.y) + height > out.frameHeight)
    return damaged("trIm chunk places the " + text(width) + "x" + text(height) + " pixels at (" + text(out.x) + ", " +
                   text(out.y) + "), outside the " + text(out.frameWidth) + "x" + text(out.frameHeight) + " frame");
  return TrimStatus::Present;
}

static_assert(std::endian::native == std::endian::little, "premultiplyRow reads a pixel as one little-endian word");

void premultiplyRow(uint8_t* p, size_t pixels) {
  // Two channels at a time in one 32-bit word (red and blue, then green and alpha), each lane
  // rounded as mulAlpha() does. Opaque pixels stay as they are, transparent ones become zero:
  // most of a picture is one or the other.
  for (size_t i = 0; i < pixels; ++i, p += 4) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    const uint32_t a = v >> 24;
    if (a == 255) continue;
    if (a == 0) {
      std::memset(p, 0, 4);
      continue;
    }
    uint32_t rb = (v & 0x00ff00ffu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t g = ((v >> 8) & 0xffu) * a + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xffu;
    v = rb | (g << 8) | (a << 24);
    std::memcpy(p, &v, 4);
  }
}

FastResult decodeFast(const uint8_t* data, size_t size, Image& out, std::string* error, bool premultiply) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!data || size < 8 + 25 || std::memcmp(data, sig, 8) != 0) return FastResult::NotHandled;
  size_t pos = 8;
  uint32_t width = 0, height = 0;
  int channels = 0;
  bool sawHeader = false, sawEnd = false, sawTrim = false;
  // The compressed data: read in place when it is one chunk (the usual case), else gathered
  // into a buffer this thread keeps for the next picture.
  thread_local std::vector<uint8_t> gathered;
  gathered.clear();
  const uint8_t* idat = nullptr;
  size_t idatSize = 0;
  int idatChunks = 0;
  while (pos + 12 <= size) {
    const uint32_t len = be32(data + pos);
    const uint8_t* type = data + pos + 4;
    if (len > size - pos - 12) return FastResult::Failed;  // truncated
    const uint8_t* body = data + pos + 8;
    const uint32_t crc = be32(body + len);
    const bool critical = (type[0] & 0x20) == 0;
    if (critical && libdeflate_crc32(0, type, size_t(len) + 4) != crc) return FastResult::Failed;
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (len != 13 || sawHeader) return FastResult::Failed;
      sawHeader = true;
      width = be32(body);
      height = be32(body + 4);
      const uint8_t depth = body[8], colour = body[9], method = body[10], filter = body[11], interlace = body[12];
      if (depth != 8 || method != 0 || filter != 0 || interlace != 0) return FastResult::NotHandled;
      if (colour == 6)
        channels = 4;
      else if (colour == 2)
        channels = 3;
      else
        return FastResult::NotHandled;
      if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || uint64_t(width) * height > kMaxPixels)
        return FastResult::NotHandled;
    } else if (!sawHeader) {
      return FastResult::Failed;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      if (idatChunks++ == 0) {
        idat = body;
        idatSize = len;
      } else {
        if (idatChunks == 2) gathered.assign(idat, idat + idatSize);
        gathered.insert(gathered.end(), body, body + len);
        idat = gathered.data();
        idatSize = gathered.size();
      }
    } else if (std::memcmp(type, "trIm", 4) == 0) {
      sawTrim = true;  // read and checked once the whole file is known to be there
    } else if (std::memcmp(type, "tRNS", 4) == 0 || std::memcmp(type, "PLTE", 4) == 0) {
      return FastResult::NotHandled;  // colour-keyed transparency: libpng's job
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      sawEnd = true;
      break;
    } else if (critical) {
      return FastResult::NotHandled;  // a critical chunk this path does not know
    }
    pos += size_t(len) + 12;
  }
  if (!sawHeader || !sawEnd || idatSize == 0) return FastResult::Failed;
  Trim trim{width, height, 0, 0};
  // libpng would decode the stored part alone: a damaged chunk is not handed on.
  if (sawTrim && findTrim(data, size, width, height, trim, error) == TrimStatus::Damaged) return FastResult::Rejected;
  const size_t stride = size_t(width) * size_t(channels);
  const size_t rawSize = (stride + 1) * size_t(height);
  // Deflate cannot expand more than about 1032:1.
  if (rawSize / 1032 > idatSize + 64) {
    if (error) *error = "picture data too short for its size";
    return FastResult::Rejected;
  }
  // The inflated rows go into a buffer this thread keeps between pictures (one picture's worth
  // of a big screen is a few megabytes; a rare larger one is not kept).
  thread_local std::vector<uint8_t> rawBuffer;
  constexpr size_t kKeepRaw = size_t(16) << 20;
  if (rawBuffer.size() < rawSize) rawBuffer.resize(rawSize);
  uint8_t* raw = rawBuffer.data();
  struct Shrink {
    ~Shrink() {
      if (rawBuffer.size() > kKeepRaw) std::vector<uint8_t>().swap(rawBuffer);
      if (gathered.capacity() > kKeepRaw) std::vector<uint8_t>().swap(gathered);
    }
  } shrink;
  size_t got = 0;
  if (libdeflate_zlib_decompress(decompressor(), idat, idatSize, raw, rawSize, &got) != LIBDEFLATE_SUCCESS ||
      got != rawSize) {
    if (error) *error = "compressed picture data is damaged";
    return FastResult::Failed;
  }
  out.width = int(trim.frameWidth);
  out.height = int(trim.frameHeight);
  const size_t frameBytes = size_t(trim.frameWidth) * size_t(trim.frameHeight) * 4;
  if (sawTrim) {
    // Only the stored rows are written below: everything else of the frame is transparent.
    out.rgba.assign(frameBytes, 0);
    out.content = PixelRect{int(trim.x), int(trim.y), int(width), int(height)};
  } else {
    out.rgba.resize(frameBytes);  // every byte written below
    out.content.reset();
  }
  const size_t pitch = size_t(trim.frameWidth) * 4;
  uint8_t* const origin = out.rgba.data() + size_t(trim.y) * pitch + size_t(trim.x) * 4;
  std::vector<uint8_t> zero(stride, 0), rgbRows(channels == 3 ? 2 * stride : 0);
  const uint8_t* prev = zero.data();
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* line = raw + size_t(y) * (stride + 1);
    uint8_t* dst = origin + size_t(y) * pitch;
    // RGBA rows are unfiltered straight into the picture; RGB rows into a row buffer (two,
    // alternating, so the row above stays), then widened.
    uint8_t* rgb = channels == 3 ? rgbRows.data() + (y & 1) * stride : nullptr;
    const bool ok = channels == 4 ? unfilterRow<4>(line[0], line + 1, dst, prev, stride)
                                  : unfilterRow<3>(line[0], line + 1, rgb, prev, stride);
    if (!ok) {
      if (error) *error = "unknown row filter";
      out = Image();
      return FastResult::Failed;
    }
    if (channels == 4) {
      // The row above has served as this row's predictor: premultiply it now, while it is
      // still in the cache (the last row after the loop).
      if (premultiply && y > 0) premultiplyRow(dst - pitch, width);
      prev = dst;
    } else {
      const uint8_t* src = rgb;
      for (uint32_t x = 0; x < width; ++x, src += 3, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 255;
      }
      prev = rgb;
    }
  }
  if (premultiply && channels == 4) premultiplyRow(origin + (size_t(height) - 1) * pitch, width);
  return FastResult::Decoded;
}

}  // namespace vexel::png_detail
