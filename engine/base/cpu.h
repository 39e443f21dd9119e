#pragma once
// How many CPUs this process may run work on.
//
// std::thread::hardware_concurrency() counts the CPUs online in the machine and ignores the
// affinity mask, so a process pinned with taskset (or confined by a container's cpuset) would
// start more threads than it can run. Work that splits itself over threads sizes its pool with
// usableCpuCount() instead. How the work is cut into pieces must not depend on this number
// where the pieces change the result (compressed bytes, for one): only the number of threads
// working through a fixed set of pieces may.

namespace vexel {

// The CPUs in the calling thread's affinity mask (Linux and Android); elsewhere, or when the
// mask cannot be read, the CPUs online. Always at least 1.
int usableCpuCount();

}  // namespace vexel
