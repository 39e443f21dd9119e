#include "game/app/ParticleSetup.h"

#include "engine/audio/audio_engine.h"
#include "engine/director/director.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/layer.h"
#include "game/app/globals.h"

namespace {
constexpr const char* kTimerKey = "ResetTimer";
}

ParticleSetup::~ParticleSetup() = default;

bool ParticleSetup::init() {
  if (!GameLayer::init()) return false;
  setTouchEnabled(true);
  return true;
}

void ParticleSetup::onTouchesBegan(const vexel::TouchList& touches, vexel::Event*) { updateTouchPoint(touches); }
void ParticleSetup::onTouchesMoved(const vexel::TouchList& touches, vexel::Event*) { updateTouchPoint(touches); }
void ParticleSetup::onTouchesEnded(const vexel::TouchList& touches, vexel::Event*) { updateTouchPoint(touches); }

void ParticleSetup::ResetParticle(bool phase, vexel::Point position, float delay) {
  phaseBurst = phase;
  burstPosition = position;
  // Scheduling a key that is pending keeps its original time: one burst, latest kind and place.
  scheduleOnce([this](float) { ResetTimer(); }, delay, kTimerKey);
}

bool ParticleSetup::isPending() const { return isScheduled(kTimerKey); }

void ParticleSetup::ResetTimer() {
  vexel::ParticleSystemQuad* burst = nullptr;
  if (!phaseBurst) {
    burst = vexel::ParticleSystemQuad::create("ToolCompleteParticle.plist");
    burst->setScaleX(POSX());
    burst->setScaleY(POSY());
    burst->setPosition(burstPosition);
    addChild(burst, kToolBurstZ);
  } else {
    vexel::AudioEngine::getInstance()->playEffect("PARTICLE.mp3", false);
    burst = vexel::ParticleSystemQuad::create("PhaseCompleteParticle.plist");
    burst->setScaleX(POSX());
    burst->setScaleY(POSY());
    const vexel::Size design = vexel::Director::getInstance()->getWinSize();
    burst->setPosition(vexel::Vec2(design.width / 2, design.height));
    addChild(burst, kPhaseBurstZ);
  }
  // A finished burst leaves the layer by itself, so a long session does not pile them up.
  burst->setAutoRemoveOnFinish(true);
  burst->resetSystem();
  // A missing or empty definition gives a system that never emits and so never finishes:
  // drop it at once instead of keeping it for the rest of the screen.
  if (!burst->isActive()) removeChild(burst, true);
}
