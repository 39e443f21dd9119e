// The Spa plays by the rows of its tables: a table set with one more tool (a second nose strip
// on a seventh page) gets a seventh page, an eighteenth step that the tool's row drives from
// pick-up to release, and a celebration that waits for it. A set naming rows that do not exist
// is refused in favour of the level's own.

#include <vector>

#include "game/levels/spa/SpaTables.h"
#include "tests/game/spa_support.h"
#include "tests/support/log_sink.h"

namespace spatest {
namespace {

using vexel::Sprite;

// The level's own rows plus whatever a test appends; the spans point into the vectors.
struct TableSet {
  std::vector<spa::PanelSlot> slots;
  std::vector<spa::PickupRow> pickups;
  std::vector<spa::ToolSpec> tools;
  spa::Tables tables;

  TableSet() {
    const spa::Tables& d = spa::defaultTables();
    slots.assign(d.slots.begin(), d.slots.end());
    pickups.assign(d.pickups.begin(), d.pickups.end());
    tools.assign(d.tools.begin(), d.tools.end());
  }
  const spa::Tables& seal() {
    tables = spa::Tables{slots, pickups, tools};
    return tables;
  }
};

// Tool 18: a nose strip alone on page 7, in slot 17, where page 6 has its own.
TableSet withSeventhPage() {
  TableSet t;
  t.slots.push_back({7, "Spa_View_Panel_Nose_Stickers.png", {384, 68}, 0, 255, nullptr, {}, 0});
  t.pickups.push_back({18, 7, 17, true, false, spa::Gate::IconVisible, 0});
  t.tools.push_back(
      {spa::Kind::NoseStrip, 7, 17, -1, &Spa_View::noseStripInHand, {10, 50}, 25, {}, 0, 0, false, false});
  return t;
}

class SpaExtraToolTest : public SpaTest {
 protected:
  vexel::Scene* makeScene() override { return Spa_View::sceneWith(set.seal()); }
  TableSet set = withSeventhPage();
};

TEST_F(SpaExtraToolTest, TheAddedRowGivesAPageAndAStep) {
  EXPECT_EQ(spa->tables().pages(), 7);
  EXPECT_EQ(spa->stepDone.size(), 18u);
  ASSERT_EQ(spa->panelIcons.size(), 18u);
  ready();
  turnTo(6);
  EXPECT_EQ(spa->nextArrow->getOpacity(), 255) << "page 6 is no longer the last";
  turnTo(7);
  ASSERT_EQ(spa->panelPage, 7);
  EXPECT_EQ(spa->nextArrow->getOpacity(), 150) << "page 7 is the last";
  for (size_t s = 0; s < spa->panelIcons.size(); ++s)
    EXPECT_FLOAT_EQ(spa->panelIcons[s]->getScale(), s == 17 ? 1.0f : 0.0f) << "slot " << s;
}

TEST_F(SpaExtraToolTest, TheAddedToolIsPickedUpWorksAndGoesBackToItsSlot) {
  ready();
  turnTo(7);
  Sprite* icon = spa->panelIcons[17];
  down(kNoseIcon);
  EXPECT_EQ(spa->currentTool, 18);
  EXPECT_FALSE(icon->isVisible()) << "the icon leaves the panel while its tool is held";
  EXPECT_FALSE(panelShown());
  move(Vec2(386, 501));  // the strip over the nose
  up(Vec2(386, 501));
  EXPECT_EQ(spa->stepDone[17], 1) << "the added step is done";
  EXPECT_EQ(spa->stepDone[15], 0) << "page 6's own nose strip is not";
  EXPECT_TRUE(icon->isVisible());
  EXPECT_EQ(spa->currentTool, 0);
  EXPECT_TRUE(spa->placedNoseStrip->isVisible());
}

TEST_F(SpaExtraToolTest, TheCelebrationWaitsForTheAddedStep) {
  ready();
  for (int i = 0; i < 17; ++i) spa->stepDone[i] = 1;
  wait(0.1);
  EXPECT_EQ(spa->levelComplete, 0) << "seventeen of eighteen steps";
  EXPECT_EQ(plays("PARTICLE.mp3"), 0);
  spa->stepDone[17] = 1;
  wait(0.1);
  EXPECT_EQ(spa->levelComplete, 1);
  EXPECT_EQ(plays("PARTICLE.mp3"), 1);
}

// Rows that name a slot, a tool or a reveal step that does not exist.
struct BadCase {
  const char* what;
  void (*spoil)(TableSet&);
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class SpaBadTablesTest : public SpaTest, public ::testing::WithParamInterface<BadCase> {
 protected:
  vexel::Scene* makeScene() override {
    GetParam().spoil(set);
    return Spa_View::sceneWith(set.seal());
  }
  vexel::test::CapturingLogSink::Scope capture;
  TableSet set = withSeventhPage();
};

TEST_P(SpaBadTablesTest, PlaysByTheDefaultTablesWithAWarning) {
  EXPECT_EQ(&spa->tables(), &spa::defaultTables());
  EXPECT_EQ(spa->stepDone.size(), 17u);
  EXPECT_EQ(spa->panelIcons.size(), 17u);
  bool warned = false;
  for (const std::string& line : capture.sink->texts(vexel::platform::LogLevel::Warning))
    warned = warned || line.find("Spa_View: the tool tables") != std::string::npos;
  EXPECT_TRUE(warned);
  // The level plays: the sponge is picked up as usual.
  ready();
  down(kSpongeApplier);
  EXPECT_EQ(spa->currentTool, 1);
  up(kSpongeApplier);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SpaBadTablesTest,
    ::testing::Values(BadCase{"pick-up row beyond the slots", [](TableSet& t) { t.pickups.back().slot = 40; }},
                      BadCase{"pick-up row of a missing tool", [](TableSet& t) { t.pickups.back().tool = 19; }},
                      BadCase{"pick-up row on another page than its slot",
                              [](TableSet& t) { t.pickups.back().page = 6; }},
                      BadCase{"tool beyond the slots", [](TableSet& t) { t.tools.back().slot = -1; }},
                      BadCase{"reveal step that does not exist", [](TableSet& t) { t.tools.back().reveal = 3; }},
                      BadCase{"no tools", [](TableSet& t) {
                                t.tools.clear();
                                t.pickups.clear();
                              }}));

}  // namespace
}  // namespace spatest
