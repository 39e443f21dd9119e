// Drawing benchmarks, each measured side by side with its baseline in one run:
//   Sprites       5,000 rotating alpha-blended sprites from one atlas at 768x1024, batched vs
//                 one draw call per sprite (frame time includes waiting for the GPU);
//   BrushStroke   1,000 brush stamps along a stroke into a full-screen render texture with the
//                 alpha-only write mask, batched vs one draw call per stamp;
//   PhotoSave     render + read back + save a 768x1024 RGBA capture: our writer vs libpng at
//                 its default settings (bytes reported as a counter);
//   DecodeKit     decoding every PNG of the asset kit (premultiplied): libpng's simplified
//                 API, libspng, and the engine's decodePNG (libdeflate fast path).
// Headless on Mesa's llvmpipe. The asset kit is read from VELMORA_ASSET_DIR (or the
// environment variable of the same name); the photo uses its pictures when present.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <random>

#include "engine/base/file_utils.h"
#include "engine/desktop/desktop.h"
#include "engine/director/director.h"
#include "engine/render/gles2_renderer.h"
#include "engine/render/image_io.h"
#include "engine/render/render_texture.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/texture/png_decode.h"

using namespace vexel;

namespace {

std::string assetDir() {
  if (const char* env = std::getenv("VELMORA_ASSET_DIR")) return env;
  return VELMORA_ASSET_DIR;
}

struct GL {
  std::unique_ptr<GLContext> context;
  std::unique_ptr<GLES2Renderer> renderer;
  static GL& get() {
    static GL gl;
    if (!gl.context) {
      std::string error;
      gl.context = desktop::createHeadlessContext(768, 1024, &error);
      if (!gl.context) {
        std::fprintf(stderr, "headless GL: %s\n", error.c_str());
        std::exit(1);
      }
      gl.renderer = std::make_unique<GLES2Renderer>(gl.context.get());
      Director::getInstance()->setRenderer(gl.renderer.get());
    }
    return gl;
  }
};

// A 256x256 atlas of 16 soft coloured discs.
Texture2D* atlas() {
  static RefPtr<Texture2D> tex;
  if (tex) return tex.get();
  Image img;
  img.width = img.height = 256;
  img.rgba.resize(256 * 256 * 4);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const int cell = (y / 64) * 4 + x / 64;
      const float dx = float(x % 64) - 31.5f, dy = float(y % 64) - 31.5f;
      const float a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 32.0f);
      uint8_t* p = &img.rgba[size_t(y * 256 + x) * 4];
      p[0] = uint8_t((cell * 53) % 256);
      p[1] = uint8_t((cell * 97) % 256);
      p[2] = uint8_t((cell * 31 + 90) % 256);
      p[3] = uint8_t(a * 255);
    }
  premultiplyAlpha(img);
  tex = Texture2D::createWithImage(std::move(img), "atlas");
  return tex.get();
}

void BM_Sprites(benchmark::State& state) {
  GL& gl = GL::get();
  const bool batched = state.range(0) == 1;
  const float side = float(state.range(1));  // sprite size in pixels
  RefPtr<Node> root = Node::create();
  std::mt19937 rng(1);
  std::vector<Sprite*> sprites;
  for (int i = 0; i < 5000; ++i) {
    const int cell = int(rng() % 16);
    Sprite* s = Sprite::createWithTexture(atlas(), Rect(float(cell % 4 * 64), float(cell / 4 * 64), 64, 64));
    s->setPosition(float(rng() % 768), float(rng() % 1024));
    s->setScale(side / 64.0f * (0.75f + float(rng() % 50) / 100.0f));
    s->setOpacity(uint8_t(128 + rng() % 128));
    root->addChild(s);
    sprites.push_back(s);
  }
  gl.renderer->setBatching(batched);
  for (auto _ : state) {
    for (Sprite* s : sprites) s->setRotation(s->getRotation() + 1.5f);
    gl.renderer->resetStats();
    gl.renderer->beginFrame();
    root->visit(gl.renderer.get(), AffineTransform::identity(), 255);
    gl.renderer->flush();
    gl.context->swap();  // waits for the GPU
  }
  state.counters["draw_calls"] = double(gl.renderer->stats().drawCalls);
  gl.renderer->setBatching(true);
}
BENCHMARK(BM_Sprites)->Args({1, 16})->Args({0, 16})->Args({1, 64})->Args({0, 64})->ArgNames({"batched", "px"})->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BrushStroke(benchmark::State& state) {
  GL& gl = GL::get();
  const bool batched = state.range(0) == 1;
  RefPtr<RenderTexture> rt = RenderTexture::create(768, 1024);
  RefPtr<Sprite> brush = Sprite::createWithTexture(atlas(), Rect(0, 0, 64, 64));
  brush->setScale(0.6f);
  brush->setBlendFunc(BlendFunc{blend::ZERO, blend::ZERO});
  gl.renderer->setBatching(batched);
  std::mt19937 rng(2);
  for (auto _ : state) {
    state.PauseTiming();
    rt->clear(0, 0, 0, 1);
    glFinish();
    state.ResumeTiming();
    gl.renderer->resetStats();
    rt->begin();
    for (int i = 0; i < 1000; ++i) {
      const float f = float(i) / 1000.0f;
      brush->setPosition(100 + 560 * f, 300 + 300 * std::sin(f * 6.28f));
      brush->setRotation(float(rng() % 360));
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
      brush->visit();
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    rt->end();
    glFinish();
  }
  state.counters["draw_calls"] = double(gl.renderer->stats().drawCalls);
  gl.renderer->setBatching(true);
}
BENCHMARK(BM_BrushStroke)->Arg(1)->Arg(0)->ArgNames({"batched"})->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A photo-like scene: the kit's Spa background and girl when present, else drawn shapes.
Node* photoScene() {
  static RefPtr<Node> scene;
  if (scene) return scene.get();
  FileUtils::instance().setAssetRoot(assetDir());
  scene = Node::create();
  const char* pictures[][3] = {{"Spa_View_I_Pad.png", "384", "512"},   {"P3_character1.png", "384", "510"},
                               {"Spa_View_Towel.png", "379", "753"},   {"char_Cloth.png", "382", "180"},
                               {"makeup_lips_0.png", "384", "480"},    {"Spa_View_Dirty_Mask.png", "388", "578"}};
  int found = 0;
  for (auto& p : pictures) {
    if (!FileUtils::instance().isFileExist(p[0])) continue;
    Sprite* s = Sprite::create(p[0]);
    s->setPosition(std::stof(p[1]), std::stof(p[2]));
    scene->addChild(s);
    ++found;
  }
  if (found == 0) {
    std::mt19937 rng(3);
    for (int i = 0; i < 300; ++i) {
      Sprite* s = Sprite::createWithTexture(atlas(), Rect(float(i % 4 * 64), float(i / 4 % 4 * 64), 64, 64));
      s->setPosition(float(rng() % 768), float(rng() % 1024));
      s->setScale(1 + float(rng() % 300) / 100.0f);
      scene->addChild(s);
    }
  }
  return scene.get();
}

Image capture(GL& gl) {
  RefPtr<RenderTexture> rt = RenderTexture::create(768, 1024);
  rt->beginWithClear(0, 0, 0, 0);
  photoScene()->visit();
  rt->end();
  return rt->newImage();
}

bool writeWithLibpngDefaults(const std::string& path, const Image& img) {
  png_image p;
  std::memset(&p, 0, sizeof p);
  p.version = PNG_IMAGE_VERSION;
  p.width = png_uint_32(img.width);
  p.height = png_uint_32(img.height);
  p.format = PNG_FORMAT_RGBA;
  const bool ok = png_image_write_to_file(&p, path.c_str(), 0, img.rgba.data(), 0, nullptr) != 0;
  png_image_free(&p);
  return ok;
}

void BM_PhotoSave(benchmark::State& state) {
  GL& gl = GL::get();
  // 0 libpng default; ours: 1 default (Up, level 4, threads), 2 level 1, 3 one thread (level 1), 4 level 3
  const int mode = int(state.range(0));
  const std::string path = (std::filesystem::temp_directory_path() / "vexel-bench-photo.png").string();
  PNGWriteOptions opt;
  if (mode == 2) opt = PNGWriteOptions{1, PNGFilter::Up, true};
  if (mode == 3) opt = PNGWriteOptions{1, PNGFilter::Up, true, 1};  // one thread (libdeflate)
  if (mode == 4) opt = PNGWriteOptions{3, PNGFilter::Up, true};
  capture(gl);  // first upload of the pictures is not part of a photo
  for (auto _ : state) {
    const Image img = capture(gl);
    const bool ok = mode == 0 ? writeWithLibpngDefaults(path, img) : savePNG(path, img, opt);
    if (!ok) state.SkipWithError("write failed");
  }
  state.counters["bytes"] = double(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_PhotoSave)
    ->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)
    ->ArgNames({"writer"})->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The encoder alone on the same captured picture (writer numbers as in BM_PhotoSave).
void BM_PhotoEncodeOnly(benchmark::State& state) {
  GL& gl = GL::get();
  const Image img = capture(gl);
  const int mode = int(state.range(0));
  PNGWriteOptions opt;
  if (mode == 2) opt = PNGWriteOptions{1, PNGFilter::Up, true};
  if (mode == 3) opt = PNGWriteOptions{1, PNGFilter::Up, true, 1};  // one thread (libdeflate)
  if (mode == 4) opt = PNGWriteOptions{3, PNGFilter::Up, true};
  const std::string path = (std::filesystem::temp_directory_path() / "vexel-bench-photo2.png").string();
  for (auto _ : state) {
    if (mode == 0) writeWithLibpngDefaults(path, img); else savePNG(path, img, opt);
  }
  state.counters["bytes"] = double(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_PhotoEncodeOnly)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->ArgNames({"writer"})->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Render + read back only (no encoding).
void BM_PhotoCaptureOnly(benchmark::State& state) {
  GL& gl = GL::get();
  capture(gl);
  for (auto _ : state) benchmark::DoNotOptimize(capture(gl));
}
BENCHMARK(BM_PhotoCaptureOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

std::vector<std::vector<uint8_t>>& kitFiles() {
  static std::vector<std::vector<uint8_t>> files;
  static bool loaded = false;
  if (loaded) return files;
  loaded = true;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(assetDir(), ec)) {
    if (e.path().extension() != ".png") continue;
    std::vector<uint8_t> bytes;
    if (FileUtils::readFile(e.path().string(), bytes)) files.push_back(std::move(bytes));
  }
  return files;
}

bool decodeSpng(const std::vector<uint8_t>& data, Image& out) {
  spng_ctx* ctx = spng_ctx_new(0);
  if (!ctx) return false;
  spng_set_png_buffer(ctx, data.data(), data.size());
  spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE);
  spng_ihdr ihdr;
  size_t size = 0;
  bool ok = spng_get_ihdr(ctx, &ihdr) == 0 && spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
  if (ok) {
    out.width = int(ihdr.width);
    out.height = int(ihdr.height);
    out.rgba.resize(size);
    ok = spng_decode_image(ctx, out.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
    if (ok) premultiplyAlpha(out);
  }
  spng_ctx_free(ctx);
  return ok;
}

void BM_DecodeKit(benchmark::State& state) {
  const auto& files = kitFiles();
  if (files.empty()) {
    state.SkipWithError("no PNG files in the asset folder (set VELMORA_ASSET_DIR)");
    return;
  }
  const int decoder = int(state.range(0));  // 0 the engine's decodePNG, 1 libspng, 2 libpng simplified
  size_t pixels = 0;
  for (auto _ : state) {
    pixels = 0;
    for (const auto& f : files) {
      Image img;
      bool ok = false;
      if (decoder == 1) {
        ok = decodeSpng(f, img);
      } else if (decoder == 2) {
        ok = png_detail::decodeLibpng(f.data(), f.size(), img, nullptr);
        if (ok) premultiplyAlpha(img);
      } else {
        ok = decodePNG(f.data(), f.size(), img);
      }
      if (!ok) state.SkipWithError("decode failed");
      pixels += img.rgba.size() / 4;
    }
  }
  state.counters["files"] = double(files.size());
  state.counters["Mpixels"] = double(pixels) / 1e6;
}
BENCHMARK(BM_DecodeKit)->Arg(2)->Arg(1)->Arg(0)->ArgNames({"decoder"})->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
