// Costs the game pays on the drawing thread: a localised-text lookup (the dictionary file is
// read and parsed on every lookup) and starting a sound effect.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/audio/audio_engine.h"
#include "engine/base/file_utils.h"
#include "engine/plist/plist.h"
#include "engine/store/user_default.h"
#include "tests/services/test_files.h"

namespace vexel {
namespace {

// The shape of "MultiLanguage.plist": 7 keys, each an array of 55 texts in mixed scripts.
std::string localisationPlist() {
  const char* samples[] = {"Rachel", "Ракель", "راشيل", "蕾切尔", "レイチェル", "राचेल", "레이첼", "Rachël"};
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n";
  for (const char* key : {"Rachel", "Kaylee", "Kara", "Sarah", "Spa", "Make Up", "Dress Up"}) {
    s += "\t<key>" + std::string(key) + "</key>\n\t<array>\n";
    for (int i = 0; i < 55; ++i) s += "\t\t<string>" + std::string(samples[i % 8]) + " " + key + "</string>\n";
    s += "\t</array>\n";
  }
  return s + "</dict>\n</plist>\n";
}

struct Assets {
  Assets() {
    test::writeText(dir.file("MultiLanguage.plist"), localisationPlist());
    test::writeToneMp3(dir.file("voice.mp3"), 1.337, 22050, 32);
    test::writeToneMp3(dir.file("tap.mp3"), 0.2);
    FileUtils::instance().setAssetRoot(dir.path());
  }
  test::TempDir dir;
};
Assets& assets() {
  static Assets a;
  return a;
}

// What one OrvMultiLanguageString() lookup costs: read, parse, index.
void BM_DictionaryLookupFromFile(benchmark::State& state) {
  assets();
  std::size_t bytes = 0;
  for (auto _ : state) {
    ValueMap dict = dictionaryFromFile("MultiLanguage.plist");
    const std::string text = dict["Make Up"].asValueVector()[19].asString();
    bytes += text.size();
    benchmark::DoNotOptimize(text);
  }
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_DictionaryLookupFromFile)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_DictionaryParseInMemory(benchmark::State& state) {
  const std::string text = localisationPlist();
  state.counters["bytes"] = double(text.size());
  for (auto _ : state) {
    Value v;
    parsePlist(text, v, nullptr);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_DictionaryParseInMemory)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

// Starting an effect: from the PCM cache, or decoding the MP3 first (libmpg123, resampling).
void effectStart(benchmark::State& state, bool cached) {
  assets();
  AudioEngine::useDevice(nullptr);
  AudioEngine* audio = AudioEngine::getInstance();
  audio->preloadEffect("voice.mp3");
  for (auto _ : state) {
    if (!cached) {
      state.PauseTiming();
      audio->unloadEffect("voice.mp3");
      state.ResumeTiming();
    }
    const unsigned id = audio->playEffect("voice.mp3");
    benchmark::DoNotOptimize(id);
    state.PauseTiming();
    audio->stopEffect(id);
    state.ResumeTiming();
  }
  AudioEngine::destroyInstance();
}

void BM_EffectStartCached(benchmark::State& s) { effectStart(s, true); }
void BM_EffectStartFirst(benchmark::State& s) { effectStart(s, false); }
BENCHMARK(BM_EffectStartCached)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectStartFirst)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

// Mixing one second of game time (60 frames of 735 samples) with N looped voices, as a
// recording or a pulling device would have it mixed.
void BM_MixOneSecond(benchmark::State& state) {
  assets();
  AudioEngine::useDevice(nullptr);
  double now = 0;
  AudioEngine::setTimeSource([&] { return now; });
  AudioEngine* audio = AudioEngine::getInstance();
  uint64_t sum = 0;
  audio->setMixListener([&](const int16_t* frames, std::size_t count) { sum += uint64_t(frames[count - 1] & 1); });
  for (int i = 0; i < state.range(0); ++i) audio->playEffect("voice.mp3", true);
  for (auto _ : state) {
    for (int f = 0; f < 60; ++f) {
      now += 1.0 / 60;
      audio->getPlayingEffectCount();  // any call mixes up to the game time
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["realtime_x"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);  // seconds of audio per second
  AudioEngine::destroyInstance();
  AudioEngine::setTimeSource(nullptr);
}
BENCHMARK(BM_MixOneSecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond);

// A flush as the language popup makes it: three keys, written atomically with two fsyncs.
void BM_StoreFlush(benchmark::State& state) {
  test::TempDir dir;
  FileUtils::instance().setWritablePath(dir.path());
  UserDefault::destroyInstance();
  auto* store = UserDefault::getInstance();
  store->setBoolForKey("IsLocalAppLanguage", true);
  store->setIntegerForKey("MyMultiLanguageID", 19);
  store->setBoolForKey("isAdColonyAdAvailable", false);
  for (auto _ : state) benchmark::DoNotOptimize(store->flush());
  UserDefault::destroyInstance();
}
BENCHMARK(BM_StoreFlush)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexel
