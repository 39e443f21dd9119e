// Skeletons: bone transforms, keyed animation on tracks with looping, region keys, drawing
// from the atlas, and files with unknown names or broken content.

#include <fstream>
#include <functional>

#include "engine/base/log.h"
#include "engine/render/render_texture.h"
#include "engine/scene/layer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "tests/render/render_fixture.h"

namespace vexel::test {
namespace {

// Builds one small skeleton, atlas and picture as fixtures, loads them through SkeletonAnimation
// and checks the result in two ways: numerically through boneTransform(), and by pixels after
// visit() draws into a RenderTexture. The values are round so that poses can be worked out by
// hand: body sits at (0, 40) and arm at (0, 100), and the Wave keys move both linearly over one
// second. "ghost" and "lost" are deliberately unresolvable, so a normal load also goes through the
// path that drops entries. The last test skips the files and edits parsed data directly.
const char* kSkeleton = R"({
  "format": "vexel-skeleton", "version": 1, "size": [120, 200],
  "bones": [
    {"name": "root", "parent": null, "x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1},
    {"name": "body", "parent": "root", "x": 0, "y": 40, "rotation": 0, "scaleX": 1, "scaleY": 1},
    {"name": "arm", "parent": "body", "x": 0, "y": 60, "rotation": 90, "scaleX": 1, "scaleY": 1},
    {"name": "ghost", "parent": "nobody", "x": 0, "y": 0}
  ],
  "slots": [
    {"name": "torso", "bone": "body", "region": "red", "x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1},
    {"name": "hand", "bone": "arm", "region": "green", "x": 30, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1},
    {"name": "lost", "bone": "ghost", "region": "red"}
  ],
  "animations": {
    "Wave": {
      "duration": 1.0,
      "bones": {
        "arm": {
          "rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": -90}],
          "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 0.5, "x": 2, "y": 1}]
        },
        "body": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 20, "y": 0}]},
        "ghost": {"rotate": [{"time": 0, "angle": 5}]}
      },
      "slots": {"hand": {"region": [{"time": 0, "name": "green"}, {"time": 0.6, "name": "blue"}]}}
    }
  }
})";

// The rectangles must match the colours painted into parts.png in SetUp(). Green and blue are both
// 20 by 10, so switching the hand's region changes its colour but not its shape.
const char* kAtlas = R"({"format": "vexel-atlas", "version": 1, "image": "parts.png",
  "regions": {"red": {"x": 0, "y": 0, "w": 20, "h": 40}, "green": {"x": 20, "y": 0, "w": 20, "h": 10},
              "blue": {"x": 20, "y": 10, "w": 20, "h": 10}}})";

class SkeletonTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    // Columns 0 to 19 are red; to the right of them rows 0 to 9 are green and the rest blue, which
    // puts a single flat colour in each atlas region.
    writeFixture(fixtureDir_, "parts.png", makeImage(40, 40, [](int x, int y) {
                   if (x < 20) return Color4B{255, 0, 0, 255};
                   return y < 10 ? Color4B{0, 255, 0, 255} : Color4B{0, 0, 255, 255};
                 }));
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test loads it.
    std::ofstream(fixtureDir_ + "/girl.json") << kSkeleton;
    std::ofstream(fixtureDir_ + "/girl.atlas") << kAtlas;
  }
};

TEST_F(SkeletonTest, SetupPoseBoneTransforms) {
  // Warnings captured earlier would otherwise be able to satisfy the search below.
  Trace::instance().clearCaptured();
  SkeletonAnimation* s = SkeletonAnimation::createWithFile("girl.json", "girl.atlas");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->data().bones.size(), 3u);  // "ghost" has an unknown parent and is left out
  // "lost" names the dropped bone "ghost", so it goes too, leaving torso and hand.
  EXPECT_EQ(s->data().slots.size(), 2u);
  bool warnedParent = false;
  for (const auto& w : Trace::instance().capturedWarnings())
    warnedParent = warnedParent || w.find("unknown parent bone \"nobody\"") != std::string::npos;
  EXPECT_TRUE(warnedParent);
  // arm at (0, 100), turned 90 degrees counter-clockwise: its +x points up.
  const Vec2 hand = s->boneTransform("arm").apply(Vec2(30, 0));
  EXPECT_NEAR(hand.x, 0, 1e-3);
  EXPECT_NEAR(hand.y, 130, 1e-3);
  // The scale argument scales the whole skeleton.
  SkeletonAnimation* half = SkeletonAnimation::createWithFile("girl.json", "girl.atlas", 0.5f);
  // The point passed in stays unscaled: the arm's origin moves to y = 50 and its matrix shrinks
  // the 30 to 15, giving 65. Scaling only the bone offsets would give 80.
  const Vec2 halfHand = half->boneTransform("arm").apply(Vec2(30, 0));
  EXPECT_NEAR(halfHand.y, 65, 1e-3);
}

// Reads rotation and scale back out of the arm's matrix. This works because root and body are
// neither rotated nor scaled, so the arm's own values arrive unmixed.
TEST_F(SkeletonTest, AnimationKeysInterpolateHoldAndLoop) {
  Layer* layer = Layer::create();
  SkeletonAnimation* s = SkeletonAnimation::createWithFile("girl.json", "girl.atlas");
  layer->addChild(s);
  harness_->run(layer);
  s->setAnimation(1, "Wave", true);
  EXPECT_EQ(s->getAnimationName(1), "Wave");
  struct Step {
    int frames;         // frames to advance before checking
    float armRotation;  // expected setup 90 + key
    // The scale key runs from 1 to 2 in the first half second, so 0.25 s gives 1.5.
    float armScaleX;
    float bodyX;
  } steps[] = {
      {30, 90 - 45, 2, 10},       // t = 0.5
      {15, 90 - 67.5f, 2, 15},    // t = 0.75: scale key held after its last time
      {30, 90 - 22.5f, 1.5f, 5},  // t = 1.25 loops to 0.25
  };
  // Time adds up over the steps: 30, 45 and 75 frames at 60 per second are 0.5, 0.75 and 1.25 s.
  // Reordering the rows changes their expected values.
  for (const Step& st : steps) {
    harness_->frames(st.frames);
    const AffineTransform arm = s->boneTransform("arm");
    const AffineTransform body = s->boneTransform("body");
    // (a, b) is the image of the x axis, so its direction is the rotation and its length the x
    // scale.
    const float angle = std::atan2(arm.b, arm.a) * 180 / float(M_PI);
    const float scaleX = std::sqrt(arm.a * arm.a + arm.b * arm.b);
    EXPECT_NEAR(angle, st.armRotation, 0.05) << "after " << st.frames;
    EXPECT_NEAR(scaleX, st.armScaleX, 1e-3);
    EXPECT_NEAR(body.tx, st.bodyX, 1e-3);
  }
  // Not looping: the last key holds at the end.
  s->setAnimation(1, "Wave", false);
  // Two seconds run well past the one second duration, so the track time has to stop at 1.0 and
  // the arm at 90 - 90 = 0 degrees.
  harness_->advance(2);
  EXPECT_NEAR(s->getTrackTime(1), 1.0, 1e-6);
  const AffineTransform arm = s->boneTransform("arm");
  EXPECT_NEAR(std::atan2(arm.b, arm.a) * 180 / float(M_PI), 0, 0.05);
}

TEST_F(SkeletonTest, DrawsRegionsFromAtlasInOneBatchAndSwitchesRegions) {
  Layer* layer = Layer::create();
  SkeletonAnimation* s = SkeletonAnimation::createWithFile("girl.json", "girl.atlas");
  s->setPosition(60, 10);
  layer->addChild(s);
  harness_->run(layer);
  s->setAnimation(1, "Wave", true);
  harness_->advance(0.25);
  RefPtr<RenderTexture> rt = RenderTexture::create(120, 160);  // kept across frames
  auto frame = [&] {
    rt->beginWithClear(0, 0, 0, 1);
    // Reset after the clear, so the count read later covers the skeleton's own drawing.
    renderer_->resetStats();
    s->visit();
    rt->end();
    return rt->newImage();
  };
  const Image a = frame();
  // Torso and hand use different regions of the same texture, which lets them share one draw call.
  EXPECT_EQ(renderer_->stats().drawCalls, 1u);
  EXPECT_TRUE(matchesGolden(a, "skeleton_pose", 3, 0.5));
  // Torso centre at node (60, 10) + body (t * 20, 40): red.
  EXPECT_TRUE(colorNear(pixelAtDesign(a, 60 + 5, 50), {255, 0, 0, 255}, 3));
  // Past 0.6 s the hand shows the blue region where it showed the green one.
  s->setAnimation(1, "Wave", false);
  harness_->advance(0.7);
  // At 0.7 s the arm is at 27 degrees with scale 2, so the hand lies near (67, 127) from the node.
  // With the node still at x = 60 it would fall outside the 120 wide target; at 20 it lands near
  // (87, 137).
  s->setPosition(20, 10);
  const Vec2 hand = s->boneTransform("arm").apply(Vec2(30, 0)) + s->getPosition();
  const Image b = frame();
  ASSERT_TRUE(hand.x >= 0 && hand.x < 120 && hand.y >= 0 && hand.y < 160) << hand.x << "," << hand.y;
  EXPECT_TRUE(colorNear(pixelAtDesign(b, hand.x, hand.y), {0, 0, 255, 255}, 3));
}

TEST_F(SkeletonTest, UnknownAnimationMissingAndBrokenFilesAreSafe) {
  Trace::instance().clearCaptured();
  SkeletonAnimation* s = SkeletonAnimation::createWithFile("girl.json", "girl.atlas");
  s->setAnimation(1, "Wave", true);
  // An unknown name does not leave "Wave" playing: the track ends up with no animation.
  s->setAnimation(1, "Dance", true);
  EXPECT_EQ(s->getAnimationName(1), "");
  bool warned = false;
  for (const auto& w : Trace::instance().capturedWarnings())
    warned = warned || w.find("animation \"Dance\" does not exist") != std::string::npos;
  EXPECT_TRUE(warned);

  SkeletonAnimation* missing = SkeletonAnimation::createWithFile("none.json", "none.atlas");
  // Missing files still give an object, with the problem only logged, so callers can go on to use
  // it as they do on the next lines.
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(harness_->traced("missing \"none.json\""));
  EXPECT_TRUE(harness_->traced("missing \"none.atlas\""));
  missing->setAnimation(0, "Idle_EB", true);

  // From no text at all, through cut off JSON and a wrong root type, to well formed JSON with
  // wrong value types or a slot on an undefined bone. Only the last one defines the animation "A"
  // played below.
  const char* broken[] = {"",
                          "{",
                          "[]",
                          "{\"bones\": 5}",
                          "{\"bones\": [{\"name\": 3}]}",
                          "{\"slots\": [{\"name\": \"a\", \"bone\": \"x\"}]}",
                          "{\"bones\":[{\"name\":\"r\",\"x\":\"left\"}],\"animations\":{\"A\":{\"bones\":{\"r\":{"
                          "\"rotate\":[{\"time\":\"x\"},7]}}}}}"};
  // The atlas is the good one, so the skeleton text alone is at fault. No pixels are compared:
  // each text only has to get through loading, updating and drawing.
  for (const char* text : broken) {
    std::ofstream(fixtureDir_ + "/bad.json") << text;
    SkeletonAnimation* b = SkeletonAnimation::createWithFile("bad.json", "girl.atlas");
    ASSERT_NE(b, nullptr) << text;
    b->setAnimation(0, "A", true);
    Layer* layer = Layer::create();
    layer->addChild(b);
    harness_->run(layer);
    harness_->frames(3);
    // A plain pointer is enough here because no frame runs between creating the texture and its
    // last use.
    RenderTexture* rt = RenderTexture::create(16, 16);
    rt->begin();
    b->visit();
    rt->end();
  }
}

// Data edited in code after it was read: indices that point at nothing are logged and left out
// instead of being followed into memory that is not there.
TEST_F(SkeletonTest, DataWithDanglingIndicesIsPosedAndDrawnWithoutThem) {
  SkeletonData data;
  std::vector<std::string> problems;
  // Parsing succeeds although "ghost" and "lost" are dropped; such entries do not fail the whole
  // file.
  ASSERT_TRUE(parseSkeleton(kSkeleton, kAtlas, data, &problems));
  // The edits below rely on these indices: bones root 0, body 1, arm 2, and slots torso 0, hand 1.
  ASSERT_EQ(data.slots.size(), 2u);
  struct Edit {
    const char* what;
    std::function<void(SkeletonData&)> edit;
    const char* warning;
    // Slots expected to remain. Bad timelines and parents cost no slot, while a slot on bone 7 of
    // three is removed.
    size_t slots;
  } edits[] = {
      {"the keyed slot removed", [](SkeletonData& d) { d.slots.pop_back(); }, "keys slot 1, which does not exist", 1},
      {"a slot on a bone that is gone", [](SkeletonData& d) { d.slots[0].bone = 7; }, "names bone 7", 1},
      {"a bone timeline past the bones", [](SkeletonData& d) { d.animations[0].bones[0].bone = 3; }, "animates bone 3",
       2},
      {"a parent after its child", [](SkeletonData& d) { d.bones[1].parent = 2; }, "names parent 2", 2},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    // A fresh copy for each edit keeps the faults from piling up.
    SkeletonData edited = data;
    e.edit(edited);
    Trace::instance().clearCaptured();
    Texture2D* parts = TextureCache::instance().addImage("parts.png");
    SkeletonAnimation* s = SkeletonAnimation::createWithData(edited, parts);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->data().slots.size(), e.slots);
    bool warned = false;
    for (const auto& w : Trace::instance().capturedWarnings())
      warned = warned || w.find(e.warning) != std::string::npos;
    EXPECT_TRUE(warned);
    s->setPosition(60, 10);
    Layer* layer = Layer::create();
    layer->addChild(s);
    harness_->run(layer);
    s->setAnimation(1, "Wave", true);
    // 0.7 s is past the region key at 0.6 s, so the slot timeline has a switch to apply even where
    // its slot is gone.
    harness_->advance(0.7);
    RefPtr<RenderTexture> rt = RenderTexture::create(120, 160);
    rt->beginWithClear(0, 0, 0, 1);
    s->visit();
    rt->end();
    EXPECT_FALSE(rt->newImage().empty());
  }
}

}  // namespace
}  // namespace vexel::test
