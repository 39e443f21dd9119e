// The make-up level's scene: building it, the timers its initialisation starts, the back key.

#include "game/levels/makeup/P3_MakeUp_View.h"

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/app/Controls.h"
#include "game/app/Girls.h"
#include "game/app/ParticleSetup.h"
#include "game/app/globals.h"
#include "game/bridge/demoClass.h"
#include "game/flow/Flow.h"
#include "game/levels/makeup/MakeUpLayout.h"
#include "game/panel/SettingPanel.h"
#include "game/screens/ScreenCommon.h"

using namespace vexel;
using makeup::Category;

P3_MakeUp_View::~P3_MakeUp_View() = default;

bool P3_MakeUp_View::init() {
  if (!GameLayer::init()) return false;

  screens::sendScreenHit(this, "velmora_P3_MakeUp_View");
  scheduleOnce([this](float) { touch_Enable(); }, makeup::kInputDelay, makeup::kTouchEnableKey);
  demoClass::OrvPromotion_ShowHomeScreenPopup(false);

  countUp = 1;
  categoryPage = 0;
  isBlush = isEyeBall = isEyeLash = isEarRing = isEyeShadow = isLips = 0;
  isHair = 1;
  categoriesEnabled = true;
  RunningView = 2;
  eyeBallDone = eyeLashDone = eyeShadowDone = earRingDone = lipsDone = blushDone = hairDone = 0;

  p3_particle = ParticleSetup::create();
  if (p3_particle) addChild(p3_particle, 100);
  p3_setting = SettingPanel::create();
  if (p3_setting) addChild(p3_setting, 100);
  demoClass::OrvPromotion_HideMoreButton();
  scheduleOnce([this](float) { mainSound(); }, makeup::kMainSoundDelay, "mainSound");

  backgroundSprite = addSprite(this, "P3_background.png", designPoint(384, 512), 0, makeup::plainScale());
  bottomPanel = addSprite(this, "Down_Panel.png", designPoint(384, 61), 2, makeup::plainScale());

  for (int i = 0; i < 6; ++i) panelSlots4[i] = designPoint(makeup::kSlots4[i].x, makeup::kSlots4[i].y);
  for (int i = 0; i < 5; ++i) panelSlots3[i] = designPoint(makeup::kSlots3[i].x, makeup::kSlots3[i].y);

  const Button next = addButton(
      this, 100, "next_dummy.png", "", [this](Ref*) { Next(); }, designPoint(733, 83), M());
  categoryNextItem = next.item;
  categoryNextMenu = next.holder;
  const Button prev = addButton(
      this, 100, "prev_dummy.png", "", [this](Ref*) { Previous(); }, designPoint(37, 83), M());
  categoryPrevItem = prev.item;
  categoryPrevMenu = prev.holder;
  categoryPrevMenu->setOpacity(makeup::kDimmed);

  buildCharacter();
  buildCategoryPages();
  for (const makeup::CategorySpec& row : makeup::rows()) buildPanel(row.category);

  for (const makeup::CategorySpec& row : makeup::rows()) panelOf(row.category).layer->setPosition(designPoint(1000, 0));
  hairPanel.layer->runAction(
      Sequence::create(DelayTime::create(1.0f), EaseBackOut::create(MoveTo::create(0.8f, designPoint(10, 1)))));

  for (const makeup::CategorySpec& row : makeup::rows())
    (this->*row.button)->setEnabled(row.category != Category::Hair);
  combButton->runAction(makeup::categoryPulse());

  eyeballRest = eyeballSprite->getPosition();

  scheduleScaleMyView();
  ScaleMyView_Init();
  return true;
}

void P3_MakeUp_View::buildCharacter() {
  using makeup::formatName;
  characterLayer = Layer::create();
  addChild(characterLayer, 0);
  characterLayer->setScaleY(0.85f);

  Layer* c = characterLayer;
  const int lens = makeup::storedChoice(Category::EyeBall, select_EyeBall, "select_EyeBall");
  const int shadow = makeup::storedChoice(Category::EyeShadow, eye_shadow, "eye_shadow");
  const int lashes = makeup::storedChoice(Category::EyeLash, eye_lashes, "eye_lashes");
  const int lipShade = makeup::storedChoice(Category::Lips, lips, "lips");
  const int earrings = makeup::storedChoice(Category::EarRing, selectedItam[4], "selectedItam[4]");
  const int hair = makeup::storedChoice(Category::Hair, selectedHair, "selectedHair");
  const int blusher = makeup::storedChoice(Category::Blush, blush, "blush");

  eyeWhiteSprite = addSprite(c, "P3_eye-WhitePart.png", designPoint(380, 629), 0, makeup::plainScale());
  eyeballSprite =
      addSprite(c, formatName("makeup_eyeball_%d.png", lens), designPoint(380, 631), 2, makeup::plainScale());
  eyeballFly = makeup::addFly(c, "makeup_eyeball_0.png", 15);
  const girls::Girl& girl = girls::chosenGirl("make-up");
  girlLips = girl.lips;
  bodySprite =
      addSprite(c, formatName("P3_character%d.png", girl.number), designPoint(380, 509), 3, makeup::plainScale());
  clothSprite = addSprite(c, "char_Cloth.png", designPoint(378, 147), 3, makeup::plainScale());

  eyeShadowSprite = addSprite(c, "makeup_eyeshadow_1.png", designPoint(377, 651), 4, makeup::plainScale());
  eyeShadowSprite->setVisible(false);
  if (shadow > 0) {
    eyeShadowSprite->setTexture(formatName("makeup_eyeshadow_%d.png", shadow));
    eyeShadowSprite->setVisible(true);
  }
  eyeShadowFly = makeup::addFly(c, "makeup_eyeshadow_1.png", 15);

  eyeLashSprite = addSprite(c, "makeUp_eyelash_Default.png", designPoint(378, 649), 6, makeup::plainScale());
  if (lashes > 0) eyeLashSprite->setTexture(formatName("makeup_eyelash_%d.png", lashes));
  eyeLashFly = makeup::addFly(c, "makeUp_eyelash_Default.png", 15);

  lipsSprite = addSprite(c, lipShade > 0 ? formatName("makeup_lips_%d.png", lipShade) : makeup::everydayLips(girlLips),
                         designPoint(382, 477), 5, makeup::plainScale());
  lipsFly = makeup::addFly(c, "makeup_lips_0.png", 15);

  earRingSprite = addSprite(c, "makeup_earing_1.png", designPoint(381, 506), 15, makeup::plainScale());
  earRingSprite->setVisible(false);
  if (earrings > 0) {
    earRingSprite->setTexture(formatName("makeup_earing_%d.png", earrings));
    earRingSprite->setVisible(true);
  }
  earRingFly = makeup::addFly(c, "makeup_earing_1.png", 6);

  // Each hair style's picture is cut for its own place, so a style worn before stands where
  // putting it on moves it.
  const makeup::HairPlace place = makeup::hairPosition(hair);
  hairSprite =
      addSprite(c, formatName("makeup_Hair%d.png", hair), designPoint(place.x, place.y), 6, makeup::plainScale());
  hairFly = makeup::addFly(c, formatName("makeup_Hair%d.png", hair), 6);

  blushSprite = addSprite(c, "makeup_blush_1.png", designPoint(386, 517), 5, makeup::plainScale());
  blushSprite->setVisible(false);
  if (blusher > 0) {
    blushSprite->setTexture(formatName("makeup_blush_%d.png", blusher));
    blushSprite->setVisible(true);
  }
  blushFly = makeup::addFly(c, "makeup_blush_1.png", 6);
}

void P3_MakeUp_View::keyBackClicked() {
  setKeypadEnabled(false);
  AudioEngine::getInstance()->stopAllEffects();
  flow::toLevelSelection();
}

void P3_MakeUp_View::touch_Enable() { setInputEnabled(true); }

void P3_MakeUp_View::Select_Item_true() { categoriesEnabled = true; }

Category P3_MakeUp_View::currentCategory() const {
  for (Category c : {Category::EyeBall, Category::EyeLash, Category::EyeShadow, Category::EarRing, Category::Lips,
                     Category::Blush}) {
    if (this->*makeup::spec(c).flag == 1) return c;
  }
  return isHair == 1 ? Category::Hair : Category::None;
}

void P3_MakeUp_View::photoHiddenControls(std::vector<Node*>& out) {
  out.push_back(bottomPanel);
  out.push_back(categoryNextItem);
  out.push_back(categoryPrevMenu);
  for (const makeup::CategorySpec& row : makeup::rows()) out.push_back(panelOf(row.category).layer);
  for (Layer* page : categoryPages) out.push_back(page);
}
