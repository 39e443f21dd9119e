// The engine's PNG decoder: the fast path gives exactly what libpng gives for files written
// with every filter (libpng's adaptive choice included) and in every colour type; premultiplied
// decoding (done row by row inside the fast path) gives exactly the straight pixels times
// alpha, whatever came before on the thread and however the data is split into chunks; a
// picture stored trimmed comes out as its whole frame; and broken files (a damaged trIm chunk
// among them) fail with a message.

#include "engine/texture/png_decode.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "engine/render/image_io.h"
#include "engine/texture/texture.h"
#include "tests/render/render_fixture.h"

namespace vexel::test {
namespace {

std::vector<uint8_t> writeWithLibpng(const Image& rgba, uint32_t format) {
  png_image p;
  std::memset(&p, 0, sizeof p);
  p.version = PNG_IMAGE_VERSION;
  p.width = png_uint_32(rgba.width);
  p.height = png_uint_32(rgba.height);
  p.format = PNG_FORMAT_RGBA;
  // Convert the RGBA source into what the format wants by letting libpng write RGBA pixels
  // as the target format (it converts when writing).
  png_alloc_size_t size = 0;
  p.format = format;
  std::vector<uint8_t> pixels;
  const size_t channels = PNG_IMAGE_SAMPLE_CHANNELS(format);
  const size_t component = PNG_IMAGE_SAMPLE_COMPONENT_SIZE(format);
  pixels.resize(size_t(rgba.width) * size_t(rgba.height) * channels * component);
  for (size_t i = 0; i < size_t(rgba.width) * size_t(rgba.height); ++i)
    for (size_t c = 0; c < channels; ++c) {
      const uint8_t v = rgba.rgba[i * 4 + (channels == 2 && c == 1 ? 3 : c)];
      if (component == 2) {
        const uint16_t w = uint16_t(v * 257);
        std::memcpy(&pixels[(i * channels + c) * 2], &w, 2);
      } else {
        pixels[i * channels + c] = v;
      }
    }
  png_image_write_to_memory(&p, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&p, out.data(), &size, 0, pixels.data(), 0, nullptr)) << p.message;
  out.resize(size);
  png_image_free(&p);
  return out;
}

TEST(PNGDecode, FastPathMatchesLibpngForEveryFormat) {
  // Smooth areas, edges and noise, so libpng's adaptive filtering picks every filter type.
  const Image src = makeImage(97, 61, [](int x, int y) {
    const uint8_t noise = uint8_t((x * 7919 + y * 104729) % 251);
    return Color4B{uint8_t(x * 2), uint8_t(y < 30 ? y * 4 : noise), uint8_t((x / 8 + y / 8) % 2 ? 200 : noise),
                   uint8_t(x < 20 ? 255 : (x * 3 + y) % 256)};
  });
  struct Case {
    const char* name;
    uint32_t format;
    bool fast;  // handled by the fast path
  } cases[] = {
      {"rgba8", PNG_FORMAT_RGBA, true},
      {"rgb8", PNG_FORMAT_RGB, true},
      {"gray8", PNG_FORMAT_GRAY, false},
      {"gray+alpha8", PNG_FORMAT_GA, false},
      {"rgba16", PNG_FORMAT_LINEAR_RGB_ALPHA, false},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = writeWithLibpng(src, c.format);
    ASSERT_FALSE(file.empty()) << c.name;
    Image fast, reference;
    std::string error;
    const auto r = png_detail::decodeFast(file.data(), file.size(), fast, &error);
    EXPECT_EQ(r == png_detail::FastResult::Decoded, c.fast) << c.name;
    ASSERT_TRUE(png_detail::decodeLibpng(file.data(), file.size(), reference, &error)) << c.name << error;
    Image engine;
    ASSERT_TRUE(decodePNGStraight(file.data(), file.size(), engine, &error)) << c.name << error;
    EXPECT_EQ(compareImages(engine, reference).maxDiff, 0) << c.name;
    if (c.fast) {
      EXPECT_EQ(compareImages(fast, reference).maxDiff, 0) << c.name;
    }
  }
}

// Every row filter on its own, over values that make the predictors tie often (Paeth's choice
// between equal distances is where a vectorised unfilter can go wrong) and over noise.
TEST(PNGDecode, EachRowFilterDecodesAsLibpngDoes) {
  const uint8_t few[] = {0, 1, 2, 127, 128, 254, 255};
  const Image ties = makeImage(61, 17, [&](int x, int y) {
    auto v = [&](int k) { return few[(x * 3 + y * 5 + k * (x ^ y)) % 7]; };
    return Color4B{v(0), v(1), v(2), v(3)};
  });
  // Independent bytes, so every kind of (left, up, upper left) triple comes up: some 64 k of
  // them per picture, where a predictor wrong for one triple in 400 shows.
  std::mt19937 random(7);
  const Image noise = makeImage(128, 128, [&](int, int) {
    const uint32_t v = uint32_t(random());
    return Color4B{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  });
  for (const Image* picture : {&ties, &noise})
    for (PNGFilter filter : {PNGFilter::None, PNGFilter::Sub, PNGFilter::Up, PNGFilter::Paeth})
      for (bool alpha : {true, false}) {
        SCOPED_TRACE(testing::Message() << (picture == &ties ? "ties" : "noise") << " filter " << int(filter)
                                        << (alpha ? " rgba" : " rgb"));
        std::vector<uint8_t> file;
        PNGWriteOptions options;
        options.filter = filter;
        options.alpha = alpha;
        ASSERT_TRUE(encodePNG(*picture, file, options));
        Image fast, reference;
        std::string error;
        ASSERT_EQ(png_detail::decodeFast(file.data(), file.size(), fast, &error), png_detail::FastResult::Decoded);
        ASSERT_TRUE(png_detail::decodeLibpng(file.data(), file.size(), reference, &error)) << error;
        EXPECT_TRUE(fast.rgba == reference.rgba);
      }
}

// The file with its image data cut into IDAT chunks of at most `piece` bytes.
std::vector<uint8_t> splitData(const std::vector<uint8_t>& file, size_t piece) {
  std::vector<uint8_t> out(file.begin(), file.begin() + 8), data;
  auto be32 = [](const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; };
  auto chunk = [&](const char* type, const uint8_t* body, size_t len) {
    const uint8_t head[8] = {uint8_t(len >> 24), uint8_t(len >> 16), uint8_t(len >> 8), uint8_t(len),
                             uint8_t(type[0]),   uint8_t(type[1]),   uint8_t(type[2]),  uint8_t(type[3])};
    out.insert(out.end(), head, head + 8);
    out.insert(out.end(), body, body + len);
    uint32_t crc = uint32_t(crc32(0, head + 4, 4));
    crc = uint32_t(crc32(crc, body, uInt(len)));
    const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    out.insert(out.end(), tail, tail + 4);
  };
  for (size_t pos = 8; pos + 12 <= file.size();) {
    const uint32_t len = be32(&file[pos]);
    const std::string type(reinterpret_cast<const char*>(&file[pos + 4]), 4);
    const uint8_t* body = &file[pos + 8];
    if (type == "IDAT") {
      data.insert(data.end(), body, body + len);
    } else {
      if (type == "IEND")
        for (size_t at = 0; at < data.size(); at += piece)
          chunk("IDAT", data.data() + at, std::min(piece, data.size() - at));
      chunk(type.c_str(), body, len);
    }
    pos += size_t(len) + 12;
  }
  return out;
}

TEST(PNGDecode, AlphaProductIsExactlyRounded) {
  // Every colour value with every alpha, in each channel: one pixel per pair.
  std::vector<uint8_t> row(256 * 256 * 4);
  for (unsigned i = 0; i < 256 * 256; ++i) {
    const unsigned c = i & 255, a = i >> 8;
    row[i * 4 + 0] = uint8_t(c);
    row[i * 4 + 1] = uint8_t(255 - c);
    row[i * 4 + 2] = uint8_t(c * 7);
    row[i * 4 + 3] = uint8_t(a);
  }
  std::vector<uint8_t> expected = row;
  for (size_t i = 0; i < expected.size(); i += 4)
    for (size_t k = 0; k < 3; ++k) expected[i + k] = uint8_t((unsigned(row[i + k]) * row[i + 3] + 127) / 255);
  png_detail::premultiplyRow(row.data(), 256 * 256);
  for (size_t i = 0; i < row.size(); ++i) ASSERT_EQ(row[i], expected[i]) << "byte " << i;
  for (unsigned c = 0; c < 256; ++c)
    for (unsigned a = 0; a < 256; ++a) ASSERT_EQ(png_detail::mulAlpha(c, a), (c * a + 127) / 255) << c << " " << a;
}

TEST(PNGDecode, PremultipliedDecodeIsStraightTimesAlpha) {
  auto picture = [](int w, int h) {
    return makeImage(w, h, [](int x, int y) {
      const uint8_t noise = uint8_t((x * 7919 + y * 104729) % 251);
      return Color4B{uint8_t(x * 5), noise, uint8_t(y * 3), uint8_t(y % 3 == 0 ? 255 : (x * 11 + y) % 256)};
    });
  };
  const std::vector<uint8_t> big = writeWithLibpng(picture(120, 90), PNG_FORMAT_RGBA);
  const std::vector<uint8_t> small = writeWithLibpng(picture(7, 5), PNG_FORMAT_RGBA);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      // Big, small, big again: buffers kept from an earlier picture must not leak into the next.
      {"rgba", big},
      {"small rgba", small},
      {"rgba again", big},
      {"rgb", writeWithLibpng(picture(120, 90), PNG_FORMAT_RGB)},
      {"rgba in 100-byte chunks", splitData(big, 100)},
      {"rgba in 1-byte chunks", splitData(small, 1)},
      {"one row", writeWithLibpng(picture(50, 1), PNG_FORMAT_RGBA)},
  };
  for (const Case& c : cases) {
    Image straight, premultiplied;
    std::string error;
    ASSERT_TRUE(png_detail::decodeLibpng(c.file.data(), c.file.size(), straight, &error)) << c.name << error;
    Image fast;
    ASSERT_EQ(png_detail::decodeFast(c.file.data(), c.file.size(), fast, &error, true), png_detail::FastResult::Decoded)
        << c.name;
    ASSERT_TRUE(decodePNG(c.file.data(), c.file.size(), premultiplied, &error)) << c.name << error;
    Image expected = straight;
    for (size_t i = 0; i < expected.rgba.size(); i += 4)
      for (size_t k = 0; k < 3; ++k)
        expected.rgba[i + k] = uint8_t((unsigned(expected.rgba[i + k]) * expected.rgba[i + 3] + 127) / 255);
    EXPECT_EQ(compareImages(premultiplied, expected).maxDiff, 0) << c.name;
    EXPECT_EQ(compareImages(fast, expected).maxDiff, 0) << c.name;
    Image straightAgain;
    ASSERT_TRUE(decodePNGStraight(c.file.data(), c.file.size(), straightAgain, &error)) << c.name;
    EXPECT_EQ(compareImages(straightAgain, straight).maxDiff, 0) << c.name;
  }
}

TEST(PNGDecode, BrokenFilesFailWithAMessage) {
  const Image src = makeImage(40, 30, [](int x, int y) { return Color4B{uint8_t(x), uint8_t(y), 7, 255}; });
  const std::vector<uint8_t> good = writeWithLibpng(src, PNG_FORMAT_RGBA);
  auto mutate = [&](const std::function<void(std::vector<uint8_t>&)>& f) {
    std::vector<uint8_t> b = good;
    f(b);
    return b;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"truncated in the data", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
      {"damaged header CRC", mutate([](auto& b) { b[29] ^= 0xff; })},
      {"damaged data", mutate([](auto& b) { b[b.size() - 20] ^= 0x55; })},
      {"huge size in header", mutate([](auto& b) {
         b[18] = 0x3f;  // width 16k+ with the CRC made right again: only the data is too short
         const uint32_t crc = uint32_t(crc32(0, &b[12], 17));
         b[29] = uint8_t(crc >> 24);
         b[30] = uint8_t(crc >> 16);
         b[31] = uint8_t(crc >> 8);
         b[32] = uint8_t(crc);
       })},
  };
  for (const Case& c : cases) {
    Image img;
    std::string error;
    EXPECT_FALSE(decodePNG(c.bytes.data(), c.bytes.size(), img, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_TRUE(img.empty()) << c.name;
  }
}

// The sub-picture of `frame` at `part`.
Image cropped(const Image& frame, PixelRect part) {
  return makeImage(part.width, part.height, [&](int x, int y) { return pixel(frame, part.x + x, part.y + y); });
}

// A frame that is transparent outside `part` and noise inside (some of it fully transparent,
// some opaque); with `opaque` every pixel of the part has alpha 255.
Image framed(int w, int h, PixelRect part, bool opaque = false) {
  return makeImage(w, h, [=](int x, int y) {
    if (x < part.x || y < part.y || x >= part.x + part.width || y >= part.y + part.height) return Color4B{0, 0, 0, 0};
    const uint8_t noise = uint8_t((x * 7919 + y * 104729) % 251);
    const uint8_t a = opaque ? 255 : uint8_t((x * 37 + y * 11) % 5 == 0 ? 0 : noise);
    return Color4B{uint8_t(x * 6), noise, uint8_t(y * 9), a};
  });
}

std::vector<uint8_t> encoded(const Image& img) {
  std::vector<uint8_t> png;
  EXPECT_TRUE(encodePNG(img, png));
  return png;
}

// A picture stored trimmed decodes, through either function and either back-end, to exactly
// what the same picture stored whole gives, with its content rectangle set to the stored part.
TEST(PNGDecode, TrimmedPicturesComeOutAsTheirWholeFrame) {
  constexpr int W = 37, H = 23;
  struct Case {
    const char* name;
    PixelRect part;
    std::vector<uint8_t> whole, trimmed;
    bool fast = true;  // read by the fast path
  };
  auto rgba = [&](const char* name, PixelRect part) {
    const Image frame = framed(W, H, part);
    return Case{name, part, encoded(frame), trimmedPNG(frame, part)};
  };
  const Image blank = makeImage(W, H, [](int, int) { return Color4B{0, 0, 0, 0}; });
  const PixelRect inside{5, 4, 20, 10};
  const Image opaque = framed(W, H, {6, 5, 25, 12}, true);
  const Image gray = framed(W, H, inside);
  std::vector<Case> cases = {
      rgba("inside", inside),
      rgba("at the left edge", {0, 6, 9, 8}),
      rgba("at the right edge", {28, 3, 9, 12}),
      rgba("at the top edge", {8, 0, 15, 7}),
      rgba("at the bottom edge", {3, 15, 18, 8}),
      rgba("one pixel in the corner", {36, 22, 1, 1}),
      rgba("one row", {2, 9, 30, 1}),
      rgba("the whole frame", {0, 0, W, H}),
      {"blank", {0, 0, 1, 1}, encoded(blank), trimmedPNG(blank, {0, 0, 1, 1})},
      {"rgb", {6, 5, 25, 12}, encoded(opaque), trimmedPNG(opaque, {6, 5, 25, 12}, false)},
      {"in 7-byte data chunks", inside, encoded(gray), splitData(trimmedPNG(gray, inside), 7)},
      {"gray and alpha (libpng)", inside, writeWithLibpng(gray, PNG_FORMAT_GA),
       withChunk(writeWithLibpng(cropped(gray, inside), PNG_FORMAT_GA), "trIm", trimBody(W, H, 5, 4)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    for (bool premultiplied : {false, true}) {
      Image whole, trimmed;
      const auto decode = premultiplied ? decodePNG : decodePNGStraight;
      ASSERT_TRUE(decode(c.whole.data(), c.whole.size(), whole, &error)) << error;
      ASSERT_TRUE(decode(c.trimmed.data(), c.trimmed.size(), trimmed, &error)) << error;
      EXPECT_EQ(trimmed.width, W);
      EXPECT_EQ(trimmed.height, H);
      EXPECT_TRUE(trimmed.rgba == whole.rgba) << (premultiplied ? "premultiplied" : "straight");
      ASSERT_TRUE(trimmed.content.has_value());
      EXPECT_EQ(*trimmed.content, c.part);
      EXPECT_FALSE(whole.content.has_value());
    }
    // Each back-end on its own.
    Image whole, fast, slow;
    ASSERT_TRUE(png_detail::decodeLibpng(c.whole.data(), c.whole.size(), whole, &error)) << error;
    ASSERT_TRUE(png_detail::decodeLibpng(c.trimmed.data(), c.trimmed.size(), slow, &error)) << error;
    EXPECT_TRUE(slow.rgba == whole.rgba);
    EXPECT_EQ(slow.contentRect(), c.part);
    const auto r = png_detail::decodeFast(c.trimmed.data(), c.trimmed.size(), fast, &error);
    EXPECT_EQ(r == png_detail::FastResult::Decoded, c.fast);
    if (c.fast) {
      EXPECT_TRUE(fast.rgba == whole.rgba);
      EXPECT_EQ(fast.contentRect(), c.part);
      // The same Image decoded again from the whole file keeps nothing of the trimmed one.
      ASSERT_EQ(png_detail::decodeFast(c.whole.data(), c.whole.size(), fast, &error), png_detail::FastResult::Decoded);
      EXPECT_FALSE(fast.content.has_value());
      EXPECT_TRUE(fast.rgba == whole.rgba);
    }
  }
}

// A damaged trIm chunk is a decode error on either back-end, never a picture of the stored
// size or a frame the pixels do not fit.
TEST(PNGDecode, DamagedTrimChunksFailWithAMessage) {
  const PixelRect part{5, 4, 20, 10};
  const Image frame = framed(37, 23, part);
  const std::vector<uint8_t> stored = encoded(cropped(frame, part));
  const std::vector<uint8_t> storedGray = writeWithLibpng(cropped(frame, part), PNG_FORMAT_GA);
  const std::vector<uint8_t> good = trimBody(37, 23, 5, 4);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"short", withChunk(stored, "trIm", std::vector<uint8_t>(good.begin(), good.begin() + 12))},
      {"long", withChunk(stored, "trIm",
                         [&] {
                           auto b = good;
                           b.resize(20);
                           return b;
                         }())},
      {"bad checksum", withChunk(stored, "trIm", good, "IHDR", true)},
      {"right of the frame", withChunk(stored, "trIm", trimBody(37, 23, 18, 4))},
      {"below the frame", withChunk(stored, "trIm", trimBody(37, 23, 5, 14))},
      {"offset wrapping around", withChunk(stored, "trIm", trimBody(37, 23, 0xfffffff0u, 4))},
      {"frame smaller than the pixels", withChunk(stored, "trIm", trimBody(19, 10, 0, 0))},
      {"empty frame", withChunk(stored, "trIm", trimBody(0, 0, 0, 0))},
      {"frame wider than 8192", withChunk(stored, "trIm", trimBody(9000, 23, 5, 4))},
      {"frame over 32 Mpixels", withChunk(stored, "trIm", trimBody(8192, 8192, 5, 4))},
      {"two chunks", withChunk(withChunk(stored, "trIm", good), "trIm", good)},
      {"after the picture data", withChunk(stored, "trIm", good, "IDAT")},
      {"gray and alpha, bad checksum (libpng)", withChunk(storedGray, "trIm", good, "IHDR", true)},
      {"gray and alpha, outside the frame (libpng)", withChunk(storedGray, "trIm", trimBody(37, 23, 30, 4))},
      {"gray and alpha, after the picture data (libpng)", withChunk(storedGray, "trIm", good, "IDAT")},
  };
  for (const Case& c : cases) {
    for (bool premultiplied : {false, true}) {
      Image img;
      std::string error;
      const auto decode = premultiplied ? decodePNG : decodePNGStraight;
      EXPECT_FALSE(decode(c.bytes.data(), c.bytes.size(), img, &error)) << c.name;
      EXPECT_NE(error.find("trIm"), std::string::npos) << c.name << ": " << error;
      EXPECT_TRUE(img.empty()) << c.name;
      EXPECT_TRUE(img.rgba.empty()) << c.name;
    }
  }
}

}  // namespace
}  // namespace vexel::test
