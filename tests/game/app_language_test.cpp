// Language ids, the stored choice (across a restart, with a real store file) and the text
// lookup with its fallbacks.

#include <gtest/gtest.h>

#include "engine/store/user_default.h"
#include "game/app/MultiLanguage.h"
#include "game/start/GameApplication.h"
#include "tests/game/app_support.h"

using gametest::AppTest;

namespace {

class LanguageTest : public AppTest {
 protected:
  void storeChoice(int id) {
    auto* store = vexel::UserDefault::getInstance();
    store->setBoolForKey("IsLocalAppLanguage", true);
    store->setIntegerForKey("MyMultiLanguageID", id);
    store->flush();
  }
  // What a process restart does to the store: the instance goes, the file stays.
  void restartStore() { vexel::UserDefault::destroyInstance(); }
};

TEST_F(LanguageTest, DeviceCodesMapThroughTheTable) {
  const struct {
    const char* code;
    int id;
  } cases[] = {{"fr", 19}, {"pt", 38}, {"xx", 13}, {"hr", 22}, {"th", 49}, {"en", 13},
               {"zh", 54}, {"ad", 0},  {"de", 10}, {"", 13},   {"FR", 13}, {"fra", 13}};
  for (const auto& c : cases) {
    vexel::Application::setCurrentLanguageCode(c.code);
    EXPECT_EQ(getCurrentLanguageID(), c.id) << "code \"" << c.code << "\"";
    EXPECT_EQ(settleLanguageID(), c.id) << "code \"" << c.code << "\"";
    EXPECT_EQ(LanguageID, c.id);
  }
  // Every code of the table maps back to its own index.
  for (int id = 0; id < kLanguageCount; ++id) EXPECT_EQ(languageIDForCode(languageCodes[id]), id) << id;
}

TEST_F(LanguageTest, GetCurrentLanguageIDHasNoSideEffect) {
  vexel::Application::setCurrentLanguageCode("fr");
  LanguageID = 41;
  GameApplication app;
  EXPECT_EQ(app.getCurrentLanguageID(), 19);
  EXPECT_EQ(LanguageID, 41);
}

TEST_F(LanguageTest, StoredChoiceWinsOverDeviceLanguageAcrossRestart) {
  assets.write("MultiLanguage.plist", gametest::dictionaryPlist({{"Rachel", 55}}));
  vexel::Application::setCurrentLanguageCode("de");
  EXPECT_EQ(settleLanguageID(), 10);
  storeChoice(54);
  restartStore();
  ASSERT_TRUE(std::filesystem::exists(writable.file(vexel::UserDefault::kFileName)));

  LanguageID = 10;
  EXPECT_EQ(settleLanguageID(), 54);
  LanguageID = 10;
  EXPECT_STREQ(OrvMultiLanguageString("Rachel"), "Rachel#54");
  EXPECT_EQ(LanguageID, 54);
}

TEST_F(LanguageTest, LookupRederivesTheLanguageEveryTime) {
  assets.write("MultiLanguage.plist", gametest::dictionaryPlist({{"Spa", 55}, {"Make Up", 55}}));
  vexel::Application::setCurrentLanguageCode("fr");
  LanguageID = 2;
  EXPECT_STREQ(OrvMultiLanguageString("Spa"), "Spa#19");
  EXPECT_EQ(LanguageID, 19);  // side effect even when only the text was wanted

  // A choice stored by the popup takes effect at the next lookup.
  storeChoice(29);
  EXPECT_STREQ(OrvMultiLanguageString("Make Up"), "Make Up#29");
  EXPECT_EQ(LanguageID, 29);

  // The file is read again on every lookup: a changed dictionary shows at once.
  assets.write("MultiLanguage.plist", gametest::dictionaryPlist({{"Spa", 30}}));
  EXPECT_STREQ(OrvMultiLanguageString("Spa"), "Spa#29");
}

TEST_F(LanguageTest, FallbacksReturnTheKeyAndLogOncePerKey) {
  vexel::Application::setCurrentLanguageCode("zh");  // id 54: the last entry
  struct Case {
    const char* name;
    const char* plist;  // nullptr: no file at all
    const char* key;
  };
  const std::string shortArray = gametest::dictionaryPlist({{"Kaylee", 54}});  // ids 0..53 only
  const std::string full = gametest::dictionaryPlist({{"Sarah", 55}});
  const std::string notArray =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Spa</key><string>x</string></dict></plist>";
  const std::string broken = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Spa</key><arr";
  const Case cases[] = {
      {"missing file", nullptr, "Rachel"},           {"missing key", full.c_str(), "Rachel"},
      {"short array", shortArray.c_str(), "Kaylee"}, {"value not an array", notArray.c_str(), "Spa"},
      {"broken file", broken.c_str(), "Dress Up"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(assets.file("MultiLanguage.plist"));
    if (c.plist) assets.write("MultiLanguage.plist", c.plist);
    resetMultiLanguageLog();
    h().clearTrace();
    EXPECT_STREQ(OrvMultiLanguageString(c.key), c.key) << c.name;
    EXPECT_STREQ(OrvMultiLanguageString(c.key), c.key) << c.name;
    EXPECT_EQ(LanguageID, 54) << c.name;
    EXPECT_EQ(eventsOf("log").size(), 1u) << c.name << ": one log line for two lookups of one key";
  }

  // A key that resolves is not affected by another key's fallback.
  assets.write("MultiLanguage.plist", full);
  EXPECT_STREQ(OrvMultiLanguageString("Sarah"), "Sarah#54");
}

TEST_F(LanguageTest, StoredIdOutsideTheTableFallsBackWithoutReadingPastTheArray) {
  assets.write("MultiLanguage.plist", gametest::dictionaryPlist({{"Rachel", 55}}));
  for (int id : {55, -1, 1000000}) {
    storeChoice(id);
    resetMultiLanguageLog();
    EXPECT_STREQ(OrvMultiLanguageString("Rachel"), "Rachel") << id;
    EXPECT_EQ(LanguageID, id);
  }
}

TEST_F(LanguageTest, TextsOfDifferentKeysStayValidTogether) {
  assets.write("MultiLanguage.plist", gametest::dictionaryPlist({{"Rachel", 55}, {"Kara", 55}}));
  const char* a = OrvMultiLanguageString("Rachel");
  const char* b = OrvMultiLanguageString("Kara");
  EXPECT_STREQ(a, "Rachel#13");
  EXPECT_STREQ(b, "Kara#13");
}

}  // namespace

namespace {

// The dictionary the asset kit generates: every key a screen looks up resolves in every
// language id, so no screen ever shows the fallback.
TEST_F(LanguageTest, GeneratedDictionaryHasEveryScreenKeyInEveryLanguage) {
  const std::string dir = VELMORA_ASSET_DIR;
  ASSERT_TRUE(std::filesystem::exists(dir + "/MultiLanguage.plist")) << "asset kit output missing in " << dir;
  vexel::FileUtils::instance().setAssetRoot(dir);
  auto* store = vexel::UserDefault::getInstance();
  store->setBoolForKey("IsLocalAppLanguage", true);
  for (const char* key : {"Rachel", "Kaylee", "Kara", "Sarah", "Spa", "Make Up", "Dress Up"}) {
    for (int id = 0; id < kLanguageCount; ++id) {
      store->setIntegerForKey("MyMultiLanguageID", id);
      const std::string text = OrvMultiLanguageString(key);
      EXPECT_FALSE(text.empty()) << key << " " << id;
    }
  }
  EXPECT_TRUE(eventsOf("log").empty()) << "no fallback: " << (eventsOf("log").empty() ? "" : eventsOf("log")[0]);
  // The choosable languages other than English have their own texts for the level names.
  store->setIntegerForKey("MyMultiLanguageID", 19);
  EXPECT_STRNE(OrvMultiLanguageString("Dress Up"), "Dress Up");
}

}  // namespace
