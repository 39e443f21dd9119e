#include "engine/texture/texture.h"

#include <png.h>

#include <atomic>
#include <chrono>
#include <cstring>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/texture/png_decode.h"

namespace vexel {

namespace {
std::atomic<size_t> g_liveTextures{0};
std::atomic<size_t> g_liveBytes{0};
std::atomic<size_t> g_reserveTextures{0};
std::atomic<size_t> g_reserveBytes{0};
std::function<void(Texture2D*)>& releaseHook() {
  static std::function<void(Texture2D*)> hook;
  return hook;
}

bool decodeWith(const uint8_t* data, size_t size, Image& out, std::string* error, bool premultiply) {
  out = Image();
  // The common case (8-bit RGBA or RGB) directly; anything else, or anything the fast path
  // rejects, through libpng, which also gives the error message.
  const png_detail::FastResult fast = png_detail::decodeFast(data, size, out, error, premultiply);
  if (fast == png_detail::FastResult::Decoded) return true;
  if (fast == png_detail::FastResult::Rejected) {
    out = Image();
    return false;
  }
  if (!png_detail::decodeLibpng(data, size, out, error)) return false;
  if (premultiply) premultiplyAlpha(out);
  return true;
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
  if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide ||
      uint64_t(img.width) * img.height > kMaxPixels) {
    if (error) *error = "picture size out of range";
    png_image_free(&img);
    return false;
  }
  // A trimmed picture: libpng writes the stored rows straight into their place in the frame.
  Trim trim{img.width, img.height, 0, 0};
  const TrimStatus trimmed = findTrim(data, size, img.width, img.height, trim, error);
  if (trimmed == TrimStatus::Damaged) {
    png_image_free(&img);
    return false;
  }
  const size_t pitch = size_t(trim.frameWidth) * 4;
  std::vector<uint8_t> pixels(pitch * trim.frameHeight);
  uint8_t* origin = pixels.data() + size_t(trim.y) * pitch + size_t(trim.x) * 4;
  if (!png_image_finish_read(&img, nullptr, origin, png_int_32(pitch), nullptr)) {
    if (error) *error = img.message;
    png_image_free(&img);
    return false;
  }
  out.width = int(trim.frameWidth);
  out.height = int(trim.frameHeight);
  out.rgba = std::move(pixels);
  if (trimmed == TrimStatus::Present)
    out.content = PixelRect{int(trim.x), int(trim.y), int(img.width), int(img.height)};
  png_image_free(&img);
  return true;
}
}  // namespace png_detail

void premultiplyAlpha(Image& image) { png_detail::premultiplyRow(image.rgba.data(), image.rgba.size() / 4); }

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
  return decodeWith(data, size, out, error, false);
}

bool decodePNG(const uint8_t* data, size_t size, Image& out, std::string* error) {
  return decodeWith(data, size, out, error, true);
}

namespace {

// Whether every pixel's alpha is 255. Stops at the first that is not, so only opaque pictures
// are read whole (eight pixels at a time). A picture with transparent margins (its content
// smaller than the frame) is not opaque, and nothing of it need be read.
bool allAlphaOpaque(const Image& img) {
  if (img.contentRect() != PixelRect{0, 0, img.width, img.height}) return false;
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

// Whether every pixel of the content rectangle is fully transparent (the rest of the picture
// is by definition). Stops at the first pixel that shows: cheap for everything but the (rare)
// blank picture.
bool contentBlank(const Image& img) {
  const PixelRect r = img.contentRect();
  if (r.empty()) return true;
  const size_t pitch = size_t(img.width) * 4;
  if (img.rgba.size() < pitch * size_t(img.height)) return false;
  for (int y = r.y; y < r.y + r.height; ++y) {
    const uint8_t* p = img.rgba.data() + size_t(y) * pitch + size_t(r.x) * 4 + 3;
    for (int x = 0; x < r.width; ++x, p += 4)
      if (*p != 0) return false;
  }
  return true;
}

// A content rectangle must lie inside the picture; one that does not says nothing reliable
// about the pixels, so the whole picture counts as content.
void checkContent(Image& img, const std::string& key) {
  if (!img.content) return;
  const PixelRect& r = *img.content;
  if (r.x < 0 || r.y < 0 || r.width < 0 || r.height < 0 || r.x > img.width - r.width || r.y > img.height - r.height) {
    warn("picture \"%s\": content %dx%d at (%d, %d) lies outside its %dx%d pixels; taking all of them", key.c_str(),
         r.width, r.height, r.x, r.y, img.width, img.height);
    img.content.reset();
  }
}

}  // namespace

Texture2D* Texture2D::createWithImage(Image image, const std::string& key) {
  if (image.empty()) return nullptr;
  checkContent(image, key);
  auto* t = new Texture2D();
  t->key_ = key;
  t->image_ = std::move(image);
  t->noteBlank();
  t->opaque_ = allAlphaOpaque(t->image_);
  ++g_liveTextures;
  g_liveBytes += t->byteSize();
  t->autorelease();
  return t;
}

void Texture2D::setImage(Image image) {
  std::atomic<size_t>& bytes = reserved_ ? g_reserveBytes : g_liveBytes;
  bytes -= byteSize();
  image_ = std::move(image);
  checkContent(image_, key_);
  bytes += byteSize();
  noteBlank();
  opaque_ = allAlphaOpaque(image_);
  ++version_;
}

void Texture2D::noteBlank() { blank_ = !gpuOnly && !image_.rgba.empty() && contentBlank(image_); }

void Texture2D::setReserved(bool reserved) {
  if (reserved == reserved_) return;
  reserved_ = reserved;
  if (reserved) {
    --g_liveTextures;
    g_liveBytes -= byteSize();
    ++g_reserveTextures;
    g_reserveBytes += byteSize();
  } else {
    --g_reserveTextures;
    g_reserveBytes -= byteSize();
    ++g_liveTextures;
    g_liveBytes += byteSize();
  }
}

bool Texture2D::restorePixels() {
  if (hasPixels()) return true;
  if (!source_) return false;
  Image again;
  if (!source_(again)) {
    warn("picture \"%s\" cannot be made again; it shows nothing", key_.c_str());
    showNothing();
    return false;
  }
  // The size is fixed (sprites and the byte counts rely on it): a changed file is not taken.
  if (again.width != image_.width || again.height != image_.height) {
    warn("picture \"%s\" is now %dx%d instead of %dx%d; it shows nothing", key_.c_str(), again.width, again.height,
         image_.width, image_.height);
    showNothing();
    return false;
  }
  image_.rgba = std::move(again.rgba);
  image_.content = again.content;
  checkContent(image_, key_);
  // The file may hold other pixels of the same size now: what is known of them is found again.
  noteBlank();
  opaque_ = allAlphaOpaque(image_);
  return true;
}

void Texture2D::showNothing() {
  // The renderer uploads a transparent picture in its place: it must be blended (or skipped),
  // never written over what lies beneath as if it were the opaque picture it replaces.
  opaque_ = false;
  blank_ = true;
}

void Texture2D::releasePixels() {
  if (!source_ && !gpuOnly) return;
  std::vector<uint8_t>().swap(image_.rgba);
}

Texture2D::~Texture2D() {
  if (gpuName != 0 && releaseHook()) releaseHook()(this);
  --(reserved_ ? g_reserveTextures : g_liveTextures);
  (reserved_ ? g_reserveBytes : g_liveBytes) -= byteSize();
}

void Texture2D::setReleaseHook(std::function<void(Texture2D*)> hook) { releaseHook() = std::move(hook); }
size_t Texture2D::liveCount() { return g_liveTextures.load(); }
size_t Texture2D::liveBytes() { return g_liveBytes.load(); }
size_t Texture2D::reserveCount() { return g_reserveTextures.load(); }
size_t Texture2D::reserveBytes() { return g_reserveBytes.load(); }

TextureCache& TextureCache::instance() {
  static TextureCache* c = new TextureCache();
  return *c;
}

bool TextureCache::decodeAsset(const std::string& name, Image& out, bool restore) {
  if (!FileUtils::instance().isFileExist(name)) {
    if (!restore) Trace::instance().missing(name);
    warn("picture \"%s\" not found", name.c_str());
    return false;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  if (!FileUtils::instance().readAsset(name, bytes, &error)) {
    warn("picture \"%s\" does not decode (%s); showing nothing", name.c_str(), error.c_str());
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  const bool ok = decodePNG(bytes.data(), bytes.size(), out, &error);
  stats_.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ok) {
    warn("picture \"%s\" does not decode (%s); showing nothing", name.c_str(), error.c_str());
    return false;
  }
  ++(restore ? stats_.restores : stats_.decodes);
  if (decoded_.insert(name).second) ++stats_.distinct;
  return true;
}

Texture2D* TextureCache::addImage(const std::string& name) {
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second.get();
  auto parked = reserveIndex_.find(name);
  if (parked != reserveIndex_.end()) {
    RefPtr<Texture2D> t = std::move(parked->second->second);
    reserve_.erase(parked->second);
    reserveIndex_.erase(parked);
    t->setReserved(false);
    ++stats_.reserveHits;
    Texture2D* raw = t.get();
    textures_[name] = std::move(t);
    trimReserve();
    return raw;
  }
  Image image;
  if (!decodeAsset(name, image, false)) return nullptr;
  Texture2D* t = Texture2D::createWithImage(std::move(image), name);
  if (!t) return nullptr;
  t->setPixelSource([name](Image& out) { return TextureCache::instance().decodeAsset(name, out, true); });
  textures_[name] = t;
  trimReserve();
  return t;
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeAllTextures() {
  textures_.clear();
  reserveIndex_.clear();
  while (!reserve_.empty()) {
    // Out of the reserve's figures before the last reference goes.
    reserve_.front().second->setReserved(false);
    reserve_.pop_front();
  }
}

size_t TextureCache::removeUnusedTextures() {
  size_t removed = 0;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second->getReferenceCount() == 1) {
      if (budget_ > 0) {
        it->second->setReserved(true);
        reserve_.emplace_back(it->first, std::move(it->second));
        reserveIndex_[it->first] = std::prev(reserve_.end());
      }
      it = textures_.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  trimReserve();
  return removed;
}

void TextureCache::removeTextureForKey(const std::string& name) {
  textures_.erase(name);
  auto parked = reserveIndex_.find(name);
  if (parked != reserveIndex_.end()) {
    parked->second->second->setReserved(false);
    reserve_.erase(parked->second);
    reserveIndex_.erase(parked);
  }
}

void TextureCache::setBudget(size_t bytes) {
  budget_ = bytes;
  trimReserve();
}

void TextureCache::trimReserve() {
  while (!reserve_.empty() && Texture2D::liveBytes() + Texture2D::reserveBytes() > budget_) {
    reserve_.front().second->setReserved(false);
    reserveIndex_.erase(reserve_.front().first);
    reserve_.pop_front();
  }
}

Size TextureCache::imageSize(const std::string& name) {
  Texture2D* t = addImage(name);
  return t ? t->getContentSize() : Size();
}

}  // namespace vexel
