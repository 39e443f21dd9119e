/*
 * Keeps count of the frames a script run has played and turns that count, with a wall clock, into
 * a live status line and a closing summary. start() has to come first, because it fixes the
 * wall-clock origin and the frame total that later lines are worked out from. command() only
 * stores what is being played, and frame() decides whether a redraw is due. draw() remembers how
 * wide its line was, so that the next draw or finish() can blank it.
 */
#include "host/velmora/progress.h"

#include <chrono>
#include <cmath>

#include "engine/base/number_text.h"

namespace velmora {

namespace {

constexpr double kRedrawSeconds = 0.25;
constexpr std::size_t kMaxWidth = 79;  // one line of a classic terminal

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Numbers as in the "C" locale: the runner's lines read the same under any LC_ALL.
std::string format(const char* fmt, double a) { return vexel::formatC(fmt, a); }

// "4.2 s", "3 min 05 s", "1 h 02 min"
std::string duration(double s) {
  // The negated test also catches NaN, for which s >= 0 is false.
  if (!(s >= 0) || !std::isfinite(s)) return "?";
  // The unit is chosen after rounding: 59.4 prints as "59.4 s", but 59.7 rounds to 60 and prints
  // as "1 min 00 s".
  const long t = std::lround(s);
  char buf[48];
  if (t < 60)
    return format("%.1f s", s);
  else if (t < 3600)
    std::snprintf(buf, sizeof buf, "%ld min %02ld s", t / 60, t % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld h %02ld min", t / 3600, (t % 3600) / 60);
  return buf;
}

}  // namespace

Progress::Progress(std::FILE* out, bool live, WallClock clock)
    : out_(out), live_(live), clock_(clock ? std::move(clock) : WallClock(&steadySeconds)) {}

int64_t Progress::framesOf(const std::vector<Command>& commands) {
  int64_t n = 0;
  for (const Command& c : commands) {
    if (c.kind == Command::Kind::Wait || c.kind == Command::Kind::Drag)
      n += framesFor(c.seconds);
    else if (c.kind == Command::Kind::Tap)
      n += 1;
  }
  return n;
}

void Progress::start(const std::vector<Command>& commands) {
  wallStart_ = clock_();
  // A negative value means nothing is drawn yet, so the first frame draws without waiting for the
  // interval.
  lastDraw_ = -1;
  framesTotal_ = framesOf(commands);
  framesDone_ = 0;
  commandCount_ = commands.size();
}

void Progress::command(std::size_t index, const Command& c) {
  commandIndex_ = index;
  line_ = c.line;
  commandText_ = printableText(formatCommand(c), 24);
}

void Progress::frame(double gameSeconds) {
  ++framesDone_;
  gameSeconds_ = gameSeconds;
  // The counters above are updated even without a live line, since the summary needs the frame
  // count.
  if (!live_) return;
  const double now = clock_();
  if (lastDraw_ >= 0 && now - lastDraw_ < kRedrawSeconds) return;
  draw(now);
}

std::string Progress::statusLine(double wallNow) const {
  const double wall = wallNow - wallStart_;
  std::string s = "velmora: game " + format("%.1f s", gameSeconds_) + ", wall " + duration(wall) + ", ";
  s += line_ > 0 ? "line " + std::to_string(line_) : "event " + std::to_string(commandIndex_ + 1);
  s += " " + commandText_;
  // Scales the wall time by frames left over frames done: 10 s for 300 of 900 frames gives 10 *
  // 600 / 300 = 20 s left.
  if (framesDone_ > 0 && framesTotal_ > framesDone_ && wall > 0.5)
    s += ", about " + duration(wall * double(framesTotal_ - framesDone_) / double(framesDone_)) + " left";
  // A line that wrapped could not be rewritten, as \r returns only to the start of the current
  // row.
  if (s.size() > kMaxWidth) s.resize(kMaxWidth);
  return s;
}

void Progress::draw(double wallNow) {
  lastDraw_ = wallNow;
  const std::string s = statusLine(wallNow);
  // Pad over the end of a longer earlier line.
  std::fprintf(out_, "\r%s%*s", s.c_str(), int(drawnWidth_ > s.size() ? drawnWidth_ - s.size() : 0), "");
  std::fflush(out_);
  drawnWidth_ = s.size();
}

std::string Progress::summaryLine(double gameSeconds, double wallSeconds, int pictures) const {
  return "velmora: played " + format("%.3f", gameSeconds) + " game s in " + format("%.1f", wallSeconds) +
         " wall s: " + std::to_string(framesDone_) + " frame" + (framesDone_ == 1 ? "" : "s") + ", " +
         std::to_string(pictures) + " picture" + (pictures == 1 ? "" : "s") + (note_.empty() ? "" : "; " + note_);
}

void Progress::finish(double gameSeconds, int pictures) {
  if (live_ && drawnWidth_ > 0) std::fprintf(out_, "\r%*s\r", int(drawnWidth_), "");
  drawnWidth_ = 0;
  std::fprintf(out_, "%s\n", summaryLine(gameSeconds, clock_() - wallStart_, pictures).c_str());
  std::fflush(out_);
}

}  // namespace velmora
