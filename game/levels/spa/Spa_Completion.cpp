// The Spa's per-frame update: it drops the unfinished work of every page that is not on show,
// so each cleansing cycle (pages 1, 2, 4) and the cucumber mask (page 5) must be done within
// one visit of its page, and it plays the celebration once all seventeen steps are done.

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/random.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/app/Controls.h"
#include "game/app/SoundAction.h"
#include "game/app/globals.h"
#include "game/levels/spa/SpaTables.h"
#include "game/levels/spa/Spa_View.h"
#include "game/panel/SettingPanel.h"

using namespace vexel;

void Spa_View::update(float) {
  dropUnfinishedWork();
  bool all = true;
  for (int done : stepDone) all = all && done == 1;
  if (all && levelComplete == 0) celebrate();
}

// Idempotent: runs every frame while a page is away. Finished steps, cleared dirt and removed
// pimples, hairs, dots and blackheads stay as they are.
void Spa_View::dropUnfinishedWork() {
  for (const spa::RevealStep& r : spa::kReveals) {
    if (r.page == panelPage) continue;
    const int i = r.index;
    (this->*r.overlay)->setOpacity(0);
    if (revealDirty[i]) clearReveal(i);
    maskApplied[i] = 0;
    if (maskOnFace[i] == 1) restartBlinking(true);  // the rubbing had closed the eyes
    maskOnFace[i] = 0;
    maskInProgress[i] = 0;
    spotCount[i] = 0;
    int* flags = revealSpots(i);
    for (int k = 0; k < r.spots; ++k) flags[k] = 0;
    setIconOpacity(r.towelSlot, kUnavailableOpacity);
  }
  if (panelPage != spa::kCucumbers.page) {
    cucumberA->setPosition(designPoint(1500000, 150000));
    cucumberB->setPosition(designPoint(1500000, 150000));
    for (int slot : spa::kCucumbers.sliceSlots) showApplier(slot);
    if (cucumbersPlaced > 0) restartBlinking(true);  // the slices were closing the eyes
    cucumberAEye = cucumberBEye = 0;
    leftEyeTaken = rightEyeTaken = 0;
    cucumbersPlaced = 0;
    setIconOpacity(spa::kCucumbers.towelSlot, kUnavailableOpacity);
  }
}

void Spa_View::celebrate() {
  levelComplete = 1;
  AudioEngine::getInstance()->playEffect("PARTICLE.mp3");
  ParticleSystemQuad* burst = ParticleSystemQuad::create("PhaseCompleteParticle.plist");
  burst->setScaleX(POSX());
  burst->setScaleY(POSY());
  burst->setPosition(My_ScreenSize.width / 2, My_ScreenSize.height);
  addChild(burst, 9990);
  if (settingPanel && settingPanel->nextItem)
    settingPanel->nextItem->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.2f, 0.9f * M()), ScaleTo::create(0.2f, M()))));
  if (random32() & 1u)
    runAction(
        Sequence::create(DelayTime::create(2.3f), SoundAction::create("I FEEL SO GOOD AFTER THE TREATMENT.mp3", 5.0f)));
  else
    runAction(Sequence::create(DelayTime::create(2.3f),
                               SoundAction::create("I AM SO GRATEFUL FOR THE WONDERFUL TREATMENT YOU GAVE.mp3", 7.0f)));
}
