/*
 * Drives the director by hand for a test: scenes run, touches arrive and frames are drawn only
 * when the test asks, each frame lasting 1/60 s. What the engine traces meanwhile is captured in
 * one shared trace, emptied at both ends of a harness's life. The queries split its lines into
 * time stamp and event, working on a new copy at each call, so they can be mixed freely with
 * frames.
 */
#include "tests/support/harness.h"

#include <algorithm>
#include <cmath>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/number_text.h"
#include "engine/director/clock.h"
#include "engine/director/gl_view.h"

namespace vexel::test {

Harness::Harness(float w, float h) {
  Trace::instance().clearCaptured();
  Trace::instance().setCapture(true);
  Trace::instance().setTime(0);
  Director* d = Director::getInstance();
  d->setClock(std::make_unique<FixedClock>(1.0 / 60.0));
  GLView* view = d->getOpenGLView();
  view->setFrameSize(w, h);
  // The design size stays the same whatever surface is asked for, so tests keep their coordinates
  // and toView does the conversion.
  view->setDesignResolutionSize(768, 1024, ResolutionPolicy::EXACT_FIT);
  d->setOpenGLView(view);
}

Harness::~Harness() {
  // Stopping comes first, so lines traced while the engine shuts down are cleared too and do not
  // reach the next harness.
  engine_.stop();
  Trace::instance().setCapture(false);
  Trace::instance().clearCaptured();
}

Scene* Harness::run(Scene* scene) {
  director()->runWithScene(scene);
  frames(1);
  return scene;
}

Scene* Harness::run(Layer* layer) {
  Scene* s = Scene::create();
  s->addChild(layer);
  return run(s);
}

void Harness::frames(int n) {
  for (int i = 0; i < n; ++i) director()->drawFrame(1.0 / 60.0);
}

// Half a second gives 30 frames; 0.01 s rounds up to one, and 0.005 s rounds down to none.
void Harness::advance(double seconds) { frames(int(std::lround(seconds * 60.0))); }

Vec2 Harness::toView(const Vec2& design) const { return director()->getOpenGLView()->convertToView(design); }

void Harness::touchDown(const Vec2& p, int id) { director()->handleTouchesBegin({{id, toView(p)}}); }
void Harness::touchMove(const Vec2& p, int id) { director()->handleTouchesMove({{id, toView(p)}}); }
void Harness::touchUp(const Vec2& p, int id) { director()->handleTouchesEnd({{id, toView(p)}}); }

// No frame follows the release, so effects that need one wait for the caller's next frames() or
// advance().
void Harness::tap(const Vec2& p, int id) {
  touchDown(p, id);
  frames(1);
  touchUp(p, id);
}

void Harness::back() { director()->handleBackKey(); }

std::vector<std::string> Harness::trace() const { return Trace::instance().captured(); }

std::vector<std::string> Harness::events() const {
  std::vector<std::string> out;
  for (const auto& l : trace()) {
    // Only the first space splits the line, so an event keeps its own spaces. A line without a
    // space is kept whole.
    auto sp = l.find(' ');
    out.push_back(sp == std::string::npos ? l : l.substr(sp + 1));
  }
  return out;
}

bool Harness::traced(const std::string& e) const {
  auto ev = events();
  return std::find(ev.begin(), ev.end(), e) != ev.end();
}

void Harness::clearTrace() { Trace::instance().clearCaptured(); }

// The added space makes "java" match "java x" but not "javascript x", nor an event that is just
// "java".
std::vector<std::string> Harness::eventsOf(const std::string& kind) const {
  std::vector<std::string> out;
  for (const auto& e : events())
    if (e.compare(0, kind.size() + 1, kind + " ") == 0) out.push_back(e);
  return out;
}

double Harness::timeOf(const std::string& event) const {
  for (const auto& line : trace()) {
    auto sp = line.find(' ');
    // A matching line whose stamp does not parse is passed over and the search goes on.
    double t = -1;
    if (sp != std::string::npos && line.substr(sp + 1) == event && parseNumber(std::string_view(line).substr(0, sp), t))
      return t;
  }
  return -1;
}

int Harness::countOf(const std::string& event) const {
  int n = 0;
  for (const auto& e : events()) n += e == event;
  return n;
}

int Harness::countPrefix(const std::string& prefix) const {
  int n = 0;
  // Unlike eventsOf, this needs no word boundary: "java" also counts "javascript x".
  for (const auto& e : events()) n += e.compare(0, prefix.size(), prefix) == 0;
  return n;
}

// To walk through repeats, pass the last result plus one. Indexes hold only until the trace is
// cleared.
int Harness::indexOf(const std::string& event, int from) const {
  const auto ev = events();
  for (int i = from < 0 ? 0 : from; i < int(ev.size()); ++i)
    if (ev[i] == event) return i;
  return -1;
}

std::string assetDir() {
#ifdef VELMORA_ASSET_DIR
  return VELMORA_ASSET_DIR;
#else
  // A relative path, so the tests must then start from the folder that holds it.
  return "assets";
#endif
}

}  // namespace vexel::test
