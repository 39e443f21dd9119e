// What a sprite hands its renderer: texture coordinates that follow every change of the
// rectangle, the picture, the flips and the picture's pixel size, and a quad written in place
// into a renderer's open batch only when it can join that batch, the same to the bit as the
// one drawQuad() gets.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/scene/sprite.h"
#include "tests/support/harness.h"

using namespace vexel;
using vexel::test::Harness;

namespace {

// Remembers the quads handed to drawQuad(); its lane, opened by a test, is a buffer of its own.
class QuadRecorder : public Renderer {
 public:
  void drawQuad(Texture2D* texture, const BlendFunc& blend, const Quad& quad) override {
    drawn.push_back(quad);
    textures.push_back(texture);
    blends.push_back(blend);
  }
  void openLane(const Texture2D* texture, const BlendFunc& blend, bool takesFull, bool takesPartial, std::size_t room) {
    slots.assign(room, Quad{});
    lane_.texture = texture;
    lane_.blend = blend;
    lane_.takesFull = takesFull;
    lane_.takesPartial = takesPartial;
    lane_.next = slots.data();
    lane_.end = slots.data() + room;
  }
  std::size_t laneTaken() const { return std::size_t(lane_.next - slots.data()); }

  std::vector<Quad> drawn;
  std::vector<Texture2D*> textures;
  std::vector<BlendFunc> blends;
  std::vector<Quad> slots;
};

Texture2D* picture(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.assign(size_t(w) * size_t(h) * 4, 255);
  return Texture2D::createWithImage(std::move(img));
}

bool sameBytes(const Quad& a, const Quad& b) { return std::memcmp(&a, &b, sizeof(Quad)) == 0; }

}  // namespace

TEST(SpriteDrawing, TexCoordsFollowRectPictureFlipsAndPixelSize) {
  Harness h;
  RefPtr<Texture2D> a = picture(64, 32), b = picture(20, 10);
  RefPtr<Sprite> s = Sprite::createWithTexture(a.get(), Rect(8, 4, 16, 8));
  struct Step {
    const char* change;
    std::function<void()> apply;
  } steps[] = {
      {"as created", [] {}},
      {"another rectangle", [&] { s->setTextureRect(Rect(0, 16, 32, 16)); }},
      {"flipped in x", [&] { s->setFlipX(true); }},
      {"flipped in y too", [&] { s->setFlipY(true); }},
      {"x flip undone", [&] { s->setFlipX(false); }},
      {"another picture", [&] { s->setTexture(b.get()); }},
      {"a frame of the first picture",
       [&] {
         s->setDisplayFrame(SpriteFrame{a, Rect(4, 4, 8, 8), ""});
       }},
      {"that picture grown under the sprite",
       [&] {
         Image bigger;
         bigger.width = 128;
         bigger.height = 64;
         bigger.rgba.assign(128 * 64 * 4, 255);
         a->setImage(std::move(bigger));
       }},
      {"and shrunk again",
       [&] {
         Image smaller;
         smaller.width = 16;
         smaller.height = 16;
         smaller.rgba.assign(16 * 16 * 4, 255);
         a->setImage(std::move(smaller));
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply();
    // Each step drawn twice: the second draw uses what the first worked out.
    for (int round = 0; round < 2; ++round) {
      QuadRecorder r;
      s->draw(&r, AffineTransform::identity(), 255);
      ASSERT_EQ(r.drawn.size(), 1u);
      const Rect& rect = s->getTextureRect();
      const float tw = float(s->getTexture()->getPixelsWide()), th = float(s->getTexture()->getPixelsHigh());
      float u0 = rect.getMinX() / tw, u1 = rect.getMaxX() / tw, v0 = rect.getMinY() / th, v1 = rect.getMaxY() / th;
      if (s->isFlipX()) std::swap(u0, u1);
      if (s->isFlipY()) std::swap(v0, v1);
      const Quad& q = r.drawn[0];
      EXPECT_EQ(q.tl.u, u0);
      EXPECT_EQ(q.tl.v, v0);
      EXPECT_EQ(q.bl.u, u0);
      EXPECT_EQ(q.bl.v, v1);
      EXPECT_EQ(q.tr.u, u1);
      EXPECT_EQ(q.tr.v, v0);
      EXPECT_EQ(q.br.u, u1);
      EXPECT_EQ(q.br.v, v1);
      EXPECT_EQ(q.br.x, rect.size.width);
      EXPECT_EQ(q.tl.y, rect.size.height);
    }
  }
}

// The lane takes a quad only of its texture and blend function, of the alpha it takes, while it
// has room; anything else goes to drawQuad. Either way the quad is the same to the bit.
TEST(SpriteDrawing, QuadGoesInPlaceOnlyWhenItCanJoinTheOpenBatch) {
  Harness h;
  RefPtr<Texture2D> pic = picture(32, 32), other = picture(32, 32);
  RefPtr<Sprite> s = Sprite::createWithTexture(pic.get(), Rect(4, 8, 20, 12));
  s->setColor(Color3B{200, 100, 50});
  const AffineTransform world{0.8f, -0.6f, 0.6f, 0.8f, 101.25f, -7.5f};
  const BlendFunc normal = BlendFunc::premultiplied(), additive = BlendFunc::additive();
  struct Case {
    const char* name;
    const Texture2D* texture;
    BlendFunc blend;
    bool takesFull, takesPartial;
    std::size_t room;
    uint8_t opacity;
    bool inPlace;
  } cases[] = {
      {"same texture and blend, any alpha", pic.get(), normal, true, true, 4, 128, true},
      {"full alpha into a lane of full alpha", pic.get(), normal, true, false, 4, 255, true},
      {"partial alpha into a lane of partial alpha", pic.get(), normal, false, true, 4, 90, true},
      {"partial alpha, lane of full alpha only", pic.get(), normal, true, false, 4, 128, false},
      {"full alpha, lane of partial alpha only", pic.get(), normal, false, true, 4, 255, false},
      {"another texture", other.get(), normal, true, true, 4, 255, false},
      {"another blend function", pic.get(), additive, true, true, 4, 255, false},
      {"no room", pic.get(), normal, true, true, 0, 255, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s->setOpacity(c.opacity);
    QuadRecorder reference;  // lane closed: every quad through drawQuad
    s->draw(&reference, world, c.opacity);
    ASSERT_EQ(reference.drawn.size(), 1u);

    QuadRecorder r;
    r.openLane(c.texture, c.blend, c.takesFull, c.takesPartial, c.room);
    s->draw(&r, world, c.opacity);
    s->draw(&r, world, c.opacity);
    if (c.inPlace) {
      EXPECT_TRUE(r.drawn.empty());
      ASSERT_EQ(r.laneTaken(), 2u);
      EXPECT_TRUE(sameBytes(r.slots[0], reference.drawn[0]));
      EXPECT_TRUE(sameBytes(r.slots[1], reference.drawn[0]));
    } else {
      EXPECT_EQ(r.laneTaken(), 0u);
      ASSERT_EQ(r.drawn.size(), 2u);
      EXPECT_TRUE(sameBytes(r.drawn[1], reference.drawn[0]));
      EXPECT_EQ(r.textures[1], pic.get());
      EXPECT_TRUE(r.blends[1] == normal);
    }
  }
  // A lane with room for one: the second quad goes to drawQuad.
  QuadRecorder r;
  r.openLane(pic.get(), normal, true, true, 1);
  s->draw(&r, world, 200);
  s->draw(&r, world, 200);
  EXPECT_EQ(r.laneTaken(), 1u);
  ASSERT_EQ(r.drawn.size(), 1u);
  EXPECT_TRUE(sameBytes(r.slots[0], r.drawn[0]));
}
