#pragma once
// Pictures in memory and the texture cache.
//
// A Texture2D holds an RGBA8 picture with premultiplied alpha (rows top first) and, once the
// renderer has uploaded it, the renderer's handle. Premultiplied alpha is the one convention
// of the whole engine: the decoder multiplies on load, the default blend function is
// (ONE, ONE_MINUS_SRC_ALPHA), render textures hold premultiplied pixels, and saving a PNG
// divides back out.
//
// The TextureCache loads pictures by asset name and shares them; sprites retain the textures
// they show, so removeAllTextures() empties the cache without pulling a picture from under a
// sprite on screen. The director calls removeUnusedTextures() after every scene switch: a
// picture that only the cache still holds (no node, render texture, action or pending batch
// retains it) is freed then, so earlier screens' pictures do not pile up. A texture someone
// still holds stays cached and shared.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace vexel {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top first
  bool empty() const { return width <= 0 || height <= 0; }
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
  const Image& image() const { return image_; }
  // Replace the pixels (render textures, labels); marks the GPU copy stale.
  void setImage(Image image);
  // The picture's size in bytes (width * height * 4): what it takes in GPU memory. Render
  // textures count although their pixels live on the GPU only.
  size_t byteSize() const { return size_t(image_.width) * size_t(image_.height) * 4; }

  // Renderer bookkeeping. `gpuName` is the renderer's texture object (0 = none yet);
  // `gpuVersion` is the pixel version it uploaded, compared with version().
  uint32_t gpuName = 0;
  uint64_t gpuContext = 0;
  uint64_t gpuVersion = 0;
  uint64_t version() const { return version_; }
  // Renderer-owned textures (render-texture targets) are drawn from GPU memory only.
  bool gpuOnly = false;
  // Whether every pixel of the picture has alpha 255 (checked whenever the pixels are set; a
  // render target never counts, its pixels change on the GPU). Drawn at full opacity with the
  // default blend function, such a picture gives the same pixels with blending off.
  bool isOpaque() const { return opaque_ && !gpuOnly; }

  // Called when a texture that has a GPU object is destroyed, so the renderer can free it.
  static void setReleaseHook(std::function<void(Texture2D*)> hook);
  // Live textures and their bytes (byteSize()), cached or not, render textures included (for
  // `stats`).
  static size_t liveCount();
  static size_t liveBytes();

  ~Texture2D() override;

 protected:
  Texture2D() = default;

 private:
  Image image_;
  std::string key_;
  uint64_t version_ = 1;
  bool opaque_ = false;
};

class TextureCache {
 public:
  static TextureCache& instance();

  // The texture of an asset, loaded on first use. Null (with a `missing` event or a warning)
  // when the file does not exist or does not decode.
  Texture2D* addImage(const std::string& name);
  Texture2D* getTextureForKey(const std::string& name) const;
  void removeAllTextures();
  // Drops the textures nothing but the cache holds; returns how many went.
  size_t removeUnusedTextures();
  void removeTextureForKey(const std::string& name);
  size_t count() const { return textures_.size(); }
  // Pixel size of an asset without keeping it (0x0 when missing).
  Size imageSize(const std::string& name);

 private:
  std::map<std::string, RefPtr<Texture2D>> textures_;
};

}  // namespace vexel
