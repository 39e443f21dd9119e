/*
 * Builds the dress-up level's scene and keeps the state its touch code works on. The make-up
 * globals supply the face and the starting gown, earrings and hair; init copies the starting
 * choices into selectedItam and hangs face and clothes on the body sprite. Input comes on through
 * touchEnable, first 2 s after init and later at the end of each pause set by touchesOffFor. The
 * menu button and the back key both lead to level selection.
 */
#include "game/levels/dressup/P4_DressUp.h"

#include <string>

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/director/director.h"
#include "engine/scene/layer.h"
#include "engine/texture/texture.h"
#include "game/app/Controls.h"
#include "game/app/Girls.h"
#include "game/app/ParticleSetup.h"
#include "game/app/globals.h"
#include "game/bridge/demoClass.h"
#include "game/flow/Flow.h"
#include "game/levels/dressup/DressUpMotion.h"
#include "game/panel/SettingPanel.h"
#include "game/screens/ScreenCommon.h"

using namespace vexel;
using dressup::kCategories;
using dressup::numbered;

namespace {
constexpr const char* kBackground = "dresss_up_I_Pad.png";
constexpr const char* kMenu = "menu_button.png";
constexpr const char* kShare = "share_button.png";
constexpr const char* kDone = "done_button.png";
constexpr const char* kThumbsUp = "Dress_Up_Button_Up.png";
constexpr const char* kThumbsDown = "Dress_Up_Button_Down.png";
constexpr const char* kSidePanel = "dressup_Side_Panel.png";
constexpr const char* kPanelUp = "Panel_Up.png";
constexpr const char* kPanelDown = "Panel_Down.png";
std::string bodyPicture(const girls::Girl& girl) { return numbered("DressUpp_Body_%d.png", girl.number); }
}  // namespace

P4_DressUp::~P4_DressUp() = default;

// buildFace picks these by index, so the order must stay: white, eyeball, shadow, lashes, lips,
// blush. Lips 0 means none chosen, and the girl's own lips are used instead.
std::vector<std::string> P4_DressUp::facePictures(int girlLips) {
  // Lens pictures are numbered from 1: the make-up level's "no lens" (0) is picture 1.
  return {"DressUpp_Eye_White_Part.png",
          numbered("Eye_ball_%d.png", select_EyeBall + 1),
          numbered("Eye_shadow_%d.png", eye_shadow),
          numbered("Eye_Lash_%d.png", eye_lashes),
          numbered("Eye_Lips_%d.png", lips == 0 ? girlLips : lips),
          numbered("Blush_%d.png", blush)};
}

// A category without a shared global gets its own selectedItam entry back, so buildWornItems
// leaves that entry unchanged.
int P4_DressUp::startItem(int c) {
  const int* shared = dressup::category(c).tiedGlobal;
  return shared ? *shared : selectedItam[c];
}

// Has to follow what init and the build methods create, since a picture missing here is not
// decoded ahead. It takes the lips from the girl's row because init sets girlLips only later.
std::vector<std::string> P4_DressUp::buildPictures() {
  const girls::Girl& girl = girls::chosenGirlQuietly();
  std::vector<std::string> out = {kBackground, kMenu, kShare};
  const std::vector<std::string> panel = SettingPanel::pictures();
  out.insert(out.end(), panel.begin(), panel.end());
  out.insert(out.end(), {kDone, bodyPicture(girl)});
  const std::vector<std::string> face = facePictures(girl.lips);
  out.insert(out.end(), face.begin(), face.end());
  // Picture 0 is needed even when something is worn: the flying copies start with it, and taking
  // an item off shows it.
  for (int c = 1; c <= kCategories; ++c)
    out.insert(out.end(), {dressup::wornPicture(c, startItem(c)), dressup::wornPicture(c, 0)});
  for (int c = 1; c <= kCategories; ++c) out.push_back(dressup::thumbPicture(c));
  out.insert(out.end(), {kThumbsUp, kThumbsDown, kSidePanel});
  for (int c = 1; c <= kCategories; ++c)
    for (int j = 1; j <= dressup::category(c).itemCount; ++j) out.push_back(dressup::panelPicture(c, j));
  out.insert(out.end(), {kPanelUp, kPanelDown});
  return out;
}

Vec2 P4_DressUp::eyeRest() { return Vec2(367, 857); }
Vec2 P4_DressUp::panelRest() { return designPoint(695, 512); }

bool P4_DressUp::init() {
  if (!GameLayer::init()) return false;
  screens::sendScreenHit(this, "velmora_P4_DressUp");

  complimentCounter = 0;
  currentCategory = 1;
  panelPage = 0;
  // flow::next and flow::prev count from this value. From 3, the previous button goes to 2, Make
  // Up, while the next button reaches 4 and starts nothing.
  RunningView = 3;
  demoClass::OrvPromotion_ShowHomeScreenPopup(false);
  // Category 1 is open from the start without a tapCategory call to mark it. putOn counts a change
  // only in visited categories, so without this its first item would not count towards the nine
  // that set the done button pulsing.
  categoryVisited[1] = 1;

  // Everything built below, decoded ahead on the cache's threads.
  TextureCache::instance().prefetch(buildPictures());

  backgroundSprite = Sprite::create(kBackground);
  backgroundSprite->setPosition(designPoint(384, 512));
  backgroundSprite->setScaleX(POSX());
  backgroundSprite->setScaleY(POSY());
  addChild(backgroundSprite, 0);

  homeX = 55;
  homeY = 969;
  buttonScale = M() * 0.9f;

  const Button menu = addButton(
      this, 10504, kMenu, "", [this](Ref*) { Menu(); }, designPoint(homeX, homeY), buttonScale);
  menuItem = menu.item;
  menuHolder = menu.holder;
  const Button share = addButton(
      this, 10501, kShare, "", [this](Ref*) { Share(); }, designPoint(140, homeY), buttonScale);
  shareItem = share.item;
  shareHolder = share.holder;
  // Both buttons stay hidden and dead until tapDone shows them.
  for (vexel::Menu* holder : {menuHolder, shareHolder}) {
    holder->setEnabled(false);
    holder->setVisible(false);
  }

  P4_Parti = ParticleSetup::create();
  if (P4_Parti) addChild(P4_Parti, 100);
  P4_Setting = SettingPanel::create();
  if (P4_Setting) addChild(P4_Setting, 100);

  // A plain sprite rather than a menu button: tapDone tests the touch point against its box.
  doneButton = addSprite(this, kDone, designPoint(711, 860), 100);
  doneButton->setScale(M());

  if (P4_Setting && P4_Setting->prevItem) P4_Setting->prevItem->setScale(M());

  const girls::Girl& girl = girls::chosenGirl("dress-up");
  girlLips = girl.lips;
  bodySprite = Sprite::create(bodyPicture(girl));
  bodySprite->setPosition(designPoint(383, 517));
  bodySprite->setScaleX(POSX());
  // The body's children inherit this squeeze, so face and clothes are placed in the body picture's
  // own unscaled coordinates.
  bodySprite->setScaleY(POSY() * 0.85f);
  addChild(bodySprite, 1);

  // The order matters: buildWornItems fills itemCount, which buildSidePanel loops over, and
  // buildFace needs girlLips and bodySprite set above.
  buildFace();
  buildWornItems();
  buildThumbnails();
  buildSidePanel();

  AudioEngine::getInstance()->playEffect("IT'S TIME TO DRESS UP.mp3");
  scheduleOnce([this](float) { touchEnable(); }, 2.0f, "touchEnable");
  scheduleScaleMyView();
  ScaleMyView_Init();
  return true;
}

// The make-up chosen in the make-up level, drawn on the girl's face at the body's scale.
void P4_DressUp::buildFace() {
  const std::vector<std::string> face = facePictures(girlLips);
  eyeWhiteSprite = addSprite(bodySprite, face[0], Vec2(367, 858), -1);
  // DoEyeRotation shifts only this sprite around eyeRest, and StopEyeRotation brings it back
  // there; the white stays put.
  eyeBallSprite = addSprite(bodySprite, face[1], eyeRest(), -1);
  eyeShadowSprite = addSprite(bodySprite, face[2], Vec2(367, 862), 2);
  eyeLashSprite = addSprite(bodySprite, face[3], eye_lashes == 0 ? Vec2(366, 859) : Vec2(366, 860), 2);
  lipsSprite = addSprite(bodySprite, face[4], Vec2(367, 821), 2);
  blushSprite = addSprite(bodySprite, face[5], Vec2(366, 833), 2);
}

// What the girl wears, one picture per category, and the copy that flies in when an item is
// chosen. Gown, earrings and hair come from the make-up level's choices.
void P4_DressUp::buildWornItems() {
  // From here on the touch code compares taps with selectedItam, and ChangeTexture copies the tied
  // entries back to their globals.
  for (int c = 1; c <= kCategories; ++c) selectedItam[c] = startItem(c);

  for (int c = 1; c <= kCategories; ++c) {
    const dressup::CategorySpec& row = dressup::category(c);
    itemCount[c] = row.itemCount;
    wornSprites[c] = addSprite(bodySprite, dressup::wornPicture(c, selectedItam[c]), row.wornAt, 1);
    // wornZ settles the layering: shoes at 1 lie under the gown at 2, and handbags at 6 lie above
    // both.
    bodySprite->reorderChild(wornSprites[c], row.wornZ);
    // Z-order 15 is above every wornZ in the table, so the copy flies in front of the clothes. It
    // stays at scale 0 until putOn sends it off.
    flySprites[c] = addSprite(bodySprite, dressup::wornPicture(c, 0), Vec2(), 15);
    flySprites[c]->setScale(0);
  }
}

void P4_DressUp::buildThumbnails() {
  const Vec2 column[3] = {designPoint(58, 600), designPoint(58, 430), designPoint(58, 250)};
  // Categories three apart share a place: 2, 5 and 8 all get column[1], the middle one.
  for (int i = 1; i <= kCategories; ++i) thumbPoints[i] = column[(i - 1) % 3];

  for (int c = 1; c <= kCategories; ++c) {
    // Thumbnails of later pages wait here at scale 0; showThumb moves them to their thumbPoints
    // place before they grow.
    thumbs[c] = addSprite(this, dressup::thumbPicture(c), designPoint(1, 1), 10);
    thumbs[c]->setScale(M());
    if (dressup::pageOf(c) == 0)
      thumbs[c]->setPosition(thumbPoints[c]);
    else
      thumbs[c]->setScale(0);
  }
  // The pulse marks the current category, which is 1 at the start; tapCategory moves it to the
  // newly chosen one.
  thumbs[1]->runAction(dressup::motion::pulse(M() * 0.9f, M(), 0.2f, 0.2f));

  thumbUpButton = addSprite(this, kThumbsUp, designPoint(59, 740), 2);
  // Opacity doubles as the enabled state: tapScrollUp ignores the button unless it is at
  // kAvailable, and page 0 has nothing above it.
  thumbUpButton->setOpacity(kUnavailableOpacity);
  thumbUpButton->setScale(POSX(), POSY());
  thumbDownButton = addSprite(this, kThumbsDown, designPoint(59, 110), 2);
  thumbDownButton->setScale(POSX(), POSY());
}

void P4_DressUp::buildSidePanel() {
  // Starts at the same place panelRefresh slides out to on a category change, then panelEntry
  // brings it to panelRest.
  sidePanel = addSprite(this, kSidePanel, designPoint(990, 512), 0);
  sidePanel->setScale(M());
  sidePanel->runAction(dressup::motion::panelEntry(panelRest()));

  // Item j of a page sits at slotPoints[j mod 3]: top, middle, bottom for j = 1, 2, 3.
  slotPoints[1] = Vec2(97, 450);
  slotPoints[2] = Vec2(97, 300);
  slotPoints[0] = Vec2(97, 150);
  // The tenth item of a category has no page; it is built like the others and kept off the
  // panel, so it is never drawn and never hit.
  const Vec2 parked(97, -10000);

  for (int c = 1; c <= kCategories; ++c)
    for (int j = 1; j <= itemCount[c]; ++j) {
      // Items of different pages overlap: 3, 6 and 9 all give j % 3 = 0 and share the bottom slot,
      // so scale decides which one is seen.
      Sprite* item = addSprite(sidePanel, dressup::panelPicture(c, j),
                               j <= dressup::kOfferedItems ? slotPoints[j % 3] : parked, 1);
      // This is the pose itemFlipOut ends in, so an item not yet shown looks the same as one
      // turned away.
      item->setScaleX(0);
      item->setRotation(180);
      panelItems[c][j] = item;
    }
  for (int j = 1; j <= dressup::kItemsPerPage; ++j) panelItems[1][j]->runAction(dressup::motion::itemFlipIn());

  panelUpArrow = addSprite(sidePanel, kPanelUp, Vec2(105, 565), 2);
  // tapCategory also reads the arrows' opacity to tell which of the old category's items are on
  // show, so it must agree with panelPage.
  panelUpArrow->setOpacity(kUnavailableOpacity);
  panelDownArrow = addSprite(sidePanel, kPanelDown, Vec2(105, 40), 2);
}

// Null when the panel was not created or P4_Setting now belongs to another parent, so callers
// check before using it.
SettingPanel* P4_DressUp::settingPanel() const {
  // The global names the newest dress-up's panel; this level's own is the one it holds.
  return P4_Setting && P4_Setting->getParent() == this ? P4_Setting.get() : nullptr;
}

// The buttons come back only once Share has set reenableMenus; pauses after ordinary taps leave
// them as they were.
void P4_DressUp::touchEnable() {
  setInputEnabled(true);
  if (reenableMenus) {
    menuHolder->setEnabled(true);
    shareHolder->setEnabled(true);
  }
}

// Only touches are paused, so the back key keeps working; Share switches the keypad off
// separately.
void P4_DressUp::touchesOffFor(float delay) {
  setTouchEnabled(false);
  // A new pause replaces a pending one, so touches come back `delay` after the latest tap.
  unschedule("touchEnable");
  scheduleOnce([this](float) { touchEnable(); }, delay, "touchEnable");
}

void P4_DressUp::Menu() {
  demoClass::OrvPromotion_HideMoreButton();
  AudioEngine* audio = AudioEngine::getInstance();
  // Stopping comes before the click sound, which would otherwise be cut off as well.
  audio->stopAllEffects();
  audio->playEffect("Other button.mp3");
  Menu_Open_Close = 1;
  menuItem->runAction(dressup::motion::pressBounce(buttonScale, M()));
  flow::toLevelSelection();
  // This scene is still on show during the 1.5 s fade, and a second press then could start another
  // switch.
  menuHolder->setEnabled(false);
  setTouchEnabled(false);
  shareHolder->setEnabled(false);
}

void P4_DressUp::keyBackClicked() {
  AudioEngine::getInstance()->stopAllEffects();
  // Goes off before the fade so that a repeated back press does not ask for the same switch again.
  setKeypadEnabled(false);
  flow::toLevelSelection();
}

// Appends without clearing, so entries already in the list stay. The menu and share buttons are
// not among these; Share lists them itself.
void P4_DressUp::photoHiddenControls(std::vector<Node*>& out) {
  out.push_back(doneButton);
  out.push_back(sidePanel);
  out.push_back(thumbUpButton);
  out.push_back(thumbDownButton);
  for (int c = 1; c <= kCategories; ++c) out.push_back(thumbs[c]);
}
