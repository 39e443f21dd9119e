// The scene flow (game/flow): the table of levels, the switches between screens and levels
// with their fades, and the layer globals, which read empty once their layer has gone, so a
// screen that uses one afterwards finds nothing instead of a freed layer.

#include <functional>

#include "engine/scene/transition.h"
#include "game/app/ParticleSetup.h"
#include "game/flow/Flow.h"
#include "game/levels/dressup/P4_DressUp.h"
#include "game/levels/makeup/P3_MakeUp_View.h"
#include "game/levels/spa/Spa_View.h"
#include "game/panel/SettingPanel.h"
#include "game/screens/Character_Selection.h"
#include "game/screens/LanguageSelection.h"
#include "game/screens/LevelSelection.h"
#include "game/screens/Main_Screen.h"
#include "tests/game/screens_support.h"

using namespace vexel;

namespace {

TransitionScene* transition() { return dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene()); }

class FlowTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    WhichCharacter = 1;
  }
  // Lets a fade of `duration` seconds finish; returns the name of the scene then running.
  std::string afterFade(float duration) {
    h().advance(duration + 0.1);
    return runningName();
  }
};

TEST_F(FlowTest, TheLevelsInPlayOrder) {
  struct Row {
    int level;
    const char* name;   // the key level selection localises
    const char* scene;  // the class the level's scene holds
  };
  const Row rows[] = {{1, "Spa", "Spa_View"}, {2, "Make Up", "P3_MakeUp_View"}, {3, "Dress Up", "P4_DressUp"}};
  ASSERT_EQ(flow::kLevelCount, 3);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    ASSERT_NE(flow::levelName(r.level), nullptr);
    EXPECT_STREQ(flow::levelName(r.level), r.name);
    h().clearTrace();
    EXPECT_TRUE(flow::toLevel(r.level));
    h().frames(1);
    ASSERT_NE(transition(), nullptr);
    EXPECT_FLOAT_EQ(transition()->getDuration(), flow::kFade);
    EXPECT_EQ(afterFade(flow::kFade), r.scene);
  }
  for (int outside : {0, -1, 4, 99}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(flow::levelName(outside), nullptr);
    EXPECT_EQ(flow::levelScene(outside), nullptr);
    const std::string before = runningName();
    EXPECT_FALSE(flow::toLevel(outside));
    h().frames(1);
    EXPECT_EQ(transition(), nullptr);
    EXPECT_EQ(runningName(), before);
  }
}

// Next and previous from every value RunningView can hold: where RunningView ends, whether a
// level comes in, which one and with which fade.
TEST_F(FlowTest, NextAndPreviousStepOneLevelAtATime) {
  struct Case {
    int from;
    bool next;
    int to;             // RunningView afterwards
    const char* scene;  // null: no switch
    float fade;
  };
  const Case cases[] = {
      {0, true, 1, nullptr, 0},               // next never starts the first level
      {1, true, 2, "P3_MakeUp_View", 1.5f},   //
      {2, true, 3, "P4_DressUp", 1.5f},       //
      {3, true, 4, nullptr, 0},               // past the last level: nothing comes
      {4, false, 3, nullptr, 0},              // previous never starts the last level
      {3, false, 2, "P3_MakeUp_View", 1.5f},  //
      {2, false, 1, "Spa_View", 3.0f},        // the Spa comes in with a slower fade
      {1, false, 0, nullptr, 0},              //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.next ? " next" : " previous"));
    h().run(Scene::create());
    RunningView = c.from;
    const bool started = c.next ? flow::next() : flow::prev();
    h().frames(1);
    EXPECT_EQ(started, c.scene != nullptr);
    if (!c.scene) {
      EXPECT_EQ(RunningView, c.to);
      EXPECT_EQ(transition(), nullptr);
      continue;
    }
    ASSERT_NE(transition(), nullptr);
    EXPECT_FLOAT_EQ(transition()->getDuration(), c.fade);
    EXPECT_EQ(afterFade(c.fade), c.scene);
    // The levels set RunningView themselves on entry (the Spa leaves it as the flow set it).
    EXPECT_EQ(RunningView, c.to);
  }
  EXPECT_FALSE(flow::hasPrev(1));
  EXPECT_TRUE(flow::hasNext(1));
  EXPECT_TRUE(flow::hasPrev(3));
  EXPECT_FALSE(flow::hasNext(3));
}

TEST_F(FlowTest, MenuScreensComeInTheRoundFadeAndTheMainScreenAlsoAtOnce) {
  struct Case {
    const char* name;
    std::function<void()> go;
    const char* scene;
    float fade;  // 0: no transition
  };
  const Case cases[] = {
      {"level selection", [] { flow::toLevelSelection(); }, "LevelSelection", 1.5f},
      {"character selection", [] { flow::toCharacterSelection(); }, "Character_Selection", 1.5f},
      {"main screen", [] { flow::toMainScreen(); }, "Main_Screen", 1.5f},
      {"main screen at once", [] { flow::toMainScreen(0); }, "Main_Screen", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h().run(Scene::create());
    c.go();
    h().frames(1);
    if (c.fade > 0) {
      ASSERT_NE(transition(), nullptr);
      EXPECT_FLOAT_EQ(transition()->getDuration(), c.fade);
    } else {
      EXPECT_EQ(transition(), nullptr);
    }
    EXPECT_EQ(afterFade(c.fade), c.scene);
  }
  h().run(flow::startScene());
  EXPECT_EQ(runningName(), "SplashActivity");
}

// Each layer global: what makes it refer to a layer, and how the game reads it afterwards
// (the same calls the game makes).
class LayerGlobalTest : public FlowTest, public ::testing::WithParamInterface<int> {
 public:
  template <class T>
  T* open() {
    return start<T>();
  }
};

struct GlobalCase {
  const char* name;
  Node* (*read)();
  void (*make)(LayerGlobalTest& t);
  void (*use)();
};

Node* node(Node* n) { return n; }

const GlobalCase kGlobals[] = {
    {"character_select_multi", [] { return node(character_select_multi); },
     [](LayerGlobalTest& t) { t.open<Character_Selection>()->Multi_language(); },
     [] {
       if (character_select_multi) character_select_multi->setVisible(false);
     }},
    {"Level_multi", [] { return node(Level_multi); },
     [](LayerGlobalTest& t) { t.open<LevelSelection>()->Multilanguage(); },
     [] {
       if (Level_multi) Level_multi->setVisible(false);
     }},
    {"mainParticle", [] { return node(mainParticle); }, [](LayerGlobalTest& t) { t.open<Main_Screen>(); },
     [] {
       if (mainParticle) mainParticle->ResetParticle(false, Vec2(1, 1), 0);
     }},
    {"level_particle", [] { return node(level_particle); }, [](LayerGlobalTest& t) { t.open<LevelSelection>(); },
     [] {
       if (level_particle) level_particle->ResetParticle(false, Vec2(1, 1), 0);
     }},
    {"Setting", [] { return node(Setting); }, [](LayerGlobalTest& t) { t.open<Spa_View>(); },
     [] {
       if (Setting) Setting->SettingShow();
     }},
    {"p3_particle", [] { return node(p3_particle); }, [](LayerGlobalTest& t) { t.open<P3_MakeUp_View>(); },
     [] {
       if (p3_particle) p3_particle->ResetParticle(true, Vec2(1, 1), 0);
     }},
    {"p3_setting", [] { return node(p3_setting); }, [](LayerGlobalTest& t) { t.open<P3_MakeUp_View>(); },
     [] {
       if (p3_setting) p3_setting->level_finish_action();
     }},
    {"P4_Parti", [] { return node(P4_Parti); }, [](LayerGlobalTest& t) { t.open<P4_DressUp>(); },
     [] {
       if (P4_Parti) P4_Parti->ResetParticle(true, Vec2(1, 1), 0);
     }},
    {"P4_Setting", [] { return node(P4_Setting); }, [](LayerGlobalTest& t) { t.open<P4_DressUp>(); },
     [] {
       if (P4_Setting) P4_Setting->DressupDone();
     }},
};

TEST_P(LayerGlobalTest, ReadsEmptyOnceItsLayerIsRemoved) {
  const GlobalCase& g = kGlobals[GetParam()];
  SCOPED_TRACE(g.name);
  g.make(*this);
  Node* layer = g.read();
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(layer->getParent(), nullptr);
  layer->removeFromParent();
  h().frames(1);  // the frame's pool lets go of anything made this frame
  EXPECT_EQ(g.read(), nullptr);
  g.use();
  h().frames(2);
}

TEST_P(LayerGlobalTest, ReadsEmptyOnceItsScreenHasGone) {
  const GlobalCase& g = kGlobals[GetParam()];
  SCOPED_TRACE(g.name);
  g.make(*this);
  ASSERT_NE(g.read(), nullptr);
  h().run(Scene::create());
  h().frames(2);
  EXPECT_EQ(g.read(), nullptr);
  g.use();
  h().frames(2);
  // A new layer of the same kind is picked up again.
  g.make(*this);
  EXPECT_NE(g.read(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Globals, LayerGlobalTest, ::testing::Range(0, int(std::size(kGlobals))));

// The popup closes itself (its close button); the screen's back key afterwards finds no popup
// to remove and leaves the screen as it is.
TEST_F(FlowTest, APopupThatClosedItselfLeavesNothingForTheBackKey) {
  struct Case {
    const char* name;
    std::function<GameLayer*()> open;
    WeakPtr<LanguageSelection>* global;
  };
  const Case cases[] = {
      {"character selection",
       [this]() -> GameLayer* {
         auto* s = start<Character_Selection>();
         s->Multi_language();
         return s;
       },
       &character_select_multi},
      {"level selection",
       [this]() -> GameLayer* {
         auto* s = start<LevelSelection>();
         s->Multilanguage();
         return s;
       },
       &Level_multi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameLayer* screen = c.open();
    ASSERT_NE(c.global->get(), nullptr);
    EXPECT_EQ(c.global->get()->getParent(), screen);
    EXPECT_TRUE(isMultiLanguagePopupOpen);
    LanguageSelection* popup = c.global->get();
    popup->Button_TouchMethod(popup->closeButton());
    h().frames(2);
    EXPECT_EQ(c.global->get(), nullptr);
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    // The flag set again by hand: the back key takes the popup path, finds no popup and stays.
    isMultiLanguagePopupOpen = true;
    const std::size_t children = screen->getChildrenCount();
    screen->keyBackClicked();
    h().frames(1);
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    EXPECT_EQ(screen->getChildrenCount(), children);
    EXPECT_EQ(transition(), nullptr);
  }
}

}  // namespace
