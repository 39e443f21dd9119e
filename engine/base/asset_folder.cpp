// The folder backend of AssetSource (engine/platform/asset_source.h), the name check every
// backend shares, and the in-memory stream.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/platform/asset_source.h"

namespace vexel::platform {

// Judges the text alone, without touching the disk. Any ".." part is refused, even in "a/../b",
// while "a..b" passes. A NUL is refused because c_str() would end there and a different name would
// be opened.
bool isSafeAssetName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
  for (const auto& part : std::filesystem::path(name))
    if (part == "..") return false;
  return true;
}

namespace {

class MemoryStream : public AssetStream {
 public:
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t size() const override { return bytes_.size(); }
  std::size_t read(uint64_t offset, void* out, std::size_t count) override {
    // Checked first so that the subtraction below cannot wrap. With 10 bytes held, reading 5 at
    // offset 8 gives 2.
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min<uint64_t>(count, bytes_.size() - offset);
    std::memcpy(out, bytes_.data() + offset, n);
    return n;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Positional reads on a descriptor of its own, so streams never share a file position.
class FileStream : public AssetStream {
 public:
  // Takes over the descriptor and closes it when destroyed. The size is the one seen at opening,
  // so bytes appended later are not read.
  FileStream(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~FileStream() override { ::close(fd_); }
  uint64_t size() const override { return size_; }
  // Repeats pread, which may return less than asked, and retries when a signal interrupts it. An
  // error or an early end of file stops the loop, so a failure shows only as a short count that
  // the caller must compare.
  std::size_t read(uint64_t offset, void* out, std::size_t count) override {
    std::size_t done = 0;
    while (done < count && offset + done < size_) {
      const ssize_t n = ::pread(fd_, static_cast<char*>(out) + done, count - done, off_t(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += std::size_t(n);
    }
    return done;
  }

 private:
  int fd_;
  uint64_t size_;
};

// Lets callers pass a null error when they do not want the reason.
void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

class FolderSource : public AssetSource {
 public:
  explicit FolderSource(std::string folder) : folder_(std::move(folder)) {}

  std::string describe() const override { return "folder " + folder_; }
  // Every read opens a descriptor of its own.
  bool readableFromAnyThread() const override { return true; }

  bool exists(const std::string& name) const override { return !filePath(name).empty(); }

  // An empty result means a refused name, a missing file or something other than a regular file;
  // exists() relies on this.
  std::string filePath(const std::string& name) const override {
    if (!isSafeAssetName(name)) return std::string();
    std::string full = folder_ + "/" + name;
    struct stat st {};
    if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
    return full;
  }

  // Goes through open(), so the name check and the size limit apply before the buffer is
  // allocated. A file that shrinks in between gives a short read, which fails and leaves out empty
  // rather than partly filled.
  bool read(const std::string& name, std::vector<uint8_t>& out, std::string* error) const override {
    out.clear();
    std::unique_ptr<AssetStream> s = open(name, error);
    if (!s) return false;
    out.resize(std::size_t(s->size()));
    if (s->read(0, out.data(), out.size()) != out.size()) {
      out.clear();
      setError(error, name + ": cannot be read whole");
      return false;
    }
    return true;
  }

  std::unique_ptr<AssetStream> open(const std::string& name, std::string* error) const override {
    if (!isSafeAssetName(name)) {
      setError(error, name + ": not a name inside the kit");
      return nullptr;
    }
    const std::string full = folder_ + "/" + name;
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      setError(error, name + ": " + (errno == ENOENT ? std::string("not found") : std::strerror(errno)));
      return nullptr;
    }
    // Type and size are taken from the open descriptor, not the path, so they describe the very
    // file that will be read. A folder can be opened read-only as well, and is turned away here.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      setError(error, name + ": not found");
      return nullptr;
    }
    if (uint64_t(st.st_size) > kMaxAssetBytes) {
      ::close(fd);
      setError(error, name + ": larger than an asset may be");
      return nullptr;
    }
    // From here the stream owns the descriptor; the failures above had to close it themselves.
    return std::make_unique<FileStream>(fd, uint64_t(st.st_size));
  }

 private:
  std::string folder_;
};

}  // namespace

std::unique_ptr<AssetStream> memoryAssetStream(std::vector<uint8_t> bytes) {
  return std::make_unique<MemoryStream>(std::move(bytes));
}

// An empty folder becomes ".", since joining it with "/" and a name would otherwise give a path
// from the root. Nothing is checked here: a missing folder shows up at the first lookup.
std::shared_ptr<AssetSource> openFolderAssets(const std::string& folder) {
  return std::make_shared<FolderSource>(folder.empty() ? std::string(".") : folder);
}

// The kind of kit is decided by what the path is on disk, not by its extension. As stat follows
// symbolic links, a link to a folder opens as a folder.
std::shared_ptr<AssetSource> openAssetSource(const std::string& path, std::string* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    setError(error, "asset kit " + path + " does not exist");
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) return openFolderAssets(path);
  if (S_ISREG(st.st_mode)) return openZipAssets(path, error);
  setError(error, "asset kit " + path + " is neither a folder nor a zip archive");
  return nullptr;
}

}  // namespace vexel::platform
