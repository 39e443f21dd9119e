#pragma once
// Where the asset kit's bytes come from. Every read of the kit (pictures, property lists,
// skeletons, sounds, fonts, the dictionary) goes through one AssetSource, which FileUtils
// (engine/base/file_utils.h) holds; engine code asks FileUtils, never the file system.
//
// Two backends come with the engine:
//   folder   the kit as plain files under a folder (the build's generated assets)
//   zip      the kit as the entries of a zip archive (an app package is one), through libzip
// A port adds its own (on Android a reader over the package's AAssetManager: docs/android.md)
// and hands it to FileUtils::setAssetSource().
//
// Names are plain relative names ("background.png", "fonts/x.ttf"). A backend refuses every
// name that could leave the kit (absolute, with a ".." part, with a NUL): isSafeAssetName().
// No asset is larger than kMaxAssetBytes; a bigger one is refused rather than read.
//
// Threads: a source is read on the drawing thread, and from several threads at once when its
// readableFromAnyThread() says so (the folder and zip backends do; the zip backend locks its
// archive): the texture cache's prefetch workers then read pictures themselves. The stream an
// open() returns belongs to one thread at a time, and stays valid after its source is gone (a
// font keeps reading from it).
//
//   std::string error;
//   auto kit = vexel::platform::openAssetSource("kit.zip", &error);  // folder or zip
//   if (!kit) die(error);
//   vexel::FileUtils::instance().setAssetSource(kit, "kit.zip");

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vexel::platform {

// The largest asset a backend reads (the kit's largest, a CJK font collection, is ~5 MB).
constexpr uint64_t kMaxAssetBytes = uint64_t(256) << 20;

// One asset opened for random access: FreeType reads fonts through it.
class AssetStream {
 public:
  virtual ~AssetStream() = default;
  virtual uint64_t size() const = 0;
  // Copies up to `count` bytes from `offset` into `out`; returns how many were copied (fewer
  // only at the end of the asset or on a read error, 0 past the end).
  virtual std::size_t read(uint64_t offset, void* out, std::size_t count) = 0;
};

class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // For log lines: "folder build/assets", "zip kit.zip".
  virtual std::string describe() const = 0;
  // True when `name` is an asset of the kit (a file, not a folder).
  virtual bool exists(const std::string& name) const = 0;
  // The whole asset into `out` (cleared first). False with a one-line reason in *error when
  // it is missing, refused, too big or cannot be read whole.
  virtual bool read(const std::string& name, std::vector<uint8_t>& out, std::string* error) const = 0;
  // A stream over the asset, or null with *error set (same failures as read()).
  virtual std::unique_ptr<AssetStream> open(const std::string& name, std::string* error) const = 0;
  // The asset's path in the file system when the backend has one (the folder), else "".
  virtual std::string filePath(const std::string& name) const { return std::string(); }
  // True when exists(), read() and open() may be called from any thread, several at once.
  // A backend over a system API that wants one thread (or one it has not checked) says false,
  // and every read of it stays on the drawing thread.
  virtual bool readableFromAnyThread() const { return false; }
};

// False for names that could leave the kit: empty, absolute, with a ".." part or a NUL.
bool isSafeAssetName(const std::string& name);

// The folder backend. The folder need not exist (every asset is then missing).
std::shared_ptr<AssetSource> openFolderAssets(const std::string& folder);
// The zip backend: reads the archive's directory now, and null with *error set when the file
// is missing or is not a readable zip archive (cut short, corrupt directory).
std::shared_ptr<AssetSource> openZipAssets(const std::string& file, std::string* error);
// The zip backend over an archive held in memory (tests, an archive inside another file).
std::shared_ptr<AssetSource> openZipAssetsFromMemory(std::vector<uint8_t> archive, const std::string& label,
                                                     std::string* error);
// A folder opens as a folder, a regular file as a zip archive; null with *error set when
// `path` is neither or the archive does not open.
std::shared_ptr<AssetSource> openAssetSource(const std::string& path, std::string* error);

// A stream over bytes already in memory (what backends without random access return).
std::unique_ptr<AssetStream> memoryAssetStream(std::vector<uint8_t> bytes);

}  // namespace vexel::platform
