// Node geometry, tree order and the missing-picture path.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/base/file_utils.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "tests/support/harness.h"

using namespace vexel;
using vexel::test::Harness;

namespace {

void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.getMinX(), x, 1e-3);
  EXPECT_NEAR(r.getMinY(), y, 1e-3);
  EXPECT_NEAR(r.size.width, w, 1e-3);
  EXPECT_NEAR(r.size.height, h, 1e-3);
}

// Writes a w x h RGBA picture of one colour.
void writePNG(const std::string& path, int w, int h, uint32_t rgba) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = unsigned(w);
  img.height = unsigned(h);
  img.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = uint8_t(rgba >> 24);
    px[i + 1] = uint8_t(rgba >> 16);
    px[i + 2] = uint8_t(rgba >> 8);
    px[i + 3] = uint8_t(rgba);
  }
  ASSERT_TRUE(png_image_write_to_file(&img, path.c_str(), 0, px.data(), 0, nullptr));
}

struct Box : Node {
  static Box* create(float w, float h) {
    auto* b = new Box();
    b->init();
    b->setContentSize(Size(w, h));
    b->setAnchorPoint(Vec2(0.5f, 0.5f));
    b->autorelease();
    return b;
  }
};

}  // namespace

TEST(NodeGeometry, BoundingBoxInTheParentsSpace) {
  Harness h;
  struct Case {
    const char* what;
    float sx, sy, rot;
    Vec2 anchor;
    float x, y, w, hgt;
  } cases[] = {
      {"centred", 1, 1, 0, {0.5f, 0.5f}, 90, 180, 20, 40},
      {"scaled", 2, 0.5f, 0, {0.5f, 0.5f}, 80, 190, 40, 20},
      {"flipped", -1, 1, 0, {0.5f, 0.5f}, 90, 180, 20, 40},
      {"rotated 90 clockwise", 1, 1, 90, {0.5f, 0.5f}, 80, 190, 40, 20},
      {"anchored bottom left", 1, 1, 0, {0, 0}, 100, 200, 20, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Box* b = Box::create(20, 40);
    b->setPosition(100, 200);
    b->setScaleX(c.sx);
    b->setScaleY(c.sy);
    b->setRotation(c.rot);
    b->setAnchorPoint(c.anchor);
    expectRect(b->getBoundingBox(), c.x, c.y, c.w, c.hgt);
  }
}

TEST(NodeGeometry, ClockwiseRotationAndSpaceConversionRoundTrip) {
  Harness h;
  Box* parent = Box::create(100, 100);
  parent->setPosition(300, 300);
  parent->setRotation(90);
  parent->setScale(2);
  Box* child = Box::create(10, 10);
  child->setPosition(60, 50);  // 10 right of the parent's centre
  parent->addChild(child);
  // Clockwise: "right" turns into "down"; scale 2 doubles the offset.
  const Vec2 w = child->convertToWorldSpace(Vec2(5, 5));
  EXPECT_NEAR(w.x, 300, 1e-3);
  EXPECT_NEAR(w.y, 280, 1e-3);
  const std::optional<Vec2> back = child->convertToNodeSpace(w);
  ASSERT_TRUE(back);
  EXPECT_NEAR(back->x, 5, 1e-3);
  EXPECT_NEAR(back->y, 5, 1e-3);
}

// A transform that flattens the plane has no inverse, and says so instead of handing back a
// stand-in: scale 0 on either axis (or both), a skew that lines both axes up, and a scale so
// small that the inverse would overflow. The others come back through their inverse.
TEST(NodeGeometry, OnlyTransformsThatKeepAnAreaHaveAnInverse) {
  const float tiny = 1e-20f;  // 1e-40 as a determinant: below float's normal range
  struct Case {
    const char* what;
    AffineTransform t;
    bool invertible;
  } cases[] = {
      {"identity", AffineTransform::identity(), true},
      {"moved, scaled, turned",
       AffineTransform::translation(300, -20) * AffineTransform::rotationClockwise(30) *
           AffineTransform::scaling(2, -0.5f),
       true},
      {"flat in x", AffineTransform::translation(60, 40) * AffineTransform::scaling(0, 1), false},
      {"flat in y", AffineTransform::translation(60, 40) * AffineTransform::scaling(1, 0), false},
      {"a point", AffineTransform::translation(60, 40) * AffineTransform::scaling(0, 0), false},
      {"both axes on one line", AffineTransform{1, 2, 2, 4, 5, 5}, false},
      {"vanishingly small", AffineTransform::scaling(tiny, tiny), false},
      {"not a number", AffineTransform::scaling(std::nanf(""), 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<AffineTransform> inv = c.t.inverse();
    ASSERT_EQ(inv.has_value(), c.invertible);
    if (!inv) continue;
    for (Vec2 p : {Vec2(0, 0), Vec2(7, -3), Vec2(500, 900)}) {
      const Vec2 back = inv->apply(c.t.apply(p));
      EXPECT_NEAR(back.x, p.x, 1e-3);
      EXPECT_NEAR(back.y, p.y, 1e-3);
    }
  }
}

// A node under a parent shrunk to nothing has no node space to convert into; once the parent
// is whole again the conversion comes back.
TEST(NodeGeometry, NoPointConvertsIntoACollapsedNode) {
  Harness h;
  Box* parent = Box::create(100, 100);
  parent->setPosition(300, 300);
  Box* child = Box::create(10, 10);
  child->setPosition(50, 50);
  parent->addChild(child);
  parent->setScaleY(0);
  EXPECT_FALSE(child->convertToNodeSpace(Vec2(300, 300)));
  EXPECT_FALSE(child->worldToNodeTransform());
  EXPECT_FALSE(parent->convertToNodeSpace(Vec2(0, 0)));
  parent->setScaleY(1);
  child->setScaleX(0);
  EXPECT_FALSE(child->convertToNodeSpace(Vec2(300, 300)));
  EXPECT_TRUE(parent->convertToNodeSpace(Vec2(300, 300)));
  child->setScaleX(1);
  const std::optional<Vec2> centre = child->convertToNodeSpace(Vec2(300, 300));
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->x, 5, 1e-3);
  EXPECT_NEAR(centre->y, 5, 1e-3);
}

TEST(NodeGeometry, LayerPositionIsItsCornerAndTheAnchorOnlyAPivot) {
  Harness h;
  Layer* l = Layer::create();
  EXPECT_EQ(l->getContentSize(), Size(768, 1024));
  expectRect(l->getBoundingBox(), 0, 0, 768, 1024);
  // Banner squeeze, top edge kept.
  l->setAnchorPoint(Vec2(0.5f, 1));
  l->setScaleY(0.9f);
  expectRect(l->getBoundingBox(), 0, 1024 - 921.6f, 768, 921.6f);
  // Squeeze about the centre: a point at y 629 in the layer lands at 611.45.
  l->setAnchorPoint(Vec2(0.5f, 0.5f));
  l->setScaleY(0.85f);
  Node* eye = Node::create();
  eye->setPosition(380, 629);
  l->addChild(eye);
  EXPECT_NEAR(eye->convertToWorldSpace(Vec2(0, 0)).y, 611.45f, 1e-3);
}

TEST(NodeTree, ZOrderThenArrivalOrder) {
  Harness h;
  Node* root = Node::create();
  Node* a = Node::create();
  Node* b = Node::create();
  Node* c = Node::create();
  Node* d = Node::create();
  root->addChild(a, 5, 1);
  root->addChild(b, 0, 2);
  root->addChild(c, 5, 3);
  root->addChild(d, -1, 4);
  std::vector<int> tags;
  for (Node* n : root->getChildren()) tags.push_back(n->getTag());
  EXPECT_EQ(tags, (std::vector<int>{4, 2, 1, 3}));
  root->reorderChild(a, 5);  // re-arrives after c
  tags.clear();
  for (Node* n : root->getChildren()) tags.push_back(n->getTag());
  EXPECT_EQ(tags, (std::vector<int>{4, 2, 3, 1}));
  EXPECT_EQ(root->getChildByTag(3), c);
  root->removeChildByTag(3);
  EXPECT_EQ(root->getChildByTag(3), nullptr);
  EXPECT_EQ(root->getChildrenCount(), 3u);
}

TEST(NodeLook, OpacityReadsBackExactly) {
  Harness h;
  Node* n = Node::create();
  for (int o : {0, 100, 150, 254, 255}) {
    n->setOpacity(uint8_t(o));
    EXPECT_EQ(n->getOpacity(), o);
  }
}

TEST(SpritePictures, SizeComesFromThePictureAndMissingGivesAnEmptySprite) {
  Harness h;
  const auto dir = std::filesystem::temp_directory_path() / "vexel_sprite_test";
  std::filesystem::create_directories(dir);
  writePNG((dir / "red.png").string(), 30, 20, 0xff0000ff);
  writePNG((dir / "blue.png").string(), 8, 12, 0x0000ff80);
  std::filesystem::path corrupt = dir / "corrupt.png";
  {
    FILE* f = std::fopen(corrupt.c_str(), "wb");
    std::fputs("\x89PNG\r\n\x1a\nnot really", f);
    std::fclose(f);
  }
  FileUtils::instance().setAssetRoot(dir.string());

  Sprite* s = Sprite::create("red.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getContentSize(), Size(30, 20));
  s->setTexture("blue.png");
  EXPECT_EQ(s->getContentSize(), Size(8, 12));
  // Premultiplied on load: half-transparent blue keeps half its blue.
  EXPECT_EQ(s->getTexture()->image().rgba[2], 0x80);

  for (const char* bad : {"nope.png", "corrupt.png", "../etc/passwd", "/etc/passwd"}) {
    SCOPED_TRACE(bad);
    Sprite* e = Sprite::create(bad);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getContentSize(), Size(0, 0));
    Layer* l = Layer::create();
    l->addChild(e);
    e->setPosition(10, 10);
    expectRect(e->getBoundingBox(), 10, 10, 0, 0);
  }
  EXPECT_TRUE(h.traced("missing \"nope.png\""));
  EXPECT_FALSE(h.traced("missing \"corrupt.png\""));  // it exists; the decoder warned instead
  FileUtils::instance().setAssetRoot(".");
}

TEST(SpritePictures, AHeaderClaimingAHugePictureIsRefusedBeforeAllocating) {
  // Signature, an IHDR of 60000 x 60000 RGBA with a correct checksum, and nothing else: a
  // decoder that trusted the header would ask for 14 GB.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const uint8_t ihdr[] = {'I', 'H', 'D', 'R', 0, 0, 0xea, 0x60, 0, 0, 0xea, 0x60, 8, 6, 0, 0, 0};
  const uint32_t len = 13, crc = uint32_t(crc32(0, ihdr, sizeof ihdr));
  for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(len >> s));
  png.insert(png.end(), ihdr, ihdr + sizeof ihdr);
  for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(crc >> s));
  Image out;
  std::string error;
  EXPECT_FALSE(decodePNG(png.data(), png.size(), out, &error));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(error.empty());
}
