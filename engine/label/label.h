#pragma once
// TrueType text. The text is shaped with HarfBuzz and drawn with FreeType into a picture that
// the label shows like a sprite: an outline pass in the stroke colour first (FreeType's
// stroker), then the fill on top. The content size is the size of that picture, measured
// from the shaped text, so a screen can fit a label to a width by changing its font size.
//
// Scripts the label's own font does not cover are drawn with fallback fonts: the text is cut
// into runs of one script and one font, each shaped on its own (right-to-left runs such as
// Arabic join and read from the right; Devanagari forms its conjuncts). A character takes the
// label's font when that has it, else the first fallback that has it; but a stretch of a
// joining script (Arabic, Devanagari, ...) is kept in one font, the first that has all its
// characters, so that a word never mixes two designs. The fallback fonts are the files listed
// in "fonts.txt" in the asset folder ("fallback-latin.ttf", "fallback-deva.ttf",
// "fallback-cjk.ttc", "fallback-arabic.ttf" when it is absent), then the first font file that
// loads of those the platform offers for Latin, Devanagari and Han (platform::FontFiles; on
// the desktop Debian's DejaVu Sans, Lohit Devanagari and WenQuanYi Micro Hei). A font file
// that does not load is logged and replaced by the first fallback font.
//
//   Label* name = Label::createWithTTF("Rachel", "Indians Lives.ttf", 90);
//   name->enableStroke(Color3B{255, 255, 255}, 2.5f);
//   name->setColor(Color3B{2, 0, 254});

#include <string>

#include "engine/scene/node.h"
#include "engine/texture/texture.h"

namespace vexel {

class Label : public Node {
 public:
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);

  // Changing the text, size, colour or stroke renders the picture again at once, so
  // getContentSize() (the picture's size: shaped advance plus the stroke on both sides, line
  // height from the tallest font used) is always current. Sizes are clamped to 1..512.
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  void setFontSize(float size);
  float getFontSize() const { return fontSize_; }
  const std::string& getFontFile() const { return fontFile_; }
  // The fill colour of the text.
  void setColor(const Color3B& color) override;
  void enableStroke(const Color3B& color, float width);
  void disableStroke();
  bool isStrokeEnabled() const { return strokeWidth_ > 0; }
  float getStrokeWidth() const { return strokeWidth_; }
  const Color3B& getStrokeColor() const { return strokeColor_; }

  // The rendered picture (null for an empty string).
  Texture2D* getTexture() const { return texture_.get(); }
  // Fonts the last rendering used, in run order (for tests: which fallback drew what).
  const std::vector<std::string>& usedFonts() const { return usedFonts_; }
  // Glyph ids of the last rendering in visual order (0 = a character no font could show).
  const std::vector<unsigned>& shapedGlyphs() const { return glyphs_; }

  void draw(Renderer* renderer, const AffineTransform& world, uint8_t displayedOpacity) override;

 protected:
  Label() = default;
  bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
  void render();

 private:
  std::string text_;
  std::string fontFile_;
  std::string fontPath_;  // resolved file (the default font when fontFile_ does not load)
  float fontSize_ = 12;
  Color3B strokeColor_{0, 0, 0};
  float strokeWidth_ = 0;
  RefPtr<Texture2D> texture_;
  std::vector<std::string> usedFonts_;
  std::vector<unsigned> glyphs_;
};

}  // namespace vexel
