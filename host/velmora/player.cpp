/*
 * Plays a list of commands against a host by turning them into touches, lifecycle calls, frames
 * and pictures. For each command, run first looks ahead to see whether a later shot needs its last
 * frame, then execute carries it out. Frames go through Player::frame, where drawing, timing,
 * pacing and progress come together. readsLastFrame_ carries the look-ahead's answer to execute,
 * and surfaceFresh_ tells shot that the surface holds no picture yet.
 */
#include "host/velmora/player.h"

#include <chrono>
#include <cstdio>

#include "engine/base/log.h"
#include "engine/base/number_text.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "host/velmora/frame_times.h"
#include "host/velmora/progress.h"
#include "host/velmora/stats.h"

namespace velmora {

using vexel::Director;
using vexel::Vec2;

// Scales to the surface and flips y, as design units count up from the bottom and the view counts
// down from the top. On a 1536x2048 surface, with the 768x1024 design, (100, 24) becomes (200,
// 2000).
Vec2 designToView(float x, float y, int w, int h) {
  return Vec2(x * float(w) / kDesignWidth, (kDesignHeight - y) * float(h) / kDesignHeight);
}

void HostSide::background() {
  if (auto* app = vexel::Application::getInstance()) app->applicationDidEnterBackground();
}

void HostSide::foreground() {
  if (auto* app = vexel::Application::getInstance()) app->applicationWillEnterForeground();
}

bool HostSide::frame(bool drawScene) {
  Director* d = Director::getInstance();
  // Set before mainLoop so that it applies to this very frame; the return value then tells what
  // really happened.
  d->setDrawScene(drawScene);
  d->mainLoop();
  return d->lastFrameDrewScene();
}
bool HostSide::lastFrameDrewScene() { return Director::getInstance()->lastFrameDrewScene(); }
uint64_t HostSide::framesRun() { return Director::getInstance()->getFrameCount(); }
double HostSide::gameTime() { return vexel::Trace::instance().time(); }
bool HostSide::drawNow() { return Director::getInstance()->drawScene(); }
void HostSide::touchesBegin(const Touches& t) { Director::getInstance()->handleTouchesBegin(t); }
void HostSide::touchesMove(const Touches& t) { Director::getInstance()->handleTouchesMove(t); }
void HostSide::touchesEnd(const Touches& t) { Director::getInstance()->handleTouchesEnd(t); }
void HostSide::backKey() { Director::getInstance()->handleBackKey(); }
void HostSide::traceStats() { vexel::Trace::instance().event("stats", formatStats(collectStats())); }

Player::Player(HostSide& host, int w, int h, std::string shotsDir)
    : host_(host), width_(w), height_(h), shotsDir_(std::move(shotsDir)) {}

// Waits for pictures still being written, so their results are not lost with the player.
Player::~Player() { reportFinishedShots(true); }

void Player::frame(bool read) {
  const auto start = std::chrono::steady_clock::now();
  // Outside run() nothing is known about what comes next: every frame draws.
  // The host says whether the frame drew: its engine may not be this program's director.
  const bool drew = host_.frame(read || !drawOnlyWhenRead_ || !inRun_);
  if (drew) surfaceFresh_ = false;
  if (frames_) frames_->afterFrame(drew);
  // Measured after afterFrame and before pace, so showing the picture counts and the wait for the
  // next frame does not.
  if (times_)
    times_->add(host_.gameTime(),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  if (frames_) frames_->pace();
  if (progress_) progress_->frame(host_.gameTime());
}

void Player::frames(int n, bool readLast) {
  // Only the last of the n frames is marked as read: with n = 3 that is i = 2. With n = 0 no frame
  // runs.
  for (int i = 0; i < n; ++i) frame(readLast && i == n - 1);
}

// Tells whether a shot comes before anything replaces the current picture. For wait, down, shot
// the scan after the wait meets the shot, so the wait's last frame is drawn. For wait, tap, shot
// it stops at the tap, whose own frame is the one to draw.
bool Player::shotReadsFrameBefore(const std::vector<Command>& commands, std::size_t from, bool animating) {
  using K = Command::Kind;
  for (std::size_t i = from; i < commands.size(); ++i) {
    const Command& c = commands[i];
    switch (c.kind) {
      case K::Shot:
        return true;
      case K::SurfaceLost:
        return false;
      case K::Background:
        // While animation is stopped, taps, waits and drags do not replace the picture, so the
        // scan goes on past them.
        animating = false;
        break;
      case K::Foreground:
        animating = true;
        break;
      case K::Tap:
        if (animating) return false;
        break;
      case K::Wait:
      case K::Drag:
        // A time that comes to no frames leaves the picture in place, so the scan continues.
        if (animating && framesFor(c.seconds) > 0) return false;
        break;
      default:
        break;
    }
  }
  return false;
}

void Player::run(const std::vector<Command>& commands) {
  inRun_ = true;
  if (progress_) progress_->start(commands);
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (progress_) progress_->command(i, commands[i]);
    // Worked out before execute, since the command needs the answer while its frames run.
    readsLastFrame_ =
        !drawOnlyWhenRead_ || shotReadsFrameBefore(commands, i + 1, Director::getInstance()->isAnimating());
    execute(commands[i]);
    reportFinishedShots(false);
  }
  // Every picture is on disk (or reported) before the summary counts them.
  reportFinishedShots(true);
  inRun_ = false;
  // Back to the value for use outside run, where nothing looks ahead.
  readsLastFrame_ = true;
  if (progress_) progress_->finish(host_.gameTime(), shotsWritten_);
}

void Player::execute(const Command& c) {
  using K = Command::Kind;
  HostSide* d = &host_;
  // down, move and up inject their event without a frame, so several fingers can change in one
  // frame; tap is always finger 0.
  const int id = c.kind == K::Tap ? 0 : c.finger;
  if (echo_)
    std::fprintf(stderr, "velmora: %s %s\n", vexel::formatFixed(host_.gameTime(), 3).c_str(), formatCommand(c).c_str());
  switch (c.kind) {
    case K::Wait:
      frames(framesFor(c.seconds), readsLastFrame_);
      break;
    case K::Tap:
      d->touchesBegin({{id, toView(c.x1, c.y1)}});
      frame(readsLastFrame_);
      // The release follows the frame without running another, so a later command's frame is the
      // first to come after it.
      d->touchesEnd({{id, toView(c.x1, c.y1)}});
      break;
    case K::Down:
      d->touchesBegin({{id, toView(c.x1, c.y1)}});
      break;
    case K::Move:
      d->touchesMove({{id, toView(c.x1, c.y1)}});
      break;
    case K::Up:
      d->touchesEnd({{id, toView(c.x1, c.y1)}});
      break;
    case K::Drag: {
      d->touchesBegin({{id, toView(c.x1, c.y1)}});
      const int n = framesFor(c.seconds);
      // Each frame runs before its move, so the press gets a frame at the start point. Over 4
      // frames from x = 100 to 500 the moves go to 200, 300, 400 and 500, the last one after the
      // final frame. With n = 0 the loop is skipped, which also avoids dividing by zero.
      for (int i = 1; i <= n; ++i) {
        frame(readsLastFrame_ && i == n);
        const float t = float(i) / float(n);
        d->touchesMove({{id, toView(c.x1 + (c.x2 - c.x1) * t, c.y1 + (c.y2 - c.y1) * t)}});
      }
      d->touchesEnd({{id, toView(c.x2, c.y2)}});
      break;
    }
    case K::Back:
      d->backKey();
      break;
    case K::Shot:
      shot(c.text);
      break;
    case K::Background:
      host_.background();
      break;
    case K::Foreground:
      host_.foreground();
      break;
    case K::SurfaceLost:
      // The order matters: the first call comes while the old surface still exists, and
      // surfaceLost comes once the new one is in place.
      host_.beforeSurfaceLoss();
      if (frames_) frames_->recreateSurface();
      host_.surfaceLost();
      surfaceFresh_ = true;
      break;
    case K::Banner:
      host_.banner(c.text);
      break;
    case K::Stats:
      host_.traceStats();
      break;
    case K::AdReady:
      host_.adReady();
      break;
    case K::AdShown:
      host_.adShown();
      break;
    case K::ShareDone:
      host_.shareDone();
      break;
  }
}

// Keeps the counts and the list of written files in step; a failed picture is counted but not
// listed.
void Player::report(const ShotWriter::Result& result) {
  if (result.ok) {
    ++shotsWritten_;
    shotFiles_.push_back(result.path);
    return;
  }
  if (!result.why.empty()) vexel::warn("shot %s: %s", result.path.c_str(), result.why.c_str());
  std::fprintf(stderr, "velmora: could not write %s\n", result.path.c_str());
  ++shotsFailed_;
}

void Player::reportFinishedShots(bool waitAll) {
  // The writer exists only after the first shot taken in the background, so until then there is
  // nothing to collect.
  if (!shotWriter_) return;
  for (const ShotWriter::Result& r : shotWriter_->collect(waitAll)) report(r);
}

void Player::shot(const std::string& name) {
  // Messages of earlier pictures still being written come first.
  reportFinishedShots(false);
  // The parser already refused unsafe names; check again for commands built in code.
  if (!isSafeShotName(name)) {
    // Waits for the earlier pictures so that messages appear in the order of the shots.
    reportFinishedShots(true);
    std::fprintf(stderr, "velmora: refusing shot name '%s'\n", name.c_str());
    ++shotsFailed_;
    return;
  }
  if (!frames_ || !writer_) {
    // Warns once for the whole run, and the skipped shots do not count as failures.
    if (!warnedNoDrawing_)
      std::fprintf(stderr, "velmora: this run draws nothing, so no pictures are written (shot %s skipped)\n",
                   name.c_str());
    warnedNoDrawing_ = true;
    return;
  }
  // The picture must be the current one: a recreated surface holds nothing yet, and a frame
  // that skipped drawing (the look-ahead missed it) left an older picture.
  if (surfaceFresh_ || !host_.lastFrameDrewScene()) {
    if (!surfaceFresh_ && drawOnlyWhenRead_ && host_.framesRun() > 0)
      std::fprintf(stderr, "velmora: shot %s: the last frame was not drawn; drawing the scene now\n", name.c_str());
    // The mark is cleared only when something was drawn, so after a failed attempt the next shot
    // tries again.
    if (host_.drawNow()) surfaceFresh_ = false;
  }
  const std::string path = shotsDir_ + "/" + name;
  // Within run the pixels are read here, before the game moves on, and the rest is left to the
  // writer. Outside run the picture is written before returning, as no later step of run would
  // collect the result.
  if (background_ && inRun_) {
    if (!shotWriter_) shotWriter_ = std::make_unique<ShotWriter>(writer_, frames_->rawFrameFinisher());
    vexel::Image image = shotWriter_->spare();
    if (frames_->readRawFrame(image) && !image.empty()) {
      shotWriter_->submit(path, std::move(image));
      return;
    }
    reportFinishedShots(true);  // this failure is reported after the pictures before it
    report(ShotWriter::Result{path, false, std::string()});
    return;
  }
  reportFinishedShots(true);
  vexel::Image image;
  ShotWriter::Result result{path, false, std::string()};
  // Each step runs only if the one before succeeded, so the writer is not handed an empty image.
  result.ok = frames_->readFrame(image) && !image.empty() && writer_(path, image, &result.why);
  report(result);
}

}  // namespace velmora
