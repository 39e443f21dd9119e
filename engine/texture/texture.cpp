#include "engine/texture/texture.h"

#include <png.h>

#include <atomic>
#include <cstring>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/texture/png_decode.h"

namespace vexel {

namespace {
std::atomic<size_t> g_liveTextures{0};
std::atomic<size_t> g_liveBytes{0};
std::function<void(Texture2D*)>& releaseHook() {
  static std::function<void(Texture2D*)> hook;
  return hook;
}

bool decodeWith(const uint8_t* data, size_t size, Image& out, std::string* error) {
  out = Image();
  // The common case (8-bit RGBA or RGB) directly; anything else, or anything the fast path
  // rejects, through libpng, which also gives the error message.
  const png_detail::FastResult fast = png_detail::decodeFast(data, size, out, error);
  if (fast == png_detail::FastResult::Decoded) return true;
  if (fast == png_detail::FastResult::Rejected) {
    out = Image();
    return false;
  }
  return png_detail::decodeLibpng(data, size, out, error);
}
}  // namespace

namespace png_detail {
bool decodeLibpng(const uint8_t* data, size_t size, Image& out, std::string* error) {
  out = Image();
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    if (error) *error = "not a PNG file";
    return false;
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) {
    if (error) *error = img.message;
    png_image_free(&img);
    return false;
  }
  img.format = PNG_FORMAT_RGBA;
  // Guard against absurd headers before allocating: a few bytes of compressed data can claim
  // a picture of gigabytes. Nothing the game loads comes near 8192 on a side or 32 Mpixels.
  if (img.width == 0 || img.height == 0 || img.width > 8192 || img.height > 8192 ||
      uint64_t(img.width) * img.height > (uint64_t(1) << 25)) {
    if (error) *error = "picture size out of range";
    png_image_free(&img);
    return false;
  }
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
    if (error) *error = img.message;
    png_image_free(&img);
    return false;
  }
  out.width = int(img.width);
  out.height = int(img.height);
  out.rgba = std::move(pixels);
  png_image_free(&img);
  return true;
}
}  // namespace png_detail

void premultiplyAlpha(Image& image) {
  uint8_t* p = image.rgba.data();
  const size_t n = image.rgba.size() / 4;
  for (size_t i = 0; i < n; ++i, p += 4) {
    const unsigned a = p[3];
    if (a == 255) continue;
    p[0] = uint8_t((p[0] * a + 127) / 255);
    p[1] = uint8_t((p[1] * a + 127) / 255);
    p[2] = uint8_t((p[2] * a + 127) / 255);
  }
}

void flipRows(Image& image) {
  const size_t row = size_t(image.width) * 4;
  std::vector<uint8_t> tmp(row);
  for (int y = 0; y < image.height / 2; ++y) {
    uint8_t* a = image.rgba.data() + size_t(y) * row;
    uint8_t* b = image.rgba.data() + size_t(image.height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

bool decodePNGStraight(const uint8_t* data, size_t size, Image& out, std::string* error) {
  return decodeWith(data, size, out, error);
}

bool decodePNG(const uint8_t* data, size_t size, Image& out, std::string* error) {
  if (!decodeWith(data, size, out, error)) return false;
  premultiplyAlpha(out);
  return true;
}

namespace {

// Whether every pixel's alpha is 255. Stops at the first that is not, so only opaque pictures
// are read whole (eight pixels at a time).
bool allAlphaOpaque(const Image& img) {
  const std::size_t pixels = img.rgba.size() / 4;
  const uint8_t* p = img.rgba.data();
  std::size_t i = 0;
  // The alpha bytes of two RGBA pixels, in this machine's byte order.
  const uint8_t alphaBytes[8] = {0, 0, 0, 255, 0, 0, 0, 255};
  uint64_t kAlphas;
  std::memcpy(&kAlphas, alphaBytes, 8);
  for (; i + 2 <= pixels; i += 2) {
    uint64_t two;
    std::memcpy(&two, p + i * 4, 8);
    if ((two & kAlphas) != kAlphas) return false;
  }
  for (; i < pixels; ++i)
    if (p[i * 4 + 3] != 255) return false;
  return pixels > 0;
}

}  // namespace

Texture2D* Texture2D::createWithImage(Image image, const std::string& key) {
  if (image.empty()) return nullptr;
  auto* t = new Texture2D();
  t->key_ = key;
  t->image_ = std::move(image);
  t->opaque_ = allAlphaOpaque(t->image_);
  ++g_liveTextures;
  g_liveBytes += t->byteSize();
  t->autorelease();
  return t;
}

void Texture2D::setImage(Image image) {
  g_liveBytes -= byteSize();
  image_ = std::move(image);
  opaque_ = allAlphaOpaque(image_);
  g_liveBytes += byteSize();
  ++version_;
}

Texture2D::~Texture2D() {
  if (gpuName != 0 && releaseHook()) releaseHook()(this);
  --g_liveTextures;
  g_liveBytes -= byteSize();
}

void Texture2D::setReleaseHook(std::function<void(Texture2D*)> hook) { releaseHook() = std::move(hook); }
size_t Texture2D::liveCount() { return g_liveTextures.load(); }
size_t Texture2D::liveBytes() { return g_liveBytes.load(); }

TextureCache& TextureCache::instance() {
  static TextureCache* c = new TextureCache();
  return *c;
}

Texture2D* TextureCache::addImage(const std::string& name) {
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second.get();
  const std::string path = FileUtils::instance().fullPathForFilename(name);
  if (path.empty()) {
    Trace::instance().missing(name);
    warn("picture \"%s\" not found", name.c_str());
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  Image image;
  std::string error;
  if (!FileUtils::readFile(path, bytes) || !decodePNG(bytes.data(), bytes.size(), image, &error)) {
    warn("picture \"%s\" does not decode (%s); showing nothing", name.c_str(), error.c_str());
    return nullptr;
  }
  Texture2D* t = Texture2D::createWithImage(std::move(image), name);
  textures_[name] = t;
  return t;
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeAllTextures() { textures_.clear(); }
size_t TextureCache::removeUnusedTextures() {
  size_t removed = 0;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second->getReferenceCount() == 1) {
      it = textures_.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

void TextureCache::removeTextureForKey(const std::string& name) { textures_.erase(name); }

Size TextureCache::imageSize(const std::string& name) {
  Texture2D* t = addImage(name);
  return t ? t->getContentSize() : Size();
}

}  // namespace vexel
