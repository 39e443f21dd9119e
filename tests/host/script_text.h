#pragma once
// The commands of a script written inline in a test; a script that does not parse fails the
// test with the parser's message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/velmora/script.h"

namespace velmora::test_scripts {

inline std::vector<Command> script(const std::string& text) {
  std::vector<Command> out;
  ScriptError e;
  EXPECT_TRUE(parseScript(text, "test", out, e)) << e.describe();
  return out;
}

}  // namespace velmora::test_scripts
