// The player against the engine demo: coordinates reach the scene in design units whatever
// the surface, time moves only through commands, the host events reach the application, the
// monkey repeats itself for a seed, the stats line reads the engine, and shots go through
// the frame source and writer with names a script cannot abuse.

#include "host/velmora/player.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "engine/audio/audio_engine.h"
#include "engine/base/random.h"
#include "engine/director/director.h"
#include "engine/render/renderer.h"
#include "engine/scene/sprite.h"
#include "host/velmora/demo.h"
#include "host/velmora/monkey.h"
#include "host/velmora/progress.h"
#include "host/velmora/stats.h"
#include "tests/host/script_text.h"
#include "tests/support/captured_stream.h"
#include "tests/support/harness.h"

namespace velmora {
namespace {

using vexel::Director;
using vexel::test::Harness;

using velmora::test_scripts::script;

// The trace with the resident-memory figure (the one value that differs between runs) removed.
std::vector<std::string> stableTrace(const Harness& h) {
  std::vector<std::string> out;
  static const std::regex rss(" rss-kb=[0-9]+");
  for (const auto& l : h.trace()) out.push_back(std::regex_replace(l, rss, " rss-kb=*"));
  return out;
}

struct DemoRun {
  explicit DemoRun(int w = 768, int h = 1024) : harness(float(w), float(h)), player(host, w, h, "shots") {
    // `stats` asks the audio engine; no sound device is wanted here.
    vexel::AudioEngine::useDevice(nullptr);
    host.start(w, h);
    player.frame();
  }
  Harness harness;
  DemoHost host;
  Player player;
};

TEST(DesignToView, ConvertsIntoTheSurfacesPixels) {
  struct Case {
    int w, h;
    float x, y, vx, vy;
  };
  const Case cases[] = {
      {768, 1024, 0, 0, 0, 1024},
      {768, 1024, 384, 512, 384, 512},
      {768, 1024, 768, 1024, 768, 0},
      {1080, 1920, 384, 200, 540, 1545},
      {1080, 1920, 0, 1024, 0, 0},
      {1080, 1920, 768, 0, 1080, 1920},
      {320, 480, 100, 100, 41.666668f, 433.125f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " (" << c.x << ", " << c.y << ")");
    const vexel::Vec2 v = designToView(c.x, c.y, c.w, c.h);
    EXPECT_FLOAT_EQ(v.x, c.vx);
    EXPECT_FLOAT_EQ(v.y, c.vy);
  }
}

TEST(Player, TouchesArriveInDesignUnitsOnATallSurface) {
  for (auto [w, h] : {std::pair{768, 1024}, std::pair{1080, 1920}, std::pair{600, 800}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    DemoRun run(w, h);
    run.harness.clearTrace();
    // The demo's button sits at (384, 200), 220 x 80: a tap on it presses it, one just outside
    // does not, and a drag is seen by the layer at its design end points.
    run.player.run(script("tap 384 200\nwait 0.1\ntap 384 245\ndrag 150 400 600 450 0.5\n"));
    ASSERT_NE(runningDemo(), nullptr);
    EXPECT_EQ(runningDemo()->presses(), 1);
    EXPECT_TRUE(run.harness.traced("log \"demo button pressed 1\""));
    EXPECT_TRUE(run.harness.traced("log \"demo touch began (384, 245)\""));
    EXPECT_TRUE(run.harness.traced("log \"demo touch began (150, 400)\""));
    EXPECT_TRUE(run.harness.traced("log \"demo touch ended (600, 450)\""));
  }
}

TEST(Player, TimeMovesOnlyThroughCommandsAndStopsInTheBackground) {
  DemoRun run;
  Director* d = Director::getInstance();
  const uint64_t start = d->getFrameCount();
  run.player.run(script("wait 0.5\nback\nbanner 89\nstats\nshot x.png\n"));
  EXPECT_EQ(d->getFrameCount() - start, 30u);
  run.player.run(script("tap 1 1\n"));
  EXPECT_EQ(d->getFrameCount() - start, 31u);
  run.player.run(script("drag 1 1 100 100 0.25\n"));
  EXPECT_EQ(d->getFrameCount() - start, 46u);

  run.player.run(script("background\nwait 2\n"));
  EXPECT_FALSE(d->isAnimating());
  EXPECT_EQ(d->getFrameCount() - start, 46u);  // the app is paused: no frames
  run.player.run(script("foreground\nwait 0.1\n"));
  EXPECT_TRUE(d->isAnimating());
  EXPECT_EQ(d->getFrameCount() - start, 52u);
  EXPECT_TRUE(run.harness.traced("log \"demo background\""));
  EXPECT_TRUE(run.harness.traced("log \"demo foreground\""));
  EXPECT_TRUE(run.harness.traced("log \"demo back key\""));
}

TEST(Player, DragMovesOncePerFrameAlongTheLine) {
  DemoRun run;
  struct Recorder : vexel::Layer {
    std::vector<vexel::Vec2> seen;
    void onTouchesMoved(const vexel::TouchList& t, vexel::Event*) override { seen.push_back(t[0]->getLocation()); }
  };
  auto* rec = new Recorder();
  rec->init();
  rec->autorelease();
  rec->setTouchEnabled(true);
  Director::getInstance()->getRunningScene()->addChild(rec);
  run.player.run(script("drag 0 0 100 50 0.0667\n"));  // 4 frames
  ASSERT_EQ(rec->seen.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(rec->seen[i].x, 25.0f * (i + 1), 0.01f);
    EXPECT_NEAR(rec->seen[i].y, 12.5f * (i + 1), 0.01f);
  }
}

// Records every touch a layer receives with the frame it arrived in.
struct TouchRecorder : vexel::Layer {
  struct Seen {
    char phase;
    int id;
    vexel::Vec2 at;
    uint64_t frame;
  };
  std::vector<Seen> seen;
  void record(char phase, const vexel::TouchList& t) {
    for (const vexel::Touch* touch : t)
      seen.push_back({phase, touch->getID(), touch->getLocation(), Director::getInstance()->getFrameCount()});
  }
  void onTouchesBegan(const vexel::TouchList& t, vexel::Event*) override { record('b', t); }
  void onTouchesMoved(const vexel::TouchList& t, vexel::Event*) override { record('m', t); }
  void onTouchesEnded(const vexel::TouchList& t, vexel::Event*) override { record('e', t); }
  static TouchRecorder* addToRunningScene() {
    auto* rec = new TouchRecorder();
    rec->init();
    rec->autorelease();
    rec->setTouchEnabled(true);
    Director::getInstance()->getRunningScene()->addChild(rec);
    return rec;
  }
};

TEST(Player, FingersWithoutAWaitBetweenThemChangeInTheSameFrame) {
  DemoRun run;
  auto* rec = TouchRecorder::addToRunningScene();
  const uint64_t start = Director::getInstance()->getFrameCount();
  run.player.run(script("down 10 20 0\ndown 30 40 1\nmove 35 45 1\nup 35 45 1\nwait 0.05\nup 12 22\n"));
  struct Want {
    char phase;
    int id;
    float x, y;
    uint64_t frame;
  };
  const Want want[] = {
      {'b', 0, 10, 20, 0}, {'b', 1, 30, 40, 0}, {'m', 1, 35, 45, 0}, {'e', 1, 35, 45, 0}, {'e', 0, 12, 22, 3},
  };
  ASSERT_EQ(rec->seen.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rec->seen[i].phase, want[i].phase);
    EXPECT_EQ(rec->seen[i].id, want[i].id);
    EXPECT_NEAR(rec->seen[i].at.x, want[i].x, 0.01f);
    EXPECT_NEAR(rec->seen[i].at.y, want[i].y, 0.01f);
    EXPECT_EQ(rec->seen[i].frame - start, want[i].frame);
  }
}

TEST(Player, ADragOfOneFingerLeavesAnotherWhereItIs) {
  DemoRun run;
  auto* rec = TouchRecorder::addToRunningScene();
  run.player.run(script("down 10 20 3\ndrag 100 100 160 130 0.05 4\nup 10 20 3\n"));  // 3 frames of drag
  ASSERT_EQ(rec->seen.size(), 7u);
  EXPECT_EQ(rec->seen[0].phase, 'b');
  EXPECT_EQ(rec->seen[0].id, 3);
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rec->seen[i].id, 4) << "only the dragged finger moves";
    EXPECT_EQ(rec->seen[i].phase, i == 1 ? 'b' : i == 5 ? 'e' : 'm');
  }
  EXPECT_NEAR(rec->seen[4].at.x, 160, 0.01f);
  EXPECT_EQ(rec->seen[6].phase, 'e');
  EXPECT_EQ(rec->seen[6].id, 3);
  EXPECT_NEAR(rec->seen[6].at.x, 10, 0.01f);
  EXPECT_EQ(rec->seen[6].frame, rec->seen[5].frame);
}

TEST(Stats, LineFormatAndLiveFigures) {
  Stats s{12, 3, 4096, 1, 2, 5000};
  EXPECT_EQ(formatStats(s), "nodes=12 textures=3 texture-bytes=4096 effects=1 requests=2 rss-kb=5000");

  DemoRun run;
  const Stats before = collectStats();
  EXPECT_GT(before.nodes, 0u);
  EXPECT_GT(before.textures, 0u);
  EXPECT_GT(before.rssKb, 1000u);
  // The demo's tap makes a burst of eight sprites that live for 0.6 s.
  run.player.run(script("tap 384 200\n"));
  EXPECT_GE(collectStats().nodes, before.nodes + 8);
  run.player.run(script("wait 1\n"));
  EXPECT_EQ(collectStats().nodes, before.nodes);

  run.harness.clearTrace();
  run.player.run(script("stats\n"));
  const auto events = run.harness.events();
  ASSERT_EQ(events.size(), 1u);
  static const std::regex line(
      "stats nodes=[0-9]+ textures=[0-9]+ texture-bytes=[0-9]+ effects=[0-9]+ requests=[0-9]+ rss-kb=[0-9]+");
  EXPECT_TRUE(std::regex_match(events[0], line)) << events[0];
  EXPECT_NE(events[0].find("nodes=" + std::to_string(before.nodes) + " "), std::string::npos);
}

TEST(Monkey, SameSeedSameEventsDifferentSeedDifferent) {
  const auto a = monkeyCommands(7, 200), b = monkeyCommands(7, 200), c = monkeyCommands(8, 200);
  auto text = [](const std::vector<Command>& v) {
    std::string s;
    for (const auto& cmd : v) s += formatCommand(cmd) + "\n";
    return s;
  };
  EXPECT_EQ(text(a), text(b));
  EXPECT_NE(text(a), text(c));
  // Every kind of event shows up, every background is followed by a foreground, and every
  // generated command is one a script could hold.
  std::map<Command::Kind, int> kinds;
  int depth = 0;
  for (const auto& cmd : a) {
    ++kinds[cmd.kind];
    if (cmd.kind == Command::Kind::Background) ++depth;
    if (cmd.kind == Command::Kind::Foreground) --depth;
    EXPECT_GE(depth, 0);
    EXPECT_LE(depth, 1);
    Command back;
    bool empty = false;
    std::string message;
    EXPECT_TRUE(parseLine(formatCommand(cmd), back, empty, message)) << formatCommand(cmd) << ": " << message;
  }
  EXPECT_EQ(depth, 0);
  // The second finger: held with a down, a drag of finger 1, released with an up at the same point.
  int secondFinger = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != Command::Kind::Drag || a[i].finger != 1) continue;
    ++secondFinger;
    ASSERT_TRUE(i > 0 && i + 1 < a.size());
    EXPECT_EQ(formatCommand(a[i - 1]).rfind("down ", 0), 0u);
    EXPECT_EQ(a[i + 1].kind, Command::Kind::Up);
    EXPECT_EQ(a[i + 1].finger, 0);
    EXPECT_EQ(a[i + 1].x1, a[i - 1].x1);
  }
  EXPECT_GT(secondFinger, 0);
  for (auto k : {Command::Kind::Tap, Command::Kind::Drag, Command::Kind::Back, Command::Kind::Background,
                 Command::Kind::Banner, Command::Kind::Wait})
    EXPECT_GT(kinds[k], 0) << int(k);
}

TEST(Monkey, PlaysTheSameRunForTheSameSeed) {
  auto play = [](uint64_t seed) {
    vexel::seedRandom(seed);
    DemoRun run;
    run.player.run(monkeyCommands(seed, 150));
    run.player.run(script("stats\n"));
    return stableTrace(run.harness);
  };
  const auto first = play(11), second = play(11), other = play(12);
  EXPECT_GT(first.size(), 50u);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);
}

using Captured = vexel::test::CapturedStream;

struct FakeFrames : FrameSource {
  int reads = 0, recreated = 0, after = 0, drawn = 0;
  bool readFrame(vexel::Image& out) override {
    ++reads;
    out.width = 2;
    out.height = 1;
    out.rgba = {1, 2, 3, 255, 4, 5, 6, 255};
    return true;
  }
  void afterFrame(bool drew) override {
    ++after;
    drawn += drew ? 1 : 0;
  }
  void recreateSurface() override { ++recreated; }
};

std::vector<std::string> g_written;
bool recordWriter(const std::string& path, const vexel::Image& image, std::string*) {
  g_written.push_back(path + " " + std::to_string(image.width) + "x" + std::to_string(image.height));
  return true;
}

TEST(Player, ShotsAndSurfaceLossGoThroughTheFrameSource) {
  DemoRun run;
  FakeFrames frames;
  run.player.setFrameSource(&frames);
  run.player.setPngWriter(&recordWriter);
  g_written.clear();
  run.player.run(script("wait 0.1\nshot one.png\nsurface-lost\nshot two.png\n"));
  EXPECT_EQ(frames.after, 6);
  EXPECT_EQ(frames.recreated, 1);
  EXPECT_EQ(g_written, (std::vector<std::string>{"shots/one.png 2x1", "shots/two.png 2x1"}));
  EXPECT_EQ(run.player.shotsWritten(), 2);
  EXPECT_TRUE(run.harness.traced("log \"demo surface recreated\""));

  // A command built in code with a path in it is refused as well, and nothing is written.
  Command evil;
  evil.kind = Command::Kind::Shot;
  evil.text = "../../etc/evil.png";
  run.player.execute(evil);
  EXPECT_EQ(g_written.size(), 2u);
  EXPECT_EQ(run.player.shotsFailed(), 1);
}

// A host whose engine is not this program's director (a library a Java host loaded): it
// counts its own frames, draws when asked to and keeps its own clock, while the director here
// stays idle.
struct ForeignEngineHost : HostSide {
  void start(int, int) override {}
  void surfaceLost() override {}
  void banner(const std::string&) override {}
  void adReady() override {}
  void adShown() override {}
  void shareDone() override {}
  bool frame(bool drawScene) override {
    ++frames;
    drew = drawScene;
    drawnFrames += drawScene ? 1 : 0;
    return drawScene;
  }
  bool lastFrameDrewScene() override { return drew; }
  uint64_t framesRun() override { return uint64_t(frames); }
  bool drawNow() override { return drew = true; }
  double gameTime() override { return frames / 60.0; }
  void touchesBegin(const Touches&) override {}
  void touchesMove(const Touches&) override {}
  void touchesEnd(const Touches&) override {}
  void backKey() override {}
  void traceStats() override {}
  int frames = 0, drawnFrames = 0;
  bool drew = false;
};

TEST(Player, EveryFrameTheHostDrewIsPresentedWhateverEngineDrewIt) {
  Harness harness(768, 1024);
  const uint64_t idleFrames = Director::getInstance()->getFrameCount();
  for (bool everyFrame : {true, false}) {
    SCOPED_TRACE(everyFrame ? "every frame drawn" : "only frames a shot reads");
    ForeignEngineHost host;
    Player player(host, 768, 1024, "shots");
    FakeFrames frames;
    player.setFrameSource(&frames);
    player.setPngWriter(&recordWriter);
    player.setDrawOnlyWhenRead(!everyFrame);
    Captured err;
    Progress progress(err.file, false, [] { return 0.0; });
    player.setProgress(&progress);
    player.run(script("wait 1\nshot a.png\ntap 100 100\nwait 0.5\nshot b.png\n"));
    EXPECT_EQ(host.frames, 60 + 1 + 30);
    EXPECT_EQ(frames.after, host.frames) << "one call after every frame";
    EXPECT_EQ(frames.drawn, host.drawnFrames) << "each frame the host drew is presented, and only those";
    EXPECT_EQ(host.drawnFrames, everyFrame ? host.frames : 2);
    // The summary counts the host's game time, not the idle director's.
    EXPECT_NE(err.text().find("played 1.517 game s"), std::string::npos) << err.text();
  }
  EXPECT_EQ(Director::getInstance()->getFrameCount(), idleFrames) << "the director here never ran";
}

TEST(Player, ShotLookAheadFindsTheFrameAShotReads) {
  // Whether a shot reads the frame the command before the snippet ends with.
  struct Case {
    const char* after;
    bool animating;
    bool reads;
  };
  const Case cases[] = {
      {"shot a.png\n", true, true},
      {"stats\nback\nbanner 89\nup 1 1\nmove 2 2\ndown 3 3\nshot a.png\n", true, true},
      {"wait 0.1\nshot a.png\n", true, false},
      {"wait 0\nshot a.png\n", true, true},  // no frame in a zero wait
      {"tap 1 1\nshot a.png\n", true, false},
      {"drag 1 1 2 2 0.1\nshot a.png\n", true, false},
      {"drag 1 1 2 2 0\nshot a.png\n", true, true},
      {"background\nwait 1\nshot a.png\n", true, true},  // frames in the background draw nothing
      {"background\nwait 1\nforeground\nshot a.png\n", true, true},
      {"background\nforeground\nwait 0.1\nshot a.png\n", true, false},
      {"wait 1\nshot a.png\n", false, true},  // still in the background
      {"foreground\nwait 1\nshot a.png\n", false, false},
      {"surface-lost\nshot a.png\n", true, false},  // the shot draws the restored scene itself
      {"stats\n", true, false},
      {"", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    EXPECT_EQ(Player::shotReadsFrameBefore(script(c.after), 0, c.animating), c.reads);
  }
}

// Counts the frames that draw the scene onto the surface.
struct CountingRenderer : vexel::Renderer {
  int frames = 0, skipped = 0;
  void drawQuad(vexel::Texture2D*, const vexel::BlendFunc&, const vexel::Quad&) override {}
  void beginFrame() override { ++frames; }
  void skipFrame() override { ++skipped; }
};

TEST(Player, DrawsOnlyTheFramesShotsReadWhenAsked) {
  const std::string text =
      "wait 0.5\nshot a.png\ntap 1 1\nstats\nshot b.png\nwait 0.2\nbackground\nwait 1\nshot c.png\n"
      "foreground\nwait 0.1\nsurface-lost\nshot d.png\n";
  struct Case {
    bool onlyWhenRead;
    int drawn;
  };
  // Every frame: 30 + 1 + 12 + 6 (none in the background), plus the scene drawn again for the
  // shot after the surface loss. Only when read: the last frame of the first wait, the tap's
  // frame, the last frame before the background (shot c reads it) and the restored scene.
  for (const Case& c : {Case{false, 50}, Case{true, 4}}) {
    SCOPED_TRACE(c.onlyWhenRead);
    DemoRun run;
    CountingRenderer renderer;
    Director::getInstance()->setRenderer(&renderer);
    FakeFrames frames;
    run.player.setFrameSource(&frames);
    run.player.setPngWriter(&recordWriter);
    run.player.setDrawOnlyWhenRead(c.onlyWhenRead);
    g_written.clear();
    run.player.run(script(text));
    EXPECT_EQ(renderer.frames, c.drawn);
    EXPECT_EQ(renderer.skipped, c.onlyWhenRead ? 49 - 3 : 0);
    EXPECT_EQ(run.player.shotsWritten(), 4);
    // Commands run one by one (not through run()) draw every frame.
    renderer.frames = 0;
    run.player.execute(script("wait 0.1\n")[0]);
    EXPECT_EQ(renderer.frames, 6);
    Director::getInstance()->setRenderer(nullptr);
  }
}

TEST(Player, BannerSqueezesTheDemoKeepingTheChosenEdge) {
  DemoRun run;
  run.player.run(script("banner 89\nwait 0.5\n"));
  ASSERT_NE(runningDemo(), nullptr);
  EXPECT_FLOAT_EQ(runningDemo()->getScaleY(), 0.9f);
  EXPECT_FLOAT_EQ(runningDemo()->getAnchorPoint().y, 1.0f);
  run.player.run(script("banner -91\nwait 0.5\n"));
  EXPECT_FLOAT_EQ(runningDemo()->getScaleY(), 0.9f);
  EXPECT_FLOAT_EQ(runningDemo()->getAnchorPoint().y, 0.0f);
  run.player.run(script("banner \"\"\nwait 0.5\n"));
  EXPECT_FLOAT_EQ(runningDemo()->getScaleY(), 0.01f);
}

}  // namespace
}  // namespace velmora
