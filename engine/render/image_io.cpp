#include "engine/render/image_io.h"

#include <libdeflate.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/log.h"

namespace vexel {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  put32(out, uint32_t(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  put32(out, libdeflate_crc32(0, out.data() + start, size + 4));
}

inline uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int p = int(a) + int(b) - int(c);
  const int pa = std::abs(p - int(a)), pb = std::abs(p - int(b)), pc = std::abs(p - int(c));
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// One compressor per thread and level: creating one costs more than compressing a small picture.
libdeflate_compressor* compressorFor(int level) {
  thread_local libdeflate_compressor* cached = nullptr;
  thread_local int cachedLevel = -1;
  if (cached && cachedLevel == level) return cached;
  if (cached) libdeflate_free_compressor(cached);
  cached = libdeflate_alloc_compressor(level);
  cachedLevel = level;
  return cached;
}

}  // namespace

void unpremultiplyAlpha(Image& image) {
  uint8_t* p = image.rgba.data();
  const size_t n = image.rgba.size() / 4;
  for (size_t i = 0; i < n; ++i, p += 4) {
    const unsigned a = p[3];
    if (a == 255) continue;
    if (a == 0) {
      p[0] = p[1] = p[2] = 0;
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      const unsigned v = (p[k] * 255u + a / 2) / a;
      p[k] = uint8_t(v > 255 ? 255 : v);
    }
  }
}

bool encodePNG(const Image& img, std::vector<uint8_t>& out, const PNGWriteOptions& options) {
  out.clear();
  if (img.empty() || img.rgba.size() != size_t(img.width) * size_t(img.height) * 4) return false;
  const int channels = options.alpha ? 4 : 3;
  const size_t stride = size_t(img.width) * size_t(channels);
  const size_t rawSize = (stride + 1) * size_t(img.height);
  std::vector<uint8_t> raw(rawSize);
  std::vector<uint8_t> prev(stride, 0), cur(stride);
  const uint8_t filterType = uint8_t(options.filter);
  for (int y = 0; y < img.height; ++y) {
    const uint8_t* src = img.rgba.data() + size_t(y) * size_t(img.width) * 4;
    if (channels == 4) {
      std::memcpy(cur.data(), src, stride);
    } else {
      for (int x = 0; x < img.width; ++x) std::memcpy(&cur[size_t(x) * 3], src + size_t(x) * 4, 3);
    }
    uint8_t* dst = raw.data() + size_t(y) * (stride + 1);
    dst[0] = filterType;
    uint8_t* f = dst + 1;
    switch (options.filter) {
      case PNGFilter::None:
        std::memcpy(f, cur.data(), stride);
        break;
      case PNGFilter::Sub:
        for (size_t i = 0; i < stride; ++i) f[i] = uint8_t(cur[i] - (i >= size_t(channels) ? cur[i - channels] : 0));
        break;
      case PNGFilter::Up:
        for (size_t i = 0; i < stride; ++i) f[i] = uint8_t(cur[i] - prev[i]);
        break;
      case PNGFilter::Paeth:
        for (size_t i = 0; i < stride; ++i) {
          const uint8_t a = i >= size_t(channels) ? cur[i - channels] : 0;
          const uint8_t c = i >= size_t(channels) ? prev[i - channels] : 0;
          f[i] = uint8_t(cur[i] - paeth(a, prev[i], c));
        }
        break;
    }
    std::swap(prev, cur);
  }

  libdeflate_compressor* comp = compressorFor(options.level < 1 ? 1 : options.level > 12 ? 12 : options.level);
  if (!comp) return false;
  std::vector<uint8_t> z(libdeflate_zlib_compress_bound(comp, rawSize));
  const size_t zsize = libdeflate_zlib_compress(comp, raw.data(), rawSize, z.data(), z.size());
  if (zsize == 0) return false;

  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  out.reserve(zsize + 64);
  out.insert(out.end(), signature, signature + 8);
  uint8_t ihdr[13];
  const uint32_t w = uint32_t(img.width), h = uint32_t(img.height);
  ihdr[0] = uint8_t(w >> 24); ihdr[1] = uint8_t(w >> 16); ihdr[2] = uint8_t(w >> 8); ihdr[3] = uint8_t(w);
  ihdr[4] = uint8_t(h >> 24); ihdr[5] = uint8_t(h >> 16); ihdr[6] = uint8_t(h >> 8); ihdr[7] = uint8_t(h);
  ihdr[8] = 8;                           // bit depth
  ihdr[9] = channels == 4 ? 6 : 2;       // RGBA or RGB
  ihdr[10] = ihdr[11] = ihdr[12] = 0;    // deflate, adaptive filtering, no interlace
  chunk(out, "IHDR", ihdr, sizeof ihdr);
  chunk(out, "IDAT", z.data(), zsize);
  chunk(out, "IEND", nullptr, 0);
  return true;
}

bool savePNG(const std::string& path, const Image& img) { return savePNG(path, img, PNGWriteOptions{}); }

bool savePNG(const std::string& path, const Image& img, const PNGWriteOptions& options) {
  std::vector<uint8_t> bytes;
  if (!encodePNG(img, bytes, options)) {
    warn("savePNG \"%s\": empty or inconsistent picture", path.c_str());
    return false;
  }
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    warn("savePNG \"%s\": cannot open for writing", path.c_str());
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    warn("savePNG \"%s\": write failed", path.c_str());
    return false;
  }
  return true;
}

}  // namespace vexel
