/*
 * Gives tests scratch files to work on: a folder that lives as long as its object, whole-file text
 * access and tones computed sample by sample. The MP3 writer first makes a WAV beside its target,
 * and the WAV writer builds the whole file in memory before handing it to the text writer, which
 * therefore opens in binary mode. The size limit is process-wide while its callback runs.
 */
#include "tests/services/test_files.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace vexel::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vexel-services-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = std::string(buf.data()) + "/";
}

TempDir::~TempDir() {
  // With an error_code, a failed removal is reported here instead of thrown out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

void writeToneWav(const std::string& path, double seconds, int rate, double hz) {
  const uint32_t frames = uint32_t(std::lround(seconds * rate));
  std::vector<int16_t> pcm(frames);
  // A peak of 8000 stays well inside the int16_t range, so the cast cannot overflow.
  for (uint32_t i = 0; i < frames; ++i) pcm[i] = int16_t(8000 * std::sin(2 * M_PI * hz * i / rate));
  auto u32 = [](std::string& s, uint32_t v) {
    for (int k = 0; k < 4; ++k) s.push_back(char((v >> (8 * k)) & 0xFF));
  };
  auto u16 = [](std::string& s, uint16_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
  };
  std::string f = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: one second at 44100 Hz gives 36 + 88200 =
  // 88236.
  u32(f, 36 + frames * 2);
  f += "WAVEfmt ";
  u32(f, 16);
  u16(f, 1);  // PCM
  u16(f, 1);  // mono
  u32(f, uint32_t(rate));
  u32(f, uint32_t(rate) * 2);
  u16(f, 2);
  u16(f, 16);
  f += "data";
  u32(f, frames * 2);
  f.append(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
  writeText(path, f);
}

bool writeToneMp3(const std::string& path, double seconds, int rate, int kbps) {
  const std::string wav = path + ".wav";
  writeToneWav(wav, seconds, rate);
  const std::string cmd = "lame --quiet -m m -b " + std::to_string(kbps) + " '" + wav + "' '" + path + "'";
  const int rc = std::system(cmd.c_str());
  std::remove(wav.c_str());
  return rc == 0 && fileExists(path);
}

bool withFileSizeLimit(unsigned long bytes, const std::function<void()>& body) {
  // By default SIGXFSZ ends the process; ignored, an oversized write fails with an error the code
  // under test can handle.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &before);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit drops. The hard limit stays, so the saved value can be restored without
  // privileges.
  small.rlim_cur = bytes;
  const bool limited = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  if (limited) body();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &before, nullptr);
  return limited;
}

}  // namespace vexel::test
