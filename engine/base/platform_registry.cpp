// The registry of platform backends (engine/platform/platform.h). It lives in the core because
// FileUtils asks it for the writable folder; the other subsystems read it from here too.

#include <mutex>

#include "engine/platform/platform.h"

namespace vexel::platform {

namespace {
std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}
Backends& registry() {
  static Backends* b = new Backends();  // never destroyed: worker threads may read it at exit
  return *b;
}
}  // namespace

void setBackends(Backends backends) {
  std::lock_guard<std::mutex> lock(registryMutex());
  registry() = std::move(backends);
}

Backends backends() {
  std::lock_guard<std::mutex> lock(registryMutex());
  return registry();
}

}  // namespace vexel::platform
