// Taps in the dress-up level: thumbnails and their scroll buttons, the side panel's pages,
// putting items on and taking them off, compliments, the "done" pulse, the eyes, the pauses
// after taps, the back key.

#include "tests/game/dressup_support.h"

using namespace dressuptest;
using vexel::Vec2;

namespace {

// Whether thumbnail c is on show in the column (in its place at full size).
bool thumbShown(P4_DressUp* l, int c) {
  // (The current category's thumbnail pulses between 0.9 and 1.)
  return l->thumbs[c]->getPosition() == l->thumbPoints[c] && l->thumbs[c]->getScale() >= 0.9f;
}
bool itemShown(P4_DressUp* l, int c, int j) {
  return l->panelItems[c][j]->getScaleX() == 1.0f && l->panelItems[c][j]->getScaleY() == 1.0f;
}

// ---------------------------------------------------------------------------------------------
// Thumbnails

TEST_F(DressUpTest, ChoosingACategoryRefreshesThePanelWithItsVoiceOver) {
  startLevel();
  h().clearTrace();
  tap(thumbPlace(2), 0);
  EXPECT_EQ(level->currentCategory, 2);
  EXPECT_EQ(played("Tap button.mp3"), 1);
  EXPECT_EQ(played("DressUpVocal_2.mp3"), 1);
  EXPECT_EQ(level->categoryVisited[2], 1);
  EXPECT_TRUE(traced("log \"Come \""));
  // The old thumbnail stops pulsing at full size, the new one pulses.
  EXPECT_EQ(level->thumbs[1]->getNumberOfRunningActions(), 0u);
  EXPECT_FLOAT_EQ(level->thumbs[1]->getScale(), 1.0f);
  EXPECT_EQ(level->thumbs[2]->getNumberOfRunningActions(), 1u);
  // The panel slides out and back in one second (the tap itself took one frame).
  h().frames(29);
  EXPECT_NEAR(level->sidePanel->getPositionX(), 990, 0.01);
  h().advance(0.5);
  EXPECT_EQ(level->sidePanel->getPosition(), Vec2(695, 512));
  for (int j = 1; j <= 3; ++j) {
    EXPECT_TRUE(itemShown(level, 2, j)) << j;
    EXPECT_FLOAT_EQ(level->panelItems[1][j]->getScaleX(), 0.0f) << j;
  }
  // Choosing it again later says "Come " only the first time.
  tap(thumbPlace(1));
  tap(thumbPlace(2));
  EXPECT_EQ(countOf("log \"Come \""), 1);
}

TEST_F(DressUpTest, TappingTheCurrentCategoryDoesNothing) {
  startLevel();
  h().clearTrace();
  tap(thumbPlace(1), 0);
  EXPECT_EQ(countPrefix("effect play"), 0);
  EXPECT_TRUE(level->isTouchEnabled());
  EXPECT_EQ(level->sidePanel->getNumberOfRunningActions(), 0u);
}

struct ScrollCase {
  const char* name;
  std::vector<int> taps;  // +1 down, -1 up
  int page;
  uint8_t up, down;
};

class ThumbScroll : public DressUpTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ThumbScroll, ScrollButtonsPageTheColumnAndDimAtTheEnds) {
  const ScrollCase& s = GetParam();
  startLevel();
  for (int t : s.taps) tap(t > 0 ? scrollDownPlace() : scrollUpPlace());
  EXPECT_EQ(level->thumbPage, s.page);
  EXPECT_EQ(level->thumbUpButton->getOpacity(), s.up);
  EXPECT_EQ(level->thumbDownButton->getOpacity(), s.down);
  for (int c = 1; c <= 9; ++c) {
    const bool onPage = dressup::pageOf(c) == s.page;
    EXPECT_EQ(thumbShown(level, c), onPage) << c;
    if (!onPage) {
      EXPECT_FLOAT_EQ(level->thumbs[c]->getScale(), 0.0f) << c;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbScroll,
    ::testing::Values(ScrollCase{"Down", {1}, 1, 255, 255}, ScrollCase{"DownDown", {1, 1}, 2, 255, 150},
                      // The dimmed down button at the last page does nothing.
                      ScrollCase{"DownDownDown", {1, 1, 1}, 2, 255, 150},
                      ScrollCase{"DownDownUp", {1, 1, -1}, 1, 255, 255}, ScrollCase{"DownUp", {1, -1}, 0, 150, 255},
                      // The dimmed up button on the first page does nothing.
                      ScrollCase{"Up", {-1}, 0, 150, 255}, ScrollCase{"DownDownUpUp", {1, 1, -1, -1}, 0, 150, 255}),
    [](const ::testing::TestParamInfo<ScrollCase>& i) { return std::string(i.param.name); });

TEST_F(DressUpTest, ScrollButtonIgnoresTapsWhileItStillBounces) {
  startLevel();
  tap(scrollDownPlace(), 0.5);
  ASSERT_GT(level->thumbDownButton->getNumberOfRunningActions(), 0u);
  tap(scrollDownPlace(), 1.0);
  EXPECT_EQ(level->thumbPage, 1);
  tap(scrollDownPlace());
  EXPECT_EQ(level->thumbPage, 2);
}

TEST_F(DressUpTest, ScrollingTheCurrentThumbnailAwayStopsItsPulseForGood) {
  startLevel();
  tap(scrollDownPlace());
  EXPECT_EQ(level->thumbs[1]->getNumberOfRunningActions(), 0u);
  tap(scrollUpPlace());
  EXPECT_TRUE(thumbShown(level, 1));
  h().advance(1.0);
  EXPECT_EQ(level->thumbs[1]->getNumberOfRunningActions(), 0u);
  EXPECT_FLOAT_EQ(level->thumbs[1]->getScale(), 1.0f);
}

TEST_F(DressUpTest, CategoriesOnLaterPagesAreChosenAfterScrolling) {
  startLevel();
  chooseCategory(8);
  EXPECT_EQ(level->currentCategory, 8);
  EXPECT_EQ(played("DressUpVocal_8.mp3"), 1);
  chooseCategory(5);
  EXPECT_EQ(level->currentCategory, 5);
  // Category 8's thumbnail was scrolled away while current: it is not left pulsing.
  EXPECT_EQ(level->thumbs[8]->getNumberOfRunningActions(), 0u);
}

// The scroll buttons do not pause input, so a tap can land while the old page still shrinks
// in the same places as the new one grows. The tap belongs to the thumbnail coming in.
TEST_F(DressUpTest, TapDuringTheScrollGoesToTheThumbnailComingIn) {
  startLevel();
  tap(thumbPlace(2));
  tap(scrollDownPlace(), 0.1);
  // Old page (1-3) shrinking, new page (4-6) growing, both in the column's places.
  tap(thumbPlace(2), 0);
  EXPECT_EQ(level->currentCategory, 5);
  h().advance(1.0);
  // Category 2's thumbnail finished leaving; it is not frozen half-shrunk in the column.
  EXPECT_FLOAT_EQ(level->thumbs[2]->getScale(), 0.0f);
  EXPECT_FALSE(level->thumbs[2]->getBoundingBox().containsPoint(thumbPlace(2)));
  EXPECT_TRUE(thumbShown(level, 4));
}

// Hidden thumbnails of the later pages wait at (1, 1) with scale 0 until they are first
// shown; a tap on that very point is no category choice.
TEST_F(DressUpTest, TapOnTheWaitingPlaceOfHiddenThumbnailsChoosesNothing) {
  startLevel();
  h().clearTrace();
  tap(Vec2(1, 1), 0);
  EXPECT_EQ(level->currentCategory, 1);
  EXPECT_EQ(played("Tap button.mp3"), 0);
}

// ---------------------------------------------------------------------------------------------
// Side panel pages

struct PageCase {
  const char* name;
  std::vector<int> taps;  // +1 down arrow, -1 up arrow
  int page;
  uint8_t up, down;
};

class PanelPaging : public DressUpTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PanelPaging, ArrowsPageTheItemsThreeAtATime) {
  const PageCase& p = GetParam();
  startLevel();
  chooseCategory(4);  // ten items: the tenth never shows
  for (int t : p.taps) tap(t > 0 ? panelDownPlace() : panelUpPlace());
  EXPECT_EQ(level->panelPage, p.page);
  EXPECT_EQ(level->panelUpArrow->getOpacity(), p.up);
  EXPECT_EQ(level->panelDownArrow->getOpacity(), p.down);
  for (int j = 1; j <= 10; ++j) {
    const bool onPage = j <= 9 && dressup::pageOf(j) == p.page;
    EXPECT_EQ(itemShown(level, 4, j), onPage) << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelPaging,
                         ::testing::Values(PageCase{"Start", {}, 0, 150, 255}, PageCase{"Down", {1}, 1, 255, 255},
                                           PageCase{"DownDown", {1, 1}, 2, 255, 150},
                                           PageCase{"DownDownDown", {1, 1, 1}, 2, 255, 150},
                                           PageCase{"DownDownUp", {1, 1, -1}, 1, 255, 255},
                                           PageCase{"DownDownUpUp", {1, 1, -1, -1}, 0, 150, 255},
                                           PageCase{"Up", {-1}, 0, 150, 255}),
                         [](const ::testing::TestParamInfo<PageCase>& i) { return std::string(i.param.name); });

TEST_F(DressUpTest, PageArrowPausesInputForPointEightSeconds) {
  startLevel();
  tap(panelDownPlace(), 0.5);
  EXPECT_FALSE(level->isTouchEnabled());
  tap(panelDownPlace(), 0);  // lost
  h().advance(0.35);
  EXPECT_TRUE(level->isTouchEnabled());
  EXPECT_EQ(level->panelPage, 1);
}

TEST_F(DressUpTest, ChangingCategoryOpensTheNewCategoryOnItsFirstPage) {
  startLevel();
  choosePage(2);
  tap(thumbPlace(3));
  EXPECT_EQ(level->panelPage, 0);
  EXPECT_EQ(level->panelUpArrow->getOpacity(), 150);
  EXPECT_EQ(level->panelDownArrow->getOpacity(), 255);
  for (int j = 1; j <= 9; ++j) {
    EXPECT_EQ(itemShown(level, 3, j), j <= 3) << j;
    EXPECT_FALSE(itemShown(level, 1, j)) << j;
  }
}

// ---------------------------------------------------------------------------------------------
// Items on and off

TEST_F(DressUpTest, PuttingAnItemOnFliesItOntoTheGirlAndWearsItHalfASecondLater) {
  startLevel();
  h().clearTrace();
  h().touchDown(itemPlace(2));
  EXPECT_EQ(selectedItam[1], 2);
  EXPECT_EQ(played("SPARKLE 1.mp3"), 1);
  EXPECT_EQ(level->complimentCounter, 1);
  // The copy starts under the finger, in the body's space, showing the item's worn picture.
  vexel::Sprite* fly = level->flySprites[1];
  EXPECT_EQ(pictureOf(fly), "CharDressup_Use_1_2.png");
  const Vec2 under = level->bodySprite->convertToNodeSpace(itemPlace(2)).value();
  EXPECT_NEAR(fly->getPositionX(), under.x, 0.01);
  EXPECT_NEAR(fly->getPositionY(), under.y, 0.01);
  EXPECT_TRUE(P4_Parti->isPending());
  h().frames(1);
  h().touchUp(itemPlace(2));
  // The tool burst, where the item is worn on the screen (the worn picture's place taken
  // through the body's transform), not at its body-picture coordinates.
  ASSERT_EQ(P4_Parti->getChildrenCount(), 1u);
  const vexel::Node* burst = P4_Parti->getChildren().front();
  EXPECT_EQ(burst->getZOrder(), ParticleSetup::kToolBurstZ);
  const Vec2 worn = level->bodySprite->convertToWorldSpace(level->wornSprites[1]->getPosition());
  EXPECT_NEAR(P4_Parti->convertToWorldSpace(burst->getPosition()).x, worn.x, 0.01);
  EXPECT_NEAR(P4_Parti->convertToWorldSpace(burst->getPosition()).y, worn.y, 0.01);
  EXPECT_GT(burst->getPosition().distance(Vec2(513, 509)), 5.0f) << "the body picture's own coordinates";
  // Still the old picture until the flight lands.
  EXPECT_EQ(pictureOf(level->wornSprites[1]), "CharDressup_Use_1_0.png");
  h().advance(0.25);
  EXPECT_EQ(pictureOf(level->wornSprites[1]), "CharDressup_Use_1_0.png");
  h().advance(0.27);
  EXPECT_EQ(pictureOf(level->wornSprites[1]), "CharDressup_Use_1_2.png");
  EXPECT_EQ(fly->getPosition(), level->wornSprites[1]->getPosition());
  EXPECT_FLOAT_EQ(fly->getScale(), 0.0f);
  EXPECT_TRUE(traced("log \"Selected Hair 0 ==\""));
}

TEST_F(DressUpTest, TappingTheWornItemTakesItOffWithOnlyATap) {
  startLevel();
  chooseItem(7, 5);
  ASSERT_EQ(pictureOf(level->wornSprites[7]), "CharDressup_Use_7_5.png");
  const int counter = level->complimentCounter;
  h().clearTrace();
  tap(itemPlace(5), 0);
  EXPECT_EQ(selectedItam[7], 0);
  EXPECT_EQ(pictureOf(level->wornSprites[7]), "CharDressup_Use_7_0.png");  // at once
  EXPECT_EQ(played("Tap button.mp3"), 1);
  EXPECT_EQ(countPrefix("effect play"), 1);  // no sparkle, no compliment
  EXPECT_FALSE(P4_Parti->isPending());
  EXPECT_FLOAT_EQ(level->flySprites[7]->getScale(), 0.0f);
  EXPECT_EQ(level->complimentCounter, counter);
  h().advance(1.0);
  EXPECT_EQ(pictureOf(level->wornSprites[7]), "CharDressup_Use_7_0.png");
  // On again.
  tap(itemPlace(5));
  EXPECT_EQ(selectedItam[7], 5);
}

TEST_F(DressUpTest, AnotherItemOfTheSameCategoryReplacesTheWornOne) {
  startLevel();
  chooseItem(9, 1);
  chooseItem(9, 8);
  EXPECT_EQ(selectedItam[9], 8);
  EXPECT_EQ(pictureOf(level->wornSprites[9]), "CharDressup_Use_9_8.png");
}

// Item 1 sits in the top slot of page 0; items 4 and 7 (and a tenth item, were it in the
// slot) wait edge-on in the same slot. Taking item 1 off with a tap on its middle must not
// put one of those on.
TEST_F(DressUpTest, TakingOffAnItemDoesNotPutOnAHiddenItemBehindIt) {
  startLevel();
  tap(itemPlace(1));
  ASSERT_EQ(selectedItam[1], 1);
  const Vec2 middle = itemPlace(1);
  ASSERT_TRUE(
      level->panelItems[1][4]->getBoundingBox().containsPoint(level->sidePanel->convertToNodeSpace(middle).value()))
      << "item 4 is expected to wait in the same slot, edge-on";
  tap(middle);
  EXPECT_EQ(selectedItam[1], 0);
  EXPECT_EQ(pictureOf(level->wornSprites[1]), "CharDressup_Use_1_0.png");
}

// Each category's item is worn in its own picture on the girl; the make-up level's gown,
// earrings and hair follow the dress-up choice once an item has been put on.
struct WearCase {
  int c, j;
  int* shared;
};

class WearEveryCategory : public DressUpTest, public ::testing::WithParamInterface<WearCase> {};

TEST_P(WearEveryCategory, ItemIsWornAndSharedGlobalsFollow) {
  const WearCase& w = GetParam();
  startLevel();
  chooseItem(w.c, w.j);
  EXPECT_EQ(selectedItam[w.c], w.j);
  EXPECT_EQ(pictureOf(level->wornSprites[w.c]), wornName(w.c, w.j));
  EXPECT_GT(level->wornSprites[w.c]->getContentSize().width, 0);
  if (w.shared) {
    EXPECT_EQ(*w.shared, w.j);
  }
  EXPECT_EQ(countPrefix("missing "), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, WearEveryCategory,
                         ::testing::Values(WearCase{1, 3, nullptr}, WearCase{2, 9, nullptr}, WearCase{3, 4, &def_dress},
                                           WearCase{4, 7, &select_earRing}, WearCase{5, 1, nullptr},
                                           WearCase{6, 9, &selectedHair}, WearCase{7, 6, nullptr},
                                           WearCase{8, 2, nullptr}, WearCase{9, 5, nullptr}),
                         [](const ::testing::TestParamInfo<WearCase>& i) {
                           std::string name;
                           for (const char* p = dressup::category(i.param.c).name; *p; ++p)
                             if (*p != ' ') name += *p;
                           return name;
                         });

// Taking the hair off clears the hair choice the make-up level shares at once, so it does not
// come back on the next visit; the other shared choices stay, and putting on an item of another
// category does not bring the hair back.
TEST_F(DressUpTest, ATakeOffClearsItsSharedChoiceAtOnce) {
  selectedHair = 4;
  select_earRing = 2;
  startLevel();
  chooseCategory(6);
  choosePage(1);
  tap(itemPlace(4));  // the worn hair style: off
  EXPECT_EQ(selectedItam[6], 0);
  EXPECT_EQ(selectedHair, 0);
  EXPECT_EQ(select_earRing, 2);
  EXPECT_EQ(pictureOf(level->wornSprites[6]), "CharDressup_Use_6_0.png");
  chooseItem(1, 1);
  EXPECT_EQ(selectedHair, 0);
  EXPECT_EQ(select_earRing, 2);
  EXPECT_EQ(def_dress, 0);
}

// ---------------------------------------------------------------------------------------------
// Compliments

TEST(DressUpCompliments, LowThreeBitsPickTheCompliment) {
  const char* expected[8] = {"SUPERB.mp3", "GREAT CHOICE.mp3", "IT'S BEAUTIFUL .mp3", "THAT'S AWESOME .mp3",
                             "SUPERB.mp3", "BEAUTIFUL .mp3",   "IT'S BEAUTIFUL .mp3", "VERY STYLISH .mp3"};
  for (uint32_t r = 0; r < 8; ++r) {
    EXPECT_STREQ(dressup::compliment(r), expected[r]) << r;
    EXPECT_STREQ(dressup::compliment(r + 8 * 12345u), expected[r]) << r;
    EXPECT_STREQ(dressup::compliment(0xfffffff8u | r), expected[r]) << r;
  }
}

TEST_F(DressUpTest, EverySecondItemPutOnIsComplimentedAcrossCategoriesAndTakeOffsDoNotCount) {
  startLevel();
  auto compliments = [this] {
    int n = 0;
    for (const char* f : {"SUPERB.mp3", "GREAT CHOICE.mp3", "IT'S BEAUTIFUL .mp3", "THAT'S AWESOME .mp3",
                          "BEAUTIFUL .mp3", "VERY STYLISH .mp3"})
      n += played(f);
    return n;
  };
  // on, on (2nd), off, on (3rd), another category on (4th), off, on (5th), on (6th)
  struct Step {
    int c, j, complimentsSoFar;
  };
  const Step steps[] = {{1, 1, 0}, {1, 2, 1}, {1, 2, 1}, {1, 3, 1}, {2, 1, 2}, {2, 1, 2}, {2, 2, 2}, {5, 3, 3}};
  for (const Step& s : steps) {
    chooseItem(s.c, s.j);
    EXPECT_EQ(compliments(), s.complimentsSoFar) << s.c << "/" << s.j;
  }
  EXPECT_EQ(level->complimentCounter, 6);
}

// ---------------------------------------------------------------------------------------------
// The "done" button pulse

TEST_F(DressUpTest, DoneStartsPulsingAfterAnItemWasPutOnInAllNineCategories) {
  startLevel();
  chooseItem(1, 1);
  chooseItem(1, 1);  // off: does not count twice
  chooseItem(1, 2);
  EXPECT_EQ(level->changedCount, 1);
  for (int c = 2; c <= 8; ++c) chooseItem(c, 1);
  EXPECT_EQ(level->changedCount, 8);
  EXPECT_EQ(level->doneButton->getNumberOfRunningActions(), 0u);
  chooseItem(9, 2);
  EXPECT_EQ(level->changedCount, 9);
  EXPECT_TRUE(traced("log \"tap 9===\""));
  EXPECT_EQ(level->doneButton->getNumberOfRunningActions(), 1u);
  h().advance(0.5);
  EXPECT_NEAR(level->doneButton->getScale(), 0.8f, 0.03f);
  // Later changes leave it alone.
  chooseItem(9, 3);
  chooseItem(4, 3);
  EXPECT_EQ(level->changedCount, 9);
  EXPECT_EQ(level->doneButton->getNumberOfRunningActions(), 1u);
}

// An item worn from an earlier visit counts only once the category was chosen in this one;
// category 1 counts from the start.
TEST_F(DressUpTest, OnlyCategoriesChosenInThisVisitCountTowardsThePulse) {
  startLevel();
  chooseItem(1, 4);
  EXPECT_EQ(level->changedCount, 1);
  EXPECT_EQ(level->categoryChanged[1], 1);
  EXPECT_EQ(level->categoryChanged[2], 0);
}

// ---------------------------------------------------------------------------------------------
// The eyes

TEST_F(DressUpTest, EyesFollowTheFingerOverTheGirlAndComeBackWhenItLifts) {
  My_ScreenSize = vexel::Size(768, 1024);
  startLevel();
  const Vec2 finger(200, 800);
  h().touchDown(Vec2(300, 300));
  h().frames(1);
  h().touchMove(finger);
  h().frames(1);
  const Vec2 body = level->bodySprite->convertToNodeSpace(finger).value();
  const Vec2 expected = Vec2(367, 857) + (body - Vec2(384, 592)) * 0.0065f;
  EXPECT_NEAR(level->eyeBallSprite->getPositionX(), expected.x, 1e-3);
  EXPECT_NEAR(level->eyeBallSprite->getPositionY(), expected.y, 1e-3);
  EXPECT_NE(level->eyeBallSprite->getPosition(), Vec2(367, 857));
  h().touchUp(finger);
  h().advance(0.25);
  EXPECT_EQ(level->eyeBallSprite->getPosition(), Vec2(367, 857));
}

TEST_F(DressUpTest, EyesRestWhileTheFingerIsOverTheSidePanel) {
  startLevel();
  h().touchDown(Vec2(200, 800));
  h().touchMove(Vec2(200, 800));
  h().frames(1);
  ASSERT_NE(level->eyeBallSprite->getPosition(), Vec2(367, 857));
  h().touchMove(Vec2(700, 800));
  h().advance(0.25);
  EXPECT_EQ(level->eyeBallSprite->getPosition(), Vec2(367, 857));
  h().touchUp(Vec2(700, 800));
}

// ---------------------------------------------------------------------------------------------
// Input pauses and the back key

TEST_F(DressUpTest, SecondTapWithinTheHalfSecondAfterAnItemIsLost) {
  startLevel();
  tap(itemPlace(1), 0.3);
  EXPECT_FALSE(level->isTouchEnabled());
  tap(itemPlace(2), 0.3);
  EXPECT_EQ(selectedItam[1], 1);
  EXPECT_TRUE(level->isTouchEnabled());
  tap(itemPlace(2));
  EXPECT_EQ(selectedItam[1], 2);
}

TEST_F(DressUpTest, SecondTapWithinPointEightSecondsOfACategoryChangeIsLost) {
  startLevel();
  tap(thumbPlace(2), 0.7);
  tap(thumbPlace(3), 0.2);
  EXPECT_EQ(level->currentCategory, 2);
  tap(thumbPlace(3));
  EXPECT_EQ(level->currentCategory, 3);
}

TEST_F(DressUpTest, BackKeyStopsTheSoundsAndReturnsToLevelSelection) {
  startLevel();
  h().clearTrace();
  h().back();
  h().frames(2);
  EXPECT_FALSE(level->isKeypadEnabled());
  EXPECT_TRUE(traced("effects stop all"));
  EXPECT_TRUE(isTransitionRunning());
  h().advance(1.6);
  EXPECT_EQ(runningName(), "LevelSelection");
}

}  // namespace
