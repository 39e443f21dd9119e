/*
 * Sends four message boxes and compares the captured trace with what an installed handler
 * receives.
 */
#include "engine/platform/message_box.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"

namespace vexel {
namespace {

TEST(MessageBox, TracesTitleThenTextAndCallsTheHandler) {
  Trace::instance().clearCaptured();
  Trace::instance().setCapture(true);
  std::vector<std::pair<std::string, std::string>> shown;
  // The handler takes the title first, while messageBox takes the text first.
  setMessageBoxHandler([&](const std::string& title, const std::string& text) { shown.emplace_back(title, text); });
  messageBox("AdColony ad Available", "AdColony ad Available");
  messageBox("line\nwith \"quotes\"", "Title");
  messageBox(nullptr, nullptr);
  // The handler holds `shown` by reference, so it must not outlive this test. The fourth box is
  // still traced: 4 lines, 3 pairs.
  setMessageBoxHandler(nullptr);
  messageBox("after", "no handler");
  auto lines = Trace::instance().captured();
  Trace::instance().setCapture(false);
  ASSERT_EQ(lines.size(), 4u);
  // Skips each line's prefix up to its first space.
  EXPECT_EQ(lines[0].substr(lines[0].find(' ') + 1), "msgbox \"AdColony ad Available\" \"AdColony ad Available\"");
  EXPECT_EQ(lines[1].substr(lines[1].find(' ') + 1), "msgbox \"Title\" \"line\\nwith \\\"quotes\\\"\"");
  EXPECT_EQ(lines[2].substr(lines[2].find(' ') + 1), "msgbox \"\" \"\"");
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1].first, "Title");
  // The handler gets the raw newline and quotes that the trace escapes.
  EXPECT_EQ(shown[1].second, "line\nwith \"quotes\"");
}

}  // namespace
}  // namespace vexel
