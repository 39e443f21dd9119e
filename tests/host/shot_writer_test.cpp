// Shots written on the writer's thread: the same bytes as a shot written before the next
// command, reported in the same order with the same messages, never more pictures in memory
// than the bound, and nothing still being written once run() or the writer is done.

#include "host/velmora/shot_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "engine/audio/audio_engine.h"
#include "engine/render/image_io.h"
#include "host/velmora/demo.h"
#include "host/velmora/player.h"
#include "tests/host/script_text.h"
#include "tests/support/harness.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using velmora::test_scripts::script;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The picture of the n-th read, as readFrame() gives it: rows top first, opaque, busy enough
// for the encoder to split into strips, and different for every read so that a mix-up shows.
vexel::Image pictureOfRead(int n, int w, int h) {
  vexel::Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(size_t(w) * size_t(h) * 4);
  uint32_t state = 977u * uint32_t(n + 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = uint8_t(x / 3 + n * 40 + (state >> 29));
      p[1] = uint8_t(y / 4);
      p[2] = uint8_t((x ^ y) & 0xf0);
      p[3] = 255;
    }
  return img;
}

// A surface that gives the n-th picture: readFrame() finished, readRawFrame() as GL reads it
// (rows bottom first, the alpha the blending left), made whole by finishReadBack.
struct PictureFrames : FrameSource {
  int w = 768, h = 1024;
  int reads = 0;
  bool readFrame(vexel::Image& out) override {
    out = pictureOfRead(reads++, w, h);
    return true;
  }
  bool readRawFrame(vexel::Image& out) override {
    const vexel::Image top = pictureOfRead(reads++, w, h);
    out.width = w;
    out.height = h;
    out.rgba.resize(top.rgba.size());
    const size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(&out.rgba[size_t(h - 1 - y) * row], &top.rgba[size_t(y) * row], row);
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = uint8_t(i * 7);
    return true;
  }
  FrameFinisher rawFrameFinisher() const override { return &finishReadBack; }
};

struct DemoRun {
  explicit DemoRun(const std::string& shots) : harness(768, 1024), player(host, 768, 1024, shots) {
    vexel::AudioEngine::useDevice(nullptr);
    host.start(768, 1024);
    player.frame();
  }
  vexel::test::Harness harness;
  DemoHost host;
  Player player;
};

TEST(BackgroundShots, AreTheBytesOfShotsWrittenBeforeTheNextCommand) {
  const std::string text = "wait 0.1\nshot a.png\nwait 0.05\nshot b.png\nshot c.png\ntap 10 10\nshot d.png\n";
  const std::vector<std::string> names = {"a.png", "b.png", "c.png", "d.png"};
  vexel::test::TempDir sync("shots-sync"), background("shots-background");
  for (bool inBackground : {false, true}) {
    SCOPED_TRACE(inBackground ? "in the background" : "before the next command");
    const std::string dir = inBackground ? background.path() : sync.path();
    DemoRun run(dir);
    PictureFrames frames;
    run.player.setFrameSource(&frames);
    run.player.setPngWriter(&writePng);
    run.player.setWriteShotsInBackground(inBackground);
    run.player.run(script(text));
    // Every picture is on disk and counted when run() returns.
    EXPECT_EQ(run.player.shotsWritten(), 4);
    EXPECT_EQ(run.player.shotsFailed(), 0);
    std::vector<std::string> files;
    for (const auto& n : names) files.push_back(dir + "/" + n);
    EXPECT_EQ(run.player.shotFiles(), files);
    for (size_t i = 0; i < names.size(); ++i) {
      // The i-th picture read, encoded here on this thread.
      std::vector<uint8_t> expected;
      ASSERT_TRUE(vexel::encodePNG(pictureOfRead(int(i), 768, 1024), expected));
      const std::string got = readAll(files[i]);
      EXPECT_TRUE(got == std::string(expected.begin(), expected.end()))
          << names[i] << ": " << got.size() << " bytes, a synchronous encode gives " << expected.size();
    }
  }
}

// Writes, except for names with "bad" in them; remembers the order and the most pictures
// pending at once. Waits at the gate while it is closed.
struct GatedWriter {
  static inline std::mutex mutex;
  static inline std::vector<std::string> written;
  static inline std::atomic<bool> open{true};
  static inline std::atomic<int> mostPending{0};
  static inline ShotWriter* writer = nullptr;
  static bool write(const std::string& path, const vexel::Image&, std::string* why) {
    while (!open.load()) std::this_thread::yield();
    if (writer) mostPending = std::max(mostPending.load(), writer->pending());
    std::lock_guard<std::mutex> lock(mutex);
    written.push_back(path);
    if (path.find("bad") != std::string::npos) {
      *why = "refused";
      return false;
    }
    return true;
  }
  static void reset() {
    written.clear();
    open = true;
    mostPending = 0;
    writer = nullptr;
  }
};

vexel::Image smallPicture() {
  vexel::Image img;
  img.width = 2;
  img.height = 2;
  img.rgba.assign(16, 9);
  return img;
}

TEST(ShotWriter, WritesInOrderWithinItsBoundAndWaitsForEveryPicture) {
  GatedWriter::reset();
  {
    ShotWriter writer(&GatedWriter::write, nullptr, 2);
    GatedWriter::writer = &writer;
    for (int i = 0; i < 6; ++i) writer.submit("p" + std::to_string(i), smallPicture());
    const std::vector<ShotWriter::Result> results = writer.collect(true);
    EXPECT_EQ(writer.pending(), 0);
    ASSERT_EQ(results.size(), 6u) << "collect(true) returns once every picture is written";
    for (int i = 0; i < 6; ++i) EXPECT_EQ(results[size_t(i)].path, "p" + std::to_string(i));
    EXPECT_LE(GatedWriter::mostPending.load(), 2) << "never more pictures held than the bound";
    EXPECT_FALSE(writer.spare().rgba.empty()) << "a written picture's buffer is kept for the next read";
  }
  GatedWriter::reset();
  {
    ShotWriter writer(&GatedWriter::write, nullptr, 4);
    GatedWriter::open = false;
    for (int i = 0; i < 3; ++i) writer.submit("q" + std::to_string(i), smallPicture());
    EXPECT_EQ(writer.pending(), 3) << "none can finish while the gate is closed";
    EXPECT_TRUE(writer.collect(false).empty());
    GatedWriter::open = true;
    // The writer goes with pictures still pending: it waits for them.
  }
  EXPECT_EQ(GatedWriter::written, (std::vector<std::string>{"q0", "q1", "q2"}));
}

TEST(BackgroundShots, FailuresAreReportedInShotOrderBeforeRunReturns) {
  GatedWriter::reset();
  DemoRun run("shots");
  PictureFrames frames;
  frames.w = frames.h = 8;
  run.player.setFrameSource(&frames);
  run.player.setPngWriter(&GatedWriter::write);
  run.player.setWriteShotsInBackground(true);
  testing::internal::CaptureStderr();
  run.player.run(script("shot a.png\nshot bad1.png\nwait 0.05\nshot c.png\nshot bad2.png\nshot e.png\n"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.player.shotsWritten(), 3);
  EXPECT_EQ(run.player.shotsFailed(), 2);
  EXPECT_EQ(run.player.shotFiles(), (std::vector<std::string>{"shots/a.png", "shots/c.png", "shots/e.png"}));
  // The reason, then the runner's line, for each failed picture in turn.
  const char* lines[] = {"shot shots/bad1.png: refused", "velmora: could not write shots/bad1.png",
                         "shot shots/bad2.png: refused", "velmora: could not write shots/bad2.png"};
  size_t at = 0;
  for (const char* line : lines) {
    const size_t found = err.find(line, at);
    ASSERT_NE(found, std::string::npos) << "'" << line << "' in order in:\n" << err;
    at = found + 1;
  }
}

}  // namespace
}  // namespace velmora
