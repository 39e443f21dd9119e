#include "engine/base/file_utils.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
  // Default: a per-user data folder.
  const char* home = std::getenv("XDG_DATA_HOME");
  std::string base = home && *home ? std::string(home)
                                   : std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") +
                                         "/.local/share";
  std::string dir = base + "/velmora/";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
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
