#include "engine/texture/texture.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/base/cpu.h"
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
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  stats_.seconds += seconds;
  stats_.mainSeconds += seconds;
  if (!ok) {
    warn("picture \"%s\" does not decode (%s); showing nothing", name.c_str(), error.c_str());
    return false;
  }
  ++(restore ? stats_.restores : stats_.decodes);
  if (decoded_.insert(name).second) ++stats_.distinct;
  return true;
}

// ---- decoding ahead of use ----

// One picture handed to prefetch(). The drawing thread owns `name`, `source` and `bytes` until
// the job is queued; from then on `state`, `ok`, `image`, `seconds` and `dropped` are read and
// written under the pool's mutex only.
struct TextureCache::PrefetchJob {
  enum class State { Queued, Decoding, Done };
  std::string name;
  std::shared_ptr<platform::AssetSource> source;
  bool haveBytes = false;  // read on the drawing thread (a source that wants it so)
  std::vector<uint8_t> bytes;
  State state = State::Queued;
  bool ok = false;
  bool dropped = false;  // nobody will take it: a worker still decoding it throws it away
  Image image;
  double seconds = 0;
};

struct TextureCache::PrefetchPool {
  std::mutex mutex;
  std::condition_variable work;  // a job queued, room made under the bound, or stop
  std::condition_variable done;  // a job finished
  std::deque<std::shared_ptr<PrefetchJob>> queue;
  size_t waitingBytes = 0;  // decoded pixels of finished jobs nobody has taken or dropped
  size_t bound = kPrefetchBytes;
  int decoding = 0;
  bool stopping = false;
  std::vector<std::thread> threads;

  PrefetchPool(int count, size_t byteBound) : bound(byteBound) {
    threads.reserve(size_t(count));
    for (int i = 0; i < count; ++i) threads.emplace_back([this] { run(); });
  }
  ~PrefetchPool() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
      for (auto& job : queue) job->dropped = true;
      queue.clear();
    }
    work.notify_all();
    for (std::thread& t : threads) t.join();
  }

  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      work.wait(lock, [this] { return stopping || canStart(); });
      if (stopping) return;
      decodeNext(lock);
    }
  }

  bool canStart() const { return !queue.empty() && waitingBytes < bound; }

  // Decodes the first queued job (there is one: canStart()), with `lock` (held on entry and on
  // return) released meanwhile. Workers call it, and the drawing thread while it would
  // otherwise wait for a picture a worker is on.
  void decodeNext(std::unique_lock<std::mutex>& lock) {
    std::shared_ptr<PrefetchJob> job = std::move(queue.front());
    queue.pop_front();
    job->state = PrefetchJob::State::Decoding;
    ++decoding;
    const std::string name = job->name;
    lock.unlock();

    // The job is this thread's alone until it is marked done (the drawing thread only waits
    // for it or marks it dropped under the lock, neither touching what is decoded here).
    Image image;
    std::vector<uint8_t> read;
    const std::vector<uint8_t>* bytes = &job->bytes;
    bool ok = true;
    if (!job->haveBytes) {
      ok = job->source && job->source->read(name, read, nullptr);
      bytes = &read;
    }
    const auto start = std::chrono::steady_clock::now();
    if (ok) ok = decodePNG(bytes->data(), bytes->size(), image, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<uint8_t>().swap(read);

    lock.lock();
    std::vector<uint8_t>().swap(job->bytes);
    job->state = PrefetchJob::State::Done;
    --decoding;
    job->ok = ok;
    job->seconds = seconds;
    if (ok && !job->dropped) {
      waitingBytes += image.rgba.size();
      job->image = std::move(image);
    }
    done.notify_all();
  }
};

namespace {
// Joins the workers at process exit when no engine context stopped them: threads still running
// while the process's statics go would read freed memory.
struct PrefetchAtExit {
  ~PrefetchAtExit() { TextureCache::instance().stopPrefetching(); }
};
}  // namespace

// Under the pool's mutex: nobody takes `job` any more.
void TextureCache::dropJob(PrefetchPool& pool, PrefetchJob& job) {
  job.dropped = true;
  if (job.state == PrefetchJob::State::Queued) {
    pool.queue.erase(
        std::find_if(pool.queue.begin(), pool.queue.end(), [&](const auto& j) { return j.get() == &job; }));
  } else if (job.state == PrefetchJob::State::Done && job.ok) {
    pool.waitingBytes -= job.image.rgba.size();
    job.image = Image();
  }
}

void TextureCache::prefetch(const std::vector<std::string>& names) {
  if (audit_.on)
    for (const std::string& n : names)
      if (audit_.askedSet.insert(n).second) audit_.asked.push_back(n);
  const std::shared_ptr<platform::AssetSource> source = FileUtils::instance().assetSource();
  if (!source) return;
  const bool workersRead = source->readableFromAnyThread();
  std::vector<std::shared_ptr<PrefetchJob>> jobs;
  for (const std::string& name : names) {
    if (textures_.count(name) || reserveIndex_.count(name) || prefetched_.count(name)) continue;
    if (!FileUtils::isSafeRelativeName(name)) continue;
    auto job = std::make_shared<PrefetchJob>();
    job->name = name;
    job->source = source;
    if (!workersRead) {
      // Missing or unreadable: left to addImage(), which says so.
      if (!source->read(name, job->bytes, nullptr)) continue;
      job->haveBytes = true;
    }
    prefetched_[name] = job;
    jobs.push_back(std::move(job));
  }
  if (jobs.empty()) return;
  if (!pool_) {
    static PrefetchAtExit atExit;
    int threads = prefetchThreads_ > 0 ? prefetchThreads_ : usableCpuCount() - 1;
    threads = std::clamp(threads, 1, kMaxPrefetchThreads);
    pool_ = std::make_unique<PrefetchPool>(threads, prefetchBound_);
  }
  {
    std::lock_guard<std::mutex> lock(pool_->mutex);
    for (auto& job : jobs) pool_->queue.push_back(std::move(job));
  }
  pool_->work.notify_all();
}

bool TextureCache::takePrefetched(const std::string& name, Image& out) {
  auto it = prefetched_.find(name);
  if (it == prefetched_.end()) return false;
  std::shared_ptr<PrefetchJob> job = std::move(it->second);
  prefetched_.erase(it);
  PrefetchPool& pool = *pool_;
  std::unique_lock<std::mutex> lock(pool.mutex);
  if (job->state == PrefetchJob::State::Queued) {
    // No worker has started it: decoding it here is as quick as waiting for one.
    pool.queue.erase(std::find(pool.queue.begin(), pool.queue.end(), job));
    job->dropped = true;
    return false;
  }
  if (job->state == PrefetchJob::State::Decoding) {
    // A worker is on it: rather than sit idle, decode the next queued picture meanwhile.
    const auto start = std::chrono::steady_clock::now();
    while (job->state != PrefetchJob::State::Done) {
      if (pool.canStart()) {
        pool.decodeNext(lock);
        continue;
      }
      const auto idle = std::chrono::steady_clock::now();
      pool.done.wait(lock);
      stats_.waitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - idle).count();
    }
    stats_.mainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (!job->ok) return false;  // decoded again below, which reports what is wrong
  pool.waitingBytes -= job->image.rgba.size();
  out = std::move(job->image);
  const double seconds = job->seconds;
  lock.unlock();
  pool.work.notify_all();  // room under the bound
  // A kit switched since the prefetch: its pixels are not this kit's picture.
  if (job->source != FileUtils::instance().assetSource()) {
    out = Image();
    return false;
  }
  stats_.seconds += seconds;
  ++stats_.decodes;
  ++stats_.prefetched;
  if (decoded_.insert(name).second) ++stats_.distinct;
  return true;
}

void TextureCache::dropPrefetched() {
  if (prefetched_.empty()) return;
  {
    std::lock_guard<std::mutex> lock(pool_->mutex);
    for (auto& [name, job] : prefetched_) dropJob(*pool_, *job);
  }
  prefetched_.clear();
  pool_->work.notify_all();
}

void TextureCache::stopPrefetching() {
  dropPrefetched();
  pool_.reset();
}

size_t TextureCache::prefetchPending() const { return prefetched_.size(); }

size_t TextureCache::prefetchWaitingBytes() const {
  if (!pool_) return 0;
  std::lock_guard<std::mutex> lock(pool_->mutex);
  return pool_->waitingBytes;
}

void TextureCache::setPrefetchBound(size_t bytes) {
  prefetchBound_ = bytes;
  if (!pool_) return;
  {
    std::lock_guard<std::mutex> lock(pool_->mutex);
    pool_->bound = bytes;
  }
  pool_->work.notify_all();
}

void TextureCache::waitForPrefetchWorkers() {
  if (!pool_) return;
  PrefetchPool& pool = *pool_;
  std::unique_lock<std::mutex> lock(pool.mutex);
  pool.done.wait(lock, [&] { return pool.decoding == 0 && (pool.queue.empty() || pool.waitingBytes >= pool.bound); });
}

void TextureCache::startPrefetchAudit() { audit_ = AuditState{true, {}, {}, {}, {}}; }

TextureCache::PrefetchAudit TextureCache::finishPrefetchAudit() {
  PrefetchAudit result;
  for (const std::string& n : audit_.asked)
    if (!audit_.loadedSet.count(n)) result.unused.push_back(n);
  for (const std::string& n : audit_.loaded)
    if (!audit_.askedSet.count(n)) result.notPrefetched.push_back(n);
  audit_ = AuditState();
  return result;
}

Texture2D* TextureCache::addImage(const std::string& name) {
  if (audit_.on && audit_.loadedSet.insert(name).second) audit_.loaded.push_back(name);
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
  if (!takePrefetched(name, image) && !decodeAsset(name, image, false)) return nullptr;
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
  dropPrefetched();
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
  // Pixels prefetched for it may be the file as it was: the next addImage() reads it again.
  auto pending = prefetched_.find(name);
  if (pending != prefetched_.end()) {
    {
      std::lock_guard<std::mutex> lock(pool_->mutex);
      dropJob(*pool_, *pending->second);
    }
    prefetched_.erase(pending);
    pool_->work.notify_all();
  }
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
  stats_.peakBytes = std::max(stats_.peakBytes, Texture2D::liveBytes() + Texture2D::reserveBytes());
  while (!reserve_.empty() && Texture2D::liveBytes() + Texture2D::reserveBytes() > budget_) {
    reserve_.front().second->setReserved(false);
    reserveIndex_.erase(reserve_.front().first);
    reserve_.pop_front();
    ++stats_.reserveDrops;
  }
}

Size TextureCache::imageSize(const std::string& name) {
  Texture2D* t = addImage(name);
  return t ? t->getContentSize() : Size();
}

}  // namespace vexel
