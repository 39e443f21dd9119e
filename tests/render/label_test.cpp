// Labels: stroke and fill, size changes, shaping of the game's eleven languages with
// fallback fonts, and fonts that do not load.

#include "engine/label/label.h"

#include <filesystem>
#include <fstream>

#include "engine/base/log.h"
#include "engine/render/render_texture.h"
#include "tests/render/render_fixture.h"

namespace vexel::test {
namespace {

const char* kLatinOnlyFont = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf";

class LabelTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    ASSERT_TRUE(std::filesystem::exists(kLatinOnlyFont)) << "fixture font missing (fonts-comic-neue)";
    std::filesystem::copy_file(kLatinOnlyFont, fixtureDir_ + "/Fixture Font.otf");
  }
};

Image drawLabel(Label* l, Color4F clear = {0, 0, 0, 1}) {
  const Size s = l->getContentSize();
  RenderTexture* rt = RenderTexture::create(int(s.width) + 8, int(s.height) + 8);
  l->setPosition((s.width + 8) / 2, (s.height + 8) / 2);
  rt->beginWithClear(clear.r, clear.g, clear.b, clear.a);
  l->visit();
  rt->end();
  return rt->newImage();
}

TEST_F(LabelTest, StrokedLabelDrawsOutlineUnderFill) {
  Label* l = Label::createWithTTF("Rachel", "Fixture Font.otf", 48);
  ASSERT_NE(l, nullptr);
  const Size plain = l->getContentSize();
  l->enableStroke(Color3B{255, 255, 255}, 2.5f);
  l->setColor(Color3B{2, 0, 254});
  const Size stroked = l->getContentSize();
  // The stroke adds its width on every side.
  EXPECT_NEAR(stroked.width - plain.width, 2 * 3, 0.01);
  EXPECT_NEAR(stroked.height - plain.height, 2 * 3, 0.01);
  const Image img = drawLabel(l);
  EXPECT_TRUE(matchesGolden(img, "stroked_label", 3, 0.5));
  // Both colours are there, and every fill pixel that touches the background has stroke
  // between: no blue pixel is next to a black one.
  int blue = 0, white = 0, blueNextToBlack = 0;
  for (int y = 1; y < img.height - 1; ++y)
    for (int x = 1; x < img.width - 1; ++x) {
      const Color4B c = pixel(img, x, y);
      if (c.b > 240 && c.r < 20 && c.g < 20) {
        ++blue;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const Color4B n = pixel(img, x + dx, y + dy);
          if (n.r < 10 && n.g < 10 && n.b < 10) ++blueNextToBlack;
        }
      }
      if (c.r > 240 && c.g > 240 && c.b > 240) ++white;
    }
  EXPECT_GT(blue, 300);
  EXPECT_GT(white, 300);
  EXPECT_EQ(blueNextToBlack, 0);
}

TEST_F(LabelTest, FontSizeChangesRenderAndMeasure) {
  Label* l = Label::createWithTTF("Kaylee", "Fixture Font.otf", 90);
  const float w90 = l->getContentSize().width;
  EXPECT_GT(w90, 150);
  l->setFontSize(45);
  EXPECT_EQ(l->getFontSize(), 45);
  const float w45 = l->getContentSize().width;
  EXPECT_NEAR(w45 / w90, 0.5, 0.05);
  EXPECT_EQ(l->getTexture()->getPixelsWide(), int(w45));
  // A longer text is wider; an empty one has no width.
  l->setString("Kaylee Kaylee");
  EXPECT_GT(l->getContentSize().width, 1.8 * w45);
  EXPECT_EQ(l->getString(), "Kaylee Kaylee");
  l->setString("");
  EXPECT_EQ(l->getContentSize().width, 0);
  EXPECT_EQ(l->getTexture(), nullptr);
  drawLabel(Label::createWithTTF("x", "Fixture Font.otf", 12));  // draws without error
}

TEST_F(LabelTest, ElevenLanguagesShapeWithFallbackFonts) {
  struct Case {
    const char* language;
    const char* text;
    const char* fontPart;  // part of the font file expected to draw the text ("" = the label's own)
  } cases[] = {
      {"English", "Beauty salon", "Fixture"},
      {"French", "Élégance à la française", "Fixture"},
      {"German", "Schönheit für Mädchen", "Fixture"},
      {"Spanish", "¡Hola, niña! mañana", "Fixture"},
      {"Dutch", "Schoonheidssalon", "Fixture"},
      {"Russian", "Привет, красавица", "DejaVu"},
      {"Arabic", "مرحبا بالعالم", "DejaVu"},
      {"Hindi", "नमस्ते क्षत्रिय", "Lohit"},
      {"Chinese", "你好世界", "wqy"},
      {"Japanese", "こんにちは、カタカナ", "wqy"},
      {"Korean", "안녕하세요", "wqy"},
  };
  for (const Case& c : cases) {
    Label* l = Label::createWithTTF(c.text, "Fixture Font.otf", 40);
    ASSERT_NE(l, nullptr) << c.language;
    EXPECT_GT(l->getContentSize().width, 40) << c.language;
    for (unsigned g : l->shapedGlyphs()) EXPECT_NE(g, 0u) << c.language << ": a character has no glyph";
    bool found = false;
    for (const std::string& f : l->usedFonts()) found = found || f.find(c.fontPart) != std::string::npos;
    EXPECT_TRUE(found) << c.language << " not drawn with " << c.fontPart;
    const Image img = drawLabel(l);
    int ink = 0;
    for (size_t i = 0; i < img.rgba.size(); i += 4) ink += img.rgba[i] > 128;
    EXPECT_GT(ink, 100) << c.language;
  }
}

TEST_F(LabelTest, ArabicJoinsRightToLeftAndDevanagariFormsConjuncts) {
  // Beh alone vs. three behs: joined forms are other glyphs than the isolated one.
  Label* one = Label::createWithTTF("ب", "Fixture Font.otf", 40);
  Label* three = Label::createWithTTF("ببب", "Fixture Font.otf", 40);
  ASSERT_EQ(one->shapedGlyphs().size(), 1u);
  ASSERT_EQ(three->shapedGlyphs().size(), 3u);
  for (unsigned g : three->shapedGlyphs()) EXPECT_NE(g, one->shapedGlyphs()[0]);
  // Right to left: the visually first glyph of "بـا" (beh, alef) is the alef's final form,
  // the same glyph as the last one of "ببا".
  Label* ba = Label::createWithTTF("با", "Fixture Font.otf", 40);
  Label* bba = Label::createWithTTF("ببا", "Fixture Font.otf", 40);
  ASSERT_EQ(ba->shapedGlyphs().size(), 2u);
  ASSERT_EQ(bba->shapedGlyphs().size(), 3u);
  EXPECT_EQ(ba->shapedGlyphs()[0], bba->shapedGlyphs()[0]);
  // Digits read left to right inside right-to-left text: in "مرحبا 123" the leftmost glyphs
  // are 1, 2, 3 in that order (digit glyphs of a font are consecutive ids).
  Label* number = Label::createWithTTF("مرحبا 123", "Fixture Font.otf", 40);
  const auto& g = number->shapedGlyphs();
  ASSERT_GE(g.size(), 3u);
  EXPECT_EQ(g[1], g[0] + 1);
  EXPECT_EQ(g[2], g[0] + 2);
  // Ka + virama + ssa becomes one conjunct glyph, not three.
  Label* ksha = Label::createWithTTF("क्ष", "Fixture Font.otf", 40);
  EXPECT_LT(ksha->shapedGlyphs().size(), 3u);
  // Mixed scripts in one label: Latin with the label's font, the rest with fallbacks.
  Label* mixed = Label::createWithTTF("Sarah 你好 Привет", "Fixture Font.otf", 40);
  EXPECT_GE(mixed->usedFonts().size(), 3u);
}

// A kit whose fallbacks are DejaVu Sans (Arabic without the extended letters of Urdu) and
// then Noto Sans Arabic UI (those letters too), listed in fonts.txt as the generated kit does.
class JoiningFallbackTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    for (const char* f : {kSans, kExtendedArabic})
      ASSERT_TRUE(std::filesystem::exists(f)) << "fixture font missing: " << f << " (scripts/setup)";
    std::filesystem::copy_file(kSans, fixtureDir_ + "/Sans.ttf");
    std::filesystem::copy_file(kExtendedArabic, fixtureDir_ + "/Extended Arabic.ttf");
    std::ofstream(fixtureDir_ + "/fonts.txt") << "Sans.ttf\nExtended Arabic.ttf\n";
  }
  static constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kExtendedArabic = "/usr/share/fonts/truetype/noto/NotoSansArabicUI-Regular.ttf";

  // The file names (without the asset folder) a label was drawn with, in run order.
  static std::vector<std::string> fontNames(const Label* l) {
    std::vector<std::string> out;
    for (const std::string& f : l->usedFonts()) out.push_back(f.substr(f.rfind('/') + 1));
    return out;
  }
};

TEST_F(JoiningFallbackTest, WordOfAJoiningScriptIsDrawnInOneFontThatHasAllOfIt) {
  using Fonts = std::vector<std::string>;
  struct Case {
    const char* text;
    Fonts fonts;
  } cases[] = {
      // Heh goal is not in DejaVu: the whole word moves to the font that has every letter
      // (drawn per letter, its first three would come from DejaVu).
      {"سارہ", {"Extended Arabic.ttf"}},
      {"میک اپ", {"Sans.ttf"}},  // all in DejaVu: stays there
      {"کہ سارہ", {"Extended Arabic.ttf"}},
      // A Latin word keeps the label's font for the letters it has.
      {"Ģērbšanās", {"Sans.ttf", "Fixture Font.otf"}},
      // Mixed scripts: Latin with the label's font, the Urdu word in the one that has it.
      {"Sarah سارہ", {"Fixture Font.otf", "Extended Arabic.ttf"}},
  };
  for (const Case& c : cases) {
    Label* l = Label::createWithTTF(c.text, "Fixture Font.otf", 40);
    ASSERT_NE(l, nullptr) << c.text;
    for (unsigned g : l->shapedGlyphs()) EXPECT_NE(g, 0u) << c.text << ": a character has no glyph";
    EXPECT_EQ(fontNames(l), c.fonts) << c.text;
  }
  // The word moved to one font still joins: kaf and heh goal side by side shape to other
  // glyphs (final heh, initial kaf; visual order from the right) than the two letters apart.
  Label* joined = Label::createWithTTF("کہ", "Fixture Font.otf", 40);
  Label* apart = Label::createWithTTF("ک ہ", "Fixture Font.otf", 40);
  ASSERT_EQ(joined->shapedGlyphs().size(), 2u);
  ASSERT_EQ(apart->shapedGlyphs().size(), 3u);
  EXPECT_EQ(fontNames(joined), fontNames(apart));
  EXPECT_NE(joined->shapedGlyphs().front(), apart->shapedGlyphs().front()) << "heh goal does not join";
  EXPECT_NE(joined->shapedGlyphs().back(), apart->shapedGlyphs().back()) << "kaf does not join";
}

TEST_F(LabelTest, FontThatDoesNotLoadFallsBackToDefault) {
  Trace::instance().clearCaptured();
  Label* missing = Label::createWithTTF("Kara", "No Such Font.ttf", 40);
  ASSERT_NE(missing, nullptr);
  EXPECT_GT(missing->getContentSize().width, 40);
  EXPECT_TRUE(harness_->traced("missing \"No Such Font.ttf\""));
  std::ofstream(fixtureDir_ + "/Broken.ttf") << "this is not a font file at all";
  Label* broken = Label::createWithTTF("Kara", "Broken.ttf", 40);
  ASSERT_NE(broken, nullptr);
  EXPECT_GT(broken->getContentSize().width, 40);
  const auto warnings = Trace::instance().capturedWarnings();
  int notLoaded = 0;
  for (const auto& w : warnings) notLoaded += w.find("does not load; using the default font") != std::string::npos;
  EXPECT_EQ(notLoaded, 2);
  // Absurd sizes are clamped rather than allocating huge pictures.
  missing->setFontSize(-5);
  EXPECT_GT(missing->getContentSize().height, 0);
  missing->setFontSize(1e9f);
  EXPECT_LT(missing->getContentSize().height, 2000);
}

}  // namespace
}  // namespace vexel::test
