#pragma once
// The persistent key-value store: a bool or an int per key, kept in one file,
// "UserDefault.store", in FileUtils' writable folder.
//
// Absent keys read as the caller's default (false / 0). set*() changes the value in memory
// and traces `store bool KEY=true|false` or `store int KEY=N`; flush() writes the whole store
// and traces `store flush` (`store flush failed` when the file could not be written). The file is replaced atomically
// (temporary file, fsync, rename, fsync of the folder), so a crash in the middle of a flush leaves either the previous
// or the new contents, never a mix. A trailer with an entry count and a CRC-32 makes a truncated or damaged file
// detectable: such a file is reported with a warning, moved aside to "UserDefault.store.bad", read as empty and
// replaced at the next flush.
//
// Threads: the store is meant for the drawing thread. Code running on another thread (host
// callbacks) hands its store work to the drawing thread with DrawThreadQueue::post(), so that
// the game's reads and writes happen in one order. The internals are guarded by a mutex all
// the same, so a stray call from another thread cannot corrupt the store.
//
//   auto* store = UserDefault::getInstance();
//   store->setBoolForKey("SoundOn", true);
//   store->setIntegerForKey("HighScore", 54);
//   store->flush();

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace vexel {

class UserDefault {
 public:
  // Loads the file from the writable folder on first use.
  static UserDefault* getInstance();
  // Flushes unsaved changes and forgets the instance; the next getInstance() reads the file
  // again (from the writable folder as it is then). For tests and the runner's exit.
  static void destroyInstance();
  static constexpr const char* kFileName = "UserDefault.store";

  bool getBoolForKey(const char* key, bool defaultValue = false);
  void setBoolForKey(const char* key, bool value);
  int getIntegerForKey(const char* key, int defaultValue = 0);
  void setIntegerForKey(const char* key, int value);
  // Writes the store to its file. Returns false (and warns) when the file cannot be written;
  // the values stay in memory and the next flush tries again.
  bool flush();

  bool hasKey(const char* key);
  // Forgets a key (no trace event; flush() to make it stick).
  void deleteValueForKey(const char* key);
  // Full path of the store file.
  std::string getFilePath() const { return path_; }
  // True when the file existed at load time but was unreadable or damaged.
  bool loadedFromDamagedFile() const { return damaged_; }

  // The file format, exposed for tests and tools. encode() produces the complete file text;
  // decode() returns false for anything that is not a complete, intact store file.
  struct Entry {
    char type;  // 'b' or 'i'
    int64_t value;
    bool operator==(const Entry& o) const { return type == o.type && value == o.value; }
  };
  using Entries = std::map<std::string, Entry>;
  static std::string encode(const Entries& entries);
  static bool decode(const std::string& text, Entries& out, std::string* error = nullptr);
  // Reads a store file from disk (false when absent or damaged).
  static bool readFile(const std::string& path, Entries& out, std::string* error = nullptr);
  // Writes `text` to `path` atomically through vexel::writeFileAtomically (engine/base/
  // atomic_file.h): an exclusively created temporary file, fsync, rename. Returns false on any
  // failure (the old file stays).
  static bool writeFileAtomically(const std::string& path, const std::string& text, std::string* error = nullptr);

  UserDefault(const UserDefault&) = delete;
  UserDefault& operator=(const UserDefault&) = delete;

 private:
  explicit UserDefault(std::string path);
  ~UserDefault();
  bool flushLocked();

  mutable std::mutex mutex_;
  std::string path_;
  Entries entries_;
  bool dirty_ = false;
  bool damaged_ = false;
};

}  // namespace vexel
