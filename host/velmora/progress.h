#pragma once
// Progress of a script run on stderr. A headless script can play for minutes of game time;
// when stderr is a terminal, one line rewritten in place (with \r, at most four times a second)
// shows the game time reached, the wall time spent, the script line being played and an
// estimate of the wall time left. Whatever stderr is, the run ends with one summary line:
// game seconds, wall seconds, frames and pictures written.
//
// The player calls the hooks: start() with the commands about to be played, command() before
// each one, frame() after each frame of the fixed clock, finish() at the end. Wall time is
// only displayed; it changes nothing the run does, so traces and pictures do not depend on it.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/velmora/script.h"

namespace velmora {

class Progress {
 public:
  // Seconds on a monotonic clock; the default is std::chrono::steady_clock.
  using WallClock = std::function<double()>;

  // `live`: draw the rewritten line (the runner passes isatty(stderr)).
  Progress(std::FILE* out, bool live, WallClock clock = {});

  // The frames each command advances (wait, tap and drag), summed for the estimate.
  static int64_t framesOf(const std::vector<Command>& commands);

  void start(const std::vector<Command>& commands);
  void command(std::size_t index, const Command& c);
  void frame(double gameSeconds);
  // Text added to the summary line after "; " (empty: nothing), e.g. where the run's saved
  // state went.
  void setNote(std::string note) { note_ = std::move(note); }
  // Clears the live line and prints the summary.
  void finish(double gameSeconds, int pictures);

  int64_t framesPlayed() const { return framesDone_; }
  // The live line as it would be drawn now (for tests).
  std::string statusLine(double wallNow) const;
  // "velmora: played 12.500 game s in 3.2 wall s: 750 frames, 4 pictures[; NOTE]"
  std::string summaryLine(double gameSeconds, double wallSeconds, int pictures) const;

 private:
  void draw(double wallNow);

  std::FILE* out_;
  bool live_;
  WallClock clock_;
  double wallStart_ = 0, lastDraw_ = -1;
  int64_t framesTotal_ = 0, framesDone_ = 0;
  std::size_t commandIndex_ = 0, commandCount_ = 0;
  int line_ = 0;
  std::string commandText_;
  std::string note_;
  double gameSeconds_ = 0;
  std::size_t drawnWidth_ = 0;
};

}  // namespace velmora
