// The make-up level's categories: opening one (voice line, its panel sliding in, the buttons),
// the voice lock, the three pages of category buttons and the paging of the item panels.

#include <cmath>
#include <ostream>

#include "tests/game/makeup_support.h"

namespace makeuptest {
namespace {

using vexel::Vec2;

bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

// Each item's slot as one character: 'A' above the panel, 'B' below it, '1'..'4' a row.
std::string slotsOf(P3_MakeUp_View* v, Category c) {
  const makeup::CategorySpec& row = makeup::spec(c);
  const makeup::Slot* slots = c == Category::Hair ? makeup::kSlots3 : makeup::kSlots4;
  std::string out;
  for (int n = 1; n <= row.itemCount; ++n) {
    const Vec2 p = v->panelOf(c).items[n]->getPosition();
    char ch = '?';
    for (int s = 0; s <= row.pageSize + 1; ++s)
      if (near(p, Vec2(slots[s].x, slots[s].y))) ch = s == 0 ? 'A' : s == row.pageSize + 1 ? 'B' : char('0' + s);
    out += ch;
  }
  return out;
}

const char* voiceOf(Category c) { return makeup::spec(c).voiceLine; }

struct OpenCase {
  Category category;
  const char* voice;  // expected line, null for none
};

void PrintTo(const OpenCase& k, std::ostream* os) { *os << makeup::spec(k.category).buttonPicture; }

class MakeUpOpen : public MakeUpTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(MakeUpOpen, OpeningACategorySaysItsLineAndShowsItsFirstPage) {
  const Category c = GetParam().category;
  readyLevel();
  if (c == Category::Hair) {  // hair is current at the start: open another one first
    openCategory(Category::Lips);
    h().advance(3.1);
  }
  if (makeup::spec(c).page > 0) {
    // Page to the category's button first; the page change holds the buttons for 1 s.
    for (int p = 0; p < makeup::spec(c).page; ++p) {
      tap(kNextPage);
      h().advance(1.05);
    }
  }
  const size_t from = mark();
  tap(buttonPlace(c));
  std::vector<std::string> want = {"Tap button.mp3"};
  if (GetParam().voice) want.push_back(GetParam().voice);
  EXPECT_EQ(effectsPlayed(from), want);
  EXPECT_TRUE(view->vocalBusy);

  EXPECT_EQ(view->currentCategory(), c);
  int current = isHair;
  for (Category o :
       {Category::Blush, Category::EyeBall, Category::EyeShadow, Category::EarRing, Category::EyeLash, Category::Lips})
    current += view->*makeup::spec(o).flag;
  EXPECT_EQ(current, 1) << "exactly one category is current";
  EXPECT_EQ(view->countUp, 1);
  for (const makeup::CategorySpec& row : makeup::rows()) {
    EXPECT_EQ((view->*row.button)->isEnabled(), row.category != c) << row.buttonPicture;
    if (row.category != c) {
      EXPECT_TRUE(near(view->panelOf(row.category).layer->getPosition(), Vec2(1000, 0)));
    }
  }
  EXPECT_GT((view->*makeup::spec(c).button)->getNumberOfRunningActions(), 0u);
  h().advance(0.85);
  EXPECT_TRUE(near(view->panelOf(c).layer->getPosition(), Vec2(10, 1)));
  EXPECT_EQ(view->panelOf(c).upArrow->getOpacity(), 100);
  EXPECT_EQ(view->panelOf(c).downArrow->getOpacity(), 255);
  EXPECT_EQ(slotsOf(view, c), c == Category::Hair               ? "123BBBBBB"
                              : makeup::spec(c).itemCount == 10 ? "1234BBBBBB"
                                                                : "1234BBBBB");
  // The button swings back upright and keeps pulsing.
  EXPECT_NEAR((view->*makeup::spec(c).button)->getRotation(), 0, 1e-4);
  EXPECT_GT((view->*makeup::spec(c).button)->getNumberOfRunningActions(), 0u);
  h().advance(2.2);
  EXPECT_FALSE(view->vocalBusy) << "the lock ends 3 s after the line";
  // The current category's own button is disabled: a press plays nothing.
  const size_t again = mark();
  tap(buttonPlace(c));
  EXPECT_TRUE(effectsPlayed(again).empty());
}

INSTANTIATE_TEST_SUITE_P(Categories, MakeUpOpen,
                         ::testing::Values(OpenCase{Category::Hair, "TIME TO DO SOME NICE HAIR STYLE.mp3"},
                                           OpenCase{Category::EyeBall, "WISH TO CHANGE THE COLOR LENCE .mp3"},
                                           OpenCase{Category::Lips, "SELECT THE NICE SHADE OF LIPSSTICK.mp3"},
                                           OpenCase{Category::EyeLash, "I WISH TO DO THE MASCARA .mp3"},
                                           OpenCase{Category::EyeShadow, "TIME TO DO THE EYE SHADOW .mp3"},
                                           OpenCase{Category::EarRing, nullptr},
                                           OpenCase{Category::Blush, "LET ME APPLY SOME BLUSHER .mp3"}),
                         [](const ::testing::TestParamInfo<OpenCase>& i) {
                           const std::string log = makeup::spec(i.param.category).tagLog;
                           return log.substr(0, log.find("Tag"));
                         });

// A category line locks the others out for 3 s; a press during the lock plays only the tap
// and does not renew it. The earrings say nothing but still take the lock.
TEST_F(MakeUpTest, VoiceLockLetsOneCategoryLineThroughEveryThreeSeconds) {
  readyLevel();
  size_t from = mark();
  tap(buttonPlace(Category::EyeBall));
  h().advance(2.0);
  tap(buttonPlace(Category::Lips));
  EXPECT_EQ(effectsPlayed(from),
            (std::vector<std::string>{"Tap button.mp3", voiceOf(Category::EyeBall), "Tap button.mp3"}));
  h().advance(1.05);  // 3.05 s after the first line: free again, not 3 s after the second press
  from = mark();
  tap(buttonPlace(Category::Hair));
  EXPECT_EQ(effectsPlayed(from), (std::vector<std::string>{"Tap button.mp3", voiceOf(Category::Hair)}));

  // The earrings: silent, yet the next line within 3 s is held back.
  h().advance(3.1);
  tap(kNextPage);
  h().advance(1.05);
  from = mark();
  tap(buttonPlace(Category::EarRing));
  EXPECT_TRUE(view->vocalBusy);
  h().advance(0.5);
  tap(buttonPlace(Category::EyeLash));
  EXPECT_EQ(effectsPlayed(from), (std::vector<std::string>{"Tap button.mp3", "Tap button.mp3"}));
  EXPECT_EQ(view->currentCategory(), Category::EyeLash);
}

// The appreciation of an item stops every effect, a category line included; the sparkle of an
// odd item stops nothing.
TEST_F(MakeUpTest, ComplimentCutsTheCategoryLineOddSparkleDoesNot) {
  readyLevel();
  openCategory(Category::Lips);  // the line is still sounding (under 3 s)
  const std::string line = voiceOf(Category::Lips);
  tapItem(Category::Lips, 1, 0.05);
  EXPECT_EQ(audible(line), 1);
  EXPECT_EQ(audible("SPARKLE 1.mp3"), 1);
  h().advance(0.5);
  // The line again, so that it sounds when the compliment comes.
  vexel::AudioEngine::getInstance()->playEffect(line.c_str());
  ASSERT_GE(audible(line), 1);
  tapItem(Category::Lips, 2, 0.15);
  EXPECT_EQ(audible(line), 0);
  EXPECT_EQ(audible("SPARKLE 1.mp3"), 1);
  EXPECT_TRUE(traced("effects stop all"));
}

TEST_F(MakeUpTest, CategoryButtonsWaitOneSecondAfterAPageArrow) {
  readyLevel();
  tap(kNextPage);
  h().advance(0.5);
  const size_t from = mark();
  tap(buttonPlace(Category::EyeLash));
  EXPECT_TRUE(effectsPlayed(from).empty()) << "not even the tap";
  EXPECT_EQ(view->currentCategory(), Category::Hair);
  h().advance(0.5);
  tap(buttonPlace(Category::EyeLash));
  EXPECT_EQ(view->currentCategory(), Category::EyeLash);
}

TEST_F(MakeUpTest, CategoryPagesStopAtBothEnds) {
  readyLevel();
  // The dimmed back arrow does nothing, not even a sound.
  size_t from = mark();
  tap(kPrevPage);
  EXPECT_EQ(view->categoryPage, 0);
  EXPECT_TRUE(effectsPlayed(from).empty());
  EXPECT_TRUE(view->categoriesEnabled);

  struct Step {
    Vec2 arrow;
    int page;
    unsigned char prev, next;
    bool sound;
  };
  const Step steps[] = {{kNextPage, 1, 255, 255, true},  {kNextPage, 2, 255, 100, true},
                        {kNextPage, 2, 255, 100, false}, {kPrevPage, 1, 255, 255, true},
                        {kPrevPage, 0, 100, 255, true},  {kPrevPage, 0, 100, 255, false}};
  for (const Step& s : steps) {
    from = mark();
    tap(s.arrow);
    h().advance(0.45);
    EXPECT_EQ(view->categoryPage, s.page);
    EXPECT_EQ(view->categoryPrevMenu->getOpacity(), s.prev);
    EXPECT_EQ(view->categoryNextMenu->getOpacity(), s.next);
    EXPECT_EQ(effectsPlayed(from), s.sound ? std::vector<std::string>{"Other button.mp3"} : std::vector<std::string>{});
    for (int p = 0; p < 3; ++p)
      EXPECT_TRUE(near(view->categoryPages[p]->getPosition(), p == s.page ? Vec2(0, 0) : Vec2(10000, 0)))
          << "page " << p << " after stepping to " << s.page;
    h().advance(0.6);
  }
}

// A page arrow still running its press takes no second press.
TEST_F(MakeUpTest, PageArrowIgnoresAPressDuringItsPress) {
  readyLevel();
  tap(kNextPage);
  h().advance(0.2);
  tap(kNextPage);
  EXPECT_EQ(view->categoryPage, 1);
  h().advance(0.3);
  tap(kNextPage);
  EXPECT_EQ(view->categoryPage, 2);
}

struct PagingStep {
  bool up;
  const char* slots;
  int countUp;
  unsigned char upOpacity, downOpacity;
  bool sound;
};

struct PagingCase {
  Category category;
  std::vector<PagingStep> steps;
};

void PrintTo(const PagingCase& k, std::ostream* os) {
  *os << makeup::spec(k.category).itemPicture << ", " << k.steps.size() << " presses";
}

class MakeUpPaging : public MakeUpTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(MakeUpPaging, ArrowsPageThroughTheItemsAndStopAtTheEnds) {
  const PagingCase& k = GetParam();
  readyLevel();
  if (k.category != Category::Hair) openCategory(k.category);
  for (size_t i = 0; i < k.steps.size(); ++i) {
    const PagingStep& s = k.steps[i];
    const size_t from = mark();
    if (s.up)
      pageUp(k.category);
    else
      pageDown(k.category);
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(slotsOf(view, k.category), s.slots);
    EXPECT_EQ(view->countUp, s.countUp);
    EXPECT_EQ(view->panelOf(k.category).upArrow->getOpacity(), s.upOpacity);
    EXPECT_EQ(view->panelOf(k.category).downArrow->getOpacity(), s.downOpacity);
    EXPECT_EQ(effectsPlayed(from), s.sound ? std::vector<std::string>{"Other button.mp3"} : std::vector<std::string>{});
  }
}

const PagingStep U(const char* slots, int c, unsigned char up, unsigned char down, bool sound = true) {
  return {true, slots, c, up, down, sound};
}
const PagingStep D(const char* slots, int c, unsigned char up, unsigned char down, bool sound = true) {
  return {false, slots, c, up, down, sound};
}

INSTANTIATE_TEST_SUITE_P(
    Panels, MakeUpPaging,
    ::testing::Values(
        // Ten items, four a page: 1-4, 5-8, 9-10.
        PagingCase{Category::Blush,
                   {U("1234BBBBBB", 1, 100, 255, false), D("AAAA1234BB", 5, 255, 255), D("AAAAAAAA12", 9, 255, 100),
                    D("AAAAAAAA12", 9, 255, 100, false), U("AAAA1234BB", 5, 255, 255), U("1234BBBBBB", 1, 100, 255),
                    U("1234BBBBBB", 1, 100, 255, false)}},
        PagingCase{Category::EarRing,
                   {D("AAAA1234BB", 5, 255, 255), D("AAAAAAAA12", 9, 255, 100), U("AAAA1234BB", 5, 255, 255)}},
        // Nine items: the last page shows item 9 alone on row 1.
        PagingCase{Category::EyeBall,
                   {D("AAAA1234B", 5, 255, 255), D("AAAAAAAA1", 9, 255, 100), D("AAAAAAAA1", 9, 255, 100, false),
                    U("AAAA1234B", 5, 255, 255), U("1234BBBBB", 1, 100, 255)}},
        PagingCase{Category::Lips, {D("AAAA1234B", 5, 255, 255), D("AAAAAAAA1", 9, 255, 100)}},
        // Hair, three a page: 1-3, 4-6, 7-9.
        PagingCase{Category::Hair,
                   {D("AAA123BBB", 4, 255, 255), D("AAAAAA123", 7, 255, 100), D("AAAAAA123", 7, 255, 100, false),
                    U("AAA123BBB", 4, 255, 255), U("123BBBBBB", 1, 100, 255), U("123BBBBBB", 1, 100, 255, false)}}),
    [](const ::testing::TestParamInfo<PagingCase>& i) {
      const std::string log = makeup::spec(i.param.category).tagLog;
      return log.substr(0, log.find("Tag"));
    });

TEST_F(MakeUpTest, PanelArrowIgnoresAPressDuringItsPress) {
  readyLevel();
  tap(arrowPoint(Category::Hair, false));
  h().advance(0.3);
  tap(arrowPoint(Category::Hair, false));
  EXPECT_EQ(view->countUp, 4);
  h().advance(0.35);
  tap(arrowPoint(Category::Hair, false));
  EXPECT_EQ(view->countUp, 7);
}

// Opening a category shows its first page even when its panel was left on a later one; every
// item leaves its row first, the ninth hair style included.
TEST_F(MakeUpTest, ReopeningACategoryStartsOnItsFirstPage) {
  readyLevel();
  pageDown(Category::Hair);
  pageDown(Category::Hair);
  ASSERT_EQ(slotsOf(view, Category::Hair), "AAAAAA123");
  openCategory(Category::Lips);
  EXPECT_EQ(view->countUp, 1);
  pageDown(Category::Lips);
  pageDown(Category::Lips);
  ASSERT_EQ(slotsOf(view, Category::Lips), "AAAAAAAA1");
  openCategory(Category::Hair);
  EXPECT_EQ(slotsOf(view, Category::Hair), "123BBBBBB");
  EXPECT_EQ(view->hairPanel.upArrow->getOpacity(), 100);
  EXPECT_EQ(view->hairPanel.downArrow->getOpacity(), 255);
  openCategory(Category::Lips);
  EXPECT_EQ(slotsOf(view, Category::Lips), "1234BBBBB");
  EXPECT_EQ(view->countUp, 1);
}

// Changing category changes nothing on the girl: other categories' choices and on-flags stay.
TEST_F(MakeUpTest, ChangingCategoryKeepsTheGirlsLook) {
  readyLevel();
  tapItem(Category::Hair, 2);
  openCategory(Category::Lips);
  tapItem(Category::Lips, 3);
  openCategory(Category::EyeBall);
  EXPECT_EQ(pictureOf(view->hairSprite), "makeup_Hair2.png");
  EXPECT_EQ(pictureOf(view->lipsSprite), "makeup_lips_3.png");
  EXPECT_EQ(view->hairOn, 1);
  EXPECT_EQ(view->lipsOn, 1);
  EXPECT_EQ(view->hairTag, 6002);
  EXPECT_EQ(view->lipsTag, 7003);
}

}  // namespace
}  // namespace makeuptest
