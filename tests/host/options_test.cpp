// The runner's command line: every option's accepted forms and the mistakes that stop it.

#include "host/velmora/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace velmora {
namespace {

Options parse(std::vector<std::string> args) {
  Options o;
  std::string error;
  EXPECT_TRUE(parseOptions(args, o, error)) << error;
  return o;
}

TEST(RunnerOptions, DefaultsAndEveryOption) {
  Options d = parse({});
  EXPECT_FALSE(d.headless);
  EXPECT_EQ(d.surfaceWidth, 768);
  EXPECT_EQ(d.surfaceHeight, 1024);
  EXPECT_EQ(d.shots, ".");
  EXPECT_FALSE(d.seed.has_value());
  EXPECT_FALSE(d.analyticsEndpoint.has_value());
  EXPECT_FALSE(d.drawEveryFrame);
  EXPECT_EQ(d.audioOut, "");

  Options o = parse({"--headless",
                     "--script",
                     "s.txt",
                     "--trace",
                     "-",
                     "--shots",
                     "out",
                     "--assets",
                     "a",
                     "--writable",
                     "w",
                     "--language",
                     "de_DE.UTF-8",
                     "--surface",
                     "1080x1920",
                     "--seed",
                     "42",
                     "--java-host",
                     "--analytics-endpoint",
                     "http://127.0.0.1:9/collect",
                     "--monkey",
                     "300",
                     "--verbose",
                     "--draw-every-frame",
                     "--audio-out",
                     "heard.wav",
                     "--frame-times",
                     "ft.txt"});
  EXPECT_EQ(o.frameTimes, "ft.txt");
  EXPECT_TRUE(o.verbose);
  EXPECT_TRUE(o.drawEveryFrame);
  EXPECT_EQ(o.audioOut, "heard.wav");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.trace, "-");
  EXPECT_EQ(o.shots, "out");
  EXPECT_EQ(o.assets, "a");
  EXPECT_EQ(o.writable, "w");
  EXPECT_EQ(o.language, "de");
  EXPECT_EQ(o.surfaceWidth, 1080);
  EXPECT_EQ(o.surfaceHeight, 1920);
  EXPECT_EQ(o.seed.value(), 42u);
  EXPECT_TRUE(o.javaHost);
  EXPECT_EQ(o.analyticsEndpoint.value(), "http://127.0.0.1:9/collect");
  EXPECT_EQ(o.monkey, 300);

  Options eq = parse({"--seed=7", "--surface=320x480", "--analytics-endpoint=", "--help"});
  EXPECT_EQ(eq.seed.value(), 7u);
  EXPECT_EQ(eq.surfaceWidth, 320);
  EXPECT_EQ(eq.analyticsEndpoint.value(), "");  // empty: built and traced, not sent
  EXPECT_TRUE(eq.help);
}

TEST(RunnerOptions, RejectsMistakes) {
  struct Bad {
    std::vector<std::string> args;
    const char* messagePart;
  };
  const Bad cases[] = {
      {{"--fast"}, "unknown option '--fast'"},
      {{"headless"}, "unknown option 'headless'"},
      {{"--script"}, "--script needs a value"},
      {{"--surface", "1080"}, "not WxH"},
      {{"--surface", "0x100"}, "not WxH"},
      {{"--surface", "100x-5"}, "not WxH"},
      {{"--surface", "99999x100"}, "not WxH"},
      {{"--seed", "-1"}, "not a non-negative integer"},
      {{"--seed", "12abc"}, "not a non-negative integer"},
      {{"--monkey", "lots"}, "not a count"},
      {{"--language", "12"}, "not a language code"},
      {{"--headless=yes"}, "takes no value"},
      {{"--trace="}, "--trace needs"},
      {{"--audio-out"}, "--audio-out needs a value"},
      {{"--audio-out="}, "--audio-out needs a file name"},
      {{"--frame-times"}, "--frame-times needs a value"},
      {{"--frame-times="}, "--frame-times needs a file name"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.args[0]);
    Options o;
    std::string error;
    EXPECT_FALSE(parseOptions(b.args, o, error));
    EXPECT_NE(error.find(b.messagePart), std::string::npos) << "error: " << error;
  }
}

TEST(RunnerOptions, LanguageFromTheEnvironment) {
  EXPECT_EQ(languageFromEnvironment(nullptr, nullptr), "en");
  EXPECT_EQ(languageFromEnvironment(nullptr, "fr_FR.UTF-8"), "fr");
  EXPECT_EQ(languageFromEnvironment("ko_KR", "fr_FR.UTF-8"), "ko");  // LC_ALL wins
  EXPECT_EQ(languageFromEnvironment("C", "ja_JP.UTF-8"), "ja");      // C means unset
  EXPECT_EQ(languageFromEnvironment("C.UTF-8", "POSIX"), "en");
  EXPECT_EQ(languageFromEnvironment("", "zh_CN"), "zh");
  EXPECT_EQ(languageFromEnvironment("12_34", nullptr), "en");
}

TEST(RunnerOptions, WritableFolderDefault) {
  EXPECT_EQ(defaultWritableDir("/x/data", "/home/p"), "/x/data/velmora");
  EXPECT_EQ(defaultWritableDir(nullptr, "/home/p"), "/home/p/.local/share/velmora");
  EXPECT_EQ(defaultWritableDir("relative", nullptr), "velmora-data");
}

TEST(RunnerOptions, AssetFolderDefaultPrefersTheInstalledLayout) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("velmora-assets-test-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "installed" / "bin");
  fs::create_directories(root / "installed" / "share" / "velmora" / "assets");
  fs::create_directories(root / "build" / "host");
  const std::string build = (root / "build" / "assets").string();
  struct Case {
    std::string exe, want;
  };
  const Case cases[] = {
      {(root / "installed" / "bin" / "velmora").string(),
       (root / "installed" / "share" / "velmora" / "assets").string()},
      {(root / "build" / "host" / "velmora").string(), build},
      {"", build},
      {"velmora", build},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe);
    EXPECT_EQ(defaultAssetDir(c.exe, build), c.want);
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace velmora
