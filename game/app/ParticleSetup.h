#pragma once
// The celebration layer. A screen adds one and asks it for bursts with ResetParticle(): a
// small tool burst ("ToolCompleteParticle.plist") at a point, or a phase burst
// ("PhaseCompleteParticle.plist" at the top centre, with "PARTICLE.mp3").
//
// A request made while an earlier one is pending keeps the first request's time and uses the
// latest kind and position (both are read when the timer fires). Every burst removes itself
// from the layer once its emission has ended and its last particle is gone, so a long session
// does not pile up finished systems.

#include "engine/base/geometry.h"
#include "game/app/SceneLayer.h"

class ParticleSetup : public SceneLayer<ParticleSetup> {
 public:
  static constexpr int kToolBurstZ = 10000;
  static constexpr int kPhaseBurstZ = 9990;

  ~ParticleSetup() override;
  bool init() override;
  void onTouchesBegan(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesMoved(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesEnded(const vexel::TouchList& touches, vexel::Event* event) override;

  // Requests a burst `delay` seconds from now (true = phase burst, whose position is fixed).
  void ResetParticle(bool phase, vexel::Point position, float delay);
  // Makes the pending burst.
  void ResetTimer();

  bool isPending() const;

 protected:
  friend class SceneLayer<ParticleSetup>;
  ParticleSetup() = default;

  bool phaseBurst = false;
  vexel::Point burstPosition;
};
