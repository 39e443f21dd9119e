/*
 * Builds a level's buttons from one table, animates the row from a second, and runs the taps. A
 * tap first has to pass the buttonBusy guard; the gear then flies the row out or back, and a row
 * button acts once it has landed, menu and share also once DressupDone() has collapsed the panel.
 * The sound switches and the open or closed state are globals, so they outlast the panel, though
 * init() starts closed again. The level is reached through the parent, so the panel has to be
 * added to it before its buttons are used.
 */
#include "game/panel/SettingPanel.h"

#include <vector>

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/scene/sprite.h"
#include "game/app/Controls.h"
#include "game/app/globals.h"
#include "game/bridge/demoClass.h"
#include "game/flow/Flow.h"
#include "game/panel/PhotoCapture.h"

using namespace vexel;

namespace {

constexpr const char* kClick = "Other button.mp3";
constexpr float kBusyTime = 1.5f;
// One pulse takes a second (0.5 s down, 0.5 s up), so this count lasts for more than 41 years.
constexpr unsigned kEndless = 1316134911u;
constexpr int kFinishPulseTag = 0x4E58;  // the next button's finished-level pulse

using ItemField = MenuItemImage* SettingPanel::*;
using HolderField = vexel::Menu* SettingPanel::*;
using Callback = void (SettingPanel::*)(Ref*);

// The seven buttons as they are built, in this order.
enum class Spot { Home, Next, Prev };
// Item and holder are pointers to members: init() writes the finished button through them, and
// later loops over the table reach the same fields. `touches` is the holder's state at the start;
// the row's four begin disabled because they are stacked on the gear's own spot.
struct ButtonSpec {
  const char* picture;
  Callback callback;
  ItemField item;
  HolderField holder;
  bool extraM;  // item scale M*s instead of s
  Spot place;
  bool touches;
  int z;
};
// The gear has the highest z (505), so the closed row lies hidden behind it. The two sound buttons
// are listed with their "on" pictures; init() swaps in the right ones afterwards.
const ButtonSpec kButtons[] = {
    {"setting_button.png", &SettingPanel::Setting, &SettingPanel::settingItem, &SettingPanel::settingHolder, false,
     Spot::Home, true, 505},
    {"menu_button.png", &SettingPanel::Menu, &SettingPanel::menuItem, &SettingPanel::menuHolder, false, Spot::Home,
     false, 504},
    {"vocal_on_button.png", &SettingPanel::Sound, &SettingPanel::vocalItem, &SettingPanel::vocalHolder, false,
     Spot::Home, false, 503},
    {"sound_on_button.png", &SettingPanel::Sound_bg, &SettingPanel::soundItem, &SettingPanel::soundHolder, false,
     Spot::Home, false, 502},
    {"share_button.png", &SettingPanel::Share, &SettingPanel::shareItem, &SettingPanel::shareHolder, false, Spot::Home,
     false, 501},
    {"next_button.png", &SettingPanel::Next, &SettingPanel::nextItem, &SettingPanel::nextHolder, true, Spot::Next, true,
     502},
    {"previous_button.png", &SettingPanel::Prev, &SettingPanel::prevItem, &SettingPanel::prevHolder, true, Spot::Prev,
     true, 502},
};

// The four buttons of the row that springs out of the gear: how each flies out (delay, jump
// time, move time, the x it lands on) and back (delay, hop height, move time).
struct RowSpec {
  // Delay, move and final jump add up to 1.0 s for each button on the way out: menu 0.7 + 0.2 +
  // 0.1, share 0.1 + 0.5 + 0.4. They leave one after another, the farthest first, yet come to rest
  // together. On the way back they arrive in turn, menu after 0.3 s and share last after 1.2 s.
  ItemField item;
  HolderField holder;
  float openDelay, openJump, openMove, openX;
  float closeDelay, closeHeight, closeMove;
};
const RowSpec kRow[] = {
    {&SettingPanel::menuItem, &SettingPanel::menuHolder, 0.7f, 0.1f, 0.2f, 137, 0.1f, 25, 0.2f},
    {&SettingPanel::soundItem, &SettingPanel::soundHolder, 0.5f, 0.2f, 0.3f, 224, 0.3f, 35, 0.3f},
    {&SettingPanel::vocalItem, &SettingPanel::vocalHolder, 0.3f, 0.3f, 0.4f, 311, 0.5f, 45, 0.4f},
    {&SettingPanel::shareItem, &SettingPanel::shareHolder, 0.1f, 0.4f, 0.5f, 400, 0.7f, 55, 0.5f},
};

// Sets both the normal and the pressed picture of a button.
void setPictures(MenuItemImage* item, const char* picture) {
  // Two sprites are made because the item holds its normal and pressed images as separate nodes. A
  // picture that cannot be loaded leaves the old image in place.
  if (!item) return;
  Sprite* normal = Sprite::create(picture);
  Sprite* pressed = Sprite::create(picture);
  if (normal) item->setNormalImage(normal);
  if (pressed) item->setSelectedImage(pressed);
}

}  // namespace

SettingPanel::~SettingPanel() = default;

namespace {
const char* vocalPicture() { return sound_flag ? "vocal_on_button.png" : "vocal_off_button.png"; }
const char* soundPicture() { return sound_flag_bg ? "sound_on_button.png" : "sound_off_button.png"; }
}  // namespace

// Gives nine names for seven buttons, since the two sound pictures are appended in their current
// state. With both switches on, those two names appear twice.
std::vector<std::string> SettingPanel::pictures() {
  std::vector<std::string> out;
  for (const ButtonSpec& b : kButtons) out.push_back(b.picture);
  out.push_back(vocalPicture());
  out.push_back(soundPicture());
  return out;
}

// Fails as a whole if one button cannot be made, which is why the callbacks use the item and
// holder fields without null tests.
bool SettingPanel::init() {
  if (!GameLayer::init()) return false;
  demoClass::OrvPromotion_HideMoreButton();
  demoClass::OrvPromotion_HideMoreButton();
  Menu_Open_Close = 1;

  homeX = 55;
  homeY = 969;
  buttonScale = M() * 0.9f;
  const float s = buttonScale;

  // The member pointer is copied into `cb` so that the lambda holds its own value and does not
  // refer to the loop's table entry.
  for (const ButtonSpec& b : kButtons) {
    const Callback cb = b.callback;
    Vec2 at;
    switch (b.place) {
      case Spot::Home:
        at = designPoint(homeX, homeY);
        break;
      case Spot::Next:
        at = designPoint(713, homeY);
        break;
      case Spot::Prev:
        at = designPoint(homeX, homeY - 100);
        break;
    }
    // With M() at 2, `s` is 1.8: a row button gets 1.8, while next and previous get 2 * 1.8 = 3.6.
    const Button button = addButton(
        this, b.z, b.picture, "", [this, cb](Ref* sender) { (this->*cb)(sender); }, at, b.extraM ? M() * s : s);
    if (!button.item) {
      log("SettingPanel: button \"%s\" could not be made", b.picture);
      return false;
    }
    button.holder->setEnabled(b.touches);
    this->*b.item = button.item;
    this->*b.holder = button.holder;
  }

  // The switches may have been turned off in an earlier panel, so the pictures from the table are
  // replaced by the ones that match the globals.
  setPictures(vocalItem, vocalPicture());
  setPictures(soundItem, soundPicture());

  // At either end of the level sequence the button stays in place but is dimmed; Next() and Prev()
  // ask isUnavailable() about these same holders and then do nothing.
  if (RunningView == 1) prevHolder->setOpacity(kUnavailableOpacity);
  if (RunningView == flow::kLevelCount) nextHolder->setOpacity(kUnavailableOpacity);
  return true;
}

// The panel's own touches stay off; these only keep the last location.
void SettingPanel::onTouchesBegan(const TouchList& touches, Event*) { updateTouchPoint(touches); }
void SettingPanel::onTouchesMoved(const TouchList& touches, Event*) { updateTouchPoint(touches); }
void SettingPanel::onTouchesEnded(const TouchList& touches, Event*) { updateTouchPoint(touches); }

// Null until the panel has been added to its level, so it is of no use inside init().
GameLayer* SettingPanel::level() const {
  GameLayer* parent = dynamic_cast<GameLayer*>(getParent());
  if (!parent) log("SettingPanel: not inside a level layer; level input left alone");
  return parent;
}

void SettingPanel::setLevelKeypad(bool on) {
  if (GameLayer* l = level()) l->setKeypadEnabled(on);
}

void SettingPanel::setLevelTouches(bool on) {
  if (GameLayer* l = level()) l->setTouchEnabled(on);
}

// Callers take the guard before their other tests, so a tap they then refuse still blocks the
// panel for 1.5 s. Next() and Prev() set buttonBusy themselves and schedule no reset, which keeps
// the panel locked while the level is being left.
bool SettingPanel::takeBusy() {
  if (buttonBusy) return false;
  buttonBusy = 1;
  scheduleOnce([this](float dt) { Reset_Touch(dt); }, kBusyTime, "Reset_Touch");
  return true;
}

// The comparison is exact, so a button still in flight counts as not open. So does one that
// DressupDone() has moved: share lands at 400 when the row opens but at 137 on collapse. A holder
// outside the row gives false.
bool SettingPanel::isOpen(const vexel::Menu* holder) const {
  for (const RowSpec& r : kRow)
    if (this->*r.holder == holder) return holder && holder->getPositionX() == POSX() * r.openX;
  return false;
}

// The collapsed panel shows its gear dimmed like an unavailable button.
bool SettingPanel::isCollapsed() const { return settingItem && isUnavailable(settingItem); }

// With buttonScale at 0.9 * M(), the item shrinks to 0.8 * M() in 0.2 s and is back after another
// 0.25 s.
void SettingPanel::pressBounce(MenuItemImage* item) {
  if (!item) return;
  const float s = buttonScale;
  item->runAction(
      Sequence::create(DelayTime::create(0), ScaleTo::create(0.2f, s - 0.1f * M()), ScaleTo::create(0.25f, s)));
}

// Undoes what Share() and Menu() switch off on the level. Touches are given back in view 3 alone,
// the one view where Share() takes them away.
void SettingPanel::Reset_Touch(float) {
  buttonBusy = 0;
  if (RunningView >= 1 && RunningView <= flow::kLevelCount) setLevelKeypad(true);
  if (RunningView == 3) setLevelTouches(true);
}

// Works on the holders of the row; the gear, next and previous keep their own state.
void SettingPanel::setRowTouches(bool on) {
  for (const RowSpec& r : kRow)
    if (vexel::Menu* h = this->*r.holder) h->setEnabled(on);
}

void SettingPanel::fun_settingTouchOn(float) { setRowTouches(true); }
void SettingPanel::fun_settingTouchOff(float) { setRowTouches(false); }

// Toggles between Menu_Open_Close 1 (closed) and 2 (open). The state changes as soon as the
// animation starts, not when it ends.
void SettingPanel::Setting(Ref*) {
  if (!takeBusy()) return;
  // The busy time alone is not enough: the gear's closing spin lasts 0.3 + 0.3 + 0.85 + 0.3 = 1.75
  // s, longer than the 1.5 s guard. Share stands for the whole row here because it is the last one
  // home.
  if (settingItem->getNumberOfRunningActions() > 0 || shareHolder->getNumberOfRunningActions() > 0) return;

  settingHolder->stopAllActions();
  for (const RowSpec& r : kRow) (this->*r.holder)->stopAllActions();
  menuItem->stopAllActions();

  const float s = buttonScale;
  if (Menu_Open_Close == 1) {
    Menu_Open_Close = 2;
    AudioEngine::getInstance()->playEffect(kClick);
    // Taking the x scale to -s and back mirrors the picture, which looks like the gear turning
    // about its upright axis. The zero-length step flips it at once, ready for the second turn.
    settingItem->runAction(Sequence::create(ScaleTo::create(0.3f, -s, s), ScaleTo::create(0.3f, s),
                                            ScaleTo::create(0, -s, s), DelayTime::create(0.55f),
                                            ScaleTo::create(0.3f, s)));
    for (const RowSpec& r : kRow) {
      vexel::Menu* holder = this->*r.holder;
      holder->runAction(Sequence::create(DelayTime::create(r.openDelay),
                                         Spawn::create(JumpBy::create(r.openJump, Vec2(0, 0), -50, 1),
                                                       MoveTo::create(r.openMove, designPoint(r.openX, homeY))),
                                         JumpBy::create(r.openJump, Vec2(0, 0), -45, 1)));
      (this->*r.item)->runAction(Sequence::create(DelayTime::create(r.openDelay), RotateBy::create(r.openMove, 360)));
    }
    // Touches come on before the buttons have landed; isOpen() in their callbacks turns away a tap
    // that is too early.
    fun_settingTouchOn(0);
  } else if (Menu_Open_Close == 2) {
    AudioEngine::getInstance()->playEffect(kClick);
    Menu_Open_Close = 1;
    settingItem->runAction(Sequence::create(ScaleTo::create(0.3f, -s, s), ScaleTo::create(0.3f, s),
                                            DelayTime::create(0.85f), ScaleTo::create(0, -s, s),
                                            ScaleTo::create(0.3f, s)));
    for (const RowSpec& r : kRow) {
      vexel::Menu* holder = this->*r.holder;
      holder->runAction(Sequence::create(
          DelayTime::create(r.closeDelay), JumpBy::create(0, Vec2(0, 0), -r.closeHeight, 1),
          Spawn::create(RotateBy::create(0, 360), MoveTo::create(r.closeMove, designPoint(homeX, homeY)))));
      (this->*r.item)->runAction(Sequence::create(DelayTime::create(r.closeDelay), RotateBy::create(r.closeMove, 360)));
    }
    // Drops a pending switch in either direction first, so that the one scheduled next decides the
    // row's touches.
    unschedule("fun_settingTouchOn");
    unschedule("fun_settingTouchOff");
    scheduleOnce([this](float dt) { fun_settingTouchOff(dt); }, 0, "fun_settingTouchOff");
  }
}

// Mutes by volume, so effects can still be played while the switch is off. The flag is a global,
// and the next panel's init() picks its picture from it.
void SettingPanel::Sound(Ref*) {
  if (!takeBusy()) return;
  if (!isOpen(vocalHolder)) return;
  pressBounce(vocalItem);
  AudioEngine* audio = AudioEngine::getInstance();
  audio->playEffect(kClick);
  sound_flag = !sound_flag;
  audio->setEffectsVolume(sound_flag ? 1.0f : 0.0f);
  setPictures(vocalItem, sound_flag ? "vocal_on_button.png" : "vocal_off_button.png");
}

// The music is turned down to 0 rather than stopped, so switching it on again needs no restart.
void SettingPanel::Sound_bg(Ref*) {
  if (!takeBusy()) return;
  if (!isOpen(soundHolder)) return;
  pressBounce(soundItem);
  AudioEngine* audio = AudioEngine::getInstance();
  audio->playEffect(kClick);
  sound_flag_bg = !sound_flag_bg;
  audio->setBackgroundMusicVolume(sound_flag_bg ? 1.0f : 0.0f);
  setPictures(soundItem, sound_flag_bg ? "sound_on_button.png" : "sound_off_button.png");
}

void SettingPanel::Share(Ref*) {
  if (!takeBusy()) return;
  // Reset_Touch(), already scheduled by takeBusy(), turns these on again, so the early returns
  // below need not restore them.
  setLevelKeypad(false);
  if (RunningView == 3) setLevelTouches(false);
  // After the collapse share no longer stands on its open x and isOpen() would refuse it, hence
  // the separate isCollapsed() test.
  if (!isCollapsed() && !isOpen(shareHolder)) return;
  pressBounce(shareItem);
  AudioEngine::getInstance()->playEffect(kClick);

  GameLayer* lvl = level();
  if (!lvl) return;
  std::vector<Node*> hidden;
  // The panel is a child of the level being drawn, so its own buttons have to be listed along with
  // the level's controls.
  for (const ButtonSpec& b : kButtons) hidden.push_back(this->*b.holder);
  lvl->photoHiddenControls(hidden);
  CapturePhotoAndShare(lvl, lvl, hidden);
}

void SettingPanel::Menu(Ref*) {
  if (!takeBusy()) return;
  setLevelKeypad(false);
  if (!isCollapsed() && !isOpen(menuHolder)) return;
  demoClass::OrvPromotion_HideMoreButton();
  AudioEngine* audio = AudioEngine::getInstance();
  // Effects are stopped before the click is played; the other way round the click would be cut off
  // too.
  audio->stopAllEffects();
  audio->playEffect(kClick);
  Menu_Open_Close = 1;
  pressBounce(menuItem);
  flow::toLevelSelection();
}

// Clears the callbacks of the level, not those of the panel, so that no timer of the level fires
// while it is being left.
void SettingPanel::stopLevelCallbacks() {
  if (GameLayer* l = level()) l->unscheduleAllCallbacks();
}

// Tests the guard by hand instead of through takeBusy(), because the lock is meant to hold until
// the screen changes. Disabling the item as well stops further taps at the button itself.
void SettingPanel::Next(Ref*) {
  if (isUnavailable(nextHolder) || buttonBusy) return;
  setLevelKeypad(false);
  buttonBusy = 1;
  nextItem->setEnabled(false);
  pressBounce(nextItem);
  stopLevelCallbacks();
  AudioEngine* audio = AudioEngine::getInstance();
  audio->stopAllEffects();
  audio->playEffect(kClick);
  flow::next();
}

// Follows the same path as Next(), but also resumes the background music.
void SettingPanel::Prev(Ref*) {
  if (isUnavailable(prevHolder) || buttonBusy) return;
  setLevelKeypad(false);
  buttonBusy = 1;
  AudioEngine* audio = AudioEngine::getInstance();
  audio->resumeBackgroundMusic();
  stopLevelCallbacks();
  prevItem->setEnabled(false);
  pressBounce(prevItem);
  audio->stopAllEffects();
  audio->playEffect(kClick);
  flow::prev();
}

// The make-up level calls this at the end of every touch once it is finished: a pulse already
// running is kept, so the button neither piles up endless actions nor jumps back to the start
// of its cycle on every touch.
void SettingPanel::level_finish_action() {
  if (nextItem->getActionByTag(kFinishPulseTag)) return;
  const float s = buttonScale;
  Action* pulse =
      Repeat::create(Sequence::create(ScaleTo::create(0.5f, s - 0.1f * M()), ScaleTo::create(0.5f, s)), kEndless);
  pulse->setTag(kFinishPulseTag);
  nextItem->runAction(pulse);
}

// The dimmed gear doubles as the "collapsed" mark, so a second call returns at once. Menu goes to
// the gear's place and share to 137, while gear, sound and voice leave the screen at x 55 - 200 =
// -145.
void SettingPanel::DressupDone() {
  if (isCollapsed()) return;
  settingItem->setOpacity(kUnavailableOpacity);
  const Vec2 offLeft = designPoint(homeX - 200, homeY);
  settingHolder->runAction(MoveTo::create(0.5f, offLeft));
  soundHolder->runAction(MoveTo::create(0.5f, offLeft));
  vocalHolder->runAction(MoveTo::create(0.5f, offLeft));
  menuHolder->runAction(MoveTo::create(0.5f, designPoint(homeX, homeY)));
  shareHolder->runAction(MoveTo::create(0.5f, designPoint(137, homeY)));
  for (MenuItemImage* item : {settingItem, soundItem, vocalItem, menuItem, shareItem})
    item->runAction(RotateBy::create(0.5f, -360));
  // A closed row has its touches off, so share is enabled here explicitly.
  shareHolder->setEnabled(true);
  for (vexel::Menu* h : {menuHolder, shareHolder, settingHolder, vocalHolder, soundHolder}) h->setVisible(false);
}

// Hides the items, whereas DressupDone() and the photo hide the holders. The two flags are
// separate: SettingShow() does not bring back a button whose holder is invisible.
void SettingPanel::SettingHide() {
  for (const ButtonSpec& b : kButtons) (this->*b.item)->setVisible(false);
}

void SettingPanel::SettingShow() {
  for (const ButtonSpec& b : kButtons) (this->*b.item)->setVisible(true);
}
