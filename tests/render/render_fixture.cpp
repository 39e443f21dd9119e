/*
 * Sets up a headless drawing test, builds pictures and PNG files as its input, and judges the
 * pixels that come out. The fixture puts a GLES2 renderer on the shared context, hands it to the
 * director and points asset lookup and saving at a temporary folder that goes away again with the
 * test. Pictures are straight RGBA bytes, rows from the top. The PNG helpers build on each other:
 * a trimmed picture is encoded normally, then copied chunk by chunk with one more chunk put in.
 * Golden checks decode a stored PNG, measure the difference and keep the actual picture when it is
 * too large.
 */
#include "tests/render/render_fixture.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/base/file_utils.h"
#include "engine/director/director.h"
#include "engine/render/image_io.h"

namespace vexel::test {

void GLTest::SetUp() {
  std::string error;
  GLContext* ctx = sharedContext(&error);
  // A failed assertion returns from here with the members still empty. GoogleTest then skips the
  // test body but still runs TearDown, which therefore has to cope with null pointers and an empty
  // folder name.
  ASSERT_NE(ctx, nullptr) << "headless EGL/GLES2 context could not be created: " << error
                          << " (the drawing tests need Mesa's EGL with the surfaceless platform)";
  ctx->makeCurrent();
  renderer_ = std::make_unique<GLES2Renderer>(ctx);
  harness_ = std::make_unique<Harness>();
  // The director gets a plain pointer; renderer_ keeps the ownership.
  Director::getInstance()->setRenderer(renderer_.get());
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id keeps test programs running side by side out of each other's folders.
  fixtureDir_ =
      (std::filesystem::temp_directory_path() / ("vexel-render-" + std::to_string(::getpid()) + "-" + info->name()))
          .string();
  std::filesystem::create_directories(fixtureDir_);
  FileUtils::instance().setAssetRoot(fixtureDir_);
  FileUtils::instance().setWritablePath(fixtureDir_);
}

void GLTest::TearDown() {
  harness_.reset();  // textures go while the renderer can still free their GL copies
  renderer_.reset();
  // With an error code, remove_all reports a file system failure instead of throwing, so leftovers
  // do not fail the test.
  std::error_code ec;
  if (!fixtureDir_.empty()) std::filesystem::remove_all(fixtureDir_, ec);
}

Image makeImage(int w, int h, const std::function<Color4B(int, int)>& f) {
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(size_t(w) * size_t(h) * 4);
  // f runs once per pixel, row by row from the top. A callback that carries state, such as a noise
  // generator, relies on this order to give the same picture each time.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color4B c = f(x, y);
      uint8_t* p = img.rgba.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  return img;
}

Image quadrantImage(int w, int h) {
  return makeImage(w, h, [w, h](int x, int y) {
    // With odd sizes the spare column and row go right and down: for w = 5 the split is at 2, so
    // columns 0-1 are left and 2-4 right.
    const bool right = x >= w / 2, bottom = y >= h / 2;
    if (!bottom) return right ? Color4B{0, 255, 0, 255} : Color4B{255, 0, 0, 255};
    return right ? Color4B{255, 255, 255, 255} : Color4B{0, 0, 255, 255};
  });
}

void writeFixture(const std::string& dir, const std::string& name, const Image& img) {
  // A failed assertion leaves just this helper; the calling test is marked failed but carries on.
  ASSERT_TRUE(savePNG(dir + "/" + name, img)) << name;
}

std::vector<uint8_t> withChunk(const std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body,
                               const char* after, bool badChecksum) {
  auto be32 = [](const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; };
  std::vector<uint8_t> out(png.begin(), png.begin() + std::min<size_t>(8, png.size()));
  bool inserted = false;
  // A chunk is a 4-byte length, a 4-byte type, the body and a 4-byte checksum, hence 12 bytes
  // around the body. The walk starts behind the 8-byte signature.
  for (size_t pos = 8; pos + 12 <= png.size();) {
    const size_t len = be32(&png[pos]);
    // A length pointing past the end is cut to the file size, so a truncated PNG is copied as far
    // as it goes.
    const size_t end = std::min(png.size(), pos + 12 + len);
    out.insert(out.end(), png.begin() + long(pos), png.begin() + long(end));
    if (!inserted && std::memcmp(&png[pos + 4], after, 4) == 0) {
      inserted = true;
      const size_t n = body.size();
      const uint8_t head[8] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8),  uint8_t(n),
                               uint8_t(type[0]), uint8_t(type[1]), uint8_t(type[2]), uint8_t(type[3])};
      out.insert(out.end(), head, head + 8);
      out.insert(out.end(), body.begin(), body.end());
      // The PNG checksum covers the type and the body but not the length, so it starts at head + 4
      // and the second call continues from the first result.
      uint32_t crc = uint32_t(crc32(0, head + 4, 4));
      crc = uint32_t(crc32(crc, body.data(), uInt(n)));
      if (badChecksum) crc ^= 1;
      const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
      out.insert(out.end(), tail, tail + 4);
    }
    pos = end;
  }
  EXPECT_TRUE(inserted) << "no " << after << " chunk";
  return out;
}

std::vector<uint8_t> trimBody(uint32_t frameWidth, uint32_t frameHeight, uint32_t x, uint32_t y) {
  std::vector<uint8_t> body;
  // High byte first: 300 becomes 0, 0, 1, 44. Four values make a 16-byte body.
  for (uint32_t v : {frameWidth, frameHeight, x, y})
    for (int shift = 24; shift >= 0; shift -= 8) body.push_back(uint8_t(v >> shift));
  return body;
}

std::vector<uint8_t> trimmedPNG(const Image& frame, PixelRect part, bool alpha) {
  Image stored;
  stored.width = part.width;
  stored.height = part.height;
  // `part` must lie inside `frame`; nothing is clamped here.
  for (int y = part.y; y < part.y + part.height; ++y) {
    const uint8_t* row = frame.rgba.data() + (size_t(y) * size_t(frame.width) + size_t(part.x)) * 4;
    stored.rgba.insert(stored.rgba.end(), row, row + size_t(part.width) * 4);
  }
  std::vector<uint8_t> png;
  PNGWriteOptions options;
  options.alpha = alpha;
  EXPECT_TRUE(encodePNG(stored, png, options));
  // The picture's own header carries the size of `part`; the full frame size is found in the added
  // chunk, which by default lands right after IHDR.
  return withChunk(png, "trIm",
                   trimBody(uint32_t(frame.width), uint32_t(frame.height), uint32_t(part.x), uint32_t(part.y)));
}

ImageDiff compareImages(const Image& a, const Image& b) {
  ImageDiff d;
  d.sizeMatches = a.width == b.width && a.height == b.height && a.rgba.size() == b.rgba.size();
  if (!d.sizeMatches) {
    // Pictures of different size count as fully different, so a test that looks at maxDiff alone
    // still fails.
    d.maxDiff = 255;
    d.meanDiff = 255;
    return d;
  }
  uint64_t sum = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) {
    const int diff = std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    d.maxDiff = std::max(d.maxDiff, diff);
    sum += uint64_t(diff);
  }
  // The mean is taken over channels, not pixels: one channel off by 4 in a single pixel gives 1.
  d.meanDiff = a.rgba.empty() ? 0 : double(sum) / double(a.rgba.size());
  return d;
}

std::string actualPicturePath(const std::string& name) {
  return std::string(VELMORA_TEST_OUTPUT_DIR) + "/" + name + ".actual.png";
}

::testing::AssertionResult matchesGolden(const Image& actual, const std::string& name, int maxTol, double meanTol) {
  const std::string path = std::string(VELMORA_SOURCE_DIR) + "/tests/render/golden/" + name + ".png";
  const char* update = std::getenv("VELMORA_UPDATE_GOLDEN");
  // Checked before the golden file is read, so a picture that does not exist yet can be created.
  // Values other than "1" leave the comparison on.
  if (update && std::string(update) == "1") {
    if (!savePNG(path, actual)) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess() << "golden written";
  }
  std::vector<uint8_t> bytes;
  Image golden;
  std::string error;
  if (!FileUtils::readFile(path, bytes))
    return ::testing::AssertionFailure() << "golden picture " << path
                                         << " is missing (run with VELMORA_UPDATE_GOLDEN=1 to create it)";
  if (!decodePNGStraight(bytes.data(), bytes.size(), golden, &error))
    return ::testing::AssertionFailure() << "golden picture " << path << " does not decode: " << error;
  const ImageDiff d = compareImages(actual, golden);
  // A rasteriser built for other CPU features may round a few edge pixels differently: allow
  // at most 0.1 % of the pixels (and at least 4) beyond the per-channel tolerance.
  size_t over = 0;
  // The loop indexes both pictures with the same offset, which needs equal sizes.
  if (d.sizeMatches)
    for (size_t i = 0; i < actual.rgba.size(); i += 4) {
      int m = 0;
      for (int k = 0; k < 4; ++k) m = std::max(m, std::abs(int(actual.rgba[i + k]) - int(golden.rgba[i + k])));
      // A pixel counts once, by its worst channel, however many channels are off.
      over += m > maxTol;
    }
  // Whole-number division: 96x96 is 9216 pixels and allows 9, while 40x20 would give 0 and is
  // raised to 4.
  const size_t allowed = std::max<size_t>(4, actual.rgba.size() / 4 / 1000);
  // The mean catches a faint shift over the whole picture: with the default tolerances, all
  // channels off by 1 pass the pixel count but fail with a mean of 1 against 0.5.
  if (d.sizeMatches && over <= allowed && d.meanDiff <= meanTol) return ::testing::AssertionSuccess();
  const std::string out = actualPicturePath(name);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(out).parent_path(), ec);
  savePNG(out, actual);
  return ::testing::AssertionFailure() << name << ": " << (d.sizeMatches ? "" : "size differs; ")
                                       << "max channel difference " << d.maxDiff << ", " << over << " pixels beyond "
                                       << maxTol << " (allowed " << allowed << "), mean " << d.meanDiff
                                       << " (tolerance " << meanTol << "); actual picture written to " << out;
}

::testing::AssertionResult colorNear(Color4B a, Color4B e, int tol) {
  // The channels are widened to int before subtracting, so 3 - 5 is -2 and does not wrap.
  const int d = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)});
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ","
                                       << int(a.a) << ") expected (" << int(e.r) << "," << int(e.g) << "," << int(e.b)
                                       << "," << int(e.a) << ") within " << tol;
}

}  // namespace vexel::test
