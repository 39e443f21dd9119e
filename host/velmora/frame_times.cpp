/*
 * Writes frame timings to a text file, one line per add(). Between a successful open() and close()
 * lines are written; at other times add() does nothing, so callers need not check first.
 */
#include "host/velmora/frame_times.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace velmora {

namespace {

// Fixed with three decimals; std::to_chars never looks at the locale.
char* fixed3(char* at, char* end, double v) {
  if (!(v == v) || v > 1e15 || v < -1e15) v = 0;  // nothing a frame can take; keep the line parseable
  return std::to_chars(at, end, v, std::chars_format::fixed, 3).ptr;
}

}  // namespace

FrameTimes::~FrameTimes() { close(); }

bool FrameTimes::open(const std::string& path, std::string* error) {
  close();
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string FrameTimes::formatLine(double gameTime, double wallMs) {
  // Within the limits of fixed3() a number takes at most 21 characters, so two of them and the
  // space always fit.
  char buffer[64];
  char* p = fixed3(buffer, buffer + sizeof buffer, gameTime);
  *p++ = ' ';
  p = fixed3(p, buffer + sizeof buffer, wallMs);
  return std::string(buffer, p);
}

void FrameTimes::add(double gameTime, double wallMs) {
  if (!file_) return;
  const std::string line = formatLine(gameTime, wallMs) + "\n";
  // Closing after a short write turns later calls into no-ops, so the failure is reported once,
  // not every frame.
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) {
    std::fprintf(stderr, "velmora: --frame-times: writing failed: %s; no more frame times\n", std::strerror(errno));
    close();
  }
}

void FrameTimes::close() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace velmora
