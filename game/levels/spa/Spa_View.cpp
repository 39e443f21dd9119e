// The Spa level's creation, the girl's picture with every overlay the treatment removes or
// adds, blinking, the voice and sound rules and the back key.

#include "game/levels/spa/Spa_View.h"

#include <cstdio>
#include <iterator>
#include <new>

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/particles/particle_system.h"
#include "engine/render/render_texture.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/texture/texture.h"
#include "game/app/Controls.h"
#include "game/app/Girls.h"
#include "game/app/SoundAction.h"
#include "game/app/globals.h"
#include "game/bridge/GoogleAnalytics.h"
#include "game/bridge/demoClass.h"
#include "game/flow/Flow.h"
#include "game/levels/spa/SpaTables.h"
#include "game/panel/SettingPanel.h"

using namespace vexel;

namespace {

constexpr float kSquash = 0.85f;  // the girl's pictures are shown at scale-y 0.85
constexpr const char* kBackground = "Spa_View_I_Pad.png";
constexpr const char* kRing = "round-indication.png";
constexpr const char* kBrush = "Spa_View_Use_Spunch.png";

// The ring pulse: forever scale-to 0.5 s to 0.3·M, delay 0.01 s, scale-to 0.5 s to 0.5·M,
// delay 0.01 s.
Action* ringPulse() {
  // One cycle lasts 1.02 s. A single scale value drives both axes, so the px/py scale a ring
  // starts with gives way to a uniform one.
  return RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 0.3f * M()), DelayTime::create(0.01f),
                                                ScaleTo::create(0.5f, 0.5f * M()), DelayTime::create(0.01f)));
}

// A drop falls 40 units from its place, vanishes, waits its own pause (0.5..1.2 s) and
// comes back.
Action* dropFall(Vec2 place) {
  // Drawn once, when the action is built, so a drop keeps the same pause on every round. Dividing
  // by 2^32 - 1 includes both ends: 0 gives 0.5 s, the largest draw 1.2 s.
  const double pause = 0.5 + 0.7 * double(random32()) / 4294967295.0;
  // The drop vanishes by scale, not visibility, so setDropsVisible can switch it at any moment
  // without disturbing the loop. It jumps back while its scale is still zero, so the return isn't
  // seen.
  return RepeatForever::create(Sequence::create(MoveTo::create(1.5f, Vec2(place.x, place.y - 40 * POSY())),
                                                ScaleTo::create(0, 0), DelayTime::create(float(pause)),
                                                MoveTo::create(0.00001f, place), ScaleTo::create(0, M())));
}

// True when every row of `t` names slots, tools and reveal steps that exist, so the level can
// index its arrays by them.
bool consistent(const spa::Tables& t) {
  const int slots = int(t.slots.size());
  if (t.tools.empty() || t.pages() < 1) return false;
  // A pick-up row must also agree with its slot about the page; the slot range is tested first
  // because the page test indexes by it.
  for (const spa::PickupRow& r : t.pickups)
    if (!t.hasTool(r.tool) || r.slot < 0 || r.slot >= slots || r.page != t.slots[size_t(r.slot)].page) return false;
  // The upper bound on `reveal` holds for every kind, but a negative value is refused only for
  // Reveal tools. Only a Cucumber may come without a `held` entry.
  for (const spa::ToolSpec& tool : t.tools)
    if (tool.slot < 0 || tool.slot >= slots || tool.reveal >= int(std::size(spa::kReveals)) ||
        (tool.kind == spa::Kind::Reveal && tool.reveal < 0) || (!tool.held && tool.kind != spa::Kind::Cucumber))
      return false;
  return true;
}

}  // namespace

Spa_View* Spa_View::createWith(const spa::Tables& tables) {
  auto* layer = new (std::nothrow) Spa_View();
  if (!layer) return nullptr;
  // Must precede init(), which takes a null tables_ as a request for the default tables and sizes
  // the level's arrays from whatever it finds.
  layer->tables_ = &tables;
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  // The caller gets an autoreleased layer and must add it to a parent or retain it to keep it
  // alive.
  layer->autorelease();
  return layer;
}

Scene* Spa_View::sceneWith(const spa::Tables& tables) {
  Scene* s = Scene::create();
  // If the layer can't be created the scene is still returned, only empty; callers don't get null
  // for that.
  if (Spa_View* layer = createWith(tables)) s->addChild(layer);
  return s;
}

// Defined here because the header only forward-declares SettingPanel, which the WeakPtr member
// refers to; in this file the type is complete.
Spa_View::~Spa_View() = default;

bool Spa_View::init() {
  if (!GameLayer::init()) return false;

  if (!tables_) tables_ = &spa::defaultTables();
  if (!consistent(*tables_)) {
    warn("Spa_View: the tool tables name a slot, tool or step that does not exist; playing by the default tables");
    tables_ = &spa::defaultTables();
  }
  // Sized only after the tables are settled, since a fallback to the defaults can change the
  // counts. A tool's entry is its id minus one: tool 1 uses stepDone[0].
  stepDone.assign(size_t(tables_->steps()), 0);
  panelIcons.assign(tables_->slots.size(), nullptr);
  panelApplierIcons.assign(tables_->slots.size(), nullptr);

  resetChoiceGlobals();
  demoClass::OrvPromotion_ShowHomeScreenPopup(false);

  auto* ga = new GoogleAnalytics();
  addChild(ga);
  ga->call_google_analytics("velmora_Spa_View");

  scheduleOnce([this](float) { setTouchON(); }, 3.0f, "setTouchON");
  scheduleOnce([this](float) { setKeyPadON(); }, 2.0f, "setKeyPadON");

  runAction(
      Sequence::create(DelayTime::create(0.3f), SoundAction::create("IT'S TIME TO TAKE A SPA TREATMENT.mp3", 3.0f)));
  // The opening line goes through SoundAction, not gatedVoice, so the gate is closed by hand. Any
  // gatedVoice call in the next 3.2 s is dropped, not queued.
  vocalBusy = 1;
  scheduleOnce([this](float) { ResetVocal(); }, 3.2f, "ResetVocal");

  // Everything built below, decoded ahead on the cache's threads.
  TextureCache::instance().prefetch(buildPictures(girls::chosenGirlQuietly()));

  const Size screen = My_ScreenSize;
  backgroundSprite = Sprite::create(kBackground);
  backgroundSprite->setPosition(screen.width / 2, screen.height / 2);
  backgroundSprite->setScaleX(POSX());
  backgroundSprite->setScaleY(POSY());
  addChild(backgroundSprite, 0);

  settingPanel = SettingPanel::create();
  // The global gets the same pointer, null included; this class itself goes through the weak
  // settingPanel member.
  Setting = settingPanel;
  if (settingPanel) {
    settingPanel->setPositionY(0);
    addChild(settingPanel, 100);
  } else {
    log("Spa_View: the setting panel could not be created; playing without it");
  }

  CreateCharacter();
  Create_Panel_Tools();

  scheduleUpdate();
  scheduleScaleMyView();
  ScaleMyView_Init();
  return true;
}

void Spa_View::CreateCharacter() {
  const float px = POSX(), py = POSY();

  characterLayer = Layer::create();
  // Same z as the background but added after it, so the girl is drawn on top.
  addChild(characterLayer, 0);
  Node* c = characterLayer;

  const girls::Girl& girl = girls::chosenGirl("Spa");
  // Fills the member pointers that the rings below read (pimples, brow hairs, nose dots). They are
  // null until this has run, so the rings can't be built earlier.
  addFaceParts(spa::kFaceParts, girl);

  // Rings: the positions are copied once, here.
  auto ring = [&](Vec2 at) {
    Sprite* r = Sprite::create(kRing);
    r->setPosition(at);
    r->setScaleX(px);
    r->setScaleY(py);
    r->setVisible(false);
    c->addChild(r, 10);
    // The pulse starts while the ring is still hidden; showing a ring later takes no more than
    // setVisible(true).
    r->runAction(ringPulse());
    return r;
  };
  for (int k = 0; k < kPimples; ++k) removerRings[k] = ring(pimpleSprites[k]->getPosition());
  for (int k = 0; k < kPimples; ++k) budRings[k] = ring(pimpleSprites[k]->getPosition());
  // Hair 1 is the middle entry of the three. Its position already includes the brow offset from
  // addFaceParts, so the ring needs no correction.
  leftBrowRing = ring(leftBrowHairs[1]->getPosition());
  rightBrowRing = ring(rightBrowHairs[1]->getPosition());
  noseRing = ring(noseDotsSprite->getPosition());
  // These two use fixed design points, mirrored about the centre x of 384: 384 + 93 = 477 and 384
  // - 93 = 291.
  leftBlackheadRing = ring(designPoint(477, 563));
  rightBlackheadRing = ring(designPoint(291, 563));

  addFaceParts(spa::kOverlayParts, girl);

  // The reveal textures lie above the overlays (same z, added later) and below the z-6
  // sprites (eyes, head towel, drops).
  RenderTexture** textures[3] = {&foamTexture, &purpleMaskTexture, &yellowMaskTexture};
  // Each texture spans the whole 768 by 1024 design area and is centred on it. The pointer stays
  // null if creation fails, so users of these members must test it.
  for (RenderTexture** t : textures) {
    *t = RenderTexture::create(int(768 * px), int(1024 * py));
    if (!*t) {
      log("Spa_View: a reveal texture could not be created; that step shows its overlay directly");
      continue;
    }
    (*t)->setPosition(designPoint(384, 512));
    (*t)->clear(0, 0, 0, 0);
    (*t)->setVisible(false);  // shown while it holds a capture
    (*t)->getSprite()->setBlendFunc(BlendFunc{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA});
    c->addChild(*t, 5);
  }

  // The stamp of the reveal strokes; under the opaque background, never seen.
  eraserBrush = Sprite::create(kBrush);
  eraserBrush->setPosition(designPoint(-11502, -11556));
  eraserBrush->setScaleX(0.6f * px);
  eraserBrush->setScaleY(0.6f * py);
  // ZERO/ZERO ignores the brush's own colour and alpha: every pixel drawn by a stamp becomes fully
  // transparent, which is how a stroke removes part of a captured overlay.
  eraserBrush->setBlendFunc(BlendFunc{blend::ZERO, blend::ZERO});
  addChild(eraserBrush, -1);
}

std::string Spa_View::facePartPicture(const spa::FacePart& part, const girls::Girl& girl, std::size_t i) {
  char name[64];
  switch (part.number) {
    case spa::Number::None:
      // Here the picture is a plain name, passed through "%s" so that a percent sign in it stays
      // literal. In the other cases it is itself the format and must hold exactly one conversion
      // for the number given.
      std::snprintf(name, sizeof name, "%s", part.picture);
      break;
    case spa::Number::Girl:
      std::snprintf(name, sizeof name, part.picture, girl.number);
      break;
    case spa::Number::Ordinal:
      // Slots count from 0, picture numbers from 1: slot 0 loads picture 1.
      std::snprintf(name, sizeof name, part.picture, int(i) + 1);
      break;
    case spa::Number::GirlLips:
      std::snprintf(name, sizeof name, part.picture, girl.lips);
      break;
  }
  return name;
}

std::vector<std::string> Spa_View::buildPictures(const girls::Girl& girl) {
  // The order mirrors init(): background, setting panel, face parts, ring, overlays, brush, tool
  // panel, tools. A picture added to one of those steps belongs here at the same place.
  std::vector<std::string> out = {kBackground};
  const std::vector<std::string> panel = SettingPanel::pictures();
  out.insert(out.end(), panel.begin(), panel.end());
  auto parts = [&](std::span<const spa::FacePart> rows) {
    // Only the length of the slot span is read, not the sprite pointers, so this works before
    // CreateCharacter has filled them.
    for (const spa::FacePart& part : rows)
      for (std::size_t i = 0; i < part.slots(*this).size(); ++i) out.push_back(facePartPicture(part, girl, i));
  };
  parts(spa::kFaceParts);
  out.push_back(kRing);
  parts(spa::kOverlayParts);
  out.push_back(kBrush);
  for (const std::vector<std::string>& more : {panelPictures(), toolPictures()})
    out.insert(out.end(), more.begin(), more.end());
  return out;
}

void Spa_View::addFaceParts(std::span<const spa::FacePart> parts, const girls::Girl& girl) {
  for (const spa::FacePart& part : parts) {
    // The span refers to this object's own sprite members, so writing slots[i] below is what sets
    // fields such as faceDirtSprite.
    const std::span<Sprite*> slots = part.slots(*this);
    for (std::size_t i = 0; i < slots.size(); ++i) {
      // `places` gives one position per slot and must be at least as long as the span; without it
      // all slots share `at`.
      const Vec2 at = part.places ? part.places[i] : part.at;
      const std::string name = facePartPicture(part, girl, i);
      float sx = POSX(), sy = POSY();
      if (part.scale == spa::Scale::Squashed) sy = kSquash * POSY();
      if (part.scale == spa::Scale::Even) sx = sy = M();
      Sprite* s = addSprite(characterLayer, name, designPoint(at.x, at.y), part.z, Vec2(sx, sy));
      slots[i] = s;
      // The offsets are in pixels, unscaled.
      if (part.shift == spa::Shift::Eye) s->setPositionY(s->getPositionY() - kEyeOffset);
      // kBrowOffset is 19 + 11.875 = 30.875; the subtraction is done in double and rounded to
      // float once.
      if (part.shift == spa::Shift::Brow) s->setPositionY(float(double(s->getPositionY()) - kBrowOffset));
      if (!part.visible) s->setVisible(false);
      // A negative opacity means "leave the sprite's default".
      if (part.opacity >= 0) s->setOpacity(uint8_t(part.opacity));
      // Comes after the shifts, because dropFall keeps the position it is given as the place to
      // return to.
      if (part.falls) s->runAction(dropFall(s->getPosition()));
    }
  }
}

// Null when that texture couldn't be created. `i` isn't range-checked.
RenderTexture* Spa_View::revealTexture(int i) const { return this->*spa::kReveals[i].texture; }

// Any index other than 0 or 1 yields the yellow flags. The foam array has 7 entries, the other two
// 14, so a loop bound must come from the step.
int* Spa_View::revealSpots(int i) { return i == 0 ? foamSpots : i == 1 ? purpleSpots : yellowSpots; }

// --- eyes ------------------------------------------------------------------------------------

void Spa_View::EyeBlink() {
  closedEyesSprite->setVisible(true);
  openEyesSprite->setVisible(false);
  // Both sprites swap back after the same 0.1 s, so a blink ends without further calls.
  openEyesSprite->runAction(Sequence::create(DelayTime::create(0.1f), Show::create()));
  closedEyesSprite->runAction(Sequence::create(DelayTime::create(0.1f), Hide::create()));
}

void Spa_View::closeEyes() {
  unschedule("EyeBlink");
  // A blink begun less than 0.1 s ago still has its Show and Hide pending; left running, they
  // would open the eyes again.
  openEyesSprite->stopAllActions();
  closedEyesSprite->stopAllActions();
  openEyesSprite->setVisible(false);
  closedEyesSprite->setVisible(true);
}

void Spa_View::restartBlinking(bool fractional) {
  EyeBlink();
  const uint32_t r = random32();
  // Chosen once per call, so the blinks stay evenly spaced until the next restart. Whole periods
  // are 3 to 6 s (r = 7 gives 3 + 3 = 6); fractional ones spread over the same span (r = 2^31
  // gives 4.5).
  const float period = fractional ? float(3.0 + 3.0 * double(r) / 4294967296.0) : float(3 + r % 4);
  schedule([this](float) { EyeBlink(); }, "EyeBlink", period);
}

// --- voice and sounds ------------------------------------------------------------------------

void Spa_View::ResetVocal() { vocalBusy = 0; }
void Spa_View::Sound_Manage() { soundBusy = 0; }
void Spa_View::setTouchON() { setTouchEnabled(true); }
void Spa_View::setKeyPadON() { setKeypadEnabled(true); }

void Spa_View::Tap_Sound() { AudioEngine::getInstance()->playEffect("Other button.mp3"); }

// Neither checks nor closes the vocal gate, so it can sound over a gated line.
void Spa_View::voice(const char* file) { AudioEngine::getInstance()->playEffect(file); }

void Spa_View::gatedVoice(const char* file) {
  if (vocalBusy != 0) return;
  AudioEngine::getInstance()->playEffect(file);
  vocalBusy = 1;
  // Drops any older reset under this key, so the gate stays closed for the full 2 s.
  unschedule("ResetVocal");
  scheduleOnce([this](float) { ResetVocal(); }, 2.0f, "ResetVocal");
}

void Spa_View::rubSound(const char* file) {
  if (soundBusy != 0) return;
  rubSoundId = AudioEngine::getInstance()->playEffect(file);
  soundBusy = 1;
  // A release may have left an earlier reset pending; this rub gets its full 0.8 s.
  unschedule("Sound_Manage");
  scheduleOnce([this](float) { Sound_Manage(); }, 0.8f, "Sound_Manage");
}

void Spa_View::loopSound(const char* file) {
  // Shares soundBusy with rubSound, so neither starts while the other holds it. No timer is set
  // here: the flag stays up until Sound_Manage or other code clears it.
  if (soundBusy != 0) return;
  loopSoundId = AudioEngine::getInstance()->playEffect(file, true);
  soundBusy = 1;
}

// Id 0 is "no sound started yet": nothing to stop.
void Spa_View::stopRubSound() {
  // Stops playback only; the id and soundBusy keep their values.
  if (rubSoundId) AudioEngine::getInstance()->stopEffect(rubSoundId);
}
void Spa_View::stopLoopSound() {
  if (loopSoundId) AudioEngine::getInstance()->stopEffect(loopSoundId);
}

void Spa_View::settingHide() {
  if (settingPanel) settingPanel->SettingHide();
}

void Spa_View::settingShow() {
  if (settingPanel) settingPanel->SettingShow();
}

void Spa_View::Sparkle_Sound(Point point) {
  ParticleSystemQuad* burst = ParticleSystemQuad::create("ToolCompleteParticle.plist");
  burst->setScale(M());
  burst->setPosition(point);
  addChild(burst, 10);
  AudioEngine::getInstance()->playEffect("PARTICLE 1.mp3");
}

// The burst is added to this layer but the position comes from characterLayer; the two agree while
// characterLayer stays unmoved and unscaled.
void Spa_View::sparkle() { Sparkle_Sound(faceDirtSprite->getPosition()); }

// --- small panel helpers ---------------------------------------------------------------------

void Spa_View::setDropsVisible(bool on) {
  for (Sprite* d : waterDrops) d->setVisible(on);
}

// Slots outside the panel (none held) are ignored.
void Spa_View::setIconOpacity(int slot, uint8_t opacity) {
  if (slot >= 0 && size_t(slot) < panelIcons.size() && panelIcons[slot]) panelIcons[slot]->setOpacity(opacity);
}

void Spa_View::showIcon(int slot) {
  if (slot >= 0 && size_t(slot) < panelIcons.size() && panelIcons[slot]) panelIcons[slot]->setVisible(true);
}

void Spa_View::showApplier(int slot) {
  if (slot >= 0 && size_t(slot) < panelApplierIcons.size() && panelApplierIcons[slot])
    panelApplierIcons[slot]->setVisible(true);
}

// --- back key --------------------------------------------------------------------------------

void Spa_View::keyBackClicked() {
  // Switched off first, so a second press can't ask for the level selection again.
  setKeypadEnabled(false);
  // Also ends a looping effect, which wouldn't stop by itself.
  AudioEngine::getInstance()->stopAllEffects();
  flow::toLevelSelection();
}
