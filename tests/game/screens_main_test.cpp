// The main screen: title by language, the delays of its input and title, the action-count
// rule of its buttons, the music and voice switches, the back key with and without the
// language popup, the play button's way to character selection and the banner squeeze.

#include <cmath>

#include "engine/actions/action.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/sprite.h"
#include "engine/texture/texture.h"
#include "game/app/ParticleSetup.h"
#include "game/app/RoundFadeTransition.h"
#include "game/screens/Character_Selection.h"
#include "game/screens/LanguageSelection.h"
#include "game/screens/Main_Screen.h"
#include "tests/game/screens_support.h"

using namespace vexel;

namespace {

std::string pictureOf(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->key() : std::string(); }

class MainScreenTest : public screentest::ScreenTest {
 protected:
  Main_Screen* screen = nullptr;

  void open() {
    screen = start<Main_Screen>();
    ASSERT_NE(screen, nullptr);
  }
  // Taps at a node's current position (layer space = design space while unscaled).
  void tapOn(const Node* n) { h().tap(n->getPosition()); }
  int clicks() const { return countPrefix("effect play \"Other button.mp3\""); }
  int titleVoices() const { return countPrefix("effect play \"velmora.mp3\""); }
};

struct TitleCase {
  int id;
  const char* picture;
  bool animated;
};
const TitleCase kTitleCases[] = {
    {13, "Main_English.png", true}, {7, "Main_English.png", true}, {54, "Chinese(Simplified).png", false},
    {2, "Arabic.png", false},       {10, "German.png", false},     {0, "Main_English.png", true}};

class MainScreenTitleTest : public MainScreenTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(MainScreenTitleTest, PictureFollowsLanguageAndOnlyEnglishAnimates) {
  const TitleCase& c = GetParam();
  EXPECT_STREQ(Main_Screen::titlePictureFor(c.id), c.picture);
  LanguageID = c.id;
  open();
  EXPECT_EQ(pictureOf(screen->title()), c.picture);
  // The frame animation starts after 5 s of rest and shows each frame for 0.1 s.
  advanceTo(4.95);
  EXPECT_EQ(pictureOf(screen->title()), c.picture);
  advanceTo(5.05);
  EXPECT_EQ(pictureOf(screen->title()), c.animated ? "Main_English1.png" : c.picture);
  advanceTo(5.25);
  EXPECT_EQ(pictureOf(screen->title()), c.animated ? "Main_English3.png" : c.picture);
  // Frames 1, 2, 3, 3, 2, 1 end at 5.6 s; the title then rests on frame 1 until the next sweep
  // (which is why the kit draws that frame as the clean title).
  advanceTo(5.65);
  EXPECT_EQ(pictureOf(screen->title()), c.animated ? "Main_English1.png" : c.picture);
  advanceTo(10.55);
  EXPECT_EQ(pictureOf(screen->title()), c.animated ? "Main_English1.png" : c.picture);
  advanceTo(10.65);
  EXPECT_EQ(pictureOf(screen->title()), c.animated ? "Main_English1.png" : c.picture);
  advanceTo(10.75);
  EXPECT_EQ(pictureOf(screen->title()), c.animated ? "Main_English2.png" : c.picture);
  // Entry move (0.1 s delay, 0.5 s) and endless hop both ran; the title is in place.
  EXPECT_NEAR(screen->title()->getPositionX(), 383, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Languages, MainScreenTitleTest, ::testing::ValuesIn(kTitleCases));

TEST_F(MainScreenTest, StartClearsChoicesSendsHitAndSchedulesPromotion) {
  selectedItam[0] = 7;
  selectedItam[3] = 5;
  selectedItam[14] = 2;
  blush = lips = eye_lashes = eye_shadow = selectedHair = select_earRing = select_EyeBall = isHair = def_dress = 4;
  eyeBall = 0;
  open();
  EXPECT_EQ(selectedItam[0], 7) << "entry 0 is not a category";
  for (int i = 1; i <= 14; ++i) EXPECT_EQ(selectedItam[i], 0) << i;
  EXPECT_EQ(
      blush + lips + eye_lashes + eye_shadow + selectedHair + select_earRing + select_EyeBall + isHair + def_dress, 0);
  EXPECT_EQ(eyeBall, 1);
  EXPECT_TRUE(isMainScreen);
  ASSERT_NE(mainParticle, nullptr);
  EXPECT_EQ(mainParticle->getParent(), screen);
  EXPECT_EQ(mainParticle->getZOrder(), 1000);

  EXPECT_EQ(countPrefix("log \"analytics hit not sent: ?v=1&"), 1);
  bool named = false;
  for (const auto& e : eventsOf("log")) named |= e.find("&cd=velmora_Main_Screen&qt=2500&z=185") != std::string::npos;
  EXPECT_TRUE(named);
  EXPECT_TRUE(traced("music play \"main screen.mp3\" loop"));
  EXPECT_TRUE(traced("music volume 1"));
  EXPECT_TRUE(traced(promo("hideMore")));

  advanceTo(0.49);
  EXPECT_EQ(titleVoices(), 0);
  advanceTo(0.5);
  EXPECT_EQ(titleVoices(), 1);
  EXPECT_NEAR(timeOf(promo("mainScreenTrue")), 0.5, 1e-3);
  EXPECT_LT(timeOf(promo("showMore")), 0);
  advanceTo(1.5);
  EXPECT_NEAR(timeOf(promo("showMore")), 1.5, 1e-3);
}

TEST_F(MainScreenTest, InputIsOffUntilOneAndAHalfSeconds) {
  open();
  advanceTo(1.45);
  EXPECT_FALSE(screen->isTouchEnabled());
  h().back();
  tapOn(screen->musicButton());
  EXPECT_FALSE(traced("log \"Back Key Click\""));
  EXPECT_TRUE(sound_flag_bg);
  EXPECT_EQ(clicks(), 0);

  isMultiLanguagePopupOpen = true;  // SetTouchOn clears it
  advanceTo(1.5);
  EXPECT_TRUE(screen->isTouchEnabled());
  EXPECT_TRUE(screen->isKeypadEnabled());
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  h().advance(0.1);
  tapOn(screen->musicButton());
  EXPECT_FALSE(sound_flag_bg);
}

TEST_F(MainScreenTest, TitleTapsOnlyAfterFourSecondsThenThreeSecondsApart) {
  open();
  advanceTo(3.9);
  tapOn(screen->title());
  EXPECT_EQ(titleVoices(), 1) << "only the 0.5 s voice";
  EXPECT_TRUE(screen->isTitleBusy());

  advanceTo(4.0);
  EXPECT_FALSE(screen->isTitleBusy());
  tapOn(screen->title());
  EXPECT_EQ(titleVoices(), 2);
  EXPECT_TRUE(screen->isTitleBusy());
  const double tapped = Director::getInstance()->getTotalTime();

  advanceTo(tapped + 2.9);
  tapOn(screen->title());
  EXPECT_EQ(titleVoices(), 2);
  advanceTo(tapped + 3.0);
  tapOn(screen->title());
  EXPECT_EQ(titleVoices(), 3);
}

TEST_F(MainScreenTest, BusyButtonIgnoresTapAndPassesItOn) {
  open();
  // The language button and the voice switch fly in from 1.5 s to 2.0 s: input is on but
  // each runs two actions, so a tap on them does nothing.
  advanceTo(1.6);
  ASSERT_EQ(screen->languageButton()->getNumberOfRunningActions(), 2u);
  tapOn(screen->languageButton());
  tapOn(screen->voiceButton());
  EXPECT_EQ(screen->popup(), nullptr);
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  EXPECT_TRUE(sound_flag);

  // A music switch whose box covers the voice switch: the first tap there is the music
  // switch's; during its press effect the same tap falls through to the voice switch.
  advanceTo(2.1);
  screen->languageButton()->setContentSize(Size(40, 40));
  screen->voiceButton()->setContentSize(Size(40, 40));
  screen->musicButton()->setContentSize(Size(300, 1700));
  const Vec2 voiceAt = screen->voiceButton()->getPosition();
  ASSERT_TRUE(screen->musicButton()->getBoundingBox().containsPoint(voiceAt));
  ASSERT_FALSE(screen->languageButton()->getBoundingBox().containsPoint(voiceAt));
  h().tap(voiceAt);
  EXPECT_FALSE(sound_flag_bg);
  EXPECT_TRUE(sound_flag);
  // A new picture resizes the switch: give it the big box again.
  screen->musicButton()->setContentSize(Size(300, 1700));
  h().tap(screen->voiceButton()->getPosition());
  EXPECT_FALSE(sound_flag_bg) << "the music switch is pressed and skipped";
  EXPECT_FALSE(sound_flag);

  // Its press effect over (0.6 s): the music switch takes the tap again.
  h().advance(0.6);
  screen->musicButton()->setContentSize(Size(300, 1700));
  screen->voiceButton()->setContentSize(Size(40, 40));
  h().tap(screen->voiceButton()->getPosition());
  EXPECT_TRUE(sound_flag_bg);
  EXPECT_FALSE(sound_flag);
}

TEST_F(MainScreenTest, MusicSwitchTogglesVolumeAndPicture) {
  open();
  advanceTo(1.6);
  h().clearTrace();
  tapOn(screen->musicButton());
  EXPECT_FALSE(sound_flag_bg);
  EXPECT_EQ(pictureOf(screen->musicButton()), "Main_soudnof.png");
  EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getBackgroundMusicVolume(), 0);
  const int vol = indexOf("music volume 0");
  ASSERT_GE(vol, 0);
  EXPECT_EQ(countPrefix("effect play \"Other button.mp3\""), 1);

  // A second tap during the press effect does nothing.
  h().advance(0.3);
  tapOn(screen->musicButton());
  EXPECT_FALSE(sound_flag_bg);
  h().advance(0.3);
  tapOn(screen->musicButton());
  EXPECT_TRUE(sound_flag_bg);
  EXPECT_EQ(pictureOf(screen->musicButton()), "Main_soudnon.png");
  EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getBackgroundMusicVolume(), 1);
  EXPECT_EQ(clicks(), 2);
}

TEST_F(MainScreenTest, MusicOffSurvivesANewMainScreen) {
  sound_flag_bg = false;
  open();
  EXPECT_EQ(pictureOf(screen->musicButton()), "Main_soudnof.png");
  const int play = indexOf("music play \"main screen.mp3\" loop");
  ASSERT_GE(play, 0);
  EXPECT_GT(indexOf("music volume 0", play), play);
  EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getBackgroundMusicVolume(), 0);
}

TEST_F(MainScreenTest, VoiceSwitchClicksOnceAudiblyEachWay) {
  open();
  advanceTo(2.1);
  auto* audio = AudioEngine::getInstance();

  h().clearTrace();
  tapOn(screen->voiceButton());
  EXPECT_FALSE(sound_flag);
  EXPECT_EQ(pictureOf(screen->voiceButton()), "Main_micof.png");
  EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0);
  // Click, mute, click: the first click was heard (until the mute), the second is silent.
  const int first = indexOf("effects volume 0");
  ASSERT_GE(first, 0);
  EXPECT_EQ(clicks(), 2);
  EXPECT_EQ(audible("Other button.mp3"), 0);

  // Let every click end before turning effects back on.
  const double click = audio->getSoundLength("Other button.mp3");
  ASSERT_GT(click, 0);
  h().advance(std::max(0.7, click + 0.1));
  ASSERT_EQ(audio->getPlayingEffectCount(), 0u);

  h().clearTrace();
  tapOn(screen->voiceButton());
  EXPECT_TRUE(sound_flag);
  EXPECT_EQ(pictureOf(screen->voiceButton()), "Main_micon.png");
  EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1);
  EXPECT_EQ(clicks(), 2);
  EXPECT_EQ(audible("Other button.mp3"), 1) << "exactly one click is heard when effects come on";
  EXPECT_EQ(countPrefix("effect stop id="), 1);
}

TEST_F(MainScreenTest, VoiceOffShowsMutedPictureOnStart) {
  sound_flag = false;
  open();
  EXPECT_EQ(pictureOf(screen->voiceButton()), "Main_micof.png");
  EXPECT_EQ(pictureOf(screen->musicButton()), "Main_soudnon.png");
}

TEST_F(MainScreenTest, BackKeyWithoutPopupGoesToHost) {
  open();
  advanceTo(1.6);
  h().clearTrace();
  h().back();
  const std::vector<std::string> want = {"effects stop all", "log \"Open Web View......\"", promo("getInstance"),
                                         "log \"Back Key Click\""};
  EXPECT_EQ(h().events(), want);
  EXPECT_EQ(runningName(), "Main_Screen");
}

TEST_F(MainScreenTest, BackKeyWithPopupOnlyClosesIt) {
  open();
  advanceTo(2.1);
  tapOn(screen->languageButton());
  ASSERT_NE(screen->popup(), nullptr);
  EXPECT_TRUE(isMultiLanguagePopupOpen);
  EXPECT_EQ(screen->popup()->getZOrder(), 1000);
  EXPECT_EQ(clicks(), 1);

  h().clearTrace();
  h().back();
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  for (const Node* c : screen->getChildren()) EXPECT_EQ(dynamic_cast<const LanguageSelection*>(c), nullptr);
  const std::vector<std::string> want = {"effects stop all", promo("mainScreenTrue"), promo("showMore"),
                                         "log \"Back Key Click\""};
  EXPECT_EQ(h().events(), want);

  // The next press goes to the host.
  h().clearTrace();
  h().back();
  EXPECT_TRUE(traced(promo("getInstance")));
}

TEST_F(MainScreenTest, TouchesIgnoredWhilePopupFlagIsSet) {
  open();
  advanceTo(2.1);
  isMultiLanguagePopupOpen = true;
  tapOn(screen->musicButton());
  tapOn(screen->voiceButton());
  tapOn(screen->playButton());
  EXPECT_TRUE(sound_flag_bg);
  EXPECT_TRUE(sound_flag);
  EXPECT_TRUE(screen->isTouchEnabled());
  EXPECT_EQ(clicks(), 0);
}

TEST_F(MainScreenTest, PlayLeadsToCharacterSelection) {
  open();
  // Play is in its entry move until 1.0 s and input is off until 1.5 s.
  advanceTo(1.6);
  h().clearTrace();
  const double tapped = Director::getInstance()->getTotalTime();
  const Vec2 at = screen->playButton()->getPosition();
  h().touchDown(at);
  EXPECT_FALSE(screen->isTouchEnabled());
  EXPECT_FALSE(screen->isKeypadEnabled());
  EXPECT_EQ(countPrefix("effect play \"PARTICLE 1.mp3\""), 1);
  EXPECT_TRUE(traced(promo("hideMore")));
  int bursts = 0;
  for (const Node* c : screen->getChildren())
    if (dynamic_cast<const ParticleSystemQuad*>(c)) {
      ++bursts;
      EXPECT_EQ(c->getZOrder(), 10000);
      EXPECT_EQ(c->getPosition(), at);
    }
  EXPECT_EQ(bursts, 1);
  h().frames(1);
  h().touchUp(at);

  // Navigate after 0.5 s starts the 1.5 s round fade; the new screen is built at once.
  advanceTo(tapped + 0.49);
  EXPECT_EQ(countPrefix("log \"analytics hit not sent"), 0);
  advanceTo(tapped + 0.5);
  EXPECT_EQ(countPrefix("log \"analytics hit not sent"), 1);
  EXPECT_FALSE(isMainScreen) << "character selection's initialisation has run";
  advanceTo(tapped + 1.9);
  EXPECT_NE(dynamic_cast<RoundFadeTransition*>(Director::getInstance()->getRunningScene()), nullptr);
  advanceTo(tapped + 2.1);
  EXPECT_EQ(runningName(), "Character_Selection");
  EXPECT_NEAR(timeOf("scene Character_Selection"), tapped + 2.0, 0.05);
}

TEST_F(MainScreenTest, BannerSqueezeAppliesOnlyToTheNextValue) {
  publishBannerScale(90);
  IsScaleWithAnimation = false;  // consumed elsewhere (the splash) before the screen started
  open();
  h().frames(2);
  EXPECT_FLOAT_EQ(screen->getScaleY(), 1) << "the main screen does not apply the stored value";

  publishBannerScale(80);
  h().frames(1);
  EXPECT_FALSE(IsScaleWithAnimation);
  EXPECT_EQ(screen->getAnchorPoint(), Vec2(0.5f, 1.0f));
  EXPECT_EQ(screen->getNumberOfRunningActions(), 1u) << "the 0.5 s squeeze has started";
  h().advance(0.5);
  EXPECT_NEAR(screen->getScaleY(), 0.8f, 1e-4);

  publishBannerScale(-90);
  h().advance(0.6);
  EXPECT_EQ(screen->getAnchorPoint(), Vec2(0.5f, 0.0f));
  EXPECT_NEAR(screen->getScaleY(), 0.9f, 1e-4);
}

}  // namespace
