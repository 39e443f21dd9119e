// The Spa's tools in hand and its three touch handlers. A touch on a panel icon picks a tool
// up, the tool then follows the finger and does its work on every move (Spa_Reveal.cpp,
// Spa_Features.cpp), and lifting the finger puts it back on the panel. What each kind of tool
// does at those three moments is one row of kindRow(); the row's functions read the tool's own
// row of the tables (id, slot, held sprite, offsets), so a new tool of a known kind is a new
// table row only.
//
// One finger works at a time: the finger that picked a tool up is the one that moves it and
// puts it back. While a tool is held, other fingers pick nothing up and their moves and lifts
// are ignored, so a second tool can never be taken while the first one is left lying on the
// face with its icon hidden.

#include <iterator>

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/sprite.h"
#include "game/app/Controls.h"
#include "game/app/globals.h"
#include "game/levels/spa/SpaTables.h"
#include "game/levels/spa/Spa_View.h"

using namespace vexel;

namespace {

const Vec2 kParked(10000, 10000);
constexpr const char* kBrowFall = "Eye_Bro_Fall.plist";
constexpr const char* kPimpleBurst = "Pimple.plist";
constexpr const char* kShowerSpray = "shower_view1_particle.plist";
constexpr const char* kLaser = "Spa_View_Use_Frackle_Laser.png";
constexpr const char* kBeam = "Spa_View_Laser.png";
constexpr const char* kLaserDot = "Spa_View_Laser_Dot.png";
constexpr const char* kSlice = "Spa_View_Use_Cucumber.png";
constexpr const char* kPlacedStrip = "Spa_View_Nose_Sticker_1.png";
constexpr const char* kHitProbe = "Spa_View_Pimple.png";
const Vec2 kAway(150000, 150000);
constexpr float kShowerTopY = 830;  // showers follow the finger upwards only to this line

// The applier of a slot jumps once when its tool is picked up.
void jumpApplier(Sprite* applier) { applier->runAction(JumpBy::create(0.3f, Vec2(0, 0), 50 * POSY(), 1)); }

// The finger point `t` moved by a tool's offset `d` (design units).
Vec2 besideFinger(Vec2 t, Vec2 d) { return Vec2(t.x + POSX() * d.x, t.y + POSY() * d.y); }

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

std::vector<std::string> Spa_View::toolPictures() {
  std::vector<std::string> out;
  for (const spa::HandTool& t : spa::kHandTools) out.push_back(t.picture);
  out.push_back(ParticleSystemQuad::textureOf(kBrowFall));
  out.insert(out.end(), {kLaser, kBeam, kLaserDot, kSlice, kPlacedStrip});
  out.push_back(ParticleSystemQuad::textureOf(kPimpleBurst));
  out.push_back(ParticleSystemQuad::textureOf(kShowerSpray));
  out.push_back(kHitProbe);
  return out;
}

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
  browFall = keptParticles(this, kBrowFall, designPoint(-1502, 556), 1, 100);

  laserInHand = tool(kLaser);
  const Size ls = laserInHand->getContentSize();
  Sprite* beam = Sprite::create(kBeam);
  beam->setPosition(ls.width / 4 - 15, ls.height / 1.2f + 11);
  beam->setScale(0.15f);
  beam->setRotation(17);
  laserInHand->addChild(beam, -1);
  Sprite* dot = Sprite::create(kLaserDot);
  dot->setPosition(ls.width / 4 - 55, ls.height / 1.2f + 23);
  dot->setScale(0.8f);
  laserInHand->addChild(dot, -2);
  dot->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.2f, 0.95f), ScaleTo::create(0.2f, 0.8f))));

  for (Sprite** slice : {&cucumberA, &cucumberB}) {
    *slice = Sprite::create(kSlice);
    (*slice)->setScale(avg);
    (*slice)->setPosition(designPoint(-1502, 556));
    addChild(*slice, 14);
  }

  placedNoseStrip = Sprite::create(kPlacedStrip);
  placedNoseStrip->setScaleX(px);
  placedNoseStrip->setScaleY(py);
  placedNoseStrip->setPosition(designPoint(396, 555));
  placedNoseStrip->setVisible(false);
  characterLayer->addChild(placedNoseStrip, 7);

  pimpleBurst = keptParticles(this, kPimpleBurst, designPoint(-1502, 556), avg, 100);
  showerSpray = keptParticles(this, kShowerSpray, designPoint(150000, -11160), 1, 16);

  hitProbe = Sprite::create(kHitProbe);
  hitProbe->setScaleX(px);
  hitProbe->setScaleY(py);
  hitProbe->setPosition(designPoint(kParked.x, kParked.y));
  addChild(hitProbe, -1);
}

Sprite* Spa_View::heldSprite(int id) const {
  if (!tables().hasTool(id)) return nullptr;
  const spa::ToolSpec& t = tables().tool(id);
  if (!t.held) return heldCucumber == 2 ? cucumberB : cucumberA;
  return this->*t.held;
}

// --- one row per kind of tool ------------------------------------------------------------------

const Spa_View::KindRow& Spa_View::kindRow(spa::Kind kind) {
  using K = spa::Kind;
  // In the order of spa::Kind.
  static const KindRow rows[] = {
      {&Spa_View::revealPickUp, &Spa_View::revealMove, &Spa_View::revealRelease},
      {&Spa_View::showerPickUp, &Spa_View::showerMove, &Spa_View::showerRelease},
      {&Spa_View::towelPickUp, &Spa_View::towelMove, &Spa_View::towelRelease},
      {&Spa_View::pimpleRemoverPickUp, &Spa_View::pimpleRemoverMove, &Spa_View::pimpleRemoverRelease},
      {&Spa_View::budRemoverPickUp, &Spa_View::budRemoverMove, &Spa_View::budRemoverRelease},
      {&Spa_View::cucumberPickUp, &Spa_View::cucumberMove, &Spa_View::cucumberRelease},
      {&Spa_View::tweezerPickUp, &Spa_View::tweezerMove, &Spa_View::tweezerRelease},
      {&Spa_View::noseStripPickUp, &Spa_View::noseStripMove, &Spa_View::noseStripRelease},
      {&Spa_View::laserPickUp, &Spa_View::laserMove, &Spa_View::laserRelease},
  };
  static_assert(std::size(rows) == size_t(K::Laser) + 1, "one row per kind");
  return rows[size_t(kind)];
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
  for (const spa::PickupRow& row : tables().pickups)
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
      if (isUnavailable(icon)) return false;
      break;
    case spa::Gate::ApplierReady:
      if (!applier || !applier->isVisible() || applier->getNumberOfRunningActions() != 0) return false;
      break;
  }
  heldSlot = row.slot;
  (this->*kindRow(tables().tool(row.tool).kind).pickUp)(row);
  return true;
}

void Spa_View::revealPickUp(const spa::PickupRow& row) {
  const spa::RevealStep& r = spa::kReveals[tables().tool(row.tool).reveal];
  Tap_Sound();
  currentTool = row.tool;
  settingHide();
  jumpApplier(panelApplierIcons[row.slot]);
  (this->*r.overlay)->setOpacity(255);
  if (maskInProgress[r.index] == 0) startAfresh(r.index);
}

void Spa_View::showerPickUp(const spa::PickupRow& row) {
  const Vec2 t = touchPoint;
  settingHide();
  schedule([this](float) { SCheduleForShower(); }, "SCheduleForShower");
  Tap_Sound();
  panelIcons[row.slot]->setVisible(false);
  showerSpray->resetSystem();
  showerSpray->setPosition(Vec2(t.x - 40 * POSX(), t.y + 140 * POSY()));
  showerHead->setPosition(Vec2(t.x + 290 * POSX(), t.y - 500 * POSY()));
  gatedVoice("IT'S SHOWER TIME .mp3");
  loopSound("Shower.mp3");
  currentTool = row.tool;
}

void Spa_View::towelPickUp(const spa::PickupRow& row) {
  settingHide();
  currentTool = row.tool;
  towelInHand->setPosition(touchPoint);
  panelIcons[row.slot]->setVisible(false);
  Tap_Sound();
  gatedVoice("TIME TO WIPE THE FACE.mp3");
}

void Spa_View::pimpleRemoverPickUp(const spa::PickupRow& row) {
  const spa::ToolSpec& spec = tables().tool(row.tool);
  Tap_Sound();
  currentTool = row.tool;
  settingHide();
  (this->*spec.held)->setPosition(besideFinger(touchPoint, spec.heldAt));
  panelIcons[row.slot]->setVisible(false);
  if (!stepDone[row.tool - 1]) gatedVoice("REMOVE THE PIMPLES PLEASE .mp3");
  for (Sprite* r : removerRings) r->setVisible(true);
}

void Spa_View::budRemoverPickUp(const spa::PickupRow& row) {
  settingHide();
  currentTool = row.tool;
  jumpApplier(panelApplierIcons[row.slot]);
  Tap_Sound();
  for (int k = 0; k < kPimples; ++k)
    if (pimpleSprites[k]->getOpacity() == 80) budRings[k]->setVisible(true);
}

void Spa_View::cucumberPickUp(const spa::PickupRow& row) {
  const int which = row.cucumber;
  settingHide();
  closeEyes();
  Tap_Sound();
  currentTool = row.tool;
  heldCucumber = which;
  if (which == 1) {
    cucumberAWashed = false;
    if (cucumberBEye == 0) cucumberBWashed = false;
  } else {
    cucumberBWashed = false;
    if (cucumberAEye == 0) cucumberAWashed = false;
  }
}

void Spa_View::tweezerPickUp(const spa::PickupRow& row) {
  Tap_Sound();
  settingHide();
  panelIcons[row.slot]->setVisible(false);
  currentTool = row.tool;
  (this->*tables().tool(row.tool).held)->setPosition(touchPoint);
  if (!stepDone[row.tool - 1]) gatedVoice("TIME TO SHAVE THE EYE BROWS .mp3");
  leftBrowRing->setVisible(true);
  rightBrowRing->setVisible(true);
}

void Spa_View::noseStripPickUp(const spa::PickupRow& row) {
  const spa::ToolSpec& spec = tables().tool(row.tool);
  settingHide();
  panelIcons[row.slot]->setVisible(false);
  (this->*spec.held)->setPosition(besideFinger(touchPoint, spec.heldAt));
  currentTool = row.tool;
  noseRing->setVisible(true);
  Tap_Sound();
}

void Spa_View::laserPickUp(const spa::PickupRow& row) {
  settingHide();
  loopSound("laser.mp3");
  leftBlackheadRing->setVisible(true);
  rightBlackheadRing->setVisible(true);
  panelIcons[row.slot]->setVisible(false);
  (this->*tables().tool(row.tool).held)->setPosition(touchPoint);
  currentTool = row.tool;
  Tap_Sound();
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
  (this->*kindRow(tables().tool(currentTool).kind).move)();
}

void Spa_View::revealMove() { rub(spa::kReveals[tables().tool(currentTool).reveal]); }

void Spa_View::showerMove() {
  if (currentTool == spa::kCucumbers.showerTool) cucumberShowerMove();
}

// Places the held tool, the hit probe, the brush and the spray for this move.
void Spa_View::placeHeld() {
  const spa::ToolSpec& spec = tables().tool(currentTool);
  const Vec2 t = touchPoint;
  auto at = [&](Vec2 d) { return besideFinger(t, d); };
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
    const int sprayZ = currentTool == spa::kCucumbers.showerTool ? 25 : 19;
    if (showerSpray->getZOrder() != sprayZ) showerSpray->setZOrder(sprayZ);
    return;
  }

  held->setPosition(at(spec.heldAt));
  if (spec.probeScale > 0) {
    hitProbe->setPosition(at(spec.probeAt));
    hitProbe->setScale(spec.probeScale * M());
  }
  if (spec.hidesApplier && heldSlot >= 0 && panelApplierIcons[size_t(heldSlot)])
    panelApplierIcons[size_t(heldSlot)]->setVisible(false);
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
  heldSlot = -1;
  logTouchPoint();
}

void Spa_View::release() { (this->*kindRow(tables().tool(currentTool).kind).release)(); }

void Spa_View::revealRelease() {
  const spa::RevealStep& r = spa::kReveals[tables().tool(currentTool).reveal];
  showApplier(r.applierSlot);
  (this->*r.heldApplier)->setPosition(designPoint(kParked.x, kParked.y));
  restartBlinking();
}

void Spa_View::showerRelease() {
  const Vec2 t = touchPoint;
  const spa::ToolSpec& spec = tables().tool(currentTool);
  if (currentTool != spa::kCucumbers.showerTool) unschedule("SCheduleForShower");
  showIcon(spec.slot);
  showerHead->setPosition(Vec2(t.x - 44410 * POSX(), t.y - 410 * POSY()));
  eraserBrush->setPosition(designPoint(-5555555, -200000));
  if (currentTool != spa::kCucumbers.showerTool || cucumbersPlaced == 0) restartBlinking();
}

void Spa_View::towelRelease() {
  const spa::ToolSpec& spec = tables().tool(currentTool);
  towelInHand->setPosition(designPoint(kAway.x, kAway.y));
  showIcon(spec.slot);
  setIconOpacity(spec.slot, kUnavailableOpacity);
  restartBlinking();
  for (Sprite* d : waterDrops)
    if (d->isVisible()) {
      setIconOpacity(spec.slot, 255);
      break;
    }
}

void Spa_View::pimpleRemoverRelease() {
  const spa::ToolSpec& spec = tables().tool(currentTool);
  showIcon(spec.slot);
  (this->*spec.held)->setPosition(designPoint(kParked.x, kParked.y));
  for (Sprite* r : removerRings) r->setVisible(false);
}

void Spa_View::budRemoverRelease() {
  const spa::ToolSpec& spec = tables().tool(currentTool);
  showApplier(spec.slot);
  (this->*spec.held)->setPosition(designPoint(kParked.x, kParked.y));
  for (Sprite* r : budRings) r->setVisible(false);
}

void Spa_View::cucumberRelease() {
  Sprite* slice = heldCucumber == 2 ? cucumberB : cucumberA;
  const int eye = heldCucumber == 2 ? cucumberBEye : cucumberAEye;
  if (cucumbersPlaced == 0 && eye == 0) restartBlinking();
  slice->setPosition(designPoint(kAway.x, kAway.y));
  showApplier(heldSlot);
}

void Spa_View::tweezerRelease() {
  const spa::ToolSpec& spec = tables().tool(currentTool);
  (this->*spec.held)->setPosition(designPoint(kAway.x, kAway.y));
  showIcon(spec.slot);
  restartBlinking();
  leftBrowRing->setVisible(false);
  rightBrowRing->setVisible(false);
}

void Spa_View::noseStripRelease() {
  const spa::ToolSpec& spec = tables().tool(currentTool);
  showIcon(spec.slot);
  (this->*spec.held)->setPosition(designPoint(kParked.x, kParked.y));
  noseRing->setVisible(false);
}

void Spa_View::laserRelease() {
  const spa::ToolSpec& spec = tables().tool(currentTool);
  (this->*spec.held)->setPosition(designPoint(kParked.x, kParked.y));
  showIcon(spec.slot);
  leftBlackheadRing->setVisible(false);
  rightBlackheadRing->setVisible(false);
}
