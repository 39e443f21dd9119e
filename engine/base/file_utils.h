#pragma once
// Where assets are read from and where the game may write (store file, photo).
// Asset names are plain relative names ("Main_bg.png"); names that try to leave the asset
// folder (absolute paths, "..") are refused.

#include <cstdint>
#include <string>
#include <vector>

namespace vexel {

class FileUtils {
 public:
  static FileUtils& instance();

  void setAssetRoot(const std::string& dir);
  const std::string& assetRoot() const { return assetRoot_; }
  // Folder for files the game writes; created if absent. Always ends with '/'.
  void setWritablePath(const std::string& dir);
  std::string getWritablePath() const;

  // Full path of an asset, or "" when it does not exist (or the name is refused).
  std::string fullPathForFilename(const std::string& name) const;
  bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
  static bool readFile(const std::string& path, std::vector<uint8_t>& out);
  static bool isSafeRelativeName(const std::string& name);

 private:
  std::string assetRoot_ = ".";
  std::string writable_;
};

}  // namespace vexel
