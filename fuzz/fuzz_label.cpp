// Label text from untrusted bytes (any UTF-8, valid or not, mixed scripts and directions):
// shaping, bidirectional ordering and rendering, with and without a stroke.
#include <filesystem>

#include "engine/base/file_utils.h"
#include "engine/label/label.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir = std::filesystem::temp_directory_path() / "vexel-fuzz-empty";
  std::filesystem::create_directories(dir);
  vexel::FileUtils::instance().setAssetRoot(dir.string());  // system fallback fonts only
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 512) return 0;
  const float sizes[] = {9, 24, 61};
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  vexel::RefPtr<vexel::Label> l = vexel::Label::createWithTTF(text, "none.ttf", sizes[data[0] % 3]);
  if (data[0] & 4) l->enableStroke(vexel::Color3B{255, 255, 255}, float(data[0] % 5));
  const vexel::Size s = l->getContentSize();
  if (l->getTexture() &&
      (l->getTexture()->getPixelsWide() != int(s.width) || l->getTexture()->getPixelsHigh() != int(s.height)))
    std::abort();
  vexel::AutoreleasePool::instance().clear();
  return 0;
}
