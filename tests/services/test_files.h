#pragma once
// Small file helpers for the service tests: a temporary folder that removes itself, and
// sound files made on the spot (a WAV written here, encoded to MP3 with lame).

#include <functional>
#include <string>

namespace vexel::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }  // ends with '/'
  std::string file(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);
// Runs `body` with writes limited to `bytes` per file (SIGXFSZ ignored): a full disk that
// permissions cannot stand in for, since they do not stop root. False (body not run) when the
// limit cannot be set.
[[nodiscard]] bool withFileSizeLimit(unsigned long bytes, const std::function<void()>& body);

// A mono 16-bit sine tone of `seconds` at `rate` Hz.
void writeToneWav(const std::string& path, double seconds, int rate = 44100, double hz = 440);
// The same tone encoded as MP3 by lame (mono, `kbps`). Returns false when lame fails.
bool writeToneMp3(const std::string& path, double seconds, int rate = 44100, int kbps = 64);

}  // namespace vexel::test
