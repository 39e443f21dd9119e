#include "engine/base/cpu.h"

#include <thread>

#if defined(__linux__)
#include <sched.h>

#include <cerrno>
#endif

namespace vexel {

int usableCpuCount() {
#if defined(__linux__)
  // The mask can be wider than cpu_set_t's 1024 CPUs on big machines: grow the set until the
  // kernel accepts it.
  for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (!set) break;
    const size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    if (sched_getaffinity(0, size, set) == 0) {
      const int n = CPU_COUNT_S(size, set);
      CPU_FREE(set);
      if (n > 0) return n;
      break;
    }
    const bool tooSmall = errno == EINVAL;
    CPU_FREE(set);
    if (!tooSmall) break;
  }
#endif
  const unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? int(online) : 1;
}

}  // namespace vexel
