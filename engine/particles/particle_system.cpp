/*
 * Turns a particle dictionary into a checked ParticleDef, then emits, moves and draws the
 * particles it describes. Values pass through DefReader, which clamps bad entries and collects a
 * line on each; create() logs those lines and starts a system from the result. From then on
 * update() works on a shared array: it emits by a time budget, then ages and moves what is alive.
 * draw() only reads that array and turns it into one batch of quads. Emitter type 0 moves
 * particles by velocity and acceleration, type 1 by an angle and a radius around the emitter.
 */
#include "engine/particles/particle_system.h"

#include <cmath>

#include "engine/actions/action.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/render/renderer.h"

namespace vexel {

namespace {

constexpr float kDegToRad = float(M_PI / 180.0);

// Holds the dictionary by reference, so a reader must not outlive it. The problems list may be
// null; reports are then dropped.
class DefReader {
 public:
  DefReader(const ValueMap& d, std::vector<std::string>* problems) : d_(d), problems_(problems) {}

  // A finite number in [lo, hi]; anything else is clamped (or the default) and reported.
  float num(const char* key, float def, float lo = -1e6f, float hi = 1e6f) {
    // A missing key is normal and gives the default silently; a value of the wrong type gives the
    // default and a report.
    auto it = d_.find(key);
    if (it == d_.end()) return def;
    const Value& v = it->second;
    if (v.getType() != Value::Type::INTEGER && v.getType() != Value::Type::REAL && v.getType() != Value::Type::STRING &&
        v.getType() != Value::Type::BOOLEAN) {
      report(key, "is not a number");
      return def;
    }
    const double x = v.asDouble();
    // NaN has to be caught here, since it would pass both range comparisons below. Infinity takes
    // the default as well, not the nearer bound.
    if (!std::isfinite(x)) {
      report(key, "is not a finite number");
      return def;
    }
    if (x < lo) {
      report(key, Trace::format("%g is below %g", x, double(lo)));
      return lo;
    }
    // A startParticleSize of 5000 with a top of 4096 returns 4096 and reports "startParticleSize
    // 5000 is above 4096".
    if (x > hi) {
      report(key, Trace::format("%g is above %g", x, double(hi)));
      return hi;
    }
    return float(x);
  }
  std::string str(const char* key) {
    auto it = d_.find(key);
    return it == d_.end() ? std::string() : it->second.asString();
  }
  void report(const char* key, const std::string& what) {
    if (problems_) problems_->push_back(std::string(key) + " " + what);
  }

 private:
  const ValueMap& d_;
  std::vector<std::string>* problems_;
};

bool validBlendFactor(uint32_t f) {
  return f == blend::ZERO || f == blend::ONE || (f >= blend::SRC_COLOR && f <= blend::ONE_MINUS_DST_COLOR);
}

float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// A soft white dot, for systems whose texture is missing.
Texture2D* defaultDot() {
  // Built on first use and then shared by the systems that need it; the static reference keeps it
  // alive.
  static RefPtr<Texture2D> dot;
  if (!dot) {
    Image img;
    img.width = img.height = 32;
    img.rgba.resize(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Distances are taken from pixel centres and scaled so that 1 is the edge of the circle.
        // Pixel (16,16) is about 0.044 from the middle and gets 244; the corner pixel is beyond 1
        // and clamps to 0.
        const float dx = (float(x) + 0.5f - 16) / 16, dy = (float(y) + 0.5f - 16) / 16;
        const float a = clamp01(1 - std::sqrt(dx * dx + dy * dy));
        const uint8_t v = uint8_t(std::lround(a * 255));
        uint8_t* p = &img.rgba[size_t(y * 32 + x) * 4];
        p[0] = p[1] = p[2] = p[3] = v;  // premultiplied white
      }
    dot = Texture2D::createWithImage(std::move(img), "<particle dot>");
  }
  return dot.get();
}

}  // namespace

// Particles per second that keep the system full: 100 particles living 2 seconds give 50. The
// lifespan floor avoids a division by zero, and the cap bounds the work of one update.
float ParticleDef::emissionRate() const {
  if (maxParticles <= 0) return 0;
  const float life = particleLifespan > 0.001f ? particleLifespan : 0.001f;
  const float rate = float(maxParticles) / life;
  return rate > kMaxEmissionRate ? kMaxEmissionRate : rate;
}

ParticleDef ParticleDef::fromDictionary(const ValueMap& dict, std::vector<std::string>* problems) {
  DefReader r(dict, problems);
  ParticleDef d;
  d.maxParticles = int(r.num("maxParticles", 0, 0, float(kMaxParticlesCap)));
  d.duration = r.num("duration", -1, -1, 1e6f);
  // Exactly -1 is the mark for endless emission, and update() compares against it. num() already
  // lifts values below -1, so this catches those in between, such as -0.5.
  if (d.duration < 0 && d.duration != -1) {
    r.report("duration", "is negative: emits for ever");
    d.duration = -1;
  }
  const float type = r.num("emitterType", 0, 0, 1);
  d.emitterType = type >= 0.5f ? 1 : 0;
  d.angle = r.num("angle", 90);
  d.angleVariance = r.num("angleVariance", 0);
  d.speed = r.num("speed", 0);
  d.speedVariance = r.num("speedVariance", 0);
  // Members are set one by one, so the problems list keeps the keys' order on every compiler.
  d.gravity.x = r.num("gravityx", 0);
  d.gravity.y = r.num("gravityy", 0);
  d.radialAcceleration = r.num("radialAcceleration", 0);
  d.radialAccelVariance = r.num("radialAccelVariance", 0);
  d.tangentialAcceleration = r.num("tangentialAcceleration", 0);
  d.tangentialAccelVariance = r.num("tangentialAccelVariance", 0);
  d.sourcePositionVariance.x = r.num("sourcePositionVariancex", 0);
  d.sourcePositionVariance.y = r.num("sourcePositionVariancey", 0);
  d.particleLifespan = r.num("particleLifespan", 1, 0, 1e4f);
  d.particleLifespanVariance = r.num("particleLifespanVariance", 0, 0, 1e4f);
  d.startParticleSize = r.num("startParticleSize", 16, 0, 4096);
  d.startParticleSizeVariance = r.num("startParticleSizeVariance", 0, 0, 4096);
  // A negative finish size, the default, means the particle keeps its start size; emitOne() tests
  // for it.
  d.finishParticleSize = r.num("finishParticleSize", -1, -1, 4096);
  d.finishParticleSizeVariance = r.num("finishParticleSizeVariance", 0, 0, 4096);
  d.rotationStart = r.num("rotationStart", 0);
  d.rotationStartVariance = r.num("rotationStartVariance", 0);
  d.rotationEnd = r.num("rotationEnd", 0);
  d.rotationEndVariance = r.num("rotationEndVariance", 0);
  // The braces matter: their elements are evaluated left to right, so problems are reported in the
  // order red, green, blue, alpha.
  auto color = [&](const char* prefix, Color4F def) {
    const std::string p = prefix;
    return Color4F{r.num((p + "Red").c_str(), def.r, 0, 1), r.num((p + "Green").c_str(), def.g, 0, 1),
                   r.num((p + "Blue").c_str(), def.b, 0, 1), r.num((p + "Alpha").c_str(), def.a, 0, 1)};
  };
  d.startColor = color("startColor", {1, 1, 1, 1});
  d.startColorVariance = color("startColorVariance", {0, 0, 0, 0});
  d.finishColor = color("finishColor", {1, 1, 1, 0});
  d.finishColorVariance = color("finishColorVariance", {0, 0, 0, 0});
  const float src = r.num("blendFuncSource", float(blend::SRC_ALPHA), 0, 1e6f);
  const float dst = r.num("blendFuncDestination", float(blend::ONE_MINUS_SRC_ALPHA), 0, 1e6f);
  d.blend = BlendFunc{uint32_t(src), uint32_t(dst)};
  // One bad factor replaces both, so a pair is never half from the file and half default.
  if (!validBlendFactor(d.blend.src) || !validBlendFactor(d.blend.dst)) {
    r.report("blendFuncSource", "or blendFuncDestination is not a blend factor");
    d.blend = BlendFunc{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA};
  }
  d.maxRadius = r.num("maxRadius", 0);
  d.maxRadiusVariance = r.num("maxRadiusVariance", 0);
  d.minRadius = r.num("minRadius", 0);
  d.minRadiusVariance = r.num("minRadiusVariance", 0);
  d.rotatePerSecond = r.num("rotatePerSecond", 0);
  d.rotatePerSecondVariance = r.num("rotatePerSecondVariance", 0);
  d.textureFileName = r.str("textureFileName");
  // The same quotient as emissionRate() but without the cap, only to report it. The definition is
  // left as read; the cap takes effect in emissionRate().
  const float rawRate = float(d.maxParticles) / (d.particleLifespan > 0.001f ? d.particleLifespan : 0.001f);
  if (d.maxParticles > 0 && rawRate > kMaxEmissionRate)
    r.report("particleLifespan", Trace::format("gives an emission rate of %g a second, capped at %g", double(rawRate),
                                               double(kMaxEmissionRate)));
  return d;
}

// Reads the whole definition just for its texture name. The problems are collected and dropped, so
// asking logs nothing about them. An absent or unreadable file gives an empty string.
std::string ParticleSystemQuad::textureOf(const std::string& plistFile) {
  Value root;
  if (!FileUtils::instance().isFileExist(plistFile) || !loadPlistFile(plistFile, root, nullptr) ||
      root.getType() != Value::Type::MAP)
    return std::string();
  std::vector<std::string> problems;
  return ParticleDef::fromDictionary(root.asValueMap(), &problems).textureFileName;
}

// A file that is absent or does not read still yields a system, an inactive one, so callers get
// null only when initialisation fails. The result is autoreleased.
ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
  ParticleDef def;
  bool loaded = false;
  if (!FileUtils::instance().isFileExist(plistFile)) {
    Trace::instance().missing(plistFile);
    warn("particle file \"%s\" not found; the system stays empty", plistFile.c_str());
  } else {
    Value root;
    std::string error;
    if (!loadPlistFile(plistFile, root, &error) || root.getType() != Value::Type::MAP) {
      warn("particle file \"%s\" does not read (%s); the system stays empty", plistFile.c_str(),
           error.empty() ? "root is not a dictionary" : error.c_str());
    } else {
      std::vector<std::string> problems;
      def = ParticleDef::fromDictionary(root.asValueMap(), &problems);
      for (const std::string& p : problems) warn("particle file \"%s\": %s; clamped", plistFile.c_str(), p.c_str());
      loaded = true;
    }
  }
  auto* ps = new ParticleSystemQuad();
  if (!ps->initWithDef(def)) {
    delete ps;
    return nullptr;
  }
  if (!loaded) ps->active_ = false;
  ps->autorelease();
  return ps;
}

ParticleSystemQuad* ParticleSystemQuad::createWithDef(const ParticleDef& def) {
  auto* ps = new ParticleSystemQuad();
  if (!ps->initWithDef(def)) {
    delete ps;
    return nullptr;
  }
  ps->autorelease();
  return ps;
}

bool ParticleSystemQuad::initWithDef(const ParticleDef& def) {
  if (!Node::init()) return false;
  def_ = def;
  // Definitions passed to createWithDef() have not been through fromDictionary(), so the count is
  // bounded again before it sizes the array.
  if (def_.maxParticles < 0) def_.maxParticles = 0;
  if (def_.maxParticles > ParticleDef::kMaxParticlesCap) def_.maxParticles = ParticleDef::kMaxParticlesCap;
  rng_.seed(random32());
  Texture2D* tex = nullptr;
  if (!def_.textureFileName.empty()) tex = TextureCache::instance().addImage(def_.textureFileName);
  setTexture(tex ? tex : defaultDot());
  particles_.reserve(size_t(def_.maxParticles));
  active_ = def_.maxParticles > 0;
  return true;
}

// Null selects the dot.
void ParticleSystemQuad::setTexture(Texture2D* texture) { texture_ = texture ? texture : defaultDot(); }

float ParticleSystemQuad::random11() { return signedUnitFloat(uint32_t(rng_())); }

void ParticleSystemQuad::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

// Restarts from nothing: live particles vanish at once, and clearing removing_ lets the next
// finish queue a removal again.
void ParticleSystemQuad::resetSystem() {
  active_ = def_.maxParticles > 0;
  elapsed_ = 0;
  emitCounter_ = 0;
  removing_ = false;
  particles_.clear();
}

// Ends emission only. Particles already alive go on moving and fading in update() until their time
// runs out.
void ParticleSystemQuad::stopSystem() {
  active_ = false;
  elapsed_ = def_.duration;
  emitCounter_ = 0;
}

// Every random11() call advances the system's generator, so adding, dropping or reordering a draw
// changes all the values after it. The number of draws also depends on the emitter type and on
// whether there is a finish size.
void ParticleSystemQuad::emitOne() {
  const ParticleDef& d = def_;
  Particle p{};
  p.timeToLive = std::max(0.0f, d.particleLifespan + d.particleLifespanVariance * random11());
  // One draw per statement: the order of a call's arguments is up to the compiler, and the
  // pictures must not change with it. y is drawn first, as the first builds did.
  const float offsetY = d.sourcePositionVariance.y * random11();
  const float offsetX = d.sourcePositionVariance.x * random11();
  p.pos = Vec2(offsetX, offsetY);
  // pos is an offset from the emitter, while startPos records where the emitter stood; draw()
  // needs both.
  p.startPos = getPosition();
  auto col = [&](const Color4F& base, const Color4F& var) {
    return Color4F{clamp01(base.r + var.r * random11()), clamp01(base.g + var.g * random11()),
                   clamp01(base.b + var.b * random11()), clamp01(base.a + var.a * random11())};
  };
  p.color = col(d.startColor, d.startColorVariance);
  const Color4F end = col(d.finishColor, d.finishColorVariance);
  // A particle with no time to live still needs a divisor for the rates below. It is removed by
  // the ageing loop of the same update.
  const float life = p.timeToLive > 0 ? p.timeToLive : 1e-3f;
  // Change per second: alpha going from 1 to 0 over 2 seconds gives -0.5. Colours stay
  // unmultiplied by alpha until draw().
  p.deltaColor = Color4F{(end.r - p.color.r) / life, (end.g - p.color.g) / life, (end.b - p.color.b) / life,
                         (end.a - p.color.a) / life};
  p.size = std::max(0.0f, d.startParticleSize + d.startParticleSizeVariance * random11());
  if (d.finishParticleSize < 0) {
    p.deltaSize = 0;
  } else {
    const float endSize = std::max(0.0f, d.finishParticleSize + d.finishParticleSizeVariance * random11());
    p.deltaSize = (endSize - p.size) / life;
  }
  p.rotation = d.rotationStart + d.rotationStartVariance * random11();
  const float endRot = d.rotationEnd + d.rotationEndVariance * random11();
  // The whole difference is turned through, not the shortest way: 0 to 720 over 2 seconds is 360
  // degrees a second.
  p.deltaRotation = (endRot - p.rotation) / life;
  const float a = (d.angle + d.angleVariance * random11()) * kDegToRad;
  if (d.emitterType == 0) {
    const float speed = d.speed + d.speedVariance * random11();
    // Angle 90 with speed 100 gives a velocity of about (0, 100).
    p.dir = Vec2(std::cos(a) * speed, std::sin(a) * speed);
    p.radialAccel = d.radialAcceleration + d.radialAccelVariance * random11();
    p.tangentialAccel = d.tangentialAcceleration + d.tangentialAccelVariance * random11();
  } else {
    // The radius runs from maxRadius at birth to minRadius at death.
    const float startRadius = d.maxRadius + d.maxRadiusVariance * random11();
    const float endRadius = d.minRadius + d.minRadiusVariance * random11();
    p.radius = startRadius;
    p.deltaRadius = (endRadius - startRadius) / life;
    p.angle = a;
    // Despite the field's name the value is in radians per second, which update() adds to an angle
    // in radians.
    p.degreesPerSecond = (d.rotatePerSecond + d.rotatePerSecondVariance * random11()) * kDegToRad;
  }
  particles_.push_back(p);
}

// Emission comes before ageing, so a new particle is already moved and aged by the full dt in the
// update that made it.
void ParticleSystemQuad::update(float dt) {
  if (active_) {
    const float rate = def_.emissionRate();
    if (rate > 0) {
      const float every = 1.0f / rate;
      // Time is saved up only while there is room. At 50 a second one particle costs 0.02 s: a dt
      // of 0.05 emits two and carries about 0.01 over.
      if (particles_.size() < size_t(def_.maxParticles)) emitCounter_ += dt;
      while (particles_.size() < size_t(def_.maxParticles) && emitCounter_ > every) {
        emitOne();
        emitCounter_ -= every;
      }
      // A full system drops its leftover time, so a freed place is not followed by a burst.
      if (particles_.size() >= size_t(def_.maxParticles)) emitCounter_ = 0;
    }
    elapsed_ += dt;
    // Checked after emission, so a duration of 0 still gets one update's worth of particles.
    if (def_.duration != -1 && def_.duration < elapsed_) stopSystem();
  }
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      // The last particle fills the gap and i stays put, so the moved one is handled next. Removal
      // is cheap but does not keep the drawing order.
      particles_[i] = particles_.back();
      particles_.pop_back();
      continue;
    }
    if (def_.emitterType == 0) {
      Vec2 radial;
      const float len = p.pos.length();
      // At the emitter itself there is no outward direction, and normalising would divide by zero.
      if (len > 0) radial = p.pos * (1.0f / len);
      // The outward direction turned by a quarter: (1, 0) becomes (0, 1).
      const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
      const Vec2 accel = radial * p.radialAccel + tangential + def_.gravity;
      // Velocity is updated first and the position uses the new value; swapping the two lines
      // changes every path.
      p.dir += accel * dt;
      p.pos += p.dir * dt;
    } else {
      p.angle += p.degreesPerSecond * dt;
      p.radius += p.deltaRadius * dt;
      // Both signs are negated, so angle 0 lies at (-radius, 0).
      p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    p.color.r = clamp01(p.color.r + p.deltaColor.r * dt);
    p.color.g = clamp01(p.color.g + p.deltaColor.g * dt);
    p.color.b = clamp01(p.color.b + p.deltaColor.b * dt);
    p.color.a = clamp01(p.color.a + p.deltaColor.a * dt);
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    ++i;
  }
  // Only a system with a limited duration removes itself; an endless one stopped by hand stays in
  // the tree. removing_ keeps later updates from queuing the action twice.
  if (!active_ && particles_.empty() && autoRemove_ && def_.duration != -1 && !removing_ && getParent()) {
    // Leaving the tree inside the scheduler's own pass is not allowed; the action runs next frame.
    removing_ = true;
    runAction(RemoveSelf::create(true));
  }
}

void ParticleSystemQuad::draw(Renderer* renderer, const AffineTransform& world, uint8_t displayedOpacity) {
  if (!renderer || particles_.empty() || !texture_) return;
  // Premultiplied pictures: the usual alpha blend becomes (ONE, ONE_MINUS_SRC_ALPHA).
  BlendFunc b = def_.blend;
  if (b == BlendFunc{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA}) b = BlendFunc::premultiplied();
  quads_.clear();
  quads_.reserve(particles_.size());
  const Vec2 here = getPosition();
  const float opacity = float(displayedOpacity) / 255.0f;
  // Emitted with the system at x = 100 and drawn with it at x = 130, a particle is shifted by -30,
  // which cancels the move.
  for (const Particle& p : particles_) {
    // Free movement: a particle keeps the place it was emitted at when the system moves.
    const Vec2 c = p.pos + (p.startPos - here);
    const float h = p.size / 2;
    const float a = p.color.a * opacity;
    // Colour is multiplied by alpha here to match premultiplied textures. Red 1 with alpha 0.5 at
    // opacity 128 gives 64 for both red and alpha.
    const Color4B col{uint8_t(std::lround(p.color.r * a * 255)), uint8_t(std::lround(p.color.g * a * 255)),
                      uint8_t(std::lround(p.color.b * a * 255)), uint8_t(std::lround(a * 255))};
    AffineTransform t = world * AffineTransform::translation(c.x, c.y);
    // Rotation goes on the right of the translation, and the quad is centred on the origin, so a
    // particle turns about its own middle.
    if (p.rotation != 0) t = t * AffineTransform::rotationClockwise(p.rotation);
    quads_.push_back(makeQuad(t, Rect(-h, -h, p.size, p.size), 0, 0, 1, 1, col));
  }
  renderer->drawQuads(texture_.get(), b, quads_.data(), quads_.size());
}

}  // namespace vexel
