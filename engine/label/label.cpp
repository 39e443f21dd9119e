#include "engine/label/label.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/platform/platform.h"

namespace vexel {

namespace {

struct Font {
  std::string path;  // the cache key: the asset root and name, or a platform font's file path
  // An asset font is read through the kit's stream; FreeType calls back into it.
  std::unique_ptr<platform::AssetStream> stream;
  FT_StreamRec ftStream{};
  FT_Face face = nullptr;
  hb_font_t* hb = nullptr;
  float size = -1;

  void setSize(float px) {
    if (px == size) return;
    size = px;
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(px * 64)), 72, 72);
    hb_ft_font_changed(hb);
  }
  bool has(uint32_t cp) const { return FT_Get_Char_Index(face, cp) != 0; }
};

// Fonts are opened once per file and kept for the process: labels are re-rendered often
// (every font-size change) and opening a CJK collection costs milliseconds.
class FontLibrary {
 public:
  static FontLibrary& instance() {
    static FontLibrary* lib = new FontLibrary();
    return *lib;
  }

  // A font already opened (or refused) under `key`, else null.
  Font* find(const std::string& key) const {
    auto it = fonts_.find(key);
    return it == fonts_.end() ? nullptr : it->second.get();
  }

  // The key an asset font is cached under: fonts of another kit are other fonts.
  static std::string assetKey(const std::string& name) { return FileUtils::instance().assetRoot() + "/" + name; }

  // An asset font of the kit, read through its stream (an app package's assets are not files).
  Font* openAsset(const std::string& name) {
    const std::string key = assetKey(name);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    auto font = std::make_unique<Font>();
    font->path = key;
    std::string error;
    font->stream = FileUtils::instance().openAsset(name, &error);
    if (!font->stream) {
      warn("font \"%s\" cannot be read: %s", name.c_str(), error.c_str());
      fonts_[key] = nullptr;
      return nullptr;
    }
    FT_StreamRec& st = font->ftStream;
    st.base = nullptr;
    st.size = static_cast<unsigned long>(font->stream->size());
    st.pos = 0;
    st.descriptor.pointer = font->stream.get();
    st.read = &FontLibrary::readStream;
    st.close = nullptr;  // the Font owns the stream and outlives its face
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &st;
    return finish(key, std::move(font), args);
  }

  // A platform font: a file of the system, not of the kit.
  Font* openFile(const std::string& path) {
    if (path.empty()) return nullptr;
    auto it = fonts_.find(path);
    if (it != fonts_.end()) return it->second.get();
    auto font = std::make_unique<Font>();
    font->path = path;
    FT_Open_Args args{};
    args.flags = FT_OPEN_PATHNAME;
    args.pathname = const_cast<FT_String*>(path.c_str());
    return finish(path, std::move(font), args);
  }

  // Fallback fonts in order, for the current asset kit.
  const std::vector<Font*>& fallbacks() {
    const std::string root = FileUtils::instance().assetRoot();
    const auto source = FileUtils::instance().assetSource();
    if (root == fallbackRoot_ && source.get() == fallbackSource_ && fallbacksBuilt_) return fallbacks_;
    fallbackRoot_ = root;
    fallbackSource_ = source.get();
    fallbacksBuilt_ = true;
    fallbacks_.clear();
    std::vector<std::string> names;
    std::vector<uint8_t> list;
    if (FileUtils::instance().isFileExist("fonts.txt") && FileUtils::instance().readAsset("fonts.txt", list)) {
      std::istringstream in(std::string(list.begin(), list.end()));
      std::string line;
      while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && line[0] != '#') names.push_back(line);
      }
    }
    if (names.empty()) names = {"fallback-latin.ttf", "fallback-deva.ttf", "fallback-cjk.ttc", "fallback-arabic.ttf"};
    for (const std::string& n : names)
      if (FileUtils::instance().isFileExist(n))
        if (Font* f = openAsset(n)) fallbacks_.push_back(f);
    // Then the platform's fonts, script by script: the first file of each script that loads.
    if (const auto fonts = platform::backends().fonts) {
      for (platform::FontScript script :
           {platform::FontScript::Latin, platform::FontScript::Devanagari, platform::FontScript::Han}) {
        for (const std::string& p : fonts->fontFilesFor(script)) {
          Font* f = openFile(p);
          if (!f) continue;
          if (std::find(fallbacks_.begin(), fallbacks_.end(), f) == fallbacks_.end()) fallbacks_.push_back(f);
          break;
        }
      }
    }
    if (fallbacks_.empty()) warn("no fallback font found: text in other scripts will not show");
    return fallbacks_;
  }

 private:
  FontLibrary() {
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      warn("FreeType does not initialise: labels stay empty");
    }
  }
  static unsigned long readStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    auto* source = static_cast<platform::AssetStream*>(stream->descriptor.pointer);
    // A seek (count 0) must report failure with a non-zero result when it lands past the end.
    if (count == 0) return offset > source->size() ? 1 : 0;
    return static_cast<unsigned long>(source->read(offset, buffer, count));
  }

  Font* finish(const std::string& key, std::unique_ptr<Font> font, const FT_Open_Args& args) {
    if (!library_ || FT_Open_Face(library_, &args, 0, &font->face) != 0 || !font->face->charmap ||
        !FT_IS_SCALABLE(font->face)) {
      if (font->face) FT_Done_Face(font->face);
      fonts_[key] = nullptr;
      return nullptr;
    }
    font->hb = hb_ft_font_create_referenced(font->face);
    Font* raw = font.get();
    fonts_[key] = std::move(font);
    return raw;
  }

  FT_Library library_ = nullptr;
  std::map<std::string, std::unique_ptr<Font>> fonts_;
  std::vector<Font*> fallbacks_;
  std::string fallbackRoot_;
  const platform::AssetSource* fallbackSource_ = nullptr;
  bool fallbacksBuilt_ = false;
};

std::vector<uint32_t> decodeUTF8(const std::string& s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t c = uint8_t(s[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      if (i + len > s.size()) {
        len = 1;
      } else {
        uint32_t v = c & (0x7F >> len);
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
          const uint8_t cc = uint8_t(s[i + k]);
          if ((cc & 0xC0) != 0x80) {
            ok = false;
            break;
          }
          v = (v << 6) | (cc & 0x3F);
        }
        if (ok && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
          cp = v;
        else
          len = 1;
      }
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

bool isWeakScript(hb_script_t s) { return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN; }

// Scripts whose letters change shape with their neighbours: cursive scripts that join and
// the Brahmic scripts that form conjuncts and reorder vowel signs.
bool joinsLetters(hb_script_t s) {
  switch (s) {
    case HB_SCRIPT_ARABIC:
    case HB_SCRIPT_SYRIAC:
    case HB_SCRIPT_NKO:
    case HB_SCRIPT_MONGOLIAN:
    case HB_SCRIPT_MANDAIC:
    case HB_SCRIPT_ADLAM:
    case HB_SCRIPT_HANIFI_ROHINGYA:
    case HB_SCRIPT_DEVANAGARI:
    case HB_SCRIPT_BENGALI:
    case HB_SCRIPT_GURMUKHI:
    case HB_SCRIPT_GUJARATI:
    case HB_SCRIPT_ORIYA:
    case HB_SCRIPT_TAMIL:
    case HB_SCRIPT_TELUGU:
    case HB_SCRIPT_KANNADA:
    case HB_SCRIPT_MALAYALAM:
    case HB_SCRIPT_SINHALA:
    case HB_SCRIPT_TIBETAN:
    case HB_SCRIPT_MYANMAR:
    case HB_SCRIPT_KHMER:
      return true;
    default:
      return false;
  }
}

// Format characters that steer shaping (joiners, non-joiners, direction marks, variation
// selectors) and are never drawn: a font need not map them.
bool isDefaultIgnorable(uint32_t cp) {
  return cp == 0x00AD || cp == 0x034F || cp == 0x061C || (cp >= 0x180B && cp <= 0x180F) ||
         (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF || (cp >= 0xE0100 && cp <= 0xE01EF);
}

struct PlacedGlyph {
  Font* font;
  unsigned glyph;
  int64_t x;  // 26.6, from the line start
  int64_t y;  // 26.6 offset, y up
};

struct Line {
  std::vector<PlacedGlyph> glyphs;
  int64_t width = 0;  // 26.6
};

// Lays out one line: cut into runs of one script and one font, shape each run, and place the
// runs in visual order.
Line layoutLine(const std::vector<uint32_t>& cps, Font* primary, const std::vector<Font*>& fallbacks, float size,
                std::vector<std::string>& used) {
  Line line;
  const size_t n = cps.size();
  if (n == 0) return line;
  hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> script(n);
  for (size_t i = 0; i < n; ++i) script[i] = hb_unicode_script(uf, cps[i]);
  // Weak characters (spaces, digits, punctuation, marks) take the script around them.
  hb_script_t last = HB_SCRIPT_INVALID;
  for (size_t i = 0; i < n; ++i) {
    if (!isWeakScript(script[i]))
      last = script[i];
    else if (last != HB_SCRIPT_INVALID)
      script[i] = last;
  }
  hb_script_t next = HB_SCRIPT_LATIN;
  for (size_t i = n; i-- > 0;) {
    if (!isWeakScript(script[i]))
      next = script[i];
    else
      script[i] = next;
  }
  // A font per character: the label's font when it has the glyph, else the first fallback
  // that has it; marks stay with their base character's font.
  std::vector<Font*> font(n, primary);
  for (size_t i = 0; i < n; ++i) {
    const hb_script_t raw = hb_unicode_script(uf, cps[i]);
    if (i > 0 && (raw == HB_SCRIPT_INHERITED || (raw == HB_SCRIPT_COMMON && font[i - 1]->has(cps[i])))) {
      font[i] = font[i - 1];
      continue;
    }
    if (primary->has(cps[i])) continue;
    for (Font* f : fallbacks)
      if (f->has(cps[i])) {
        font[i] = f;
        break;
      }
  }
  // Letters of a joining script connect to their neighbours (Arabic joins, Devanagari forms
  // conjuncts); split across two fonts, a word mixes two designs whose joining strokes do not
  // meet. A stretch of such a script whose characters ended up in several fonts is therefore
  // drawn wholly in the first font (the label's own, then the fallbacks) that has all of
  // them, when one does.
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    bool mixed = false;
    while (j < n && script[j] == script[i]) {
      mixed = mixed || font[j] != font[i];
      ++j;
    }
    if (mixed && joinsLetters(script[i])) {
      auto hasAll = [&](const Font* f) {
        for (size_t k = i; k < j; ++k)
          if (!isDefaultIgnorable(cps[k]) && !f->has(cps[k])) return false;
        return true;
      };
      Font* whole = hasAll(primary) ? primary : nullptr;
      for (size_t k = 0; !whole && k < fallbacks.size(); ++k)
        if (hasAll(fallbacks[k])) whole = fallbacks[k];
      if (whole) std::fill(font.begin() + long(i), font.begin() + long(j), whole);
    }
    i = j;
  }
  // Digits form runs of their own: they read left to right even inside right-to-left text.
  auto isDigit = [&](uint32_t cp) {
    return hb_unicode_general_category(uf, cp) == HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER;
  };
  struct Run {
    size_t start, len;
    hb_script_t script;
    Font* font;
    int level;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    const bool digit = isDigit(cps[i]);
    while (j < n && script[j] == script[i] && font[j] == font[i] && isDigit(cps[j]) == digit) ++j;
    runs.push_back(Run{i, j - i, script[i], font[i], digit ? -1 : 0});
    i = j;
  }
  // Embedding levels, as the bidirectional algorithm gives them for text without explicit
  // marks: the paragraph direction is that of the first strong character; right-to-left
  // scripts are odd, other text even; digits after right-to-left text (or in a right-to-left
  // paragraph) sit one level above it.
  auto rtl = [](hb_script_t sc) { return hb_script_get_horizontal_direction(sc) == HB_DIRECTION_RTL; };
  int base = 0;
  for (size_t i = 0; i < n; ++i) {
    const hb_script_t raw = hb_unicode_script(uf, cps[i]);
    if (!isWeakScript(raw)) {
      base = rtl(raw) ? 1 : 0;
      break;
    }
  }
  bool lastStrongRtl = base == 1;
  for (Run& r : runs) {
    if (r.level < 0) {
      r.level = (lastStrongRtl || base == 1) ? 2 : 0;
    } else {
      const bool isRtl = rtl(r.script);
      r.level = isRtl ? 1 : (base == 1 ? 2 : 0);
      lastStrongRtl = isRtl;
    }
  }
  // Visual order: from the highest level down, reverse every stretch of runs at that level or above.
  int maxLevel = 0;
  for (const Run& r : runs) maxLevel = std::max(maxLevel, r.level);
  for (int k = maxLevel; k >= 1; --k) {
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].level < k) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && runs[j].level >= k) ++j;
      std::reverse(runs.begin() + long(i), runs.begin() + long(j));
      i = j;
    }
  }

  hb_buffer_t* buf = hb_buffer_create();
  for (const Run& r : runs) {
    r.font->setSize(size);
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf32(buf, cps.data(), int(n), unsigned(r.start), int(r.len));
    hb_buffer_set_direction(buf, r.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, r.script);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(r.font->hb, buf, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    for (unsigned g = 0; g < count; ++g) {
      line.glyphs.push_back(PlacedGlyph{r.font, info[g].codepoint, line.width + pos[g].x_offset, pos[g].y_offset});
      line.width += pos[g].x_advance;
    }
    if (used.empty() || used.back() != r.font->path) used.push_back(r.font->path);
  }
  hb_buffer_destroy(buf);
  return line;
}

// Coverage of one glyph (optionally its stroked outline) max-accumulated into `cov`.
void rasterGlyph(FT_Glyph source, FT_Stroker stroker, int penX, int baseline, std::vector<uint8_t>& cov, int w, int h) {
  FT_Glyph g = nullptr;
  if (FT_Glyph_Copy(source, &g) != 0) return;
  if (stroker) {
    if (g->format != FT_GLYPH_FORMAT_OUTLINE || FT_Glyph_Stroke(&g, stroker, 1) != 0) {
      FT_Done_Glyph(g);
      return;
    }
  }
  if (FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
    FT_Done_Glyph(g);
    return;
  }
  auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
  const FT_Bitmap& bm = bg->bitmap;
  const int left = penX + bg->left, top = baseline - bg->top;
  for (unsigned row = 0; row < bm.rows; ++row) {
    const int y = top + int(row);
    if (y < 0 || y >= h) continue;
    const uint8_t* src = bm.buffer + ptrdiff_t(row) * bm.pitch;
    for (unsigned col = 0; col < bm.width; ++col) {
      const int x = left + int(col);
      if (x < 0 || x >= w) continue;
      uint8_t& d = cov[size_t(y) * size_t(w) + size_t(x)];
      d = std::max(d, src[col]);
    }
  }
  FT_Done_Glyph(g);
}

}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
  auto* l = new Label();
  if (!l->initWithTTF(text, fontFile, fontSize)) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  text_ = text;
  fontFile_ = fontFile;
  fontSize_ = fontSize;
  const bool exists = FileUtils::instance().isFileExist(fontFile);
  if (!exists) Trace::instance().missing(fontFile);
  if (exists && FontLibrary::instance().openAsset(fontFile)) {
    fontPath_ = FontLibrary::assetKey(fontFile);
  } else {
    const auto& fb = FontLibrary::instance().fallbacks();
    fontPath_ = fb.empty() ? std::string() : fb.front()->path;
    warn("font \"%s\" does not load; using the default font%s%s", fontFile.c_str(), fontPath_.empty() ? "" : " ",
         fontPath_.c_str());
  }
  render();
  return true;
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  render();
}

void Label::setFontSize(float size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  render();
}

void Label::setColor(const Color3B& color) {
  if (color == getColor()) return;
  Node::setColor(color);
  render();
}

void Label::enableStroke(const Color3B& color, float width) {
  strokeColor_ = color;
  strokeWidth_ = width > 0 ? width : 0;
  render();
}

void Label::disableStroke() {
  strokeWidth_ = 0;
  render();
}

void Label::render() {
  usedFonts_.clear();
  glyphs_.clear();
  FontLibrary& lib = FontLibrary::instance();
  Font* primary = fontPath_.empty() ? nullptr : lib.find(fontPath_);
  const auto& fallbacks = lib.fallbacks();
  // Sizes below a pixel or absurdly large ones are clamped: both would only waste memory.
  float size = fontSize_;
  if (!(size >= 1)) size = 1;
  if (size > 512) size = 512;
  if (!primary) {
    texture_ = RefPtr<Texture2D>();
    setContentSize(Size(0, 0));
    return;
  }
  std::vector<Line> lines;
  {
    std::string current;
    std::vector<std::string> parts;
    for (char c : text_) {
      if (c == '\n') {
        parts.push_back(current);
        current.clear();
      } else
        current += c;
    }
    parts.push_back(current);
    for (const std::string& p : parts) lines.push_back(layoutLine(decodeUTF8(p), primary, fallbacks, size, usedFonts_));
  }
  for (const Line& l : lines)
    for (const PlacedGlyph& g : l.glyphs) glyphs_.push_back(g.glyph);
  // Line metrics: the tallest of the fonts used, so no script is cut off.
  primary->setSize(size);
  int64_t ascender = primary->face->size->metrics.ascender, descender = primary->face->size->metrics.descender;
  for (const Line& l : lines)
    for (const PlacedGlyph& g : l.glyphs) {
      ascender = std::max<int64_t>(ascender, g.font->face->size->metrics.ascender);
      descender = std::min<int64_t>(descender, g.font->face->size->metrics.descender);
    }
  const int lineHeight = int((ascender - descender + 63) / 64);
  const int pad = strokeWidth_ > 0 ? int(std::ceil(strokeWidth_)) + 1 : 1;
  int64_t maxWidth = 0;
  for (const Line& l : lines) maxWidth = std::max(maxWidth, l.width);
  const int w = int((maxWidth + 63) / 64) + 2 * pad;
  const int h = lineHeight * int(lines.size()) + 2 * pad;
  const bool empty = maxWidth == 0;
  if (empty || w > 8192 || h > 8192) {
    if (!empty) warn("label text too large to draw (%dx%d)", w, h);
    texture_ = RefPtr<Texture2D>();
    setContentSize(Size(empty ? 0 : float(w), float(h)));
    return;
  }

  std::vector<uint8_t> fill(size_t(w) * size_t(h), 0), stroke;
  FT_Stroker stroker = nullptr;
  if (strokeWidth_ > 0) {
    stroke.assign(fill.size(), 0);
    FT_Stroker_New(primary->face->glyph->library, &stroker);
    FT_Stroker_Set(stroker, FT_Fixed(std::lround(strokeWidth_ * 64)), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
  }
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    const int lineLeft = pad + int((maxWidth - l.width) / 2 / 64);  // centred lines
    const int baseline = pad + int(li) * lineHeight + int((ascender + 63) / 64);
    for (const PlacedGlyph& g : l.glyphs) {
      g.font->setSize(size);
      if (FT_Load_Glyph(g.font->face, g.glyph, FT_LOAD_NO_BITMAP) != 0) continue;
      FT_Glyph glyph = nullptr;
      if (FT_Get_Glyph(g.font->face->glyph, &glyph) != 0) continue;
      const int penX = lineLeft + int(std::lround(double(g.x) / 64.0));
      const int penY = baseline - int(std::lround(double(g.y) / 64.0));
      if (stroker) rasterGlyph(glyph, stroker, penX, penY, stroke, w, h);
      rasterGlyph(glyph, nullptr, penX, penY, fill, w, h);
      FT_Done_Glyph(glyph);
    }
  }
  if (stroker) FT_Stroker_Done(stroker);

  // Fill over stroke, premultiplied.
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(size_t(w) * size_t(h) * 4);
  const Color3B fc = getColor(), sc = strokeColor_;
  for (size_t i = 0; i < fill.size(); ++i) {
    const unsigned fa = fill[i];
    const unsigned sa = stroke.empty() ? 0 : stroke[i];
    const unsigned under = sa * (255 - fa) / 255;  // stroke coverage left visible
    uint8_t* p = &img.rgba[i * 4];
    p[0] = uint8_t((fc.r * fa + sc.r * under + 127) / 255);
    p[1] = uint8_t((fc.g * fa + sc.g * under + 127) / 255);
    p[2] = uint8_t((fc.b * fa + sc.b * under + 127) / 255);
    p[3] = uint8_t(std::min(255u, fa + under));
  }
  if (texture_ && texture_->getReferenceCount() == 1) {
    texture_->setImage(std::move(img));
  } else {
    texture_ = Texture2D::createWithImage(std::move(img), "<label>");
  }
  setContentSize(Size(float(w), float(h)));
}

void Label::draw(Renderer* renderer, const AffineTransform& world, uint8_t displayedOpacity) {
  if (!renderer || !texture_) return;
  const Size& s = getContentSize();
  const uint8_t a = displayedOpacity;
  // The colours are in the picture; the vertex colour only carries the opacity.
  renderer->drawQuad(texture_.get(), BlendFunc::premultiplied(),
                     makeQuad(world, Rect(0, 0, s.width, s.height), 0, 0, 1, 1, Color4B{a, a, a, a}));
}

}  // namespace vexel
