#include "engine/director/engine_context.h"

#include <array>
#include <atomic>

#include "engine/base/log.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/texture/texture.h"

namespace vexel {

namespace {

constexpr std::size_t kServices = 4;
// The destroy functions of the services made since start(), by Service. Atomic: the store can be
// made on a worker thread (UserDefault::getInstance() locks for that).
std::array<std::atomic<void (*)()>, kServices> g_owned{};
EngineContext* g_running = nullptr;

std::size_t slot(EngineContext::Service s) { return static_cast<std::size_t>(s); }

void destroyOwned(EngineContext::Service s) {
  if (void (*destroy)() = g_owned[slot(s)].exchange(nullptr)) destroy();
}

// The fixed order (see the header). A service made again while the others are being destroyed
// (a scene's onExit that plays a sound) goes too, in the same order.
void destroyServices() {
  destroyOwned(EngineContext::Service::Web);
  Director::destroyInstance();
  // The picture decoders' threads end with the director's caches.
  TextureCache::instance().stopPrefetching();
  destroyOwned(EngineContext::Service::Audio);
  destroyOwned(EngineContext::Service::Store);
  destroyOwned(EngineContext::Service::MessageBox);
  for (std::size_t i = 0; i < kServices; ++i) destroyOwned(static_cast<EngineContext::Service>(i));
}

}  // namespace

EngineContext::EngineContext() { start(); }

EngineContext::~EngineContext() { stop(); }

void EngineContext::start() {
  // A fresh engine: the running context stops, services left from use outside one go.
  if (g_running) g_running->stop();
  destroyServices();
  backends_ = platform::backends();
  languageCode_ = Application::getCurrentLanguageCode();
  lastFrameListener_ = Director::lastFrameListener();
  running_ = true;
  g_running = this;
  Director::getInstance();
}

void EngineContext::stop() {
  if (!running_) return;
  destroyServices();
  Director::removeFrameListenersAfter(lastFrameListener_);
  Application::setCurrentLanguageCode(languageCode_);
  platform::setBackends(std::move(backends_));
  backends_ = platform::Backends();
  running_ = false;
  if (g_running == this) g_running = nullptr;
}

void EngineContext::own(Service service, void (*destroy)()) { g_owned[slot(service)] = destroy; }

}  // namespace vexel
