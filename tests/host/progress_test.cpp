// The progress printer with a fake wall clock: the live line only on a terminal and at most
// four times a second, the estimate of what is left, and the summary line at the end whatever
// stderr is. The player hooks are checked by counting the frames it reports.

#include "host/velmora/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "host/velmora/demo.h"
#include "host/velmora/player.h"
#include "tests/host/script_text.h"
#include "tests/support/captured_stream.h"
#include "tests/support/harness.h"

namespace velmora {
namespace {

using velmora::test_scripts::script;

using Captured = vexel::test::CapturedStream;

TEST(Progress, FramesOfCountsWhatAdvancesTheClock) {
  struct Case {
    const char* text;
    int64_t frames;
  };
  const Case cases[] = {
      {"wait 1\n", 60},
      {"tap 1 2\nwait 0.5\n", 31},
      {"drag 1 2 3 4 0.25 1\n", 15},
      {"down 1 2\nmove 3 4 1\nup 5 6\nback\nshot a.png\nstats\nbanner x\n", 0},
      {"wait 0.008\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Progress::framesOf(script(c.text)), c.frames);
  }
}

TEST(Progress, NotATerminalOnlyTheSummary) {
  Captured err;
  double wall = 100;
  Progress p(err.file, false, [&] { return wall; });
  const auto commands = script("wait 1\nshot a.png\n");
  p.start(commands);
  for (int i = 0; i < 60; ++i) {
    p.command(0, commands[0]);
    wall += 0.05;
    p.frame((i + 1) / 60.0);
  }
  EXPECT_EQ(err.text(), "");
  p.finish(1.0, 1);
  EXPECT_EQ(err.text(), "velmora: played 1.000 game s in 3.0 wall s: 60 frames, 1 picture\n");
}

TEST(Progress, OnATerminalOneLineRewrittenAFewTimesASecond) {
  Captured err;
  double wall = 0;
  Progress p(err.file, true, [&] { return wall; });
  const auto commands = script("# two waits\nwait 5\nwait 5\n");
  p.start(commands);
  // 600 frames at 100 frames a wall second: 6 s of wall time, so at most 6 / 0.25 + 1 redraws.
  for (int i = 0; i < 600; ++i) {
    if (i == 0 || i == 300) p.command(i / 300, commands[i / 300]);
    wall += 0.01;
    p.frame((i + 1) / 60.0);
  }
  const std::string live = err.text();
  const auto redraws = std::count(live.begin(), live.end(), '\r');
  EXPECT_GE(redraws, 20);
  EXPECT_LE(redraws, 25);
  EXPECT_EQ(live.find('\n'), std::string::npos) << "the live line never ends a line";
  EXPECT_EQ(live.rfind("\rvelmora: game ", 0), 0u);
  EXPECT_NE(live.find("line 3 wait 5"), std::string::npos) << live.substr(live.size() - 200);

  // Half way through, after 3 s of wall time: about 3 s left.
  EXPECT_EQ(p.framesPlayed(), 600);
  Progress half(err.file, true, [&] { return 10.0; });
  half.start(commands);
  half.command(1, commands[1]);
  for (int i = 0; i < 300; ++i) half.frame(5.0);
  EXPECT_EQ(half.statusLine(13.0), "velmora: game 5.0 s, wall 3.0 s, line 3 wait 5, about 3.0 s left");
  EXPECT_EQ(half.statusLine(10.0 + 150), "velmora: game 5.0 s, wall 2 min 30 s, line 3 wait 5, about 2 min 30 s left");

  // The end clears the live line and prints the summary on a line of its own.
  p.finish(10.0, 0);
  const std::string all = err.text();
  const std::string tail = all.substr(live.size());
  EXPECT_NE(tail.find("\r"), std::string::npos);
  EXPECT_EQ(tail.substr(tail.rfind('\r') + 1), "velmora: played 10.000 game s in 6.0 wall s: 600 frames, 0 pictures\n");
}

TEST(Progress, LongCommandsAndMonkeyEventsFitOneLine) {
  Captured err;
  Progress p(err.file, true, [] { return 0.0; });
  std::vector<Command> commands(1);
  commands[0].kind = Command::Kind::Banner;
  commands[0].text = std::string(500, 'b') + "\x1b[2J";
  commands[0].line = 0;  // a generated (monkey) command has no line
  p.start(commands);
  p.command(0, commands[0]);
  const std::string s = p.statusLine(0);
  EXPECT_LE(s.size(), 79u);
  EXPECT_NE(s.find("event 1 banner"), std::string::npos) << s;
  for (unsigned char c : s) EXPECT_GE(c, 0x20);
}

TEST(Progress, ThePlayerReportsEveryFrameItPlays) {
  vexel::test::Harness harness(768, 1024);
  DemoHost host;
  Player player(host, 768, 1024, "shots");
  host.start(768, 1024);
  Captured err;
  Progress p(err.file, false, [] { return 0.0; });
  player.setProgress(&p);
  player.run(script("wait 0.5\ntap 10 10\ndrag 1 1 5 5 0.1\nback\n"));
  EXPECT_EQ(p.framesPlayed(), 30 + 1 + 6);
  EXPECT_NE(err.text().find(": 37 frames, 0 pictures\n"), std::string::npos) << err.text();
}

}  // namespace
}  // namespace velmora
