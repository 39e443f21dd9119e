// The bridge without a Java VM (desktop runs, most tests): every lookup fails quietly and the
// trace still says what was asked; and the UTF-8 <-> UTF-16 conversion the bridge relies on.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"
#include "engine/jni/utf.h"

using vexel::JniHelper;
using vexel::Trace;

namespace {

// Lookups such as getStaticMethodInfo fail without a trace line, while the call functions leave
// one that ends in "missing". The expected list follows the order of the calls below, so moving or
// adding a call means changing the list too.
TEST(BridgeWithoutVm, EveryLookupAndCallFailsQuietly) {
  // Stops the test if a VM is present, since the expectations below hold just without one.
  ASSERT_EQ(JniHelper::getJavaVM(), nullptr);
  Trace::instance().setCapture(true);
  // The trace is shared by the whole process, so lines captured earlier are dropped before the
  // list is compared.
  Trace::instance().clearCaptured();

  EXPECT_EQ(JniHelper::getEnv(), nullptr);
  vexel::JniMethodInfo info;
  EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, "com/norvane/velmora/velmora", "getInstance",
                                              "()Lcom/norvane/velmora/velmora;"));
  EXPECT_EQ(info.classID, nullptr);
  EXPECT_FALSE(JniHelper::getMethodInfo(info, "com/norvane/velmora/velmora", "adshow", "()V"));
  EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, nullptr, nullptr, nullptr));
  EXPECT_FALSE(
      JniHelper::callStaticVoid("com/norvane/velmora/velmora", "call_multilang", "(Ljava/lang/String;)V", "13"));
  EXPECT_FALSE(
      JniHelper::callStaticObject("com/norvane/velmora/velmora", "showMore", "()Lcom/norvane/velmora/velmora;"));
  // The last argument is the value to return when the call cannot be made. 7 and true are used
  // because a plain 0 or false would not show that it is passed through.
  EXPECT_EQ(JniHelper::callStaticInt("a/B", "c", "()I", 7), 7);
  EXPECT_TRUE(JniHelper::callStaticBoolean("a/B", "c", "()Z", true));
  EXPECT_FALSE(JniHelper::callVoid(nullptr, "com/norvane/velmora/velmora", "adshow", "()V"));
  EXPECT_EQ(JniHelper::jstring2string(nullptr), "");
  EXPECT_EQ(JniHelper::newStringUTF(nullptr, "x"), nullptr);
  // From another thread too (nothing to attach to).
  bool otherThreadCalled = true;
  // The join comes before the flag is read, so the plain bool needs no lock. It starts true, and
  // the false below must come from the call itself.
  std::thread([&] {
    otherThreadCalled = JniHelper::callStaticVoid("org/vexel/lib/VexelActivity", "showInterstitialAd", "()V");
  }).join();
  EXPECT_FALSE(otherThreadCalled);

  std::vector<std::string> events;
  // Cuts the part before the first blank, which is not compared. A line without a blank would stay
  // whole, because npos + 1 wraps to 0.
  for (const std::string& line : Trace::instance().captured()) events.push_back(line.substr(line.find(' ') + 1));
  const std::vector<std::string> expected = {
      "java com/norvane/velmora/velmora.call_multilang (Ljava/lang/String;)V \"13\" -> missing",
      "java com/norvane/velmora/velmora.showMore ()Lcom/norvane/velmora/velmora; - -> missing",
      "java a/B.c ()I - -> missing",
      "java a/B.c ()Z - -> missing",
      "java com/norvane/velmora/velmora.adshow ()V - -> missing",
      "java org/vexel/lib/VexelActivity.showInterstitialAd ()V - -> missing",
  };
  EXPECT_EQ(events, expected);
  // Quietly: nothing logged for a well-formed call that finds no VM.
  EXPECT_TRUE(Trace::instance().capturedWarnings().empty());
  // Capturing is switched off again because later tests use the same Trace object.
  Trace::instance().setCapture(false);
}

// Arguments are joined by commas without blanks. Strings are quoted and escaped, so the line end
// in the text cannot split a trace line, and a bool is written as a word.
TEST(BridgeWithoutVm, ArgumentsAreTracedAsGiven) {
  Trace::instance().setCapture(true);
  Trace::instance().clearCaptured();
  JniHelper::callStaticVoid("org/vexel/lib/VexelGoogleAnalytics", "setCustomDimension", "(ILjava/lang/String;)V", -3,
                            "say \"hi\"\n");
  JniHelper::callStaticVoid("x/Y", "z", "(ZJD)V", true, 5LL, 0.25);
  const auto lines = Trace::instance().captured();
  // Checked with ASSERT because both lines are indexed below.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("java org/vexel/lib/VexelGoogleAnalytics.setCustomDimension (ILjava/lang/String;)V "
                          "-3,\"say \\\"hi\\\"\\n\" -> missing"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("java x/Y.z (ZJD)V true,5,0.25 -> missing"), std::string::npos) << lines[1];
  Trace::instance().setCapture(false);
}

// One conversion there and back. The third field differs from the first when the input is
// malformed, since a replaced byte cannot be recovered: \x80 returns as the three bytes of U+FFFD.
struct Utf8Case {
  std::string utf8;
  std::u16string utf16;
  std::string back;  // utf16 -> utf8 of the result
};

TEST(BridgeStrings, Utf8ToUtf16) {
  const Utf8Case cases[] = {
      {"", u"", ""},
      {"Velmora 13", u"Velmora 13", "Velmora 13"},
      {"\xC3\xA9\xD9\x85", u"\u00e9\u0645", "\xC3\xA9\xD9\x85"},
      {"\xE0\xA4\xB9\xE0\xA4\xBF", u"\u0939\u093f", "\xE0\xA4\xB9\xE0\xA4\xBF"},
      {"\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      {std::string("\0", 1), std::u16string(1, u'\0'), std::string("\0", 1)},
      // malformed: each offending byte becomes U+FFFD, the rest survives
      {"a\x80"
       "b",
       u"a\ufffdb",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC0\xAF", u"\ufffd\ufffd", "\xEF\xBF\xBD\xEF\xBF\xBD"},                        // overlong '/'
      {"\xED\xA0\x80", u"\ufffd\ufffd\ufffd", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},       // above U+10FFFF
      {"\xE4\xB8", u"\ufffd\ufffd", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // truncated at the end
  };
  for (const Utf8Case& c : cases) {
    // The result is fed to the reverse conversion, so one row covers both directions.
    const std::u16string u = vexel::jni::utf8ToUtf16(c.utf8);
    EXPECT_EQ(u, c.utf16) << Trace::quote(c.utf8);
    EXPECT_EQ(vexel::jni::utf16ToUtf8(u), c.back) << Trace::quote(c.utf8);
  }
}

// 0xD83D and 0xDE00 together are the two halves of U+1F600, used in the table above. Alone, or
// with the second half first, each becomes U+FFFD, and the letter after it must survive.
TEST(BridgeStrings, UnpairedSurrogatesFromJavaBecomeReplacementCharacters) {
  EXPECT_EQ(vexel::jni::utf16ToUtf8(std::u16string(1, char16_t(0xD83D))), "\xEF\xBF\xBD");
  EXPECT_EQ(vexel::jni::utf16ToUtf8(std::u16string{char16_t(0xDE00), u'a'}),
            "\xEF\xBF\xBD"
            "a");
  // A first half makes the converter look at the next unit; as that is no second half, it must not
  // be swallowed.
  EXPECT_EQ(vexel::jni::utf16ToUtf8(std::u16string{char16_t(0xD83D), u'a'}),
            "\xEF\xBF\xBD"
            "a");
}

}  // namespace
