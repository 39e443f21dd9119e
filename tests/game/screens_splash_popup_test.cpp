// The splash (hand-over to the main screen, its own banner step, the back key) and the
// language popup (table, stored choice, new main screen after 0.2 s, close button, touches
// that must not reach the screen below).

#include "engine/actions/action.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/scene/transition.h"
#include "engine/texture/texture.h"
#include "game/screens/Character_Selection.h"
#include "game/screens/LanguageSelection.h"
#include "game/screens/LevelSelection.h"
#include "game/screens/Main_Screen.h"
#include "game/screens/SplashActivity.h"
#include "tests/game/screens_support.h"

using namespace vexel;

namespace {

class SplashTest : public screentest::ScreenTest {};

TEST_F(SplashTest, HandsOverToMainScreenOnTheNextFrameWithoutTransition) {
  Scene* splash = SplashActivity::scene();
  h().run(splash);
  EXPECT_EQ(runningName(), "SplashActivity");
  EXPECT_TRUE(traced(promo("hideMore")));
  // The main screen was built during the first frame and is running from the second.
  EXPECT_EQ(countPrefix("log \"analytics hit not sent"), 1);
  h().frames(1);
  EXPECT_EQ(runningName(), "Main_Screen");
  EXPECT_EQ(dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene()), nullptr);
  h().advance(1.0);
  EXPECT_EQ(countPrefix("log \"analytics hit not sent"), 1) << "built exactly once";
  EXPECT_EQ(countOf("scene Main_Screen"), 1);
  EXPECT_EQ(countOf("scene SplashActivity"), 1);
}

TEST_F(SplashTest, BackKeyDoesNothing) {
  SplashActivity* splash = SplashActivity::create();
  splash->unschedule("redirect");
  h().run(splash);
  EXPECT_TRUE(splash->isKeypadEnabled());
  EXPECT_TRUE(splash->isTouchEnabled());
  h().clearTrace();
  h().back();
  h().tap(Vec2(384, 512));
  h().frames(2);
  EXPECT_TRUE(h().events().empty());
  EXPECT_EQ(runningName(), "SplashActivity");
}

struct SplashBanner {
  float scalePixels;
  float scaleY;
};

class SplashBannerTest : public screentest::ScreenTest, public ::testing::WithParamInterface<SplashBanner> {};

TEST_P(SplashBannerTest, SqueezesWithBottomEdgeFixed) {
  SplashActivity* splash = SplashActivity::create();
  splash->unschedule("redirect");
  h().run(splash);
  publishBannerScale(GetParam().scalePixels);
  h().frames(1);
  EXPECT_FALSE(IsScaleWithAnimation);
  EXPECT_EQ(splash->getAnchorPoint(), Vec2(0.5f, 0.0f));
  h().advance(0.5);
  EXPECT_NEAR(splash->getScaleY(), GetParam().scaleY, 1e-5);
  EXPECT_FLOAT_EQ(splash->getScaleX(), 1);
}

INSTANTIATE_TEST_SUITE_P(Values, SplashBannerTest,
                         ::testing::Values(SplashBanner{89.7f, 0.89f}, SplashBanner{-90, 0.9f},
                                           SplashBanner{-89.7f, 0.89f}, SplashBanner{100, 1.0f}));

TEST_F(SplashTest, PendingBannerIsConsumedAndMainScreenStartsUnscaled) {
  publishBannerScale(90);
  h().run(SplashActivity::scene());
  EXPECT_FALSE(IsScaleWithAnimation);
  h().advance(1.0);
  auto* main = layerOf<Main_Screen>();
  ASSERT_NE(main, nullptr);
  EXPECT_FLOAT_EQ(main->getScaleY(), 1);
}

// ---- language popup ----

class PopupTest : public screentest::ScreenTest {
 protected:
  // The popup of the running screen (the main screen keeps it in a field, the selections in
  // globals); null when none is open.
  LanguageSelection* popupOf(Node* screen) const {
    for (Node* c : screen->getChildren())
      if (auto* p = dynamic_cast<LanguageSelection*>(c)) return p;
    return nullptr;
  }
  // Taps the centre of a popup button (its menu's place; buttons are placed at their menu).
  void tapButton(MenuItemImage* item) {
    ASSERT_NE(item, nullptr);
    h().tap(item->getParent()->convertToWorldSpace(item->getPosition()));
  }
  Main_Screen* openFromMain() {
    auto* main = start<Main_Screen>();
    advanceTo(2.1);
    h().tap(main->languageButton()->getPosition());
    return main;
  }
};

TEST_F(PopupTest, LanguageTable) {
  const int ids[] = {54, 19, 10, 15, 41, 29, 26, 34, 2, 21, 13};
  const Vec2 at[] = {{180, 740}, {380, 740}, {580, 740}, {180, 570}, {380, 570}, {580, 570},
                     {180, 400}, {380, 400}, {580, 400}, {180, 240}, {380, 240}};
  for (int tag = 0; tag < 11; ++tag) {
    EXPECT_EQ(LanguageSelection::languageIdForTag(tag), ids[tag]) << tag;
    EXPECT_EQ(LanguageSelection::languagePositionForTag(tag), at[tag]) << tag;
  }
  EXPECT_EQ(LanguageSelection::languageIdForTag(11), -1);
  EXPECT_EQ(LanguageSelection::languageIdForTag(1000), -1);

  auto* main = openFromMain();
  LanguageSelection* popup = popupOf(main);
  ASSERT_NE(popup, nullptr);
  for (int tag = 0; tag < 11; ++tag) {
    MenuItemImage* b = popup->languageButton(tag);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTag(), tag);
    EXPECT_EQ(b->getParent()->getPosition(), at[tag]);
    EXPECT_FLOAT_EQ(b->getScale(), 0.6f);
    EXPECT_EQ(b->getNormalImage()->getTexture()->key(), "Language_" + std::to_string(tag) + ".png");
  }
  EXPECT_EQ(popup->closeButton()->getTag(), 1001);
  EXPECT_EQ(popup->closeButton()->getParent()->getPosition(), Vec2(675, 850));
  EXPECT_EQ(popup->backgroundButton()->getTag(), 1000);
  EXPECT_EQ(popup->backgroundButton()->getParent()->getPosition(), Vec2(384, 512));
}

TEST_F(PopupTest, PickStoresChoiceAndRebuildsMainScreenAfterPointTwoSeconds) {
  auto* main = openFromMain();
  LanguageSelection* popup = popupOf(main);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(isMultiLanguagePopupOpen);
  EXPECT_EQ(popup->getZOrder(), 1000);

  h().clearTrace();
  tapButton(popup->languageButton(0));  // Chinese (simplified); buttons act on the lift
  const double picked = Director::getInstance()->getTotalTime();
  EXPECT_EQ(LanguageID, 54);
  const std::vector<std::string> want = {
      "store bool IsLocalAppLanguage=true",
      "store flush",
      "store int MyMultiLanguageID=54",
      "store flush",
      promo("showMore"),
      java("com/norvane/velmora/velmora", "call_multilang", "(Ljava/lang/String;)V", "\"54\"")};
  std::vector<std::string> got;
  for (const auto& e : h().events())
    if (e.rfind("store ", 0) == 0 || e.rfind("java ", 0) == 0) got.push_back(e);
  EXPECT_EQ(got, want);
  EXPECT_EQ(countPrefix("effect play \"Other button.mp3\""), 1);
  EXPECT_EQ(popup->getPosition(), Vec2(564654592.0f, 56456456.0f));
  EXPECT_TRUE(popup->isScheduled("navigate"));
  EXPECT_TRUE(popup->isRunning());

  // The file in the writable folder holds the choice.
  UserDefault::Entries entries;
  ASSERT_TRUE(UserDefault::readFile(writable.file(UserDefault::kFileName), entries));
  EXPECT_EQ(entries["IsLocalAppLanguage"], (UserDefault::Entry{'b', 1}));
  EXPECT_EQ(entries["MyMultiLanguageID"], (UserDefault::Entry{'i', 54}));

  // The old main screen ignores touches meanwhile (the flag stays set).
  h().tap(main->musicButton()->getPosition());
  EXPECT_TRUE(sound_flag_bg);

  advanceTo(picked + 0.19);
  EXPECT_EQ(layerOf<Main_Screen>(), main);
  advanceTo(picked + 0.2);
  h().frames(1);
  Main_Screen* fresh = layerOf<Main_Screen>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, main);
  EXPECT_NEAR(timeOf("scene Main_Screen"), picked + 0.2, 0.02);
  EXPECT_EQ(fresh->title()->getTexture()->key(), "Chinese(Simplified).png");
  EXPECT_TRUE(isMultiLanguagePopupOpen) << "until the new main screen enables its touches";
  h().advance(1.5);
  EXPECT_FALSE(isMultiLanguagePopupOpen);

  // A restart: the stored id wins over the device language.
  UserDefault::destroyInstance();
  Application::setCurrentLanguageCode("de");
  LanguageID = 10;
  EXPECT_EQ(settleLanguageID(), 54);
  EXPECT_EQ(LanguageID, 54);
}

TEST_F(PopupTest, EnglishFromCharacterSelectionReturnsToMainScreen) {
  LanguageID = 13;  // already in use: still stored and rebuilt
  auto* sel = start<Character_Selection>();
  advanceTo(2.1);
  MenuItemImage* item = sel->languageButton();
  h().tap(sel->languageButtonMenu()->convertToWorldSpace(item->getPosition()));
  ASSERT_NE(character_select_multi, nullptr);
  EXPECT_EQ(popupOf(sel), character_select_multi);
  EXPECT_EQ(character_select_multi->getZOrder(), 100);

  h().clearTrace();
  const double picked = Director::getInstance()->getTotalTime();
  tapButton(character_select_multi->languageButton(10));
  EXPECT_TRUE(traced("store int MyMultiLanguageID=13"));
  EXPECT_TRUE(traced(java("com/norvane/velmora/velmora", "call_multilang", "(Ljava/lang/String;)V", "\"13\"")));
  advanceTo(picked + 0.25);
  EXPECT_EQ(runningName(), "Main_Screen");
  EXPECT_EQ(dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene()), nullptr);
}

TEST_F(PopupTest, CloseSendsHomeStateOnlyOnMainScreen) {
  {
    auto* main = openFromMain();
    LanguageSelection* popup = popupOf(main);
    ASSERT_NE(popup, nullptr);
    h().clearTrace();
    tapButton(popup->closeButton());
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    EXPECT_EQ(popupOf(main), nullptr);
    const std::vector<std::string> want = {promo("showMore"), promo("mainScreenTrue")};
    EXPECT_EQ(eventsOf("java"), want);
    EXPECT_EQ(countPrefix("effect play \"Other button.mp3\""), 1);
    EXPECT_EQ(countPrefix("store "), 0);
    // The screen below works again.
    h().tap(main->musicButton()->getPosition());
    EXPECT_FALSE(sound_flag_bg);
  }
  {
    auto* sel = start<Character_Selection>();
    advanceTo(Director::getInstance()->getTotalTime() + 2.1);
    sel->Multi_language();
    ASSERT_NE(character_select_multi, nullptr);
    h().clearTrace();
    tapButton(character_select_multi->closeButton());
    EXPECT_EQ(popupOf(sel), nullptr);
    const std::vector<std::string> want = {promo("showMore")};
    EXPECT_EQ(eventsOf("java"), want);
  }
}

TEST_F(PopupTest, TouchesOnThePopupReachNothingBelow) {
  auto* sel = start<Character_Selection>();
  advanceTo(2.1);
  sel->Multi_language();
  ASSERT_NE(character_select_multi, nullptr);
  h().clearTrace();
  // Inside Kaylee's tap area, on no popup button.
  h().tap(Vec2(60, 100));
  h().frames(5);
  EXPECT_EQ(WhichCharacter, 0);
  EXPECT_EQ(runningName(), "Character_Selection");
  EXPECT_TRUE(isMultiLanguagePopupOpen);
  EXPECT_EQ(countPrefix("effect "), 0);
  EXPECT_EQ(countPrefix("java "), 0);
}

}  // namespace

namespace {

// During the 0.2 s after a pick, character selection still takes taps (the popup is only out
// of view): a girl tapped then starts the fade to level selection, and the popup's new main
// screen cuts that fade short. The walk must end on the main screen with nothing left over.
TEST_F(PopupTest, GirlTappedInTheLastPointTwoSecondsLosesToTheNewMainScreen) {
  auto* sel = start<Character_Selection>();
  advanceTo(2.1);
  sel->Multi_language();
  ASSERT_NE(character_select_multi, nullptr);
  tapButton(character_select_multi->languageButton(1));  // French
  h().tap(Vec2(400, 900));                               // Rachel
  EXPECT_EQ(WhichCharacter, 1);
  h().advance(0.5);
  EXPECT_EQ(runningName(), "Main_Screen");
  EXPECT_EQ(dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene()), nullptr);
  h().advance(2.0);
  EXPECT_EQ(runningName(), "Main_Screen");
  EXPECT_EQ(LanguageID, 19);
}

}  // namespace
