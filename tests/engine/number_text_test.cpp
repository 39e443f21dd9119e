// Numbers as text (engine/base/number_text.h) in the "C" locale: what parses, what does not,
// and printing that gives printf's digits and reads back exactly.
#include "engine/base/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace vexel;

namespace {

// Checks number parsing with tables of accepted and refused text, and printing by comparison with
// snprintf and by reading the text back. The type of the output argument selects what parseNumber
// accepts: the same text may suit a double and be refused for an integer. The random inputs come
// from generators with fixed seeds, so a failing value turns up again on the next run.
TEST(NumberText, ParsesWholeDecimalTextOnly) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // The whole text has to be consumed: "1x" and "1,000" are refused, not read as 1.
  const Case cases[] = {
      {"0.6", true, 0.6},     {"-0.25", true, -0.25},
      {"+3", true, 3},        {"1e3", true, 1000},
      {"2.5E-1", true, 0.25}, {".5", true, 0.5},
      {"5.", true, 5},        {"1000.008333", true, 1000.008333},
      {"0,6", false, 0},  // a decimal comma is not a number anywhere
      {"1,000", false, 0},    {"", false, 0},
      {"+", false, 0},        {"-", false, 0},
      {"+-1", false, 0},      {"++1", false, 0},
      {" 1", false, 0},  // callers trim what their format allows
      {"1 ", false, 0},       {"1x", false, 0},
      {"0x10", false, 0},     {"1e999", false, 0},  // outside a double's range
      {"e5", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No accepted row has the value 42, so a parse that fails to store its result, or a refusal
    // that overwrites it, is noticed.
    double v = 42;
    EXPECT_EQ(parseNumber(c.text, v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : 42) << "a refused text leaves the value alone";
  }
  double v = 0;
  ASSERT_TRUE(parseNumber("inf", v));
  // isinf holds for both signs, so the sign needs its own check.
  EXPECT_TRUE(std::isinf(v) && v > 0);
  ASSERT_TRUE(parseNumber("-Infinity", v));
  EXPECT_TRUE(std::isinf(v) && v < 0);
  ASSERT_TRUE(parseNumber("nan", v));
  EXPECT_TRUE(std::isnan(v));
  float f = 0;
  ASSERT_TRUE(parseNumber("0.1", f));
  EXPECT_EQ(f, 0.1f);
  // 1e39 fits in a double but is above float's maximum of about 3.4e38, so the limit applied is
  // that of the target.
  EXPECT_FALSE(parseNumber("1e39", f)) << "outside a float's range";
}

TEST(NumberText, ParsesDecimalIntegers) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  };
  // "1.0" and "1e3" are refused although they stand for whole numbers, since only digits with an
  // optional sign count here. One past INT64_MAX is refused and does not wrap round to a negative
  // value.
  const Case cases[] = {
      {"54", true, 54},
      {"+7", true, 7},
      {"-2147483648", true, -2147483647 - 1},
      {"9223372036854775807", true, INT64_MAX},
      {"9223372036854775808", false, 0},
      {"1.0", false, 0},
      {"1e3", false, 0},
      {"0x1f", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"+-3", false, 0},
      {"1 000", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int64_t v = 42;
    EXPECT_EQ(parseNumber(c.text, v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : 42);
  }
  int i = 0;
  EXPECT_TRUE(parseNumber("2147483647", i));
  EXPECT_EQ(i, 2147483647);
  // The value fits in 64 bits, so it is refused purely because the target is an int.
  EXPECT_FALSE(parseNumber("2147483648", i)) << "outside an int's range";
}

// formatFixed/formatGeneral give printf's digits (in the "C" locale this process runs in):
// exact ties, huge and tiny values, the trace's game times.
TEST(NumberText, PrintsAsPrintfDoes) {
  const auto printf1 = [](const char* conv, int precision, double v) {
    char fmt[16], buf[512];
    // Builds the format first: precision 3 with "f" gives "%.3f". The 512 bytes of buf are enough
    // for the longest case, the largest double at nine decimals: a sign, 309 digits, a point and 9
    // more digits.
    std::snprintf(fmt, sizeof fmt, "%%.%d%s", precision, conv);
    std::snprintf(buf, sizeof buf, fmt, v);
    return std::string(buf);
  };
  // 0.0625 lies exactly halfway at three decimals, as do 0.5 and 2.5 at none, so rounding of ties
  // is compared too. -0.0 must keep its sign, and 5e-324 is the smallest positive double.
  std::vector<double> values = {0,
                                -0.0,
                                0.5,
                                1.5,
                                2.5,
                                0.0625,
                                0.0005,
                                2.0005,
                                1000.0625,
                                0.125,
                                1e-300,
                                5e-324,
                                1e300,
                                -1e300,
                                1e21,
                                0.1,
                                1.0 / 3,
                                123456789.0625,
                                35.5333,
                                1e-5,
                                0.00001,
                                999.9995,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
  // Frame times at 60 frames a second, taking every seventh frame up to about 3333 seconds.
  for (int frame = 0; frame < 200000; frame += 7) values.push_back(frame / 60.0);
  std::mt19937_64 bits(7);
  for (int i = 0; i < 20000; ++i) {
    uint64_t b = bits();
    double v;
    // Copies the raw bits, which spreads the values over the full range of exponents; converting b
    // as a number would give only large whole values. Patterns that form an infinity or a NaN are
    // dropped below.
    std::memcpy(&v, &b, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
  }
  for (double v : values) {
    for (int p : {0, 1, 3, 6, 9}) {
      ASSERT_EQ(formatFixed(v, p), printf1("f", p, v)) << "%." << p << "f of " << v;
      ASSERT_EQ(formatGeneral(v, p), printf1("g", p, v)) << "%." << p << "g of " << v;
    }
  }
  EXPECT_EQ(formatGeneral(0.5), "0.5");
  // Compared as text because a NaN is not equal even to itself.
  EXPECT_EQ(formatFixed(std::nan(""), 3), printf1("f", 3, std::nan("")));
}

TEST(NumberText, ShortestTextReadsBackExactly) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> seconds(0, 3600);
  for (int i = 0; i < 20000; ++i) {
    // Odd rounds use an arbitrary double; even rounds cut it to whole milliseconds, so 12.3456
    // becomes 12345 / 1000 = 12.345.
    const double v = i % 2 ? seconds(rng) : double(int(seconds(rng) * 1000)) / 1000;
    const std::string text = formatShortest(v);
    double back = -1;
    ASSERT_TRUE(parseNumber(text, back)) << text;
    ASSERT_EQ(back, v) << text;
  }
  EXPECT_EQ(formatShortest(1000.008333), "1000.008333");
  EXPECT_EQ(formatShortest(0.5), "0.5");
  EXPECT_EQ(formatShortest(3600), "3600");
}

TEST(NumberText, FormatCIsPrintf) {
  // -1.005 prints as -1.00 because the nearest double is slightly closer to zero than -1.005.
  EXPECT_EQ(formatC("x=%f y=%.2f %d %s", 0.5, -1.005, 12, "ok"), "x=0.500000 y=-1.00 12 ok");
  // A long argument shows that the result is not cut to a small fixed buffer. The 2.25 after it is
  // a tie and goes to the even digit, 2.2.
  const std::string big(2000, 'a');
  EXPECT_EQ(formatC("%s|%.1f", big.c_str(), 2.25), big + "|2.2");
}

}  // namespace
