// The Spa's treatments: the three cleansing cycles (apply, shower, towel) and the single
// features (pimples, buds, cucumber slices, eyebrow hairs, nose strip, blackheads).

#include "engine/particles/particle_system.h"
#include "engine/render/render_texture.h"
#include "tests/game/spa_support.h"

namespace spatest {
namespace {

using vexel::Sprite;

// --- the cleansing cycles ----------------------------------------------------------------------

struct CycleCase {
  const char* what;
  int index;  // reveal step 0..2
  int page;
  // Tool numbers count from 1 while stepDone and the panel slots count from 0, so the step of tool
  // n is stepDone[n - 1]: the purple mask's tools 4, 5 and 6 mark entries 3, 4 and 5.
  int tool, showerTool, towelTool;
  Sprite* Spa_View::*overlay;
  Sprite* Spa_View::*dirt;
  int spots;
  const char* voice;
  const char* towelVoice;
  // The first spot needs no wait, so n spots take at least (n - 1) * 0.5 s: 7 spots give 3.0 and
  // 14 give 6.5. Change this together with spots.
  double minSeconds;  // one spot per 0.5 s
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name when a case fails,
// so it has to stay in the same namespace as CycleCase.
void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.what; }

class SpaCycleTest : public SpaTest, public ::testing::WithParamInterface<CycleCase> {};

// The three phases build on one another and cannot be reordered: the shower marks its step only
// over a finished mask, and the towel needs the drops that the shower leaves. Each phase adds one
// sparkle to the count taken at the start, which is how the test tells that a step was rewarded
// once and not twice.
TEST_P(SpaCycleTest, ApplyShowerOffAndTowelDryMarksThreeSteps) {
  const CycleCase& c = GetParam();
  ready();
  turnTo(c.page);
  Sprite* overlay = spa->*c.overlay;
  Sprite* dirt = spa->*c.dirt;
  const int sparkles = plays("PARTICLE 1.mp3");

  const double started = now();
  applyReveal(c.index);
  EXPECT_EQ(spa->stepDone[c.tool - 1], 1);
  EXPECT_EQ(spa->spotCount[c.index], c.spots);
  int marked = 0;
  // Summing the flags separately from spotCount checks that the two records agree, so a spot
  // rubbed twice cannot stand in for one that was missed.
  for (int k = 0; k < c.spots; ++k) marked += spa->revealSpots(c.index)[k];
  EXPECT_EQ(marked, c.spots);
  // The voice line plays on completion, so its time stamp, measured from the start of the rubbing,
  // gives the duration without counting whatever the helper does afterwards.
  const double took = playedAt(c.voice, started) - started;
  EXPECT_GE(took, c.minSeconds) << "at most one spot every 0.5 s";
  EXPECT_EQ(overlay->getOpacity(), 255);
  EXPECT_TRUE(overlay->isVisible());
  // A finished mask is applied and on the face but no longer in progress. A partly rubbed one
  // still has the in-progress flag set, and washing it off marks no step.
  EXPECT_EQ(spa->maskApplied[c.index], 1);
  EXPECT_EQ(spa->maskOnFace[c.index], 1);
  EXPECT_EQ(spa->maskInProgress[c.index], 0);
  EXPECT_EQ(plays("PARTICLE 1.mp3"), sparkles + 1);
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(dirt->getOpacity(), 255) << "the dirt goes with the shower, not before";

  // The shower fades the overlay by one unit a frame while it sprays the face.
  wait(0.3);
  down(kShowerIcon);
  move(Vec2(434, 500));
  h().frames(60);
  // The tolerance of 2 covers the frames that the touch-down and the move run themselves, in which
  // the spray may already be fading the overlay.
  EXPECT_NEAR(overlay->getOpacity(), 255 - 60, 2);
  // About 195 units are left at one per frame, which is 3.25 s at 60 frames a second, so 3.5 s
  // reaches zero with a little to spare.
  wait(3.5);
  up(Vec2(434, 500));
  EXPECT_EQ(overlay->getOpacity(), 0);
  EXPECT_EQ(spa->stepDone[c.showerTool - 1], 1);
  EXPECT_EQ(dirt->getOpacity(), 0);
  EXPECT_EQ(plays("COOL SHOWER.mp3"), 1);
  for (Sprite* d : spa->waterDrops) EXPECT_TRUE(d->isVisible());
  // This is the cycle's towel icon, in slot towelTool - 1. Opacity 255 means there are drops to
  // wipe and the towel can be picked; at 150 it is greyed and a touch on it picks nothing.
  EXPECT_EQ(spa->panelIcons[c.index == 0 ? 2 : c.index == 1 ? 5 : 10]->getOpacity(), 255);
  EXPECT_EQ(plays("PARTICLE 1.mp3"), sparkles + 2);

  wait(0.3);
  towel();
  EXPECT_EQ(spa->dropsWiped, 9);
  EXPECT_EQ(spa->stepDone[c.towelTool - 1], 1);
  EXPECT_EQ(plays(c.towelVoice), 1);
  EXPECT_EQ(plays("PARTICLE 1.mp3"), sparkles + 3);
  // The total proves that the cycle marked its own three steps and no others.
  EXPECT_EQ(doneCount(), 3);
}

// The index and the page are separate numbers: the yellow mask is reveal 2 but lies on page 4 with
// tools 9 to 11, so neither can be worked out from the other.
INSTANTIATE_TEST_SUITE_P(
    Cycles, SpaCycleTest,
    ::testing::Values(CycleCase{"foam", 0, 1, 1, 2, 3, &Spa_View::foamOverlay, &Spa_View::faceDirtSprite, 7,
                                "GREAT FACE WASH .mp3", "GOOD JOB .mp3", 3.0},
                      CycleCase{"purple mask", 1, 2, 4, 5, 6, &Spa_View::purpleMaskOverlay, &Spa_View::purpleDirtSprite,
                                14, "LOVE THE MASK.mp3", "LOVELY .mp3", 6.5},
                      CycleCase{"yellow mask", 2, 4, 9, 10, 11, &Spa_View::yellowMaskOverlay,
                                &Spa_View::yellowDirtSprite, 14, "GREAT MASK .mp3", "LOVELY .mp3", 6.5}));

TEST_F(SpaTest, RubbingOutsideTheFaceDrawsAndMarksNothing) {
  ready();
  down(kSpongeApplier);
  // The hit probe, not the finger, decides what is treated, and it sits at an offset from the
  // finger. fingerFor turns the wanted probe position into the touch that produces it.
  const Vec2 f = fingerFor(1, Vec2(660, 600));  // right of the face region
  move(f);
  wiggle(f, 1.0);
  EXPECT_EQ(spa->maskOnFace[0], 0);
  EXPECT_EQ(spa->maskInProgress[0], 0);
  EXPECT_EQ(spa->spotCount[0], 0);
  EXPECT_EQ(plays("soap rub.mp3"), 0);
  EXPECT_EQ(spa->brushPrevious, vexel::Point(0, 0)) << "no stroke was drawn";
  up(f);
}

TEST_F(SpaTest, MoveShorterThanOnePixelSkipsTheSpotTest) {
  ready();
  down(kSpongeApplier);
  // The probe's box (39.2 wide) ends 0.4 left of pimple 1's box (x 419..475).
  const Vec2 start = fingerFor(1, Vec2(399.0f, 446));
  // This long move does run the spot test, so the zero below shows that the probe is really clear
  // of the pimple: 399 + 19.6 = 418.6, short of 419.
  move(start);
  EXPECT_EQ(spa->spotCount[0], 0);
  // The probe's right edge is now at 419.2, past 419. The box check below proves the overlap, so
  // only the short distance can explain why no spot is counted.
  move(Vec2(start.x + 0.6f, start.y));  // now overlapping, but only 0.6 long
  EXPECT_TRUE(spa->hitProbe->getBoundingBox().intersectsRect(spa->pimpleSprites[1]->getBoundingBox()));
  EXPECT_EQ(spa->spotCount[0], 0);
  // This is 2.0 from the last touch and 2.6 from the start, so it is longer than a pixel whichever
  // of the two the distance is measured from.
  move(Vec2(start.x + 2.6f, start.y));
  EXPECT_EQ(spa->spotCount[0], 1);
  EXPECT_EQ(spa->foamSpots[1], 1);
  up(start);
}

TEST_F(SpaTest, ShowerBeforeFoamOnlyBringsDropsAndTheirTowelMarksNothing) {
  ready();
  shower(1.0, Vec2(434, 700));  // probe over the head towel
  for (Sprite* d : spa->waterDrops) EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(doneCount(), 0);
  EXPECT_EQ(plays("COOL SHOWER.mp3"), 0);
  const int sparkles = plays("PARTICLE 1.mp3");
  wait(0.2);
  towel();
  // All nine drops are wiped and the voice line plays, yet no step is marked: the wiping and its
  // reward are decided separately.
  EXPECT_EQ(spa->dropsWiped, 9);
  EXPECT_EQ(plays("GOOD JOB .mp3"), 1) << "the towel's line plays";
  EXPECT_EQ(spa->stepDone[2], 0) << "nothing was applied";
  EXPECT_EQ(plays("PARTICLE 1.mp3"), sparkles);
}

TEST_F(SpaTest, PartlyRubbedFoamWashesOffWithoutMarkingAndTheDirtStays) {
  ready();
  down(kSpongeApplier);
  wait(0.35);
  // Each wiggle lasts 0.6 s, longer than the 0.5 s between spots, so each of the three pimples
  // gets its spot.
  for (int k = 0; k < 3; ++k) wiggle(fingerFor(1, kPimples[k]), 0.6);
  up(Vec2(300, 300));
  ASSERT_EQ(spa->spotCount[0], 3);
  ASSERT_EQ(spa->maskInProgress[0], 1);
  // Picked up again while in progress: the same capture goes on, the spots stay.
  down(kSpongeApplier);
  EXPECT_EQ(spa->spotCount[0], 3);
  up(kSpongeApplier);
  wait(0.4);
  // A full overlay needs 255 frames to fade, or 4.25 s, so 4.6 s is enough to wash it off
  // completely.
  shower(4.6);
  EXPECT_EQ(spa->foamOverlay->getOpacity(), 0);
  EXPECT_EQ(plays("COOL SHOWER.mp3"), 1);
  // Neither the foam step nor the shower step counts, although the shower's voice line has played.
  EXPECT_EQ(doneCount(), 0);
  EXPECT_EQ(spa->faceDirtSprite->getOpacity(), 255);
  EXPECT_EQ(spa->spotCount[0], 0);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(spa->foamSpots[k], 0);
  EXPECT_FALSE(spa->foamTexture->isVisible()) << "the capture went with the wash";
  // Afterwards the applier starts afresh: a new capture over the whole face.
  wait(0.3);
  down(kSpongeApplier);
  EXPECT_EQ(spa->spotCount[0], 0);
  // The wash left the overlay at opacity 0, so a fresh start has to restore it or the new foam
  // would stay invisible.
  EXPECT_EQ(spa->foamOverlay->getOpacity(), 255);
  EXPECT_TRUE(spa->foamTexture->isVisible());
  up(kSpongeApplier);
}

TEST_F(SpaTest, RubbingHidesTheDropsSoTheTowelHasNothingToWipe) {
  ready();
  shower(0.3, Vec2(434, 700));
  ASSERT_EQ(spa->panelIcons[2]->getOpacity(), 255);
  down(kSpongeApplier);
  move(fingerFor(1, Vec2(384, 600)));
  up(fingerFor(1, Vec2(384, 600)));
  for (Sprite* d : spa->waterDrops) EXPECT_FALSE(d->isVisible());
  // The towel's icon follows the drops: hiding them greys it again, and the touch below confirms
  // that a greyed towel is not picked up.
  EXPECT_EQ(spa->panelIcons[2]->getOpacity(), 150);
  down(kTowelIcon);
  EXPECT_EQ(spa->currentTool, 0);
  up(kTowelIcon);
}

struct SecondCase {
  int index, page;
  // Counted from after the first completion, so 0 means that the second one is silent.
  int secondSparkles;  // sparkles of the second completion on the same visit
};
class SpaSecondApplyTest : public SpaTest, public ::testing::WithParamInterface<SecondCase> {};

TEST_P(SpaSecondApplyTest, SecondCompletionOnOneVisit) {
  const SecondCase& c = GetParam();
  ready();
  turnTo(c.page);
  applyReveal(c.index);
  ASSERT_EQ(spa->maskApplied[c.index], 1);
  wait(0.6);
  const int sparkles = plays("PARTICLE 1.mp3");
  applyReveal(c.index);  // picked up again: starts afresh, all spots again
  EXPECT_EQ(spa->spotCount[c.index], c.index == 0 ? 7 : 14);
  EXPECT_EQ(plays("PARTICLE 1.mp3"), sparkles + c.secondSparkles);
}

// The foam sparkles on its first completion per visit only; the purple mask sparkles again
// while its shower step is still open.
INSTANTIATE_TEST_SUITE_P(Reveals, SpaSecondApplyTest, ::testing::Values(SecondCase{0, 1, 0}, SecondCase{1, 2, 1}));

// --- page 3 --------------------------------------------------------------------------------------

TEST_F(SpaTest, RemoverSqueezesAPimpleAMoveThenBudRemoverTakesTheBuds) {
  // A pimple's opacity shows how far its treatment has come: 255 is untouched, 80 is squeezed and
  // 0 is gone once the bud remover has taken it. The bud remover works only on squeezed ones, so
  // the tools must be used in this order.
  ready();
  turnTo(3);
  // The bud remover over untouched pimples does nothing.
  down(kBudApplier);
  wait(0.35);
  for (Vec2 p : kPimples) move(fingerFor(8, p));
  up(Vec2(300, 300));
  EXPECT_EQ(spa->budsRemoved, 0);
  EXPECT_EQ(plays("pimple bud remove.mp3"), 0);
  for (Sprite* p : spa->pimpleSprites) EXPECT_EQ(p->getOpacity(), 255);

  // No cool-down: seven moves, seven frames, seven pimples.
  down(kRemoverIcon);
  for (Sprite* r : spa->removerRings) EXPECT_TRUE(r->isVisible());
  EXPECT_EQ(plays("REMOVE THE PIMPLES PLEASE .mp3"), 1);
  const double t0 = now();
  for (Vec2 p : kPimples) move(fingerFor(7, p));
  EXPECT_EQ(plays("pimple remove.mp3"), 7);
  // Seven frames at 60 a second take about 0.117 s, so a wait of even one frame per pimple would
  // break this limit.
  EXPECT_LT(now() - t0, 0.13);
  for (Sprite* p : spa->pimpleSprites) EXPECT_EQ(p->getOpacity(), 80);
  EXPECT_EQ(spa->stepDone[6], 1);
  // The seventh pimple ends the step and puts the tool back while the finger is still down; the
  // lift further on releases nothing.
  EXPECT_EQ(spa->currentTool, 0);
  EXPECT_EQ(plays("O NO MORE PIMPLES .mp3"), 1);
  EXPECT_TRUE(spa->panelIcons[6]->isVisible());
  EXPECT_EQ(spa->pimpleBurst->getPosition(), kPimples[6]);
  EXPECT_NE(spa->pimpleBurst->getParent(), nullptr) << "the burst is reused, it stays in the tree";
  up(Vec2(300, 300));
  // A second later the burst has had time to play, so the check that follows would catch one that
  // removes itself from the tree when it ends.
  wait(1.0);
  EXPECT_NE(spa->pimpleBurst->getParent(), nullptr);

  // Only squeezed pimples show a bud ring.
  down(kBudApplier);
  wait(0.35);
  for (int k = 0; k < 7; ++k) EXPECT_TRUE(spa->budRings[k]->isVisible());
  for (Vec2 p : kPimples) move(fingerFor(8, p));
  up(Vec2(300, 300));
  EXPECT_EQ(spa->budsRemoved, 7);
  for (Sprite* p : spa->pimpleSprites) EXPECT_EQ(p->getOpacity(), 0);
  EXPECT_EQ(spa->stepDone[7], 1);
  EXPECT_TRUE(spa->panelApplierIcons[7]->isVisible());
}

// --- page 5 --------------------------------------------------------------------------------------

TEST_F(SpaTest, BothSlicesOnTheEyesMarkStepTwelveWithItsLinesOnce) {
  ready();
  turnTo(5);
  const int sparkles = plays("PARTICLE 1.mp3");
  placeSlice(kCucumberA, kLeftEye);
  // A slice's eye is 0 when it lies on none, 1 for the left and 2 for the right. Step 12 needs
  // both slices, so one alone leaves it open.
  EXPECT_EQ(spa->leftEyeTaken, 1);
  EXPECT_EQ(spa->panelIcons[13]->getOpacity(), 150);
  EXPECT_EQ(spa->stepDone[11], 0);
  placeSlice(kCucumberB, kRightEye);
  EXPECT_EQ(spa->cucumbersPlaced, 2);
  EXPECT_EQ(spa->stepDone[11], 1);
  EXPECT_EQ(plays("Cucumber put.mp3"), 2);
  EXPECT_EQ(plays("AHA NATURAL EYE MASK.mp3"), 1);
  EXPECT_EQ(plays("VERY NATURAL .mp3"), 1);
  EXPECT_EQ(plays("PARTICLE 1.mp3"), sparkles + 1);

  // With both slices on, the shower shows no drops. The first wash-off leaves step 13 open
  // and blocks the other slice for 2 s and the page arrows for 1 s.
  down(kShowerIcon);
  move(Vec2(434, 560));
  for (Sprite* d : spa->waterDrops) EXPECT_FALSE(d->isVisible());
  // One move washes off one slice only. Its eye goes back to 0 and a separate washed flag
  // remembers it, while step 13 stays open for the other slice.
  EXPECT_EQ(spa->cucumberAEye, 0);
  EXPECT_TRUE(spa->cucumberAWashed);
  EXPECT_EQ(spa->cucumberBEye, 2);
  EXPECT_EQ(spa->stepDone[12], 0);
  EXPECT_EQ(spa->currentTool, 13);
  // Ten rounds of 0.15 s plus a frame each come to about 1.7 s, inside the 2 s block. Shifting x
  // by one pixel makes the touches differ while the shower stays over the slice.
  for (int i = 0; i < 10; ++i) {
    move(Vec2(434.f + (i % 2), 560));
    wait(0.15);
  }
  EXPECT_EQ(spa->cucumberBEye, 2) << "blocked for 2 s";
  up(Vec2(434, 560));
  const int page = spa->panelPage;
  tap(kNextArrow);  // 1.6 s after the wash-off: the arrows are free again
  EXPECT_EQ(spa->panelPage, page + 1);
}

TEST_F(SpaTest, ArrowsWaitOneSecondAfterASliceIsWashedOff) {
  ready();
  turnTo(5);
  placeSlice(kCucumberA, kLeftEye);
  down(kShowerIcon);
  move(Vec2(434, 560));
  ASSERT_EQ(spa->cucumberAEye, 0);
  up(Vec2(434, 560));
  wait(0.5);
  tap(kNextArrow);
  EXPECT_EQ(spa->panelPage, 5);
  // Together with the first half second and the frames of the lift and the tap, this passes the
  // one-second limit.
  wait(0.5);
  tap(kNextArrow);
  EXPECT_EQ(spa->panelPage, 6);
}

TEST_F(SpaTest, SecondPairOfSlicesNeitherSparklesNorMarksAgainButTheWashCompletesOnlyWithBoth) {
  ready();
  turnTo(5);
  placeSlice(kCucumberA, kLeftEye);
  placeSlice(kCucumberB, kRightEye);
  wait(0.3);
  washSlices();
  ASSERT_EQ(spa->stepDone[12], 1);
  EXPECT_EQ(plays("GOOD JOB .mp3"), 1);
  // With both slices washed off, the shower brings drops again, and these light up the page's
  // towel.
  for (Sprite* d : spa->waterDrops) EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(spa->panelIcons[13]->getOpacity(), 255);
  wait(2.5);  // the voice is free again
  const int sparkles = plays("PARTICLE 1.mp3");
  placeSlice(kCucumberA, kLeftEye);
  placeSlice(kCucumberB, kRightEye);
  EXPECT_EQ(plays("AHA NATURAL EYE MASK.mp3"), 2);
  EXPECT_EQ(plays("PARTICLE 1.mp3"), sparkles) << "step 12 sparkles the first time only";
}

TEST_F(SpaTest, PairLineIsGatedByAVoiceStillPlaying) {
  ready();
  turnTo(5);
  placeSlice(kCucumberA, kLeftEye);
  // A gated line just now: the shower's.
  down(kShowerIcon);
  up(Vec2(700, 950));
  ASSERT_EQ(plays("IT'S SHOWER TIME .mp3"), 1);
  placeSlice(kCucumberB, kRightEye);
  // The step is marked even though its line is skipped, so progress does not depend on whether the
  // voice is free.
  EXPECT_EQ(spa->stepDone[11], 1);
  EXPECT_EQ(plays("AHA NATURAL EYE MASK.mp3"), 0);
}

TEST_F(SpaTest, PageFiveTowelMarksItsStepOnlyAfterTheSlicesWereWashed) {
  ready();
  turnTo(5);
  // The shower with no slices on brings the drops under the shower head's box (its picture
  // reaches 400 left of its centre); the towel wipes them, but step 13 is open.
  down(kShowerIcon);
  // The shower head hangs 290 to the right of the finger: 434 + 290 - 400 = 324, which leaves the
  // drop at 265 uncovered. The move to 250 puts the box's left edge at 140 and reaches it.
  move(Vec2(434, 560));
  EXPECT_FALSE(spa->waterDrops[4]->isVisible()) << "(265, 549) is left of the head's box";
  move(Vec2(250, 560));
  wait(0.2);
  up(Vec2(250, 560));
  for (Sprite* d : spa->waterDrops) EXPECT_TRUE(d->isVisible());
  towel();
  EXPECT_EQ(spa->dropsWiped, 0) << "the page-5 towel starts over after nine";
  EXPECT_EQ(plays("GOOD JOB .mp3"), 1);
  EXPECT_EQ(spa->stepDone[13], 0);
  placeSlice(kCucumberA, kLeftEye);
  placeSlice(kCucumberB, kRightEye);
  wait(0.3);
  washSlices();
  ASSERT_EQ(spa->stepDone[12], 1);
  wait(0.3);
  const int sparkles = plays("PARTICLE 1.mp3");
  towel();
  EXPECT_EQ(spa->stepDone[13], 1);
  EXPECT_EQ(plays("PARTICLE 1.mp3"), sparkles + 1);
}

// --- page 6 --------------------------------------------------------------------------------------

TEST_F(SpaTest, TweezerPlucksAHairEveryPointSixSecondsAndTheSixthEndsTheStepOnce) {
  ready();
  turnTo(6);
  // The hair heights below are written before this offset is taken off. The order alternates
  // sides: x 448, 475 and 517 are right hairs, 300, 329 and 265 left ones.
  const double b = Spa_View::kBrowOffset;
  // Left hair 0 is taken last: the step ends while the sweep still has hairs 1 and 2 to try.
  const Vec2 order[6] = {{448, float(705 - b)}, {300, float(716 - b)}, {475, float(720 - b)},
                         {329, float(702 - b)}, {517, float(720 - b)}, {265, float(714 - b)}};
  down(kTweezerIcon);
  EXPECT_EQ(plays("TIME TO SHAVE THE EYE BROWS .mp3"), 1);
  move(fingerFor(15, order[0]));
  EXPECT_EQ(spa->hairsPlucked, 1);
  EXPECT_FALSE(spa->rightBrowHairs[0]->isVisible());
  EXPECT_TRUE(spa->closedEyesSprite->isVisible());
  // Over the next hair within 0.6 s: not yet.
  move(fingerFor(15, order[1]));
  wait(0.3);
  // The touch is shifted by one pixel so that this is a real move over the hair; only the 0.6 s
  // limit then holds the pluck back.
  move(fingerFor(15, Vec2(order[1].x + 1, order[1].y)));
  EXPECT_EQ(spa->hairsPlucked, 1);
  wait(0.35);
  move(fingerFor(15, order[1]));
  EXPECT_EQ(spa->hairsPlucked, 2);
  // A hair already gone does nothing.
  wait(0.7);
  // The limit has run out by now, so the unchanged count is due to the hair being gone.
  move(fingerFor(15, order[0]));
  EXPECT_EQ(spa->hairsPlucked, 2);
  for (int i = 2; i < 6; ++i) {
    wait(0.7);
    move(fingerFor(15, order[i]));
  }
  EXPECT_EQ(spa->hairsPlucked, 6);
  EXPECT_EQ(spa->stepDone[14], 1);
  EXPECT_EQ(spa->currentTool, 0);
  EXPECT_EQ(plays("OH NO MORE UNWANTED HAIR .mp3"), 1);
  EXPECT_EQ(plays("PARTICLE 1.mp3"), 1);
  EXPECT_EQ(plays("eyebrow hair pick.mp3"), 6);
  // The two log texts differ in case and are matched as written. Three of each show that the six
  // plucks were shared evenly between the brows.
  EXPECT_EQ(countOf("log \"LEFT\""), 3);
  EXPECT_EQ(countOf("log \"Right\""), 3);
  up(Vec2(300, 300));
  EXPECT_TRUE(spa->panelIcons[14]->isVisible());
}

TEST_F(SpaTest, NoseStripSticksOncePeelsOffAndThenNoLongerSticks) {
  ready();
  turnTo(6);
  down(kNoseIcon);
  move(Vec2(386, 300));  // the strip's box is far from the nose
  EXPECT_TRUE(spa->noseDotsSprite->isVisible());
  move(Vec2(386, 501));
  EXPECT_FALSE(spa->noseDotsSprite->isVisible());
  EXPECT_TRUE(spa->placedNoseStrip->isVisible());
  EXPECT_EQ(spa->stepDone[15], 1);
  EXPECT_EQ(plays("tape apply.mp3"), 1);
  up(Vec2(386, 501));
  // By now the strip has peeled off and dropped below the bottom edge, where y is negative.
  wait(4.1);
  EXPECT_FLOAT_EQ(spa->placedNoseStrip->getPositionY(), -100);
  down(kNoseIcon);
  move(Vec2(386, 501));
  EXPECT_EQ(spa->currentTool, 16);
  EXPECT_EQ(plays("tape apply.mp3"), 1);
  up(Vec2(386, 501));
}

TEST_F(SpaTest, LaserFadesAPatchOneUnitPerMoveNotPerFrame) {
  ready();
  turnTo(6);
  down(kLaserIcon);
  // The left patch is hit at x 477 and the right one at x 291, the opposite way round from the
  // brow hairs, where left has the smaller x.
  const Vec2 f = fingerFor(17, Vec2(477, 550));
  move(f);
  EXPECT_EQ(spa->leftBlackheadSprite->getOpacity(), 254);
  wait(2.0);  // holding still burns nothing
  EXPECT_EQ(spa->leftBlackheadSprite->getOpacity(), 254);
  for (int i = 0; i < 10; ++i) move(Vec2(f.x + (i % 2), f.y));
  EXPECT_EQ(spa->leftBlackheadSprite->getOpacity(), 244);
  EXPECT_EQ(spa->rightBlackheadSprite->getOpacity(), 255);
  // Only 243 of these 300 moves are needed to go from 244 to 1; the rest show that the patch holds
  // there.
  for (int i = 0; i < 300; ++i) move(Vec2(f.x + (i % 2), f.y));
  EXPECT_EQ(spa->leftBlackheadSprite->getOpacity(), 1) << "stops at 1 until both are done";
  EXPECT_EQ(spa->stepDone[16], 0);
  const Vec2 g = fingerFor(17, Vec2(291, 550));
  // 255 - 253 = 2, one unit short. The single move after this brings the right patch to 1 as well,
  // which ends the step and clears both patches to 0.
  for (int i = 0; i < 253; ++i) move(Vec2(g.x + (i % 2), g.y));
  EXPECT_EQ(spa->rightBlackheadSprite->getOpacity(), 2);
  EXPECT_EQ(spa->stepDone[16], 0);
  move(g);
  EXPECT_EQ(spa->stepDone[16], 1);
  EXPECT_EQ(spa->leftBlackheadSprite->getOpacity(), 0);
  EXPECT_EQ(spa->rightBlackheadSprite->getOpacity(), 0);
  EXPECT_EQ(plays("OH NO NO MORE BLACK HEADS.mp3"), 1);
  up(g);
}

}  // namespace
}  // namespace spatest
