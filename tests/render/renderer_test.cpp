// The GLES2 renderer: transforms, flips, opacity, blending, batching, z-order and visibility,
// the surface viewport and surface recreation.

#include <cmath>

#include "engine/desktop/desktop.h"
#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "engine/render/render_texture.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/texture/texture.h"
#include "tests/render/render_fixture.h"

namespace vexel::test {
namespace {

class RendererTest : public GLTest {};

Image drawIntoCanvas(Node* node, int w = 128, int h = 128, Color4F clear = {0, 0, 0, 1}) {
  RenderTexture* rt = RenderTexture::create(w, h);
  rt->beginWithClear(clear.r, clear.g, clear.b, clear.a);
  node->visit();
  rt->end();
  return rt->newImage();
}

TEST_F(RendererTest, RotatedFlippedSpriteMatchesGoldenAndTransform) {
  writeFixture(fixtureDir_, "quad.png", quadrantImage(32, 16));
  Sprite* s = Sprite::create("quad.png");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->getContentSize(), Size(32, 16));
  s->setPosition(64, 64);
  s->setScale(2.5f);
  s->setRotation(30);  // clockwise
  s->setFlipX(true);
  const Image img = drawIntoCanvas(s);
  EXPECT_TRUE(matchesGolden(img, "rotated_flipped_sprite"));

  // Independent of the golden picture: the centre of each quadrant of the content rectangle,
  // mapped through the node's transform, shows the quadrant's colour with x mirrored.
  const AffineTransform t = s->nodeToParentTransform();
  struct Probe {
    Vec2 local;
    Color4B expected;
  } probes[] = {
      {{8, 12}, {0, 255, 0, 255}},     // top-left of the content shows the picture's top-right
      {{24, 12}, {255, 0, 0, 255}},    // top-right shows top-left
      {{8, 4}, {255, 255, 255, 255}},  // bottom-left shows bottom-right
      {{24, 4}, {0, 0, 255, 255}},     // bottom-right shows bottom-left
  };
  for (const Probe& p : probes) {
    const Vec2 w = t.apply(p.local);
    EXPECT_TRUE(colorNear(pixelAtDesign(img, w.x, w.y), p.expected, 4)) << "at " << w.x << "," << w.y;
  }
  // Outside the rotated rectangle the clear colour stays.
  EXPECT_TRUE(colorNear(pixelAtDesign(img, 2, 2), {0, 0, 0, 255}));
  EXPECT_TRUE(colorNear(pixelAtDesign(img, 125, 125), {0, 0, 0, 255}));
}

TEST_F(RendererTest, OpacityColourAndBlendFunctions) {
  writeFixture(fixtureDir_, "white.png", makeImage(8, 8, [](int, int) { return Color4B{255, 255, 255, 255}; }));
  writeFixture(fixtureDir_, "halfred.png", makeImage(8, 8, [](int, int) { return Color4B{255, 0, 0, 128}; }));
  struct Case {
    const char* file;
    uint8_t opacity;
    Color3B color;
    BlendFunc blend;
    Color4F clear;
    Color4B expected;
  } cases[] = {
      // premultiplied source over opaque black
      {"white.png", 255, {255, 255, 255}, BlendFunc::premultiplied(), {0, 0, 0, 1}, {255, 255, 255, 255}},
      {"white.png", 128, {255, 255, 255}, BlendFunc::premultiplied(), {0, 0, 0, 1}, {128, 128, 128, 255}},
      {"white.png", 255, {0, 255, 0}, BlendFunc::premultiplied(), {0, 0, 0, 1}, {0, 255, 0, 255}},
      // a half-transparent picture is premultiplied on load: red 128 over black
      {"halfred.png", 255, {255, 255, 255}, BlendFunc::premultiplied(), {0, 0, 0, 1}, {128, 0, 0, 255}},
      // over a transparent target the alpha adds up as premultiplied content
      {"halfred.png", 255, {255, 255, 255}, BlendFunc::premultiplied(), {0, 0, 0, 0}, {128, 0, 0, 128}},
      // additive onto blue
      {"white.png", 255, {255, 0, 0}, BlendFunc{blend::ONE, blend::ONE}, {0, 0, 1, 1}, {255, 0, 255, 255}},
      // {zero, zero} wipes everything it covers
      {"white.png", 255, {255, 255, 255}, BlendFunc{blend::ZERO, blend::ZERO}, {1, 1, 0, 1}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Sprite* s = Sprite::create(c.file);
    s->setPosition(16, 16);
    s->setOpacity(c.opacity);
    s->setColor(c.color);
    s->setBlendFunc(c.blend);
    Image img = drawIntoCanvas(s, 32, 32, c.clear);
    // newImage() is straight alpha: compare in premultiplied terms for translucent results.
    Color4B px = pixelAtDesign(img, 16, 16);
    if (px.a != 255 && px.a != 0) {
      px.r = uint8_t((px.r * px.a + 127) / 255);
      px.g = uint8_t((px.g * px.a + 127) / 255);
      px.b = uint8_t((px.b * px.a + 127) / 255);
    }
    EXPECT_TRUE(colorNear(px, c.expected, 2)) << c.file << " opacity " << int(c.opacity);
  }
}

TEST_F(RendererTest, BlankPicturesAreSkippedOnlyWhereDrawingThemChangesNothing) {
  writeFixture(fixtureDir_, "blank.png", makeImage(8, 8, [](int, int) { return Color4B{255, 255, 255, 0}; }));
  // One visible pixel is enough to be drawn.
  writeFixture(fixtureDir_, "dot.png", makeImage(8, 8, [](int x, int y) {
                 return Color4B{255, 0, 0, uint8_t(x == 7 && y == 7 ? 255 : 0)};
               }));
  struct Case {
    const char* file;
    BlendFunc blend;
    size_t quads;
    Color4B expected;  // the centre over an opaque yellow target
  } cases[] = {
      {"blank.png", BlendFunc::premultiplied(), 0, {255, 255, 0, 255}},
      {"blank.png", BlendFunc::additive(), 0, {255, 255, 0, 255}},
      {"blank.png", BlendFunc{blend::ONE, blend::ONE_MINUS_SRC_COLOR}, 0, {255, 255, 0, 255}},
      // A zero destination factor clears what the picture covers, blank or not.
      {"blank.png", BlendFunc{blend::ONE, blend::ZERO}, 1, {0, 0, 0, 0}},
      {"blank.png", BlendFunc{blend::ZERO, blend::SRC_ALPHA}, 1, {0, 0, 0, 0}},
      {"dot.png", BlendFunc::premultiplied(), 1, {255, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    Sprite* s = Sprite::create(c.file);
    ASSERT_NE(s, nullptr) << c.file;
    EXPECT_EQ(s->getTexture()->isBlank(), std::string(c.file) == "blank.png");
    s->setPosition(16, 16);
    s->setBlendFunc(c.blend);
    renderer_->resetStats();
    const Image img = drawIntoCanvas(s, 32, 32, {1, 1, 0, 1});
    EXPECT_EQ(renderer_->stats().quads, c.quads) << c.file << " dst " << c.blend.dst;
    EXPECT_TRUE(colorNear(pixelAtDesign(img, 16, 16), c.expected, 0)) << c.file << " dst " << c.blend.dst;
  }
  // A render texture's picture changes on the GPU: it is never taken for blank.
  RenderTexture* rt = RenderTexture::create(8, 8);
  EXPECT_FALSE(rt->getSprite()->getTexture()->isBlank());
}

TEST_F(RendererTest, BatchesRunsOfSameTextureAndBlend) {
  writeFixture(fixtureDir_, "a.png", quadrantImage(8, 8));
  writeFixture(fixtureDir_, "b.png", quadrantImage(8, 8));
  Node* root = Node::create();
  for (int i = 0; i < 100; ++i) {
    Sprite* s = Sprite::create("a.png");
    s->setPosition(float(i), 10);
    s->setRotation(float(i * 7));
    root->addChild(s);
  }
  RenderTexture* rt = RenderTexture::create(128, 128);
  rt->begin();
  renderer_->resetStats();
  root->visit();
  rt->end();
  EXPECT_EQ(renderer_->stats().drawCalls, 1u);
  EXPECT_EQ(renderer_->stats().quads, 100u);

  // Alternating textures and a blend change break the runs.
  Node* mixed = Node::create();
  const char* files[] = {"a.png", "a.png", "b.png", "b.png", "a.png"};
  for (const char* f : files) mixed->addChild(Sprite::create(f));
  Sprite* additive = Sprite::create("a.png");
  additive->setBlendFunc(BlendFunc::additive());
  mixed->addChild(additive);
  rt->begin();
  renderer_->resetStats();
  mixed->visit();
  rt->end();
  EXPECT_EQ(renderer_->stats().drawCalls, 4u);  // aa | bb | a | a(additive)

  // Unbatched mode: one draw call per quad, same picture.
  rt->beginWithClear(0, 0, 0, 1);
  root->visit();
  rt->end();
  const Image batched = rt->newImage();
  renderer_->setBatching(false);
  rt->beginWithClear(0, 0, 0, 1);
  renderer_->resetStats();
  root->visit();
  rt->end();
  EXPECT_EQ(renderer_->stats().drawCalls, 100u);
  const ImageDiff d = compareImages(batched, rt->newImage());
  EXPECT_EQ(d.maxDiff, 0);
}

// A quad is added to the open batch only when everything its batch is drawn with matches:
// texture, blend function, colour mask, and for an opaque picture whether it is at full alpha
// (drawn unblended) or not; switching unblended drawing off sends the open batch first. Each
// run of quads is drawn batched and one quad per draw, to the same pixels.
TEST_F(RendererTest, EveryStateChangeBetweenQuadsStartsANewBatch) {
  writeFixture(fixtureDir_, "solid.png", makeImage(8, 8, [](int x, int y) {
                 return Color4B{uint8_t(40 + x * 20), uint8_t(200 - y * 20), 90, 255};
               }));
  writeFixture(fixtureDir_, "other.png", makeImage(8, 8, [](int x, int y) {
                 return Color4B{uint8_t(220 - x * 10), 60, uint8_t(y * 30), 255};
               }));
  Texture2D* solid = Sprite::create("solid.png")->getTexture();
  Texture2D* other = Sprite::create("other.png")->getTexture();
  ASSERT_TRUE(solid->isOpaque());
  ASSERT_TRUE(other->isOpaque());
  const BlendFunc normal = BlendFunc::premultiplied();
  const BlendFunc additive = BlendFunc::additive();
  const ColorMask full{}, alphaOnly = ColorMask::alphaOnly();
  struct Step {
    Texture2D* texture;
    BlendFunc blend;
    ColorMask mask;
    uint8_t alpha;
    bool unblendedOpaque = true;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    uint64_t drawCalls, unblended;
  } cases[] = {
      {"same state throughout",
       {{solid, normal, full, 255}, {solid, normal, full, 255}, {solid, normal, full, 255}},
       1,
       3},
      {"texture", {{solid, normal, full, 255}, {other, normal, full, 255}, {other, normal, full, 255}}, 2, 3},
      {"blend function", {{solid, normal, full, 255}, {solid, additive, full, 255}, {solid, normal, full, 255}}, 3, 2},
      {"colour mask", {{solid, normal, full, 255}, {solid, normal, alphaOnly, 255}, {solid, normal, full, 255}}, 3, 3},
      {"opacity", {{solid, normal, full, 255}, {solid, normal, full, 128}, {solid, normal, full, 255}}, 3, 2},
      {"translucent run", {{solid, normal, full, 128}, {solid, normal, full, 90}, {solid, normal, full, 255}}, 2, 1},
      {"no texture, then a picture", {{nullptr, normal, full, 255}, {solid, normal, full, 255}}, 2, 2},
      {"unblended drawing switched off",
       {{solid, normal, full, 255}, {solid, normal, full, 255, false}, {solid, normal, full, 255, false}},
       2,
       1},
  };
  // Overlapping quads over a translucent clear, so that blending and the mask show.
  auto quadAt = [](int i, uint8_t a) {
    const float x0 = 4 + float(i) * 10, x1 = x0 + 24, y0 = 4, y1 = 28;
    const Color4B c{a, a, a, a};
    return Quad{Vertex{x0, y1, 0, 0, c}, Vertex{x0, y0, 0, 1, c}, Vertex{x1, y1, 1, 0, c}, Vertex{x1, y0, 1, 1, c}};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image out[2];
    for (int batched = 1; batched >= 0; --batched) {
      renderer_->setBatching(batched == 1);
      RenderTexture* rt = RenderTexture::create(64, 32);
      rt->beginWithClear(0.2f, 0.5f, 0.7f, 0.6f);
      renderer_->resetStats();
      for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        renderer_->setUnblendedOpaque(s.unblendedOpaque);
        renderer_->setColorMask(s.mask);
        renderer_->drawQuad(s.texture, s.blend, quadAt(int(i), s.alpha));
      }
      renderer_->flush();
      const GLES2Renderer::Stats stats = renderer_->stats();
      renderer_->setColorMask(full);
      renderer_->setUnblendedOpaque(true);
      rt->end();
      out[batched] = rt->newImage();
      EXPECT_EQ(stats.quads, c.steps.size());
      EXPECT_EQ(stats.unblendedQuads, c.unblended);
      EXPECT_EQ(stats.drawCalls, batched ? c.drawCalls : c.steps.size());
    }
    renderer_->setBatching(true);
    const ImageDiff d = compareImages(out[1], out[0]);
    EXPECT_EQ(d.maxDiff, 0) << "mean " << d.meanDiff;
  }
}

// Sprites write their quads straight into the open batch: those quads count in the figures at
// once (before the batch goes out, and not after a reset), a full batch goes out and the next
// one takes the rest, and a colour mask set between two sprites still starts a new batch. The
// pixels are those of one draw call per sprite.
TEST_F(RendererTest, QuadsWrittenInPlaceCountAndBatchLikeTheRest) {
  RefPtr<Texture2D> dot = Texture2D::createWithImage(makeImage(8, 8, [](int x, int y) {
    const uint8_t a = uint8_t(x * 30 + y * 5);
    return Color4B{a, uint8_t(a / 2), uint8_t(a / 3), a};
  }));
  RefPtr<Texture2D> solid = Texture2D::createWithImage(makeImage(8, 8, [](int x, int y) {
    return Color4B{uint8_t(x * 30), uint8_t(y * 30), 90, 255};
  }));
  ASSERT_TRUE(solid->isOpaque());
  // More sprites of one picture than one batch holds (16,384 quads), then a run of an opaque
  // picture, which goes out unblended.
  constexpr std::size_t kDots = 16384 + 20, kSolids = 16, kMany = kDots + kSolids;
  RefPtr<Node> root = Node::create();
  for (std::size_t i = 0; i < kMany; ++i) {
    Sprite* s = Sprite::createWithTexture(i < kDots ? dot.get() : solid.get());
    s->setPosition(float(i % 61), float(i / 61 % 61));
    s->setRotation(float(i % 90));
    root->addChild(s);
  }
  struct Case {
    const char* name;
    bool batched;
    uint64_t drawCallsBeforeFlush, drawCalls;
  } cases[] = {{"batched", true, 2, 3}, {"one draw per sprite", false, kMany, kMany}};
  Image out[2];
  for (int k = 0; k < 2; ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    renderer_->setBatching(c.batched);
    RenderTexture* rt = RenderTexture::create(64, 64);
    rt->beginWithClear(0.1f, 0.2f, 0.3f, 1);
    renderer_->resetStats();
    root->visit(renderer_.get(), AffineTransform::identity(), 255);
    EXPECT_EQ(renderer_->stats().quads, kMany);
    EXPECT_EQ(renderer_->stats().unblendedQuads, kSolids);
    EXPECT_EQ(renderer_->stats().drawCalls, c.drawCallsBeforeFlush);
    rt->end();
    EXPECT_EQ(renderer_->stats().quads, kMany);
    EXPECT_EQ(renderer_->stats().drawCalls, c.drawCalls);
    out[k] = rt->newImage();
  }
  renderer_->setBatching(true);
  EXPECT_EQ(compareImages(out[0], out[1]).maxDiff, 0);

  // A reset between sprites forgets the quads written so far, not those that follow.
  RefPtr<Sprite> a = Sprite::createWithTexture(dot.get()), b = Sprite::createWithTexture(dot.get());
  RenderTexture* rt = RenderTexture::create(16, 16);
  rt->begin();
  a->visit(renderer_.get(), AffineTransform::identity(), 255);
  a->visit(renderer_.get(), AffineTransform::identity(), 255);
  renderer_->resetStats();
  b->visit(renderer_.get(), AffineTransform::identity(), 255);
  EXPECT_EQ(renderer_->stats().quads, 1u);
  // The mask changes between two sprites of one picture: two batches, the second alpha only.
  renderer_->setColorMask(ColorMask::alphaOnly());
  b->visit(renderer_.get(), AffineTransform::identity(), 255);
  renderer_->setColorMask(ColorMask{});
  b->visit(renderer_.get(), AffineTransform::identity(), 255);
  rt->end();
  EXPECT_EQ(renderer_->stats().quads, 3u);
  EXPECT_EQ(renderer_->stats().drawCalls, 3u);
}

// A picture counts as opaque only when every pixel's alpha is 255, checked again whenever its
// pixels change; a render target never does.
TEST_F(RendererTest, OpaqueFlagFollowsEveryPixelsAlpha) {
  struct Case {
    int w, h, x, y;  // (x, y): the one pixel given alpha 254, or -1
    bool opaque;
  } cases[] = {{1, 1, -1, -1, true}, {3, 3, -1, -1, true}, {3, 3, 2, 2, false},
               {4, 2, 0, 0, false},  {5, 1, 3, 0, false},  {64, 64, 63, 63, false}};
  for (const Case& c : cases) {
    Image img = makeImage(c.w, c.h, [&](int x, int y) {
      return Color4B{uint8_t(x * 40), 7, uint8_t(y * 30), uint8_t(x == c.x && y == c.y ? 254 : 255)};
    });
    RefPtr<Texture2D> t = Texture2D::createWithImage(img);
    EXPECT_EQ(t->isOpaque(), c.opaque) << c.w << "x" << c.h << " pixel " << c.x << "," << c.y;
    img.rgba[3] = 0;
    t->setImage(img);
    EXPECT_FALSE(t->isOpaque()) << "after new pixels";
  }
  RenderTexture* rt = RenderTexture::create(4, 4);
  rt->beginWithClear(1, 1, 1, 1);
  rt->end();
  EXPECT_FALSE(rt->getSprite()->getTexture()->isOpaque());
}

// Opaque pictures at full alpha go out without blending, to the very same pixels as blended:
// over noise, rotated and scaled (filtered edges), tinted, through each blend function that
// keeps the source and the alpha-only mask; quads at less than full alpha, other blend functions
// and pictures with a translucent pixel stay blended.
TEST_F(RendererTest, OpaquePicturesDrawUnblendedToTheSamePixels) {
  writeFixture(fixtureDir_, "noise.png", makeImage(16, 16, [](int x, int y) {
                 return Color4B{uint8_t(x * 37 + y * 11), uint8_t(x * y * 5), uint8_t(200 - y * 9), uint8_t(x * 15)};
               }));
  writeFixture(fixtureDir_, "solid.png", makeImage(24, 20, [](int x, int y) {
                 return Color4B{uint8_t(x * 10), uint8_t(y * 12), uint8_t((x ^ y) * 9), 255};
               }));
  writeFixture(fixtureDir_, "almost.png", makeImage(24, 20, [](int x, int y) {
                 return Color4B{uint8_t(x * 10), uint8_t(y * 12), 90, uint8_t(x == 5 && y == 5 ? 254 : 255)};
               }));
  auto scene = [&]() {
    Node* root = Node::create();
    Sprite* bg = Sprite::create("noise.png");
    bg->setPosition(32, 32);
    bg->setScale(4);
    root->addChild(bg);
    struct Place {
      const char* file;
      float x, y, rotation, scale;
      uint8_t opacity;
      Color3B color;
      BlendFunc blend;
      bool unblended;
    } places[] = {
        {"solid.png", 20, 20, 0, 1, 255, {255, 255, 255}, BlendFunc::premultiplied(), true},
        {"solid.png", 40, 30, 33, 1.3f, 255, {255, 255, 255}, BlendFunc::premultiplied(), true},
        {"solid.png",
         30,
         45,
         -12,
         0.7f,
         255,
         {200, 90, 255},
         BlendFunc{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA},
         true},
        {"solid.png", 44, 12, 0, 1, 254, {255, 255, 255}, BlendFunc::premultiplied(), false},
        {"solid.png", 12, 48, 5, 1, 255, {255, 255, 255}, BlendFunc::additive(), false},
        {"almost.png", 50, 50, 0, 1, 255, {255, 255, 255}, BlendFunc::premultiplied(), false},
    };
    int unblended = 0;
    for (const Place& p : places) {
      Sprite* s = Sprite::create(p.file);
      s->setPosition(p.x, p.y);
      s->setRotation(p.rotation);
      s->setScale(p.scale);
      s->setOpacity(p.opacity);
      s->setColor(p.color);
      s->setBlendFunc(p.blend);
      root->addChild(s);
      unblended += p.unblended;
    }
    return std::make_pair(RefPtr<Node>(root), unblended);
  };
  for (bool alphaOnly : {false, true}) {
    SCOPED_TRACE(alphaOnly ? "alpha-only mask" : "full mask");
    auto [root, unblended] = scene();
    Image out[2];
    for (int on = 0; on < 2; ++on) {
      renderer_->setUnblendedOpaque(on == 1);
      RenderTexture* rt = RenderTexture::create(64, 64);
      rt->beginWithClear(0.2f, 0.5f, 0.7f, 0.6f);
      if (alphaOnly) renderer_->setColorMask(ColorMask::alphaOnly());
      renderer_->resetStats();
      root->visit();
      renderer_->flush();
      const uint64_t count = renderer_->stats().unblendedQuads;
      renderer_->setColorMask(ColorMask{});
      rt->end();
      EXPECT_EQ(count, on == 1 ? uint64_t(unblended) : 0u);
      out[on] = rt->newImage();
    }
    renderer_->setUnblendedOpaque(true);
    const ImageDiff d = compareImages(out[0], out[1]);
    EXPECT_EQ(d.maxDiff, 0) << "mean " << d.meanDiff;
  }
}

TEST_F(RendererTest, ZOrderVisibilityAndUntexturedLayers) {
  Node* root = Node::create();
  LayerColor* red = LayerColor::create(Color4B{255, 0, 0, 255}, 20, 20);
  LayerColor* green = LayerColor::create(Color4B{0, 255, 0, 255}, 20, 20);
  LayerColor* blue = LayerColor::create(Color4B{0, 0, 255, 255}, 20, 20);
  LayerColor* hidden = LayerColor::create(Color4B{255, 255, 255, 255}, 20, 20);
  red->setPosition(0, 0);
  green->setPosition(10, 10);
  blue->setPosition(5, 5);
  hidden->setPosition(0, 0);
  hidden->setVisible(false);
  root->addChild(green, 2);
  root->addChild(red, 1);
  root->addChild(blue, 1);  // same z as red, added later: above red
  root->addChild(hidden, 5);
  const Image img = drawIntoCanvas(root, 32, 32);
  EXPECT_TRUE(colorNear(pixelAtDesign(img, 2, 2), {255, 0, 0, 255}));    // red only
  EXPECT_TRUE(colorNear(pixelAtDesign(img, 7, 7), {0, 0, 255, 255}));    // blue over red
  EXPECT_TRUE(colorNear(pixelAtDesign(img, 15, 15), {0, 255, 0, 255}));  // green on top
  EXPECT_TRUE(colorNear(pixelAtDesign(img, 30, 30), {0, 0, 0, 255}));
  // A translucent layer over the others.
  LayerColor* veil = LayerColor::create(Color4B{255, 255, 255, 128}, 32, 32);
  root->addChild(veil, 10);
  const Image veiled = drawIntoCanvas(root, 32, 32);
  EXPECT_TRUE(colorNear(pixelAtDesign(veiled, 2, 2), {255, 128, 128, 255}));
}

TEST_F(RendererTest, SurfaceShowsDesignAreaExactFitAndReadsTopDown) {
  // A half-size surface: the 768x1024 design area is squeezed onto 384x512 pixels.
  std::string error;
  auto small = desktop::createHeadlessContext(384, 512, &error);
  ASSERT_NE(small, nullptr) << error;
  GLES2Renderer r(small.get());
  Director::getInstance()->setRenderer(&r);
  Scene* scene = Scene::create();
  LayerColor* top = LayerColor::create(Color4B{255, 0, 0, 255}, 768, 100);
  top->setPosition(0, 924);  // top band of the design area
  LayerColor* left = LayerColor::create(Color4B{0, 0, 255, 255}, 100, 1024);
  scene->addChild(top);
  scene->addChild(left);
  harness_->run(scene);
  Image shot;
  ASSERT_TRUE(small->readPixels(shot));
  ASSERT_EQ(shot.width, 384);
  ASSERT_EQ(shot.height, 512);
  EXPECT_TRUE(colorNear(pixel(shot, 300, 10), {255, 0, 0, 255}));  // first rows are the top
  EXPECT_TRUE(colorNear(pixel(shot, 300, 60), {0, 0, 0, 255}));    // 100 design units = 50 px
  EXPECT_TRUE(colorNear(pixel(shot, 20, 300), {0, 0, 255, 255}));
  EXPECT_TRUE(colorNear(pixel(shot, 60, 300), {0, 0, 0, 255}));
  Director::getInstance()->setRenderer(renderer_.get());
  harness_.reset();  // free the scene's textures while `r` and its context are alive
  sharedContext(nullptr)->makeCurrent();
}

TEST_F(RendererTest, SurfaceFollowsADesignSizeSetAfterAttaching) {
  // The renderer is attached first; the design area then shrinks to 384x512 on the 768x1024
  // surface, so a 192-unit band covers half the surface width.
  Director::getInstance()->getOpenGLView()->setDesignResolutionSize(384, 512, ResolutionPolicy::EXACT_FIT);
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(Color4B{0, 255, 0, 255}, 192, 512));
  harness_->run(scene);
  Image shot;
  ASSERT_TRUE(renderer_->context()->readPixels(shot));
  EXPECT_TRUE(colorNear(pixel(shot, 370, 500), {0, 255, 0, 255}));
  EXPECT_TRUE(colorNear(pixel(shot, 398, 500), {0, 0, 0, 255}));
  // Back to the full design size: the same band is a quarter of the width and half the height
  // (the bottom half: design y grows upwards, rows are read top first).
  Director::getInstance()->getOpenGLView()->setDesignResolutionSize(768, 1024, ResolutionPolicy::EXACT_FIT);
  harness_->frames(1);
  ASSERT_TRUE(renderer_->context()->readPixels(shot));
  EXPECT_TRUE(colorNear(pixel(shot, 180, 700), {0, 255, 0, 255}));
  EXPECT_TRUE(colorNear(pixel(shot, 370, 700), {0, 0, 0, 255}));
  EXPECT_TRUE(colorNear(pixel(shot, 180, 300), {0, 0, 0, 255}));
}

TEST_F(RendererTest, SurfaceRecreationRestoresStateTexturesAndRenderTextures) {
  std::string error;
  auto ctx = desktop::createHeadlessContext(128, 128, &error);
  ASSERT_NE(ctx, nullptr) << error;
  GLES2Renderer r(ctx.get());
  Director::getInstance()->setRenderer(&r);
  Director::getInstance()->getOpenGLView()->setDesignResolutionSize(128, 128, ResolutionPolicy::EXACT_FIT);
  writeFixture(fixtureDir_, "quad.png", quadrantImage(32, 32));
  Scene* scene = Scene::create();
  Sprite* s = Sprite::create("quad.png");
  s->setPosition(40, 40);
  s->setRotation(45);
  scene->addChild(s);
  // A render texture with content drawn once, shown half transparent.
  RenderTexture* rt = RenderTexture::create(40, 40);
  rt->beginWithClear(0, 1, 0, 1);
  rt->end();
  rt->setPosition(100, 100);
  rt->getSprite()->setOpacity(200);
  scene->addChild(rt);
  harness_->run(scene);
  Image before;
  ASSERT_TRUE(ctx->readPixels(before));
  const uint64_t oldGeneration = ctx->generation();
  // Once uploaded, neither keeps a CPU copy: the picture can be decoded again, the render
  // texture's lives in its GL object.
  EXPECT_FALSE(s->getTexture()->hasPixels());
  EXPECT_FALSE(rt->getSprite()->getTexture()->hasPixels());
  const size_t restoresBefore = TextureCache::instance().decodeStats().restores;

  ASSERT_TRUE(ctx->recreateSurface());
  EXPECT_NE(ctx->generation(), oldGeneration);
  // Game code had left the write mask half-set before the loss; a new context starts clean.
  harness_->frames(1);
  Image after;
  ASSERT_TRUE(ctx->readPixels(after));
  const ImageDiff d = compareImages(before, after);
  EXPECT_EQ(d.maxDiff, 0) << "mean " << d.meanDiff;
  // The picture was decoded again (once) for the new context, and both copies went again.
  EXPECT_EQ(TextureCache::instance().decodeStats().restores, restoresBefore + 1);
  EXPECT_FALSE(s->getTexture()->hasPixels());
  EXPECT_FALSE(rt->getSprite()->getTexture()->hasPixels());
  EXPECT_TRUE(colorNear(pixel(before, 100, 27), {0, 200, 0, 255}));

  Director::getInstance()->setRenderer(renderer_.get());
  harness_.reset();
  sharedContext(nullptr)->makeCurrent();
}

}  // namespace
}  // namespace vexel::test
