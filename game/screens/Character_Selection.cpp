/*
 * Builds the girl selection screen from two tables, one for the sprites and their entrance, one
 * for the names and tap areas, and turns a touch into a choice. Input opens on a timer; a touch is
 * then matched against the tap areas first and the back arrow second. Either one locks the input
 * before the flow functions change the screen, and a choice is stored in the global WhichCharacter
 * beforehand. The tables are in different orders, so code that starts from a character number has
 * to go through kLabels.
 */
#include "game/screens/Character_Selection.h"

#include <iterator>

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/label/label.h"
#include "engine/scene/animation.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/texture/texture.h"
#include "game/app/Controls.h"
#include "game/app/Girls.h"
#include "game/app/MultiLanguage.h"
#include "game/app/globals.h"
#include "game/app/wrapText.h"
#include "game/bridge/demoClass.h"
#include "game/flow/Flow.h"
#include "game/screens/LanguageSelection.h"
#include "game/screens/ScreenCommon.h"

using namespace vexel;

// A girl on this screen: her number (her pictures come from girls::roster()), her sprite, how
// she jumps in and how often she blinks.
struct Character_Selection::GirlSpec {
  // `girl` is the character number, counted from 1, so the roster index is girl - 1. Positions are
  // in design units and pass through designPoint(); times are in seconds.
  int girl;
  Sprite* Character_Selection::*field;
  Vec2 start;
  float delay;
  float duration;
  Vec2 end;
  int jumps;
  float blinkDelay;
};

// In the order the girls are created and added.
const Character_Selection::GirlSpec Character_Selection::kGirls[] = {
    {kRachel, &Character_Selection::rachelSprite, {900, 337}, 0.2f, 2, {421, 337}, 5, 2.0f},
    {kKara, &Character_Selection::karaSprite, {800, 98}, 0.4f, 1, {668, 98}, 3, 1.0f},
    {kKaylee, &Character_Selection::kayleeSprite, {-200, 180}, 0.8f, 1, {110, 180}, 3, 3.0f},
    {kSarah, &Character_Selection::sarahSprite, {-200, -110}, 0.6f, 2, {474, -110}, 5, 3.5f},
};

// A name label and its tap area, indexed by character number - 1 (Rachel, Kaylee, Kara,
// Sarah), which is also the order the labels are created in and the areas are tested in. The
// label's text is the girl's name key in girls::roster().
struct Character_Selection::LabelSpec {
  // Pointers to members let nameLabel() and girl() look up a field by character number. Position
  // and tap area are in design units.
  Label* Character_Selection::*field;
  Sprite* Character_Selection::*girl;
  Vec2 position;
  Rect tapArea;
};

const Character_Selection::LabelSpec Character_Selection::kLabels[] = {
    {&Character_Selection::rachelLabel, &Character_Selection::rachelSprite, {399, 662}, {281, 562, 220, 460}},
    {&Character_Selection::kayleeLabel, &Character_Selection::kayleeSprite, {111, 359}, {0, 0, 190, 850}},
    {&Character_Selection::karaLabel, &Character_Selection::karaSprite, {646, 345}, {537, 324, 230, 460}},
    {&Character_Selection::sarahLabel, &Character_Selection::sarahSprite, {382, 88}, {260, 0, 290, 564}},
};

namespace {
// One label, tap area and sprite per girl of girls::kGirls; a new girl needs her rows here.
constexpr int kCharacters = int(std::size(girls::kGirls));
const Color3B kNameFill{2, 0, 254};
const Color3B kWhite{255, 255, 255};
constexpr const char* kBackground = "Level_BG_Ipad.png";
constexpr const char* kBack = "previous_button.png";
constexpr const char* kLanguage = "Main_multi.png";
}  // namespace

Character_Selection::~Character_Selection() = default;

bool Character_Selection::init() {
  // The loops below index both tables up to kCharacters, so a girl added without her rows stops
  // the build here instead of reading past the end.
  static_assert(std::size(kGirls) == kCharacters && std::size(kLabels) == kCharacters, "one row per girl");
  if (!GameLayer::init()) return false;
  isMainScreen = false;
  demoClass::OrvPromotion_ShowHomeScreenPopup(false);

  screens::sendScreenHit(this, "velmora_Character_Selection");

  // Taps are accepted from 2.0 s on, slightly before the names and the back arrow start to appear
  // at 2.5 s.
  scheduleOnce([this](float) { setTouch(); }, 2.0f, "setTouch");
  scheduleOnce([this](float) { startVocal(); }, 1.0f, "startVocal");

  // The screen's pictures in the order they are loaded below, decoded ahead on the cache's threads.
  std::vector<std::string> pictures = {kBackground};
  // Goes through kGirls, not the roster, so that the prefetch order matches the order in which the
  // sprites are created.
  for (const GirlSpec& g : kGirls) {
    const girls::Girl& who = girls::roster()[size_t(g.girl - 1)];
    pictures.insert(pictures.end(), {who.frame, who.blinkFrame});
  }
  pictures.insert(pictures.end(), {kBack, kLanguage});
  TextureCache::instance().prefetch(pictures);

  backgroundSprite = Sprite::create(kBackground);
  backgroundSprite->setPosition(designPoint(384, 512));
  backgroundSprite->setScaleX(POSX());
  backgroundSprite->setScaleY(POSY());
  addChild(backgroundSprite, 0);

  for (const GirlSpec& g : kGirls) {
    const girls::Girl& who = girls::roster()[size_t(g.girl - 1)];
    Sprite* s = Sprite::create(who.frame);
    this->*g.field = s;
    s->setScaleX(POSX());
    s->setScaleY(POSY() * 0.85f);
    s->setPosition(designPoint(g.start.x, g.start.y));
    addChild(s, 0);
    // Delay and duration add up to the arrival time: Rachel lands after 0.2 + 2 = 2.2 s, Kara
    // after 0.4 + 1 = 1.4 s.
    s->runAction(Sequence::create(DelayTime::create(g.delay),
                                  JumpTo::create(g.duration, designPoint(g.end.x, g.end.y), 10, g.jumps)));
    // The blink picture comes first and the normal one last, so the girl is left with her normal
    // picture during the pause. At 0.2 s per frame a cycle is the pause plus 0.4 s, for Rachel 2.4
    // s. It runs alongside the jump, from the start.
    Animation* blink = Animation::create();
    blink->addSpriteFrameWithFileName(who.blinkFrame);
    blink->addSpriteFrameWithFileName(who.frame);
    blink->setDelayPerUnit(0.2f);
    s->runAction(RepeatForever::create(Sequence::create(DelayTime::create(g.blinkDelay), Animate::create(blink))));
  }

  for (int n = 1; n <= kCharacters; ++n) {
    const LabelSpec& l = kLabels[n - 1];
    Label* label =
        Label::createWithTTF(OrvMultiLanguageString(girls::roster()[size_t(n - 1)].nameKey), "Indians Lives.ttf", 90);
    this->*l.field = label;
    label->setPosition(designPoint(l.position.x, l.position.y));
    // Starts at nothing and grows to full size after 2.5 s, when most of the entrance is over.
    label->setScale(0);
    addChild(label, 10);
    label->enableStroke(kWhite, 2.5f);
    label->setColor(kNameFill);
    // Wrapping can change the label's size, so it has to come before nameFit() measures it.
    wrapText(label, Size(400, 100));
    const float fit = nameFit(label);
    label->runAction(Sequence::create(DelayTime::create(2.5f), ScaleTo::create(0.5f, POSX() * fit, POSY() * fit)));
  }

  // Waits left of the screen at x -100 and slides to 45 after 2.5 s. The endless rocking between
  // -3 and 3 degrees is a second action, so it goes on during and after the slide.
  backSprite = Sprite::create(kBack);
  backSprite->setPosition(designPoint(-100, 973));
  backSprite->setScale(M());
  addChild(backSprite, 5);
  backSprite->runAction(
      Sequence::create(DelayTime::create(2.5f), EaseBackOut::create(MoveTo::create(1.0f, designPoint(45, 973)))));
  backSprite->runAction(RepeatForever::create(Sequence::create(RotateTo::create(1, -3), RotateTo::create(1, 3))));

  const Button language = addButton(
      this, 0, kLanguage, "", [this](Ref*) { Multi_language(); }, designPoint(160, 973), M());
  languageItem = language.item;
  languageMenu = language.holder;
  languageItem->runAction(screens::endlessHop(1.6f));

  // Slots 1 to 4 are filled so that the index is the character number; slot 0 is left as it is,
  // since 0 means "no character". The areas are scaled once, here.
  for (int n = 1; n <= kCharacters; ++n) {
    const Rect& r = kLabels[n - 1].tapArea;
    tapAreas[n] = Rect(POSX() * r.origin.x, POSY() * r.origin.y, POSX() * r.size.width, POSY() * r.size.height);
  }

  scheduleScaleMyView();
  ScaleMyView_Init();
  return true;
}

// A name that would cross the edge of the screen at full size (a long name beside the left or
// right edge) is shown smaller, just enough to stay whole on the screen, about its own place.
float Character_Selection::nameFit(const Label* label) const {
  // The full scale is handed over as an argument, because at the time init() calls this the label
  // itself still has scale 0.
  return scaleToStayInside(label, Vec2(POSX(), POSY()), Rect(Vec2(0, 0), getContentSize()));
}

// Numbers outside 1 to 4 give null, so a caller with an unchecked number has to test the result.
Label* Character_Selection::nameLabel(int character) const {
  return character >= 1 && character <= kCharacters ? this->*kLabels[character - 1].field : nullptr;
}

Sprite* Character_Selection::girl(int character) const {
  return character >= 1 && character <= kCharacters ? this->*kLabels[character - 1].girl : nullptr;
}

// Where areas overlap, the lower number wins. With POSX() and POSY() at 1, the point (540, 400)
// lies in Kara's area (x 537 to 767, y 324 to 784) and in Sarah's (x 260 to 550, y 0 to 564); the
// loop reaches 3 before 4 and returns Kara.
int Character_Selection::characterAt(const Vec2& p) const {
  for (int n = 1; n <= kCharacters; ++n)
    if (tapAreas[n].containsPoint(p)) return n;
  return 0;
}

void Character_Selection::setTouch() { setInputEnabled(true); }

void Character_Selection::startVocal() { demoClass::OrvPromotion_ShowMoreButton(); }

// Closes the three ways of input together, so that a second tap or the back key cannot start
// another change of screen during this one. The timer uses the same name, "setTouch", as the one
// in init().
void Character_Selection::lockForLeaving() {
  setTouchEnabled(false);
  languageMenu->setEnabled(false);
  setKeypadEnabled(false);
  scheduleOnce([this](float) { setTouch(); }, 1.5f, "setTouch");
}

// `n` must be a valid character number, since the label is used without a null test;
// onTouchesBegan() passes on non-zero results of characterAt().
void Character_Selection::selectCharacter(int n) {
  WhichCharacter = n;
  Label* label = nameLabel(n);
  screens::addBurst(this, "Tap_on_number_particale.plist", label->getPosition(), POSX() + POSY(), POSX() + POSY(), 500);
  // The zero-length step makes the name vanish at once, then it springs back over 0.5 s. nameFit()
  // is applied again so that a long name ends up reduced here too.
  label->runAction(Sequence::create(EaseBackIn::create(ScaleTo::create(0, 0)),
                                    EaseBackOut::create(ScaleTo::create(0.5f, M() * nameFit(label)))));
  auto* audio = AudioEngine::getInstance();
  audio->stopAllEffects();
  audio->playEffect("PARTICLE 1.mp3");
  lockForLeaving();
  demoClass::OrvPromotion_HideMoreButton();
  flow::toLevelSelection();
}

// Differs from a choice in that WhichCharacter stays as it was and running effects are not
// stopped.
void Character_Selection::leaveByBackArrow() {
  lockForLeaving();
  demoClass::OrvPromotion_HideMoreButton();
  backSprite->runAction(
      Sequence::create(EaseBackIn::create(ScaleTo::create(0, 0)), EaseBackOut::create(ScaleTo::create(0.5f, M()))));
  AudioEngine::getInstance()->playEffect("Other button.mp3");
  flow::toMainScreen();
}

// Acts when the finger goes down, not when it lifts. A result of 0 from characterAt() falls
// through to the arrow, which is tested by its current bounding box and so can be hit while it is
// still sliding or rocking.
void Character_Selection::onTouchesBegan(const TouchList& touches, Event*) {
  if (!updateTouchPoint(touches)) return;
  if (int n = characterAt(touchPoint)) {
    selectCharacter(n);
  } else if (backSprite->getBoundingBox().containsPoint(touchPoint)) {
    leaveByBackArrow();
  }
}

void Character_Selection::onTouchesMoved(const TouchList& touches, Event*) {
  updateTouchPoint(touches);
  logTouchPoint();
}

void Character_Selection::onTouchesEnded(const TouchList& touches, Event*) {
  updateTouchPoint(touches);
  logTouchPoint();
}

void Character_Selection::Multi_language() { LanguageSelection::openOver(this, languageItem, character_select_multi); }

// With the language popup open, the key closes it and the screen stays. Otherwise it leaves for
// the main screen, after switching itself off so that a second press does not repeat the change.
void Character_Selection::keyBackClicked() {
  if (LanguageSelection::closeOnBack(this, character_select_multi)) return;
  setKeypadEnabled(false);
  demoClass::OrvPromotion_HideMoreButton();
  AudioEngine::getInstance()->stopAllEffects();
  flow::toMainScreen();
}
