/*
 * Keeps two separate places: the kit that assets are read from and the folder the game writes to.
 * Changes of kit after construction go through setAssetSource(), which swaps the source and its
 * root together under the mutex. Readers take their own reference to the source, then do the I/O
 * with the mutex released, so a slow read holds up neither other readers nor a swap. The writable
 * side does not use that mutex, and creates its folder when it is set or, for the app name, when
 * it is asked for.
 */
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
  // Allocated once and never deleted, so destructors of other static objects can still use it at
  // exit.
  static FileUtils* f = new FileUtils();
  return *f;
}

FileUtils::FileUtils() : assets_(platform::openFolderAssets(".")) {}

void FileUtils::setAssetRoot(const std::string& path) {
  const std::string root = path.empty() ? "." : path;
  struct stat st {};
  std::shared_ptr<platform::AssetSource> source;
  if (::stat(root.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    std::string error;
    source = platform::openZipAssets(root, &error);
    if (!source) warn("%s; no asset can be read", error.c_str());
  } else {
    // A folder that does not exist yet is still a folder: every asset reads as missing.
    source = platform::openFolderAssets(root);
  }
  // After a failed archive open `source` is null here, and storing it drops the previous kit too.
  setAssetSource(std::move(source), root);
}

void FileUtils::setAssetSource(std::shared_ptr<platform::AssetSource> source, const std::string& root) {
  std::lock_guard<std::mutex> lock(assetMutex_);
  assets_ = std::move(source);
  assetRoot_ = root.empty() ? "." : root;
}

std::shared_ptr<platform::AssetSource> FileUtils::assetSource() const {
  std::lock_guard<std::mutex> lock(assetMutex_);
  // The copy raises the reference count, so a source replaced during a read lives until that
  // reader lets go.
  return assets_;
}

std::string FileUtils::assetRoot() const {
  std::lock_guard<std::mutex> lock(assetMutex_);
  return assetRoot_;
}

void FileUtils::setWritablePath(const std::string& dir) {
  writable_ = dir;
  if (!writable_.empty() && writable_.back() != '/') writable_.push_back('/');
  std::error_code ec;
  if (!writable_.empty()) std::filesystem::create_directories(writable_, ec);
}

std::string FileUtils::getWritablePath() const {
  if (!writable_.empty()) return writable_;
  const std::shared_ptr<platform::Folders> folders = platform::backends().folders;
  // The name must be a single folder: the '/' test turns down "studio/game" even if the name check
  // accepts it.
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
  // A failure only warns; the path is still returned, and the caller finds out when its own write
  // fails.
  std::filesystem::create_directories(dir, ec);
  if (ec) warn("cannot create the writable folder %s: %s", dir.c_str(), ec.message().c_str());
  return dir;
}

bool FileUtils::isSafeRelativeName(const std::string& name) { return platform::isSafeAssetName(name); }

bool FileUtils::isFileExist(const std::string& name) const {
  if (!isSafeRelativeName(name)) return false;
  const auto source = assetSource();
  return source && source->exists(name);
}

bool FileUtils::readAsset(const std::string& name, std::vector<uint8_t>& out, std::string* error) const {
  out.clear();
  const auto source = assetSource();
  if (!source) {
    if (error) *error = name + ": no asset kit";
    return false;
  }
  if (!isSafeRelativeName(name)) {
    if (error) *error = name + ": not a name inside the kit";
    return false;
  }
  return source->read(name, out, error);
}

std::unique_ptr<platform::AssetStream> FileUtils::openAsset(const std::string& name, std::string* error) const {
  const auto source = assetSource();
  if (!source) {
    if (error) *error = name + ": no asset kit";
    return nullptr;
  }
  if (!isSafeRelativeName(name)) {
    if (error) *error = name + ": not a name inside the kit";
    return nullptr;
  }
  return source->open(name, error);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (!isSafeRelativeName(name)) return std::string();
  const auto source = assetSource();
  return source ? source->filePath(name) : std::string();
}

bool FileUtils::readFile(const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[65536];
  // A 150000-byte file arrives as 65536, 65536 and 18928 bytes, then 0 ends the loop.
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  // fread() returns 0 at the end and on an error alike; only ferror() tells them apart, and it
  // needs the file still open. After an error `out` keeps the bytes read so far.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace vexel
