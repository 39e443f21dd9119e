// The dress-up scene as it is built: start-up, the girl with her make-up and the items worn,
// the thumbnail column, the side panel, the delayed input.

#include "tests/game/dressup_support.h"

using namespace dressuptest;
using vexel::Vec2;

namespace {

TEST_F(DressUpTest, StartUpRecordsTheLevelBuildsItsPanelAndWaitsTwoSecondsForInput) {
  // Set to another value first, so the 3 checked below proves that the level recorded itself.
  RunningView = 2;
  // With false the test sees the level as it opens, before its input is on; the tests that choose
  // items at once call startLevel() without it.
  startLevel(false);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(runningName(), "P4_DressUp");
  EXPECT_EQ(RunningView, 3);
  ASSERT_NE(P4_Setting, nullptr);
  ASSERT_NE(P4_Parti, nullptr);
  EXPECT_EQ(level->settingPanel(), P4_Setting);
  EXPECT_EQ(P4_Setting->getZOrder(), 100);
  EXPECT_EQ(P4_Parti->getZOrder(), 100);
  // The panel's next button is dimmed in the last level; its previous item is scaled M.
  EXPECT_EQ(P4_Setting->nextHolder->getOpacity(), 150);
  EXPECT_FLOAT_EQ(P4_Setting->prevItem->getScale(), 1.0f);
  EXPECT_EQ(played("IT'S TIME TO DRESS UP.mp3"), 1);
  EXPECT_TRUE(traced(promo("mainScreenFalse")));
  EXPECT_EQ(countPrefix("log \"analytics hit not sent: "), 1);

  // Own menu and share buttons wait, hidden and off, until "done".
  EXPECT_FALSE(level->menuHolder->isVisible());
  EXPECT_FALSE(level->menuHolder->isEnabled());
  EXPECT_FALSE(level->shareHolder->isVisible());
  EXPECT_FALSE(level->shareHolder->isEnabled());
  EXPECT_EQ(level->menuHolder->getPosition(), Vec2(55, 969));
  EXPECT_EQ(level->shareHolder->getPosition(), Vec2(140, 969));

  EXPECT_FALSE(level->isTouchEnabled());
  EXPECT_FALSE(level->isKeypadEnabled());
  // The two checks at 1.95 and 2.01 seconds enclose the switch at two seconds, both measured from
  // the level's start.
  advanceTo(1.95, started);
  EXPECT_FALSE(level->isTouchEnabled());
  advanceTo(2.01, started);
  EXPECT_TRUE(level->isTouchEnabled());
  EXPECT_TRUE(level->isKeypadEnabled());
}

// The tap and the back key fall between 1.2 and 1.6 seconds, before input comes on at two. They
// must be dropped and not kept for later, so the category stays 1 and no transition starts.
TEST_F(DressUpTest, TapsAndTheBackKeyBeforeInputComesOnAreLost) {
  startLevel(false);
  h().advance(1.2);
  tap(thumbPlace(2), 0.2);
  h().back();
  h().advance(0.2);
  EXPECT_EQ(level->currentCategory, 1);
  EXPECT_FALSE(isTransitionRunning());
  EXPECT_EQ(runningName(), "P4_DressUp");
}

// The panel waits at x 990, beyond the right edge of the 768-wide screen, is still there at 0.45 s
// and has reached x 695 by 1.05 s. Items turn by their horizontal scale: 0 is edge-on and 1 faces
// the player.
TEST_F(DressUpTest, SidePanelSlidesInAndTheFirstThreeItemsTurnToFaceThePlayer) {
  startLevel(false);
  EXPECT_EQ(level->sidePanel->getPosition(), Vec2(990, 512));
  h().advance(0.45);
  EXPECT_EQ(level->sidePanel->getPosition(), Vec2(990, 512));
  advanceTo(1.05, started);
  EXPECT_EQ(level->sidePanel->getPosition(), Vec2(695, 512));
  for (int j = 1; j <= 3; ++j) {
    EXPECT_FLOAT_EQ(level->panelItems[1][j]->getScaleX(), 1.0f) << j;
    EXPECT_FLOAT_EQ(level->panelItems[1][j]->getRotation(), 0.0f) << j;
  }
  // Everything else in the panel stays edge-on (invisible).
  for (int c = 1; c <= 9; ++c)
    for (int j = c == 1 ? 4 : 1; j <= level->itemCount[c]; ++j)
      EXPECT_FLOAT_EQ(level->panelItems[c][j]->getScaleX(), 0.0f) << c << "/" << j;
  // On the first page there is nothing above, so the up arrow is dimmed to 150 while the down
  // arrow stays at full opacity.
  EXPECT_EQ(level->panelUpArrow->getOpacity(), 150);
  EXPECT_EQ(level->panelDownArrow->getOpacity(), 255);
}

TEST_F(DressUpTest, ItemsSitInThreeSlotsPerPageAndATenthItemIsKeptOffThePanel) {
  startLevel(false);
  // Indexed by category from 1, so entry 0 is a filler. Categories 3, 6 and 9 have nine items, the
  // others ten.
  const int counts[10] = {0, 10, 10, 9, 10, 10, 9, 10, 10, 9};
  for (int c = 1; c <= 9; ++c) {
    EXPECT_EQ(level->itemCount[c], counts[c]) << c;
    for (int j = 1; j <= 9; ++j) {
      EXPECT_EQ(pictureOf(level->panelItems[c][j]), panelName(c, j));
      EXPECT_TRUE(inKit(panelName(c, j))) << c << "/" << j;
      // The slot is the item number modulo 3: items 1, 4 and 7 share slot 1 at the top, 2, 5 and 8
      // the middle one, and 3, 6 and 9 give remainder 0, which is why slotPoints[0] is the lowest
      // place. A tenth item would fall into slot 1 by this rule, so its position is checked
      // separately.
      EXPECT_EQ(level->panelItems[c][j]->getPosition(), level->slotPoints[j % 3]) << c << "/" << j;
    }
    if (counts[c] == 10) {
      // Built, but nowhere near the panel's rectangle.
      ASSERT_NE(level->panelItems[c][10], nullptr);
      EXPECT_LT(level->panelItems[c][10]->getPositionY(), -1000) << c;
    }
    // The entry after the last possible item stays null, whether the category has nine items or
    // ten.
    EXPECT_EQ(level->panelItems[c][11], nullptr);
  }
  EXPECT_EQ(level->slotPoints[1], Vec2(97, 450));
  EXPECT_EQ(level->slotPoints[2], Vec2(97, 300));
  EXPECT_EQ(level->slotPoints[0], Vec2(97, 150));
}

TEST_F(DressUpTest, ThumbnailColumnShowsTheFirstPageAndTheFirstCategoryPulses) {
  startLevel(false);
  // The three places of a page from top to bottom. Category c uses entry (c - 1) % 3, so category
  // 5 belongs at y 430 on the second page.
  const Vec2 column[3] = {Vec2(58, 600), Vec2(58, 430), Vec2(58, 250)};
  for (int c = 1; c <= 9; ++c) {
    EXPECT_EQ(pictureOf(level->thumbs[c]), thumbName(c));
    EXPECT_TRUE(inKit(thumbName(c))) << c;
    EXPECT_EQ(level->thumbPoints[c], column[(c - 1) % 3]) << c;
    // All nine thumbnails exist from the start, but those of later pages are shrunk to nothing;
    // thumbPoints already holds their places.
    if (c <= 3)
      EXPECT_EQ(level->thumbs[c]->getPosition(), column[c - 1]) << c;
    else
      EXPECT_FLOAT_EQ(level->thumbs[c]->getScale(), 0.0f) << c;
  }
  EXPECT_EQ(level->thumbs[1]->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(level->thumbs[2]->getNumberOfRunningActions(), 0u);
  // After 0.2 s the pulse has brought the scale down to about 0.9; the tolerance allows for the
  // frame steps.
  h().advance(0.2);
  EXPECT_NEAR(level->thumbs[1]->getScale(), 0.9f, 0.02f);
  EXPECT_EQ(level->thumbUpButton->getOpacity(), 150);
  EXPECT_EQ(level->thumbDownButton->getOpacity(), 255);
  // The category open at the start counts as visited without a tap.
  EXPECT_EQ(level->categoryVisited[1], 1);
  for (int c = 2; c <= 9; ++c) EXPECT_EQ(level->categoryVisited[c], 0) << c;
}

// What the girl wears when the level opens: entry c of selectedItam for each category, with
// the gown, earrings and hair taken from the make-up level's globals.
TEST_F(DressUpTest, WornPicturesFollowTheChoicesAndTheMakeUpLevelsGownEarringsAndHair) {
  selectedItam[1] = 4;
  selectedItam[9] = 2;
  selectedItam[3] = 7;  // overwritten by def_dress
  // These globals must be set before the level starts, because opening it copies them into
  // selectedItam. That is why the 7 above has to give way to 5.
  def_dress = 5;
  select_earRing = 8;
  selectedHair = 3;
  startLevel(false);
  // Entries 1 and 9 are the choices set above, 3, 4 and 6 come from gown, earrings and hair, and
  // the rest stay 0, which also has a picture.
  const int expected[10] = {0, 4, 0, 5, 8, 0, 3, 0, 0, 2};
  struct Row {
    int z;
    Vec2 at;
  };
  // Entry 0 is empty so that the index is the category number. Positions are relative to the body
  // sprite, the parent of every worn item, and z decides what covers what: the gown at 2 lies
  // under the hair at 3.
  const Row rows[10] = {{},
                        {6, {513, 509}},
                        {6, {505, 574}},
                        {2, {404, 414}},
                        {4, {367, 817}},
                        {5, {385, 615}},
                        {3, {367.5f, 808.5f}},
                        {6, {337, 902}},
                        {3, {364, 772}},
                        {1, {369, 109}}};
  for (int c = 1; c <= 9; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(selectedItam[c], expected[c]);
    EXPECT_EQ(pictureOf(level->wornSprites[c]), wornName(c, expected[c]));
    EXPECT_TRUE(inKit(wornName(c, expected[c])));
    EXPECT_EQ(level->wornSprites[c]->getParent(), level->bodySprite);
    EXPECT_EQ(level->wornSprites[c]->getZOrder(), rows[c].z);
    EXPECT_EQ(level->wornSprites[c]->getPosition(), rows[c].at);
    EXPECT_EQ(level->flySprites[c]->getParent(), level->bodySprite);
    // 15 is above the highest worn z of 6, so a fly sprite is drawn over everything the girl
    // wears. It starts at scale 0 and is therefore not seen.
    EXPECT_EQ(level->flySprites[c]->getZOrder(), 15);
    EXPECT_FLOAT_EQ(level->flySprites[c]->getScale(), 0.0f);
  }
  EXPECT_EQ(traced("missing \"CharDressup_Use_3_5.png\""), false);
}

// The numbers are stored into the make-up globals before the level starts; the strings and lashY
// are what the face must then show. The lens picture is the stored number plus one, so eyeBall 4
// expects Eye_ball_5.png, while the other pictures use the stored number, except for the lips when
// none are chosen.
struct MakeUpCase {
  const char* name;
  int character, eyeBall, shadow, lashes, lipstick, blusher;
  const char* lens;
  const char* shadowPicture;
  const char* lashPicture;
  float lashY;
  const char* lipsPicture;
  const char* blushPicture;
};

class MakeUpWorn : public DressUpTest, public ::testing::WithParamInterface<MakeUpCase> {};

// The face shows the make-up chosen in the make-up level, as that level stores it.
TEST_P(MakeUpWorn, FacePicturesFollowTheMakeUpGlobals) {
  const MakeUpCase& m = GetParam();
  WhichCharacter = m.character;
  select_EyeBall = m.eyeBall;
  eye_shadow = m.shadow;
  eye_lashes = m.lashes;
  lips = m.lipstick;
  blush = m.blusher;
  startLevel(false);
  EXPECT_EQ(pictureOf(level->bodySprite), "DressUpp_Body_" + std::to_string(m.character) + ".png");
  EXPECT_EQ(level->bodySprite->getPosition(), Vec2(383, 517));
  EXPECT_FLOAT_EQ(level->bodySprite->getScaleY(), 0.85f);
  EXPECT_EQ(pictureOf(level->eyeWhiteSprite), "DressUpp_Eye_White_Part.png");
  EXPECT_EQ(pictureOf(level->eyeBallSprite), m.lens);
  EXPECT_EQ(level->eyeBallSprite->getPosition(), Vec2(367, 857));
  EXPECT_EQ(level->eyeBallSprite->getZOrder(), -1);
  EXPECT_EQ(pictureOf(level->eyeShadowSprite), m.shadowPicture);
  EXPECT_EQ(pictureOf(level->eyeLashSprite), m.lashPicture);
  // The lashes sit at y 859 with nothing chosen and at 860 with any chosen pair.
  EXPECT_FLOAT_EQ(level->eyeLashSprite->getPositionY(), m.lashY);
  EXPECT_EQ(pictureOf(level->lipsSprite), m.lipsPicture);
  EXPECT_EQ(pictureOf(level->blushSprite), m.blushPicture);
  for (vexel::Sprite* s : {level->eyeShadowSprite, level->eyeLashSprite, level->lipsSprite, level->blushSprite}) {
    EXPECT_EQ(s->getParent(), level->bodySprite);
    EXPECT_EQ(s->getZOrder(), 2);
  }
  // A picture that cannot be found leaves a "missing" line in the trace, so this shows that every
  // name expected above has a real picture behind it.
  EXPECT_EQ(countPrefix("missing "), 0);
}

// The name field becomes the end of the test's name, so it must be unique and hold only characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Cases, MakeUpWorn,
                         ::testing::Values(
                             // Nothing chosen: lens picture 1 (one more than the stored 0), lashes one unit lower.
                             MakeUpCase{"Nothing", 1, 0, 0, 0, 0, 0, "Eye_ball_1.png", "Eye_shadow_0.png",
                                        "Eye_Lash_0.png", 859, "Eye_Lips_0.png", "Blush_0.png"},
                             // The other girls' own lips are picture 1.
                             MakeUpCase{"NothingKaylee", 2, 0, 0, 0, 0, 0, "Eye_ball_1.png", "Eye_shadow_0.png",
                                        "Eye_Lash_0.png", 859, "Eye_Lips_1.png", "Blush_0.png"},
                             MakeUpCase{"NothingSarah", 4, 0, 0, 0, 0, 0, "Eye_ball_1.png", "Eye_shadow_0.png",
                                        "Eye_Lash_0.png", 859, "Eye_Lips_1.png", "Blush_0.png"},
                             MakeUpCase{"Chosen", 3, 4, 6, 2, 3, 7, "Eye_ball_5.png", "Eye_shadow_6.png",
                                        "Eye_Lash_2.png", 860, "Eye_Lips_3.png", "Blush_7.png"},
                             // The last item of every make-up category has a picture here.
                             MakeUpCase{"LastItems", 1, 9, 10, 10, 9, 10, "Eye_ball_10.png", "Eye_shadow_10.png",
                                        "Eye_Lash_10.png", 860, "Eye_Lips_9.png", "Blush_10.png"}),
                         [](const ::testing::TestParamInfo<MakeUpCase>& i) { return std::string(i.param.name); });

// No girl chosen shows the first girl (screens_girls_test.cpp checks every screen), and the
// level runs and takes taps.
TEST_F(DressUpTest, NoGirlChosenShowsTheFirstGirlAndTheLevelStillWorks) {
  WhichCharacter = 0;
  startLevel();
  EXPECT_EQ(pictureOf(level->bodySprite), "DressUpp_Body_1.png");
  EXPECT_EQ(countPrefix("missing "), 0);
  // Choosing an item must still reach both the stored choice and the worn sprite when the girl
  // number is 0.
  chooseItem(1, 2);
  EXPECT_EQ(selectedItam[1], 2);
  EXPECT_EQ(pictureOf(level->wornSprites[1]), "CharDressup_Use_1_2.png");
}

// Choices survive a trip to level selection and back; the main screen's reset clears them.
TEST_F(DressUpTest, ChoicesSurviveLeavingAndComingBackUntilTheChoicesAreReset) {
  startLevel();
  chooseItem(9, 4);
  chooseItem(3, 2);
  // Choosing a gown also updates def_dress. Opening the level overwrites entry 3 of selectedItam
  // from that global, so without this the gown would be lost on the way back.
  EXPECT_EQ(def_dress, 2);
  start<LevelSelection>();
  // The level is built anew here, so the pictures can come only from the globals and not from the
  // earlier scene's sprites.
  startLevel(false);
  EXPECT_EQ(pictureOf(level->wornSprites[9]), "CharDressup_Use_9_4.png");
  EXPECT_EQ(pictureOf(level->wornSprites[3]), "CharDressup_Use_3_2.png");
  resetChoiceGlobals();
  // The level reads the choices while it is built, so it has to be started again before the reset
  // shows.
  startLevel(false);
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(pictureOf(level->wornSprites[c]), wornName(c, 0)) << c;
}

}  // namespace
