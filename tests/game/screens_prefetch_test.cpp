// Every screen hands the texture cache, at the start of building, the pictures it then loads
// while building: the cache's audit of one build names nothing prefetched and left unused, and
// nothing loaded without a prefetch. Played for every girl, with the make-up and dress-up
// choices and the sound switches at their start values and at chosen ones, so a list that
// drifts from the tables or from the building code fails here.

#include <functional>

#include "engine/texture/texture.h"
#include "game/app/Girls.h"
#include "game/flow/Flow.h"
#include "game/screens/Character_Selection.h"
#include "game/screens/LanguageSelection.h"
#include "game/screens/LevelSelection.h"
#include "game/screens/Main_Screen.h"
#include "game/screens/SplashActivity.h"
#include "tests/game/screens_support.h"

using namespace vexel;

namespace {

class PrefetchListTest : public screentest::ScreenTest {
 protected:
  static std::string join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
  }
  // Builds one screen from an empty cache under the audit and checks the two lists.
  void check(const std::string& what, const std::function<Node*()>& build) {
    SCOPED_TRACE(what);
    TextureCache& cache = TextureCache::instance();
    cache.removeAllTextures();
    cache.startPrefetchAudit();
    RefPtr<Node> built = build();
    const TextureCache::PrefetchAudit audit = cache.finishPrefetchAudit();
    ASSERT_TRUE(built);
    EXPECT_EQ(join(audit.unused), "") << "prefetched, not loaded while building";
    EXPECT_EQ(join(audit.notPrefetched), "") << "loaded while building, not prefetched";
  }
  // Make-up and dress-up choices: at their start values, or each set to a picture of its own.
  static void choose(bool chosen) {
    resetAllGlobals();
    if (!chosen) return;
    selectedHair = 3;
    select_earRing = 2;
    select_EyeBall = 2;
    eyeBall = 2;
    blush = 2;
    lips = 3;
    eye_lashes = 2;
    eye_shadow = 3;
    isHair = 1;
    for (int i = 1; i < 15; ++i) selectedItam[i] = 1 + i % 3;
    // The sound switches off: the panel and the main screen show their other pictures.
    sound_flag = false;
    sound_flag_bg = false;
  }
};

TEST_F(PrefetchListTest, EveryScreenPrefetchesWhatItLoadsWhileBuilding) {
  if (!screentest::realAssetsPresent()) GTEST_SKIP() << "needs the generated asset kit";
  check("splash", [] { return flow::startScene(); });
  check("main screen", [] { return Main_Screen::scene(); });
  choose(true);
  LanguageID = 10;  // a title picture of its own, without the English title's blink
  check("main screen, sound off, German", [] { return Main_Screen::scene(); });
  LanguageID = 13;
  check("language popup", [] { return LanguageSelection::create(); });
  for (const girls::Girl& girl : girls::roster()) {
    for (bool chosen : {false, true}) {
      choose(chosen);
      WhichCharacter = girl.number;
      const std::string who = " girl " + std::to_string(girl.number) + (chosen ? " with choices" : "");
      check("character selection" + who, [] { return Character_Selection::scene(); });
      check("level selection" + who, [] { return LevelSelection::scene(); });
      for (int level = 1; level <= flow::kLevelCount; ++level) {
        RunningView = level;
        check(std::string(flow::levelName(level)) + who, [level] { return flow::levelScene(level); });
      }
    }
  }
}

}  // namespace
