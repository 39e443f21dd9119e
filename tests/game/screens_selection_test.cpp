// Character selection (delays, overlapping tap areas, each girl, the back arrow, the back key,
// labels) and level selection (delays, pictures by character, the lift-point rule, the
// full-screen advertisement, the back button and key, level scenes).

#include <algorithm>
#include <cmath>

#include "engine/actions/action.h"
#include "engine/label/label.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/scene/transition.h"
#include "engine/texture/texture.h"
#include "game/app/ParticleSetup.h"
#include "game/levels/dressup/P4_DressUp.h"
#include "game/levels/makeup/P3_MakeUp_View.h"
#include "game/levels/spa/Spa_View.h"
#include "game/screens/Character_Selection.h"
#include "game/screens/LanguageSelection.h"
#include "game/screens/LevelSelection.h"
#include "game/screens/Main_Screen.h"
#include "tests/game/screens_support.h"

using namespace vexel;

namespace {

// Looks at direct children only, so a burst nested deeper is not counted, and keeps the order of
// getChildren(). The pointers are borrowed from the node and must not outlive it.
std::vector<const ParticleSystemQuad*> burstsOf(const Node* n) {
  std::vector<const ParticleSystemQuad*> out;
  for (const Node* c : n->getChildren())
    if (auto* p = dynamic_cast<const ParticleSystemQuad*>(c)) out.push_back(p);
  return out;
}

// The font size a label of `text` gets when fitted to `width`: its size at `size` shrunk to
// floor(size * width / measured width), never enlarged.
float fittedSize(const std::string& text, const char* font, float size, float width) {
  // The probe has the same 2.5 stroke that the name labels are checked for, so both widths are
  // measured under the same conditions.
  Label* probe = Label::createWithTTF(text, font, size);
  probe->enableStroke(Color3B{255, 255, 255}, 2.5f);
  const float w = probe->getContentSize().width;
  // Example at size 90 and width 400: a text measuring 500 gives floor(90 * 400 / 500) = 72, while
  // one measuring 300 gives 120 and therefore stays at 90.
  const float fitted = std::floor(size * width / w);
  return fitted < size ? fitted : size;
}

// The scale a centred name label settles at on the 768 x 1024 screen: 1, or less when its
// box at full size would cross an edge, so that it just reaches the nearest one.
float restScale(const Label* l) {
  const Vec2 p = l->getPosition();
  const Size s = l->getContentSize();
  // Each edge allows twice the distance from the label's centre. Example: a 300 wide label centred
  // at x = 111 gets 2 * 111 / 300 = 0.74, which puts its left end exactly at 0. The 1.0 entry
  // stops short names from being enlarged.
  return std::min({1.0f, 2 * std::min(p.x, 768 - p.x) / s.width, 2 * std::min(p.y, 1024 - p.y) / s.height});
}

// Depends on the type of the running scene, so a change that was requested but has not started yet
// still reads false. Some tests therefore run a frame before asking.
bool inTransition() { return dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene()) != nullptr; }

// ---- character selection ----

class CharacterSelectionTest : public screentest::ScreenTest {
 protected:
  // Points to the screen of the latest open(). A test that opens several screens must not keep
  // values taken from an earlier one.
  Character_Selection* sel = nullptr;
  void open() {
    // A failed ASSERT_NE returns from open() only, and it needs a function returning void, which
    // is why the screen goes into a member instead of being returned.
    sel = start<Character_Selection>();
    ASSERT_NE(sel, nullptr);
  }
  void tapLanguageButton() {
    MenuItemImage* item = sel->languageButton();
    // The item's position is relative to its menu, while taps are given in world coordinates, so
    // it is converted through the menu.
    h().tap(sel->languageButtonMenu()->convertToWorldSpace(item->getPosition()));
  }
};

TEST_F(CharacterSelectionTest, StartUpStateAndDelays) {
  // Set to true first, so that the false read after open() proves that building the screen cleared
  // it.
  isMainScreen = true;
  open();
  EXPECT_FALSE(isMainScreen);
  EXPECT_TRUE(traced(promo("mainScreenFalse")));
  bool named = false;
  for (const auto& e : eventsOf("log")) named |= e.find("&cd=velmora_Character_Selection&") != std::string::npos;
  EXPECT_TRUE(named);

  advanceTo(0.99);
  // A negative time means the event has not been traced so far.
  EXPECT_LT(timeOf(promo("showMore")), 0);
  advanceTo(1.0);
  EXPECT_NEAR(timeOf(promo("showMore")), 1.0, 1e-3);

  // Nothing reacts before 2.0 s, the back key included.
  advanceTo(1.95);
  h().back();
  h().tap(Vec2(400, 900));  // Rachel's area
  EXPECT_EQ(WhichCharacter, 0);
  EXPECT_FALSE(traced("effects stop all"));
  // Two frames give a scene change wrongly requested by the early back key the time to show up
  // before the name is read.
  h().frames(2);
  EXPECT_EQ(runningName(), "Character_Selection");

  advanceTo(2.0);
  EXPECT_TRUE(sel->isTouchEnabled());
  EXPECT_TRUE(sel->isKeypadEnabled());
}

TEST_F(CharacterSelectionTest, TapAreasOverlapAndTheFirstWins) {
  open();
  // The shared points follow from the rectangles below: y = 563 lies in Rachel's range 562 to 1022
  // and in Sarah's 0 to 564, and x = 540 lies in Kara's 537 to 767 and in Sarah's 260 to 550. The
  // last three points fall in gaps, for example (600, 200) is right of Sarah's area and below
  // Kara's.
  struct Case {
    Vec2 p;
    int who;
  } cases[] = {
      {{400, 563}, Character_Selection::kRachel},  // Rachel's and Sarah's areas
      {{540, 400}, Character_Selection::kKara},    // Kara's and Sarah's areas
      {{100, 100}, Character_Selection::kKaylee},
      {{400, 100}, Character_Selection::kSarah},
      {{281, 1022}, Character_Selection::kRachel},  // edges belong to the area
      {{230, 900}, 0},
      {{700, 900}, 0},
      {{600, 200}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(sel->characterAt(c.p), c.who) << c.p.x << "," << c.p.y;
  EXPECT_EQ(sel->tapArea(1), Rect(281, 562, 220, 460));
  EXPECT_EQ(sel->tapArea(2), Rect(0, 0, 190, 850));
  EXPECT_EQ(sel->tapArea(3), Rect(537, 324, 230, 460));
  EXPECT_EQ(sel->tapArea(4), Rect(260, 0, 290, 564));
  // Numbers without a girl must give an empty rectangle.
  for (int n : {0, 5, 6, 7, 8, 9}) EXPECT_EQ(sel->tapArea(n), Rect()) << n;
}

TEST_F(CharacterSelectionTest, OverlapTapsSelectRachelThenKara) {
  for (auto [p, who] : {std::pair{Vec2(400, 563), 1}, std::pair{Vec2(540, 400), 3}}) {
    SCOPED_TRACE(who);
    // Cleared on each pass, so the second result cannot be a value left from the first.
    WhichCharacter = 0;
    open();
    // The director's clock runs on between the two screens, so the 2.1 s wait for input is added
    // to the current time instead of being given as an absolute one.
    advanceTo(Director::getInstance()->getTotalTime() + 2.1);
    h().tap(p);
    EXPECT_EQ(WhichCharacter, who);
  }
}

TEST_F(CharacterSelectionTest, TapOutsideEveryAreaChangesNothing) {
  // Starts at 2 and not 0, so both a stray selection and a stray reset would be noticed.
  WhichCharacter = 2;
  open();
  advanceTo(3.6);  // the back arrow is in place at (45, 973)
  // From here the trace holds only what the two taps cause, which lets the counts below be exactly
  // zero.
  h().clearTrace();
  h().tap(Vec2(700, 900));
  h().tap(Vec2(230, 950));
  h().frames(3);
  EXPECT_EQ(WhichCharacter, 2);
  EXPECT_TRUE(sel->isTouchEnabled());
  EXPECT_TRUE(sel->languageButtonMenu()->isEnabled());
  EXPECT_FALSE(inTransition());
  EXPECT_EQ(countPrefix("effect"), 0);
  EXPECT_EQ(countPrefix("java"), 0);
}

// One row per girl. The label point serves twice: it is where her name stands and where the burst
// must appear.
struct GirlCase {
  int who;
  Vec2 tap;  // inside this girl's area only
  Vec2 label;
};

class CharacterTapTest : public CharacterSelectionTest, public ::testing::WithParamInterface<GirlCase> {};

TEST_P(CharacterTapTest, TapRecordsGirlAndLeavesForLevelSelection) {
  const GirlCase& c = GetParam();
  open();
  advanceTo(2.1);
  h().clearTrace();
  const double tapped = Director::getInstance()->getTotalTime();
  // Press and lift are sent separately because the girl is chosen on the press: everything checked
  // up to touchUp() must already hold while the finger is down. Level selection works the other
  // way and decides on the lift.
  h().touchDown(c.tap);
  EXPECT_EQ(WhichCharacter, c.who);
  ASSERT_EQ(sel->characterAt(c.tap), c.who);

  auto bursts = burstsOf(sel);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0]->getPosition(), c.label);
  EXPECT_EQ(bursts[0]->getZOrder(), 500);
  EXPECT_FLOAT_EQ(bursts[0]->getScaleX(), 2);
  EXPECT_FLOAT_EQ(bursts[0]->getScaleY(), 2);
  EXPECT_EQ(sel->nameLabel(c.who)->getPosition(), c.label);

  // The stop must come directly before the burst sound in the trace. In the opposite order the
  // stop would cut off the sound that has just started.
  const int stop = indexOf("effects stop all");
  ASSERT_GE(stop, 0);
  EXPECT_EQ(h().events()[stop + 1].rfind("effect play \"PARTICLE 1.mp3\"", 0), 0u);
  EXPECT_TRUE(traced(promo("hideMore")));
  EXPECT_FALSE(sel->isTouchEnabled());
  EXPECT_FALSE(sel->isKeypadEnabled());
  EXPECT_FALSE(sel->languageButtonMenu()->isEnabled());
  // Level selection is built at once (its hit is sent) and runs after the 1.5 s fade.
  bool levelHit = false;
  // The flag gathers over all log lines, so the hit may stand anywhere among them.
  for (const auto& e : eventsOf("log")) levelHit |= e.find("&cd=velmora_LevelSelection&") != std::string::npos;
  EXPECT_TRUE(levelHit);
  h().frames(1);
  h().touchUp(c.tap);
  EXPECT_TRUE(inTransition());

  // The label pops: scale 0 at once, back over 0.5 s to its size on the screen.
  EXPECT_NEAR(sel->nameLabel(c.who)->getScale(), 0, 0.2);
  advanceTo(tapped + 1.5);
  EXPECT_TRUE(sel->isTouchEnabled()) << "setTouch 1.5 s after the tap";
  EXPECT_FLOAT_EQ(sel->nameLabel(c.who)->getScale(), restScale(sel->nameLabel(c.who)));
  // The fade began a frame after the tap, so it is not yet over at 1.5 s. The checks on sel come
  // before these frames, while its screen is still the one being left.
  h().frames(2);
  EXPECT_EQ(runningName(), "LevelSelection");
}

INSTANTIATE_TEST_SUITE_P(Girls, CharacterTapTest,
                         ::testing::Values(GirlCase{1, {400, 900}, {399, 662}}, GirlCase{2, {100, 400}, {111, 359}},
                                           GirlCase{3, {700, 700}, {646, 345}}, GirlCase{4, {400, 100}, {382, 88}}));

TEST_F(CharacterSelectionTest, BackArrowReturnsToMainScreen) {
  open();
  // By now the arrow has reached its place. That point, (45, 973), lies above Kaylee's area, which
  // ends at y = 850, so the tap cannot also select a girl.
  advanceTo(3.6);
  Sprite* arrow = sel->backArrow();
  EXPECT_NEAR(arrow->getPositionX(), 45, 1e-3);
  EXPECT_NEAR(arrow->getPositionY(), 973, 1e-3);
  h().clearTrace();
  h().tap(arrow->getPosition());
  EXPECT_EQ(WhichCharacter, 0);
  EXPECT_FALSE(traced("effects stop all")) << "effects already playing go on";
  EXPECT_EQ(countPrefix("effect play \"Other button.mp3\""), 1);
  EXPECT_TRUE(traced(promo("hideMore")));
  EXPECT_FALSE(sel->isTouchEnabled());
  EXPECT_FALSE(sel->languageButtonMenu()->isEnabled());
  EXPECT_TRUE(inTransition());
  // Covers the 1.5 s fade and the frame before it starts.
  h().advance(1.6);
  EXPECT_EQ(runningName(), "Main_Screen");
}

TEST_F(CharacterSelectionTest, BackKeyClosesPopupFirstThenLeaves) {
  open();
  advanceTo(2.1);
  tapLanguageButton();
  ASSERT_NE(character_select_multi, nullptr);
  EXPECT_TRUE(isMultiLanguagePopupOpen);
  EXPECT_EQ(countPrefix("effect play \"Other button.mp3\""), 1);

  h().clearTrace();
  h().back();
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  // Clearing the flag is not enough: the popup must also have left the screen's children.
  for (const Node* c : sel->getChildren()) EXPECT_EQ(dynamic_cast<const LanguageSelection*>(c), nullptr);
  // Comparing the whole list shows that closing the popup sends showMore once and no other Java
  // call, whereas leaving the screen sends hideMore.
  EXPECT_EQ(eventsOf("java"), std::vector<std::string>{promo("showMore")});
  EXPECT_FALSE(inTransition());
  EXPECT_TRUE(sel->isKeypadEnabled());

  h().clearTrace();
  h().back();
  EXPECT_FALSE(sel->isKeypadEnabled());
  // Then the main screen is built at once (its own hideMore follows).
  const std::vector<std::string> want = {promo("hideMore"), "effects stop all"};
  // Keeps the Java calls and the events beginning with "effects", which leaves out single "effect
  // play" lines. Only the first two are compared, because the main screen adds its own calls after
  // them.
  std::vector<std::string> got;
  for (const auto& e : h().events())
    if (e.rfind("java", 0) == 0 || e.rfind("effects", 0) == 0) got.push_back(e);
  ASSERT_GE(got.size(), 2u);
  got.resize(2);
  EXPECT_EQ(got, want);
  h().advance(1.6);
  EXPECT_EQ(runningName(), "Main_Screen");
}

TEST_F(CharacterSelectionTest, NamesAreLocalisedFittedAndPopUpAfterTwoAndAHalfSeconds) {
  open();
  // The empty first entry makes the index equal to the girl's number, which starts at 1.
  const char* keys[] = {"", "Rachel", "Kaylee", "Kara", "Sarah"};
  for (int n = 1; n <= 4; ++n) {
    Label* l = sel->nameLabel(n);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getString(), OrvMultiLanguageString(keys[n]));
    EXPECT_EQ(l->getFontFile(), "Indians Lives.ttf");
    EXPECT_FLOAT_EQ(l->getFontSize(), fittedSize(l->getString(), "Indians Lives.ttf", 90, 400));
    EXPECT_EQ(l->getColor(), (Color3B{2, 0, 254}));
    EXPECT_EQ(l->getStrokeColor(), (Color3B{255, 255, 255}));
    EXPECT_FLOAT_EQ(l->getStrokeWidth(), 2.5f);
    EXPECT_EQ(l->getZOrder(), 10);
    EXPECT_FLOAT_EQ(l->getScale(), 0);
  }
  // The names are still at scale 0 at 2.5 s and at their resting scale by 3.0 s, so the pop may
  // take no more than half a second.
  advanceTo(2.5);
  EXPECT_FLOAT_EQ(sel->nameLabel(1)->getScale(), 0);
  advanceTo(3.0);
  for (int n = 1; n <= 4; ++n) EXPECT_FLOAT_EQ(sel->nameLabel(n)->getScaleY(), restScale(sel->nameLabel(n)));
}

TEST_F(CharacterSelectionTest, GirlsJumpToTheirPlaces) {
  open();
  // Indexed by girl number, with an unused first entry. Sarah's y of -110 is a valid end point
  // below the screen's lower edge.
  const Vec2 ends[] = {{}, {421, 337}, {110, 180}, {668, 98}, {474, -110}};
  advanceTo(2.9);
  for (int n = 1; n <= 4; ++n) {
    EXPECT_NEAR(sel->girl(n)->getPositionX(), ends[n].x, 1e-3) << n;
    EXPECT_NEAR(sel->girl(n)->getPositionY(), ends[n].y, 1e-3) << n;
    EXPECT_FLOAT_EQ(sel->girl(n)->getScaleY(), 0.85f);
  }
}

TEST_F(CharacterSelectionTest, StoredBannerScaleAppliesAtOnce) {
  // The stored value is a percentage whose sign picks the fixed edge: 90 gives scale 0.9 anchored
  // at the top, and -80 further down gives 0.8 anchored at the bottom.
  ScalePixels = 90;
  IsScaleWithAnimation = false;
  open();
  EXPECT_FLOAT_EQ(sel->getScaleY(), 0.9f);
  EXPECT_EQ(sel->getAnchorPoint(), Vec2(0.5f, 1.0f));

  // A new value while it runs: a 0.5 s squeeze started within one frame.
  publishBannerScale(-80);
  h().frames(1);
  // Going back to false within the frame shows that the running screen has taken up the new value.
  EXPECT_FALSE(IsScaleWithAnimation);
  EXPECT_EQ(sel->getAnchorPoint(), Vec2(0.5f, 0.0f));
  h().advance(0.5);
  EXPECT_NEAR(sel->getScaleY(), 0.8f, 1e-4);
}

// Every girl's name, in each of the 55 languages, stays on the screen once it has popped up:
// the label keeps its place and its fitted font size, and one that would cross an edge at
// full size is scaled down, the same in x and y, just far enough to touch that edge.
TEST_F(CharacterSelectionTest, EveryNameStaysOnTheScreenInEveryLanguage) {
  const char* keys[] = {"", "Rachel", "Kaylee", "Kara", "Sarah"};
  const Vec2 places[] = {{}, {399, 662}, {111, 359}, {646, 345}, {382, 88}};
  const Rect screen(0, 0, 768, 1024);
  constexpr float kTol = 0.01f;
  int scaled = 0;
  for (int id = 0; id < kLanguageCount; ++id) {
    SCOPED_TRACE(languageCodes[id]);
    // Must come before open(), because the labels receive their texts while the screen is built.
    Application::setCurrentLanguageCode(languageCodes[id]);
    open();
    // The second argument makes the 3.0 s count from this screen's opening, since the clock keeps
    // running across all the languages.
    advanceTo(3.0, Director::getInstance()->getTotalTime());
    for (int n = 1; n <= 4; ++n) {
      SCOPED_TRACE(keys[n]);
      Label* l = sel->nameLabel(n);
      EXPECT_EQ(l->getPosition(), places[n]);
      EXPECT_FLOAT_EQ(l->getFontSize(), fittedSize(l->getString(), "Indians Lives.ttf", 90, 400));
      EXPECT_FLOAT_EQ(l->getScaleX(), l->getScaleY());
      EXPECT_LE(l->getScale(), 1.0f);
      const Rect box = l->getBoundingBox();
      EXPECT_GE(box.getMinX(), screen.getMinX() - kTol) << l->getString();
      EXPECT_LE(box.getMaxX(), screen.getMaxX() + kTol) << l->getString();
      EXPECT_GE(box.getMinY(), screen.getMinY() - kTol) << l->getString();
      EXPECT_LE(box.getMaxY(), screen.getMaxY() + kTol) << l->getString();
      // A reduced label must touch its nearest edge, so the smallest of the four gaps has to be
      // about 0. A larger gap would mean it was shrunk more than needed, a negative one that it
      // still crosses the edge.
      if (l->getScale() < 1) {
        ++scaled;
        const float gap = std::min({box.getMinX() - screen.getMinX(), screen.getMaxX() - box.getMaxX(),
                                    box.getMinY() - screen.getMinY(), screen.getMaxY() - box.getMaxY()});
        EXPECT_NEAR(gap, 0, kTol) << "scaled further down than the screen needs";
      }
    }
  }
  // Without at least one reduced name the edge checks above would never exercise the scaling, so
  // such a run counts as a failure.
  EXPECT_GT(scaled, 0) << "the kit's names all fit: this test then shows nothing";
  RecordProperty("scaled_names", scaled);
}

// A scaled-down name pops back to its scaled-down size, not to full size, when its girl is
// tapped; the burst still goes off at the label's place.
TEST_F(CharacterSelectionTest, ATappedGirlsScaledDownNamePopsBackToTheSameSize) {
  Application::setCurrentLanguageCode("ja");
  open();
  advanceTo(3.0);
  Label* l = sel->nameLabel(Character_Selection::kKaylee);
  const float rest = l->getScale();
  // Guards the point of the test: with a resting scale of 1, popping back to full size would pass
  // as well.
  ASSERT_LT(rest, 1.0f) << "Kaylee's name in Japanese is expected to need scaling down";
  h().tap(Vec2(100, 400));
  ASSERT_EQ(WhichCharacter, Character_Selection::kKaylee);
  // Longer than the 0.5 s pop but well inside the 1.5 s fade, so the label still belongs to the
  // screen being left.
  h().advance(0.6);
  EXPECT_FLOAT_EQ(l->getScaleX(), rest);
  EXPECT_FLOAT_EQ(l->getScaleY(), rest);
  EXPECT_EQ(l->getPosition(), Vec2(111, 359));
}

// ---- level selection ----

class LevelSelectionTest : public screentest::ScreenTest {
 protected:
  LevelSelection* lvl = nullptr;
  void open(int character = 1) {
    // Set before the screen is started, because the level pictures are picked by this number
    // during building.
    WhichCharacter = character;
    lvl = start<LevelSelection>();
    ASSERT_NE(lvl, nullptr);
  }
  // Gives the three pictures known boxes that do not overlap.
  void knownSizes(Size s = Size(150, 150)) {
    // Around the centres (385, 735), (193, 306) and (573, 306), boxes of 150 x 150 stay apart: the
    // lower two span x 118 to 268 and 498 to 648. The tests then do not depend on the real picture
    // sizes.
    for (int i = 1; i <= 3; ++i) lvl->levelSprite(i)->setContentSize(s);
  }
  // Searches the current trace only, so a clearTrace() after the request makes this false again.
  bool adRequested() const { return traced(java("org/vexel/lib/VexelActivity", "showInterstitialAd", "()V")); }
};

TEST_F(LevelSelectionTest, PicturesFollowTheCharacter) {
  // The character's number comes first in the file name and the level's second.
  EXPECT_EQ(LevelSelection::levelPicture(2, 3), "LevelScreenChr_2_3.png");
  open(3);
  const Vec2 at[] = {{385, 735}, {193, 306}, {573, 306}};
  for (int i = 1; i <= 3; ++i) {
    Sprite* s = lvl->levelSprite(i);
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_EQ(s->getTexture()->key(), "LevelScreenChr_3_" + std::to_string(i) + ".png");
    EXPECT_EQ(s->getPosition(), at[i - 1]);
  }
  // Counts reports of missing level pictures. Zero means every picture asked for was found.
  int built = 0;
  for (const auto& e : eventsOf("missing")) built += e.find("LevelScreenChr_") != std::string::npos;
  EXPECT_EQ(built, 0);
  EXPECT_TRUE(traced(promo("mainScreenFalse")));
  ASSERT_NE(level_particle, nullptr);
  EXPECT_EQ(level_particle->getZOrder(), 1000);

  const char* names[] = {"Spa", "Make Up", "Dress Up"};
  const Vec2 labelAt[] = {{186, 74}, {184, 113}, {186, 113}};
  for (int i = 1; i <= 3; ++i) {
    Label* l = lvl->levelLabel(i);
    ASSERT_NE(l, nullptr);
    // The label is a child of its picture, so the positions compared next are in the picture's own
    // coordinates and the name moves along with it.
    EXPECT_EQ(l->getParent(), lvl->levelSprite(i));
    EXPECT_EQ(l->getPosition(), labelAt[i - 1]);
    EXPECT_EQ(l->getString(), OrvMultiLanguageString(names[i - 1]));
    EXPECT_EQ(l->getFontFile(), "GROBOLD.ttf");
    EXPECT_FLOAT_EQ(l->getFontSize(), fittedSize(l->getString(), "GROBOLD.ttf", 60, 270));
    EXPECT_EQ(l->getColor(), (Color3B{251, 0, 255}));
    EXPECT_EQ(l->getZOrder(), 10);
  }
}

TEST_F(LevelSelectionTest, InputAfterOneAndAHalfSecondsAdAtOnePointEight) {
  open();
  knownSizes();
  advanceTo(1.45);
  h().back();
  h().tap(Vec2(385, 735));
  EXPECT_EQ(RunningView, 0);
  EXPECT_FALSE(traced("effects stop all"));
  advanceTo(1.5);
  EXPECT_TRUE(lvl->isTouchEnabled());
  EXPECT_TRUE(lvl->isKeypadEnabled());
  advanceTo(1.79);
  EXPECT_FALSE(adRequested());
  advanceTo(1.8);
  EXPECT_TRUE(adRequested());
  EXPECT_NEAR(timeOf(java("org/vexel/lib/VexelActivity", "showInterstitialAd", "()V")), 1.8, 1e-3);
  const int ad = indexOf(java("org/vexel/lib/VexelActivity", "showInterstitialAd", "()V"));
  // showMore must be the very next event after the advertisement request.
  EXPECT_EQ(indexOf(promo("showMore"), ad), ad + 1);

  // A later level tap finds it already requested: it is not requested again.
  h().tap(Vec2(385, 735));
  EXPECT_EQ(RunningView, 1);
  h().advance(2.5);
  EXPECT_EQ(countOf(java("org/vexel/lib/VexelActivity", "showInterstitialAd", "()V")), 1);
}

TEST_F(LevelSelectionTest, EarlyLevelTapCancelsTheAd) {
  open();
  knownSizes();
  // Falls between 1.5 s, when input starts, and 1.8 s, when the advertisement is due, which is the
  // only span in which a level tap can still cancel it.
  advanceTo(1.6);
  h().tap(Vec2(193, 306));
  EXPECT_EQ(RunningView, 2);
  EXPECT_FALSE(lvl->isAdPending());
  advanceTo(4.0);
  EXPECT_FALSE(adRequested());
  // showMore is sent together with the advertisement, so cancelling one must drop the other too.
  EXPECT_EQ(countOf(promo("showMore")), 0);
  EXPECT_EQ(runningName(), "P3_MakeUp_View");
}

struct LevelCase {
  int level;
  const char* scene;
};

class LevelTapTest : public LevelSelectionTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelTapTest, TapStartsTheLevelHalfASecondLater) {
  const LevelCase& c = GetParam();
  open(2);
  knownSizes();
  // Past the 1.8 s advertisement, so clearing the trace next removes its calls and leaves only
  // those of the tap.
  advanceTo(2.0);
  h().clearTrace();
  Sprite* s = lvl->levelSprite(c.level);
  const Vec2 at = s->getPosition();
  const double tapped = Director::getInstance()->getTotalTime();
  h().tap(at);
  EXPECT_EQ(RunningView, c.level);
  EXPECT_FALSE(lvl->isTouchEnabled());
  EXPECT_FALSE(lvl->isKeypadEnabled());
  EXPECT_FALSE(lvl->backButton()->isEnabled());
  EXPECT_FALSE(lvl->languageButton()->isEnabled());
  EXPECT_EQ(countPrefix("effect play \"PARTICLE 1.mp3\""), 1);
  EXPECT_TRUE(traced(promo("hideMore")));
  auto bursts = burstsOf(lvl);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0]->getPosition(), at);
  EXPECT_EQ(bursts[0]->getZOrder(), 10000);
  EXPECT_EQ(s->getNumberOfRunningActions(), 2u) << "endless hop and the press";

  // The checks at 0.45 s and 0.55 s enclose the half-second delay. The last one, at 2.1 s, leaves
  // time for the fade to end.
  advanceTo(tapped + 0.45);
  EXPECT_FALSE(inTransition());
  advanceTo(tapped + 0.55);
  EXPECT_TRUE(inTransition());
  advanceTo(tapped + 2.1);
  EXPECT_EQ(runningName(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTapTest,
                         ::testing::Values(LevelCase{1, "Spa_View"}, LevelCase{2, "P3_MakeUp_View"},
                                           LevelCase{3, "P4_DressUp"}));

TEST_F(LevelSelectionTest, ChoiceIsMadeWhereTheFingerLifts) {
  open();
  knownSizes();
  advanceTo(2.0);
  h().clearTrace();
  // From a picture to outside every picture: nothing.
  h().touchDown(Vec2(385, 735));
  h().frames(1);
  h().touchMove(Vec2(385, 600));
  h().frames(1);
  // With 150 high boxes the first picture covers y 660 to 810 and the lower two end at 381, so y =
  // 500 is outside all three.
  h().touchUp(Vec2(385, 500));
  EXPECT_EQ(RunningView, 0);
  EXPECT_TRUE(lvl->isTouchEnabled());
  EXPECT_EQ(countPrefix("effect"), 0);

  // From outside onto a picture: chosen.
  h().touchDown(Vec2(385, 500));
  h().frames(1);
  h().touchUp(Vec2(573, 306));
  EXPECT_EQ(RunningView, 3);
}

TEST_F(LevelSelectionTest, LiftInsideTwoPicturesPressesBothAndStartsTheHigher) {
  open();
  // At 500 wide the lower pictures span x -57 to 443 and 323 to 823, so x = 383 lies in both. The
  // asserts confirm this overlap before the tap relies on it.
  knownSizes(Size(500, 200));
  advanceTo(2.0);
  const Vec2 both(383, 306);
  ASSERT_TRUE(lvl->levelSprite(2)->getBoundingBox().containsPoint(both));
  ASSERT_TRUE(lvl->levelSprite(3)->getBoundingBox().containsPoint(both));
  ASSERT_FALSE(lvl->levelSprite(1)->getBoundingBox().containsPoint(both));
  h().clearTrace();
  h().tap(both);
  EXPECT_EQ(RunningView, 3);
  // One action is the endless hop alone, two are the hop plus the press, so the count tells which
  // pictures reacted.
  EXPECT_EQ(lvl->levelSprite(1)->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(lvl->levelSprite(2)->getNumberOfRunningActions(), 2u);
  EXPECT_EQ(lvl->levelSprite(3)->getNumberOfRunningActions(), 2u);
  EXPECT_EQ(countPrefix("effect play \"PARTICLE 1.mp3\""), 2);
  EXPECT_EQ(burstsOf(lvl).size(), 2u);
  h().advance(2.2);
  EXPECT_EQ(runningName(), "P4_DressUp");
  // Although two pictures were pressed, just one level may be built: the dress-up scene once and
  // the make-up scene not at all.
  EXPECT_EQ(countOf("scene P4_DressUp"), 1);
  EXPECT_EQ(countOf("scene P3_MakeUp_View"), 0);
}

TEST_F(LevelSelectionTest, NavigationIgnoresUnknownLevel) {
  open();
  // Values on both sides of the valid range 1 to 3, including 0, which is what RunningView holds
  // before a level is chosen.
  for (int v : {0, 4, -1}) {
    RunningView = v;
    lvl->Navigation();
    h().frames(2);
    EXPECT_EQ(runningName(), "LevelSelection") << v;
  }
}

TEST_F(LevelSelectionTest, BackButtonReturnsToCharacterSelection) {
  open();
  advanceTo(2.0);
  h().clearTrace();
  MenuItemImage* back = lvl->backButton();
  // Converted through the button's parent, because its position is relative to that parent and the
  // tap needs world coordinates.
  h().tap(back->getParent()->convertToWorldSpace(back->getPosition()));
  EXPECT_TRUE(traced(promo("hideMore")));
  EXPECT_EQ(countPrefix("effect play \"Other button.mp3\""), 1);
  EXPECT_FALSE(lvl->isTouchEnabled());
  EXPECT_FALSE(lvl->isKeypadEnabled());
  h().frames(1);  // the button acted on the lift; the fade starts at the next frame
  EXPECT_TRUE(inTransition());
  h().advance(1.6);
  EXPECT_EQ(runningName(), "Character_Selection");
}

TEST_F(LevelSelectionTest, BackKeyClosesPopupFirstThenLeaves) {
  open();
  advanceTo(2.0);
  MenuItemImage* lang = lvl->languageButton();
  h().tap(lang->getParent()->convertToWorldSpace(lang->getPosition()));
  ASSERT_NE(Level_multi, nullptr);
  EXPECT_EQ(Level_multi->getZOrder(), 100);
  EXPECT_TRUE(isMultiLanguagePopupOpen);

  h().clearTrace();
  h().back();
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  for (const Node* c : lvl->getChildren()) EXPECT_EQ(dynamic_cast<const LanguageSelection*>(c), nullptr);
  // As on the character screen, closing the popup sends showMore alone, and only the second back
  // key leaves.
  EXPECT_EQ(eventsOf("java"), std::vector<std::string>{promo("showMore")});
  EXPECT_FALSE(inTransition());

  h().clearTrace();
  h().back();
  EXPECT_TRUE(traced("effects stop all"));
  EXPECT_TRUE(traced(promo("hideMore")));
  EXPECT_FALSE(lvl->isKeypadEnabled());
  h().advance(1.6);
  EXPECT_EQ(runningName(), "Character_Selection");
}

TEST_F(LevelSelectionTest, EveryLevelReturnsWithTheBackKey) {
  struct Case {
    Scene* (*scene)();
    const char* name;
    int runningView;
  } cases[] = {{&Spa_View::scene, "Spa_View", 7},
               {&P3_MakeUp_View::scene, "P3_MakeUp_View", 2},
               {&P4_DressUp::scene, "P4_DressUp", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 7 is no level number, so it reveals who writes RunningView: make-up and dress-up replace it
    // with 2 and 3, while the Spa leaves it alone.
    RunningView = 7;
    selectedHair = 3;
    // Each pass starts with an empty trace, so the screen hit found below belongs to this level
    // and not to an earlier one.
    h().clearTrace();
    h().run(c.scene());
    EXPECT_EQ(runningName(), c.name);
    EXPECT_EQ(RunningView, c.runningView);
    EXPECT_EQ(selectedHair, c.runningView == 7 ? 0 : 3) << "the Spa clears the choices";
    bool named = false;
    for (const auto& e : eventsOf("log"))
      named |= e.find(std::string("&cd=velmora_") + c.name + "&") != std::string::npos;
    EXPECT_TRUE(named);
    // The first back key, at 1.9 s, must be ignored and the second, about 0.2 s later, must work,
    // so the key has to come alive between the two.
    h().advance(1.9);
    h().back();
    h().frames(2);
    EXPECT_FALSE(inTransition());
    h().advance(0.2);
    h().back();
    h().frames(2);
    EXPECT_TRUE(inTransition());
    h().advance(1.6);
    EXPECT_EQ(runningName(), "LevelSelection");
  }
}

}  // namespace

namespace {

// Names in the pickable languages, whatever their script, are fitted by the same rule.
TEST_F(LevelSelectionTest, NamesFitInEveryPickableLanguage) {
  int shrunk = 0;
  for (const char* code : {"zh", "fr", "de", "es", "ru", "ko", "ja", "nl", "ar", "hi", "en"}) {
    SCOPED_TRACE(code);
    Application::setCurrentLanguageCode(code);
    // Created but never run: the font size is already settled when the label is built, so no time
    // needs to pass.
    auto* cs = Character_Selection::create();
    ASSERT_NE(cs, nullptr);
    for (int n = 1; n <= 4; ++n) {
      Label* l = cs->nameLabel(n);
      EXPECT_FLOAT_EQ(l->getFontSize(), fittedSize(l->getString(), "Indians Lives.ttf", 90, 400));
      // The comparison adds 1 for each name below the full size of 90. The total is only recorded
      // with the test result and not checked.
      shrunk += l->getFontSize() < 90;
    }
    WhichCharacter = 1;
    auto* ls = LevelSelection::create();
    ASSERT_NE(ls, nullptr);
    for (int i = 1; i <= 3; ++i) {
      Label* l = ls->levelLabel(i);
      EXPECT_FLOAT_EQ(l->getFontSize(), fittedSize(l->getString(), "GROBOLD.ttf", 60, 270));
      shrunk += l->getFontSize() < 60;
    }
    h().frames(1);
  }
  RecordProperty("shrunk_labels", shrunk);
}

}  // namespace

namespace {

// With an endpoint set, the screen hit is a real GET (to a closed local port here); its
// reply, a failure, arrives on the drawing thread and only writes log lines.
TEST_F(LevelSelectionTest, ScreenHitGoesToTheEndpoint) {
  // Set before open(), because the hit is sent while the screen is being built.
  setAnalyticsEndpoint("http://127.0.0.1:9/collect");
  open(4);
  const auto http = eventsOf("http");
  // Stops the test here if no request was made, since the next lines read the first entry.
  ASSERT_GE(http.size(), 1u);
  EXPECT_EQ(http[0].rfind("http GET http://127.0.0.1:9/collect?v=1&ul=en-us&t=appview&sr=768x1024&", 0), 0u);
  EXPECT_NE(http[0].find("&cd=velmora_LevelSelection&qt=2500&z=185 tag=\"POST test1\""), std::string::npos);
  // Bounded wait for the reply (a real socket): at most 5 s of frames.
  for (int i = 0; i < 300 && eventsOf("http").size() < 2; ++i) h().frames(1);
  ASSERT_EQ(eventsOf("http").size(), 2u);
  EXPECT_EQ(eventsOf("http")[1].rfind("http reply ", 0), 0u);
  EXPECT_TRUE(traced("log \"response failed\""));
  EXPECT_FALSE(traced("log \"Success. Thank You\""));
  // A failed reply must leave the player on the same screen.
  EXPECT_EQ(runningName(), "LevelSelection");
  // The endpoint is not tied to the screen, so it is put back to keep later tests from sending to
  // this address.
  resetAnalyticsEndpoint();
}

}  // namespace
