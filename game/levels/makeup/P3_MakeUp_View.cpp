// The make-up level's scene: building it, the timers its initialisation starts, the back key.

#include "game/levels/makeup/P3_MakeUp_View.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/texture/texture.h"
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

namespace {
// These names are shared by buildPictures, which prefetches them, and by the code that builds the
// sprites, so both sides ask for the same file. The "Rest" pictures are what a face sprite is
// created with before a stored choice replaces them, and the "Fly" ones give the flying copies a
// first texture.
constexpr const char* kBackground = "P3_background.png";
constexpr const char* kBottomPanel = "Down_Panel.png";
constexpr const char* kNext = "next_dummy.png";
constexpr const char* kPrev = "prev_dummy.png";
constexpr const char* kEyeWhite = "P3_eye-WhitePart.png";
constexpr const char* kEyeballFly = "makeup_eyeball_0.png";
constexpr const char* kCloth = "char_Cloth.png";
constexpr const char* kShadowRest = "makeup_eyeshadow_1.png";
constexpr const char* kLashRest = "makeUp_eyelash_Default.png";
constexpr const char* kLipsFly = "makeup_lips_0.png";
constexpr const char* kEarringRest = "makeup_earing_1.png";
constexpr const char* kBlushRest = "makeup_blush_1.png";
}  // namespace

// The girl's pictures as the stored choices dress her ("" where a choice shows none).
struct P3_MakeUp_View::Look {
  // Kept beside the picture names because buildCharacter needs the numbers too: hair selects the
  // position of the hair sprite, girlLips the lips shown again when a lipstick comes off.
  int hair = 0, girlLips = 0;
  std::string eyeball, body, shadow, lashes, lips, earrings, hairPicture, blush;
  // The order follows the sprites buildCharacter creates, so a picture needed early is also
  // requested early. A new sprite there needs its picture added here to be prefetched.
  std::vector<std::string> inBuildingOrder() const {
    std::vector<std::string> out = {kEyeWhite,    eyeball,     kEyeballFly, body,       kCloth, kShadowRest,
                                    shadow,       kShadowRest, kLashRest,   lashes,     lips,   kLipsFly,
                                    kEarringRest, earrings,    hairPicture, kBlushRest, blush};
    // A choice of 0 leaves its name empty, as with no blush stored; dropping these keeps empty
    // file names out of the prefetch.
    out.erase(std::remove(out.begin(), out.end(), std::string()), out.end());
    return out;
  }
};

// The rule passed in gets the category, the raw global and that global's name for the log. It is
// also compared by address further down: only storedChoice itself selects the logging lookup of
// the girl, so a wrapper around it would get the quiet one.
P3_MakeUp_View::Look P3_MakeUp_View::lookFor(int (*choice)(Category, int, const char*)) {
  using makeup::formatName;
  Look l;
  const int lens = choice(Category::EyeBall, select_EyeBall, "select_EyeBall");
  const int shadow = choice(Category::EyeShadow, eye_shadow, "eye_shadow");
  const int lashes = choice(Category::EyeLash, eye_lashes, "eye_lashes");
  const int lipShade = choice(Category::Lips, lips, "lips");
  const int earrings = choice(Category::EarRing, selectedItam[4], "selectedItam[4]");
  l.hair = choice(Category::Hair, selectedHair, "selectedHair");
  const int blusher = choice(Category::Blush, blush, "blush");
  // The lens and the hair have no "nothing worn" case: lens 0 still names makeup_eyeball_0.png,
  // while a 0 for shadow, lashes, earrings or blush leaves the name empty.
  l.eyeball = formatName("makeup_eyeball_%d.png", lens);
  if (shadow > 0) l.shadow = formatName("makeup_eyeshadow_%d.png", shadow);
  if (lashes > 0) l.lashes = formatName("makeup_eyelash_%d.png", lashes);
  if (earrings > 0) l.earrings = formatName("makeup_earing_%d.png", earrings);
  l.hairPicture = formatName("makeup_Hair%d.png", l.hair);
  if (blusher > 0) l.blush = formatName("makeup_blush_%d.png", blusher);
  // The girl comes after the choices, as the level has always read them (its log lines keep
  // their order); lips need her.
  const girls::Girl& girl = choice == &makeup::storedChoice ? girls::chosenGirl("make-up") : girls::chosenGirlQuietly();
  l.girlLips = girl.lips;
  l.body = formatName("P3_character%d.png", girl.number);
  // Never empty: shade 3 gives makeup_lips_3.png, and shade 0 falls back to the girl's own lips.
  l.lips = lipShade > 0 ? formatName("makeup_lips_%d.png", lipShade) : makeup::everydayLips(girl.lips);
  return l;
}

// Runs before any node exists, so it works only from the globals and the category table.
std::vector<std::string> P3_MakeUp_View::buildPictures() {
  std::vector<std::string> out = SettingPanel::pictures();
  out.insert(out.end(), {kBackground, kBottomPanel, kNext, kPrev});
  // The quiet rule is used because buildCharacter reads the same choices again with the logging
  // one; a value out of range is thus reported once per visit. The lambda captures nothing, which
  // lets it convert to the plain function pointer lookFor takes.
  const std::vector<std::string> girl =
      lookFor([](Category c, int v, const char*) { return makeup::storedChoiceQuietly(c, v); }).inBuildingOrder();
  out.insert(out.end(), girl.begin(), girl.end());
  for (Category c : kButtonOrder) out.push_back(makeup::spec(c).buttonPicture);
  for (const makeup::CategorySpec& row : makeup::rows()) {
    out.push_back(makeup::kSidePanel);
    for (int n = 1; n <= row.itemCount; ++n) out.push_back(makeup::formatName(row.itemPicture, n));
    out.insert(out.end(), {makeup::kItemsUp, makeup::kItemsDown});
  }
  return out;
}

bool P3_MakeUp_View::init() {
  if (!GameLayer::init()) return false;
  // Everything built below, decoded ahead on the cache's threads.
  TextureCache::instance().prefetch(buildPictures());

  screens::sendScreenHit(this, "velmora_P3_MakeUp_View");
  scheduleOnce([this](float) { touch_Enable(); }, makeup::kInputDelay, makeup::kTouchEnableKey);
  demoClass::OrvPromotion_ShowHomeScreenPopup(false);

  countUp = 1;
  categoryPage = 0;
  // With these six at 0 and isHair at 1, currentCategory returns Hair, matching the panel that
  // slides in and the button disabled below.
  isBlush = isEyeBall = isEyeLash = isEarRing = isEyeShadow = isLips = 0;
  isHair = 1;
  categoriesEnabled = true;
  RunningView = 2;
  // Each becomes 1 at the first touch of an item in its category and is not reset by taking the
  // item off; allDone waits for all of them.
  eyeBallDone = eyeLashDone = eyeShadowDone = earRingDone = lipsDone = blushDone = hairDone = 0;

  // Creation may fail: the level then runs without sparkles, and later users of p3_particle test
  // it for null. The same holds for p3_setting.
  p3_particle = ParticleSetup::create();
  if (p3_particle) addChild(p3_particle, 100);
  p3_setting = SettingPanel::create();
  if (p3_setting) addChild(p3_setting, 100);
  demoClass::OrvPromotion_HideMoreButton();
  scheduleOnce([this](float) { mainSound(); }, makeup::kMainSoundDelay, "mainSound");

  backgroundSprite = addSprite(this, kBackground, designPoint(384, 512), 0, makeup::plainScale());
  bottomPanel = addSprite(this, kBottomPanel, designPoint(384, 61), 2, makeup::plainScale());

  for (int i = 0; i < 6; ++i) panelSlots4[i] = designPoint(makeup::kSlots4[i].x, makeup::kSlots4[i].y);
  for (int i = 0; i < 5; ++i) panelSlots3[i] = designPoint(makeup::kSlots3[i].x, makeup::kSlots3[i].y);

  const Button next = addButton(
      this, 100, kNext, "", [this](Ref*) { Next(); }, designPoint(733, 83), M());
  categoryNextItem = next.item;
  categoryNextMenu = next.holder;
  const Button prev = addButton(
      this, 100, kPrev, "", [this](Ref*) { Previous(); }, designPoint(37, 83), M());
  categoryPrevItem = prev.item;
  categoryPrevMenu = prev.holder;
  // Dimmed because the level opens on page 0, which has no page before it.
  categoryPrevMenu->setOpacity(makeup::kDimmed);

  buildCharacter();
  buildCategoryPages();
  for (const makeup::CategorySpec& row : makeup::rows()) buildPanel(row.category);

  // Every panel is parked at x 1000, the hair panel included, so that its slide to x 10 starts
  // from there. This must follow buildPanel, which the layers come from.
  for (const makeup::CategorySpec& row : makeup::rows()) panelOf(row.category).layer->setPosition(designPoint(1000, 0));
  hairPanel.layer->runAction(
      Sequence::create(DelayTime::create(1.0f), EaseBackOut::create(MoveTo::create(0.8f, designPoint(10, 1)))));

  // The current category's button is disabled, so it cannot be chosen again while its panel is
  // open.
  for (const makeup::CategorySpec& row : makeup::rows())
    (this->*row.button)->setEnabled(row.category != Category::Hair);
  combButton->runAction(makeup::categoryPulse());

  // Must follow buildCharacter, which creates the sprite. Touch handlers measure the iris's lean
  // from this point and send it back here when the finger lifts.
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
  // Read once for the whole figure, so the sprites agree with each other.
  const Look look = lookFor(&makeup::storedChoice);

  eyeWhiteSprite = addSprite(c, kEyeWhite, designPoint(380, 629), 0, makeup::plainScale());
  // At depth 2 the iris lies over the eye white (0) and under the body (3), so when it leans, the
  // opaque parts of the face cover its edge.
  eyeballSprite = addSprite(c, look.eyeball, designPoint(380, 631), 2, makeup::plainScale());
  // The flying copy shares its parent with the face sprite; putOn can therefore use the face's
  // position directly as the end of the flight.
  eyeballFly = makeup::addFly(c, kEyeballFly, 15);
  girlLips = look.girlLips;
  bodySprite = addSprite(c, look.body, designPoint(380, 509), 3, makeup::plainScale());
  clothSprite = addSprite(c, kCloth, designPoint(378, 147), 3, makeup::plainScale());

  // Created even when no shadow is stored, only hidden: putOn takes the flight's target from this
  // sprite, and change_Texture sets its picture. The earrings and the blush work the same way.
  eyeShadowSprite = addSprite(c, kShadowRest, designPoint(377, 651), 4, makeup::plainScale());
  eyeShadowSprite->setVisible(false);
  if (!look.shadow.empty()) {
    eyeShadowSprite->setTexture(look.shadow);
    eyeShadowSprite->setVisible(true);
  }
  eyeShadowFly = makeup::addFly(c, kShadowRest, 15);

  // Unlike the shadow, this stays visible without a choice, since the rest picture is the girl's
  // default lashes.
  eyeLashSprite = addSprite(c, kLashRest, designPoint(378, 649), 6, makeup::plainScale());
  if (!look.lashes.empty()) eyeLashSprite->setTexture(look.lashes);
  eyeLashFly = makeup::addFly(c, kLashRest, 15);

  lipsSprite = addSprite(c, look.lips, designPoint(382, 477), 5, makeup::plainScale());
  lipsFly = makeup::addFly(c, kLipsFly, 15);

  earRingSprite = addSprite(c, kEarringRest, designPoint(381, 506), 15, makeup::plainScale());
  earRingSprite->setVisible(false);
  if (!look.earrings.empty()) {
    earRingSprite->setTexture(look.earrings);
    earRingSprite->setVisible(true);
  }
  earRingFly = makeup::addFly(c, kEarringRest, 6);

  // Each hair style's picture is cut for its own place, so a style worn before stands where
  // putting it on moves it.
  const makeup::HairPlace place = makeup::hairPosition(look.hair);
  hairSprite = addSprite(c, look.hairPicture, designPoint(place.x, place.y), 6, makeup::plainScale());
  hairFly = makeup::addFly(c, look.hairPicture, 6);

  blushSprite = addSprite(c, kBlushRest, designPoint(386, 517), 5, makeup::plainScale());
  blushSprite->setVisible(false);
  if (!look.blush.empty()) {
    blushSprite->setTexture(look.blush);
    blushSprite->setVisible(true);
  }
  blushFly = makeup::addFly(c, kBlushRest, 6);
}

void P3_MakeUp_View::keyBackClicked() {
  // Switched off first, so a second press during the change of screen does not start another one.
  setKeypadEnabled(false);
  AudioEngine::getInstance()->stopAllEffects();
  flow::toLevelSelection();
}

// Shared by init's opening delay and putOn, which turns touches off for the length of a flight.
void P3_MakeUp_View::touch_Enable() { setInputEnabled(true); }

void P3_MakeUp_View::Select_Item_true() { categoriesEnabled = true; }

// The hair is tested last and apart from the rest because its flag is a global, out of reach of a
// member pointer. If isLips and isHair were both 1, the result would be Lips. On None,
// onTouchesBegan ignores the touch.
Category P3_MakeUp_View::currentCategory() const {
  for (Category c : {Category::EyeBall, Category::EyeLash, Category::EyeShadow, Category::EarRing, Category::Lips,
                     Category::Blush}) {
    if (this->*makeup::spec(c).flag == 1) return c;
  }
  return isHair == 1 ? Category::Hair : Category::None;
}

// Appends to the list without clearing it or passing on ownership. Call it only after init has
// succeeded, because these pointers start out null.
void P3_MakeUp_View::photoHiddenControls(std::vector<Node*>& out) {
  out.push_back(bottomPanel);
  out.push_back(categoryNextItem);
  out.push_back(categoryPrevMenu);
  for (const makeup::CategorySpec& row : makeup::rows()) out.push_back(panelOf(row.category).layer);
  for (Layer* page : categoryPages) out.push_back(page);
}
