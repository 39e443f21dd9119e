/*
 * Lets the player pick a level for the chosen girl and starts the matching scene. init() lays out
 * pictures, names and buttons and sets timers for input and for the advertisement; a finger lifted
 * inside a picture leads through selectLevel() and another timer to Navigation(). RunningView
 * carries the choice between the two, so it must be written before that timer fires. Character
 * selection is reached through Back() or the back key, and the back key first closes an open
 * language popup.
 */
#include "game/screens/LevelSelection.h"

#include <cstdio>

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/label/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/texture/texture.h"
#include "game/app/Controls.h"
#include "game/app/Girls.h"
#include "game/app/MultiLanguage.h"
#include "game/app/ParticleSetup.h"
#include "game/app/globals.h"
#include "game/app/wrapText.h"
#include "game/bridge/demoClass.h"
#include "game/flow/Flow.h"
#include "game/screens/LanguageSelection.h"
#include "game/screens/ScreenCommon.h"

using namespace vexel;

namespace {

// Where level n's picture sits (row n - 1) and where its name sits in the picture's own
// coordinates. The levels themselves (names, scenes, order) are flow's table.
struct LevelPlace {
  Vec2 position;
  Vec2 labelPosition;
};
const LevelPlace kLevelPlaces[LevelSelection::kLevels] = {
    {{385, 735}, {186, 74}},
    {{193, 306}, {184, 113}},
    {{573, 306}, {186, 113}},
};

// One key for scheduling, cancelling and querying the advertisement timer; if they differed,
// selectLevel() would not cancel it and isAdPending() would ask about another timer.
constexpr const char* kAdKey = "fullAddShow";
const Color3B kNameFill{251, 0, 255};
const Color3B kWhite{255, 255, 255};
constexpr const char* kBackground = "Level_BG_Ipad.png";
constexpr const char* kLanguage = "Main_multi.png";
constexpr const char* kBack = "previous_button.png";

}  // namespace

LevelSelection::~LevelSelection() = default;

std::string LevelSelection::levelPicture(int character, int level) {
  // Any two ints fit: 15 characters of prefix, 11 for each number, the underscore and .png make
  // 42, plus the terminator. Character 2, level 3 gives LevelScreenChr_2_3.png.
  char name[48];
  std::snprintf(name, sizeof name, "LevelScreenChr_%d_%d.png", character, level);
  return name;
}

bool LevelSelection::init() {
  if (!GameLayer::init()) return false;
  demoClass::OrvPromotion_ShowHomeScreenPopup(false);
  scheduleOnce([this](float) { setTouch(); }, 1.5f, "setTouch");

  screens::sendScreenHit(this, "velmora_LevelSelection");

  level_particle = ParticleSetup::create();
  addChild(level_particle, 1000);

  // The screen's pictures in the order they are loaded below, decoded ahead on the cache's threads.
  std::vector<std::string> pictures = {kBackground, kLanguage, kBack};
  // These names must match the ones the sprites are created with further down, or the wrong
  // pictures are decoded ahead.
  for (int i = 1; i <= kLevels; ++i) pictures.push_back(levelPicture(girls::chosenGirlQuietly().number, i));
  TextureCache::instance().prefetch(pictures);

  backgroundSprite = Sprite::create(kBackground);
  backgroundSprite->setPosition(designPoint(384, 512));
  backgroundSprite->setScaleX(POSX());
  backgroundSprite->setScaleY(POSY());
  addChild(backgroundSprite, 0);

  const Button language = addButton(
      this, 0, kLanguage, "", [this](Ref*) { Multilanguage(); }, designPoint(180, 960), M());
  languageItem = language.item;
  languageMenu = language.holder;

  const Button back = addButton(
      this, 0, kBack, "", [this](Ref*) { Back(); }, designPoint(60, 960), M());
  backItem = back.item;
  backMenu = back.holder;

  backItem->runAction(screens::endlessHop(1.6f));
  languageItem->runAction(screens::endlessHop(1.6f));

  const int girl = girls::chosenGirl("level selection").number;
  for (int i = 1; i <= kLevels; ++i) {
    Sprite* s = Sprite::create(levelPicture(girl, i));
    levelSprites[i - 1] = s;
    s->setScaleX(POSX());
    s->setScaleY(POSY());
    // Levels 1, 2 and 3 pass 3, 4 and 5 here, so their hops differ from one another.
    s->runAction(screens::endlessHop(float(i + 2)));
    addChild(s, 0);
    const Vec2& p = kLevelPlaces[i - 1].position;
    s->setPosition(designPoint(p.x, p.y));
  }

  for (int i = 0; i < kLevels; ++i) {
    levelNames[i] = flow::levelName(i + 1);
    Label* label = Label::createWithTTF(OrvMultiLanguageString(levelNames[i]), "GROBOLD.ttf", 60);
    levelLabels[i] = label;
    label->enableStroke(kWhite, 2.5f);
    label->setColor(kNameFill);
    wrapText(label, Size(270, 100));
    // As a child of the picture the name hops and shrinks with it, and needs no scale of its own.
    levelSprites[i]->addChild(label, 10);
    label->setPosition(kLevelPlaces[i].labelPosition);
  }

  scheduleOnce([this](float) { fullAddShow(); }, 1.8f, kAdKey);

  scheduleScaleMyView();
  ScaleMyView_Init();
  return true;
}

// True from init() until the timer fires or selectLevel() cancels it.
bool LevelSelection::isAdPending() const { return isScheduled(kAdKey); }

void LevelSelection::setTouch() { setInputEnabled(true); }

void LevelSelection::fullAddShow() {
  demoClass::ShowFullScreenAd();
  demoClass::OrvPromotion_ShowMoreButton();
}

// RunningView is read when the timer fires, not at the tap, so the last write before that decides
// the level.
void LevelSelection::Navigation() { flow::toLevel(RunningView); }

void LevelSelection::onTouchesBegan(const TouchList& touches, Event*) { updateTouchPoint(touches); }

void LevelSelection::onTouchesMoved(const TouchList& touches, Event*) {
  updateTouchPoint(touches);
  logTouchPoint();
}

void LevelSelection::onTouchesEnded(const TouchList& touches, Event*) {
  if (!updateTouchPoint(touches)) return;
  // No early exit: where pictures overlap, each one hit is pressed and the last one wins.
  for (int i = 1; i <= kLevels; ++i)
    if (levelSprites[i - 1]->getBoundingBox().containsPoint(touchPoint)) selectLevel(i);
}

// Expects level 1..3 and does not check it. The switches below block new input during the 0.5 s
// wait, but the loop in onTouchesEnded() that is already running goes on: hits on 2 and 3 leave
// RunningView at 3.
void LevelSelection::selectLevel(int level) {
  Sprite* s = levelSprites[level - 1];
  setTouchEnabled(false);
  languageItem->setEnabled(false);
  backItem->setEnabled(false);
  setKeypadEnabled(false);
  s->runAction(
      Sequence::create(ScaleTo::create(0.3f, POSX() * 0.8f, POSY() * 0.8f), ScaleTo::create(0.3f, POSX(), POSY())));
  AudioEngine::getInstance()->playEffect("PARTICLE 1.mp3");
  screens::addBurst(this, "ToolCompleteParticle.plist", s->getPosition(), POSX(), POSY(), 10000);
  // A tap at 1.6 s changes the scene at 2.1 s; without this the advertisement would still come at
  // 1.8 s, in between.
  unschedule(kAdKey);
  demoClass::OrvPromotion_HideMoreButton();
  RunningView = level;
  scheduleOnce([this](float) { Navigation(); }, 0.5f, "Navigation");
}

void LevelSelection::Back() {
  demoClass::OrvPromotion_HideMoreButton();
  backItem->runAction(screens::pressBounce(M() * 1.1f, M()));
  AudioEngine::getInstance()->playEffect("Other button.mp3");
  // The change is asked for at once, without the 0.5 s wait of selectLevel(); input goes off right
  // after it, so a second tap does not ask again.
  flow::toCharacterSelection();
  setTouchEnabled(false);
  setKeypadEnabled(false);
  languageMenu->setEnabled(false);
}

void LevelSelection::Multilanguage() { LanguageSelection::openOver(this, languageItem, Level_multi); }

void LevelSelection::keyBackClicked() {
  // The popup has first claim on the key: one press closes it and this screen stays, the next
  // press leaves.
  if (LanguageSelection::closeOnBack(this, Level_multi)) return;
  setKeypadEnabled(false);
  demoClass::OrvPromotion_HideMoreButton();
  AudioEngine::getInstance()->stopAllEffects();
  flow::toCharacterSelection();
}
