// The make-up level's scene: what the initialisation builds from the stored choices, its
// timeline (hair panel, opening line, input at 2.0 s) and the back key.

#include <cmath>
#include <ostream>

#include "engine/base/file_utils.h"
#include "engine/scene/transition.h"
#include "game/app/ParticleSetup.h"
#include "game/screens/LevelSelection.h"
#include "tests/game/makeup_support.h"

namespace makeuptest {
namespace {

using vexel::Vec2;

// Compares each axis on its own, with the tolerance included, so a point may be off by eps in both
// x and y and still match.
bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

// Walks along the level's clock and checks just before and just after each event, so a change to a
// delay or a slide time in the level breaks the matching pair of checks.
TEST_F(MakeUpTest, StartTimelineHairPanelOpeningLineAndInput) {
  startLevel();
  EXPECT_EQ(isHair, 1);
  EXPECT_EQ(view->currentCategory(), Category::Hair);
  EXPECT_EQ(RunningView, 2);
  ASSERT_NE(p3_setting, nullptr);
  ASSERT_NE(p3_particle, nullptr);
  EXPECT_EQ(p3_setting->getParent(), view);
  EXPECT_EQ(p3_setting->getZOrder(), 100);
  EXPECT_EQ(p3_particle->getParent(), view);
  EXPECT_EQ(p3_particle->getZOrder(), 100);
  // No Java host answers in this test, so the request appears in the trace as missing. The line
  // still proves that the level asked for the call with this exact class and signature.
  EXPECT_TRUE(traced("java com/norvane/velmora/velmora.mainScreenFalse ()Lcom/norvane/velmora/velmora; - -> missing"));
  EXPECT_GE(countPrefix("log \"analytics hit not sent: "), 1);

  // The category buttons: all but the comb react; the comb pulses.
  for (const makeup::CategorySpec& row : makeup::rows())
    EXPECT_EQ((view->*row.button)->isEnabled(), row.category != Category::Hair) << row.buttonPicture;
  // A running action is taken as the sign of the pulse; its size and speed are not checked.
  EXPECT_GT(view->combButton->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(view->categoryPrevMenu->getOpacity(), 100);
  EXPECT_EQ(view->categoryNextMenu->getOpacity(), 255);
  EXPECT_TRUE(near(view->categoryPages[0]->getPosition(), Vec2(0, 0)));
  // Pages that are not shown are parked at x = 10000 and not hidden, so a position is what tells
  // them apart from the page in use.
  EXPECT_TRUE(near(view->categoryPages[1]->getPosition(), Vec2(10000, 0)));
  EXPECT_TRUE(near(view->categoryPages[2]->getPosition(), Vec2(10000, 0)));
  // The squeeze is vertical only, so x positions on the girl are the same as without it.
  EXPECT_FLOAT_EQ(view->characterLayer->getScaleY(), 0.85f);
  EXPECT_FLOAT_EQ(view->characterLayer->getScaleX(), 1.0f);

  // Every panel waits off the screen; the hair panel slides in from 1.0 s and rests from 1.8 s.
  for (const makeup::CategorySpec& row : makeup::rows())
    EXPECT_TRUE(near(view->panelOf(row.category).layer->getPosition(), Vec2(1000, 0)));
  // Just before the slide begins at 1.0 s the panel must not have moved, and touches must still be
  // off.
  at(0.98);
  EXPECT_TRUE(near(view->hairPanel.layer->getPosition(), Vec2(1000, 0)));
  EXPECT_FALSE(view->isTouchEnabled());
  // Partway through the slide the test asks only that the panel has left x = 1000, so the easing
  // of the movement can change without breaking it.
  at(1.3);
  EXPECT_LT(view->hairPanel.layer->getPositionX(), 1000);
  at(1.82);
  EXPECT_TRUE(near(view->hairPanel.layer->getPosition(), Vec2(10, 1)));

  // The opening line at 1.1 s.
  double said = -1;
  // A trace line starts with its time, followed by a space, and that number is parsed here. If the
  // line was never spoken, said stays at -1 and the comparison below fails.
  for (const auto& line : h().trace())
    if (line.find("effect play \"NEED TO DO SOME MAKE UP AND HAIR STYLE .mp3\"") != std::string::npos)
      said = std::stod(line.substr(0, line.find(' ')));
  // The effect can only start on a frame, so the tolerance is one frame at 60 per second plus a
  // millisecond, about 0.018 s.
  EXPECT_NEAR(said - t0, 1.1, 1.0 / 60 + 1e-3);

  // The checks at 1.97 and 2.02 enclose the moment at 2.0 s when touches and keys are switched on
  // together.
  at(1.97);
  EXPECT_FALSE(view->isTouchEnabled());
  EXPECT_FALSE(view->isKeypadEnabled());
  at(2.02);
  EXPECT_TRUE(view->isTouchEnabled());
  EXPECT_TRUE(view->isKeypadEnabled());
}

// The character layer squeezes about the screen centre: the eye whites at (380, 629) land at
// y = 512 + 117 * 0.85.
TEST_F(MakeUpTest, CharacterLayerPivotsOnTheScreenCentre) {
  startLevel();
  // Converting the sprite's own centre to world space applies the scaling of its parents, which
  // its plain position would not show.
  const Vec2 eyes = view->eyeWhiteSprite->convertToWorldSpace(
      Vec2(view->eyeWhiteSprite->getContentSize().width / 2, view->eyeWhiteSprite->getContentSize().height / 2));
  EXPECT_NEAR(eyes.x, 380, 0.01);
  EXPECT_NEAR(eyes.y, 611.45, 0.01);
}

TEST_F(MakeUpTest, InputBeforeTwoSecondsDoesNothing) {
  startLevel();
  at(1.9);  // the hair panel rests, but touches and the back key are still off
  // The panel is already at rest, so this point lies on the first hair item, and the tap can fail
  // only because input is still off.
  tap(rowPoint(Category::Hair, 1));
  h().back();
  h().frames(2);
  EXPECT_EQ(selectedHair, 0);
  EXPECT_EQ(view->hairDone, 0);
  EXPECT_EQ(runningName(), "P3_MakeUp_View");
  // The menus react at once: the forward arrow of the category pages works.
  tap(kNextPage);
  // Menu items answer before the layer's own touches are switched on, so turning the category page
  // does not wait for the 2.0 s mark.
  EXPECT_EQ(view->categoryPage, 1);
}

TEST_F(MakeUpTest, BackKeyReturnsToLevelSelection) {
  readyLevel();
  // Clears the trace so that the "effects stop all" found below must come from this key press.
  h().clearTrace();
  h().back();
  // The keypad goes off at once, before the fade has ended, so a second press cannot start another
  // change of scene.
  EXPECT_FALSE(view->isKeypadEnabled());
  EXPECT_TRUE(traced("effects stop all"));
  // The scene change shows up after frames have run, so the transition is looked for two frames
  // later.
  h().frames(2);
  // The cast gives null when the running scene is not a transition, which would mean that the
  // level was swapped without a fade.
  auto* fade = dynamic_cast<vexel::TransitionScene*>(vexel::Director::getInstance()->getRunningScene());
  EXPECT_NE(fade, nullptr);
  // Long enough for the fade to finish, after which the target scene itself is the running one.
  h().advance(1.6);
  EXPECT_EQ(runningName(), "LevelSelection");
}

// What a visit shows, from the stored choices.
struct EntryCase {
  // Also becomes the gtest case name, so it must be unique and consist of letters, digits and
  // underscores.
  const char* name;
  int girl;
  // The table fills these by position, so their order must match its rows. earItem goes to
  // selectedItam[4] and earChoice to select_earRing, which are stored separately and can disagree.
  int lens, shadow, lashes, lipShade, earItem, earChoice, hair, blusher;
  const char* iris;
  const char* shadowPic;  // null: hidden
  const char* lashPic;
  const char* lipPic;
  const char* earPic;  // null: hidden
  const char* hairPic;
  // Where the hair sprite must stand. It depends on the style: {386, 430} for style 0, but {385,
  // 426.5} for style 4.
  Vec2 hairAt;
  const char* blushPic;  // null: hidden
  int logLines;          // stored values naming no item
};

// gtest finds this by its name and prints the case name in failures instead of the raw bytes of
// the struct.
void PrintTo(const EntryCase& k, std::ostream* os) { *os << k.name; }

class MakeUpEntry : public MakeUpTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(MakeUpEntry, FacesFollowTheStoredChoices) {
  const EntryCase& k = GetParam();
  // The stored choices are globals that the level reads while it is being built, so they must be
  // set before startLevel.
  select_EyeBall = k.lens;
  eye_shadow = k.shadow;
  eye_lashes = k.lashes;
  lips = k.lipShade;
  selectedItam[4] = k.earItem;
  select_earRing = k.earChoice;
  selectedHair = k.hair;
  blush = k.blusher;
  startLevel(k.girl);
  EXPECT_EQ(pictureOf(view->eyeballSprite), k.iris);
  // A null picture means that the sprite is hidden. Its picture is then not compared, since only
  // visibility matters and a null must not reach the string comparison.
  EXPECT_EQ(view->eyeShadowSprite->isVisible(), k.shadowPic != nullptr);
  if (k.shadowPic) {
    EXPECT_EQ(pictureOf(view->eyeShadowSprite), k.shadowPic);
  }
  // Lashes, lips, iris and hair have a plain picture of their own for "nothing chosen", so unlike
  // shadow, earrings and blusher they are compared in each case.
  EXPECT_EQ(pictureOf(view->eyeLashSprite), k.lashPic);
  EXPECT_EQ(pictureOf(view->lipsSprite), k.lipPic);
  EXPECT_EQ(view->earRingSprite->isVisible(), k.earPic != nullptr);
  if (k.earPic) {
    EXPECT_EQ(pictureOf(view->earRingSprite), k.earPic);
  }
  EXPECT_EQ(pictureOf(view->hairSprite), k.hairPic);
  EXPECT_TRUE(near(view->hairSprite->getPosition(), k.hairAt));
  EXPECT_EQ(view->blushSprite->isVisible(), k.blushPic != nullptr);
  if (k.blushPic) {
    EXPECT_EQ(pictureOf(view->blushSprite), k.blushPic);
  }
  EXPECT_EQ(pictureOf(view->bodySprite), "P3_character" + std::to_string(k.girl) + ".png");
  // Counts the complaints about stored values, so a valid choice that is wrongly refused fails
  // here even if the face happens to look right.
  EXPECT_EQ(countPrefix("log \"make-up: "), k.logLines);
  EXPECT_EQ(countPrefix("missing "), 0);
}

// With no stored shade girl 1 gets makeup_lips_0.png, while girls 2 and 4 get makeup_lips_1.png.
// In stray_values eight numbers are out of range but seven lines are expected, because the value
// in select_earRing is not looked at. The upper limits differ: lens 10 is stray, while shadow 10
// is a valid last item.
INSTANTIATE_TEST_SUITE_P(
    Visits, MakeUpEntry,
    ::testing::Values(EntryCase{"cleared_rachel",
                                1,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                "makeup_eyeball_0.png",
                                nullptr,
                                "makeUp_eyelash_Default.png",
                                "makeup_lips_0.png",
                                nullptr,
                                "makeup_Hair0.png",
                                {386, 430},
                                nullptr,
                                0},
                      EntryCase{"cleared_kaylee",
                                2,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                "makeup_eyeball_0.png",
                                nullptr,
                                "makeUp_eyelash_Default.png",
                                "makeup_lips_1.png",
                                nullptr,
                                "makeup_Hair0.png",
                                {386, 430},
                                nullptr,
                                0},
                      EntryCase{"cleared_sarah",
                                4,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                "makeup_eyeball_0.png",
                                nullptr,
                                "makeUp_eyelash_Default.png",
                                "makeup_lips_1.png",
                                nullptr,
                                "makeup_Hair0.png",
                                {386, 430},
                                nullptr,
                                0},
                      // Hair 4 stands where putting it on moves it, not at the plain face's place.
                      EntryCase{"all_chosen",
                                3,
                                3,
                                4,
                                5,
                                6,
                                7,
                                7,
                                4,
                                2,
                                "makeup_eyeball_3.png",
                                "makeup_eyeshadow_4.png",
                                "makeup_eyelash_5.png",
                                "makeup_lips_6.png",
                                "makeup_earing_7.png",
                                "makeup_Hair4.png",
                                {385, 426.5f},
                                "makeup_blush_2.png",
                                0},
                      EntryCase{"last_items",
                                1,
                                9,
                                10,
                                10,
                                9,
                                10,
                                10,
                                9,
                                10,
                                "makeup_eyeball_9.png",
                                "makeup_eyeshadow_10.png",
                                "makeup_eyelash_10.png",
                                "makeup_lips_9.png",
                                "makeup_earing_10.png",
                                "makeup_Hair9.png",
                                {385, 428},
                                "makeup_blush_10.png",
                                0},
                      // The earrings of a visit follow selectedItam[4], whatever select_earRing holds.
                      EntryCase{"earrings_off",
                                1,
                                0,
                                0,
                                0,
                                0,
                                0,
                                5,
                                0,
                                0,
                                "makeup_eyeball_0.png",
                                nullptr,
                                "makeUp_eyelash_Default.png",
                                "makeup_lips_0.png",
                                nullptr,
                                "makeup_Hair0.png",
                                {386, 430},
                                nullptr,
                                0},
                      // Values naming no item show the plain face with a log line each, never an empty sprite.
                      EntryCase{"stray_values",
                                2,
                                10,
                                -1,
                                11,
                                42,
                                11,
                                11,
                                -3,
                                99,
                                "makeup_eyeball_0.png",
                                nullptr,
                                "makeUp_eyelash_Default.png",
                                "makeup_lips_1.png",
                                nullptr,
                                "makeup_Hair0.png",
                                {386, 430},
                                nullptr,
                                7}),
    [](const ::testing::TestParamInfo<EntryCase>& i) { return std::string(i.param.name); });

// Girl 0 is not a valid choice. The level must log it once and fall back to girl 1, without ever
// asking for a picture that does not exist.
TEST_F(MakeUpTest, NoGirlChosenShowsTheFirstGirl) {
  startLevel(0);
  EXPECT_EQ(pictureOf(view->bodySprite), "P3_character1.png");
  EXPECT_EQ(countPrefix("log \"make-up: WhichCharacter = 0"), 1);
  EXPECT_EQ(countPrefix("missing "), 0);
}

TEST_F(MakeUpTest, EveryPanelItemAndArrowIsBuiltWithItsTag) {
  startLevel();
  for (const makeup::CategorySpec& row : makeup::rows()) {
    const auto& panel = view->panelOf(row.category);
    EXPECT_EQ(pictureOf(panel.background), "side-panel.png");
    // Items are numbered from 1, so index 0 is not examined.
    for (int n = 1; n <= row.itemCount; ++n) {
      ASSERT_NE(panel.items[n], nullptr);
      // The tag holds both category and item: hair has k = 6, so its second style is 6002. With at
      // most ten items per category the ranges cannot meet.
      EXPECT_EQ(panel.items[n]->getTag(), 1000 * row.k + n);
      EXPECT_EQ(pictureOf(panel.items[n]), makeup::formatName(row.itemPicture, n));
    }
    // Arrows use the hundreds, for example 600 and 601 for hair, which keeps them apart from the
    // item tags.
    EXPECT_EQ(panel.upArrow->getTag(), 100 * row.k);
    EXPECT_EQ(panel.downArrow->getTag(), 100 * row.k + 1);
    EXPECT_FLOAT_EQ(panel.upArrow->getRotation(), -90);
    // A new panel stands on its first page, so the up arrow is dimmed to 100 and the down arrow is
    // fully visible.
    EXPECT_EQ(panel.upArrow->getOpacity(), 100);
    EXPECT_EQ(panel.downArrow->getOpacity(), 255);
  }
  // Hair shows three items a page where the lips show four, and its arrows have their own place
  // and drawing order.
  EXPECT_TRUE(near(view->hairPanel.downMenu->getPosition(), Vec2(705, 245)));
  EXPECT_TRUE(near(view->lipsPanel.downMenu->getPosition(), Vec2(715, 262)));
  EXPECT_EQ(view->hairPanel.upMenu->getZOrder(), 20);
  EXPECT_EQ(view->lipsPanel.upMenu->getZOrder(), 2);
  EXPECT_EQ(countPrefix("missing "), 0);
}

// A photo of the level leaves out the bottom panel, the page arrows, the seven item panels
// and the three pages of category buttons.
TEST_F(MakeUpTest, PhotoLeavesOutTheLevelsControls) {
  startLevel();
  std::vector<vexel::Node*> hidden;
  view->photoHiddenControls(hidden);
  // The vector comparison below also checks order: three single controls, then the item panels in
  // the order of rows(), then the category pages. A control added to the level's list must be
  // added here at the same place.
  std::vector<vexel::Node*> want = {view->bottomPanel, view->categoryNextItem, view->categoryPrevMenu};
  for (const makeup::CategorySpec& row : makeup::rows()) want.push_back(view->panelOf(row.category).layer);
  for (auto* p : view->categoryPages) want.push_back(p);
  EXPECT_EQ(hidden, want);
  // Equality alone would accept a control that is null in both lists, so each pointer is checked
  // as well.
  for (vexel::Node* n : hidden) EXPECT_NE(n, nullptr);
}

// Without any of its pictures or sounds the level still builds and plays: every missing asset
// is reported, nothing crashes, and an item whose picture is missing still goes on the girl.
TEST_F(MakeUpTest, MissingAssetsAreReportedNotFatal) {
  // Declared first so that the empty directory exists for as long as the level may look for files
  // in it.
  screentest::TempDir empty;
  // Must come before the level is built, because the pictures are requested during construction.
  vexel::FileUtils::instance().setAssetRoot(empty.path());
  readyLevel();
  EXPECT_GT(countPrefix("missing "), 50);
  EXPECT_TRUE(traced("missing \"makeup_Hair0.png\""));
  for (const makeup::CategorySpec& row : makeup::rows()) {
    P3_MakeUp_View* v = view;
    // The level's handlers are called directly through the member pointers in the row, since a
    // button without a picture has no area that a tap could hit.
    const auto select = row.select;
    const auto arrow = row.arrow;
    (v->*select)();
    // Outlasts the 0.8 s slide, so the panel is at rest before its arrow is used.
    h().advance(1.0);
    (v->*arrow)(v->panelOf(row.category).downArrow);
    // Waits until the rows have stopped moving; the item's position is read afterwards and must be
    // final.
    h().advance(0.7);
    // A size-0 item is hit only at its exact place: the level's touch point for most
    // categories, the point in the panel's layer for the lens and the earrings.
    const vexel::Vec2 place = view->panelOf(row.category).items[row.pageSize + 1]->getPosition();
    // The tapped item is the first one of the second page: number 4 for hair with three a page,
    // number 5 for the others. That also shows that paging works without pictures.
    tap(row.hitPoint == makeup::HitPoint::WorldInPanel ? view->panelOf(row.category).layer->convertToWorldSpace(place)
                                                       : place);
    h().advance(0.6);
    // For hair this expects 6004 and for the lips 7005, so the choice was recorded although there
    // was no picture to show.
    EXPECT_EQ(view->*row.tag, 1000 * row.k + row.pageSize + 1) << row.tagLog;
  }
  view->Next();
  view->Previous();
  // A drag across the screen runs the touch handlers for press, move and release while no picture
  // is loaded.
  h().touchDown(vexel::Vec2(300, 500));
  h().touchMove(vexel::Vec2(320, 520));
  h().touchUp(vexel::Vec2(320, 520));
  h().advance(1.0);
  // The loop has put on one item from each category, which is what completes the level.
  EXPECT_TRUE(view->allDoneCelebrated);
  EXPECT_EQ(runningName(), "P3_MakeUp_View");
}

// A visit played and left leaves nothing behind: two identical visits end with the same number
// of live nodes.
TEST_F(MakeUpTest, AVisitLeavesNoNodesBehind) {
  auto visit = [this] {
    readyLevel();
    tapItem(Category::Hair, 2);
    openCategory(Category::Lips);
    tapItem(Category::Lips, 1);
    // The second tap on the same item is followed by the back key after a short wait, so the level
    // may be left while effects of that tap are still going on.
    tapItem(Category::Lips, 1, 0.3);
    h().back();
    h().advance(2.0);
    EXPECT_EQ(runningName(), "LevelSelection");
    // Gives whatever still runs after the change of scene time to end before the nodes are
    // counted.
    h().advance(1.0);
    return vexel::Node::liveNodes();
  };
  // The count includes the level selection screen and anything created once and kept, so it is not
  // compared with zero. A second identical visit must simply add nothing.
  const std::size_t first = visit();
  const std::size_t second = visit();
  EXPECT_EQ(second, first);
}

// The finished level's pulsing next button leads on to the dress-up level.
TEST_F(MakeUpTest, NextButtonLeadsToTheDressUp) {
  readyLevel();
  ASSERT_NE(p3_setting, nullptr);
  // No item has been put on here, so the button already works when the level has just become
  // ready.
  tap(vexel::Vec2(713, 969));
  // The number changes with the press itself, from the 2 of this level to 3, while the new scene
  // is running only after the fade.
  EXPECT_EQ(RunningView, 3);
  h().advance(1.6);
  EXPECT_EQ(runningName(), "P4_DressUp");
}

}  // namespace
}  // namespace makeuptest
