// The photo of a level: drawn for real on a headless GL context, saved, read back from the
// file and checked pixel by pixel.

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/render/gles2_renderer.h"
#include "engine/render/image_io.h"
#include "engine/texture/texture.h"
#include "game/panel/PhotoCapture.h"
#include "tests/game/panel_support.h"
#include "tests/support/gl_context.h"

using namespace vexel;
using namespace paneltest;

namespace {

using vexel::test::sharedContext;

class PhotoTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    std::string error;
    GLContext* ctx = sharedContext(&error);
    ASSERT_NE(ctx, nullptr) << "headless EGL/GLES2 context could not be created: " << error;
    ctx->makeCurrent();
    renderer_ = std::make_unique<GLES2Renderer>(ctx);
    Director::getInstance()->setRenderer(renderer_.get());
  }
  void TearDown() override {
    PanelTest::TearDown();  // the director goes first, while the renderer can free textures
    renderer_.reset();
  }

  std::string photoPath() const { return writable.file("Image_Save.png"); }
  // The saved photo as straight RGBA, rows top first.
  Image readPhoto() const {
    std::vector<uint8_t> bytes;
    Image img;
    if (!FileUtils::readFile(photoPath(), bytes)) return img;
    std::string error;
    if (!decodePNGStraight(bytes.data(), bytes.size(), img, &error)) ADD_FAILURE() << error;
    return img;
  }
  // A pixel at a design point (origin bottom left) of a 768 x 1024 photo.
  static Color4B at(const Image& img, float x, float y) {
    const uint8_t* p = img.rgba.data() + (size_t(img.height - 1 - int(y)) * size_t(img.width) + size_t(x)) * 4;
    return Color4B{p[0], p[1], p[2], p[3]};
  }
  static ::testing::AssertionResult near(Color4B a, Color4B b, int tol = 3) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    if (d(a.r, b.r) <= tol && d(a.g, b.g) <= tol && d(a.b, b.b) <= tol && d(a.a, b.a) <= tol)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(a.r) << "," << int(a.g) << "," << int(a.b) << "," << int(a.a)
                                         << ") instead of (" << int(b.r) << "," << int(b.g) << "," << int(b.b) << ","
                                         << int(b.a) << ")";
  }
  // Opens the panel and taps its share button (the photo is taken in the tap).
  void shareFromPanel() {
    openPanel();
    tap(rowPlace(kShareX));
  }

  std::unique_ptr<GLES2Renderer> renderer_;
};

TEST_F(PhotoTest, PanelAndLevelControlsAreLeftOutAndComeBack) {
  ASSERT_TRUE(startLevel(2));
  level->controls[1]->setVisible(false);  // hidden before the photo: visible after it
  // A real frame first: the gear shows on screen.
  shareFromPanel();
  ASSERT_TRUE(std::filesystem::exists(photoPath()));
  const Image img = readPhoto();
  ASSERT_EQ(img.width, 768);
  ASSERT_EQ(img.height, 1024);
  // The level is in the picture ...
  EXPECT_TRUE(near(at(img, 384, 500), kBackground));
  EXPECT_TRUE(near(at(img, 384, 1012), kTopStrip));
  // ... its own controls and every panel button are not.
  EXPECT_TRUE(near(at(img, 350, 350), kBackground));
  EXPECT_TRUE(near(at(img, 550, 350), kBackground));
  for (Vec2 p : {gearPlace(), nextPlace(), prevPlace(), rowPlace(kMenuX), rowPlace(kMusicX), rowPlace(kVoiceX),
                 rowPlace(kShareX)})
    EXPECT_TRUE(near(at(img, p.x, p.y - 20), kBackground)) << p.x << "," << p.y;

  // Everything left out is visible again, the panel too.
  for (Node* c : level->controls) EXPECT_TRUE(c->isVisible());
  for (Menu* h : {panel->settingHolder, panel->menuHolder, panel->soundHolder, panel->vocalHolder, panel->shareHolder,
                  panel->nextHolder, panel->prevHolder})
    EXPECT_TRUE(h->isVisible());
  EXPECT_TRUE(traced("log \"Image Captured Successfully\""));
  EXPECT_EQ(countPrefix(shareSheetPrefix()), 1);
  EXPECT_TRUE(traced("save \"Image_Save.png\" 768x1024 ok"));

  // And the next frame draws them: the photo changed nothing that stays.
  h().frames(1);
}

TEST_F(PhotoTest, TwoPhotosOverwriteTheSameFile) {
  ASSERT_TRUE(startLevel(1));
  shareFromPanel();
  ASSERT_TRUE(near(at(readPhoto(), 384, 500), kBackground));
  const Color4B second{30, 120, 220, 255};
  level->background->setColor(Color3B{second.r, second.g, second.b});
  h().advance(1.6);
  tap(rowPlace(kShareX));
  EXPECT_TRUE(near(at(readPhoto(), 384, 500), second));
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(writable.path()))
    files += e.path().extension() == ".png" || e.path().extension() == ".tmp";
  EXPECT_EQ(files, 1);
  EXPECT_EQ(countPrefix(shareSheetPrefix()), 2);
}

TEST_F(PhotoTest, PhotoIsUnsqueezedAndTheBannerSqueezeComesBackOnItsEdge) {
  struct Case {
    float scalePixels;
    Vec2 anchor;
  };
  for (const Case& c : {Case{90, Vec2(0.5f, 1.0f)}, Case{-90, Vec2(0.5f, 0.0f)}}) {
    SCOPED_TRACE(c.scalePixels);
    ScalePixels = c.scalePixels;
    ASSERT_TRUE(startLevel(2));
    level->ScaleMyView_Init();
    ASSERT_FLOAT_EQ(level->getScaleY(), 0.9f);
    std::vector<Node*> hidden;
    ASSERT_TRUE(CapturePhotoAndShare(level, level, hidden));
    // Drawn at full height: the strip along the top edge is at the top, the bottom row is the
    // level's, whichever edge the squeeze keeps.
    const Image img = readPhoto();
    EXPECT_TRUE(near(at(img, 384, 1020), kTopStrip));
    EXPECT_TRUE(near(at(img, 384, 990), kBackground));
    EXPECT_TRUE(near(at(img, 384, 2), kBackground));
    // Restored as the banner set it.
    EXPECT_FLOAT_EQ(level->getScaleY(), 0.9f);
    EXPECT_EQ(level->getAnchorPoint(), c.anchor);
    EXPECT_FALSE(IsScaleWithAnimation);
  }
}

TEST_F(PhotoTest, CacheIsEmptiedAndLiveSpritesKeepTheirPictures) {
  ASSERT_TRUE(startLevel(2));
  ASSERT_NE(TextureCache::instance().getTextureForKey("setting_button.png"), nullptr);
  ASSERT_TRUE(CapturePhotoAndShare(level, level, {}));
  EXPECT_EQ(TextureCache::instance().getTextureForKey("setting_button.png"), nullptr);
  EXPECT_EQ(pictureOf(panel->settingItem), "setting_button.png");
  h().frames(1);
}

// A photo that cannot be written is not reported as taken and nothing is shared.
TEST_F(PhotoTest, FailedSaveOpensNoShareSheet) {
  struct Case {
    const char* name;
    void (*breakFolder)(const std::string& folder);
  };
  const Case cases[] = {
      {"photo name taken by a folder",
       [](const std::string& folder) { std::filesystem::create_directories(folder + "/Image_Save.png/x"); }},
      {"writable folder gone", [](const std::string& folder) { std::filesystem::remove_all(folder); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vexel::test::TempDir folder;
    const std::string dir = folder.path() + "/w";
    FileUtils::instance().setWritablePath(dir);
    c.breakFolder(dir);
    ASSERT_TRUE(startLevel(2));
    h().clearTrace();
    openPanel();
    tap(rowPlace(kShareX));
    EXPECT_EQ(countPrefix(shareSheetPrefix()), 0);
    EXPECT_FALSE(traced("log \"Image Captured Successfully\""));
    EXPECT_TRUE(traced("save \"Image_Save.png\" 768x1024 failed"));
    EXPECT_EQ(countPrefix("log \"Photo: could not write \\\"Image_Save.png\\\""), 1);
    // The hidden controls are back all the same.
    for (Node* n : level->controls) EXPECT_TRUE(n->isVisible());
    EXPECT_TRUE(panel->shareHolder->isVisible());
    // The direct call says so too.
    EXPECT_FALSE(CapturePhotoAndShare(level, level, {}));
    h().advance(1.6);
  }
  FileUtils::instance().setWritablePath(writable.path());
}

// On screen, open over a level's background: every button draws at its place, the dimmed
// previous button fainter than the next one. With VELMORA_PANEL_SHOTS=DIR set the frames are
// also written there to be looked at.
TEST_F(PhotoTest, OpenPanelDrawsItsButtonsOverTheLevel) {
  struct Case {
    int view;
    const char* background;
  };
  for (const Case& c : {Case{1, "Spa_View_I_Pad.png"}, Case{2, "P3_background.png"}, Case{3, "dresss_up_I_Pad.png"}}) {
    SCOPED_TRACE(c.background);
    ASSERT_TRUE(startLevel(c.view));
    Sprite* bg = Sprite::create(c.background);
    ASSERT_NE(bg, nullptr);
    bg->setPosition(Vec2(384, 512));
    level->addChild(bg, 0);
    level->topStrip->setVisible(false);
    for (Node* n : level->controls) n->setVisible(false);
    h().frames(1);
    Image closed;
    ASSERT_TRUE(sharedContext(nullptr)->readPixels(closed));
    openPanel();
    h().frames(1);
    Image open;
    ASSERT_TRUE(sharedContext(nullptr)->readPixels(open));
    if (const char* dir = std::getenv("VELMORA_PANEL_SHOTS")) {
      savePNG(std::string(dir) + "/panel-open-" + std::to_string(c.view) + ".png", open);
      savePNG(std::string(dir) + "/panel-closed-" + std::to_string(c.view) + ".png", closed);
    }
    // Closed, the row lies under the gear: its open places show the background; open, each
    // shows its button (the white rim at the button's left edge is the same on all of them).
    for (float x : {kMenuX, kMusicX, kVoiceX, kShareX}) {
      SCOPED_TRACE(x);
      const Color4B rimOpen = at(open, x - 35, 969);
      EXPECT_TRUE(near(rimOpen, Color4B{255, 255, 255, 255}, 12));
      EXPECT_FALSE(near(at(closed, x - 35, 969), Color4B{255, 255, 255, 255}, 12));
    }
    for (Vec2 p : {gearPlace(), nextPlace(), prevPlace()})
      EXPECT_FALSE(near(at(open, p.x - 35, p.y), at(closed, p.x + 200, p.y - 150), 12)) << p.x << "," << p.y;
    // The rim of a dimmed button lets the background through.
    const Color4B prevRim = at(open, prevPlace().x - 35, prevPlace().y);
    const Color4B nextRim = at(open, nextPlace().x - 35, nextPlace().y);
    if (c.view == 1) {
      EXPECT_LT(int(prevRim.r) + prevRim.g + prevRim.b, 3 * 250);
    }
    if (c.view == 3) {
      EXPECT_LT(int(nextRim.r) + nextRim.g + nextRim.b, 3 * 250);
    }
    h().advance(1.6);
  }
}

TEST_F(PhotoTest, NothingToDrawIsRefused) {
  ASSERT_TRUE(startLevel(2));
  EXPECT_FALSE(CapturePhotoAndShare(nullptr, level, {}));
  EXPECT_EQ(countPrefix(shareSheetPrefix()), 0);
  EXPECT_FALSE(std::filesystem::exists(photoPath()));
}

}  // namespace
