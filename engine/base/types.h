#pragma once
// Colours and blend functions shared by the scene graph and the renderer, and the tag that
// nodes and actions carry until one is set.

#include <cstdint>

namespace vexel {

// The tag of a node or an action that has none (getTag() before setTag(); a lookup by it
// finds nothing).
inline constexpr int INVALID_TAG = -1;

struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
};
struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;
};
struct Color4F {
  float r = 1, g = 1, b = 1, a = 1;
};

// Blend factors use the GL enum values so that game code can pass them through unchanged.
namespace blend {
constexpr uint32_t ZERO = 0;
constexpr uint32_t ONE = 1;
constexpr uint32_t SRC_COLOR = 0x0300;
constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
constexpr uint32_t SRC_ALPHA = 0x0302;
constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr uint32_t DST_ALPHA = 0x0304;
constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
constexpr uint32_t DST_COLOR = 0x0306;
constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;
}  // namespace blend

struct BlendFunc {
  uint32_t src = blend::ONE;  // textures hold premultiplied alpha
  uint32_t dst = blend::ONE_MINUS_SRC_ALPHA;
  constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
  static constexpr BlendFunc premultiplied() { return {blend::ONE, blend::ONE_MINUS_SRC_ALPHA}; }
  static constexpr BlendFunc additive() { return {blend::SRC_ALPHA, blend::ONE}; }
};

}  // namespace vexel
