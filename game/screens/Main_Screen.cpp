/*
 * Runs the title screen from its entrance animation to the tap that leaves it. init() preloads the
 * pictures, builds title, buttons and girls, matches the two sound switches to their global flags
 * and starts the timers that open the screen for input. onTouchesBegan() walks the button table
 * and calls the handler of the first hit button that is ready, testing the title last. The count
 * of running actions keeps a button from being pressed twice at once, and titleBusy does this for
 * the title. isMultiLanguagePopupOpen, shared with the language popup, decides whether touches and
 * the back key are meant for the screen or the popup.
 */
#include "game/screens/Main_Screen.h"

#include <iterator>

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/scene/animation.h"
#include "engine/scene/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/texture/texture.h"
#include "game/app/ParticleSetup.h"
#include "game/app/globals.h"
#include "game/bridge/demoClass.h"
#include "game/flow/Flow.h"
#include "game/screens/LanguageSelection.h"
#include "game/screens/ScreenCommon.h"

using namespace vexel;

namespace {

constexpr const char* kBackground = "Main_bg.png";
constexpr const char* kMusicOn = "Main_soudnon.png";
constexpr const char* kMusicOff = "Main_soudnof.png";
constexpr const char* kVoiceOn = "Main_micon.png";
constexpr const char* kVoiceOff = "Main_micof.png";
constexpr const char* kClick = "Other button.mp3";
constexpr const char* kTitleVoice = "velmora.mp3";

struct TitlePicture {
  int languageId;
  const char* picture;
};
// Ids without a row, such as 13 for English, end up at kEnglishTitle in titlePictureFor().
constexpr TitlePicture kTitlePictures[] = {
    {2, "Arabic.png"},    {10, "German.png"}, {15, "Spanish.png"}, {19, "French.png"},  {21, "Hindi.png"},
    {26, "Japanese.png"}, {29, "Korean.png"}, {34, "Dutch.png"},   {41, "Russian.png"}, {54, "Chinese(Simplified).png"},
};
constexpr const char* kEnglishTitle = "Main_English.png";

// Changes the texture alone, so the sprite keeps its place, its scale and its running actions.
void setPicture(Sprite* sprite, const char* file) { sprite->setTexture(TextureCache::instance().addImage(file)); }

}  // namespace

// One row per button that flies in: the field it fills, its picture, where it starts, when it
// starts moving and where it lands, and what a tap on it does (the plate has no handler).
struct Main_Screen::ButtonSpec {
  // A pointer to member lets one static table serve the instance: buildButtons() stores the sprite
  // through it and onTouchesBegan() reads it back.
  Sprite* Main_Screen::*field;
  const char* picture;
  Vec2 start;
  float delay;
  Vec2 place;
  Handler onTap;
};

// Table order is also the order in which taps are tested.
const Main_Screen::ButtonSpec Main_Screen::kButtons[] = {
    {&Main_Screen::playBackSprite, "Main_Play-back.png", {384, -300}, 0.5f, {380, 200}, nullptr},
    {&Main_Screen::playSprite, "Main_play.png", {384, -300}, 0.5f, {385, 195}, &Main_Screen::onPlay},
    {&Main_Screen::languageSprite, "Main_multi.png", {45, 900}, 1.5f, {45, 860}, &Main_Screen::onLanguage},
    {&Main_Screen::musicSprite, kMusicOn, {-100, -200}, 1.0f, {129, 200}, &Main_Screen::onMusic},
    {&Main_Screen::voiceSprite, kVoiceOn, {45, 1000}, 1.5f, {45, 961}, &Main_Screen::onVoice},
};

Main_Screen::~Main_Screen() = default;

// Returns a pointer to a constant string, so the caller frees nothing. For English it is
// kEnglishTitle itself, and buildTitle() depends on that because it compares addresses.
const char* Main_Screen::titlePictureFor(int languageId) {
  for (const auto& t : kTitlePictures)
    if (t.languageId == languageId) return t.picture;
  return kEnglishTitle;
}

// The title's blink: the English title runs through its three frames and back.
const char* const kBlinkFrames[] = {"Main_English1.png", "Main_English2.png", "Main_English3.png",
                                    "Main_English3.png", "Main_English2.png", "Main_English1.png"};
// The pages of the two girls' skeleton atlases (Main_girl1.atlas, Main_girl2.atlas).
const char* const kGirlPages[] = {"Main_girl1.png", "Main_girl2.png"};

bool Main_Screen::init() {
  if (!GameLayer::init()) return false;
  // Everything built below, in the order it is loaded, decoded ahead on the cache's threads.
  std::vector<std::string> pictures = {kBackground};
  pictures.insert(pictures.end(), std::begin(kBlinkFrames), std::end(kBlinkFrames));
  pictures.push_back(titlePictureFor(LanguageID));
  for (const ButtonSpec& b : kButtons) pictures.push_back(b.picture);
  // The table lists the pictures for the switched-on state, so an off picture is added when its
  // flag is false.
  if (!sound_flag) pictures.push_back(kVoiceOff);
  if (!sound_flag_bg) pictures.push_back(kMusicOff);
  pictures.insert(pictures.end(), std::begin(kGirlPages), std::end(kGirlPages));
  TextureCache::instance().prefetch(pictures);

  resetChoiceGlobals();
  screens::sendScreenHit(this, "velmora_Main_Screen");

  // The popup's close button reads this to decide whether to give the home-screen state back.
  isMainScreen = true;
  demoClass::OrvPromotion_HideMoreButton();

  mainParticle = ParticleSetup::create();
  addChild(mainParticle, 1000);

  AudioEngine::getInstance()->playBackgroundMusic("main screen.mp3", true);

  const Size win = Director::getInstance()->getWinSize();
  backgroundSprite = Sprite::create(kBackground);
  backgroundSprite->setPosition(win.width / 2, win.height / 2);
  backgroundSprite->setScaleX(POSX());
  backgroundSprite->setScaleY(POSY());
  addChild(backgroundSprite, 0);

  buildTitle();
  buildButtons();

  // buildButtons() always starts with the on pictures, so the switches are corrected here, after
  // the sprites exist.
  if (!sound_flag) setPicture(voiceSprite, kVoiceOff);
  // The volume is set in both cases because the audio engine is shared and may still hold a value
  // from earlier. Music that is switched off keeps playing at volume 0, so switching it on later
  // needs no restart.
  if (sound_flag_bg) {
    AudioEngine::getInstance()->setBackgroundMusicVolume(1);
  } else {
    AudioEngine::getInstance()->setBackgroundMusicVolume(0);
    setPicture(musicSprite, kMusicOff);
  }

  buildGirls();

  // Set before the timer that clears it, so title taps are ignored from the start until 4.0 s.
  titleBusy = true;
  scheduleOnce([this](float) { titlereset(); }, 4.0f, "titlereset");
  scheduleOnce([this](float) { SetTouchOn(); }, 1.5f, "SetTouchOn");
  scheduleOnce([this](float) { Show_More(); }, 0.5f, "Show_More");
  scheduleOnce([this](float) { customPopup(); }, 1.5f, "customPopup");
  scheduleScaleMyView();
  return true;
}

void Main_Screen::buildTitle() {
  // The English title blinks through its three frames and back.
  Animation* blink = Animation::create();
  for (const char* f : kBlinkFrames) blink->addSpriteFrameWithFileName(f);
  // Six frames of 0.1 s make a blink of 0.6 s; with the 5.0 s delay below, one round takes 5.6 s.
  blink->setDelayPerUnit(0.1f);

  const char* picture = titlePictureFor(LanguageID);
  titleSprite = Sprite::create(picture);
  // Compares addresses, not text: it holds because titlePictureFor() returns this very constant. A
  // copy of the name would never match, and the title would not blink.
  if (picture == kEnglishTitle)
    titleSprite->runAction(RepeatForever::create(Sequence::create(DelayTime::create(5.0f), Animate::create(blink))));
  // Starts at y 1500, well above its resting place at 923, so the title drops in.
  titleSprite->setPosition(designPoint(383, 1500));
  titleSprite->setScaleX(POSX());
  titleSprite->setScaleY(POSY());
  addChild(titleSprite, 2);
  titleSprite->runAction(screens::easedEntry(0.1f, designPoint(383, 923)));
  titleSprite->runAction(screens::endlessHop(2.2f));
}

void Main_Screen::buildButtons() {
  for (const ButtonSpec& b : kButtons) {
    Sprite* s = Sprite::create(b.picture);
    this->*b.field = s;
    s->setPosition(designPoint(b.start.x, b.start.y));
    s->setScale(M());
    addChild(s, 15);
    // The entry move and the endless hop run side by side, so a button has two actions while it
    // flies in and one afterwards. onTouchesBegan() counts on exactly this: another lasting action
    // added here would leave the button deaf to taps.
    s->runAction(screens::easedEntry(b.delay, designPoint(b.place.x, b.place.y)));
    s->runAction(screens::endlessHop(1.6f));
  }
}

void Main_Screen::buildGirls() {
  struct Girl {
    SkeletonAnimation* Main_Screen::*field;
    const char* json;
    const char* atlas;
    Vec2 position;
  };
  static const Girl kGirls[] = {
      {&Main_Screen::girlOneSkeleton, "Main_girl1.json", "Main_girl1.atlas", {556, 11}},
      {&Main_Screen::girlTwoSkeleton, "Main_girl2.json", "Main_girl2.atlas", {221, 27}},
  };
  for (const Girl& g : kGirls) {
    SkeletonAnimation* s = SkeletonAnimation::createWithFile(g.json, g.atlas, M());
    this->*g.field = s;
    s->setScaleX(POSX());
    // The extra 0.85 lowers the figure: with POSX() and POSY() both 1.0 it has full width and 0.85
    // of its height.
    s->setScaleY(POSY() * 0.85f);
    s->setAnimation(1, "Idle_EB", true);
    s->setPosition(designPoint(g.position.x, g.position.y));
    addChild(s, 5);
  }
}

// The popup leaves its flag true when a language is chosen, since it moves away without closing.
// The main screen that follows clears it here; otherwise onTouchesBegan() would go on ignoring
// taps.
void Main_Screen::SetTouchOn() {
  setKeypadEnabled(true);
  setTouchEnabled(true);
  isMultiLanguagePopupOpen = false;
}

void Main_Screen::titlereset() { titleBusy = false; }

void Main_Screen::Show_More() {
  AudioEngine::getInstance()->playEffect(kTitleVoice, false);
  demoClass::OrvPromotion_ShowHomeScreenPopup(true);
}

void Main_Screen::customPopup() { demoClass::OrvPromotion_ShowMoreButton(); }

void Main_Screen::Navigate() { flow::toCharacterSelection(); }

// The bounce comes on top of the hop, so a pressed button runs two actions and refuses further
// taps until the bounce ends.
void Main_Screen::runPressEffect(Node* node) { node->runAction(screens::pressBounce(M() * 0.8f, M())); }

void Main_Screen::onTouchesBegan(const TouchList& touches, Event*) {
  if (!updateTouchPoint(touches)) return;
  // The flag is set by the popup's own init(), so taps are ignored here from the moment it is
  // built.
  if (isMultiLanguagePopupOpen) return;

  for (const ButtonSpec& b : kButtons) {
    Sprite* s = this->*b.field;
    if (!b.onTap || !s->getBoundingBox().containsPoint(touchPoint)) continue;
    // Busy (still flying in, or bouncing from a press): let the next button have the tap.
    if (s->getNumberOfRunningActions() != 1) continue;
    (this->*b.onTap)();
    return;
  }
  // Reached when no button took the tap, which includes a tap on a busy button that overlaps the
  // title.
  if (titleSprite->getBoundingBox().containsPoint(touchPoint)) onTitle();
}

void Main_Screen::onTouchesMoved(const TouchList& touches, Event*) {
  updateTouchPoint(touches);
  logTouchPoint(true);
}

void Main_Screen::onTouchesEnded(const TouchList& touches, Event*) { updateTouchPoint(touches); }

void Main_Screen::onPlay() {
  runPressEffect(playSprite);
  AudioEngine::getInstance()->playEffect("PARTICLE 1.mp3");
  screens::addBurst(this, "ToolCompleteParticle.plist", playSprite->getPosition(), POSX(), POSY(), 10000);
  // Input stays off during the 0.5 s in which the burst is seen, so Navigate() is not scheduled
  // again by a second tap.
  setTouchEnabled(false);
  setKeypadEnabled(false);
  demoClass::OrvPromotion_HideMoreButton();
  scheduleOnce([this](float) { Navigate(); }, 0.5f, "Navigate");
}

void Main_Screen::onLanguage() {
  runPressEffect(languageSprite);
  AudioEngine::getInstance()->playEffect(kClick);
  // The member is weak and addChild() below hands the popup to this screen, so the pointer empties
  // by itself when the close button removes the popup.
  languagePopup = LanguageSelection::create();
  if (!languagePopup) return;
  languagePopup->setPositionY(0);
  addChild(languagePopup, 1000);
}

void Main_Screen::onMusic() {
  runPressEffect(musicSprite);
  auto* audio = AudioEngine::getInstance();
  // The flag, the volume and the picture change together; init() reads the flag again the next
  // time the screen is built, so the choice outlives this scene.
  if (sound_flag_bg) {
    sound_flag_bg = false;
    audio->setBackgroundMusicVolume(0);
    setPicture(musicSprite, kMusicOff);
  } else {
    audio->setBackgroundMusicVolume(1);
    setPicture(musicSprite, kMusicOn);
    sound_flag_bg = true;
  }
  audio->playEffect(kClick);
}

void Main_Screen::onVoice() {
  runPressEffect(voiceSprite);
  auto* audio = AudioEngine::getInstance();
  // The click before the change is heard when effects go off, the one after it when they come
  // on. Raising the effects volume also raises voices already sounding, so the muted first
  // click is stopped before effects come back on: exactly one click is heard either way.
  const unsigned before = audio->playEffect(kClick);
  if (sound_flag) {
    sound_flag = false;
    audio->setEffectsVolume(0);
    setPicture(voiceSprite, kVoiceOff);
  } else {
    sound_flag = true;
    if (before) audio->stopEffect(before);
    audio->setEffectsVolume(1);
    setPicture(voiceSprite, kVoiceOn);
  }
  audio->playEffect(kClick);
}

void Main_Screen::onTitle() {
  // A flag is used here instead of the action count, because the title stays blocked for 3.0 s,
  // longer than its bounce lasts. The English title also runs its blink beside the hop, so its
  // count would not come down to 1.
  if (titleBusy) return;
  runPressEffect(titleSprite);
  titleBusy = true;
  // Uses the same key as the timer in init(); that one has already fired by now, since titleBusy
  // is false when this line is reached.
  scheduleOnce([this](float) { titlereset(); }, 3.0f, "titlereset");
  AudioEngine::getInstance()->playEffect(kTitleVoice, false);
}

void Main_Screen::keyBackClicked() {
  // Done before the check, so a title voice still sounding is cut off whether or not a popup is
  // open.
  AudioEngine::getInstance()->stopAllEffects();
  if (isMultiLanguagePopupOpen) {
    isMultiLanguagePopupOpen = false;
    removeChild(languagePopup, true);
    languagePopup = nullptr;
    // Undoes what the popup's init() switched off; removing the popup this way does not pass
    // through its close button, which would otherwise do it.
    demoClass::OrvPromotion_ShowHomeScreenPopup(true);
    demoClass::OrvPromotion_ShowMoreButton();
  } else {
    log("Open Web View......");
    demoClass::getInstance();
  }
  log("Back Key Click");
}
