// Foam, face masks, showers and towels: the cleansing cycles of pages 1, 2 and 4.
//
// The applied layer (foam or mask overlay) shows up where the finger rubs, like a scratch
// card. Picking an applier up captures the face as it looks into the step's reveal texture,
// which lies above the overlay, so the overlay stays hidden. Every move stamps the eraser
// brush along the stroke into the texture with only the alpha channel writable and the brush
// blending {zero, zero}: the texture turns transparent there and the overlay shows through.
// The hit probe's spots decide when the layer is complete; the shower then fades the overlay
// away and clears a dirt layer; the towel wipes the drops the shower left.

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/director/director.h"
#include "engine/particles/particle_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/scene/sprite.h"
#include "game/app/Controls.h"
#include "game/app/globals.h"
#include "game/levels/spa/SpaTables.h"
#include "game/levels/spa/Spa_View.h"

using namespace vexel;

namespace {

bool overlaps(const Node* a, const Node* b) { return a->getBoundingBox().intersectsRect(b->getBoundingBox()); }

bool isRevealTool(int tool) { return tool == 1 || tool == 4 || tool == 9; }

}  // namespace

// --- capture and stamps ----------------------------------------------------------------------

void Spa_View::startAfresh(int i) {
  spotCount[i] = 0;
  int* flags = revealSpots(i);
  for (int k = 0; k < spa::kReveals[i].spots; ++k) flags[k] = 0;
  reset();
}

void Spa_View::reset() {
  if (!isRevealTool(currentTool)) return;
  const spa::RevealStep& r = *spa::revealOfTool(currentTool);
  RenderTexture* texture = this->*r.texture;
  Sprite* overlay = this->*r.overlay;
  if (!texture) return;

  texture->beginWithClear(0, 0, 0, 1);
  backgroundSprite->visit();
  overlay->setVisible(false);
  for (Sprite* d : waterDrops) d->setScale(0);  // their falling loop brings the scale back
  Node* const face[] = {
      eyeWhiteSprite,   eyeballSprite,    bodySprite,        lipsSprite,          clothSprite,         leftBrowHairs[0],
      leftBrowHairs[1], leftBrowHairs[2], rightBrowHairs[0], rightBrowHairs[1],   rightBrowHairs[2],   yellowDirtSprite,
      purpleDirtSprite, faceDirtSprite,   noseDotsSprite,    leftBlackheadSprite, rightBlackheadSprite};
  for (Node* n : face) n->visit();
  for (Sprite* p : pimpleSprites) p->visit();
  headTowelSprite->visit();
  texture->end();
  overlay->setVisible(true);
  markRevealDrawn(r.index);
}

void Spa_View::drawTexture() {
  if (!isRevealTool(currentTool)) return;
  // Only the alpha channel is written: the {zero, zero} brush makes the texture transparent
  // under it and leaves the colours as they are.
  Renderer* renderer = Director::getInstance()->getRenderer();
  if (renderer) renderer->setColorMask(ColorMask::alphaOnly());
  eraserBrush->visit();
  if (renderer) renderer->setColorMask(ColorMask{});
}

void Spa_View::clearReveal(int i) {
  if (RenderTexture* t = revealTexture(i)) {
    t->clear(0, 0, 0, 0);
    t->setVisible(false);  // a transparent full-screen texture need not be drawn
  }
  revealDirty[i] = false;
}

void Spa_View::markRevealDrawn(int i) {
  if (RenderTexture* t = revealTexture(i)) t->setVisible(true);
  revealDirty[i] = true;
}

// --- rubbing ---------------------------------------------------------------------------------

void Spa_View::rub(const spa::RevealStep& r) {
  const int i = r.index;
  if (!overlaps(hitProbe, this->*r.faceRegion)) return;

  maskOnFace[i] = 1;
  maskInProgress[i] = 1;
  setDropsVisible(false);
  setIconOpacity(r.towelSlot, kUnavailableOpacity);
  closeEyes();
  rubSound(r.rubSound);

  const Vec2 t = touchPoint;
  brushTarget = Point(t.x + POSX() * r.strokeAt.x, t.y + POSY() * r.strokeAt.y);
  RenderTexture* texture = this->*r.texture;
  if (!strokeOpen) {
    // The first stroke of a touch starts under the finger (brushPrevious is only the
    // released state (0, 0), not a place the finger has been): one stamp there.
    strokeOpen = true;
    brushPrevious = brushTarget;
    if (texture) {
      texture->begin();
      eraserBrush->setPosition(Vec2(brushTarget.x - 15 * POSX(), brushTarget.y));
      eraserBrush->setRotation(float(random31() % 360));
      drawTexture();
      texture->end();
      markRevealDrawn(i);
    }
  } else {
    const float d = brushPrevious.distance(brushTarget);
    if (d <= 1) return;
    if (texture) {
      texture->begin();
      const int stamps = int(d);
      for (int k = 0; k < stamps; ++k) {
        const Vec2 p = brushPrevious + (brushTarget - brushPrevious) * (float(k) / d);
        eraserBrush->setPosition(Vec2(p.x - 15 * POSX(), p.y));
        eraserBrush->setRotation(float(random31() % 360));
        drawTexture();
      }
      texture->end();
      markRevealDrawn(i);
    }
  }
  eraserBrush->setPosition(brushTarget);
  brushPrevious = brushTarget;

  int* flags = revealSpots(i);
  for (int k = 0; k < kPimples; ++k) {
    if (overlaps(hitProbe, pimpleSprites[k]) && flags[k] == 0 && hitProbe->getNumberOfRunningActions() == 0)
      markSpot(flags, k, i);
    else if (r.spots > kPimples && overlaps(hitProbe, waterDrops[k]) && flags[kPimples + k] == 0 &&
             hitProbe->getNumberOfRunningActions() == 0)
      markSpot(flags, kPimples + k, i);
  }
  if (spotCount[i] >= r.spots) completeReveal(r);
  log("Count  %d", spotCount[i]);
}

void Spa_View::markSpot(int* flags, int index, int step) {
  // The probe stays busy for 0.5 s: at most one spot every half second.
  hitProbe->runAction(DelayTime::create(0.5f));
  flags[index] = 1;
  spotCount[step] += 1;
}

void Spa_View::completeReveal(const spa::RevealStep& r) {
  const int i = r.index;
  settingShow();
  if (r.completionGated)
    gatedVoice(r.completionVoice);
  else
    voice(r.completionVoice);
  (this->*r.heldApplier)->setPosition(designPoint(10000, 10000));
  stopRubSound();
  showApplier(r.applierSlot);
  hitProbe->setPosition(designPoint(-1.5e7f, -1.5e7f));
  log("Check");
  currentTool = 0;
  const bool sparkleNow = (!r.sparkleOnlyFirstPerVisit || maskApplied[i] == 0) && stepDone[r.showerTool - 1] == 0;
  if (sparkleNow) sparkle();
  restartBlinking();
  maskApplied[i] = 1;
  stepDone[r.tool - 1] = 1;
  clearReveal(i);  // the whole overlay shows
  maskInProgress[i] = 0;
}

// --- shower ----------------------------------------------------------------------------------

void Spa_View::SCheduleForShower() {
  // Runs every frame from the first shower pick-up on (the page-5 shower leaves it running);
  // it acts only while a shower of pages 1, 2 or 4 is in hand.
  if (currentTool != 2 && currentTool != 5 && currentTool != 10) return;
  log("schedule");
  const spa::RevealStep& r = *spa::revealOfTool(currentTool);
  const int i = r.index;
  Sprite* overlay = this->*r.overlay;
  const bool overFace = overlaps(hitProbe, overlay);
  const bool overTowel = overlaps(hitProbe, headTowelSprite);
  if (!overFace && !overTowel) return;

  log("check");
  closeEyes();
  if (maskOnFace[i] == 0 && overTowel) {
    setDropsVisible(true);
    setIconOpacity(r.towelSlot, 255);
    dropsWiped = 0;
  }
  if (maskOnFace[i] != 1) return;

  if (overlay->getOpacity() > 1) overlay->setOpacity(uint8_t(overlay->getOpacity() - 1));
  if (overlay->getOpacity() != 1) return;

  // Washed.
  const Vec2 t = touchPoint;
  overlay->setOpacity(0);
  voice("COOL SHOWER.mp3");
  unschedule("SCheduleForShower");
  showIcon(r.showerSlot);
  showerHead->setPosition(Vec2(t.x - 44410 * POSX(), t.y - 410 * POSY()));
  showerSpray->setPosition(designPoint(150000, -11160));
  stopLoopSound();
  eraserBrush->setPosition(designPoint(-5555555, -200000));
  restartBlinking();
  currentTool = 0;

  int* flags = revealSpots(i);
  for (int k = 0; k < kPimples; ++k) flags[k] = 0;
  setDropsVisible(true);
  setIconOpacity(r.towelSlot, 255);
  dropsWiped = 0;
  maskOnFace[i] = 0;
  maskInProgress[i] = 0;
  spotCount[i] = 0;
  // A capture left from a partial rub would go on showing the face as it was captured (with
  // the dirt this wash may clear below); the next pick-up captures afresh anyway.
  clearReveal(i);
  settingShow();

  if (stepDone[r.tool - 1] && !stepDone[r.towelTool - 1] && maskApplied[i] == 1) {
    (this->*r.faceRegion)->setOpacity(0);
    if (!stepDone[r.showerTool - 1]) sparkle();
    stepDone[r.showerTool - 1] = 1;
  }
}

// --- towel -----------------------------------------------------------------------------------

void Spa_View::towelMove() {
  if (overlaps(towelInHand, faceDirtSprite)) {
    closeEyes();
    rubSound("towel RUB.mp3");
  } else {
    stopRubSound();
  }
  const int id = currentTool;
  const int slot = tables().tool(id).slot;
  for (Sprite* drop : waterDrops) {
    if (!overlaps(towelInHand, drop) || !drop->isVisible() || towelInHand->getNumberOfRunningActions() != 0) continue;
    towelInHand->runAction(DelayTime::create(0.5f));
    drop->setVisible(false);
    dropsWiped += 1;
    if (dropsWiped != kDrops) continue;

    settingShow();
    towelInHand->setPosition(designPoint(150000, 150000));
    showIcon(slot);
    setIconOpacity(slot, kUnavailableOpacity);
    restartBlinking();
    stopRubSound();
    currentTool = 0;
    if (id == spa::kCucumbers.towelTool) {
      voice("GOOD JOB .mp3");
      if (stepDone[spa::kCucumbers.showerTool - 1] && !stepDone[spa::kCucumbers.towelTool - 1]) {
        if (!towelSparkleShown[3]) {
          sparkle();
          towelSparkleShown[3] = 1;
        }
        stepDone[spa::kCucumbers.towelTool - 1] = 1;
      }
      dropsWiped = 0;
    } else {
      const spa::RevealStep& r = *spa::revealOfTool(id);
      voice(r.towelVoice);
      if (!stepDone[id - 1] && maskApplied[r.index] == 1) {
        if (!towelSparkleShown[r.index]) {
          sparkle();
          towelSparkleShown[r.index] = 1;
        }
        stepDone[id - 1] = 1;
      }
    }
  }
}
