/*
 * Takes one snapshot of the engine's live counters and the process's resident memory, and turns it
 * into a single line of text. collectStats() asks each engine part in turn and adds the memory
 * figure, while formatStats() only prints the snapshot it is given.
 */
#include "host/velmora/stats.h"

#include <unistd.h>

#include <cstdio>

#include "engine/audio/audio_engine.h"
#include "engine/network/http_client.h"
#include "engine/scene/node.h"
#include "engine/texture/texture.h"

namespace velmora {

std::size_t residentKb() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  const int n = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  if (n != 2) return 0;
  const long page = sysconf(_SC_PAGESIZE);
  // statm counts in pages: 2560 resident pages of 4096 bytes give 2560 * 4096 / 1024 = 10240 KiB.
  return std::size_t(resident) * std::size_t(page > 0 ? page : 4096) / 1024;
}

Stats collectStats() {
  Stats s;
  s.nodes = vexel::Node::liveNodes();
  s.textures = vexel::Texture2D::liveCount();
  s.textureBytes = vexel::Texture2D::liveBytes();
  s.effects = vexel::AudioEngine::getInstance()->getPlayingEffectCount();
  s.requests = vexel::HttpClient::requestsInFlight();
  s.rssKb = residentKb();
  return s;
}

std::string formatStats(const Stats& s) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "nodes=%zu textures=%zu texture-bytes=%zu effects=%zu requests=%zu rss-kb=%zu",
                s.nodes, s.textures, s.textureBytes, s.effects, s.requests, s.rssKb);
  return buf;
}

}  // namespace velmora
