// Label text from untrusted bytes (any UTF-8, valid or not, mixed scripts and directions):
// shaping, bidirectional ordering and rendering, with and without a stroke.
#include <cstdio>
#include <filesystem>
#include <utility>

#include "engine/base/file_utils.h"
#include "engine/label/label.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A kit holding only the fallback fonts the generated kit copies from Debian's packages
  // (scripts/setup installs them), so that text in every script reaches shaping and drawing.
  const auto dir = std::filesystem::temp_directory_path() / "vexel-fuzz-label-kit";
  std::filesystem::create_directories(dir);
  const std::pair<const char*, const char*> fonts[] = {
      {"fallback-latin.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
      {"fallback-deva.ttf", "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf"},
      {"fallback-cjk.ttc", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"},
      {"fallback-arabic.ttf", "/usr/share/fonts/truetype/noto/NotoSansArabicUI-Regular.ttf"}};
  for (const auto& [name, source] : fonts) {
    std::error_code ec;
    std::filesystem::copy_file(source, dir / name, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) std::fprintf(stderr, "fuzz_label: %s not copied (%s)\n", source, ec.message().c_str());
  }
  vexel::FileUtils::instance().setAssetRoot(dir.string());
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
