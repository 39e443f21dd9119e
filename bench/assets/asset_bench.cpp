// The asset kit read from its folder against the same kit in a zip archive.
//
//   OpenKit      opening the kit: nothing for a folder, reading and indexing the archive's
//                directory for a zip (what the runner does at start)
//   ReadKit      every asset of the manifest read whole
//   DecodeKit    every picture read and decoded (what the texture cache does)
//
// The archive is made at start from VELMORA_ASSET_DIR into a temporary folder the way
// assets/pack/pack_kit.py packs it: pictures and sounds stored, everything else deflated.
// Arg 0 is the folder, 1 the zip.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/asset_source.h"
#include "engine/texture/texture.h"

namespace {

using namespace vexel;

std::string assetDir() {
  const char* env = std::getenv("VELMORA_ASSET_DIR");
  return env && *env ? env : VELMORA_ASSET_DIR;
}

const std::vector<std::string>& names() {
  static std::vector<std::string> list = [] {
    std::vector<std::string> out;
    std::ifstream in(assetDir() + "/manifest.txt");
    std::string line;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != '#') out.push_back(line);
    out.push_back("manifest.txt");
    return out;
  }();
  return list;
}

bool endsWith(const std::string& s, const char* tail) {
  const std::string t = tail;
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The kit as a zip archive in a temporary folder, made once (removed at exit).
const std::string& zipPath() {
  static std::string path = [] {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("velmora-asset-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/kit.zip";
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return std::string();
    for (const std::string& n : names()) {
      zip_source_t* src = zip_source_file(z, (assetDir() + "/" + n).c_str(), 0, -1);
      const zip_int64_t i = src ? zip_file_add(z, n.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
      if (i < 0) continue;
      const bool stored = endsWith(n, ".png") || endsWith(n, ".mp3");
      zip_set_file_compression(z, zip_uint64_t(i), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(z) != 0) return std::string();
    std::atexit([] { std::filesystem::remove_all(std::filesystem::path(zipPath()).parent_path()); });
    return file;
  }();
  return path;
}

std::shared_ptr<platform::AssetSource> open(benchmark::State& state) {
  std::string error;
  auto source =
      state.range(0) == 0 ? platform::openFolderAssets(assetDir()) : platform::openZipAssets(zipPath(), &error);
  if (!source) state.SkipWithError(("the kit does not open: " + error).c_str());
  if (names().size() < 2) state.SkipWithError("no manifest in the asset folder (set VELMORA_ASSET_DIR)");
  return source;
}

void BM_OpenKit(benchmark::State& state) {
  if (!open(state)) return;
  for (auto _ : state) {
    std::string error;
    auto source =
        state.range(0) == 0 ? platform::openFolderAssets(assetDir()) : platform::openZipAssets(zipPath(), &error);
    benchmark::DoNotOptimize(source->exists("manifest.txt"));
  }
}
BENCHMARK(BM_OpenKit)->Arg(0)->Arg(1)->ArgNames({"zip"})->Unit(benchmark::kMicrosecond);

void BM_ReadKit(benchmark::State& state) {
  auto source = open(state);
  if (!source) return;
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    std::vector<uint8_t> out;
    for (const std::string& n : names()) {
      if (!source->read(n, out, nullptr)) state.SkipWithError(("cannot read " + n).c_str());
      bytes += out.size();
    }
  }
  state.counters["files"] = double(names().size());
  state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_ReadKit)->Arg(0)->Arg(1)->ArgNames({"zip"})->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DecodeKit(benchmark::State& state) {
  auto source = open(state);
  if (!source) return;
  size_t pictures = 0;
  for (auto _ : state) {
    pictures = 0;
    std::vector<uint8_t> out;
    for (const std::string& n : names()) {
      if (!endsWith(n, ".png")) continue;
      Image image;
      if (!source->read(n, out, nullptr) || !decodePNG(out.data(), out.size(), image))
        state.SkipWithError(("cannot decode " + n).c_str());
      ++pictures;
    }
  }
  state.counters["pictures"] = double(pictures);
}
BENCHMARK(BM_DecodeKit)->Arg(0)->Arg(1)->ArgNames({"zip"})->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
