// Property lists: a table of good documents and their values, a table of malformed ones and
// the error they must name, and the dictionary loader used for the localisation texts.

#include "engine/plist/plist.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "tests/services/test_files.h"

namespace vexel {
namespace {

std::string wrap(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n" +
         body + "\n</plist>\n";
}

// Uses EXPECT rather than ASSERT because a fatal assertion returns void and cannot be used in a
// function with a result. After a failed parse the caller still gets v as the parser left it, and
// the document is printed with the error.
Value parseOk(const std::string& text) {
  Value v;
  std::string error;
  EXPECT_TRUE(parsePlist(text, v, &error)) << error << "\n" << text;
  return v;
}

TEST(Plist, ReadsEveryKindOfValue) {
  const Value root = parseOk(wrap(R"(<dict>
  <key>name</key><string>Rachel</string>
  <key>count</key><integer>-42</integer>
  <key>big</key><integer>9007199254740993</integer>
  <key>life</key><real>1.5e1</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>list</key><array><string>a</string><integer>2</integer><array/></array>
  <key>nested</key><dict><key>x</key><real>-0.25</real></dict>
  <key>empty</key><dict/>
  <key>blank</key><string></string>
  <key>spaces</key><string>  two  </string>
  <key>escaped</key><string>a &amp; b &lt;c&gt;</string>
  <key>cdata</key><string><![CDATA[<raw>]]></string>
  <key>utf8</key><string>中文 عربى</string>
  <key>when</key><date>2020-01-02T03:04:05Z</date>
  <key>bytes</key><data>aGVs
    bG8=</data>
</dict>)"));
  // Fatal, because the lines below read the root as a map.
  ASSERT_EQ(root.getType(), Value::Type::MAP);
  const ValueMap& m = root.asValueMap();
  EXPECT_EQ(m.size(), 16u);
  EXPECT_EQ(m.at("name"), Value("Rachel"));
  EXPECT_EQ(m.at("count"), Value(-42));
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a reader that passed integers
  // through floating point would give 9007199254740992 here.
  EXPECT_EQ(m.at("big").asInt64(), 9007199254740993LL);
  EXPECT_EQ(m.at("life"), Value(15.0));
  EXPECT_EQ(m.at("on"), Value(true));
  EXPECT_EQ(m.at("off"), Value(false));
  const ValueVector& list = m.at("list").asValueVector();
  // Fatal, so that a short list stops the test before list[1] and list[2] are indexed out of
  // range.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1], Value(2));
  EXPECT_EQ(list[2].getType(), Value::Type::VECTOR);
  EXPECT_DOUBLE_EQ(m.at("nested").asValueMap().at("x").asDouble(), -0.25);
  EXPECT_EQ(m.at("empty").getType(), Value::Type::MAP);
  EXPECT_EQ(m.at("blank"), Value(""));
  // Blanks inside a string are content and stay, unlike those around the 7 in the integer of the
  // next test, which are dropped.
  EXPECT_EQ(m.at("spaces"), Value("  two  "));
  EXPECT_EQ(m.at("escaped"), Value("a & b <c>"));
  EXPECT_EQ(m.at("cdata"), Value("<raw>"));
  EXPECT_EQ(m.at("utf8"), Value("中文 عربى"));
  // A date comes back as its text, not as a separate kind of value.
  EXPECT_EQ(m.at("when"), Value("2020-01-02T03:04:05Z"));
  // The base64 is split over two indented lines, so the whitespace inside must be skipped: "aGVs"
  // gives "hel" and "bG8=" gives "lo".
  EXPECT_EQ(m.at("bytes"), Value("hello"));
}

TEST(Plist, AcceptsABareRootAndKeepsTheLastOfRepeatedKeys) {
  // Not passed through wrap(), so there is neither an XML declaration nor a plist element around
  // the dictionary.
  const Value v = parseOk("<dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer></dict>");
  EXPECT_EQ(v.asValueMap().at("k"), Value(2));
  EXPECT_EQ(parseOk(wrap("<array/>")).asValueVector().size(), 0u);
  EXPECT_EQ(parseOk(wrap("<integer> 7 </integer>")), Value(7));
}

TEST(Plist, MalformedInputGivesAClearError) {
  // 300 arrays, each opened and closed properly, so the depth limit is the only reason to reject
  // this document.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<array>";
  for (int i = 0; i < 300; ++i) deep += "</array>";
  // Each pair is a document and a fragment that its error must contain. Fragments leave out the
  // line prefix and, for the nesting case, the limit itself, so that limit can change without
  // touching the table as long as it stays below 300.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "empty"},
      {"bplist00\x01\x02", "binary property lists are not supported"},
      {"hello", "malformed XML"},
      {wrap("<dict><key>a</key>"), "malformed XML"},
      {wrap("<dict><key>a</key></dict>"), "key \"a\" has no value"},
      {wrap("<dict><key>a</key><key>b</key><true/></dict>"), "key \"a\" has no value"},
      {wrap("<dict><string>x</string><string>y</string></dict>"), "<dict> expects <key>, found <string>"},
      {wrap("<integer>abc</integer>"), "<integer> \"abc\" is not a whole number"},
      {wrap("<integer>99999999999999999999</integer>"), "not a whole number in range"},
      {wrap("<integer>1.5</integer>"), "not a whole number"},
      {wrap("<real>1.2.3</real>"), "<real> \"1.2.3\" is not a number"},
      {wrap("<real></real>"), "is not a number"},
      {wrap("<foo/>"), "unknown element <foo>"},
      {wrap("<true/><false/>"), "exactly one value, found 2"},
      {wrap(""), "exactly one value, found 0"},
      {wrap("<array>text<string/></array>"), "stray text inside <array>"},
      {wrap("<true>yes</true>"), "<true/> with content"},
      {wrap("<string><b>x</b></string>"), "unexpected <b> inside <string>"},
      {wrap("<data>!!!</data>"), "<data> is not valid base64"},
      {wrap(deep), "nesting deeper than"},
  };
  for (const auto& [text, expected] : cases) {
    // Starts as 5 so that the null check below proves a failed parse resets its output instead of
    // leaving the old value there.
    Value v(5);
    std::string error;
    EXPECT_FALSE(parsePlist(text, v, &error)) << text;
    EXPECT_NE(error.find(expected), std::string::npos) << "error \"" << error << "\" should say \"" << expected << "\"";
    EXPECT_TRUE(v.isNull());
  }
}

TEST(Plist, ErrorsNameTheLine) {
  Value v;
  std::string error;
  ASSERT_FALSE(parsePlist(wrap("<dict>\n<key>a</key>\n<integer>x</integer>\n</dict>"), v, &error));
  // rfind with position 0 can match only at the start, so this is a "begins with" test.
  EXPECT_EQ(error.rfind("line 6:", 0), 0u) << error;
  ASSERT_FALSE(parsePlist(std::string("<plist>\n<dict>\n<key>a</key>\n</plist>"), v, &error));
  EXPECT_EQ(error.rfind("line 4:", 0), 0u) << error;
}

TEST(PlistValue, ConvertsBetweenKinds) {
  EXPECT_EQ(Value("12").asInt(), 12);
  // Fractions are cut off, not rounded: 2.75 gives 2, as does 2.9 below.
  EXPECT_EQ(Value("2.75").asInt(), 2);
  EXPECT_FLOAT_EQ(Value("2.75").asFloat(), 2.75f);
  EXPECT_FLOAT_EQ(Value(3).asFloat(), 3.0f);
  EXPECT_EQ(Value(2.9).asInt(), 2);
  // 2^40 does not fit in an int and is clamped to the maximum; keeping only the low 32 bits would
  // give 0.
  EXPECT_EQ(Value(int64_t(1) << 40).asInt(), INT32_MAX);
  EXPECT_TRUE(Value("true").asBool());
  EXPECT_TRUE(Value("YES").asBool());
  EXPECT_FALSE(Value("0").asBool());
  EXPECT_TRUE(Value(1).asBool());
  EXPECT_EQ(Value(0.5).asString(), "0.5");
  EXPECT_EQ(Value(-3).asString(), "-3");
  EXPECT_EQ(Value(true).asString(), "true");
  EXPECT_EQ(Value("x").asInt(), 0);
  // Asking for a container from a value of another kind gives an empty one instead of failing.
  EXPECT_TRUE(Value(7).asValueMap().empty());
  EXPECT_TRUE(Value().asValueVector().empty());
}

TEST(PlistValue, CopiesAreDeep) {
  Value a(ValueMap{{"list", Value(ValueVector{Value(1), Value("two")})}});
  Value b = a;
  // Edits the list inside the copied map. If the two values shared that list, a would also grow to
  // 3 entries.
  b.asValueMap()["list"].asValueVector().push_back(Value(3));
  EXPECT_EQ(a.asValueMap().at("list").asValueVector().size(), 2u);
  EXPECT_EQ(b.asValueMap().at("list").asValueVector().size(), 3u);
  EXPECT_NE(a, b);
  Value moved = std::move(b);
  EXPECT_TRUE(b.isNull());  // NOLINT: a moved-from Value is null by design
  EXPECT_EQ(moved.asValueMap().at("list").asValueVector()[2], Value(3));
}

class DictionaryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    FileUtils::instance().setAssetRoot(dir_.path());
    // Trace is shared by the whole process, so lines left by earlier tests are dropped before
    // capture starts; otherwise the warning count in the tests could be wrong.
    Trace::instance().clearCaptured();
    Trace::instance().setCapture(true);
  }
  void TearDown() override { Trace::instance().setCapture(false); }
  // The closing quote is part of the search, so a longer file name that merely begins with f does
  // not match.
  bool tracedMissing(const std::string& f) {
    for (const auto& l : Trace::instance().captured())
      if (l.find("missing \"" + f + "\"") != std::string::npos) return true;
    return false;
  }
  test::TempDir dir_;
};

TEST_F(DictionaryFile, LoadsTheLocalisationShape) {
  std::string body = "<dict>\n";
  for (const char* key : {"Rachel", "Kaylee", "Kara", "Sarah", "Spa", "Make Up", "Dress Up"}) {
    body += "<key>" + std::string(key) + "</key><array>";
    for (int i = 0; i < 55; ++i) body += "<string>" + std::string(key) + " " + std::to_string(i) + "</string>";
    body += "</array>\n";
  }
  body += "</dict>";
  test::writeText(dir_.file("MultiLanguage.plist"), wrap(body));
  ValueMap m = dictionaryFromFile("MultiLanguage.plist");
  ASSERT_EQ(m.size(), 7u);
  EXPECT_EQ(m["Make Up"].asValueVector().size(), 55u);
  EXPECT_EQ(m["Make Up"].asValueVector()[54].asString(), "Make Up 54");
  EXPECT_FALSE(tracedMissing("MultiLanguage.plist"));
}

TEST_F(DictionaryFile, MissingMalformedOrNonDictionaryFilesGiveAnEmptyMap) {
  EXPECT_TRUE(dictionaryFromFile("absent.plist").empty());
  EXPECT_TRUE(tracedMissing("absent.plist"));
  test::writeText(dir_.file("broken.plist"), wrap("<dict><key>a</key>"));
  EXPECT_TRUE(dictionaryFromFile("broken.plist").empty());
  test::writeText(dir_.file("list.plist"), wrap("<array><string>x</string></array>"));
  EXPECT_TRUE(dictionaryFromFile("list.plist").empty());
  const auto warnings = Trace::instance().capturedWarnings();
  // Two warnings for three bad files: the absent one is traced as missing but adds no warning.
  // Fatal because both entries are indexed next.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("broken.plist"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("not a dictionary"), std::string::npos) << warnings[1];
  // This file was found and only failed to parse, so it must not be reported as missing.
  EXPECT_FALSE(tracedMissing("broken.plist"));

  Value v;
  std::string error;
  EXPECT_FALSE(loadPlistFile("absent.plist", v, &error));
  EXPECT_EQ(error, "absent.plist: not found");
  EXPECT_FALSE(loadPlistFile("../escape.plist", v, &error));
}

}  // namespace
}  // namespace vexel

namespace vexel {
namespace {

// Damaged copies of a good document either parse or give an error; nothing else happens.
TEST(Plist, RandomDamageNeverCrashes) {
  std::string good =
      "<?xml version=\"1.0\"?>\n<plist><dict><key>a</key><array><string>x</string><integer>3</integer>"
      "<real>1.5</real><true/><data>aGk=</data></array><key>b</key><dict><key>c</key><false/></dict></dict>"
      "</plist>\n";
  // A fixed seed, used with plain remainders instead of library distributions, repeats the same
  // damage on every run, so a failure can be reproduced.
  std::mt19937 rng(3);
  // Mostly markup characters and letters from the tag names, so edits tend to hit the structure.
  // The last two are a control character and a byte that never occurs in UTF-8.
  const char alphabet[] = "<>/&;=\"' \nkeydictarray0123456789.-+\x01\xff";
  int parsed = 0, rejected = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = good;
    const int edits = 1 + int(rng() % 4);
    for (int k = 0; k < edits; ++k) {
      const std::size_t at = rng() % damaged.size();
      switch (rng() % 3) {
        case 0:
          // The minus 1 leaves out the literal's terminating zero.
          damaged[at] = alphabet[rng() % (sizeof alphabet - 1)];
          break;
        case 1:
          // Removes 1 to 8 bytes; erase stops at the end of the string when fewer remain.
          damaged.erase(at, 1 + rng() % 8);
          break;
        default:
          damaged.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]);
          break;
      }
      // The next edit takes a remainder by the size, which must not be zero.
      if (damaged.empty()) damaged = "<";
    }
    Value v;
    std::string error;
    if (parsePlist(damaged, v, &error)) {
      ++parsed;
      EXPECT_FALSE(v.isNull());
    } else {
      ++rejected;
      EXPECT_FALSE(error.empty());
    }
  }
  // Guards against a test that proves nothing: if the edits stopped doing harm or the parser
  // accepted nearly everything, fewer than a third of the 3000 rounds would be rejected.
  EXPECT_GT(rejected, 1000);
}

}  // namespace
}  // namespace vexel
