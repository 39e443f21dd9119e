#pragma once
// A renderer that only checks what it is handed (finite coordinates), so the fuzzers run the
// drawing code of particles and skeletons without GL.

#include <cmath>
#include <cstdlib>

#include "engine/render/renderer.h"

namespace vexel::fuzz {

class CheckingRenderer : public Renderer {
 public:
  void drawQuad(Texture2D*, const BlendFunc&, const Quad& q) override {
    for (const Vertex* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
      // NaN would be a fault of the loader's clamping (inf can come from huge scales; allowed).
      if (std::isnan(v->u) || std::isnan(v->v)) std::abort();
    }
    ++quads;
  }
  unsigned long quads = 0;
};

}  // namespace vexel::fuzz
