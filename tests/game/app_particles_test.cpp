// The celebration layer: when and where bursts appear, the pending-request rule, and finished
// bursts leaving the layer.

#include <gtest/gtest.h>

#include "engine/particles/particle_system.h"
#include "engine/scene/node.h"
#include "game/app/ParticleSetup.h"
#include "tests/game/app_support.h"

using gametest::AppTest;
using vexel::Vec2;

namespace {

// Builds a small particle definition. Only duration, count and lifespan vary, because they decide
// how long a burst stays: emission time plus the lifespan of the last particle.
std::string burstPlist(float duration, int maxParticles, float lifespan) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>duration</key><real>" +
         std::to_string(duration) +
         "</real>"
         "<key>maxParticles</key><integer>" +
         std::to_string(maxParticles) +
         "</integer>"
         "<key>particleLifespan</key><real>" +
         std::to_string(lifespan) +
         "</real>"
         "<key>speed</key><real>50</real>"
         "</dict></plist>\n";
}

class ParticleSetupTest : public AppTest {
 protected:
  // The base set-up comes first, since it creates the harness and points file lookup at the assets
  // folder. A tool burst is over after 0.2 + 0.3 = 0.5 s and a phase burst after 0.4 + 0.5 = 0.9
  // s; the waits in the tests follow from these.
  void SetUp() override {
    AppTest::SetUp();
    assets.write("ToolCompleteParticle.plist", burstPlist(0.2f, 20, 0.3f));
    assets.write("PhaseCompleteParticle.plist", burstPlist(0.4f, 40, 0.5f));
    assets.write("PARTICLE.mp3", gametest::wavBytes(1.0));
    layer = ParticleSetup::create();
    ASSERT_NE(layer, nullptr);
    h().run(layer);
    h().clearTrace();
  }
  // Collects the bursts among the children as they are now. The pointers are not owned and a
  // finished burst is removed, so call this again after running frames.
  std::vector<vexel::ParticleSystemQuad*> bursts() const {
    std::vector<vexel::ParticleSystemQuad*> out;
    for (vexel::Node* c : layer->getChildren())
      if (auto* p = dynamic_cast<vexel::ParticleSystemQuad*>(c)) out.push_back(p);
    return out;
  }
  ParticleSetup* layer = nullptr;
};

TEST_F(ParticleSetupTest, ToolBurstAtThePointOnTheNextFrame) {
  EXPECT_TRUE(layer->isTouchEnabled());
  layer->ResetParticle(false, Vec2(200, 300), 0);
  // A request only records what is wanted; even with delay 0 the burst is made by the next frame.
  EXPECT_TRUE(bursts().empty());
  h().frames(1);
  ASSERT_EQ(bursts().size(), 1u);
  vexel::ParticleSystemQuad* b = bursts()[0];
  EXPECT_EQ(b->getPosition(), Vec2(200, 300));
  EXPECT_EQ(b->getZOrder(), 10000);
  EXPECT_FLOAT_EQ(b->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(b->getScaleY(), 1.0f);
  EXPECT_TRUE(b->isActive());
  h().frames(3);
  EXPECT_GT(b->getParticleCount(), 0u) << "fires from the first moment";
  EXPECT_TRUE(eventsOf("effect").empty()) << "a tool burst is silent";
}

TEST_F(ParticleSetupTest, PhaseBurstAtTheTopCentreWithItsSoundAfterTheDelay) {
  layer->ResetParticle(true, Vec2(10, 10), 0.5f);
  // 29 of the 30 frames in 0.5 s: neither the picture nor the sound may come early.
  h().advance(0.5 - 1.0 / 60);
  EXPECT_TRUE(bursts().empty());
  EXPECT_TRUE(eventsOf("effect").empty());
  h().frames(1);
  ASSERT_EQ(bursts().size(), 1u);
  EXPECT_EQ(bursts()[0]->getPosition(), Vec2(384, 1024)) << "the point is ignored";
  EXPECT_EQ(bursts()[0]->getZOrder(), 9990);
  ASSERT_EQ(eventsOf("effect").size(), 1u);
  // A match at position 0 means "starts with"; the effect id at the end is left open.
  EXPECT_EQ(eventsOf("effect")[0].rfind("effect play \"PARTICLE.mp3\" id=", 0), 0u);
}

TEST_F(ParticleSetupTest, PendingRequestKeepsItsTimeAndTakesTheLatestKindAndPlace) {
  // Two tool requests in one frame: one burst, at the second place.
  layer->ResetParticle(false, Vec2(100, 100), 0.01f);
  layer->ResetParticle(false, Vec2(500, 600), 0.01f);
  // 0.01 s is shorter than a frame, so two frames are enough for the request to fall due.
  h().frames(2);
  ASSERT_EQ(bursts().size(), 1u);
  EXPECT_EQ(bursts()[0]->getPosition(), Vec2(500, 600));
  EXPECT_FALSE(layer->isPending());

  // A later request while one is pending: the first time, the latest kind.
  h().advance(2.0);
  h().clearTrace();
  layer->ResetParticle(false, Vec2(100, 100), 0.5f);
  h().advance(0.2);
  layer->ResetParticle(true, Vec2(1, 1), 1.0f);
  // 0.2 + 0.3 = 0.5 s is the time of the first request, and this stops one frame short of it. The
  // 1.0 s of the second request is ignored.
  h().advance(0.3 - 1.0 / 60);
  EXPECT_TRUE(layer->isPending());
  h().frames(1);
  EXPECT_FALSE(layer->isPending());
  ASSERT_EQ(bursts().size(), 1u);
  EXPECT_EQ(bursts()[0]->getZOrder(), 9990);
  // Reaches 1.5 s, past the 1.2 s at which the second request would have fired on its own delay.
  h().advance(1.0);
  EXPECT_EQ(eventsOf("effect").size(), 1u) << "one burst, not two";
}

TEST_F(ParticleSetupTest, FinishedBurstsLeaveTheLayer) {
  layer->ResetParticle(false, Vec2(200, 300), 0);
  h().frames(1);
  ASSERT_EQ(bursts().size(), 1u);
  h().advance(0.3);
  EXPECT_EQ(bursts().size(), 1u) << "still emitting or showing particles";
  h().advance(1.0);  // 0.2 s emission + 0.3 s lifespan, with room
  EXPECT_TRUE(bursts().empty());

  // A long session: many bursts leave nothing behind.
  const std::size_t nodesBefore = vexel::Node::liveNodes();
  // Requests come every 0.1 s while bursts last 0.5 or 0.9 s, so several overlap and the two kinds
  // alternate.
  for (int i = 0; i < 100; ++i) {
    layer->ResetParticle(i % 2 == 0, Vec2(float(i), 100), 0);
    h().advance(0.1);
  }
  // Longer than the 0.9 s of a phase burst, so the last one has gone as well.
  h().advance(2.0);
  EXPECT_TRUE(bursts().empty());
  EXPECT_EQ(layer->getChildrenCount(), 0u);
  EXPECT_EQ(vexel::Node::liveNodes(), nodesBefore);
}

TEST_F(ParticleSetupTest, MissingDefinitionLeavesNothingBehind) {
  // SetUp has just written this file; removing it makes the load fail when the burst is due.
  std::filesystem::remove(assets.file("ToolCompleteParticle.plist"));
  // Repeated so that an empty node left by each failed load would add up in the child count.
  for (int i = 0; i < 5; ++i) {
    layer->ResetParticle(false, Vec2(200, 300), 0);
    h().frames(2);
  }
  EXPECT_TRUE(h().traced("missing \"ToolCompleteParticle.plist\""));
  EXPECT_EQ(layer->getChildrenCount(), 0u);
}

TEST_F(ParticleSetupTest, TouchesOnlyMoveTheTouchPoint) {
  h().tap(Vec2(300, 400));
  EXPECT_NEAR(layer->getTouchPoint().x, 300, 1e-3);
  EXPECT_NEAR(layer->getTouchPoint().y, 400, 1e-3);
  // This layer tracks the point without logging it.
  EXPECT_TRUE(eventsOf("log").empty());
}

}  // namespace
