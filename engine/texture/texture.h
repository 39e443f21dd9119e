#pragma once
// Pictures in memory and the texture cache.
//
// A Texture2D holds an RGBA8 picture with premultiplied alpha (rows top first) and, once the
// renderer has uploaded it, the renderer's handle; a picture that can be decoded again keeps
// only the GPU copy after upload. Premultiplied alpha is the one convention
// of the whole engine: the decoder multiplies on load, the default blend function is
// (ONE, ONE_MINUS_SRC_ALPHA), render textures hold premultiplied pixels, and saving a PNG
// divides back out.
//
// The TextureCache loads pictures by asset name and shares them; sprites retain the textures
// they show, so removeAllTextures() empties the cache without pulling a picture from under a
// sprite on screen. The director calls removeUnusedTextures() after every scene switch: a
// picture that only the cache still holds (no node, render texture, action or pending batch
// retains it) leaves the cache's pictures in use then and waits in its reserve, so earlier
// screens' pictures do not pile up beyond the budget while a screen visited again finds its
// pictures without decoding them. A texture someone still holds stays cached and shared.
//
// A screen that knows which pictures it is about to load hands their names to prefetch() first:
// worker threads decode them while the screen builds, and addImage() takes the decoded pixels
// instead of decoding them itself. What waits there is pixels, not textures: the texture
// figures, the budget and the reserve see a prefetched picture only when addImage() takes it,
// exactly as if it had decoded it then.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace vexel {

// A rectangle of pixels, x and y counted from the picture's top left.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top first
  // Where the pixels that are not fully transparent lie: every pixel outside it is (0, 0, 0, 0).
  // Unset, any pixel may show. The decoder sets it when the file says so (a picture stored
  // trimmed to what shows, with its place in the whole frame).
  std::optional<PixelRect> content;
  bool empty() const { return width <= 0 || height <= 0; }
  PixelRect contentRect() const { return content ? *content : PixelRect{0, 0, width, height}; }
};

// Decodes a PNG into premultiplied RGBA. Returns false (and sets *error) on corrupt input.
bool decodePNG(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);
// Straight (non-premultiplied) RGBA for pixel-exact checks of source files.
bool decodePNGStraight(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);
void premultiplyAlpha(Image& image);
// Turns the picture upside down (GL reads rows bottom first).
void flipRows(Image& image);

class Texture2D : public Ref {
 public:
  // Takes the pixels (premultiplied RGBA). Returns an autoreleased texture, null if empty.
  static Texture2D* createWithImage(Image image, const std::string& key = std::string());

  int getPixelsWide() const { return image_.width; }
  int getPixelsHigh() const { return image_.height; }
  Size getContentSize() const { return Size(float(image_.width), float(image_.height)); }
  const std::string& key() const { return key_; }
  // The CPU copy of the pixels. Empty (rgba without bytes, the size kept) once the renderer has
  // uploaded a texture that can make its pixels again (see setPixelSource), and for render
  // textures, whose picture lives on the GPU.
  const Image& image() const { return image_; }
  bool hasPixels() const { return !image_.rgba.empty(); }
  // Replace the pixels (render textures, labels); marks the GPU copy stale.
  void setImage(Image image);

  // Where the pixels come from again (the asset the cache decoded them from). A texture with a
  // source gives up its CPU copy after upload and makes it again when a new GL context needs it
  // (surface loss); one without (labels, generated pictures) keeps its copy. The source must
  // give the same pixels at the same size every time.
  using PixelSource = std::function<bool(Image& out)>;
  void setPixelSource(PixelSource source) { source_ = std::move(source); }
  bool hasPixelSource() const { return bool(source_); }
  // The renderer's calls around an upload. restorePixels() makes the CPU copy again from the
  // source (true if the copy is there afterwards; a source giving another size is refused).
  // releasePixels() drops the copy if it can be had again: from the source, or, for a GPU-only
  // texture, from the GL object itself (the renderer reads it back before a context goes).
  bool restorePixels();
  void releasePixels();
  // True when every pixel is fully transparent (known from the pixels it was made with, of which
  // only the content rectangle is read; never for GPU-only textures, whose pictures change on
  // the GPU). Drawing it with a blend that keeps the destination where the source is zero
  // changes nothing, so sprites skip it.
  bool isBlank() const { return blank_; }
  // The part of the picture outside which every pixel is (0, 0, 0, 0) (the whole picture
  // unless its file said otherwise); kept when the CPU copy is dropped and taken again from the
  // file when the copy is made again. A rectangle reaching outside the picture is not taken
  // (the whole picture counts, with a warning).
  PixelRect contentRect() const { return image_.contentRect(); }
  // The picture's size in bytes (width * height * 4): what it takes in GPU memory. Render
  // textures count although their pixels live on the GPU only.
  size_t byteSize() const { return size_t(image_.width) * size_t(image_.height) * 4; }

  // Renderer bookkeeping. `gpuName` is the renderer's texture object (0 = none yet);
  // `gpuVersion` is the pixel version it uploaded, compared with version().
  uint32_t gpuName = 0;
  uint64_t gpuContext = 0;
  uint64_t gpuVersion = 0;
  // Found by the renderer in the pixels it uploaded: the rectangle outside which every pixel has
  // alpha 255 (the whole picture when it could not look). For a render target the renderer keeps
  // it up to date as the target is cleared and drawn into.
  PixelRect gpuTranslucent;
  uint64_t version() const { return version_; }
  // Renderer-owned textures (render-texture targets) are drawn from GPU memory only.
  bool gpuOnly = false;
  // Whether every pixel of the picture has alpha 255 (checked whenever the pixels are set; a
  // render target never counts, its pixels change on the GPU; a picture whose content rectangle
  // is not the whole of it never is). Drawn at full opacity with the
  // default blend function, such a picture gives the same pixels with blending off.
  bool isOpaque() const { return opaque_ && !gpuOnly; }

  // Called when a texture that has a GPU object is destroyed, so the renderer can free it.
  static void setReleaseHook(std::function<void(Texture2D*)> hook);
  // Live textures and their bytes (byteSize()), cached or not, render textures included, the
  // texture cache's reserve of released pictures not (for `stats`).
  static size_t liveCount();
  static size_t liveBytes();
  // The textures waiting in the cache's reserve, and their bytes.
  static size_t reserveCount();
  static size_t reserveBytes();

  ~Texture2D() override;

 protected:
  Texture2D() = default;

 private:
  friend class TextureCache;
  // Moves the texture between the live figures and the reserve's.
  void setReserved(bool reserved);
  bool reserved_ = false;
  Image image_;
  std::string key_;
  PixelSource source_;
  bool blank_ = false;
  void noteBlank();
  // After a failed restore: the texture stands for a transparent picture.
  void showNothing();
  uint64_t version_ = 1;
  bool opaque_ = false;
};

class TextureCache {
 public:
  static TextureCache& instance();

  // The texture of an asset, loaded on first use (or taken back from the reserve). Null (with
  // a `missing` event or a warning) when the file does not exist or does not decode.
  Texture2D* addImage(const std::string& name);
  // The texture of an asset in use now; null when it is not loaded or waits in the reserve.
  Texture2D* getTextureForKey(const std::string& name) const;
  // Forgets every picture, the reserve included (sprites keep the textures they hold).
  void removeAllTextures();
  // Moves the textures nothing but the cache holds into the reserve; returns how many went.
  size_t removeUnusedTextures();
  void removeTextureForKey(const std::string& name);
  // Textures in use (the reserve not counted).
  size_t count() const { return textures_.size(); }
  // Pixel size of an asset without keeping it (0x0 when missing).
  Size imageSize(const std::string& name);

  // The reserve: pictures a scene switch released, kept (least recently released first out) so
  // that a screen visited again does not decode them again. The bytes of the textures in use
  // (Texture2D::liveBytes(), render textures and labels included) and of the reserve together
  // stay within the budget; the reserve gives way first, whenever a new picture comes in. A
  // budget of 0 keeps no reserve.
  static constexpr size_t kDefaultBudget = 64000000;
  void setBudget(size_t bytes);
  size_t budget() const { return budget_; }
  size_t reserveCount() const { return reserve_.size(); }
  size_t reserveBytes() const { return Texture2D::reserveBytes(); }

  // What the cache has decoded since start: pictures decoded on first use, again after a
  // surface loss (restores), and taken back from the reserve instead (reserve hits); distinct
  // names decoded, and the time spent decoding (wall clock, for reports only).
  struct DecodeStats {
    size_t decodes = 0;
    size_t restores = 0;
    size_t reserveHits = 0;
    size_t distinct = 0;
    double seconds = 0;
    // Of `decodes`, those a prefetch worker had decoded (their time is in `seconds` too), and
    // the time addImage() waited for a worker still decoding the picture it asked for.
    size_t prefetched = 0;
    double waitSeconds = 0;
    // The drawing thread's share: its own decoding plus its waits (what the prefetch saves).
    double mainSeconds = 0;
    // Pictures the reserve gave up to stay within the budget, and the most bytes the textures
    // in use and the reserve held together after a picture came in. With no picture given up,
    // every name was decoded once (decodes == distinct, surface losses aside).
    size_t reserveDrops = 0;
    size_t peakBytes = 0;
  };
  const DecodeStats& decodeStats() const { return stats_; }

  // Decoding ahead of use. prefetch() queues the pictures among `names` that are neither in use
  // nor in the reserve nor queued already, in the given order, for a pool of worker threads
  // (made at the first call, sized by usableCpuCount(), kept until stopPrefetching()). Bytes
  // are read by the workers when the asset source may be read from any thread, else here.
  // addImage() of a queued name takes its pixels, waiting while a worker is still decoding it
  // and decoding it itself when no worker has started; it counts the decode (and the worker's
  // decode time) then. A name that is missing or does not decode is left to addImage(), which
  // reports it as it would without the prefetch. Workers stop starting pictures while the
  // decoded pixels waiting reach the bound (so at most that plus one picture per worker).
  void prefetch(const std::vector<std::string>& names);
  // Drops every prefetched picture not taken yet, waiting for none (the director calls it after
  // each scene switch: what the new screen did not take by then it does not load while
  // building). removeAllTextures() drops them too.
  void dropPrefetched();
  // Stops the worker threads (each finishes the picture it is on) and drops what waits; the
  // next prefetch() starts them again. The engine context's stop calls it, and process exit.
  void stopPrefetching();
  // The number of worker threads the next pool gets (0, the default: usableCpuCount() - 1,
  // at least 1 and at most kMaxPrefetchThreads). For tests and hosts that share their CPUs.
  void setPrefetchThreads(int threads) { prefetchThreads_ = threads; }
  static constexpr size_t kPrefetchBytes = 48000000;
  static constexpr int kMaxPrefetchThreads = 8;
  // The bound on decoded pixels waiting (kPrefetchBytes unless set).
  void setPrefetchBound(size_t bytes);
  // How many prefetched pictures are queued, being decoded or decoded and not yet taken, and
  // the bytes of the decoded ones.
  size_t prefetchPending() const;
  size_t prefetchWaitingBytes() const;
  // Blocks until no worker decodes and none will start (the queue is empty, or the bound holds
  // the workers back). For tests and reports.
  void waitForPrefetchWorkers();

  // Bookkeeping for checking a screen's prefetch list against what it really loads: between
  // startPrefetchAudit() and finishPrefetchAudit(), every name handed to prefetch() and every
  // name handed to addImage() is noted, whatever the cache then did with it. The result names
  // the pictures asked for but never loaded, and those loaded but never asked for, each once,
  // in the order first seen.
  struct PrefetchAudit {
    std::vector<std::string> unused;
    std::vector<std::string> notPrefetched;
  };
  void startPrefetchAudit();
  PrefetchAudit finishPrefetchAudit();

 private:
  struct PrefetchPool;
  struct PrefetchJob;
  bool decodeAsset(const std::string& name, Image& out, bool restore);
  bool takePrefetched(const std::string& name, Image& out);
  static void dropJob(PrefetchPool& pool, PrefetchJob& job);
  void trimReserve();

  std::map<std::string, RefPtr<Texture2D>> textures_;
  // Least recently released at the front.
  std::list<std::pair<std::string, RefPtr<Texture2D>>> reserve_;
  std::map<std::string, decltype(reserve_)::iterator> reserveIndex_;
  std::set<std::string> decoded_;
  size_t budget_ = kDefaultBudget;
  DecodeStats stats_;
  int prefetchThreads_ = 0;
  size_t prefetchBound_ = kPrefetchBytes;
  std::unique_ptr<PrefetchPool> pool_;
  // The names queued by prefetch() and not taken or dropped yet (drawing thread only).
  std::map<std::string, std::shared_ptr<PrefetchJob>> prefetched_;
  struct AuditState {
    bool on = false;
    std::vector<std::string> asked, loaded;
    std::set<std::string> askedSet, loadedSet;
  } audit_;
};

}  // namespace vexel
