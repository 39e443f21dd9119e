/*
 * Turns an RGBA picture into PNG bytes in memory and, for saving, hands the finished bytes to an
 * atomic file write. Rows are filtered into one raw buffer, which is compressed into a zlib stream
 * and wrapped in PNG chunks. A small picture goes through libdeflate in one call; a larger one is
 * cut into strips that threads filter and deflate with zlib, and the pieces are joined in order
 * under one header and checksum. A separate pass turns premultiplied pixels into straight ones,
 * which callers must run first because the encoder writes colours as it finds them.
 */
#include "engine/render/image_io.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/base/atomic_file.h"
#include "engine/base/cpu.h"
#include "engine/base/log.h"

namespace vexel {

namespace {

// PNG stores its integers with the most significant byte first, whatever the machine's own order.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

// The length field counts the data alone, while the CRC covers type and data but not the length.
// An empty chunk such as IEND therefore has length 0 and a CRC over its 4 type bytes.
void chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  put32(out, uint32_t(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  put32(out, libdeflate_crc32(0, out.data() + start, size + 4));
}

// Picks the neighbour (left, above, above left) closest to a + b - c. Ties must go to a, then b,
// since a decoder repeats the same choice: a=10, b=20, c=15 gives p=15 and distances 5, 5, 0, so c
// is returned.
inline uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int p = int(a) + int(b) - int(c);
  const int pa = std::abs(p - int(a)), pb = std::abs(p - int(b)), pc = std::abs(p - int(c));
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// One compressor per thread and level: creating one costs more than compressing a small picture.
libdeflate_compressor* compressorFor(int level) {
  // The cache keeps ownership: callers must not free the result, and asking for another level on
  // the same thread frees the earlier one. After a failed allocation the pointer stays null, so
  // the next call tries again.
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
    // Adding a / 2 rounds to nearest: value 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
    // colour larger than its alpha would pass 255, hence the clamp.
    for (int k = 0; k < 3; ++k) {
      const unsigned v = (p[k] * 255u + a / 2) / a;
      p[k] = uint8_t(v > 255 ? 255 : v);
    }
  }
}

namespace {

// Filters rows [y0, y1) into `dst` (one filter byte, then the row), reading neighbours from
// the source picture so that strips can be filtered independently.
void filterRows(const Image& img, int channels, PNGFilter filter, int y0, int y1, uint8_t* dst) {
  const size_t stride = size_t(img.width) * size_t(channels);
  // Both rows hold unfiltered pixels. The zeros in prev stand for the row above the picture, as
  // PNG filtering requires for row 0.
  std::vector<uint8_t> prev(stride, 0), cur(stride);
  auto loadRow = [&](int y, std::vector<uint8_t>& row) {
    const uint8_t* src = img.rgba.data() + size_t(y) * size_t(img.width) * 4;
    if (channels == 4) {
      std::memcpy(row.data(), src, stride);
    } else {
      for (int x = 0; x < img.width; ++x) std::memcpy(&row[size_t(x) * 3], src + size_t(x) * 4, 3);
    }
  };
  // A strip starting further down needs the real row above it, because the decoder sees one
  // continuous picture and knows nothing of strips.
  if (y0 > 0) loadRow(y0 - 1, prev);
  const size_t ch = size_t(channels);
  for (int y = y0; y < y1; ++y) {
    loadRow(y, cur);
    uint8_t* out = dst + size_t(y - y0) * (stride + 1);
    out[0] = uint8_t(filter);
    uint8_t* f = out + 1;
    switch (filter) {
      case PNGFilter::None:
        std::memcpy(f, cur.data(), stride);
        break;
      case PNGFilter::Sub:
        std::memcpy(f, cur.data(), ch);
        for (size_t i = ch; i < stride; ++i) f[i] = uint8_t(cur[i] - cur[i - ch]);
        break;
      case PNGFilter::Up:
        for (size_t i = 0; i < stride; ++i) f[i] = uint8_t(cur[i] - prev[i]);
        break;
      case PNGFilter::Paeth:
        for (size_t i = 0; i < stride; ++i) {
          // Neighbours left of the first pixel count as zero.
          const uint8_t a = i >= ch ? cur[i - ch] : 0;
          const uint8_t c = i >= ch ? prev[i - ch] : 0;
          f[i] = uint8_t(cur[i] - paeth(a, prev[i], c));
        }
        break;
    }
    std::swap(prev, cur);
  }
}

// Raw deflate of one strip; all but the last end with a sync flush (byte-aligned, not final).
bool deflateStrip(const uint8_t* data, size_t size, int level, bool last, std::vector<uint8_t>& out) {
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  // Negative window bits give raw deflate without zlib header or trailer, so that the strips can
  // be concatenated; encodePNG adds both once.
  if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out.resize(deflateBound(&zs, uLong(size)) + 64);
  zs.next_in = const_cast<uint8_t*>(data);
  zs.avail_in = uInt(size);
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  int rc = deflate(&zs, flush);
  // A full output buffer means deflate may still hold pending bytes, so the buffer doubles and the
  // same flush continues where it stopped.
  while (rc == Z_OK && zs.avail_out == 0) {
    const size_t done = out.size();
    out.resize(done * 2);
    zs.next_out = out.data() + done;
    zs.avail_out = uInt(out.size() - done);
    rc = deflate(&zs, flush);
  }
  // Z_BUF_ERROR is fine for a sync flush: if the output had exactly filled the buffer, the extra
  // call finds nothing left to do.
  const bool ok = last ? rc == Z_STREAM_END : rc == Z_OK || rc == Z_BUF_ERROR;
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return ok;
}

}  // namespace

bool encodePNG(const Image& img, std::vector<uint8_t>& out, const PNGWriteOptions& options) {
  out.clear();
  if (img.empty() || img.rgba.size() != size_t(img.width) * size_t(img.height) * 4) return false;
  const int channels = options.alpha ? 4 : 3;
  const size_t stride = size_t(img.width) * size_t(channels);
  const size_t rawSize = (stride + 1) * size_t(img.height);
  const int level = options.level < 1 ? 1 : options.level > 9 ? 9 : options.level;
  std::vector<uint8_t> raw(rawSize);

  // The strip layout is fixed by the picture's size and the options alone. Strips below
  // ~128 KB are not worth their restart of the compressor.
  constexpr int kDefaultStrips = 8;
  constexpr size_t kMinStripBytes = 128 * 1024;
  int strips = options.strips > 0 ? options.strips : kDefaultStrips;
  // At 768x1024 RGBA, rawSize is 3073 * 1024 = 3,146,752, room for 24 strips, so the default 8
  // stands; 300x300 gives 360,300 bytes and 2 strips.
  strips = int(std::min<size_t>(size_t(strips), std::max<size_t>(1, rawSize / kMinStripBytes)));
  strips = std::min(strips, img.height);

  std::vector<uint8_t> z;
  if (strips <= 1) {
    filterRows(img, channels, options.filter, 0, img.height, raw.data());
    libdeflate_compressor* comp = compressorFor(level);
    if (!comp) return false;
    z.resize(libdeflate_zlib_compress_bound(comp, rawSize));
    const size_t zsize = libdeflate_zlib_compress(comp, raw.data(), rawSize, z.data(), z.size());
    if (zsize == 0) return false;
    z.resize(zsize);
  } else {
    std::vector<std::vector<uint8_t>> parts(static_cast<size_t>(strips));
    // One char per strip lets threads write their results at the same time; vector<bool> would
    // pack several into a shared byte.
    std::vector<char> ok(static_cast<size_t>(strips), 0);
    auto encodeStrip = [&](int s) {
      // Neighbouring strips share the same rounded boundary, so no row is lost or done twice: 10
      // rows in 3 strips split as 0-3, 3-6 and 6-10.
      const int y0 = int(int64_t(img.height) * s / strips), y1 = int(int64_t(img.height) * (s + 1) / strips);
      uint8_t* dst = raw.data() + size_t(y0) * (stride + 1);
      filterRows(img, channels, options.filter, y0, y1, dst);
      ok[size_t(s)] = deflateStrip(dst, size_t(y1 - y0) * (stride + 1), level, s == strips - 1, parts[size_t(s)]);
    };
    // Workers (the calling thread among them) take the next strip until none is left; which
    // thread compresses a strip does not change its bytes.
    const int threads = std::min(options.threads > 0 ? options.threads : usableCpuCount(), strips);
    std::atomic<int> next{0};
    auto work = [&] {
      for (int s = next.fetch_add(1); s < strips; s = next.fetch_add(1)) encodeStrip(s);
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads - 1));
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    // Results and parts may be read only after the joins.
    for (auto& th : pool) th.join();
    for (char k : ok)
      if (!k) return false;
    // Two header bytes plus the four of the Adler-32 trailer.
    size_t total = 6;
    for (const auto& p : parts) total += p.size();
    z.reserve(total);
    z.push_back(0x78);  // deflate, 32K window
    z.push_back(0x01);  // fastest compression, check bits
    for (const auto& p : parts) z.insert(z.end(), p.begin(), p.end());
    // The checksum covers the filtered bytes before compression, across all strips, which is why
    // raw is kept whole.
    const uint32_t adler = libdeflate_adler32(1, raw.data(), rawSize);
    for (int shift = 24; shift >= 0; shift -= 8) z.push_back(uint8_t(adler >> shift));
  }

  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Signature and chunk framing take 8 + 25 + 12 + 12 = 57 bytes, so 64 spares a reallocation.
  out.reserve(z.size() + 64);
  out.insert(out.end(), signature, signature + 8);
  uint8_t ihdr[13];
  const uint32_t w = uint32_t(img.width), h = uint32_t(img.height);
  ihdr[0] = uint8_t(w >> 24);
  ihdr[1] = uint8_t(w >> 16);
  ihdr[2] = uint8_t(w >> 8);
  ihdr[3] = uint8_t(w);
  ihdr[4] = uint8_t(h >> 24);
  ihdr[5] = uint8_t(h >> 16);
  ihdr[6] = uint8_t(h >> 8);
  ihdr[7] = uint8_t(h);
  ihdr[8] = 8;                      // bit depth
  ihdr[9] = channels == 4 ? 6 : 2;  // RGBA or RGB
  ihdr[10] = ihdr[11] = ihdr[12] = 0;
  chunk(out, "IHDR", ihdr, sizeof ihdr);
  chunk(out, "IDAT", z.data(), z.size());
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
  // The file is touched only once encoding has succeeded.
  std::string why;
  if (!writeFileAtomically(path, bytes.data(), bytes.size(), &why)) {
    warn("savePNG \"%s\": %s", path.c_str(), why.c_str());
    return false;
  }
  return true;
}

}  // namespace vexel
