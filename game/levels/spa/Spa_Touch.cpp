// The Spa's tools in hand and its three touch handlers. A touch on a panel icon picks a tool
// up, the tool then follows the finger and does its work on every move (Spa_Reveal.cpp,
// Spa_Features.cpp), and lifting the finger puts it back on the panel.
//
// One finger works at a time: the finger that picked a tool up is the one that moves it and
// puts it back. While a tool is held, other fingers pick nothing up and their moves and lifts
// are ignored, so a second tool can never be taken while the first one is left lying on the
// face with its icon hidden.

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/sprite.h"
#include "game/app/globals.h"
#include "game/levels/spa/SpaTables.h"
#include "game/levels/spa/Spa_View.h"

using namespace vexel;

namespace {

constexpr uint8_t kDisabled = 150;
const Vec2 kParked(10000, 10000);
const Vec2 kAway(150000, 150000);
constexpr float kShowerTopY = 830;  // showers follow the finger upwards only to this line

// The persistent particle systems of the level are reused (moved and restarted), so they must
// not leave the tree when one run of a finite definition ends.
ParticleSystemQuad* keptParticles(Node* parent, const char* file, Vec2 at, float scale, int z) {
  ParticleSystemQuad* p = ParticleSystemQuad::create(file);
  p->setAutoRemoveOnFinish(false);
  p->setScale(scale);
  p->setPosition(at);
  parent->addChild(p, z);
  return p;
}

}  // namespace

void Spa_View::Create_UseTools() {
  const float px = POSX(), py = POSY(), avg = M();
  auto tool = [&](const char* file, float rotation = 0) {
    Sprite* s = Sprite::create(file);
    s->setScaleX(px);
    s->setScaleY(py);
    s->setRotation(rotation);
    s->setPosition(designPoint(kParked.x, kParked.y));
    addChild(s, 0);
    return s;
  };
  for (const spa::HandTool& t : spa::kHandTools) this->*t.field = tool(t.picture, t.rotation);
  browFall = keptParticles(this, "Eye_Bro_Fall.plist", designPoint(-1502, 556), 1, 100);

  laserInHand = tool("Spa_View_Use_Frackle_Laser.png");
  const Size ls = laserInHand->getContentSize();
  Sprite* beam = Sprite::create("Spa_View_Laser.png");
  beam->setPosition(ls.width / 4 - 15, ls.height / 1.2f + 11);
  beam->setScale(0.15f);
  beam->setRotation(17);
  laserInHand->addChild(beam, -1);
  Sprite* dot = Sprite::create("Spa_View_Laser_Dot.png");
  dot->setPosition(ls.width / 4 - 55, ls.height / 1.2f + 23);
  dot->setScale(0.8f);
  laserInHand->addChild(dot, -2);
  dot->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.2f, 0.95f), ScaleTo::create(0.2f, 0.8f))));

  for (Sprite** slice : {&cucumberA, &cucumberB}) {
    *slice = Sprite::create("Spa_View_Use_Cucumber.png");
    (*slice)->setScale(avg);
    (*slice)->setPosition(designPoint(-1502, 556));
    addChild(*slice, 14);
  }

  placedNoseStrip = Sprite::create("Spa_View_Nose_Sticker_1.png");
  placedNoseStrip->setScaleX(px);
  placedNoseStrip->setScaleY(py);
  placedNoseStrip->setPosition(designPoint(396, 555));
  placedNoseStrip->setVisible(false);
  characterLayer->addChild(placedNoseStrip, 7);

  pimpleBurst = keptParticles(this, "Pimple.plist", designPoint(-1502, 556), avg, 100);
  showerSpray = keptParticles(this, "shower_view1_particle.plist", designPoint(150000, -11160), 1, 16);

  hitProbe = Sprite::create("Spa_View_Pimple.png");
  hitProbe->setScaleX(px);
  hitProbe->setScaleY(py);
  hitProbe->setPosition(designPoint(kParked.x, kParked.y));
  addChild(hitProbe, -1);
}

Sprite* Spa_View::heldSprite(int id) const {
  if (id < 1 || id > kSteps) return nullptr;
  const spa::ToolSpec& t = spa::tool(id);
  if (!t.held) return heldCucumber == 2 ? cucumberB : cucumberA;
  return this->*t.held;
}

// --- touch began -----------------------------------------------------------------------------

void Spa_View::onTouchesBegan(const TouchList& touches, Event*) {
  if (touches.empty()) return;
  // A second finger while a tool is held picks nothing up (see the top of this file).
  if (currentTool != 0) return;
  if (!updateTouchPoint(touches)) return;
  heldTouch = touches.front()->getID();
  showerSpray->setPosition(designPoint(150000, -16660));
  if (turnPage(nextArrow, +1)) return;
  if (turnPage(prevArrow, -1)) return;
  for (const spa::PickupRow& row : spa::kPickupRows)
    if (pickUp(row)) return;
}

bool Spa_View::pickUp(const spa::PickupRow& row) {
  if (row.page != panelPage) return false;
  Sprite* icon = panelIcons[row.slot];
  Sprite* applier = panelApplierIcons[row.slot];
  const bool inside = (row.icon && icon && icon->getBoundingBox().containsPoint(touchPoint)) ||
                      (row.applier && applier && applier->getBoundingBox().containsPoint(touchPoint));
  if (!inside) return false;
  switch (row.gate) {
    case spa::Gate::IconVisible:
      if (!icon->isVisible()) return false;
      break;
    case spa::Gate::IconEnabled:
      if (icon->getOpacity() == kDisabled) return false;
      break;
    case spa::Gate::ApplierReady:
      if (!applier || !applier->isVisible() || applier->getNumberOfRunningActions() != 0) return false;
      break;
  }

  const Vec2 t = touchPoint;
  auto at = [&](float dx, float dy) { return Vec2(t.x + POSX() * dx, t.y + POSY() * dy); };
  auto jump = [&] { applier->runAction(JumpBy::create(0.3f, Vec2(0, 0), 50 * POSY(), 1)); };
  const spa::ToolSpec& spec = spa::tool(row.tool);

  switch (spec.kind) {
    case spa::Kind::Reveal: {
      const spa::RevealStep& r = spa::kReveals[spec.reveal];
      Tap_Sound();
      currentTool = row.tool;
      settingHide();
      jump();
      (this->*r.overlay)->setOpacity(255);
      if (maskInProgress[r.index] == 0) startAfresh(r.index);
      break;
    }
    case spa::Kind::Shower:
      showerPickUp(row.tool, row.slot);
      break;
    case spa::Kind::Towel:
      towelPickUp(row.tool, row.slot);
      break;
    case spa::Kind::PimpleRemover:
      Tap_Sound();
      currentTool = 7;
      settingHide();
      pimpleRemoverInHand->setPosition(at(55, 100));
      icon->setVisible(false);
      if (!stepDone[6]) gatedVoice("REMOVE THE PIMPLES PLEASE .mp3");
      for (Sprite* r : removerRings) r->setVisible(true);
      break;
    case spa::Kind::BudRemover:
      settingHide();
      currentTool = 8;
      jump();
      Tap_Sound();
      for (int k = 0; k < kPimples; ++k)
        if (pimpleSprites[k]->getOpacity() == 80) budRings[k]->setVisible(true);
      break;
    case spa::Kind::Cucumber:
      cucumberPickUp(row.cucumber);
      break;
    case spa::Kind::Tweezer:
      Tap_Sound();
      settingHide();
      icon->setVisible(false);
      currentTool = 15;
      tweezerInHand->setPosition(t);
      if (!stepDone[14]) gatedVoice("TIME TO SHAVE THE EYE BROWS .mp3");
      leftBrowRing->setVisible(true);
      rightBrowRing->setVisible(true);
      break;
    case spa::Kind::NoseStrip:
      settingHide();
      icon->setVisible(false);
      noseStripInHand->setPosition(at(10, 50));
      currentTool = 16;
      noseRing->setVisible(true);
      Tap_Sound();
      break;
    case spa::Kind::Laser:
      settingHide();
      loopSound("laser.mp3");
      leftBlackheadRing->setVisible(true);
      rightBlackheadRing->setVisible(true);
      icon->setVisible(false);
      laserInHand->setPosition(t);
      currentTool = 17;
      Tap_Sound();
      break;
  }
  return true;
}

void Spa_View::showerPickUp(int id, int iconSlot) {
  const Vec2 t = touchPoint;
  settingHide();
  schedule([this](float) { SCheduleForShower(); }, "SCheduleForShower");
  Tap_Sound();
  panelIcons[iconSlot]->setVisible(false);
  showerSpray->resetSystem();
  showerSpray->setPosition(Vec2(t.x - 40 * POSX(), t.y + 140 * POSY()));
  showerHead->setPosition(Vec2(t.x + 290 * POSX(), t.y - 500 * POSY()));
  gatedVoice("IT'S SHOWER TIME .mp3");
  loopSound("Shower.mp3");
  currentTool = id;
}

void Spa_View::towelPickUp(int id, int iconSlot) {
  settingHide();
  currentTool = id;
  towelInHand->setPosition(touchPoint);
  panelIcons[iconSlot]->setVisible(false);
  Tap_Sound();
  gatedVoice("TIME TO WIPE THE FACE.mp3");
}

void Spa_View::cucumberPickUp(int which) {
  settingHide();
  closeEyes();
  Tap_Sound();
  currentTool = 12;
  heldCucumber = which;
  if (which == 1) {
    cucumberAWashed = false;
    if (cucumberBEye == 0) cucumberBWashed = false;
  } else {
    cucumberBWashed = false;
    if (cucumberAEye == 0) cucumberAWashed = false;
  }
}

// --- touch moved -----------------------------------------------------------------------------

const Touch* Spa_View::heldFinger(const TouchList& touches) const {
  for (const Touch* t : touches)
    if (t->getID() == heldTouch) return t;
  return nullptr;
}

void Spa_View::onTouchesMoved(const TouchList& touches, Event*) {
  if (touches.empty()) return;
  if (currentTool == 0) {
    updateTouchPoint(touches);
    return;
  }
  const Touch* finger = heldFinger(touches);
  if (!finger) return;
  const std::optional<Point> p = touchToNodeSpace(this, finger);
  if (!p) return;  // nowhere on the level: the tool stays where it was
  touchPoint = *p;
  placeHeld();
  switch (spa::tool(currentTool).kind) {
    case spa::Kind::Reveal:
      rub(spa::kReveals[spa::tool(currentTool).reveal]);
      break;
    case spa::Kind::Shower:
      if (currentTool == 13) cucumberShowerMove();
      break;
    case spa::Kind::Towel:
      towelMove();
      break;
    case spa::Kind::PimpleRemover:
      pimpleRemoverMove();
      break;
    case spa::Kind::BudRemover:
      budRemoverMove();
      break;
    case spa::Kind::Cucumber:
      cucumberMove();
      break;
    case spa::Kind::Tweezer:
      tweezerMove();
      break;
    case spa::Kind::NoseStrip:
      noseStripMove();
      break;
    case spa::Kind::Laser:
      laserMove();
      break;
  }
}

// Places the held tool, the hit probe, the brush and the spray for this move.
void Spa_View::placeHeld() {
  const spa::ToolSpec& spec = spa::tool(currentTool);
  const Vec2 t = touchPoint;
  auto at = [&](Vec2 d) { return Vec2(t.x + POSX() * d.x, t.y + POSY() * d.y); };
  Sprite* held = heldSprite(currentTool);
  if (held->getZOrder() != spec.heldZ) held->setZOrder(spec.heldZ);

  if (spec.kind == spa::Kind::Shower) {
    // Above the line only the horizontal parts follow the finger.
    const bool follow = t.y <= kShowerTopY * POSY();
    auto place = [&](Node* n, Vec2 d) {
      const Vec2 p = at(d);
      n->setPosition(follow ? p : Vec2(p.x, n->getPositionY()));
    };
    place(showerHead, spec.heldAt);
    place(hitProbe, spec.probeAt);
    hitProbe->setScale(spec.probeScale * M());
    place(showerSpray, Vec2(-40, 140));
    const int sprayZ = currentTool == 13 ? 25 : 19;
    if (showerSpray->getZOrder() != sprayZ) showerSpray->setZOrder(sprayZ);
    return;
  }

  held->setPosition(at(spec.heldAt));
  if (spec.probeScale > 0) {
    hitProbe->setPosition(at(spec.probeAt));
    hitProbe->setScale(spec.probeScale * M());
  }
  if (spec.hidesApplier) {
    const int slot = spec.kind == spa::Kind::Cucumber ? (heldCucumber == 2 ? 12 : 11) : spec.slot;
    if (panelApplierIcons[slot]) panelApplierIcons[slot]->setVisible(false);
  }
  if (spec.brushScale > 0) eraserBrush->setScale(spec.brushScale * M());
}

// --- touch ended -----------------------------------------------------------------------------

void Spa_View::onTouchesEnded(const TouchList& touches, Event*) {
  if (touches.empty()) return;
  const Touch* finger = heldFinger(touches);
  if (currentTool != 0 && !finger) return;  // another finger lifted; the held tool stays
  // The tool is put away wherever the finger lifts; a lift that lands nowhere on the level
  // puts it away at the last place it was moved to.
  touchPoint = touchToNodeSpace(this, finger ? finger : touches.front()).value_or(touchPoint);

  showerSpray->stopSystem();
  eraserBrush->setPosition(designPoint(-150000, -150000));
  brushPrevious = Point(0, 0);
  strokeOpen = false;
  hitProbe->setScale(M());
  hitProbe->setPosition(designPoint(kParked.x, kParked.y));
  soundBusy = 0;
  settingShow();
  stopRubSound();
  stopLoopSound();
  showerSpray->setPosition(designPoint(150000, -11160));

  if (currentTool != 0) release();
  currentTool = 0;
  heldTouch = -1;
  logTouchPoint();
}

void Spa_View::release() {
  const spa::ToolSpec& spec = spa::tool(currentTool);
  const Vec2 t = touchPoint;
  auto showerAway = [&] {
    showerHead->setPosition(Vec2(t.x - 44410 * POSX(), t.y - 410 * POSY()));
    eraserBrush->setPosition(designPoint(-5555555, -200000));
  };
  switch (spec.kind) {
    case spa::Kind::Reveal: {
      const spa::RevealStep& r = spa::kReveals[spec.reveal];
      showApplier(r.applierSlot);
      (this->*r.heldApplier)->setPosition(designPoint(kParked.x, kParked.y));
      restartBlinking();
      break;
    }
    case spa::Kind::Shower:
      if (currentTool == 13) {
        showIcon(12);
        showerAway();
        if (cucumbersPlaced == 0) restartBlinking();
      } else {
        unschedule("SCheduleForShower");
        showIcon(spec.slot);
        showerAway();
        restartBlinking();
      }
      break;
    case spa::Kind::Towel: {
      towelInHand->setPosition(designPoint(kAway.x, kAway.y));
      showIcon(spec.slot);
      setIconOpacity(spec.slot, kDisabled);
      restartBlinking();
      for (Sprite* d : waterDrops)
        if (d->isVisible()) {
          setIconOpacity(spec.slot, 255);
          break;
        }
      break;
    }
    case spa::Kind::PimpleRemover:
      showIcon(6);
      pimpleRemoverInHand->setPosition(designPoint(kParked.x, kParked.y));
      for (Sprite* r : removerRings) r->setVisible(false);
      break;
    case spa::Kind::BudRemover:
      showApplier(7);
      budRemoverInHand->setPosition(designPoint(kParked.x, kParked.y));
      for (Sprite* r : budRings) r->setVisible(false);
      break;
    case spa::Kind::Cucumber: {
      Sprite* slice = heldCucumber == 2 ? cucumberB : cucumberA;
      const int eye = heldCucumber == 2 ? cucumberBEye : cucumberAEye;
      if (cucumbersPlaced == 0 && eye == 0) restartBlinking();
      slice->setPosition(designPoint(kAway.x, kAway.y));
      showApplier(heldCucumber == 2 ? 12 : 11);
      break;
    }
    case spa::Kind::Tweezer:
      tweezerInHand->setPosition(designPoint(kAway.x, kAway.y));
      showIcon(14);
      restartBlinking();
      leftBrowRing->setVisible(false);
      rightBrowRing->setVisible(false);
      break;
    case spa::Kind::NoseStrip:
      showIcon(15);
      noseStripInHand->setPosition(designPoint(kParked.x, kParked.y));
      noseRing->setVisible(false);
      break;
    case spa::Kind::Laser:
      laserInHand->setPosition(designPoint(kParked.x, kParked.y));
      showIcon(16);
      leftBlackheadRing->setVisible(false);
      rightBlackheadRing->setVisible(false);
      break;
  }
}
