// The common scene-layer pattern: factories, touch conversion, the banner space, delayed input
// enabling, the round-fade transition and the label fit.

#include <gtest/gtest.h>

#include "engine/actions/action.h"
#include "engine/label/label.h"
#include "engine/scene/sprite.h"
#include "game/app/RoundFadeTransition.h"
#include "game/app/SceneLayer.h"
#include "game/app/globals.h"
#include "game/app/wrapText.h"
#include "tests/game/app_support.h"

using gametest::AppTest;
using vexel::Vec2;

// A screen that follows the pattern and records what it sees.
class ProbeLayer : public SceneLayer<ProbeLayer> {
 public:
  // Runs the base set-up first and gives up if it fails, so the counter below records only layers
  // that really came up.
  bool init() override {
    if (!GameLayer::init()) return false;
    ++inits;
    // Without this the layer would not look for a banner value every frame, and a published scale
    // would wait for a direct ScaleMyView_Init call.
    scheduleScaleMyView();
    return true;
  }
  void onTouchesBegan(const vexel::TouchList& t, vexel::Event*) override { updateTouchPoint(t); }
  void onTouchesMoved(const vexel::TouchList& t, vexel::Event*) override {
    updateTouchPoint(t);
    // Logged after the update, so the line shows the point of this move and not of the touch
    // before it.
    logTouchPoint();
  }
  void onTouchesEnded(const vexel::TouchList& t, vexel::Event*) override { updateTouchPoint(t); }
  void keyBackClicked() override { ++backs; }
  // Shared by every ProbeLayer in the process, so a test that counts must set it to 0 first.
  static int inits;
  int backs = 0;

 protected:
  // The factories live in the base template, and the protected constructor is reachable for them
  // only through this friendship. Tests therefore have to go through create() or scene().
  friend class SceneLayer<ProbeLayer>;
  ProbeLayer() = default;
};
int ProbeLayer::inits = 0;

// The scene that comes in during transitions. Its own class name gives it its own "scene ..."
// trace line, which tells its arrival apart from the probe's.
class IncomingLayer : public SceneLayer<IncomingLayer> {
 public:
  bool init() override { return GameLayer::init(); }

 protected:
  friend class SceneLayer<IncomingLayer>;
  IncomingLayer() = default;
};

// Always refuses to initialise, to drive the factories down their failure path.
class FailingLayer : public SceneLayer<FailingLayer> {
 public:
  bool init() override { return false; }

 protected:
  friend class SceneLayer<FailingLayer>;
  FailingLayer() = default;
};

namespace {

class SceneLayerTest : public AppTest {
 protected:
  // Puts a probe scene on screen and returns its layer. The cast is unchecked and relies on
  // scene() adding the layer as the first child. The scene owns the layer, so the pointer is good
  // only while that scene lives.
  ProbeLayer* runProbe() {
    vexel::Scene* s = ProbeLayer::scene();
    h().run(s);
    return static_cast<ProbeLayer*>(s->getChildren().at(0));
  }
};

TEST_F(SceneLayerTest, FactoriesReturnReadyLayersOrNull) {
  ProbeLayer::inits = 0;
  ProbeLayer* layer = ProbeLayer::create();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(ProbeLayer::inits, 1);
  EXPECT_EQ(layer->getContentSize(), vexel::Size(768, 1024));
  EXPECT_EQ(FailingLayer::create(), nullptr);
  // A failed layer does not fail the scene: scene() still hands back a scene, just with no child
  // in it.
  vexel::Scene* empty = FailingLayer::scene();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getChildrenCount(), 0u);
  h().run(ProbeLayer::scene());
  EXPECT_TRUE(h().traced("scene ProbeLayer"));
}

TEST_F(SceneLayerTest, BannerSpaceEdgeCases) {
  struct Case {
    float scalePixels;
    bool animated;  // ScaleMyView (every frame) or ScaleMyView_Init (at once)
    float anchorY;
    float scaleY;
  };
  // The size of ScalePixels is the height in percent and its sign picks the edge that stays fixed:
  // positive anchors at the top (1), negative at the bottom (0). So -90 gives scale 0.9 with
  // anchor 0, and 1 gives 0.01.
  const Case cases[] = {
      {100, true, 1, 1.0f},  {90, true, 1, 0.9f},  {-90, true, 0, 0.9f},  {1, true, 1, 0.01f},
      {100, false, 1, 1.0f}, {90, false, 1, 0.9f}, {-90, false, 0, 0.9f}, {-100, false, 0, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ScalePixels " << c.scalePixels << (c.animated ? " animated" : " at once"));
    ProbeLayer* layer = runProbe();
    // Set once the layer is already running, so that the next frame, or the direct call, is what
    // picks the value up.
    ScalePixels = c.scalePixels;
    IsScaleWithAnimation = true;
    if (c.animated) {
      // The first frame takes the request, clears the flag and starts the action. Of the 30 steps
      // that make 0.5 s, 29 leave it running and the last one ends it.
      h().frames(1);
      EXPECT_FALSE(IsScaleWithAnimation) << "taken within one frame";
      EXPECT_EQ(layer->getNumberOfRunningActions(), 1u) << "a 0.5 s scale-to runs";
      EXPECT_FLOAT_EQ(layer->getAnchorPoint().y, c.anchorY);
      h().frames(29);  // the scale-to steps from the next frame: 29/60 s
      EXPECT_EQ(layer->getNumberOfRunningActions(), 1u);
      h().frames(1);
      EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
    } else {
      // The direct path sets the final scale in the call itself, so the result is checked with no
      // frame in between.
      layer->ScaleMyView_Init();
      EXPECT_FALSE(IsScaleWithAnimation);
      EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
    }
    EXPECT_FLOAT_EQ(layer->getScaleY(), c.scaleY);
    EXPECT_FLOAT_EQ(layer->getScaleX(), 1.0f);
    EXPECT_GT(layer->getScaleY(), 0.0f) << "never negative";
    // The edge on the anchor's side stays put.
    const float edge = c.anchorY * 1024;
    // With anchor 0 and scale 0.9, layer y 0 stays at 0 while the top comes down to 921.6. With
    // anchor 1, y 1024 stays and the bottom rises to 102.4. A wrong anchor would move the edge
    // that is checked here.
    EXPECT_NEAR(layer->convertToWorldSpace(Vec2(384, edge)).y, edge, 1e-3);
    EXPECT_FLOAT_EQ(layer->getAnchorPoint().x, 0.5f);
  }
}

// The flag is still false from the fixture's reset, so the per-frame check has a value but no
// request and must not touch the layer.
TEST_F(SceneLayerTest, NoPendingBannerLeavesTheLayerAlone) {
  ProbeLayer* layer = runProbe();
  ScalePixels = 50;  // stored but not announced
  h().advance(1.0);
  EXPECT_FLOAT_EQ(layer->getScaleY(), 1.0f);
  EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
  // A later screen applies the stored value at once.
  layer->ScaleMyView_Init();
  // The direct call does not need the flag: 50 becomes 0.5 although nothing was announced.
  EXPECT_FLOAT_EQ(layer->getScaleY(), 0.5f);
}

// The first frame takes 80 and starts its squeeze. 70 arrives while that one runs, so it needs a
// fresh request of its own; if it were dropped, the layer would end at 0.8.
TEST_F(SceneLayerTest, ValuePublishedWhileTheFrameAppliesTheLastIsNotLost) {
  ProbeLayer* layer = runProbe();
  publishBannerScale(80);
  h().frames(1);
  publishBannerScale(70);
  h().advance(1.0);
  EXPECT_FLOAT_EQ(layer->getScaleY(), 0.7f);
  EXPECT_FALSE(IsScaleWithAnimation);
}

// The second value also changes the sign, so the anchor has to move from the top to the bottom in
// the middle of a squeeze.
TEST_F(SceneLayerTest, NewValueReplacesASqueezeStillRunning) {
  ProbeLayer* layer = runProbe();
  publishBannerScale(50);
  h().advance(0.3);
  publishBannerScale(-80);
  h().frames(1);
  EXPECT_EQ(layer->getNumberOfRunningActions(), 1u) << "one squeeze at a time";
  h().advance(0.3);
  // By now more than 0.6 s have passed since the first request. Had the old 0.5 s squeeze
  // survived, it would have reached 0.5 already.
  EXPECT_GT(layer->getScaleY(), 0.5f) << "heading for 0.8, not back to 0.5";
  h().advance(0.3);
  EXPECT_FLOAT_EQ(layer->getScaleY(), 0.8f);
  EXPECT_FLOAT_EQ(layer->getAnchorPoint().y, 0.0f);
}

TEST_F(SceneLayerTest, TouchPointIsInTheLayersOwnSpaceOnAnySurface) {
  // Reset before the new one is made. A plain assignment would build the second harness while the
  // first is still alive, and two engine contexts would overlap.
  harness_.reset();
  harness_ = std::make_unique<vexel::test::Harness>(1080, 1920);
  ProbeLayer* layer = runProbe();
  // Touches reach the layer only with input on.
  layer->setInputEnabled(true);
  h().touchDown(Vec2(100, 200));
  EXPECT_NEAR(layer->getTouchPoint().x, 100, 1e-3);
  EXPECT_NEAR(layer->getTouchPoint().y, 200, 1e-3);
  // Cleared so that the line looked for below can only come from the move.
  h().clearTrace();
  h().touchMove(Vec2(384, 512));
  EXPECT_TRUE(h().traced("log \"ccp(POSX*384,POSY*512)\""));
  h().touchUp(Vec2(384, 512));

  // Squeezed to 50 % with the top edge fixed: design y 1024 is layer y 1024, design y 512 is
  // layer y 0.
  ScalePixels = 50;
  layer->ScaleMyView_Init();
  h().tap(Vec2(384, 512));
  // Layer y = 1024 - (1024 - 512) / 0.5 = 0. The squeeze is vertical only, so x comes back
  // unchanged.
  EXPECT_NEAR(layer->getTouchPoint().y, 0, 1e-2);
  EXPECT_NEAR(layer->getTouchPoint().x, 384, 1e-2);
}

TEST_F(SceneLayerTest, InputComesOnAfterTheDelayOnly) {
  ProbeLayer* layer = runProbe();
  layer->setInputEnabled(false);
  int after = 0;
  layer->enableInputAfter(1.5f, [&] { ++after; });
  // This is 89 of the 90 frames in 1.5 s, so the back key is pressed one frame before input comes
  // on.
  h().advance(1.5 - 1.0 / 60);
  h().back();
  EXPECT_EQ(layer->backs, 0);
  EXPECT_FALSE(layer->isTouchEnabled());
  h().frames(1);
  EXPECT_TRUE(layer->isTouchEnabled());
  EXPECT_TRUE(layer->isKeypadEnabled());
  EXPECT_EQ(after, 1);
  h().back();
  EXPECT_EQ(layer->backs, 1);
  // Twice the delay again: a timer that repeated would have called back by now.
  h().advance(3.0);
  EXPECT_EQ(after, 1) << "once";
}

// ---- RoundFadeTransition ----

class TransitionTest : public AppTest {};

TEST_F(TransitionTest, HalvesOfDurationSwapAtHalfWayAndFinish) {
  // Held here: the engine frees the transition and the outgoing scene once they are done.
  vexel::RefPtr<vexel::Scene> outgoing = ProbeLayer::scene();
  h().run(outgoing.get());
  vexel::RefPtr<vexel::Scene> incoming = IncomingLayer::scene();
  ASSERT_EQ(incoming->getChildrenCount(), 1u) << "the incoming layer is built before the transition";
  // The 1.5 s split into two halves of 0.75 s, which is 45 frames each. The frame counts below are
  // built on that.
  vexel::RefPtr<RoundFadeTransition> t = RoundFadeTransition::create(1.5f, incoming.get());
  ASSERT_TRUE(t);
  h().director()->replaceScene(t.get());
  // Everything traced from here on belongs to the transition, which the checks for the incoming
  // scene's trace line depend on.
  h().clearTrace();

  h().frames(1);  // the transition enters and its first step runs
  ASSERT_EQ(h().director()->getRunningScene(), t.get());
  // Tags are ints and this constant does not fit a positive one, so the same cast is needed here
  // and in the lookup after the exit. Holding the picture keeps it readable whatever the
  // transition does with it.
  vexel::RefPtr<vexel::Sprite> picture = dynamic_cast<vexel::Sprite*>(t->getChildByTag(int(0xFADEFADEu)));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->getZOrder(), 2);
  EXPECT_EQ(picture->getPosition(), Vec2(384, 512));
  EXPECT_TRUE(h().traced("missing \"RoundFadeTransition.png\"")) << "the picture is asked for by name";
  // During the first half both scenes are alive, but only the outgoing one is drawn. The incoming
  // one is running and hidden until the picture covers the screen.
  EXPECT_TRUE(incoming->isRunning()) << "the incoming scene has entered";
  EXPECT_FALSE(incoming->isVisible());
  EXPECT_TRUE(outgoing->isVisible());
  EXPECT_GT(picture->getScale(), 16.0f);

  h().frames(43);  // 44/60 s: still shrinking
  EXPECT_FALSE(incoming->isVisible());
  EXPECT_GT(picture->getScale(), 1.0f);
  h().frames(1);  // 0.75 s: the swap
  // At the swap the picture is at its smallest, scale 1, and both visibilities change in the same
  // frame.
  EXPECT_FLOAT_EQ(picture->getScale(), 1.0f);
  EXPECT_TRUE(incoming->isVisible());
  EXPECT_FALSE(outgoing->isVisible());

  h().frames(44);  // 89/60 s: growing
  EXPECT_LT(picture->getScale(), 17.0f);
  EXPECT_EQ(h().director()->getRunningScene(), t.get());
  h().frames(1);  // 1.5 s: finished
  EXPECT_FLOAT_EQ(picture->getScale(), 17.0f);
  EXPECT_FALSE(h().traced("scene IncomingLayer"));
  h().frames(1);  // the incoming scene runs from the next frame
  EXPECT_EQ(h().director()->getRunningScene(), incoming.get());
  EXPECT_TRUE(h().traced("scene IncomingLayer"));
  EXPECT_EQ(t->getChildByTag(int(0xFADEFADEu)), nullptr) << "the picture is removed on exit";
  EXPECT_FALSE(outgoing->isRunning());
}

TEST_F(TransitionTest, TouchesAndBackKeyGoNowhereWhileItRuns) {
  vexel::Scene* outgoing = ProbeLayer::scene();
  h().run(outgoing);
  auto* probe = static_cast<ProbeLayer*>(outgoing->getChildren().at(0));
  // Input is on, so a count of zero below is due to the transition and not to a layer that was
  // deaf anyway.
  probe->setInputEnabled(true);
  h().director()->replaceScene(RoundFadeTransition::create(1.5f, IncomingLayer::scene()));
  // Ten frames are about 0.17 s, well before the swap, while the probe's scene is still the
  // visible one.
  h().frames(10);
  h().back();
  EXPECT_EQ(probe->backs, 0);
}

TEST_F(TransitionTest, CutShortByAnotherReplaceLeavesNothingRunning) {
  h().run(ProbeLayer::scene());
  // Taken with just the probe's scene and layer on screen, the state the end is compared with.
  const std::size_t nodes = vexel::Node::liveNodes();
  h().director()->replaceScene(RoundFadeTransition::create(1.5f, IncomingLayer::scene()));
  // Interrupts in the first half, when the incoming scene has entered but is still hidden.
  h().advance(0.3);
  vexel::RefPtr<vexel::Scene> direct = IncomingLayer::scene();
  h().director()->replaceScene(direct.get());  // e.g. a screen that switches without a transition
  // Longer than the 1.2 s the transition had left, so a leftover swap or finish would have shown
  // itself.
  h().advance(2.0);
  EXPECT_EQ(h().director()->getRunningScene(), direct.get());
  // The probe scene went and the direct one came (two nodes each); the transition, its
  // picture and its incoming scene are gone.
  EXPECT_EQ(vexel::Node::liveNodes(), nodes);
}

TEST_F(TransitionTest, NoSceneGivesNoTransition) { EXPECT_EQ(RoundFadeTransition::create(1.5f, nullptr), nullptr); }

// ---- wrapText ----

TEST(WrapText, ShrinksToTheWidthAndNeverEnlarges) {
  const struct {
    float font, width, max, expect;
  } cases[] = {
      {90, 500, 400, 72},   // 90*400/500 = 72
      {90, 450, 400, 80},   // 80
      {60, 271, 270, 59},   // 59.78 -> integer part 59
      {90, 300, 400, 90},   // fits: kept
      {90, 400, 400, 90},   // exactly fits: kept
      {60, 0, 270, 60},     // no text: kept
      {60, 10000, 270, 1},  // 1.62 -> 1
  };
  // The size is multiplied by max / width only when the text is too wide, then cut to its integer
  // part. Rounding up could make the text too wide again.
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(wrappedFontSize(c.font, c.width, c.max), c.expect) << c.font << " " << c.width << " " << c.max;
  wrapText(nullptr, vexel::Size(400, 0));  // no label: nothing happens
}

// The extra scale that keeps a node's box inside an area about its own position: a 200 x 100
// box in a 768 x 1024 screen, at the places, anchors and scales of the table.
TEST(ScaleToStayInside, JustEnoughToTouchTheNearestEdge) {
  // A plain TEST has no fixture, so it brings up the engine itself before any node is created.
  vexel::test::Harness h;
  const vexel::Rect screen(0, 0, 768, 1024);
  // For each side the room is divided by the reach of the scaled box, and the smallest ratio wins,
  // capped at 1. At (60, 1004) the left gives 60/100 and the top 20/50, hence 0.4. At x 150 and
  // double size the reach is 200, hence 0.75. A negative scale mirrors the reach: anchored at its
  // left end, the box extends 200 to the left.
  const struct {
    const char* what;
    vexel::Vec2 place, anchor, scale;
    float expect;
  } cases[] = {
      {"fits", {384, 512}, {0.5f, 0.5f}, {1, 1}, 1},
      {"exactly fits at the left edge", {100, 512}, {0.5f, 0.5f}, {1, 1}, 1},
      {"beside the left edge", {80, 512}, {0.5f, 0.5f}, {1, 1}, 0.8f},
      {"beside the right edge", {718, 512}, {0.5f, 0.5f}, {1, 1}, 0.5f},
      {"beside the bottom edge", {384, 25}, {0.5f, 0.5f}, {1, 1}, 0.5f},
      {"the nearer of two edges decides", {60, 1004}, {0.5f, 0.5f}, {1, 1}, 0.4f},
      {"anchored at its left end", {668, 512}, {0, 0.5f}, {1, 1}, 0.5f},
      {"shown at twice the size", {384, 512}, {0.5f, 0.5f}, {2, 2}, 1},
      {"shown at twice the size near an edge", {150, 512}, {0.5f, 0.5f}, {2, 2}, 0.75f},
      {"flipped", {80, 512}, {0.5f, 0.5f}, {-1, 1}, 0.8f},
      {"anchored at its left end and flipped: it reaches left", {668, 512}, {0, 0.5f}, {-1, 1}, 1},
      {"anchored at its left end, flipped, near the left edge", {100, 512}, {0, 0.5f}, {-1, 1}, 0.5f},
      {"placed off the screen: kept, not shrunk away", {-10, 512}, {0.5f, 0.5f}, {1, 1}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vexel::Node* n = vexel::Node::create();
    n->setContentSize(vexel::Size(200, 100));
    n->setAnchorPoint(c.anchor);
    n->setPosition(c.place);
    // The scale is handed over and never set on the node, so the result is an extra factor on top
    // of it.
    EXPECT_FLOAT_EQ(scaleToStayInside(n, c.scale, screen), c.expect);
  }
  EXPECT_FLOAT_EQ(scaleToStayInside(nullptr, vexel::Vec2(1, 1), screen), 1);
}

class WrapLabelTest : public AppTest {};

TEST_F(WrapLabelTest, RealLabelsFitTheirWidth) {
  // Real fonts are needed, so the fixture's temporary asset folder is replaced. The next SetUp
  // points it back at a temporary one.
  vexel::FileUtils::instance().setAssetRoot(VELMORA_ASSET_DIR);
  const struct {
    const char* text;
    const char* font;
    float size, width;
    bool shrinks;
  } cases[] = {
      {"Kara", "Indians Lives.ttf", 90, 400, false},
      {"Alexandrina Konstantinopolous", "Indians Lives.ttf", 90, 400, true},
      {"Spa", "GROBOLD.ttf", 60, 270, false},
      {"Dress Up", "GROBOLD.ttf", 60, 270, true},
      {"Maquillage et coiffure", "GROBOLD.ttf", 60, 270, true},
  };
  for (const auto& c : cases) {
    vexel::Label* label = vexel::Label::createWithTTF(c.text, c.font, c.size);
    ASSERT_NE(label, nullptr);
    // Measured at full size, before wrapText changes the label; the expected size below is
    // computed from it.
    const float before = label->getContentSize().width;
    ASSERT_GT(before, 0) << c.text << ": the font must render";
    // Checks the table itself, so that a changed font cannot silently turn a shrinking case into a
    // fitting one.
    EXPECT_EQ(before > c.width, c.shrinks) << c.text << " is " << before << " wide";
    wrapText(label, vexel::Size(c.width, 0));
    const float after = label->getFontSize();
    if (before <= c.width) {
      EXPECT_FLOAT_EQ(after, c.size) << c.text << " fits and keeps its size";
    } else {
      EXPECT_FLOAT_EQ(after, std::floor(c.size * c.width / before)) << c.text;
      // Glyph widths do not scale exactly with the size, so 2 % is allowed: 408 for a limit of
      // 400.
      EXPECT_LE(label->getContentSize().width, c.width * 1.02f) << c.text << " now fits (glyph rounding aside)";
    }
  }
}

}  // namespace
