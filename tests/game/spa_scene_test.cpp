// The Spa scene: the girl's picture and its overlays, start-up timing, blinking, the back key
// and the tool panel with its page turns.

#include <cmath>

#include "engine/render/render_texture.h"
#include "engine/texture/texture.h"
#include "tests/game/spa_support.h"

namespace spatest {
namespace {

using vexel::Sprite;

struct Placed {
  const char* what;
  Sprite* Spa_View::*field;
  float x, y;
  float scaleY;
  int z;
  bool visible;
};

TEST_F(SpaTest, GirlsPicturesSitAtTheirPlacesWithEyesAndHairsBelowNominal) {
  // The eyes sit 19 pixels and the eyebrow hairs 30.875 below their nominal design places.
  wait(0.2);  // the first blink (0.1 s) is over
  const Placed table[] = {
      {"body", &Spa_View::bodySprite, 384, 510, 0.85f, 3, true},
      {"head towel", &Spa_View::headTowelSprite, 379, 753, 0.85f, 6, true},
      {"lips", &Spa_View::lipsSprite, 384, 480, 1.0f, 5, true},
      {"eye whites", &Spa_View::eyeWhiteSprite, 384, 611, 0.85f, 1, true},
      {"open eyes", &Spa_View::openEyesSprite, 384, 626, 0.85f, 6, true},
      {"closed eyes", &Spa_View::closedEyesSprite, 382, 616, 0.85f, 6, false},  // after the first blink
      {"irises", &Spa_View::eyeballSprite, 384, 614, 0.85f, 1, true},
      {"face dirt", &Spa_View::faceDirtSprite, 388, 578, 0.85f, 5, true},
      {"purple dirt", &Spa_View::purpleDirtSprite, 400, 630, 0.85f, 5, true},
      {"yellow dirt", &Spa_View::yellowDirtSprite, 384, 595, 0.85f, 5, true},
      {"nose dots", &Spa_View::noseDotsSprite, 384, 545, 0.85f, 5, true},
      {"left blackheads", &Spa_View::leftBlackheadSprite, 477, 550, 0.85f, 5, true},
      {"right blackheads", &Spa_View::rightBlackheadSprite, 291, 550, 0.85f, 5, true},
      {"foam", &Spa_View::foamOverlay, 392, 585, 0.85f, 5, true},
  };
  for (const Placed& p : table) {
    SCOPED_TRACE(p.what);
    Sprite* s = spa->*p.field;
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->getPositionX(), p.x);
    EXPECT_FLOAT_EQ(s->getPositionY(), p.y);
    EXPECT_FLOAT_EQ(s->getScaleY(), p.scaleY);
    EXPECT_EQ(s->getZOrder(), p.z);
    EXPECT_EQ(s->isVisible(), p.visible);
    EXPECT_EQ(s->getParent(), spa->characterLayer);
    EXPECT_GT(s->getContentSize().width, 0) << "picture missing from the kit";
  }
  const float hairs[6][2] = {{265, 714}, {300, 716}, {329, 702}, {448, 705}, {475, 720}, {517, 720}};
  for (int i = 0; i < 6; ++i) {
    Sprite* hair = i < 3 ? spa->leftBrowHairs[i] : spa->rightBrowHairs[i - 3];
    EXPECT_FLOAT_EQ(hair->getPositionX(), hairs[i][0]);
    EXPECT_NEAR(hair->getPositionY(), hairs[i][1] - 30.875, 1e-4);
  }
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(spa->pimpleSprites[k]->getPosition(), kPimples[k]);
    EXPECT_EQ(spa->removerRings[k]->getPosition(), kPimples[k]);
    EXPECT_FALSE(spa->removerRings[k]->isVisible());
  }
  for (int k = 0; k < 9; ++k) EXPECT_FALSE(spa->waterDrops[k]->isVisible());
  // The overlays start transparent, the reveal textures above them at the same z.
  EXPECT_EQ(spa->foamOverlay->getOpacity(), 0);
  EXPECT_EQ(spa->purpleMaskOverlay->getOpacity(), 0);
  EXPECT_EQ(spa->yellowMaskOverlay->getOpacity(), 0);
  const auto& kids = spa->characterLayer->getChildren();
  auto at = [&](const vexel::Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
  ASSERT_NE(spa->foamTexture, nullptr);
  EXPECT_GT(at(spa->foamTexture), at(spa->yellowMaskOverlay));
  EXPECT_LT(at(spa->foamTexture), at(spa->openEyesSprite));
  EXPECT_EQ(spa->eraserBrush->getParent(), spa);
  EXPECT_EQ(spa->eraserBrush->getZOrder(), -1);
  EXPECT_TRUE((spa->eraserBrush->getBlendFunc() == vexel::BlendFunc{vexel::blend::ZERO, vexel::blend::ZERO}));
}

struct GirlCase {
  int girl;
  const char* body;
  const char* lips;
  const char* closedEyes;
};
class SpaGirlTest : public SpaTest, public ::testing::WithParamInterface<GirlCase> {
 protected:
  void SetUp() override {}
};

TEST_P(SpaGirlTest, PicturesFollowTheChosenGirl) {
  const GirlCase& c = GetParam();
  ScreenTest::SetUp();
  WhichCharacter = c.girl;
  spa = start<Spa_View>();
  auto& cache = vexel::TextureCache::instance();
  EXPECT_EQ(spa->bodySprite->getTexture(), cache.addImage(c.body));
  EXPECT_EQ(spa->lipsSprite->getTexture(), cache.addImage(c.lips));
  EXPECT_EQ(spa->closedEyesSprite->getTexture(), cache.addImage(c.closedEyes));
}

INSTANTIATE_TEST_SUITE_P(
    Girls, SpaGirlTest,
    ::testing::Values(GirlCase{1, "P3_character1.png", "makeup_lips_0.png", "Spa_View_Eye_Blink_1.png"},
                      GirlCase{2, "P3_character2.png", "makeup_lips_1.png", "Spa_View_Eye_Blink_2.png"},
                      GirlCase{3, "P3_character3.png", "makeup_lips_1.png", "Spa_View_Eye_Blink_3.png"},
                      GirlCase{4, "P3_character4.png", "makeup_lips_1.png", "Spa_View_Eye_Blink_4.png"}));

TEST_F(SpaTest, StartClearsTheChoicesOfTheOtherLevels) {
  selectedItam[3] = 4;
  selectedHair = 2;
  lips = 5;
  eyeBall = 7;
  def_dress = 3;
  spa = start<Spa_View>();
  EXPECT_EQ(selectedItam[3], 0);
  EXPECT_EQ(selectedHair, 0);
  EXPECT_EQ(lips, 0);
  EXPECT_EQ(eyeBall, 1);
  EXPECT_EQ(def_dress, 0);
  EXPECT_EQ(countPrefix("log \"analytics hit not sent: "), 2);  // one per Spa started
  EXPECT_EQ(Setting, spa->getChildren().empty() ? nullptr : Setting);
  ASSERT_NE(Setting, nullptr);
  EXPECT_EQ(Setting->getParent(), spa);
  EXPECT_EQ(Setting->getZOrder(), 100);
}

TEST_F(SpaTest, TouchesComeOnAfterThreeSecondsAndTheBackKeyAfterTwo) {
  advanceTo(1.9);
  h().back();
  h().frames(2);
  EXPECT_EQ(runningName(), "Spa_View");
  EXPECT_FALSE(traced("effects stop all"));
  advanceTo(2.9);
  tap(kSpongeApplier);
  EXPECT_EQ(spa->currentTool, 0);
  EXPECT_EQ(plays("Other button.mp3"), 0);

  // The back key (on since 2.0 s): effects stop, level selection comes through the fade.
  h().back();
  EXPECT_TRUE(traced("effects stop all"));
  h().advance(1.6);
  EXPECT_TRUE(traced("scene LevelSelection"));
}

TEST_F(SpaTest, FirstPickUpWorksAtThreeSeconds) {
  advanceTo(3.0);
  down(kSpongeApplier);
  EXPECT_EQ(spa->currentTool, 1);
  EXPECT_EQ(plays("Other button.mp3"), 1);
}

TEST_F(SpaTest, IntroVoiceBlocksOtherVoicesForThreePointTwoSeconds) {
  advanceTo(3.05);
  EXPECT_NEAR(playedAt("IT'S TIME TO TAKE A SPA TREATMENT.mp3"), 0.3, 0.02) << "0.3 s after the start";
  down(kShowerIcon);
  up(kShowerIcon);
  EXPECT_EQ(plays("IT'S SHOWER TIME .mp3"), 0) << "the intro voice still holds the voice";
  advanceTo(3.25);
  down(kShowerIcon);
  up(kShowerIcon);
  EXPECT_EQ(plays("IT'S SHOWER TIME .mp3"), 1);
}

TEST_F(SpaTest, BlinksLastOneTenthOfASecondAndRepeatEveryThreeToSixSeconds) {
  // Blinking starts when the panel is built: one blink at once.
  EXPECT_TRUE(spa->openEyesSprite->isVisible() || spa->closedEyesSprite->isVisible());
  int blinks = 0;
  bool wasClosed = spa->closedEyesSprite->isVisible();
  double closedSince = 0, longestClosed = 0;
  for (int f = 0; f < 60 * 14; ++f) {
    h().frames(1);
    const bool closed = spa->closedEyesSprite->isVisible();
    EXPECT_NE(closed, spa->openEyesSprite->isVisible());
    if (closed && !wasClosed) {
      ++blinks;
      closedSince = now();
    }
    if (!closed && wasClosed) longestClosed = std::max(longestClosed, now() - closedSince);
    wasClosed = closed;
  }
  EXPECT_GE(blinks, 2);  // 14 s at one blink every 3..6 s
  EXPECT_LE(blinks, 5);
  EXPECT_NEAR(longestClosed, 0.1, 0.02);
}

// --- the panel ---------------------------------------------------------------------------------

// Slots shown per page (icon and applier counts as the panel layout gives them).
int shownSlots(Spa_View* spa) {
  int n = 0;
  for (size_t s = 0; s < spa->panelIcons.size(); ++s)
    if (spa->panelIcons[s] && std::fabs(spa->panelIcons[s]->getScale() - 1.0f) < 1e-4f) ++n;
  return n;
}

TEST_F(SpaTest, StartShowsOnlyPageOneWithGreyedTowelAndBackArrow) {
  wait(0.35);
  EXPECT_EQ(spa->panelPage, 1);
  for (int s = 0; s < 3; ++s) EXPECT_FLOAT_EQ(spa->panelIcons[s]->getScale(), 1.0f) << s;
  EXPECT_FLOAT_EQ(spa->panelApplierIcons[0]->getScale(), 1.0f);
  for (int s = 3; s < 17; ++s) EXPECT_EQ(spa->panelIcons[s]->getScale(), 0.0f) << s;
  EXPECT_EQ(spa->panelIcons.size(), 17u) << "one icon per panel slot";
  EXPECT_EQ(spa->panelIcons[2]->getOpacity(), 150);
  EXPECT_EQ(spa->prevArrow->getOpacity(), 150);
  EXPECT_EQ(spa->nextArrow->getOpacity(), 255);
  EXPECT_TRUE(spa->nextArrow->isFlipX());
  EXPECT_FLOAT_EQ(spa->panelIcons[1]->getRotation(), 20);
  EXPECT_FLOAT_EQ(spa->panelIcons[6]->getRotation(), -20);
}

struct PageCase {
  int page;
  int slots;  // icons of the page
  int first;  // first slot
};
class SpaPageTest : public SpaTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(SpaPageTest, EachPageShowsItsOwnIconsGrowingInAThirdOfASecond) {
  const PageCase& c = GetParam();
  ready();
  turnTo(c.page);
  EXPECT_EQ(spa->panelPage, c.page);
  EXPECT_EQ(shownSlots(spa), c.slots);
  for (int s = c.first; s < c.first + c.slots; ++s) EXPECT_FLOAT_EQ(spa->panelIcons[s]->getScale(), 1.0f) << s;
  EXPECT_EQ(spa->prevArrow->getOpacity(), c.page == 1 ? 150 : 255);
  EXPECT_EQ(spa->nextArrow->getOpacity(), c.page == 6 ? 150 : 255);
  // Leaving the page: every icon drops to 0, the new page's icons grow back (ease back-out:
  // a small overshoot, then exactly avgScale at 0.3 s).
  tap(c.page < 6 ? kNextArrow : kPrevArrow);
  const int next = c.page < 6 ? c.page + 1 : c.page - 1;
  EXPECT_EQ(spa->panelPage, next);
  for (int s = c.first; s < c.first + c.slots; ++s) EXPECT_EQ(spa->panelIcons[s]->getScale(), 0.0f) << s;
  wait(0.3);
  EXPECT_EQ(shownSlots(spa), next == 3 ? 2 : 3);
}

INSTANTIATE_TEST_SUITE_P(Pages, SpaPageTest,
                         ::testing::Values(PageCase{1, 3, 0}, PageCase{2, 3, 3}, PageCase{3, 2, 6}, PageCase{4, 3, 8},
                                           PageCase{5, 3, 11}, PageCase{6, 3, 14}));

TEST_F(SpaTest, GreyedEndArrowsDoNothingAndPlayNoSound) {
  ready();
  tap(kPrevArrow);
  EXPECT_EQ(spa->panelPage, 1);
  EXPECT_EQ(plays("Other button.mp3"), 0);
  turnTo(6);
  const int clicks = plays("Other button.mp3");
  tap(kNextArrow);
  wait(0.9);
  EXPECT_EQ(spa->panelPage, 6);
  EXPECT_EQ(plays("Other button.mp3"), clicks);
}

TEST_F(SpaTest, TwoArrowTapsWithinPointEightSecondsTurnOnePage) {
  ready();
  tap(kNextArrow);
  wait(0.7);
  tap(kNextArrow);
  EXPECT_EQ(spa->panelPage, 2);
  wait(0.1);
  tap(kNextArrow);
  EXPECT_EQ(spa->panelPage, 3);
}

TEST_F(SpaTest, IconsOfOtherPagesCannotBeTouched) {
  ready();
  turnTo(3);
  // Page 3 has nothing at the showers' place; the showers of pages 1, 2, 4 and 5 are visible
  // there at scale 0, so their boxes are that very point. The page rule keeps them out.
  ASSERT_TRUE(spa->panelIcons[1]->isVisible());
  ASSERT_TRUE(spa->panelIcons[1]->getBoundingBox().containsPoint(kShowerIcon));
  down(kShowerIcon);
  EXPECT_EQ(spa->currentTool, 0);
  up(kShowerIcon);
  EXPECT_EQ(plays("Shower.mp3"), 0);
}

}  // namespace
}  // namespace spatest

namespace spatest {
namespace {

// Without any picture, sound or particle file the level still builds and plays: every asset
// is reported missing, sprites are empty, nothing is hit, nothing crashes.
TEST_F(SpaTest, MissingAssetsAreReportedAndTheLevelStillRuns) {
  screentest::TempDir empty;
  vexel::FileUtils::instance().setAssetRoot(empty.path());
  vexel::TextureCache::instance().removeAllTextures();  // the first Spa's pictures are cached
  h().clearTrace();
  spa = start<Spa_View>();
  ASSERT_NE(spa, nullptr);
  EXPECT_TRUE(traced("missing \"Spa_View_I_Pad.png\""));
  EXPECT_TRUE(traced("missing \"Spa_View_Use_Shower.png\""));
  EXPECT_TRUE(traced("missing \"Pimple.plist\""));
  advanceTo(3.3, now() - 0.02);
  for (Vec2 p : {kSpongeApplier, kShowerIcon, kTowelIcon, kNextArrow, Vec2(384, 600)}) {
    down(p);
    move(Vec2(p.x + 10, p.y + 200));
    move(Vec2(p.x + 20, p.y + 300));
    up(Vec2(p.x + 20, p.y + 300));
  }
  wait(1.0);
  EXPECT_EQ(runningName(), "Spa_View");
  EXPECT_EQ(spa->levelComplete, 0);
}

}  // namespace
}  // namespace spatest

namespace spatest {
namespace {

// A page turn right after an applier was picked up (its 0.3 s jump still running) stops the
// jump; the applier must still be at its place when its page comes back.
TEST_F(SpaTest, PageTurnDuringAnApplierJumpLeavesTheApplierAtItsPlace) {
  ready();
  const Vec2 home = spa->panelApplierIcons[0]->getPosition();
  tap(kSpongeApplier);
  wait(0.05);
  ASSERT_GT(spa->panelApplierIcons[0]->getNumberOfRunningActions(), 0u);
  ASSERT_NE(spa->panelApplierIcons[0]->getPosition(), home) << "in the air";
  tap(kNextArrow);
  ASSERT_EQ(spa->panelPage, 2);
  wait(0.9);
  tap(kPrevArrow);
  wait(0.4);
  EXPECT_EQ(spa->panelApplierIcons[0]->getPosition(), home);
  down(kSpongeApplier);
  EXPECT_EQ(spa->currentTool, 1);
  up(kSpongeApplier);
}

}  // namespace
}  // namespace spatest
