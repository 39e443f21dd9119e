// The chosen girl: one table of girls and one reading of WhichCharacter for every screen that
// shows her. A value that names no girl (nothing chosen yet, or garbage) shows the first girl,
// with one debug log line naming the screen and no missing picture, on the level selection and
// in each level alike.

#include <string>

#include "game/app/Girls.h"
#include "game/app/globals.h"
#include "game/levels/dressup/P4_DressUp.h"
#include "game/levels/makeup/P3_MakeUp_View.h"
#include "game/levels/spa/Spa_View.h"
#include "game/screens/LevelSelection.h"
#include "tests/game/screens_support.h"

namespace screentest {
namespace {

std::string pictureOf(const vexel::Sprite* s) { return s && s->getTexture() ? s->getTexture()->key() : ""; }

// One screen that shows the chosen girl: its scene and what of hers it shows (lips "-": none).
struct Entry {
  const char* name;  // also the screen's name in the log line
  vexel::Scene* (*scene)();
  void (*read)(GameLayer* layer, std::string& body, std::string& lips);
};

const Entry kEntries[] = {
    {"level selection", &LevelSelection::scene,
     [](GameLayer* l, std::string& body, std::string& lips) {
       body = pictureOf(static_cast<LevelSelection*>(l)->levelSprite(1));
       lips = "-";
     }},
    {"Spa", &Spa_View::scene,
     [](GameLayer* l, std::string& body, std::string& lips) {
       body = pictureOf(static_cast<Spa_View*>(l)->bodySprite);
       lips = pictureOf(static_cast<Spa_View*>(l)->lipsSprite);
     }},
    {"make-up", &P3_MakeUp_View::scene,
     [](GameLayer* l, std::string& body, std::string& lips) {
       body = pictureOf(static_cast<P3_MakeUp_View*>(l)->bodySprite);
       lips = pictureOf(static_cast<P3_MakeUp_View*>(l)->lipsSprite);
     }},
    {"dress-up", &P4_DressUp::scene,
     [](GameLayer* l, std::string& body, std::string& lips) {
       body = pictureOf(static_cast<P4_DressUp*>(l)->bodySprite);
       lips = pictureOf(static_cast<P4_DressUp*>(l)->lipsSprite);
     }},
};

// What each screen shows of girls 1 and 2 (their lips differ).
struct Shown {
  const char* body;
  const char* lips;
};
const Shown kFirstGirl[] = {{"LevelScreenChr_1_1.png", "-"},
                            {"P3_character1.png", "makeup_lips_0.png"},
                            {"P3_character1.png", "makeup_lips_0.png"},
                            {"DressUpp_Body_1.png", "Eye_Lips_0.png"}};
const Shown kSecondGirl[] = {{"LevelScreenChr_2_1.png", "-"},
                             {"P3_character2.png", "makeup_lips_1.png"},
                             {"P3_character2.png", "makeup_lips_1.png"},
                             {"DressUpp_Body_2.png", "Eye_Lips_1.png"}};

struct GirlCase {
  int entry;  // index into kEntries
  int which;  // the value of WhichCharacter
};
void PrintTo(const GirlCase& c, std::ostream* os) { *os << kEntries[c.entry].name << " with " << c.which; }

class ChosenGirlTest : public ScreenTest, public ::testing::WithParamInterface<GirlCase> {};

TEST_P(ChosenGirlTest, EveryScreenShowsTheFirstGirlWhenNoneIsChosen) {
  ASSERT_TRUE(realAssetsPresent()) << "the pictures come from the generated asset kit";
  const GirlCase& c = GetParam();
  const Entry& e = kEntries[c.entry];
  WhichCharacter = c.which;
  h().run(e.scene());
  GameLayer* layer = layerOf<GameLayer>();
  ASSERT_NE(layer, nullptr);
  std::string body, lips;
  e.read(layer, body, lips);
  const bool named = c.which >= 1 && c.which <= 4;
  const Shown& want = c.which == 2 ? kSecondGirl[c.entry] : kFirstGirl[c.entry];
  EXPECT_EQ(body, want.body);
  EXPECT_EQ(lips, want.lips);
  const std::string line = std::string("log \"") + e.name + ": WhichCharacter = " + std::to_string(c.which) +
                           " names no girl (1..4), showing girl 1\"";
  EXPECT_EQ(countOf(line), named ? 0 : 1);
  EXPECT_EQ(countPrefix("missing "), 0);
  EXPECT_EQ(WhichCharacter, c.which) << "the choice itself is left as it is";
}

INSTANTIATE_TEST_SUITE_P(Screens, ChosenGirlTest,
                         ::testing::Values(GirlCase{0, 0}, GirlCase{0, 5}, GirlCase{0, -1}, GirlCase{0, 2},
                                           GirlCase{1, 0}, GirlCase{1, 7}, GirlCase{1, 2}, GirlCase{2, 0},
                                           GirlCase{2, 9}, GirlCase{2, 2}, GirlCase{3, 0}, GirlCase{3, -3},
                                           GirlCase{3, 2}));

// The policy reads whatever table it is handed: a fifth girl in a test's table is chosen like
// the others, and her lips row decides her everyday lips.
TEST(GirlTable, ChosenGirlReadsTheTableItIsGiven) {
  std::vector<girls::Girl> five(girls::roster().begin(), girls::roster().end());
  five.push_back({5, "Mia", "Mia_CH1.png", "Mia_CH2.png", 0});
  const int saved = WhichCharacter;
  WhichCharacter = 5;
  EXPECT_EQ(&girls::chosenGirl("test", five), &five.back());
  EXPECT_EQ(girls::chosenGirl("test", five).lips, 0);
  EXPECT_EQ(girls::chosenGirl("test").number, 1) << "the game's own four girls have no fifth";
  WhichCharacter = 3;
  EXPECT_EQ(girls::chosenGirl("test", five).number, 3);
  EXPECT_EQ(girls::chosenGirl("test", five).lips, 1);
  WhichCharacter = saved;
}

TEST(GirlTable, TheGirlsAreNumberedInOrderAndOnlyTheFirstHasHerOwnLips) {
  int n = 0;
  for (const girls::Girl& g : girls::roster()) {
    ++n;
    EXPECT_EQ(g.number, n);
    EXPECT_EQ(g.lips, n == 1 ? 0 : 1) << g.nameKey;
  }
  EXPECT_EQ(n, 4);
}

}  // namespace
}  // namespace screentest
