// The tools that act on single features of the face: the pimple and bud removers (page 3),
// the cucumber slices with their shower and towel (page 5), and the tweezer, nose strip and
// freckle laser (page 6). Each runs on every move, after the held tool and the probe have been
// placed.

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/animation.h"
#include "engine/scene/sprite.h"
#include "game/app/Controls.h"
#include "game/app/globals.h"
#include "game/levels/spa/SpaTables.h"
#include "game/levels/spa/Spa_View.h"

using namespace vexel;

namespace {

// Compares boxes only. Hidden or fully transparent sprites still overlap, so callers test
// visibility or opacity themselves.
bool overlaps(const Node* a, const Node* b) { return a->getBoundingBox().intersectsRect(b->getBoundingBox()); }
// Running actions double as timers in this file: a bare DelayTime on a sprite keeps it from being
// idle and so blocks whatever asks for this.
bool idle(const Node* n) { return n->getNumberOfRunningActions() == 0; }

// Pimple states by opacity.
constexpr uint8_t kSqueezed = 80;
// A pimple goes from 255 to 80 under the remover and from 80 to 0 under the bud remover. The
// opacity is the only record of its state here, so fading a pimple for looks would upset both
// tools.
constexpr uint8_t kGone = 0;

}  // namespace

// --- page 3 ----------------------------------------------------------------------------------

void Spa_View::pimpleRemoverMove() {
  const int id = currentTool;
  for (int k = 0; k < kPimples; ++k) {
    Sprite* p = pimpleSprites[k];
    // Skipping treated pimples makes each one count once, although this runs on every move while
    // the probe rests on it.
    if (!overlaps(hitProbe, p) || p->getOpacity() == kSqueezed || p->getOpacity() == kGone) continue;
    pimpleBurst->setPosition(p->getPosition());
    pimpleBurst->resetSystem();
    p->setOpacity(kSqueezed);
    removerRings[k]->setPosition(designPoint(1500000, 150000));
    voice("pimple remove.mp3");
    pimplesSqueezed += 1;
    // Reached right after the last increase, so the step ends once. The loop may go on, but by
    // then the remaining pimples are all squeezed and are skipped.
    if (pimplesSqueezed == kPimples) {
      settingShow();
      voice("O NO MORE PIMPLES .mp3");
      stepDone[id - 1] = 1;
      sparkle();
      currentTool = 0;
      heldSprite(id)->setPosition(designPoint(150000, 150000));
      showIcon(tables().tool(id).slot);
    }
  }
}

void Spa_View::budRemoverMove() {
  const int id = currentTool;
  for (int k = 0; k < kPimples; ++k) {
    Sprite* p = pimpleSprites[k];
    // Takes squeezed pimples alone, but does not wait for all seven: one squeezed pimple can be
    // cleared while others are untouched.
    if (!overlaps(hitProbe, p) || p->getOpacity() != kSqueezed) continue;
    p->setOpacity(kGone);
    budRings[k]->setPosition(designPoint(1500000, 150000));
    voice("pimple bud remove.mp3");
    budsRemoved += 1;
    if (budsRemoved == kPimples) {
      settingShow();
      voice("GOOD JOB .mp3");
      stepDone[id - 1] = 1;
      sparkle();
      currentTool = 0;
      heldSprite(id)->setPosition(designPoint(150000, 150000));
      showApplier(tables().tool(id).slot);
    }
  }
}

// --- page 5 ----------------------------------------------------------------------------------

void Spa_View::cucumberMove() {
  Sprite* slice = heldCucumber == 2 ? cucumberB : cucumberA;
  const Rect box = slice->getBoundingBox();
  // The slice snaps into place during the move, without waiting for the release, as soon as its
  // box covers a free eye's centre. A taken left eye is passed over, so the right one is still
  // tried.
  if (box.containsPoint(designPoint(spa::kLeftEyePoint.x, spa::kLeftEyePoint.y)) && leftEyeTaken == 0)
    placeCucumber(heldCucumber, 1);
  else if (box.containsPoint(designPoint(spa::kRightEyePoint.x, spa::kRightEyePoint.y)) && rightEyeTaken == 0)
    placeCucumber(heldCucumber, 2);
}

void Spa_View::placeCucumber(int which, int eye) {
  Sprite* slice = which == 2 ? cucumberB : cucumberA;
  (which == 2 ? cucumberBEye : cucumberAEye) = eye;
  (eye == 1 ? leftEyeTaken : rightEyeTaken) = 1;
  // A new slice undoes the wet state: drops are hidden here and the towel is dimmed below, until
  // the shower has been used again.
  setDropsVisible(false);
  currentTool = 0;
  cucumbersPlaced += 1;
  const Vec2 point = eye == 1 ? spa::kLeftEyePoint : spa::kRightEyePoint;
  slice->setPosition(designPoint(point.x, point.y));
  voice("Cucumber put.mp3");
  setIconOpacity(spa::kCucumbers.towelSlot, kUnavailableOpacity);
  if (cucumbersPlaced == 2) {
    settingShow();
    gatedVoice("AHA NATURAL EYE MASK.mp3");
    // Slices can be washed off and laid again, so the step and its sparkle are kept to the first
    // time. The extra voice needs slice B to be the second one laid, and on the right eye.
    if (!stepDone[spa::kCucumbers.tool - 1]) {
      sparkle();
      stepDone[spa::kCucumbers.tool - 1] = 1;
      if (which == 2 && eye == 2) voice("VERY NATURAL .mp3");
    }
  }
}

// With both eyes free the shower merely wets the face: drops under the shower head appear and the
// towel becomes available. With a slice on, at most one slice is washed per move, A before B.
void Spa_View::cucumberShowerMove() {
  if (leftEyeTaken == 0 && rightEyeTaken == 0) {
    for (Sprite* d : waterDrops)
      if (overlaps(d, showerHead)) d->setVisible(true);
    setIconOpacity(spa::kCucumbers.towelSlot, 255);
  }
  if (!washCucumber(1)) washCucumber(2);
}

// Washes slice `which` (1 = A, 2 = B) off its eye when the probe sprays the eye region.
bool Spa_View::washCucumber(int which) {
  Sprite* self = which == 1 ? cucumberA : cucumberB;
  Sprite* other = which == 1 ? cucumberB : cucumberA;
  // A reference, so that setting it to 0 further down clears the member of the slice being washed.
  int& eye = which == 1 ? cucumberAEye : cucumberBEye;
  const Rect region(spa::kEyeRegion.origin.x * POSX(), spa::kEyeRegion.origin.y * POSY(),
                    spa::kEyeRegion.size.width * POSX(), spa::kEyeRegion.size.height * POSY());
  // The idle tests keep a slice that is sliding or waiting out its delay from being washed, and
  // eye == 0 means the slice is not on the face.
  if (!hitProbe->getBoundingBox().intersectsRect(region) || !idle(self) || !idle(hitProbe) || eye == 0) return false;

  other->runAction(DelayTime::create(2.0f));  // the other slice stays for 2 s
  self->setZOrder(6);
  self->runAction(Sequence::create(MoveTo::create(0.5f, Vec2(self->getPositionX(), 0)),
                                   MoveTo::create(0, designPoint(15000, 15000))));
  // The delay matches the 0.5 s slide, so the slice shows up in the panel when the one on the face
  // has gone.
  if (Sprite* applier = panelApplierIcons[spa::kCucumbers.sliceSlots[which - 1]])
    applier->runAction(Sequence::create(DelayTime::create(0.5f), Show::create()));
  nextArrow->runAction(DelayTime::create(1.0f));  // no page turn while the slice slides off
  prevArrow->runAction(DelayTime::create(1.0f));
  voice("Cucumber pick out.mp3");
  (eye == 1 ? leftEyeTaken : rightEyeTaken) = 0;
  // Must come after the line that frees the eye, which still needs the old value to tell left from
  // right.
  eye = 0;
  cucumbersPlaced -= 1;
  (which == 1 ? cucumberAWashed : cucumberBWashed) = true;
  // With both slices on, washing A reaches neither call; washing B later frees the second eye and
  // runs both. A single slice laid and washed ends the spraying without completing the step. The
  // washed flags are not cleared here, so washing the slices in separate rounds counts as well.
  if (leftEyeTaken == 0 && rightEyeTaken == 0) endOfSpraying();
  if (cucumberAWashed && cucumberBWashed) step13Complete();
  return true;
}

void Spa_View::endOfSpraying() {
  const Vec2 t = touchPoint;
  restartBlinking(true);
  showIcon(spa::kCucumbers.showerSlot);
  settingShow();
  showerHead->setPosition(Vec2(t.x - 44410 * POSX(), t.y - 410 * POSY()));
  showerSpray->setPosition(designPoint(150000, -11160));
  hitProbe->setPosition(designPoint(5555555, 200));
  stopLoopSound();
  // Takes the shower out of hand, so that the next move does not bring back the sprites just sent
  // off screen.
  currentTool = 0;
  setDropsVisible(true);
  setIconOpacity(spa::kCucumbers.towelSlot, 255);
  dropsWiped = 0;
}

void Spa_View::step13Complete() {
  const Vec2 t = touchPoint;
  showIcon(spa::kCucumbers.showerSlot);
  showerHead->setPosition(Vec2(t.x - 44410 * POSX(), t.y - 410 * POSY()));
  showerSpray->setPosition(designPoint(150000, -11160));
  hitProbe->setPosition(designPoint(5555555, 200));
  stopLoopSound();
  settingShow();
  currentTool = 0;
  // Must be read before the next line sets it: a repeated wash gets the voice but no second
  // sparkle.
  if (!stepDone[spa::kCucumbers.showerTool - 1]) sparkle();
  stepDone[spa::kCucumbers.showerTool - 1] = 1;
  voice("GOOD JOB .mp3");
  setDropsVisible(true);
  setIconOpacity(spa::kCucumbers.towelSlot, 255);
  dropsWiped = 0;
  restartBlinking(true);
}

// --- page 6 ----------------------------------------------------------------------------------

void Spa_View::tweezerMove() {
  const int id = currentTool;
  for (int k = 0; k < 3; ++k) {
    // The right hair is tried when the left one of the same index was not plucked. A pluck leaves
    // the probe busy, so further tries in this sweep fail and the count rises by at most one per
    // call.
    if (!pluck(leftBrowHairs[k], true)) pluck(rightBrowHairs[k], false);
    if (hairsPlucked == 6) {
      settingShow();
      currentTool = 0;
      restartBlinking();
      showIcon(tables().tool(id).slot);
      heldSprite(id)->setPosition(designPoint(150000, 15000));
      stepDone[id - 1] = 1;
      sparkle();
      voice("OH NO MORE UNWANTED HAIR .mp3");
      // The step ends once: the remaining hairs of this sweep are not looked at again.
      return;
    }
  }
}

bool Spa_View::pluck(Sprite* hair, bool left) {
  // A hidden hair has been plucked already, so visibility is what keeps it from counting twice.
  if (!overlaps(hitProbe, hair) || !hair->isVisible() || !idle(hitProbe)) return false;
  log(left ? "LEFT" : "Right");
  (left ? leftBrowRing : rightBrowRing)->setPosition(designPoint(10000, 10000));
  hitProbe->runAction(DelayTime::create(0.6f));  // at most one hair per 0.6 s
  closeEyes();
  hair->setVisible(false);
  browFall->setPosition(hair->getPosition());
  // The timed move of an earlier pluck may still be pending: a left hair waits 0.8 s, but the next
  // pluck can come after 0.6 s. Left running, it would carry browFall away too early.
  browFall->stopAllActions();
  browFall->runAction(
      Sequence::create(DelayTime::create(left ? 0.8f : 0.5f), MoveTo::create(0, designPoint(150000, 500000))));
  hairsPlucked += 1;

  Animation* snap = Animation::create({"Spa_View_Use_Close_Tweezer.png", "Spa_View_Use_Open_Tweezer.png"}, 0.1f);
  tweezerInHand->stopAllActions();
  tweezerInHand->runAction(Repeat::create(Animate::create(snap), 3));
  voice("eyebrow hair pick.mp3");
  return true;
}

void Spa_View::noseStripMove() {
  const int id = currentTool;
  // The strip has no probe; its own box must cover the nose point. The visible dots are the
  // once-only guard, as they are hidden on success.
  if (!noseStripInHand->getBoundingBox().containsPoint(designPoint(spa::kNosePoint.x, spa::kNosePoint.y)) ||
      !noseDotsSprite->isVisible())
    return;
  noseRing->setPosition(designPoint(10000, 10000));
  voice("tape apply.mp3");
  placedNoseStrip->setVisible(true);
  noseDotsSprite->setVisible(false);
  Sparkle_Sound(placedNoseStrip->getPosition());
  stepDone[id - 1] = 1;
  placedNoseStrip->runAction(Sequence::create(
      DelayTime::create(3.0f), MoveTo::create(1.0f, Vec2(placedNoseStrip->getPositionX(), -100 * POSY()))));
  heldSprite(id)->setPosition(designPoint(10000, 10000));
  showIcon(tables().tool(id).slot);
  currentTool = 0;
  settingShow();
}

void Spa_View::laserMove() {
  struct Patch {
    Sprite* patch;
    Sprite* ring;
  };
  for (const Patch& p :
       {Patch{leftBlackheadSprite, leftBlackheadRing}, Patch{rightBlackheadSprite, rightBlackheadRing}}) {
    if (!overlaps(hitProbe, p.patch)) continue;
    p.ring->setPosition(designPoint(10000, 10000));
    // Each move over a patch takes one off, so 255 reaches 1 after 254 moves. Stopping at 1 lets a
    // finished patch wait for the other one and keeps the 8-bit value from wrapping below 0.
    if (p.patch->getOpacity() > 1) p.patch->setOpacity(uint8_t(p.patch->getOpacity() - 1));
  }
  if (leftBlackheadSprite->getOpacity() != 1 || rightBlackheadSprite->getOpacity() != 1) return;
  voice("OH NO NO MORE BLACK HEADS.mp3");
  // Going from 1 to 0 also makes the test above fail on later moves, so the step does not end a
  // second time.
  leftBlackheadSprite->setOpacity(0);
  rightBlackheadSprite->setOpacity(0);
  // Copied before currentTool is cleared, since the sprite, the slot and the step are all looked
  // up by it.
  const int id = currentTool;
  currentTool = 0;
  heldSprite(id)->setPosition(designPoint(10000, 10000));
  showIcon(tables().tool(id).slot);
  sparkle();
  stepDone[id - 1] = 1;
  settingShow();
}
