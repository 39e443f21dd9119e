// A transition draws the outgoing scene, then the incoming one, then its own children (the
// transition picture), and shows the incoming scene alone once it has finished.

#include "engine/scene/transition.h"

#include "engine/actions/action.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "tests/render/render_fixture.h"

namespace vexel::test {
namespace {

// The shape of the game's round fade: a picture scaled 17 -> 1, swap, 1 -> 17, finish.
class PictureFade : public TransitionScene {
 public:
  static PictureFade* create(float d, Scene* in) {
    auto* t = new PictureFade();
    if (!t->initWithDuration(d, in)) {
      delete t;
      return nullptr;
    }
    t->autorelease();
    return t;
  }
  void onEnter() override {
    TransitionScene::onEnter();
    Sprite* s = Sprite::create("hole.png");
    s->setPosition(384, 512);
    s->setScale(17);
    getInScene()->setVisible(false);
    addChild(s, 2, 0x0ADE);
    const float d = getDuration();
    s->runAction(Sequence::create(ScaleTo::create(d / 2, 1), CallFunc::create([this] { hideOutShowIn(); }),
                                  ScaleTo::create(d / 2, 17), CallFunc::create([this] { finish(); })));
  }
  void onExit() override {
    TransitionScene::onExit();
    removeChildByTag(0x0ADE, false);
  }
};

class TransitionTest : public GLTest {};

TEST_F(TransitionTest, DrawsOutInAndPictureInOrder) {
  // A 64x64 picture: opaque white ring border, transparent inside.
  writeFixture(fixtureDir_, "hole.png", makeImage(64, 64, [](int x, int y) {
                 const bool border = x < 8 || y < 8 || x >= 56 || y >= 56;
                 return border ? Color4B{255, 255, 255, 255} : Color4B{0, 0, 0, 0};
               }));
  auto sceneOf = [](Color4B c) {
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(c));
    return s;
  };
  RefPtr<Scene> red = sceneOf({255, 0, 0, 255});
  RefPtr<Scene> blue = sceneOf({0, 0, 255, 255});  // kept while the first scene runs
  GLContext* ctx = sharedContext(nullptr);
  harness_->run(red.get());
  harness_->director()->replaceScene(PictureFade::create(1.0f, blue.get()));
  Image shot;
  auto centre = [&] {
    ctx->readPixels(shot);
    return pixel(shot, 384, 512);
  };
  auto corner = [&] { return pixel(shot, 5, 5); };
  harness_->frames(2);
  EXPECT_TRUE(colorNear(centre(), {255, 0, 0, 255})) << "outgoing scene through the hole";
  harness_->advance(0.45);  // picture at about scale 1.6: its white border covers x = 384 +- 40..51
  ctx->readPixels(shot);
  EXPECT_TRUE(colorNear(pixel(shot, 384 + 45, 512), {255, 255, 255, 255})) << "picture above the scenes";
  harness_->advance(0.1);  // past the half: incoming shown, outgoing hidden
  EXPECT_TRUE(colorNear(centre(), {0, 0, 255, 255}));
  harness_->advance(0.5);  // finished: the incoming scene runs alone
  harness_->frames(2);
  EXPECT_EQ(harness_->director()->getRunningScene(), blue.get());
  EXPECT_TRUE(colorNear(centre(), {0, 0, 255, 255}));
  EXPECT_TRUE(colorNear(corner(), {0, 0, 255, 255}));
  EXPECT_EQ(blue->getChildByTag(0x0ADE), nullptr);
}

}  // namespace
}  // namespace vexel::test
