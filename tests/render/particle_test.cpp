// Particle systems: emission over the fixed-step clock, gravity and radial motion, stop,
// reset and removal, seeded repeatability, and definitions with missing or absurd values.

#include <fstream>
#include <map>
#include <random>
#include <string>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/particles/particle_system.h"
#include "engine/render/render_texture.h"
#include "engine/scene/layer.h"
#include "tests/render/render_fixture.h"

namespace vexel::test {
namespace {

// An XML plist with the given keys (values written as <real>, strings as <string>).
void writePlist(const std::string& path, const std::map<std::string, std::string>& keys) {
  // Opening the stream empties an existing file, so the loops that write still.plist or bad.plist
  // again for each case start from a clean one. The stream closes when the function returns, so
  // the definition is on disk before a test loads it.
  std::ofstream out(path);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  for (const auto& [k, v] : keys) {
    // The first character decides the tag: "spark.png" starts with a letter and becomes a string,
    // while "-50" and "1e9" become reals. nan and inf start with a letter too, but must go out as
    // reals to reach the number parsing the tests aim at. The cast keeps isalpha defined for bytes
    // above 127.
    const bool text = !v.empty() && (std::isalpha(static_cast<unsigned char>(v[0])) && v != "nan" && v != "inf");
    out << "  <key>" << k << "</key>" << (text ? "<string>" : "<real>") << v << (text ? "</string>" : "</real>")
        << "\n";
  }
  out << "</dict>\n</plist>\n";
}

// The shared starting point: a valid gravity-mode definition. It is returned by value, so each
// test overwrites or erases keys in its own copy, and whatever it leaves alone keeps these values.
std::map<std::string, std::string> burstKeys() {
  return {{"maxParticles", "40"},
          {"duration", "0.5"},
          {"emitterType", "0"},
          {"angle", "90"},
          {"angleVariance", "40"},
          {"speed", "120"},
          {"speedVariance", "30"},
          {"gravityx", "0"},
          {"gravityy", "-150"},
          {"particleLifespan", "1"},
          {"particleLifespanVariance", "0.2"},
          {"startParticleSize", "14"},
          {"startParticleSizeVariance", "4"},
          {"finishParticleSize", "4"},
          {"rotationStart", "0"},
          {"rotationEnd", "180"},
          {"startColorRed", "1"},
          {"startColorGreen", "0.8"},
          {"startColorBlue", "0.2"},
          {"startColorAlpha", "1"},
          {"finishColorRed", "1"},
          {"finishColorGreen", "0.2"},
          {"finishColorBlue", "0.6"},
          {"finishColorAlpha", "0.3"},
          {"blendFuncSource", "770"},
          {"blendFuncDestination", "1"},
          {"sourcePositionVariancex", "6"},
          {"sourcePositionVariancey", "6"},
          {"textureFileName", "spark.png"}};
}

class ParticleTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    // A white dot whose alpha falls with the squared distance from pixel (8, 8): 255 there, 239
    // two pixels away (255 - 4 * 4), and 0 from eight pixels on. Without the max, the corner's 255
    // - 512 would wrap around in the cast to uint8_t instead of staying at 0.
    writeFixture(fixtureDir_, "spark.png", makeImage(16, 16, [](int x, int y) {
                   const int dx = x - 8, dy = y - 8;
                   const uint8_t a = uint8_t(std::max(0, 255 - (dx * dx + dy * dy) * 4));
                   return Color4B{255, 255, 255, a};
                 }));
  }
  // Draws the tree as it stands over opaque black and reads the pixels back. The tests move time
  // forward with harness_->advance first, and place their emitters to suit the 160 x 160 size,
  // where (80, 80) is the centre.
  Image frameOf(Node* root) {
    RenderTexture* rt = RenderTexture::create(160, 160);
    rt->beginWithClear(0, 0, 0, 1);
    root->visit();
    rt->end();
    return rt->newImage();
  }
};

TEST_F(ParticleTest, GravityBurstFrameMatchesGoldenAndRepeatsWithSeed) {
  writePlist(fixtureDir_ + "/burst.plist", burstKeys());
  // Seeding comes before the system is created, because the system takes its own seed from the
  // game's source. Each call builds a new layer and system, so two runs with one seed share
  // nothing but that seed.
  auto run = [&](uint64_t seed) {
    seedRandom(seed);
    Layer* layer = Layer::create();
    ParticleSystemQuad* ps = ParticleSystemQuad::create("burst.plist");
    ps->setPosition(80, 60);
    layer->addChild(ps);
    harness_->run(layer);
    harness_->advance(0.4);
    return std::pair{frameOf(layer), ps->getParticleCount()};
  };
  const auto [a, countA] = run(7);
  const auto [b, countB] = run(7);
  const auto [c, countC] = run(8);
  EXPECT_EQ(compareImages(a, b).maxDiff, 0) << "same seed, same picture";
  EXPECT_GT(compareImages(a, c).meanDiff, 0.01) << "another seed, other particles";
  // 40 particles a second (40 / 1 s) for 0.4 s (the first frame enters the scene).
  EXPECT_NEAR(countA, 16, 2);
  EXPECT_EQ(countA, countB);
  EXPECT_TRUE(matchesGolden(a, "particle_frame", 3, 0.5));
}

// Each random draw feeds one field in a fixed order, whatever the compiler: after the lifespan
// the vertical offset takes the next draw and the horizontal one the draw after it. One still
// particle (no speed, no gravity) is drawn where those draws put it, read back from the picture.
TEST_F(ParticleTest, SourceOffsetsTakeTheirDrawsInAFixedOrder) {
  // Each axis alone, then both. A variance of 0 must still use up its draw: with 50 x 0 the
  // horizontal offset has to come from the third number, not the second. With 50 x 50, swapped
  // draws would show as swapped offsets.
  struct Case {
    const char* varianceX;
    const char* varianceY;
  } cases[] = {{"50", "0"}, {"0", "50"}, {"50", "50"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("variance ") + c.varianceX + " x " + c.varianceY);
    auto keys = burstKeys();
    keys["maxParticles"] = "100";
    keys["duration"] = "-1";
    keys["particleLifespan"] = "10";  // one particle every 0.1 s
    keys["particleLifespanVariance"] = "0";
    keys["speed"] = "0";
    keys["speedVariance"] = "0";
    keys["gravityy"] = "0";
    keys["startParticleSize"] = "4";
    keys["startParticleSizeVariance"] = "0";
    keys["finishParticleSize"] = "4";
    // With equal colours and sizes at both ends the particle looks the same at any age, and full
    // white clears the brightness threshold used below to find it.
    keys["finishColorRed"] = keys["finishColorGreen"] = keys["finishColorBlue"] = keys["finishColorAlpha"] = "1";
    keys["startColorGreen"] = keys["startColorBlue"] = "1";
    keys["blendFuncDestination"] = "771";
    keys["sourcePositionVariancex"] = c.varianceX;
    keys["sourcePositionVariancey"] = c.varianceY;
    keys.erase("textureFileName");
    writePlist(fixtureDir_ + "/still.plist", keys);

    // The system seeds its generator with the first number of the game's source.
    seedRandom(11);
    // Works out the system's seed ahead of time: the first number after seedRandom(11). Taking it
    // moves the source on, so the source is seeded again below; otherwise the system would start
    // from the second number.
    std::mt19937 expected(random32());
    seedRandom(11);
    expected();  // lifespan
    // Two separate statements fix the order here as well: dy takes the second draw and dx the
    // third. As arguments of one call they could be evaluated in either order.
    const float dy = std::stof(c.varianceY) * signedUnitFloat(uint32_t(expected()));
    const float dx = std::stof(c.varianceX) * signedUnitFloat(uint32_t(expected()));

    Layer* layer = Layer::create();
    ParticleSystemQuad* ps = ParticleSystemQuad::create("still.plist");
    ASSERT_NE(ps, nullptr);
    ps->setPosition(80, 80);
    layer->addChild(ps);
    harness_->run(layer);
    // At one particle every 0.1 s, this covers one interval and half of the next, so exactly one
    // particle exists and the centre measured below belongs to it alone.
    harness_->advance(0.15);
    ASSERT_EQ(ps->getParticleCount(), 1u);
    const Image img = frameOf(layer);
    // The centre of the lit pixels, in design units (origin bottom left).
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (pixel(img, x, y).r > 128) {
          // The half takes the middle of the pixel. Image rows count from the top, so y is turned
          // over: in a picture 160 high, row 79 lies at 160 - 79.5 = 80.5.
          sx += x + 0.5;
          sy += img.height - (y + 0.5);
          ++n;
        }
    // Also keeps the divisions below from dividing by zero.
    ASSERT_GT(n, 0) << "the particle is not in the picture";
    EXPECT_NEAR(sx / n, 80 + dx, 1.0);
    EXPECT_NEAR(sy / n, 80 + dy, 1.0);
  }
}

TEST_F(ParticleTest, RadialModeFrameMatchesGolden) {
  auto keys = burstKeys();
  keys["emitterType"] = "1";
  keys["maxRadius"] = "60";
  keys["minRadius"] = "10";
  keys["rotatePerSecond"] = "90";
  // burstKeys stops emitting after 0.5 s, just when the frame is taken; -1 keeps the emitter
  // running past it.
  keys["duration"] = "-1";
  keys["blendFuncSource"] = "770";
  keys["blendFuncDestination"] = "771";
  writePlist(fixtureDir_ + "/ring.plist", keys);
  seedRandom(3);
  Layer* layer = Layer::create();
  ParticleSystemQuad* ps = ParticleSystemQuad::create("ring.plist");
  ps->setPosition(80, 80);
  layer->addChild(ps);
  harness_->run(layer);
  harness_->advance(0.5);
  const Image img = frameOf(layer);
  // The centre stays empty: radial particles are at 60 shrinking towards 10.
  EXPECT_TRUE(colorNear(pixelAtDesign(img, 80, 80), {0, 0, 0, 255}, 2));
  EXPECT_TRUE(matchesGolden(img, "particle_radial_frame", 3, 0.5));
}

TEST_F(ParticleTest, FiniteSystemStopsAndRemovesItselfResetRestarts) {
  auto keys = burstKeys();
  keys["maxParticles"] = "10";
  keys["particleLifespan"] = "1";
  keys["particleLifespanVariance"] = "0";
  keys["duration"] = "0.3";
  writePlist(fixtureDir_ + "/short.plist", keys);
  Layer* layer = Layer::create();
  ParticleSystemQuad* ps = ParticleSystemQuad::create("short.plist");
  // The system takes itself off the layer during the test. This reference keeps it alive, so its
  // count and parent can still be read afterwards.
  RefPtr<ParticleSystemQuad> keep(ps);
  layer->addChild(ps);
  harness_->run(layer);
  EXPECT_TRUE(ps->isActive());
  harness_->advance(0.5);
  // Emission has ended after 0.3 s, yet the particles live on: 10 a second for 0.3 s gives about
  // 3.
  EXPECT_FALSE(ps->isActive());
  const unsigned emitted = ps->getParticleCount();
  EXPECT_NEAR(emitted, 3, 1);
  // The clock is now at 1.7 s, while the last particle, emitted by 0.3 s, ends by about 1.3 s.
  harness_->advance(1.2);  // all particles have lived their second
  EXPECT_EQ(ps->getParticleCount(), 0u);
  EXPECT_EQ(ps->getParent(), nullptr) << "a finished finite system leaves its parent";

  // Reset restarts emission; stop ends it at once; an endless system never removes itself.
  ParticleSystemQuad* endless = ParticleSystemQuad::create("short.plist");
  // Overrides the 0.3 s read from the file.
  endless->setDuration(-1);
  layer->addChild(endless);
  harness_->advance(0.5);
  EXPECT_GT(endless->getParticleCount(), 2u);
  endless->stopSystem();
  const unsigned atStop = endless->getParticleCount();
  // Shorter than the 1 s lifespan, so particles are still alive when the reset comes, and the
  // count of 0 after it shows that the reset clears them.
  harness_->advance(0.2);
  EXPECT_LE(endless->getParticleCount(), atStop);
  endless->resetSystem();
  EXPECT_TRUE(endless->isActive());
  EXPECT_EQ(endless->getParticleCount(), 0u);
  harness_->advance(0.3);
  EXPECT_GT(endless->getParticleCount(), 0u);
  // Even with removal asked for, an endless system stays on its layer through three lifespans.
  endless->setAutoRemoveOnFinish(true);
  harness_->advance(3);
  EXPECT_EQ(endless->getParent(), layer);
}

TEST_F(ParticleTest, MissingBrokenAndAbsurdDefinitionsAreSafe) {
  Trace::instance().clearCaptured();
  ParticleSystemQuad* missing = ParticleSystemQuad::create("Nope.plist");
  ASSERT_NE(missing, nullptr);
  EXPECT_FALSE(missing->isActive());
  EXPECT_EQ(missing->getParticleCount(), 0u);
  EXPECT_TRUE(harness_->traced("missing \"Nope.plist\""));

  // Cut off in the middle of a value, with no tag closed.
  std::ofstream(fixtureDir_ + "/broken.plist") << "<plist><dict><key>maxParticles</key><real>5";
  ParticleSystemQuad* broken = ParticleSystemQuad::create("broken.plist");
  ASSERT_NE(broken, nullptr);
  EXPECT_FALSE(broken->isActive());

  // One bad value per case, and what the loaded definition must hold instead. Numbers out of range
  // move to the nearest limit (-50 to 0, 1e9 to 2000, red 7 to 1), and a negative duration becomes
  // the endless -1. The size 16 for nan is not the 14 of burstKeys, so it comes from the loader. A
  // lifespan of 0 would make 40 / 0 particles a second, hence the limit on the rate.
  struct Case {
    const char* key;
    const char* value;
    std::function<void(const ParticleDef&)> check;
  } cases[] = {
      {"maxParticles", "-50", [](const ParticleDef& d) { EXPECT_EQ(d.maxParticles, 0); }},
      {"maxParticles", "1e9", [](const ParticleDef& d) { EXPECT_EQ(d.maxParticles, 2000); }},
      {"particleLifespan", "0", [](const ParticleDef& d) { EXPECT_LE(d.emissionRate(), 10000); }},
      {"particleLifespan", "-3", [](const ParticleDef& d) { EXPECT_EQ(d.particleLifespan, 0); }},
      {"duration", "-7", [](const ParticleDef& d) { EXPECT_EQ(d.duration, -1); }},
      {"startParticleSize", "nan", [](const ParticleDef& d) { EXPECT_EQ(d.startParticleSize, 16); }},
      {"speed", "inf", [](const ParticleDef& d) { EXPECT_EQ(d.speed, 0); }},
      {"blendFuncSource", "12345", [](const ParticleDef& d) { EXPECT_EQ(d.blend.src, blend::SRC_ALPHA); }},
      {"startColorRed", "7", [](const ParticleDef& d) { EXPECT_EQ(d.startColor.r, 1); }},
  };
  for (const Case& c : cases) {
    auto keys = burstKeys();
    keys[c.key] = c.value;
    writePlist(fixtureDir_ + "/bad.plist", keys);
    // Cleared for each case, so a warning that names the key can only come from loading this
    // definition.
    Trace::instance().clearCaptured();
    RefPtr<ParticleSystemQuad> ps = ParticleSystemQuad::create("bad.plist");  // may remove itself
    ASSERT_NE(ps.get(), nullptr) << c.key;
    c.check(ps->getDef());
    bool warned = false;
    for (const auto& w : Trace::instance().capturedWarnings()) warned = warned || w.find(c.key) != std::string::npos;
    EXPECT_TRUE(warned) << c.key << "=" << c.value << " was not reported";
    // It runs without trouble whatever the values.
    Layer* layer = Layer::create();
    layer->addChild(ps.get());
    harness_->run(layer);
    harness_->advance(0.2);
    EXPECT_LE(ps->getParticleCount(), 2000u);
    // The picture is thrown away; the point is that drawing gets through with these values.
    frameOf(layer);
  }
  // A missing texture draws with the built-in dot.
  auto keys = burstKeys();
  keys["textureFileName"] = "gone.png";
  writePlist(fixtureDir_ + "/notex.plist", keys);
  Trace::instance().clearCaptured();
  ParticleSystemQuad* notex = ParticleSystemQuad::create("notex.plist");
  EXPECT_NE(notex->getTexture(), nullptr);
  EXPECT_TRUE(harness_->traced("missing \"gone.png\""));
}

}  // namespace
}  // namespace vexel::test
