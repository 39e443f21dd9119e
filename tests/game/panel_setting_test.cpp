// The setting panel inside a level: building, the gear's row, the busy guard, the sound
// buttons, level changes, the services the levels call, and a panel without a level.

#include <cmath>
#include <functional>

#include "engine/audio/audio_engine.h"
#include "engine/texture/texture.h"
#include "tests/game/panel_support.h"

using namespace vexel;
using namespace paneltest;

namespace {

AudioEngine* audio() { return AudioEngine::getInstance(); }

TEST_F(PanelTest, BuildsTheSevenButtonsClosedAndStacked) {
  Menu_Open_Close = 2;  // left over from an earlier level
  ASSERT_TRUE(startLevel(2));
  EXPECT_EQ(Menu_Open_Close, 1);
  EXPECT_EQ(countOf(promo("hideMore")), 2);
  EXPECT_FLOAT_EQ(panel->buttonScale, 0.9f);

  struct Row {
    const char* name;
    MenuItemImage* item;
    Menu* holder;
    const char* picture;
    Vec2 place;
    bool touches;
    int z;
  };
  const Row rows[] = {
      {"gear", panel->settingItem, panel->settingHolder, "setting_button.png", gearPlace(), true, 505},
      {"menu", panel->menuItem, panel->menuHolder, "menu_button.png", gearPlace(), false, 504},
      {"voice", panel->vocalItem, panel->vocalHolder, "vocal_on_button.png", gearPlace(), false, 503},
      {"music", panel->soundItem, panel->soundHolder, "sound_on_button.png", gearPlace(), false, 502},
      {"share", panel->shareItem, panel->shareHolder, "share_button.png", gearPlace(), false, 501},
      {"next", panel->nextItem, panel->nextHolder, "next_button.png", nextPlace(), true, 502},
      {"previous", panel->prevItem, panel->prevHolder, "previous_button.png", prevPlace(), true, 502},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NE(r.item, nullptr);
    ASSERT_NE(r.holder, nullptr);
    EXPECT_EQ(r.holder->getParent(), panel);
    EXPECT_EQ(r.item->getParent(), r.holder);
    EXPECT_EQ(pictureOf(r.item), r.picture);
    EXPECT_EQ(r.holder->getPosition(), r.place);
    EXPECT_EQ(r.holder->isEnabled(), r.touches);
    EXPECT_EQ(r.holder->getZOrder(), r.z);
    EXPECT_FLOAT_EQ(r.item->getScale(), 0.9f);  // s, and M * s with M = 1
    EXPECT_EQ(r.holder->getOpacity(), 255);
  }
  EXPECT_EQ(level->panel->getZOrder(), 100);
  EXPECT_FALSE(panel->isTouchEnabled());
}

TEST_F(PanelTest, SoundPicturesAtCreationFollowTheFlags) {
  struct Case {
    bool voice, music;
    const char* vocalPicture;
    const char* soundPicture;
  };
  const Case cases[] = {
      {true, true, "vocal_on_button.png", "sound_on_button.png"},
      {false, true, "vocal_off_button.png", "sound_on_button.png"},
      {true, false, "vocal_on_button.png", "sound_off_button.png"},
      {false, false, "vocal_off_button.png", "sound_off_button.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vocalPicture) + " " + c.soundPicture);
    sound_flag = c.voice;
    sound_flag_bg = c.music;
    RunningView = 2;
    SettingPanel* p = SettingPanel::create();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pictureOf(p->vocalItem), c.vocalPicture);
    EXPECT_EQ(pressedPictureOf(p->vocalItem), c.vocalPicture);
    EXPECT_EQ(pictureOf(p->soundItem), c.soundPicture);
    EXPECT_EQ(pressedPictureOf(p->soundItem), c.soundPicture);
  }
}

TEST_F(PanelTest, FirstLevelDimsPreviousLastLevelDimsNext) {
  struct Case {
    int view;
    int prevOpacity, nextOpacity;
  };
  for (const Case& c : {Case{1, 150, 255}, Case{2, 255, 255}, Case{3, 255, 150}}) {
    SCOPED_TRACE(c.view);
    RunningView = c.view;
    SettingPanel* p = SettingPanel::create();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->prevHolder->getOpacity(), c.prevOpacity);
    EXPECT_EQ(p->nextHolder->getOpacity(), c.nextOpacity);
    // Dimmed, not hidden.
    EXPECT_TRUE(p->prevHolder->isVisible());
    EXPECT_TRUE(p->nextHolder->isVisible());
  }
}

TEST_F(PanelTest, GearOpensTheRowToItsPlacesAndClosesItBack) {
  ASSERT_TRUE(startLevel(2));
  tap(gearPlace());
  EXPECT_EQ(Menu_Open_Close, 2);
  EXPECT_EQ(countPrefix("effect play \"Other button.mp3\""), 1);
  // The row takes touches at once, while still stacked under the gear.
  for (Menu* h : {panel->menuHolder, panel->vocalHolder, panel->soundHolder, panel->shareHolder})
    EXPECT_TRUE(h->isEnabled());

  // Share leaves first (0.1 s), the menu button last (0.7 s).
  h().advance(0.3);
  EXPECT_GT(panel->shareHolder->getPositionX(), 55);
  EXPECT_EQ(panel->menuHolder->getPositionX(), 55);

  h().advance(1.3);
  struct Open {
    Menu* holder;
    float x;
  };
  for (const Open& o : {Open{panel->menuHolder, kMenuX}, Open{panel->soundHolder, kMusicX},
                        Open{panel->vocalHolder, kVoiceX}, Open{panel->shareHolder, kShareX}}) {
    EXPECT_EQ(o.holder->getPositionX(), o.x);  // exactly: the buttons test it with ==
    EXPECT_EQ(o.holder->getPositionY(), 969);
    EXPECT_EQ(o.holder->getNumberOfRunningActions(), 0u);
  }
  // The flip ends unflipped.
  EXPECT_FLOAT_EQ(panel->settingItem->getScaleX(), 0.9f);
  EXPECT_FLOAT_EQ(panel->settingItem->getScaleY(), 0.9f);

  tap(gearPlace());
  EXPECT_EQ(Menu_Open_Close, 1);
  h().frames(1);  // fun_settingTouchOff runs on the next frame
  for (Menu* h : {panel->menuHolder, panel->vocalHolder, panel->soundHolder, panel->shareHolder})
    EXPECT_FALSE(h->isEnabled());
  h().advance(2.0);
  for (Menu* h : {panel->menuHolder, panel->vocalHolder, panel->soundHolder, panel->shareHolder})
    EXPECT_EQ(h->getPosition(), gearPlace());
  EXPECT_FLOAT_EQ(panel->settingItem->getScaleX(), 0.9f);
}

TEST_F(PanelTest, BusyGuardDropsPanelTapsFor1_5Seconds) {
  ASSERT_TRUE(startLevel(2));
  openPanel();
  // A voice tap makes the panel busy: every panel button is dropped until 1.5 s later.
  tap(rowPlace(kVoiceX));
  ASSERT_FALSE(sound_flag);
  EXPECT_EQ(panel->buttonBusy, 1);
  h().advance(0.5);
  tap(rowPlace(kMusicX));
  EXPECT_TRUE(sound_flag_bg);
  tap(rowPlace(kVoiceX));
  EXPECT_FALSE(sound_flag);
  tap(gearPlace());
  EXPECT_EQ(Menu_Open_Close, 2);
  h().advance(0.9);  // 1.4 s after the voice tap: still busy
  tap(rowPlace(kMusicX));
  EXPECT_TRUE(sound_flag_bg);
  h().advance(0.15);  // past 1.5 s: Reset_Touch has run
  EXPECT_EQ(panel->buttonBusy, 0);
  tap(rowPlace(kMusicX));
  EXPECT_FALSE(sound_flag_bg);
}

TEST_F(PanelTest, ResetTouchGivesTheLevelItsInputBackByLevel) {
  struct Case {
    int view;
    bool touchesBack;
  };
  for (const Case& c : {Case{1, false}, Case{2, false}, Case{3, true}}) {
    SCOPED_TRACE(c.view);
    ASSERT_TRUE(startLevel(c.view));
    level->setInputEnabled(false);
    panel->Reset_Touch(0);
    EXPECT_TRUE(level->isKeypadEnabled());
    EXPECT_EQ(level->isTouchEnabled(), c.touchesBack);
  }
  // Outside the levels nothing is switched on.
  ASSERT_TRUE(startLevel(0));
  level->setInputEnabled(false);
  panel->buttonBusy = 1;
  panel->Reset_Touch(0);
  EXPECT_EQ(panel->buttonBusy, 0);
  EXPECT_FALSE(level->isKeypadEnabled());
}

TEST_F(PanelTest, GearTapWhileFlippingIsDroppedButStillBlocks) {
  ASSERT_TRUE(startLevel(2));
  openPanel();
  tap(gearPlace());  // close: the gear flips for 1.75 s
  ASSERT_EQ(Menu_Open_Close, 1);
  h().advance(1.55);  // busy time over, gear still flipping
  ASSERT_EQ(panel->buttonBusy, 0);
  ASSERT_GT(panel->settingItem->getNumberOfRunningActions(), 0u);
  tap(gearPlace());
  EXPECT_EQ(Menu_Open_Close, 1);    // dropped
  EXPECT_EQ(panel->buttonBusy, 1);  // but blocking
  h().advance(0.5);                 // the flip has ended; the dropped tap still blocks
  ASSERT_EQ(panel->settingItem->getNumberOfRunningActions(), 0u);
  tap(gearPlace());
  EXPECT_EQ(Menu_Open_Close, 1);
  h().advance(1.05);
  tap(gearPlace());
  EXPECT_EQ(Menu_Open_Close, 2);
}

TEST_F(PanelTest, GearTapWhileShareStillMovesIsDroppedButStillBlocks) {
  ASSERT_TRUE(startLevel(2));
  panel->shareHolder->runAction(MoveBy::create(1.0f, Vec2(0, 0)));
  tap(gearPlace());
  EXPECT_EQ(Menu_Open_Close, 1);
  EXPECT_EQ(panel->buttonBusy, 1);
  h().advance(1.2);  // share still: but the block lasts
  tap(gearPlace());
  EXPECT_EQ(Menu_Open_Close, 1);
  h().advance(0.4);
  tap(gearPlace());
  EXPECT_EQ(Menu_Open_Close, 2);
}

TEST_F(PanelTest, RowButtonAwayFromItsOpenPlaceDoesNothing) {
  ASSERT_TRUE(startLevel(2));
  tap(gearPlace());
  // 0.35 s in, the voice button is on its way (it leaves at 0.3 s). Even with the busy mark
  // gone, a tap on it where it is now does nothing: it is not at its open x.
  h().advance(0.35);
  const Vec2 inFlight = panel->vocalHolder->getPosition();
  ASSERT_GT(inFlight.x, 55);
  ASSERT_LT(inFlight.x, kVoiceX);
  panel->buttonBusy = 0;
  tap(inFlight);
  EXPECT_TRUE(sound_flag);
  EXPECT_EQ(audio()->getEffectsVolume(), 1.0f);
  EXPECT_EQ(panel->buttonBusy, 1);  // the guard comes before the place test

  // Closed again, the buttons stacked under the gear take nothing either (called directly:
  // the gear is on top).
  h().advance(1.6);
  tap(gearPlace());
  h().advance(2.0);
  struct Direct {
    const char* name;
    std::function<void(SettingPanel*)> call;
  };
  const Direct directs[] = {{"Sound", [](SettingPanel* p) { p->Sound(nullptr); }},
                            {"Sound_bg", [](SettingPanel* p) { p->Sound_bg(nullptr); }},
                            {"Menu", [](SettingPanel* p) { p->Menu(nullptr); }},
                            {"Share", [](SettingPanel* p) { p->Share(nullptr); }}};
  for (const Direct& d : directs) {
    SCOPED_TRACE(d.name);
    panel->buttonBusy = 0;
    d.call(panel);
  }
  h().frames(2);
  EXPECT_TRUE(sound_flag);
  EXPECT_TRUE(sound_flag_bg);
  EXPECT_EQ(transition(), nullptr);
  EXPECT_EQ(countPrefix("save "), 0);
}

TEST_F(PanelTest, VoiceAndMusicButtonsEachChangeTheirOwnVolume) {
  struct Case {
    const char* name;
    float x;
    bool* flag;
    MenuItemImage* SettingPanel::*item;
    const char* onPicture;
    const char* offPicture;
    const char* volumeEvent;  // trace kind of the changed volume
    bool effects;             // effects volume changes (else music volume)
  };
  const Case cases[] = {
      {"voice", kVoiceX, &sound_flag, &SettingPanel::vocalItem, "vocal_on_button.png", "vocal_off_button.png",
       "effects volume", true},
      {"music", kMusicX, &sound_flag_bg, &SettingPanel::soundItem, "sound_on_button.png", "sound_off_button.png",
       "music volume", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sound_flag = sound_flag_bg = true;
    audio()->setEffectsVolume(1);
    audio()->setBackgroundMusicVolume(1);
    ASSERT_TRUE(startLevel(2));
    openPanel();
    h().clearTrace();

    tap(rowPlace(c.x));
    EXPECT_FALSE(*c.flag);
    EXPECT_EQ(pictureOf(panel->*c.item), c.offPicture);
    EXPECT_EQ(pressedPictureOf(panel->*c.item), c.offPicture);
    EXPECT_EQ(c.effects ? audio()->getEffectsVolume() : audio()->getBackgroundMusicVolume(), 0.0f);
    // The other volume and the other flag stay.
    EXPECT_EQ(c.effects ? audio()->getBackgroundMusicVolume() : audio()->getEffectsVolume(), 1.0f);
    EXPECT_TRUE(c.effects ? sound_flag_bg : sound_flag);
    // The click comes before the volume change.
    const auto ev = h().events();
    int click = -1, volume = -1;
    for (int i = 0; i < int(ev.size()); ++i) {
      if (click < 0 && ev[i].rfind("effect play \"Other button.mp3\"", 0) == 0) click = i;
      if (volume < 0 && ev[i].rfind(c.volumeEvent, 0) == 0) volume = i;
    }
    ASSERT_GE(click, 0);
    ASSERT_GE(volume, 0);
    EXPECT_LT(click, volume);
    EXPECT_EQ(ev[volume], std::string(c.volumeEvent) + " 0");

    h().advance(1.6);
    tap(rowPlace(c.x));
    EXPECT_TRUE(*c.flag);
    EXPECT_EQ(pictureOf(panel->*c.item), c.onPicture);
    EXPECT_EQ(c.effects ? audio()->getEffectsVolume() : audio()->getBackgroundMusicVolume(), 1.0f);
    h().advance(1.6);
  }
}

TEST_F(PanelTest, VoiceOffMutesEffectsByVolumeNotBySkipping) {
  ASSERT_TRUE(startLevel(2));
  openPanel();
  tap(rowPlace(kVoiceX));
  ASSERT_FALSE(sound_flag);
  // A voice-over started by the level afterwards still plays, unheard.
  const unsigned id = audio()->playEffect("Other button.mp3");
  EXPECT_NE(id, 0u);
  EXPECT_TRUE(audio()->isEffectPlaying(id));
  EXPECT_EQ(audible("Other button.mp3"), 0);
  h().advance(1.6);
  tap(rowPlace(kVoiceX));  // voice on: effects heard again
  EXPECT_GT(audible("Other button.mp3"), 0);
}

// Next and previous: the level order, the fade times, and what happens to the level left.
TEST_F(PanelTest, NextAndPreviousStepThroughTheLevels) {
  struct Case {
    int view;
    bool next;
    int newView;  // 0: the button is dimmed and does nothing
    float duration;
    const char* sceneName;
  };
  const Case cases[] = {
      {1, true, 2, 1.5f, "P3_MakeUp_View"},
      {2, true, 3, 1.5f, "P4_DressUp"},
      {3, true, 0, 0, nullptr},
      {1, false, 0, 0, nullptr},
      {2, false, 1, 3.0f, "Spa_View"},
      {3, false, 2, 1.5f, "P3_MakeUp_View"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.view) + (c.next ? " next" : " previous"));
    ASSERT_TRUE(startLevel(c.view));
    h().frames(1);
    h().clearTrace();
    RefPtr<PanelTestLevel> keep(level);
    const int before = level->ticks;
    tap(c.next ? nextPlace() : prevPlace());
    const int ticks = level->ticks;
    if (!c.newView) {
      EXPECT_EQ(RunningView, c.view);
      EXPECT_EQ(panel->buttonBusy, 0);
      EXPECT_TRUE(level->isKeypadEnabled());
      h().frames(2);
      EXPECT_EQ(transition(), nullptr);
      EXPECT_EQ(countPrefix("effect play \"Other button.mp3\""), 0);
      EXPECT_GT(level->ticks, before + 1);
      continue;
    }
    EXPECT_EQ(RunningView, c.newView);
    EXPECT_EQ(panel->buttonBusy, 1);
    EXPECT_FALSE(level->isKeypadEnabled());
    EXPECT_FALSE((c.next ? panel->nextItem : panel->prevItem)->isEnabled());
    EXPECT_FALSE(level->isScheduled("levelTick"));
    h().frames(1);
    EXPECT_EQ(level->ticks, ticks);
    TransitionScene* t = transition();
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->getDuration(), c.duration);
    const double started = Director::getInstance()->getTotalTime();
    h().advance(c.duration + 0.1);
    EXPECT_EQ(runningName(), c.sceneName);
    // The scene event comes when the fade finishes.
    for (const auto& line : h().trace()) {
      if (line.find(std::string(" scene ") + c.sceneName) == std::string::npos) continue;
      EXPECT_NEAR(std::stod(line) - started, c.duration, 0.05);
      break;
    }
  }
}

TEST_F(PanelTest, PreviousResumesTheMusicAndNextDoesNot) {
  audio()->playBackgroundMusic("main screen.mp3", true);
  audio()->pauseBackgroundMusic();
  ASSERT_TRUE(startLevel(2));
  tap(nextPlace());
  EXPECT_TRUE(audio()->getMusicInfo().paused);
  h().advance(1.7);
  ASSERT_TRUE(startLevel(2));
  tap(prevPlace());
  EXPECT_FALSE(audio()->getMusicInfo().paused);
}

TEST_F(PanelTest, NextOrPreviousTwiceLeavesOnce) {
  ASSERT_TRUE(startLevel(2));
  panel->Next(nullptr);
  panel->Next(nullptr);
  panel->Prev(nullptr);
  EXPECT_EQ(RunningView, 3);
}

TEST_F(PanelTest, MenuButtonGoesToLevelSelection) {
  ASSERT_TRUE(startLevel(2));
  openPanel();
  h().clearTrace();
  tap(rowPlace(kMenuX));
  EXPECT_EQ(Menu_Open_Close, 1);
  EXPECT_FALSE(level->isKeypadEnabled());
  // Promotion button hidden, effects stopped, then the click.
  const int hide = indexOf(promo("hideMore"));
  const int stop = indexOf("effects stop all");
  ASSERT_GE(hide, 0);
  ASSERT_GT(stop, hide);
  EXPECT_EQ(h().events()[stop + 1].rfind("effect play \"Other button.mp3\"", 0), 0u);
  h().frames(1);
  TransitionScene* t = transition();
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(t->getDuration(), 1.5f);
  h().advance(1.6);
  EXPECT_EQ(runningName(), "LevelSelection");
}

TEST_F(PanelTest, HideAndShowAllSevenItems) {
  ASSERT_TRUE(startLevel(2));
  std::vector<MenuItemImage*> items = {panel->shareItem,   panel->vocalItem, panel->soundItem, panel->menuItem,
                                       panel->settingItem, panel->prevItem,  panel->nextItem};
  panel->SettingHide();
  for (MenuItemImage* i : items) EXPECT_FALSE(i->isVisible());
  tap(gearPlace());  // a hidden gear takes no tap
  EXPECT_EQ(Menu_Open_Close, 1);
  tap(nextPlace());
  EXPECT_EQ(RunningView, 2);
  panel->SettingShow();
  for (MenuItemImage* i : items) EXPECT_TRUE(i->isVisible());
  tap(gearPlace());
  EXPECT_EQ(Menu_Open_Close, 2);
}

TEST_F(PanelTest, LevelFinishActionPulsesTheNextButtonForGood) {
  ASSERT_TRUE(startLevel(2));
  panel->level_finish_action();
  float low = 10, high = 0, biggestStep = 0, last = panel->nextItem->getScale();
  for (int i = 0; i < 600; ++i) {  // 10 s, with the make-up level's call at every touch end
    if (i % 7 == 3) panel->level_finish_action();
    h().frames(1);
    const float now = panel->nextItem->getScale();
    low = std::min(low, now);
    high = std::max(high, now);
    biggestStep = std::max(biggestStep, std::fabs(now - last));
    last = now;
  }
  EXPECT_NEAR(low, 0.8f, 0.01f);
  EXPECT_NEAR(high, 0.9f, 0.01f);
  // One pulse, moving smoothly (0.1 over 30 frames), however often the level asks again.
  EXPECT_EQ(panel->nextItem->getNumberOfRunningActions(), 1u);
  EXPECT_LT(biggestStep, 0.005f);
}

TEST_F(PanelTest, DressupDoneCollapsesOnce) {
  ASSERT_TRUE(startLevel(3));
  panel->DressupDone();
  EXPECT_EQ(panel->settingItem->getOpacity(), 150);
  EXPECT_TRUE(panel->shareHolder->isEnabled());
  for (Menu* h : {panel->menuHolder, panel->shareHolder, panel->settingHolder, panel->vocalHolder, panel->soundHolder})
    EXPECT_FALSE(h->isVisible());
  EXPECT_TRUE(panel->nextHolder->isVisible());
  EXPECT_TRUE(panel->prevHolder->isVisible());
  h().advance(0.6);
  EXPECT_EQ(panel->settingHolder->getPosition(), Vec2(-145, 969));
  EXPECT_EQ(panel->soundHolder->getPosition(), Vec2(-145, 969));
  EXPECT_EQ(panel->vocalHolder->getPosition(), Vec2(-145, 969));
  EXPECT_EQ(panel->menuHolder->getPosition(), gearPlace());
  EXPECT_EQ(panel->shareHolder->getPosition(), rowPlace(137));
  EXPECT_FLOAT_EQ(std::fmod(panel->shareItem->getRotation(), 360.0f), 0.0f);

  // Again: nothing moves.
  panel->DressupDone();
  EXPECT_EQ(panel->settingHolder->getNumberOfRunningActions(), 0u);

  // Collapsed, share and menu act wherever their holders stand.
  panel->Share(nullptr);
  EXPECT_EQ(countPrefix("save \"Image_Save.png\""), 1);
  h().advance(1.6);
  panel->Menu(nullptr);
  h().frames(1);
  ASSERT_NE(transition(), nullptr);
}

TEST_F(PanelTest, ShareTurnsTheLevelInputOffUntilResetTouch) {
  ASSERT_TRUE(startLevel(3));
  openPanel();
  tap(rowPlace(kShareX));
  EXPECT_FALSE(level->isKeypadEnabled());
  EXPECT_FALSE(level->isTouchEnabled());
  EXPECT_EQ(countPrefix(shareSheetPrefix()), 1);
  h().advance(1.55);
  EXPECT_TRUE(level->isKeypadEnabled());
  EXPECT_TRUE(level->isTouchEnabled());
}

// A panel outside a level (no parent, or a parent that is not a level) logs and carries on.
TEST_F(PanelTest, PanelWithoutALevelDoesNotCrash) {
  RunningView = 2;
  for (bool withParent : {false, true}) {
    SCOPED_TRACE(withParent);
    h().clearTrace();
    RefPtr<SettingPanel> p(SettingPanel::create());
    ASSERT_TRUE(p);
    Layer* plain = Layer::create();
    if (withParent) {
      plain->addChild(p.get());
      h().run(plain);
    }
    p->Reset_Touch(0);
    p->Next(nullptr);
    EXPECT_EQ(RunningView, 3);
    p->buttonBusy = 0;
    p->Prev(nullptr);
    EXPECT_EQ(RunningView, 2);
    p->buttonBusy = 0;
    p->DressupDone();
    p->Share(nullptr);
    EXPECT_EQ(countPrefix("save "), 0);
    EXPECT_GE(countOf("log \"SettingPanel: not inside a level layer; level input left alone\""), 1);
    h().advance(3.5);
  }
}

}  // namespace

namespace {

// The levels keep their panel in a global; it reads empty once the panel has gone.
TEST_F(PanelTest, GoneWithItsLevelThePanelLeavesNoGlobalBehind) {
  for (vexel::WeakPtr<SettingPanel>* global : {&::Setting, &p3_setting, &P4_Setting}) {
    ASSERT_TRUE(startLevel(2));
    *global = panel;
    SettingPanel* other = SettingPanel::create();  // another panel leaves the global alone
    ASSERT_NE(other, nullptr);
    h().frames(1);  // the autoreleased one is gone
    EXPECT_EQ(*global, panel);
    h().run(vexel::Scene::create());
    h().frames(2);
    EXPECT_EQ(*global, nullptr);
  }
}

}  // namespace

namespace {

// Pictures missing from the asset folder: the panel is still built (empty buttons, each
// missing picture traced) and works.
TEST_F(PanelTest, MissingPicturesGiveAWorkingPanel) {
  vexel::test::TempDir empty;
  FileUtils::instance().setAssetRoot(empty.path());
  TextureCache::instance().removeAllTextures();
  RunningView = 2;
  RefPtr<SettingPanel> p(SettingPanel::create());
  ASSERT_TRUE(p);
  EXPECT_TRUE(traced("missing \"setting_button.png\""));
  EXPECT_TRUE(traced("missing \"vocal_on_button.png\""));
  p->Setting(nullptr);
  EXPECT_EQ(Menu_Open_Close, 2);
  p->SettingHide();
  p->SettingShow();
  p->DressupDone();
  EXPECT_EQ(p->settingItem->getOpacity(), 150);
}

}  // namespace
