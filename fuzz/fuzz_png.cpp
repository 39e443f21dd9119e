// PNG decoding of untrusted bytes; whatever decodes must survive a write and read-back unchanged.
// A picture stored trimmed must come out as a frame holding its content rectangle, every pixel
// outside it transparent.
#include <cstdlib>

#include "engine/render/image_io.h"
#include "engine/texture/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vexel::Image img;
  std::string error;
  if (!vexel::decodePNGStraight(data, size, img, &error)) return 0;
  if (img.rgba.size() != size_t(img.width) * size_t(img.height) * 4) std::abort();
  if (img.content) {
    const vexel::PixelRect r = *img.content;
    if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x + r.width > img.width || r.y + r.height > img.height)
      std::abort();
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) continue;
        const uint8_t* p = img.rgba.data() + (size_t(y) * size_t(img.width) + size_t(x)) * 4;
        if (p[0] | p[1] | p[2] | p[3]) std::abort();
      }
  }
  if (img.rgba.size() > (1u << 22)) return 0;  // keep the round trip quick
  std::vector<uint8_t> bytes;
  if (!vexel::encodePNG(img, bytes, vexel::PNGWriteOptions{1, vexel::PNGFilter::Paeth, true, 1})) std::abort();
  vexel::Image back;
  if (!vexel::decodePNGStraight(bytes.data(), bytes.size(), back, &error)) std::abort();
  if (back.width != img.width || back.height != img.height || back.rgba != img.rgba) std::abort();
  vexel::Image pre;
  vexel::decodePNG(data, size, pre, &error);
  return 0;
}
