/*
 * Keeps boolean and integer settings in memory under string keys and saves them as one checksummed
 * text file. The first getInstance call loads the file through readFile and decode. Setters change
 * only the in-memory entries and set dirty_, and nothing reaches the disk until flush or the
 * destructor writes the whole store again through encode. Instance methods share entries_ under
 * mutex_, while a separate global mutex guards creating and destroying the single instance. A file
 * that fails to decode is set aside and the store starts empty.
 */
#include "engine/store/user_default.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "engine/base/atomic_file.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"

namespace vexel {

// File layout (text, one entry a line, keys percent-encoded so any byte can appear):
//   VEXEL-STORE 1
//   b SoundOn 1
//   i HighScore 54
//   end 2 5d1c0a3f
// The last line gives the number of entries and the CRC-32 of every byte before it; a file
// that does not end with a matching trailer is damaged.

namespace {

constexpr const char* kMagic = "VEXEL-STORE 1\n";

// The standard CRC-32 (the one zip and PNG use), from libdeflate, which the engine links.
uint32_t crc32(const char* data, std::size_t size) { return libdeflate_crc32(0, data, size); }

// Space, newline and '%' must stay out of this set, because they separate fields, end entries and
// start escapes.
bool plainKeyChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
}

// Plain characters pass through and every other byte becomes '%' and two upper-case hex digits, so
// "a b" gives "a%20b". A key that is itself "%" gives "%25", so it can't be confused with the
// empty key.
std::string encodeKey(const std::string& key) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  if (key.empty()) return "%";  // a lone '%' stands for the empty key
  for (unsigned char c : key) {
    if (plainKeyChar(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// Reverses encodeKey and returns false on an empty field, a bad or cut-off escape, or a raw
// character that should have been escaped. On failure `out` may hold a partly decoded key.
bool decodeKey(std::string_view in, std::string& out) {
  out.clear();
  if (in == "%") return true;
  if (in.empty()) return false;
  auto hexval = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%') {
      // Both hex digits must exist: "%4" has size 2, so 0 + 2 >= 2 rejects it, while "%41" passes.
      if (i + 2 >= in.size()) return false;
      const int hi = hexval(in[i + 1]), lo = hexval(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (plainKeyChar(static_cast<unsigned char>(in[i]))) {
      out.push_back(in[i]);
    } else {
      return false;
    }
  }
  return true;
}

// Cuts the text up to the first space off the front of `line` and returns it. From "b SoundOn 1"
// it returns "b" and leaves "SoundOn 1"; with no space left it returns the rest and leaves `line`
// empty. Two spaces in a row give an empty field.
std::string_view nextField(std::string_view& line) {
  const std::size_t sp = line.find(' ');
  std::string_view field = line.substr(0, sp);
  line = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
  return field;
}

UserDefault* g_instance = nullptr;
std::mutex g_instanceMutex;

}  // namespace

std::string UserDefault::encode(const Entries& entries) {
  std::string text = kMagic;
  for (const auto& [key, entry] : entries) {
    text.push_back(entry.type);
    text.push_back(' ');
    text += encodeKey(key);
    text.push_back(' ');
    text += std::to_string(entry.value);
    text.push_back('\n');
  }
  char trailer[64];
  // The checksum is taken before the trailer is appended, so it covers the header and all entries.
  // %08x pads with zeros to the eight lower-case digits decode insists on.
  std::snprintf(trailer, sizeof trailer, "end %zu %08x\n", entries.size(), crc32(text.data(), text.size()));
  return text + trailer;
}

// Accepts the text only as a whole: any failure empties `out` and puts the reason in *error when
// that is given. The trailer and checksum are checked before any entry is parsed.
bool UserDefault::decode(const std::string& text, Entries& out, std::string* error) {
  out.clear();
  auto bad = [&](const std::string& why) {
    if (error) *error = why;
    out.clear();
    return false;
  };
  const std::size_t magicLen = std::strlen(kMagic);
  if (text.compare(0, magicLen, kMagic) != 0) return bad("not a store file (bad header)");
  if (text.empty() || text.back() != '\n') return bad("truncated (no trailer)");
  // The trailer is the last line.
  const std::size_t lastStart = text.rfind('\n', text.size() - 2);
  // A store with no entries is valid: its trailer starts exactly at magicLen, right after the
  // header.
  if (lastStart == std::string::npos || lastStart + 1 < magicLen) return bad("truncated (no trailer)");
  std::string_view trailer(text.data() + lastStart + 1, text.size() - lastStart - 2);
  if (nextField(trailer) != "end") return bad("truncated (no trailer)");
  std::string_view countText = nextField(trailer);
  std::string_view crcText = nextField(trailer);
  std::size_t count = 0;
  uint32_t crc = 0;
  // Exactly as written: decimal count, eight lower-case hex digits.
  const bool crcDigits = crcText.size() == 8 && crcText.find_first_not_of("0123456789abcdef") == std::string_view::npos;
  // The digit checks are stricter than from_chars, which would also take upper-case hex and
  // checksums of other lengths.
  if (countText.empty() || countText.find_first_not_of("0123456789") != std::string_view::npos ||
      std::from_chars(countText.data(), countText.data() + countText.size(), count).ptr !=
          countText.data() + countText.size() ||
      !crcDigits ||
      std::from_chars(crcText.data(), crcText.data() + crcText.size(), crc, 16).ptr !=
          crcText.data() + crcText.size() ||
      !trailer.empty())
    return bad("malformed trailer");
  // lastStart + 1 takes in the newline before the trailer, giving the same bytes that encode
  // hashed.
  if (crc32(text.data(), lastStart + 1) != crc) return bad("checksum mismatch");

  std::string_view body(text.data() + magicLen, lastStart + 1 - magicLen);
  int lineNo = 1;
  while (!body.empty()) {
    ++lineNo;
    const std::size_t nl = body.find('\n');
    std::string_view line = body.substr(0, nl);
    // The body ends with a newline whenever it isn't empty, so `nl` is always found here.
    body.remove_prefix(nl + 1);
    std::string_view type = nextField(line);
    std::string_view keyText = nextField(line);
    std::string_view valueText = nextField(line);
    std::string key;
    int64_t value = 0;
    if ((type != "b" && type != "i") || !decodeKey(keyText, key) || valueText.empty() || !line.empty() ||
        std::from_chars(valueText.data(), valueText.data() + valueText.size(), value).ptr !=
            valueText.data() + valueText.size())
      return bad("malformed entry on line " + std::to_string(lineNo));
    out[key] = Entry{type[0], value};
  }
  // This also catches repeated keys: two lines with the same key leave one entry in `out`, which
  // doesn't match a trailer count of 2.
  if (out.size() != count) return bad("entry count mismatch");
  return true;
}

// A file that can't be read returns false just like a damaged one, so the constructor treats both
// the same way.
bool UserDefault::readFile(const std::string& path, Entries& out, std::string* error) {
  out.clear();
  std::vector<uint8_t> bytes;
  if (!FileUtils::readFile(path, bytes)) {
    if (error) *error = "cannot be read";
    return false;
  }
  return decode(std::string(bytes.begin(), bytes.end()), out, error);
}

bool UserDefault::writeFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  return vexel::writeFileAtomically(path, text, error);
}

// ---------------------------------------------------------------- instance

UserDefault* UserDefault::getInstance() {
  // The lock is held through the constructor, so two threads can't both load the file or move it
  // aside.
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (!g_instance) g_instance = new UserDefault(FileUtils::instance().getWritablePath() + kFileName);
  return g_instance;
}

// Deleting the instance writes unsaved changes first. Pointers obtained earlier are invalid
// afterwards, and the next getInstance loads the file again.
void UserDefault::destroyInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  delete g_instance;
  g_instance = nullptr;
}

UserDefault::UserDefault(std::string path) : path_(std::move(path)) {
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0) return;  // no file yet: an empty store
  std::string why;
  if (readFile(path_, entries_, &why)) return;
  damaged_ = true;
  entries_.clear();
  // Keep the damaged file for inspection; the next flush writes a fresh one.
  const std::string aside = path_ + ".bad";
  const bool moved = ::rename(path_.c_str(), aside.c_str()) == 0;
  warn("store file %s is damaged (%s); starting with an empty store%s", path_.c_str(), why.c_str(),
       moved ? ", the damaged file was moved to UserDefault.store.bad" : "");
  // Makes the destructor write a fresh file even if no value is set afterwards.
  dirty_ = true;
}

UserDefault::~UserDefault() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (dirty_) flushLocked();
}

// The stored type isn't checked, so an integer 5 reads as true. A null key means the empty key,
// here and in the other key methods.
bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(key ? key : "");
  return it == entries_.end() ? defaultValue : it->second.value != 0;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(key ? key : "");
  if (it == entries_.end()) return defaultValue;
  // Read at full width so that an out-of-range value such as 3000000000 gives the default instead
  // of being cut down to an int.
  const int64_t v = it->second.value;
  // Values come only from setIntegerForKey (an int) unless the file was edited by hand.
  if (v < INT32_MIN || v > INT32_MAX) return defaultValue;
  return static_cast<int>(v);
}

void UserDefault::setBoolForKey(const char* key, bool value) {
  const std::string k = key ? key : "";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[k] = Entry{'b', value ? 1 : 0};
    dirty_ = true;
  }
  // Sent after mutex_ is released, so the lock isn't held during tracing.
  Trace::instance().event("store", "bool " + k + "=" + (value ? "true" : "false"));
}

void UserDefault::setIntegerForKey(const char* key, int value) {
  const std::string k = key ? key : "";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces the type along with the value, so a key that held a boolean becomes an integer.
    entries_[k] = Entry{'i', value};
    dirty_ = true;
  }
  Trace::instance().event("store", "int " + k + "=" + std::to_string(value));
}

bool UserDefault::hasKey(const char* key) {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.count(key ? key : "") != 0;
}

void UserDefault::deleteValueForKey(const char* key) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Deleting a key that doesn't exist leaves dirty_ alone and causes no extra write.
  if (entries_.erase(key ? key : "")) dirty_ = true;
}

// Writes even when nothing has changed, unlike the destructor, which checks dirty_ first.
bool UserDefault::flush() {
  bool ok;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ok = flushLocked();
  }
  // A failed write says so, as a failed picture save does: the values are only in memory.
  Trace::instance().event("store", ok ? "flush" : "flush failed");
  return ok;
}

// The caller must already hold mutex_; it isn't recursive, so locking it again here would
// deadlock.
bool UserDefault::flushLocked() {
  std::string why;
  if (!writeFileAtomically(path_, encode(entries_), &why)) {
    warn("store file %s could not be written (%s); the values are kept in memory", path_.c_str(), why.c_str());
    return false;
  }
  // Cleared only after a successful write, so changes that failed to save are tried again by the
  // next flush or the destructor.
  dirty_ = false;
  return true;
}

}  // namespace vexel
