// Script numbers: the --verbose echo of a command replays exactly the same command (the same
// frames, the same points), and scripts and the runner's lines read and write "0.5" whatever
// the process locale.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "host/velmora/progress.h"
#include "host/velmora/script.h"
#include "tests/support/decimal_comma_locale.h"

namespace velmora {
namespace {

using K = Command::Kind;

Command parsed(const std::string& line) {
  Command c;
  bool empty = true;
  std::string message;
  EXPECT_TRUE(parseLine(line, c, empty, message)) << line << ": " << message;
  return c;
}

// Formatting then parsing gives the identical command: bit-equal numbers, so equal frames.
void expectReplaysExactly(const Command& c) {
  const std::string echo = formatCommand(c);
  SCOPED_TRACE(echo);
  const Command again = parsed(echo);
  EXPECT_EQ(again.kind, c.kind);
  EXPECT_EQ(again.finger, c.finger);
  EXPECT_EQ(again.x1, c.x1);
  EXPECT_EQ(again.y1, c.y1);
  EXPECT_EQ(again.x2, c.x2);
  EXPECT_EQ(again.y2, c.y2);
  EXPECT_EQ(again.seconds, c.seconds);
  EXPECT_EQ(framesFor(again.seconds), framesFor(c.seconds));
}

TEST(ScriptEcho, EchoedCommandsReplayTheSameFrames) {
  struct Case {
    const char* line;
    const char* echo;
    int frames;
  };
  const Case cases[] = {
      {"wait 1000.008333", "wait 1000.008333", 60000},  // "%.6g" made it 1000.01: 60,001 frames
      {"wait 0.016666", "wait 0.016666", 1},
      {"wait 3599.9999999", "wait 3599.9999999", 216000},
      {"tap 0.1 383.33334", "tap 0.1 383.33334", 0},
      {"drag 100.125 2 700.0001 1023.5 1.2345678 1", "drag 100.125 2 700.0001 1023.5 1.2345678 1", 74},
      {"move 12345.678 -0.5 3", "move 12345.678 -0.5 3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Command cmd = parsed(c.line);
    EXPECT_EQ(formatCommand(cmd), c.echo);
    EXPECT_EQ(framesFor(cmd.seconds), c.frames);
    expectReplaysExactly(cmd);
  }
}

TEST(ScriptEcho, AnyNumbersReplayExactly) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> coord(-2000, 2000), seconds(0, kMaxCommandSeconds);
  for (int i = 0; i < 5000; ++i) {
    Command c;
    c.kind = i % 2 ? K::Drag : K::Wait;
    c.seconds = i % 3 ? seconds(rng) : std::round(seconds(rng) * 1e6) / 1e6;
    if (c.kind == K::Drag) {
      c.x1 = float(coord(rng));
      c.y1 = float(coord(rng));
      c.x2 = float(coord(rng));
      c.y2 = float(coord(rng) / 1000);
      c.finger = i % 4;
    }
    expectReplaysExactly(c);
  }
}

class HostLocale : public vexel::test::DecimalCommaLocale {};

TEST_F(HostLocale, ScriptsAndRunnerLinesUseAPoint) {
  std::vector<Command> commands;
  ScriptError e;
  ASSERT_TRUE(parseScript("wait 0.5\ndrag 1.5 2 3 4 0.25\n", "test", commands, e)) << e.describe();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].seconds, 0.5);
  EXPECT_EQ(commands[1].x1, 1.5f);
  EXPECT_EQ(formatCommand(commands[1]), "drag 1.5 2 3 4 0.25");
  EXPECT_FALSE(parseScript("wait 0,5\n", "test", commands, e)) << "a decimal comma is not a number";
  Progress p(nullptr, false, [] { return 0.0; });
  EXPECT_EQ(p.summaryLine(35.5333, 2.25, 1).rfind("velmora: played 35.533 game s in 2.2 wall s: ", 0), 0u)
      << p.summaryLine(35.5333, 2.25, 1);
}

}  // namespace
}  // namespace velmora
