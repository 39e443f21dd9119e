#include "host/velmora/player.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "host/velmora/stats.h"

namespace velmora {

using vexel::Director;
using vexel::Vec2;

Vec2 designToView(float x, float y, int w, int h) {
  return Vec2(x * float(w) / kDesignWidth, (kDesignHeight - y) * float(h) / kDesignHeight);
}

void HostSide::background() {
  if (auto* app = vexel::Application::getInstance()) app->applicationDidEnterBackground();
}

void HostSide::foreground() {
  if (auto* app = vexel::Application::getInstance()) app->applicationWillEnterForeground();
}

void HostSide::frame() { Director::getInstance()->mainLoop(); }
void HostSide::touchesBegin(const Touches& t) { Director::getInstance()->handleTouchesBegin(t); }
void HostSide::touchesMove(const Touches& t) { Director::getInstance()->handleTouchesMove(t); }
void HostSide::touchesEnd(const Touches& t) { Director::getInstance()->handleTouchesEnd(t); }
void HostSide::backKey() { Director::getInstance()->handleBackKey(); }
void HostSide::traceStats() { vexel::Trace::instance().event("stats", formatStats(collectStats())); }

Player::Player(HostSide& host, int w, int h, std::string shotsDir)
    : host_(host), width_(w), height_(h), shotsDir_(std::move(shotsDir)) {}

void Player::frame() {
  host_.frame();
  if (frames_) frames_->afterFrame();
}

void Player::frames(int n) {
  for (int i = 0; i < n; ++i) frame();
}

void Player::run(const std::vector<Command>& commands) {
  for (const auto& c : commands) execute(c);
}

void Player::execute(const Command& c) {
  using K = Command::Kind;
  HostSide* d = &host_;
  const int id = 0;  // scripts play with one finger
  if (echo_)
    std::fprintf(stderr, "velmora: %.3f %s\n", vexel::Trace::instance().time(), formatCommand(c).c_str());
  switch (c.kind) {
    case K::Wait: frames(framesFor(c.seconds)); break;
    case K::Tap:
      d->touchesBegin({{id, toView(c.x1, c.y1)}});
      frame();
      d->touchesEnd({{id, toView(c.x1, c.y1)}});
      break;
    case K::Down: d->touchesBegin({{id, toView(c.x1, c.y1)}}); break;
    case K::Move: d->touchesMove({{id, toView(c.x1, c.y1)}}); break;
    case K::Up: d->touchesEnd({{id, toView(c.x1, c.y1)}}); break;
    case K::Drag: {
      d->touchesBegin({{id, toView(c.x1, c.y1)}});
      const int n = framesFor(c.seconds);
      for (int i = 1; i <= n; ++i) {
        frame();
        const float t = float(i) / float(n);
        d->touchesMove({{id, toView(c.x1 + (c.x2 - c.x1) * t, c.y1 + (c.y2 - c.y1) * t)}});
      }
      d->touchesEnd({{id, toView(c.x2, c.y2)}});
      break;
    }
    case K::Back: d->backKey(); break;
    case K::Shot: shot(c.text); break;
    case K::Background: host_.background(); break;
    case K::Foreground: host_.foreground(); break;
    case K::SurfaceLost:
      host_.beforeSurfaceLoss();
      if (frames_) frames_->recreateSurface();
      host_.surfaceLost();
      break;
    case K::Banner: host_.banner(c.text); break;
    case K::Stats: host_.traceStats(); break;
    case K::AdReady: host_.adReady(); break;
    case K::AdShown: host_.adShown(); break;
    case K::ShareDone: host_.shareDone(); break;
  }
}

void Player::shot(const std::string& name) {
  // The parser already refused unsafe names; check again for commands built in code.
  if (!isSafeShotName(name)) {
    std::fprintf(stderr, "velmora: refusing shot name '%s'\n", name.c_str());
    ++shotsFailed_;
    return;
  }
  if (!frames_ || !writer_) {
    if (!warnedNoDrawing_)
      std::fprintf(stderr, "velmora: this run draws nothing, so no pictures are written (shot %s skipped)\n",
                   name.c_str());
    warnedNoDrawing_ = true;
    return;
  }
  vexel::Image image;
  const std::string path = shotsDir_ + "/" + name;
  if (!frames_->readFrame(image) || image.empty() || !writer_(path, image)) {
    std::fprintf(stderr, "velmora: could not write %s\n", path.c_str());
    ++shotsFailed_;
    return;
  }
  ++shotsWritten_;
  shotFiles_.push_back(path);
}

}  // namespace velmora
