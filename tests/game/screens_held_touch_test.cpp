// A finger held on character selection through the fade to level selection: lifting it there
// opens no level, wherever it lifts; a new tap afterwards does.

#include "engine/scene/sprite.h"
#include "game/screens/Character_Selection.h"
#include "game/screens/LevelSelection.h"
#include "tests/game/screens_support.h"

using namespace vexel;

namespace {

class HeldTouchTest : public screentest::ScreenTest, public ::testing::WithParamInterface<int> {
 protected:
  // Frames until level selection runs and takes touches (bounded: a fade that never ends fails).
  LevelSelection* waitForLevelSelection() {
    for (int i = 0; i < 600; ++i) {
      auto* lvl = layerOf<LevelSelection>();
      if (lvl && lvl->isTouchEnabled()) return lvl;
      h().frames(1);
    }
    return nullptr;
  }
};

TEST_P(HeldTouchTest, AGirlHeldThroughTheFadeOpensNoLevel) {
  const int level = GetParam();
  WhichCharacter = 0;
  ASSERT_NE(start<Character_Selection>(), nullptr);
  advanceTo(2.1);                 // the screen takes touches from 2.0 s
  h().touchDown(Vec2(400, 900));  // on Rachel: she is chosen on the press and the fade starts
  ASSERT_EQ(WhichCharacter, Character_Selection::kRachel);
  h().frames(1);
  h().touchMove(Vec2(400, 890));

  LevelSelection* lvl = waitForLevelSelection();
  ASSERT_NE(lvl, nullptr);
  const Vec2 picture = lvl->levelSprite(level)->getPosition();
  h().touchMove(picture);
  h().frames(1);
  h().clearTrace();
  h().touchUp(picture);
  h().advance(2.5);  // longer than a level's half-second wait and its fade
  EXPECT_EQ(RunningView, 0);
  EXPECT_EQ(countPrefix("effect play \"PARTICLE 1.mp3\""), 0);
  EXPECT_EQ(countPrefix("scene "), 0);
  EXPECT_EQ(runningName(), "LevelSelection");
  EXPECT_TRUE(lvl->isTouchEnabled());

  // The screen itself still works: a fresh tap on the same picture opens the level.
  h().tap(picture);
  EXPECT_EQ(RunningView, level);
}

INSTANTIATE_TEST_SUITE_P(Levels, HeldTouchTest, ::testing::Values(1, 2, 3));

}  // namespace
