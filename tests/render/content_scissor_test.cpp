// The renderer's content scissor: batches of a picture whose pixels outside a content rectangle
// are transparent are drawn inside the box of what they can show, to the very same pixels as
// without it, in render targets and on the surface, and across a surface loss.

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/desktop/desktop.h"
#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "engine/render/render_texture.h"
#include "engine/scene/sprite.h"
#include "engine/texture/texture.h"
#include "tests/render/render_fixture.h"

namespace vexel::test {
namespace {

class ContentScissorTest : public GLTest {};

// A premultiplied picture: noise inside `content`, (0, 0, 0, 0) outside it.
RefPtr<Texture2D> contentPicture(int w, int h, PixelRect content, int seed) {
  Image img = makeImage(w, h, [&](int x, int y) {
    const bool in = x >= content.x && x < content.x + content.width && y >= content.y && y < content.y + content.height;
    if (!in) return Color4B{0, 0, 0, 0};
    const uint8_t a = uint8_t(40 + (x * 53 + y * 29 + seed * 7) % 216);
    auto c = [&](int v) { return uint8_t(v % (a + 1)); };
    return Color4B{c(x * 31 + seed), c(y * 17 + x * 3), c((x ^ y) * 13 + seed * 5), a};
  });
  img.content = content;
  return Texture2D::createWithImage(std::move(img));
}

RefPtr<Texture2D> noisePicture(int w, int h) {
  return Texture2D::createWithImage(makeImage(w, h, [](int x, int y) {
    return Color4B{uint8_t(x * 37 + y * 11), uint8_t(x * y * 5), uint8_t(200 - y * 9), 255};
  }));
}

// The window-pixel box GL has, read from GL itself (the renderer never asks it).
GLES2Renderer::PixelBox glScissorState() {
  if (!glIsEnabled(GL_SCISSOR_TEST)) return {};
  GLint b[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_SCISSOR_BOX, b);
  return {b[0], b[1], b[2], b[3]};
}

struct Place {
  const char* name;
  std::function<void(Node* root, Texture2D* pic, Texture2D* edge)> add;
};

Sprite* addSprite(Node* root, Texture2D* t, float x, float y, float rotation = 0, float scale = 1) {
  Sprite* s = Sprite::createWithTexture(t);
  s->setPosition(x, y);
  s->setRotation(rotation);
  s->setScale(scale);
  root->addChild(s);
  return s;
}

const std::vector<Place>& places() {
  static const std::vector<Place> list = {
      {"plain", [](Node* r, Texture2D* p, Texture2D*) { addSprite(r, p, 40, 40); }},
      {"scaled at fractions", [](Node* r, Texture2D* p, Texture2D*) { addSprite(r, p, 30.3f, 41.7f, 0, 2.7f); }},
      {"minified", [](Node* r, Texture2D* p, Texture2D*) { addSprite(r, p, 20.6f, 60.2f, 0, 0.35f); }},
      {"rotated", [](Node* r, Texture2D* p, Texture2D*) { addSprite(r, p, 48.5f, 45.25f, 33, 1.5f); }},
      {"flipped and rotated",
       [](Node* r, Texture2D* p, Texture2D*) {
         Sprite* s = addSprite(r, p, 50, 50, -70, 1.8f);
         s->setFlipX(true);
         s->setFlipY(true);
       }},
      {"non-uniform scale",
       [](Node* r, Texture2D* p, Texture2D*) {
         Sprite* s = addSprite(r, p, 47.1f, 52.9f, 12);
         s->setScaleX(3.1f);
         s->setScaleY(-0.8f);
       }},
      {"sub-rectangle",
       [](Node* r, Texture2D* p, Texture2D*) {
         Sprite* s = Sprite::createWithTexture(p, Rect(7, 3, 15, 11));
         s->setPosition(44.4f, 38.8f);
         s->setScale(3);
         s->setRotation(8);
         r->addChild(s);
       }},
      {"content on the picture's edges", [](Node* r, Texture2D*, Texture2D* e) { addSprite(r, e, 52, 47, 21, 4.2f); }},
      {"tinted, translucent, additive",
       [](Node* r, Texture2D* p, Texture2D* e) {
         Sprite* a = addSprite(r, p, 35, 55, 5, 2.2f);
         a->setOpacity(140);
         a->setColor(Color3B{255, 120, 60});
         Sprite* b = addSprite(r, e, 60, 35, -15, 2.5f);
         b->setBlendFunc(BlendFunc::additive());
         Sprite* c = addSprite(r, p, 45, 45, 40, 1.7f);
         c->setBlendFunc(BlendFunc{blend::ONE, blend::ONE_MINUS_SRC_COLOR});
       }},
      {"a batch of many",
       [](Node* r, Texture2D* p, Texture2D*) {
         // One batch, its box the union of the quads' (within the target, so it cuts).
         for (int i = 0; i < 300; ++i)
           addSprite(r, p, 20 + float((i * 37) % 47) + 0.125f * float(i % 5), 25 + float((i * 61) % 41) - 0.3f,
                     float(i * 13 % 360), 0.3f + float(i % 7) * 0.15f);
       }},
  };
  return list;
}

// The scene of `place` over a noise background (the target is not uniform, so a pixel drawn
// differently shows).
RefPtr<Node> buildScene(const Place& place, Texture2D* pic, Texture2D* edge, Texture2D* noise, float w, float h) {
  RefPtr<Node> root(Node::create());
  Sprite* bg = Sprite::createWithTexture(noise);
  bg->setPosition(w / 2, h / 2);
  bg->setScaleX(w / float(noise->getPixelsWide()));
  bg->setScaleY(h / float(noise->getPixelsHigh()));
  root->addChild(bg);
  place.add(root.get(), pic, edge);
  return root;
}

TEST_F(ContentScissorTest, RenderTargetPixelsAreTheSameWithAndWithoutTheBox) {
  RefPtr<Texture2D> pic = contentPicture(24, 20, PixelRect{5, 3, 13, 12}, 1);
  RefPtr<Texture2D> edge = contentPicture(12, 16, PixelRect{0, 5, 9, 11}, 2);  // left and bottom edges
  RefPtr<Texture2D> noise = noisePicture(16, 16);
  for (const Place& place : places()) {
    SCOPED_TRACE(place.name);
    RefPtr<Node> root = buildScene(place, pic.get(), edge.get(), noise.get(), 96, 96);
    Image out[2];
    uint64_t scissored[2] = {0, 0};
    for (int on = 0; on < 2; ++on) {
      renderer_->setContentScissor(on == 1);
      RenderTexture* rt = RenderTexture::create(96, 96);
      rt->beginWithClear(0.1f, 0.3f, 0.6f, 0.8f);
      renderer_->resetStats();
      root->visit();
      renderer_->flush();
      scissored[on] = renderer_->stats().scissoredBatches;
      EXPECT_EQ(renderer_->scissorBox(), glScissorState());
      rt->end();
      out[on] = rt->newImage();
    }
    renderer_->setContentScissor(true);
    EXPECT_EQ(scissored[0], 0u);
    EXPECT_GT(scissored[1], 0u);
    const ImageDiff d = compareImages(out[0], out[1]);
    EXPECT_TRUE(d.sizeMatches);
    EXPECT_EQ(d.maxDiff, 0) << "mean " << d.meanDiff;
  }
}

// Quads handed over directly: a trapezoid (not a parallelogram: each triangle has its own map)
// and texture coordinates running backwards across part of the picture.
TEST_F(ContentScissorTest, QuadsThatAreNotParallelogramsKeepTheirPixels) {
  RefPtr<Texture2D> pic = contentPicture(32, 32, PixelRect{9, 4, 10, 20}, 3);
  RefPtr<Texture2D> noise = noisePicture(16, 16);
  auto vtx = [](float x, float y, float u, float v) {
    Vertex p;
    p.x = x, p.y = y, p.u = u, p.v = v;
    p.color = Color4B{255, 255, 255, 255};
    return p;
  };
  const Quad quads[] = {
      {vtx(10, 80, 0, 0), vtx(2, 10, 0, 1), vtx(60, 88, 1, 0), vtx(90, 5, 1, 1)},
      {vtx(30.5f, 70, 0.9f, 0.1f), vtx(20, 30, 0.9f, 0.8f), vtx(70, 66, 0.2f, 0.1f), vtx(75.5f, 20.25f, 0.2f, 0.8f)},
  };
  Image out[2];
  for (int on = 0; on < 2; ++on) {
    renderer_->setContentScissor(on == 1);
    RenderTexture* rt = RenderTexture::create(96, 96);
    rt->beginWithClear(0, 0, 0, 1);
    Sprite* bg = Sprite::createWithTexture(noise.get());
    bg->setPosition(48, 48);
    bg->setScale(6);
    bg->visit();
    renderer_->resetStats();
    renderer_->drawQuads(pic.get(), BlendFunc::premultiplied(), quads, 2);
    renderer_->flush();
    EXPECT_EQ(renderer_->stats().scissoredBatches, on == 1 ? 1u : 0u);
    rt->end();
    out[on] = rt->newImage();
  }
  renderer_->setContentScissor(true);
  const ImageDiff d = compareImages(out[0], out[1]);
  EXPECT_EQ(d.maxDiff, 0) << "mean " << d.meanDiff;
}

// The box for a known case, which blend functions get one, and a batch that shows none of its
// picture's content is not drawn.
TEST_F(ContentScissorTest, BoxCoversTheContentAndOnlyBlendsThatKeepTheDestination) {
  // 16x16, content 8x8 at (4, 4): at (18, 18) unscaled the quad spans 10..26 in both axes and
  // the content 14..22; half a texel and a pixel further out: 12..24.
  RefPtr<Texture2D> pic = contentPicture(16, 16, PixelRect{4, 4, 8, 8}, 4);
  struct Case {
    BlendFunc blend;
    bool scissored;
  } cases[] = {
      {BlendFunc::premultiplied(), true},
      {BlendFunc::additive(), true},
      {BlendFunc{blend::ONE, blend::ONE_MINUS_SRC_COLOR}, true},
      {BlendFunc{blend::DST_COLOR, blend::ONE_MINUS_SRC_ALPHA}, true},
      {BlendFunc{blend::ONE, blend::ZERO}, false},
      {BlendFunc{blend::ZERO, blend::SRC_ALPHA}, false},
      {BlendFunc{blend::ONE, blend::ONE_MINUS_DST_ALPHA}, false},
      {BlendFunc{blend::SRC_ALPHA, blend::SRC_COLOR}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blend " << c.blend.src << ", " << c.blend.dst);
    RenderTexture* rt = RenderTexture::create(64, 48);
    rt->beginWithClear(0, 0, 0, 0);
    renderer_->resetStats();
    Sprite* s = Sprite::createWithTexture(pic.get());
    s->setPosition(18, 18);
    s->setBlendFunc(c.blend);
    s->visit();
    renderer_->flush();
    EXPECT_EQ(renderer_->stats().drawCalls, 1u);
    EXPECT_EQ(renderer_->stats().scissoredBatches, c.scissored ? 1u : 0u);
    const GLES2Renderer::PixelBox expected =
        c.scissored ? GLES2Renderer::PixelBox{12, 12, 12, 12} : GLES2Renderer::PixelBox{};
    EXPECT_EQ(renderer_->scissorBox(), expected);
    EXPECT_EQ(glScissorState(), expected);
    rt->end();
  }

  // Clipped to the viewport: the quad hangs over the target's bottom-left corner (content
  // -6..2 by -3..5, then -8..4 by -5..7).
  RenderTexture* rt = RenderTexture::create(64, 48);
  rt->beginWithClear(0, 0, 0, 0);
  Sprite* s = Sprite::createWithTexture(pic.get());
  s->setPosition(-2, 1);
  s->visit();
  renderer_->flush();
  EXPECT_EQ(renderer_->scissorBox(), (GLES2Renderer::PixelBox{0, 0, 4, 7}));
  // A sub-rectangle of the transparent margin shows nothing: no draw call at all.
  renderer_->resetStats();
  Sprite* margin = Sprite::createWithTexture(pic.get(), Rect(0, 0, 16, 3));
  margin->setPosition(30, 30);
  margin->setScale(2);
  margin->visit();
  renderer_->flush();
  EXPECT_EQ(renderer_->stats().drawCalls, 0u);
  EXPECT_EQ(renderer_->stats().emptyBatches, 1u);
  // A picture without a content rectangle leaves the scissor off.
  RefPtr<Texture2D> noise = noisePicture(8, 8);
  Sprite* plain = Sprite::createWithTexture(noise.get());
  plain->setPosition(20, 20);
  plain->setOpacity(100);
  plain->visit();
  renderer_->flush();
  EXPECT_EQ(renderer_->scissorBox(), GLES2Renderer::PixelBox{});
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  rt->end();
}

// On the surface: the design area maps onto pixels of another size (and GL's window y grows
// upwards, like design y); the frame's clear is never cut by a batch's box, and after a surface
// loss the new context starts with the scissor off and the box is set again.
TEST_F(ContentScissorTest, SurfaceMapsTheBoxAndSurvivesASurfaceLoss) {
  std::string error;
  auto ctx = desktop::createHeadlessContext(96, 160, &error);
  ASSERT_NE(ctx, nullptr) << error;
  GLES2Renderer r(ctx.get());
  Director::getInstance()->setRenderer(&r);
  Director::getInstance()->getOpenGLView()->setDesignResolutionSize(128, 128, ResolutionPolicy::EXACT_FIT);
  RefPtr<Texture2D> pic = contentPicture(24, 20, PixelRect{5, 3, 13, 12}, 5);
  RefPtr<Texture2D> edge = contentPicture(12, 16, PixelRect{0, 5, 9, 11}, 6);
  RefPtr<Texture2D> noise = noisePicture(16, 16);

  // Known box: 16x16 content (4, 4, 8, 8) at (18, 18) spans design 14..22 (13.5..22.5 with the
  // footprint); x at 0.75 px per unit 10.125..16.875 -> 9..18, y at 1.25: 16.875..28.125 -> 15..30.
  RefPtr<Texture2D> small = contentPicture(16, 16, PixelRect{4, 4, 8, 8}, 7);
  {
    Scene* scene = Scene::create();
    addSprite(scene, small.get(), 18, 18);
    harness_->run(scene);
    EXPECT_EQ(r.scissorBox(), (GLES2Renderer::PixelBox{9, 15, 9, 15}));
    EXPECT_EQ(glScissorState(), r.scissorBox());
  }

  auto frame = [&](const Place& place, bool on) {
    r.setContentScissor(on);
    Scene* scene = Scene::create();
    scene->addChild(buildScene(place, pic.get(), edge.get(), noise.get(), 128, 128).get());
    harness_->run(scene);
    EXPECT_EQ(r.scissorBox(), glScissorState());
    Image shot;
    EXPECT_TRUE(ctx->readPixels(shot));
    return shot;
  };
  for (int loss = 0; loss < 2; ++loss) {
    if (loss == 1) {
      ASSERT_TRUE(ctx->recreateSurface());
      EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    }
    for (const Place& place : places()) {
      SCOPED_TRACE(testing::Message() << place.name << (loss ? " after a surface loss" : ""));
      r.resetStats();
      const Image on = frame(place, true);
      EXPECT_GT(r.stats().scissoredBatches, 0u);
      const Image off = frame(place, false);
      const ImageDiff d = compareImages(on, off);
      EXPECT_EQ(d.maxDiff, 0) << "mean " << d.meanDiff;
    }
  }
  // A frame of the clear colour alone after a scissored one: cleared everywhere.
  r.setContentScissor(true);
  r.setClearColor(Color4F{0, 1, 0, 1});
  {
    Scene* scene = Scene::create();
    addSprite(scene, small.get(), 18, 18);
    harness_->run(scene);
  }
  harness_->run(Scene::create());
  Image shot;
  ASSERT_TRUE(ctx->readPixels(shot));
  for (int y = 0; y < shot.height; y += 7)
    for (int x = 0; x < shot.width; x += 5) ASSERT_TRUE(colorNear(pixel(shot, x, y), {0, 255, 0, 255}, 0));

  Director::getInstance()->setRenderer(renderer_.get());
  harness_.reset();  // free the scene's textures while `r` and its context are alive
  for (RefPtr<Texture2D>* t : {&pic, &edge, &noise, &small}) *t = RefPtr<Texture2D>();
  sharedContext(nullptr)->makeCurrent();
}

// A picture opaque but for a rectangle (a ring round a translucent hole) is drawn blended only
// inside the box of that rectangle and unblended around it: the same pixels as drawn blended
// whole, over noise, scaled, rotated, flipped, as a sub-rectangle, into a target and tinted.
TEST_F(ContentScissorTest, PicturesOpaqueButForARectangleAreBlendedOnlyThere) {
  // The translucent rectangle found at upload, for pictures of each kind.
  struct Scan {
    const char* name;
    std::function<uint8_t(int x, int y)> alpha;
    PixelRect expected;
  } scans[] = {
      {"opaque", [](int, int) { return uint8_t(255); }, PixelRect{}},
      {"one pixel", [](int x, int y) { return uint8_t(x == 5 && y == 7 ? 254 : 255); }, PixelRect{5, 7, 1, 1}},
      {"transparent corner", [](int x, int y) { return uint8_t(x == 0 && y == 0 ? 0 : 255); }, PixelRect{0, 0, 1, 1}},
      {"hole", [](int x, int y) { return uint8_t(std::hypot(x - 20.5, y - 14.5) < 6 ? 0 : 255); },
       PixelRect{15, 9, 12, 12}},
      {"edges", [](int x, int y) { return uint8_t(x == 39 || y == 29 ? 100 : 255); }, PixelRect{0, 0, 40, 30}},
  };
  for (const Scan& c : scans) {
    SCOPED_TRACE(c.name);
    RefPtr<Texture2D> t = Texture2D::createWithImage(makeImage(40, 30, [&](int x, int y) {
      const uint8_t a = c.alpha(x, y);
      return Color4B{uint8_t(a ? 200 : 0), uint8_t(a ? x * 5 : 0), uint8_t(a ? y * 7 : 0), a};
    }));
    RenderTexture* rt = RenderTexture::create(8, 8);
    rt->begin();
    Sprite::createWithTexture(t.get())->visit();
    rt->end();
    EXPECT_EQ(t->gpuTranslucent, c.expected);
  }

  // A ring: opaque noise round a hole with soft edges, in a picture of 64x64.
  RefPtr<Texture2D> ring = Texture2D::createWithImage(makeImage(64, 64, [](int x, int y) {
    const double r = std::hypot(x - 30.5, y - 26.5);
    const uint8_t a = uint8_t(std::clamp((r - 9) * 60, 0.0, 255.0));
    auto c = [&](int v) { return uint8_t(v % (a + 1)); };
    return Color4B{c(x * 37 + y * 3), c(y * 23), c((x ^ y) * 11), a};
  }));
  RefPtr<Texture2D> noise = noisePicture(16, 16);
  struct Case {
    const char* name;
    float x, y, rotation, scaleX, scaleY;
    uint8_t opacity;
    BlendFunc blend;
    Rect rect;
    bool split;
  } cases[] = {
      {"scaled at fractions", 150.3f, 161.7f, 0, 5.3f, 5.3f, 255, BlendFunc::premultiplied(), Rect(), true},
      {"rotated", 160, 150, 27, 5, 4, 255, BlendFunc::premultiplied(), Rect(), true},
      {"flipped", 170.5f, 140.25f, -100, -5.5f, 4.5f, 255, BlendFunc{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA},
       Rect(), true},
      {"hole off the target", -270, 160, 0, 20, 20, 255, BlendFunc::premultiplied(), Rect(), true},
      {"sub-rectangle", 150, 150, 12, 6, 9, 255, BlendFunc::premultiplied(), Rect(0, 38, 64, 26), true},
      {"translucent sprite", 150, 150, 0, 5, 5, 254, BlendFunc::premultiplied(), Rect(), false},
      {"additive", 150, 150, 0, 5, 5, 255, BlendFunc::additive(), Rect(), false},
      {"small", 150, 150, 0, 1.5f, 1.5f, 255, BlendFunc::premultiplied(), Rect(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image out[2];
    for (int on = 0; on < 2; ++on) {
      renderer_->setUnblendedOpaque(on == 1);
      RenderTexture* rt = RenderTexture::create(320, 320);
      rt->beginWithClear(0.3f, 0.1f, 0.5f, 0.7f);
      Sprite* bg = Sprite::createWithTexture(noise.get());
      bg->setPosition(160, 160);
      bg->setScale(20);
      bg->setOpacity(200);  // blended: the target under the ring is not uniform
      bg->visit();
      renderer_->flush();
      renderer_->resetStats();
      Sprite* s =
          c.rect.size.width > 0 ? Sprite::createWithTexture(ring.get(), c.rect) : Sprite::createWithTexture(ring.get());
      s->setPosition(c.x, c.y);
      s->setRotation(c.rotation);
      s->setScaleX(c.scaleX);
      s->setScaleY(c.scaleY);
      s->setOpacity(c.opacity);
      s->setColor(Color3B{255, 230, 200});
      s->setBlendFunc(c.blend);
      s->visit();
      renderer_->flush();
      EXPECT_EQ(renderer_->stats().splitBatches, on == 1 && c.split ? 1u : 0u);
      EXPECT_EQ(renderer_->stats().drawCalls, 1u);
      rt->end();
      out[on] = rt->newImage();
    }
    renderer_->setUnblendedOpaque(true);
    const ImageDiff d = compareImages(out[0], out[1]);
    EXPECT_EQ(d.maxDiff, 0) << "mean " << d.meanDiff;
  }
}

// Quads whose corners are all of colour (0, 0, 0, 0) change nothing under a blend function that
// keeps the destination for a zero source: such a batch is not drawn at all (and the target is
// as it was). Under any other blend, or with one quad that shows, it is drawn.
TEST_F(ContentScissorTest, QuadsOfColourZeroAreDrawnOnlyWhereTheyCanChangeAPixel) {
  RefPtr<Texture2D> noise = noisePicture(16, 16);
  struct Case {
    const char* name;
    BlendFunc blend;
    bool oneShows;  // a second sprite of the same batch at opacity 1
    bool drawn;
  } cases[] = {
      {"premultiplied", BlendFunc::premultiplied(), false, false},
      {"straight alpha", BlendFunc{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA}, false, false},
      {"additive", BlendFunc::additive(), false, false},
      {"screen-like", BlendFunc{blend::ONE, blend::ONE_MINUS_SRC_COLOR}, false, false},
      {"one of the batch shows", BlendFunc::premultiplied(), true, true},
      {"eraser", BlendFunc{blend::ZERO, blend::ZERO}, false, true},
      {"multiply", BlendFunc{blend::DST_COLOR, blend::ZERO}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderTexture* rt = RenderTexture::create(48, 48);
    rt->beginWithClear(0.2f, 0.4f, 0.6f, 0.8f);
    Sprite* bg = Sprite::createWithTexture(noise.get());
    bg->setPosition(24, 24);
    bg->setScale(3);
    bg->visit();
    renderer_->flush();
    rt->end();
    const Image before = rt->newImage();
    rt->begin();
    renderer_->resetStats();
    for (int k = 0; k < (c.oneShows ? 2 : 1); ++k) {
      Sprite* s = Sprite::createWithTexture(noise.get());
      s->setPosition(20.5f + float(k) * 7, 26.25f);
      s->setRotation(15);
      s->setOpacity(k == 0 ? 0 : 1);
      s->setBlendFunc(c.blend);
      s->visit();
    }
    renderer_->flush();
    EXPECT_EQ(renderer_->stats().drawCalls, c.drawn ? 1u : 0u);
    EXPECT_EQ(renderer_->stats().emptyBatches, c.drawn ? 0u : 1u);
    rt->end();
    const Image after = rt->newImage();
    if (!c.drawn) {
      EXPECT_EQ(compareImages(before, after).maxDiff, 0);
    } else if (!c.oneShows) {
      EXPECT_GT(compareImages(before, after).maxDiff, 0);
    }
  }
}

// A render target keeps the rectangle outside which every pixel has alpha 1: nothing after a
// clear to alpha 1, the whole target after any other clear, and it grows by what a draw can
// reach wherever that draw may lower alpha (an eraser, a straight-alpha blend), but not for
// draws that keep alpha 1 or do not write alpha. Drawn on the screen, such a target is blended
// only inside that rectangle: the same pixels as blended whole, also after a surface loss.
TEST_F(ContentScissorTest, RenderTargetsAreBlendedOnlyWhereTheyCanBeTranslucent) {
  RefPtr<Texture2D> noise = noisePicture(16, 16);
  RefPtr<Texture2D> dot = contentPicture(24, 20, PixelRect{5, 3, 13, 12}, 3);
  const int kSize = 128;
  RenderTexture* rt = RenderTexture::create(kSize, kSize);
  Texture2D* t = rt->getTexture();
  auto draw = [&](Texture2D* pic, float x, float y, float scale, BlendFunc blend, uint8_t opacity = 255) {
    Sprite* s = Sprite::createWithTexture(pic);
    s->setPosition(x, y);
    s->setScale(scale);
    s->setBlendFunc(blend);
    s->setOpacity(opacity);
    s->visit();
    renderer_->flush();
  };
  auto contains = [](const PixelRect& outer, const PixelRect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
  };
  rt->begin();
  rt->end();
  EXPECT_EQ(t->gpuTranslucent, (PixelRect{0, 0, kSize, kSize})) << "a new target is transparent";
  rt->beginWithClear(0.1f, 0.5f, 0.3f, 1);
  EXPECT_TRUE(t->gpuTranslucent.empty());
  // The opaque capture of a scene: an opaque background, translucent pictures over it.
  draw(noise.get(), 64, 64, 8, BlendFunc::premultiplied());
  draw(dot.get(), 40, 80, 2, BlendFunc::premultiplied(), 180);
  draw(noise.get(), 70, 50, 1.5f, BlendFunc::premultiplied(), 90);
  draw(dot.get(), 30, 30, 2, BlendFunc::additive());
  EXPECT_TRUE(t->gpuTranslucent.empty()) << "draws that keep alpha 1";
  renderer_->setColorMask(ColorMask{true, true, true, false});
  draw(dot.get(), 100, 100, 2, BlendFunc{blend::ZERO, blend::ZERO});
  renderer_->setColorMask(ColorMask{});
  EXPECT_TRUE(t->gpuTranslucent.empty()) << "a draw that does not write alpha";
  // Two eraser strokes (16x16 pictures at 1:1 round (80, 40) and (96, 56)): target pixels
  // 72..88 x 32..48 and 88..104 x 48..64, give or take the pixel of margin.
  draw(noise.get(), 80, 40, 1, BlendFunc{blend::ZERO, blend::ZERO});
  const PixelRect first = t->gpuTranslucent;
  EXPECT_TRUE(contains(first, PixelRect{72, 32, 16, 16}));
  EXPECT_TRUE(contains(PixelRect{70, 30, 20, 20}, first));
  draw(noise.get(), 96, 56, 1, BlendFunc{blend::ZERO, blend::ZERO});
  EXPECT_TRUE(contains(t->gpuTranslucent, PixelRect{72, 32, 32, 32}));
  EXPECT_TRUE(contains(PixelRect{70, 30, 36, 36}, t->gpuTranslucent));
  // A straight-alpha blend can lower alpha too.
  draw(dot.get(), 20, 100, 1, BlendFunc{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA});
  EXPECT_TRUE(contains(t->gpuTranslucent, PixelRect{12, 92, 12, 12}));
  rt->end();
  const PixelRect erased = t->gpuTranslucent;
  Image captured = rt->newImage();
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const bool inside = x >= erased.x && x < erased.x + erased.width && kSize - 1 - y >= erased.y &&
                          kSize - 1 - y < erased.y + erased.height;
      if (!inside) {
        ASSERT_EQ(pixel(captured, x, y).a, 255) << x << "," << y;
      }
    }

  // The target shown over noise, as a game shows a capture it erased holes into.
  auto show = [&](bool split) {
    renderer_->setUnblendedOpaque(split);
    RenderTexture* screen = RenderTexture::create(400, 400);
    screen->beginWithClear(0.3f, 0.1f, 0.5f, 0.7f);
    draw(noise.get(), 200, 200, 25, BlendFunc::premultiplied(), 200);
    renderer_->resetStats();
    Sprite* s = rt->getSprite();
    s->setBlendFunc(BlendFunc{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA});
    rt->setPosition(203.5f, 196.25f);
    rt->setScale(3.1f);
    rt->visit();
    renderer_->flush();
    EXPECT_EQ(renderer_->stats().splitBatches, split ? 1u : 0u);
    screen->end();
    renderer_->setUnblendedOpaque(true);
    return screen->newImage();
  };
  EXPECT_EQ(compareImages(show(true), show(false)).maxDiff, 0);
  rt->clear(0, 0, 0, 0.5f);
  EXPECT_EQ(t->gpuTranslucent, (PixelRect{0, 0, kSize, kSize}));
}

// After a surface loss a target's pictures come back from their copies, and so does what is
// known of their translucent part: found in those pixels.
TEST_F(ContentScissorTest, ARenderTargetsTranslucentPartSurvivesASurfaceLoss) {
  std::string error;
  auto ctx = desktop::createHeadlessContext(64, 64, &error);
  ASSERT_NE(ctx, nullptr) << error;
  GLES2Renderer r(ctx.get());
  Director::getInstance()->setRenderer(&r);
  RefPtr<Texture2D> noise = noisePicture(16, 16);
  {
    RefPtr<RenderTexture> rt(RenderTexture::create(64, 64));
    rt->beginWithClear(0, 0, 1, 1);
    Sprite* s = Sprite::createWithTexture(noise.get());
    s->setPosition(20, 44);
    s->setBlendFunc(BlendFunc{blend::ZERO, blend::ZERO});
    s->visit();
    r.flush();
    rt->end();
    const PixelRect before = rt->getTexture()->gpuTranslucent;
    EXPECT_FALSE(before.empty());
    ASSERT_TRUE(ctx->recreateSurface());
    rt->begin();
    rt->end();  // the target is made again, from its copy
    // Exactly the erased 16x16 pixels now, as the copy shows them (GL rows, bottom first).
    EXPECT_EQ(rt->getTexture()->gpuTranslucent, (PixelRect{12, 36, 16, 16}));
    const Image back = rt->newImage();
    EXPECT_EQ(pixelAtDesign(back, 20, 44).a, 0);
    EXPECT_EQ(pixelAtDesign(back, 40, 20).a, 255);
  }
  Director::getInstance()->setRenderer(renderer_.get());
  noise = RefPtr<Texture2D>();
  sharedContext(nullptr)->makeCurrent();
}

}  // namespace
}  // namespace vexel::test
