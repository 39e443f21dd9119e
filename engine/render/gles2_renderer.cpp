#include "engine/render/gles2_renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/log.h"
#include "engine/render/gl_objects.h"

namespace vexel {

namespace {

// Indices are 16-bit: 65536 vertices are 16384 quads, the longest batch.
constexpr std::size_t kMaxQuadsPerBatch = 16384;
// The opaque pixels a batch must have outside its translucent box to be drawn in parts.
constexpr double kMinSplitPixels = 65536;

const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec4 u_proj;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
  v_uv = a_uv;
  v_color = a_color;
}
)";

// Texture and vertex colour are both premultiplied, so their product is too.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  gl_FragColor = texture2D(u_tex, v_uv) * v_color;
}
)";

// Every live renderer; a texture going away is freed by the one whose context holds it. Never
// destroyed: a renderer held by a static of its own (a benchmark's) goes at exit after it.
std::vector<GLES2Renderer*>& liveRenderers() {
  static auto* list = new std::vector<GLES2Renderer*>();
  return *list;
}

}  // namespace

static_assert(sizeof(Quad) == 4 * 20 && sizeof(Vertex) == 20 && offsetof(Vertex, u) == 8 &&
                  offsetof(Vertex, color) == 16,
              "Quad must be four vertices in the GPU layout: x, y, u, v as floats, then r, g, b, a bytes");

GLES2Renderer::GLES2Renderer(GLContext* context) : context_(context) {
  liveRenderers().push_back(this);
  vertices_.resize(kMaxQuadsPerBatch * 4);
  Image white;
  white.width = white.height = 1;
  white.rgba = {255, 255, 255, 255};
  white_ = Texture2D::createWithImage(std::move(white), "<white>");
  Texture2D::setReleaseHook([](Texture2D* t) {
    for (GLES2Renderer* r : liveRenderers()) r->onTextureReleased(t);
  });
  if (context_) {
    context_->setListener(GLContext::Listener{[this] { snapshotTargets(); }, [this] { restoreState(); }});
    setupGL();
  }
}

GLES2Renderer::~GLES2Renderer() {
  if (context_) context_->setListener(GLContext::Listener{});
  batchTextureRef_ = RefPtr<Texture2D>();
  white_ = RefPtr<Texture2D>();
  auto& list = liveRenderers();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (list.empty()) Texture2D::setReleaseHook(nullptr);
}

void GLES2Renderer::setupGL() {
  program_ = gl::buildProgram(kVertexShader, kFragmentShader, {"a_pos", "a_uv", "a_color"}, "renderer");
  projLocation_ = glGetUniformLocation(program_, "u_proj");
  samplerLocation_ = glGetUniformLocation(program_, "u_tex");

  std::vector<uint16_t> indices(kMaxQuadsPerBatch * 6);
  for (std::size_t q = 0; q < kMaxQuadsPerBatch; ++q) {
    const uint16_t b = uint16_t(q * 4);
    // tl, bl, tr and tr, bl, br
    const uint16_t idx[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
    std::memcpy(&indices[q * 6], idx, sizeof idx);
  }
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);

  glUseProgram(program_);
  glUniform1i(samplerLocation_, 0);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GPUVertex), reinterpret_cast<void*>(offsetof(GPUVertex, x)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GPUVertex), reinterpret_cast<void*>(offsetof(GPUVertex, u)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GPUVertex),
                        reinterpret_cast<void*>(offsetof(GPUVertex, color)));

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glScissorOn_ = false;
  glScissorKnown_ = false;
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_DITHER);
  glEnable(GL_BLEND);
  glBlendOn_ = true;
  glActiveTexture(GL_TEXTURE0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glMask_ = ColorMask{};
  glBlendKnown_ = false;
  glTexture_ = 0;
  glBindTexture(GL_TEXTURE_2D, 0);
  // Unknown until applyTarget() sets them.
  glFramebuffer_ = ~0u;
  glViewportW_ = glViewportH_ = -1;
  glProj_[0] = glProj_[1] = 0;
  applyTarget();
}

void GLES2Renderer::applyColorMask(const ColorMask& m) {
  if (m == glMask_) return;
  glColorMask(m.r, m.g, m.b, m.a);
  glMask_ = m;
}

void GLES2Renderer::bindFramebuffer(uint32_t fbo) {
  if (fbo == glFramebuffer_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebuffer_ = fbo;
}

void GLES2Renderer::bindTexture(uint32_t name) {
  if (name == glTexture_) return;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexture_ = name;
}

void GLES2Renderer::applyScissor(bool on, const PixelBox& box) {
  if (on != glScissorOn_) {
    if (on)
      glEnable(GL_SCISSOR_TEST);
    else
      glDisable(GL_SCISSOR_TEST);
    glScissorOn_ = on;
  }
  if (on && (!glScissorKnown_ || !(box == glScissor_))) {
    glScissor(box.x, box.y, box.width, box.height);
    glScissor_ = box;
    glScissorKnown_ = true;
  }
}

void GLES2Renderer::snapshotTargets() {
  // Before the context goes: keep each render texture's picture in its CPU image (GL row
  // order), so it is uploaded again into the new context.
  flush();
  for (auto& [texture, fbo] : framebuffers_) {
    if (texture->gpuContext != context_->generation()) continue;
    Image snap;
    snap.width = texture->getPixelsWide();
    snap.height = texture->getPixelsHigh();
    snap.rgba.assign(size_t(snap.width) * size_t(snap.height) * 4, 0);
    bindFramebuffer(fbo);
    glReadPixels(0, 0, snap.width, snap.height, GL_RGBA, GL_UNSIGNED_BYTE, snap.rgba.data());
    texture->setImage(std::move(snap));
  }
  bindFramebuffer(context_->surfaceFramebuffer());
}

void GLES2Renderer::forgetGLObjects() {
  framebuffers_.clear();
  program_ = 0;
  vbo_ = ibo_ = 0;
  glTexture_ = 0;
  glBlendKnown_ = false;
}

void GLES2Renderer::restoreState() {
  forgetGLObjects();
  setupGL();
}

void GLES2Renderer::onTextureReleased(Texture2D* texture) {
  if (!context_ || texture->gpuContext != context_->generation()) return;
  // A name belongs to its context: free it only while that context is current (otherwise it
  // goes with the context).
  if (!context_->isCurrent()) {
    framebuffers_.erase(texture);
    return;
  }
  auto it = framebuffers_.find(texture);
  if (it != framebuffers_.end()) {
    GLuint fbo = it->second;
    glDeleteFramebuffers(1, &fbo);
    // Deleting the bound framebuffer leaves GL on framebuffer 0.
    if (glFramebuffer_ == fbo) glFramebuffer_ = 0;
    framebuffers_.erase(it);
  }
  GLuint name = texture->gpuName;
  if (glTexture_ == name) glTexture_ = 0;
  glDeleteTextures(1, &name);
  texture->gpuName = 0;
}

namespace {

// The rectangle outside which every pixel has alpha 255 (empty for an opaque picture). Scans
// from the edges inwards and stops once the rectangle is the whole picture, so a picture with
// transparent corners costs a few reads; only mostly opaque ones are read whole.
PixelRect translucentRect(const Image& img) {
  const int w = img.width, h = img.height;
  const uint8_t* p = img.rgba.data();
  auto alpha = [&](int x, int y) { return p[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]; };
  auto rowOpaque = [&](int y) {
    for (int x = 0; x < w; ++x)
      if (alpha(x, y) != 255) return false;
    return true;
  };
  int y0 = 0, y1 = h;
  while (y0 < h && rowOpaque(y0)) ++y0;
  if (y0 == h) return PixelRect{};
  while (y1 > y0 + 1 && rowOpaque(y1 - 1)) --y1;
  int x0 = w, x1 = 0;
  for (int y = y0; y < y1 && (x0 > 0 || x1 < w); ++y) {
    for (int x = 0; x < x0; ++x)
      if (alpha(x, y) != 255) {
        x0 = x;
        break;
      }
    for (int x = w - 1; x >= x1; --x)
      if (alpha(x, y) != 255) {
        x1 = x + 1;
        break;
      }
  }
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

uint32_t GLES2Renderer::ensureUploaded(Texture2D* texture) {
  const uint64_t gen = context_->generation();
  const bool fresh = texture->gpuName == 0 || texture->gpuContext != gen;
  if (!fresh && (texture->gpuOnly || texture->gpuVersion == texture->version())) return texture->gpuName;
  if (fresh) {
    GLuint name = 0;
    glGenTextures(1, &name);
    texture->gpuName = name;
    texture->gpuContext = gen;
  }
  bindTexture(texture->gpuName);
  if (fresh) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // A new render texture has nothing worth uploading (its CPU copy only carries pictures over
  // a context loss): allocate it and clear it on the GPU instead of sending megabytes of zeros.
  const bool blankTarget = fresh && texture->gpuOnly && texture->version() == 1;
  // A picture that gave up its CPU copy after an earlier upload decodes it again here; one
  // that cannot be had again is uploaded blank (GL leaves a texture without data undefined).
  std::vector<uint8_t> blank;
  if (!blankTarget && !texture->gpuOnly && !texture->restorePixels())
    blank.assign(size_t(texture->getPixelsWide()) * size_t(texture->getPixelsHigh()) * 4, 0);
  const Image& img = texture->image();
  const uint8_t* pixels = !blank.empty() ? blank.data() : img.rgba.empty() ? nullptr : img.rgba.data();
  texture->gpuTranslucent = PixelRect{0, 0, img.width, img.height};
  if (pixels == img.rgba.data() && img.rgba.size() >= size_t(img.width) * size_t(img.height) * 4)
    texture->gpuTranslucent = translucentRect(img);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               blankTarget ? nullptr : pixels);
  texture->gpuVersion = texture->version();
  // The GL object holds the picture now; the CPU copy goes if it can be had again.
  texture->releasePixels();
  ++stats_.uploads;
  if (blankTarget) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    bindFramebuffer(fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->gpuName, 0);
    framebuffers_[texture] = fbo;
    applyColorMask(ColorMask{});
    applyScissor(false, PixelBox{});
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    bindFramebuffer(boundFramebuffer());
  }
  return texture->gpuName;
}

namespace {

// Blend functions that keep the source where its alpha is 1.
bool keepsOpaqueSource(const BlendFunc& b) {
  return (b.src == GL_ONE || b.src == GL_SRC_ALPHA) && b.dst == GL_ONE_MINUS_SRC_ALPHA;
}

bool fullAlpha(const Quad& q) { return (q.tl.color.a & q.bl.color.a & q.tr.color.a & q.br.color.a) == 255; }

// Destination factors that keep the destination where the source is (0, 0, 0, 0).
bool keepsDestinationForZero(const BlendFunc& b) {
  return b.dst == GL_ONE || b.dst == GL_ONE_MINUS_SRC_ALPHA || b.dst == GL_ONE_MINUS_SRC_COLOR;
}

// Whether drawing with this blend function and mask leaves a pixel of alpha 1 at alpha 1:
// a = as * Fs + 1 * Fd is 1 for Fd = ONE (clamped) and for (ONE, ONE_MINUS_SRC_ALPHA); an
// unblended source is opaque.
bool keepsOpaqueAlpha(const BlendFunc& b, const ColorMask& mask, bool unblended) {
  return !mask.a || unblended || b.dst == GL_ONE || (b.src == GL_ONE && b.dst == GL_ONE_MINUS_SRC_ALPHA);
}

// Every corner's colour (0, 0, 0, 0): premultiplied, the fragments are all zero.
bool allColoursZero(const Vertex* v, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if ((v[i].color.r | v[i].color.g | v[i].color.b | v[i].color.a) != 0) return false;
  return true;
}

}  // namespace

void GLES2Renderer::drawQuad(Texture2D* texture, const BlendFunc& blend, const Quad& quad) {
  // The common case, one more quad of the open batch, without the general path's bookkeeping.
  if (Quad* slot = quadSlot(texture, blend, fullAlpha(quad))) {
    // Corner by corner: a copy the compiler keeps in vector registers (a whole-quad memcpy
    // becomes a string move, slow to start for 80 bytes).
    slot->tl = quad.tl;
    slot->bl = quad.bl;
    slot->tr = quad.tr;
    slot->br = quad.br;
    return;
  }
  drawQuads(texture, blend, &quad, 1);
}

void GLES2Renderer::foldLane() {
  const std::size_t taken = std::size_t(lane_.next - laneStart_);
  vertexCount_ += taken * 4;
  stats_.quads += taken;
  if (batchOpaque_) stats_.unblendedQuads += taken;
  laneStart_ = lane_.next;
}

void GLES2Renderer::openLane() {
  syncLane();
  if (!batchOpen_ || !batching_ || !(mask_ == batchMask_)) {
    lane_.end = lane_.next;
    return;
  }
  Quad* const quads = reinterpret_cast<Quad*>(vertices_.data());
  lane_.next = laneStart_ = quads + vertexCount_ / 4;
  // The quads the fast path of the open batch takes: this texture and blend function, and
  // whichever alpha the batch is drawn with (any, unless its picture may go out unblended).
  lane_.texture = batchTexture_;
  lane_.blend = batchBlend_;
  lane_.takesFull = !batchMayBeOpaque_ || batchOpaque_;
  lane_.takesPartial = !batchMayBeOpaque_ || !batchOpaque_;
  lane_.end = quads + vertices_.size() / 4;
}

GLES2Renderer::Stats GLES2Renderer::stats() const {
  Stats s = stats_;
  const std::size_t taken = std::size_t(lane_.next - laneStart_);
  s.quads += taken;
  if (batchOpaque_) s.unblendedQuads += taken;
  return s;
}

void GLES2Renderer::drawQuads(Texture2D* texture, const BlendFunc& blend, const Quad* quads, std::size_t count) {
  if (!context_ || count == 0) return;
  syncLane();
  if (!texture) texture = white_.get();
  // Whether these quads may go out without blending; a run of them batches apart from the rest.
  const bool mayBeOpaque = unblendedOpaque_ && texture->isOpaque() && keepsOpaqueSource(blend);
  for (std::size_t i = 0; i < count;) {
    const bool opaque = mayBeOpaque && fullAlpha(quads[i]);
    if (batchOpen_ && (texture != batchTexture_ || !(blend == batchBlend_) || !(mask_ == batchMask_) ||
                       opaque != batchOpaque_ || vertexCount_ == vertices_.size()))
      flush();
    if (!batchOpen_) {
      batchOpen_ = true;
      batchTexture_ = texture;
      batchTextureRef_ = texture;
      batchBlend_ = blend;
      batchMask_ = mask_;
      batchMayBeOpaque_ = mayBeOpaque;
      batchOpaque_ = opaque;
    }
    // The quads that join this batch: up to its room, and (when batching) as long as their
    // opacity matches. A quad's corners are already in the GPU's vertex layout and order
    // (tl, bl, tr, br).
    const std::size_t room = (vertices_.size() - vertexCount_) / 4;
    std::size_t n = 1;
    if (batching_) {
      const std::size_t most = std::min(count - i, room);
      if (mayBeOpaque)
        while (n < most && fullAlpha(quads[i + n]) == opaque) ++n;
      else
        n = most;
    }
    std::memcpy(static_cast<void*>(&vertices_[vertexCount_]), &quads[i], n * sizeof(Quad));
    vertexCount_ += n * 4;
    stats_.quads += n;
    if (opaque) stats_.unblendedQuads += n;
    i += n;
    if (!batching_) flush();
  }
  openLane();
}

void GLES2Renderer::flush() {
  if (!batchOpen_) return;
  closeLane();
  batchOpen_ = false;
  // Quads of colour zero under a blend that keeps the destination for a zero source change no
  // pixel (a sprite faded out, a layer waiting at opacity 0): not drawn at all.
  if (vertexCount_ == 0 || !context_ ||
      (keepsDestinationForZero(batchBlend_) && allColoursZero(vertices_.data(), vertexCount_))) {
    if (vertexCount_ != 0 && context_) ++stats_.emptyBatches;
    vertexCount_ = 0;
    batchTextureRef_ = RefPtr<Texture2D>();
    return;
  }
  bindTexture(ensureUploaded(batchTexture_));
  // A picture that could not be decoded again went up blank: it is no longer opaque.
  if (batchOpaque_ && !batchTexture_->isOpaque()) batchOpaque_ = false;
  if (batchOpaque_ == glBlendOn_) {
    if (batchOpaque_)
      glDisable(GL_BLEND);
    else
      glEnable(GL_BLEND);
    glBlendOn_ = !batchOpaque_;
  }
  if (!batchOpaque_ && (!glBlendKnown_ || !(glBlend_ == batchBlend_))) {
    glBlendFunc(batchBlend_.src, batchBlend_.dst);
    glBlend_ = batchBlend_;
    glBlendKnown_ = true;
  }
  // Drawn with the mask that was in force when the quads came in.
  applyColorMask(batchMask_);
  PixelBox box;
  const bool scissored = !batchOpaque_ && contentBox(box);
  if (scissored && (box.width <= 0 || box.height <= 0)) {
    ++stats_.emptyBatches;
    vertexCount_ = 0;
    batchTextureRef_ = RefPtr<Texture2D>();
    return;
  }
  const bool split = !scissored && splitBox(box);
  if (split) ++stats_.splitBatches;
  if (!split) applyScissor(scissored, box);
  if (scissored) ++stats_.scissoredBatches;
  if (!targets_.empty() && !keepsOpaqueAlpha(batchBlend_, batchMask_, batchOpaque_))
    noteTranslucentDraw(scissored ? &box : nullptr);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount_ * sizeof(GPUVertex)), vertices_.data(), GL_STREAM_DRAW);
  drawBatch(box, split);
  ++stats_.drawCalls;
  vertexCount_ = 0;
  batchTextureRef_ = RefPtr<Texture2D>();
}

namespace {

struct Bounds {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  void add(float x, float y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  void add(const Bounds& b) {
    x0 = std::min(x0, b.x0);
    y0 = std::min(y0, b.y0);
    x1 = std::max(x1, b.x1);
    y1 = std::max(y1, b.y1);
  }
  bool empty() const { return !(x0 <= x1 && y0 <= y1); }
  Bounds clipped(const Bounds& b) const {
    return Bounds{std::max(x0, b.x0), std::max(y0, b.y0), std::min(x1, b.x1), std::min(y1, b.y1)};
  }
};

// The window pixels of design-unit bounds as the vertex shader and the viewport (w x h pixels,
// kx and ky pixels per unit) map them, a pixel wider on every side, within the viewport; an
// empty box when nothing of them is left. `b` must not be empty.
GLES2Renderer::PixelBox windowPixels(const Bounds& b, float kx, float ky, int w, int h) {
  const double x0 = std::floor(double(b.x0) * kx) - 1, x1 = std::ceil(double(b.x1) * kx) + 1;
  const double y0 = std::floor(double(b.y0) * ky) - 1, y1 = std::ceil(double(b.y1) * ky) + 1;
  const int bx0 = int(std::clamp(x0, 0.0, double(w))), bx1 = int(std::clamp(x1, 0.0, double(w)));
  const int by0 = int(std::clamp(y0, 0.0, double(h))), by1 = int(std::clamp(y1, 0.0, double(h)));
  if (bx0 >= bx1 || by0 >= by1) return {};
  return {bx0, by0, bx1 - bx0, by1 - by0};
}

// The positions inside triangle (a, b, c) whose interpolated texture coordinates fall in
// `content` (texture space): its part of the triangle's bounds. GL interpolates each triangle
// with its own affine map, so this holds for any quad, a parallelogram or not.
Bounds triangleContent(const Vertex& a, const Vertex& b, const Vertex& c, const Bounds& content) {
  Bounds pos, uv;
  pos.add(a.x, a.y), pos.add(b.x, b.y), pos.add(c.x, c.y);
  uv.add(a.u, a.v), uv.add(b.u, b.v), uv.add(c.u, c.v);
  // Texture coordinates are convex combinations of the corners': the part of the content
  // that can show lies within their bounds (which keeps open-ended content sides finite).
  const Bounds shown = content.clipped(uv);
  if (shown.empty()) return Bounds{};
  // Position = a + s (b - a) + t (c - a) where uv - uv(a) = s (uv(b) - uv(a)) + t (uv(c) - uv(a)).
  const float e1u = b.u - a.u, e1v = b.v - a.v, e2u = c.u - a.u, e2v = c.v - a.v;
  const float det = e1u * e2v - e2u * e1v;
  // Texture coordinates along a line (or nearly, where the map back would lose its precision):
  // the whole triangle may show.
  if (!(std::fabs(det) > 1e-4f * (std::fabs(e1u * e2v) + std::fabs(e2u * e1v)))) return pos;
  const float inv = 1.0f / det;
  Bounds image;
  const float us[2] = {shown.x0, shown.x1}, vs[2] = {shown.y0, shown.y1};
  for (float u : us)
    for (float v : vs) {
      const float du = u - a.u, dv = v - a.v;
      const float s = (du * e2v - dv * e2u) * inv;
      const float t = (dv * e1u - du * e1v) * inv;
      image.add(a.x + s * (b.x - a.x) + t * (c.x - a.x), a.y + s * (b.y - a.y) + t * (c.y - a.y));
    }
  return image.clipped(pos);
}

}  // namespace

bool GLES2Renderer::contentBox(PixelBox& box) const {
  if (!contentScissor_ || !keepsDestinationForZero(batchBlend_)) return false;
  const PixelRect c = batchTexture_->contentRect();
  if (c == PixelRect{0, 0, batchTexture_->getPixelsWide(), batchTexture_->getPixelsHigh()}) return false;
  return rectBox(c, box);
}

bool GLES2Renderer::splitBox(PixelBox& box) const {
  const PixelRect t = batchTexture_->gpuTranslucent;
  if (batchOpaque_ || !unblendedOpaque_ || !keepsOpaqueSource(batchBlend_) ||
      t == PixelRect{0, 0, batchTexture_->getPixelsWide(), batchTexture_->getPixelsHigh()})
    return false;
  const Quad* quads = reinterpret_cast<const Quad*>(vertices_.data());
  for (std::size_t q = 0, n = vertexCount_ / 4; q < n; ++q)
    if (!fullAlpha(quads[q])) return false;
  if (!rectBox(t, box)) return false;
  // Worth the extra draws only where the opaque part is large (a draw call costs as much as
  // tens of thousands of pixels on a software rasteriser).
  Bounds all;
  for (std::size_t i = 0; i < vertexCount_; ++i) all.add(vertices_[i].x, vertices_[i].y);
  const float kx = glProj_[0] * 0.5f * float(glViewportW_), ky = glProj_[1] * 0.5f * float(glViewportH_);
  const Bounds view{0, 0, float(glViewportW_), float(glViewportH_)};
  const Bounds px = Bounds{all.x0 * kx, all.y0 * ky, all.x1 * kx, all.y1 * ky}.clipped(view);
  if (px.empty()) return false;
  const double covered = double(px.x1 - px.x0) * double(px.y1 - px.y0);
  return covered - double(box.width) * double(box.height) >= kMinSplitPixels;
}

void GLES2Renderer::noteTranslucentDraw(const PixelBox* scissor) {
  Texture2D* target = targets_.back().texture;
  const int w = glViewportW_, h = glViewportH_;
  // The pixels the batch can reach: its vertices' bounds, a pixel wider on every side, within
  // the viewport (and the scissor box it is drawn in).
  Bounds all;
  for (std::size_t i = 0; i < vertexCount_; ++i) all.add(vertices_[i].x, vertices_[i].y);
  const float kx = glProj_[0] * 0.5f * float(w), ky = glProj_[1] * 0.5f * float(h);
  // Bounds that are not a number: anywhere.
  PixelBox px = all.empty() ? PixelBox{0, 0, w, h} : windowPixels(all, kx, ky, w, h);
  if (scissor) {
    const int x0 = std::max(px.x, scissor->x), x1 = std::min(px.x + px.width, scissor->x + scissor->width);
    const int y0 = std::max(px.y, scissor->y), y1 = std::min(px.y + px.height, scissor->y + scissor->height);
    px = PixelBox{x0, y0, x1 - x0, y1 - y0};
  }
  if (px.width <= 0 || px.height <= 0) return;
  const int bx0 = px.x, by0 = px.y, bx1 = px.x + px.width, by1 = px.y + px.height;
  PixelRect& t = target->gpuTranslucent;
  if (t.empty()) {
    t = PixelRect{bx0, by0, bx1 - bx0, by1 - by0};
    return;
  }
  const int tx0 = std::min(t.x, bx0), ty0 = std::min(t.y, by0);
  const int tx1 = std::max(t.x + t.width, bx1), ty1 = std::max(t.y + t.height, by1);
  t = PixelRect{tx0, ty0, tx1 - tx0, ty1 - ty0};
}

bool GLES2Renderer::rectBox(const PixelRect& c, PixelBox& box) const {
  const int tw = batchTexture_->getPixelsWide(), th = batchTexture_->getPixelsHigh();
  if (tw <= 0 || th <= 0) return false;
  // Texture coordinates whose bilinear footprint can reach a texel of the rectangle: half a
  // texel around it, and without end on a side that reaches the picture's edge (edge texels
  // are clamped outward).
  Bounds content;
  if (!c.empty()) {
    content.x0 = c.x > 0 ? (float(c.x) - 0.5f) / float(tw) : -INFINITY;
    content.y0 = c.y > 0 ? (float(c.y) - 0.5f) / float(th) : -INFINITY;
    content.x1 = c.x + c.width < tw ? (float(c.x + c.width) + 0.5f) / float(tw) : INFINITY;
    content.y1 = c.y + c.height < th ? (float(c.y + c.height) + 0.5f) / float(th) : INFINITY;
  }
  Bounds shown;
  if (!content.empty()) {
    const Quad* quads = reinterpret_cast<const Quad*>(vertices_.data());
    for (std::size_t q = 0, n = vertexCount_ / 4; q < n; ++q) {
      const Quad& quad = quads[q];
      // The two triangles as drawn: tl, bl, tr and tr, bl, br.
      shown.add(triangleContent(quad.tl, quad.bl, quad.tr, content));
      shown.add(triangleContent(quad.tr, quad.bl, quad.br, content));
    }
  }
  box = PixelBox{};
  if (shown.empty()) return true;
  // Design units to window pixels as the vertex shader and the viewport map them.
  const float kx = glProj_[0] * 0.5f * float(glViewportW_), ky = glProj_[1] * 0.5f * float(glViewportH_);
  const PixelBox px = windowPixels(shown, kx, ky, glViewportW_, glViewportH_);
  if (px.width <= 0 || px.height <= 0) return true;
  // The whole viewport: the test would cut nothing.
  if (px == PixelBox{0, 0, glViewportW_, glViewportH_}) return false;
  box = px;
  return true;
}

void GLES2Renderer::drawBatch(const PixelBox& box, bool split) {
  const GLsizei indices = GLsizei(vertexCount_ / 4 * 6);
  if (!split) {
    glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, nullptr);
    return;
  }
  // The same quads in disjoint boxes, so every pixel is drawn by one of them: blended where a
  // translucent texel can show, unblended in the bands of the viewport around that box.
  const int w = glViewportW_, h = glViewportH_;
  const bool inner = box.width > 0 && box.height > 0;
  const int bx0 = inner ? box.x : 0, by0 = inner ? box.y : 0;
  const int bx1 = inner ? box.x + box.width : 0, by1 = inner ? box.y + box.height : 0;
  const PixelBox bands[4] = {
      {0, 0, w, by0}, {0, by1, w, h - by1}, {0, by0, bx0, by1 - by0}, {bx1, by0, w - bx1, by1 - by0}};
  if (glBlendOn_) {
    glDisable(GL_BLEND);
    glBlendOn_ = false;
  }
  // (Without a box, the second band is the whole viewport.)
  for (const PixelBox& b : bands) {
    if (b.width <= 0 || b.height <= 0) continue;
    applyScissor(true, b);
    glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, nullptr);
  }
  if (!inner) return;
  glEnable(GL_BLEND);
  glBlendOn_ = true;
  if (!glBlendKnown_ || !(glBlend_ == batchBlend_)) {
    glBlendFunc(batchBlend_.src, batchBlend_.dst);
    glBlend_ = batchBlend_;
    glBlendKnown_ = true;
  }
  applyScissor(true, box);
  glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, nullptr);
}

void GLES2Renderer::applyTarget() {
  float w, h;
  int vw, vh;
  if (targets_.empty()) {
    bindFramebuffer(context_->surfaceFramebuffer());
    vw = context_->width();
    vh = context_->height();
    w = designSize_.width > 0 ? designSize_.width : float(context_->width());
    h = designSize_.height > 0 ? designSize_.height : float(context_->height());
  } else {
    const TargetState& t = targets_.back();
    bindFramebuffer(framebufferFor(t.texture));
    vw = t.texture->getPixelsWide();
    vh = t.texture->getPixelsHigh();
    w = t.width;
    h = t.height;
  }
  if (vw != glViewportW_ || vh != glViewportH_) {
    glViewport(0, 0, vw, vh);
    glViewportW_ = vw;
    glViewportH_ = vh;
  }
  // The one program stays in use from setupGL() on.
  const float sx = 2.0f / w, sy = 2.0f / h;
  if (sx != glProj_[0] || sy != glProj_[1]) {
    glUniform4f(projLocation_, sx, sy, -1.0f, -1.0f);
    glProj_[0] = sx;
    glProj_[1] = sy;
  }
}

uint32_t GLES2Renderer::boundFramebuffer() const {
  if (targets_.empty()) return context_->surfaceFramebuffer();
  auto it = framebuffers_.find(targets_.back().texture);
  return it == framebuffers_.end() ? context_->surfaceFramebuffer() : it->second;
}

uint32_t GLES2Renderer::framebufferFor(Texture2D* target) {
  const GLuint tex = ensureUploaded(target);
  auto it = framebuffers_.find(target);
  if (it != framebuffers_.end()) return it->second;
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  bindFramebuffer(fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    warn("render texture %dx%d: framebuffer incomplete", target->getPixelsWide(), target->getPixelsHigh());
  framebuffers_[target] = fbo;
  return fbo;
}

void GLES2Renderer::beginFrame() {
  flush();
  targets_.clear();
  applyTarget();
  // The clear obeys the mask game code has set, as glClear does on a device.
  applyColorMask(mask_);
  applyScissor(false, PixelBox{});
  glClearColor(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
  glClear(GL_COLOR_BUFFER_BIT);
}

void GLES2Renderer::skipFrame() {
  flush();
  if (targets_.empty()) return;
  targets_.clear();
  applyTarget();
}

void GLES2Renderer::beginTarget(Texture2D* target) {
  if (!context_ || !target) return;
  flush();
  targets_.push_back(TargetState{target, float(target->getPixelsWide()), float(target->getPixelsHigh())});
  applyTarget();
}

bool GLES2Renderer::isTarget(const Texture2D* target) const {
  for (const TargetState& t : targets_)
    if (t.texture == target) return true;
  return false;
}

void GLES2Renderer::endTarget() {
  if (!context_ || targets_.empty()) return;
  flush();
  targets_.pop_back();
  applyTarget();
}

void GLES2Renderer::clearTarget(Texture2D* target, const Color4F& c) {
  if (!context_ || !target) return;
  flush();
  bindFramebuffer(framebufferFor(target));
  glViewport(0, 0, target->getPixelsWide(), target->getPixelsHigh());
  glViewportW_ = target->getPixelsWide();
  glViewportH_ = target->getPixelsHigh();
  applyColorMask(mask_);
  applyScissor(false, PixelBox{});
  glClearColor(c.r, c.g, c.b, c.a);
  glClear(GL_COLOR_BUFFER_BIT);
  // A clear to alpha 1 leaves the whole target opaque; any other, the whole of it translucent.
  if (mask_.a)
    target->gpuTranslucent =
        c.a >= 1.0f ? PixelRect{} : PixelRect{0, 0, target->getPixelsWide(), target->getPixelsHigh()};
  applyTarget();
}

bool GLES2Renderer::readTarget(Texture2D* target, Image& out) {
  if (!context_ || !target) return false;
  flush();
  // An error left by earlier calls must not be taken for a failed read.
  while (glGetError() != GL_NO_ERROR) {
  }
  bindFramebuffer(framebufferFor(target));
  out.width = target->getPixelsWide();
  out.height = target->getPixelsHigh();
  out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 0);
  glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  applyTarget();
  vexel::flipRows(out);
  return glGetError() == GL_NO_ERROR;
}

}  // namespace vexel
