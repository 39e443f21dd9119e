#pragma once
// OpenGL ES 2.0 drawing: the batched quad renderer the scene graph draws through, on a
// GLContext (engine/render/gl_context.h) that the platform provides.
//
// When the context's surface is lost (GLContext::recreateSurface) the renderer restores every
// piece of GL state and uploads every texture again on its next use, and render textures keep
// their pictures.
//
// GLES2Renderer batches: consecutive quads that share a texture, a blend function and the
// colour write mask go out in one draw call. It keeps the GL state it sets (program, bound
// texture, framebuffer, viewport, projection, blend function, colour mask) in its own fields
// and changes GL only where that differs, so drawing never asks GL for state: nothing else may
// change these behind its back (game code sets the colour mask with setColorMask()). A batch is
// also sent when it is full (16,384 quads), at flush() and at every target switch; quads with no
// texture use a 1x1 white one, so they batch too. Quads arrive in design (world) coordinates;
// the screen maps the design area onto the whole surface (exact fit), a render texture maps its
// own size in design units onto its pixels. Blending is on, except for batches of an opaque
// picture (Texture2D::isOpaque) whose quads are all at full alpha under a blend function that
// then keeps the source (ONE or SRC_ALPHA, ONE_MINUS_SRC_ALPHA): those give the same pixels
// without blending, and llvmpipe need not read the target for them. Depth, stencil, culling and
// dithering are off. Pictures and vertex colours are premultiplied, the default blend is (ONE,
// ONE_MINUS_SRC_ALPHA).
//
// The scissor test is off but for batches of a picture with a content rectangle
// (Texture2D::contentRect: every pixel outside it is transparent) under a blend function that
// keeps the destination where the source is zero (destination factor ONE, ONE_MINUS_SRC_ALPHA
// or ONE_MINUS_SRC_COLOR). Such a batch is drawn inside the window-pixel box of what its quads
// can show of the content: for each triangle, the content rectangle grown by the bilinear
// footprint (half a texel) mapped to positions through the triangle's own affine map, within
// the triangle's bounds, then rounded outward by a further pixel and clipped to the viewport.
// Fragments outside it sample only zero texels and would leave the target as it is, so the
// pixels are the same as without the box; vertices and texture coordinates are never changed.
// A batch whose box is empty is not drawn at all.
//
// Likewise a batch at full alpha under a blend that keeps an opaque source, of a picture that
// is opaque but for a rectangle (Texture2D::gpuTranslucent, found at upload: a ring round a
// hole, a picture with a translucent patch) is drawn in parts with the same vertices: blended
// inside the box of what its quads can show of that rectangle, unblended around it, where every
// texel sampled has alpha 255 and blending would give the same pixels. llvmpipe then need not
// read the target there, and drops what was drawn earlier under the opaque part. It counts as
// one draw call (splitBatches); setUnblendedOpaque(false) turns it off with the rest. A render
// target qualifies too: the renderer keeps, for each target, the rectangle outside which its
// pixels have alpha 1 (empty after a clear to alpha 1, the whole target after any other clear,
// grown by the reach of every draw into it that may lower alpha: a blend other than (ONE,
// ONE_MINUS_SRC_ALPHA) or one keeping the destination (ONE), with alpha written), so an opaque
// capture with a few holes erased into it is blended only round the holes.
//
// A batch whose quads all have colour (0, 0, 0, 0), under a blend function that keeps the
// destination for a zero source, changes no pixel and is not drawn (emptyBatches).
//
//   auto ctx = vexel::desktop::createHeadlessContext(768, 1024);  // engine/desktop
//   vexel::GLES2Renderer renderer(ctx.get());
//   vexel::Director::getInstance()->setRenderer(&renderer);  // hands over the design size
//   ... director->mainLoop(); ctx->readPixels(image); ctx->swap();

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/texture/texture.h"

namespace vexel {

class GLES2Renderer : public Renderer {
 public:
  explicit GLES2Renderer(GLContext* context);
  ~GLES2Renderer() override;
  GLES2Renderer(const GLES2Renderer&) = delete;
  GLES2Renderer& operator=(const GLES2Renderer&) = delete;

  void drawQuad(Texture2D* texture, const BlendFunc& blend, const Quad& quad) override;
  void drawQuads(Texture2D* texture, const BlendFunc& blend, const Quad* quads, std::size_t count) override;
  void flush() override;
  void beginFrame() override;
  void skipFrame() override;
  void setColorMask(const ColorMask& mask) override {
    mask_ = mask;
    if (!(mask == batchMask_)) closeLane();
  }
  ColorMask colorMask() const override { return mask_; }

  // Off: every quad is its own draw call (for measuring what batching buys).
  void setBatching(bool on) {
    batching_ = on;
    if (!on) closeLane();
  }
  bool batching() const { return batching_; }
  // Off: opaque pictures are blended like the rest (for checking and measuring the difference).
  // Quads handed over from then on follow the new setting (the open batch goes out first).
  void setUnblendedOpaque(bool on) {
    if (on != unblendedOpaque_) flush();
    unblendedOpaque_ = on;
  }
  // Off: batches of pictures with a content rectangle are drawn without the scissor box (for
  // checking and measuring the difference).
  void setContentScissor(bool on) { contentScissor_ = on; }
  bool contentScissor() const { return contentScissor_; }
  // A box of window pixels, origin at the bottom left of the target (GL's scissor convention).
  struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelBox&) const = default;
  };
  // The scissor box GL has now, or an empty box when the scissor test is off.
  PixelBox scissorBox() const { return glScissorOn_ ? glScissor_ : PixelBox{}; }
  void setClearColor(const Color4F& c) { clearColor_ = c; }

  void setDesignSize(const Size& size) override { designSize_ = size; }

  // --- render targets (used by RenderTexture; `target` is a gpuOnly texture) ---
  bool supportsTargets() const override { return true; }
  void beginTarget(Texture2D* target) override;
  void endTarget() override;
  void clearTarget(Texture2D* target, const Color4F& color) override;
  bool readTarget(Texture2D* target, Image& out) override;
  bool isTarget(const Texture2D* target) const override;
  bool insideTarget() const { return !targets_.empty(); }

  // Counters since the last resetStats().
  struct Stats {
    uint64_t drawCalls = 0;
    uint64_t quads = 0;
    uint64_t unblendedQuads = 0;    // drawn with blending off (opaque pictures at full alpha)
    uint64_t scissoredBatches = 0;  // drawn inside the box of their pictures' content
    uint64_t emptyBatches = 0;      // not drawn: they show none of their pictures' content, or colour zero
    uint64_t splitBatches = 0;      // blended only where they can show a translucent texel
    uint64_t uploads = 0;
  };
  Stats stats() const;
  void resetStats() {
    syncLane();
    stats_ = Stats();
  }
  GLContext* context() const { return context_; }

 private:
  // What the vertex buffer holds: the scene graph's Vertex as it is (checked in the .cpp).
  using GPUVertex = Vertex;
  struct TargetState {
    Texture2D* texture;
    float width, height;  // design units mapped onto the target
  };

  void setupGL();
  void restoreState();
  void snapshotTargets();
  void forgetGLObjects();
  void applyTarget();
  void bindFramebufferFor(Texture2D* target);
  uint32_t ensureUploaded(Texture2D* texture);
  uint32_t framebufferFor(Texture2D* target);
  // The framebuffer the current target draws into (as far as it exists yet).
  uint32_t boundFramebuffer() const;
  void onTextureReleased(Texture2D* texture);
  // GL state changes that skip what GL already has.
  void applyColorMask(const ColorMask& mask);
  void bindFramebuffer(uint32_t fbo);
  void bindTexture(uint32_t name);
  void applyScissor(bool on, const PixelBox& box);
  // The window pixels the open batch can change (its pictures' content, as each quad shows it);
  // false when every pixel of the viewport can change. An empty box: the batch changes nothing.
  bool contentBox(PixelBox& box) const;
  // The window pixels where the open batch's quads can show texels of `rect` (texture pixels):
  // false when that may be the whole viewport.
  bool rectBox(const PixelRect& rect, PixelBox& box) const;
  // Whether the open batch can be drawn in parts: blended inside `box` (the pixels that can
  // show a translucent texel), unblended around it.
  bool splitBox(PixelBox& box) const;
  void drawBatch(const PixelBox& box, bool split);
  // The quads written through quadSlot() since the lane last opened or synced, counted into the
  // batch and the figures.
  void syncLane() {
    if (lane_.next != laneStart_) foldLane();
  }
  void foldLane();
  // Opens the lane at the end of the open batch (when quads like its own may join it), or
  // closes it.
  void openLane();
  void closeLane() {
    syncLane();
    lane_.end = lane_.next;
  }
  // The open batch may lower alpha where it draws into the current target: that target's
  // translucent rectangle (Texture2D::gpuTranslucent) grows by what it can reach.
  void noteTranslucentDraw(const PixelBox* scissor);

  GLContext* context_;
  Size designSize_;  // what the surface shows; zero: the surface's own pixel size
  bool batching_ = true;
  bool unblendedOpaque_ = true;
  bool contentScissor_ = true;
  Color4F clearColor_{0, 0, 0, 1};

  uint32_t program_ = 0;
  int projLocation_ = -1, samplerLocation_ = -1;
  uint32_t vbo_ = 0, ibo_ = 0;
  RefPtr<Texture2D> white_;

  // The batch being collected: vertexCount_ of the vertices_ array (its size is the longest
  // batch, allocated once).
  std::vector<GPUVertex> vertices_;
  std::size_t vertexCount_ = 0;
  // Where the lane (Renderer::lane_) opened or last synced; the quads from there to its `next`
  // are not yet in vertexCount_.
  Quad* laneStart_ = nullptr;
  // Whether the batch can be drawn with blending off (an opaque picture at full alpha with a
  // blend function that then keeps the source: the same pixels, without reading the target).
  bool batchOpaque_ = false;
  // Whether the batch's texture and blend function allow that at all (settled when it opens).
  bool batchMayBeOpaque_ = false;
  bool glBlendOn_ = true;
  Texture2D* batchTexture_ = nullptr;
  RefPtr<Texture2D> batchTextureRef_;
  BlendFunc batchBlend_;
  ColorMask batchMask_;
  bool batchOpen_ = false;
  // The mask game code last set (quads handed over now are drawn with it).
  ColorMask mask_;
  // What GL currently has (set by setupGL() in every new context).
  BlendFunc glBlend_;
  bool glBlendKnown_ = false;
  uint32_t glTexture_ = 0;
  ColorMask glMask_;
  uint32_t glFramebuffer_ = 0;
  int glViewportW_ = -1, glViewportH_ = -1;
  float glProj_[2] = {0, 0};
  bool glScissorOn_ = false;
  PixelBox glScissor_;
  bool glScissorKnown_ = false;

  std::vector<TargetState> targets_;
  std::unordered_map<Texture2D*, uint32_t> framebuffers_;
  Stats stats_;
};

}  // namespace vexel
