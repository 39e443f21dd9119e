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

// The log sink is kept by the log itself (engine/base/log.cpp), which every thread reads on
// each line; the registry hands it over and reads it back, so both always agree.
void setBackends(Backends backends) {
  setLogSink(std::move(backends.log));
  std::lock_guard<std::mutex> lock(registryMutex());
  registry() = std::move(backends);
}

Backends backends() {
  Backends b;
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    b = registry();
  }
  b.log = logSink();
  return b;
}

}  // namespace vexel::platform
