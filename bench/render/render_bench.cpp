// Drawing benchmarks, each measured side by side with its baseline in one run:
//   Sprites       5,000 rotating alpha-blended sprites from one atlas at 768x1024, batched vs
//                 one draw call per sprite (frame time includes waiting for the GPU);
//   SpriteSubmit  the same 5,000 sprites on an 8x8 surface, so that the rasteriser costs next to
//                 nothing: the engine (scene graph + renderer) against a hand-written GLES2 loop
//                 (same shaders, vertex layout, GL calls and per-sprite transform), frame by
//                 frame in turns, batched into one draw and with one draw per sprite; the
//                 counters give each one's main-thread CPU and their ratio;
//   BrushStroke   1,000 brush stamps along a stroke into a full-screen render texture with the
//                 alpha-only write mask, batched vs one draw call per stamp;
//   PhotoSave     render + read back + save a 768x1024 RGBA capture: our writer vs libpng at
//                 its default settings (bytes reported as a counter);
//   DecodeKit     decoding every PNG of the asset kit (premultiplied): libpng's simplified
//                 API, libspng, the engine's decodePNG (libdeflate fast path, premultiplied row
//                 by row as it unfilters), and the same fast path straight followed by a
//                 separate premultiplying pass over the picture (how decodePNG worked before).
//                 libspng does not know the kit's trIm chunk: it decodes only the stored part
//                 of a trimmed picture (storedMpixels); the others give the whole frame.
// Headless on Mesa's llvmpipe. The asset kit is read from VELMORA_ASSET_DIR (or the
// environment variable of the same name); the photo uses its pictures when present.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <png.h>
#include <spng.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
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
      // No frame loop drains the pool here: what was handed over at creation goes now.
      AutoreleasePool::instance().clear();
    }
    gl.context->makeCurrent();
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
BENCHMARK(BM_Sprites)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Args({1, 16})
    ->Args({0, 16})
    ->Args({1, 64})
    ->Args({0, 64})
    ->ArgNames({"batched", "px"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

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
      gl.renderer->setColorMask(ColorMask::alphaOnly());
      brush->visit();
      gl.renderer->setColorMask(ColorMask{});
    }
    rt->end();
    glFinish();
  }
  state.counters["draw_calls"] = double(gl.renderer->stats().drawCalls);
  gl.renderer->setBatching(true);
}
BENCHMARK(BM_BrushStroke)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"batched"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// ---- the renderer's own cost: engine vs a hand-written GLES2 loop on an 8x8 surface ----
//
// Both paths draw the same 5,000 sprites (atlas cell, position, scale, opacity, a rotation
// that turns 1.5 degrees a frame) through the same GL calls: one clear, the vertices of the
// frame streamed with glBufferData (GL_STREAM_DRAW) in the same 20-byte layout and one
// glDrawElements, or one glBufferData and glDrawElements per sprite; then glFinish. The
// surface is 8x8 pixels showing 768x1024 units, so the rasteriser has next to nothing to do
// and what is left is main-thread CPU: for the engine its scene graph (visit, transforms, the
// sprites' quads) and renderer (batching, the vertex store) plus the driver's work on the
// calling thread (the vertex upload, vertex shading and binning), for the hand loop its own
// arithmetic plus the same driver work.
//
// The two run frame by frame in turns within one benchmark (which goes first alternates), each
// frame timed with the calling thread's CPU clock, so that load on the machine falls on both
// alike and every repetition gives its own ratio: the counters are each path's CPU per frame,
// per sprite, and the ratio engine / hand; --benchmark_repetitions=N adds their min, median
// and max over the repetitions.

constexpr int kSubmitSprites = 5000;
constexpr int kSubmitWarmUpFrames = 20;

// The sprites both paths draw: atlas cell, position, scale, opacity, rotation.
struct SpriteSpec {
  int cell;
  float x, y, scale, rotation;
  uint8_t opacity;
};

std::vector<SpriteSpec> submitSprites() {
  std::mt19937 rng(1);
  std::vector<SpriteSpec> out;
  for (int i = 0; i < kSubmitSprites; ++i) {
    SpriteSpec s;
    s.cell = int(rng() % 16);
    s.x = float(rng() % 768);
    s.y = float(rng() % 1024);
    s.scale = 16.0f / 64.0f * (0.75f + float(rng() % 50) / 100.0f);
    s.opacity = uint8_t(128 + rng() % 128);
    s.rotation = 0;
    out.push_back(s);
  }
  return out;
}

// An 8x8 context of its own per path, so that neither sees the other's GL state.
std::unique_ptr<GLContext> tinyContext() {
  std::string error;
  auto ctx = desktop::createHeadlessContext(8, 8, &error);
  if (!ctx) {
    std::fprintf(stderr, "headless GL: %s\n", error.c_str());
    std::exit(1);
  }
  return ctx;
}

double threadCPUSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The engine: sprites in a scene graph, drawn by GLES2Renderer.
struct EngineSubmit {
  std::unique_ptr<GLContext> ctx = tinyContext();
  std::unique_ptr<GLES2Renderer> renderer = std::make_unique<GLES2Renderer>(ctx.get());
  RefPtr<Node> root = Node::create();
  std::vector<Sprite*> sprites;

  EngineSubmit() {
    ctx->makeCurrent();
    // The hand loop's projection: 768x1024 design units onto the 8x8 surface.
    renderer->setDesignSize(Size(768, 1024));
    for (const SpriteSpec& spec : submitSprites()) {
      Sprite* s =
          Sprite::createWithTexture(atlas(), Rect(float(spec.cell % 4 * 64), float(spec.cell / 4 * 64), 64, 64));
      s->setPosition(spec.x, spec.y);
      s->setScale(spec.scale);
      s->setOpacity(spec.opacity);
      root->addChild(s);
      sprites.push_back(s);
    }
  }
  ~EngineSubmit() {
    ctx->makeCurrent();
    root = RefPtr<Node>();
    renderer.reset();
    // The atlas had its GPU copy in this context: the other benchmarks upload it afresh.
    atlas()->gpuName = 0;
    atlas()->gpuContext = 0;
  }
  uint64_t frame(bool batched) {
    renderer->setBatching(batched);
    for (Sprite* s : sprites) s->setRotation(s->getRotation() + 1.5f);
    renderer->resetStats();
    renderer->beginFrame();
    root->visit(renderer.get(), AffineTransform::identity(), 255);
    renderer->flush();
    ctx->swap();
    return renderer->stats().drawCalls;
  }
};

// What an application without the engine would write: the same shaders and vertex layout, the
// sprite's corners transformed on the CPU, one streamed vertex buffer.
struct HandSubmit {
  struct V {
    float x, y, u, v;
    uint8_t r, g, b, a;
  };
  std::unique_ptr<GLContext> ctx = tinyContext();
  GLuint program = 0, vbo = 0, ibo = 0, tex = 0;
  std::vector<SpriteSpec> sprites = submitSprites();
  std::vector<V> verts = std::vector<V>(size_t(kSubmitSprites) * 4);

  HandSubmit() {
    ctx->makeCurrent();
    const char* vs =
        "attribute vec2 a_pos; attribute vec2 a_uv; attribute vec4 a_color; uniform vec4 u_proj;"
        "varying vec2 v_uv; varying vec4 v_color; void main() {"
        "gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0); v_uv = a_uv; v_color = a_color; }";
    const char* fs =
        "precision mediump float; uniform sampler2D u_tex; varying vec2 v_uv; varying vec4 v_color;"
        "void main() { gl_FragColor = texture2D(u_tex, v_uv) * v_color; }";
    auto shader = [](GLenum type, const char* src) {
      GLuint s = glCreateShader(type);
      glShaderSource(s, 1, &src, nullptr);
      glCompileShader(s);
      return s;
    };
    program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER, vs));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER, fs));
    glBindAttribLocation(program, 0, "a_pos");
    glBindAttribLocation(program, 1, "a_uv");
    glBindAttribLocation(program, 2, "a_color");
    glLinkProgram(program);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_tex"), 0);
    std::vector<uint16_t> idx(size_t(kSubmitSprites) * 6);
    for (int q = 0; q < kSubmitSprites; ++q) {
      const uint16_t b = uint16_t(q * 4);
      const uint16_t six[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
      std::memcpy(&idx[size_t(q) * 6], six, sizeof six);
    }
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(offsetof(V, r)));
    const Image& img = atlas()->image();
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, 8, 8);
    glUniform4f(glGetUniformLocation(program, "u_proj"), 2.0f / 768, 2.0f / 1024, -1.0f, -1.0f);
    glClearColor(0, 0, 0, 1);
  }
  ~HandSubmit() {
    ctx->makeCurrent();
    glDeleteTextures(1, &tex);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteProgram(program);
  }
  uint64_t frame(bool batched) {
    uint64_t draws = 0;
    glClear(GL_COLOR_BUFFER_BIT);
    for (size_t i = 0; i < sprites.size(); ++i) {
      SpriteSpec& s = sprites[i];
      s.rotation += 1.5f;
      const double r = s.rotation * M_PI / 180.0;
      const float cs = float(std::cos(r)) * s.scale, sn = float(std::sin(r)) * s.scale;
      const float u0 = float(s.cell % 4) * 0.25f, v0 = float(s.cell / 4) * 0.25f;
      const uint8_t a = s.opacity;
      // tl, bl, tr, br of the 64x64 cell centred on the position, rotated clockwise.
      const float lx[4] = {-32, -32, 32, 32}, ly[4] = {32, -32, 32, -32};
      const float uu[4] = {u0, u0, u0 + 0.25f, u0 + 0.25f}, vv[4] = {v0, v0 + 0.25f, v0, v0 + 0.25f};
      V* q = &verts[i * 4];
      for (int k = 0; k < 4; ++k)
        q[k] = V{s.x + cs * lx[k] + sn * ly[k], s.y - sn * lx[k] + cs * ly[k], uu[k], vv[k], a, a, a, a};
      if (!batched) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(4 * sizeof(V)), q, GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        ++draws;
      }
    }
    if (batched) {
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(V)), verts.data(), GL_STREAM_DRAW);
      glDrawElements(GL_TRIANGLES, GLsizei(sprites.size() * 6), GL_UNSIGNED_SHORT, nullptr);
      ++draws;
    }
    ctx->swap();
    return draws;
  }
};

void BM_SpriteSubmit(benchmark::State& state) {
  const bool batched = state.range(0) == 1;
  EngineSubmit engine;
  HandSubmit hand;
  uint64_t engineDraws = 0, handDraws = 0;
  // Each path's frame with its context current; the switch itself is not timed.
  auto engineFrame = [&](double* spent) {
    engine.ctx->makeCurrent();
    const double t0 = threadCPUSeconds();
    engineDraws = engine.frame(batched);
    if (spent) *spent += threadCPUSeconds() - t0;
  };
  auto handFrame = [&](double* spent) {
    hand.ctx->makeCurrent();
    const double t0 = threadCPUSeconds();
    handDraws = hand.frame(batched);
    if (spent) *spent += threadCPUSeconds() - t0;
  };
  // Shaders compiled, buffers and caches warm, on both sides alike (both turn their sprites
  // as many times, so they keep drawing the same triangles).
  for (int i = 0; i < kSubmitWarmUpFrames; ++i) {
    engineFrame(nullptr);
    handFrame(nullptr);
  }
  double engineSeconds = 0, handSeconds = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    if (frames % 2 == 0) {
      engineFrame(&engineSeconds);
      handFrame(&handSeconds);
    } else {
      handFrame(&handSeconds);
      engineFrame(&engineSeconds);
    }
    ++frames;
  }
  if (frames == 0) return;
  if (engineDraws != handDraws) state.SkipWithError("the two paths made different numbers of draw calls");
  const double engineUs = engineSeconds * 1e6 / double(frames), handUs = handSeconds * 1e6 / double(frames);
  state.counters["engine_us"] = engineUs;
  state.counters["hand_us"] = handUs;
  state.counters["engine_ns_sprite"] = engineUs * 1e3 / kSubmitSprites;
  state.counters["hand_ns_sprite"] = handUs * 1e3 / kSubmitSprites;
  state.counters["ratio"] = handUs > 0 ? engineUs / handUs : 0;
  state.counters["draw_calls"] = double(engineDraws);
  state.counters["sprites"] = kSubmitSprites;
}
BENCHMARK(BM_SpriteSubmit)
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"batched"})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

// A photo-like scene: the kit's Spa background and girl when present, else drawn shapes.
Node* photoScene() {
  static RefPtr<Node> scene;
  if (scene) return scene.get();
  FileUtils::instance().setAssetRoot(assetDir());
  scene = Node::create();
  const struct {
    const char* file;
    float x, y;
  } pictures[] = {{"Spa_View_I_Pad.png", 384, 512}, {"P3_character1.png", 384, 510},
                  {"Spa_View_Towel.png", 379, 753}, {"char_Cloth.png", 382, 180},
                  {"makeup_lips_0.png", 384, 480},  {"Spa_View_Dirty_Mask.png", 388, 578}};
  int found = 0;
  for (auto& p : pictures) {
    if (!FileUtils::instance().isFileExist(p.file)) continue;
    Sprite* s = Sprite::create(p.file);
    s->setPosition(p.x, p.y);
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
  Image img = rt->newImage();
  AutoreleasePool::instance().clear();
  return img;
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
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->ArgNames({"writer"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The encoder alone on the same captured picture (writer numbers as in BM_PhotoSave), with
// the threads that compress the strips (0 = the CPUs in the affinity mask). Wall time and
// process CPU (every thread) side by side show what the strip threads buy and cost: pin the
// program (taskset -c 0,1) to see a small machine. The bytes are the same for every thread count.
void BM_PhotoEncodeOnly(benchmark::State& state) {
  GL& gl = GL::get();
  const Image img = capture(gl);
  const int mode = int(state.range(0));
  PNGWriteOptions opt;
  if (mode == 2) opt = PNGWriteOptions{1, PNGFilter::Up, true};
  if (mode == 3) opt = PNGWriteOptions{1, PNGFilter::Up, true, 1};  // one piece (libdeflate)
  if (mode == 4) opt = PNGWriteOptions{3, PNGFilter::Up, true};
  opt.threads = int(state.range(1));
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    if (mode == 0) {
      png_image p;
      std::memset(&p, 0, sizeof p);
      p.version = PNG_IMAGE_VERSION;
      p.width = png_uint_32(img.width);
      p.height = png_uint_32(img.height);
      p.format = PNG_FORMAT_RGBA;
      png_alloc_size_t size = img.rgba.size() * 2;
      bytes.resize(size_t(size));
      if (!png_image_write_to_memory(&p, bytes.data(), &size, 0, img.rgba.data(), 0, nullptr))
        state.SkipWithError("libpng failed");
      bytes.resize(size_t(size));
      png_image_free(&p);
    } else if (!encodePNG(img, bytes, opt)) {
      state.SkipWithError("encode failed");
    }
  }
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_PhotoEncodeOnly)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 4})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({4, 0})
    ->ArgNames({"writer", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Render + read back only (no encoding).
void BM_PhotoCaptureOnly(benchmark::State& state) {
  GL& gl = GL::get();
  capture(gl);
  for (auto _ : state) benchmark::DoNotOptimize(capture(gl));
}
BENCHMARK(BM_PhotoCaptureOnly)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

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

// The separate pass decodePNG used to make after a straight decode.
void premultiplySeparately(Image& image) {
  uint8_t* p = image.rgba.data();
  const size_t n = image.rgba.size() / 4;
  for (size_t i = 0; i < n; ++i, p += 4) {
    const unsigned a = p[3];
    if (a == 255) continue;
    p[0] = uint8_t((p[0] * a + 127) / 255);
    p[1] = uint8_t((p[1] * a + 127) / 255);
    p[2] = uint8_t((p[2] * a + 127) / 255);
  }
}

void BM_DecodeKit(benchmark::State& state) {
  const auto& files = kitFiles();
  if (files.empty()) {
    state.SkipWithError("no PNG files in the asset folder (set VELMORA_ASSET_DIR)");
    return;
  }
  // 0 the engine's decodePNG, 1 libspng, 2 libpng simplified, 3 straight then a separate pass
  const int decoder = int(state.range(0));
  size_t pixels = 0, stored = 0;
  for (auto _ : state) {
    pixels = stored = 0;
    for (const auto& f : files) {
      Image img;
      bool ok = false;
      if (decoder == 1) {
        ok = decodeSpng(f, img);
      } else if (decoder == 2) {
        ok = png_detail::decodeLibpng(f.data(), f.size(), img, nullptr);
        if (ok) premultiplyAlpha(img);
      } else if (decoder == 3) {
        ok = decodePNGStraight(f.data(), f.size(), img);
        if (ok) premultiplySeparately(img);
      } else {
        ok = decodePNG(f.data(), f.size(), img);
      }
      if (!ok) state.SkipWithError("decode failed");
      pixels += img.rgba.size() / 4;
      const PixelRect content = img.contentRect();
      stored += size_t(content.width) * size_t(content.height);
    }
  }
  state.counters["files"] = double(files.size());
  state.counters["Mpixels"] = double(pixels) / 1e6;
  // What was inflated and unfiltered: pictures stored trimmed hold only their content.
  state.counters["storedMpixels"] = double(stored) / 1e6;
}
BENCHMARK(BM_DecodeKit)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Arg(2)
    ->Arg(1)
    ->Arg(3)
    ->Arg(0)
    ->ArgNames({"decoder"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
