// The Spa's tools in hand: which touch picks which tool, what the release restores, the
// voice and sound rules, and one finger at a time.

#include <algorithm>
#include <random>

#include "engine/audio/audio_engine.h"
#include "engine/particles/particle_system.h"
#include "game/levels/spa/SpaTables.h"
#include "tests/game/spa_support.h"

namespace spatest {
namespace {

using vexel::Sprite;

struct PickCase {
  const char* what;
  int page;
  Vec2 touch;
  int tool;
  int cucumber;              // heldCucumber after the pick-up
  int slot;                  // the panel slot the tool comes back to
  bool applier;              // ... as its applier (else its icon)
  bool iconHiddenWhileHeld;  // the icon leaves the panel at pick-up
  Sprite* Spa_View::*held;   // the tool in hand (null: a cucumber slice)
  Vec2 parkedAfter;          // where the release puts it
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.what; }

const Vec2 kParked(10000, 10000);
const Vec2 kAway(150000, 150000);

class SpaPickTest : public SpaTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(SpaPickTest, TouchPicksTheToolAndTheLiftPutsItBack) {
  const PickCase& c = GetParam();
  ready();
  turnTo(c.page);
  const int clicks = plays("Other button.mp3");
  ASSERT_TRUE(panelShown());

  down(c.touch);
  EXPECT_EQ(spa->currentTool, c.tool);
  EXPECT_EQ(plays("Other button.mp3"), clicks + 1);
  EXPECT_FALSE(panelShown()) << "the setting panel hides while a tool is held";
  if (c.cucumber) {
    EXPECT_EQ(spa->heldCucumber, c.cucumber);
  }
  if (c.iconHiddenWhileHeld) {
    EXPECT_FALSE(spa->panelIcons[c.slot]->isVisible());
  }

  // A move off the face: the tool follows the finger, nothing is treated.
  const Vec2 off(700, 700);
  move(off);
  Sprite* held = c.held ? spa->*c.held : (c.cucumber == 2 ? spa->cucumberB : spa->cucumberA);
  EXPECT_LT(held->getPosition().distance(off), 600) << "the tool came to the finger";
  if (c.applier) {
    EXPECT_FALSE(spa->panelApplierIcons[c.slot]->isVisible()) << "the applier is in the hand";
  }

  up(off);
  EXPECT_EQ(spa->currentTool, 0);
  EXPECT_TRUE(panelShown());
  Sprite* back = c.applier ? spa->panelApplierIcons[c.slot] : spa->panelIcons[c.slot];
  EXPECT_TRUE(back->isVisible());
  if (c.held == &Spa_View::showerHead) {
    EXPECT_EQ(held->getPosition(), Vec2(off.x - 44410, off.y - 410));
  } else {
    EXPECT_EQ(held->getPosition(), c.parkedAfter);
  }
  EXPECT_EQ(spa->hitProbe->getPosition(), kParked);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, SpaPickTest,
    ::testing::Values(
        PickCase{"sponge applier", 1, kSpongeApplier, 1, 0, 0, true, false, &Spa_View::spongeInHand, kParked},
        PickCase{"cream jar", 1, {144, 140}, 1, 0, 0, true, false, &Spa_View::spongeInHand, kParked},
        PickCase{"shower 1", 1, kShowerIcon, 2, 0, 1, false, true, &Spa_View::showerHead, {}},
        PickCase{"purple applier", 2, kPurpleApplier, 4, 0, 3, true, false, &Spa_View::purpleApplierInHand, kParked},
        PickCase{"purple jar", 2, {130, 93}, 4, 0, 3, true, false, &Spa_View::purpleApplierInHand, kParked},
        PickCase{"shower 2", 2, kShowerIcon, 5, 0, 4, false, true, &Spa_View::showerHead, {}},
        PickCase{"pimple remover", 3, kRemoverIcon, 7, 0, 6, false, true, &Spa_View::pimpleRemoverInHand, kParked},
        PickCase{"bud remover", 3, kBudApplier, 8, 0, 7, true, false, &Spa_View::budRemoverInHand, kParked},
        PickCase{"bud liquid", 3, {500, 125}, 8, 0, 7, true, false, &Spa_View::budRemoverInHand, kParked},
        PickCase{"yellow applier", 4, kYellowApplier, 9, 0, 8, true, false, &Spa_View::yellowApplierInHand, kParked},
        PickCase{"yellow jar", 4, {140, 83}, 9, 0, 8, true, false, &Spa_View::yellowApplierInHand, kParked},
        PickCase{"shower 4", 4, kShowerIcon, 10, 0, 9, false, true, &Spa_View::showerHead, {}},
        PickCase{"cucumber A", 5, kCucumberA, 12, 1, 11, true, false, nullptr, kAway},
        PickCase{"cucumber B", 5, kCucumberB, 12, 2, 12, true, false, nullptr, kAway},
        PickCase{"shower 5", 5, kShowerIcon, 13, 0, 12, false, true, &Spa_View::showerHead, {}},
        PickCase{"tweezer", 6, kTweezerIcon, 15, 0, 14, false, true, &Spa_View::tweezerInHand, kAway},
        PickCase{"nose strip", 6, kNoseIcon, 16, 0, 15, false, true, &Spa_View::noseStripInHand, kParked},
        PickCase{"laser", 6, kLaserIcon, 17, 0, 16, false, true, &Spa_View::laserInHand, kParked}));

TEST_F(SpaTest, GreyedTowelPicksNothingUntilThereAreDropsToWipe) {
  ready();
  down(kTowelIcon);
  EXPECT_EQ(spa->currentTool, 0);
  up(kTowelIcon);
  // A shower over the head towel with nothing applied brings the drops and the towel.
  shower(0.2, Vec2(434, 700));
  EXPECT_TRUE(spa->waterDrops[0]->isVisible());
  ASSERT_EQ(spa->panelIcons[2]->getOpacity(), 255);
  down(kTowelIcon);
  EXPECT_EQ(spa->currentTool, 3);
  up(Vec2(700, 900));
  EXPECT_EQ(spa->panelIcons[2]->getOpacity(), 255) << "drops are still there to wipe";
}

TEST_F(SpaTest, JumpingApplierPicksNothing) {
  ready();
  tap(kSpongeApplier);  // picks and releases; the applier jumps for 0.3 s
  EXPECT_EQ(plays("Other button.mp3"), 1);
  wait(0.1);
  down(kSpongeApplier);
  EXPECT_EQ(spa->currentTool, 0);
  up(kSpongeApplier);
  wait(0.25);
  down(kSpongeApplier);
  EXPECT_EQ(spa->currentTool, 1);
  up(kSpongeApplier);
}

TEST_F(SpaTest, SecondGatedVoiceWithinTwoSecondsIsSkippedNotQueued) {
  ready();
  const std::string line = "IT'S SHOWER TIME .mp3";
  shower(0.3, Vec2(700, 900));
  EXPECT_EQ(plays(line), 1);
  wait(1.0);  // 1.3 s after the first
  shower(0.3, Vec2(700, 900));
  EXPECT_EQ(plays(line), 1);
  wait(3.0);
  EXPECT_EQ(plays(line), 1) << "a skipped line is not played later";
  shower(0.3, Vec2(700, 900));
  EXPECT_EQ(plays(line), 2);
}

struct LoopCase {
  int page;
  Vec2 icon;
  const char* loop;
};
class SpaLoopTest : public SpaTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(SpaLoopTest, LiftingTheFingerStopsTheLoopAtOnce) {
  const LoopCase& c = GetParam();
  ready();
  turnTo(c.page);
  down(c.icon);
  move(Vec2(600, 900));
  wait(1.0);
  EXPECT_EQ(audible(c.loop), 1);
  h().touchUp(Vec2(600, 900));
  EXPECT_EQ(audible(c.loop), 0);
  // Picked up again: the loop starts again (the sound rule is free after a lift).
  h().frames(1);
  down(c.icon);
  EXPECT_EQ(audible(c.loop), 1);
  up(c.icon);
}

INSTANTIATE_TEST_SUITE_P(Loops, SpaLoopTest,
                         ::testing::Values(LoopCase{1, kShowerIcon, "Shower.mp3"},
                                           LoopCase{5, kShowerIcon, "Shower.mp3"},
                                           LoopCase{6, kLaserIcon, "laser.mp3"}));

TEST_F(SpaTest, RubSoundRestartsAtMostEveryPointEightSecondsAndStopsOnLift) {
  ready();
  down(kSpongeApplier);
  const Vec2 f = fingerFor(1, Vec2(384, 600));
  move(f);
  const double start = now();
  wiggle(f, 2.0);
  // Rubbing every 0.1 s for 2 s: started at 0, 0.8 and 1.6 s.
  EXPECT_EQ(plays("soap rub.mp3"), 3);
  EXPECT_NEAR(playedAt("soap rub.mp3", start + 0.1) - start, 0.8, 0.12);
  EXPECT_EQ(audible("soap rub.mp3"), 1);
  h().touchUp(f);
  EXPECT_EQ(audible("soap rub.mp3"), 0);
}

TEST_F(SpaTest, ShowerStopsRisingAboveTheFaceLine) {
  ready();
  down(kShowerIcon);
  move(Vec2(400, 800));
  EXPECT_EQ(spa->showerHead->getPosition(), Vec2(690, 300));
  EXPECT_EQ(spa->hitProbe->getPosition(), Vec2(350, 900));
  move(Vec2(420, 900));  // above 830: only the horizontal parts follow
  EXPECT_EQ(spa->showerHead->getPosition(), Vec2(710, 300));
  EXPECT_EQ(spa->hitProbe->getPosition(), Vec2(370, 900));
  EXPECT_EQ(spa->showerSpray->getPosition(), Vec2(380, 940));
  up(Vec2(420, 900));
}

// One finger at a time: a second finger neither takes a second tool nor puts the first back.
TEST_F(SpaTest, SecondFingerCannotTakeAToolOrReleaseTheHeldOne) {
  ready();
  h().touchDown(kSpongeApplier, 0);
  h().frames(1);
  ASSERT_EQ(spa->currentTool, 1);
  h().touchDown(kShowerIcon, 1);
  h().frames(1);
  EXPECT_EQ(spa->currentTool, 1);
  EXPECT_TRUE(spa->panelIcons[1]->isVisible()) << "the shower stays on the panel";
  EXPECT_EQ(plays("Shower.mp3"), 0);
  h().touchMove(Vec2(700, 900), 1);
  h().frames(1);
  EXPECT_NE(spa->spongeInHand->getPosition(), Vec2(690, 950)) << "the sponge follows its own finger";
  h().touchUp(Vec2(700, 900), 1);
  h().frames(1);
  EXPECT_EQ(spa->currentTool, 1);
  EXPECT_FALSE(panelShown());
  h().touchMove(Vec2(500, 500), 0);
  h().frames(1);
  EXPECT_EQ(spa->spongeInHand->getPosition(), Vec2(490, 550));
  h().touchUp(Vec2(500, 500), 0);
  h().frames(1);
  EXPECT_EQ(spa->currentTool, 0);
  EXPECT_TRUE(panelShown());
  EXPECT_TRUE(spa->panelApplierIcons[0]->isVisible());
}

TEST_F(SpaTest, SliceDroppedOffTheEyesGoesBackAndEyesReopenOnlyWithNoSliceOnThem) {
  ready();
  turnTo(5);
  // Dropped nowhere near an eye: back to its slot, blinking resumes.
  down(kCucumberA);
  EXPECT_TRUE(spa->closedEyesSprite->isVisible());
  move(Vec2(600, 300));
  up(Vec2(600, 300));
  EXPECT_EQ(spa->cucumbersPlaced, 0);
  EXPECT_EQ(spa->cucumberA->getPosition(), kAway);
  EXPECT_TRUE(spa->panelApplierIcons[11]->isVisible());
  wait(0.2);
  EXPECT_TRUE(spa->openEyesSprite->isVisible());

  // A on the left eye; B dropped off the eyes: the eyes stay closed.
  placeSlice(kCucumberA, kLeftEye);
  ASSERT_EQ(spa->cucumberAEye, 1);
  EXPECT_EQ(spa->cucumberA->getPosition(), kLeftEye);
  down(kCucumberB);
  move(Vec2(600, 300));
  up(Vec2(600, 300));
  EXPECT_EQ(spa->cucumberB->getPosition(), kAway);
  for (int f = 0; f < 60 * 7; ++f) {
    h().frames(1);
    ASSERT_TRUE(spa->closedEyesSprite->isVisible()) << "frame " << f;
  }
  // B over the eye A already covers does not stick there either.
  down(kCucumberB);
  move(Vec2(kLeftEye.x, kLeftEye.y - 70));
  EXPECT_EQ(spa->currentTool, 12);
  EXPECT_EQ(spa->cucumberBEye, 0);
  up(Vec2(kLeftEye.x, kLeftEye.y - 70));
  EXPECT_EQ(spa->cucumbersPlaced, 1);
}

}  // namespace
}  // namespace spatest

namespace spatest {
namespace {

// With banner space the whole level is squeezed (top edge kept); touches are converted into
// the level's own space, so tools are picked where they are drawn and work where they are.
TEST_F(SpaTest, SqueezedLevelPicksAndRubsWhereThingsAreDrawn) {
  ScalePixels = 90;
  spa = start<Spa_View>();
  advanceTo(3.3, now() - 0.02);
  ASSERT_FLOAT_EQ(spa->getScaleY(), 0.9f);
  auto onScreen = [](Vec2 p) { return Vec2(p.x, 1024 - (1024 - p.y) * 0.9f); };
  down(onScreen(kSpongeApplier));
  ASSERT_EQ(spa->currentTool, 1);
  const Vec2 f = fingerFor(1, kPimples[5]);
  move(onScreen(f));
  EXPECT_NEAR(spa->hitProbe->getPositionX(), kPimples[5].x, 0.01);
  EXPECT_NEAR(spa->hitProbe->getPositionY(), kPimples[5].y, 0.01);
  EXPECT_EQ(spa->foamSpots[5], 1);
  up(onScreen(f));
}

}  // namespace
}  // namespace spatest

namespace spatest {
namespace {

// Random play for two game minutes (fixed seed): touches start on the panel's tool places,
// the arrows or anywhere, wander over the face and lift. After every lift no tool is left in
// hand, the setting panel is back and every panel icon of the page can be picked again; the
// step flags only ever go up.
TEST_F(SpaTest, RandomPlayKeepsTheToolsAndThePanelConsistent) {
  ready();
  const Vec2 starts[] = {kSpongeApplier, kShowerIcon, kTowelIcon,     kPurpleApplier, kRemoverIcon, kBudApplier,
                         kYellowApplier, kCucumberA,  kCucumberB,     kTweezerIcon,   kNoseIcon,    kLaserIcon,
                         kNextArrow,     kPrevArrow,  Vec2(384, 600), Vec2(100, 900)};
  std::mt19937 rng(7);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  std::vector<int> before(spa->stepDone.size(), 0);
  for (int round = 0; round < 400; ++round) {
    const Vec2 s = starts[rng() % (sizeof starts / sizeof starts[0])];
    down(s);
    Vec2 p = s;
    const int moves = int(rng() % 40);
    for (int m = 0; m < moves; ++m) {
      p = Vec2(std::clamp(p.x + uni(-60, 60), 0.f, 768.f), std::clamp(p.y + uni(-40, 80), 0.f, 1024.f));
      move(p);
      if (rng() % 4 == 0) wait(0.1);
    }
    up(p);
    ASSERT_EQ(spa->currentTool, 0) << "round " << round;
    ASSERT_TRUE(panelShown()) << "round " << round;
    for (int s2 = 0; s2 < 17; ++s2)
      if (spa::kPanelSlots[s2].page == spa->panelPage) {
        ASSERT_TRUE(spa->panelIcons[s2]->isVisible()) << "round " << round << " slot " << s2;
      }
    for (size_t i = 0; i < before.size(); ++i) {
      ASSERT_GE(spa->stepDone[i], before[i]);
      before[i] = spa->stepDone[i];
    }
    ASSERT_GE(spa->panelPage, 1);
    ASSERT_LE(spa->panelPage, 6);
    wait(uni(0, 0.4f));
  }
  EXPECT_EQ(runningName(), "Spa_View");
}

}  // namespace
}  // namespace spatest
