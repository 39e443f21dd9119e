#include "engine/base/file_utils.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/base/log.h"
#include "engine/platform/platform.h"

namespace vexel {

FileUtils& FileUtils::instance() {
  static FileUtils* f = new FileUtils();
  return *f;
}

void FileUtils::setAssetRoot(const std::string& dir) { assetRoot_ = dir.empty() ? "." : dir; }

void FileUtils::setWritablePath(const std::string& dir) {
  writable_ = dir;
  if (!writable_.empty() && writable_.back() != '/') writable_.push_back('/');
  std::error_code ec;
  if (!writable_.empty()) std::filesystem::create_directories(writable_, ec);
}

std::string FileUtils::getWritablePath() const {
  if (!writable_.empty()) return writable_;
  const std::shared_ptr<platform::Folders> folders = platform::backends().folders;
  std::string dir =
      folders && !appName_.empty() && isSafeRelativeName(appName_) && appName_.find('/') == std::string::npos
          ? folders->writableFolder(appName_)
          : std::string();
  if (dir.empty()) {
    static std::once_flag warned;
    std::call_once(warned, [&] {
      warn(
          "no writable folder set (host: setWritablePath, or setAppName with a Folders backend); "
          "writing to the working folder");
    });
    return "./";
  }
  if (dir.back() != '/') dir.push_back('/');
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) warn("cannot create the writable folder %s: %s", dir.c_str(), ec.message().c_str());
  return dir;
}

bool FileUtils::isSafeRelativeName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
  std::filesystem::path p(name);
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (!isSafeRelativeName(name)) return std::string();
  std::string full = assetRoot_ + "/" + name;
  struct stat st;
  if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
  return full;
}

bool FileUtils::readFile(const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace vexel
