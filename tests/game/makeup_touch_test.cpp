// The make-up level's touches: putting items on and taking them off (flight, face change,
// sparkles, sounds, stored choices), the compliments, the irises, the all-done celebration.

#include <cmath>
#include <functional>
#include <ostream>

#include "game/app/ParticleSetup.h"
#include "tests/game/makeup_support.h"

namespace makeuptest {
namespace {

using vexel::Vec2;

bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

// One category's put-on and take-off, as the dress-up level and the next visit see it.
struct WearCase {
  Category category;
  int item;                         // on the first page
  std::function<bool()> storedOn;   // the globals after putting item `item` on
  std::function<bool()> storedOff;  // ... and after taking it off again
  const char* facePic;              // shown 0.5 s after the touch
  const char* offPic;               // after taking it off; null: the face sprite is hidden
  bool hiddenUntilChange;           // the face sprite appears only when the picture changes
};

void PrintTo(const WearCase& k, std::ostream* os) { *os << makeup::spec(k.category).tagLog << " item " << k.item; }

class MakeUpWear : public MakeUpTest, public ::testing::WithParamInterface<WearCase> {};

TEST_P(MakeUpWear, PutOnFliesChangesTheFaceAndStoresTakeOffUndoes) {
  const WearCase& k = GetParam();
  const makeup::CategorySpec& row = makeup::spec(k.category);
  readyLevel(2);
  if (k.category != Category::Hair) openCategory(k.category);
  vexel::Sprite* face = view->*row.face;
  vexel::Sprite* fly = view->*row.fly;
  const std::string before = pictureOf(face);
  if (k.category == Category::Lips) face->setVisible(false);  // shown at the touch itself

  size_t from = mark();
  h().touchDown(rowPoint(k.category, k.item));
  // At the touch: the item pops, the copy sets off from the finger, touches pause.
  EXPECT_EQ(view->*row.tag, 1000 * row.k + k.item);
  EXPECT_EQ(view->*row.on, 1);
  EXPECT_EQ(view->*row.done, 1);
  EXPECT_GT(view->panelOf(k.category).items[k.item]->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(pictureOf(fly), k.facePic);
  EXPECT_GT(fly->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(view->isTouchEnabled());
  EXPECT_TRUE(k.storedOn());
  EXPECT_TRUE(p3_particle->isPending()) << "the sparkle burst is requested";
  EXPECT_TRUE(traced("log \"" + makeup::formatName(row.tagLog, 1000 * row.k + k.item) + "\""));
  if (k.category == Category::Lips) {
    EXPECT_TRUE(face->isVisible());
  }
  if (k.hiddenUntilChange) {
    EXPECT_FALSE(face->isVisible());
  }
  EXPECT_EQ(pictureOf(face), before) << "the face changes only when the copy arrives";
  h().frames(1);
  h().touchUp(rowPoint(k.category, k.item));

  h().advance(0.43);
  EXPECT_EQ(pictureOf(face), before);
  h().advance(0.1);
  EXPECT_EQ(pictureOf(face), k.facePic);
  EXPECT_TRUE(face->isVisible());
  EXPECT_FLOAT_EQ(fly->getScaleX(), 0.0f) << "the copy vanishes on arrival";
  EXPECT_TRUE(view->isTouchEnabled());
  if (k.category == Category::EyeBall) {
    EXPECT_EQ(select_EyeBall, k.item);
  }
  // Odd items: the category's sparkle at once; even ones: sparkle and compliment 0.1 s later.
  const std::vector<std::string> sounds = effectsPlayed(from);
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.front(), k.item % 2 ? row.oddSound : "SPARKLE 1.mp3");
  EXPECT_EQ(traced("effects stop all"), k.item % 2 == 0);
  EXPECT_EQ(countPrefix("missing "), 0);

  // Touching it again takes it off with the tap sound alone.
  h().clearTrace();
  tap(rowPoint(k.category, k.item));
  EXPECT_EQ(view->*row.on, 0);
  EXPECT_TRUE(k.storedOff());
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"Tap button.mp3"});
  EXPECT_EQ(fly->getNumberOfRunningActions(), 0u) << "no flight";
  EXPECT_TRUE(view->isTouchEnabled());
  if (k.offPic) {
    EXPECT_TRUE(face->isVisible());
    EXPECT_EQ(pictureOf(face), k.offPic);
  } else {
    EXPECT_FALSE(face->isVisible());
  }
  h().advance(0.6);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"Tap button.mp3"}) << "no compliment follows";
  EXPECT_FALSE(p3_particle->isPending());
}

INSTANTIATE_TEST_SUITE_P(
    Categories, MakeUpWear,
    ::testing::Values(WearCase{Category::Blush, 2, [] { return blush == 2; }, [] { return blush == 0; },
                               "makeup_blush_2.png", nullptr, true},
                      // Taking the lens off clears the lens choice too, so the dress-up shows the everyday eyes.
                      WearCase{Category::EyeBall, 3, [] { return eyeBall == 3 && select_EyeBall == 3; },
                               [] { return eyeBall == 0 && select_EyeBall == 0; }, "makeup_eyeball_3.png",
                               "makeup_eyeball_0.png", false},
                      WearCase{Category::EyeShadow, 1, [] { return eye_shadow == 1; }, [] { return eye_shadow == 0; },
                               "makeup_eyeshadow_1.png", nullptr, true},
                      WearCase{Category::EarRing, 4, [] { return selectedItam[4] == 4 && select_earRing == 4; },
                               [] { return selectedItam[4] == 0 && select_earRing == 0; }, "makeup_earing_4.png",
                               nullptr, true},
                      WearCase{Category::EyeLash, 2, [] { return eye_lashes == 2; }, [] { return eye_lashes == 0; },
                               "makeup_eyelash_2.png", "makeUp_eyelash_Default.png", false},
                      WearCase{Category::Hair, 3, [] { return selectedItam[3] == 3 && selectedHair == 3; },
                               [] { return selectedItam[3] == 0 && selectedHair == 0; }, "makeup_Hair3.png",
                               "makeup_Hair0.png", false},
                      // Kaylee's everyday lips come back when the lipstick goes.
                      WearCase{Category::Lips, 4, [] { return lips == 4; }, [] { return lips == 0; },
                               "makeup_lips_4.png", "makeup_lips_1.png", false}),
    [](const ::testing::TestParamInfo<WearCase>& i) {
      const std::string log = makeup::spec(i.param.category).tagLog;
      return log.substr(0, log.find("Tag"));
    });

TEST_F(MakeUpTest, LipstickOffShowsRachelsEverydayLips) {
  readyLevel(1);
  openCategory(Category::Lips);
  tapItem(Category::Lips, 2);
  tapItem(Category::Lips, 2, 0.3);
  EXPECT_EQ(pictureOf(view->lipsSprite), "makeup_lips_0.png");
}

// Earrings and eyelashes become fully opaque when put on.
TEST_F(MakeUpTest, EarringsAndLashesTurnOpaqueWhenPutOn) {
  readyLevel();
  view->earRingSprite->setOpacity(10);
  view->eyeLashSprite->setOpacity(10);
  openCategory(Category::EyeLash);
  tapItem(Category::EyeLash, 1);
  EXPECT_EQ(view->eyeLashSprite->getOpacity(), 255);
  openCategory(Category::EarRing);
  tapItem(Category::EarRing, 1);
  EXPECT_EQ(view->earRingSprite->getOpacity(), 255);
}

// The flying copy starts at the finger (as a point of the character layer) and ends on the face
// sprite; the sparkles burst at the category's sparkle sprite 0.01 s later.
TEST_F(MakeUpTest, CopyFliesFromTheFingerToTheFaceAndSparklesBurstThere) {
  readyLevel();
  openCategory(Category::Lips);
  const Vec2 p = rowPoint(Category::Lips, 2);
  const size_t children = p3_particle->getChildrenCount();
  h().touchDown(p);
  EXPECT_TRUE(near(view->lipsFly->getPosition(), p));
  EXPECT_FLOAT_EQ(view->lipsFly->getScaleX(), 0.0f);
  h().frames(1);
  h().touchUp(p);
  EXPECT_EQ(p3_particle->getChildrenCount(), children + 1);
  EXPECT_TRUE(near(p3_particle->getChildren().back()->getPosition(), view->lipsSprite->getPosition()));
  h().advance(0.3);
  EXPECT_GT(view->lipsFly->getScaleX(), 0.3f);
  h().advance(0.25);
  EXPECT_TRUE(near(view->lipsFly->getPosition(), view->lipsSprite->getPosition()));
  EXPECT_FLOAT_EQ(view->lipsFly->getScaleX(), 0.0f);
}

// Item numbers decide the sound: even items a compliment 0.1 s later, odd ones the category's
// sparkle at once.
TEST_F(MakeUpTest, EvenItemsBringAComplimentOddItemsTheirSparkle) {
  readyLevel();
  openCategory(Category::EyeShadow);
  for (int n = 1; n <= 4; ++n) {
    h().clearTrace();
    tap(rowPoint(Category::EyeShadow, n));
    if (n % 2) {
      EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"SPARKLE 4.mp3"});
    } else {
      EXPECT_TRUE(effectsPlayed().empty());
      h().advance(0.05);
      EXPECT_TRUE(effectsPlayed().empty());
      h().advance(0.07);
      ASSERT_FALSE(effectsPlayed().empty());
      EXPECT_EQ(effectsPlayed().front(), "SPARKLE 1.mp3");
    }
    h().advance(0.55);
  }
}

// Touching another item while one is on puts the new one on directly.
TEST_F(MakeUpTest, AnotherItemReplacesTheOneOn) {
  readyLevel();
  openCategory(Category::Blush);
  tapItem(Category::Blush, 1);
  h().clearTrace();
  tapItem(Category::Blush, 3);
  EXPECT_EQ(blush, 3);
  EXPECT_EQ(view->blushOn, 1);
  EXPECT_EQ(view->blushPrevTag, 1003);
  EXPECT_EQ(pictureOf(view->blushSprite), "makeup_blush_3.png");
  EXPECT_TRUE(view->blushSprite->isVisible());
  EXPECT_EQ(effectsPlayed().front(), "SPARKLE 2.mp3");
  // On, off, on again.
  tapItem(Category::Blush, 3, 0.3);
  EXPECT_EQ(view->blushOn, 0);
  tapItem(Category::Blush, 3);
  EXPECT_EQ(view->blushOn, 1);
  EXPECT_EQ(blush, 3);
}

// An item still popping (0.2 s) takes no touch.
TEST_F(MakeUpTest, PoppingItemTakesNoTouch) {
  readyLevel();
  openCategory(Category::Lips);
  tapItem(Category::Lips, 1);
  tap(rowPoint(Category::Lips, 1));  // off; touches stay on
  ASSERT_EQ(view->lipsOn, 0);
  h().advance(0.1);
  tap(rowPoint(Category::Lips, 1));
  EXPECT_EQ(view->lipsOn, 0) << "still popping";
  h().advance(0.15);
  tap(rowPoint(Category::Lips, 1));
  EXPECT_EQ(view->lipsOn, 1);
}

// During the 0.5 s after an item is put on no touch reaches the level: no item is chosen and
// the irises stay.
TEST_F(MakeUpTest, TouchesPauseWhileAnItemFlies) {
  readyLevel();
  tap(rowPoint(Category::Hair, 1));
  h().advance(0.2);
  tap(rowPoint(Category::Hair, 2));
  EXPECT_EQ(selectedHair, 1);
  const Vec2 rest = view->eyeballSprite->getPosition();
  h().touchDown(Vec2(100, 900));
  h().touchMove(Vec2(150, 950));
  h().frames(1);
  EXPECT_TRUE(near(view->eyeballSprite->getPosition(), rest));
  h().touchUp(Vec2(150, 950));
  h().advance(0.35);
  tap(rowPoint(Category::Hair, 2));
  EXPECT_EQ(selectedHair, 2);
}

// The category buttons stay usable during a flight; the face picture that lands is the one
// touched, on its own sprite, even when another category is opened meanwhile.
TEST_F(MakeUpTest, OpeningAnotherCategoryDuringTheFlightKeepsTheFaceChangeOnItsSprite) {
  readyLevel();
  openCategory(Category::EyeShadow);
  const std::string lashesBefore = pictureOf(view->eyeLashSprite);
  tap(rowPoint(Category::EyeShadow, 2));
  h().advance(0.1);
  tap(buttonPlace(Category::EyeLash));  // same page of buttons: reacts during the flight
  ASSERT_EQ(view->currentCategory(), Category::EyeLash);
  h().advance(0.45);
  EXPECT_EQ(pictureOf(view->eyeShadowSprite), "makeup_eyeshadow_2.png");
  EXPECT_TRUE(view->eyeShadowSprite->isVisible());
  EXPECT_EQ(pictureOf(view->eyeLashSprite), lashesBefore);
  EXPECT_EQ(eye_shadow, 2);
  EXPECT_EQ(countPrefix("missing "), 0);
}

// Hair styles stand where their pictures were cut for: 4 lower, 1 back at the plain place.
TEST_F(MakeUpTest, HairStylesMoveTheHairSprite) {
  readyLevel();
  const Vec2 places[10] = {{386, 430}, {386, 430},    {386, 430}, {386, 430}, {385, 426.5f},
                           {385, 430}, {386, 427.5f}, {387, 429}, {385, 428}, {385, 428}};
  for (int n = 1; n <= 9; ++n) {
    if (n == 4 || n == 7) pageDown(Category::Hair);
    tapItem(Category::Hair, n);
    EXPECT_TRUE(near(view->hairSprite->getPosition(), places[n])) << "hair " << n;
    EXPECT_EQ(pictureOf(view->hairSprite), "makeup_Hair" + std::to_string(n) + ".png");
    EXPECT_TRUE(traced("log \"Hair====== " + std::to_string(n) + "\""));
  }
  pageUp(Category::Hair);
  tapItem(Category::Hair, 4);
  EXPECT_TRUE(near(view->hairSprite->getPosition(), places[4]));
  pageUp(Category::Hair);
  tapItem(Category::Hair, 1);
  EXPECT_TRUE(near(view->hairSprite->getPosition(), Vec2(386, 430)));
}

// The lens and the earrings are hit where the touch falls in their panel's own space; the
// other categories compare the level's touch point. Either way a touch inside the shown item
// picks it, and one on a free row of the last page picks nothing.
TEST_F(MakeUpTest, LastPageFreeRowsPickNothing) {
  readyLevel();
  openCategory(Category::EyeBall);
  pageDown(Category::EyeBall);
  pageDown(Category::EyeBall);
  for (int row = 2; row <= 4; ++row) {
    tap(rowPoint(Category::EyeBall, row));
    h().frames(1);
  }
  EXPECT_EQ(view->eyeBallDone, 0);
  tap(rowPoint(Category::EyeBall, 1));
  EXPECT_EQ(view->eyeBallTag, 2009);
  EXPECT_EQ(eyeBall, 9);
}

// Panels of other categories are never examined, and items parked off the panel are not hit.
TEST_F(MakeUpTest, OnlyTheCurrentPanelsShownItemsAreHit) {
  readyLevel();
  // Hair current: (710, 610) lies on the blush panel's row 2, between hair rows 1 and 2; the
  // blush panel is not examined.
  tap(Vec2(710, 610));
  EXPECT_EQ(view->blushDone, 0);
  EXPECT_EQ(view->hairDone, 0);
  tap(Vec2(700, 1000));  // top of the screen: no item reaches there
  EXPECT_EQ(view->hairDone, 0);
}

// An item panel shrunk to nothing (flat in y, or to a point) has no item under any finger,
// also for the categories that test the touch in the panel's own space; whole again, the
// same tap picks the item.
TEST_F(MakeUpTest, AnItemPanelShrunkToNothingTakesNoTouch) {
  readyLevel();
  openCategory(Category::EyeBall);
  vexel::Layer* panel = view->eyeBallPanel.layer;
  for (Vec2 flat : {Vec2(1, 0), Vec2(0, 0)}) {
    panel->setScale(flat.x, flat.y);
    tapItem(Category::EyeBall, 2);
    EXPECT_EQ(view->eyeBallDone, 0) << flat.x << "," << flat.y;
    EXPECT_EQ(view->eyeBallTag, 0);
  }
  panel->setScale(1);
  tapItem(Category::EyeBall, 2);
  EXPECT_EQ(view->eyeBallDone, 1);
  EXPECT_EQ(view->eyeBallTag, 2002);
}

// With the banner space squeezing the level to 90 % (top edge kept), a touch on an item where
// it is drawn still picks it, for both ways of hit testing.
TEST_F(MakeUpTest, SqueezedLevelStillPicksTheItemUnderTheFinger) {
  ScalePixels = 90;
  readyLevel();
  ASSERT_FLOAT_EQ(view->getScaleY(), 0.9f);
  auto drawnAt = [](vexel::Node* node) {
    const vexel::Size s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
  };
  tap(drawnAt(view->hairPanel.items[3]));
  EXPECT_EQ(selectedHair, 3);
  h().advance(0.55);
  tap(drawnAt(view->eyeButton));
  h().advance(0.85);
  ASSERT_EQ(view->currentCategory(), Category::EyeBall);
  tap(drawnAt(view->eyeBallPanel.items[4]));
  EXPECT_EQ(eyeBall, 4);
}

// The compliment for each draw r = random mod 14.
struct ComplimentCase {
  unsigned r;
  int lens;     // eyeBall
  bool lipsOn;  // lipstick category current
  const char* line;
};

void PrintTo(const ComplimentCase& k, std::ostream* os) {
  *os << "r " << k.r << ", eyeBall " << k.lens << (k.lipsOn ? ", lipstick" : "");
}

class MakeUpCompliment : public MakeUpTest, public ::testing::WithParamInterface<ComplimentCase> {};

uint64_t seedFor(unsigned r) {
  for (uint64_t s = 1;; ++s) {
    vexel::seedRandom(s);
    if (vexel::random32() % 14 == r) return s;
  }
}

TEST_P(MakeUpCompliment, DrawPicksTheLine) {
  const ComplimentCase& k = GetParam();
  readyLevel();
  if (k.lipsOn) view->selectLipstick();
  eyeBall = k.lens;
  vexel::seedRandom(seedFor(k.r));
  h().clearTrace();
  view->appreciation();
  const auto ev = h().events();
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(ev.front(), "effects stop all");
  std::vector<std::string> want = {"SPARKLE 1.mp3"};
  if (k.line) want.push_back(k.line);
  EXPECT_EQ(effectsPlayed(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, MakeUpCompliment,
    ::testing::Values(
        ComplimentCase{0, 1, false, "LOVELY .mp3"}, ComplimentCase{0, 1, true, "LOVELY .mp3"},
        ComplimentCase{0, 0, true, "GOOD JOB .mp3"}, ComplimentCase{0, 0, false, "AHA I LOVE THIS .mp3"},
        ComplimentCase{0, 3, true, "GOOD JOB .mp3"}, ComplimentCase{1, 1, false, "AHA I LOVE THIS .mp3"},
        ComplimentCase{2, 1, false, "BEAUTIFUL .mp3"}, ComplimentCase{3, 1, false, nullptr},
        ComplimentCase{4, 1, false, "AHA I LOVE THIS .mp3"}, ComplimentCase{5, 1, false, "LOVELY .mp3"},
        ComplimentCase{6, 1, false, "aw awesome .mp3"}, ComplimentCase{7, 1, false, "IT'S BEAUTIFUL .mp3"},
        ComplimentCase{8, 1, false, "IT'S BEAUTIFUL .mp3"}, ComplimentCase{9, 1, false, "HEY I LOOK GORGEOUS.mp3"},
        ComplimentCase{10, 1, false, "GREAT CHOICE.mp3"}, ComplimentCase{11, 1, false, "AHA I LOVE THIS .mp3"},
        ComplimentCase{12, 1, false, "BEAUTIFUL .mp3"}, ComplimentCase{13, 1, false, "LOVELY .mp3"}),
    [](const ::testing::TestParamInfo<ComplimentCase>& i) {
      return "r" + std::to_string(i.param.r) + "_lens" + std::to_string(i.param.lens) + (i.param.lipsOn ? "_lips" : "");
    });

// While a finger moves the irises lean a little towards it; when it lifts they return.
TEST_F(MakeUpTest, IrisesLeanTowardsTheFingerAndReturn) {
  readyLevel();
  const Vec2 rest = view->eyeballRest;
  EXPECT_TRUE(near(rest, Vec2(380, 631)));
  h().touchDown(Vec2(100, 900));
  h().touchMove(Vec2(80, 960));
  h().frames(1);
  const Vec2 want = rest + (Vec2(80, 960) - rest) * 0.015f;
  EXPECT_TRUE(near(view->eyeballSprite->getPosition(), want, 0.05f));
  EXPECT_TRUE(traced("log \"POSX*80,POSY*960\""));
  h().touchUp(Vec2(80, 960));
  h().advance(0.1);
  EXPECT_FALSE(near(view->eyeballSprite->getPosition(), rest));
  h().advance(0.15);
  EXPECT_TRUE(near(view->eyeballSprite->getPosition(), rest));
}

// One touch on an item of each of the seven categories, on or off, celebrates once: the phase
// burst with its sound 0.5 s later and the setting panel's next button pulsing.
TEST_F(MakeUpTest, AllSevenCategoriesCelebrateOnce) {
  readyLevel();
  ASSERT_NE(p3_setting, nullptr);
  const unsigned nextActions = p3_setting->nextItem->getNumberOfRunningActions();
  tapItem(Category::Hair, 1);
  tapItem(Category::Hair, 1, 0.3);  // taking off counts too
  const Category others[] = {Category::EyeBall, Category::Lips, Category::EyeLash, Category::EyeShadow,
                             Category::EarRing};
  for (Category c : others) {
    openCategory(c);
    tapItem(c, 1);
  }
  EXPECT_FALSE(view->allDoneCelebrated);
  EXPECT_EQ(p3_setting->nextItem->getNumberOfRunningActions(), nextActions);
  openCategory(Category::Blush);
  h().clearTrace();
  const size_t bursts = p3_particle->getChildrenCount();
  tap(rowPoint(Category::Blush, 2));
  EXPECT_TRUE(view->allDoneCelebrated);
  EXPECT_GT(p3_setting->nextItem->getNumberOfRunningActions(), nextActions);
  // The last item's sparkle bursts at once; the phase burst with its sound follows at 0.5 s.
  EXPECT_EQ(p3_particle->getChildrenCount(), bursts + 1);
  h().advance(0.45);
  EXPECT_EQ(countPrefix("effect play \"PARTICLE.mp3\""), 0);
  h().advance(0.1);
  EXPECT_EQ(countPrefix("effect play \"PARTICLE.mp3\""), 1);

  // The first touch end that reaches the level asks the panel for its finishing pulse.
  h().touchDown(Vec2(300, 900));
  h().touchUp(Vec2(300, 900));
  h().frames(1);
  const unsigned pulsing = p3_setting->nextItem->getNumberOfRunningActions();
  EXPECT_GT(pulsing, nextActions + 1);

  // Later touches neither celebrate again nor stack more pulses on the next button.
  for (int i = 0; i < 6; ++i) {
    tapItem(Category::Blush, 1 + i % 4);
    h().touchDown(Vec2(300, 900));
    h().touchUp(Vec2(300, 900));
    h().frames(1);
  }
  h().advance(1.0);
  EXPECT_EQ(countPrefix("effect play \"PARTICLE.mp3\""), 1);
  EXPECT_EQ(p3_setting->nextItem->getNumberOfRunningActions(), pulsing);
}

// The choices outlive the visit: the next visit starts with them on the girl.
TEST_F(MakeUpTest, NextVisitShowsWhatWasWornWhenLeaving) {
  readyLevel(3);
  tapItem(Category::Hair, 2);
  openCategory(Category::EyeBall);
  tapItem(Category::EyeBall, 4);
  openCategory(Category::EarRing);
  tapItem(Category::EarRing, 3);
  tapItem(Category::EarRing, 3, 0.3);  // off again
  openCategory(Category::Blush);
  tapItem(Category::Blush, 1);
  EXPECT_EQ(selectedHair, 2);
  EXPECT_EQ(select_EyeBall, 4);
  EXPECT_EQ(select_earRing, 0);
  EXPECT_EQ(blush, 1);
  h().back();
  h().advance(2.0);
  ASSERT_EQ(runningName(), "LevelSelection");
  startLevel(3);
  EXPECT_EQ(pictureOf(view->hairSprite), "makeup_Hair2.png");
  EXPECT_EQ(pictureOf(view->eyeballSprite), "makeup_eyeball_4.png");
  EXPECT_FALSE(view->earRingSprite->isVisible());
  EXPECT_TRUE(view->blushSprite->isVisible());
  EXPECT_EQ(pictureOf(view->blushSprite), "makeup_blush_1.png");
  EXPECT_EQ(view->hairDone + view->eyeBallDone + view->blushDone, 0) << "done flags start again";
}

}  // namespace
}  // namespace makeuptest
