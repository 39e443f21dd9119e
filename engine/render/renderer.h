#pragma once
// What the scene graph asks of a renderer. Nodes compute their quads in world (design) space
// and hand them over; the renderer batches consecutive quads that share a texture and a blend
// function into one draw call. The GLES2 renderer implements this; with no renderer attached
// (logic tests, --headless without pictures) nodes are visited but nothing is drawn.

#include <cstdint>

#include "engine/base/geometry.h"
#include "engine/base/types.h"

namespace vexel {

class Texture2D;
struct Image;

struct Vertex {
  float x = 0, y = 0;  // world (design) coordinates
  float u = 0, v = 0;  // texture coordinates, v = 0 at the picture's top row
  Color4B color;       // premultiplied colour and opacity
};

// Which colour channels drawing writes (an eraser that cuts holes writes alpha only).
struct ColorMask {
  bool r = true, g = true, b = true, a = true;
  static ColorMask alphaOnly() { return ColorMask{false, false, false, true}; }
  bool operator==(const ColorMask& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Corners in the order top-left, bottom-left, top-right, bottom-right.
struct Quad {
  Vertex tl, bl, tr, br;
};

class Renderer {
 public:
  virtual ~Renderer() {
    if (destroyHook_) destroyHook_(this);
  }
  // A textured quad; `texture` may be null for a plain coloured quad.
  virtual void drawQuad(Texture2D* texture, const BlendFunc& blend, const Quad& quad) = 0;
  // Where one more quad of `texture` under `blend` goes when it can join the open batch as it
  // is, for the caller to write its four corners into at once; null when it must be handed to
  // drawQuad() instead. `fullAlpha`: every corner has alpha 255. Inline and without a call, for
  // scenes of many sprites of one picture: what the quad is checked for was settled when the
  // batch opened (see QuadLane). A renderer that opens no lane always gets its quads through
  // drawQuad().
  Quad* quadSlot(const Texture2D* texture, const BlendFunc& blend, bool fullAlpha) {
    QuadLane& l = lane_;
    if (l.next >= l.end || texture != l.texture || !(blend == l.blend) || !(fullAlpha ? l.takesFull : l.takesPartial))
      return nullptr;
    return l.next++;
  }
  // Many quads with one texture and blend function (particles, skeleton parts).
  virtual void drawQuads(Texture2D* texture, const BlendFunc& blend, const Quad* quads, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) drawQuad(texture, blend, quads[i]);
  }
  // Draw everything batched so far (before a state change made outside the renderer).
  virtual void flush() {}
  // Start of a frame on the surface: clear it (the director calls this before drawing the scene).
  virtual void beginFrame() {}
  // A frame went by without drawing the surface (nobody reads its picture): what a frame start
  // resets besides the surface (the render-target stack) is reset all the same.
  virtual void skipFrame() {}
  // The colour write mask for the quads handed over from now on (full by default). Game code sets
  // it through here, never with glColorMask, so the renderer knows its GL state without asking
  // GL; quads queued before the change keep the mask they came in with.
  virtual void setColorMask(const ColorMask& mask) { (void)mask; }
  virtual ColorMask colorMask() const { return ColorMask{}; }

  // The design size the surface shows (its whole area, exact fit): handed over by whoever
  // attaches the renderer (the director, when attached and whenever the design size changes).
  // Until then the surface shows its own size in pixels.
  virtual void setDesignSize(const Size& size) { (void)size; }

  // --- render targets (RenderTexture draws through these) ---
  // A renderer that can draw into textures returns true and implements the rest; for the
  // others a render texture draws nothing and reads back as transparent.
  virtual bool supportsTargets() const { return false; }
  // Makes `target` the drawing target, its pixels mapped 1:1 onto design units from the bottom
  // left. Targets nest: endTarget() returns to the previous one (or the surface). A frame start
  // (beginFrame, skipFrame) empties the stack.
  virtual void beginTarget(Texture2D* target) { (void)target; }
  virtual void endTarget() {}
  virtual void clearTarget(Texture2D* target, const Color4F& color) { (void)target, (void)color; }
  // Pixels of a target, rows top first, premultiplied as stored. False when they cannot be read.
  virtual bool readTarget(Texture2D* target, Image& out) { return (void)target, (void)out, false; }
  // Whether `target` is on the target stack.
  virtual bool isTarget(const Texture2D* target) const { return (void)target, false; }

  // Called with this renderer when it is destroyed: who attaches a renderer sets it, so that
  // it never keeps one that is gone.
  using DestroyHook = void (*)(Renderer*);
  void setDestroyHook(DestroyHook hook) { destroyHook_ = hook; }

 protected:
  // The room a batching renderer leaves for quadSlot(): quads of `texture` under `blend`, of the
  // alpha the batch takes, go to `next` until it reaches `end`. Closed (next == end) by default;
  // the renderer opens it when a batch opens and closes it whenever a quad of that kind could
  // not simply join the batch any more (a full batch, another colour mask, batching off).
  struct QuadLane {
    const Texture2D* texture = nullptr;
    BlendFunc blend;
    Quad* next = nullptr;
    Quad* end = nullptr;
    bool takesFull = false, takesPartial = false;
  };
  QuadLane lane_;

 private:
  DestroyHook destroyHook_ = nullptr;
};

}  // namespace vexel
