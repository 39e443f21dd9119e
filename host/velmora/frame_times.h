#pragma once
// --frame-times FILE: one line per frame the runner plays, "GAME_TIME WALL_MS", the game time in
// seconds after the frame and the wall-clock milliseconds the frame took (its events, the
// engine's frame and showing the picture; a window's wait for the next 1/60 s is not counted),
// both with three decimals and a '.' whatever the locale. Written as the run goes; a run that
// is killed leaves the lines of the frames it finished.

#include <cstdio>
#include <string>

namespace velmora {

class FrameTimes {
 public:
  ~FrameTimes();
  // False, with the reason, when the file cannot be created.
  bool open(const std::string& path, std::string* error);
  void add(double gameTime, double wallMs);
  void close();
  bool isOpen() const { return file_ != nullptr; }

  // One line without its newline, e.g. "1.017 15.250".
  static std::string formatLine(double gameTime, double wallMs);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace velmora
