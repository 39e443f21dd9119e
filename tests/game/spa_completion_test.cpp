// The Spa's per-frame update: leaving a page drops its unfinished work, and the celebration
// plays once when all seventeen steps are done.

#include <set>

#include "engine/particles/particle_system.h"
#include "engine/render/render_texture.h"
#include "game/screens/LevelSelection.h"
#include "tests/game/spa_support.h"

namespace spatest {
namespace {

using vexel::Sprite;

TEST_F(SpaTest, TurningThePageMidFoamReopensTheEyesAndDropsTheFoam) {
  ready();
  down(kSpongeApplier);
  wait(0.35);
  for (int k = 0; k < 3; ++k) wiggle(fingerFor(1, kPimples[k]), 0.6);
  up(Vec2(300, 300));
  ASSERT_EQ(spa->spotCount[0], 3);
  ASSERT_EQ(spa->foamOverlay->getOpacity(), 255);
  ASSERT_TRUE(spa->foamTexture->isVisible());
  // The release restarted blinking; the rubbing state stays until the page goes.
  turnTo(2);
  EXPECT_EQ(spa->foamOverlay->getOpacity(), 0);
  EXPECT_FALSE(spa->foamTexture->isVisible());
  EXPECT_EQ(spa->maskOnFace[0], 0);
  EXPECT_EQ(spa->maskInProgress[0], 0);
  EXPECT_EQ(spa->spotCount[0], 0);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(spa->foamSpots[k], 0);
  EXPECT_EQ(spa->panelIcons[2]->getOpacity(), 150);
  turnTo(1);
  down(kSpongeApplier);
  EXPECT_EQ(spa->spotCount[0], 0) << "the sponge starts afresh";
  EXPECT_EQ(spa->maskInProgress[0], 0);
  up(kSpongeApplier);
}

TEST_F(SpaTest, LeavingWhileRubbingReopensTheEyes) {
  ready();
  // Rubbing closes the eyes. While the sponge is held no arrow can be touched (one finger at
  // a time), so the page is set here as a turn would set it: the update reopens the eyes.
  down(kSpongeApplier);
  move(fingerFor(1, Vec2(384, 600)));
  ASSERT_TRUE(spa->closedEyesSprite->isVisible());
  spa->panelPage = 2;
  h().frames(1);
  EXPECT_EQ(spa->maskOnFace[0], 0);
  wait(0.15);
  EXPECT_TRUE(spa->openEyesSprite->isVisible()) << "blinking restarted by the page change";
  spa->panelPage = 1;
  up(Vec2(300, 300));
}

TEST_F(SpaTest, FinishedFoamStaysDoneButItsShowerNeedsANewApplication) {
  ready();
  applyReveal(0);
  ASSERT_EQ(spa->stepDone[0], 1);
  turnTo(2);
  turnTo(1);
  EXPECT_EQ(spa->stepDone[0], 1);
  EXPECT_EQ(spa->maskApplied[0], 0);
  EXPECT_EQ(spa->foamOverlay->getOpacity(), 0);
  shower(4.6);
  EXPECT_EQ(plays("COOL SHOWER.mp3"), 0);
  EXPECT_EQ(spa->stepDone[1], 0);
  EXPECT_EQ(spa->faceDirtSprite->getOpacity(), 255);
  // Applied again on this visit, the shower finishes the step.
  wait(0.3);
  applyReveal(0);
  wait(0.3);
  shower(4.6);
  EXPECT_EQ(spa->stepDone[1], 1);
  EXPECT_EQ(spa->faceDirtSprite->getOpacity(), 0);
}

TEST_F(SpaTest, SlicesFallOffWhenThePageTurnsAndTheWashMustStartOver) {
  ready();
  turnTo(5);
  placeSlice(kCucumberA, kLeftEye);
  placeSlice(kCucumberB, kRightEye);
  ASSERT_EQ(spa->stepDone[11], 1);
  wait(0.3);
  // One slice washed off, then the page turns.
  down(kShowerIcon);
  move(Vec2(434, 560));
  ASSERT_TRUE(spa->cucumberAWashed);
  up(Vec2(434, 560));
  wait(1.1);
  turnTo(6);
  EXPECT_EQ(spa->cucumbersPlaced, 0);
  EXPECT_EQ(spa->leftEyeTaken + spa->rightEyeTaken, 0);
  EXPECT_EQ(spa->cucumberB->getPosition(), Vec2(1500000, 150000));
  EXPECT_TRUE(spa->panelApplierIcons[11]->isVisible());
  EXPECT_TRUE(spa->panelApplierIcons[12]->isVisible());
  wait(0.15);
  EXPECT_TRUE(spa->openEyesSprite->isVisible());
  EXPECT_EQ(spa->stepDone[11], 1) << "step 12 stays done";
  EXPECT_EQ(spa->stepDone[12], 0);
  // Back on page 5: both slices must go on and be washed off again within this visit.
  turnTo(5);
  placeSlice(kCucumberA, kLeftEye);
  placeSlice(kCucumberB, kRightEye);
  wait(0.3);
  washSlices();
  EXPECT_EQ(spa->stepDone[12], 1);
}

TEST_F(SpaTest, PlayingEveryStepEndsInOneCelebration) {
  playEverything();
  for (int i = 0; i < 17; ++i) EXPECT_EQ(spa->stepDone[i], 1) << "step " << i + 1;
  EXPECT_EQ(spa->levelComplete, 1);
  EXPECT_EQ(plays("PARTICLE.mp3"), 1);
  vexel::ParticleSystemQuad* burst = nullptr;
  for (vexel::Node* n : spa->getChildren())
    if (n->getZOrder() == 9990) burst = dynamic_cast<vexel::ParticleSystemQuad*>(n);
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->getPosition(), Vec2(384, 1024));
}

// With sixteen steps done, the last one (whichever it is) ends the level at once.
struct LastStepCase {
  const char* what;
  int page;
  int step;
};
void PrintTo(const LastStepCase& c, std::ostream* os) { *os << c.what; }

class SpaLastStepTest : public SpaTest, public ::testing::WithParamInterface<LastStepCase> {
 protected:
  void finish(const LastStepCase& c) {
    switch (c.step) {
      case 16:
        stickNoseStrip();
        break;
      case 12:
        placeSlice(kCucumberA, kLeftEye);
        placeSlice(kCucumberB, kRightEye);
        break;
      case 8:
        squeezePimples();
        wait(0.1);
        removeBuds();
        break;
    }
  }
};

TEST_P(SpaLastStepTest, CelebratesAtOnceAndThePanelsNextButtonPulses) {
  const LastStepCase& c = GetParam();
  ready();
  turnTo(c.page);
  for (int i = 0; i < 17; ++i)
    if (i != c.step - 1) spa->stepDone[i] = 1;
  h().frames(3);
  EXPECT_EQ(spa->levelComplete, 0);
  EXPECT_EQ(plays("PARTICLE.mp3"), 0);
  finish(c);
  ASSERT_EQ(spa->stepDone[c.step - 1], 1);
  EXPECT_EQ(spa->levelComplete, 1);
  const double at = playedAt("PARTICLE.mp3");
  ASSERT_GT(at, 0);
  EXPECT_LT(now() - at, 0.05) << "in the frame the last step was done";

  // The closing line comes 2.3 s later, one of the two.
  wait(2.4);
  const double a = playedAt("I FEEL SO GOOD AFTER THE TREATMENT.mp3");
  const double b = playedAt("I AM SO GRATEFUL FOR THE WONDERFUL TREATMENT YOU GAVE.mp3");
  EXPECT_NE(a < 0, b < 0) << "exactly one closing line";
  EXPECT_NEAR(std::max(a, b) - at, 2.3, 0.02);

  // The next button pulses between 0.9 and 1.0 of avgScale.
  ASSERT_NE(Setting, nullptr);
  std::set<int> scales;
  for (int f = 0; f < 30; ++f) {
    h().frames(1);
    scales.insert(int(Setting->nextItem->getScale() * 100 + 0.5f));
  }
  EXPECT_EQ(*scales.begin(), 90);
  EXPECT_EQ(*scales.rbegin(), 100);

  // Never again, whatever follows.
  turnTo(c.page == 6 ? 5 : 6);
  turnTo(c.page);
  wait(3.0);
  EXPECT_EQ(plays("PARTICLE.mp3"), 1);
}

INSTANTIATE_TEST_SUITE_P(LastSteps, SpaLastStepTest,
                         ::testing::Values(LastStepCase{"nose strip", 6, 16}, LastStepCase{"cucumber slices", 5, 12},
                                           LastStepCase{"pimple buds", 3, 8}));

TEST_F(SpaTest, ClosingLineDependsOnTheRandomDrawAndBothOccur) {
  // The same last step under several seeds: each run picks one of the two lines; over the
  // seeds both lines come up.
  std::set<std::string> lines;
  for (uint64_t seed = 1; seed <= 8 && lines.size() < 2; ++seed) {
    h().clearTrace();
    vexel::seedRandom(seed);
    spa = start<Spa_View>();
    advanceTo(3.3, now());
    turnTo(6);
    for (int i = 0; i < 17; ++i)
      if (i != 15) spa->stepDone[i] = 1;
    stickNoseStrip();
    wait(2.5);
    if (plays("I FEEL SO GOOD AFTER THE TREATMENT.mp3")) lines.insert("good");
    if (plays("I AM SO GRATEFUL FOR THE WONDERFUL TREATMENT YOU GAVE.mp3")) lines.insert("grateful");
  }
  EXPECT_EQ(lines.size(), 2u);
}

}  // namespace
}  // namespace spatest

namespace spatest {
namespace {

// Leaving the Spa (back key, after playing with several tools) frees everything it built: the
// level selection that follows holds as many live nodes as one started on its own.
TEST_F(SpaTest, LeavingTheLevelLeavesNoNodesBehind) {
  start<LevelSelection>();
  h().advance(2.0);
  const std::size_t alone = vexel::Node::liveNodes();

  spa = start<Spa_View>();
  advanceTo(3.3, now() - 0.02);
  applyReveal(0);
  wait(0.3);
  shower(1.0);
  turnTo(3);
  squeezePimples();
  turnTo(5);
  placeSlice(kCucumberA, kLeftEye);
  h().back();
  h().advance(2.0);
  ASSERT_EQ(runningName(), "LevelSelection");
  h().advance(2.0);
  EXPECT_EQ(vexel::Node::liveNodes(), alone);
}

}  // namespace
}  // namespace spatest
