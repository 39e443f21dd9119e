// Decoding sound, each measured beside its baseline in one run:
//   DecodeKit     every MP3 of the asset kit decoded whole into the mix format (44.1 kHz s16): the
//                 engine's decoder (gapless, converted to the mix rate) against a plain libmpg123
//                 loop that only decodes at the files' own rate, the floor for any decoder built
//                 on libmpg123;
//   MusicStart    what starting the main screen's music costs the frame that starts it: decoded
//                 whole against streamed (the first frame's worth decoded, the rest as it plays);
//   MixBus        one game frame (735 stereo frames) of a summed mix through the mix bus: the
//                 headroom and the soft-knee limiter, against rounding the sum to s16 alone (what
//                 the bus costs over no bus), on a quiet mix (the limiter idle) and a loud one.
// The asset kit is read from VELMORA_ASSET_DIR (or the environment variable of the same name).

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/decoder.h"
#include "engine/audio/mixer.h"
#include "engine/base/file_utils.h"

using namespace vexel;

namespace {

std::string assetDir() {
  if (const char* env = std::getenv("VELMORA_ASSET_DIR")) return env;
  return VELMORA_ASSET_DIR;
}

const std::vector<std::vector<unsigned char>>& kitSounds() {
  static std::vector<std::vector<unsigned char>> files;
  if (!files.empty()) return files;
  const std::string dir = assetDir();
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".mp3") == 0) names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    std::vector<unsigned char> bytes;
    if (FileUtils::readFile(dir + "/" + n, bytes)) files.push_back(std::move(bytes));
  }
  if (files.empty()) {
    std::fprintf(stderr, "no MP3 files in %s (set VELMORA_ASSET_DIR)\n", dir.c_str());
    std::exit(1);
  }
  return files;
}

// What a program that only wants samples writes: libmpg123 reading from memory, signed 16-bit at
// the file's own rate, into one growing vector.
std::size_t plainDecode(const std::vector<unsigned char>& bytes, std::vector<int16_t>& out) {
  mpg123_handle* mh = mpg123_new(nullptr, nullptr);
  mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  mpg123_format_none(mh);
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i)
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  mpg123_open_feed(mh);
  out.clear();
  std::vector<unsigned char> buffer(32768);
  std::size_t done = 0;
  int rc = mpg123_decode(mh, bytes.data(), bytes.size(), buffer.data(), buffer.size(), &done);
  for (;;) {
    if (done > 0) {
      const auto* s = reinterpret_cast<const int16_t*>(buffer.data());
      out.insert(out.end(), s, s + done / 2);
    }
    if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;
    rc = mpg123_decode(mh, nullptr, 0, buffer.data(), buffer.size(), &done);
  }
  mpg123_delete(mh);
  return out.size();
}

// decoder: 0 the engine's, 1 the plain loop.
void BM_DecodeKit(benchmark::State& state) {
  const auto& files = kitSounds();
  mpg123_init();
  std::size_t samples = 0;
  for (auto _ : state) {
    samples = 0;
    for (const auto& f : files) {
      if (state.range(0) == 0) {
        detail::Pcm pcm;
        std::string why;
        detail::decodeSound(f, pcm, &why);
        samples += pcm.samples.size();
      } else {
        std::vector<int16_t> out;
        samples += plainDecode(f, out);
      }
    }
    benchmark::DoNotOptimize(samples);
  }
  state.counters["files"] = double(files.size());
  state.counters["samples"] = double(samples);
}
BENCHMARK(BM_DecodeKit)->Arg(0)->Arg(1)->ArgNames({"decoder"})->Unit(benchmark::kMillisecond)->MinTime(2.0);

// streamed: 0 decoded whole, 1 streamed (opening, then one frame's worth: 735 frames).
void BM_MusicStart(benchmark::State& state) {
  std::vector<unsigned char> bytes;
  const std::string path = assetDir() + "/main screen.mp3";
  if (!FileUtils::readFile(path, bytes)) {
    state.SkipWithError(("cannot read " + path).c_str());
    return;
  }
  for (auto _ : state) {
    detail::Pcm pcm;
    std::string why;
    if (state.range(0) == 0) {
      detail::decodeSound(bytes, pcm, &why);
    } else {
      detail::openSoundStream(bytes, "main screen.mp3", pcm, &why);
      pcm.fill(735);
    }
    benchmark::DoNotOptimize(pcm.samples.data());
  }
}
BENCHMARK(BM_MusicStart)->Arg(0)->Arg(1)->ArgNames({"streamed"})->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// bus: 0 rounding only, 1 the mix bus. loud: 0 a sum peaking at -6 dBFS (under the knee), 1 at
// +12 dBFS (the limiter working on every frame).
void BM_MixBus(benchmark::State& state) {
  constexpr std::size_t kFrames = 735;
  const float level = state.range(1) ? 4 * 32767.0f : 0.5f * 32767.0f;
  std::vector<float> sum(kFrames * 2);
  for (std::size_t f = 0; f < kFrames; ++f) {
    sum[2 * f] = level * (float((f * 37) % 200) / 100.0f - 1.0f);
    sum[2 * f + 1] = -sum[2 * f];
  }
  std::vector<int16_t> out(kFrames * 2);
  detail::Limiter limiter;
  for (auto _ : state) {
    if (state.range(0)) {
      limiter.process(sum.data(), out.data(), kFrames);
    } else {
      for (std::size_t i = 0; i < 2 * kFrames; ++i) {
        const float v = std::clamp(sum[i], -32768.0f, 32767.0f);
        out[i] = int16_t(std::lround(v));
      }
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrames));
}
BENCHMARK(BM_MixBus)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"bus", "loud"})->Unit(benchmark::kMicrosecond);

}  // namespace
