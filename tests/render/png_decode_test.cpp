// The engine's PNG decoder: the fast path gives exactly what libpng gives for files written
// with every filter (libpng's adaptive choice included) and in every colour type, and broken
// files fail with a message.

#include "engine/texture/png_decode.h"

#include <png.h>
#include <zlib.h>

#include <cstring>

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
    if (c.fast) EXPECT_EQ(compareImages(fast, reference).maxDiff, 0) << c.name;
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

}  // namespace
}  // namespace vexel::test
