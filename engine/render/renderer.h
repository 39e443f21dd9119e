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

struct Vertex {
  float x = 0, y = 0;        // world (design) coordinates
  float u = 0, v = 0;        // texture coordinates, v = 0 at the picture's top row
  Color4B color;             // premultiplied colour and opacity
};

// Corners in the order top-left, bottom-left, top-right, bottom-right.
struct Quad {
  Vertex tl, bl, tr, br;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // A textured quad; `texture` may be null for a plain coloured quad.
  virtual void drawQuad(Texture2D* texture, const BlendFunc& blend, const Quad& quad) = 0;
  // Many quads with one texture and blend function (particles, skeleton parts).
  virtual void drawQuads(Texture2D* texture, const BlendFunc& blend, const Quad* quads, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) drawQuad(texture, blend, quads[i]);
  }
  // Draw everything batched so far (before a state change made outside the renderer).
  virtual void flush() {}
  // Start of a frame on the surface: clear it (the director calls this before drawing the scene).
  virtual void beginFrame() {}
  // Game code may change GL state directly between a render texture's begin and end (the colour
  // write mask); the renderer picks that state up here, before a node drawn on its own
  // (Node::visit()) hands over its quads.
  virtual void syncExternalState() {}
};

}  // namespace vexel
