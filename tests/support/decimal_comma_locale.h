#pragma once
// Switches this test process to a locale that writes "0,5" for one half (as setlocale(LC_ALL, "")
// does under LC_ALL=de_DE.UTF-8, which an embedded JVM calls), and back to "C" at the end.
// Skips the test with a clear message when no such locale is installed (scripts/setup makes
// de_DE.UTF-8).

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace vexel::test {

class DecimalCommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
      if (std::setlocale(LC_ALL, name) && std::string(std::localeconv()->decimal_point) == ",") {
        name_ = name;
        break;
      }
      std::setlocale(LC_ALL, "C");
    }
    if (name_.empty())
      GTEST_SKIP() << "no decimal-comma locale is installed (make one with: localedef -i de_DE -f UTF-8 "
                      "de_DE.UTF-8)";
    // The C library itself now writes commas: what the code under test must not do.
    char half[16];
    std::snprintf(half, sizeof half, "%.1f", 0.5);
    ASSERT_STREQ(half, "0,5") << "locale " << name_;
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }

  std::string name_;
};

}  // namespace vexel::test
