#pragma once
// Where assets are read from and where the game may write (store file, photo).
// The host sets both: the asset folder, and either the writable folder itself or the app's
// name, from which the platform's Folders backend (engine/platform/platform.h) makes the
// per-user folder. The engine names no app of its own.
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
  // The app's folder name, used when no writable folder was set: the platform's Folders
  // backend turns it into a per-user folder.
  void setAppName(const std::string& name) { appName_ = name; }
  const std::string& appName() const { return appName_; }
  // The folder set with setWritablePath(); else the platform's folder for the app name; else
  // (with a warning) the working folder "./".
  std::string getWritablePath() const;

  // Full path of an asset, or "" when it does not exist (or the name is refused).
  std::string fullPathForFilename(const std::string& name) const;
  bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
  static bool readFile(const std::string& path, std::vector<uint8_t>& out);
  static bool isSafeRelativeName(const std::string& name);

 private:
  std::string assetRoot_ = ".";
  std::string writable_;
  std::string appName_;
};

}  // namespace vexel
