#pragma once
// Fixture of the dress-up level tests: the menu-screen fixture (fixed clock, quiet audio,
// temporary writable folder, every global at its process-start value) on the generated asset
// kit, whose picture sizes decide every hit test here. Taps go through the director in design
// coordinates at the places where the level's controls really are, so the engine's touch
// conversion and the level's bounding boxes decide.
//
// DressUpGLTest adds a headless GL renderer for the photo tests, so "Image_Save.png" holds
// real pixels.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/random.h"
#include "engine/render/gles2_renderer.h"
#include "engine/scene/sprite.h"
#include "engine/scene/transition.h"
#include "engine/texture/texture.h"
#include "game/app/ParticleSetup.h"
#include "game/levels/dressup/P4_DressUp.h"
#include "game/panel/SettingPanel.h"
#include "game/screens/LevelSelection.h"
#include "tests/game/screens_support.h"
#include "tests/support/gl_context.h"

namespace dressuptest {

using vexel::Vec2;

// The picture a sprite shows ("" when none).
inline std::string pictureOf(const vexel::Sprite* s) { return s && s->getTexture() ? s->getTexture()->key() : ""; }

// The asset kit's names of a category's pictures, spelled out here so the tests hold the
// level's names against the kit's rather than against the level's own formatting.
inline std::string kitName(const char* prefix, int a) { return prefix + std::to_string(a) + ".png"; }
inline std::string kitName(const char* prefix, int a, int b) {
  return prefix + std::to_string(a) + "_" + std::to_string(b) + ".png";
}
inline std::string thumbName(int c) { return kitName("P4_Thumb_", c); }
inline std::string panelName(int c, int item) { return kitName("P4_CharDressup_Panel_", c, item); }
inline std::string wornName(int c, int item) { return kitName("CharDressup_Use_", c, item); }
// Whether the asset kit holds a file of that name.
inline bool inKit(const std::string& name) {
  return std::filesystem::exists(std::string(VELMORA_ASSET_DIR) + "/" + name);
}

class DressUpTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    screentest::ScreenTest::SetUp();
    ASSERT_TRUE(screentest::realAssetsPresent()) << "the dress-up tests need the generated asset kit";
    ASSERT_TRUE(std::filesystem::exists(std::string(VELMORA_ASSET_DIR) + "/DressUpp_Body_1.png"));
    WhichCharacter = 1;
    vexel::seedRandom(7);
  }

  // Starts the level (after setting the globals the level reads) and, unless told otherwise,
  // waits the 2.0 s until its input comes on.
  P4_DressUp* startLevel(bool waitForInput = true) {
    level = start<P4_DressUp>();
    EXPECT_NE(level, nullptr);
    started = vexel::Director::getInstance()->getTotalTime();
    if (waitForInput && level) advanceTo(2.0, started);
    return level;
  }

  // --- where the controls are (design coordinates; the layer is not squeezed) ---
  Vec2 thumbPlace(int c) const { return level->thumbPoints[c]; }
  Vec2 donePlace() const { return level->doneButton->getPosition(); }
  Vec2 scrollUpPlace() const { return level->thumbUpButton->getPosition(); }
  Vec2 scrollDownPlace() const { return level->thumbDownButton->getPosition(); }
  // Item j as it sits on its page (the panel at rest).
  Vec2 itemPlace(int j) const { return level->sidePanel->convertToWorldSpace(level->slotPoints[j % 3]); }
  Vec2 panelUpPlace() const { return level->sidePanel->convertToWorldSpace(level->panelUpArrow->getPosition()); }
  Vec2 panelDownPlace() const { return level->sidePanel->convertToWorldSpace(level->panelDownArrow->getPosition()); }
  // A point on the girl's dress, away from every control.
  static Vec2 onTheGirl() { return Vec2(384, 400); }

  // A tap, then `settle` seconds so that the level's pause after it has passed.
  void tap(const Vec2& p, double settle = 1.0) {
    h().tap(p);
    if (settle > 0) h().advance(settle);
  }
  void chooseCategory(int c) {
    // Scroll the column to the category's page first.
    while (level->thumbPage < dressup::pageOf(c)) tap(scrollDownPlace());
    while (level->thumbPage > dressup::pageOf(c)) tap(scrollUpPlace());
    tap(thumbPlace(c));
  }
  void choosePage(int page) {
    while (level->panelPage < page) tap(panelDownPlace());
    while (level->panelPage > page) tap(panelUpPlace());
  }
  // Category c, the page of item j, then item j.
  void chooseItem(int c, int j) {
    if (level->currentCategory != c) chooseCategory(c);
    choosePage(dressup::pageOf(j));
    tap(itemPlace(j));
  }

  // Effects started with `file` since the trace was last cleared.
  int played(const std::string& file) const { return countPrefix("effect play \"" + file + "\""); }
  static bool isTransitionRunning() {
    return dynamic_cast<vexel::TransitionScene*>(vexel::Director::getInstance()->getRunningScene()) != nullptr;
  }

  P4_DressUp* level = nullptr;
  double started = 0;
};

// The photo tests: the same fixture drawing for real on a headless GL context.
class DressUpGLTest : public DressUpTest {
 protected:
  static vexel::GLContext* context(std::string* error) { return vexel::test::sharedContext(error); }
  void SetUp() override {
    DressUpTest::SetUp();
    if (HasFatalFailure()) return;
    std::string error;
    vexel::GLContext* ctx = context(&error);
    ASSERT_NE(ctx, nullptr) << "no headless GL context: " << error;
    ctx->makeCurrent();
    renderer_ = std::make_unique<vexel::GLES2Renderer>(ctx);
    vexel::Director::getInstance()->setRenderer(renderer_.get());
  }
  void TearDown() override {
    // Textures go while the renderer can still free their GL copies.
    harness_.reset();
    renderer_.reset();
    DressUpTest::TearDown();
  }

  std::string photoPath() const { return writable.file("Image_Save.png"); }
  // The saved photo, straight RGBA rows top first (empty when missing or corrupt).
  vexel::Image photo() const { return readPng(photoPath()); }
  static vexel::Image readPng(const std::string& path) {
    vexel::Image img;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!bytes.empty()) vexel::decodePNGStraight(bytes.data(), bytes.size(), img);
    return img;
  }
  // Pixel at a design point (origin bottom left) of a top-down picture.
  static vexel::Color4B at(const vexel::Image& img, Vec2 p) {
    const int x = int(p.x), y = img.height - 1 - int(p.y);
    const uint8_t* q = img.rgba.data() + (size_t(y) * size_t(img.width) + size_t(x)) * 4;
    return vexel::Color4B{q[0], q[1], q[2], q[3]};
  }
  static int distance(vexel::Color4B a, vexel::Color4B b) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return std::max({d(a.r, b.r), d(a.g, b.g), d(a.b, b.b), d(a.a, b.a)});
  }

  std::unique_ptr<vexel::GLES2Renderer> renderer_;
};

}  // namespace dressuptest
