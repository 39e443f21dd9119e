#pragma once
// The `stats` trace line: live nodes, live textures and their bytes, playing sound effects,
// web requests in flight and the process's resident memory.

#include <cstddef>
#include <string>

namespace velmora {

struct Stats {
  std::size_t nodes = 0;
  std::size_t textures = 0;
  std::size_t textureBytes = 0;
  std::size_t effects = 0;
  std::size_t requests = 0;
  std::size_t rssKb = 0;
};

// Reads the figures from the engine now.
Stats collectStats();
// "nodes=N textures=N texture-bytes=N effects=N requests=N rss-kb=N" (the trace line's details).
std::string formatStats(const Stats& s);
// Resident set size in KiB from /proc/self/statm (0 when unreadable).
std::size_t residentKb();

}  // namespace velmora
