// The zip backend of AssetSource (engine/platform/asset_source.h), over libzip.
//
// The archive's directory is read once when it opens (libzip also checks that it agrees with
// the entries' own headers) and indexed by name. Entries are never extracted to disk; each
// read inflates one entry into memory, bounded by its declared size, and libzip checks the
// entry's CRC at its end, so a damaged entry fails its read instead of giving wrong bytes.
// Streams over an entry hold its inflated bytes: deflated data has no random access.

#include <zip.h>

#include <mutex>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/platform/asset_source.h"

namespace vexel::platform {

namespace {

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string zipErrorText(zip_error_t* e) {
  const char* s = zip_error_strerror(e);
  return s ? s : "unknown zip error";
}

class ZipSource : public AssetSource {
 public:
  struct Entry {
    zip_uint64_t index = 0;
    zip_uint64_t size = 0;
    bool encrypted = false;
  };

  ZipSource(zip_t* archive, std::string label, std::vector<uint8_t> memory)
      : archive_(archive), label_(std::move(label)), memory_(std::move(memory)) {}
  ~ZipSource() override { zip_discard(archive_); }

  // Indexes the entries; refuses names that could leave the kit (they stay unreadable).
  void index() {
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    int refused = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(archive_, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !st.name) continue;
      const std::string name = st.name;
      if (!name.empty() && name.back() == '/') continue;  // a folder entry
      if (!isSafeAssetName(name)) {
        if (refused++ < 5)
          warn("asset kit %s: entry %s names a file outside the kit; ignored", label_.c_str(),
               Trace::quote(name).c_str());
        continue;
      }
      Entry e;
      e.index = zip_uint64_t(i);
      e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
      e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
      entries_.emplace(name, e);  // the first of two entries with one name wins, as in unzip
    }
    if (refused > 5) warn("asset kit %s: %d entries outside the kit ignored in all", label_.c_str(), refused);
  }

  std::string describe() const override { return "zip " + label_; }
  // The index is fixed once open; reads take the archive's lock.
  bool readableFromAnyThread() const override { return true; }

  bool exists(const std::string& name) const override {
    return isSafeAssetName(name) && entries_.find(name) != entries_.end();
  }

  bool read(const std::string& name, std::vector<uint8_t>& out, std::string* error) const override {
    out.clear();
    if (!isSafeAssetName(name)) {
      setError(error, name + ": not a name inside the kit");
      return false;
    }
    const auto it = entries_.find(name);
    if (it == entries_.end()) {
      setError(error, name + ": not found");
      return false;
    }
    const Entry& e = it->second;
    if (e.encrypted) {
      setError(error, name + ": encrypted in the archive");
      return false;
    }
    if (e.size > kMaxAssetBytes) {
      setError(error, name + ": larger than an asset may be");
      return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    zip_file_t* f = zip_fopen_index(archive_, e.index, 0);
    if (!f) {
      setError(error, name + ": " + zipErrorText(zip_get_error(archive_)));
      return false;
    }
    out.resize(std::size_t(e.size));
    zip_uint64_t done = 0;
    bool ok = true;
    while (done < e.size) {
      const zip_int64_t n = zip_fread(f, out.data() + done, e.size - done);
      if (n <= 0) {
        ok = false;
        break;
      }
      done += zip_uint64_t(n);
    }
    // One more read reaches the entry's end, where libzip compares the CRC (and notices data
    // longer than the directory says).
    uint8_t extra = 0;
    if (ok && zip_fread(f, &extra, 1) != 0) ok = false;
    if (!ok) {
      const std::string why = zip_file_strerror(f);
      setError(error, name + ": " + (why.empty() || why == "No error" ? "cut short in the archive" : why));
      out.clear();
    }
    zip_fclose(f);
    return ok;
  }

  std::unique_ptr<AssetStream> open(const std::string& name, std::string* error) const override {
    std::vector<uint8_t> bytes;
    if (!read(name, bytes, error)) return nullptr;
    return memoryAssetStream(std::move(bytes));
  }

 private:
  zip_t* archive_;
  std::string label_;
  std::vector<uint8_t> memory_;  // the archive's bytes when opened from memory
  std::unordered_map<std::string, Entry> entries_;
  mutable std::mutex mutex_;  // a zip_t serves one reader at a time
};

std::shared_ptr<AssetSource> finish(zip_t* archive, const std::string& label, std::vector<uint8_t> memory) {
  auto source = std::make_shared<ZipSource>(archive, label, std::move(memory));
  source->index();
  return source;
}

}  // namespace

std::shared_ptr<AssetSource> openZipAssets(const std::string& file, std::string* error) {
  int code = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    setError(error, "asset kit " + file + " is not a readable zip archive: " + zipErrorText(&e));
    zip_error_fini(&e);
    return nullptr;
  }
  return finish(archive, file, {});
}

std::shared_ptr<AssetSource> openZipAssetsFromMemory(std::vector<uint8_t> archiveBytes, const std::string& label,
                                                     std::string* error) {
  if (archiveBytes.empty()) {
    setError(error, "asset kit " + label + " is not a readable zip archive: the file is empty");
    return nullptr;
  }
  zip_error_t e;
  zip_error_init(&e);
  // The buffer is the vector's, which moves into the source object: its data pointer stays put.
  zip_source_t* src = zip_source_buffer_create(archiveBytes.data(), archiveBytes.size(), 0, &e);
  zip_t* archive = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &e) : nullptr;
  if (!archive) {
    if (src) zip_source_free(src);
    setError(error, "asset kit " + label + " is not a readable zip archive: " + zipErrorText(&e));
    zip_error_fini(&e);
    return nullptr;
  }
  zip_error_fini(&e);
  return finish(archive, label, std::move(archiveBytes));
}

}  // namespace vexel::platform
