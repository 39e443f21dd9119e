#pragma once
// Plain 2D geometry: points, sizes, rectangles and affine transforms in design units
// (origin bottom left, y up).

#include <algorithm>
#include <cmath>
#include <optional>

namespace vexel {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr bool operator==(Vec2 o) const { return x == o.x && y == o.y; }
  float length() const { return std::sqrt(x * x + y * y); }
  float distance(Vec2 o) const { return (*this - o).length(); }
};
using Point = Vec2;

struct Size {
  float width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(Size o) const { return width == o.width && height == o.height; }
};

struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
  float getMinX() const { return origin.x; }
  float getMaxX() const { return origin.x + size.width; }
  float getMidX() const { return origin.x + size.width / 2; }
  float getMinY() const { return origin.y; }
  float getMaxY() const { return origin.y + size.height; }
  float getMidY() const { return origin.y + size.height / 2; }
  // Edges included, as a finger exactly on a button's border still presses it.
  bool containsPoint(Vec2 p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  bool intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() || r.getMaxY() < getMinY());
  }
  constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct AffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr AffineTransform identity() { return {}; }
  static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Clockwise rotation by `degrees` in a y-up space.
  static AffineTransform rotationClockwise(float degrees) {
    const double r = degrees * M_PI / 180.0;
    const float cs = float(std::cos(r)), sn = float(std::sin(r));
    return {cs, -sn, sn, cs, 0, 0};
  }

  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this applied after `inner`: (this * inner)(p) == this(inner(p)).
  AffineTransform operator*(const AffineTransform& t) const {
    return {a * t.a + c * t.b, b * t.a + d * t.b,        a * t.c + c * t.d,
            b * t.c + d * t.d, a * t.tx + c * t.ty + tx, b * t.tx + d * t.ty + ty};
  }
  // The inverse, or nothing when the transform has none: it flattens the plane onto a line or
  // a point (a scale of 0 on an axis), or its determinant is so small, or not a number, that
  // the inverse would not be finite in float. No point maps back through such a transform.
  std::optional<AffineTransform> inverse() const {
    const float det = a * d - b * c;
    const float id = 1.0f / det;
    if (!std::isfinite(id)) return std::nullopt;
    return AffineTransform{d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
  }
  // Axis-aligned box of a transformed rectangle.
  Rect apply(const Rect& r) const {
    const Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                       apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
      minX = std::min(minX, q.x);
      maxX = std::max(maxX, q.x);
      minY = std::min(minY, q.y);
      maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
  }
};

}  // namespace vexel
