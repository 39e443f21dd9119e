// A zip archive of untrusted bytes as the asset kit: whatever opens must answer every name
// without crashing; a read that succeeds is bounded and agrees with the entry's stream; names
// that would leave the kit are never found. Entry names tried are those of the seed corpus.
#include <cstdlib>
#include <cstring>

#include "engine/platform/asset_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexel::platform;
  std::string error;
  auto kit = openZipAssetsFromMemory(std::vector<uint8_t>(data, data + size), "fuzz.zip", &error);
  if (!kit) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  static const char* const kNames[] = {"a.txt", "sub/b.bin", "pic.png", "empty.txt", "../outside.txt", "/abs.txt"};
  for (const char* name : kNames) {
    const bool safe = isSafeAssetName(name);
    const bool exists = kit->exists(name);
    if (exists && !safe) std::abort();
    std::vector<uint8_t> bytes;
    const bool read = kit->read(name, bytes, &error);
    if (read && !exists) std::abort();
    if (!read && !bytes.empty()) std::abort();
    if (bytes.size() > kMaxAssetBytes) std::abort();
    auto stream = kit->open(name, &error);
    if (bool(stream) != read) std::abort();  // the archive does not change between the calls
    if (stream) {
      if (stream->size() != bytes.size()) std::abort();
      std::vector<uint8_t> again(bytes.size());
      if (stream->read(0, again.data(), again.size()) != again.size() || again != bytes) std::abort();
    }
  }
  return 0;
}
