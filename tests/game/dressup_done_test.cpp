// "done" and what follows it: the panel collapses, the dressing controls leave, the level's
// own menu and share buttons take over; the photo of the dress-up (own share button and the
// panel's) leaves the right controls out, checked on the saved pixels; a gown on screen hides
// the base outfit beneath it.

#include "engine/render/gles2_renderer.h"
#include "tests/game/dressup_support.h"

using namespace dressuptest;
using vexel::Vec2;

namespace {

constexpr float kTol = 0.01f;

TEST_F(DressUpTest, DoneCollapsesThePanelClearsTheControlsAndShowsTheLevelsOwnButtons) {
  startLevel();
  h().clearTrace();
  h().touchDown(donePlace());
  EXPECT_EQ(played("Other button.mp3"), 1);
  EXPECT_EQ(P4_Setting->settingItem->getOpacity(), 150);  // the panel's collapsed state
  EXPECT_FALSE(P4_Setting->menuHolder->isVisible());
  EXPECT_FLOAT_EQ(P4_Setting->nextItem->getScale(), 0.0f);
  EXPECT_FLOAT_EQ(P4_Setting->prevItem->getScale(), 0.0f);
  for (vexel::Menu* m : {level->menuHolder, level->shareHolder}) {
    EXPECT_TRUE(m->isVisible());
    EXPECT_TRUE(m->isEnabled());
  }
  EXPECT_FALSE(level->isTouchEnabled());
  EXPECT_GT(level->menuItem->getNumberOfRunningActions(), 0u);
  h().frames(1);
  h().touchUp(donePlace());
  EXPECT_EQ(played("PARTICLE.mp3"), 1);  // the phase-complete celebration
  h().advance(0.5);
  EXPECT_TRUE(level->isTouchEnabled());
  EXPECT_NEAR(level->sidePanel->getPositionX(), 900, kTol);
  EXPECT_NEAR(level->sidePanel->getPositionY(), 512, kTol);
  EXPECT_NEAR(level->doneButton->getPositionX(), 900, kTol);
  EXPECT_NEAR(level->doneButton->getPositionY(), 860, kTol);
  EXPECT_NEAR(level->doneButton->getRotation(), -360, kTol);
  EXPECT_NEAR(level->thumbUpButton->getPositionY(), -500, kTol);
  EXPECT_NEAR(level->thumbDownButton->getPositionY(), -500, kTol);
  EXPECT_NEAR(level->thumbDownButton->getPositionX(), 59, kTol);
  for (int c = 1; c <= 9; ++c) EXPECT_NEAR(level->thumbs[c]->getPositionY(), -500, kTol) << c;
  // The menu button pulses between M*0.8 and M.
  h().advance(0.1);
  EXPECT_LT(level->menuItem->getScale(), 0.95f);
}

TEST_F(DressUpTest, AfterDoneTheOldPlacesOfTheControlsTakeNoTaps) {
  startLevel();
  chooseItem(2, 3);
  tap(donePlace());
  h().clearTrace();
  for (Vec2 p : {Vec2(58, 430), Vec2(702, 450), Vec2(702, 300), Vec2(59, 110), Vec2(711, 860)}) tap(p, 0.9);
  EXPECT_EQ(level->currentCategory, 2);
  EXPECT_EQ(selectedItam[2], 3);
  EXPECT_EQ(level->thumbPage, 0);
  EXPECT_EQ(countPrefix("effect play"), 0);
}

// "done" shrinks the setting panel's next and previous buttons to nothing; they then take no
// tap, neither where they sit nor near the bottom-left corner of the screen, where their
// unshrunk rectangles would lie if the touch were left in world space.
TEST_F(DressUpTest, AfterDoneTheShrunkNextAndPreviousButtonsTakeNoTaps) {
  startLevel();
  auto placeOf = [](vexel::Node* item) { return item->getParent()->convertToWorldSpace(item->getPosition()); };
  const Vec2 next = placeOf(P4_Setting->nextItem), prev = placeOf(P4_Setting->prevItem);
  tap(donePlace(), 1.5);
  ASSERT_FLOAT_EQ(P4_Setting->prevItem->getScale(), 0.0f);
  h().clearTrace();
  for (Vec2 p : {Vec2(30, 30), Vec2(5, 5), prev, next}) {
    tap(p, 0.1);
    EXPECT_FALSE(isTransitionRunning()) << p.x << "," << p.y;
  }
  h().advance(3.0);  // longer than any pause and transition a press would start
  EXPECT_EQ(runningName(), "P4_DressUp");
  EXPECT_EQ(countPrefix("scene "), 0);
  EXPECT_EQ(played("Other button.mp3"), 0);
}

TEST_F(DressUpTest, AfterDoneTheEyesFollowTheFingerOverNearlyTheWholeScreen) {
  startLevel();
  tap(donePlace());
  h().touchDown(Vec2(700, 500));
  h().touchMove(Vec2(740, 500));
  h().frames(1);
  EXPECT_GT(level->eyeBallSprite->getPositionX(), 367.5f);
  h().touchUp(Vec2(740, 500));
}

TEST_F(DressUpTest, DoneWorksWithNothingChosenAndTheMenuButtonGoesToLevelSelection) {
  startLevel();
  tap(donePlace());
  Menu_Open_Close = 2;
  h().clearTrace();
  tap(Vec2(55, 969), 0);
  EXPECT_TRUE(traced("effects stop all"));
  EXPECT_EQ(played("Other button.mp3"), 1);
  EXPECT_EQ(Menu_Open_Close, 1);
  EXPECT_FALSE(level->menuHolder->isEnabled());
  EXPECT_FALSE(level->shareHolder->isEnabled());
  EXPECT_FALSE(level->isTouchEnabled());
  h().frames(2);
  EXPECT_TRUE(isTransitionRunning());
  h().advance(1.6);
  EXPECT_EQ(runningName(), "LevelSelection");
}

// ---------------------------------------------------------------------------------------------
// Photos

class DressUpPhotoTest : public DressUpGLTest {
 protected:
  // The background picture's own pixel at a design point (the background fills the screen
  // 1:1), straight alpha.
  vexel::Color4B backgroundAt(Vec2 p) {
    if (background_.empty()) background_ = readPng(std::string(VELMORA_ASSET_DIR) + "/dresss_up_I_Pad.png");
    return at(background_, p);
  }
  // The frame on the surface as the player sees it now, rows top first.
  vexel::Image screen() {
    h().frames(1);
    vexel::Image img;
    context(nullptr)->readPixels(img);
    return img;
  }
  vexel::Image background_;
};

TEST_F(DressUpPhotoTest, OwnShareButtonSavesThePhotoWithoutTheMenuAndShareButtons) {
  startLevel();
  chooseItem(3, 2);
  tap(donePlace());
  const Vec2 menuPlace(55, 969), sharePlace(140, 969);
  // On screen the two buttons are there (so the check below can fail).
  const vexel::Image live = screen();
  ASSERT_GT(distance(at(live, menuPlace), backgroundAt(menuPlace)), 20);
  ASSERT_GT(distance(at(live, sharePlace), backgroundAt(sharePlace)), 20);

  h().clearTrace();
  tap(sharePlace, 0);
  EXPECT_TRUE(traced("log \"Image Captured Successfully\""));
  EXPECT_EQ(countPrefix("java com/tallowmere/vexel/jni/AndroidJNI.SaveImageAndroidJNI"), 1);
  EXPECT_EQ(played("Other button.mp3"), 1);
  const vexel::Image img = photo();
  ASSERT_EQ(img.width, 768);
  ASSERT_EQ(img.height, 1024);
  EXPECT_LE(distance(at(img, menuPlace), backgroundAt(menuPlace)), 3);
  EXPECT_LE(distance(at(img, sharePlace), backgroundAt(sharePlace)), 3);
  // The girl is in the photo, in her gown.
  const Vec2 gown = level->bodySprite->convertToWorldSpace(Vec2(404, 414));
  EXPECT_LE(distance(at(img, gown), at(live, gown)), 3);
  EXPECT_GT(distance(at(img, gown), backgroundAt(gown)), 20);

  // The buttons are back on screen at once; input and the buttons come back after 1.5 s.
  EXPECT_TRUE(level->menuHolder->isVisible());
  EXPECT_TRUE(level->shareHolder->isVisible());
  EXPECT_TRUE(P4_Setting->isVisible());
  EXPECT_FALSE(level->isTouchEnabled());
  EXPECT_FALSE(level->isKeypadEnabled());
  EXPECT_FALSE(level->shareHolder->isEnabled());
  EXPECT_EQ(level->reenableMenus, 1);
  h().advance(1.4);
  EXPECT_FALSE(level->shareHolder->isEnabled());
  h().advance(0.15);
  EXPECT_TRUE(level->isTouchEnabled());
  EXPECT_TRUE(level->isKeypadEnabled());
  EXPECT_TRUE(level->menuHolder->isEnabled());
  EXPECT_TRUE(level->shareHolder->isEnabled());
}

// Share pressed right after "done" (whose own pause is still running) still keeps input off
// for the full 1.5 s.
TEST_F(DressUpPhotoTest, ShareRightAfterDoneKeepsInputOffForTheWholePause) {
  startLevel();
  tap(donePlace(), 0.1);
  tap(Vec2(140, 969), 0);
  h().advance(0.6);
  EXPECT_FALSE(level->isTouchEnabled());
  h().advance(0.95);
  EXPECT_TRUE(level->isTouchEnabled());
}

TEST_F(DressUpPhotoTest, PanelPhotoOfTheDressUpLeavesOutTheDressingControls) {
  startLevel();
  tap(Vec2(55, 969), 1.6);  // the gear opens the panel's row
  ASSERT_EQ(Menu_Open_Close, 2);
  const vexel::Image live = screen();
  const Vec2 places[] = {Vec2(711, 860), Vec2(695, 700), Vec2(702, 450), Vec2(58, 600),
                         Vec2(58, 250),  Vec2(59, 740),  Vec2(59, 110)};
  for (Vec2 p : places) ASSERT_GT(distance(at(live, p), backgroundAt(p)), 20) << p.x << "," << p.y;
  h().clearTrace();
  tap(Vec2(400, 969), 0);  // the panel's share button
  ASSERT_TRUE(traced("log \"Image Captured Successfully\""));
  const vexel::Image img = photo();
  ASSERT_EQ(img.width, 768);
  for (Vec2 p : places) EXPECT_LE(distance(at(img, p), backgroundAt(p)), 3) << p.x << "," << p.y;
  // Everything is back afterwards.
  for (vexel::Node* n :
       {static_cast<vexel::Node*>(level->doneButton), static_cast<vexel::Node*>(level->sidePanel),
        static_cast<vexel::Node*>(level->thumbUpButton), static_cast<vexel::Node*>(level->thumbDownButton)})
    EXPECT_TRUE(n->isVisible());
  for (int c = 1; c <= 9; ++c) EXPECT_TRUE(level->thumbs[c]->isVisible()) << c;
}

TEST_F(DressUpPhotoTest, SecondPhotoReplacesTheFirst) {
  startLevel();
  {
    std::ofstream junk(photoPath(), std::ios::binary);
    junk << "not a picture";
  }
  tap(donePlace());
  tap(Vec2(140, 969), 1.6);
  const vexel::Image first = photo();
  ASSERT_EQ(first.width, 768);
  const Vec2 bag = level->bodySprite->convertToWorldSpace(Vec2(525, 500));
  // Something changes between the photos: the girl wears a bag in the second one.
  selectedItam[1] = 1;
  level->wornSprites[1]->setTexture(wornName(1, 1));
  tap(Vec2(140, 969), 1.6);
  const vexel::Image second = photo();
  ASSERT_EQ(second.width, 768);
  EXPECT_GT(distance(at(first, bag), at(second, bag)), 20);
}

TEST_F(DressUpPhotoTest, PhotoWithTheBottomEdgeKeptRestoresTheBottomAnchoredSqueeze) {
  ScalePixels = -90;
  startLevel();
  ASSERT_NEAR(level->getScaleY(), 0.9f, 1e-6);
  tap(level->doneButton->convertToWorldSpace(Vec2(60, 35)));
  // The share holder's place on the squeezed screen.
  const Vec2 share = level->convertToWorldSpace(Vec2(140, 969));
  tap(share, 0);
  ASSERT_TRUE(traced("log \"Image Captured Successfully\""));
  EXPECT_EQ(level->getAnchorPoint(), Vec2(0.5f, 0.0f));
  EXPECT_NEAR(level->getScaleY(), 0.9f, 1e-6);
  // The photo is of the unsqueezed layout: the share button's place shows the background.
  const vexel::Image img = photo();
  ASSERT_EQ(img.height, 1024);
  const Vec2 place(140, 969);
  EXPECT_LE(distance(at(img, place), backgroundAt(place)), 3);
}

// ---------------------------------------------------------------------------------------------
// Worn gowns over the base outfit, drawn for real

class DressUpGownTest : public DressUpPhotoTest, public ::testing::WithParamInterface<int> {
 protected:
  // Screen pixels of the hips (body picture x 300..434, y 520..620) in the base outfit's shorts
  // colour, the body picture's own pink as the sprite draws it.
  int shortsPixelsAtTheHips(const vexel::Image& img) const {
    const vexel::Color4B shorts{250, 170, 200, 255};
    int n = 0;
    for (int y = 520; y <= 620; ++y)
      for (int x = 300; x <= 434; ++x)
        n += distance(at(img, level->bodySprite->convertToWorldSpace(Vec2(float(x), float(y)))), shorts) <= 12;
    return n;
  }
};

TEST_P(DressUpGownTest, TheMermaidGownHidesTheShortsAtTheHips) {
  WhichCharacter = GetParam();
  startLevel();
  // Without a gown the shorts show, so the count below can fail.
  ASSERT_GT(shortsPixelsAtTheHips(screen()), 1000);
  chooseItem(3, 3);
  ASSERT_EQ(pictureOf(level->wornSprites[3]), wornName(3, 3));
  EXPECT_EQ(shortsPixelsAtTheHips(screen()), 0) << "girl " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(EveryGirl, DressUpGownTest, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& i) { return "Girl" + std::to_string(i.param); });

}  // namespace
