// The log sink of the platform seam: what log() and warn() hand it, what stays in the trace,
// the stderr default's exact bytes, and lines from several threads.

#include "engine/platform/log_sink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "engine/base/log.h"
#include "engine/platform/message_box.h"
#include "tests/support/log_sink.h"
#include "tests/support/temp_dir.h"

namespace vexel::test {
namespace {

using platform::LogLevel;

// Sends lines through log, warn and messageBox and compares what reaches the installed sink with
// what the trace keeps. The trace and the current sink are shared by the whole process, so SetUp
// empties the trace and sets its time to 0, TearDown puts the verbose flag back, and tests that
// install a sink by hand restore the earlier one themselves.
class LogSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Trace::instance().setCapture(true);
    Trace::instance().clearCaptured();
    Trace::instance().setTime(0);
    verbose_ = Trace::instance().verbose();
  }
  void TearDown() override {
    Trace::instance().setVerbose(verbose_);
    Trace::instance().setCapture(false);
    Trace::instance().clearCaptured();
  }
  bool verbose_ = false;
};

TEST_F(LogSinkTest, WarningsAndVerboseLogLinesReachTheSinkWhileTheTraceKeepsItsLogEvents) {
  CapturingLogSink::Scope capture;
  Trace::instance().setVerbose(false);
  // With verbose off this line goes to the trace but not to the sink, which is why "quiet 1" is
  // expected in only one of the two.
  log("quiet %d", 1);
  Trace::instance().setVerbose(true);
  log("loud %s", "line");
  warn("bad value %d", 2);
  messageBox("Body", "Title");

  EXPECT_EQ(capture.sink->texts(LogLevel::Debug), std::vector<std::string>{"loud line"});
  EXPECT_EQ(capture.sink->texts(LogLevel::Warning),
            (std::vector<std::string>{"bad value 2", "message box \"Title\": \"Body\""}));
  // The trace records every log line, verbose or not, and no warning.
  EXPECT_EQ(Trace::instance().captured(), (std::vector<std::string>{"0.000 log \"quiet 1\"", "0.000 log \"loud line\"",
                                                                    "0.000 msgbox \"Title\" \"Body\""}));
  // The message box reaches the sink at warning level, yet it is not counted among the trace's
  // warnings.
  EXPECT_EQ(Trace::instance().capturedWarnings(), std::vector<std::string>{"bad value 2"});
}

TEST_F(LogSinkTest, InstallingReturnsThePreviousSinkAndNullRestoresStderr) {
  auto mine = std::make_shared<CapturingLogSink>();
  // The earlier sink is kept so that it can be put back before the test ends.
  const auto before = platform::setLogSink(mine);
  EXPECT_EQ(platform::logSink(), mine);
  EXPECT_EQ(platform::setLogSink(nullptr), mine);
  EXPECT_EQ(platform::logSink(), platform::stderrLogSink());
  platform::setLogSink(before);
  // mine is still alive here through the local pointer, so an empty list shows that it was
  // disconnected, not merely destroyed.
  warn("after the sink was removed");
  EXPECT_TRUE(mine->lines().empty());
}

TEST_F(LogSinkTest, TheStderrSinkWritesTheLinesAsTheDesktopAlwaysHas) {
  TempDir dir("velmora-log-sink");
  const auto previous = platform::setLogSink(nullptr);
  // Empties the buffer before descriptor 2 is redirected; otherwise older output could end up in
  // the file.
  std::fflush(stderr);
  const int saved = ::dup(2);
  {
    FILE* f = std::fopen(dir.file("err.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    ::dup2(::fileno(f), 2);
    // Closing f leaves the file open, because descriptor 2 now refers to it as well.
    std::fclose(f);
  }
  Trace::instance().setVerbose(true);
  warn("w %d", 7);
  log("hello %s", "there");
  // Must come before descriptor 2 is restored, or text still buffered would go to the real stderr
  // and be absent from the file.
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  platform::setLogSink(previous);
  std::ifstream in(dir.file("err.txt"));
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "vexel: w 7\nhello there\n");
}

TEST_F(LogSinkTest, LinesFromManyThreadsArriveWholeAndOnce) {
  CapturingLogSink::Scope capture;
  constexpr int kThreads = 8, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) warn("thread %d line %d", t, i);
    });
  // All threads must finish before the lines are read, or the count could fall short of 8 * 200 =
  // 1600.
  for (auto& th : threads) th.join();
  const auto lines = capture.sink->texts(LogLevel::Warning);
  ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
  // The count alone would miss one line lost and another doubled. As each thread and line pair
  // gives a different text, a set of the same size rules that out.
  std::set<std::string> unique(lines.begin(), lines.end());
  EXPECT_EQ(unique.size(), lines.size());
  EXPECT_EQ(unique.count("thread 7 line 199"), 1u);
}

}  // namespace
}  // namespace vexel::test
