#pragma once
// Where assets are read from and where the game may write (store file, photo).
// The host sets both: the asset kit (a folder or a zip archive, or any AssetSource of its
// own: engine/platform/asset_source.h), and either the writable folder itself or the app's
// name, from which the platform's Folders backend (engine/platform/platform.h) makes the
// per-user folder. The engine names no app of its own.
// Asset names are plain relative names ("background.png"); names that try to leave the kit
// (absolute paths, "..") are refused. Every read of the kit goes through readAsset() or
// openAsset(); readFile() is for the files the game itself writes.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/asset_source.h"

namespace vexel {

class FileUtils {
 public:
  static FileUtils& instance();

  // Reads the kit from `path`: a folder, or a zip archive when it is a file. A path that is
  // neither, or an archive that does not open, leaves no asset (with a warning); a host that
  // must refuse a bad kit opens it itself (platform::openAssetSource) and calls
  // setAssetSource().
  void setAssetRoot(const std::string& path);
  // Reads the kit from `source` (null: no asset); `root` names it for assetRoot().
  void setAssetSource(std::shared_ptr<platform::AssetSource> source, const std::string& root);
  std::shared_ptr<platform::AssetSource> assetSource() const;
  // What setAssetRoot() was given (or the root named with setAssetSource()).
  std::string assetRoot() const;
  // Folder for files the game writes; created if absent. Always ends with '/'.
  void setWritablePath(const std::string& dir);
  // The app's folder name, used when no writable folder was set: the platform's Folders
  // backend turns it into a per-user folder.
  void setAppName(const std::string& name) { appName_ = name; }
  const std::string& appName() const { return appName_; }
  // The folder set with setWritablePath(); else the platform's folder for the app name; else
  // (with a warning) the working folder "./".
  std::string getWritablePath() const;

  // True when the kit has the asset `name` (false for refused names).
  bool isFileExist(const std::string& name) const;
  // The whole asset; false (with a reason in *error) when it is missing, refused or unreadable.
  bool readAsset(const std::string& name, std::vector<uint8_t>& out, std::string* error = nullptr) const;
  // A stream over the asset (fonts), or null with *error set.
  std::unique_ptr<platform::AssetStream> openAsset(const std::string& name, std::string* error = nullptr) const;
  // The asset's file path when the kit is a folder; "" when it does not exist, the name is
  // refused, or the kit is not made of files (a zip archive): read assets with readAsset().
  std::string fullPathForFilename(const std::string& name) const;

  // A file of the file system (the store file, files the game wrote), not an asset.
  static bool readFile(const std::string& path, std::vector<uint8_t>& out);
  static bool isSafeRelativeName(const std::string& name);

 private:
  FileUtils();
  mutable std::mutex assetMutex_;  // guards the kit and its root: readers may be on any thread
  std::shared_ptr<platform::AssetSource> assets_;
  std::string assetRoot_ = ".";
  std::string writable_;
  std::string appName_;
};

}  // namespace vexel
