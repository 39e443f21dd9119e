// The shower held over the face while the back key leaves the Spa: the Spa lets go of the
// tool as its scene goes, and lifting the finger on level selection opens no level.

#include "engine/scene/layer.h"
#include "game/screens/LevelSelection.h"
#include "tests/game/spa_support.h"

using namespace vexel;

namespace spatest {
namespace {

class SpaHeldTouchTest : public SpaTest, public ::testing::WithParamInterface<int> {};

TEST_P(SpaHeldTouchTest, TheSprayHeldThroughTheBackKeyActsOnNothingNext) {
  const int level = GetParam();
  ready();
  down(kShowerIcon);
  move(Vec2(434, 500));
  wait(0.5);
  ASSERT_NE(spa->currentTool, 0) << "the shower is in the hand";
  RefPtr<Layer> keep(spa);  // looked at after its scene has gone
  h().back();

  LevelSelection* lvl = nullptr;
  for (int i = 0; i < 600 && !(lvl && lvl->isTouchEnabled()); ++i) {
    h().frames(1);
    lvl = layerOf<LevelSelection>();
  }
  ASSERT_NE(lvl, nullptr);
  ASSERT_TRUE(lvl->isTouchEnabled());
  EXPECT_EQ(spa->currentTool, 0) << "the Spa put the shower down as it left";

  const Vec2 picture = lvl->levelSprite(level)->getPosition();
  h().touchMove(picture);
  h().frames(1);
  h().clearTrace();
  RunningView = 0;
  h().touchUp(picture);
  wait(2.5);
  EXPECT_EQ(RunningView, 0);
  EXPECT_EQ(plays("PARTICLE 1.mp3"), 0);
  EXPECT_EQ(countPrefix("scene "), 0);
  EXPECT_EQ(runningName(), "LevelSelection");

  h().tap(picture);
  EXPECT_EQ(RunningView, level);
}

INSTANTIATE_TEST_SUITE_P(Levels, SpaHeldTouchTest, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace spatest
