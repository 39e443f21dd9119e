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
      {{"--surface", "0x100"}, "'0x100' has a side of 0 pixels: each side is 1 to 8192"},
      {{"--surface", "100x-5"}, "not WxH"},
      {{"--surface", "99999x100"}, "'99999x100' is too large: each side is at most 8192 pixels"},
      {{"--surface", "8193x100"}, "'8193x100' is too large: each side is at most 8192 pixels"},
      {{"--surface", "100x8193"}, "is too large: each side is at most 8192 pixels"},
      {{"--surface", "99999999999999999999999x1"}, "is too large: each side is at most 8192 pixels"},
      {{"--surface", "x100"}, "not WxH"},
      {{"--surface", "+100x100"}, "not WxH"},
      {{"--analytics-endpoint", "not a url"}, "--analytics-endpoint: 'not a url' has a space"},
      {{"--analytics-endpoint", "notaurl"}, "is not an http:// or https:// address"},
      {{"--analytics-endpoint", "ftp://host/collect"}, "is not an http:// or https:// address"},
      {{"--analytics-endpoint", "http://"}, "has no host"},
      {{"--analytics-endpoint", "https:///collect"}, "has no host"},
      {{"--analytics-endpoint", "http://:80/collect"}, "has no host"},
      {{"--analytics-endpoint", "http://host:/collect"}, "has an empty port"},
      {{"--analytics-endpoint", "http://host:99999/"}, "has a port that is not 1..65535"},
      {{"--analytics-endpoint", "http://host:0/"}, "has a port that is not 1..65535"},
      {{"--analytics-endpoint", "http://host:8o/"}, "has a port that is not 1..65535"},
      {{"--analytics-endpoint", "http://[::1/collect"}, "has an unclosed '['"},
      {{"--analytics-endpoint", "http://[]/"}, "has no host"},
      {{"--analytics-endpoint", "http://host/collect#x"}, "has a '#'"},
      {{"--analytics-endpoint", "http://ho\tst/"}, "has a space or a control character"},
      {{"--analytics-endpoint", "http://me:hunter2@host:0/"}, "'http://***@host:0/' has a port"},
      {{"--version=1"}, "takes no value"},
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

TEST(RunnerOptions, EndpointsTheWebClientCanSendTo) {
  for (const char* url :
       {"http://127.0.0.1:9/collect", "https://example.org", "HTTP://Example.org/a/b?x=1", "http://[::1]:8080/collect",
        "http://user@host/collect", "https://host:65535/", "http://host?x=1"}) {
    SCOPED_TRACE(url);
    std::string why;
    EXPECT_TRUE(checkHttpEndpoint(url, why)) << why;
    EXPECT_EQ(parse({"--analytics-endpoint", url}).analyticsEndpoint.value(), url);
  }
  EXPECT_TRUE(parse({"--version"}).version);
}

// A password in the address never appears in a message about it.
TEST(RunnerOptions, MessagesShowAnEndpointWithoutItsUserAndPassword) {
  const struct {
    const char* url;
    const char* shown;
  } cases[] = {
      {"http://me:hunter2@host/collect", "http://***@host/collect"},
      {"https://a@b:c@host:8080?q=1", "https://***@host:8080?q=1"},
      {"http://host/path@x", "http://host/path@x"},  // an '@' after the host is not user info
      {"http://host", "http://host"},
      {"no scheme@host", "no scheme@host"},
  };
  for (const auto& c : cases) EXPECT_EQ(withoutUserInfo(c.url), c.shown) << c.url;
}

// Which runs get a fresh temporary writable folder: every run played by a script or random
// events, unless it names a folder; only a window session played by hand uses the player's own.
TEST(RunnerOptions, ScriptedRunsLeaveThePlayersFolderAlone) {
  struct Case {
    std::vector<std::string> args;
    bool temporary;
  };
  const Case cases[] = {
      {{}, false},  // a window session
      {{"--surface", "600x800", "--seed", "3"}, false},
      {{"--headless"}, true},  // the built-in tour
      {{"--headless", "--script", "s.vs"}, true},
      {{"--script", "s.vs"}, true},  // a script played in a window
      {{"--headless", "--monkey", "50"}, true},
      {{"--monkey", "50"}, true},
      {{"--headless", "--java-host", "--script", "s.vs"}, true},
      {{"--headless", "--writable", "w"}, false},
      {{"--script", "s.vs", "--monkey", "5", "--writable", "w"}, false},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    EXPECT_EQ(usesTemporaryWritable(parse(c.args)), c.temporary);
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
