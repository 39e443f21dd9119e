// Every reader and writer of numbers as text, in a process whose locale writes "0,5" (what an
// embedded JVM's setlocale(LC_ALL, "") gives under LC_ALL=de_DE.UTF-8): property lists and the
// kit's particle files, skeletons, the trace and log lines, the store file, audio volumes and
// Java call arguments in the trace all read and write "0.5".
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/number_text.h"
#include "engine/jni/jni_helper.h"
#include "engine/particles/particle_system.h"
#include "engine/plist/plist.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/store/user_default.h"
#include "tests/support/decimal_comma_locale.h"
#include "tests/support/harness.h"

using namespace vexel;

namespace {

// Runs number readers and writers while the process locale uses a decimal comma, and checks that
// the text still carries a point. Some tests compare against fixed text or values. Others process
// the same input a second time through inCLocale and compare the two results, so a locale
// difference shows up without the right values being listed. dump flattens a whole property tree
// into one string, which lets two trees be compared in a single check.
class LocaleTest : public test::DecimalCommaLocale {
 protected:
  // Runs `f` with the process in the "C" locale, then returns to the decimal-comma one.
  template <typename F>
  void inCLocale(F f) {
    // setlocale acts on the whole process, so whatever f calls, however deep, sees the "C" locale.
    // The switch back must follow directly, or the rest of the test would no longer run under the
    // comma.
    std::setlocale(LC_ALL, "C");
    f();
    std::setlocale(LC_ALL, name_.c_str());
  }
};

// A plist tree as text, reals by their shortest exact form: equal dumps, equal values.
std::string dump(const Value& v) {
  switch (v.getType()) {
    case Value::Type::VECTOR: {
      std::string s = "[";
      for (const Value& e : v.asValueVector()) s += dump(e) + ";";
      return s + "]";
    }
    case Value::Type::MAP: {
      std::string s = "{";
      for (const auto& [k, e] : v.asValueMap()) s += k + "=" + dump(e) + ";";
      return s + "}";
    }
    case Value::Type::REAL:
      // The "r" keeps a real apart from a string with the same digits: the real 0.5 gives "r0.5",
      // the string "0.5" stays "0.5". A vector of the reals 0.5 and 0.25 becomes "[r0.5;r0.25;]".
      return "r" + formatShortest(v.asDouble());
    default:
      return v.asString();
  }
}

TEST_F(LocaleTest, HelpersIgnoreTheLocale) {
  double d = 0;
  ASSERT_TRUE(parseNumber("0.6", d));
  EXPECT_EQ(d, 0.6);
  EXPECT_FALSE(parseNumber("0,6", d));
  EXPECT_EQ(formatFixed(1.0 / 60, 3), "0.017");
  EXPECT_EQ(formatGeneral(0.5), "0.5");
  EXPECT_EQ(formatShortest(1000.008333), "1000.008333");
  EXPECT_EQ(formatC("%f %.2e %g", 0.5, 1500.0, 0.25), "0.500000 1.50e+03 0.25");
  EXPECT_EQ(Trace::format("%.1f", 2.5), "2.5");
}

TEST_F(LocaleTest, TraceStampsAndLogLinesUseAPoint) {
  test::Harness h;
  Trace& t = Trace::instance();
  t.setTime(35.5333333);
  log("X==%f ,%f", 384.5, 10.0);
  warn("clamped %g", 0.75);
  t.event("music", "volume " + formatGeneral(0.5));
  const std::vector<std::string> lines = t.captured();
  // Guards the index below: with fewer than two lines, size() - 2 would wrap around to a huge
  // unsigned number.
  ASSERT_GE(lines.size(), 2u);
  // Counted from the end, so lines captured earlier do not matter. The warning issued between the
  // two calls adds no line here; it is found in capturedWarnings instead.
  EXPECT_EQ(lines[lines.size() - 2], "35.533 log \"X==384.500000 ,10.000000\"");
  EXPECT_EQ(lines.back(), "35.533 music volume 0.5");
  // The time comes back as the rounded stamp in the line, 35.533, and not as the 35.5333333 that
  // was set.
  EXPECT_EQ(h.timeOf("music volume 0.5"), 35.533);
  ASSERT_FALSE(t.capturedWarnings().empty());
  EXPECT_EQ(t.capturedWarnings().back(), "clamped 0.75");
}

TEST_F(LocaleTest, PlistsReadAndWriteReals) {
  // The padded real and the signed integer have blanks, even a line break, around their digits.
  // parseNumber refuses such blanks, so the property list reader has to trim them first; " 1.5e2"
  // then reads as 150.
  const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>life</key><real>0.6</real>
  <key>padded</key><real> 1.5e2
  </real>
  <key>negative</key><real>-0.125</real>
  <key>count</key><integer> +12 </integer>
  <key>asText</key><string>0.25</string>
</dict></plist>)";
  Value root;
  std::string error;
  ASSERT_TRUE(parsePlist(text, root, &error)) << error;
  const ValueMap& m = root.asValueMap();
  EXPECT_EQ(m.at("life").asDouble(), 0.6);
  EXPECT_EQ(m.at("life").asFloat(), 0.6f);
  EXPECT_EQ(m.at("padded").asDouble(), 150);
  EXPECT_EQ(m.at("negative").asDouble(), -0.125);
  EXPECT_EQ(m.at("count").asInt(), 12);
  // This entry is a string in the list, so its conversion to a number happens in asFloat and not
  // in the parser. That path must ignore the locale too.
  EXPECT_EQ(m.at("asText").asFloat(), 0.25f);
  EXPECT_EQ(m.at("life").asString(), "0.6");
  EXPECT_EQ(Value(0.1).asString(), "0.1");

  // A decimal comma is refused with a message, as in any locale.
  Value bad;
  EXPECT_FALSE(parsePlist("<plist><real>0,6</real></plist>", bad, &error));
  EXPECT_NE(error.find("is not a number"), std::string::npos) << error;
}

// The kit's particle definitions read the same values as in the "C" locale, with no problems.
TEST_F(LocaleTest, KitParticleFilesLoadAsInTheCLocale) {
  FileUtils::instance().setAssetRoot(VELMORA_ASSET_DIR);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(VELMORA_ASSET_DIR)) {
    const std::string name = e.path().filename().string();
    // Each name kept here is later handed to ParticleDef::fromDictionary, so a property list that
    // is not meant for it has to be left out by name.
    if (e.path().extension() == ".plist" && name != "MultiLanguage.plist") files.push_back(name);
  }
  // Without this check an empty list would skip the loop and the test would pass having compared
  // nothing.
  ASSERT_FALSE(files.empty()) << "no particle files in " << VELMORA_ASSET_DIR;
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    Value inC, here;
    std::string errorC, error;
    bool okC = false;
    // The outcome is carried out in okC and asserted afterwards, because an ASSERT inside the
    // lambda would return from the lambda only and let the test go on.
    inCLocale([&] { okC = loadPlistFile(f, inC, &errorC); });
    ASSERT_TRUE(okC) << errorC;
    ASSERT_TRUE(loadPlistFile(f, here, &error)) << error;
    EXPECT_EQ(dump(here), dump(inC));
    std::vector<std::string> problems;
    const ParticleDef def = ParticleDef::fromDictionary(here.asValueMap(), &problems);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
    // A reader that stops at the point would turn 0.6 into 0, so a positive sum also guards
    // against both reads being wrong in the same way.
    EXPECT_GT(def.particleLifespan + def.particleLifespanVariance, 0);
  }
}

TEST_F(LocaleTest, SkeletonsReadAsInTheCLocale) {
  // The fractions here are sums of powers of two, such as 20.25 or 0.75, so float holds them
  // exactly and the checks below can use equality without a tolerance.
  const std::string json = R"({"format":"vexel-skeleton","size":[10.5,20.25],
    "bones":[{"name":"a","x":1.5,"y":-2.25,"rotation":12.5,"scaleX":0.75}],
    "slots":[{"name":"s","bone":"a","region":"r","x":0.5}],
    "animations":{"A":{"duration":1.25,"bones":{"a":{"rotate":[{"time":0.5,"angle":-7.5}]}}}}})";
  const std::string atlas =
      R"({"format":"vexel-atlas","image":"p.png","regions":{"r":{"x":0.5,"y":1,"w":4.25,"h":4}}})";
  SkeletonData d;
  std::vector<std::string> problems;
  ASSERT_TRUE(parseSkeleton(json, atlas, d, &problems));
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(d.size.width, 10.5f);
  ASSERT_EQ(d.bones.size(), 1u);
  EXPECT_EQ(d.bones[0].x, 1.5f);
  EXPECT_EQ(d.bones[0].y, -2.25f);
  EXPECT_EQ(d.bones[0].rotation, 12.5f);
  EXPECT_EQ(d.bones[0].scaleX, 0.75f);
  EXPECT_EQ(d.regions.at("r").w, 4.25f);
  ASSERT_EQ(d.animations.size(), 1u);
  EXPECT_EQ(d.animations[0].duration, 1.25f);

  // The kit's skeletons: the same bones and keys as read in the "C" locale.
  for (const char* name : {"Main_girl1", "Main_girl2"}) {
    SCOPED_TRACE(name);
    const std::string dir = std::string(VELMORA_ASSET_DIR) + "/";
    const auto bytes = [&](const std::string& f) {
      std::vector<uint8_t> b;
      // EXPECT and not ASSERT, since a fatal assertion returns void and cannot be used in a lambda
      // that returns a string.
      EXPECT_TRUE(FileUtils::readFile(dir + f, b)) << f;
      return std::string(b.begin(), b.end());
    };
    const std::string j = bytes(std::string(name) + ".json"), a = bytes(std::string(name) + ".atlas");
    SkeletonData inC, here;
    inCLocale([&] { ASSERT_TRUE(parseSkeleton(j, a, inC, nullptr)); });
    std::vector<std::string> kitProblems;
    ASSERT_TRUE(parseSkeleton(j, a, here, &kitProblems));
    EXPECT_TRUE(kitProblems.empty());
    // Equal sizes must be established before the loop, which uses one index for both vectors.
    ASSERT_EQ(here.bones.size(), inC.bones.size());
    for (size_t i = 0; i < here.bones.size(); ++i) {
      EXPECT_EQ(here.bones[i].x, inC.bones[i].x);
      EXPECT_EQ(here.bones[i].rotation, inC.bones[i].rotation);
    }
    ASSERT_EQ(here.animations.size(), inC.animations.size());
    for (size_t i = 0; i < here.animations.size(); ++i)
      EXPECT_EQ(here.animations[i].duration, inC.animations[i].duration);
  }
}

TEST_F(LocaleTest, StoreFileIsTheSameBytes) {
  UserDefault::Entries entries;
  entries["MyMultiLanguageID"] = {'i', 54};
  // Written as a subtraction because 2147483648 does not fit in an int; the result is the smallest
  // 32-bit value.
  entries["negative"] = {'i', -2147483647 - 1};
  entries["IsLocalAppLanguage"] = {'b', 1};
  const std::string here = UserDefault::encode(entries);
  std::string inC;
  inCLocale([&] { inC = UserDefault::encode(entries); });
  EXPECT_EQ(here, inC);
  UserDefault::Entries back;
  std::string error;
  // Decodes under the comma locale what was encoded under "C", so a store written in one locale is
  // shown to load in the other.
  ASSERT_TRUE(UserDefault::decode(inC, back, &error)) << error;
  EXPECT_EQ(back, entries);
}

TEST_F(LocaleTest, AudioVolumesAndJavaArgumentsAreTracedWithAPoint) {
  test::Harness h;
  AudioEngine::useDevice(nullptr);
  AudioEngine* audio = AudioEngine::getInstance();
  // Drops earlier trace lines, so that the volume lines found below come from the two setters.
  h.clearTrace();
  audio->setBackgroundMusicVolume(0.5f);
  audio->setEffectsVolume(0.25f);
  EXPECT_TRUE(h.traced("music volume 0.5"));
  EXPECT_TRUE(h.traced("effects volume 0.25"));
  // One float and one double argument, so both widths are covered.
  EXPECT_EQ(JniArg(0.5f).traceText(), "0.5");
  EXPECT_EQ(JniArg(-1.25).traceText(), "-1.25");
}

}  // namespace
