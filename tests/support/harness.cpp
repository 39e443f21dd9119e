#include "tests/support/harness.h"

#include <algorithm>
#include <cmath>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"

namespace vexel::test {

Harness::Harness(float w, float h) {
  Director::destroyInstance();
  Trace::instance().clearCaptured();
  Trace::instance().setCapture(true);
  Trace::instance().setTime(0);
  Director* d = Director::getInstance();
  d->setClock(std::make_unique<FixedClock>(1.0 / 60.0));
  GLView* view = d->getOpenGLView();
  view->setFrameSize(w, h);
  view->setDesignResolutionSize(768, 1024, ResolutionPolicy::EXACT_FIT);
  d->setOpenGLView(view);
}

Harness::~Harness() {
  Director::destroyInstance();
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

void Harness::advance(double seconds) { frames(int(std::lround(seconds * 60.0))); }

Vec2 Harness::toView(const Vec2& design) const { return director()->getOpenGLView()->convertToView(design); }

void Harness::touchDown(const Vec2& p, int id) { director()->handleTouchesBegin({{id, toView(p)}}); }
void Harness::touchMove(const Vec2& p, int id) { director()->handleTouchesMove({{id, toView(p)}}); }
void Harness::touchUp(const Vec2& p, int id) { director()->handleTouchesEnd({{id, toView(p)}}); }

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

std::string assetDir() {
#ifdef VELMORA_ASSET_DIR
  return VELMORA_ASSET_DIR;
#else
  return "assets";
#endif
}

}  // namespace vexel::test
