#pragma once
// Particle systems defined by property-list files (one dictionary of emitter keys).
//
// Keys ParticleDef::fromDictionary reads (others are ignored): maxParticles, duration (-1 =
// for ever), emitterType (0 gravity, 1 radial), angle, angleVariance, speed, speedVariance,
// gravityx, gravityy, radialAcceleration, radialAccelVariance, tangentialAcceleration,
// tangentialAccelVariance, sourcePositionVariancex/y, particleLifespan,
// particleLifespanVariance, startParticleSize, startParticleSizeVariance, finishParticleSize
// (-1 = keep the start size), finishParticleSizeVariance, rotationStart, rotationStartVariance,
// rotationEnd, rotationEndVariance, startColor{Red,Green,Blue,Alpha}, startColorVariance{...},
// finishColor{...}, finishColorVariance{...}, blendFuncSource, blendFuncDestination,
// maxRadius, maxRadiusVariance, minRadius, minRadiusVariance, rotatePerSecond,
// rotatePerSecondVariance, textureFileName (a picture in the asset folder; embedded texture
// data is not read). Emission rate = maxParticles / particleLifespan.
//
// Clamping, each with a warning naming file and key: maxParticles to 0..2000, the emission rate
// to 10,000 a second, lifespans and sizes to >= 0, colours to 0..1, a negative duration other
// than -1 to -1, non-numbers and infinities to the key's default, blend factors that are not GL
// blend factors to (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), which is drawn as (ONE,
// ONE_MINUS_SRC_ALPHA) because pictures are premultiplied. A missing texture draws a built-in
// soft dot; a missing file gives `missing "F"` and an empty, inactive system (never null).
// Random values come from the system's own generator seeded from random32() and mapped to
// floats by the engine itself (engine/base/random.h), so a seed repeats a run on any C++
// library. A finite system that has stopped and has no particles left removes itself from its
// parent unless setAutoRemoveOnFinish(false) (default on).
//
// A ParticleDef is the plain definition, filled from a file (out-of-range values are clamped
// and logged) or by code. ParticleSystemQuad runs one: it emits maxParticles / lifespan
// particles a second while active, moves them in gravity mode (speed, gravity, radial and
// tangential acceleration) or radial mode (a radius shrinking or growing while the particle
// turns), fades colour, size and spin from start to finish values, and draws every particle
// as one quad of its texture in a single batch. Time is the director's frame step (the node
// updates every frame while it is in the running scene) and every random choice comes from
// the system's own generator, seeded from the game's random source, so a seeded run repeats.
// Particles once emitted stay where they were emitted when the system moves (free movement).
//
//   auto* burst = ParticleSystemQuad::create("sparkle.plist");
//   burst->setPosition(384, 512);
//   layer->addChild(burst, 10000);   // a finite system removes itself when done (auto-remove on)

#include <random>
#include <string>
#include <vector>

#include "engine/plist/plist.h"
#include "engine/scene/node.h"
#include "engine/texture/texture.h"

namespace vexel {

struct ParticleDef {
  static constexpr int kMaxParticlesCap = 2000;
  static constexpr float kMaxEmissionRate = 10000;  // particles a second

  int maxParticles = 0;
  float duration = -1;                  // seconds; -1 = emits for ever
  int emitterType = 0;                  // 0 gravity, 1 radial
  float angle = 90, angleVariance = 0;  // degrees, counter-clockwise from +x
  float particleLifespan = 1, particleLifespanVariance = 0;
  float startParticleSize = 16, startParticleSizeVariance = 0;
  float finishParticleSize = -1, finishParticleSizeVariance = 0;  // -1 = keep the start size
  float rotationStart = 0, rotationStartVariance = 0;             // degrees, clockwise
  float rotationEnd = 0, rotationEndVariance = 0;
  Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
  Color4F finishColor{1, 1, 1, 0}, finishColorVariance{0, 0, 0, 0};
  Vec2 sourcePositionVariance;
  BlendFunc blend{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA};
  std::string textureFileName;
  // gravity mode
  Vec2 gravity;
  float speed = 0, speedVariance = 0;
  float radialAcceleration = 0, radialAccelVariance = 0;
  float tangentialAcceleration = 0, tangentialAccelVariance = 0;
  // radial mode
  float maxRadius = 0, maxRadiusVariance = 0;
  float minRadius = 0, minRadiusVariance = 0;
  float rotatePerSecond = 0, rotatePerSecondVariance = 0;

  float emissionRate() const;
  // Fills a definition from a plist root dictionary. Absurd values (negative counts, rates
  // beyond the cap, non-numbers) are clamped; each clamp adds a message to *problems.
  static ParticleDef fromDictionary(const ValueMap& dict, std::vector<std::string>* problems = nullptr);
};

class ParticleSystemQuad : public Node {
 public:
  // Never null: a missing file gives a `missing` event, a broken one a warning, and both an
  // empty inactive system.
  static ParticleSystemQuad* create(const std::string& plistFile);
  // The picture a system made by create(plistFile) loads (its textureFileName), without making
  // one and without a word: "" when the file is missing, does not read or names none. For
  // screens that prefetch their pictures.
  static std::string textureOf(const std::string& plistFile);
  static ParticleSystemQuad* createWithDef(const ParticleDef& def);

  void resetSystem();
  void stopSystem();
  bool isActive() const { return active_; }
  // A system whose duration ends removes itself from its parent once its last particle died.
  void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
  bool isAutoRemoveOnFinish() const { return autoRemove_; }
  unsigned getParticleCount() const { return unsigned(particles_.size()); }
  const ParticleDef& getDef() const { return def_; }
  void setDuration(float d) { def_.duration = d; }
  Texture2D* getTexture() const { return texture_.get(); }
  void setTexture(Texture2D* texture);
  void setBlendFunc(const BlendFunc& b) { def_.blend = b; }

  void onEnter() override;
  void update(float dt) override;
  void draw(Renderer* renderer, const AffineTransform& world, uint8_t displayedOpacity) override;

 protected:
  ParticleSystemQuad() = default;
  bool initWithDef(const ParticleDef& def);

 private:
  struct Particle {
    Vec2 pos, startPos;
    Color4F color, deltaColor;
    float size, deltaSize;
    float rotation, deltaRotation;
    float timeToLive;
    // gravity mode
    Vec2 dir;
    float radialAccel, tangentialAccel;
    // radial mode
    float angle, degreesPerSecond, radius, deltaRadius;
  };
  // Uniform in [-1, 1) from the system's own generator (seeded from random32() at creation),
  // mapped by signedUnitFloat() so that every standard library gives the same particles.
  float random11();
  void emitOne();

  ParticleDef def_;
  RefPtr<Texture2D> texture_;
  std::vector<Particle> particles_;
  std::mt19937 rng_;
  bool active_ = false;
  bool autoRemove_ = true;
  bool removing_ = false;
  float elapsed_ = 0;
  float emitCounter_ = 0;
  std::vector<Quad> quads_;
};

}  // namespace vexel
