// PNG decoding of untrusted bytes; whatever decodes must survive a write and read-back unchanged.
#include <cstdlib>

#include "engine/render/image_io.h"
#include "engine/texture/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vexel::Image img;
  std::string error;
  if (!vexel::decodePNGStraight(data, size, img, &error)) return 0;
  if (img.rgba.size() != size_t(img.width) * size_t(img.height) * 4) std::abort();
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
